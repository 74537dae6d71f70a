/*
 * Builds the exported result text. Each row's path and checksum pass through
 * WithLineBreaksReplaced, which asks LineBreakingLength at every position how many bytes, if any,
 * to swap for U+FFFD.
 */
#include "checksum/result_text.h"

#include "os/text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of a line-breaking character at the start of `rest`, 0 when there is none.
size_t LineBreakingLength(std::string_view rest) {
  const auto byte = [&rest](size_t i) { return static_cast<unsigned char>(rest[i]); };
  // `rest` is never empty here, since the loop below calls only while i < size. Only bytes below
  // 0x20 count as C0, so 0x7F is kept.
  if (byte(0) < 0x20)
    return 1;
  // The size checks keep a sequence cut off at the end, such as a lone 0xC2, from being read past;
  // such a byte is copied as it is.
  if (rest.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F)
    return 2;  // C1 controls, NEL among them
  if (rest.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 &&
      (byte(2) == 0xA8 || byte(2) == 0xA9))
    return 3;  // line and paragraph separators
  return 0;
}

}  // namespace

std::string WithLineBreaksReplaced(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = LineBreakingLength(bytes.substr(i));
    if (length == 0) {
      text.push_back(bytes[i++]);
    } else {
      text += kReplacement;
      i += length;
    }
  }
  return text;
}

std::string BuildResultText(const std::vector<ResultRow>& rows, ResultPathForm form) {
  std::string text;
  for (const ResultRow& row : rows) {
    // With NativeBytes but no known native bytes, the row falls back to the UTF-8 of the shown
    // path.
    const bool native = form == ResultPathForm::NativeBytes && !row.nativePath.empty();
    text += WithLineBreaksReplaced(native ? row.nativePath : platform::Utf16ToUtf8(row.path));
    text += ',';
    text += WithLineBreaksReplaced(platform::Utf16ToUtf8(row.checksum));
    text += "\r\n";
  }
  return text;
}
