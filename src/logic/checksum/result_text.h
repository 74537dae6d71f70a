// The exported results: what "Save" writes and "Copy to clipboard" puts on the clipboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ResultRow {
  std::u16string path;      // as the list shows it
  std::u16string checksum;  // empty when not computed or failed
  std::string nativePath;   // the name's bytes as the file system holds them; empty: unknown
};

// How a path is written into the result text.
enum class ResultPathForm {
  Unicode,      // the shown text in UTF-8: what the clipboard carries
  NativeBytes,  // the name's own bytes, so a saved line names a file that exists
};

// One line per row, in order: the path, ",", the checksum, CR LF after every line including the
// last. No byte-order mark; nothing is quoted. A line splits at its last comma, since a checksum
// never holds one. Characters that end or break a line in some reader (C0 and C1 controls,
// U+2028, U+2029) become U+FFFD, so a crafted file name can never add a line of its own.
// No rows: the empty text.
std::string BuildResultText(const std::vector<ResultRow>& rows,
                            ResultPathForm form = ResultPathForm::Unicode);

// `bytes` with every C0 control byte (CR and LF included), every UTF-8 encoded C1 control, U+2028
// and U+2029 replaced by the UTF-8 of U+FFFD. Other bytes, valid UTF-8 or not, stay as they are.
std::string WithLineBreaksReplaced(std::string_view bytes);
