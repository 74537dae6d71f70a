// Any bytes must parse within bounds, every entry must carry a checksum of its algorithm's
// length in lower-case hex, and what was read must come back unchanged from our writer. Read
// with every algorithm, the same bytes give the same lines: those of the first algorithm and
// those of the others, each entry with a checksum of its own algorithm's length, and a value
// whose algorithm only its length tells among the algorithms of that length. Read in blocks as a
// file or a pipe gives them, the bytes give the same lines as read whole, and the reader never
// holds more of a line than the longest valid one.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum_list.h"
#include "fuzz_require.h"

namespace {

bool IsLowerHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

void RequireSameEntries(const ChecksumList& read, const ChecksumList& reread) {
  Require(reread.malformedCount == 0 && reread.otherAlgorithmLines == 0);
  Require(reread.algorithm == read.algorithm);
  Require(reread.entries.size() == read.entries.size());
  for (size_t i = 0; i < read.entries.size(); ++i) {
    Require(reread.entries[i].path == read.entries[i].path);
    Require(reread.entries[i].checksum == read.entries[i].checksum);
  }
}

// The list read with every algorithm against the list read with one.
void RequireEveryAlgorithmReading(const ChecksumList& one, const ChecksumList& every) {
  Require(every.otherAlgorithmLines == 0);
  Require(every.malformedCount == one.malformedCount);
  Require(every.entries.size() ==
          one.entries.size() + static_cast<size_t>(one.otherAlgorithmLines));
  size_t matched = 0;
  for (const ListEntry& entry : every.entries) {
    const AlgorithmInfo* info = FindAlgorithm(entry.algorithm);
    Require(info != nullptr);
    Require(entry.checksum.size() == static_cast<size_t>(info->hexDigits));
    Require(IsLowerHex(entry.checksum));
    if (entry.algorithmFromLength) {
      const std::vector<Algorithm> candidates = AlgorithmsOfHexLength(entry.checksum.size());
      Require(std::find(candidates.begin(), candidates.end(), entry.algorithm) != candidates.end());
    }
    if (matched < one.entries.size() && one.entries[matched].line == entry.line) {
      Require(one.entries[matched].path == entry.path);
      Require(one.entries[matched].checksum == entry.checksum);
      ++matched;
    }
  }
  Require(matched == one.entries.size());
}

// The list read in blocks of `block` bytes against the list read whole.
void RequireSameLinesInBlocks(std::string_view bytes, const char* listName, Algorithm wanted,
                              size_t block, const ChecksumList& whole) {
  ListLineReader reader = StartListReading(listName, "/folder/", wanted);
  ListEntry entry;
  size_t entries = 0;
  int64_t malformed = 0;
  const auto take = [&](ListLineKind kind) {
    if (kind == ListLineKind::Entry) {
      Require(entries < whole.entries.size());
      Require(entry.path == whole.entries[entries].path);
      Require(entry.line == whole.entries[entries].line);
      ++entries;
    } else if (kind == ListLineKind::Malformed) {
      ++malformed;
    }
  };
  for (size_t at = 0; at < bytes.size(); at += block) {
    std::string_view part = bytes.substr(at, block);
    while (const std::optional<ListLineKind> kind = NextListLine(reader, part, entry))
      take(*kind);
    Require(reader.unfinishedLine.size() <= kMaxListLineBytes);
  }
  if (const std::optional<ListLineKind> kind = LastListLine(reader, entry))
    take(*kind);
  Require(entries == whole.entries.size());
  Require(malformed == whole.malformedCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the list's name (which hints at the algorithm) and a wanted algorithm.
  static const char* const kNames[] = {"list",  "SHA256SUMS", "x.sfv",
                                       "x.md5", "a.sha3-512", "r.txt"};
  const uint8_t selector = data[0];
  const char* listName = kNames[selector % std::size(kNames)];
  const Algorithm wanted =
      (selector & 0x80) != 0 ? static_cast<Algorithm>((selector >> 3) % 17) : Algorithm::None;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const ChecksumList list = ParseChecksumList(bytes, listName, "/folder/", wanted);
  Require(list.malformedLines.size() <= kMaxListedMalformedLines);
  Require(static_cast<int64_t>(list.malformedLines.size()) <= list.malformedCount);
  RequireSameLinesInBlocks(bytes, listName, wanted, 1 + (selector >> 1) % 61, list);
  if (wanted == Algorithm::None)
    RequireEveryAlgorithmReading(
        list, ParseChecksumList(bytes, listName, "/folder/", Algorithm::None, false, true));
  if (list.entries.empty())
    return 0;
  const AlgorithmInfo* info = FindAlgorithm(list.algorithm);
  Require(info != nullptr);
  std::vector<ListRow> rows;
  for (const ListEntry& entry : list.entries) {
    Require(!entry.name.empty() && entry.line >= 1);
    // A name no file can have may not fit a line once escaped: nothing to write back.
    if (entry.name.size() >= PATH_MAX)
      return 0;
    Require(entry.checksum.size() == static_cast<size_t>(info->hexDigits));
    Require(IsLowerHex(entry.checksum));
    rows.push_back({entry.path, entry.checksum});
  }
  for (const ListForm form : {ListForm::Gnu, ListForm::Bsd}) {
    const std::string written = BuildChecksumList(form, list.algorithm, rows, "/folder/");
    RequireSameEntries(list, ParseChecksumList(written, "list", "/folder/", list.algorithm));
  }
  return 0;
}
