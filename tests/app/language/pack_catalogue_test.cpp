// Building the catalogue from a language pack in either form: which files count as languages,
// their order, duplicate names, flags, and packs that cannot be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <ostream>

#include "image/geometry.h"
#include "image/png.h"
#include "lang/pack_archive.h"
#include "lang/pack_reading.h"
#include "language/loading.h"
#include "os/text.h"
#include "tests/app/language/pack_test_support.h"
#include "widgets/images.h"

// Lists the catalogue as name–key pairs in menu order, so one comparison checks both the order and
// which file each entry came from.
std::vector<WalkedLanguage> WalkedCatalogue() {
  std::vector<WalkedLanguage> walked;
  for (const LanguageInfo* language : WalkLanguages(AppState.LanguageCatalogue)) {
    walked.push_back({language->Name, language->Key});
  }
  return walked;
}

// gtest uses this overload to print WalkedLanguage values in failure messages, converting both
// UTF-16 fields to UTF-8.
void PrintTo(const WalkedLanguage& language, std::ostream* out) {
  *out << platform::Utf16ToUtf8(language.name) << " (" << platform::Utf16ToUtf8(language.key)
       << ")";
}

namespace {

// Like LoadTexts, each test here runs once per pack form.
class PackCatalogue : public LanguagePackTest, public testing::WithParamInterface<PackKind> {};

INSTANTIATE_TEST_SUITE_P(Forms, PackCatalogue, testing::Values(PackKind::Folder, PackKind::Zip),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// README.md is skipped because only .language files count. The walk follows the name buckets,
// English 112, Italiano 239, Deutsch 472, whatever the order of the files in the pack.
TEST_P(PackCatalogue, ListsLanguagesInHashOrderWithTheirHeaders) {
  BuildLanguageCatalogue(Pack(GetParam(), {
                                              {"de_DE.language", LanguageFile("Deutsch")},
                                              {"en_GB.language", LanguageFile("English")},
                                              {"it_IT.language", LanguageFile("Italiano")},
                                              {"README.md", "not a language"},
                                          }));
  EXPECT_EQ(WalkedCatalogue(),
            (std::vector<WalkedLanguage>{
                {u"English", u"en_GB"}, {u"Italiano", u"it_IT"}, {u"Deutsch", u"de_DE"}}));
  // The header fields follow LanguageFile's fixed pattern, e.g. "date of English". Flag stays -1
  // because the pack holds no flag file.
  const LanguageInfo* english = FindLanguage(AppState.LanguageCatalogue, u"English");
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->Version, u"1.0");
  EXPECT_EQ(english->Date, u"date of English");
  EXPECT_EQ(english->Author, u"author of English");
  EXPECT_EQ(english->LangId, u"id of English");
  EXPECT_EQ(english->Software, u"Sumvane");
  EXPECT_EQ(english->Flag, -1);
}

TEST_P(PackCatalogue, FilesWithoutANameShareTheEmptyEntryAtTheTopOfTheMenu) {
  // The folder is listed by name, the archive walked in its own order: the file read last
  // gives the shared entry its key.
  const bool zip = GetParam() == PackKind::Zip;
  // b_B has no name and a_A has no header group at all. Both give the empty name, which falls in
  // bucket 0 and so leads the walk.
  BuildLanguageCatalogue(Pack(GetParam(), {
                                              {"b_B.language", LanguageFile(nullptr)},
                                              {"a_A.language", "[Other]\r\nx = y\r\n"},
                                              {"en_GB.language", LanguageFile("English")},
                                          }));
  // The folder reads a_A then b_B, so b_B's key wins; the archive reads b_B then a_A, so a_A's key
  // wins.
  EXPECT_EQ(WalkedCatalogue(),
            (std::vector<WalkedLanguage>{{u"", zip ? u"a_A" : u"b_B"}, {u"English", u"en_GB"}}));
}

// Two files named English give a single entry, and both its key and its Version come from the file
// read last.
TEST_P(PackCatalogue, DuplicateDisplayNameBelongsToTheFileReadLast) {
  const bool zip = GetParam() == PackKind::Zip;
  BuildLanguageCatalogue(Pack(GetParam(), {
                                              {"b_B.language", LanguageFile("English", "", "2")},
                                              {"a_A.language", LanguageFile("English", "", "1")},
                                          }));
  ASSERT_EQ(WalkedCatalogue(), (std::vector<WalkedLanguage>{{u"English", zip ? u"a_A" : u"b_B"}}));
  // Indexing entries[0] relies on the assertion above having found exactly one entry.
  EXPECT_EQ(AppState.LanguageCatalogue.entries[0].Version, zip ? u"1" : u"2");
}

// A folder accepts the extension in any letter case, an archive only the exact lower-case
// .language. An extra suffix or a blank inside the extension is refused in both forms.
TEST_P(PackCatalogue, CapitalisedExtensionIsALanguageOnlyInAFolder) {
  const bool folder = GetParam() == PackKind::Folder;
  BuildLanguageCatalogue(
      Pack(GetParam(), {
                           {"X_X.LANGUAGE", LanguageFile("Upper", "[Main]\r\ntMainSAVE = Up\r\n")},
                           {"y_Y.Language", LanguageFile("Mixed")},
                           {"z_Z.language", LanguageFile("Lower")},
                           {"w_W.language.txt", LanguageFile("Suffixed")},
                           {"v_V.lang uage", LanguageFile("Blank")},
                       }));
  std::vector<WalkedLanguage> expected = {{u"Lower", u"z_Z"}};
  if (folder)
    expected = {{u"Upper", u"X_X"}, {u"Mixed", u"y_Y"}, {u"Lower", u"z_Z"}};
  EXPECT_EQ(WalkedCatalogue(), expected);

  // What the folder lists must load as well, although the exact name is not there.
  LoadLanguageStrings(PackPath(), u"X_X");
  // operator[] inserts an empty text when the key is absent, so the archive case compares against
  // u"" instead of failing. In a folder the key X_X still reaches X_X.LANGUAGE.
  EXPECT_EQ(AppState.StringTable[u"tMainSAVE"], folder ? u"Up" : u"");
}

// Only plain file names at the archive root count. Entries under either separator, parent or
// absolute paths, names containing "..", folder entries and links are each refused, both for the
// catalogue and for loading.
TEST_F(LanguagePackTest, ZipEntriesOutsideTheRootGiveNeitherLanguagesNorTexts) {
  const std::string texts = "[Main]\r\ntMainSAVE = Leaked\r\n";
  BuildLanguageCatalogue(
      Pack(PackKind::Zip, {
                              {"sub/", "", EntryKind::Folder},
                              {"sub/en_GB.language", LanguageFile("Sub", texts)},
                              {"sub\\it_IT.language", LanguageFile("Back", texts)},
                              {"../de_DE.language", LanguageFile("Up", texts)},
                              {"/fr_FR.language", LanguageFile("Abs", texts)},
                              {"a..b.language", LanguageFile("Dots", texts)},
                              {"dir.language/", "", EntryKind::Folder},
                              {"nl_NL.language", "en_GB.language", EntryKind::Link},
                              {"ok_OK.language", LanguageFile("Root")},
                          }));
  // Sanity: the archive really holds those names.
  EXPECT_EQ(ZipEntryNames(PackPath()).size(), 9u);
  EXPECT_EQ(WalkedCatalogue(), (std::vector<WalkedLanguage>{{u"Root", u"ok_OK"}}));
  // Tries each refused entry both by its bare key and by its path within the archive, so neither
  // spelling can reach nested or relative entries. nl_NL is the key of the link entry.
  for (const char16_t* key : {u"en_GB", u"sub/en_GB", u"it_IT", u"sub\\it_IT", u"../de_DE",
                              u"/fr_FR", u"a..b", u"nl_NL"}) {
    LoadLanguageStrings(PackPath(), key);
  }
  // No tMainSAVE reached the table, so every key above loaded nothing.
  EXPECT_EQ(AppState.StringTable.count(u"tMainSAVE"), 0u);
}

// Flags ---------------------------------------------------------------------------------------

struct FlagCase {
  // Label combined with the pack form in the trace of each case.
  const char* what;
  PackKind kind;
  std::string flag;  // bytes of en_GB.flag; empty: an empty file
  // Whether a flag image must be registered for English.
  bool shown;
  // Expected image size, checked only when shown is true.
  platform::Size size;
};

// Flag files must be PNGs of at most 64 in each dimension. From an archive, the 20000-byte flag
// decodes only when its image data ends by byte 16000; from a folder it decodes either way.
TEST_F(LanguagePackTest, FlagsDecodeWithinTheirLimits) {
  // libpng needs the whole image data chunk, its checksum included, and nothing after it.
  const std::string fitsWhenCut = PngWithImageDataEndingAt(16000, 20000);
  // The three assertions prove that the two images straddle the 16000-byte boundary before the
  // pack cases depend on that.
  const std::string brokenWhenCut = PngWithImageDataEndingAt(16001, 20000);
  ASSERT_TRUE(platform::PngDimensions(reinterpret_cast<const unsigned char*>(fitsWhenCut.data()),
                                      16000, 1024));
  ASSERT_FALSE(platform::PngDimensions(reinterpret_cast<const unsigned char*>(brokenWhenCut.data()),
                                       16000, 1024));
  ASSERT_TRUE(platform::PngDimensions(reinterpret_cast<const unsigned char*>(brokenWhenCut.data()),
                                      20000, 1024));
  // Flipping one bit near the end of a valid image makes the PNG fail to decode.
  std::string corrupt = PngImage(32, 24);
  corrupt[corrupt.size() - 20] ^= 0x10;

  const FlagCase cases[] = {
      {"plain", PackKind::Folder, PngImage(32, 24), true, {32, 24}},
      {"plain", PackKind::Zip, PngImage(32, 24), true, {32, 24}},
      {"20000 bytes, image within 16000", PackKind::Zip, fitsWhenCut, true, {40, 30}},
      {"20000 bytes, image within 16000", PackKind::Folder, fitsWhenCut, true, {40, 30}},
      {"20000 bytes, image beyond 16000", PackKind::Zip, brokenWhenCut, false, {}},
      {"20000 bytes, image beyond 16000", PackKind::Folder, brokenWhenCut, true, {40, 30}},
      {"64 × 64", PackKind::Zip, PngImage(64, 64), true, {64, 64}},
      {"65 wide", PackKind::Folder, PngImage(65, 2), false, {}},
      {"65 high", PackKind::Zip, PngImage(2, 65), false, {}},
      {"1024 × 1024", PackKind::Folder, PngImage(1024, 1024), false, {}},
      {"corrupt", PackKind::Folder, corrupt, false, {}},
      {"corrupt", PackKind::Zip, corrupt, false, {}},
      {"not a PNG", PackKind::Zip, "GIF89a", false, {}},
      {"empty", PackKind::Folder, "", false, {}},
      {"empty", PackKind::Zip, "", false, {}},
  };
  for (const FlagCase& test : cases) {
    SCOPED_TRACE(std::string(test.what) + " in a " + NameOf(test.kind));
    TempFolder folder;
    const std::string pack = folder / "Sumvane.lang";
    ASSERT_TRUE(MakePack(test.kind, pack,
                         {{"de_DE.language", LanguageFile("Deutsch")},
                          {"en_GB.language", LanguageFile("English")},
                          {"en_GB.flag", test.flag}}));
    BuildLanguageCatalogue(pack);
    const LanguageInfo* english = FindLanguage(AppState.LanguageCatalogue, u"English");
    const LanguageInfo* german = FindLanguage(AppState.LanguageCatalogue, u"Deutsch");
    ASSERT_TRUE(english != nullptr && german != nullptr);
    // A language without a flag file keeps -1 in every case, whatever happens to English's flag.
    EXPECT_EQ(german->Flag, -1) << "a language without a flag file";
    if (!test.shown) {
      EXPECT_EQ(english->Flag, -1);
      continue;
    }
    // A shown flag is an image handle at or above kFirstFlagImage, and its registered size equals
    // the PNG's.
    ASSERT_GE(english->Flag, kFirstFlagImage);
    EXPECT_TRUE(platform::HasImage(english->Flag));
    EXPECT_EQ(platform::ImageSize(english->Flag), test.size);
  }
}

// A pack of more languages than the program takes: the first ones in pack order are listed,
// the rest are never read.
TEST_F(LanguagePackTest, PackOfTooManyLanguagesGivesOnlyTheFirstOnes) {
  // Both forms run inside one test, each with its own temporary pack.
  for (const PackKind kind : {PackKind::Folder, PackKind::Zip}) {
    SCOPED_TRACE(NameOf(kind));
    std::vector<PackEntry> entries;
    // Builds five more files than kMaxPackLanguages. Each key is also the display name,
    // zero-padded so that folder name order and archive entry order agree.
    for (size_t i = 0; i < pack::kMaxPackLanguages + 5; ++i) {
      char key[16];
      // %04zu pads the index to four digits, e.g. 7 gives l0007.
      std::snprintf(key, sizeof key, "l%04zu", i);
      entries.push_back({std::string(key) + ".language", LanguageFile(key)});
    }
    TempFolder folder;
    ASSERT_TRUE(MakePack(kind, folder / "Sumvane.lang", entries));
    BuildLanguageCatalogue(folder / "Sumvane.lang");
    EXPECT_EQ(AppState.LanguageCatalogue.entries.size(), pack::kMaxPackLanguages);
    EXPECT_NE(FindLanguage(AppState.LanguageCatalogue, u"l0000"), nullptr);
    // Expecting l0100 to be absent holds only while kMaxPackLanguages is at most 100.
    EXPECT_EQ(FindLanguage(AppState.LanguageCatalogue, u"l0100"), nullptr);
  }
}

// The flag in sub/ and the second root entry of the same name are both passed over, so the
// registered image is the 16 × 12 one.
TEST_F(LanguagePackTest, ZipFlagIsTheFirstEntryOfItsNameAtTheRoot) {
  BuildLanguageCatalogue(Pack(PackKind::Zip, {
                                                 {"en_GB.language", LanguageFile("English")},
                                                 {"sub/en_GB.flag", PngImage(8, 8)},
                                                 {"en_GB.flag", PngImage(16, 12)},
                                                 {"en_GB.flag", PngImage(20, 10)},
                                             }));
  ASSERT_EQ(AppState.LanguageCatalogue.entries.size(), 1u);
  const int flag = AppState.LanguageCatalogue.entries[0].Flag;
  ASSERT_NE(flag, -1);
  EXPECT_EQ(platform::ImageSize(flag), (platform::Size{16, 12}));
}

// Packs that give nothing ---------------------------------------------------------------------

struct UnusablePackCase {
  const char* what;
  // Creates whatever should sit at path, or nothing at all for the missing case.
  void (*make)(const std::string& path);
};

// ASSERT_NE may be used here only because the function returns void; on failure it returns without
// writing anything.
void WriteText(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A ZIP archive of one language file whose comment does not compress, so that its data takes
// up most of the archive.
std::string SmallZip(const std::string& scratchPath) {
  // The leading "; " makes the noise a comment line in the language file.
  std::string noise = "; ";
  uint32_t state = 1;
  for (int i = 0; i < 3000; ++i) {
    // A fixed linear congruential step, so every run builds the same archive. Characters run from
    // '!' over 90 printable values and barely compress, which keeps the entry's data large.
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<char>('!' + (state >> 16) % 90));
  }
  EXPECT_TRUE(WriteZip(scratchPath, {{"en_GB.language", LanguageFile("English", noise)}}));
  std::FILE* file = std::fopen(scratchPath.c_str(), "rb");
  // Reads back at most 100000 bytes, then resize trims the string to the count fread returned.
  std::string bytes(100000, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  // Keeps the archive well past 200 bytes, so the cut at 200 below falls inside the first entry.
  EXPECT_GT(bytes.size(), 2000u);
  return bytes;
}

// Each case's pack must give an empty catalogue and leave an existing string table exactly as it
// was.
TEST_F(LanguagePackTest, UnreadablePackGivesNoLanguagesAndNoTexts) {
  const UnusablePackCase cases[] = {
      {"missing", [](const std::string&) {}},
      {"empty file", [](const std::string& path) { WriteText(path, ""); }},
      {"not a ZIP archive",
       [](const std::string& path) { WriteText(path, LanguageFile("Plain")); }},
      {"ZIP cut inside its first entry",
       [](const std::string& path) { WriteText(path, SmallZip(path).substr(0, 200)); }},
      {"ZIP without its first bytes",
       [](const std::string& path) { WriteText(path, SmallZip(path).substr(1)); }},
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const UnusablePackCase& test : cases) {
    SCOPED_TRACE(test.what);
    TempFolder folder;
    const std::string pack = folder / "Sumvane.lang";
    test.make(pack);
    // A table that is not empty shows that a failed load does not clear it.
    AppState.StringTable = {{u"tMainSAVE", u"kept"}};
    // A pack that blocked would hang start-up; the guard opens the other end of a FIFO to free
    // a stuck reader, so that the failure is reported rather than waited for.
    auto build = std::async(std::launch::async, [&] {
      BuildLanguageCatalogue(pack);
      LoadLanguageStrings(pack, u"en_GB");
    });
    if (build.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "reading the pack blocked";
      // O_NONBLOCK keeps this open from waiting itself. Opening the write end lets a reader stuck
      // in open return.
      const int writer = open(pack.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        close(writer);
    }
    // Waiting is needed even after a timeout: the lambda captures pack by reference, and folder
    // must outlive the work.
    build.wait();
    EXPECT_TRUE(AppState.LanguageCatalogue.entries.empty());
    EXPECT_EQ(AppState.StringTable,
              (std::unordered_map<std::u16string, std::u16string>{{u"tMainSAVE", u"kept"}}));
  }
}

// de_DE is absent and it_it differs from it_IT only in letter case, so both fall back to en_GB.
// The exact it_IT is kept.
TEST_F(LanguagePackTest, StoredLanguageMissingFromThePackFallsBackToBritishEnglish) {
  BuildLanguageCatalogue(Pack(PackKind::Zip, {
                                                 {"en_GB.language", LanguageFile("English")},
                                                 {"it_IT.language", LanguageFile("Italiano")},
                                             }));
  for (const char16_t* stored : {u"de_DE", u"it_it"}) {
    AppState.Language = stored;
    ChooseCurrentLanguage();
    EXPECT_EQ(AppState.Language, u"en_GB");
  }
  AppState.Language = u"it_IT";
  ChooseCurrentLanguage();
  EXPECT_EQ(AppState.Language, u"it_IT");
}

}  // namespace
