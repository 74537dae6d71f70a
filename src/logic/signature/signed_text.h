// Readers of the signature forms a checksum list comes with: an OpenPGP cleartext-signed list, a
// signify list with its signature embedded, and the two-line Ed25519 keys and signatures of
// minisign and signify. Pure functions over bytes; nothing here checks a signature.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A list signed inline ("-----BEGIN PGP SIGNED MESSAGE-----"): where its signed block lies, so
// that GnuPG is given the block and nothing else. The list's lines are never read from here: only
// from the text GnuPG returns as the one it verified (ListTextOfVerifiedPlaintext).
struct ClearSignedText {
  // From the BEGIN line to the last END PGP SIGNATURE line before any further signed message,
  // with its line end. The signed text ends, as GnuPG ends it, at the first line that starts
  // with an armour line's five dashes (of any armour), and GnuPG then reads every armour that
  // follows for signatures: all of it lies inside the block.
  std::string block;
  // Non-blank lines before the block or after it, between its armours, and from any further
  // block: nothing signed them, so nothing of them is read.
  int64_t linesOutside = 0;
  // The block has its text but no complete signature after it (cut off or damaged).
  bool signatureMissing = false;
};

// Whether the bytes hold a cleartext-signed message: a line that is exactly the BEGIN line.
bool HasClearSignedMessage(std::string_view bytes);
// Whether any line holds an OpenPGP armour line ("-----BEGIN PGP "), wherever it starts in the
// line: a list that looks signed but whose block cannot be handed to GnuPG as it is (a
// byte-order mark or blanks before the BEGIN line) must not be read as an unsigned list.
bool HasOpenPgpArmour(std::string_view bytes);
// The first signed block of `bytes`; nothing when there is no BEGIN line.
std::optional<ClearSignedText> ReadClearSignedText(std::string_view bytes);
// The list's text from the plaintext GnuPG returned for a verified cleartext signature: each
// line ending in a line feed, without the carriage return, spaces and tabs at its end (the
// signature does not cover them, so an attacker could add them to a file's name).
std::string ListTextOfVerifiedPlaintext(std::string_view plaintext);
// Non-blank lines of `bytes`.
int64_t NonBlankLines(std::string_view bytes);

// Ed25519 keys and signatures as minisign and signify write them: an "untrusted comment:" line,
// then one base64 line.
constexpr size_t kEd25519KeyIdBytes = 8;
constexpr size_t kEd25519PublicKeyBytes = 32;
constexpr size_t kEd25519SignatureBytes = 64;
using Ed25519KeyId = std::array<uint8_t, kEd25519KeyIdBytes>;

struct Ed25519PublicKey {
  Ed25519KeyId keyId{};
  std::array<uint8_t, kEd25519PublicKeyBytes> key{};
  std::string base64;  // the key line as publishers print it beside their downloads
};

// How a minisign signature was made: of the file itself (as signify and old minisign sign), or
// of its BLAKE2b-512 hash (minisign's default since 0.8).
enum class Ed25519Message { WholeFile, Blake2bOfFile };

struct Ed25519Signature {
  Ed25519Message message = Ed25519Message::WholeFile;
  Ed25519KeyId keyId{};
  std::array<uint8_t, kEd25519SignatureBytes> signature{};
  // minisign only: the "trusted comment:" text and the signature over signature + comment.
  bool hasTrustedComment = false;
  std::string trustedComment;
  std::array<uint8_t, kEd25519SignatureBytes> commentSignature{};
  // signify's embedded form: where the signed message starts in the bytes read (0: detached).
  size_t messageOffset = 0;
};

// A public key file of either tool; nothing when it is not one.
std::optional<Ed25519PublicKey> ReadEd25519PublicKey(std::string_view bytes);
// A detached minisign or signify signature file; nothing when it is not one. A signature with a
// trusted comment must have its comment's signature too: cut off after it, it is not read.
std::optional<Ed25519Signature> ReadEd25519Signature(std::string_view bytes);
// A signify file whose two signature lines are followed by the message they sign ("signify -S
// -e", as OpenBSD's SHA256.sig); nothing when the bytes do not start so.
std::optional<Ed25519Signature> ReadSignifyEmbedded(std::string_view bytes);

// Standard base64 with padding, as both tools write it; nothing for anything else.
std::optional<std::string> DecodeBase64(std::string_view text);
// Upper-case hexadecimal of the key id as minisign prints it (the bytes read as a little-endian
// number).
std::string KeyIdText(const Ed25519KeyId& keyId);
