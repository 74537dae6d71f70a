/*
 * Parses a keyed text file's bytes into one flat list of group, comment and key entries. Callers
 * select a section, read or walk its keys, and write into it; the list goes back to disk only at
 * Close. Open, OpenFromBytes or Create comes first; on an object that is not open, reads and
 * writes give false, empty or their fallback. The selected group, cursor and group walk are
 * indices into the list, so every insertion goes through InsertEntry, which shifts them. A
 * selected group that is absent stays pending until the first write appends its header.
 */
#include "settings/keyed_text_file.h"

#include <string>

#include "os/files.h"
#include "os/text.h"

namespace keyed {

namespace {

// Decides the encoding on reading and is always written first, so whatever this code writes reads
// back as UTF-8.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kBlanks = " \t";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  text = TrimLeadingBlanks(text);
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Only A to Z shift; every byte of a multibyte UTF-8 sequence is 0x80 or above and passes
// unchanged.
unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Byte for byte on the UTF-8 form; only the ASCII letters ignore case, so "Ä" and "ä" differ.
bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(a[i])) !=
        AsciiLower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Each Latin-1 byte is its own code point, so a byte from 0x80 up becomes two UTF-8 bytes: 0xE9
// gives 0xC3 (0xC0|3) and 0xA9 (0x80|0x29).
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      out.push_back(byte);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// One line, without its line end. The structural characters are all ASCII, so the line can be
// split on the raw bytes in either encoding; `decode` turns each piece into UTF-8.
template <typename Decode>
void ParseLine(std::string_view line, const Decode& decode, std::vector<Entry>& entries) {
  const size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return;  // blanks only: as good as an empty line
  line.remove_prefix(first);
  if (line.front() == ';') {
    // Only the single blank SerializedContent writes after ';' is dropped, so a comment's own
    // leading blanks survive a round trip.
    std::string_view text = line.substr(1);
    if (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    entries.push_back({EntryKind::Comment, {}, decode(text)});
    return;
  }
  if (line.front() == '[') {
    // An unclosed header takes the rest of the line as its name; anything after ']' is dropped.
    const size_t close = line.find(']', 1);
    const std::string_view name =
        close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1);
    entries.push_back({EntryKind::Group, decode(name), {}});
    return;
  }
  // A line without '=' is a key whose whole line is its name and whose value is empty. For "a = b
  // " the name is "a" and the text "b ", trailing blanks kept.
  const size_t equals = line.find('=');
  std::string_view name = line.substr(0, equals);
  while (!name.empty() && IsBlank(name.back()))
    name.remove_suffix(1);
  std::string_view value;
  if (equals != std::string_view::npos) {
    value = line.substr(equals + 1);
    while (!value.empty() && IsBlank(value.front()))
      value.remove_prefix(1);
  }
  entries.push_back({EntryKind::Key, decode(name), decode(value)});
}

// Nothing when the content holds more than kMaxEntries entries.
std::optional<std::vector<Entry>> Parse(std::string_view bytes) {
  const bool isUtf8 = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
  if (isUtf8)
    bytes.remove_prefix(kUtf8Mark.size());
  const auto decode = [isUtf8](std::string_view piece) {
    return isUtf8 ? std::string(piece) : Latin1ToUtf8(piece);
  };
  std::vector<Entry> entries;
  size_t at = 0;
  while (at < bytes.size()) {
    // Each CR or LF byte is skipped on its own, so CR LF, bare CR, bare LF and empty lines all
    // fall away here.
    if (bytes[at] == '\r' || bytes[at] == '\n') {
      ++at;
      continue;
    }
    size_t end = bytes.find_first_of(kLineBreaks, at);
    if (end == std::string_view::npos)
      end = bytes.size();
    ParseLine(bytes.substr(at, end - at), decode, entries);
    // Checked after every line, so at most kMaxEntries + 1 entries are built before giving up.
    if (entries.size() > kMaxEntries)
      return std::nullopt;
    at = end;
  }
  return entries;
}

size_t SectionStart(const KeyedTextFile& file) {
  return file.selectedGroup == kNoEntry ? 0 : file.selectedGroup + 1;
}

// One past the last entry of the selected section: the next group header or the end.
size_t SectionEnd(const KeyedTextFile& file) {
  size_t at = SectionStart(file);
  while (at < file.entries.size() && file.entries[at].kind != EntryKind::Group)
    ++at;
  return at;
}

// A pending group has no entries yet, so reads and key walks in it find nothing.
bool SectionReadable(const KeyedTextFile& file) {
  return file.isOpen && !file.pendingGroup;
}

size_t FindKey(const KeyedTextFile& file, std::string_view name) {
  if (!SectionReadable(file))
    return kNoEntry;
  const size_t end = SectionEnd(file);
  for (size_t at = SectionStart(file); at < end; ++at) {
    const Entry& entry = file.entries[at];
    if (entry.kind == EntryKind::Key && NamesMatch(entry.name, name))
      return at;
  }
  return kNoEntry;
}

// With the cursor on the header, NextKey starts at the section's first entry and a comment lands
// right after the header. Any pending name is dropped.
void SelectHeader(KeyedTextFile& file, size_t header) {
  file.selectedGroup = header;
  file.cursor = header;
  file.pendingGroup.reset();
}

// Every index at or after the insertion point moves up by one, so it still names the same entry:
// selectedGroup 4 with an insert at 2 becomes 5.
void InsertEntry(KeyedTextFile& file, size_t at, Entry entry) {
  file.entries.insert(file.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  for (size_t* index : {&file.selectedGroup, &file.cursor, &file.groupWalk}) {
    if (*index != kNoEntry && *index >= at)
      ++*index;
  }
  file.cursor = at;
  file.changed = true;
}

// The checks that keep a written file reading back as it was written: a line break would split
// the entry and let a value inject entries of its own.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of(kLineBreaks) != std::string_view::npos;
}

bool StorableGroupName(std::string_view name) {
  return !HasLineBreak(name) && name.find(']') == std::string_view::npos;
}

// A name with blanks at either end would come back trimmed. One starting with ';' or '[' would
// read as a comment or a header. The empty name is accepted: " = v" reads back as an empty name.
bool StorableKeyName(std::string_view name) {
  if (HasLineBreak(name) || name.find('=') != std::string_view::npos)
    return false;
  if (name.empty())
    return true;
  if (IsBlank(name.front()) || IsBlank(name.back()))
    return false;
  return name.front() != ';' && name.front() != '[';
}

// A pending name that cannot be stored refuses every write until another group is selected.
bool PendingGroupStorable(const KeyedTextFile& file) {
  return !file.pendingGroup || StorableGroupName(*file.pendingGroup);
}

// A write into a pending group first appends its header at the end and selects it.
void MaterialisePendingGroup(KeyedTextFile& file) {
  if (!file.pendingGroup)
    return;
  std::string name = std::move(*file.pendingGroup);
  // The header is appended at the very end of the list, wherever the cursor was.
  InsertEntry(file, file.entries.size(), {EntryKind::Group, std::move(name), {}});
  SelectHeader(file, file.entries.size() - 1);
}

// Stops at the first non-digit, so "12abc" reads 12 and a lone "-" reads 0.
int64_t ParseNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at]))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // Accumulate towards the sign so that INT64_MIN itself is reachable; clamp instead of
  // overflowing.
  int64_t number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const int digit = text[at] - '0';
    if (negative) {
      // For "-9223372036854775808" the number is -922337203685477580 before the last digit. That
      // equals (INT64_MIN + 8) / 10, so it is not clamped and the last step lands exactly on
      // INT64_MIN.
      if (number < (INT64_MIN + digit) / 10)
        return INT64_MIN;
      number = number * 10 - digit;
    } else {
      if (number > (INT64_MAX - digit) / 10)
        return INT64_MAX;
      number = number * 10 + digit;
    }
  }
  return number;
}

}  // namespace

bool Open(KeyedTextFile& file, const std::string& path) {
  // Reset first, so a failed open leaves the object closed and empty even if it held a file
  // before.
  file = {};
  const std::optional<std::string> bytes = platform::ReadWholeFile(path, kMaxFileBytes);
  if (!bytes)
    return false;
  std::optional<std::vector<Entry>> entries = Parse(*bytes);
  if (!entries)
    return false;
  file.entries = std::move(*entries);
  file.isOpen = true;
  file.path = path;
  return true;
}

void OpenFromBytes(KeyedTextFile& file, std::string_view bytes) {
  file = {};
  file.entries = Parse(bytes).value_or(std::vector<Entry>{});
  file.isOpen = true;
}

bool Create(KeyedTextFile& file, const std::string& path) {
  file = {};
  // A file already at the path is not read: the object starts with no entries, and Close replaces
  // that file.
  if (!platform::CanReplaceFileAtomically(path))
    return false;
  file.isOpen = true;
  file.changed = true;
  file.path = path;
  return true;
}

bool Close(KeyedTextFile& file) {
  if (!file.isOpen)
    return false;
  bool written = true;
  if (file.changed)
    written = platform::WriteFileAtomically(file.path, SerializedContent(file));
  // Reset whether or not the write succeeded, so changes not written are gone after a failed
  // Close.
  file = {};
  return written;
}

bool SelectGroup(KeyedTextFile& file, std::u16string_view name) {
  if (!file.isOpen)
    return false;
  if (name.empty()) {
    SelectHeader(file, kNoEntry);
    return true;
  }
  std::string wanted = platform::Utf16ToUtf8(name);
  for (size_t at = 0; at < file.entries.size(); ++at) {
    const Entry& entry = file.entries[at];
    if (entry.kind == EntryKind::Group && NamesMatch(entry.name, wanted)) {
      SelectHeader(file, at);
      return true;
    }
  }
  // SelectHeader clears any pending name, so the new pending name must be stored after it.
  SelectHeader(file, kNoEntry);
  file.pendingGroup = std::move(wanted);
  return false;
}

std::u16string ReadText(const KeyedTextFile& file, std::u16string_view key,
                        std::u16string_view fallback) {
  const size_t at = FindKey(file, platform::Utf16ToUtf8(key));
  if (at == kNoEntry)
    return std::u16string(fallback);
  // Trailing blanks stay in memory as in the file; they are removed only when read.
  return platform::Utf8ToUtf16(TrimBlanks(file.entries[at].text));
}

int64_t ReadNumber(const KeyedTextFile& file, std::u16string_view key, int64_t fallback) {
  const size_t at = FindKey(file, platform::Utf16ToUtf8(key));
  if (at == kNoEntry)
    return fallback;
  return ParseNumber(file.entries[at].text);
}

bool RewindGroups(KeyedTextFile& file) {
  if (!file.isOpen)
    return false;
  SelectHeader(file, kNoEntry);
  file.groupWalk = kNoEntry;
  return true;
}

bool NextGroup(KeyedTextFile& file) {
  if (!file.isOpen)
    return false;
  // Each visited header is also selected, which resets the key cursor, so a key walk can run
  // inside a group walk. Insertions shift groupWalk, so writes during the walk keep its place.
  for (size_t at = file.groupWalk == kNoEntry ? 0 : file.groupWalk + 1; at < file.entries.size();
       ++at) {
    if (file.entries[at].kind == EntryKind::Group) {
      file.groupWalk = at;
      SelectHeader(file, at);
      return true;
    }
  }
  return false;
}

bool RewindKeys(KeyedTextFile& file) {
  if (!SectionReadable(file))
    return false;
  // Back on the header, or on kNoEntry for the ungrouped section, so NextKey starts at the
  // section's first entry.
  file.cursor = file.selectedGroup;
  return true;
}

bool NextKey(KeyedTextFile& file) {
  if (!SectionReadable(file))
    return false;
  // The loop stops at the next header, so the walk never leaves the section; comments are stepped
  // over.
  for (size_t at = file.cursor == kNoEntry ? 0 : file.cursor + 1;
       at < file.entries.size() && file.entries[at].kind != EntryKind::Group; ++at) {
    if (file.entries[at].kind == EntryKind::Key) {
      file.cursor = at;
      return true;
    }
  }
  return false;
}

std::u16string CurrentKeyName(const KeyedTextFile& file) {
  // kNoEntry is SIZE_MAX, so this one bound check also covers a cursor before the first entry.
  if (!file.isOpen || file.cursor >= file.entries.size())
    return {};
  const Entry& entry = file.entries[file.cursor];
  return entry.kind == EntryKind::Key ? platform::Utf8ToUtf16(entry.name) : std::u16string();
}

std::u16string CurrentKeyValue(const KeyedTextFile& file) {
  if (!file.isOpen || file.cursor >= file.entries.size())
    return {};
  const Entry& entry = file.entries[file.cursor];
  return entry.kind == EntryKind::Key ? platform::Utf8ToUtf16(TrimBlanks(entry.text))
                                      : std::u16string();
}

bool WriteComment(KeyedTextFile& file, std::u16string_view text) {
  if (!file.isOpen)
    return false;
  std::string bytes = platform::Utf16ToUtf8(text);
  if (HasLineBreak(bytes) || !PendingGroupStorable(file))
    return false;
  MaterialisePendingGroup(file);
  // With no cursor the comment goes first in the file; with the cursor on a header it goes right
  // after it.
  const size_t at = file.cursor == kNoEntry ? 0 : file.cursor + 1;
  InsertEntry(file, at, {EntryKind::Comment, {}, std::move(bytes)});
  return true;
}

bool WriteText(KeyedTextFile& file, std::u16string_view key, std::u16string_view value) {
  if (!file.isOpen)
    return false;
  std::string name = platform::Utf16ToUtf8(key);
  // Blanks before a value cannot survive a rewrite; dropping them now keeps memory and file alike.
  std::string text(TrimLeadingBlanks(platform::Utf16ToUtf8(value)));
  // Everything is checked before the pending group is materialised, so a refused write leaves no
  // stray header behind.
  if (!StorableKeyName(name) || HasLineBreak(text) || !PendingGroupStorable(file))
    return false;
  MaterialisePendingGroup(file);
  const size_t existing = FindKey(file, name);
  if (existing != kNoEntry) {
    file.entries[existing].name = std::move(name);
    file.entries[existing].text = std::move(text);
    file.cursor = existing;
    file.changed = true;
    return true;
  }
  // A new key goes before the next header, after any comments that end the section.
  InsertEntry(file, SectionEnd(file), {EntryKind::Key, std::move(name), std::move(text)});
  return true;
}

bool WriteNumber(KeyedTextFile& file, std::u16string_view key, int64_t value) {
  return WriteText(file, key, platform::NumberToUtf16(value));
}

std::string SerializedContent(const KeyedTextFile& file) {
  std::string out;
  // The CR LF after the mark makes the empty line that Parse skips.
  out.append(kUtf8Mark).append(kLineEnd);
  for (const Entry& entry : file.entries) {
    switch (entry.kind) {
      case EntryKind::Group:
        out.append("[").append(entry.name).append("]");
        break;
      case EntryKind::Comment:
        out.append("; ").append(entry.text);
        break;
      case EntryKind::Key:
        // One blank on each side of '=' comes off on reading: the one before with the name's
        // trailing blanks, the one after with the value's leading blanks.
        out.append(entry.name).append(" = ").append(entry.text);
        break;
    }
    out.append(kLineEnd);
  }
  return out;
}

}  // namespace keyed
