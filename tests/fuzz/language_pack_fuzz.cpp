// Any bytes as the ZIP language pack: the walk must stay within its limits, offer only root
// files, and building the catalogue and loading every language must neither crash nor leak.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "image/png.h"
#include "lang/catalogue.h"
#include "lang/pack_archive.h"
#include "lang/pack_reading.h"

namespace {

// Reads each root file with the limit of its kind: the "flag" extension gets the flag limit and
// every other file the language-file limit. Any read that succeeds must fit that limit's byte
// count.
void WalkEveryEntry(const pack::ArchiveSource& source) {
  pack::PackArchive archive;
  // Random bytes that do not open as an archive are an expected outcome, not a failure.
  if (!pack::OpenArchive(archive, source))
    return;
  while (pack::NextRootFile(archive)) {
    Require(pack::IsRootFileName(archive.entryName));
    const auto extension = pack::ExtensionOf(archive.entryName);
    const pack::ReadLimit limit =
        extension && *extension == "flag" ? pack::kArchiveFlagLimit : pack::kLanguageFileLimit;
    if (const auto content = pack::ReadEntry(archive, limit))
      Require(content->size() <= limit.bytes);
  }
  pack::CloseArchive(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One in-memory source serves the walk, the catalogue fill and every text load.
  const pack::ArchiveSource source = pack::ArchiveInMemory(bytes);
  WalkEveryEntry(source);

  LanguageCatalogueMap catalogue;
  // Gets each flag's bytes, which must be non-empty and within kMaxArchiveFlagBytes. It returns
  // the entry's index when PNG dimensions can be read within a side of 1024, else -1.
  pack::FillCatalogueFromArchive(catalogue, source, [](size_t index, std::string_view flag) {
    Require(!flag.empty() && flag.size() <= pack::kMaxArchiveFlagBytes);
    const auto size = platform::PngDimensions(reinterpret_cast<const unsigned char*>(flag.data()),
                                              flag.size(), 1024);
    return size ? static_cast<int>(index) : -1;
  });
  // Walking the catalogue must yield exactly one item per entry.
  Require(WalkLanguages(catalogue).size() == catalogue.entries.size());

  pack::TextTable table;
  // Every language loads into the same table, so loads over texts from earlier languages are
  // exercised.
  for (const LanguageInfo& language : catalogue.entries) {
    pack::LoadTextsFromArchive(table, source, language.Key);
  }
  return 0;
}
