/*
 * Fills placeholders: LookupTextFilled copies LookupText's result character by character and puts
 * a value in place of each %-digit pair.
 */
#include "language/string_table.h"

#include "state/app_state.h"

std::u16string LookupText(const std::u16string& key) {
  return AppState.StringTable[key];
}

std::u16string LookupTextFilled(const std::u16string& key,
                                std::initializer_list<std::u16string_view> values) {
  const std::u16string text = LookupText(key);
  std::u16string filled;
  filled.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const char16_t next = at + 1 < text.size() ? text[at + 1] : u'\0';
    const size_t index = static_cast<size_t>(next - u'1');
    // A %3 with only two values stays as written; the ++at below skips the digit that was
    // replaced.
    if (text[at] == u'%' && next >= u'1' && next <= u'9' && index < values.size()) {
      filled += values.begin()[index];
      ++at;
    } else {
      filled += text[at];
    }
  }
  return filled;
}
