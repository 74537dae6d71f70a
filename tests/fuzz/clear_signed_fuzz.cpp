// Any bytes must read within bounds as an inline-signed list: the block handed to GnuPG is a part
// of the input that starts at its BEGIN line and, when whole, ends with the signature's END line.
// The same bytes read as the plaintext GnuPG returns give whole lines without the blanks no
// signature covers, one for each line given, and reading that text again changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "signature/signed_text.h"

namespace {

size_t LineCount(std::string_view bytes) {
  size_t count = 0;
  for (size_t at = 0; at < bytes.size(); ++count) {
    const size_t end = bytes.find('\n', at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
  }
  return count;
}

void CheckBlock(std::string_view bytes) {
  const std::optional<ClearSignedText> read = ReadClearSignedText(bytes);
  Require(read.has_value() == HasClearSignedMessage(bytes));
  if (read)
    Require(HasOpenPgpArmour(bytes));
  if (!read)
    return;
  Require(read->block.rfind("-----BEGIN PGP SIGNED MESSAGE-----", 0) == 0);
  Require(bytes.find(read->block) != std::string_view::npos);
  Require(read->linesOutside >= 0 && static_cast<size_t>(read->linesOutside) <= bytes.size());
  if (!read->signatureMissing) {
    const std::string_view block = read->block;
    const size_t lastLine = block.rfind('\n', block.size() >= 2 ? block.size() - 2 : 0);
    Require(block.substr(lastLine == std::string_view::npos ? 0 : lastLine + 1)
                .starts_with("-----END PGP SIGNATURE-----"));
  }
}

void CheckPlaintext(std::string_view bytes) {
  const std::string text = ListTextOfVerifiedPlaintext(bytes);
  Require(text.empty() || text.back() == '\n');
  Require(LineCount(text) == LineCount(bytes));
  size_t lineStart = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', lineStart)) {
    const std::string_view line = std::string_view(text).substr(lineStart, end - lineStart);
    Require(line.empty() || (line.back() != ' ' && line.back() != '\t' && line.back() != '\r'));
    lineStart = end + 1;
  }
  Require(ListTextOfVerifiedPlaintext(text) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckBlock(bytes);
  CheckPlaintext(bytes);
  return 0;
}
