#include "pagelight/help_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "pagelight/find_bar.h"
#include "tests/pagelight/test_files.h"
#include "tests/support/test_paths.h"

namespace pagelight {
namespace {

using pagelight_test::Scratch;

class HelpWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    // Every test starts from a shown window that is also the active one, because the visibility,
    // focus and key-click checks below only hold for an active window. The assert stops the test
    // if activation never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Shows a page written for the test.
  void ShowPage(const QByteArray& markdown) {
    // Write returns an empty path when it fails. The fixed name "page.help" is what a page without
    // a title is named after.
    const QString path = scratch.Write(QStringLiteral("page.help"), markdown);
    ASSERT_FALSE(path.isEmpty());
    window.ShowFile(path);
  }

  void ShowEnglishHelp() {
    // This is the shipped English help file. The history, zoom and contents tests rely on its
    // section headings.
    window.ShowFile(QString::fromStdString(SourcePath("help/Sumvane_2057.help")));
  }

  // Contents holds every heading with its level. Level 2 gives the sections and level 3 the
  // subsections under them.
  QStringList ContentsTexts(int level) const {
    QStringList texts;
    for (const Heading& entry : window.Contents()) {
      if (entry.level == level)
        texts << entry.text;
    }
    return texts;
  }

  // This returns -1 for an unknown heading. Callers either assert on that or pass the index
  // straight to JumpToContentsEntry.
  int ContentsIndex(const QString& text) const {
    for (int index = 0; index < static_cast<int>(window.Contents().size()); ++index) {
      if (window.Contents()[index].text == text)
        return index;
    }
    return -1;
  }

  // The text of the block at the top of the view.
  QString TopBlockText() const {
    // TopPosition is a document position. findBlock maps it to its paragraph, so comparing that
    // paragraph's text with a heading shows the heading stands at the top of the view.
    return window.Page()->document()->findBlock(window.TopPosition()).text();
  }

  // A value of 0 means the page is scrolled to its very top.
  int ScrollValue() const { return window.Page()->verticalScrollBar()->value(); }

  QString SelectedText() const { return window.Page()->textCursor().selectedText(); }
  int SelectionStart() const { return window.Page()->textCursor().selectionStart(); }

  // Members are built in declaration order and destroyed in reverse. The scratch files therefore
  // exist before the window and outlive it.
  Scratch scratch;
  HelpWindow window;
};

TEST_F(HelpWindowTest, ShippedHelpFilesShowTitleAndSectionsInOrder) {
  const QStringList files = pagelight_test::ShippedHelpFiles();
  ASSERT_EQ(files.size(), 10);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    const pagelight_test::Outline outline = pagelight_test::ReadOutline(path);
    window.ShowFile(path);
    EXPECT_EQ(window.Title(), outline.title);
    EXPECT_EQ(window.windowTitle(), outline.title + QStringLiteral(" \u2014 Pagelight"));
    // Every help file has the same ten sections, so every contents list looks alike.
    EXPECT_EQ(outline.sections.size(), 10);
    EXPECT_EQ(ContentsTexts(2), outline.sections);
    ASSERT_FALSE(window.Contents().empty());
    EXPECT_EQ(window.Contents().front().text, outline.title);
    EXPECT_TRUE(window.ContentsTree()->isVisible());
    // The count is 11: the title plus the ten sections. Sections are top-level items beside the
    // title, not its children.
    EXPECT_EQ(window.ContentsTree()->topLevelItemCount(), 11);
  }
}

TEST_F(HelpWindowTest, LevelThreeHeadingsNestUnderTheirSection) {
  ShowPage("# Guide\n\n## First\n\n### Detail A\n\n### Detail B\n\n## Second\n");
  EXPECT_EQ(ContentsTexts(2), (QStringList{"First", "Second"}));
  EXPECT_EQ(ContentsTexts(3), (QStringList{"Detail A", "Detail B"}));
  // Item 0 is the "Guide" title and item 1 is "First". Both level-3 headings hang under "First" as
  // its two children.
  const QTreeWidgetItem* first = window.ContentsTree()->topLevelItem(1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->childCount(), 2);
  EXPECT_EQ(first->child(1)->text(0), QStringLiteral("Detail B"));
}

TEST_F(HelpWindowTest, MissingFileShowsAMessageNamingIt) {
  // Path only names a file in the scratch folder without writing it, so the file does not exist.
  const QString path = scratch.Path(QStringLiteral("Sumvane_2057.help"));
  window.ShowFile(path);
  EXPECT_EQ(window.Title(), QStringLiteral("Help file not found"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Help file not found \u2014 Pagelight"));
  EXPECT_TRUE(window.Page()->toPlainText().contains(path));
  // A missing file gives no headings, so the contents tree is hidden while the window stays up.
  EXPECT_FALSE(window.ContentsTree()->isVisible());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(HelpWindowTest, StartWithoutFileShowsUsage) {
  window.ShowUsage();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Pagelight"));
  EXPECT_TRUE(window.Page()->toPlainText().contains(QStringLiteral("pagelight <help file>")));
}

TEST_F(HelpWindowTest, FileWithoutTitleIsNamedAfterTheFile) {
  ShowPage("Only text.\n\n## Part\n");
  // With no level-1 heading, the window is named after the file, here "page.help".
  EXPECT_EQ(window.windowTitle(), QStringLiteral("page.help \u2014 Pagelight"));
}

TEST_F(HelpWindowTest, ContentsClickScrollsTheHeadingToTheTop) {
  ShowEnglishHelp();
  const int index = ContentsIndex(QStringLiteral("Verifying a checksum"));
  ASSERT_GE(index, 0);
  QTreeWidgetItem* item = nullptr;
  // Each tree item keeps its index into Contents in column 0 under Qt::UserRole. The loop finds
  // the item for the heading by that index, not by its text.
  for (QTreeWidgetItemIterator it(window.ContentsTree()); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() == index)
      item = *it;
  }
  ASSERT_NE(item, nullptr);
  const QRect rect = window.ContentsTree()->visualItemRect(item);
  // The click lands at the centre of the item's rectangle in viewport coordinates. It must both
  // scroll the heading to the top and record a history step, hence CanGoBack.
  QTest::mouseClick(window.ContentsTree()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_GT(ScrollValue(), 0);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Verifying a checksum"));
  EXPECT_TRUE(window.CanGoBack());
}

// History here holds three scroll places: start, first and second. GoBack walks from second down
// to start, and forward again restores the exact scroll values.
TEST_F(HelpWindowTest, BackAndForwardAfterTwoContentsJumps) {
  ShowEnglishHelp();
  const int start = ScrollValue();
  window.JumpToContentsEntry(ContentsIndex(QStringLiteral("Adding files")));
  const int first = ScrollValue();
  window.JumpToContentsEntry(ContentsIndex(QStringLiteral("The result format")));
  const int second = ScrollValue();
  ASSERT_LT(start, first);
  ASSERT_LT(first, second);
  EXPECT_FALSE(window.CanGoForward());

  window.GoBack();
  EXPECT_EQ(ScrollValue(), first);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Adding files"));
  window.GoBack();
  EXPECT_EQ(ScrollValue(), start);
  EXPECT_FALSE(window.CanGoBack());
  // At the oldest step GoBack leaves the view where it is instead of failing.
  window.GoBack();  // nothing further back
  EXPECT_EQ(ScrollValue(), start);

  window.GoForward();
  EXPECT_EQ(ScrollValue(), first);
  window.GoForward();
  EXPECT_EQ(ScrollValue(), second);
  EXPECT_EQ(TopBlockText(), QStringLiteral("The result format"));
  EXPECT_FALSE(window.CanGoForward());
}

TEST_F(HelpWindowTest, RepeatedJumpToAnEntryNearTheEndAddsNoHistoryStep) {
  ShowEnglishHelp();
  // The last section cannot scroll to the top, so the view stands elsewhere after the jump.
  const int last = static_cast<int>(window.Contents().size()) - 1;
  // The second jump to the same entry lands where the first did, so it adds no step. A single
  // GoBack then reaches the top and no further back remains.
  window.JumpToContentsEntry(last);
  window.JumpToContentsEntry(last);
  window.GoBack();
  EXPECT_EQ(ScrollValue(), 0);
  EXPECT_FALSE(window.CanGoBack());
}

TEST_F(HelpWindowTest, AltLeftAndAltRightStepThroughTheHistory) {
  ShowEnglishHelp();
  window.JumpToContentsEntry(ContentsIndex(QStringLiteral("Adding files")));
  window.JumpToContentsEntry(ContentsIndex(QStringLiteral("Languages")));
  window.Page()->setFocus();
  // Alt+Left and Alt+Right are sent to the page itself, so it must have focus first.
  QTest::keyClick(window.Page(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Adding files"));
  QTest::keyClick(window.Page(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Languages"));
}

TEST_F(HelpWindowTest, InPageLinkJumpsToItsHeadingAndBackReturns) {
  // Eighty filler paragraphs before the targets and forty after let each target heading scroll to
  // the top. Each link's anchor is its heading lowercased with spaces turned into hyphens, and
  // "Über" reaches the window percent-encoded as UTF-8.
  ShowPage(
      "# Guide\n\nSee [the end](#the-last-part) or [Ende](#%C3%BCber-das-ende).\n\n"
      "## Filler\n\n" +
      QByteArray("Line of filler text.\n\n").repeated(80) +
      "## The last part\n\nEnd.\n\n## Über das Ende\n\nMore.\n\n" +
      QByteArray("More filler.\n\n").repeated(40));
  window.FollowLink(QUrl(QStringLiteral("#the-last-part")));
  EXPECT_EQ(TopBlockText(), QStringLiteral("The last part"));
  window.GoBack();
  // Following a link records a history step, so GoBack returns to the top of the page.
  EXPECT_EQ(ScrollValue(), 0);
  window.FollowLink(QUrl(QStringLiteral("#%C3%BCber-das-ende")));
  EXPECT_EQ(TopBlockText(), QStringLiteral("Über das Ende"));
}

TEST_F(HelpWindowTest, WebLinksGoToTheBrowserOtherLinksAreIgnored) {
  ShowPage("# Guide\n\ntext\n");
  QList<QUrl> opened;
  // The opener replaces the real browser call so the test can record which links leave the window.
  window.SetWebLinkOpener([&opened](const QUrl& link) { opened << link; });
  window.FollowLink(QUrl(QStringLiteral("https://example.com/a")));
  window.FollowLink(QUrl(QStringLiteral("HTTP://example.com/b")));
  window.FollowLink(QUrl(QStringLiteral("file:///etc/passwd")));
  window.FollowLink(QUrl(QStringLiteral("other.help#guide")));
  window.FollowLink(QUrl(QStringLiteral("#no-such-heading")));
  // Only the http and https links reach the opener, in either letter case. File links, other help
  // files and unknown anchors are dropped and add no history step, as the CanGoBack check shows.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")),
                                 QUrl(QStringLiteral("HTTP://example.com/b"))}));
  EXPECT_FALSE(window.CanGoBack());
}

TEST_F(HelpWindowTest, FindNextAndPreviousWalkTheMatchesRoundTheEnds) {
  ShowPage("# Fruit\n\nAn apple a day.\n\nNo apple, no pie.\n\nThe last APPLE.\n");
  FindBar* finder = window.Finder();
  finder->Field()->setText(QStringLiteral("apple"));
  // Setting the field's text searches at once and selects the first match. Matching ignores case
  // by default, so "APPLE" counts and there are 3 matches.
  const int first = SelectionStart();
  EXPECT_EQ(finder->StatusText(), QStringLiteral("1 of 3"));
  EXPECT_TRUE(finder->FindNext());
  const int second = SelectionStart();
  EXPECT_TRUE(finder->FindNext());
  const int third = SelectionStart();
  EXPECT_EQ(SelectedText(), QStringLiteral("APPLE"));
  EXPECT_EQ(finder->StatusText(), QStringLiteral("3 of 3"));
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);

  // From the third match FindNext wraps round to the first, and FindPrevious from the first wraps
  // back to the third.
  EXPECT_TRUE(finder->FindNext());
  EXPECT_EQ(SelectionStart(), first);
  EXPECT_TRUE(finder->FindPrevious());
  EXPECT_EQ(SelectionStart(), third);
  EXPECT_TRUE(finder->FindPrevious());
  EXPECT_EQ(SelectionStart(), second);
  // All three matches stay highlighted as extra selections, apart from the current selection.
  EXPECT_EQ(window.Page()->extraSelections().size(), 3);
}

TEST_F(HelpWindowTest, FindSaysNotFoundAndHonoursMatchCase) {
  ShowPage("# Fruit\n\nAn apple a day.\n\nThe last APPLE.\n");
  FindBar* finder = window.Finder();
  finder->Field()->setText(QStringLiteral("pear"));
  // A failed search clears both the highlights and the text selection.
  EXPECT_TRUE(finder->NotFound());
  EXPECT_EQ(finder->StatusText(), QStringLiteral("Not found"));
  EXPECT_FALSE(finder->FindNext());
  EXPECT_TRUE(window.Page()->extraSelections().isEmpty());
  EXPECT_TRUE(SelectedText().isEmpty());

  finder->Field()->setText(QStringLiteral("APPLE"));
  EXPECT_EQ(finder->StatusText(), QStringLiteral("1 of 2"));
  // The find bar's only checkbox is match case. With it checked, "APPLE" no longer matches
  // "apple", so the count drops from 2 to 1.
  finder->findChild<QCheckBox*>()->setChecked(true);
  EXPECT_EQ(finder->StatusText(), QStringLiteral("1 of 1"));
  EXPECT_EQ(SelectedText(), QStringLiteral("APPLE"));
}

TEST_F(HelpWindowTest, FindKeysOpenSearchAndCloseTheBar) {
  ShowPage("# Fruit\n\nOne apple.\n\nTwo apple.\n\nThree apple.\n");
  FindBar* finder = window.Finder();
  window.Page()->setFocus();
  // Ctrl+F on the page shows the bar and moves focus into its field. Typing there searches as each
  // key arrives.
  QTest::keyClick(window.Page(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(finder->isVisible());
  ASSERT_TRUE(finder->Field()->hasFocus());
  QTest::keyClicks(finder->Field(), QStringLiteral("apple"));
  const int first = SelectionStart();
  // Return and F3 go to the next match, and Shift with either key goes to the previous one. With
  // three matches this alternates between the first two.
  QTest::keyClick(finder->Field(), Qt::Key_Return);
  const int second = SelectionStart();
  EXPECT_GT(second, first);
  QTest::keyClick(finder->Field(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(SelectionStart(), first);
  QTest::keyClick(finder->Field(), Qt::Key_F3);
  EXPECT_EQ(SelectionStart(), second);
  QTest::keyClick(finder->Field(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(SelectionStart(), first);

  // Escape hides the bar, drops the highlights and gives focus back to the page.
  QTest::keyClick(finder->Field(), Qt::Key_Escape);
  EXPECT_FALSE(finder->isVisible());
  EXPECT_TRUE(window.Page()->extraSelections().isEmpty());
  EXPECT_TRUE(window.Page()->hasFocus());

  // F3 on the page goes on with the last search.
  QTest::keyClick(window.Page(), Qt::Key_F3);
  EXPECT_TRUE(finder->isVisible());
  EXPECT_EQ(SelectionStart(), second);
}

TEST_F(HelpWindowTest, ZoomChangesTheFontSizeWithinLimits) {
  ShowEnglishHelp();
  const double normal = window.Page()->font().pointSizeF();
  window.ZoomIn();
  EXPECT_GT(window.Page()->font().pointSizeF(), normal);
  EXPECT_GT(window.ZoomPercent(), 100);
  window.ResetZoom();
  EXPECT_DOUBLE_EQ(window.Page()->font().pointSizeF(), normal);
  window.ZoomOut();
  EXPECT_LT(window.Page()->font().pointSizeF(), normal);

  // Thirty steps are more than enough to reach either limit. Zoom is held at 50 and 300 percent
  // and the font size stays positive.
  for (int step = 0; step < 30; ++step)
    window.ZoomOut();
  EXPECT_EQ(window.ZoomPercent(), 50);
  EXPECT_GT(window.Page()->font().pointSizeF(), 0);
  for (int step = 0; step < 30; ++step)
    window.ZoomIn();
  EXPECT_EQ(window.ZoomPercent(), 300);
}

TEST_F(HelpWindowTest, ZoomKeysWork) {
  ShowEnglishHelp();
  window.Page()->setFocus();
  // Both Ctrl+= and Ctrl++ zoom in. The steps seen here go 100, 110, 125, and Ctrl+0 returns to
  // 100.
  QTest::keyClick(window.Page(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 110);
  QTest::keyClick(window.Page(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 125);
  QTest::keyClick(window.Page(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 110);
  QTest::keyClick(window.Page(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 100);
}

TEST_F(HelpWindowTest, ZoomScalesCodeAndKeepsTheReadingPlace) {
  ShowEnglishHelp();
  window.JumpToContentsEntry(ContentsIndex(QStringLiteral("The result format")));
  const QTextDocument* document = window.Page()->document();
  QTextBlock code = document->begin();
  // This walks the document's blocks to the code line the test looks for. It stops on an invalid
  // block if that line is missing.
  while (code.isValid() && !code.text().startsWith(QStringLiteral("/home/anna/Documents/locked"))) {
    code = code.next();
  }
  ASSERT_TRUE(code.isValid());
  const double codeLineHeight = code.layout()->lineAt(0).height();
  window.ZoomIn();
  window.ZoomIn();
  window.ZoomIn();
  // After three zoom-ins the code line's height grows by more than 1.3 times, so code is scaled
  // too. The heading that was at the top stays there.
  EXPECT_GT(code.layout()->lineAt(0).height(), codeLineHeight * 1.3);
  EXPECT_EQ(TopBlockText(), QStringLiteral("The result format"));
}

TEST_F(HelpWindowTest, CtrlQClosesTheWindow) {
  ShowEnglishHelp();
  // Ctrl+Q hides the window rather than leaving it on screen.
  QTest::keyClick(window.Page(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace pagelight
