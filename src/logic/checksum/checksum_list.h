// Checksum lists: reading the forms people publish next to their files (GNU, BSD tagged, SFV and
// our own result text) and writing the GNU and BSD forms so that the usual command-line tools
// check them. Pure logic on native byte strings; reading a list from disk is the one file access.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/algorithms.h"

// The names a detached signature has beside its list ("LIST.gpg" ...), in the order they are
// looked for. A list signed inline is often named so too ("sha256sums.asc").
constexpr const char* kSignatureSuffixes[] = {".gpg", ".sign", ".asc", ".sig", ".minisig"};

// The algorithm a list's file name suggests: ".md5", ".sha256", ".sha3-256", ".sfv", "SHA1SUMS",
// "sha512sums.txt" ... None when the name says nothing. A signature's suffix after it is not
// part of it ("sha256sums.asc", "SHA256SUMS.txt.sig").
Algorithm ListAlgorithmOfName(std::string_view listFileName);

// Whether the list's name says BLAKE3 (".b3", "B3SUMS", any name with "blake3"): its checksums
// have SHA-256's length, and must not be read as such.
bool ListNameSaysBlake3(std::string_view listFileName);

struct ListEntry {
  std::string name;      // as the list writes it, unescaped (native bytes)
  std::string path;      // the name resolved against the list's folder unless absolute
  std::string checksum;  // lower-case hexadecimal
  int64_t line = 0;      // 1-based line number in the list
  Algorithm algorithm = Algorithm::None;  // the line's tag, else the likeliest of its length
  // Neither a tag, the list's name nor the caller fixed the line's algorithm: every algorithm of
  // the checksum's length may have made it (see AlgorithmsOfHexLength).
  bool algorithmFromLength = false;
};

struct ChecksumList {
  Algorithm algorithm = Algorithm::None;
  // The algorithm was only guessed from the length of untagged checksums: neither a tag, the
  // list's name nor the caller named it (SHA2 and SHA3 share every length).
  bool algorithmFromLength = false;
  std::vector<ListEntry> entries;
  // Lines that are neither blank, a comment nor a checksum line: how many, and the numbers of the
  // first kMaxListedMalformedLines of them (a damaged list must not cost memory per line).
  int64_t malformedCount = 0;
  std::vector<int64_t> malformedLines;
  // Well-formed lines of another algorithm than the one taken (lists that mix algorithms): how
  // many, and the numbers of the first kMaxListedMalformedLines of them.
  int64_t otherAlgorithmLines = 0;
  std::vector<int64_t> otherAlgorithmLineNumbers;
};

// Lists larger than this are refused: a checksum list is text a person could read.
constexpr size_t kMaxChecksumListBytes = 128u << 20;
constexpr size_t kMaxListedMalformedLines = 1000;

// The longest line a valid entry can take. A name the system opens has fewer than PATH_MAX bytes,
// and escaping can double them; the longest tag and the longest hexadecimal value come beside
// it, and the rest is room for what may surround them (a byte-order mark, the escape's backslash,
// " (" and ") = ", blanks, a carriage return). A longer line cannot be a checksum line: it is
// improperly formatted as soon as this length is passed, and the rest of it is skipped unheld,
// so that a line without end costs no more than this.
constexpr size_t kLongestListTag = 16;   // "BLAKE2B-512"; the reader's tests check every tag
constexpr size_t kLongestListHex = 128;  // SHA-512, SHA3-512, BLAKE2b-512
constexpr size_t kListLineSeparatorRoom = 64;
constexpr size_t kMaxListLineBytes =
    kLongestListTag + 2 * PATH_MAX + kLongestListHex + kListLineSeparatorRoom;

// Reads the list in `bytes`. `listFileName` (the file name or path of the list) helps to recognise
// the algorithm; `listFolder` is what relative names are resolved against (empty: names stay as
// they are; otherwise a separator is added when missing). `wanted` takes the lines of that
// algorithm; with None, the algorithm of the first checksum line is taken. `onlyGnuForms` reads
// only what the GNU tools read (no byte-order mark, SFV, result text, ';' comments, lower-case or
// foreign tags, one-space lines among two-column ones): the rest counts as malformed, so that a
// strict check fails where theirs does. `everyAlgorithm` (with `wanted` None) takes the lines of
// every algorithm, each with its own, as lists that mix algorithms are checked; there are then no
// lines of another algorithm.
ChecksumList ParseChecksumList(std::string_view bytes, std::string_view listFileName,
                               std::string_view listFolder, Algorithm wanted = Algorithm::None,
                               bool onlyGnuForms = false, bool everyAlgorithm = false);

// Reads the list file at `path` (its folder resolves relative names). Nothing when it is not a
// readable regular file or is larger than kMaxChecksumListBytes; FIFOs and devices are refused
// without waiting.
std::optional<ChecksumList> ReadChecksumList(const std::string& path,
                                             Algorithm wanted = Algorithm::None);

// Reading a list one line at a time, so that a list of any length costs the memory of one line.
// How the untagged lines of one list separate digits and name: GNU lines put two characters there
// (a space or '*', then the name); lines of one space ("hex name", as BSD tools and
// `sed 's/  / /'` write) keep everything after that space as the name. The first untagged line
// decides for the whole list: reading "hex *c" as binary-mode "c" in a one-space list would check
// another file than the one listed.
enum class ListUntaggedForm { Undecided, TwoColumns, OneSpace };

struct ListLineReader {
  Algorithm algorithm = Algorithm::None;  // wanted, else that of the first checksum line
  bool algorithmFromLength = false;       // see ChecksumList
  Algorithm nameHint = Algorithm::None;   // what the list's name suggests
  Algorithm hint = Algorithm::None;       // for the line being read
  bool sfvFirst = false;
  bool onlyGnuForms = false;
  bool everyAlgorithm = false;  // see ParseChecksumList
  ListUntaggedForm untagged = ListUntaggedForm::Undecided;
  std::string listFolder;
  int64_t lineNumber = 0;  // of the last line read
  // Reading blocks of bytes (NextListLine): the start of a line whose line feed has not come yet,
  // and whether the line being read is too long to be one and its rest is being skipped.
  std::string unfinishedLine;
  bool skippingLongLine = false;
};

enum class ListLineKind { Skipped, Entry, Malformed, OtherAlgorithm };

// A reader for a list, with the arguments of ParseChecksumList.
ListLineReader StartListReading(std::string_view listFileName, std::string_view listFolder,
                                Algorithm wanted = Algorithm::None, bool onlyGnuForms = false,
                                bool everyAlgorithm = false);
// Reads the next line of the list, without its line feed; `entry` is filled for an Entry. A line
// longer than kMaxListLineBytes is Malformed.
ListLineKind ReadListLine(ListLineReader& reader, std::string_view line, ListEntry& entry);

// Reads a list in blocks as they come (from a file or a pipe): takes bytes from the front of
// `bytes` until a line ends and reads that line (ReadListLine). Nothing once `bytes` is used up;
// the start of a line it leaves unfinished is kept for the next block. A line is Malformed as
// soon as it passes kMaxListLineBytes, and its rest, up to the next line feed, is skipped.
std::optional<ListLineKind> NextListLine(ListLineReader& reader, std::string_view& bytes,
                                         ListEntry& entry);
// After the last block: the list's last line when no line feed ended it.
std::optional<ListLineKind> LastListLine(ListLineReader& reader, ListEntry& entry);

enum class ListForm { Gnu, Bsd };

// One line of a list with its LF: "<hex>  <name>" or "SHA256 (<name>) = <hex>". A name with a
// backslash, a line feed or a carriage return is escaped as GNU tools do (a leading backslash on
// the line; "\\", "\n" and "\r" in the name), so every entry stays on one line.
std::string FormatListLine(ListForm form, Algorithm algorithm, std::string_view name,
                           std::string_view checksum);
// The name with "\\", "\n" and "\r" written as those two-character escapes, as the GNU tools
// write a name that needs them (the leading backslash of the line is the caller's).
std::string EscapedName(std::string_view name);

// `path` relative to `folder` when it lies below it, otherwise `path` unchanged.
std::string NameRelativeToFolder(std::string_view path, std::string_view folder);

struct ListRow {
  std::string path;      // native path bytes
  std::string checksum;  // lower-case hexadecimal
};
// A whole list for a file to be saved in `listFolder`: one line per row, names relative to that
// folder where they lie below it.
std::string BuildChecksumList(ListForm form, Algorithm algorithm, const std::vector<ListRow>& rows,
                              std::string_view listFolder);
