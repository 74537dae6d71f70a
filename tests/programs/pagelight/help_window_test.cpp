/*
 * Drives a shown HelpWindow the way a reader would, then checks the result: title and window
 * title, the contents tree, scrolling with back and forward history, links, the find bar, zoom,
 * how code lines are laid out, placement on screen, and the names screen readers get in the help
 * file's language. The fixture shows and activates a 900 by 700 window before each test, and its
 * helpers read state back through the window's accessors Page, Contents, ContentsTree and
 * TopPosition. Shipped help files are opened through SourcePath, while short pages are written to
 * a scratch file and shown with ShowFile. HelpAccessibilityTest repeats three checks for the
 * English and the German file.
 */
#include "pagelight/help_window.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "pagelight/find_bar.h"
#include "tests/programs/pagelight/test_files.h"
#include "tests/support/test_paths.h"

namespace pagelight {
namespace {

using pagelight_test::Scratch;

class HelpWindowTest : public testing::Test {
 protected:
  // The window must be active before tests send key clicks and expect focus; if it never becomes
  // active, the assertion in SetUp stops the test.
  void SetUp() override {
    window_.resize(900, 700);
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // Shows a page written for the test.
  void ShowPage(const QByteArray& markdown) {
    // Every page is written under the same name, so a page without a title gets "page.help" in its
    // window title.
    const QString path = scratch_.Write(QStringLiteral("page.help"), markdown);
    ASSERT_FALSE(path.isEmpty());
    window_.ShowFile(path);
  }

  void ShowEnglishHelp() {
    window_.ShowFile(QString::fromStdString(SourcePath("help/Sumvane_2057.help")));
  }

  // Keeps document order, so a whole list of section texts can be compared at once.
  QStringList ContentsTexts(int level) const {
    QStringList texts;
    for (const Heading& entry : window_.Contents()) {
      if (entry.level == level)
        texts << entry.text;
    }
    return texts;
  }

  // Returns the first entry with that exact text, or -1. The index is the one JumpToContentsEntry
  // takes and the one tree items store under Qt::UserRole.
  int ContentsIndex(const QString& text) const {
    for (int index = 0; index < static_cast<int>(window_.Contents().size()); ++index) {
      if (window_.Contents()[index].text == text)
        return index;
    }
    return -1;
  }

  // The text of the block at the top of the view.
  QString TopBlockText() const {
    // TopPosition is a document position; findBlock turns it into the block shown at the top,
    // whose text can then be compared with a heading.
    return window_.Page()->document()->findBlock(window_.TopPosition()).text();
  }

  // The vertical scroll value serves as the reading place, which history steps are expected to
  // restore exactly.
  int ScrollValue() const { return window_.Page()->verticalScrollBar()->value(); }

  QString SelectedText() const { return window_.Page()->textCursor().selectedText(); }
  int SelectionStart() const { return window_.Page()->textCursor().selectionStart(); }

  Scratch scratch_;
  HelpWindow window_;
};

// Each of the ten files has one title and eleven sections, and level-3 entries nest under their
// section. The tree's top level therefore holds 1 + 11 = 12 items.
TEST_F(HelpWindowTest, ShippedHelpFilesShowTitleAndSectionsInOrder) {
  const QStringList files = pagelight_test::ShippedHelpFiles();
  ASSERT_EQ(files.size(), 10);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    // The expected title and sections are read from the file independently of the window, so the
    // test does not compare the window with itself.
    const pagelight_test::Outline outline = pagelight_test::ReadOutline(path);
    window_.ShowFile(path);
    EXPECT_EQ(window_.Title(), outline.title);
    EXPECT_EQ(window_.windowTitle(), outline.title + QStringLiteral(" \u2014 Pagelight"));
    // Every help file has the same eleven sections, so every contents list looks alike.
    EXPECT_EQ(outline.sections.size(), 11);
    // Comparing the whole list checks that the section order matches the file.
    EXPECT_EQ(ContentsTexts(2), outline.sections);
    ASSERT_FALSE(window_.Contents().empty());
    EXPECT_EQ(window_.Contents().front().text, outline.title);
    EXPECT_TRUE(window_.ContentsTree()->isVisible());
    EXPECT_EQ(window_.ContentsTree()->topLevelItemCount(), 12);
  }
}

TEST_F(HelpWindowTest, LevelThreeHeadingsNestUnderTheirSection) {
  ShowPage("# Guide\n\n## First\n\n### Detail A\n\n### Detail B\n\n## Second\n");
  EXPECT_EQ(ContentsTexts(2), (QStringList{"First", "Second"}));
  EXPECT_EQ(ContentsTexts(3), (QStringList{"Detail A", "Detail B"}));
  // Item 0 of the top level is the title entry, so item 1 is the first section, which holds the
  // two level-3 entries as children.
  const QTreeWidgetItem* first = window_.ContentsTree()->topLevelItem(1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->childCount(), 2);
  EXPECT_EQ(first->child(1)->text(0), QStringLiteral("Detail B"));
}

// A missing file replaces the page with a message: the message becomes the title, the page names
// the path, the contents pane is hidden, and the window stays open.
TEST_F(HelpWindowTest, MissingFileShowsAMessageNamingIt) {
  const QString path = scratch_.Path(QStringLiteral("Sumvane_2057.help"));
  window_.ShowFile(path);
  EXPECT_EQ(window_.Title(), QStringLiteral("Help file not found"));
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("Help file not found \u2014 Pagelight"));
  EXPECT_TRUE(window_.Page()->toPlainText().contains(path));
  EXPECT_FALSE(window_.ContentsTree()->isVisible());
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(HelpWindowTest, ControlsSpeakTheLanguageOfTheHelpFile) {
  const struct {
    QString file;
    QStringList toolbar;  // Back, Forward, Contents, Find
    QString match_case;
    QString not_found;
    QString first_match;  // the status after the first match, as a pattern
  } cases[] = {
      {QStringLiteral("Sumvane_1031.help"),
       {QStringLiteral("Zurück"), QStringLiteral("Vorwärts"), QStringLiteral("Inhalt"),
        QStringLiteral("Suchen")},
       QStringLiteral("Groß-/Kleinschreibung beachten"),
       QStringLiteral("Nicht gefunden"),
       QStringLiteral("^1 von [0-9]+$")},
      {QStringLiteral("Sumvane_1041.help"),
       {QStringLiteral("戻る"), QStringLiteral("進む"), QStringLiteral("目次"),
        QStringLiteral("検索")},
       QStringLiteral("大文字と小文字を区別"),
       QStringLiteral("見つかりません"),
       QStringLiteral("^[0-9]+ 件中 1 件目$")},
      // Back to English: the texts follow each file, they do not stick.
      {QStringLiteral("Sumvane_2057.help"),
       {QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Contents"),
        QStringLiteral("Find")},
       QStringLiteral("Match case"),
       QStringLiteral("Not found"),
       QStringLiteral("^1 of [0-9]+$")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file.toStdString());
    window_.ShowFile(QString::fromStdString(SourcePath("help/")) + test.file);
    QStringList toolbarTexts;
    // Separators are skipped, so the first four remaining texts are Back, Forward, Contents and
    // Find in that order.
    for (const QAction* action : window_.findChild<QToolBar*>()->actions()) {
      if (!action->isSeparator())
        toolbarTexts << action->text();
    }
    EXPECT_EQ(toolbarTexts.mid(0, 4), test.toolbar);
    QStringList labels;
    for (const QLabel* label : window_.findChildren<QLabel*>())
      labels << label->text();
    // Some label must show the same word as the Contents action, at index 2 of the list without
    // separators.
    EXPECT_TRUE(labels.contains(test.toolbar.at(2))) << labels.join(u'|').toStdString();

    FindBar* finder = window_.Finder();
    finder->Open();
    EXPECT_EQ(finder->findChild<QCheckBox*>()->text(), test.match_case);
    // Setting the field's text is enough to run the search; the status is read without pressing
    // Enter.
    finder->Field()->setText(QStringLiteral("no such words anywhere"));
    EXPECT_EQ(finder->StatusText(), test.not_found);
    // Every help file names the program.
    finder->Field()->setText(QStringLiteral("Sumvane"));
    // The number of matches differs between files, so only the "first of some number" form is
    // checked, as a pattern.
    EXPECT_TRUE(QRegularExpression(test.first_match).match(finder->StatusText()).hasMatch())
        << finder->StatusText().toStdString();
    finder->Close();
  }
}

// Screen readers walk the toolkit's accessibility interfaces: every button and field of the
// toolbar and the find bar has a name in the help file's language, none a bare symbol, and the
// hidden header of the contents names the contents rather than a column number.
TEST_F(HelpWindowTest, ScreenReadersGetWordsInTheLanguageOfTheHelpFile) {
  const struct {
    QString file;
    QStringList names;  // zoom out, zoom in, previous, next, close, find field, clear field
  } cases[] = {
      {QStringLiteral("Sumvane_1031.help"),
       {QStringLiteral("Verkleinern"), QStringLiteral("Vergrößern"),
        QStringLiteral("Vorheriger Treffer"), QStringLiteral("Nächster Treffer"),
        QStringLiteral("Schließen"), QStringLiteral("Auf der Seite suchen"),
        QStringLiteral("Suchtext löschen")}},
      {QStringLiteral("Sumvane_2057.help"),
       {QStringLiteral("Zoom out"), QStringLiteral("Zoom in"), QStringLiteral("Previous match"),
        QStringLiteral("Next match"), QStringLiteral("Close"), QStringLiteral("Find in page"),
        QStringLiteral("Clear search text")}},
  };
  // Bare glyphs, a column number and an empty string: none of them may be the accessible name of a
  // visible control.
  const QStringList symbols = {QStringLiteral("\u2212"),
                               QStringLiteral("+"),
                               QStringLiteral("\u25B2"),
                               QStringLiteral("\u25BC"),
                               QStringLiteral("\u2715"),
                               QStringLiteral("1"),
                               QString()};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file.toStdString());
    window_.ShowFile(QString::fromStdString(SourcePath("help/")) + test.file);
    window_.Finder()->Open();
    window_.Finder()->Field()->setText(QStringLiteral("Sumvane"));
    QStringList names;
    // Every tool button must have an accessibility interface, but names are gathered only from
    // those visible within the window.
    for (QToolButton* button : window_.findChildren<QToolButton*>()) {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
      ASSERT_NE(node, nullptr);
      if (button->isVisibleTo(&window_))
        names << node->text(QAccessible::Name);
    }
    names << QAccessible::queryAccessibleInterface(window_.Finder()->Field())
                 ->text(QAccessible::Name);
    for (const QString& name : test.names)
      EXPECT_TRUE(names.contains(name))
          << name.toStdString() << " in " << names.join(u'|').toStdString();
    for (const QString& symbol : symbols)
      EXPECT_FALSE(names.contains(symbol)) << symbol.toStdString();
    auto* tree = window_.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // Index 3 of actions() counts separators, unlike the list in the previous test, which skips
    // them.
    EXPECT_EQ(tree->headerItem()->text(0), window_.findChild<QToolBar*>()->actions().at(3)->text());
    window_.Finder()->Close();
  }
}

// The file does not exist, yet the message and the toolbar are German; the language therefore
// comes from the file name alone.
TEST_F(HelpWindowTest, MissingHelpFileIsReportedInItsLanguage) {
  const QString path = scratch_.Path(QStringLiteral("Sumvane_1031.help"));
  window_.ShowFile(path);
  EXPECT_EQ(window_.Title(), QStringLiteral("Hilfedatei nicht gefunden"));
  EXPECT_TRUE(window_.Page()->toPlainText().contains(path));
  EXPECT_EQ(window_.findChild<QToolBar*>()->actions().front()->text(), QStringLiteral("Zurück"));
}

TEST_F(HelpWindowTest, StartWithoutFileShowsUsage) {
  window_.ShowUsage();
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("Pagelight"));
  EXPECT_TRUE(window_.Page()->toPlainText().contains(QStringLiteral("pagelight <help file>")));
}

// Without a level-1 heading, the window title falls back to the file name.
TEST_F(HelpWindowTest, FileWithoutTitleIsNamedAfterTheFile) {
  ShowPage("Only text.\n\n## Part\n");
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("page.help \u2014 Pagelight"));
}

// Finds the tree item whose Qt::UserRole value equals the entry's index, then clicks its centre as
// a mouse user would. The click must scroll down, place the heading at the top and add a back
// step.
TEST_F(HelpWindowTest, ContentsClickScrollsTheHeadingToTheTop) {
  ShowEnglishHelp();
  const int index = ContentsIndex(QStringLiteral("Verifying a checksum"));
  ASSERT_GE(index, 0);
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItemIterator it(window_.ContentsTree()); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() == index)
      item = *it;
  }
  ASSERT_NE(item, nullptr);
  const QRect rect = window_.ContentsTree()->visualItemRect(item);
  QTest::mouseClick(window_.ContentsTree()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_GT(ScrollValue(), 0);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Verifying a checksum"));
  EXPECT_TRUE(window_.CanGoBack());
}

// Two jumps give the ordered scroll values start < first < second. GoBack and GoForward must
// restore exactly these values, and at either end they must change nothing.
TEST_F(HelpWindowTest, BackAndForwardAfterTwoContentsJumps) {
  ShowEnglishHelp();
  const int start = ScrollValue();
  window_.JumpToContentsEntry(ContentsIndex(QStringLiteral("Adding files")));
  const int first = ScrollValue();
  window_.JumpToContentsEntry(ContentsIndex(QStringLiteral("The result format")));
  const int second = ScrollValue();
  ASSERT_LT(start, first);
  ASSERT_LT(first, second);
  EXPECT_FALSE(window_.CanGoForward());

  window_.GoBack();
  EXPECT_EQ(ScrollValue(), first);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Adding files"));
  window_.GoBack();
  EXPECT_EQ(ScrollValue(), start);
  EXPECT_FALSE(window_.CanGoBack());
  window_.GoBack();  // nothing further back
  EXPECT_EQ(ScrollValue(), start);

  window_.GoForward();
  EXPECT_EQ(ScrollValue(), first);
  window_.GoForward();
  EXPECT_EQ(ScrollValue(), second);
  EXPECT_EQ(TopBlockText(), QStringLiteral("The result format"));
  EXPECT_FALSE(window_.CanGoForward());
}

TEST_F(HelpWindowTest, RepeatedJumpToAnEntryNearTheEndAddsNoHistoryStep) {
  ShowEnglishHelp();
  // The last section cannot scroll to the top, so the view stands elsewhere after the jump.
  const int last = static_cast<int>(window_.Contents().size()) - 1;
  // If the second jump to the same place added a history step, a single GoBack would not be enough
  // to reach 0 with nothing left behind.
  window_.JumpToContentsEntry(last);
  window_.JumpToContentsEntry(last);
  window_.GoBack();
  EXPECT_EQ(ScrollValue(), 0);
  EXPECT_FALSE(window_.CanGoBack());
}

TEST_F(HelpWindowTest, AltLeftAndAltRightStepThroughTheHistory) {
  ShowEnglishHelp();
  window_.JumpToContentsEntry(ContentsIndex(QStringLiteral("Adding files")));
  window_.JumpToContentsEntry(ContentsIndex(QStringLiteral("Languages")));
  // Alt+Left and Alt+Right are sent to the page, so the shortcuts must work while the page has
  // focus.
  window_.Page()->setFocus();
  QTest::keyClick(window_.Page(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Adding files"));
  QTest::keyClick(window_.Page(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(TopBlockText(), QStringLiteral("Languages"));
}

TEST_F(HelpWindowTest, InPageLinkJumpsToItsHeadingAndBackReturns) {
  // The 80 filler paragraphs push the later headings past the first screen, and the 40 after them
  // leave room below, so those headings can be scrolled to the top.
  ShowPage(
      "# Guide\n\nSee [the end](#the-last-part) or [Ende](#%C3%BCber-das-ende).\n\n"
      "## Filler\n\n" +
      QByteArray("Line of filler text.\n\n").repeated(80) +
      "## The last part\n\nEnd.\n\n## Über das Ende\n\nMore.\n\n" +
      QByteArray("More filler.\n\n").repeated(40));
  window_.FollowLink(QUrl(QStringLiteral("#the-last-part")));
  EXPECT_EQ(TopBlockText(), QStringLiteral("The last part"));
  window_.GoBack();
  EXPECT_EQ(ScrollValue(), 0);
  // The fragment is still percent-encoded here, so following a link must decode it before looking
  // up the anchor.
  window_.FollowLink(QUrl(QStringLiteral("#%C3%BCber-das-ende")));
  EXPECT_EQ(TopBlockText(), QStringLiteral("Über das Ende"));
}

// Only http and https links, with the scheme in any letter case, go to the opener. file: links,
// links to other files and unknown fragments are dropped without adding history.
TEST_F(HelpWindowTest, WebLinksGoToTheBrowserOtherLinksAreIgnored) {
  ShowPage("# Guide\n\ntext\n");
  QList<QUrl> opened;
  // The recording lambda takes the place of opening a browser, so the test can see which links
  // would leave the window.
  window_.SetWebLinkOpener([&opened](const QUrl& link) { opened << link; });
  window_.FollowLink(QUrl(QStringLiteral("https://example.com/a")));
  window_.FollowLink(QUrl(QStringLiteral("HTTP://example.com/b")));
  window_.FollowLink(QUrl(QStringLiteral("file:///etc/passwd")));
  window_.FollowLink(QUrl(QStringLiteral("other.help#guide")));
  window_.FollowLink(QUrl(QStringLiteral("#no-such-heading")));
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")),
                                 QUrl(QStringLiteral("HTTP://example.com/b"))}));
  EXPECT_FALSE(window_.CanGoBack());
}

// Search ignores case by default, so APPLE is the third match. FindNext wraps from the third match
// back to the first, FindPrevious wraps from the first to the third, and all three matches stay
// highlighted.
TEST_F(HelpWindowTest, FindNextAndPreviousWalkTheMatchesRoundTheEnds) {
  ShowPage("# Fruit\n\nAn apple a day.\n\nNo apple, no pie.\n\nThe last APPLE.\n");
  FindBar* finder = window_.Finder();
  finder->Field()->setText(QStringLiteral("apple"));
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

  EXPECT_TRUE(finder->FindNext());
  EXPECT_EQ(SelectionStart(), first);
  EXPECT_TRUE(finder->FindPrevious());
  EXPECT_EQ(SelectionStart(), third);
  EXPECT_TRUE(finder->FindPrevious());
  EXPECT_EQ(SelectionStart(), second);
  EXPECT_EQ(window_.Page()->extraSelections().size(), 3);
}

TEST_F(HelpWindowTest, FindSaysNotFoundAndHonoursMatchCase) {
  ShowPage("# Fruit\n\nAn apple a day.\n\nThe last APPLE.\n");
  FindBar* finder = window_.Finder();
  finder->Field()->setText(QStringLiteral("pear"));
  EXPECT_TRUE(finder->NotFound());
  EXPECT_EQ(finder->StatusText(), QStringLiteral("Not found"));
  // FindNext returns false when nothing matches, and the highlights and the selection are cleared.
  EXPECT_FALSE(finder->FindNext());
  EXPECT_TRUE(window_.Page()->extraSelections().isEmpty());
  EXPECT_TRUE(SelectedText().isEmpty());

  // The field a screen reader is in carries the result as its description, so it is spoken.
  EXPECT_EQ(finder->Field()->accessibleDescription(), QStringLiteral("Not found"));

  finder->Field()->setText(QStringLiteral("APPLE"));
  EXPECT_EQ(finder->StatusText(), QStringLiteral("1 of 2"));
  EXPECT_EQ(finder->Field()->accessibleDescription(), QStringLiteral("1 of 2"));
  // Ticking the box reruns the search at once: of the two matches only the upper-case one is left.
  finder->findChild<QCheckBox*>()->setChecked(true);
  EXPECT_EQ(finder->StatusText(), QStringLiteral("1 of 1"));
  EXPECT_EQ(SelectedText(), QStringLiteral("APPLE"));
}

// ---- Screen readers and the keyboard, in English and German ----

struct ShippedHelpCase {
  const char* name;
  const char* file;
  const char* contents;  // the contents pane's name in that language
};
const ShippedHelpCase kShippedHelp[] = {
    {"English", "help/Sumvane_2057.help", "Contents"},
    {"German", "help/Sumvane_1031.help", "Inhalt"},
};

// Reuses HelpWindowTest's window and helpers, with the shipped file and its contents name chosen
// by the parameter.
class HelpAccessibilityTest : public HelpWindowTest,
                              public testing::WithParamInterface<ShippedHelpCase> {
 protected:
  void ShowShipped() { window_.ShowFile(QString::fromStdString(SourcePath(GetParam().file))); }
};

// What a screen reader walks: every element a user can reach has a name.
void CheckReachableNamed(QAccessibleInterface* node, const QString& path) {
  // Invalid nodes end the walk for their branch, because their state and children must not be
  // read.
  if (node == nullptr || !node->isValid())
    return;
  const QAccessible::State state = node->state();
  // Each step adds the role in hex and the name, so a failure prints the whole path from the
  // window down to the nameless node.
  const QString here = path + QStringLiteral("/") +
                       QString::number(static_cast<int>(node->role()), 16) + QStringLiteral(":") +
                       node->text(QAccessible::Name);
  // Only nodes that can take focus and are not invisible must have a name; purely decorative nodes
  // may stay unnamed.
  if (state.focusable && !state.invisible) {
    EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << here.toStdString();
  }
  // Rows of a tree or table are data; their own test looks at them.
  if (node->tableInterface() != nullptr)
    return;
  for (int index = 0; index < node->childCount(); ++index)
    CheckReachableNamed(node->child(index), here);
}

// The page is a read-only document with a caret: the screen reader gets its text line by line,
// and the keyboard moves the caret a line at a time.
TEST_P(HelpAccessibilityTest, PageIsADocumentReadLineByLine) {
  ShowShipped();
  QTextBrowser* page = window_.Page();
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(page);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->state().readOnly);
  EXPECT_EQ(node->text(QAccessible::Name), window_.Title());
  QAccessibleTextInterface* text = node->textInterface();
  ASSERT_NE(text, nullptr);
  // More than 1000 characters shows that a real help file was loaded, not a message page.
  const QString all = text->text(0, text->characterCount());
  ASSERT_GT(all.size(), 1000);
  // A section heading is a line of its own.
  const QString heading = window_.Contents().at(1).text;
  const int at = static_cast<int>(all.indexOf(heading));
  ASSERT_GE(at, 0) << heading.toStdString();
  int start = -1;
  int end = -1;
  // Asking at one character past the heading's start must return the heading alone, with its line
  // starting exactly where the heading starts.
  EXPECT_EQ(text->textAtOffset(at + 1, QAccessible::LineBoundary, &start, &end).trimmed(), heading);
  EXPECT_EQ(start, at);

  page->setFocus(Qt::OtherFocusReason);
  QTextCursor top = page->textCursor();
  top.movePosition(QTextCursor::Start);
  page->setTextCursor(top);
  // Works out where the first line ends while the caret is at the start of the document.
  const int firstLineEnd = [&] {
    int lineStart = -1;
    int lineEnd = -1;
    text->textAtOffset(0, QAccessible::LineBoundary, &lineStart, &lineEnd);
    return lineEnd;
  }();
  QTest::keyClick(page, Qt::Key_Down);
  // One Down key must move the caret at least to the end of the first line, with one character of
  // slack, and in any case off position 0.
  EXPECT_GE(text->cursorPosition(), firstLineEnd - 1);
  EXPECT_GT(text->cursorPosition(), 0);
}

// Each tree item's expanded state, as a screen reader sees it, must match whether the item has
// children and is open. Because at least one entry must be closed or childless, leaves cannot be
// reported as expanded.
TEST_P(HelpAccessibilityTest, ContentsAreNamedAndOnlyOpenSectionsSayExpanded) {
  ShowShipped();
  QTreeWidget* tree = window_.ContentsTree();
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(tree);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(GetParam().contents));
  int entries = 0;
  int expanded = 0;
  for (int index = 0; index < node->childCount(); ++index) {
    QAccessibleInterface* cell = node->child(index);
    if (cell == nullptr || cell->role() != QAccessible::TreeItem)
      continue;
    const QList<QTreeWidgetItem*> items =
        tree->findItems(cell->text(QAccessible::Name), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty()) << cell->text(QAccessible::Name).toStdString();
    const bool opens = items.front()->childCount() > 0 && items.front()->isExpanded();
    EXPECT_EQ(static_cast<bool>(cell->state().expanded), opens)
        << cell->text(QAccessible::Name).toStdString();
    ++entries;
    expanded += opens ? 1 : 0;
  }
  EXPECT_GT(entries, expanded);
}

// Tab and Shift+Tab reach every toolbar button, and everything a screen reader can reach in the
// window has a name.
TEST_P(HelpAccessibilityTest, EveryToolbarControlIsReachedWithTabAndNamed) {
  ShowShipped();
  window_.Finder()->Open();
  QWidget* start = QApplication::focusWidget();
  ASSERT_NE(start, nullptr);
  QSet<QWidget*> reached;
  // The 500 presses are an upper bound, so the loop also ends if focus never comes back to where
  // it started.
  for (int step = 0; step < 500; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.insert(QApplication::focusWidget());
    if (QApplication::focusWidget() == start)
      break;
  }
  auto* toolbar = window_.findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  for (QAction* action : toolbar->actions()) {
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
    // Hidden or disabled buttons are left out, since Tab never stops at them.
    if (button == nullptr || !button->isVisible() || !button->isEnabled())
      continue;
    EXPECT_TRUE(reached.contains(button)) << action->text().toStdString();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
  }
  // Walks the whole window, find bar included because it is open, for nameless reachable controls.
  CheckReachableNamed(QAccessible::queryAccessibleInterface(&window_), QString());
  window_.Finder()->Close();
}

// Names each instance after the language, so a run shows cases such as
// Languages/HelpAccessibilityTest.PageIsADocumentReadLineByLine/English.
INSTANTIATE_TEST_SUITE_P(Languages, HelpAccessibilityTest, testing::ValuesIn(kShippedHelp),
                         [](const testing::TestParamInfo<ShippedHelpCase>& info) {
                           return std::string(info.param.name);
                         });

// With three matches, Return and F3 step forward, while Shift+Return and Shift+F3 step back.
// Escape closes the bar, clears the highlights and gives focus back to the page.
TEST_F(HelpWindowTest, FindKeysOpenSearchAndCloseTheBar) {
  ShowPage("# Fruit\n\nOne apple.\n\nTwo apple.\n\nThree apple.\n");
  FindBar* finder = window_.Finder();
  window_.Page()->setFocus();
  // Ctrl+F must open the bar and move focus into the field, so the next key clicks type into it.
  QTest::keyClick(window_.Page(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(finder->isVisible());
  ASSERT_TRUE(finder->Field()->hasFocus());
  QTest::keyClicks(finder->Field(), QStringLiteral("apple"));
  const int first = SelectionStart();
  QTest::keyClick(finder->Field(), Qt::Key_Return);
  const int second = SelectionStart();
  EXPECT_GT(second, first);
  QTest::keyClick(finder->Field(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(SelectionStart(), first);
  QTest::keyClick(finder->Field(), Qt::Key_F3);
  EXPECT_EQ(SelectionStart(), second);
  QTest::keyClick(finder->Field(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(SelectionStart(), first);

  QTest::keyClick(finder->Field(), Qt::Key_Escape);
  EXPECT_FALSE(finder->isVisible());
  EXPECT_TRUE(window_.Page()->extraSelections().isEmpty());
  EXPECT_TRUE(window_.Page()->hasFocus());

  // F3 on the page goes on with the last search.
  QTest::keyClick(window_.Page(), Qt::Key_F3);
  // F3 on the page must reopen the bar and go on from the last match, here from first to second.
  EXPECT_TRUE(finder->isVisible());
  EXPECT_EQ(SelectionStart(), second);
}

TEST_F(HelpWindowTest, ZoomChangesTheFontSizeWithinLimits) {
  ShowEnglishHelp();
  const double normal = window_.Page()->font().pointSizeF();
  window_.ZoomIn();
  EXPECT_GT(window_.Page()->font().pointSizeF(), normal);
  EXPECT_GT(window_.ZoomPercent(), 100);
  window_.ResetZoom();
  EXPECT_DOUBLE_EQ(window_.Page()->font().pointSizeF(), normal);
  window_.ZoomOut();
  EXPECT_LT(window_.Page()->font().pointSizeF(), normal);

  // Thirty steps are more than enough to reach either limit. The zoom stops at 50 and at 300
  // percent, and the font size never drops to zero.
  for (int step = 0; step < 30; ++step)
    window_.ZoomOut();
  EXPECT_EQ(window_.ZoomPercent(), 50);
  EXPECT_GT(window_.Page()->font().pointSizeF(), 0);
  for (int step = 0; step < 30; ++step)
    window_.ZoomIn();
  EXPECT_EQ(window_.ZoomPercent(), 300);
}

TEST_F(HelpWindowTest, ZoomKeysWork) {
  ShowEnglishHelp();
  window_.Page()->setFocus();
  // Ctrl+= and Ctrl++ both zoom in, and Ctrl+- zooms out. The steps run 100 to 110 to 125, back to
  // 110, and Ctrl+0 returns to 100.
  QTest::keyClick(window_.Page(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window_.ZoomPercent(), 110);
  QTest::keyClick(window_.Page(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window_.ZoomPercent(), 125);
  QTest::keyClick(window_.Page(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window_.ZoomPercent(), 110);
  QTest::keyClick(window_.Page(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window_.ZoomPercent(), 100);
}

TEST_F(HelpWindowTest, ZoomScalesCodeAndKeepsTheReadingPlace) {
  ShowEnglishHelp();
  window_.JumpToContentsEntry(ContentsIndex(QStringLiteral("The result format")));
  const QTextDocument* document = window_.Page()->document();
  QTextBlock code = document->begin();
  // Finds the first line of the result-format example by its path prefix.
  while (code.isValid() && !code.text().startsWith(QStringLiteral("/home/anna/Documents/locked"))) {
    code = code.next();
  }
  ASSERT_TRUE(code.isValid());
  const double codeLineHeight = code.layout()->lineAt(0).height();
  window_.ZoomIn();
  window_.ZoomIn();
  window_.ZoomIn();
  // Three zoom steps must grow the code line by more than 1.3 times, so code text scales along
  // with the body. The heading must stay at the top, keeping the reading place.
  EXPECT_GT(code.layout()->lineAt(0).height(), codeLineHeight * 1.3);
  EXPECT_EQ(TopBlockText(), QStringLiteral("The result format"));
}

// The result-format example must show one line per file, so its lines may not wrap; what the
// window cannot show scrolls sideways.
TEST_F(HelpWindowTest, CodeLinesAreLaidOutWholeAndCanBeScrolledTo) {
  ShowEnglishHelp();
  // Lets pending layout finish before line counts and widths are measured.
  QApplication::processEvents();
  QTextDocument* document = window_.Page()->document();
  int exampleLines = 0;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (!block.text().startsWith(QStringLiteral("/home/anna/Documents/")))
      continue;
    SCOPED_TRACE(block.text().toStdString());
    ++exampleLines;
    const QRectF box = document->documentLayout()->blockBoundingRect(block);
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_EQ(block.layout()->lineCount(), 1);
    // The end of the line lies within the page, which the horizontal scroll bar can reach.
    const double lineEnd = box.left() + block.layout()->lineAt(0).naturalTextWidth();
    const QScrollBar* bar = window_.Page()->horizontalScrollBar();
    EXPECT_LE(lineEnd, window_.Page()->viewport()->width() + bar->maximum());
  }
  EXPECT_EQ(exampleLines, 3);
}

// With room enough the reading column widens to hold the longest code line, so nothing needs
// scrolling; Japanese folder names in the example are drawn with a fallback font of other widths.
TEST_F(HelpWindowTest, WideWindowShowsWholeCodeLinesWithoutScrolling) {
  window_.resize(1500, 800);
  for (const QString& name :
       {QStringLiteral("Sumvane_2057.help"), QStringLiteral("Sumvane_1041.help")}) {
    SCOPED_TRACE(name.toStdString());
    window_.ShowFile(QString::fromStdString(SourcePath("help/")) + name);
    QApplication::processEvents();
    // A maximum of 0 means there is no horizontal scrolling at all at this window width.
    EXPECT_EQ(window_.Page()->horizontalScrollBar()->maximum(), 0);
    QTextDocument* document = window_.Page()->document();
    int exampleLines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      if (!block.text().startsWith(QStringLiteral("/home/")))
        continue;
      ++exampleLines;
      const QRectF box = document->documentLayout()->blockBoundingRect(block);
      ASSERT_EQ(block.layout()->lineCount(), 1);
      EXPECT_LE(box.left() + block.layout()->lineAt(0).naturalTextWidth(),
                window_.Page()->viewport()->width());
    }
    EXPECT_GE(exampleLines, 3);
  }
}

// Uses its own window rather than the fixture, so its first show is not affected by SetUp. The
// icon must yield a real pixmap at 32 by 32, not just be set.
TEST(HelpWindowPlacement, FirstShowIsCentredWithTheLogoAsIcon) {
  HelpWindow window;
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect area = window.screen()->availableGeometry();
  // The frame's centre may lie at most 2 pixels from the centre of the available screen area,
  // measured as the sum of the x and y distances.
  EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 2)
      << window.frameGeometry().x() << "," << window.frameGeometry().y();
  // Where the reader puts the window afterwards is left alone.
  window.hide();
  // After the first show, a position set by the reader must survive hiding and showing again.
  window.move(area.topLeft() + QPoint(5, 7));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.pos(), area.topLeft() + QPoint(5, 7));
}

TEST_F(HelpWindowTest, CtrlQClosesTheWindow) {
  ShowEnglishHelp();
  // Ctrl+Q goes to the page, and afterwards the window must no longer be visible.
  QTest::keyClick(window_.Page(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window_.isVisible());
}

}  // namespace
}  // namespace pagelight
