// Verifying with a signed checksum list in the window: the signature is checked as the list is
// taken in, a bad one is warned of before the job, and the job's summary gets one more line
// (none when the list has no signature). Keys are made by GnuPG in a throw-away GNUPGHOME.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "list/rows.h"
#include "list/verify.h"
#include "main/event_loop.h"
#include "os/text.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "tests/support/app_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/temp_folder.h"
#include "widgets/events.h"

namespace {

// SHA-256 of "abc" (FIPS 180-2 appendix B.1) and of nothing.
constexpr char kList[] =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  abc\n"
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  empty\n";

// Runs a shell command with its output and errors thrown away and returns std::system's status.
// Callers that must succeed compare it with zero; a non-zero status means the command failed.
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// A throw-away GnuPG home folder and the fingerprint of the one key made in it. Both stay empty
// when making the home failed.
struct Home {
  std::string path;
  std::string fingerprint;
  // Builds the start of a non-interactive gpg command line for this home. The loopback pinentry
  // with an empty passphrase lets keys be made and used without any prompt.
  std::string Gpg() const {
    return "gpg --homedir " + path + " --batch --yes --pinentry-mode loopback --passphrase '' ";
  }
};

// Makes a fresh home under /tmp, generates a signing-only ed25519 key that never expires, and
// reads back its fingerprint from gpg's colon listing. If the folder cannot be made or the listing
// fails, the home is returned with some fields still empty. SetUp's asserts then stop each test.
Home MakeHome(const std::string& userId) {
  Home home;
  char pattern[] = "/tmp/sw.XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return home;
  home.path = pattern;
  Shell(home.Gpg() + "--quick-gen-key '" + userId + "' ed25519 sign never");
  const std::string listing = home.path + "/fpr";
  if (std::system((home.Gpg() + "--with-colons --list-keys > " + listing).c_str()) != 0)
    return home;
  const std::string text = ReadFileBytes(listing);
  // The first "fpr" record after a newline belongs to the primary key, the only key in this home.
  const size_t at = text.find("\nfpr:");
  if (at != std::string::npos)
    home.fingerprint = text.substr(at + 13, 40);
  return home;
}

void RemoveHome(const Home& home) {
  // The agent gpg started for this home is stopped before its folder is deleted.
  Shell("gpgconf --homedir " + home.path + " --kill all");
  std::error_code error;
  // Deletion is retried while the folder still exists, at most 50 times and 0.1 s apart, so about
  // five seconds in all. Errors are collected, never thrown.
  for (int attempt = 0; attempt < 50 && std::filesystem::exists(home.path, error); ++attempt) {
    std::filesystem::remove_all(home.path, error);
    if (std::filesystem::exists(home.path, error))
      usleep(100000);
  }
}

// "ABCD EF01 ...  ...": as the summary groups a fingerprint.
std::u16string Grouped(const std::string& fingerprint) {
  // Works in groups of four characters, single spaces between them, and a double space before the
  // sixth group (at == 20). For example, 40 characters such as
  // "0123456789ABCDEF0123456789ABCDEF01234567" become "0123 4567 89AB CDEF 0123  4567 89AB CDEF
  // 0123 4567".
  std::u16string text;
  for (size_t at = 0; at < fingerprint.size(); at += 4) {
    if (at > 0)
      text += at == 20 ? u"  " : u" ";
    for (size_t i = at; i < at + 4 && i < fingerprint.size(); ++i)
      text.push_back(static_cast<char16_t>(fingerprint[i]));
  }
  return text;
}

class SignedListWindowTest : public MainWindowTest {
 protected:
  // Both homes are made once and shared by every test in the suite. GNUPGHOME points at the
  // publisher's home, so only the publisher's key is in the keyring the verification sees, and the
  // stranger's key is not.
  static void SetUpTestSuite() {
    publisher_ = MakeHome("Demo Publisher <releases@example.org>");
    stranger_ = MakeHome("Someone Else <else@example.org>");
    setenv("GNUPGHOME", publisher_.path.c_str(), 1);
  }
  static void TearDownTestSuite() {
    RemoveHome(publisher_);
    RemoveHome(stranger_);
    unsetenv("GNUPGHOME");
  }
  void SetUp() override {
    MainWindowTest::SetUp();
    // A failed MakeHome leaves an empty fingerprint, so each test stops here rather than comparing
    // against nothing.
    ASSERT_FALSE(publisher_.fingerprint.empty());
    ASSERT_FALSE(stranger_.fingerprint.empty());
    // These two texts get fixed words with %1 places, so SignedToday can spell out the expected
    // good-signature line.
    AppState.StringTable[u"tInfoSIGGOOD"] = u"signed by %1";
    AppState.StringTable[u"tInfoSIGDATE"] = u"on %1";
    temp.WriteFile("dl/abc", "abc");
    temp.WriteFile("dl/empty", "");
    // The list names "abc" and "empty" beside it, so both of its rows match when nothing is
    // altered.
    list = temp.WriteFile("dl/SHA256SUMS", kList);
  }
  void Sign(const Home& home, const std::string& options, const std::string& output) {
    ASSERT_EQ(Shell(home.Gpg() + options + " -o " + output + " " + list), 0);
  }
  // Runs the job; the summary it ends with.
  std::u16string RunJobForSummary() {
    ClearShownMessageDialogs();
    // Answer 0 closes the summary dialog the job ends with.
    ScriptMessageDialogAnswers({0});
    DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
    // Events are pumped until the job reports that it has finished.
    while (AppState.JobRunning == 1)
      DispatchEvent(platform::WaitEvent());
    return ShownMessageDialogs().empty() ? u"" : ShownMessageDialogs().back().text;
  }
  std::u16string SignatureLine(const char16_t* verdict, const char16_t* keyLabel,
                               const std::string& fingerprint) {
    // Line breaks in the summary are written as the two characters backslash and n. The key line
    // is added only when a key label is given.
    std::u16string line = u"\\n" + FixtureText(u"tInfoSIGNATURE") + u"\t" + verdict;
    if (keyLabel != nullptr)
      line += u"\\n" + FixtureText(keyLabel) + u"\t" + Grouped(fingerprint);
    return line;
  }

  // The words of a good signature made today by the publisher.
  static std::u16string SignedToday() {
    // Depends on the signature having been made on the same day this runs, since the date text
    // comes from the current time.
    return u"signed by Demo Publisher <releases@example.org>, on " +
           platform::Utf8ToUtf16(SignatureDateText(time(nullptr)));
  }

  static Home publisher_;
  static Home stranger_;
  TempFolder temp;
  std::string list;
};

// Out-of-class definitions of the suite-wide homes.
Home SignedListWindowTest::publisher_;
Home SignedListWindowTest::stranger_;

TEST_F(SignedListWindowTest, GoodSignatureNamesTheSignerAndKeyInTheSummary) {
  Sign(publisher_, "--detach-sign", list + ".gpg");
  ClearShownMessageDialogs();
  ASSERT_TRUE(VerifyWithList(list));
  EXPECT_TRUE(ShownMessageDialogs().empty());
  const std::u16string summary = RunJobForSummary();
  // "2 " checks that both listed files were verified.
  EXPECT_NE(summary.find(FixtureText(u"tInfoVERIFIED") + u"\t2 "), std::u16string::npos);
  EXPECT_TRUE(summary.ends_with(
      SignatureLine(SignedToday().c_str(), u"tInfoSIGKEY", publisher_.fingerprint)))
      << platform::Utf16ToUtf8(summary);
}

TEST_F(SignedListWindowTest, KeyNotInTheKeyringIsShownToCompareAndNeverCalledGood) {
  // Signed with a key that is not in the GNUPGHOME keyring: the summary shows the key to compare
  // instead of a signer.
  Sign(stranger_, "--detach-sign --armor", list + ".asc");
  ClearShownMessageDialogs();
  ASSERT_TRUE(VerifyWithList(list));
  EXPECT_TRUE(ShownMessageDialogs().empty());
  const std::u16string summary = RunJobForSummary();
  EXPECT_TRUE(summary.ends_with(SignatureLine(FixtureText(u"tInfoSIGKEYMISSING").c_str(),
                                              u"tInfoSIGCOMPARE", stranger_.fingerprint)))
      << platform::Utf16ToUtf8(summary);
}

TEST_F(SignedListWindowTest, AlteredListIsWarnedOfBeforeTheJobAndItsVerdictsAreStillShown) {
  Sign(publisher_, "--detach-sign", list + ".sign");
  std::string altered = kList;
  // Changing a byte after signing breaks the detached signature and also makes the "abc" row
  // differ: one match, one differ.
  altered[0] = 'c';  // "abc" no longer matches
  WriteBytes(list, altered);
  ClearShownMessageDialogs();
  ScriptMessageDialogAnswers({0});
  ASSERT_TRUE(VerifyWithList(list));
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqSIGBAD") + u"\\n\\nSHA256SUMS");
  // Warned before a file was read: no row has been computed yet.
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(RowStateOf(0), RowState::Queued);
  const std::u16string summary = RunJobForSummary();
  EXPECT_NE(
      summary.find(FixtureText(u"tInfoVERIFIED") + u"\t1 " + FixtureText(u"tInfoMATCH") + u", 1 "),
      std::u16string::npos)
      << platform::Utf16ToUtf8(summary);
  EXPECT_TRUE(summary.ends_with(SignatureLine(FixtureText(u"tInfoSIGBAD").c_str(), nullptr, "")));
}

TEST_F(SignedListWindowTest, InlineSignedListGivesOnlyItsSignedRowsAndCountsTheOthers) {
  const std::string signedList = temp.path() + "dl/CHECKSUM";
  // The clear-signed copy is written aside, and a line that no signature covers is put before its
  // armour.
  ASSERT_EQ(Shell(publisher_.Gpg() + "--clearsign -o " + signedList + ".part " + list), 0);
  WriteBytes(signedList, "0000000000000000000000000000000000000000000000000000000000000000  abc\n" +
                             ReadFileBytes(signedList + ".part"));
  ClearShownMessageDialogs();
  ASSERT_TRUE(VerifyWithList(signedList));
  // Only the two signed lines become rows; the unsigned line is counted under tInfoSIGOUTSIDE.
  EXPECT_EQ(RowCount(), 2);
  const std::u16string summary = RunJobForSummary();
  EXPECT_NE(summary.find(FixtureText(u"tInfoVERIFIED") + u"\t2 "), std::u16string::npos);
  EXPECT_TRUE(summary.ends_with(
      SignatureLine(SignedToday().c_str(), u"tInfoSIGKEY", publisher_.fingerprint) + u"\\n" +
      FixtureText(u"tInfoSIGOUTSIDE") + u"\t1"))
      << platform::Utf16ToUtf8(summary);
}

TEST_F(SignedListWindowTest, ListWithoutSignatureKeepsTodaysSummary) {
  ClearShownMessageDialogs();
  ASSERT_TRUE(VerifyWithList(list));
  const std::u16string summary = RunJobForSummary();
  EXPECT_TRUE(summary.ends_with(VerificationSummaryLine(CountVerdicts())));
  EXPECT_EQ(summary.find(FixtureText(u"tInfoSIGNATURE")), std::u16string::npos);
}

TEST_F(SignedListWindowTest, GoodListAddedAfterAnAlteredOneCannotHideIt) {
  Sign(publisher_, "--detach-sign", list + ".gpg");
  // A trailing newline leaves every row the same but changes the bytes, so the first list's
  // signature is bad.
  WriteBytes(list, std::string(kList) + "\n");
  ScriptMessageDialogAnswers({0});
  ASSERT_TRUE(VerifyWithList(list));
  const std::string second = temp.WriteFile("dl2/SHA256SUMS", kList);
  temp.WriteFile("dl2/abc", "abc");
  temp.WriteFile("dl2/empty", "");
  // The second list, in its own folder, keeps a good signature.
  ASSERT_EQ(Shell(publisher_.Gpg() + "--detach-sign -o " + second + ".gpg " + second), 0);
  ASSERT_TRUE(VerifyWithList(second));
  const std::u16string summary = RunJobForSummary();
  // The worst first, then each list's signature by its whole path: they lie in two folders.
  EXPECT_TRUE(summary.ends_with(SignatureLine(FixtureText(u"tInfoSIGBAD").c_str(), nullptr, "") +
                                u"\\n" + platform::Utf8ToUtf16(list) + u".gpg\t" +
                                FixtureText(u"tInfoSIGBAD") + u"\\n" +
                                platform::Utf8ToUtf16(second) + u".gpg\t" + SignedToday()))
      << platform::Utf16ToUtf8(summary);
}

TEST_F(SignedListWindowTest, EmptiedListForgetsTheSignature) {
  Sign(publisher_, "--detach-sign", list + ".gpg");
  ASSERT_TRUE(VerifyWithList(list));
  // Answer 1 says yes to deleting every row; the stored signature verdict must reset with them.
  ScriptMessageDialogAnswers({1});
  DispatchEvent({platform::EventKind::Control, MainWindow, DeleteAllButton, {}});
  ASSERT_EQ(RowCount(), 0);
  EXPECT_EQ(AppState.ListSignature.verdict, SignatureVerdict::None);
}

TEST_F(SignedListWindowTest, EverySignatureBesideTheListHasALineUnderTheWorstVerdict) {
  Sign(publisher_, "--detach-sign", list + ".gpg");
  // Two signatures beside one list. The summary leads with the worse, the stranger's missing key,
  // then gives one line per file by its bare name, since both lie in the list's folder.
  Sign(stranger_, "--detach-sign --armor", list + ".asc");
  ClearShownMessageDialogs();
  ASSERT_TRUE(VerifyWithList(list));
  EXPECT_TRUE(ShownMessageDialogs().empty());
  const std::u16string summary = RunJobForSummary();
  EXPECT_TRUE(summary.ends_with(SignatureLine(FixtureText(u"tInfoSIGKEYMISSING").c_str(),
                                              u"tInfoSIGCOMPARE", stranger_.fingerprint) +
                                u"\\nSHA256SUMS.gpg\t" + SignedToday() + u"\\nSHA256SUMS.asc\t" +
                                FixtureText(u"tInfoSIGKEYMISSING")))
      << platform::Utf16ToUtf8(summary);
}

TEST_F(SignedListWindowTest, BadSignatureAmongGoodOnesIsWarnedOfWithEachFile) {
  Sign(publisher_, "--detach-sign", list + ".sign");
  const std::string other = temp.WriteFile("dl/other", "not the list\n");
  // The .asc file is a valid signature of a different file, so against the list it is bad while
  // the .sign one is good.
  ASSERT_EQ(Shell(publisher_.Gpg() + "--detach-sign --armor -o " + list + ".asc " + other), 0);
  ClearShownMessageDialogs();
  ScriptMessageDialogAnswers({0});
  ASSERT_TRUE(VerifyWithList(list));
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text,
            FixtureText(u"tReqSIGBAD") + u"\\n\\nSHA256SUMS\\nSHA256SUMS.sign\t" + SignedToday() +
                u"\\nSHA256SUMS.asc\t" + FixtureText(u"tInfoSIGBAD"));
}

TEST_F(SignedListWindowTest, RevokedKeyIsWarnedOfBeforeTheJob) {
  Home revoked = MakeHome("Revoked Publisher <gone@example.org>");
  // The list is signed before the key is revoked, so only the revocation can make the verdict
  // differ.
  ASSERT_EQ(Shell(revoked.Gpg() + "--detach-sign -o " + list + ".gpg " + list), 0);
  const std::string revocation = revoked.path + "/openpgp-revocs.d/" + revoked.fingerprint + ".rev";
  // gpg writes each new key's revocation certificate with a leading colon on its armour line to
  // stop accidental import. sed strips it so the certificate can be imported.
  ASSERT_EQ(Shell("sed 's/^:-----/-----/' " + revocation + " | " + revoked.Gpg() + "--import"), 0);
  // The now-revoked public key goes into the publisher's keyring, the one GNUPGHOME names.
  ASSERT_EQ(Shell(revoked.Gpg() + "--export | " + publisher_.Gpg() + "--import"), 0);
  RemoveHome(revoked);
  ClearShownMessageDialogs();
  ScriptMessageDialogAnswers({0});
  ASSERT_TRUE(VerifyWithList(list));
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqSIGREVOKED") + u"\\n\\nSHA256SUMS");
  // The revoked key is taken out of the shared keyring so later tests do not see it.
  ASSERT_EQ(Shell(publisher_.Gpg() + "--delete-keys --yes " + revoked.fingerprint), 0);
}

TEST_F(SignedListWindowTest, LinesSmuggledAfterAnotherArmourLineGiveNoRow) {
  const std::string signedList = temp.path() + "dl/CHECKSUM";
  ASSERT_EQ(Shell(publisher_.Gpg() + "--clearsign -o " + signedList + ".part " + list), 0);
  const std::string genuine = ReadFileBytes(signedList + ".part");
  // The genuine signature header is 29 characters long; it is replaced by a message header. The
  // original signature text follows, then a forged line, then the genuine signature again.
  const size_t signature = genuine.find("-----BEGIN PGP SIGNATURE-----");
  // The construction: the signature line renamed, the attacker's line after the copy.
  WriteBytes(signedList, genuine.substr(0, signature) + "-----BEGIN PGP MESSAGE-----" +
                             genuine.substr(signature + 29) +
                             "0000000000000000000000000000000000000000000000000000000000000000  "
                             "abc\n" +
                             genuine.substr(signature));
  ClearShownMessageDialogs();
  ASSERT_TRUE(VerifyWithList(signedList));
  EXPECT_TRUE(ShownMessageDialogs().empty());
  // The forged line gives no row: only the two signed lines do, and the forged one counts as
  // outside.
  ASSERT_EQ(RowCount(), 2);
  const std::u16string summary = RunJobForSummary();
  EXPECT_NE(
      summary.find(FixtureText(u"tInfoVERIFIED") + u"\t2 " + FixtureText(u"tInfoMATCH") + u", 0 "),
      std::u16string::npos)
      << platform::Utf16ToUtf8(summary);
  EXPECT_TRUE(summary.ends_with(u"\\n" + FixtureText(u"tInfoSIGOUTSIDE") + u"\t1"))
      << platform::Utf16ToUtf8(summary);
}

TEST_F(SignedListWindowTest, ListThatLooksSignedButCannotBeCheckedGivesNoRow) {
  const std::string signedList = temp.path() + "dl/CHECKSUM";
  ASSERT_EQ(Shell(publisher_.Gpg() + "--clearsign -o " + signedList + ".part " + list), 0);
  // A UTF-8 byte-order mark before the armour must make the whole list be refused, with no rows.
  WriteBytes(signedList, "\xEF\xBB\xBF" + ReadFileBytes(signedList + ".part"));
  ClearShownMessageDialogs();
  ScriptMessageDialogAnswers({0});
  EXPECT_FALSE(VerifyWithList(signedList));
  EXPECT_EQ(RowCount(), 0);
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqSIGNOSIGNEDTEXT") + u"\\n\\nCHECKSUM");
}

// One expected signature line: the verdict and reason set on a check, the fingerprint given, and
// the text expected after the label.
struct SummaryCase {
  const char* name;
  SignatureVerdict verdict;
  SignatureReason reason;
  const char* key;
  const char16_t* expected;  // after "\\n<tInfoSIGNATURE>\t"
};

class SignatureSummaryTest : public MainWindowTest,
                             public testing::WithParamInterface<SummaryCase> {};

// Each verdict with the reason that goes with it, and the key to compare only where the
// signature proved something of it.
TEST_P(SignatureSummaryTest, LineSaysTheVerdictWhyAndTheKeyToCompare) {
  // A check is built by hand with the Minisign kind, so no signing or keyring is needed. The
  // expected lines write each fixture text as its key in angle brackets.
  const SummaryCase& c = GetParam();
  SignatureCheck check;
  check.kind = SignatureKind::Minisign;
  check.verdict = c.verdict;
  check.reason = c.reason;
  check.fingerprint = c.key;
  EXPECT_EQ(SignatureSummaryLine(check, 0),
            u"\\n" + FixtureText(u"tInfoSIGNATURE") + u"\t" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, SignatureSummaryTest,
    testing::Values(
        SummaryCase{"KeyBesideTheList", SignatureVerdict::GoodUntrusted,
                    SignatureReason::KeyBesideList, "RWQf6LRC",
                    u"<tInfoSIGUNTRUSTED> <tInfoSIGKEYBESIDE>\\n<tInfoSIGCOMPARE>\tRWQf6LRC"},
        SummaryCase{"ExpiredKey", SignatureVerdict::GoodUntrusted, SignatureReason::KeyExpired,
                    "AB", u"<tInfoSIGUNTRUSTED> <tInfoSIGKEYEXPIRED>\\n<tInfoSIGCOMPARE>\tAB"},
        SummaryCase{
            "NoKeyBesideTheList", SignatureVerdict::KeyMissing, SignatureReason::NoKeyFile,
            "4485C51A725AEEE2",
            u"<tInfoSIGKEYMISSING> <tInfoSIGNOKEYFILE>\\n<tInfoSIGCOMPARE>\t4485C51A725AEEE2"},
        SummaryCase{"SignatureFileGone", SignatureVerdict::Unreadable,
                    SignatureReason::NoSignatureFile, "", u"<tInfoSIGUNREADABLE>"},
        SummaryCase{"GnupgMissing", SignatureVerdict::Unreadable, SignatureReason::EngineFailed, "",
                    u"<tInfoSIGUNREADABLE> <tInfoSIGNOGNUPG>"},
        SummaryCase{"BadShowsNoKey", SignatureVerdict::Bad, SignatureReason::None,
                    "4485C51A725AEEE2", u"<tInfoSIGBAD>"}),
    CaseName());

TEST_F(SignatureSummaryTest, NoSignatureGivesNoLine) {
  // A default SignatureCheck holds no signature, so no line is made whatever the second argument
  // is.
  EXPECT_EQ(SignatureSummaryLine(SignatureCheck{}, 3), u"");
}

}  // namespace
