// Loading one language's texts into the string table from a pack in either form.
#include <optional>

#include "lang/pack_archive.h"
#include "language/loading.h"
#include "language/string_table.h"
#include "tests/app/language/pack_test_support.h"

namespace {

// Runs every test of this suite once per pack form, folder and ZIP archive; GetParam() tells each
// run which form to build, using the helpers inherited from LanguagePackTest.
class LoadTexts : public LanguagePackTest, public testing::WithParamInterface<PackKind> {};

// The name generator turns each PackKind into its NameOf text, so the instances are reported as
// …/Folder and …/Zip instead of …/0 and …/1.
INSTANTIATE_TEST_SUITE_P(Forms, LoadTexts, testing::Values(PackKind::Folder, PackKind::Zip),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// One expected lookup: text is the exact value the table must map key to, while std::nullopt means
// find must return end().
struct TextCase {
  std::u16string key;
  std::optional<std::u16string> text;  // empty: the key is not in the table
};

// A later line for the same key overwrites an earlier one, both within a group and in a later
// group. Keys keep their letter case. Values lose spaces and tabs at both ends but keep backslash
// sequences as typed.
TEST_P(LoadTexts, EveryGroupIsReadAndTheLastOccurrenceWins) {
  const std::string file = LanguageFile("English",
                                        "[Main]\r\n"
                                        "tMainCALCULATE = First\r\n"
                                        "tMainCALCULATE = Second\r\n"
                                        "tMainCANCEL = In Main\r\n"
                                        "tMainSAVE = Save\\nall  \r\n"
                                        "tMainDELETE =\t  Remove  \t\r\n"
                                        "tMainHASH =\r\n"
                                        "[Menu]\r\n"
                                        "tMainCANCEL = In Menu\r\n"
                                        "tmaincancel = lower case\r\n");
  // Entries before the first group header are no texts.
  const std::string ungrouped = "tMainFILENAME = ungrouped\r\n";
  // The ungrouped line goes in front of the whole file, header included, so it comes before every
  // group header. The key is given without the .language extension that the pack entry name
  // carries.
  LoadLanguageStrings(Pack(GetParam(), {{"en_GB.language", ungrouped + file}}), u"en_GB");

  const TextCase cases[] = {
      {u"tMainCALCULATE", u"Second"},
      {u"tMainCANCEL", u"In Menu"},
      {u"tmaincancel", u"lower case"},
      {u"tMainSAVE", u"Save\\nall"},  // the two characters stay as they are
      {u"tMainDELETE", u"Remove"},
      {u"tMainHASH", u""},
      {u"tLangFileNAME", u"English"},  // the header is loaded like any group
      {u"tLangFileLANGID", u"id of English"},
      {u"tMainFILENAME", std::nullopt},
  };
  for (const TextCase& test : cases) {
    // Uses find rather than operator[], which would insert an empty text for a missing key and
    // make tMainFILENAME look like tMainHASH's empty value.
    const auto found = AppState.StringTable.find(test.key);
    // The key is narrowed one code unit at a time for the failure message, which reads correctly
    // because every key here is ASCII.
    EXPECT_EQ(found == AppState.StringTable.end() ? std::nullopt
                                                  : std::optional<std::u16string>(found->second),
              test.text)
        << std::string(test.key.begin(), test.key.end());
  }
}

// Loading is not a reset. Keys of the first language that the second lacks stay, shared keys take
// the second language's text, and tMainhash is a separate key from tMainHASH, so tMainHASH keeps
// Checksum.
TEST_P(LoadTexts, ASecondLanguageOnlyAddsAndReplaces) {
  const std::string pack =
      Pack(GetParam(), {
                           {"en_GB.language", LanguageFile("English",
                                                           "[Main]\r\n"
                                                           "tMainHASH = Checksum\r\n"
                                                           "tMainSAVE = Save\r\n")},
                           {"it_IT.language", LanguageFile("Italiano",
                                                           "[Main]\r\n"
                                                           "tMainSAVE = Salva\r\n"
                                                           "tMainDELETE = Rimuovi\r\n"
                                                           "tMainhash = Somma\r\n")},
                       });
  // LookupText returns empty for an unknown key and also inserts it; the count check below shows
  // that entry survives both loads.
  EXPECT_EQ(LookupText(u"tGenOK"), u"");  // looked up before any language: empty, and kept
  LoadLanguageStrings(pack, u"en_GB");
  LoadLanguageStrings(pack, u"it_IT");
  EXPECT_EQ(LookupText(u"tMainHASH"), u"Checksum");
  EXPECT_EQ(LookupText(u"tMainSAVE"), u"Salva");
  EXPECT_EQ(LookupText(u"tMainDELETE"), u"Rimuovi");
  // The second file's header group replaces the first file's tLangFileNAME like any other text.
  EXPECT_EQ(LookupText(u"tLangFileNAME"), u"Italiano");
  EXPECT_EQ(AppState.StringTable.count(u"tGenOK"), 1u);

  // A language the pack lacks changes nothing.
  const auto before = AppState.StringTable;
  LoadLanguageStrings(pack, u"de_DE");
  // IT_it matches it_IT only when letter case is ignored, and in both forms that is not enough to
  // load anything.
  LoadLanguageStrings(pack, u"IT_it");
  // Comparing the whole map shows that neither call cleared, added or replaced an entry.
  EXPECT_EQ(AppState.StringTable, before);
}

// Keys containing path segments or an embedded NUL are all refused. This includes ./en_GB, which
// would otherwise name a real language file, and notes, which exists in the pack but is not a
// language file.
TEST_P(LoadTexts, LanguageKeyCannotReachOutsideThePack) {
  const std::string pack =
      Pack(GetParam(), {{"en_GB.language", LanguageFile("English", "[M]\r\nx = in pack\r\n")},
                        {"notes", "[M]\r\nx = not a language file\r\n"}});
  // This file has a valid language layout and sits outside the pack, so only the key check keeps
  // its x out of the table.
  WriteBytes(scratch_ / "outside.language", LanguageFile("Outside", "[M]\r\nx = outside\r\n"));
  // The length argument 6 keeps the NUL after notes, where the plain literal constructor would
  // stop.
  const std::u16string keys[] = {u"../outside", u"/../outside", u"./en_GB",
                                 std::u16string(u"notes\0", 6)};
  for (const std::u16string& key : keys)
    LoadLanguageStrings(pack, key);
  EXPECT_EQ(AppState.StringTable.count(u"x"), 0u);
}

struct SizeCase {
  PackKind kind;
  size_t bytes;
  bool read;
};

// Each form is tried at exactly the limit and one byte above it. A file above the limit gives
// neither a catalogue entry nor texts.
TEST_F(LanguagePackTest, LanguageFileLargerThanFourMebibytesIsIgnored) {
  const SizeCase cases[] = {
      {PackKind::Zip, pack::kMaxLanguageFileBytes, true},
      {PackKind::Zip, pack::kMaxLanguageFileBytes + 1, false},
      {PackKind::Folder, pack::kMaxLanguageFileBytes, true},
      {PackKind::Folder, pack::kMaxLanguageFileBytes + 1, false},
  };
  for (const SizeCase& test : cases) {
    SCOPED_TRACE(std::string(NameOf(test.kind)) + ", " + std::to_string(test.bytes) + " bytes");
    // Each case's counts must come from its own pack alone, so the language state is reset before
    // it.
    ResetLanguageState();
    // The trailing "; " starts a comment line that the padding below fills, so the file grows
    // without adding texts.
    std::string file = LanguageFile("Big", "[Main]\r\ntMainSAVE = Big\r\n; ");
    // Appends test.bytes minus the current size, so the file ends up exactly test.bytes long.
    file.append(test.bytes - file.size(), 'x');
    TempFolder folder;
    const std::string pack = folder / "Sumvane.lang";
    ASSERT_TRUE(MakePack(test.kind, pack, {{"xx_XX.language", file}}));
    BuildLanguageCatalogue(pack);
    LoadLanguageStrings(pack, u"xx_XX");
    EXPECT_EQ(AppState.LanguageCatalogue.entries.size(), test.read ? 1u : 0u);
    EXPECT_EQ(AppState.StringTable.count(u"tMainSAVE"), test.read ? 1u : 0u);
  }
}

}  // namespace
