// Keys users expect: Return presses the focused push button, Delete on the list removes the
// selected rows after the same question as the Remove button.
#include <gtest/gtest.h>

#include <optional>

#include "dialogs/about.h"
#include "dialogs/message_dialog.h"
#include "list/rows.h"
#include "main/event_loop.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/message_dialog_script.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/window.h"

namespace {

class KeysTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ShowMainWindowAndSettle();
  }
  // Runs every queued event through the program, as the main loop would.
  void DispatchQueued() {
    platform::ProcessPendingWork();
    while (std::optional<platform::Event> event = platform::PollEvent())
      DispatchEvent(*event);
  }
  void AddRows(int count) {
    for (int row = 0; row < count; ++row)
      AddRow("/file" + std::to_string(row));
  }
};

TEST_F(KeysTest, ReturnPressesTheFocusedButtonOfTheMainWindowAndAbout) {
  struct Case {
    int window;
    int button;
  };
  const Case cases[] = {
      {MainWindow, BrowseButton},    {MainWindow, CalculateButton}, {MainWindow, DeleteButton},
      {MainWindow, DeleteAllButton}, {MainWindow, ClipboardButton}, {AboutWindow, AboutOkButton},
  };
  for (int control : {CalculateButton, DeleteButton, DeleteAllButton, ClipboardButton})
    platform::SetControlEnabled(MainWindow, control, true);
  ShowAboutWindow();
  platform::SetWindowEnabled(MainWindow, true);  // both windows take keys in this test
  platform::DiscardQueuedEvents();
  for (const Case& test : cases) {
    platform::SetFocus(test.window, test.button);
    platform::SimulateKey(test.window, platform::KeyReturn);
    platform::ProcessPendingWork();
    const std::optional<platform::Event> event = platform::PollEvent();
    ASSERT_TRUE(event.has_value()) << test.button;
    EXPECT_EQ(event->kind, platform::EventKind::Control) << test.button;
    EXPECT_EQ(event->window, test.window) << test.button;
    EXPECT_EQ(event->id, test.button);
    platform::DiscardQueuedEvents();
  }
}

TEST_F(KeysTest, DeleteOnTheListAsksTheRemoveQuestionAndRemovesTheSelectedRows) {
  AddRows(3);
  platform::ListSetSelected(MainWindow, FileList, 1, true);
  platform::SetFocus(MainWindow, FileList);

  ScriptMessageDialogAnswers({0});  // No: nothing changes
  platform::SimulateKey(MainWindow, platform::KeyDelete);
  DispatchQueued();
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs().back().text, FixtureText(u"tReqDELETE"));
  EXPECT_EQ(RowCount(), 3);

  ScriptMessageDialogAnswers({1});
  platform::SimulateKey(MainWindow, platform::KeyDelete);
  DispatchQueued();
  ASSERT_EQ(ShownMessageDialogs().size(), 2u);
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(RowPath(0), "/file0");
  EXPECT_EQ(RowPath(1), "/file2");
}

TEST_F(KeysTest, DeleteDoesNothingWhileAJobRuns) {
  AddRows(2);
  platform::ListSetSelected(MainWindow, FileList, 0, true);
  platform::SetFocus(MainWindow, FileList);
  // As a running job leaves the window: the list disabled.
  AppState.JobRunning = 1;
  platform::SetControlEnabled(MainWindow, FileList, false);
  ScriptMessageDialogAnswers({1});
  platform::SimulateKey(MainWindow, platform::KeyDelete);
  DispatchQueued();
  // A Delete queued just before the job started is ignored too.
  DispatchEvent({platform::EventKind::Key, MainWindow, platform::KeyDelete, {}});
  EXPECT_TRUE(ShownMessageDialogs().empty());
  EXPECT_EQ(RowCount(), 2);
  AppState.JobRunning = 0;
}

}  // namespace
