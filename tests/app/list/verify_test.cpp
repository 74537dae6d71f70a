// Verifying against expected checksums: lists taken in as rows, verdicts after the job, the
// summary's extra line, pasted values, the list's context menu, and Save in list forms.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "checksum/checksum_list.h"
#include "checksum/file_checksum.h"
#include "dialogs/message_dialog.h"
#include "list/export.h"
#include "list/intake.h"
#include "list/rows.h"
#include "list/verify.h"
#include "main/event_loop.h"
#include "options/algorithm_options.h"
#include "os/text.h"
#include "testing/readback.h"
#include "testing/seams.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/file_permissions.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/temp_folder.h"
#include "widgets/clipboard.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/toolkit.h"

namespace {

// SHA-256 and MD5 of "abc" (FIPS 180-2 appendix B.1, RFC 1321 appendix A.5).
constexpr char kSha256Abc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kMd5Abc[] = "900150983cd24fb0d6963f7d28e17f72";
constexpr char kWrongSha256[] = "0000000000000000000000000000000000000000000000000000000000000000";

class VerifyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    platform::RecordOpenedFoldersForTests(&openedFolders);
  }
  void TearDown() override {
    platform::RecordOpenedFoldersForTests(nullptr);
    platform::ScriptTextInputAnswers({});
    MainWindowTest::TearDown();
  }
  void RunJob() {
    DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
    ASSERT_EQ(AppState.JobRunning, 1);
    while (AppState.JobRunning == 1)
      DispatchEvent(platform::WaitEvent());
  }
  // Computes the listed files with SHA-256, the summary answered and forgotten.
  void ComputeWithSha256() {
    platform::SetControlChecked(MainWindow, Sha2Option, true);
    ChooseAlgorithm(Sha2Option);
    platform::SetControlChecked(MainWindow, Bits256Option, true);
    ScriptMessageDialogAnswers({0});
    RunJob();
    ClearShownMessageDialogs();
  }
  // Lists a folder of two files, "abc" and "abcd", and computes them, the summary answered.
  void ComputeTwoFilesIn(const std::string& folder) {
    temp.WriteFile(folder + "/a", "abc");
    temp.WriteFile(folder + "/b", "abcd");
    AddPath(temp.path() + folder);
    ScriptMessageDialogAnswers({0});
    RunJob();
  }
  int Rows() { return RowCount(); }
  int Image(int row) { return RowImage(row); }
  std::u16string Cell(int row, int column) {
    return platform::ListCellText(MainWindow, FileList, row, column);
  }
  std::u16string Expected(int row) { return ExpectedChecksumText(row); }
  std::u16string LastDialog() {
    return ShownMessageDialogs().empty() ? u"" : ShownMessageDialogs().back().text;
  }
  std::u16string BaseSummary(const char16_t* processed, const char16_t* failed) {
    return FixtureText(u"tReqFINISHED") + u"\\n\\n" + FixtureText(u"tInfoFILESPROCESSED") + u"\t" +
           processed + u"\\n" + FixtureText(u"tInfoERRORCALCULATE") + u"\t" + failed + u" " +
           FixtureText(u"tInfoFILES");
  }
  // Three files beside a SHA256SUMS list: "good" as listed, "bad" listed with a wrong value,
  // "gone" listed but missing.
  std::string WriteSha256List() {
    temp.WriteFile("dl/good", "abc");
    temp.WriteFile("dl/bad", "abc");
    return temp.WriteFile("dl/SHA256SUMS", std::string(kSha256Abc) + "  good\n" + kWrongSha256 +
                                               " *bad\n" + kSha256Abc + "  gone\n");
  }

  TempFolder temp;
  std::vector<std::string> openedFolders;
};

TEST(PastedChecksum, IgnoresWhiteSpaceAndCaseAndRefusesOtherText) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"  BA78 16bf\t8F01\r\n", u"ba7816bf8f01"},
      {u"\u00a0abc\u00a0", u"abc"},
      {u"", u""},
      {u"   ", u""},
      {u"sha256:abcd", u""},
      {u"abcg", u""},
      {u"0x12", u""},
  };
  for (const auto& [typed, normalised] : cases)
    EXPECT_EQ(NormalisedChecksum(typed), normalised) << platform::Utf16ToUtf8(typed);
}

TEST_F(VerifyTest, ListRowsCarryTheirValuesAndSetTheOptionsToTheListsAlgorithm) {
  platform::SetControlChecked(MainWindow, Md5Option, true);
  ChooseAlgorithm(Md5Option);
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(RowPath(1), temp.path() + "dl/bad");
  EXPECT_EQ(Expected(0), platform::Utf8ToUtf16(kSha256Abc));
  EXPECT_EQ(Expected(1), platform::Utf8ToUtf16(kWrongSha256));
  EXPECT_EQ(Image(0), ImageRowQueued);
  EXPECT_EQ(AppState.Algorithm, AlgorithmSha2);
  EXPECT_TRUE(platform::IsControlChecked(MainWindow, Sha2Option));
  EXPECT_FALSE(platform::IsControlChecked(MainWindow, Md5Option));
  EXPECT_TRUE(platform::IsControlChecked(MainWindow, Bits256Option));
  EXPECT_TRUE(platform::IsControlEnabled(MainWindow, Bits256Option));
  EXPECT_TRUE(platform::IsControlEnabled(MainWindow, CalculateButton));
  EXPECT_EQ(platform::ControlText(MainWindow, SourceField),
            platform::Utf8ToUtf16(temp.path() + "dl/"));
  EXPECT_TRUE(ShownMessageDialogs().empty());  // a clean list needs no word
}

TEST_F(VerifyTest, JobGivesMatchMismatchAndFailedVerdictsAndOneMoreSummaryLine) {
  temp.WriteFile("other/plain", "abc");
  AddPath(temp.path() + "other/plain");  // a row without an expected value, before the list
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Image(0), ImageRowDone);      // nothing expected: just computed
  EXPECT_EQ(Image(1), ImageRowVerified);  // good
  EXPECT_EQ(Image(2), ImageRowMismatch);  // bad
  EXPECT_EQ(Image(3), ImageRowFailed);    // gone
  EXPECT_EQ(RowNote(0), u"");
  EXPECT_EQ(RowNote(1), u"");
  EXPECT_EQ(RowNote(3), FixtureText(u"tInfoFAILMISSING"));
  EXPECT_EQ(RowNote(2), FixtureText(u"tInfoEXPECTED") + u" " + platform::Utf8ToUtf16(kWrongSha256) +
                            u"\n" + FixtureText(u"tInfoCOMPUTED") + u" " +
                            platform::Utf8ToUtf16(kSha256Abc));
  EXPECT_EQ(LastDialog(), BaseSummary(u"4\\4", u"1") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t1 " + FixtureText(u"tInfoMATCH") + u", 1 " +
                              FixtureText(u"tInfoDIFFER"));

  // Repaired and run again: the verdict and its tool tip follow the new result.
  temp.WriteFile("dl/bad", "");
  SetExpectedChecksumText(2, u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Image(2), ImageRowVerified);
  EXPECT_EQ(RowNote(2), u"");
}

// Values checked once, then the user computes another algorithm: nothing can be said of them,
// so even the value that differed before is "not checked" now, never "differs", and no row
// shows as verified.
TEST_F(VerifyTest, AnotherAlgorithmAfterAVerifiedJobLeavesEveryValueNotChecked) {
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));
  ComputeWithSha256();
  ASSERT_EQ(RowVerdict(1), Verdict::Mismatch);
  platform::SetControlChecked(MainWindow, Md5Option, true);
  ChooseAlgorithm(Md5Option);
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(RowVerdict(0), Verdict::NotChecked);
  EXPECT_EQ(RowVerdict(1), Verdict::NotChecked);
  EXPECT_EQ(Image(0), ImageRowDone);
  EXPECT_EQ(Image(1), ImageRowDone);
  EXPECT_EQ(LastDialog(), BaseSummary(u"3\\3", u"1") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t0 " + FixtureText(u"tInfoMATCH") + u", 0 " +
                              FixtureText(u"tInfoDIFFER") + u", 2 " +
                              FixtureText(u"tInfoNOTCHECKEDCOUNT"));
}

TEST_F(VerifyTest, ListNamingFilesAlreadyListedAttachesItsValuesToTheirRows) {
  const std::string list = WriteSha256List();
  AddPath(temp.path() + "dl/bad");
  ASSERT_TRUE(VerifyWithList(list));
  ASSERT_EQ(Rows(), 3);  // bad, then good and gone; bad is not added a second time
  EXPECT_EQ(RowPath(0), temp.path() + "dl/bad");
  EXPECT_EQ(Expected(0), platform::Utf8ToUtf16(kWrongSha256));
  EXPECT_EQ(RowPath(1), temp.path() + "dl/good");
  EXPECT_EQ(RowPath(2), temp.path() + "dl/gone");
  // Verifying against the same list again adds nothing either.
  ASSERT_TRUE(VerifyWithList(list));
  EXPECT_EQ(Rows(), 3);
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(LastDialog(), BaseSummary(u"3\\3", u"1") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t1 " + FixtureText(u"tInfoMATCH") + u", 1 " +
                              FixtureText(u"tInfoDIFFER"));
}

// A failed row's tool tip says why, from the failure's cause and, for a read that failed, its
// errno.
TEST_F(VerifyTest, FailedRowSaysWhyInItsNote) {
  const struct {
    const char* name;
    RowFailure failure;
    const char16_t* note;
  } cases[] = {
      {"no such file", {DigestFailure::Missing, 0}, u"tInfoFAILMISSING"},
      {"a folder", {DigestFailure::Folder, 0}, u"tInfoFAILFOLDER"},
      {"a FIFO or device", {DigestFailure::NotRegularFile, 0}, u"tInfoFAILNOTREGULAR"},
      {"changed while read", {DigestFailure::Changed, 0}, u"tInfoFAILCHANGED"},
      {"algorithm not available", {DigestFailure::Unsupported, 0}, u"tInfoFAILUNSUPPORTED"},
      {"permission denied", {DigestFailure::Unreadable, EACCES}, u"tInfoFAILDENIED"},
      {"not permitted", {DigestFailure::Unreadable, EPERM}, u"tInfoFAILDENIED"},
      {"gone before it was opened", {DigestFailure::Unreadable, ENOENT}, u"tInfoFAILMISSING"},
      {"input/output error", {DigestFailure::Unreadable, EIO}, u"tInfoFAILREAD"},
  };
  AddRow(temp.path() + "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetRowFailed(0, c.failure);
    EXPECT_EQ(Image(0), ImageRowFailed);
    EXPECT_EQ(RowNote(0), FixtureText(c.note));
    EXPECT_FALSE(FixtureText(c.note).empty());
  }
}

TEST_F(VerifyTest, UnreadableFileFailsWithPermissionDeniedInItsNote) {
  const std::string path = temp.WriteFile("locked", "abc");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  AddPath(path);
  ScriptMessageDialogAnswers({0});
  {
    // The job's threads start inside this scope, so they too meet the file's mode.
    const FilePermissionsApply permissions;
    ASSERT_TRUE(permissions.applied());
    RunJob();
  }
  EXPECT_EQ(Image(0), ImageRowFailed);
  EXPECT_EQ(RowNote(0), FixtureText(u"tInfoFAILDENIED"));
}

// After a check that found problems, the first one is in view and selected, under the summary;
// "Next problem" walks through the others and comes round to the first again.
TEST_F(VerifyTest, JobWithProblemsSelectsTheFirstAndNextProblemWalksThemAll) {
  temp.WriteFile("other/plain", "abc");
  AddPath(temp.path() + "other/plain");
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));  // good, bad, gone
  temp.WriteFile("other/later", "abc");
  AddPath(temp.path() + "other/later");
  ScriptMessageDialogAnswers({0});
  RunJob();
  const auto selected = [] { return platform::ListSelectedRows(MainWindow, FileList); };
  EXPECT_EQ(selected(), std::vector<int>{2});  // bad
  const auto next = [] {
    DispatchEvent({platform::EventKind::Custom, MainWindow, EventListMenuOpening, {}});
    EXPECT_TRUE(platform::IsMenuItemEnabled(MainWindow, MenuNextProblem));
    DispatchEvent({platform::EventKind::Menu, MainWindow, MenuNextProblem, {}});
  };
  next();
  EXPECT_EQ(selected(), std::vector<int>{3});  // gone
  next();
  EXPECT_EQ(selected(), std::vector<int>{2});
  EXPECT_TRUE(platform::IsControlEnabled(MainWindow, DeleteButton));
}

TEST_F(VerifyTest, JobWithoutProblemsLeavesTheSelectionAsEver) {
  temp.WriteFile("dl/good", "abc");
  temp.WriteFile("dl/also", "abc");
  ASSERT_TRUE(VerifyWithList(temp.WriteFile(
      "dl/SHA256SUMS", std::string(kSha256Abc) + "  good\n" + kSha256Abc + "  also\n")));
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{1});
  ClearShownMessageDialogs();
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuNextProblem, {}});
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{1});
  EXPECT_TRUE(ShownMessageDialogs().empty());
}

// A pasted value's length names its algorithm, and the options follow it, so the next job
// computes what the value can be compared with. SHA2 and SHA3 share their lengths: the chosen
// family stays when it has that size.
TEST_F(VerifyTest, PastedValueBeforeAJobSwitchesTheOptionsToItsAlgorithm) {
  const struct {
    const char* name;
    int algorithmOption;
    int bitsOption;
    size_t digits;
    Algorithm algorithm;
    int expectedAlgorithmOption;
    int expectedBitsOption;  // -1: the size options are not looked at
  } cases[] = {
      {"SHA-256 under CRC32", Crc32Option, Bits256Option, 64, Algorithm::Sha256, Sha2Option,
       Bits256Option},
      {"CRC32 under SHA2", Sha2Option, Bits512Option, 8, Algorithm::Crc32, Crc32Option, -1},
      {"MD5 under SHA1", Sha1Option, Bits256Option, 32, Algorithm::Md5, Md5Option, -1},
      {"SHA1 under MD5", Md5Option, Bits256Option, 40, Algorithm::Sha1, Sha1Option, -1},
      {"SHA-512 under SHA2-256", Sha2Option, Bits256Option, 128, Algorithm::Sha512, Sha2Option,
       Bits512Option},
      {"SHA3 family kept at another size", Sha3Option, Bits224Option, 96, Algorithm::Sha3_384,
       Sha3Option, Bits384Option},
      {"SHA-224 under SHA1", Sha1Option, Bits256Option, 56, Algorithm::Sha224, Sha2Option,
       Bits224Option},
  };
  temp.WriteFile("dl/alpha.iso", "abc");
  AddPath(temp.path() + "dl/alpha.iso");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetControlChecked(MainWindow, c.algorithmOption, true);
    ChooseAlgorithm(c.algorithmOption);
    platform::SetControlChecked(MainWindow, c.bitsOption, true);
    platform::ScriptTextInputAnswers({std::u16string(c.digits, u'a')});
    ScriptMessageDialogAnswers({0});
    CompareWithChecksum();
    ASSERT_TRUE(RowExpected(0).has_value());
    EXPECT_EQ(RowExpected(0)->algorithm, c.algorithm);
    EXPECT_TRUE(platform::IsControlChecked(MainWindow, c.expectedAlgorithmOption));
    if (c.expectedBitsOption >= 0) {
      EXPECT_TRUE(platform::IsControlChecked(MainWindow, c.expectedBitsOption));
    }
    EXPECT_EQ(AlgorithmOfWindow(AppState.Algorithm, SelectedDigestBits()), c.algorithm);
    const std::u16string tag = platform::Utf8ToUtf16(FindAlgorithm(c.algorithm)->tag);
    std::u16string named = FixtureText(u"tReqVALUEALGORITHM");
    for (size_t at; (at = named.find(u"%1")) != std::u16string::npos;)
      named.replace(at, 2, tag);
    EXPECT_EQ(LastDialog(), FixtureText(u"tReqEXPECTEDSET") + u"\\n\\n" + named);
  }
}

TEST_F(VerifyTest, SummaryWithoutExpectedValuesIsTheUsualOne) {
  ComputeTwoFilesIn("plain");
  EXPECT_EQ(LastDialog(), BaseSummary(u"2\\2", u"0"));
  EXPECT_EQ(Image(0), ImageRowDone);
  EXPECT_EQ(Image(1), ImageRowDone);
}

TEST_F(VerifyTest, MixedOrDamagedListsKeepTheirGoodLinesAndSayWhatWasLeftOut) {
  temp.WriteFile("mix/a", "abc");
  const std::string list =
      temp.WriteFile("mix/CHECKSUMS", "SHA256 (a) = " + std::string(kSha256Abc) +
                                          "\nMD5 (a) = " + kMd5Abc + "\nnot a checksum line\n");
  ScriptMessageDialogAnswers({0});
  ASSERT_TRUE(VerifyWithList(list));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(LastDialog(), FixtureText(u"tReqLISTSKIPPED") + u"\\n\\n" +
                              FixtureText(u"tInfoMALFORMED") + u"\t1\\n" +
                              FixtureText(u"tInfoOTHERALGORITHM") + u"\t1");
}

// A list that gives nothing to check adds no rows and names itself and the reason.
TEST_F(VerifyTest, ListsThatGiveNothingToCheckAddNoRowsAndSayWhy) {
  ASSERT_EQ(mkfifo(temp.PathOf("pipe.md5").c_str(), 0600), 0);
  temp.MakeFolder("folder.md5");
  const std::string tooLarge = temp.WriteFile("huge.sha256", "");
  ASSERT_EQ(truncate(tooLarge.c_str(), static_cast<off_t>(kMaxChecksumListBytes) + 1), 0);
  const struct {
    const char* name;
    std::optional<std::string> content;  // nothing: made above, or no such file
    const char16_t* reason;
  } cases[] = {
      {"missing.sha256", std::nullopt, u"tInfoLISTMISSING"},
      {"folder.md5", std::nullopt, u"tInfoLISTFOLDER"},
      {"pipe.md5", std::nullopt, u"tInfoFAILNOTREGULAR"},
      {"empty.sha256", "", u"tInfoLISTEMPTY"},
      {"comments.sha256", "\n; nothing here\n", u"tInfoLISTNOLINE"},
      {"huge.sha256", std::nullopt, u"tInfoLISTTOOLARGE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.content ? temp.WriteFile(c.name, *c.content) : temp.PathOf(c.name);
    ClearShownMessageDialogs();
    ScriptMessageDialogAnswers({0});
    EXPECT_FALSE(VerifyWithList(path));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(LastDialog(), FixtureText(u"tReqLISTERROR") + u"\\n\\n" +
                                platform::Utf8ToUtf16(c.name) + u"\\n" + FixtureText(c.reason));
    EXPECT_FALSE(platform::IsControlEnabled(MainWindow, CalculateButton));
  }
}

// Lists of algorithms Sumvane does not compute are refused as such, by tag or by name: a BLAKE3
// list has SHA-256's length and would otherwise be read as SHA-256 and every file "differ".
TEST_F(VerifyTest, ListsOfAlgorithmsNotOfferedAreRefusedByTagOrName) {
  const std::string blake3Line = std::string(64, 'a') + "  a\n";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"tagged.txt", "BLAKE2b (a) = " + std::string(128, 'a') + "\n"},
      {"release.b2", std::string(128, 'a') + "  a\n"},
      {"release.b3", blake3Line},
      {"B3SUMS", blake3Line},
      {"b3sums.txt", blake3Line},
      {"image.iso.blake3", blake3Line},
      {"Blake3-Checksums", blake3Line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearShownMessageDialogs();
    ScriptMessageDialogAnswers({0});
    EXPECT_FALSE(VerifyWithList(temp.WriteFile(c.name, c.content)));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(LastDialog(), FixtureText(u"tReqLISTUNSUPPORTED"));
  }
}

// Untagged values in a list whose name says nothing: their length fits SHA2 and SHA3 alike, so
// the first files decide. A list whose values neither gives (here BLAKE2b-512, with SHA-512's
// length) is never compared, and the summary says its algorithm could not be confirmed.
TEST_F(VerifyTest, ListAlgorithmGuessedFromTheLengthIsConfirmedOnTheFirstFiles) {
  constexpr char kSha3256Abc[] = "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
  constexpr char kBlake2b512Abc[] =
      "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533"
      "cc9518d38aa8dbf1925ab92386edd4009923";
  temp.WriteFile("s3/a", "abc");
  ASSERT_TRUE(VerifyWithList(temp.WriteFile(
      "s3/CHECKSUMS", std::string(kSha3256Abc) + "  missing\n" + kSha3256Abc + "  a\n")));
  EXPECT_TRUE(platform::IsControlChecked(MainWindow, Sha3Option));
  EXPECT_TRUE(platform::IsControlChecked(MainWindow, Bits256Option));
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(RowVerdict(1), Verdict::Match);
  ClearRows();

  temp.WriteFile("b2/a", "abc");
  ASSERT_TRUE(
      VerifyWithList(temp.WriteFile("b2/CHECKSUMS", std::string(kBlake2b512Abc) + "  a\n")));
  ASSERT_FALSE(RowExpectedConfirmed(0));
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(RowVerdict(0), Verdict::NotChecked);
  EXPECT_EQ(Image(0), ImageRowDone);
  EXPECT_TRUE(RowNote(0).starts_with(FixtureText(u"tInfoUNCONFIRMED")));
  EXPECT_EQ(LastDialog(), BaseSummary(u"1\\1", u"0") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t0 " + FixtureText(u"tInfoMATCH") + u", 0 " +
                              FixtureText(u"tInfoDIFFER") + u", 1 " +
                              FixtureText(u"tInfoNOTCHECKEDCOUNT") + u"\\n" +
                              FixtureText(u"tInfoUNCONFIRMED") + u"\t1");
}

TEST_F(VerifyTest, PastedValueSelectsTheMatchingComputedRows) {
  temp.WriteFile("p/one", "abc");
  temp.WriteFile("p/two", "abcd");
  temp.WriteFile("p/three", "abc");
  AddPath(temp.path() + "p");  // one, three, two by name
  ComputeWithSha256();

  platform::ScriptTextInputAnswers(
      {u" BA7816BF 8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n"});
  ScriptMessageDialogAnswers({0});
  CompareWithChecksum();
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), (std::vector<int>{0, 1}));
  EXPECT_EQ(LastDialog(), FixtureText(u"tReqMATCHFOUND") + u"\\n\\none\\nthree");
  EXPECT_TRUE(platform::IsControlEnabled(MainWindow, DeleteButton));

  const struct {
    const char* name;
    const char16_t* typed;
    const char16_t* notice;
  } refused[] = {
      {"a SHA-256 no row has", u"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       u"tReqNOMATCH"},
      {"a CRC32, of another algorithm than the rows'", u"352441c2", u"tReqNOMATCH"},
      {"a length no algorithm gives", u"ffff", u"tReqBADLENGTH"},
      {"not hexadecimal", u"not hex", u"tReqNOTCHECKSUM"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    platform::ScriptTextInputAnswers({c.typed});
    ScriptMessageDialogAnswers({0});
    CompareWithChecksum();
    EXPECT_EQ(LastDialog(), FixtureText(c.notice));
    EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), (std::vector<int>{0, 1}));
  }
  // Cancelled: nothing happens at all.
  ClearShownMessageDialogs();
  platform::ScriptTextInputAnswers({std::nullopt});
  CompareWithChecksum();
  EXPECT_TRUE(ShownMessageDialogs().empty());
}

TEST_F(VerifyTest, PastedValueBeforeAJobBecomesTheExpectedValueOfTheSelectedRows) {
  temp.WriteFile("q/a", "abc");
  temp.WriteFile("q/b", "abc");
  AddPath(temp.path() + "q");
  platform::ListSetSelected(MainWindow, FileList, 1, true);
  platform::ScriptTextInputAnswers({u"FFFF ffff"});
  ScriptMessageDialogAnswers({0});
  CompareWithChecksum();
  EXPECT_EQ(Expected(0), u"");
  EXPECT_EQ(Expected(1), u"ffffffff");
  EXPECT_TRUE(LastDialog().starts_with(FixtureText(u"tReqEXPECTEDSET")));

  // Nothing selected: the value is meant for every row (typically the one download added).
  platform::ListSetSelected(MainWindow, FileList, 1, false);
  platform::ScriptTextInputAnswers({u"352441c2"});
  ScriptMessageDialogAnswers({0, 0});
  CompareWithChecksum();
  EXPECT_EQ(Expected(0), u"352441c2");
  EXPECT_EQ(Expected(1), u"352441c2");
  RunJob();  // CRC32 of "abc", as zlib computes it
  EXPECT_EQ(Image(0), ImageRowVerified);
  EXPECT_EQ(Image(1), ImageRowVerified);
}

TEST_F(VerifyTest, ContextMenuFollowsTheSelectionAndClosesDuringAJob) {
  const auto enabled = [](int item) { return platform::IsMenuItemEnabled(MainWindow, item); };
  const auto opening = [] {
    DispatchEvent({platform::EventKind::Custom, MainWindow, EventListMenuOpening, {}});
  };
  opening();
  EXPECT_TRUE(enabled(MenuVerifyList));
  for (int item : {MenuCompare, MenuCopyChecksum, MenuCopyPath, MenuOpenFolder, MenuRemove})
    EXPECT_FALSE(enabled(item)) << item;

  temp.WriteFile("m/a", "abc");
  AddPath(temp.path() + "m");
  platform::ListSetSelected(MainWindow, FileList, 0, true);
  opening();
  for (int item : {MenuVerifyList, MenuCompare, MenuCopyPath, MenuOpenFolder, MenuRemove})
    EXPECT_TRUE(enabled(item)) << item;
  EXPECT_FALSE(enabled(MenuCopyChecksum));  // nothing computed yet

  AppState.JobRunning = 1;
  opening();
  for (int item : {MenuVerifyList, MenuCompare, MenuCopyPath, MenuOpenFolder, MenuRemove})
    EXPECT_FALSE(enabled(item)) << item;
  AppState.JobRunning = 0;

  // The Menu key asks for the menu through the same path as a right-click.
  platform::DiscardQueuedEvents();
  EXPECT_TRUE(platform::SimulateListContextMenu(MainWindow, FileList));
  const std::optional<platform::Event> asked = platform::PollEvent();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->kind, platform::EventKind::Custom);
  EXPECT_EQ(asked->id, EventListMenuOpening);
}

TEST_F(VerifyTest, ContextMenuCommandsCopyOpenAndRemove) {
  ComputeTwoFilesIn("c");
  platform::ListSetSelected(MainWindow, FileList, 0, true);
  platform::ListSetSelected(MainWindow, FileList, 1, true);
  DispatchEvent({platform::EventKind::Custom, MainWindow, EventListMenuOpening, {}});

  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuCopyChecksum, {}});
  EXPECT_EQ(platform::ClipboardText(), Cell(0, 1) + u"\n" + Cell(1, 1));
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuCopyPath, {}});
  EXPECT_EQ(platform::ClipboardText(), Cell(0, 0) + u"\n" + Cell(1, 0));
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuOpenFolder, {}});
  EXPECT_EQ(openedFolders, std::vector<std::string>{temp.path() + "c/"});

  // Remove asks the Remove button's question; "no" keeps the rows.
  ClearShownMessageDialogs();
  ScriptMessageDialogAnswers({0});
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuRemove, {}});
  EXPECT_EQ(LastDialog(), FixtureText(u"tReqDELETE"));
  EXPECT_EQ(Rows(), 2);
  ScriptMessageDialogAnswers({1});
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuRemove, {}});
  EXPECT_EQ(Rows(), 0);
}

class SaveListTest : public VerifyTest {
 protected:
  // Two pairs, as every language gives them: the list forms are then the third and fourth.
  static constexpr char16_t kTextFilter[] = u"Text files|*.txt|All files|*";
  void SetUp() override {
    VerifyTest::SetUp();
    AppState.StringTable[u"tReqSAVEPATTERN"] = kTextFilter;
  }
  // Computes SHA-256 over "sub/good", "top" and a missing file, with the Save dialog's filter
  // `filter` chosen, and saves to "sums" in the temporary folder.
  std::string SaveAs(int filter, const std::string& name = "sums") {
    temp.WriteFile("sub/good", "abc");
    temp.WriteFile("top", "abc");
    AddPath(temp.path() + "sub/good");
    AddPath(temp.path() + "top");
    AddRow(temp.path() + "vanished");
    ComputeWithSha256();
    platform::ScriptFileDialogAnswers({{temp.path() + name}});
    platform::ScriptSaveFilterChoice(filter);
    ScriptMessageDialogAnswers({0});
    SaveResults();
    return temp.path() + name;
  }
};

TEST_F(SaveListTest, TextFormatStaysFirstAndTheListFormsFollow) {
  const std::string saved = SaveAs(0);
  EXPECT_EQ(platform::LastFileDialog().filter,
            kTextFilter + (u"|" + FixtureText(u"tReqSAVELISTGNU")) + u" (*.sha256)|*.sha256|" +
                FixtureText(u"tReqSAVELISTBSD") + u" (*.sha256)|*.sha256");
  // The text format is unchanged: every row, failed ones too, with CR LF, and no notice.
  EXPECT_EQ(ReadFileBytes(saved + ".txt"), temp.path() + "sub/good," + kSha256Abc + "\r\n" +
                                               temp.path() + "top," + kSha256Abc + "\r\n" +
                                               temp.path() + "vanished,\r\n");
  EXPECT_TRUE(ShownMessageDialogs().empty());
}

struct ListFormCase {
  const char* name;
  int filter;
  const char* lines;  // "%s" stands for the checksum of "abc"
};

class SaveListFormTest : public SaveListTest, public testing::WithParamInterface<ListFormCase> {};

TEST_P(SaveListFormTest, FailedRowsAreLeftOutAndCountedAndOurReaderGetsTheRowsBack) {
  const ListFormCase& c = GetParam();
  const std::string saved = SaveAs(c.filter);
  std::string expected = c.lines;
  for (size_t at; (at = expected.find("%s")) != std::string::npos;)
    expected.replace(at, 2, kSha256Abc);
  EXPECT_EQ(ReadFileBytes(saved + ".sha256"), expected);
  EXPECT_EQ(LastDialog(), FixtureText(u"tReqSAVELEFTOUT") + u"\\n\\n" +
                              FixtureText(u"tInfoERRORCALCULATE") + u"\t1 " +
                              FixtureText(u"tInfoFILES"));
  const std::optional<ChecksumList> read = ReadChecksumList(saved + ".sha256");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->algorithm, Algorithm::Sha256);
  ASSERT_EQ(read->entries.size(), 2u);
  EXPECT_EQ(read->entries[0].path, temp.path() + "sub/good");
  EXPECT_EQ(read->entries[1].path, temp.path() + "top");
}

INSTANTIATE_TEST_SUITE_P(GnuAndBsd, SaveListFormTest,
                         testing::Values(ListFormCase{"GnuList", 2, "%s  sub/good\n%s  top\n"},
                                         ListFormCase{"BsdTaggedList", 3,
                                                      "SHA256 (sub/good) = %s\n"
                                                      "SHA256 (top) = %s\n"}),
                         CaseName());

// A list saved after a check hands on only checksums worth trusting: a file that differs from its
// expected checksum is left out with the failed ones, and rows never calculated are counted as
// such, not as checksum errors.
TEST_F(SaveListTest, ListLeavesOutDifferingFailedAndUncalculatedRowsAndCountsEachKind) {
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));  // good, bad (differs), gone (fails)
  ComputeWithSha256();
  AddRow(temp.path() + "dl/added-later");
  platform::ScriptFileDialogAnswers({{temp.path() + "dl/out"}});
  platform::ScriptSaveFilterChoice(2);
  ScriptMessageDialogAnswers({0});
  SaveResults();
  EXPECT_EQ(ReadFileBytes(temp.path() + "dl/out.sha256"), std::string(kSha256Abc) + "  good\n");
  const std::u16string files = u" " + FixtureText(u"tInfoFILES");
  EXPECT_EQ(LastDialog(), FixtureText(u"tReqSAVELEFTOUT") + u"\\n\\n" +
                              FixtureText(u"tInfoERRORCALCULATE") + u"\t1" + files + u"\\n" +
                              FixtureText(u"tInfoNOTCALCULATED") + u"\t1" + files + u"\\n" +
                              FixtureText(u"tInfoLEFTOUTDIFFER") + u"\t1" + files);
}

TEST_F(SaveListTest, SavedGnuListPassesTheSystemsChecker) {
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sha256sum is not installed";
  const std::string saved = SaveAs(2);
  const std::string command =
      "cd '" + temp.path() + "' && sha256sum --quiet -c '" + saved + ".sha256' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
