// Whether a checksum list is its publisher's: finding the signature that comes with a list
// (inline, or a detached file beside it), checking it with OpenPGP (GnuPG through GPGME) or
// Ed25519 (minisign and signify, through libsodium), and the text of the list to read after.
// Keys are never fetched, and the user's GnuPG home is only read: each check runs in a
// throw-away home holding copies of the user's keyring files (or the keyring the user named).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signature/signed_text.h"

enum class SignatureKind { None, OpenPgpDetached, OpenPgpInline, Minisign, Signify, SignifyInline };

enum class SignatureVerdict {
  None,           // no signature found: nothing to say
  Good,           // good, by a key the user holds and has not refused
  GoodUntrusted,  // good, by a key nobody vouched for (see SignatureReason): never "verified"
  KeyMissing,     // the signer's key is not at hand, so the signature could not be checked
  Bad,            // the list or the signature was altered
  Unreadable,     // the signature is damaged, cut off or no signature at all
};

// Why a verdict is what it is, where a user needs to know more than the verdict.
enum class SignatureReason {
  None,
  KeyBesideList,  // the public key lay beside the list: whoever changed the list could change it
  KeyNotValid,    // the keyring says the key is not valid (its owner unconfirmed, or disabled)
  KeyRevoked,
  KeyExpired,
  SignatureExpired,
  AnotherKeyFile,     // the named key file holds another key than the one that signed
  NoSignatureFile,    // the signature file named cannot be read
  NoKeyFile,          // no key file named or beside the list for a minisign or signify signature
  EngineFailed,       // GnuPG could not be run
  KeyringUnreadable,  // the user's GnuPG home or a keyring in it cannot be read (reasonDetail)
};

struct SignatureCheck {
  SignatureKind kind = SignatureKind::None;
  SignatureVerdict verdict = SignatureVerdict::None;
  SignatureReason reason = SignatureReason::None;
  std::string reasonDetail;   // KeyringUnreadable: which file and why, in the system's words
  std::string signaturePath;  // the file that holds the signature (the list itself if inline)
  // OpenPGP: the signer's user id (primary first). minisign: the trusted comment. signify: the
  // key file's path.
  std::string signer;
  // OpenPGP: the primary key's full fingerprint, or the signature's key id when the key is
  // missing. minisign and signify: the public key's base64 line, or the key id when missing.
  std::string fingerprint;
  // When it was signed (seconds since 1970, UTC), as the signature says: OpenPGP's signature
  // time, minisign's trusted "timestamp:". 0 when it says nothing.
  int64_t signedAt = 0;
};

// The day of `signedAt` in UTC, as "2026-12-01".
std::string SignatureDateText(int64_t signedAt);

// How much a verdict says against a list: among several signatures of one list, or of the
// lists in the window, the highest decides (BAD over unreadable over not checked over good).
int SignatureSeverity(SignatureVerdict verdict);

// A list ready to be read after its signature was checked.
struct SignedList {
  // The verdict that decides: the worst of `each`.
  SignatureCheck check;
  // Every signature found and checked, the inline one first, then those beside the list in the
  // order of kSignatureSuffixes; empty when there was none.
  std::vector<SignatureCheck> each;
  // The list as it is to be read. Of an inline-signed OpenPGP list only the plaintext GnuPG
  // returned from checking the signature (also when it is bad, so that what changed can still
  // be shown, or when the key is missing), and nothing when no signature could be checked in it
  // at all; of a signify list with its signature embedded, the message after the signature;
  // otherwise the whole file.
  std::string text;
  int64_t linesOutsideSigned =
      0;  // non-blank lines of an inline-signed list outside the signed part
};

struct SignatureOptions {
  std::string signaturePath;  // empty: inline, else a usual name beside the list
  // A keyring (OpenPGP) or public key file (minisign, signify) the user named: its keys are the
  // ones trusted, instead of the user's GnuPG keyring or a "*.pub" beside the list.
  std::string keyringPath;
};

// Files larger than this are no signature and no key.
constexpr size_t kMaxSignatureBytes = 1u << 20;

// The signature files beside the list under the usual names ("LIST.gpg", ".sign", ".asc",
// ".sig", ".minisig"), in that order.
std::vector<std::string> SignaturesBesideList(const std::string& listPath);

// What the bytes of a signature file are, by their content: minisign, signify, else OpenPGP.
SignatureKind KindOfSignatureFile(std::string_view bytes);

// Reads the list at `listPath` (whole, up to `maxListBytes`) and checks its signatures: the one
// named in `options`, else every one found, inline and beside it, so that a good signature
// cannot hide a bad one. `read` turns false when the list itself cannot be read. Nothing but the
// list, the signatures and the keys is read.
SignedList ReadSignedList(const std::string& listPath, const SignatureOptions& options,
                          size_t maxListBytes, bool& read);

// The verdict of an OpenPGP signature from GnuPG's answer, so the mapping is one table of cases.
struct OpenPgpAnswer {
  bool goodSignature = false;
  bool badSignature = false;
  bool keyMissing = false;
  bool keyRevoked = false;
  bool keyExpired = false;
  bool signatureExpired = false;
  bool keyInvalid = false;  // the keyring calls the key never valid, or disabled
};
SignatureVerdict OpenPgpVerdict(const OpenPgpAnswer& answer, SignatureReason& reason);

// Checks an Ed25519 signature of `message` with `key` (minisign's trusted comment included).
bool Ed25519SignatureIsGood(const Ed25519Signature& signature, const Ed25519PublicKey& key,
                            std::string_view message);
