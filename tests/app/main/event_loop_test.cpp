// The event loop's commands: list activity, deleting, choosing an algorithm, resizing, quitting,
// and the dispatch of events to them.
#include <gtest/gtest.h>

#include "checksum/pause_gate.h"
#include "dialogs/message_dialog.h"
#include "image/geometry.h"
#include "list/list_buttons.h"
#include "list/rows.h"
#include "main/event_loop.h"
#include "main/startup.h"
#include "options/algorithm_options.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/message_dialog_script.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/window.h"

namespace {

using platform::Event;
using platform::EventKind;

// Fixture for the event loop's commands on top of MainWindowTest; its helpers fill the list, read
// whether a main-window control is enabled and read back the text of the last message dialog
// shown.
class EventLoopTest : public MainWindowTest {
 protected:
  // Adds rows named "/data/file0", "/data/file1" and so on, then enables only Delete all and
  // Calculate and puts "/data/" in the source field; the delete tests check that this text is
  // cleared when the list empties and kept when the user answers no.
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      AddRow("/data/file" + std::to_string(i));
    }
    // What intake enables once rows came in.
    platform::SetControlEnabled(MainWindow, DeleteAllButton, true);
    platform::SetControlEnabled(MainWindow, CalculateButton, true);
    platform::SetControlText(MainWindow, SourceField, u"/data/");
  }
  bool Enabled(int control) { return platform::IsControlEnabled(MainWindow, control); }
  // Gives an empty string when no dialog was shown, so a test that expected a question fails on
  // the comparison instead of calling back() on an empty vector.
  std::u16string LastQuestion() {
    const auto& shown = ShownMessageDialogs();
    return shown.empty() ? std::u16string() : shown.back().text;
  }
};

// The order matters: with an empty list nothing is enabled, after AddRows Clipboard is still off
// because AddRows never touches it, a running job keeps Save off, and only with rows and
// JobRunning back at 0 are all four list buttons on.
TEST_F(EventLoopTest, ListButtonsAreEnabledOnlyWithRowsAndNoJob) {
  EnableListButtons();
  EXPECT_FALSE(Enabled(ClipboardButton));  // empty list

  AddRows(2);
  EXPECT_FALSE(Enabled(ClipboardButton));
  AppState.JobRunning = 1;
  EnableListButtons();
  EXPECT_FALSE(Enabled(SaveButton));

  AppState.JobRunning = 0;
  EnableListButtons();
  for (int control : {ClipboardButton, SaveButton, DeleteButton, DeleteAllButton}) {
    EXPECT_TRUE(Enabled(control)) << control;
  }
}

TEST_F(EventLoopTest, DeleteWithoutSelectionAsksNothing) {
  AddRows(3);
  EnableListButtons();
  DeleteSelectedRows();
  EXPECT_TRUE(ShownMessageDialogs().empty());
  EXPECT_EQ(RowCount(), 3);
}

// With rows 0, 2 and 4 of five selected and the question answered 1, a single dialog removes all
// three, leaving "/data/file1" and "/data/file3" as rows 0 and 1.
TEST_F(EventLoopTest, OneQuestionRemovesEverySelectedRowKeepingTheOthersInOrder) {
  AddRows(5);
  EnableListButtons();
  for (int row : {0, 2, 4})
    platform::ListSetSelected(MainWindow, FileList, row, true);
  // In these tests an answer of 1 carries out the command and 0 leaves everything as it was.
  ScriptMessageDialogAnswers({1});
  DeleteSelectedRows();

  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(LastQuestion(), FixtureText(u"tReqDELETE"));
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(platform::ListCellText(MainWindow, FileList, 0, 0), u"/data/file1");
  EXPECT_EQ(platform::ListCellText(MainWindow, FileList, 1, 0), u"/data/file3");
  EXPECT_FALSE(Enabled(DeleteButton));
  for (int control : {ClipboardButton, SaveButton, DeleteAllButton, CalculateButton}) {
    EXPECT_TRUE(Enabled(control)) << control;
  }
}

// Removing every row clears the source field and turns off all list buttons and Calculate, while
// Browse stays usable.
TEST_F(EventLoopTest, DeletingTheLastRowsEmptiesTheSourceAndDisablesTheButtons) {
  AddRows(2);
  EnableListButtons();
  platform::ListSetSelected(MainWindow, FileList, 0, true);
  platform::ListSetSelected(MainWindow, FileList, 1, true);
  ScriptMessageDialogAnswers({1});
  DeleteSelectedRows();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(platform::ControlText(MainWindow, SourceField), u"");
  for (int control :
       {ClipboardButton, SaveButton, DeleteButton, DeleteAllButton, CalculateButton}) {
    EXPECT_FALSE(Enabled(control)) << control;
  }
  EXPECT_TRUE(Enabled(BrowseButton));
}

TEST_F(EventLoopTest, DeleteAllEmptiesTheListAfterOneQuestion) {
  AddRows(4);
  EnableListButtons();
  ScriptMessageDialogAnswers({1});
  DeleteAllRows();
  EXPECT_EQ(LastQuestion(), FixtureText(u"tReqDELETEALL"));
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(platform::ControlText(MainWindow, SourceField), u"");
  EXPECT_FALSE(Enabled(CalculateButton));
}

// One scripted 0 for each of the two questions; both dialogs appear, yet the rows, the source text
// and the buttons stay as AddRows and EnableListButtons left them.
TEST_F(EventLoopTest, AnsweringNoToEitherDeleteChangesNothing) {
  AddRows(3);
  EnableListButtons();
  platform::ListSetSelected(MainWindow, FileList, 1, true);
  ScriptMessageDialogAnswers({0, 0});
  DeleteSelectedRows();
  DeleteAllRows();
  EXPECT_EQ(ShownMessageDialogs().size(), 2u);
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(platform::ControlText(MainWindow, SourceField), u"/data/");
  for (int control :
       {ClipboardButton, SaveButton, DeleteButton, DeleteAllButton, CalculateButton}) {
    EXPECT_TRUE(Enabled(control)) << control;
  }
}

// Each step names the option chosen, the AppState.Algorithm value expected afterwards and whether
// the digest-size options are enabled: only SHA-3 (4) and SHA-2 (3) enable them. Choosing SHA-1
// twice shows a repeated choice changes nothing, and Bits512 stays checked even while its group is
// disabled.
TEST_F(EventLoopTest, ChoosingAnAlgorithmSwitchesTheDigestSizesButKeepsTheirSelection) {
  struct Step {
    int option;
    int64_t algorithm;
    bool bitsEnabled;
  };
  const Step steps[] = {{Sha3Option, 4, true}, {Crc32Option, 0, false}, {Md5Option, 1, false},
                        {Sha2Option, 3, true}, {Sha1Option, 2, false},  {Sha1Option, 2, false}};
  platform::SetControlChecked(MainWindow, Bits512Option, true);
  for (const Step& step : steps) {
    ChooseAlgorithm(step.option);
    EXPECT_EQ(AppState.Algorithm, step.algorithm);
    for (int option : kBitsOptions)
      EXPECT_EQ(Enabled(option), step.bitsEnabled);
    EXPECT_TRUE(platform::IsControlChecked(MainWindow, Bits512Option));
  }
}

// The window opens with stored algorithm 3 and bits 0; with Bits384 checked and CRC-32 chosen,
// read-back stores algorithm 0 and bits 2, so the size picked under SHA-2 is read even though its
// group is disabled.
TEST_F(EventLoopTest, DigestSizeChosenUnderSha2SurvivesCrc32AtExit) {
  OpenFreshMainWindow(3, 0);
  platform::SetControlChecked(MainWindow, Bits384Option, true);
  platform::SetControlChecked(MainWindow, Crc32Option, true);
  ChooseAlgorithm(Crc32Option);
  ReadBackSelections();
  EXPECT_EQ(AppState.Algorithm, 0);
  EXPECT_EQ(AppState.Bits, 2);
}

// The window opens with stored values 9 and 7; read-back keeps them because, as the test name
// says, no option in either group is selected.
TEST_F(EventLoopTest, NoSelectedOptionKeepsTheStoredValueAtExit) {
  OpenFreshMainWindow(9, 7);
  ReadBackSelections();
  EXPECT_EQ(AppState.Algorithm, 9);
  EXPECT_EQ(AppState.Bits, 7);
}

// ProcessPendingWork lets the toolkit apply the resize before HandleSizeEvent reads it. The layout
// puts Calculate 135 pixels in from the client area's right edge and the progress bar 55 pixels up
// from its bottom.
TEST_F(EventLoopTest, SizeEventRecordsTheInnerSizeAndLaysOutTheClientArea) {
  ShowMainWindowAndSettle();
  platform::ResizeWindow(MainWindow, {1000, 700});
  platform::ProcessPendingWork();
  HandleSizeEvent();
  EXPECT_EQ(AppState.WindowWidth, 1000);
  EXPECT_EQ(AppState.WindowHeight, 700);
  const platform::Size client = platform::WindowClientSize(MainWindow);
  EXPECT_EQ(client.width, 1000);
  EXPECT_LE(client.height, 700);  // the menu bar takes its share of the inner area
  EXPECT_EQ(platform::ControlRect(MainWindow, CalculateButton).x, client.width - 135);
  EXPECT_EQ(platform::ControlRect(MainWindow, JobProgress).y, client.height - 55);
}

// Asking for 500 by 400 leaves the inner size at the 840 by 600 minimum.
TEST_F(EventLoopTest, WindowRefusesToShrinkBelowTheMinimum) {
  platform::ResizeWindow(MainWindow, {500, 400});
  EXPECT_EQ(platform::WindowInnerSize(MainWindow), (platform::Size{840, 600}));
}

// One quit flow: where the request came from, whether a job runs, the scripted answer, the text
// key of the expected question, and the values QuitRequested and both cancel flags must hold
// afterwards.
struct QuitCase {
  const char* name;
  bool fromCloseBox;
  int64_t jobRunning;
  int answer;
  const char16_t* question;
  int64_t quits;
  int64_t cancels;
};

class QuitTest : public EventLoopTest, public testing::WithParamInterface<QuitCase> {};

// A running job changes the question to tReqINPROGRESSQUIT; only a yes during a job sets the
// cancel flags, to 1.
TEST_P(QuitTest, AsksTheRightQuestionAndActsOnTheAnswer) {
  const QuitCase& c = GetParam();
  AppState.JobRunning = c.jobRunning;
  ScriptMessageDialogAnswers({c.answer});
  ConfirmQuit(c.fromCloseBox);
  EXPECT_EQ(LastQuestion(), FixtureText(c.question));
  EXPECT_EQ(AppState.QuitRequested, c.quits);
  EXPECT_EQ(AppState.CancelRequested, c.cancels);
  EXPECT_EQ(AppState.JobCancelled, c.cancels);
  // Quitting during a job leaves the worker held where it stands rather than let it read on
  // while the program ends; staying lets it go on.
  EXPECT_EQ(IsWorkerPaused(), c.jobRunning == 1 && c.quits == 1);
  // Releases a worker the quit held so the pause does not carry into the next case.
  ResumeWorker();
}

INSTANTIATE_TEST_SUITE_P(
    Flows, QuitTest,
    testing::Values(QuitCase{"MenuQuitAnsweredNoStays", false, 0, 0, u"tReqSURETOEXIT", 0, 0},
                    QuitCase{"MenuQuitAnsweredYesQuits", false, 0, 1, u"tReqSURETOEXIT", 1, 0},
                    QuitCase{"CloseBoxAnsweredYesQuits", true, 0, 1, u"tReqSURETOEXIT", 1, 0},
                    QuitCase{"CloseBoxAnsweredNoStays", true, 0, 0, u"tReqSURETOEXIT", 0, 0},
                    QuitCase{"CloseDuringJobAnsweredNoStays", true, 1, 0, u"tReqINPROGRESSQUIT", 0,
                             0},
                    QuitCase{"CloseDuringJobAnsweredYesCancelsAndQuits", true, 1, 1,
                             u"tReqINPROGRESSQUIT", 1, 1}),
    CaseName());

// Which question each event leads to, through the dispatch table.
struct DispatchCase {
  const char* name;
  // The event DispatchEvent receives: kind, window, control or menu id, and any dropped paths.
  Event event;
  const char16_t* question;  // nullptr: no dialog
};

class DispatchTest : public EventLoopTest, public testing::WithParamInterface<DispatchCase> {};

// Two rows with row 0 selected give Delete and Delete all something to ask about; the scripted 0
// makes sure nothing is removed.
TEST_P(DispatchTest, RoutesEventsToTheirCommands) {
  const DispatchCase& c = GetParam();
  AddRows(2);
  platform::ListSetSelected(MainWindow, FileList, 0, true);
  ScriptMessageDialogAnswers({0});
  DispatchEvent(c.event);
  if (c.question == nullptr) {
    EXPECT_TRUE(ShownMessageDialogs().empty());
  } else {
    EXPECT_EQ(LastQuestion(), FixtureText(c.question));
  }
}

// Events for another window, for an unknown window id 7, for the source frame, a drop of a path
// that does not exist and the Return key must all pass without a dialog.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchTest,
    testing::Values(
        DispatchCase{"RemoveAsksToRemove",
                     {EventKind::Control, MainWindow, DeleteButton, {}},
                     u"tReqDELETE"},
        DispatchCase{"RemoveAllAsksToRemoveAll",
                     {EventKind::Control, MainWindow, DeleteAllButton, {}},
                     u"tReqDELETEALL"},
        DispatchCase{
            "QuitMenuAsksToQuit", {EventKind::Menu, MainWindow, MenuQuit, {}}, u"tReqSURETOEXIT"},
        DispatchCase{
            "CloseBoxAsksToQuit", {EventKind::Close, MainWindow, -1, {}}, u"tReqSURETOEXIT"},
        DispatchCase{"OtherWindowIsIgnored",
                     {EventKind::Control, AboutWindow, DeleteAllButton, {}},
                     nullptr},
        DispatchCase{
            "UnknownWindowIsIgnored", {EventKind::Control, 7, DeleteAllButton, {}}, nullptr},
        DispatchCase{
            "FrameClickIsIgnored", {EventKind::Control, MainWindow, SourceFrame, {}}, nullptr},
        DispatchCase{"DropOfAMissingFileAsksNothing",
                     {EventKind::Drop, MainWindow, SaveButton, {"/nowhere"}},
                     nullptr},
        DispatchCase{"ReturnKeyAsksNothing",
                     {EventKind::Key, MainWindow, platform::KeyReturn, {}},
                     nullptr}),
    CaseName());

// Choosing SHA-2 through dispatch sets algorithm 3 and enables the sizes; the Bits384 event leaves
// the algorithm at 3 and AppState.Bits at 0, so a size option's event stores nothing itself.
TEST_F(EventLoopTest, AlgorithmOptionEventsChooseTheAlgorithm) {
  DispatchEvent({EventKind::Control, MainWindow, Sha2Option, {}});
  EXPECT_EQ(AppState.Algorithm, 3);
  EXPECT_TRUE(Enabled(Bits256Option));
  DispatchEvent({EventKind::Control, MainWindow, Bits384Option, {}});  // selects itself only
  EXPECT_EQ(AppState.Algorithm, 3);
  EXPECT_EQ(AppState.Bits, 0);
}

// Both quit events are queued before the loop runs: the first is answered 0 and the loop goes on,
// the second is answered 1 and ends it, so exactly two questions are shown.
TEST_F(EventLoopTest, LoopEndsAfterTheQuitIsConfirmedThroughTheMenu) {
  ScriptMessageDialogAnswers({0, 1});
  platform::PostEvent({EventKind::Menu, MainWindow, MenuQuit, {}});
  platform::PostEvent({EventKind::Menu, MainWindow, MenuQuit, {}});
  RunEventLoop();
  EXPECT_EQ(ShownMessageDialogs().size(), 2u);
  EXPECT_EQ(AppState.QuitRequested, 1);
}

// Runs while the quit question is open: resizes the main window, lets the toolkit apply it, then
// confirms with Return.
void ResizeThenConfirm() {
  platform::ResizeWindow(MainWindow, {1000, 700});
  platform::ProcessPendingWork();
  platform::SimulateKey(MessageWindow, platform::KeyReturn);
}

// Each pass reopens the window and sets QuitRequested back to 0, because the previous pass left it
// at 1.
TEST_F(EventLoopTest, ResizeWhileTheQuitQuestionIsOpenIsStoredAtExit) {
  // The menu's quit and the close box ask the same question; both must keep the new size.
  for (const Event& quit : {Event{EventKind::Menu, MainWindow, MenuQuit, {}},
                            Event{EventKind::Close, MainWindow, -1, {}}}) {
    SCOPED_TRACE(static_cast<int>(quit.kind));
    OpenFreshMainWindow();
    ShowMainWindowAndSettle();
    AppState.QuitRequested = 0;
    SetMessageDialogOpenHook(ResizeThenConfirm);
    platform::PostEvent(quit);
    RunEventLoop();
    SetMessageDialogOpenHook(nullptr);
    EXPECT_EQ(AppState.QuitRequested, 1);
    EXPECT_EQ(AppState.WindowWidth, 1000);
    EXPECT_EQ(AppState.WindowHeight, 700);
  }
}

// F1 posts the Help menu event only while that menu item is enabled; with it disabled the queue
// stays empty.
TEST_F(EventLoopTest, F1IssuesTheHelpCommandOnlyWhileHelpIsEnabled) {
  ShowMainWindowAndSettle();
  platform::SimulateKey(MainWindow, platform::KeyF1);
  auto event = platform::PollEvent();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, EventKind::Menu);
  EXPECT_EQ(event->id, MenuHelp);

  platform::SetMenuItemEnabled(MainWindow, MenuHelp, false);
  platform::SimulateKey(MainWindow, platform::KeyF1);
  EXPECT_FALSE(platform::PollEvent().has_value());
}

// A close box pressed on a disabled window posts no event; once the window is enabled again, the
// same press posts a Close event.
TEST_F(EventLoopTest, CloseBoxOfADisabledWindowIsIgnored) {
  ShowMainWindowAndSettle();
  platform::SetWindowEnabled(MainWindow, false);
  platform::SimulateClose(MainWindow);
  EXPECT_FALSE(platform::PollEvent().has_value());
  platform::SetWindowEnabled(MainWindow, true);
  platform::SimulateClose(MainWindow);
  auto event = platform::PollEvent();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, EventKind::Close);
}

}  // namespace
