/*
 * Tests the checksum-list reader and writer. ParseChecksumList is run over in-memory bytes in GNU,
 * BSD-tagged, SFV and result-text forms, in a strict GNU-only mode and in a mode that keeps each
 * line's own algorithm. The block-wise ListLineReader and ReadChecksumList are tested on real
 * files, devices and FIFOs. On the writer side, FormatListLine and BuildChecksumList are checked
 * by round trips through the reader and by byte comparison with installed sha256sum and md5sum.
 * Most cases use the digests of "abc", so expectations do not depend on file contents.
 * Table-driven tests put each case in a SCOPED_TRACE so a failure names it.
 */
#include "checksum/checksum_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "checksum/file_checksum.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace {

// Digests of "abc": RFC 1321 A.5 (MD5), FIPS 180-4 examples (SHA-256).
constexpr const char* kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
// The upper-case form below is the same digest. Expected entries hold the lower-case text, so the
// reader must lower-case what it reads.
constexpr const char* kSha256Abc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kSha256AbcUpper =
    "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// With an empty list folder, an entry's path is expected to equal its name, so one string checks
// both.
struct Expected {
  std::string name;
  std::string checksum;
};

// `malformed` counts rejected lines. `otherAlgorithm` counts well-formed lines of a different
// algorithm, which are set aside rather than called malformed.
struct ListCase {
  const char* what;
  std::string bytes;
  const char* listName;
  Algorithm algorithm;
  std::vector<Expected> entries;
  int64_t malformed;
  int64_t otherAlgorithm;
};

// `rest` starts with the separator, " " or "  ", and the reader uses it to tell the list's column
// style.
std::string Sha256Line(const std::string& rest) {
  return std::string(kSha256Abc) + rest;
}

// Each case holds the bytes, the name the list would have on disk, and what must come out: the
// list's algorithm, its entries in order, and both line counts.
const std::vector<ListCase>& ListCases() {
  // The length of the value decides the algorithm, and the list's name only chooses among
  // algorithms of that length. x.md5 with 64 digits reads as SHA-256, and .sha3-256 picks
  // SHA3-256. A leading backslash turns on escape decoding, and an unknown escape marks the line
  // malformed. Result text splits at the last comma, and an empty value counts as malformed. When
  // the first line has one space, everything after it is the name; a first line in " *" binary
  // mode strips stars instead.
  static const std::vector<ListCase> cases = {
      {"GNU text and binary mode, spaces and a leading star kept in the name",
       Sha256Line("  a b.txt\n") + Sha256Line(" *bin.iso\n") + Sha256Line("  *star\n"),
       "list",
       Algorithm::Sha256,
       {{"a b.txt", kSha256Abc}, {"bin.iso", kSha256Abc}, {"*star", kSha256Abc}},
       0,
       0},
      {"GNU escaped names: newline, backslash, carriage return",
       "\\" + Sha256Line("  nl\\nx\n") + "\\" + Sha256Line("  b\\\\s\n") + "\\" +
           Sha256Line("  c\\rx\n"),
       "list",
       Algorithm::Sha256,
       {{"nl\nx", kSha256Abc}, {"b\\s", kSha256Abc}, {"c\rx", kSha256Abc}},
       0,
       0},
      {"a backslash inside an unescaped line is part of the name",
       Sha256Line("  dir\\file\n"),
       "list",
       Algorithm::Sha256,
       {{"dir\\file", kSha256Abc}},
       0,
       0},
      {"an escape GNU never writes is a damaged line",
       "\\" + Sha256Line("  a\\qb\n") + Sha256Line("  ok\n"),
       "list",
       Algorithm::Sha256,
       {{"ok", kSha256Abc}},
       1,
       0},
      {"BSD tagged with upper-case hex, escaped name, and the OpenSSL spelling",
       std::string("SHA256 (a b) = ") + kSha256AbcUpper + "\n\\SHA256 (x\\ny) = " + kSha256Abc +
           "\nSHA2-256(tight)= " + kSha256Abc + "\nSHA256 (paren) = x) = " + kSha256Abc + "\n",
       "list",
       Algorithm::Sha256,
       {{"a b", kSha256Abc},
        {"x\ny", kSha256Abc},
        {"tight", kSha256Abc},
        {"paren) = x", kSha256Abc}},
       0,
       0},
      {"BSD lists mixing algorithms take the first and count the rest",
       std::string("MD5 (one) = ") + kMd5Abc + "\nSHA256 (two) = " + kSha256Abc +
           "\nMD5 (three) = " + kMd5Abc + "\n",
       "list",
       Algorithm::Md5,
       {{"one", kMd5Abc}, {"three", kMd5Abc}},
       0,
       1},
      {"an unknown tag and a wrong digest length are malformed lines",
       std::string("WHIRLPOOL (x) = ") + kSha256Abc + "\nSHA1 (y) = " + kSha256Abc +
           "\nnonsense\nMD5 (z) = " + kMd5Abc + "\n",
       "list",
       Algorithm::Md5,
       {{"z", kMd5Abc}},
       3,
       0},
      {"SFV with comments, spaces in names and upper-case CRC",
       "; made by hand\n;another comment\nfile one.bin 352441C2\nsecond\t\t352441c2\n",
       "disc.sfv",
       Algorithm::Crc32,
       {{"file one.bin", "352441c2"}, {"second", "352441c2"}},
       0,
       0},
      {"SFV outside a .sfv file",
       "track01.wav 0a1b2c3d\n",
       "list",
       Algorithm::Crc32,
       {{"track01.wav", "0a1b2c3d"}},
       0,
       0},
      {"our result text with CR LF splits at the last comma",
       std::string("/data/a, b.txt,") + kMd5Abc + "\r\n/data/plain," + kMd5Abc +
           "\r\n/data/failed,\r\n",
       "results.txt",
       Algorithm::Md5,
       {{"/data/a, b.txt", kMd5Abc}, {"/data/plain", kMd5Abc}},
       1,
       0},
      {"byte-order mark, blank lines and CR LF line ends",
       "\xEF\xBB\xBF" + Sha256Line("  first\r\n") + "\r\n   \n\t\n" + Sha256Line("  second\r\n"),
       "list",
       Algorithm::Sha256,
       {{"first", kSha256Abc}, {"second", kSha256Abc}},
       0,
       0},
      {"the list's name tells SHA3 from SHA2",
       Sha256Line("  f\n"),
       "dir/x.sha3-256",
       Algorithm::Sha3_256,
       {{"f", kSha256Abc}},
       0,
       0},
      {"a SUMS name",
       std::string(kMd5Abc) + "  f\n",
       "MD5SUMS",
       Algorithm::Md5,
       {{"f", kMd5Abc}},
       0,
       0},
      {"a name that disagrees with the length loses to the length",
       Sha256Line("  f\n"),
       "x.md5",
       Algorithm::Sha256,
       {{"f", kSha256Abc}},
       0,
       0},
      {"GNU lines of two lengths without a tag: the first decides",
       Sha256Line("  f\n") + kMd5Abc + "  g\n",
       "list",
       Algorithm::Sha256,
       {{"f", kSha256Abc}},
       0,
       1},
      {"digits of no known length, and a name missing",
       "0123456789  f\n" + Sha256Line(" \n"),
       "list",
       Algorithm::None,
       {},
       2,
       0},
      {"a last line without a line feed",
       Sha256Line("  last"),
       "list",
       Algorithm::Sha256,
       {{"last", kSha256Abc}},
       0,
       0},
      {"nothing at all", "", "list", Algorithm::None, {}, 0, 0},
      {"a one-space list keeps a leading star or space as part of the name",
       Sha256Line(" c\n") + Sha256Line(" *c\n") + Sha256Line("  c\n"),
       "list",
       Algorithm::Sha256,
       {{"c", kSha256Abc}, {"*c", kSha256Abc}, {" c", kSha256Abc}},
       0,
       0},
      {"a first line in binary mode makes the list two-column",
       Sha256Line(" *bin\n") + Sha256Line(" *c\n") + Sha256Line(" plain\n"),
       "list",
       Algorithm::Sha256,
       {{"bin", kSha256Abc}, {"c", kSha256Abc}, {"plain", kSha256Abc}},
       0,
       0},
      {"hash comments are skipped where they start the line",
       "# made by hand\n#\n  # indented\n" + Sha256Line("  f\n"),
       "list",
       Algorithm::Sha256,
       {{"f", kSha256Abc}},
       1,
       0},
      {"a NUL inside a name is a damaged line, not a shorter name",
       Sha256Line("  alpha.iso") + std::string(1, '\0') + "junk\n" + Sha256Line("  ok\n"),
       "list",
       Algorithm::Sha256,
       {{"ok", kSha256Abc}},
       1,
       0},
  };
  return cases;
}

TEST(ChecksumListReader, ReadsEveryFormWithItsNastyCases) {
  for (const ListCase& testCase : ListCases()) {
    SCOPED_TRACE(testCase.what);
    // An empty folder leaves relative names unresolved, so paths equal names.
    const ChecksumList list = ParseChecksumList(testCase.bytes, testCase.listName, "");
    EXPECT_EQ(list.algorithm, testCase.algorithm);
    ASSERT_EQ(list.entries.size(), testCase.entries.size());
    for (size_t i = 0; i < list.entries.size(); ++i) {
      EXPECT_EQ(list.entries[i].name, testCase.entries[i].name);
      EXPECT_EQ(list.entries[i].path, testCase.entries[i].name);
      EXPECT_EQ(list.entries[i].checksum, testCase.entries[i].checksum);
    }
    EXPECT_EQ(list.malformedCount, testCase.malformed);
    // Below kMaxListedMalformedLines the listed numbers match the count one for one.
    EXPECT_EQ(list.malformedLines.size(), static_cast<size_t>(testCase.malformed));
    EXPECT_EQ(list.otherAlgorithmLines, testCase.otherAlgorithm);
  }
}

// With only the GNU tools' forms, our wider forms are malformed lines and theirs still read.
TEST(ChecksumListReader, OnlyGnuFormsRefusesOurWiderForms) {
  struct StrictCase {
    const char* what;
    std::string bytes;
    const char* listName;
    size_t entries;
    int64_t malformed;
  };
  // SFV comment: the ';' line is malformed, but the GNU line after it still reads. One space among
  // two-column lines: only the " g" line is rejected.
  const StrictCase cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + Sha256Line("  f\n"), "list", 0, 1},
      {"lower-case tag", std::string("sha256 (f) = ") + kSha256Abc + "\n", "list", 0, 1},
      {"a tag other programs write", std::string("SHA2-256(f)= ") + kSha256Abc + "\n", "list", 0,
       1},
      {"SFV line in an .sfv list", "f 352441C2\n", "disc.sfv", 0, 1},
      {"SFV comment", "; comment\n" + Sha256Line("  f\n"), "list", 1, 1},
      {"result text", std::string("f,") + kSha256Abc + "\n", "list", 0, 1},
      {"one space among two-column lines", Sha256Line("  f\n") + Sha256Line(" g\n"), "list", 1, 1},
      {"what they read: tags, OpenSSL spelling, binary mode, CR LF, upper case, comments",
       std::string("SHA256 (a) = ") + kSha256Abc + "\nSHA256(b)= " + kSha256Abc + "\n" +
           Sha256Line(" *c\r\n") + "  " + kSha256AbcUpper + "  d\n# note\n",
       "list", 4, 0},
      {"a one-space list", Sha256Line(" f\n") + Sha256Line(" *g\n"), "list", 2, 0},
  };
  for (const StrictCase& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // The lenient read must accept every case, so each strict rejection is a form only strict mode
    // refuses.
    const ChecksumList lenient = ParseChecksumList(testCase.bytes, testCase.listName, "");
    EXPECT_EQ(lenient.malformedCount, 0);
    const ChecksumList strict =
        ParseChecksumList(testCase.bytes, testCase.listName, "", Algorithm::None, true);
    EXPECT_EQ(strict.entries.size(), testCase.entries);
    EXPECT_EQ(strict.malformedCount, testCase.malformed);
  }
}

TEST(ChecksumListReader, ReportsLineNumbersOfEntriesAndMalformedLines) {
  // Line numbers start at 1 and count blank lines: the empty line is 1, a is 2, junk is 3, b is 5
  // and x is 6.
  const std::string bytes = "\n" + Sha256Line("  a\n") + "junk\n\n" + Sha256Line("  b\n") + "x\n";
  const ChecksumList list = ParseChecksumList(bytes, "list", "");
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].line, 2);
  EXPECT_EQ(list.entries[1].line, 5);
  EXPECT_EQ(list.malformedLines, (std::vector<int64_t>{3, 6}));
  // The SHA1 line has SHA-1's 40 digits, so it counts as another algorithm's line. A SHA1 tag with
  // 64 digits would be malformed instead.
  const std::string mixed = std::string("MD5 (a) = ") + kMd5Abc +
                            "\nSHA1 (b) = " + "a9993e364706816aba3e25717850c26c9cd0d89d\n";
  EXPECT_EQ(ParseChecksumList(mixed, "list", "").otherAlgorithmLineNumbers,
            (std::vector<int64_t>{2}));
}

TEST(ChecksumListReader, WantedAlgorithmTakesItsLinesOnly) {
  const std::string bytes =
      std::string("MD5 (one) = ") + kMd5Abc + "\nSHA256 (two) = " + kSha256Abc + "\n";
  // With SHA-256 wanted, the MD5 line is skipped and counted.
  const ChecksumList list = ParseChecksumList(bytes, "list", "", Algorithm::Sha256);
  EXPECT_EQ(list.algorithm, Algorithm::Sha256);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].name, "two");
  EXPECT_EQ(list.otherAlgorithmLines, 1);
  // A wanted algorithm also names untagged digits of its length.
  const ChecksumList sha3 = ParseChecksumList(Sha256Line("  f\n"), "list", "", Algorithm::Sha3_256);
  EXPECT_EQ(sha3.algorithm, Algorithm::Sha3_256);
  EXPECT_EQ(sha3.entries.size(), 1u);
}

// Read with every algorithm, each line keeps its own; a value without a tag is open unless the
// list's name fixes its algorithm, and the first line's guess never fixes the next lines'.
TEST(ChecksumListReader, EveryAlgorithmKeepsEachLinesOwnAndLeavesLengthsOpen) {
  // The bool in each pair is algorithmFromLength: true when only the digit count chose the
  // algorithm, false when a tag or the list's name fixed it.
  const struct {
    const char* name;
    const char* listName;
    std::string bytes;
    std::vector<std::pair<Algorithm, bool>> entries;  // algorithm, from the length only
  } cases[] = {
      {"tagged lines of two algorithms",
       "CHECKSUMS",
       std::string("MD5 (a) = ") + kMd5Abc + "\nSHA256 (b) = " + kSha256Abc + "\n",
       {{Algorithm::Md5, false}, {Algorithm::Sha256, false}}},
      {"untagged values in a list whose name says nothing",
       "checksums.txt",
       Sha256Line("  a\n") + Sha256Line("  b\n"),
       {{Algorithm::Sha256, true}, {Algorithm::Sha256, true}}},
      {"untagged values in a list named for SHA3-256",
       "a.sha3-256",
       Sha256Line("  a\n"),
       {{Algorithm::Sha3_256, false}}},
      {"an untagged value after a tagged line of another length",
       "list",
       std::string("MD5 (a) = ") + kMd5Abc + "\n" + Sha256Line("  b\n"),
       {{Algorithm::Md5, false}, {Algorithm::Sha256, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChecksumList list =
        ParseChecksumList(c.bytes, c.listName, "", Algorithm::None, false, true);
    EXPECT_EQ(list.otherAlgorithmLines, 0);
    ASSERT_EQ(list.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(list.entries[i].algorithm, c.entries[i].first);
      EXPECT_EQ(list.entries[i].algorithmFromLength, c.entries[i].second);
    }
  }
}

TEST(ChecksumListReader, ResolvesRelativeNamesAgainstTheListFolder) {
  const std::string bytes = Sha256Line("  sub/rel\n") + Sha256Line("  /abs/file\n");
  // With and without a trailing slash, the folder joins to "/lists/sub/rel" with one separator.
  // Absolute names are left as written.
  for (const char* folder : {"/lists/", "/lists"}) {
    const ChecksumList list = ParseChecksumList(bytes, "SHA256SUMS", folder);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "sub/rel");
    EXPECT_EQ(list.entries[0].path, "/lists/sub/rel");
    EXPECT_EQ(list.entries[1].path, "/abs/file");
  }
}

TEST(ChecksumListReader, AlgorithmOfListNames) {
  // Suffixes are matched without regard to case, but only where the algorithm word starts the name
  // or follows a separator: "ubuntu-SHA512SUMS" matches, "xsha256sums" does not. .sfv means CRC32,
  // and names that say nothing give None.
  const std::pair<const char*, Algorithm> cases[] = {
      {"SHA256SUMS", Algorithm::Sha256},        {"sha1sums.txt", Algorithm::Sha1},
      {"ubuntu-SHA512SUMS", Algorithm::Sha512}, {"SHA3-384SUMS", Algorithm::Sha3_384},
      {"/x/release.iso.md5", Algorithm::Md5},   {"a.SHA224", Algorithm::Sha224},
      {"image.sha256sum", Algorithm::Sha256},   {"music.sfv", Algorithm::Crc32},
      {"CHECKSUMS", Algorithm::None},           {"notes.txt", Algorithm::None},
      {"xsha256sums", Algorithm::None},         {"", Algorithm::None},
  };
  for (const auto& [name, algorithm] : cases)
    EXPECT_EQ(ListAlgorithmOfName(name), algorithm) << name;
}

// `blake3` is the value ListNameSaysBlake3 must return, checked separately from the Algorithm
// result.
struct SignedListNameCase {
  const char* name;
  const char* fileName;
  Algorithm algorithm;
  bool blake3;
};

class SignedListNameTest : public testing::TestWithParam<SignedListNameCase> {};

TEST_P(SignedListNameTest, SignatureSuffixDoesNotHideTheAlgorithm) {
  EXPECT_EQ(ListAlgorithmOfName(GetParam().fileName), GetParam().algorithm);
  EXPECT_EQ(ListNameSaysBlake3(GetParam().fileName), GetParam().blake3);
}

// One signature suffix (.asc, .sig, .gpg, .sign or .minisig, in any case) is dropped before the
// name is read. "sha256sums.asc.asc" keeps one ".asc" and says nothing, while ".asc" alone leaves
// no name.
INSTANTIATE_TEST_SUITE_P(
    Names, SignedListNameTest,
    testing::Values(
        SignedListNameCase{"ClearsignedSums", "sha256sums.asc", Algorithm::Sha256, false},
        SignedListNameCase{"TextListSigned", "/x/SHA512SUMS.txt.sig", Algorithm::Sha512, false},
        SignedListNameCase{"BinarySignature", "SHA1SUMS.gpg", Algorithm::Sha1, false},
        SignedListNameCase{"SignSuffix", "release.iso.md5.sign", Algorithm::Md5, false},
        SignedListNameCase{"MinisignSuffix", "SHA3-256SUMS.MINISIG", Algorithm::Sha3_256, false},
        SignedListNameCase{"Blake3Signed", "B3SUMS.asc", Algorithm::None, true},
        SignedListNameCase{"OnlyOneSuffixIsTaken", "sha256sums.asc.asc", Algorithm::None, false},
        SignedListNameCase{"SuffixAloneIsNoName", ".asc", Algorithm::None, false},
        SignedListNameCase{"UnsignedNameSaysNothing", "notes.asc", Algorithm::None, false}),
    CaseName());

TEST(ChecksumListReader, MalformedLineNumbersAreBoundedButCounted) {
  std::string bytes;
  // 500 lines past the bound: the count keeps climbing while the list of numbers stops at
  // kMaxListedMalformedLines.
  const size_t lines = kMaxListedMalformedLines + 500;
  for (size_t i = 0; i < lines; ++i)
    bytes += "junk\n";
  const ChecksumList list = ParseChecksumList(bytes, "list", "");
  EXPECT_EQ(list.malformedCount, static_cast<int64_t>(lines));
  EXPECT_EQ(list.malformedLines.size(), kMaxListedMalformedLines);
}

TEST(ChecksumListFile, ReadsAFileAndResolvesAgainstItsFolder) {
  TempFolder folder;
  // The list sits in "sub", so its entry "f" resolves to sub/f, next to the list.
  const std::string path = folder.WriteFile("sub/SHA256SUMS", Sha256Line("  f\n"));
  const std::optional<ChecksumList> list = ReadChecksumList(path);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->entries.size(), 1u);
  EXPECT_EQ(list->entries[0].path, folder.PathOf("sub/f"));
}

// The file is read a block at a time: lines across block ends, the longest line an entry may
// take, a longer one (malformed) and a last line without a line feed come out as from the whole
// text.
TEST(ChecksumListFile, ReadsLinesAcrossBlocksAsTheWholeText) {
  const std::string longestName(kMaxListLineBytes - 66, 'n');
  std::string bytes =
      Sha256Line("  " + longestName + "\n") + "junk\n" + Sha256Line("  " + longestName + "n\n");
  // Padding past 300000 bytes makes the file span several read blocks, and the blank lines keep
  // the line numbering checked.
  for (int i = 0; bytes.size() < 300000; ++i)
    bytes += Sha256Line("  file" + std::to_string(i) + "\n") + "\n";
  bytes += Sha256Line("  last");
  TempFolder folder;
  const std::optional<ChecksumList> read = ReadChecksumList(folder.WriteFile("list", bytes));
  ASSERT_TRUE(read.has_value());
  // The same bytes parsed in one piece, with the same folder, serve as the reference.
  const ChecksumList whole = ParseChecksumList(bytes, "list", folder.path());
  ASSERT_EQ(read->entries.size(), whole.entries.size());
  for (size_t i = 0; i < whole.entries.size(); ++i) {
    EXPECT_EQ(read->entries[i].path, whole.entries[i].path);
    EXPECT_EQ(read->entries[i].line, whole.entries[i].line);
  }
  EXPECT_EQ(read->entries.front().name, longestName);
  EXPECT_EQ(read->entries.back().name, "last");
  EXPECT_EQ(read->malformedLines, (std::vector<int64_t>{2, 3}));
}

// Every tag the reader takes and every value's length fit in the bound of a line.
TEST(ChecksumListReader, LongestLineBoundHoldsEveryTagAndValue) {
  for (const AlgorithmInfo& info : Algorithms()) {
    EXPECT_LE(std::string_view(info.tag).size(), kLongestListTag) << info.tag;
    EXPECT_LE(static_cast<size_t>(info.hexDigits), kLongestListHex) << info.tag;
  }
}

// A line without end is malformed once it passes the bound, wherever the blocks end, and the
// reader holds no more of it than the bound; the lines after it are read.
TEST(ChecksumListReader, LineLongerThanAnyEntryIsMalformedWithoutBeingHeld) {
  const std::string endless(4 * kMaxListLineBytes, 'x');
  const std::string bytes = Sha256Line("  a\n") + endless + "\n" + Sha256Line("  b\n") + endless;
  // The block sizes put the bound's crossing in the middle of a block, across block ends, and in a
  // single block holding everything.
  for (const size_t block : {size_t{1000}, size_t{65536}, bytes.size()}) {
    ListLineReader reader = StartListReading("list", "");
    std::vector<std::string> names;
    std::vector<int64_t> malformed;
    size_t mostHeld = 0;
    // reader.lineNumber, read inside the callback, is the number of the line just returned.
    const auto take = [&](ListLineKind kind, const ListEntry& entry) {
      if (kind == ListLineKind::Entry)
        names.push_back(entry.name);
      else if (kind == ListLineKind::Malformed)
        malformed.push_back(reader.lineNumber);
    };
    ListEntry entry;
    // NextListLine returns complete lines from `part` until it runs out and keeps any tail in
    // unfinishedLine. mostHeld records the largest tail it ever holds.
    for (size_t at = 0; at < bytes.size(); at += block) {
      std::string_view part = std::string_view(bytes).substr(at, block);
      while (const std::optional<ListLineKind> kind = NextListLine(reader, part, entry))
        take(*kind, entry);
      mostHeld = std::max(mostHeld, reader.unfinishedLine.size());
    }
    // Returns the line left without a line feed, if any, once all blocks are fed.
    if (const std::optional<ListLineKind> kind = LastListLine(reader, entry))
      take(*kind, entry);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"})) << "blocks of " << block;
    EXPECT_EQ(malformed, (std::vector<int64_t>{2, 4})) << "blocks of " << block;
    EXPECT_LE(mostHeld, kMaxListLineBytes) << "blocks of " << block;
  }
  const ChecksumList whole = ParseChecksumList(bytes, "list", "");
  EXPECT_EQ(whole.entries.size(), 2u);
  EXPECT_EQ(whole.malformedLines, (std::vector<int64_t>{2, 4}));
}

TEST(ChecksumListFile, RefusesFoldersMissingFilesDevicesAndOversizedLists) {
  TempFolder folder;
  const std::string big = folder.PathOf("big");
  // ftruncate sets a size one byte over kMaxChecksumListBytes without writing data, so the size
  // limit is tested without a large write.
  const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxChecksumListBytes) + 1), 0);  // sparse
  close(fd);
  // Refused in turn: a folder, a missing file, a character device and the oversized file.
  for (const std::string& path :
       {folder.path(), folder.PathOf("missing"), std::string("/dev/null"), big}) {
    EXPECT_FALSE(ReadChecksumList(path).has_value()) << path;
  }
}

TEST(ChecksumListFile, FifoIsRefusedWithoutWaitingForAWriter) {
  TempFolder folder;
  const std::string fifo = folder.PathOf("fifo.md5");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // `read` starts true, so it only passes if the thread stores false. The main thread polls for up
  // to 10 s instead of joining, so a blocked open shows up as a failure rather than a hang.
  std::atomic<bool> returned{false};
  bool read = true;
  std::thread reading([&] {
    read = ReadChecksumList(fifo).has_value();
    returned = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!returned && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool blocked = !returned;
  if (blocked) {
    // Opening a writer without blocking releases a reader stuck waiting in open on the FIFO, so
    // join can return.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
      close(writer);
  }
  reading.join();
  EXPECT_FALSE(blocked) << "reading the list waited for a writer of the FIFO";
  EXPECT_FALSE(read);
}

// ---------------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------------

TEST(ChecksumListWriter, LinesOfBothFormsWithEscapes) {
  struct LineCase {
    ListForm form;
    Algorithm algorithm;
    std::string name;
    std::string expected;
  };
  // The GNU form escapes backslash, newline and carriage return and adds a leading backslash to
  // the line. Tabs are written as they are, and a leading star survives because text mode uses two
  // spaces. The BSD form puts its backslash before the tag.
  const LineCase cases[] = {
      {ListForm::Gnu, Algorithm::Md5, "a b", std::string(kMd5Abc) + "  a b\n"},
      {ListForm::Gnu, Algorithm::Md5, "*star", std::string(kMd5Abc) + "  *star\n"},
      {ListForm::Gnu, Algorithm::Md5, "x\\y\nz\r",
       "\\" + std::string(kMd5Abc) + "  x\\\\y\\nz\\r\n"},
      {ListForm::Gnu, Algorithm::Md5, "tab\there", std::string(kMd5Abc) + "  tab\there\n"},
      {ListForm::Bsd, Algorithm::Md5, "a b", std::string("MD5 (a b) = ") + kMd5Abc + "\n"},
      {ListForm::Bsd, Algorithm::Sha3_256, "n\nl",
       std::string("\\SHA3-256 (n\\nl) = ") + kSha256Abc + "\n"},
  };
  for (const LineCase& line : cases) {
    // The SHA3-256 row uses the 64-digit SHA-256 text of "abc" as its value.
    const char* checksum = line.algorithm == Algorithm::Md5 ? kMd5Abc : kSha256Abc;
    EXPECT_EQ(FormatListLine(line.form, line.algorithm, line.name, checksum), line.expected);
  }
}

TEST(ChecksumListWriter, NamesRelativeToTheListFolderOnlyBelowIt) {
  // A prefix is stripped only at a folder boundary. "/dx/f" is not under "/d", the folder itself
  // stays absolute, and a doubled slash after the folder leaves the name absolute.
  EXPECT_EQ(NameRelativeToFolder("/d/sub/f", "/d"), "sub/f");
  EXPECT_EQ(NameRelativeToFolder("/d/sub/f", "/d/"), "sub/f");
  EXPECT_EQ(NameRelativeToFolder("/dx/f", "/d"), "/dx/f");
  EXPECT_EQ(NameRelativeToFolder("/other/f", "/d/"), "/other/f");
  EXPECT_EQ(NameRelativeToFolder("/d/", "/d/"), "/d/");
  EXPECT_EQ(NameRelativeToFolder("/d//f", "/d/"), "/d//f");
}

const std::vector<std::string>& NastyNames() {
  // Each name tests one thing: spaces, a leading star, escapes, a tab, bytes that are not UTF-8,
  // the comma the result form splits on, and BSD's " = " inside a name.
  static const std::vector<std::string> names = {
      "plain.txt",  "with space", "*star",           "back\\slash", "new\nline",
      "car\rriage", "tab\tname",  "bad\xff\xfe.bin", "comma,name",  "(paren) = x",
  };
  return names;
}

TEST(ChecksumListWriter, RoundTripGivesBackTheRows) {
  for (const ListForm form : {ListForm::Gnu, ListForm::Bsd}) {
    std::vector<ListRow> rows;
    for (const std::string& name : NastyNames())
      rows.push_back({"/lists/sub/" + name, kSha256Abc});
    // One row outside /lists/ must come back with its absolute path.
    rows.push_back({"/elsewhere/file", kSha256Abc});
    const std::string text = BuildChecksumList(form, Algorithm::Sha3_256, rows, "/lists/");
    // The name results.sha3-256 lets the reader pick SHA3-256 for the untagged GNU form's 64-digit
    // values.
    const ChecksumList list = ParseChecksumList(text, "results.sha3-256", "/lists/");
    EXPECT_EQ(list.algorithm, Algorithm::Sha3_256);
    EXPECT_EQ(list.malformedCount, 0);
    ASSERT_EQ(list.entries.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(list.entries[i].path, rows[i].path);
      EXPECT_EQ(list.entries[i].checksum, rows[i].checksum);
    }
    // Rows below the folder are written relative to it.
    EXPECT_EQ(list.entries[0].name, "sub/plain.txt");
  }
}

// ---------------------------------------------------------------------------------------------
// Compatibility with the GNU tools on this machine.
// ---------------------------------------------------------------------------------------------

struct CommandResult {
  std::string output;
  int status = -1;
};

// The whole of standard output is read. pclose gives a wait status, so 0 means a normal exit with
// code 0, and -1 stays when popen fails.
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    result.output.append(chunk, got);
  result.status = pclose(pipe);
  return result;
}

bool HaveTool(const char* tool) {
  // `command -v` is a shell builtin, so it finds the tool without running it.
  return RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0;
}

struct ToolCase {
  const char* tool;
  Algorithm algorithm;
};
const ToolCase kTools[] = {{"sha256sum", Algorithm::Sha256}, {"md5sum", Algorithm::Md5}};

class GnuToolFolder : public testing::Test {
 protected:
  // A different content for each file gives each file its own digest, so a row matched to the
  // wrong file fails.
  void SetUp() override {
    for (size_t i = 0; i < NastyNames().size(); ++i)
      folder_.WriteFile(NastyNames()[i], "content " + std::to_string(i));
  }
  // The tool over every nasty name, run in the folder; names passed by a NUL-separated list.
  std::string ToolOutput(const std::string& tool, const std::string& options) {
    std::string names;
    for (const std::string& name : NastyNames())
      names += name + '\0';
    folder_.WriteFile(".names", names);
    // xargs -0 passes newlines, carriage returns and bytes that are not UTF-8 intact, and "--"
    // stops any name from being read as an option. Running inside the folder makes the tools print
    // relative names, which matches BuildChecksumList given folder_.path().
    return RunCommand("cd '" + folder_.path() + "' && xargs -0 " + tool + " " + options +
                      " -- < .names")
        .output;
  }
  std::vector<ListRow> OurRows(Algorithm algorithm) {
    std::vector<ListRow> rows;
    for (const std::string& name : NastyNames()) {
      // Full paths are hashed with our own code; the tool hashes the same files independently.
      const DigestOutcome outcome = DigestOfFile(folder_.PathOf(name), algorithm);
      EXPECT_EQ(outcome.failure, DigestFailure::None) << name;
      rows.push_back({folder_.PathOf(name), HexOfDigest(outcome.digest)});
    }
    return rows;
  }
  TempFolder folder_;
};

TEST_F(GnuToolFolder, OurListsAreByteIdenticalToTheTools) {
  for (const ToolCase& tool : kTools) {
    // GTEST_SKIP ends the whole test, so a missing sha256sum also skips the md5sum case.
    if (!HaveTool(tool.tool))
      GTEST_SKIP() << tool.tool << " is not installed";
    const std::vector<ListRow> rows = OurRows(tool.algorithm);
    // The GNU form is compared with the tool's default output and the BSD form with --tag, byte
    // for byte, escapes included.
    EXPECT_EQ(BuildChecksumList(ListForm::Gnu, tool.algorithm, rows, folder_.path()),
              ToolOutput(tool.tool, ""))
        << tool.tool;
    EXPECT_EQ(BuildChecksumList(ListForm::Bsd, tool.algorithm, rows, folder_.path()),
              ToolOutput(tool.tool, "--tag"))
        << tool.tool << " --tag";
  }
}

TEST_F(GnuToolFolder, ToolsCheckOurListsAndWeReadTheirs) {
  for (const ToolCase& tool : kTools) {
    if (!HaveTool(tool.tool))
      GTEST_SKIP() << tool.tool << " is not installed";
    const std::vector<ListRow> rows = OurRows(tool.algorithm);
    for (const ListForm form : {ListForm::Gnu, ListForm::Bsd}) {
      folder_.WriteFile("ours.list", BuildChecksumList(form, tool.algorithm, rows, folder_.path()));
      // --strict makes any improperly formatted line fail the check. stderr is merged so the
      // tool's complaints appear with the failure.
      const CommandResult check =
          RunCommand("cd '" + folder_.path() + "' && " + tool.tool + " --strict -c ours.list 2>&1");
      EXPECT_EQ(check.status, 0) << tool.tool << "\n" << check.output;
    }
    for (const char* options : {"", "--tag"}) {
      // The generic name "list" leaves the algorithm to tags and digit counts, and it must still
      // come out as the tool's algorithm.
      const ChecksumList theirs =
          ParseChecksumList(ToolOutput(tool.tool, options), "list", folder_.path());
      EXPECT_EQ(theirs.algorithm, tool.algorithm);
      EXPECT_EQ(theirs.malformedCount, 0);
      ASSERT_EQ(theirs.entries.size(), rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(theirs.entries[i].path, rows[i].path);
        EXPECT_EQ(theirs.entries[i].checksum, rows[i].checksum);
      }
    }
  }
}

}  // namespace
