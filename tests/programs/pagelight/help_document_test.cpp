/*
 * Checks the help-file pipeline one step at a time: picking the file argument from the command
 * line, reading a file into a HelpFile with a status and reason, loading Markdown or a status
 * message into a QTextDocument, and finding headings, anchors and the title in that document. Most
 * tests run a table of cases through one function, with SCOPED_TRACE naming the input so a failing
 * case can be told apart. Files are written to disk through a Scratch object, whose Write returns
 * the path it wrote and whose Path only builds one.
 */
#include "pagelight/help_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "tests/programs/pagelight/test_files.h"
#include "tests/support/file_permissions.h"

namespace pagelight {
namespace {

using pagelight_test::Scratch;

// Only the argument after the program name counts: none gives an empty string, and of two the
// first wins. A path wrapped in double quotes is unwrapped, a lone quote character is kept as it
// is, and a path with quotes inside its name comes back unchanged.
TEST(HelpFileArgument, TakesTheFirstArgumentUnwrappingQuotes) {
  Scratch scratch;
  // An empty result would mean the write failed, and the last case below would then test nothing.
  const QString quotedNameOnDisk = scratch.Write(QStringLiteral("\"odd\".help"), "# Odd\n");
  ASSERT_FALSE(quotedNameOnDisk.isEmpty());
  struct Case {
    QStringList arguments;
    QString expected;
  };
  const Case cases[] = {
      {{QStringLiteral("pagelight")}, QString()},
      {{QStringLiteral("pagelight"), QStringLiteral("/opt/s/Sumvane_2057.help")},
       QStringLiteral("/opt/s/Sumvane_2057.help")},
      {{QStringLiteral("pagelight"), QStringLiteral("a.help"), QStringLiteral("b.help")},
       QStringLiteral("a.help")},
      {{QStringLiteral("pagelight"), QStringLiteral("\"/opt/my help/Sumvane_1031.help\"")},
       QStringLiteral("/opt/my help/Sumvane_1031.help")},
      {{QStringLiteral("pagelight"), QStringLiteral("\"")}, QStringLiteral("\"")},
      {{QStringLiteral("pagelight"), quotedNameOnDisk}, quotedNameOnDisk},
  };
  for (const Case& test : cases) {
    // Joining with spaces makes a failure print the whole command line of the case.
    SCOPED_TRACE(test.arguments.join(u' ').toStdString());
    EXPECT_EQ(HelpFileArgument(test.arguments), test.expected);
  }
}

// Each case expects exactly one LoadStatus, so the reader must tell these failures apart rather
// than report one generic error.
TEST(ReadHelpFile, SaysWhyAFileCannotBeShown) {
  Scratch scratch;
  const QString big = scratch.Write(QStringLiteral("big.help"), "# Big\n");
  // One byte past kMaxHelpFileBytes is the smallest size that must be refused as kTooLarge.
  ASSERT_TRUE(QFile::resize(big, kMaxHelpFileBytes + 1));  // sparse, costs no disk
  struct Case {
    QString path;
    LoadStatus expected;
  };
  // A file holding only spaces, tabs and line ends must count as kEmpty, just like a zero-byte
  // file. Path(QString()) names the scratch location itself, which must come back as kNotAFile
  // rather than kMissing.
  const Case cases[] = {
      {QString(), LoadStatus::kNoFileNamed},
      {scratch.Path(QStringLiteral("absent.help")), LoadStatus::kMissing},
      {scratch.Path(QString()), LoadStatus::kNotAFile},
      {QStringLiteral("/dev/zero"), LoadStatus::kNotAFile},  // would never end
      {big, LoadStatus::kTooLarge},
      {scratch.Write(QStringLiteral("empty.help"), ""), LoadStatus::kEmpty},
      {scratch.Write(QStringLiteral("blank.help"), " \n\r\n\t\n"), LoadStatus::kEmpty},
      {scratch.Write(QStringLiteral("ok.help"), "# Help\n"), LoadStatus::kLoaded},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path.toStdString());
    const HelpFile file = ReadHelpFile(test.path);
    EXPECT_EQ(file.status, test.expected);
    // The path is echoed back unchanged in every case, failures included, so a message can name
    // the file the reader asked for.
    EXPECT_EQ(file.path, test.path);
  }
}

TEST(ReadHelpFile, ReadErrorIsReportedWithTheSystemsReason) {
  // Reading the start of one's own memory image fails with an I/O error, also for root.
  const HelpFile file = ReadHelpFile(QStringLiteral("/proc/self/mem"));
  // The status alone is not enough: a non-empty reason is required as well, so the page can quote
  // the system's error text.
  EXPECT_EQ(file.status, LoadStatus::kUnreadable);
  EXPECT_FALSE(file.reason.isEmpty());
}

TEST(ReadHelpFile, FileWithoutReadPermissionIsUnreadable) {
  Scratch scratch;
  const QString path = scratch.Write(QStringLiteral("locked.help"), "# Locked\n");
  // Leaves only the owner's write bit set, so the file exists but cannot be opened for reading.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
  // The test stops unless applied() holds, because the check says nothing otherwise.
  const FilePermissionsApply permissions;
  ASSERT_TRUE(permissions.applied());
  const HelpFile file = ReadHelpFile(path);
  EXPECT_EQ(file.status, LoadStatus::kUnreadable);
  EXPECT_FALSE(file.reason.isEmpty());
}

// The UTF-8 byte order mark sits right before the heading's hash sign and the lines end in CR LF;
// neither may stop the first line from becoming the level-1 heading.
TEST(ReadHelpFile, ByteOrderMarkDoesNotHideTheTitle) {
  Scratch scratch;
  const QString path =
      scratch.Write(QStringLiteral("bom.help"), "\xEF\xBB\xBF# Hilfe\r\n\r\n## Teil\r\n");
  const HelpFile file = ReadHelpFile(path);
  ASSERT_EQ(file.status, LoadStatus::kLoaded);
  QTextDocument document;
  LoadMarkdown(&document, file.markdown);
  const std::vector<Heading> headings = FindHeadings(document);
  EXPECT_EQ(DocumentTitle(headings), QStringLiteral("Hilfe"));
  // Two headings must be found: the title and the level-2 section after the blank line.
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[1].text, QStringLiteral("Teil"));
}

TEST(ReadHelpFile, InvalidUtf8IsShownWithReplacementCharacters) {
  Scratch scratch;
  // The literal is split because a hex escape takes in every hex digit that follows it, and e is a
  // hex digit; written as one literal, the last escape would swallow the e.
  const QString path = scratch.Write(QStringLiteral("latin1.help"),
                                     "# Gr\xFC\xDF"
                                     "e\n");
  const HelpFile file = ReadHelpFile(path);
  ASSERT_EQ(file.status, LoadStatus::kLoaded);
  // Each of the two bytes that are not valid UTF-8 becomes one U+FFFD, and the text around them is
  // kept.
  EXPECT_EQ(file.markdown, QStringLiteral("# Gr\uFFFD\uFFFDe\n"));
}

TEST(LoadMarkdown, RawHtmlIsShownAsText) {
  QTextDocument document;
  LoadMarkdown(&document, QStringLiteral("# T\n\n<b>bold</b> and <a href=\"x\">link</a>\n"));
  // The tags must reach the plain text as they were written, so the Markdown loader does not
  // interpret raw HTML.
  EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("<b>bold</b>")));
}

TEST(LoadMessage, NamesTheFileLiterally) {
  // The path mixes HTML tags, an ampersand and Markdown link syntax; it must still appear
  // literally in the message, not as markup.
  const QString path = QStringLiteral("/tmp/<b>x</b> & [y](#z).help");
  const struct {
    LoadStatus status;
    QString title;
  } cases[] = {
      {LoadStatus::kMissing, QStringLiteral("Help file not found")},
      {LoadStatus::kNotAFile, QStringLiteral("Cannot show the help file")},
      {LoadStatus::kUnreadable, QStringLiteral("Cannot read the help file")},
      {LoadStatus::kTooLarge, QStringLiteral("Cannot show the help file")},
      {LoadStatus::kEmpty, QStringLiteral("Empty help file")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title.toStdString());
    QTextDocument document;
    // The third member is left empty here; only the status, the path and the reason feed the
    // message.
    LoadMessage(&document, HelpFile{test.status, path, {}, QStringLiteral("Input/output error")});
    EXPECT_EQ(DocumentTitle(FindHeadings(document)), test.title);
    EXPECT_TRUE(document.toPlainText().contains(path));
  }
  // Only the kUnreadable message is required to quote the reason text.
  QTextDocument unreadable;
  LoadMessage(&unreadable,
              HelpFile{LoadStatus::kUnreadable, path, {}, QStringLiteral("Input/output error")});
  EXPECT_TRUE(unreadable.toPlainText().contains(QStringLiteral("Input/output error")));
}

// A default-constructed HelpFile stands for "no file named" and yields the usage page, titled with
// the program name and showing the command form.
TEST(LoadMessage, UsageNamesTheCommand) {
  QTextDocument document;
  LoadMessage(&document, HelpFile{});
  EXPECT_EQ(DocumentTitle(FindHeadings(document)), QStringLiteral("Pagelight"));
  EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("pagelight <help file>")));
}

// Anchors are lowercased, each inner space becomes a hyphen, outer spaces are trimmed, punctuation
// is dropped, and letters and digits of any script are kept, as are underscores and hyphens.
// "Saving & copying" drops the ampersand but keeps both spaces as hyphens, giving
// "saving--copying". "What's new? (v2.1)" loses the apostrophe, question mark, brackets and dot,
// giving "whats-new-v21". The full-width brackets in the last case are dropped the same way.
TEST(HeadingAnchor, KeepsLettersAndDigitsOfAnyScript) {
  const struct {
    const char16_t* text;
    const char16_t* anchor;
  } cases[] = {
      {u"Adding files", u"adding-files"},
      {u"Prüfsummen berechnen", u"prüfsummen-berechnen"},
      {u"Sumvane でできること", u"sumvane-でできること"},
      {u"Что делает Sumvane", u"что-делает-sumvane"},
      {u"What's new? (v2.1)", u"whats-new-v21"},
      {u"Saving & copying", u"saving--copying"},
      {u"  snake_case and-dash  ", u"snake_case-and-dash"},
      {u"結果の保存とコピー（CSV）", u"結果の保存とコピーcsv"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(HeadingAnchor(QString::fromUtf16(test.text)), QString::fromUtf16(test.anchor));
  }
}

TEST(FindHeadings, ListsLevelsPositionsAndUniqueAnchors) {
  QTextDocument document;
  // The second "## Part" repeats a heading's text, and the "## not a heading" line sits inside a
  // code fence, so it must not count.
  LoadMarkdown(&document, QStringLiteral("# Title\n\nIntro.\n\n## Part\n\nText.\n\n### Detail\n\n"
                                         "## Part\n\n```\n## not a heading\n```\n"));
  const std::vector<Heading> headings = FindHeadings(document);
  // Four headings: the fenced line is left out, while the repeated Part gets its own entry.
  ASSERT_EQ(headings.size(), 4u);
  const int levels[] = {1, 2, 3, 2};
  const char16_t* anchors[] = {u"title", u"part", u"detail", u"part-1"};
  for (std::size_t index = 0; index < headings.size(); ++index) {
    EXPECT_EQ(headings[index].level, levels[index]);
    EXPECT_EQ(headings[index].anchor, QString::fromUtf16(anchors[index]));
    // Each position must fall inside the block whose text is the heading, so a jump to that
    // position shows the heading.
    EXPECT_EQ(document.findBlock(headings[index].position).text(), headings[index].text);
  }
  EXPECT_EQ(DocumentTitle(headings), QStringLiteral("Title"));
}

// A level-2 heading does not stand in for the missing level-1 heading, so the title stays empty.
TEST(FindHeadings, DocumentWithoutTitleHasEmptyTitle) {
  QTextDocument document;
  LoadMarkdown(&document, QStringLiteral("Just text.\n\n## Part\n"));
  EXPECT_EQ(DocumentTitle(FindHeadings(document)), QString());
}

// The document is built from HTML, so these headings come from h1 and h2 tags rather than
// Markdown.
TEST(FindAnchor, ResolvesHeadingAnchorsTextsAndNamedAnchors) {
  QTextDocument document;
  document.setHtml(
      QStringLiteral("<h1>Title</h1><p>one</p><h2>Adding files</h2><p>two</p>"
                     "<h2>Prüfsummen berechnen</h2><p><a name=\"spot\">here</a></p>"));
  const std::vector<Heading> headings = FindHeadings(document);
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_EQ(FindAnchor(document, headings, QStringLiteral("adding-files")), headings[1].position);
  // Heading text with different capitals also resolves to the heading's position.
  EXPECT_EQ(FindAnchor(document, headings, QStringLiteral("Adding Files")), headings[1].position);
  // The fragment is percent-decoded before it is passed in, so the lookup is expected to take
  // decoded text.
  const QString decoded =
      QUrl(QStringLiteral("#pr%C3%BCfsummen-berechnen")).fragment(QUrl::FullyDecoded);
  EXPECT_EQ(FindAnchor(document, headings, decoded), headings[2].position);
  // A named anchor inside a paragraph resolves to a position in its own block, not in the heading
  // above it.
  const std::optional<int> spot = FindAnchor(document, headings, QStringLiteral("spot"));
  ASSERT_TRUE(spot.has_value());
  EXPECT_EQ(document.findBlock(*spot).text(), QStringLiteral("here"));
  // Both an unknown name and an empty name yield nullopt rather than some fallback position.
  EXPECT_EQ(FindAnchor(document, headings, QStringLiteral("nowhere")), std::nullopt);
  EXPECT_EQ(FindAnchor(document, headings, QString()), std::nullopt);
}

}  // namespace
}  // namespace pagelight
