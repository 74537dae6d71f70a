// The main window: its layout formulas, its start state and the restored selections.
#include <gtest/gtest.h>

#include "image/geometry.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "testing/readback.h"
#include "tests/support/app_fixture.h"
#include "tests/support/case_name.h"
#include "widgets/controls.h"
#include "widgets/file_list.h"
#include "widgets/images.h"
#include "widgets/menus.h"
#include "widgets/window.h"

namespace {

using platform::Rect;

// Pairs a control id with the rectangle the layout must give it, read as x, y, width and height,
// the same fields the other tests read; for example BrowseButton at x 710 with width 120 ends at
// 830, which is 10 short of the 840 client width.
struct ExpectedRect {
  int control;
  Rect rect;
};

// The worked example of the layout for a client area of 840 × 600.
const ExpectedRect kLayout840x600[] = {
    {SourceFrame, {5, 5, 830, 433}},       {SourceField, {10, 23, 695, 27}},
    {BrowseButton, {710, 23, 120, 27}},    {FileList, {10, 63, 820, 335}},
    {ClipboardButton, {10, 405, 120, 27}}, {SaveButton, {135, 405, 120, 27}},
    {DeleteButton, {585, 405, 120, 27}},   {DeleteAllButton, {710, 405, 120, 27}},
    {SettingsFrame, {5, 450, 830, 80}},    {AlgorithmLabel, {10, 470, 100, 22}},
    {Crc32Option, {130, 468, 70, 22}},     {Md5Option, {220, 468, 70, 22}},
    {Sha1Option, {310, 468, 70, 22}},      {Sha2Option, {400, 468, 70, 22}},
    {Sha3Option, {490, 468, 70, 22}},      {BitsLabel, {10, 500, 100, 22}},
    {Bits224Option, {130, 498, 70, 22}},   {Bits256Option, {220, 498, 70, 22}},
    {Bits384Option, {310, 498, 70, 22}},   {Bits512Option, {400, 498, 70, 22}},
    {JobProgress, {5, 545, 695, 27}},      {CalculateButton, {705, 540, 130, 35}},
};

// LayoutControls is called directly with a client size, so the result does not depend on the
// window's real size. Every control in the table is compared in full, and each failure names the
// control id.
TEST_F(MainWindowTest, LayoutMatchesTheWorkedExampleFor840x600) {
  LayoutControls(840, 600);
  for (const ExpectedRect& expected : kLayout840x600) {
    EXPECT_EQ(platform::ControlRect(MainWindow, expected.control), expected.rect)
        << "control " << expected.control;
  }
  // The list is 820 wide (840 − 20), split into two equal columns of 820 / 2 = 410.
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 0), 410);
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 1), 410);
}

// Widening by 360 moves or stretches only the right-hand parts: Calculate's x goes from 705 to
// 1065, the list from 820 to 1180 (1200 − 20), and each column to 1180 / 2 = 590.
TEST_F(MainWindowTest, WideningTo1200MovesCalculateAndHalvesTheColumns) {
  LayoutControls(1200, 600);
  EXPECT_EQ(platform::ControlRect(MainWindow, CalculateButton).x, 1065);
  EXPECT_EQ(platform::ControlRect(MainWindow, FileList).width, 1180);
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 0), 590);
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 1), 590);
  // Constant coordinates stay where they were.
  EXPECT_EQ(platform::ControlRect(MainWindow, SaveButton).x, 135);
  // The progress bar stretches by the same 360, from 695 to 1055, so it ends at 5 + 1055 = 1060
  // and keeps a 5-pixel gap before Calculate at 1065.
  EXPECT_EQ(platform::ControlRect(MainWindow, JobProgress).width, 1055);
}

// At 841 the list is 821 wide, and integer division gives 821 / 2 = 410 for each column, so one
// pixel of the list is not covered by either column.
TEST_F(MainWindowTest, OddListWidthRoundsColumnsTowardZero) {
  LayoutControls(841, 600);
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 0), 410);
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 1), 410);
}

// Right after opening, before any layout pass, the columns are 600 and 410 rather than the equal
// halves that LayoutControls produces.
TEST_F(MainWindowTest, OpensWithTitleSizeAndInitialColumns) {
  EXPECT_EQ(platform::WindowTitle(MainWindow), u"Sumvane v1.0.0.0 (x64) - Morvandel");
  EXPECT_EQ(platform::WindowInnerSize(MainWindow), (platform::Size{840, 600}));
  EXPECT_FALSE(platform::IsWindowVisible(MainWindow));  // shown later by start-up
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 0), 600);
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 1), 410);
}

// The fixture's window is destroyed first so OpenMainWindow builds a new one from the stored 500 ×
// 300. Both dimensions are below 840 × 600, so each is raised to that minimum.
TEST_F(MainWindowTest, StoredSizeBelowTheMinimumOpensAtTheMinimum) {
  platform::DestroyWindow(MainWindow);
  AppState.WindowWidth = 500;
  AppState.WindowHeight = 300;
  ASSERT_TRUE(OpenMainWindow());
  EXPECT_EQ(platform::WindowInnerSize(MainWindow), (platform::Size{840, 600}));
}

// Translatable captions, tooltips and list headers are compared with FixtureText for their
// string-table keys. The algorithm and digest-size labels are fixed literals, and fonts are
// compared with the named font values.
TEST_F(MainWindowTest, CaptionsComeFromTheStringTableAndOptionsAreFixed) {
  EXPECT_EQ(platform::ControlText(MainWindow, SourceFrame), FixtureText(u"tMainSOURCE"));
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), FixtureText(u"tMainCALCULATE"));
  EXPECT_EQ(platform::ControlToolTip(MainWindow, SourceField), FixtureText(u"tMainSOURCETIP"));
  EXPECT_EQ(platform::ListHeader(MainWindow, FileList, 1), FixtureText(u"tMainHASH"));
  EXPECT_EQ(platform::ControlText(MainWindow, Sha3Option), u"SHA3");
  EXPECT_EQ(platform::ControlText(MainWindow, Bits384Option), u"384");
  EXPECT_EQ(platform::ControlFont(MainWindow, CalculateButton), FontCalculate);
  EXPECT_EQ(platform::ControlFont(MainWindow, FileList), FontList);
}

// Menus are addressed by position: 0 is the file menu, 1 holds languages and is empty in this
// fixture, and 2 is help. In MenuItems a -1 marks a separator. The last check reads the pixel size
// of one menu image, 16 × 16.
TEST_F(MainWindowTest, MenusHoldTheirItemsImagesAndSeparators) {
  EXPECT_EQ(platform::MenuTitle(MainWindow, 0), FixtureText(u"tMenuFILE"));
  EXPECT_EQ(platform::MenuTitle(MainWindow, 2), FixtureText(u"tMenuHELP"));
  EXPECT_EQ(platform::MenuItems(MainWindow, 0), (std::vector<int>{MenuOpen, -1, MenuQuit}));
  EXPECT_EQ(platform::MenuItems(MainWindow, 2),
            (std::vector<int>{MenuHelp, -1, MenuAbout, -1, MenuWeb}));
  EXPECT_TRUE(platform::MenuItems(MainWindow, 1).empty());  // no languages in this test
  EXPECT_EQ(platform::MenuItemImage(MainWindow, MenuQuit), ImageMenuQuit);
  EXPECT_EQ(platform::MenuItemImage(MainWindow, MenuWeb), ImageWeb);
  EXPECT_EQ(platform::ImageSize(ImageMenuOpen), (platform::Size{16, 16}));
}

// A fresh window has CRC32 and 224 bits checked, yet all four size options are disabled. This
// matches the restore cases below, where only SHA2, SHA3 and unknown algorithms enable them. Every
// action button except Browse starts disabled.
TEST_F(MainWindowTest, StartsIdleWithOnlyBrowseAmongTheButtons) {
  EXPECT_TRUE(platform::IsControlChecked(MainWindow, Crc32Option));
  EXPECT_TRUE(platform::IsControlChecked(MainWindow, Bits224Option));
  for (int control : {ClipboardButton, SaveButton, DeleteButton, DeleteAllButton, CalculateButton,
                      Bits224Option, Bits256Option, Bits384Option, Bits512Option}) {
    EXPECT_FALSE(platform::IsControlEnabled(MainWindow, control)) << control;
  }
  for (int control : {SourceField, BrowseButton, FileList, Crc32Option, Sha3Option}) {
    EXPECT_TRUE(platform::IsControlEnabled(MainWindow, control)) << control;
  }
}

// Holds stored algorithm and bits values as int64_t, the type the preferences hold, plus the
// option ids expected to be checked and whether the four size options should be enabled. CaseName
// uses name as the test's suffix.
struct RestoreCase {
  const char* name;
  int64_t algorithm;
  int64_t bits;
  int checkedAlgorithm;  // -1: none
  int checkedBits;       // -1: none
  bool bitsEnabled;
};

class RestoreSelectionsTest : public MainWindowTest,
                              public testing::WithParamInterface<RestoreCase> {};

// For each case a fresh window is opened with the stored pair, and every algorithm option and
// every size option is checked. An expected id of -1 matches no real option, so all options in
// that group must be unchecked.
TEST_P(RestoreSelectionsTest, SelectsStoredOptionsAndEnablesDigestSizes) {
  const RestoreCase& c = GetParam();
  OpenFreshMainWindow(c.algorithm, c.bits);
  for (int option : kAlgorithmOptions) {
    EXPECT_EQ(platform::IsControlChecked(MainWindow, option), option == c.checkedAlgorithm);
  }
  for (int option : kBitsOptions) {
    EXPECT_EQ(platform::IsControlChecked(MainWindow, option), option == c.checkedBits);
    EXPECT_EQ(platform::IsControlEnabled(MainWindow, option), c.bitsEnabled);
  }
}

// Stored algorithms 0 to 4 select CRC32, MD5, SHA1, SHA2 and SHA3, and stored bits 0 to 3 select
// 224, 256, 384 and 512. Out-of-range values such as 7 or -1 check nothing in their group. Sizes
// are enabled for SHA2, SHA3 and an unknown algorithm, and disabled for the other three whatever
// size is stored.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, RestoreSelectionsTest,
    testing::Values(RestoreCase{"Crc32", 0, 0, Crc32Option, Bits224Option, false},
                    RestoreCase{"Md5", 1, 1, Md5Option, Bits256Option, false},
                    RestoreCase{"Sha1", 2, 3, Sha1Option, Bits512Option, false},
                    RestoreCase{"Sha2With384Bits", 3, 2, Sha2Option, Bits384Option, true},
                    RestoreCase{"Sha3With512Bits", 4, 3, Sha3Option, Bits512Option, true},
                    RestoreCase{"UnknownAlgorithmSelectsNone", 7, 1, -1, Bits256Option, true},
                    RestoreCase{"UnknownAlgorithmAndSizeSelectNothing", -1, 7, -1, -1, true},
                    RestoreCase{"Crc32WithUnknownSize", 0, 7, Crc32Option, -1, false}),
    CaseName());

}  // namespace
