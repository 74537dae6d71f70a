/*
 * Turns the command line into a help file path and reads that file, with checks, into a HelpFile
 * whose status says what went wrong. It then puts either the file's Markdown or a message page
 * into a text document. Once the document holds its final content, FindHeadings lists the headings
 * with unique anchors and DocumentTitle takes the first level-1 heading. FindAnchor resolves an
 * in-page link against those anchors and then against the document's own anchor names.
 */
#include "pagelight/help_document.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <array>
#include <iterator>
#include <set>

#include "pagelight/viewer_texts.h"

namespace pagelight {

namespace {

// Without a file there is no language to go by, so the usage is in English.
constexpr char kUsageTitle[] = "Pagelight";
// Shown for kNoFileNamed and kLoaded, the only statuses with no entry in kMessages.
constexpr char kUsageBody[] =
    "<p>Pagelight shows a help file. Name the file when you start it:</p>"
    "<pre>pagelight &lt;help file&gt;</pre>"
    "<p>For example: <code>pagelight Sumvane_2057.help</code></p>";

// What the window says instead of a help page, in the language of the file it was asked for.
struct MessageText {
  // Pointers to members of ViewerTexts, so this one table serves every language.
  LoadStatus status;
  const char* ViewerTexts::*title;
  const char* ViewerTexts::*body;
};

constexpr std::array kMessages = {
    MessageText{LoadStatus::kMissing, &ViewerTexts::missing_title, &ViewerTexts::missing_body},
    MessageText{LoadStatus::kNotAFile, &ViewerTexts::not_a_file_title,
                &ViewerTexts::not_a_file_body},
    MessageText{LoadStatus::kUnreadable, &ViewerTexts::unreadable_title,
                &ViewerTexts::unreadable_body},
    MessageText{LoadStatus::kTooLarge, &ViewerTexts::too_large_title, &ViewerTexts::too_large_body},
    MessageText{LoadStatus::kEmpty, &ViewerTexts::empty_title, &ViewerTexts::empty_body},
};

// Replaces "%1", "%2", ... in one pass, so that a "%2" inside the first value stays as it is.
QString FillIn(const QString& pattern, const QStringList& values) {
  // Example: the pattern "%1 failed: %2" with values {"a%2", "b"} gives "a%2 failed: b". A "%"
  // followed by 0, by a non-digit, by a digit past the number of values, or by nothing is copied
  // as it stands.
  QString result;
  for (qsizetype index = 0; index < pattern.size(); ++index) {
    const QChar next = index + 1 < pattern.size() ? pattern.at(index + 1) : QChar();
    const int value = next.digitValue() - 1;
    if (pattern.at(index) == u'%' && value >= 0 && value < values.size()) {
      result += values.at(value);
      ++index;
    } else {
      result += pattern.at(index);
    }
  }
  return result;
}

bool IsWrappedInQuotes(const QString& text) {
  return text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
}

// Letters, digits, number characters and marks of any script are kept, so headings with accents or
// in other scripts still get anchors.
bool KeepsInAnchor(char32_t codePoint) {
  switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
      return true;
    default:
      return codePoint == U'_' || codePoint == U'-';
  }
}

}  // namespace

// Only the first argument after the program is used. Testing for the quotes first means a file
// whose name really includes them still opens.
QString HelpFileArgument(const QStringList& arguments) {
  if (arguments.size() < 2)
    return {};
  const QString& name = arguments.at(1);
  if (IsWrappedInQuotes(name) && !QFileInfo::exists(name))
    return name.mid(1, name.size() - 2);
  return name;
}

// Runs the checks cheapest first and stops at the first failure, each with its own status: empty
// path, missing file, not a regular file, too large by its listed size, then open and read errors.
HelpFile ReadHelpFile(const QString& path) {
  HelpFile file;
  file.path = path;
  if (path.isEmpty()) {
    file.status = LoadStatus::kNoFileNamed;
    return file;
  }
  const QFileInfo info(path);
  if (!info.exists()) {
    file.status = LoadStatus::kMissing;
    return file;
  }
  // A pipe or a device could block or never end; only a regular file is read.
  if (!info.isFile()) {
    file.status = LoadStatus::kNotAFile;
    return file;
  }
  if (info.size() > kMaxHelpFileBytes) {
    file.status = LoadStatus::kTooLarge;
    return file;
  }
  QFile input(path);
  if (!input.open(QIODevice::ReadOnly)) {
    file.status = LoadStatus::kUnreadable;
    file.reason = input.errorString();
    return file;
  }
  // The size may have changed since it was looked at; read no more than the limit allows.
  const QByteArray bytes = input.read(kMaxHelpFileBytes + 1);
  if (input.error() != QFileDevice::NoError) {
    file.status = LoadStatus::kUnreadable;
    file.reason = input.errorString();
    return file;
  }
  // Reading one byte past the limit tells a file that grew beyond it apart from one that is
  // exactly at it.
  if (bytes.size() > kMaxHelpFileBytes) {
    file.status = LoadStatus::kTooLarge;
    return file;
  }
  // The decoder drops a byte-order mark, which would otherwise hide the title's "#".
  QStringDecoder decoder(QStringDecoder::Utf8);
  file.markdown = decoder(bytes);
  // A file holding only whitespace counts as empty.
  file.status = file.markdown.trimmed().isEmpty() ? LoadStatus::kEmpty : LoadStatus::kLoaded;
  return file;
}

void LoadMarkdown(QTextDocument* document, const QString& markdown) {
  document->setMarkdown(markdown,
                        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                        QTextDocument::MarkdownNoHTML));
}

void LoadMessage(QTextDocument* document, const HelpFile& file) {
  const char* title = kUsageTitle;
  const char* body = kUsageBody;
  // The file's name chooses the language even when the file could not be read.
  const ViewerTexts& texts = TextsForHelpFile(file.path);
  for (const MessageText& candidate : kMessages) {
    if (candidate.status == file.status) {
      // A status with no entry keeps the English usage title and body.
      title = texts.*candidate.title;
      body = texts.*candidate.body;
    }
  }
  // The path and reason are HTML-escaped because the page is set as HTML, so a file named
  // "<b>.help" shows those characters literally.
  const QString filled =
      FillIn(QString::fromUtf8(body), {file.path.toHtmlEscaped(), file.reason.toHtmlEscaped()});
  document->setHtml(QStringLiteral("<h1>%1</h1>%2").arg(QString::fromUtf8(title), filled));
}

// Example: " C++ & You" becomes "c--you". The text is trimmed and lowered, each space becomes "-",
// and "+" and "&" are dropped.
QString HeadingAnchor(const QString& headingText) {
  QString anchor;
  for (const char32_t codePoint : headingText.trimmed().toLower().toUcs4()) {
    if (QChar::isSpace(codePoint)) {
      anchor += u'-';
    } else if (KeepsInAnchor(codePoint)) {
      anchor += QString::fromUcs4(&codePoint, 1);
    }
  }
  return anchor;
}

// Makes anchors unique in document order: three headings "Intro" give "intro", "intro-1" and
// "intro-2". The suffix loop also skips any anchor an earlier heading already produced from its
// own text.
std::vector<Heading> FindHeadings(const QTextDocument& document) {
  std::vector<Heading> headings;
  std::set<QString> anchorsTaken;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level == 0)
      continue;
    Heading heading;
    heading.level = level;
    heading.text = block.text().trimmed();
    heading.position = block.position();
    const QString base = HeadingAnchor(heading.text);
    heading.anchor = base;
    for (int suffix = 1; anchorsTaken.count(heading.anchor) != 0; ++suffix) {
      heading.anchor = base + u'-' + QString::number(suffix);
    }
    anchorsTaken.insert(heading.anchor);
    headings.push_back(heading);
  }
  return headings;
}

QString DocumentTitle(const std::vector<Heading>& headings) {
  for (const Heading& heading : headings) {
    if (heading.level == 1)
      return heading.text;
  }
  return {};
}

// Checks exact heading anchors first, then the fragment turned into an anchor; an empty anchor
// never matches. Only after that are character anchor names searched, returning the position of
// the first fragment that carries the name.
std::optional<int> FindAnchor(const QTextDocument& document, const std::vector<Heading>& headings,
                              const QString& fragment) {
  const QString wanted[] = {fragment, HeadingAnchor(fragment)};
  for (const QString& anchor : wanted) {
    for (const Heading& heading : headings) {
      if (!anchor.isEmpty() && heading.anchor == anchor)
        return heading.position;
    }
  }
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
      if (piece.fragment().charFormat().anchorNames().contains(fragment)) {
        return piece.fragment().position();
      }
    }
  }
  return std::nullopt;
}

}  // namespace pagelight
