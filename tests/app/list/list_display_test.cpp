// What the file list shows: row images that keep their colours while the list is disabled, and
// long paths and checksums that stay readable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "image/geometry.h"
#include "list/rows.h"
#include "main/main_window.h"
#include "state/app_state.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/window.h"

namespace {

class ListDisplayTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ShowMainWindowAndSettle();
  }
};

bool CloseTo(platform::Colour got, platform::Colour want, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                 static_cast<int>((want >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

TEST_F(ListDisplayTest, DisabledListKeepsTheColourOfEachRowImage) {
  // Each 16 × 16 row image's own colour, just inside its top edge, above the state's mark in the
  // middle: an eighth of the way down its vertical gradient (0xBBGGRR).
  struct RowImage {
    int image;
    platform::Colour middle;
  };
  const RowImage table[] = {
      {ImageRowQueued, 0xECECEC},  // light grey: #EFEFEF → #D6D6D6
      {ImageRowBusy, 0xE69656},    // blue: #5C9BEA → #2F6FCB
      {ImageRowDone, 0x61C156},    // green: #5CC766 → #2E9A3C
      {ImageRowFailed, 0x5653EC},  // red: #F0595C → #CC2A2F
  };
  for (size_t row = 0; row < std::size(table); ++row) {
    AddRow("/some/file");
    PutRowInState(static_cast<int>(row), table[row].image);
  }
  // Selected rows too: the image must not take the selection's tint either.
  platform::ListSetSelected(MainWindow, FileList, 3, true);
  platform::SetControlEnabled(MainWindow, FileList, false);

  const platform::Pixels pixels = platform::GrabControl(MainWindow, FileList);
  for (int row = 0; row < 4; ++row) {
    const platform::Rect image = platform::ListRowImageRect(MainWindow, FileList, row);
    ASSERT_GT(image.width, 0) << row;
    const platform::Colour got = pixels.At(image.x + image.width / 2, image.y + 3);
    EXPECT_TRUE(CloseTo(got, table[row].middle, 14))
        << "row " << row << ": got " << std::hex << got << ", want " << table[row].middle;
  }
}

TEST_F(ListDisplayTest, LongPathsKeepTheFileNameAndEveryCellShowsItsFullTextAsToolTip) {
  std::string deep = "/home/someone";
  for (int level = 0; level < 14; ++level)
    deep += "/folder-number-" + std::to_string(level);
  const std::string path = deep + "/the-file-name-to-see.iso";
  AddRow(path);
  // SHA-512: wider than its column. Its ends differ from its middle, to see which part is cut.
  const std::u16string checksum = u"b" + std::u16string(126, u'a') + u"c";
  SetComputedChecksumText(0, checksum);

  const std::u16string shownPath = platform::ListCellShownText(MainWindow, FileList, 0, 0);
  EXPECT_LT(shownPath.size(), path.size());
  EXPECT_EQ(shownPath.substr(0, 5), u"/home");
  EXPECT_NE(shownPath.find(u"\u2026"), std::u16string::npos);
  const std::u16string name = u"the-file-name-to-see.iso";
  ASSERT_GE(shownPath.size(), name.size());
  EXPECT_EQ(shownPath.substr(shownPath.size() - name.size()), name);

  const std::u16string shownChecksum = platform::ListCellShownText(MainWindow, FileList, 0, 1);
  // A checksum loses its middle: its start and its end are what a user compares.
  ASSERT_FALSE(shownChecksum.empty());
  EXPECT_NE(shownChecksum.find(u'\u2026'), std::u16string::npos);
  EXPECT_EQ(shownChecksum.front(), u'b');
  EXPECT_EQ(shownChecksum.back(), u'c');

  EXPECT_EQ(platform::ListCellToolTip(MainWindow, FileList, 0, 0),
            std::u16string(path.begin(), path.end()));
  EXPECT_EQ(platform::ListCellToolTip(MainWindow, FileList, 0, 1), checksum);
}

// A path too long for its column gives way in its folder part, so a long file name is still read
// whole; a name too long even for that loses its own middle.
TEST_F(ListDisplayTest, LongPathsLoseTheirFolderPartBeforeTheFileName) {
  platform::ListSetColumnWidth(MainWindow, FileList, 0, 520);
  const struct {
    const char* name;
    std::string folder;
    std::string file;
    bool nameWhole;
  } cases[] = {
      {"long name under a long folder", "/srv/mirror/releases/2026/stable/x86_64/images/netinstall",
       "a-rather-long-download-name-that-must-stay-whole.iso", true},
      {"name wider than the column", "/srv", std::string(200, 'n') + ".iso", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRows();
    AddRow(c.folder + "/" + c.file);
    const std::u16string shown = platform::ListCellShownText(MainWindow, FileList, 0, 0);
    const std::u16string file(c.file.begin(), c.file.end());
    ASSERT_NE(shown.find(u"\u2026"), std::u16string::npos);
    EXPECT_EQ(shown.ends_with(u"/" + file), c.nameWhole);
    EXPECT_EQ(shown.front(), u'/');
    EXPECT_TRUE(shown.ends_with(u".iso"));
  }
}

// An empty list says what can be done with it, in the current language, and the hint goes with
// the first row and comes back with an empty list.
TEST_F(ListDisplayTest, EmptyListShowsAHintInTheCurrentLanguageUntilItHasRows) {
  const auto hint = [] { return platform::ListShownEmptyHint(MainWindow, FileList); };
  EXPECT_EQ(hint(), FixtureText(u"tInfoEMPTYHINT") + u"\n" + FixtureText(u"tInfoEMPTYHINTVERIFY"));
  AddRow("/a");
  EXPECT_EQ(hint(), u"");
  ClearRows();
  AppState.StringTable[u"tInfoEMPTYHINT"] = u"Dateien hierher ziehen.";
  AppState.StringTable[u"tInfoEMPTYHINTVERIFY"] = u"Rechtsklick zum Prüfen.";
  RelabelMainWindow();
  EXPECT_EQ(hint(), u"Dateien hierher ziehen.\nRechtsklick zum Prüfen.");
}

TEST_F(ListDisplayTest, CutChecksumKeepsItsEndInViewBesideTheVerticalScrollBar) {
  // 64 digits: cut at the default size even before a scroll bar takes room. The last one differs
  // from the rest, to see that it stays in view.
  const std::u16string checksum = std::u16string(63, u'7') + u"9";
  LayoutControls(platform::WindowClientSize(MainWindow).width,
                 platform::WindowClientSize(MainWindow).height);
  const int columnWidth = platform::ListColumnWidth(MainWindow, FileList, 1);
  AddRow("/a");
  SetComputedChecksumText(0, checksum);
  const std::u16string withoutScrollBar = platform::ListCellShownText(MainWindow, FileList, 0, 1);
  for (int row = 1; row < 200; ++row)
    AddRow("/a");
  platform::ProcessPendingWork();
  const std::u16string besideScrollBar = platform::ListCellShownText(MainWindow, FileList, 0, 1);
  // The column keeps its width and reaches under the scroll bar, so the text must be cut
  // shorter than before, for its "…" and its last digit to stay where the user can see them.
  ASSERT_FALSE(besideScrollBar.empty());
  EXPECT_NE(besideScrollBar.find(u'\u2026'), std::u16string::npos);
  EXPECT_EQ(besideScrollBar.back(), u'9');
  EXPECT_LT(besideScrollBar.size(), withoutScrollBar.size());
  EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 1), columnWidth);
}

}  // namespace
