/*
 * Fills the language catalogue and loads one language's texts from a pack that is either a folder
 * or a ZIP archive. FormOfPack picks the form, and the folder or archive variant does the work.
 * Filling reads each language file's header group into an entry keyed by display name. It then
 * looks for a flag named after each entry's Key and stores the image number that decodeFlag
 * returns. Loading finds the one language file of a key and copies every key of every group into
 * the table. Folder listings match extensions in any letter case; archive entries match only in
 * exact case.
 */
#include "lang/pack_reading.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_set>

#include "lang/text_keys.h"
#include "os/files.h"
#include "os/text.h"

namespace pack {

namespace {

constexpr std::string_view kLanguageExtension = "language";
constexpr std::string_view kFlagExtension = "flag";

// The catalogue fields in the order of kLanguageHeaderKeys.
constexpr std::u16string LanguageInfo::*kHeaderFields[] = {
    &LanguageInfo::Name,   &LanguageInfo::Version, &LanguageInfo::Date,
    &LanguageInfo::Author, &LanguageInfo::LangId,  &LanguageInfo::Software,
};
// ReadLanguageHeader pairs the two arrays by position. The assertion keeps their lengths equal, so
// every header key has its field.
static_assert(std::size(kHeaderFields) == std::size(kLanguageHeaderKeys));

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Adding 32 maps 'A' to 'Z' onto 'a' to 'z'. Every other byte, UTF-8 ones included, must match
  // exactly.
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool HasExtensionIgnoringCase(std::string_view name, std::string_view extension) {
  const std::optional<std::string_view> actual = ExtensionOf(name);
  return actual && EqualsIgnoringAsciiCase(*actual, extension);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  return folder + platform::kPathSeparator + std::string(name);
}

// The file of `stem` with `extension` in the folder: the exact name when something of that
// name is there, else the first listed file of that stem whose extension differs only in
// letter case. The pack's listing matches extensions that way, so whatever it lists must also
// be found again.
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view stem,
                                        std::string_view extension) {
  const std::string exact = std::string(stem) + '.' + std::string(extension);
  // Checking the built name keeps a stem holding "/", "\" or ".." from reaching outside the
  // folder.
  if (!IsRootFileName(exact))
    return std::nullopt;
  // Anything of the exact name counts here, not only a regular file.
  if (platform::KindOfPath(InFolder(folder, exact)) != platform::PathKind::Missing) {
    return InFolder(folder, exact);
  }
  const auto listing = platform::ListFolder(folder);
  if (!listing)
    return std::nullopt;
  for (const platform::FolderEntry& entry : *listing) {
    // The stem is compared exactly and the extension in any case, so "en_GB.FLAG" is found for
    // "en_GB".
    if (StemOf(entry.name) == stem && HasExtensionIgnoringCase(entry.name, extension)) {
      return InFolder(folder, entry.name);
    }
  }
  return std::nullopt;
}

// A language file in a folder is held to the same size limit as one in an archive.
bool OpenFolderLanguageFile(keyed::KeyedTextFile& file, const std::string& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path, kLanguageFileLimit.bytes);
  // When ReadWholeFile yields no bytes, for whatever cause, `file` stays unopened and the caller
  // skips the file or fails.
  if (!bytes)
    return false;
  keyed::OpenFromBytes(file, *bytes);
  return true;
}

size_t IndexOf(const LanguageCatalogueMap& catalogue, const LanguageInfo* language) {
  // The pointer difference gives the entry's index. The pointer must point into `entries` as it is
  // now, with nothing added since.
  return static_cast<size_t>(language - catalogue.entries.data());
}

}  // namespace

PackForm FormOfPack(const std::string& packPath) {
  switch (platform::KindOfPath(packPath)) {
    case platform::PathKind::Folder:
      return PackForm::Folder;
    case platform::PathKind::File:
      // An empty file, or one whose size cannot be read, is no pack.
      return platform::FileSize(packPath).value_or(0) > 0 ? PackForm::Archive : PackForm::None;
    case platform::PathKind::Missing:
    case platform::PathKind::Other:
      break;
  }
  return PackForm::None;
}

void ReadLanguageHeader(LanguageCatalogueMap& catalogue, keyed::KeyedTextFile& file,
                        const std::u16string& key) {
  keyed::SelectGroup(file, kLanguageFileGroup);
  // The entry is found or added by display name before the other fields are read. Two files of the
  // same name therefore share one entry, and the later file's Key and fields win. A missing name
  // reads as u"" and still makes an entry.
  LanguageInfo& language =
      FindOrAddLanguage(catalogue, keyed::ReadText(file, kLanguageHeaderKeys[0], u""));
  language.Key = key;
  for (size_t field = 0; field < std::size(kHeaderFields); ++field) {
    // The first field is Name, written again with the value it was keyed under.
    language.*kHeaderFields[field] = keyed::ReadText(file, kLanguageHeaderKeys[field], u"");
  }
}

void LoadKeyedTexts(TextTable& table, keyed::KeyedTextFile& file) {
  if (!keyed::RewindGroups(file))
    return;
  while (keyed::NextGroup(file)) {
    if (!keyed::RewindKeys(file))
      continue;
    while (keyed::NextKey(file)) {
      // Assigning by key means that a key repeated in a later group replaces the earlier value.
      table[keyed::CurrentKeyName(file)] = keyed::CurrentKeyValue(file);
    }
  }
}

void FillCatalogue(LanguageCatalogueMap& catalogue, const std::string& packPath,
                   const FlagDecoder& decodeFlag) {
  switch (FormOfPack(packPath)) {
    case PackForm::Folder:
      FillCatalogueFromFolder(catalogue, packPath, decodeFlag);
      break;
    case PackForm::Archive:
      FillCatalogueFromArchive(catalogue, ArchiveFile(packPath), decodeFlag);
      break;
    case PackForm::None:
      break;
  }
}

void FillCatalogueFromFolder(LanguageCatalogueMap& catalogue, const std::string& folder,
                             const FlagDecoder& decodeFlag) {
  const auto listing = platform::ListFolder(folder);
  if (!listing)
    return;
  size_t taken = 0;
  for (const platform::FolderEntry& entry : *listing) {
    // `taken` counts only files that opened, so unreadable ones use up none of the
    // kMaxPackLanguages allowance.
    if (taken == kMaxPackLanguages)
      break;
    if (!IsRootFileName(entry.name) || !HasExtensionIgnoringCase(entry.name, kLanguageExtension)) {
      continue;
    }
    keyed::KeyedTextFile file;
    if (!OpenFolderLanguageFile(file, InFolder(folder, entry.name)))
      continue;
    ++taken;
    ReadLanguageHeader(catalogue, file, platform::Utf8ToUtf16(StemOf(entry.name)));
    keyed::Close(file);
  }

  // The walk covers every catalogue entry, including those present before this call. Nothing is
  // added in this loop, so the walked pointers stay valid for IndexOf.
  for (const LanguageInfo* language : WalkLanguages(catalogue)) {
    const std::optional<std::string> path =
        FindInFolder(folder, platform::Utf16ToUtf8(language->Key), kFlagExtension);
    // A flag that is missing, empty or of unknown size is passed over.
    if (!path || platform::FileSize(*path).value_or(0) <= 0)
      continue;
    const std::optional<std::string> bytes = platform::ReadWholeFile(*path, kMaxFolderFlagBytes);
    if (!bytes || bytes->empty())
      continue;
    const size_t index = IndexOf(catalogue, language);
    catalogue.entries[index].Flag = decodeFlag(index, *bytes);
  }
}

void FillCatalogueFromArchive(LanguageCatalogueMap& catalogue, const ArchiveSource& source,
                              const FlagDecoder& decodeFlag) {
  PackArchive archive;
  if (!OpenArchive(archive, source))
    return;
  size_t taken = 0;
  while (taken < kMaxPackLanguages && NextRootFile(archive)) {
    const std::optional<std::string_view> extension = ExtensionOf(archive.entryName);
    // Unlike the folder listing, this compares exactly, so "de.LANGUAGE" is skipped in an archive.
    if (!extension || *extension != kLanguageExtension)
      continue;
    const std::optional<std::string> content = ReadEntry(archive, kLanguageFileLimit);
    if (!content)
      continue;
    ++taken;
    keyed::KeyedTextFile file;
    keyed::OpenFromBytes(file, *content);
    ReadLanguageHeader(catalogue, file, platform::Utf8ToUtf16(StemOf(archive.entryName)));
    keyed::Close(file);
  }
  // The first walk ends here because ReadNamedEntries opens the source again; a buffer source must
  // still be alive then.
  CloseArchive(archive);

  // The flags in a second walk, one for all of them.
  std::unordered_set<std::string> flagNames;
  for (const LanguageInfo& language : catalogue.entries) {
    // Flag names come from every entry's Key in exact case, so only an entry named exactly Key
    // plus ".flag" matches.
    flagNames.insert(platform::Utf16ToUtf8(language.Key) + '.' + std::string(kFlagExtension));
  }
  const auto flags = ReadNamedEntries(source, flagNames, kArchiveFlagLimit);
  for (const LanguageInfo* language : WalkLanguages(catalogue)) {
    const auto flag =
        flags.find(platform::Utf16ToUtf8(language->Key) + '.' + std::string(kFlagExtension));
    // A flag longer than kArchiveFlagLimit arrives cut, not missing; an empty one is skipped.
    if (flag == flags.end() || flag->second.empty())
      continue;
    const size_t index = IndexOf(catalogue, language);
    // decodeFlag gets the entry's index and returns the image number stored as Flag.
    catalogue.entries[index].Flag = decodeFlag(index, flag->second);
  }
}

bool LoadTexts(TextTable& table, const std::string& packPath, const std::u16string& key) {
  switch (FormOfPack(packPath)) {
    case PackForm::Folder:
      return LoadTextsFromFolder(table, packPath, key);
    case PackForm::Archive:
      return LoadTextsFromArchive(table, ArchiveFile(packPath), key);
    case PackForm::None:
      break;
  }
  return false;
}

bool LoadTextsFromFolder(TextTable& table, const std::string& folder, const std::u16string& key) {
  const std::optional<std::string> path =
      FindInFolder(folder, platform::Utf16ToUtf8(key), kLanguageExtension);
  keyed::KeyedTextFile file;
  // False when the key has no file or the file cannot be read within the limit; the table is left
  // untouched.
  if (!path || !OpenFolderLanguageFile(file, *path))
    return false;
  LoadKeyedTexts(table, file);
  keyed::Close(file);
  return true;
}

bool LoadTextsFromArchive(TextTable& table, const ArchiveSource& source,
                          const std::u16string& key) {
  const std::string name = platform::Utf16ToUtf8(key) + '.' + std::string(kLanguageExtension);
  // A key holding "/", "\" or ".." is refused before the archive is opened.
  if (!IsRootFileName(name))
    return false;
  const auto found = ReadNamedEntries(source, {name}, kLanguageFileLimit);
  if (found.empty())
    return false;
  keyed::KeyedTextFile file;
  // `found` holds at most the one name asked for, so its first element is that language file.
  keyed::OpenFromBytes(file, found.begin()->second);
  LoadKeyedTexts(table, file);
  keyed::Close(file);
  return true;
}

}  // namespace pack
