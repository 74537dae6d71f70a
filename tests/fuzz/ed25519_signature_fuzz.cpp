// Any bytes must read within bounds as a minisign or signify key, signature or signed list, and
// checking a signature read from them with a key read from them must end with an answer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_require.h"
#include "signature/list_signature.h"
#include "signature/signed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::optional<std::string> decoded = DecodeBase64(bytes))
    Require(decoded->size() ==
            bytes.size() / 4 * 3 - (bytes.size() - bytes.find_last_not_of('=') - 1));
  // The first part, up to an empty line, is read as a key; the rest as a signature.
  const size_t split = bytes.find("\n\n");
  const std::string_view keyPart = split == std::string_view::npos ? bytes : bytes.substr(0, split);
  const std::string_view signaturePart =
      split == std::string_view::npos ? std::string_view() : bytes.substr(split + 2);
  const std::optional<Ed25519PublicKey> key = ReadEd25519PublicKey(keyPart);
  if (key)
    Require(KeyIdText(key->keyId).size() == 2 * kEd25519KeyIdBytes && !key->base64.empty());
  const std::optional<Ed25519Signature> detached = ReadEd25519Signature(signaturePart);
  if (detached && key)
    (void)Ed25519SignatureIsGood(*detached, *key, bytes);
  if (const std::optional<Ed25519Signature> embedded = ReadSignifyEmbedded(signaturePart)) {
    Require(embedded->messageOffset > 0 && embedded->messageOffset < signaturePart.size());
    if (key)
      (void)Ed25519SignatureIsGood(*embedded, *key, signaturePart.substr(embedded->messageOffset));
  }
  return 0;
}
