#include "signature/signed_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kBeginSigned = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kArmourDashes = "-----";
constexpr std::string_view kBeginArmour = "-----BEGIN ";
constexpr std::string_view kEndArmour = "-----END ";
constexpr std::string_view kPgpArmour = "-----BEGIN PGP ";
constexpr std::string_view kEndSignature = "-----END PGP SIGNATURE-----";
constexpr std::string_view kUntrustedComment = "untrusted comment:";
constexpr std::string_view kTrustedComment = "trusted comment: ";

// Splits `bytes` into lines one at a time; a line is given without its LF.
struct LineCursor {
  std::string_view bytes;
  size_t at = 0;
  bool Next(std::string_view& line, size_t& start) {
    if (at >= bytes.size())
      return false;
    start = at;
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
      line = bytes.substr(at);
      at = bytes.size();
    } else {
      line = bytes.substr(at, end - at);
      at = end + 1;
    }
    return true;
  }
};

// The line without the trailing spaces, tabs and CR that neither armour nor signed text counts.
std::string_view TrimmedEnd(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
    --end;
  return line.substr(0, end);
}

std::string_view Trimmed(std::string_view line) {
  line = TrimmedEnd(line);
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
    ++start;
  return line.substr(start);
}

bool IsBlank(std::string_view line) {
  return TrimmedEnd(line).empty();
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

template <size_t N>
bool DecodeExactly(std::string_view text, std::array<uint8_t, N>& out) {
  const std::optional<std::string> bytes = DecodeBase64(Trimmed(text));
  if (!bytes || bytes->size() != N)
    return false;
  std::memcpy(out.data(), bytes->data(), N);
  return true;
}

// The key id and signature of the base64 line of a signature: "Ed" or "ED", 8 + 64 bytes.
bool ReadSignatureLine(std::string_view line, Ed25519Signature& signature) {
  const std::optional<std::string> bytes = DecodeBase64(Trimmed(line));
  constexpr size_t kLength = 2 + kEd25519KeyIdBytes + kEd25519SignatureBytes;
  if (!bytes || bytes->size() != kLength)
    return false;
  const std::string_view algorithm = std::string_view(*bytes).substr(0, 2);
  if (algorithm == "Ed")
    signature.message = Ed25519Message::WholeFile;
  else if (algorithm == "ED")
    signature.message = Ed25519Message::Blake2bOfFile;
  else
    return false;
  std::memcpy(signature.keyId.data(), bytes->data() + 2, kEd25519KeyIdBytes);
  std::memcpy(signature.signature.data(), bytes->data() + 2 + kEd25519KeyIdBytes,
              kEd25519SignatureBytes);
  return true;
}

// The first two lines of a signature file: its untrusted comment, then the signature itself.
bool ReadSignatureHead(LineCursor& cursor, Ed25519Signature& signature) {
  std::string_view line;
  size_t start = 0;
  return cursor.Next(line, start) && line.starts_with(kUntrustedComment) &&
         cursor.Next(line, start) && ReadSignatureLine(line, signature);
}

// Nothing but blank lines may follow: a file with more in it is not one we know.
bool OnlyBlankLinesLeft(LineCursor& cursor) {
  std::string_view line;
  size_t start = 0;
  while (cursor.Next(line, start)) {
    if (!IsBlank(line))
      return false;
  }
  return true;
}

}  // namespace

bool HasClearSignedMessage(std::string_view bytes) {
  LineCursor cursor{bytes};
  std::string_view line;
  size_t start = 0;
  while (cursor.Next(line, start)) {
    if (TrimmedEnd(line) == kBeginSigned)
      return true;
  }
  return false;
}

bool HasOpenPgpArmour(std::string_view bytes) {
  LineCursor cursor{bytes};
  std::string_view line;
  size_t start = 0;
  while (cursor.Next(line, start)) {
    if (line.find(kPgpArmour) != std::string_view::npos)
      return true;
  }
  return false;
}

int64_t NonBlankLines(std::string_view bytes) {
  LineCursor cursor{bytes};
  std::string_view line;
  size_t start = 0;
  int64_t count = 0;
  while (cursor.Next(line, start)) {
    if (!IsBlank(line))
      ++count;
  }
  return count;
}

std::string ListTextOfVerifiedPlaintext(std::string_view plaintext) {
  std::string text;
  text.reserve(plaintext.size() + 1);
  LineCursor cursor{plaintext};
  std::string_view line;
  size_t start = 0;
  while (cursor.Next(line, start)) {
    text.append(TrimmedEnd(line));
    text.push_back('\n');
  }
  return text;
}

std::optional<ClearSignedText> ReadClearSignedText(std::string_view bytes) {
  enum class Part { Before, Headers, Text, Signature, After };
  ClearSignedText found;
  Part part = Part::Before;
  size_t blockStart = 0;
  // After the signed text: GnuPG reads armour after armour for signatures, so the block runs to
  // the last END PGP SIGNATURE line before another signed message. Lines between armours are
  // in the block, but nothing signed them.
  bool inArmour = false;
  size_t blockEnd = 0;
  int64_t outsideInBlock = 0;
  int64_t outsideAfterLastEnd = 0;
  LineCursor cursor{bytes};
  std::string_view line;
  size_t start = 0;
  while (cursor.Next(line, start)) {
    const std::string_view trimmed = TrimmedEnd(line);
    switch (part) {
      case Part::Before:
        if (trimmed == kBeginSigned) {
          part = Part::Headers;
          blockStart = start;
        } else if (!trimmed.empty()) {
          ++found.linesOutside;
        }
        break;
      case Part::Headers:
        // "Hash: SHA256" and the like, up to the blank line that starts the text.
        if (trimmed.empty())
          part = Part::Text;
        break;
      case Part::Text:
        // A signed line that starts with a dash is written with "- " before it, so a line that
        // starts with an armour line's dashes (of any armour) ends the signed text, as GnuPG
        // ends it.
        if (trimmed.starts_with(kArmourDashes)) {
          part = Part::Signature;
          inArmour = true;
        }
        break;
      case Part::Signature:
        if (trimmed == kBeginSigned) {
          part = Part::After;
          ++found.linesOutside;
        } else if (trimmed.starts_with(kBeginArmour)) {
          inArmour = true;
        } else if (trimmed.starts_with(kEndArmour)) {
          inArmour = false;
          if (trimmed == kEndSignature) {
            blockEnd = cursor.at;
            outsideInBlock += outsideAfterLastEnd;
            outsideAfterLastEnd = 0;
          }
        } else if (!inArmour && !trimmed.empty()) {
          ++outsideAfterLastEnd;
        }
        break;
      case Part::After:
        if (!trimmed.empty())
          ++found.linesOutside;
        break;
    }
  }
  if (part == Part::Before)
    return std::nullopt;
  found.linesOutside += outsideInBlock + outsideAfterLastEnd;
  found.signatureMissing = blockEnd == 0;
  found.block = std::string(bytes.substr(
      blockStart, found.signatureMissing ? std::string_view::npos : blockEnd - blockStart));
  return found;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0)
    return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at + static_cast<size_t>(i)];
      // Padding only at the very end: at most two, and nothing but padding after the first.
      if (c == '=' && last && i >= 2) {
        ++padding;
        values[i] = 0;
        continue;
      }
      if (padding > 0)
        return std::nullopt;
      values[i] = Base64Value(c);
      if (values[i] < 0)
        return std::nullopt;
    }
    const uint32_t group =
        (static_cast<uint32_t>(values[0]) << 18) | (static_cast<uint32_t>(values[1]) << 12) |
        (static_cast<uint32_t>(values[2]) << 6) | static_cast<uint32_t>(values[3]);
    bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
    if (padding < 2)
      bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
    if (padding < 1)
      bytes.push_back(static_cast<char>(group & 0xFF));
  }
  return bytes;
}

std::optional<Ed25519PublicKey> ReadEd25519PublicKey(std::string_view bytes) {
  LineCursor cursor{bytes};
  std::string_view line;
  size_t start = 0;
  // A key file starts with its comment; the key line alone, as a web page prints it, is a key
  // too.
  if (!cursor.Next(line, start))
    return std::nullopt;
  if (line.starts_with(kUntrustedComment) && !cursor.Next(line, start))
    return std::nullopt;
  const std::optional<std::string> decoded = DecodeBase64(Trimmed(line));
  constexpr size_t kLength = 2 + kEd25519KeyIdBytes + kEd25519PublicKeyBytes;
  if (!decoded || decoded->size() != kLength || decoded->compare(0, 2, "Ed") != 0)
    return std::nullopt;
  Ed25519PublicKey key;
  std::memcpy(key.keyId.data(), decoded->data() + 2, kEd25519KeyIdBytes);
  std::memcpy(key.key.data(), decoded->data() + 2 + kEd25519KeyIdBytes, kEd25519PublicKeyBytes);
  key.base64 = std::string(Trimmed(line));
  if (!OnlyBlankLinesLeft(cursor))
    return std::nullopt;
  return key;
}

std::optional<Ed25519Signature> ReadEd25519Signature(std::string_view bytes) {
  LineCursor cursor{bytes};
  std::string_view line;
  size_t start = 0;
  Ed25519Signature signature;
  if (!ReadSignatureHead(cursor, signature))
    return std::nullopt;
  if (cursor.Next(line, start) && !IsBlank(line)) {
    if (!line.starts_with(kTrustedComment))
      return std::nullopt;
    signature.hasTrustedComment = true;
    signature.trustedComment = std::string(TrimmedEnd(line.substr(kTrustedComment.size())));
    if (!cursor.Next(line, start) || !DecodeExactly(line, signature.commentSignature) ||
        !OnlyBlankLinesLeft(cursor))
      return std::nullopt;
  }
  // minisign's hashed form always carries its trusted comment.
  if (signature.message == Ed25519Message::Blake2bOfFile && !signature.hasTrustedComment)
    return std::nullopt;
  return signature;
}

std::optional<Ed25519Signature> ReadSignifyEmbedded(std::string_view bytes) {
  LineCursor cursor{bytes};
  Ed25519Signature signature;
  if (!ReadSignatureHead(cursor, signature) || signature.message != Ed25519Message::WholeFile)
    return std::nullopt;
  // signify writes the message right after the signature's line feed.
  if (cursor.at >= bytes.size() || bytes[cursor.at - 1] != '\n')
    return std::nullopt;
  signature.messageOffset = cursor.at;
  return signature;
}

std::string KeyIdText(const Ed25519KeyId& keyId) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (auto byte = keyId.rbegin(); byte != keyId.rend(); ++byte) {
    text.push_back(kDigits[*byte >> 4]);
    text.push_back(kDigits[*byte & 0xF]);
  }
  return text;
}
