#include "signature/list_signature.h"

#include <sodium.h>
#include <time.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "checksum/checksum_list.h"
#include "checksum/path_text.h"
#include "os/files.h"
#include "signature/openpgp_check.h"

namespace {

constexpr std::string_view kUntrustedComment = "untrusted comment:";
constexpr size_t kMaxKeyFileBytes = 4096;
constexpr size_t kMaxKeyFilesLookedAt = 64;

struct FoundKey {
  std::optional<Ed25519PublicKey> key;
  std::string path;
};

// The "*.pub" beside the list whose key id is the signature's: a folder may hold the keys of
// several releases.
FoundKey KeyBesideList(const std::string& listPath, const Ed25519KeyId& keyId) {
  const std::string folder = FolderPart(listPath);
  const std::optional<std::vector<platform::FolderEntry>> entries =
      platform::ListFolder(folder.empty() ? std::string("./") : folder);
  if (!entries)
    return {};
  size_t lookedAt = 0;
  for (const platform::FolderEntry& entry : *entries) {
    if (!entry.isRegularFile || !entry.name.ends_with(".pub"))
      continue;
    if (++lookedAt > kMaxKeyFilesLookedAt)
      break;
    const std::string path = folder + entry.name;
    const std::optional<std::string> bytes = platform::ReadWholeFile(path, kMaxKeyFileBytes);
    if (!bytes)
      continue;
    std::optional<Ed25519PublicKey> key = ReadEd25519PublicKey(*bytes);
    if (key && key->keyId == keyId)
      return {key, path};
  }
  return {};
}

// The "timestamp:" minisign writes in its trusted comment; 0 when there is none.
int64_t TimestampOfTrustedComment(const Ed25519Signature& signature) {
  constexpr std::string_view kTimestamp = "timestamp:";
  if (!signature.hasTrustedComment)
    return 0;
  const std::string& comment = signature.trustedComment;
  const size_t at = comment.find(kTimestamp);
  if (at == std::string::npos || (at > 0 && comment[at - 1] != '\t' && comment[at - 1] != ' '))
    return 0;
  int64_t seconds = 0;
  size_t digits = 0;
  for (size_t i = at + kTimestamp.size(); i < comment.size() && digits < 12; ++i, ++digits) {
    if (comment[i] < '0' || comment[i] > '9')
      break;
    seconds = seconds * 10 + (comment[i] - '0');
  }
  return digits == 0 ? 0 : seconds;
}

// Checks an Ed25519 signature of `message` with the key the user named, or else one beside the
// list, which proves nothing of its owner.
void CheckEd25519(const Ed25519Signature& signature, std::string_view message,
                  const std::string& listPath, const std::string& keyringPath,
                  SignatureCheck& check) {
  // Without the signer's key, its id is what the user can look for.
  const auto keyMissing = [&](SignatureReason reason) {
    check.verdict = SignatureVerdict::KeyMissing;
    check.reason = reason;
    check.fingerprint = KeyIdText(signature.keyId);
  };
  FoundKey found;
  if (!keyringPath.empty()) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(keyringPath, kMaxKeyFileBytes);
    if (bytes)
      found = {ReadEd25519PublicKey(*bytes), keyringPath};
    if (!found.key)
      return keyMissing(SignatureReason::NoKeyFile);
    if (found.key->keyId != signature.keyId)
      return keyMissing(SignatureReason::AnotherKeyFile);
  } else {
    found = KeyBesideList(listPath, signature.keyId);
    if (!found.key)
      return keyMissing(SignatureReason::NoKeyFile);
  }
  check.fingerprint = found.key->base64;
  check.signer = signature.hasTrustedComment ? signature.trustedComment : found.path;
  check.signedAt = TimestampOfTrustedComment(signature);
  if (!Ed25519SignatureIsGood(signature, *found.key, message)) {
    check.verdict = SignatureVerdict::Bad;
    return;
  }
  if (keyringPath.empty()) {
    check.verdict = SignatureVerdict::GoodUntrusted;
    check.reason = SignatureReason::KeyBesideList;
  } else {
    check.verdict = SignatureVerdict::Good;
  }
}

void CheckDetached(const std::string& signaturePath, std::string_view list,
                   const std::string& listPath, const std::string& keyringPath,
                   SignatureCheck& check) {
  check.signaturePath = signaturePath;
  const std::optional<std::string> signature =
      platform::ReadWholeFile(signaturePath, kMaxSignatureBytes);
  if (!signature) {
    check.kind = SignatureKind::OpenPgpDetached;
    check.verdict = SignatureVerdict::Unreadable;
    check.reason = SignatureReason::NoSignatureFile;
    return;
  }
  check.kind = KindOfSignatureFile(*signature);
  if (check.kind == SignatureKind::OpenPgpDetached) {
    CheckOpenPgpSignature(*signature, list, nullptr, keyringPath, check);
    return;
  }
  std::optional<Ed25519Signature> read = ReadEd25519Signature(*signature);
  // signify's embedded form beside the list ("SHA256.sig" by "SHA256"): the signature covers the
  // message in it, so it is checked over the list's own bytes, which must be that message.
  if (!read)
    read = ReadSignifyEmbedded(*signature);
  if (!read) {
    check.verdict = SignatureVerdict::Unreadable;
    return;
  }
  CheckEd25519(*read, list, listPath, keyringPath, check);
}

// Whether the text GnuPG returned of an inline-signed list is read for a verdict: when the
// signature was checked (good or bad: a bad list's checksums are still compared, under its
// warning), and when only its key is missing (the text is the one the signature covers, and the
// verdict says it was not checked). Never when nothing could be checked at all.
bool VerdictReadsSignedText(SignatureVerdict verdict) {
  return verdict != SignatureVerdict::Unreadable && verdict != SignatureVerdict::None;
}

// The inline signature of the list's bytes, if it has one: OpenPGP's cleartext form (or what
// looks like it) or signify's embedded form. Sets the list's text to read; false when there is
// none.
bool CheckInline(const std::string& listPath, const std::string& bytes,
                 const std::string& keyringPath, SignedList& checkedList) {
  SignatureCheck& check = checkedList.check;
  if (HasClearSignedMessage(bytes)) {
    check.kind = SignatureKind::OpenPgpInline;
    check.signaturePath = listPath;
    const std::optional<ClearSignedText> block = ReadClearSignedText(bytes);
    checkedList.text.clear();
    checkedList.linesOutsideSigned = block->linesOutside;
    if (block->signatureMissing) {
      check.verdict = SignatureVerdict::Unreadable;
      return true;
    }
    std::string plaintext;
    CheckOpenPgpSignature(block->block, {}, &plaintext, keyringPath, check);
    if (VerdictReadsSignedText(check.verdict))
      checkedList.text = ListTextOfVerifiedPlaintext(plaintext);
    return true;
  }
  if (HasOpenPgpArmour(bytes)) {
    // It looks signed, but GnuPG would find no signed text in it: none of it is read.
    check.kind = SignatureKind::OpenPgpInline;
    check.signaturePath = listPath;
    check.verdict = SignatureVerdict::Unreadable;
    checkedList.text.clear();
    checkedList.linesOutsideSigned = NonBlankLines(bytes);
    return true;
  }
  if (const std::optional<Ed25519Signature> embedded = ReadSignifyEmbedded(bytes)) {
    check.kind = SignatureKind::SignifyInline;
    check.signaturePath = listPath;
    const std::string_view message = std::string_view(bytes).substr(embedded->messageOffset);
    checkedList.text = std::string(message);
    CheckEd25519(*embedded, message, listPath, keyringPath, check);
    return true;
  }
  return false;
}

struct VerdictSeverityRow {
  SignatureVerdict verdict;
  int severity;
};

// In the order of SignatureVerdict.
constexpr VerdictSeverityRow kVerdictSeverities[] = {
    {SignatureVerdict::None, 0},          {SignatureVerdict::Good, 1},
    {SignatureVerdict::GoodUntrusted, 2}, {SignatureVerdict::KeyMissing, 3},
    {SignatureVerdict::Bad, 5},           {SignatureVerdict::Unreadable, 4},
};

constexpr bool SeveritiesFollowTheVerdicts() {
  for (size_t at = 0; at < std::size(kVerdictSeverities); ++at) {
    if (static_cast<size_t>(kVerdictSeverities[at].verdict) != at)
      return false;
  }
  return std::size(kVerdictSeverities) == static_cast<size_t>(SignatureVerdict::Unreadable) + 1;
}
static_assert(SeveritiesFollowTheVerdicts());

}  // namespace

SignatureKind KindOfSignatureFile(std::string_view bytes) {
  if (!bytes.starts_with(kUntrustedComment))
    return SignatureKind::OpenPgpDetached;
  const std::optional<Ed25519Signature> read = ReadEd25519Signature(bytes);
  if (!read)
    return ReadSignifyEmbedded(bytes) ? SignatureKind::Signify : SignatureKind::Minisign;
  return read->hasTrustedComment ? SignatureKind::Minisign : SignatureKind::Signify;
}

std::vector<std::string> SignaturesBesideList(const std::string& listPath) {
  std::vector<std::string> found;
  for (const char* suffix : kSignatureSuffixes) {
    std::string path = listPath + suffix;
    if (platform::KindOfPath(path) == platform::PathKind::File)
      found.push_back(std::move(path));
  }
  return found;
}

std::string SignatureDateText(int64_t signedAt) {
  const time_t seconds = static_cast<time_t>(signedAt);
  struct tm day {};
  if (gmtime_r(&seconds, &day) == nullptr)
    return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1,
                day.tm_mday);
  return text;
}

int SignatureSeverity(SignatureVerdict verdict) {
  return kVerdictSeverities[static_cast<size_t>(verdict)].severity;
}

SignatureVerdict OpenPgpVerdict(const OpenPgpAnswer& answer, SignatureReason& reason) {
  // The first that applies decides: a bad signature before anything said of its key.
  struct Rule {
    bool OpenPgpAnswer::*flag;
    bool whenSet;
    SignatureVerdict verdict;
    SignatureReason reason;
  };
  constexpr Rule kRules[] = {
      {&OpenPgpAnswer::badSignature, true, SignatureVerdict::Bad, SignatureReason::None},
      {&OpenPgpAnswer::keyMissing, true, SignatureVerdict::KeyMissing, SignatureReason::None},
      {&OpenPgpAnswer::goodSignature, false, SignatureVerdict::Unreadable, SignatureReason::None},
      {&OpenPgpAnswer::keyRevoked, true, SignatureVerdict::GoodUntrusted,
       SignatureReason::KeyRevoked},
      {&OpenPgpAnswer::keyExpired, true, SignatureVerdict::GoodUntrusted,
       SignatureReason::KeyExpired},
      {&OpenPgpAnswer::signatureExpired, true, SignatureVerdict::GoodUntrusted,
       SignatureReason::SignatureExpired},
      {&OpenPgpAnswer::keyInvalid, true, SignatureVerdict::GoodUntrusted,
       SignatureReason::KeyNotValid},
  };
  for (const Rule& rule : kRules) {
    if (answer.*rule.flag == rule.whenSet) {
      reason = rule.reason;
      return rule.verdict;
    }
  }
  reason = SignatureReason::None;
  return SignatureVerdict::Good;
}

bool Ed25519SignatureIsGood(const Ed25519Signature& signature, const Ed25519PublicKey& key,
                            std::string_view message) {
  if (sodium_init() < 0)
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  bool good = false;
  if (signature.message == Ed25519Message::Blake2bOfFile) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, bytes, message.size(), nullptr, 0);
    good = crypto_sign_verify_detached(signature.signature.data(), hash, sizeof hash,
                                       key.key.data()) == 0;
  } else {
    good = crypto_sign_verify_detached(signature.signature.data(), bytes, message.size(),
                                       key.key.data()) == 0;
  }
  if (!good || !signature.hasTrustedComment)
    return good;
  // The trusted comment is signed together with the signature, so it cannot be swapped.
  std::string signedComment(signature.signature.begin(), signature.signature.end());
  signedComment += signature.trustedComment;
  return crypto_sign_verify_detached(signature.commentSignature.data(),
                                     reinterpret_cast<const unsigned char*>(signedComment.data()),
                                     signedComment.size(), key.key.data()) == 0;
}

SignedList ReadSignedList(const std::string& listPath, const SignatureOptions& options,
                          size_t maxListBytes, bool& read) {
  SignedList checkedList;
  const std::optional<std::string> bytes = platform::ReadWholeFile(listPath, maxListBytes);
  read = bytes.has_value();
  if (!read)
    return checkedList;
  checkedList.text = *bytes;
  if (!options.signaturePath.empty()) {
    CheckDetached(options.signaturePath, *bytes, listPath, options.keyringPath, checkedList.check);
    checkedList.each.push_back(checkedList.check);
    return checkedList;
  }
  if (CheckInline(listPath, *bytes, options.keyringPath, checkedList))
    checkedList.each.push_back(checkedList.check);
  // Each signature beside the list is of its whole file; the first worst one decides.
  for (const std::string& path : SignaturesBesideList(listPath)) {
    SignatureCheck check;
    CheckDetached(path, *bytes, listPath, options.keyringPath, check);
    if (checkedList.each.empty() ||
        SignatureSeverity(check.verdict) > SignatureSeverity(checkedList.check.verdict))
      checkedList.check = check;
    checkedList.each.push_back(std::move(check));
  }
  return checkedList;
}
