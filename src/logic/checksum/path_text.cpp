/*
 * Plain text work on paths and names, with "/" as the only separator. The template helpers give
 * both the 8-bit and the UTF-16 overloads one body. HasExtension scans a name backwards from its
 * end. WithDirectionControlsShown rewrites each character listed in kDirectionControls into a
 * visible mark and copies every other character unchanged.
 */
#include "checksum/path_text.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char16_t kSeparator = u'/';

// Only "/" separates folders: a backslash is an ordinary character of a file name here, so
// "bs/we\\ird.txt" lies in "bs/".
template <typename Char>
bool IsFolderSeparator(Char c) {
  return c == Char(kSeparator);
}

// Char(kSeparator) turns the UTF-16 "/" into the string's own character type, so this one body
// serves both std::string and std::u16string.
template <typename String>
String WithTrailingSeparatorOf(const String& path) {
  using Char = typename String::value_type;
  if (path.empty() || path.back() == Char(kSeparator)) {
    return path;
  }
  return path + Char(kSeparator);
}

template <typename String>
String FolderPartOf(const String& path) {
  // `end` counts the characters kept: at the last "/" of "a/b/c.txt" it is 4, so the result is
  // "a/b/".
  for (size_t end = path.size(); end > 0; --end) {
    if (IsFolderSeparator(path[end - 1])) {
      return path.substr(0, end);
    }
  }
  return String();
}

}  // namespace

std::string WithTrailingSeparator(const std::string& path) {
  return WithTrailingSeparatorOf(path);
}

std::u16string WithTrailingSeparator(const std::u16string& path) {
  return WithTrailingSeparatorOf(path);
}

std::string FolderPart(const std::string& path) {
  return FolderPartOf(path);
}

std::u16string FolderPart(const std::u16string& path) {
  return FolderPartOf(path);
}

bool HasExtension(const std::u16string& name) {
  // `stop` ends one past the character that halted the scan, or at 0 when none did: in
  // "archive.tar.gz" it halts at the dot before "gz".
  size_t stop = name.size();
  while (stop > 0) {
    const char16_t c = name[stop - 1];
    if (c == u'.' || c == u' ' || IsFolderSeparator(c)) {
      break;
    }
    --stop;
  }
  if (stop == 0) {
    return false;
  }
  const size_t dot = stop - 1;
  const bool isDot = name[dot] == u'.';
  // A dot at index 0 or right after "/" opens a hidden name such as "dir/.profile", not an
  // extension.
  const bool startsFilePart = dot == 0 || IsFolderSeparator(name[dot - 1]);
  const bool extensionEmpty = dot + 1 == name.size();
  return isDot && !startsFilePart && !extensionEmpty;
}

namespace {

constexpr char16_t kDirectionControls[] = {
    u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C', u'\u202D',
    u'\u202E', u'\u2066', u'\u2067', u'\u2068', u'\u2069',
};

bool IsDirectionControl(char16_t c) {
  return std::find(std::begin(kDirectionControls), std::end(kDirectionControls), c) !=
         std::end(kDirectionControls);
}

}  // namespace

std::u16string WithDirectionControlsShown(std::u16string_view text) {
  constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
  std::u16string shown;
  shown.reserve(text.size());
  for (const char16_t c : text) {
    if (!IsDirectionControl(c)) {
      shown.push_back(c);
      continue;
    }
    shown += u"\u27E8U+";
    // Shifts 12, 8, 4 and 0 give four hex digits with leading zeros kept, so U+200E shows as
    // "200E".
    for (int shift = 12; shift >= 0; shift -= 4)
      shown.push_back(kHexDigits[(c >> shift) & 0xF]);
    shown.push_back(u'\u27E9');
  }
  return shown;
}
