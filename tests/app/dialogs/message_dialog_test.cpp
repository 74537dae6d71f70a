// The message dialog: text, captions, button order, answers, geometry and the events it must
// not swallow. The dialog runs for real; a hook acts as the user once it is on screen.
#include <gtest/gtest.h>

#include <optional>

#include <functional>

#include "dialogs/message_dialog.h"
#include "image/geometry.h"
#include "testing/accessibility_readback.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/message_dialog_script.h"
#include "widgets/clipboard.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/window.h"

namespace {

using platform::Rect;

// The dialog is modal and runs its own loop, so whatever a case checks about the open dialog is
// recorded by the hook into the fields below and compared after ShowMessageDialog returns.
class MessageDialogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ShowMainWindowAndSettle();
  }
  void TearDown() override {
    SetMessageDialogOpenHook(nullptr);
    MainWindowTest::TearDown();
  }
  // Shows the dialog; while it is open, inspects it and then acts as the user with `act`.
  int Show(const MessageDialogSpec& spec, const std::u16string& text, std::function<void()> act) {
    // The hook runs once the dialog is on screen and records every part before calling act,
    // because act usually closes the dialog; act is captured by value, so the temporary lambda a
    // case passes stays valid.
    SetMessageDialogOpenHook([this, act] {
      mainEnabledWhileOpen = platform::IsWindowEnabled(MainWindow);
      clientSize = platform::WindowClientSize(MessageWindow);
      title = platform::WindowTitle(MessageWindow);
      shownText = platform::ControlText(MessageWindow, DialogText);
      textRect = platform::ControlRect(MessageWindow, DialogText);
      // The strip and second-button rects are read even when those parts are absent; cases compare
      // them only when the matching Exists flag is true.
      hasStrip = platform::ControlExists(MessageWindow, DialogStrip);
      stripRect = platform::ControlRect(MessageWindow, DialogStrip);
      hasSecond = platform::ControlExists(MessageWindow, DialogSecondButton);
      secondCaption = platform::ControlText(MessageWindow, DialogSecondButton);
      secondRect = platform::ControlRect(MessageWindow, DialogSecondButton);
      rightCaption = platform::ControlText(MessageWindow, DialogRightButton);
      rightRect = platform::ControlRect(MessageWindow, DialogRightButton);
      act();
    });
    // Returns only after the dialog has closed, so the two checks below test that closing removes
    // the window and enables the main window again.
    const int answer = ShowMessageDialog(spec, text);
    EXPECT_FALSE(platform::WindowExists(MessageWindow));
    EXPECT_TRUE(platform::IsWindowEnabled(MainWindow));
    return answer;
  }
  static void Click(int control) { platform::SimulateClick(MessageWindow, control); }

  // Starts true, so it is false only if the hook actually saw the main window disabled.
  bool mainEnabledWhileOpen = true;
  platform::Size clientSize;
  std::u16string title, shownText, secondCaption, rightCaption;
  Rect textRect, stripRect, secondRect, rightRect;
  bool hasStrip = false, hasSecond = false;
};

TEST_F(MessageDialogTest, WarningPresetLaysOutYesLeftOfNo) {
  // With yes first, the second button carries Yes, so clicking it answers 1.
  const int answer = Show(AppState.WarningPreset, u"Delete?", [] { Click(DialogSecondButton); });
  EXPECT_EQ(answer, 1);  // the "yes" caption answers 1 wherever it stands
  EXPECT_FALSE(mainEnabledWhileOpen);
  EXPECT_EQ(title, FixtureText(u"tGenMESSAGE"));
  EXPECT_EQ(clientSize, (platform::Size{440, 120}));
  // Text starts at 74: 5 margin, a 64-wide image, then 5 more; its width is 440-74-5 = 361, and
  // its height of 80 runs down to the strip at 85, which is 120-35.
  EXPECT_EQ(textRect, (Rect{74, 5, 361, 80}));
  EXPECT_EQ(stripRect, (Rect{0, 85, 440, 35}));
  EXPECT_EQ(secondCaption, FixtureText(u"tGenYES"));
  // The right button stands at 440-95 = 345, y 120-30 = 90; the second stands 95 to its left at
  // 250.
  EXPECT_EQ(secondRect, (Rect{250, 90, 90, 25}));
  EXPECT_EQ(rightCaption, FixtureText(u"tGenNO"));
  EXPECT_EQ(rightRect, (Rect{345, 90, 90, 25}));
}

TEST_F(MessageDialogTest, NoticePresetHasOneButtonAtTheRight) {
  const int answer = Show(AppState.NoticePreset, u"Done", [] { Click(DialogRightButton); });
  EXPECT_EQ(answer, 1);  // its one button is OK, whichever order the buttons of a question take
  EXPECT_FALSE(hasSecond);
  EXPECT_EQ(clientSize, (platform::Size{440, 160}));
  // With the notice preset's height of 160, the text is 160-40 = 120 tall, the strip starts at 125
  // and the button at 130.
  EXPECT_EQ(textRect, (Rect{74, 5, 361, 120}));
  EXPECT_EQ(stripRect, (Rect{0, 125, 440, 35}));
  EXPECT_EQ(rightRect, (Rect{345, 130, 90, 25}));
  EXPECT_EQ(rightCaption, FixtureText(u"tGenOK"));
}

TEST_F(MessageDialogTest, BackslashNBreaksLinesInEitherCaseOnly) {
  // Only backslash-n and backslash-N become line breaks; backslash-t stays as typed, and so does a
  // lone backslash at the end.
  Show(AppState.NoticePreset, u"One\\nTwo\\NThree\\tFour\\", [] { Click(DialogRightButton); });
  EXPECT_EQ(shownText, u"One\nTwo\nThree\\tFour\\");
}

// buttons is the raw Buttons string; the two caption fields are what each button is expected to
// show after the split.
struct CaptionCase {
  const char* name;
  const char16_t* buttons;
  bool twoButtons;
  const char16_t* rightCaption;  // with yes first, the first caption stands at the right
  const char16_t* secondCaption;
};

class CaptionTest : public MessageDialogTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, SplitsCaptionsAtTheFirstTwoSeparators) {
  const CaptionCase& c = GetParam();
  MessageDialogSpec spec = AppState.QuestionPreset;
  spec.Buttons = c.buttons;
  // Escape just closes each dialog; the answer is not what this case checks.
  Show(spec, u"?", [] { platform::SimulateKey(MessageWindow, platform::KeyEscape); });
  EXPECT_EQ(hasSecond, c.twoButtons);
  EXPECT_EQ(rightCaption, c.rightCaption);
  if (c.twoButtons) {
    EXPECT_EQ(secondCaption, c.secondCaption);
  }
}

// An empty first caption still counts: two buttons, the right one blank. A third caption is not
// shown.
INSTANTIATE_TEST_SUITE_P(
    Separators, CaptionTest,
    testing::Values(CaptionCase{"OneCaptionOneButton", u"Only", false, u"Only", u""},
                    CaptionCase{"TwoCaptions", u"No|Yes", true, u"No", u"Yes"},
                    CaptionCase{"ThirdCaptionIgnored", u"No|Yes|Maybe", true, u"No", u"Yes"},
                    CaptionCase{"EmptyFirstCaption", u"|Yes", true, u"", u"Yes"}),
    CaseName());

TEST_F(MessageDialogTest, ButtonOrderFollowsYesFirst) {
  // With yes first off, the right button shows Yes and the second No; the answer follows the
  // caption, 1 for Yes and 0 for No, not its position.
  AppState.DialogYesFirst = 0;
  int answer = Show(AppState.WarningPreset, u"?", [] { Click(DialogRightButton); });
  EXPECT_EQ(rightCaption, FixtureText(u"tGenYES"));
  EXPECT_EQ(secondCaption, FixtureText(u"tGenNO"));
  EXPECT_EQ(answer, 1);
  answer = Show(AppState.WarningPreset, u"?", [] { Click(DialogSecondButton); });
  EXPECT_EQ(answer, 0);
}

struct KeyCase {
  const char* name;
  std::function<void()> act;
  int answer;
};

TEST_F(MessageDialogTest, EscapeAndCloseBoxAnswerNo) {
  // All three give 0 under the default order, where the right button carries No.
  const KeyCase cases[] = {
      {"Escape", [] { platform::SimulateKey(MessageWindow, platform::KeyEscape); }, 0},
      {"close box", [] { platform::SimulateClose(MessageWindow); }, 0},
      {"click on no", [] { Click(DialogRightButton); }, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Show(AppState.WarningPreset, u"?", c.act), c.answer) << c.name;
  }
}

// Return presses the button whose focus mark shows, in either order of the buttons; only with
// the focus on no button does it give the affirmative answer. A keyboard user who moved to "No"
// must never have the list emptied or the program ended.
struct ReturnCase {
  const char* name;
  int64_t yesFirst;
  int focused;  // the control given the focus as Tab would, or -1 to leave it as it opens
  bool keypad;  // Enter on the numeric keypad instead of Return
  int answer;
};

class ReturnKeyTest : public MessageDialogTest, public testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnKeyTest, ReturnPressesTheFocusedButton) {
  const ReturnCase& c = GetParam();
  AppState.DialogYesFirst = c.yesFirst;
  // -2 differs from every value a case expects, so a hook that never ran fails the focus check.
  int focusedBeforeKey = -2;
  const int answer = Show(AppState.WarningPreset, u"Remove all?", [&c, &focusedBeforeKey] {
    // The focus is moved before the key is sent, and FocusedControl then confirms that it landed
    // there.
    if (c.focused != -1)
      platform::SetKeyboardFocus(MessageWindow, c.focused);
    focusedBeforeKey = platform::FocusedControl(MessageWindow);
    if (c.keypad)
      platform::SimulateKeypadEnter(MessageWindow);
    else
      platform::SimulateKey(MessageWindow, platform::KeyReturn);
  });
  EXPECT_EQ(answer, c.answer);
  if (c.focused != -1) {
    EXPECT_EQ(focusedBeforeKey, c.focused);
  }
}

// With yes first, "Yes" is the second button and "No" the right one; otherwise the other way.
INSTANTIATE_TEST_SUITE_P(
    FocusAndOrder, ReturnKeyTest,
    testing::Values(ReturnCase{"YesFocusedAsTheDialogOpens", 1, -1, false, 1},
                    ReturnCase{"FocusMovedToNo", 1, DialogRightButton, false, 0},
                    ReturnCase{"KeypadEnterWithFocusOnNo", 1, DialogRightButton, true, 0},
                    ReturnCase{"FocusMovedBackToYes", 1, DialogSecondButton, false, 1},
                    ReturnCase{"FocusOnTheTextNotAButton", 1, DialogText, false, 1},
                    ReturnCase{"NoFirstYesFocusedAsItOpens", 0, -1, false, 1},
                    ReturnCase{"NoFirstFocusMovedToNo", 0, DialogSecondButton, false, 0},
                    ReturnCase{"NoFirstKeypadEnterOnYes", 0, DialogRightButton, true, 1}),
    CaseName());

// The clipboard starts with other text, so a copy that wrote nothing would fail the check. The
// copied text has backslash-n turned into a line break and keeps its tabs; the Return afterwards
// proves the copy key neither closed the dialog nor answered it.
TEST_F(MessageDialogTest, CopyKeysPutTheMessageOnTheClipboardAndAnswerNothing) {
  platform::SetClipboardText(u"before");
  const int answer = Show(AppState.NoticePreset, u"Signature:\tgood\\nKey:\tDD6E", [] {
    platform::SimulateKey(MessageWindow, platform::KeyCopy);
    platform::SimulateKey(MessageWindow, platform::KeyReturn);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(platform::ClipboardText(), u"Signature:\tgood\nKey:\tDD6E");
}

TEST_F(MessageDialogTest, ReturnAnswersOneInAOneButtonDialog) {
  EXPECT_EQ(Show(AppState.NoticePreset, u"!",
                 [] { platform::SimulateKey(MessageWindow, platform::KeyReturn); }),
            1);
}

TEST_F(MessageDialogTest, TallImageGrowsTheWindowOnlyWhenNeeded) {
  // Image number 90 is made blank, 64 wide and 130 tall.
  constexpr int kTallImage = 90;
  platform::CreateBlankImage(kTallImage, {64, 130});
  MessageDialogSpec spec = AppState.WarningPreset;
  spec.Image = kTallImage;
  Show(spec, u"?", [] { Click(DialogRightButton); });
  // The 130-tall image needs 130+10 = 140, more than the preset's 120, so the window grows and the
  // right button moves down to 140-30 = 110. With Height 160 the image fits and the height stays
  // 160.
  EXPECT_EQ(clientSize.height, 140);
  EXPECT_EQ(rightRect.y, 110);
  spec.Height = 160;
  Show(spec, u"?", [] { Click(DialogRightButton); });
  EXPECT_EQ(clientSize.height, 160);
}

TEST_F(MessageDialogTest, ButtonAlignTwoShowsOnlyTheRightButtonAndReturnPressesIt) {
  MessageDialogSpec spec = AppState.WarningPreset;
  // ButtonAlign 2 hides the second button and leaves only the right one. With yes first that
  // button is No, so Return and Escape both answer 0.
  spec.ButtonAlign = 2;
  // With yes first, the one button shown is "No", and it has the focus.
  EXPECT_EQ(Show(spec, u"?", [] { platform::SimulateKey(MessageWindow, platform::KeyReturn); }), 0);
  EXPECT_FALSE(hasSecond);
  EXPECT_EQ(rightCaption, FixtureText(u"tGenNO"));
  EXPECT_EQ(Show(spec, u"?", [] { platform::SimulateKey(MessageWindow, platform::KeyEscape); }), 0);
}

TEST_F(MessageDialogTest, ButtonAlignZeroPutsTheSecondButtonUnderTheText) {
  MessageDialogSpec spec = AppState.WarningPreset;
  spec.ButtonAlign = 0;
  Show(spec, u"?", [] { Click(DialogRightButton); });
  // ButtonAlign 0 aligns the second button with the text's left edge: 74 beside the image, or 5
  // once Image -1 removes it, where the text also widens to 440-10 = 430.
  EXPECT_EQ(secondRect.x, 74);
  spec.Image = -1;
  Show(spec, u"?", [] { Click(DialogRightButton); });
  EXPECT_EQ(secondRect.x, 5);
  EXPECT_EQ(textRect, (Rect{5, 5, 430, 80}));
}

struct StripCase {
  int64_t style;
  bool exists;
  Rect rect;
};

TEST_F(MessageDialogTest, StripStylesDrawLineBandOrNothing) {
  // Style 1 is a 1-pixel line under the text only (the text's x 74 and width 361), style 2 is a
  // line across the full width, style 3 is the 35-tall band; 4 and -1 draw nothing. The y of 85 is
  // the question preset's 120 minus 35.
  const StripCase cases[] = {
      {0, false, {}},
      {1, true, {74, 85, 361, 1}},
      {2, true, {0, 85, 440, 1}},
      {3, true, {0, 85, 440, 35}},
      {4, false, {}},
      {-1, false, {}},
  };
  for (const StripCase& c : cases) {
    MessageDialogSpec spec = AppState.QuestionPreset;
    spec.BarStyle = c.style;
    Show(spec, u"?", [] { Click(DialogRightButton); });
    EXPECT_EQ(hasStrip, c.exists) << "style " << c.style;
    if (c.exists) {
      EXPECT_EQ(stripRect, c.rect) << "style " << c.style;
    }
  }
}

TEST_F(MessageDialogTest, EndOfJobEventPostedWhileOpenReachesTheMainLoopAfterwards) {
  Show(AppState.QuestionPreset, u"Cancel?", [] {
    // While the dialog is open, menu and control events for the main window are dropped. The
    // custom end-of-job event is held and reaches the main loop after the dialog closes, and the
    // last poll shows that nothing else is left in the queue.
    platform::PostEvent({platform::EventKind::Menu, MainWindow, MenuAbout, {}});  // dropped
    platform::PostEvent({platform::EventKind::Custom, MainWindow, EventJobFinished, {}});
    platform::PostEvent({platform::EventKind::Control, MainWindow, SaveButton, {}});  // dropped
    Click(DialogRightButton);
  });
  auto event = platform::PollEvent();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, platform::EventKind::Custom);
  EXPECT_EQ(event->id, EventJobFinished);
  EXPECT_FALSE(platform::PollEvent().has_value());
}

TEST_F(MessageDialogTest, DialogThatCannotBeCreatedAnswersZeroAndReenablesTheMainWindow) {
  // The dialog's window number is taken, so its window cannot be opened.
  ASSERT_TRUE(platform::OpenWindow(MessageWindow, {u"in the way", {0, 0, 10, 10}, 0, -1}));
  // A dialog that could not open answers 0, the same as No.
  EXPECT_EQ(ShowMessageDialog(AppState.WarningPreset, u"?"), 0);
  EXPECT_TRUE(platform::IsWindowEnabled(MainWindow));
}

TEST_F(MessageDialogTest, PresetTextsFollowTheStringTable) {
  // UpdatePresetTexts rebuilds the preset captions from the table: the warning preset lists No
  // first, then Yes, joined by a bar.
  AppState.StringTable[u"tGenYES"] = u"Ja";
  AppState.StringTable[u"tGenNO"] = u"Nein";
  UpdatePresetTexts();
  EXPECT_EQ(AppState.WarningPreset.Buttons, u"Nein|Ja");
  EXPECT_EQ(AppState.NoticePreset.Buttons, FixtureText(u"tGenOK"));
  EXPECT_EQ(AppState.NoticePreset.Height, 160);
  EXPECT_EQ(AppState.WarningPreset.TextColor, 0);
  EXPECT_EQ(AppState.QuestionPreset.Image, ImageQuestion);
}

// The dialog's geometry alone, without a window: sizes from the look, the image and the
// number of buttons.
struct LayoutCase {
  // image is the size of the image, or nullopt for none; strip and secondButton are nullopt where
  // those parts must be absent.
  const char* name;
  int height;
  std::optional<platform::Size> image;
  int64_t barStyle;
  uint8_t buttonAlign;
  bool twoButtons;
  int expectedHeight;
  platform::Rect text;
  std::optional<platform::Rect> strip;
  std::optional<platform::Rect> secondButton;
};

// As the cases show, the text sits at 5,5 and is 430 wide without an image; an image of width w at
// 5,5 moves it to x w+10 with width 430-w-5 (32 gives 42 and 393). The height grows to image
// height + 10 when that is larger (121 gives 131, 32 gives 42). The text is height-40 tall, ending
// where the strip begins at height-35, and a second button under the text sits at the text's x, y
// height-30.
TEST(MessageDialogLayout, PartsGoWhereTheLookSays) {
  // A 440-wide dialog throughout; the right button is always 95 from the right, 30 from the bottom.
  const LayoutCase cases[] = {
      {"plain", 130, std::nullopt, 0, 0, false, 130, {5, 5, 430, 90}, std::nullopt, std::nullopt},
      {"short image fits",
       130,
       platform::Size{32, 120},
       0,
       0,
       false,
       130,
       {42, 5, 393, 90},
       std::nullopt,
       std::nullopt},
      {"image one pixel too tall",
       130,
       platform::Size{32, 121},
       0,
       0,
       false,
       131,
       {42, 5, 393, 91},
       std::nullopt,
       std::nullopt},
      {"image taller than the dialog",
       30,
       platform::Size{32, 32},
       0,
       0,
       false,
       42,
       {42, 5, 393, 2},
       std::nullopt,
       std::nullopt},
      {"line under the text",
       130,
       platform::Size{32, 32},
       1,
       0,
       false,
       130,
       {42, 5, 393, 90},
       platform::Rect{42, 95, 393, 1},
       std::nullopt},
      {"line across",
       130,
       std::nullopt,
       2,
       0,
       false,
       130,
       {5, 5, 430, 90},
       platform::Rect{0, 95, 440, 1},
       std::nullopt},
      {"band",
       130,
       std::nullopt,
       3,
       0,
       false,
       130,
       {5, 5, 430, 90},
       platform::Rect{0, 95, 440, 35},
       std::nullopt},
      {"unknown style",
       130,
       std::nullopt,
       4,
       0,
       false,
       130,
       {5, 5, 430, 90},
       std::nullopt,
       std::nullopt},
      {"second button left, under the text",
       130,
       platform::Size{32, 32},
       0,
       0,
       true,
       130,
       {42, 5, 393, 90},
       std::nullopt,
       platform::Rect{42, 100, 90, 25}},
      {"second button right",
       130,
       std::nullopt,
       0,
       1,
       true,
       130,
       {5, 5, 430, 90},
       std::nullopt,
       platform::Rect{250, 100, 90, 25}},
      {"second button hidden",
       130,
       std::nullopt,
       0,
       2,
       true,
       130,
       {5, 5, 430, 90},
       std::nullopt,
       std::nullopt},
  };
  for (const LayoutCase& c : cases) {
    // Names the case in any failure reported inside this iteration.
    SCOPED_TRACE(c.name);
    // Only width, height, strip style and alignment are set on a default spec; the image size and
    // the number of buttons are passed to the layout separately.
    MessageDialogSpec spec;
    spec.Width = 440;
    spec.Height = c.height;
    spec.BarStyle = c.barStyle;
    spec.ButtonAlign = c.buttonAlign;
    const MessageDialogLayout layout = LayOutMessageDialog(spec, c.image, c.twoButtons);
    EXPECT_EQ(layout.width, 440);
    EXPECT_EQ(layout.height, c.expectedHeight);
    EXPECT_EQ(layout.hasImage, c.image.has_value());
    if (c.image) {
      // The image always sits at 5,5 at its own size.
      EXPECT_EQ(layout.image, (platform::Rect{5, 5, c.image->width, c.image->height}));
    }
    EXPECT_EQ(layout.text, c.text);
    EXPECT_EQ(layout.hasStrip, c.strip.has_value());
    if (c.strip) {
      EXPECT_EQ(layout.strip, *c.strip);
    }
    EXPECT_EQ(layout.hasSecondButton, c.secondButton.has_value());
    if (c.secondButton) {
      EXPECT_EQ(layout.secondButton, *c.secondButton);
    }
    // The right button never moves sideways; only its y follows the final height, e.g. 131-30 =
    // 101 for the one-pixel-too-tall image.
    EXPECT_EQ(layout.rightButton, (platform::Rect{345, c.expectedHeight - 30, 90, 25}));
  }
}

}  // namespace
