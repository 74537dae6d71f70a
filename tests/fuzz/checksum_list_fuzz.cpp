// Any bytes must parse within bounds, every entry must carry a checksum of its algorithm's
// length in lower-case hex, and what was read must come back unchanged from our writer.

#include <cstddef>
#include <cstdint>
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
  if (list.entries.empty())
    return 0;
  const AlgorithmInfo* info = FindAlgorithm(list.algorithm);
  Require(info != nullptr);
  std::vector<ListRow> rows;
  for (const ListEntry& entry : list.entries) {
    Require(!entry.name.empty() && entry.line >= 1);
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
