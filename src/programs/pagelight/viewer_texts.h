// The viewer's own words (toolbar, find bar, message pages) in the languages the help comes in.
//
// The language is that of the help file: its name ends in the language id ("Sumvane_1031.help" is
// German), so a page and the controls around it always speak the same language. The viewer reads
// no language pack of its own, so the texts live here.
#pragma once

#include <QString>

#include <vector>

namespace pagelight {

// UTF-8 texts. "%1" and "%2" are filled in where a text says so.
struct ViewerTexts {
  const char* back;
  const char* forward;
  const char* contents;
  const char* contents_tip;
  const char* find;
  const char* find_next;
  const char* find_previous;
  const char* close_find_bar;
  const char* zoom_out;
  const char* actual_size;
  const char* zoom_in;
  const char* quit;
  const char* find_placeholder;
  const char* previous_match;
  const char* next_match;
  const char* close;
  const char* match_case;
  const char* not_found;
  const char* match_count;  // %1 is the current match, %2 the number of matches
  // The message pages shown instead of a help file: a title and an HTML body in which %1 is the
  // file's name and, for an unreadable file, %2 the system's reason.
  const char* missing_title;
  const char* missing_body;
  const char* not_a_file_title;
  const char* not_a_file_body;
  const char* unreadable_title;
  const char* unreadable_body;
  const char* too_large_title;
  const char* too_large_body;
  const char* empty_title;
  const char* empty_body;
  // What screen readers call the find field's button that empties it.
  const char* clear_find_field;
};

// The language id at the end of a help file's name ("…/Sumvane_1041.help" gives 1041), or 0.
int HelpFileLanguageId(const QString& path);

// The texts for a language id; English for an id the viewer has no texts for.
const ViewerTexts& TextsForLanguage(int languageId);

// The texts in the language of the named help file.
const ViewerTexts& TextsForHelpFile(const QString& path);

// Every language id the viewer has its own texts for.
std::vector<int> TranslatedLanguageIds();

}  // namespace pagelight
