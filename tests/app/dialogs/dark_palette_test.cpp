// Windows with a fixed background stay readable when the desktop gives dark colours: their text
// must stand out from that background, not follow the palette into white on white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "dialogs/about.h"
#include "dialogs/message_dialog.h"
#include "image/geometry.h"
#include "job/job.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/message_dialog_script.h"
#include "widgets/toolkit.h"

namespace {

int Brightness(platform::Colour colour) {
  return (299 * static_cast<int>(colour & 0xFF) + 587 * static_cast<int>((colour >> 8) & 0xFF) +
          114 * static_cast<int>((colour >> 16) & 0xFF)) /
         1000;
}

// How many pixels of the control differ clearly in brightness from its background (taken at its
// bottom-right corner, where no text reaches).
int ClearlyVisiblePixels(int window, int control) {
  const platform::Pixels pixels = platform::GrabControl(window, control);
  if (pixels.colours.empty())
    return 0;
  const int background = Brightness(pixels.At(pixels.width - 1, pixels.height - 1));
  int count = 0;
  for (const platform::Colour colour : pixels.colours) {
    if (std::abs(Brightness(colour) - background) > 100)
      ++count;
  }
  return count;
}

class DarkPaletteTest : public MainWindowTest {
 protected:
  void SetUp() override {
    platform::UseDarkPalette(true);
    MainWindowTest::SetUp();
    AppState.ButtonFaceColour = platform::ButtonFaceColour();
    InitDialogPresets();
    UpdatePresetTexts();
    ShowMainWindowAndSettle();
  }
  void TearDown() override {
    SetMessageDialogOpenHook(nullptr);
    MainWindowTest::TearDown();
    platform::UseDarkPalette(false);
  }
  // The number of clearly visible text pixels of the dialog showing `text`.
  int DialogTextPixels(const MessageDialogSpec& spec, const std::u16string& text) {
    int visible = 0;
    SetMessageDialogOpenHook([&visible] {
      visible = ClearlyVisiblePixels(MessageWindow, DialogText);
      platform::SimulateClick(MessageWindow, DialogRightButton);
    });
    ShowMessageDialog(spec, text);
    return visible;
  }
};

TEST_F(DarkPaletteTest, SummaryAndQuestionTextStandsOutFromTheWhiteDialog) {
  EXPECT_GT(DialogTextPixels(AppState.NoticePreset, JobSummary(false, 3, 3, 0)), 100);
  EXPECT_GT(DialogTextPixels(AppState.QuestionPreset, FixtureText(u"tReqCANCEL")), 100);
  EXPECT_GT(DialogTextPixels(AppState.WarningPreset, FixtureText(u"tReqDELETE")), 100);
}

TEST_F(DarkPaletteTest, AboutTextStandsOutFromItsBackground) {
  ShowAboutWindow();
  EXPECT_GT(ClearlyVisiblePixels(AboutWindow, AboutText), 100);
  EXPECT_GT(ClearlyVisiblePixels(AboutWindow, AboutTitle), 100);
}

TEST(ContrastingTextColour, IsBlackOnLightAndWhiteOnDarkBackgrounds) {
  const std::pair<platform::Colour, platform::Colour> cases[] = {
      {0xFFFFFF, 0x000000}, {0xEFEFEF, 0x000000}, {0x00FFFF, 0x000000},  // white, grey, yellow
      {0x000000, 0xFFFFFF}, {0x353535, 0xFFFFFF}, {0x800000, 0xFFFFFF},  // black, dark, navy
  };
  for (const auto& [background, text] : cases)
    EXPECT_EQ(platform::ContrastingTextColour(background), text) << std::hex << background;
}

}  // namespace
