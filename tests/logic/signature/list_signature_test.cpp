// Signatures of checksum lists checked with real keys: made in the test by GnuPG (in a throw-away
// GNUPGHOME), minisign and signify-openbsd, never the user's.
#include "signature/list_signature.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs a shell command quietly; its exit status.
int Shell(const std::string& command) {
  // std::system returns the shell's wait status, so a zero result means the command exited with 0.
  // Output and errors go to /dev/null to keep gpg, minisign and signify messages out of the test
  // log.
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// Wraps text in single quotes so that a user id with spaces and angle brackets reaches gpg as one
// argument. A single quote inside text would end the quoting, so callers pass only fixed ids.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// Two lines of the form "64 hex digits, two spaces, file name", each ending in a newline. Tests
// compare the text read back from a list against this value byte for byte.
constexpr std::string_view kList =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  abc.iso\n"
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  empty.iso\n";

// The list with one digit of a checksum changed, as a compromised mirror would serve it.
std::string Tampered(std::string list) {
  // Index 3 lies inside the first checksum. Toggling between '0' and '1' always changes the byte:
  // here the fourth digit of "ba78…" becomes '0', giving "ba70…".
  list[3] = list[3] == '0' ? '1' : '0';
  return list;
}

// A GnuPG home with one key, made for the test run; its agent is stopped and the home removed at
// the end. A short path: the agent's sockets live in it.
struct GnupgHome {
  // Stays empty until mkdtemp succeeds; Remove treats an empty path as "nothing was made".
  std::string path;
  // The key's 40 hex digit fingerprint, as taken from gpg's colon listing.
  std::string fingerprint;

  // The ASSERTs here return from Make only, not from the calling test. extraOptions apply only to
  // key generation, and expiry is passed straight to --quick-gen-key.
  void Make(const std::string& userId, const std::string& extraOptions = "",
            const std::string& expiry = "never") {
    // The array must be writable because mkdtemp replaces the Xs in place and creates the folder.
    char pattern[] = "/tmp/sg.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    path = pattern;
    ASSERT_EQ(
        Shell(Gpg(extraOptions) + " --quick-gen-key " + Quoted(userId) + " ed25519 sign " + expiry),
        0);
    const std::string listing = path + "/fpr";
    // std::system is called directly because Shell appends its own stdout redirect. That later
    // redirect would win, leaving the listing file empty.
    ASSERT_EQ(std::system((Gpg() + " --with-colons --list-keys > " + listing).c_str()), 0);
    const std::string text = ReadFileBytes(listing);
    // Searching for "\nfpr:" skips the first line and finds the first fingerprint record, which
    // follows the pub record of the only key in this home.
    const size_t at = text.find("\nfpr:");
    ASSERT_NE(at, std::string::npos);
    // The fpr record is "fpr" followed by nine colons before the fingerprint field. Counting from
    // the newline gives 1 + 3 + 9 = 13 as the start of the 40 digits.
    fingerprint = text.substr(at + 13, 40);
  }
  // --batch and a loopback pinentry with an empty passphrase let keys be made and used without
  // prompts. --homedir confines gpg to this home. extraOptions come last so callers can append a
  // command and its files.
  std::string Gpg(const std::string& extraOptions = "") const {
    return "gpg --homedir " + path + " --batch --yes --pinentry-mode loopback --passphrase '' " +
           extraOptions;
  }
  // Safe to call twice or after a failed Make: an empty path returns at once.
  void Remove() {
    if (path.empty())
      return;
    // Stopping the home's agents first releases their sockets, so the folder can be removed.
    Shell("gpgconf --homedir " + path + " --kill all");
    // The agent may still be ending and writing its last file: try again until it is gone.
    std::error_code error;
    // Tries at most 50 times with 100 ms pauses, about five seconds in total. The error_code
    // overloads never throw, and exists() returning false on an error also ends the loop.
    for (int attempt = 0; attempt < 50 && std::filesystem::exists(path, error); ++attempt) {
      std::filesystem::remove_all(path, error);
      if (std::filesystem::exists(path, error))
        usleep(100000);
    }
  }
};

// Everything a case needs, made once: GnuPG keys (the user's own, another publisher's, one that
// has expired), and minisign and signify keys.
class SignedListTest : public testing::Test {
 protected:
  // Runs once before the first test of every fixture derived from SignedListTest, so all cases
  // share these three homes and keys.
  static void SetUpTestSuite() {
    user_.Make("Sumvane Test <test@example.org>");
    stranger_.Make("Other Publisher <other@example.org>");
    // Made and used two years in the past, so that it has expired by now.
    expired_.Make("Expired Publisher <old@example.org>", "--faked-system-time 20200101T000000",
                  "1y");
    // Makes the user's home the default for code under test that names no keyring. The 1
    // overwrites any GNUPGHOME already set.
    setenv("GNUPGHOME", user_.path.c_str(), 1);
    // Its key the user holds too, as one imports a publisher's key.
    Shell(expired_.Gpg() + " --export " + expired_.fingerprint + " | " + user_.Gpg() + " --import");
  }
  // Runs once after the suite; kills each home's agents, removes the homes, then drops the
  // variable set in SetUpTestSuite.
  static void TearDownTestSuite() {
    user_.Remove();
    stranger_.Remove();
    expired_.Remove();
    unsetenv("GNUPGHOME");
  }

  // The list written as SHA256SUMS in the test's folder.
  std::string WriteList(std::string_view bytes = kList) const {
    // Always writes SHA256SUMS, so a second call overwrites the same file. The tamper case relies
    // on this to alter the list after signing.
    return temp_.WriteFile("SHA256SUMS", bytes);
  }

  // A false read flag records a failure, but the result is still returned so the caller's
  // expectations also run. The third argument passed is 1u << 20, that is 1048576.
  SignedList Check(const std::string& list, const SignatureOptions& options = {}) const {
    bool read = false;
    SignedList checked = ReadSignedList(list, options, 1u << 20, read);
    EXPECT_TRUE(read);
    return checked;
  }

  // The homes are static because they are shared by the whole suite; temp_ is made fresh for each
  // test.
  static GnupgHome user_;
  static GnupgHome stranger_;
  static GnupgHome expired_;
  TempFolder temp_;
};

// Static data members declared in the class need one definition outside it.
GnupgHome SignedListTest::user_;
GnupgHome SignedListTest::stranger_;
GnupgHome SignedListTest::expired_;

// With no signature file beside the list, kind and verdict are None and the bytes come back
// unchanged.
TEST_F(SignedListTest, ListWithoutSignatureIsReadAsItIs) {
  const SignedList checked = Check(WriteList());
  EXPECT_EQ(checked.check.kind, SignatureKind::None);
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::None);
  EXPECT_EQ(checked.text, kList);
}

// One detached-signature case: which suffix the signature gets, who signs, the gpg options,
// whether the list is rewritten afterwards, and the expected verdict and reason.
struct DetachedCase {
  const char* name;
  const char* suffix;      // the signature's name beside the list
  const char* signedBy;    // "user", "stranger" or "expired"
  const char* signOption;  // how gpg signs
  bool tamperAfter;        // the list is altered after signing
  SignatureVerdict verdict;
  SignatureReason reason;
};

class DetachedOpenPgpTest : public SignedListTest,
                            public testing::WithParamInterface<DetachedCase> {};

TEST_P(DetachedOpenPgpTest, VerdictNamesTheSignerOnlyWhenTheKeyIsHeld) {
  const DetachedCase& c = GetParam();
  const std::map<std::string, const GnupgHome*> homes = {
      {"user", &user_}, {"stranger", &stranger_}, {"expired", &expired_}};
  // at() throws for a name not in the map, so signedBy must be one of the three keys.
  const GnupgHome& signer = *homes.at(c.signedBy);
  const std::string list = WriteList();
  const std::string signature = list + c.suffix;
  // The expired key was made under a faked clock with a one-year life. Signing with a faked time
  // inside that year lets the signature be made; by the real clock the key has since expired.
  const std::string extra =
      signer.path == expired_.path ? " --faked-system-time 20200601T000000" : "";
  ASSERT_EQ(Shell(signer.Gpg(extra) + " " + c.signOption + " -o " + signature + " " + list), 0);
  // Only the list is rewritten; the signature made over the original bytes stays as it was.
  if (c.tamperAfter)
    WriteList(Tampered(std::string(kList)));
  const SignedList checked = Check(list);
  EXPECT_EQ(checked.check.kind, SignatureKind::OpenPgpDetached);
  EXPECT_EQ(checked.check.signaturePath, signature);
  EXPECT_EQ(checked.check.verdict, c.verdict);
  EXPECT_EQ(checked.check.reason, c.reason);
  // The fingerprint is expected for KeyMissing as well, since the signature names its key even
  // when the keyring lacks it. For Bad nothing is checked.
  if (c.verdict != SignatureVerdict::Bad) {
    EXPECT_EQ(checked.check.fingerprint, signer.fingerprint);
  }
  // Every Good case is signed by the user's key, so the signer is always the user's id.
  if (c.verdict == SignatureVerdict::Good) {
    EXPECT_EQ(checked.check.signer, "Sumvane Test <test@example.org>");
  }
  // With a detached signature the list file itself is read, so a tampered list comes back tampered
  // and its verdict tells the caller not to trust it.
  EXPECT_EQ(checked.text, c.tamperAfter ? Tampered(std::string(kList)) : kList);
}

// Four suffixes (.gpg, .asc, .sign, .sig) are each tried as the detached signature's name beside
// the list. An expired key gives GoodUntrusted with KeyExpired rather than Bad.
INSTANTIATE_TEST_SUITE_P(
    Signatures, DetachedOpenPgpTest,
    testing::Values(DetachedCase{"BinaryByHeldKey", ".gpg", "user", "--detach-sign", false,
                                 SignatureVerdict::Good, SignatureReason::None},
                    DetachedCase{"ArmouredByHeldKey", ".asc", "user", "--detach-sign --armor",
                                 false, SignatureVerdict::Good, SignatureReason::None},
                    DetachedCase{"SignNameByHeldKey", ".sign", "user", "--detach-sign", false,
                                 SignatureVerdict::Good, SignatureReason::None},
                    DetachedCase{"ByKeyNotInKeyring", ".gpg", "stranger", "--detach-sign", false,
                                 SignatureVerdict::KeyMissing, SignatureReason::None},
                    DetachedCase{"ByExpiredKey", ".sig", "expired", "--detach-sign", false,
                                 SignatureVerdict::GoodUntrusted, SignatureReason::KeyExpired},
                    DetachedCase{"ListAlteredAfterSigning", ".gpg", "user", "--detach-sign", true,
                                 SignatureVerdict::Bad, SignatureReason::None}),
    CaseName());

TEST_F(SignedListTest, SignatureOfAnotherFileIsBad) {
  const std::string other = temp_.WriteFile("other.txt", "not the list\n");
  const std::string list = WriteList();
  // The signature covers another file but carries the list's name, so it must not verify.
  ASSERT_EQ(Shell(user_.Gpg() + " --detach-sign -o " + list + ".gpg " + other), 0);
  EXPECT_EQ(Check(list).check.verdict, SignatureVerdict::Bad);
}

TEST_F(SignedListTest, TruncatedSignatureIsUnreadable) {
  const std::string list = WriteList();
  ASSERT_EQ(Shell(user_.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  const std::string signature = ReadFileBytes(list + ".gpg");
  // Keeping half the bytes makes the packet unparsable, which must give Unreadable rather than
  // Bad.
  WriteBytes(list + ".gpg", signature.substr(0, signature.size() / 2));
  EXPECT_EQ(Check(list).check.verdict, SignatureVerdict::Unreadable);
}

TEST_F(SignedListTest, NamedSignatureThatCannotBeReadIsUnreadable) {
  // The braces fill the signature path first and the keyring path second; absent.gpg is never
  // written.
  const SignedList checked = Check(WriteList(), {temp_ / "absent.gpg", ""});
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Unreadable);
  EXPECT_EQ(checked.check.reason, SignatureReason::NoSignatureFile);
}

TEST_F(SignedListTest, NamedKeyringIsUsedInsteadOfTheUsersAndNamedSignatureFile) {
  const std::string list = WriteList();
  const std::string keyring = temp_ / "publisher.asc";
  const std::string signature = temp_ / "elsewhere.bin";
  // The stranger's public key goes into a standalone armoured file. Naming it replaces the user's
  // home as the keyring.
  ASSERT_EQ(Shell(stranger_.Gpg() + " --armor --export -o " + keyring), 0);
  ASSERT_EQ(Shell(stranger_.Gpg() + " --detach-sign -o " + signature + " " + list), 0);
  const SignedList checked = Check(list, {signature, keyring});
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Good);
  EXPECT_EQ(checked.check.signer, "Other Publisher <other@example.org>");
  EXPECT_EQ(checked.check.fingerprint, stranger_.fingerprint);
  // The user's own key is not in the named keyring.
  ASSERT_EQ(Shell(user_.Gpg() + " --detach-sign -o " + signature + " " + list), 0);
  EXPECT_EQ(Check(list, {signature, keyring}).check.verdict, SignatureVerdict::KeyMissing);
}

// Names, sizes and modification times of everything in the folder.
std::map<std::string, std::pair<off_t, int64_t>> Snapshot(const std::string& folder) {
  std::map<std::string, std::pair<off_t, int64_t>> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    struct stat info {};
    // lstat measures symlinks and sockets themselves. An entry that vanishes between listing and
    // lstat is skipped.
    if (lstat(entry.path().c_str(), &info) == 0)
      files[entry.path().filename()] = {info.st_size,
                                        info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec};
  }
  return files;
}

TEST_F(SignedListTest, UsersGnupgHomeIsNeverChanged) {
  const std::string list = WriteList();
  ASSERT_EQ(Shell(stranger_.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  // Stopping the agent first keeps its own activity from changing the home during the snapshot.
  // Only a write by the check can then make the two snapshots differ.
  Shell("gpgconf --homedir " + user_.path + " --kill all");
  const auto before = Snapshot(user_.path);
  EXPECT_EQ(Check(list).check.verdict, SignatureVerdict::KeyMissing);
  EXPECT_EQ(Snapshot(user_.path), before);
}

// Names abc.iso with a checksum unlike the one in kList. The inline cases use it as the line that
// must never come back as verified text.
constexpr std::string_view kEvilLine =
    "0000000000000000000000000000000000000000000000000000000000000000  abc.iso\n";

// The lines of `bytes` from the one that is exactly `from` to the end.
std::string FromLine(const std::string& bytes, std::string_view from) {
  // The match needs a preceding newline, so the first line can never match. The result starts at
  // the matching line. FromLine(x, "") therefore returns from the first empty line, beginning with
  // its "\n".
  const size_t at = bytes.find("\n" + std::string(from) + "\n");
  return at == std::string::npos ? std::string() : bytes.substr(at + 1);
}

// The attack on GnuPG's reading: `bytes` with its signature line replaced by `armour`, the
// attacker's line, then the genuine signature again. GnuPG still finds the signature good (it
// ends the signed text at the armour line), so only what it returns may be read.
std::string Smuggled(const std::string& bytes, std::string_view armour) {
  // signature is a suffix of bytes, so subtracting its size leaves exactly the signed part before
  // the armour line.
  const std::string signature = FromLine(bytes, "-----BEGIN PGP SIGNATURE-----");
  const std::string head = bytes.substr(0, bytes.size() - signature.size());
  // The result is: the signed text, the given armour line, a blank line, the signature body and
  // its END line, kEvilLine, then the whole signature block again.
  return head + std::string(armour) + "\n" + FromLine(signature, "") + std::string(kEvilLine) +
         signature;
}

// Puts a '\r' before every '\n': "a\nb\n" becomes "a\r\nb\r\n". A '\r' already present before a
// newline would end up doubled.
std::string WithCarriageReturns(const std::string& bytes) {
  std::string crlf;
  for (const char c : bytes) {
    if (c == '\n')
      crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

// How the attacker (or a mirror) changes the clearsigned list before the user reads it; the
// stranger's clearsigned list of kEvilLine comes as `evil`.
using Construction = std::string (*)(const std::string& bytes, const std::string& evil);

// text is an owned string because some expected values, such as Tampered(kList), are built when
// the cases are instantiated. linesOutside is the expected count of lines the signature does not
// cover.
struct InlineCase {
  const char* name;
  const char* signer;  // "user" or "stranger"
  std::string_view signedList;
  Construction construct;
  SignatureVerdict verdict;
  std::string text;  // what is read of the list: never a line nothing verified
  int64_t linesOutside;
};

class InlineOpenPgpTest : public SignedListTest, public testing::WithParamInterface<InlineCase> {};

TEST_P(InlineOpenPgpTest, OnlyTheTextGnupgVerifiedIsRead) {
  const InlineCase& c = GetParam();
  const std::string plain = WriteList(c.signedList);
  const std::string signedList = temp_ / "CHECKSUM";
  // Any name other than "user" picks the stranger.
  const GnupgHome& signer = std::string_view(c.signer) == "user" ? user_ : stranger_;
  ASSERT_EQ(Shell(signer.Gpg() + " --clearsign -o " + signedList + " " + plain), 0);
  const std::string evilPlain = temp_.WriteFile("evil", kEvilLine);
  // The stranger's clearsigned kEvilLine is made in every case; only the two-block cases use it.
  ASSERT_EQ(Shell(stranger_.Gpg() + " --clearsign -o " + evilPlain + ".asc " + evilPlain), 0);
  // construct rewrites the clearsigned file in place before it is read.
  WriteBytes(signedList, c.construct(ReadFileBytes(signedList), ReadFileBytes(evilPlain + ".asc")));
  const SignedList checked = Check(signedList);
  EXPECT_EQ(checked.check.kind, SignatureKind::OpenPgpInline);
  EXPECT_EQ(checked.check.verdict, c.verdict);
  EXPECT_EQ(checked.text, c.text);
  EXPECT_EQ(checked.linesOutsideSigned, c.linesOutside);
  if (c.verdict == SignatureVerdict::Good) {
    // Every Good case here is signed by the user, so only the user's fingerprint is expected.
    EXPECT_EQ(checked.check.fingerprint, user_.fingerprint);
  }
}

// A list whose lines start with dashes: GnuPG escapes them as it signs.
constexpr std::string_view kDashedList =
    "-----BEGIN PGP SIGNATURE-----\n"
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  -abc.iso\n";

INSTANTIATE_TEST_SUITE_P(
    Lists, InlineOpenPgpTest,
    testing::Values(
        InlineCase{"Good", "user", kList,
                   [](const std::string& b, const std::string&) { return b; },
                   SignatureVerdict::Good, std::string(kList), 0},
        InlineCase{"LinesOutsideTheSignedPart", "user", kList,
                   [](const std::string& b, const std::string&) {
                     // One uncovered line before and one after the signed block: the text is
                     // unchanged and two lines are counted outside.
                     return std::string(kEvilLine) + b + std::string(kEvilLine);
                   },
                   SignatureVerdict::Good, std::string(kList), 2},
        InlineCase{"MessageArmourLineSmugglesLinesBeforeTheSignature", "user", kList,
                   [](const std::string& b, const std::string&) {
                     // The signature still verifies, but the line placed between the two signature
                     // blocks must count as outside rather than be read.
                     return Smuggled(b, "-----BEGIN PGP MESSAGE-----");
                   },
                   SignatureVerdict::Good, std::string(kList), 1},
        InlineCase{"PublicKeyArmourLineSmugglesLines", "user", kList,
                   [](const std::string& b, const std::string&) {
                     return Smuggled(b, "-----BEGIN PGP PUBLIC KEY BLOCK-----");
                   },
                   SignatureVerdict::Good, std::string(kList), 1},
        InlineCase{"EndArmourLineSmugglesLines", "user", kList,
                   [](const std::string& b, const std::string&) {
                     return Smuggled(b, "-----END PGP MESSAGE-----");
                   },
                   SignatureVerdict::Good, std::string(kList), 1},
        InlineCase{"ArmourLineWithLinesInsteadOfASignatureIsUnreadable", "user", kList,
                   [](const std::string& b, const std::string&) {
                     // An armour line followed by kEvilLine where signature data should be leaves
                     // nothing to verify, so the verdict is Unreadable and no text is read.
                     const std::string signature = FromLine(b, "-----BEGIN PGP SIGNATURE-----");
                     return b.substr(0, b.size() - signature.size()) +
                            "-----BEGIN PGP MESSAGE-----\n" + std::string(kEvilLine) + signature;
                   },
                   SignatureVerdict::Unreadable, "", 0},
        InlineCase{"CarriageReturnLineEnds", "user", kList,
                   [](const std::string& b, const std::string&) { return WithCarriageReturns(b); },
                   SignatureVerdict::Good, std::string(kList), 0},
        InlineCase{"DashEscapedLinesAreUnescaped", "user", kDashedList,
                   [](const std::string& b, const std::string&) { return b; },
                   SignatureVerdict::Good, std::string(kDashedList), 0},
        InlineCase{"BlanksAddedAfterANameAreNotRead", "user", kList,
                   [](const std::string& b, const std::string&) {
                     std::string spaced = b;
                     // +7 is the length of "abc.iso", so the blanks land at the end of that line,
                     // before its newline. Trailing blanks are not part of what a clearsign
                     // covers, so the signature still holds and the read text matches kList.
                     spaced.insert(spaced.find("abc.iso") + 7, "  \t");
                     return spaced;
                   },
                   SignatureVerdict::Good, std::string(kList), 0},
        InlineCase{"SecondSignedBlockIsNotRead", "user", kList,
                   [](const std::string& b, const std::string& evil) { return b + evil; },
                   SignatureVerdict::Good, std::string(kList), 9},
        InlineCase{"OnlyTheFirstSignedBlockDecides", "user", kList,
                   [](const std::string& b, const std::string& evil) { return evil + b; },
                   SignatureVerdict::KeyMissing, std::string(kEvilLine), 10},
        InlineCase{"ChecksumAlteredInsideTheSignedPart", "user", kList,
                   [](const std::string& b, const std::string&) {
                     std::string altered = b;
                     // Sets the fourth digit of the first checksum to '0', the same change
                     // Tampered makes, so the read text equals Tampered(kList) even though the
                     // verdict is Bad.
                     altered[altered.find("ba7816bf") + 3] = '0';
                     return altered;
                   },
                   SignatureVerdict::Bad, Tampered(std::string(kList)), 0},
        InlineCase{"ByKeyNotInKeyringIsReadButNotChecked", "stranger", kList,
                   [](const std::string& b, const std::string&) { return b; },
                   SignatureVerdict::KeyMissing, std::string(kList), 0},
        InlineCase{"ByteOrderMarkBeforeTheBeginLineIsUnreadable", "user", kList,
                   [](const std::string& b, const std::string&) { return "\xEF\xBB\xBF" + b; },
                   SignatureVerdict::Unreadable, "", 10},
        InlineCase{"SignatureCutOffIsUnreadable", "user", kList,
                   [](const std::string& b, const std::string&) {
                     // Cutting before the END line leaves a signature that never ends.
                     return b.substr(0, b.find("-----END"));
                   },
                   SignatureVerdict::Unreadable, "", 0},
        InlineCase{"SignatureDamagedIsUnreadable", "user", kList,
                   [](const std::string& b, const std::string&) {
                     std::string damaged = b;
                     const size_t at =
                         damaged.find("\n\n", damaged.find("-----BEGIN PGP SIGNATURE"));
                     // Replaces the first eight characters after the blank line following the
                     // armour header. '!' is not a base64 character, so the signature cannot be
                     // decoded at all.
                     damaged.replace(at + 2, 8, "!!!!!!!!");
                     return damaged;
                   },
                   SignatureVerdict::Unreadable, "", 0}),
    CaseName());

struct Ed25519Case {
  const char* name;
  const char* tool;   // "minisign", "minisign-legacy", "signify", "signify-embedded"
  const char* key;    // "named", "beside", "none", "other"
  const char* alter;  // "", "list", "comment"
  SignatureKind kind;
  SignatureVerdict verdict;
  SignatureReason reason;
};

class Ed25519Test : public SignedListTest, public testing::WithParamInterface<Ed25519Case> {};

TEST_P(Ed25519Test, KeyNamedByTheUserVerifiesAndKeyBesideTheListOnlyShowsWhoSigned) {
  const Ed25519Case& c = GetParam();
  const std::string tool = c.tool;
  // Both minisign variants take the minisign branch; every other tool name takes the signify
  // branch.
  const bool minisign = tool.starts_with("minisign");
  const std::string keys = temp_.MakeFolder("keys") + "/";
  const std::string list = WriteList();
  std::string checked = list;
  if (minisign) {
    // -W makes the key without a password. The second pair, o, exists only to be named as the
    // wrong key.
    ASSERT_EQ(Shell("minisign -G -W -p " + keys + "k.pub -s " + keys + "k.sec"), 0);
    ASSERT_EQ(Shell("minisign -G -W -p " + keys + "o.pub -s " + keys + "o.sec"), 0);
    // -l makes a legacy signature and is used only for that variant. minisign writes list.minisig,
    // which the comment alteration below reads.
    ASSERT_EQ(Shell("minisign -S " + std::string(tool == "minisign-legacy" ? "-l " : "") + "-s " +
                    keys + "k.sec -t 'release 1.0' -m " + list),
              0);
  } else {
    ASSERT_EQ(Shell("signify-openbsd -G -n -p " + keys + "k.pub -s " + keys + "k.sec"), 0);
    ASSERT_EQ(Shell("signify-openbsd -G -n -p " + keys + "o.pub -s " + keys + "o.sec"), 0);
    if (tool == "signify-embedded") {
      // -e puts the signature and the list into one file, SHA256.sig; that file, not the list, is
      // what gets checked.
      checked = temp_ / "SHA256.sig";
      ASSERT_EQ(Shell("signify-openbsd -S -e -s " + keys + "k.sec -m " + list + " -x " + checked),
                0);
    } else if (tool == "signify-embedded-beside") {
      // OpenBSD's "SHA256" beside its "SHA256.sig", which holds the same lines after the
      // signature.
      ASSERT_EQ(
          Shell("signify-openbsd -S -e -s " + keys + "k.sec -m " + list + " -x " + list + ".sig"),
          0);
    } else {
      ASSERT_EQ(
          Shell("signify-openbsd -S -s " + keys + "k.sec -m " + list + " -x " + list + ".sig"), 0);
    }
  }
  const std::string alter = c.alter;
  if (alter == "list") {
    // Changes the first checksum's first digit, "ba78…" to "ca78…", in the checked file. In the
    // beside case that file is the list itself, so the copy embedded in list.sig no longer
    // matches.
    std::string bytes = ReadFileBytes(checked);
    const size_t at = bytes.find("ba7816bf");
    bytes[at] = 'c';
    WriteBytes(checked, bytes);
  } else if (alter == "comment") {
    std::string bytes = ReadFileBytes(list + ".minisig");
    const size_t at = bytes.find("release 1.0");
    // at + 8 is the '1' in "release 1.0", giving "release 2.0". The trusted comment is signed too,
    // so the verdict must be Bad.
    bytes[at + 8] = '2';
    WriteBytes(list + ".minisig", bytes);
  }
  SignatureOptions options;
  const std::string key = c.key;
  // The "named" and "other" keys are passed as the keyring. The "beside" key is only copied next
  // to the list as release.pub and is never named. For "none", no key is named or copied.
  if (key == "named")
    options.keyringPath = keys + "k.pub";
  else if (key == "other")
    options.keyringPath = keys + "o.pub";
  else if (key == "beside")
    std::filesystem::copy_file(keys + "k.pub", temp_ / "release.pub");
  const SignedList result = Check(checked, options);
  EXPECT_EQ(result.check.kind, c.kind);
  EXPECT_EQ(result.check.verdict, c.verdict);
  EXPECT_EQ(result.check.reason, c.reason);
  if (c.verdict == SignatureVerdict::Good || c.verdict == SignatureVerdict::GoodUntrusted) {
    const std::string keyFile = ReadFileBytes(keys + "k.pub");
    // The fingerprint must appear in the public key file at the end of a line.
    EXPECT_NE(keyFile.find(result.check.fingerprint + "\n"), std::string::npos);
    // Even for embedded signatures the text is only the list, with the signature lines left out.
    EXPECT_EQ(result.text, kList);
    if (minisign) {
      // For minisign the signer is the trusted comment given with -t.
      EXPECT_EQ(result.check.signer, "release 1.0");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Ed25519Test,
    testing::Values(
        Ed25519Case{"MinisignNamedKey", "minisign", "named", "", SignatureKind::Minisign,
                    SignatureVerdict::Good, SignatureReason::None},
        Ed25519Case{"MinisignLegacyNamedKey", "minisign-legacy", "named", "",
                    SignatureKind::Minisign, SignatureVerdict::Good, SignatureReason::None},
        Ed25519Case{"MinisignKeyBesideList", "minisign", "beside", "", SignatureKind::Minisign,
                    SignatureVerdict::GoodUntrusted, SignatureReason::KeyBesideList},
        Ed25519Case{"MinisignNoKey", "minisign", "none", "", SignatureKind::Minisign,
                    SignatureVerdict::KeyMissing, SignatureReason::NoKeyFile},
        Ed25519Case{"MinisignAnotherNamedKey", "minisign", "other", "", SignatureKind::Minisign,
                    SignatureVerdict::KeyMissing, SignatureReason::AnotherKeyFile},
        Ed25519Case{"MinisignListAltered", "minisign", "named", "list", SignatureKind::Minisign,
                    SignatureVerdict::Bad, SignatureReason::None},
        Ed25519Case{"MinisignTrustedCommentAltered", "minisign", "named", "comment",
                    SignatureKind::Minisign, SignatureVerdict::Bad, SignatureReason::None},
        Ed25519Case{"SignifyNamedKey", "signify", "named", "", SignatureKind::Signify,
                    SignatureVerdict::Good, SignatureReason::None},
        Ed25519Case{"SignifyListAltered", "signify", "named", "list", SignatureKind::Signify,
                    SignatureVerdict::Bad, SignatureReason::None},
        Ed25519Case{"SignifyEmbeddedNamedKey", "signify-embedded", "named", "",
                    SignatureKind::SignifyInline, SignatureVerdict::Good, SignatureReason::None},
        Ed25519Case{"SignifyEmbeddedKeyBesideList", "signify-embedded", "beside", "",
                    SignatureKind::SignifyInline, SignatureVerdict::GoodUntrusted,
                    SignatureReason::KeyBesideList},
        Ed25519Case{"SignifyEmbeddedListAltered", "signify-embedded", "named", "list",
                    SignatureKind::SignifyInline, SignatureVerdict::Bad, SignatureReason::None},
        Ed25519Case{"SignifyEmbeddedBesideTheListNamedKey", "signify-embedded-beside", "named", "",
                    SignatureKind::Signify, SignatureVerdict::Good, SignatureReason::None},
        Ed25519Case{"SignifyEmbeddedBesideTheListKeyBeside", "signify-embedded-beside", "beside",
                    "", SignatureKind::Signify, SignatureVerdict::GoodUntrusted,
                    SignatureReason::KeyBesideList},
        Ed25519Case{"SignifyEmbeddedBesideAnotherList", "signify-embedded-beside", "named", "list",
                    SignatureKind::Signify, SignatureVerdict::Bad, SignatureReason::None},
        Ed25519Case{"SignifyEmbeddedBesideTheListNoKey", "signify-embedded-beside", "none", "",
                    SignatureKind::Signify, SignatureVerdict::KeyMissing,
                    SignatureReason::NoKeyFile}),
    CaseName());

// Several signatures beside one list: what each signer did, and the verdict that must decide.
struct SeveralCase {
  const char* name;
  // For each signature file: its suffix, who signs ("user", "stranger") and what ("list",
  // "other": another file, as a stray or forged signature is).
  std::vector<std::array<const char*, 3>> signatures;
  SignatureVerdict worst;
};

class SeveralSignaturesTest : public SignedListTest,
                              public testing::WithParamInterface<SeveralCase> {};

TEST_P(SeveralSignaturesTest, EverySignatureIsCheckedAndTheWorstDecides) {
  const SeveralCase& c = GetParam();
  const std::string list = WriteList();
  const std::string other = temp_.WriteFile("other.txt", "not the list\n");
  // Suffixes differ within a case, so no signature overwrites another. Only .asc signatures are
  // armoured.
  for (const auto& [suffix, signer, what] : c.signatures) {
    const GnupgHome& home = std::string_view(signer) == "user" ? user_ : stranger_;
    const std::string armour = std::string_view(suffix) == ".asc" ? " --armor" : "";
    ASSERT_EQ(Shell(home.Gpg() + " --detach-sign" + armour + " -o " + list + suffix + " " +
                    (std::string_view(what) == "list" ? list : other)),
              0);
  }
  const SignedList checked = Check(list);
  EXPECT_EQ(checked.check.verdict, c.worst);
  // The list must have one check per signature file, and no single check may be more severe than
  // the overall verdict.
  ASSERT_EQ(checked.each.size(), c.signatures.size());
  for (const SignatureCheck& each : checked.each)
    EXPECT_LE(SignatureSeverity(each.verdict), SignatureSeverity(checked.check.verdict));
  EXPECT_EQ(checked.text, kList);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SeveralSignaturesTest,
    testing::Values(SeveralCase{"AllGood",
                                {{".gpg", "user", "list"}, {".asc", "user", "list"}},
                                SignatureVerdict::Good},
                    SeveralCase{"GoodSignDoesNotHideBadAsc",
                                {{".sign", "user", "list"}, {".asc", "user", "other"}},
                                SignatureVerdict::Bad},
                    SeveralCase{"UnknownKeyGpgDoesNotHideBadAsc",
                                {{".gpg", "stranger", "list"}, {".asc", "user", "other"}},
                                SignatureVerdict::Bad},
                    SeveralCase{"UnknownKeyIsWorseThanGood",
                                {{".gpg", "user", "list"}, {".sig", "stranger", "list"}},
                                SignatureVerdict::KeyMissing}),
    CaseName());

TEST_F(SignedListTest, StrayBadSigDoesNotHideAGoodMinisig) {
  const std::string list = WriteList();
  const std::string keys = temp_.MakeFolder("keys") + "/";
  ASSERT_EQ(Shell("minisign -G -W -p " + keys + "k.pub -s " + keys + "k.sec"), 0);
  // With no -x, minisign writes list.minisig; the stray .sig is gpg's signature over another file.
  ASSERT_EQ(Shell("minisign -S -s " + keys + "k.sec -m " + list), 0);
  const std::string other = temp_.WriteFile("other.txt", "not the list\n");
  ASSERT_EQ(Shell(user_.Gpg() + " --detach-sign -o " + list + ".sig " + other), 0);
  const SignedList checked = Check(list, {"", ""});
  ASSERT_EQ(checked.each.size(), 2u);
  // The .sig is checked first and the .minisig second; the overall verdict takes the Bad one.
  EXPECT_EQ(checked.each[0].verdict, SignatureVerdict::Bad);
  EXPECT_EQ(checked.each[1].kind, SignatureKind::Minisign);
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Bad);
}

TEST(SignatureSeverity, BadOverUnreadableOverNotCheckedOverGood) {
  const SignatureVerdict order[] = {SignatureVerdict::None,          SignatureVerdict::Good,
                                    SignatureVerdict::GoodUntrusted, SignatureVerdict::KeyMissing,
                                    SignatureVerdict::Unreadable,    SignatureVerdict::Bad};
  // Strictly increasing severity for each adjacent pair means the whole list is in strict order.
  for (size_t at = 1; at < std::size(order); ++at)
    EXPECT_LT(SignatureSeverity(order[at - 1]), SignatureSeverity(order[at]));
}

TEST_F(SignedListTest, MissingGnupgHomeIsAKeyringThatCannotBeRead) {
  const std::string list = WriteList();
  ASSERT_EQ(Shell(user_.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  const std::string missing = temp_ / "no-such-home";
  setenv("GNUPGHOME", missing.c_str(), 1);
  const SignedList checked = Check(list);
  // GNUPGHOME is set back right after the check so later tests use the user's home again.
  setenv("GNUPGHOME", user_.path.c_str(), 1);
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::KeyMissing);
  EXPECT_EQ(checked.check.reason, SignatureReason::KeyringUnreadable);
  EXPECT_EQ(checked.check.reasonDetail, missing + ": No such file or directory");
  // The fingerprint still comes from the signature, though no keyring could be read.
  EXPECT_EQ(checked.check.fingerprint, user_.fingerprint);  // what the user can look for
}

TEST_F(SignedListTest, KeyringNamedInGpgConfIsUsed) {
  const std::string list = WriteList();
  ASSERT_EQ(Shell(stranger_.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  ASSERT_EQ(Shell(stranger_.Gpg() + " --export -o " + user_.path + "/publishers.gpg"), 0);
  // The keyring line in gpg.conf names a file relative to the home. Both files are removed after
  // the check so later cases that expect the stranger's key to be missing still see KeyMissing.
  WriteBytes(user_.path + "/gpg.conf", "keyring publishers.gpg\n");
  const SignedList checked = Check(list);
  std::filesystem::remove(user_.path + "/gpg.conf");
  std::filesystem::remove(user_.path + "/publishers.gpg");
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Good);
  EXPECT_EQ(checked.check.signer, "Other Publisher <other@example.org>");
}

TEST_F(SignedListTest, NamedKeyboxIsUsedAsTheKeyring) {
  const std::string list = WriteList();
  ASSERT_EQ(Shell(stranger_.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  // The stranger's keybox file is named directly as the keyring, with no signature path.
  const SignedList checked = Check(list, {"", stranger_.path + "/pubring.kbx"});
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Good);
  EXPECT_EQ(checked.check.fingerprint, stranger_.fingerprint);
}

TEST_F(SignedListTest, GoodSignatureTellsTheDayItWasSigned) {
  const std::string list = WriteList();
  const int64_t before = time(nullptr);
  ASSERT_EQ(Shell(user_.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  const int64_t after = time(nullptr);
  const SignedList checked = Check(list);
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Good);
  // signedAt is in the same seconds as time(), so it must fall between the readings taken before
  // and after signing.
  EXPECT_GE(checked.check.signedAt, before);
  EXPECT_LE(checked.check.signedAt, after);
  EXPECT_EQ(SignatureDateText(1796126400), "2026-12-01");  // 2026-12-01 12:00 UTC
}

TEST_F(SignedListTest, MinisignTellsTheDayOfItsTrustedTimestamp) {
  const std::string list = WriteList();
  const std::string keys = temp_.MakeFolder("keys") + "/";
  ASSERT_EQ(Shell("minisign -G -W -p " + keys + "k.pub -s " + keys + "k.sec"), 0);
  // The trusted comment as minisign writes it by default, with a timestamp of 2026-12-01.
  ASSERT_EQ(Shell("minisign -S -s " + keys + "k.sec -m " + list +
                  " -t 'timestamp:1796126400\tfile:SHA256SUMS\thashed'"),
            0);
  const SignedList checked = Check(list, {"", keys + "k.pub"});
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::Good);
  EXPECT_EQ(SignatureDateText(checked.check.signedAt), "2026-12-01");
  // A comment of the publisher's own says no date.
  ASSERT_EQ(Shell("minisign -S -s " + keys + "k.sec -m " + list + " -t 'release 1.0'"), 0);
  EXPECT_EQ(Check(list, {"", keys + "k.pub"}).check.signedAt, 0);
}

TEST_F(SignedListTest, SignatureByRevokedKeyIsGoodButNotVerified) {
  // A home local to this test; TearDownTestSuite does not know it, so it is removed right after
  // the check.
  GnupgHome revoked;
  revoked.Make("Revoked Publisher <gone@example.org>");
  const std::string list = WriteList();
  // Signed before the revocation is imported, so the signature itself is valid.
  ASSERT_EQ(Shell(revoked.Gpg() + " --detach-sign -o " + list + ".gpg " + list), 0);
  // The revocation GnuPG made with the key, its first colon taken away, as gpg's own note says.
  const std::string revocation = revoked.path + "/openpgp-revocs.d/" + revoked.fingerprint + ".rev";
  ASSERT_EQ(Shell("sed 's/^:-----/-----/' " + revocation + " | " + revoked.Gpg() + " --import"), 0);
  const std::string keyring = temp_ / "revoked.gpg";
  // Exported after the import, so the keyring file carries the revocation with the key.
  ASSERT_EQ(Shell(revoked.Gpg() + " --export -o " + keyring), 0);
  const SignedList checked = Check(list, {"", keyring});
  revoked.Remove();
  EXPECT_EQ(checked.check.verdict, SignatureVerdict::GoodUntrusted);
  EXPECT_EQ(checked.check.reason, SignatureReason::KeyRevoked);
}

}  // namespace
