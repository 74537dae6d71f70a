// Clicks and menu choices as the user makes them with the mouse, delivered through the toolkit:
// what the user could not reach (a disabled control, item or window) must do nothing, so the
// tests that click prove the widgets, not the hooks that click them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "list/rows.h"
#include "state/ids.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/window.h"

namespace {

// Lets the toolkit finish pending work so that simulated input turns into queued events, then
// drains the queue into a vector. Because the queue is left empty, each call sees only the events
// raised since the previous drain.
std::vector<platform::Event> QueuedEvents() {
  platform::ProcessPendingWork();
  std::vector<platform::Event> events;
  while (std::optional<platform::Event> event = platform::PollEvent())
    events.push_back(*event);
  return events;
}

// Matches only events from MainWindow with the given kind and id; an event with the same id from
// another window does not count.
bool Holds(const std::vector<platform::Event>& events, platform::EventKind kind, int id) {
  for (const platform::Event& event : events) {
    if (event.kind == kind && event.window == MainWindow && event.id == id)
      return true;
  }
  return false;
}

// Ignores id and window: any Control or Menu event from any window counts as input that reached
// the program, so a refused case fails if anything at all gets through.
bool HoldsInput(const std::vector<platform::Event>& events) {
  for (const platform::Event& event : events) {
    if (event.kind == platform::EventKind::Control || event.kind == platform::EventKind::Menu)
      return true;
  }
  return false;
}

class PointerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ShowMainWindowAndSettle();
  }
  // Each attempt gets a new window with three rows, an enabled list and an enabled About item, and
  // an empty queue. This keeps one case's refusal, such as a disabled window, from carrying into
  // the next attempt.
  void Reopen() {
    OpenFreshMainWindow();
    ShowMainWindowAndSettle();
    for (int row = 0; row < 3; ++row)
      AddRow("/file" + std::to_string(row));
    platform::SetControlEnabled(MainWindow, FileList, true);
    platform::SetMenuItemEnabled(MainWindow, MenuAbout, true);
    platform::DiscardQueuedEvents();
  }
};

TEST_F(PointerTest, ReachableInputArrivesAndRefusedInputDoesNothing) {
  const auto disableWindow = [] { platform::SetWindowEnabled(MainWindow, false); };
  struct Case {
    const char* what;
    std::function<void()> input;
    platform::EventKind kind;
    int id;
    std::function<void()> refuse;
  };
  const Case cases[] = {
      {"button", [] { platform::SimulateClick(MainWindow, BrowseButton); },
       platform::EventKind::Control, BrowseButton,
       [] { platform::SetControlEnabled(MainWindow, BrowseButton, false); }},
      {"button, window disabled", [] { platform::SimulateClick(MainWindow, BrowseButton); },
       platform::EventKind::Control, BrowseButton, disableWindow},
      {"radio button", [] { platform::SimulateClick(MainWindow, Sha2Option); },
       platform::EventKind::Control, Sha2Option,
       [] { platform::SetControlEnabled(MainWindow, Sha2Option, false); }},
      {"list row", [] { platform::SimulateListRowClick(MainWindow, FileList, 1); },
       platform::EventKind::Control, FileList,
       [] { platform::SetControlEnabled(MainWindow, FileList, false); }},
      {"menu item", [] { platform::SimulateMenu(MainWindow, MenuAbout); },
       platform::EventKind::Menu, MenuAbout,
       [] { platform::SetMenuItemEnabled(MainWindow, MenuAbout, false); }},
      {"menu item, window disabled", [] { platform::SimulateMenu(MainWindow, MenuAbout); },
       platform::EventKind::Menu, MenuAbout, disableWindow},
  };
  // Each case runs twice on a new window. First the input alone must produce its event; then,
  // after the refuse step, the same input must produce no Control or Menu event. The queue is
  // emptied after refusing so that only events caused by the input are inspected.
  for (const Case& c : cases) {
    Reopen();
    c.input();
    EXPECT_TRUE(Holds(QueuedEvents(), c.kind, c.id)) << c.what;

    Reopen();
    c.refuse();
    platform::DiscardQueuedEvents();
    c.input();
    EXPECT_FALSE(HoldsInput(QueuedEvents())) << c.what << ", refused";
  }
}

// A click replaces the selection rather than adding to it: row 2 and then row 0 leave only row 0
// selected. Once the list is disabled, clicking row 1 leaves that selection unchanged.
TEST_F(PointerTest, ClickingARowSelectsItAsTheListWould) {
  for (int row = 0; row < 3; ++row)
    AddRow("/file" + std::to_string(row));
  platform::SimulateListRowClick(MainWindow, FileList, 2);
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{2});
  platform::SimulateListRowClick(MainWindow, FileList, 0);
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{0});

  platform::SetControlEnabled(MainWindow, FileList, false);
  platform::SimulateListRowClick(MainWindow, FileList, 1);
  EXPECT_EQ(platform::ListSelectedRows(MainWindow, FileList), std::vector<int>{0});
}

// A context menu item is chosen from the open menu; while the menu is closed there is nothing
// to click.
TEST_F(PointerTest, ContextMenuItemIsChosenOnlyFromTheOpenMenu) {
  // While no context menu is open, choosing MenuCopyPath must not raise any Control or Menu event.
  AddRow("/file");
  platform::SimulateMenu(MainWindow, MenuCopyPath);
  EXPECT_FALSE(HoldsInput(QueuedEvents()));

  // After the context menu is opened over the list and pending work has run, the same choice
  // arrives as a Menu event for MenuCopyPath.
  ASSERT_TRUE(platform::SimulateListContextMenu(MainWindow, FileList));
  platform::ProcessPendingWork();
  platform::SimulateMenu(MainWindow, MenuCopyPath);
  EXPECT_TRUE(Holds(QueuedEvents(), platform::EventKind::Menu, MenuCopyPath));
}

}  // namespace
