/*
 * Tests how the viewer picks its language and texts. HelpFileLanguageId reads the number from the
 * help file's name. TextsForLanguage maps that number to a text table and falls back to English.
 * TextsForHelpFile combines the two steps. LoadMessage writes an error page in the language of the
 * file that was asked for. One test walks every translated table through a field list to catch
 * texts that are empty, badly encoded or missing their placeholders.
 */
#include "pagelight/viewer_texts.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include "pagelight/help_document.h"

namespace pagelight {
namespace {

TEST(HelpFileLanguageId, ReadsTheNumberAtTheEndOfTheName) {
  // Only the file name counts, so "_1041" in a folder name is ignored. A name with no digits, with
  // letters, or with a sign before the digits gives 0, and so does an empty path.
  const struct {
    QString path;
    int expected;
  } cases[] = {
      {QStringLiteral("/opt/sumvane/Sumvane_1031.help"), 1031},
      {QStringLiteral("Sumvane_3082.help"), 3082},
      {QStringLiteral("/my_docs_1041/my_help_1049.help"), 1049},
      {QStringLiteral("/dir_1031/page.help"), 0},
      {QStringLiteral("Sumvane_.help"), 0},
      {QStringLiteral("Sumvane_de.help"), 0},
      {QStringLiteral("Sumvane_-1031.help"), 0},
      {QString(), 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path.toStdString());
    EXPECT_EQ(HelpFileLanguageId(test.path), test.expected);
  }
}

TEST(TextsForLanguage, UnknownLanguagesGetEnglish) {
  // None of these ids has a table, so each one must get the English text.
  for (const int id : {0, 1, 1032, 99999}) {
    EXPECT_STREQ(TextsForLanguage(id).back, "Back") << id;
  }
  // The number in the file name leads to the French table, so TextsForHelpFile goes through the
  // file's language id.
  EXPECT_STREQ(TextsForHelpFile(QStringLiteral("/x/Sumvane_1036.help")).back, "Précédent");
}

// A text lost in translation, or a placeholder dropped from one, would show an empty control or
// a message without the file's name.
TEST(TextsForLanguage, EveryLanguageHasEveryTextWithItsPlaceholders) {
  const struct {
    // A pointer to member lets one loop check every field of every table. The name only labels
    // failures.
    const char* ViewerTexts::*text;
    const char* name;
    QStringList placeholders;
  } fields[] = {
      {&ViewerTexts::back, "back", {}},
      {&ViewerTexts::forward, "forward", {}},
      {&ViewerTexts::contents, "contents", {}},
      {&ViewerTexts::contents_tip, "contents_tip", {}},
      {&ViewerTexts::find, "find", {}},
      {&ViewerTexts::find_next, "find_next", {}},
      {&ViewerTexts::find_previous, "find_previous", {}},
      {&ViewerTexts::close_find_bar, "close_find_bar", {}},
      {&ViewerTexts::zoom_out, "zoom_out", {}},
      {&ViewerTexts::actual_size, "actual_size", {}},
      {&ViewerTexts::zoom_in, "zoom_in", {}},
      {&ViewerTexts::quit, "quit", {}},
      {&ViewerTexts::find_placeholder, "find_placeholder", {}},
      {&ViewerTexts::previous_match, "previous_match", {}},
      {&ViewerTexts::next_match, "next_match", {}},
      {&ViewerTexts::close, "close", {}},
      {&ViewerTexts::match_case, "match_case", {}},
      {&ViewerTexts::not_found, "not_found", {}},
      {&ViewerTexts::match_count, "match_count", {"%1", "%2"}},
      {&ViewerTexts::missing_title, "missing_title", {}},
      {&ViewerTexts::missing_body, "missing_body", {"<code>%1</code>"}},
      {&ViewerTexts::not_a_file_title, "not_a_file_title", {}},
      {&ViewerTexts::not_a_file_body, "not_a_file_body", {"<code>%1</code>"}},
      {&ViewerTexts::unreadable_title, "unreadable_title", {}},
      {&ViewerTexts::unreadable_body, "unreadable_body", {"<code>%1</code>", "%2"}},
      {&ViewerTexts::too_large_title, "too_large_title", {}},
      {&ViewerTexts::too_large_body, "too_large_body", {"<code>%1</code>"}},
      {&ViewerTexts::empty_title, "empty_title", {}},
      {&ViewerTexts::empty_body, "empty_body", {"<code>%1</code>"}},
      {&ViewerTexts::clear_find_field, "clear_find_field", {}},
  };
  for (const int id : TranslatedLanguageIds()) {
    const ViewerTexts& texts = TextsForLanguage(id);
    for (const auto& field : fields) {
      SCOPED_TRACE(testing::Message() << id << " " << field.name);
      // ASSERT ends the whole test at the first null entry instead of going on to read it.
      ASSERT_NE(texts.*field.text, nullptr);
      const QString text = QString::fromUtf8(texts.*field.text);
      EXPECT_FALSE(text.trimmed().isEmpty());
      // QString::fromUtf8 puts U+FFFD in place of bytes that are not valid UTF-8, so this catches
      // a table saved in the wrong encoding.
      EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
      // Placeholders are matched as substrings, so "<code>%1</code>" also requires the markup
      // around the file's name.
      for (const QString& placeholder : field.placeholders)
        EXPECT_TRUE(text.contains(placeholder)) << placeholder.toStdString();
    }
  }
}

TEST(LoadMessage, SpeaksTheLanguageOfTheFileAskedFor) {
  const struct {
    QString path;
    QString title;
  } cases[] = {
      {QStringLiteral("/opt/s/Sumvane_1031.help"), QStringLiteral("Hilfedatei nicht gefunden")},
      {QStringLiteral("/opt/s/Sumvane_1041.help"),
       QStringLiteral("ヘルプファイルが見つかりません")},
      {QStringLiteral("/opt/s/notes.help"), QStringLiteral("Help file not found")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path.toStdString());
    QTextDocument document;
    // Only the status and the path are given. The title is read back through the headings, so the
    // message's first heading must carry the translated title. "notes.help" has no number and so
    // gets English.
    LoadMessage(&document, HelpFile{LoadStatus::kMissing, test.path, {}, {}});
    EXPECT_EQ(DocumentTitle(FindHeadings(document)), test.title);
    EXPECT_TRUE(document.toPlainText().contains(test.path));
  }
}

}  // namespace
}  // namespace pagelight
