// The About window: its layout, its texts, and its modal behaviour inside the main loop.
#include <gtest/gtest.h>

#include "dialogs/about.h"
#include "image/geometry.h"
#include "main/event_loop.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/window.h"

namespace {

using platform::Rect;

// Every case starts with the main window shown and settled, so the About window always opens over
// it.
class AboutTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ShowMainWindowAndSettle();
  }
};

TEST_F(AboutTest, OpensWithLogoTitleCreditsAndOkInTheirPlaces) {
  // The entry holds a backslash followed by n, not a newline; the text check below expects the
  // pair unchanged.
  AppState.StringTable[u"tAboutCODE"] = u"Code by\\nus";
  ShowAboutWindow();
  ASSERT_TRUE(platform::WindowExists(AboutWindow));
  EXPECT_FALSE(platform::IsWindowEnabled(MainWindow));
  EXPECT_EQ(platform::WindowTitle(AboutWindow), FixtureText(u"tAboutTITLE"));
  // Title and text start at x 150, right of the 128-wide logo at x 5; OK ends 5 from the right
  // edge (495+100 = 595 of 600) and 5 from the bottom (220+25 = 245 of 250).
  EXPECT_EQ(platform::WindowClientSize(AboutWindow), (platform::Size{600, 250}));
  EXPECT_EQ(platform::ControlRect(AboutWindow, AboutLogo), (Rect{5, 5, 128, 128}));
  EXPECT_EQ(platform::ControlRect(AboutWindow, AboutTitle), (Rect{150, 10, 445, 45}));
  EXPECT_EQ(platform::ControlRect(AboutWindow, AboutText), (Rect{150, 55, 445, 160}));
  EXPECT_EQ(platform::ControlRect(AboutWindow, AboutOkButton), (Rect{495, 220, 100, 25}));
  EXPECT_EQ(platform::ControlText(AboutWindow, AboutTitle), u"Sumvane");
  EXPECT_EQ(platform::ControlFont(AboutWindow, AboutTitle), FontAboutTitle);
  EXPECT_EQ(platform::ControlText(AboutWindow, AboutOkButton), FixtureText(u"tGenOK"));
  // The language's line is shown as typed: only the message dialog breaks at backslash-n.
  EXPECT_EQ(platform::ControlText(AboutWindow, AboutText),
            u"v1.0.0.0 (x64)\n\nCode by\\nus\nThe Sumvane developers "
            u"<sumvane@morvandel.example>\n\n© 2026 Morvandel\n"
            u"Morvandel\n\nhttps://www.morvandel.example/sumvane/\n");
}

TEST_F(AboutTest, OnlyOkAndTheCloseBoxCloseIt) {
  const platform::Event closers[] = {
      {platform::EventKind::Control, AboutWindow, AboutOkButton, {}},
      {platform::EventKind::Close, AboutWindow, -1, {}},
  };
  // Each closer gets a freshly opened window. A click on the title and an Escape key come first
  // and must both leave the window open.
  for (const platform::Event& closer : closers) {
    ShowAboutWindow();
    DispatchEvent({platform::EventKind::Control, AboutWindow, AboutTitle, {}});
    DispatchEvent({platform::EventKind::Key, AboutWindow, platform::KeyEscape, {}});
    EXPECT_TRUE(platform::WindowExists(AboutWindow));
    DispatchEvent(closer);
    EXPECT_FALSE(platform::WindowExists(AboutWindow));
    EXPECT_TRUE(platform::IsWindowEnabled(MainWindow));
  }
}

TEST_F(AboutTest, MainWindowTakesNoInputWhileItIsOpen) {
  ShowAboutWindow();
  platform::SimulateKey(MainWindow, platform::KeyF1);
  platform::SimulateMenu(MainWindow, MenuQuit);
  platform::SimulateClose(MainWindow);
  // Turns the simulated input into queued events, so the poll below sees any of them that reached
  // the main window despite the open About window.
  platform::ProcessPendingWork();
  while (auto event = platform::PollEvent()) {
    EXPECT_NE(event->window, MainWindow) << static_cast<int>(event->kind);
  }
  // Closes the About window so the fixture's teardown finds it gone.
  DispatchEvent({platform::EventKind::Control, AboutWindow, AboutOkButton, {}});
}

TEST_F(AboutTest, TheAboutMenuItemOpensIt) {
  // The menu event is dispatched exactly as the main loop would pass it on.
  DispatchEvent({platform::EventKind::Menu, MainWindow, MenuAbout, {}});
  EXPECT_TRUE(platform::WindowExists(AboutWindow));
  DispatchEvent({platform::EventKind::Close, AboutWindow, -1, {}});
}

}  // namespace
