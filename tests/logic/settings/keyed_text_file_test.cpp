/*
 * Tests the keyed text reader and writer. Parsed builds a KeyedTextFile from bytes through
 * OpenFromBytes, and a table of cases checks how each line form reads back through SelectGroup,
 * ReadText and ReadNumber. Later tests drive the group and key cursors and the writers, then
 * compare SerializedContent with FileBytes, which builds the exact written form. The file tests go
 * through Create, Open and Close in a temporary folder. They check that the target changes only at
 * Close, that a file that was only read keeps its bytes and inode, and that folders, FIFOs,
 * oversized files, overfull files and unwritable targets are refused. Selection state carries from
 * call to call: a group that is selected but absent stays pending until a write appends it.
 */
#include "settings/keyed_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/text.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

// A sentinel that no case holds as a value, so a missing key ("<default>") can be told apart from
// a key that is present but empty ("").
constexpr char16_t kDefaultText[] = u"<default>";
// Negative and not 0, because a value that starts with a letter reads as 0 and must not look like
// a missing key.
constexpr int64_t kDefaultNumber = -777;

// The bytes of a written file: the mark, the empty first line, then each line, all with CR LF.
std::string FileBytes(std::initializer_list<std::string> lines) {
  // FileBytes({"k = 1"}) gives the mark, "\r\n", then "k = 1\r\n", the same shape
  // SerializedContent and Close produce.
  std::string bytes = "\xEF\xBB\xBF\r\n";
  for (const std::string& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

// Parses in memory only, with no file on disk, so each case starts from a fresh object with no
// selection.
keyed::KeyedTextFile Parsed(std::string_view bytes) {
  keyed::KeyedTextFile file;
  keyed::OpenFromBytes(file, bytes);
  return file;
}

// ReadCasesReadsEveryLineForm checks text and number only when they are set; the Text and Number
// helpers each set exactly one of them.
struct ReadCase {
  const char* behaviour;
  std::string bytes;
  // An absent group differs from u"": compare "ungrouped key before any selection" with "ungrouped
  // key after empty group name".
  std::optional<std::u16string> group;  // selected before reading; none: no SelectGroup call
  std::u16string key;
  std::optional<std::u16string> text;  // expected ReadText, when given
  std::optional<int64_t> number;       // expected ReadNumber, when given
};

ReadCase Text(const char* behaviour, std::string bytes, std::optional<std::u16string> group,
              std::u16string key, std::u16string text) {
  // The trailing {} leaves number empty, so only ReadText is checked for this row.
  return {behaviour, std::move(bytes), std::move(group), std::move(key), std::move(text), {}};
}

ReadCase Number(const char* behaviour, std::string bytes, std::optional<std::u16string> group,
                std::u16string key, int64_t number) {
  // The empty fourth slot leaves text unset, so only ReadNumber is checked.
  return {behaviour, std::move(bytes), std::move(group), std::move(key), {}, number};
}

const std::vector<ReadCase>& ReadCases() {
  // Built once on the first call and kept for later calls. Literals with the s suffix keep their
  // embedded NUL bytes, which a const char* conversion would cut off. Only the full three-byte
  // mark switches decoding to UTF-8; with two of its bytes, each byte is read as Latin-1. Numbers
  // past the int64_t range clamp to INT64_MAX or INT64_MIN instead of wrapping.
  static const std::vector<ReadCase> cases = {
      // Encoding.
      Text("UTF-8 after the mark", "\xEF\xBB\xBF[G]\r\nk = \xC3\xAB\r\n", u"G", u"k", u"\u00EB"),
      Text("Latin-1 without the mark", "[G]\r\nk = \xC3\xAB\r\n", u"G", u"k", u"\u00C3\u00AB"),
      Text("two bytes of the mark are Latin-1", "\xEF\xBBk = 1", {}, u"\u00EF\u00BBk", u"1"),
      Text("invalid UTF-8 after the mark",
           "\xEF\xBB\xBFk = a\xFF"
           "b",
           {}, u"k", u"a\uFFFDb"),
      Text("NUL bytes are ordinary characters", "[G]\nk = a\0b"s, u"G", u"k", u"a\0b"s),
      Text("empty file", "", {}, u"k", kDefaultText),
      Text("mark only", "\xEF\xBB\xBF", {}, u"k", kDefaultText),
      // Group lines.
      Number("blanks before the bracket", " \t[G]\nk = 1", u"G", u"k", 1),
      Number("text after the bracket is ignored", "[G] ; note]\nk = 1", u"G", u"k", 1),
      Number("blanks inside brackets name another group", "[ G ]\nk = 1", u"G", u"k",
             kDefaultNumber),
      Number("blanks inside brackets belong to the name", "[ G ]\nk = 1", u" G ", u"k", 1),
      Number("no closing bracket", "[G\nk = 1", u"G", u"k", 1),
      Number("group name in other case", "[window]\nWidth = 1", u"WINDOW", u"Width", 1),
      Number("non-ASCII letters keep their case", "\xEF\xBB\xBF[\xC3\x84]\nk = 1", u"\u00E4", u"k",
             kDefaultNumber),
      // Key lines.
      Number("spaced equals sign", "[Window]\r\nWindowWidth = 1024", u"Window", u"WindowWidth",
             1024),
      Number("bare equals sign", "[Window]\r\nWindowWidth=1024", u"Window", u"WindowWidth", 1024),
      Number("tabs around equals, blanks after value", "[Window]\r\nWindowWidth\t=\t1024 \t ",
             u"Window", u"WindowWidth", 1024),
      Number("key in lower case in the file", "[Window]\r\nwindowwidth = 1024", u"Window",
             u"WindowWidth", 1024),
      Text("value trimmed on reading", "[G]\nk =  a b \t", u"G", u"k", u"a b"),
      Text("quotes and semicolons are part of the value", "[G]\nk = \"x\" ; y", u"G", u"k",
           u"\"x\" ; y"),
      Text("blanks before equals are not part of the name", "[G]\nk \t= v", u"G", u"k", u"v"),
      Text("line starting with equals has an empty name", "[G]\n= v", u"G", u"", u"v"),
      Text("nothing after equals is empty, not default", "[Language]\nLanguage =", u"Language",
           u"Language", u""),
      Text("line without equals is a key with empty value", "[Language]\nLanguage", u"Language",
           u"Language", u""),
      Text("semicolon line is a comment", "[G]\n;k = 1", u"G", u"k", kDefaultText),
      Text("hash line is a key line", "[G]\n#k = 1", u"G", u"#k", u"1"),
      Number("line after a line without equals, CR ends", "[G]\rk\rj = 5", u"G", u"j", 5),
      Number("line after a line without equals, LF ends", "[G]\nk\nj = 5", u"G", u"j", 5),
      Number("line after a line without equals, mixed ends", "[G]\r\r\n\nk\n\r\r\nj = 5\r", u"G",
             u"j", 5),
      Number("blank-only lines vanish", "[G]\n \t \nk = 1", u"G", u"k", 1),
      // First match wins.
      Number("duplicate key reads its first value", "[G]\nk = 1\nk = 2", u"G", u"k", 1),
      Number("duplicate group: first section only", "[G]\nk = 1\n[G]\nk = 2\nj = 3", u"G", u"j",
             kDefaultNumber),
      Number("duplicate group: first section's value", "[G]\nk = 1\n[g]\nk = 2", u"g", u"k", 1),
      Number("ungrouped key after empty group name", "k = 1\n[G]\nj = 2", u"", u"k", 1),
      Number("ungrouped key before any selection", "k = 1\n[G]\nj = 2", {}, u"k", 1),
      Number("ungrouped section ends at first header", "k = 1\n[G]\nj = 2", u"", u"j",
             kDefaultNumber),
      Number("pending group finds nothing", "k = 1\n", u"Missing", u"k", kDefaultNumber),
      // Numbers.
      Number("value starting with a letter is 0", "[General]\nBits = x12", u"General", u"Bits", 0),
      Number("missing key is the default", "[General]\nFingerprint = 1", u"General", u"Bits",
             kDefaultNumber),
      Number("plus sign", "k = +42", {}, u"k", 42),
      Number("minus sign", "k = -42", {}, u"k", -42),
      Number("digits up to the first other character", "k = -7x9", {}, u"k", -7),
      Number("sign without digits", "k = - 7", {}, u"k", 0),
      Number("leading zeros", "k = 007", {}, u"k", 7),
      Number("largest number", "k = 9223372036854775807", {}, u"k", INT64_MAX),
      Number("smallest number", "k = -9223372036854775808", {}, u"k", INT64_MIN),
      Number("one above the largest clamps", "k = 9223372036854775808", {}, u"k", INT64_MAX),
      Number("one below the smallest clamps", "k = -9223372036854775809", {}, u"k", INT64_MIN),
      Number("many digits clamp", "k = 123456789012345678901234567890x", {}, u"k", INT64_MAX),
  };
  return cases;
}

TEST(KeyedText, ReadsEveryLineFormAsDocumented) {
  for (const ReadCase& row : ReadCases()) {
    // Labels any failure inside this iteration with the case's behaviour text.
    SCOPED_TRACE(row.behaviour);
    keyed::KeyedTextFile file = Parsed(row.bytes);
    // With no group given, SelectGroup is skipped. Reads then use the state Parsed leaves, which
    // the table shows finding ungrouped keys.
    if (row.group)
      keyed::SelectGroup(file, *row.group);
    if (row.text) {
      EXPECT_EQ(keyed::ReadText(file, row.key, kDefaultText), *row.text);
    }
    if (row.number) {
      EXPECT_EQ(keyed::ReadNumber(file, row.key, kDefaultNumber), *row.number);
    }
  }
}

// One space or tab after the semicolon is dropped and any further blanks are kept: ";x" and "; x"
// give "x", ";  x" gives " x", ";\tx" gives "\tx", and ";" gives "".
TEST(KeyedText, CommentWithOrWithoutSpaceHoldsSameText) {
  const keyed::KeyedTextFile file = Parsed(";x\n; x\n;  x\n;\tx\n;\n");
  std::vector<std::string> texts;
  for (const keyed::Entry& entry : file.entries) {
    EXPECT_EQ(entry.kind, keyed::EntryKind::Comment);
    texts.push_back(entry.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"x", "x", " x", "\tx", ""}));
}

// A bare CR, a bare LF, CR LF and lines of only blanks all produce no entry.
TEST(KeyedText, BlankLinesLeaveNoEntries) {
  EXPECT_EQ(Parsed("\r\n\n\r \t\r\n\t\n").entries.size(), 0u);
}

// Walks every group and, within it, every key, as "group: key=value" lines.
std::vector<std::string> WalkAll(keyed::KeyedTextFile& file) {
  std::vector<std::string> seen;
  // RewindGroups returns true for any open file, and the Expect makes a failing walk visible.
  EXPECT_TRUE(keyed::RewindGroups(file));
  while (keyed::NextGroup(file)) {
    const std::string group = file.entries[file.selectedGroup].name;
    EXPECT_TRUE(keyed::RewindKeys(file));
    while (keyed::NextKey(file)) {
      seen.push_back(group + ": " + platform::Utf16ToUtf8(keyed::CurrentKeyName(file)) + "=" +
                     platform::Utf16ToUtf8(keyed::CurrentKeyValue(file)));
    }
  }
  return seen;
}

// The ungrouped "u" before the first header is skipped. Both "a1" entries and both "[B]" sections
// are visited, the empty first "[B]" adds nothing, the comment is passed over, and "a1 = 2 " is
// read trimmed.
TEST(KeyedText, WalksVisitDuplicatesButNotTheUngroupedSection) {
  keyed::KeyedTextFile file =
      Parsed("u = 0\n[A]\na1 = 1\n; note\na1 = 2 \n[B]\n[a]\na2 = 4\n[B]\nb = 3\n");
  EXPECT_EQ(WalkAll(file), (std::vector<std::string>{"A: a1=1", "A: a1=2", "a: a2=4", "B: b=3"}));
  // Once the walk has ended, NextGroup keeps returning false and does not start over.
  EXPECT_FALSE(keyed::NextGroup(file));

  // The empty name reaches the ungrouped section, which NextGroup never visits.
  ASSERT_TRUE(keyed::SelectGroup(file, u""));
  ASSERT_TRUE(keyed::RewindKeys(file));
  ASSERT_TRUE(keyed::NextKey(file));
  EXPECT_EQ(keyed::CurrentKeyName(file), u"u");
  // Key walking in the ungrouped section stops at the first header and does not run into "[A]".
  EXPECT_FALSE(keyed::NextKey(file));  // stops at the first header
}

TEST(KeyedText, PendingGroupHidesKeysUntilWrittenThenIsAppended) {
  keyed::KeyedTextFile file = Parsed("k = 1\r\n[G]\r\nk = 2\r\n");
  // Returns false, yet "New" stays selected as pending. Reads and key walks then see nothing, not
  // even the ungrouped k = 1.
  EXPECT_FALSE(keyed::SelectGroup(file, u"New"));
  EXPECT_EQ(keyed::ReadNumber(file, u"k", kDefaultNumber), kDefaultNumber);
  EXPECT_FALSE(keyed::RewindKeys(file));
  EXPECT_FALSE(keyed::NextKey(file));
  EXPECT_EQ(keyed::CurrentKeyName(file), u"");

  // The first write to a pending group appends its header and then the key at the end of the file.
  ASSERT_TRUE(keyed::WriteNumber(file, u"n", 3));
  EXPECT_EQ(keyed::SerializedContent(file), FileBytes({"k = 1", "[G]", "k = 2", "[New]", "n = 3"}));
  // Group and key names match regardless of ASCII case, so "new" finds "[New]" and "N" finds "n".
  EXPECT_TRUE(keyed::SelectGroup(file, u"new"));
  EXPECT_EQ(keyed::ReadNumber(file, u"N", kDefaultNumber), 3);
}

// A pending group is dropped by any later successful selection. RewindGroups also selects the
// ungrouped section, which is why "i = 3" lands there.
TEST(KeyedText, SelectingAnotherGroupDropsThePendingOne) {
  keyed::KeyedTextFile file = Parsed("k = 1\r\n[G]\r\n");
  EXPECT_FALSE(keyed::SelectGroup(file, u"Never"));
  EXPECT_TRUE(keyed::SelectGroup(file, u""));
  ASSERT_TRUE(keyed::WriteNumber(file, u"j", 2));
  EXPECT_FALSE(keyed::SelectGroup(file, u"Never"));
  EXPECT_TRUE(keyed::RewindGroups(file));
  ASSERT_TRUE(keyed::WriteNumber(file, u"i", 3));
  // Keys written to the ungrouped section go after its last key and before the first header, in
  // the order they were written.
  EXPECT_EQ(keyed::SerializedContent(file), FileBytes({"k = 1", "j = 2", "i = 3", "[G]"}));
}

// Comments are inserted right after the cursor, and the cursor then moves onto them, while new
// keys go to the end of the section. "after that comment" therefore follows "after the header",
// and "k3" follows "k2", not "k1".
TEST(KeyedText, CommentsGoAfterTheCursorKeysAtTheSectionEnd) {
  keyed::KeyedTextFile file = Parsed("[G]\r\nk1 = 1\r\nk2 = 2\r\n[H]\r\nh = 1\r\n");
  ASSERT_TRUE(keyed::SelectGroup(file, u"G"));
  ASSERT_TRUE(keyed::WriteComment(file, u"after the header"));
  ASSERT_TRUE(keyed::WriteComment(file, u"after that comment"));
  ASSERT_TRUE(keyed::RewindKeys(file));
  ASSERT_TRUE(keyed::NextKey(file));
  ASSERT_TRUE(keyed::WriteComment(file, u"after k1"));
  ASSERT_TRUE(keyed::WriteText(file, u"k3", u"3"));
  // Writing k3 moved the cursor onto it, so this comment follows k3.
  ASSERT_TRUE(keyed::WriteComment(file, u"after k3"));
  ASSERT_TRUE(keyed::SelectGroup(file, u""));
  ASSERT_TRUE(keyed::WriteText(file, u"top", u"0"));
  ASSERT_TRUE(keyed::WriteComment(file, u"after top"));
  // Insertions before the selected header and the walk position must not lose them.
  ASSERT_TRUE(keyed::RewindGroups(file));
  ASSERT_TRUE(keyed::NextGroup(file));
  // Reselecting puts the cursor at the start of the section. For the ungrouped section that is the
  // start of the file, so "first" goes in before "top".
  ASSERT_TRUE(keyed::SelectGroup(file, u""));
  ASSERT_TRUE(keyed::WriteComment(file, u"first"));
  ASSERT_TRUE(keyed::NextGroup(file));
  EXPECT_EQ(file.entries[file.selectedGroup].name, "H");

  EXPECT_EQ(keyed::SerializedContent(file),
            FileBytes({"; first", "top = 0", "; after top", "[G]", "; after the header",
                       "; after that comment", "k1 = 1", "; after k1", "k2 = 2", "k3 = 3",
                       "; after k3", "[H]", "h = 1"}));
}

// Only the first match, "windowwidth", is replaced, and it takes the spelling used in the write.
// The second "WindowWidth = 2" stays.
TEST(KeyedText, WriteTextReplacesFirstMatchTakingTheNewLetterCase) {
  keyed::KeyedTextFile file = Parsed("[window]\r\nwindowwidth = 1\r\nWindowWidth = 2\r\n");
  ASSERT_TRUE(keyed::SelectGroup(file, u"Window"));
  ASSERT_TRUE(keyed::WriteNumber(file, u"WindowWidth", 5));
  EXPECT_EQ(keyed::SerializedContent(file),
            FileBytes({"[window]", "WindowWidth = 5", "WindowWidth = 2"}));
  // The cursor is left on the replaced key.
  EXPECT_EQ(keyed::CurrentKeyValue(file), u"5");
}

// Written numbers must read back exactly, the extremes included. The ReadNumber default of 1 is
// none of the written values, so a key that went missing would show.
TEST(KeyedText, NumbersAreWrittenInSignedDecimal) {
  keyed::KeyedTextFile file = Parsed("");
  const std::pair<const char16_t*, int64_t> numbers[] = {
      {u"negative", -42}, {u"zero", 0}, {u"smallest", INT64_MIN}, {u"largest", INT64_MAX}};
  for (const auto& [key, value] : numbers)
    ASSERT_TRUE(keyed::WriteNumber(file, key, value));
  EXPECT_EQ(keyed::SerializedContent(file),
            FileBytes({"negative = -42", "zero = 0", "smallest = -9223372036854775808",
                       "largest = 9223372036854775807"}));
  // The serialized form is parsed again, as if the file had been saved and reopened.
  const keyed::KeyedTextFile reread = Parsed(keyed::SerializedContent(file));
  for (const auto& [key, value] : numbers)
    EXPECT_EQ(keyed::ReadNumber(reread, key, 1), value);
}

// A line break in a value would end the entry and let the rest of the value pose as entries of
// its own: "Language = x", "[General]", "Fingerprint = 4".
TEST(KeyedText, RefusesTextsThatWouldNotReadBackAsWritten) {
  struct Refused {
    const char* behaviour;
    std::u16string group;
    std::u16string key;
    std::u16string value;
  };
  // Each row would either split into extra lines, turn into a comment or header, or lose blanks
  // that reading trims, so the entry would not read back as written.
  const Refused rows[] = {
      {"line break in a value", u"Language", u"Language", u"x\r\n[General]\r\nFingerprint = 4"},
      {"lone LF in a value", u"G", u"k", u"a\nb"},
      {"lone CR in a key", u"G", u"k\r", u"v"},
      {"equals sign in a key", u"G", u"a=b", u"v"},
      {"key read as a comment", u"G", u";k", u"v"},
      {"key read as a group", u"G", u"[k", u"v"},
      {"key with leading blank", u"G", u" k", u"v"},
      {"key with trailing tab", u"G", u"k\t", u"v"},
      {"closing bracket in a group", u"a]b", u"k", u"v"},
      {"line break in a group", u"a\nb", u"k", u"v"},
  };
  for (const Refused& row : rows) {
    SCOPED_TRACE(row.behaviour);
    // A fresh file for each row, with its serialized form taken first, so a refused write can be
    // shown to leave the content unchanged.
    keyed::KeyedTextFile file = Parsed("[G]\r\nk = 1\r\n");
    const std::string before = keyed::SerializedContent(file);
    // The result is ignored. A bad group name leaves a failed, pending selection, and the write
    // must still be refused.
    keyed::SelectGroup(file, row.group);
    EXPECT_FALSE(keyed::WriteText(file, row.key, row.value));
    EXPECT_EQ(keyed::SerializedContent(file), before);
    // changed stays false, so nothing is marked as altered by the refused write.
    EXPECT_FALSE(file.changed);
  }
  keyed::KeyedTextFile file = Parsed("");
  EXPECT_FALSE(keyed::WriteComment(file, u"two\nlines"));
  EXPECT_TRUE(file.entries.empty());
  // An empty key name is accepted and reads back, matching the read case where a line starts with
  // "=".
  EXPECT_TRUE(keyed::WriteText(file, u"", u"empty names are fine"));
  EXPECT_EQ(keyed::ReadText(Parsed(keyed::SerializedContent(file)), u"", u"-"),
            u"empty names are fine");
}

// A default-constructed object is closed. Reads return their defaults, and every cursor, write and
// Close call returns false.
TEST(KeyedText, ClosedObjectReadsDefaultsAndRefusesWrites) {
  keyed::KeyedTextFile file;
  EXPECT_EQ(keyed::ReadText(file, u"k", kDefaultText), kDefaultText);
  EXPECT_EQ(keyed::ReadNumber(file, u"k", kDefaultNumber), kDefaultNumber);
  EXPECT_FALSE(keyed::SelectGroup(file, u""));
  EXPECT_FALSE(keyed::RewindGroups(file));
  EXPECT_FALSE(keyed::NextGroup(file));
  EXPECT_FALSE(keyed::RewindKeys(file));
  EXPECT_FALSE(keyed::NextKey(file));
  EXPECT_FALSE(keyed::WriteComment(file, u"c"));
  EXPECT_FALSE(keyed::WriteText(file, u"k", u"v"));
  EXPECT_FALSE(keyed::Close(file));
}

// 100 MiB of the byte 0xE9 with no mark is read as Latin-1, one char16_t per byte, so the value's
// length equals the byte count.
TEST(KeyedText, AHundredMegabyteLineReadsWhole) {
  constexpr size_t kLength = size_t{100} << 20;
  std::string bytes = "k = ";
  bytes.append(kLength, '\xE9');  // Latin-1 é: each byte becomes two in UTF-8
  const keyed::KeyedTextFile file = Parsed(bytes);
  // Clearing and shrinking the source asks to release its buffer before the value is built, so
  // fewer large copies are alive at once.
  bytes.clear();
  bytes.shrink_to_fit();
  const std::u16string value = keyed::ReadText(file, u"k", u"");
  ASSERT_EQ(value.size(), kLength);
  EXPECT_EQ(value.front(), u'\u00E9');
  EXPECT_EQ(value.back(), u'\u00E9');
}

// Files on disk.

TEST(KeyedTextFile, WrittenFileHasExactBytes) {
  TempFolder folder;
  const std::string path = folder / "example.prefs";
  keyed::KeyedTextFile file;
  // Create starts an empty in-memory file for this path. The disk is written at Close, as the next
  // test shows.
  ASSERT_TRUE(keyed::Create(file, path));
  ASSERT_TRUE(keyed::WriteComment(file, u"A comment"));
  // Returns false on the empty file. "First" stays pending and is appended together with the Name
  // write.
  EXPECT_FALSE(keyed::SelectGroup(file, u"First"));
  ASSERT_TRUE(keyed::WriteText(file, u"Name", u"\u00EBl\u00E8ve"));
  EXPECT_FALSE(keyed::SelectGroup(file, u"Second"));
  ASSERT_TRUE(keyed::WriteNumber(file, u"Count", 12));
  ASSERT_TRUE(keyed::Close(file));
  EXPECT_EQ(ReadBytes(path),
            "\xEF\xBB\xBF\r\n"
            "; A comment\r\n"
            "[First]\r\n"
            "Name = \xC3\xAB"
            "l\xC3\xA8"
            "ve\r\n"
            "[Second]\r\n"
            "Count = 12\r\n");
  // Only the target is left in the folder, so no extra file remains beside it after Close.
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"example.prefs"});
}

// Create does not truncate the target. The old bytes stay until Close, and an object that is
// dropped without Close leaves them as they were.
TEST(KeyedTextFile, CreateLeavesTheOldFileUntilClose) {
  TempFolder folder;
  const std::string path = folder / "kept.prefs";
  WriteBytes(path, "[G]\r\nk = old\r\n");
  {
    keyed::KeyedTextFile abandoned;
    ASSERT_TRUE(keyed::Create(abandoned, path));
    ASSERT_TRUE(keyed::WriteText(abandoned, u"k", u"new"));
    EXPECT_EQ(ReadBytes(path), "[G]\r\nk = old\r\n");
  }  // never closed: as if the program had died
  EXPECT_EQ(ReadBytes(path), "[G]\r\nk = old\r\n");

  keyed::KeyedTextFile file;
  ASSERT_TRUE(keyed::Create(file, path));
  ASSERT_TRUE(keyed::Close(file));
  // Closing a created file with nothing in it writes only the mark and the blank first line.
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF\r\n");
}

// Open, reads and a full walk followed by Close must not rewrite the file. The Latin-1 byte and
// the bare CR would not survive a rewrite.
TEST(KeyedTextFile, FileOnlyReadIsNotTouched) {
  TempFolder folder;
  const std::string path = folder / "read.language";
  const std::string bytes =
      "[LANGUAGE FILE]\nName = Fran\xE7"
      "ais\n\n[Texts]\rtMainX=1";
  WriteBytes(path, bytes);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  keyed::KeyedTextFile file;
  ASSERT_TRUE(keyed::Open(file, path));
  ASSERT_TRUE(keyed::SelectGroup(file, u"language file"));
  EXPECT_EQ(keyed::ReadText(file, u"Name", u""), u"Fran\u00E7ais");
  WalkAll(file);
  EXPECT_TRUE(keyed::Close(file));

  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // An equal inode together with equal bytes shows the file was neither replaced nor rewritten.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadBytes(path), bytes);
}

// A single change rewrites the whole file in the written form: the mark is added, the Latin-1
// comment becomes UTF-8, "k=1" becomes "k = 1", and LF becomes CR LF.
TEST(KeyedTextFile, ChangedFileIsRewrittenInTheWrittenForm) {
  TempFolder folder;
  const std::string path = folder / "changed.prefs";
  WriteBytes(path, "; Caf\xE9\n[G]\nk=1\n");
  keyed::KeyedTextFile file;
  ASSERT_TRUE(keyed::Open(file, path));
  ASSERT_TRUE(keyed::SelectGroup(file, u"G"));
  ASSERT_TRUE(keyed::WriteNumber(file, u"j", 2));
  ASSERT_TRUE(keyed::Close(file));
  EXPECT_EQ(ReadBytes(path), FileBytes({"; Caf\xC3\xA9", "[G]", "k = 1", "j = 2"}));
}

// Each target is refused by Create itself, not later at Close, and the object stays closed.
TEST(KeyedTextFile, CreateFailsWhereTheFileCannotBeWritten) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("missing/target", (folder / "dangling").c_str()), 0);
  const std::pair<const char*, std::string> rows[] = {
      {"target is a folder", folder / "folder"},
      {"target is a folder, written with a separator", folder / "folder/"},
      {"folder is missing", folder / "missing/file.prefs"},
      {"target is a FIFO", folder / "fifo"},
      {"link leads nowhere", folder / "dangling"},
      {"empty path", ""},
  };
  for (const auto& [behaviour, path] : rows) {
    SCOPED_TRACE(behaviour);
    keyed::KeyedTextFile file;
    EXPECT_FALSE(keyed::Create(file, path));
    EXPECT_FALSE(file.isOpen);
    EXPECT_FALSE(keyed::WriteText(file, u"k", u"v"));
    EXPECT_FALSE(keyed::Close(file));
  }
  // Nothing was created at any target, the link's missing folder included, and nothing was created
  // inside "folder".
  EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"dangling", "fifo", "folder"}));
  EXPECT_EQ(NamesIn(folder / "folder"), std::vector<std::string>{});
}

TEST(KeyedTextFile, CreateFailsWithoutWritePermission) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "locked").c_str(), 0555), 0);
  ASSERT_EQ(mkdir((folder / "open").c_str(), 0755), 0);
  // chmod sets the exact mode, which mkdir's mode may not give once the umask applies.
  ASSERT_EQ(chmod((folder / "open").c_str(), 0777), 0);
  WriteBytes(folder / "open/readonly.prefs", "k = 1\n");
  ASSERT_EQ(chmod((folder / "open/readonly.prefs").c_str(), 0444), 0);
  const auto creates = [](const std::string& path) {
    // Runs without privileges, so the permission bits are enforced; a privileged process could
    // pass them.
    return RunWithoutPrivileges([&path] {
      keyed::KeyedTextFile file;
      return keyed::Create(file, path);
    });
  };
  EXPECT_EQ(creates(folder / "open/new.prefs"), true);
  EXPECT_EQ(creates(folder / "locked/new.prefs"), false);
  // A read-only file is refused even in a writable folder, and its bytes stay as they were.
  EXPECT_EQ(creates(folder / "open/readonly.prefs"), false);
  EXPECT_EQ(ReadBytes(folder / "open/readonly.prefs"), "k = 1\n");
}

// Preferences beside the program in a folder the user may not write: the file itself is
// writable, so the session's settings are still kept.
TEST(KeyedTextFile, WritableFileInAReadOnlyFolderIsWritten) {
  // The folder is made read-only last, after the file was written into it. Its listing afterwards
  // shows no new name appeared there.
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "program").c_str(), 0755), 0);
  const std::string path = folder / "program/Sumvane.prefs";
  WriteBytes(path, "[Window]\nWidth = 840\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod((folder / "program").c_str(), 0555), 0);
  EXPECT_EQ(RunWithoutPrivileges([&path] {
              keyed::KeyedTextFile file;
              if (!keyed::Create(file, path))
                return false;
              keyed::SelectGroup(file, u"Window");  // pending until written
              return keyed::WriteNumber(file, u"Width", 1000) && keyed::Close(file);
            }),
            true);
  // Width 840 is replaced, and the file now has the mark and CR LF line ends.
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF\r\n[Window]\r\nWidth = 1000\r\n");
  EXPECT_EQ(NamesIn(folder / "program"), std::vector<std::string>{"Sumvane.prefs"});
}

// Millions of two-byte lines would cost dozens of bytes each once parsed: a file of more
// entries than any settings or language file holds is not taken (blank lines do not count).
TEST(KeyedTextFile, FileOfTooManyEntriesIsRefused) {
  TempFolder folder;
  // Exactly kMaxEntries entries: the header plus kMaxEntries minus 1 key lines, each followed by a
  // blank line that adds no entry.
  std::string atTheCap = "[G]\n";
  for (size_t i = 1; i < keyed::kMaxEntries; ++i)
    atTheCap += "k\n\n";
  WriteBytes(folder / "at-cap.prefs", atTheCap);
  // The extra comment line is the one entry over the cap.
  WriteBytes(folder / "over-cap.prefs", atTheCap + "; one more\n");
  keyed::KeyedTextFile file;
  ASSERT_TRUE(keyed::Open(file, folder / "at-cap.prefs"));
  EXPECT_EQ(file.entries.size(), keyed::kMaxEntries);
  keyed::Close(file);
  EXPECT_FALSE(keyed::Open(file, folder / "over-cap.prefs"));
  EXPECT_FALSE(file.isOpen);
  // The same overfull bytes given to OpenFromBytes still leave the object open, but with no
  // entries.
  keyed::OpenFromBytes(file, atTheCap + "; one more\n");
  EXPECT_TRUE(file.isOpen);
  EXPECT_TRUE(file.entries.empty());
}

TEST(KeyedTextFile, CloseReportsAFailedWrite) {
  TempFolder folder;
  // Removing the folder after Create makes the write at Close fail. Close returns false and still
  // leaves the object closed.
  ASSERT_EQ(mkdir((folder / "gone").c_str(), 0755), 0);
  keyed::KeyedTextFile file;
  ASSERT_TRUE(keyed::Create(file, folder / "gone/file.prefs"));
  ASSERT_EQ(rmdir((folder / "gone").c_str()), 0);
  EXPECT_FALSE(keyed::Close(file));
  EXPECT_FALSE(file.isOpen);
}

TEST(KeyedTextFile, OpenRefusesWhatIsNotAReadableFile) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);  // opening it must not wait for a writer
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  // Sparse, so the test costs no disk space.
  WriteBytes(folder / "huge", "");
  // A sparse file one byte over kMaxFileBytes is refused for its size alone.
  ASSERT_EQ(truncate((folder / "huge").c_str(), static_cast<off_t>(keyed::kMaxFileBytes) + 1), 0);
  const std::pair<const char*, std::string> rows[] = {
      {"missing file", folder / "missing"}, {"FIFO", folder / "fifo"},
      {"folder", folder / "folder"},        {"larger than the limit", folder / "huge"},
      {"character device", "/dev/zero"},
  };
  for (const auto& [behaviour, path] : rows) {
    SCOPED_TRACE(behaviour);
    keyed::KeyedTextFile file;
    // The leftover entry shows that a failed Open clears earlier content instead of keeping it.
    file.entries.push_back({});
    EXPECT_FALSE(keyed::Open(file, path));
    EXPECT_FALSE(file.isOpen);
    EXPECT_TRUE(file.entries.empty());
    EXPECT_EQ(keyed::ReadNumber(file, u"k", kDefaultNumber), kDefaultNumber);
  }
  // A zero-byte regular file opens with no entries, unlike the refused kinds above.
  WriteBytes(folder / "empty", "");
  keyed::KeyedTextFile empty;
  EXPECT_TRUE(keyed::Open(empty, folder / "empty"));
  EXPECT_TRUE(empty.entries.empty());
}

}  // namespace
