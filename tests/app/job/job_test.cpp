// The checksum job through the real worker thread: rows, images, selection, progress, cancel,
// the summary, and the end-of-job event racing a question.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "checksum/file_checksum.h"
#include "checksum/pause_gate.h"
#include "dialogs/message_dialog.h"
#include "job/job.h"
#include "list/intake.h"
#include "list/rows.h"
#include "list/verify.h"
#include "main/event_loop.h"
#include "os/text.h"
#include "os/threads.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/app_seams.h"
#include "tests/support/case_name.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/temp_folder.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"

namespace {

std::function<void(int)> g_step;
void StepHook(int row) {
  if (g_step)
    g_step(row);
}

std::function<void()> g_dialogOpen;
void DialogOpenHook() {
  if (g_dialogOpen)
    g_dialogOpen();
}

void PostCalculateClick() {
  platform::PostEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
}

// From the worker: clicks Calculate (which asks to cancel) and waits until the main thread has
// paused the job for the question. The question may already be answered when this returns.
void ClickCalculateAndWaitForThePause() {
  const long before = WorkerPauseCount();
  PostCalculateClick();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (WorkerPauseCount() == before) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the job was never paused for the question";
      return;
    }
    platform::SleepMilliseconds(1);
  }
}

class JobTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetWorkerStepHookForTests(StepHook);
    SetMessageDialogOpenHook(DialogOpenHook);
  }
  void TearDown() override {
    SetWorkerStepHookForTests(nullptr);
    SetMessageDialogOpenHook(nullptr);
    g_step = nullptr;
    g_dialogOpen = nullptr;
    ResumeWorker();
    MainWindowTest::TearDown();
  }
  // Writes `count` files named f00, f01, … into a folder and takes the folder in.
  void AddFiles(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d", i);
      temp.WriteFile(std::string("job/") + name,
                     std::string(static_cast<size_t>(i) * 100, 'a' + i));
    }
    AddPath(temp.path() + "job");
  }
  // Presses Calculate and runs the main loop until the job has ended.
  void RunJob() {
    DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
    ASSERT_EQ(AppState.JobRunning, 1);
    RunEventsUntil([] { return AppState.JobRunning != 1; });
  }
  int Image(int row) { return RowImage(row); }
  std::u16string Hash(int row) { return platform::ListCellText(MainWindow, FileList, row, 1); }
  std::u16string Summary() { return ShownMessageDialogs().back().text; }
  std::u16string ExpectedSummary(const char16_t* first, const char16_t* processed,
                                 const char16_t* failed) {
    return FixtureText(first) + u"\\n\\n" + FixtureText(u"tInfoFILESPROCESSED") + u"\t" +
           processed + u"\\n" + FixtureText(u"tInfoERRORCALCULATE") + u"\t" + failed + u" " +
           FixtureText(u"tInfoFILES");
  }

  TempFolder temp;
};

TEST_F(JobTest, ThreeReadableFilesEndDoneWithTheLastSelectedAndTheExactSummary) {
  AddFiles(3);
  ScriptMessageDialogAnswers({0});
  RunJob();
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Image(row), ImageRowDone);
    EXPECT_EQ(Hash(row), FileChecksum(RowPath(row), AlgorithmCrc32, 0));
    EXPECT_EQ(Hash(row).size(), 8u);
  }
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{2});
  EXPECT_EQ(platform::ProgressValue(MainWindow, JobProgress), 0);
  EXPECT_EQ(platform::ProgressMaximum(MainWindow, JobProgress), 3);
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"3\\3", u"0"));
  // Everything comes back, and Delete too because a row is selected.
  for (int control : {SourceField, BrowseButton, FileList, ClipboardButton, SaveButton,
                      DeleteButton, DeleteAllButton, Crc32Option, Sha3Option}) {
    EXPECT_TRUE(platform::IsControlEnabled(MainWindow, control)) << control;
  }
  EXPECT_FALSE(platform::IsControlEnabled(MainWindow, Bits256Option));  // CRC32 job
  for (int item : {MenuOpen, MenuQuit, MenuHelp, MenuAbout, MenuWeb}) {
    EXPECT_TRUE(platform::IsMenuItemEnabled(MainWindow, item)) << item;
  }
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), FixtureText(u"tMainCALCULATE"));
}

TEST_F(JobTest, RunningJobLocksTheWindowButTheCancelButtonAndLanguageItems) {
  AddFiles(2);
  std::atomic<bool> checked{false};
  g_step = [&](int row) {
    if (row == 0)
      ClickCalculateAndWaitForThePause();  // we look at the window meanwhile
  };
  g_dialogOpen = [&] {
    if (checked) {  // the summary at the end
      platform::SimulateKey(MessageWindow, platform::KeyReturn);
      return;
    }
    for (int control : {SourceField, BrowseButton, FileList, ClipboardButton, SaveButton,
                        DeleteButton, DeleteAllButton, Md5Option, Bits224Option}) {
      EXPECT_FALSE(platform::IsControlEnabled(MainWindow, control)) << control;
    }
    EXPECT_TRUE(platform::IsControlEnabled(MainWindow, CalculateButton));
    EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), FixtureText(u"tMainCANCEL"));
    EXPECT_FALSE(platform::IsMenuItemEnabled(MainWindow, MenuHelp));
    checked = true;
    platform::SimulateKey(MessageWindow, platform::KeyEscape);
  };
  RunJob();
  EXPECT_TRUE(checked);
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"2\\2", u"0"));
}

TEST_F(JobTest, DeletedFileFailsAndCountsWhileTheOthersAreUnaffected) {
  AddFiles(3);
  ASSERT_EQ(unlink(RowPath(1).c_str()), 0);
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Image(0), ImageRowDone);
  EXPECT_EQ(Image(1), ImageRowFailed);
  EXPECT_EQ(Hash(1), u"");
  EXPECT_EQ(Image(2), ImageRowDone);
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"3\\3", u"1"));
}

TEST_F(JobTest, FileNamedInBytesThatAreNotUtf8IsHashed) {
  const std::string file = temp.WriteFile("odd/na\xefme\xff.bin", "abc");
  AddPath(temp.path() + "odd");
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Image(0), ImageRowDone);
  // CRC-32/ISO-HDLC of "abc", as zlib computes it.
  EXPECT_EQ(Hash(0), u"352441c2");
}

TEST_F(JobTest, SpecialFilesFailWithoutBlockingTheJob) {
  temp.WriteFile("special/a.txt", "a");
  ASSERT_EQ(mkfifo((temp.path() + "special/pipe").c_str(), 0600), 0);
  AddPath(temp.path() + "special");
  AddPath("/dev/zero");
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Image(0), ImageRowDone);
  EXPECT_EQ(Image(1), ImageRowFailed);  // the FIFO
  EXPECT_EQ(Image(2), ImageRowFailed);  // a device
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"3\\3", u"2"));
}

struct CancelCase {
  const char* name;
  int answer;
  const char16_t* firstLine;
  const char16_t* processed;
  int doneRows;
};

class CancelTest : public JobTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, CancelAtTheThirdOfTenRows) {
  const CancelCase& c = GetParam();
  AddFiles(10);
  g_step = [](int row) {
    if (row == 2)
      ClickCalculateAndWaitForThePause();
  };
  ScriptMessageDialogAnswers({c.answer, 0});
  RunJob();
  ASSERT_EQ(ShownMessageDialogs().size(), 2u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqCANCEL"));
  for (int row = 0; row < 10; ++row) {
    const bool done = row < c.doneRows;
    EXPECT_EQ(Image(row), done ? ImageRowDone : ImageRowQueued) << row;
    EXPECT_EQ(Hash(row).empty(), !done) << row;
  }
  EXPECT_EQ(Summary(), ExpectedSummary(c.firstLine, c.processed, u"0"));
  EXPECT_EQ(AppState.JobCancelled, 0);
  EXPECT_EQ(AppState.CancelRequested, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CancelTest,
    testing::Values(CancelCase{"YesStopsAfterTheRowInHand", 1, u"tReqCANCELLED", u"3\\10", 3},
                    CancelCase{"NoRunsToTheEnd", 0, u"tReqFINISHED", u"10\\10", 10}),
    CaseName());

TEST_F(JobTest, EndOfJobPostedAsTheCancelQuestionOpensIsNotLost) {
  AddFiles(2);
  g_step = [](int row) {
    // The click lands just before the worker posts its last event.
    if (row == -1)
      ClickCalculateAndWaitForThePause();
  };
  int dialogs = 0;
  g_dialogOpen = [&] {
    ++dialogs;
    platform::SleepMilliseconds(50);  // the worker posts the end of the job meanwhile
    platform::SimulateClick(MessageWindow, DialogRightButton);
  };
  RunJob();               // returns only once FinishJob has run
  EXPECT_EQ(dialogs, 2);  // the question, then the summary
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqCANCEL"));
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"2\\2", u"0"));
}

TEST_F(JobTest, CalculatingTwiceResetsEveryRowFirst) {
  AddFiles(2);
  ScriptMessageDialogAnswers({0, 0});
  RunJob();
  const std::u16string first = Hash(1);
  std::vector<int> imagesAtStart;
  g_step = [&](int row) {
    if (row == 0)
      imagesAtStart = {Image(0), Image(1)};
  };
  RunJob();
  EXPECT_EQ(imagesAtStart, (std::vector<int>{ImageRowQueued, ImageRowQueued}));
  EXPECT_EQ(Hash(1), first);
  EXPECT_EQ(Image(1), ImageRowDone);
}

// The two files AddFiles(2) writes: no bytes, and 100 times 'b'. Their digests were computed
// with `openssl dgst` (the empty ones are also the examples published with each standard), so a
// job that picked the wrong family of the right length (SHA3-224 for SHA-224) fails here.
struct DigestCase {
  const char* name;
  int64_t algorithm;
  int64_t bits;  // 7: no digest-size option selected
  const char16_t* ofEmptyFile;
  const char16_t* ofHundredB;
};

class DigestSizeTest : public JobTest, public testing::WithParamInterface<DigestCase> {};

TEST_P(DigestSizeTest, RowsGetTheDigestOfTheChosenSize) {
  const DigestCase& c = GetParam();
  OpenFreshMainWindow(c.algorithm, c.bits);
  AddFiles(2);
  ScriptMessageDialogAnswers({0});
  RunJob();
  EXPECT_EQ(Hash(0), c.ofEmptyFile);
  EXPECT_EQ(Hash(1), c.ofHundredB);
  const bool bitsEnabled = c.algorithm == 3 || c.algorithm == 4;
  EXPECT_EQ(platform::IsControlEnabled(MainWindow, Bits224Option), bitsEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DigestSizeTest,
    testing::Values(DigestCase{"Md5", 1, 0, u"d41d8cd98f00b204e9800998ecf8427e",
                               u"d84a935724eac27d7c9676679b6cdbaf"},
                    DigestCase{"Sha1", 2, 0, u"da39a3ee5e6b4b0d3255bfef95601890afd80709",
                               u"dd3b750e3862ec12c332c6d7c11150288471d0c9"},
                    DigestCase{"Sha2With384Bits", 3, 2,
                               u"38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da27"
                               u"4edebfe76f65fbd51ad2f14898b95b",
                               u"a05f229c4728f8f30b68b6e3a77ce1347f5dfe5ba2debed489210bb1cce53b1f5a"
                               u"5348d4b59e638d587951262b4518fd"},
                    DigestCase{"Sha3With224Bits", 4, 0,
                               u"6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7",
                               u"9489cf4f79b4507ce2eb64ce300c5a0e756cf2fe09be2e468d89d7be"},
                    DigestCase{"Sha2WithNoSizeSelectedGives256Bits", 3, 7,
                               u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                               u"d6cbb053abf2933889a0ccbf6ac244623a63a2e3397e991dde09266bdaa932d1"},
                    DigestCase{"Sha3WithNoSizeSelectedGives256Bits", 4, 7,
                               u"a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
                               u"99967f6f3f35819912aeaa15c27145d351aad92f80a3b9a21ff7a2e7bd71d314"},
                    DigestCase{"Sha3With512Bits", 4, 3,
                               u"a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615"
                               u"b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26",
                               u"3c1a39561c596a06e8567ff72e965c7e20fae59670b057da8eceb67069e6cd7034"
                               u"392cd62464fa68919df3babdd17b281adc878ff24be2a5232de441c3a57937"}),
    CaseName());

TEST_F(JobTest, AlgorithmOutsideTheRangeFailsEveryRow) {
  OpenFreshMainWindow(9, 0);
  AddFiles(3);
  ScriptMessageDialogAnswers({0});
  RunJob();
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(Image(row), ImageRowFailed);
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"3\\3", u"3"));
}

TEST_F(JobTest, ThousandsOfRowsCostFewRepaints) {
  constexpr int kRows = 3000;
  for (int i = 0; i < kRows; ++i) {
    AddRow(temp.path() + "missing");
  }
  platform::SetControlEnabled(MainWindow, CalculateButton, true);
  const int64_t before = platform::ListRepaintCount();
  ScriptMessageDialogAnswers({0});
  RunJob();
  // Five changes per row; coalescing folds them into a repaint every few tens of milliseconds.
  EXPECT_LT(platform::ListRepaintCount() - before, kRows / 10);
  EXPECT_EQ(Image(kRows - 1), ImageRowFailed);
}

TEST_F(JobTest, BarMovesInsideABigFileAndItsTextShowsTheShareItsFillShows) {
  AppState.StringTable[u"tProgPERCENT"] = u"%1%";
  AppState.StringTable[u"tProgSPEED"] = u"%1 MB/s";
  AppState.StringTable[u"tProgLEFT"] = u"%1 left";
  AppState.StringTable[u"tProgFILE"] = u"File %1 of %2";
  temp.WriteFile("job/a_small", "abc");
  temp.WriteFile("job/b_big", std::string(size_t{64} << 20, 'x'));
  AddPath(temp.path() + "job");
  AppState.Algorithm = AlgorithmSha3;
  platform::SetControlChecked(MainWindow, Bits512Option, true);
  ScriptMessageDialogAnswers({0});
  const long pausesBefore = WorkerPauseCount();
  DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
  EXPECT_FALSE(platform::ProgressText(MainWindow, JobProgress).empty());
  int ticksWhilePaused = 0;
  int64_t midFilePosition = -1;
  std::u16string midFileText;
  while (AppState.JobRunning == 1) {
    const platform::Event event = platform::WaitEvent();
    DispatchEvent(event);
    if (event.kind != platform::EventKind::Custom || event.id != EventJobTick ||
        midFilePosition >= 0) {
      continue;
    }
    // Once the bar has moved into the big file, the job is held where it stands, so the bar
    // can be looked at in the middle of the file. (Waiting for the bar, not for a fixed time,
    // keeps this true on a slow or loaded machine.)
    if (WorkerPauseCount() == pausesBefore) {
      if (platform::ProgressValue(MainWindow, JobProgress) == 1 &&
          platform::ProgressPosition(MainWindow, JobProgress) > 1000) {
        PauseWorker();
      }
      continue;
    }
    // A dozen refreshes after the pause the worker has long reached its gate, and the job has
    // run for over a second, so the rate and the time left are known.
    if (++ticksWhilePaused == 12) {
      midFilePosition = platform::ProgressPosition(MainWindow, JobProgress);
      midFileText = platform::ProgressText(MainWindow, JobProgress);
      EXPECT_EQ(platform::ProgressValue(MainWindow, JobProgress), 1);  // row 1 of 2 so far
      ResumeWorker();
    }
  }
  // Between the start of row 1 (1000) and the start of a row 2 that does not exist (2000).
  EXPECT_GT(midFilePosition, 1000);
  EXPECT_LT(midFilePosition, 2000);
  // The text tells the fill's story: the fill stands in the second row, and the text counts the
  // second file; the rate and the time left come from the bytes.
  EXPECT_TRUE(midFileText.starts_with(u"File 2 of 2 \u00B7 "))
      << platform::Utf16ToUtf8(midFileText);
  EXPECT_NE(midFileText.find(u" MB/s"), std::u16string::npos);
  EXPECT_NE(midFileText.find(u" left"), std::u16string::npos);
  // The row-boundary values stay as they were: maximum = rows, 0 at the end, no text.
  EXPECT_EQ(platform::ProgressMaximum(MainWindow, JobProgress), 2);
  EXPECT_EQ(platform::ProgressValue(MainWindow, JobProgress), 0);
  EXPECT_EQ(platform::ProgressPosition(MainWindow, JobProgress), 0);
  EXPECT_TRUE(platform::ProgressText(MainWindow, JobProgress).empty());
  EXPECT_EQ(Image(1), ImageRowDone);
}

TEST_F(JobTest, BarFractionIsDroppedOnceTheBarHasLeftItsRow) {
  platform::SetProgressRange(MainWindow, JobProgress, 0, 4);
  platform::SetProgressValue(MainWindow, JobProgress, 1);
  platform::SetProgressFraction(MainWindow, JobProgress, 1, 500);
  EXPECT_EQ(platform::ProgressPosition(MainWindow, JobProgress), 1500);
  EXPECT_EQ(platform::ProgressValue(MainWindow, JobProgress), 1);
  platform::SetProgressValue(MainWindow, JobProgress, 2);
  EXPECT_EQ(platform::ProgressPosition(MainWindow, JobProgress), 2000);
  platform::SetProgressFraction(MainWindow, JobProgress, 1, 900);  // computed for row 1: late
  EXPECT_EQ(platform::ProgressPosition(MainWindow, JobProgress), 2000);
  platform::SetProgressFraction(MainWindow, JobProgress, 2, 5000);  // never a whole step
  EXPECT_EQ(platform::ProgressPosition(MainWindow, JobProgress), 2999);
}

// A correct SHA-256 pasted while CRC32 is chosen switches the options to SHA-256, so the job
// really compares it, and the file is reported intact.
TEST_F(JobTest, PastedSha256UnderCrc32EndsAsAMatch) {
  temp.WriteFile("dl/alpha.iso", "abc");
  AddPath(temp.path() + "dl/alpha.iso");
  ASSERT_TRUE(platform::IsControlChecked(MainWindow, Crc32Option));
  platform::ScriptTextInputAnswers(
      {u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"});
  ScriptMessageDialogAnswers({0, 0});
  CompareWithChecksum();
  RunJob();
  EXPECT_EQ(RowVerdict(0), Verdict::Match);
  EXPECT_EQ(Image(0), ImageRowVerified);
  EXPECT_EQ(Summary(), ExpectedSummary(u"tReqFINISHED", u"1\\1", u"0") + u"\\n" +
                           FixtureText(u"tInfoVERIFIED") + u"\t1 " + FixtureText(u"tInfoMATCH") +
                           u", 0 " + FixtureText(u"tInfoDIFFER"));
}

// Yes to the cancel question shows at once: the bar reads "Cancelling…" from the answer until
// the file being read has ended.
TEST_F(JobTest, ConfirmedCancelShowsCancellingUntilTheJobEnds) {
  temp.WriteFile("big/a", PseudoRandomBytes(8 << 20, 3));
  temp.WriteFile("big/b", "abc");
  AddPath(temp.path() + "big");
  g_step = [](int row) {
    if (row == 0)
      ClickCalculateAndWaitForThePause();
  };
  ScriptMessageDialogAnswers({1, 0});
  DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
  std::vector<std::u16string> textsAfterYes;
  RunEventsUntil([&] {
    if (AppState.JobRunning != 1)
      return true;
    if (AppState.CancelRequested == 1)
      textsAfterYes.push_back(platform::ProgressText(MainWindow, JobProgress));
    return false;
  });
  ASSERT_FALSE(textsAfterYes.empty());
  for (const std::u16string& text : textsAfterYes)
    EXPECT_EQ(text, FixtureText(u"tProgCANCELLING"));
  EXPECT_FALSE(FixtureText(u"tProgCANCELLING").empty());
  EXPECT_EQ(Image(1), ImageRowQueued);
  EXPECT_TRUE(platform::ProgressText(MainWindow, JobProgress).empty());
}

// The job stands still while the cancel question is open; answered No, that time is not part of
// how long the job has worked, so its rate and time left are not spoilt by it.
TEST_F(JobTest, TimeTheCancelQuestionWasOpenIsNotCountedAsWork) {
  constexpr int64_t kQuestionOpenMs = 3000;
  AddFiles(2);
  int64_t beforeQuestion = -1;
  int64_t afterQuestion = -1;
  g_step = [&](int row) {
    if (row == 0) {
      beforeQuestion = JobRunningMs();
      ClickCalculateAndWaitForThePause();
    } else if (row == 1) {
      afterQuestion = JobRunningMs();
    }
  };
  g_dialogOpen = [] { platform::SleepMilliseconds(kQuestionOpenMs); };
  ScriptMessageDialogAnswers({0, 0});
  RunJob();
  g_dialogOpen = nullptr;
  ASSERT_GE(beforeQuestion, 0);
  ASSERT_GE(afterQuestion, 0);
  EXPECT_LT(afterQuestion - beforeQuestion, kQuestionOpenMs);
  EXPECT_EQ(Image(1), ImageRowDone);
}

TEST_F(JobTest, SummaryUsesBackslashBetweenCountsAndLiteralLineBreaks) {
  // Written out whole, not built the way the program builds it: the fixture's texts are their
  // keys in angle brackets, and "\\n" is the message dialog's line break.
  EXPECT_EQ(JobSummary(true, 12, 40, 1),
            u"<tReqCANCELLED>\\n\\n<tInfoFILESPROCESSED>\t12\\40\\n<tInfoERRORCALCULATE>\t1 "
            u"<tInfoFILES>");
}

}  // namespace

// Later files are hashed ahead while a large first file is read, yet the rows change one by one
// in list order: when a row begins, every row before it is done and every row after it is still
// queued and empty, whatever the hashing threads have finished already.
TEST_F(JobTest, RowsChangeInListOrderWhileLaterFilesAreHashedAhead) {
  temp.WriteFile("order/a0", PseudoRandomBytes(12 << 20, 1));
  AddPath(temp.path() + "order");
  AddFiles(12);
  const int rows = RowCount();
  std::vector<int> begun;
  std::atomic<int> outOfTurn{0};
  g_step = [&](int row) {
    if (row < 0)
      return;
    begun.push_back(row);
    for (int other = 0; other < rows; ++other) {
      const bool before = other < row;
      if (Image(other) != (before ? ImageRowDone : ImageRowQueued) || Hash(other).empty() == before)
        ++outOfTurn;
    }
  };
  ScriptMessageDialogAnswers({0});
  RunJob();
  std::vector<int> expected(rows);
  for (int row = 0; row < rows; ++row)
    expected[row] = row;
  EXPECT_EQ(begun, expected);
  EXPECT_EQ(outOfTurn.load(), 0);
  for (int row = 0; row < rows; ++row) {
    EXPECT_EQ(Hash(row), FileChecksum(RowPath(row), AlgorithmCrc32, 0)) << row;
  }
}

// A cancel confirmed as row k begins: row k is still finished, the rows after it stay queued
// even where their checksums were computed ahead, and the summary counts k + 1 rows.
TEST_F(JobTest, ConfirmedCancelLeavesRowsHashedAheadQueued) {
  temp.WriteFile("order/a0", PseudoRandomBytes(6 << 20, 2));
  AddPath(temp.path() + "order");
  AddFiles(10);
  const int rows = RowCount();
  for (const int cancelAt : {0, 1, 6}) {
    SCOPED_TRACE(cancelAt);
    g_step = [cancelAt](int row) {
      if (row == cancelAt)
        ClickCalculateAndWaitForThePause();
    };
    ScriptMessageDialogAnswers({1, 0});
    RunJob();
    for (int row = 0; row < rows; ++row) {
      const bool done = row <= cancelAt;
      EXPECT_EQ(Image(row), done ? ImageRowDone : ImageRowQueued) << row;
      EXPECT_EQ(Hash(row).empty(), !done) << row;
    }
    const std::u16string processed =
        platform::NumberToUtf16(cancelAt + 1) + u"\\" + platform::NumberToUtf16(rows);
    EXPECT_EQ(Summary(), ExpectedSummary(u"tReqCANCELLED", processed.c_str(), u"0"));
  }
}
