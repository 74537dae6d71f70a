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
// The summary's lines for WriteSha256List's problems, "bad" that differs and "gone" that failed,
// in the fixture's texts (which hold no place for the name).
constexpr char16_t kProblemLines[] = u"\\n<tInfoDIFFERSFILE>\\n<tInfoFAILEDFILE>";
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

  // The summary's problem lines in their English words, which show where the name goes.
  static void UseEnglishProblemLines() {
    AppState.StringTable[u"tInfoDIFFERSFILE"] = u"Differs: %1";
    AppState.StringTable[u"tInfoFAILEDFILE"] = u"Failed: %1";
    AppState.StringTable[u"tInfoMOREFILES"] = u"\u2026 and %1 more";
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
                            u" (" + FixtureText(u"tInfoCLAIMLINE") + u")\n" +
                            FixtureText(u"tInfoCOMPUTED") + u" " +
                            platform::Utf8ToUtf16(kSha256Abc));
  EXPECT_EQ(LastDialog(), BaseSummary(u"4\\4", u"1") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t1 " + FixtureText(u"tInfoMATCH") + u", 1 " +
                              FixtureText(u"tInfoDIFFER") + kProblemLines);

  // Repaired, with a list that says so, and run again: the verdict and its tool tip follow.
  ClearRows();
  temp.WriteFile("dl/bad", "");
  ASSERT_TRUE(VerifyWithList(temp.WriteFile(
      "dl/SHA256SUMS", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  bad\n")));
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Image(0), ImageRowVerified);
  EXPECT_EQ(RowNote(0), u"");
}

// Values checked once, then the user computes another algorithm: the list's values are still
// checked with their own algorithm, computed beside the one the options choose, in the same job.
TEST_F(VerifyTest, AnotherAlgorithmAfterAVerifiedJobStillChecksTheListsValuesWithTheirOwn) {
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));
  ComputeWithSha256();
  ASSERT_EQ(RowVerdict(1), Verdict::Mismatch);
  platform::SetControlChecked(MainWindow, Md5Option, true);
  ChooseAlgorithm(Md5Option);
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(RowVerdict(0), Verdict::Match);
  EXPECT_EQ(RowVerdict(1), Verdict::Mismatch);
  EXPECT_EQ(Cell(0, 1), platform::Utf8ToUtf16(kMd5Abc));  // the column shows the options' one
  EXPECT_EQ(Image(0), ImageRowVerified);
  EXPECT_EQ(Image(1), ImageRowMismatch);
  EXPECT_EQ(LastDialog(), BaseSummary(u"3\\3", u"1") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t1 " + FixtureText(u"tInfoMATCH") + u", 1 " +
                              FixtureText(u"tInfoDIFFER") + kProblemLines);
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
                              FixtureText(u"tInfoDIFFER") + kProblemLines);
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
// "Next problem" visits it first (it was never skipped), then the others in order, and comes
// round to the first again.
TEST_F(VerifyTest, JobWithProblemsSelectsTheFirstAndNextProblemVisitsEachOnceInOrder) {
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
  const std::vector<int> visits[] = {{2}, {3}, {2}, {3}};  // bad, gone, round again
  for (const std::vector<int>& visit : visits) {
    next();
    EXPECT_EQ(selected(), visit);
  }
  EXPECT_TRUE(platform::IsControlEnabled(MainWindow, DeleteButton));
}

// Once the user has moved elsewhere, "Next problem" goes on from where the selection is.
TEST_F(VerifyTest, NextProblemAfterTheUserMovedStartsFromTheSelection) {
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));  // good, bad, gone
  ScriptMessageDialogAnswers({0});
  RunJob();
  platform::ListSelectOnly(MainWindow, FileList, 0);
  platform::FlushPendingUpdates();
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuNextProblem, {}});
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{1});
  platform::ListSelectOnly(MainWindow, FileList, 1);
  platform::FlushPendingUpdates();
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuNextProblem, {}});
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{2});
}

// The summary of a check names the files that differ or failed, in list order, five at most and
// then how many more; a row a cancelled job never reached is no problem.
TEST_F(VerifyTest, SummaryNamesTheFilesThatDifferOrFailedFiveAtMost) {
  const struct {
    const char* name;
    const char* rows;  // per row: m matches, d differs, f failed, q never reached
    const char16_t* lines;
  } cases[] = {
      {"no problem", "mmq", u""},
      {"one file differs", "mdm", u"\\nDiffers: f1"},
      {"five problems", "dfddd",
       u"\\nDiffers: f0\\nFailed: f1\\nDiffers: f2\\nDiffers: f3\\nDiffers: f4"},
      {"six problems", "ddddfmd",
       u"\\nDiffers: f0\\nDiffers: f1\\nDiffers: f2\\nDiffers: f3\\nFailed: f4"
       u"\\n\u2026 and 1 more"},
  };
  UseEnglishProblemLines();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRows();
    const std::string rows = c.rows;
    for (size_t at = 0; at < rows.size(); ++at) {
      const int row = static_cast<int>(at);
      AddRow(temp.path() + "dl/f" + std::to_string(at));
      SetExpectedChecksumText(row, u"0a1b2c3d");
      if (rows[at] == 'm' || rows[at] == 'd')
        SetComputedChecksumText(row, rows[at] == 'm' ? u"0a1b2c3d" : u"ffff0000");
      else if (rows[at] == 'f')
        SetRowFailed(row, {DigestFailure::Missing, 0});
    }
    EXPECT_EQ(ProblemFilesSummaryLines(), c.lines);
  }
}

TEST_F(VerifyTest, SummaryOfACheckEndsWithTheFilesThatDifferOrFailed) {
  UseEnglishProblemLines();
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));  // good, bad, gone
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_TRUE(LastDialog().ends_with(u"\\nDiffers: bad\\nFailed: gone"))
      << platform::Utf16ToUtf8(LastDialog());
}

// Details shows a keyboard user what the row's tool tip shows: path, state, the values.
TEST_F(VerifyTest, DetailsShowTheSelectedRowsStateAndValues) {
  ASSERT_TRUE(VerifyWithList(WriteSha256List()));  // good, bad, gone
  ScriptMessageDialogAnswers({0});
  RunJob();
  ClearShownMessageDialogs();
  DispatchEvent({platform::EventKind::Custom, MainWindow, EventListMenuOpening, {}});
  EXPECT_TRUE(platform::IsMenuItemEnabled(MainWindow, MenuDetails));
  ScriptMessageDialogAnswers({0});
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuDetails, {}});
  const std::u16string shown = LastDialog();
  EXPECT_TRUE(shown.starts_with(
      platform::Utf8ToUtf16(temp.path()) + u"dl/bad\\n" + FixtureText(u"tAccDIFFERS") + u"\\n" +
      FixtureText(u"tInfoEXPECTED") + u" " + platform::Utf8ToUtf16(kWrongSha256)))
      << platform::Utf16ToUtf8(shown);
  EXPECT_NE(
      shown.find(u"\\n" + FixtureText(u"tInfoCOMPUTED") + u" " + platform::Utf8ToUtf16(kSha256Abc)),
      std::u16string::npos);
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
    ASSERT_EQ(RowExpectations(0).size(), 1u);  // a value pasted again replaces the one before
    EXPECT_EQ(RowExpectations(0).front().digest.algorithm, c.algorithm);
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
  EXPECT_EQ(RowExpectations(0).size(), 2u);  // both lines count, each with its algorithm
  EXPECT_EQ(LastDialog(),
            FixtureText(u"tReqLISTSKIPPED") + u"\\n\\n" + FixtureText(u"tInfoMALFORMED") + u"\t1");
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

// BLAKE3 lists are refused as such, by name: their values have SHA-256's length and would
// otherwise be compared with SHA-256 and the other algorithms of that length, and never match.
TEST_F(VerifyTest, ListsOfAnAlgorithmNotComputedAreRefusedByName) {
  const std::string blake3Line = std::string(64, 'a') + "  a\n";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"release.b3", blake3Line},       {"B3SUMS", blake3Line},
      {"b3sums.txt", blake3Line},       {"image.iso.blake3", blake3Line},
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

// Untagged values in a list whose name says nothing: their length fits several algorithms, so
// the job computes every one of them from one reading of the file, nothing is guessed and
// nothing hashed before the job; the note names the algorithm that matched. The files are
// larger than anything the window ever hashed to guess (32 MiB).
TEST_F(VerifyTest, ListValueOfAnyAlgorithmOfItsLengthMatchesByTheOneThatMadeIt) {
  AppState.StringTable[u"tInfoMATCHBY"] = u"match: %1";
  const std::string big = PseudoRandomBytes(40u << 20, 7);
  temp.WriteFile("b2/a", big);
  temp.WriteFile("b2/b", big + "x");
  const Algorithm open[] = {Algorithm::Blake2b512, Algorithm::Sha3_512};
  std::string listed;
  for (const char* name : {"a", "b"}) {
    const DigestOutcome digests = DigestsOfFile(temp.PathOf(std::string("b2/") + name), open, {});
    listed += HexOfDigest(name[0] == 'a' ? digests.digest : digests.moreDigests.front()) + "  " +
              name + "\n";
  }
  ASSERT_TRUE(VerifyWithList(temp.WriteFile("b2/checksums.txt", listed)));
  EXPECT_EQ(RowDigests(0), std::vector<Digest>{});  // nothing was read to guess
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(RowVerdict(0), Verdict::Match);
  EXPECT_EQ(RowVerdict(1), Verdict::Match);
  EXPECT_EQ(RowNote(0), u"match: BLAKE2b-512");
  EXPECT_EQ(RowNote(1), u"match: SHA3-512");
  EXPECT_EQ(LastDialog(), BaseSummary(u"2\\2", u"0") + u"\\n" + FixtureText(u"tInfoVERIFIED") +
                              u"\t2 " + FixtureText(u"tInfoMATCH") + u", 0 " +
                              FixtureText(u"tInfoDIFFER"));
  // Damaged, it differs: no candidate gives the value.
  temp.WriteFile("b2/a", big.substr(1));
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(RowVerdict(0), Verdict::Mismatch);
}

// Lists that name a file more than once, lists beside lists, and lists that mix algorithms: every
// claim counts with its own algorithm, a value said twice counts once, and a row matches only
// when all of its claims do. The values: SHA-256, SHA-512 and MD5 of "abc" (FIPS 180-4
// appendices B.1 and C.1, RFC 1321 appendix A.5).
TEST_F(VerifyTest, EveryClaimOfEveryListCountsWithItsOwnAlgorithm) {
  AppState.StringTable[u"tInfoCLAIMLINE"] = u"%1, line %2";
  const std::string right = kSha256Abc;
  const std::string wrong = kWrongSha256;
  const std::string sha512 =
      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fe"
      "ebbd454d4423643ce80e2a9ac94fa54ca49f";
  struct Row {
    const char* file;  // "alpha" holds "abc", "beta" "abd" (damaged)
    size_t claims;
    Verdict verdict;
    const char16_t* noteHas;  // the list lines that disagree, when any
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> lists;  // name, content; read in order
    std::vector<Row> rows;
  } cases[] = {
      {"a file named twice, a wrong value then the right one",
       {{"SHA256SUMS", wrong + "  alpha\n" + right + "  alpha\n"}},
       {{"alpha", 2, Verdict::Mismatch, u"SHA256SUMS, line 1"}}},
      {"a file named twice, the right value then a wrong one",
       {{"SHA256SUMS", right + "  alpha\n" + wrong + "  alpha\n"}},
       {{"alpha", 2, Verdict::Mismatch, u"SHA256SUMS, line 2"}}},
      {"a file named twice with the same value",
       {{"SHA256SUMS", right + "  alpha\n" + right + "  alpha\n"}},
       {{"alpha", 1, Verdict::Match, nullptr}}},
      {"a second list with the same value adds nothing",
       {{"SHA256SUMS", right + "  alpha\n"}, {"alpha.sha256", right + "  alpha\n"}},
       {{"alpha", 1, Verdict::Match, nullptr}}},
      {"a second list that disagrees",
       {{"SHA256SUMS", right + "  alpha\n"}, {"alpha.sha256", "\n" + wrong + "  alpha\n"}},
       {{"alpha", 2, Verdict::Mismatch, u"alpha.sha256, line 2"}}},
      {"a BSD list with SHA256 and SHA512 lines, the SHA512 one damaged",
       {{"CHECKSUMS", "SHA256 (alpha) = " + right + "\nSHA512 (beta) = " + sha512 + "\n"}},
       {{"alpha", 1, Verdict::Match, nullptr},
        {"beta", 1, Verdict::Mismatch, u"CHECKSUMS, line 2"}}},
      {"a file with right SHA256 and MD5 lines",
       {{"CHECKSUMS", "SHA256 (alpha) = " + right + "\nMD5 (alpha) = " + kMd5Abc + "\n"}},
       {{"alpha", 2, Verdict::Match, nullptr}}},
      {"a file with a right SHA256 line and a wrong MD5 line",
       {{"CHECKSUMS",
         "SHA256 (alpha) = " + right + "\nMD5 (alpha) = " + std::string(32, 'f') + "\n"}},
       {{"alpha", 2, Verdict::Mismatch, u"CHECKSUMS, line 2"}}},
      {"an untagged value beside a tagged line of another length",
       {{"CHECKSUMS", "SHA512 (alpha) = " + sha512 + "\n" + right + "  alpha\n"}},
       {{"alpha", 2, Verdict::Match, nullptr}}},
  };
  int folder = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRows();
    const std::string dir = "claims" + std::to_string(folder++) + "/";
    temp.WriteFile(dir + "alpha", "abc");
    temp.WriteFile(dir + "beta", "abd");
    for (const auto& [name, content] : c.lists) {
      ScriptMessageDialogAnswers({0});
      ASSERT_TRUE(VerifyWithList(temp.WriteFile(dir + name, content)));
    }
    ASSERT_EQ(Rows(), static_cast<int>(c.rows.size()));
    ScriptMessageDialogAnswers({0});
    RunJob();
    int matched = 0;
    int differing = 0;
    for (size_t row = 0; row < c.rows.size(); ++row) {
      const Row& expected = c.rows[row];
      SCOPED_TRACE(expected.file);
      EXPECT_EQ(RowPath(static_cast<int>(row)), temp.path() + dir + expected.file);
      EXPECT_EQ(RowExpectations(static_cast<int>(row)).size(), expected.claims);
      EXPECT_EQ(RowVerdict(static_cast<int>(row)), expected.verdict);
      if (expected.noteHas != nullptr) {
        EXPECT_NE(RowNote(static_cast<int>(row)).find(expected.noteHas), std::u16string::npos)
            << platform::Utf16ToUtf8(RowNote(static_cast<int>(row)));
      }
      matched += expected.verdict == Verdict::Match;
      differing += expected.verdict == Verdict::Mismatch;
    }
    EXPECT_EQ(LastDialog(),
              BaseSummary(c.rows.size() == 1 ? u"1\\1" : u"2\\2", u"0") + u"\\n" +
                  FixtureText(u"tInfoVERIFIED") + u"\t" + platform::NumberToUtf16(matched) + u" " +
                  FixtureText(u"tInfoMATCH") + u", " + platform::NumberToUtf16(differing) + u" " +
                  FixtureText(u"tInfoDIFFER") + (differing > 0 ? u"\\n<tInfoDIFFERSFILE>" : u""));
  }
}

// Every algorithm's value of an intact file, pasted under every choice of the options, before a
// job and after one: the intact file never differs, and a damaged one never matches. After a job
// that did not compute the value's algorithms, the user is asked and the files read again.
TEST_F(VerifyTest, PastedValueOfAnyAlgorithmUnderAnyOptionsNeverCallsAnIntactFileDamaged) {
  const std::pair<int, int> choices[] = {
      {Crc32Option, Bits256Option}, {Md5Option, Bits256Option},  {Sha1Option, Bits256Option},
      {Sha2Option, Bits224Option},  {Sha2Option, Bits256Option}, {Sha2Option, Bits384Option},
      {Sha2Option, Bits512Option},  {Sha3Option, Bits224Option}, {Sha3Option, Bits256Option},
      {Sha3Option, Bits384Option},  {Sha3Option, Bits512Option},
  };
  const std::string intact = temp.WriteFile("paste/intact", "abc");
  const std::string damaged = temp.WriteFile("paste/damaged", "abd");
  const auto waitForJobs = [] {
    // A job the question asked for starts from the event loop, and ends there.
    RunEventsUntil([] { return AppState.JobRunning == 1; });
    RunEventsUntil([] { return AppState.JobRunning == 0; });
  };
  for (const AlgorithmInfo& info : Algorithms()) {
    const Digest value = DigestOfFile(intact, info.id).digest;
    for (const auto& [algorithmOption, bitsOption] : choices) {
      for (const bool afterAJob : {false, true}) {
        for (const std::string& file : {intact, damaged}) {
          const bool good = file == intact;
          SCOPED_TRACE(std::string(info.name) + " pasted under option " +
                       std::to_string(algorithmOption) + "/" + std::to_string(bitsOption) +
                       (afterAJob ? " after a job" : " before a job") +
                       (good ? ", intact" : ", damaged"));
          ClearRows();
          AddPath(file);
          platform::SetControlChecked(MainWindow, algorithmOption, true);
          ChooseAlgorithm(algorithmOption);
          platform::SetControlChecked(MainWindow, bitsOption, true);
          if (afterAJob) {
            ScriptMessageDialogAnswers({0});
            RunJob();
          }
          ClearShownMessageDialogs();
          platform::ScriptTextInputAnswers({Utf16HexOfDigest(value)});
          ScriptMessageDialogAnswers({1, 0});  // yes to reading again; the summary
          CompareWithChecksum();
          const std::u16string answer =
              ShownMessageDialogs().empty() ? std::u16string() : ShownMessageDialogs().front().text;
          if (!afterAJob) {
            ScriptMessageDialogAnswers({0});
            RunJob();
          } else if (answer == FixtureText(u"tReqCOMPUTECANDIDATES") ||
                     answer == FixtureText(u"tReqCOMPUTEOTHER")) {
            waitForJobs();
          } else {
            // Compared with every algorithm of its length already: found, or not there.
            EXPECT_TRUE(answer.starts_with(FixtureText(good ? u"tReqMATCHFOUND" : u"tReqNOMATCH")))
                << platform::Utf16ToUtf8(answer);
            continue;
          }
          EXPECT_EQ(RowVerdict(0), good ? Verdict::Match : Verdict::Mismatch);
        }
      }
    }
  }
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
      {"a SHA-256 no row has, and other algorithms of its length were not computed",
       u"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       u"tReqCOMPUTECANDIDATES"},
      {"a CRC32, of another algorithm than the rows'", u"352441c2", u"tReqCOMPUTEOTHER"},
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

// A file that could not be read has no digest of any algorithm: it does not make a value that
// every readable file was compared with count as not compared.
TEST_F(VerifyTest, PastedValueAfterAJobIsNotFoundWhenEveryReadableFileWasCompared) {
  temp.WriteFile("r/a", "abc");
  temp.WriteFile("r/b", "abcd");
  AddPath(temp.path() + "r");
  ASSERT_EQ(unlink(temp.PathOf("r/b").c_str()), 0);
  ScriptMessageDialogAnswers({0});
  RunJob();  // CRC32, the fixture's choice
  ASSERT_EQ(RowStateOf(1), RowState::Failed);
  platform::ScriptTextInputAnswers({u"ffffffff"});
  ScriptMessageDialogAnswers({0});
  CompareWithChecksum();
  EXPECT_EQ(LastDialog(), FixtureText(u"tReqNOMATCH"));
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
