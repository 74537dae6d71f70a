// The language files that ship with the program and the ZIP pack the build makes of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "dialogs/message_dialog.h"
#include "image/geometry.h"
#include "job/job.h"
#include "lang/text_keys.h"
#include "language/loading.h"
#include "language/string_table.h"
#include "os/files.h"
#include "os/text.h"
#include "settings/keyed_text_file.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/app/language/pack_test_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/test_paths.h"
#include "widgets/controls.h"
#include "widgets/fonts.h"
#include "widgets/images.h"

namespace {

// The ten shipped languages, keyed by file stem, each with its tLangFileNAME display name. The
// same map gives the expected set of files, the expected pack contents and the expected menu.
const std::map<std::u16string, std::u16string> kShippedLanguages = {
    {u"de_DE", u"Deutsch"}, {u"en_GB", u"English"},    {u"en_US", u"English (US)"},
    {u"es_ES", u"Español"}, {u"fr_FR", u"Français"},   {u"it_IT", u"Italiano"},
    {u"ja_JP", u"日本語"},  {u"nl_NL", u"Nederlands"}, {u"pt_BR", u"Português (Brasil)"},
    {u"ru_RU", u"Русский"},
};

// Linear search that works on plain arrays as well as containers, through std::begin and std::end.
template <typename Keys>
bool Contains(const Keys& keys, const std::u16string& key) {
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Used only to make failure messages readable.
std::string Narrow(const std::u16string& text) {
  return platform::Utf16ToUtf8(text);
}

// Only files with the ".language" extension are kept. Sorting makes the order of checks and traces
// independent of directory order.
std::vector<std::filesystem::path> ShippedLanguageFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(SourcePath("resources/language_pack"))) {
    if (entry.path().extension() == ".language")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ShippedLanguageFiles, EachDefinesEveryKeyOnceAndNothingElse) {
  const std::vector<std::filesystem::path> files = ShippedLanguageFiles();
  std::set<std::u16string> keysOfFiles;
  // Comparing sets catches both a missing file and an extra file.
  for (const auto& path : files)
    keysOfFiles.insert(platform::Utf8ToUtf16(path.stem().string()));
  std::set<std::u16string> expectedKeys;
  for (const auto& [key, name] : kShippedLanguages)
    expectedKeys.insert(key);
  EXPECT_EQ(keysOfFiles, expectedKeys);

  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::optional<std::string> bytes = platform::ReadWholeFile(path.string());
    ASSERT_TRUE(bytes);
    // Without the mark the file would be read as Latin-1 and every non-ASCII letter garbled.
    EXPECT_EQ(bytes->substr(0, 3), "\xEF\xBB\xBF");

    keyed::KeyedTextFile file;
    keyed::OpenFromBytes(file, *bytes);
    // Counts each key across every group, so a key defined in two groups counts 2 and fails.
    std::map<std::u16string, int> occurrences;
    std::map<std::u16string, std::u16string> texts;
    ASSERT_TRUE(keyed::RewindGroups(file));
    while (keyed::NextGroup(file)) {
      keyed::RewindKeys(file);
      while (keyed::NextKey(file)) {
        ++occurrences[keyed::CurrentKeyName(file)];
        // When a key repeats, `texts` keeps its last value.
        texts[keyed::CurrentKeyName(file)] = keyed::CurrentKeyValue(file);
      }
    }
    for (const auto& [key, count] : occurrences) {
      EXPECT_EQ(count, 1) << Narrow(key) << " defined more than once";
      EXPECT_TRUE(Contains(kTextKeys, key) || Contains(kLanguageHeaderKeys, key))
          << Narrow(key) << " is no key the program looks up";
      // Looks for a literal backslash followed by n. Only keys in kMessageDialogKeys may hold it.
      if (texts[key].find(u"\\n") != std::u16string::npos) {
        EXPECT_TRUE(Contains(kMessageDialogKeys, key))
            << Narrow(key) << " would show backslash and n literally";
      }
    }
    for (const char16_t* key : kTextKeys) {
      // operator[] inserts an empty string for an absent key, so a missing key and an empty one
      // both fail here.
      EXPECT_FALSE(texts[key].empty()) << Narrow(key) << " missing or empty";
    }
    // Header keys are read from the header group only.
    ASSERT_TRUE(keyed::SelectGroup(file, kLanguageFileGroup));
    for (const char16_t* key : kLanguageHeaderKeys) {
      EXPECT_FALSE(keyed::ReadText(file, key, u"").empty()) << Narrow(key) << " not in the header";
    }
    EXPECT_EQ(keyed::ReadText(file, u"tLangFileNAME", u""),
              kShippedLanguages.at(platform::Utf8ToUtf16(path.stem().string())));
  }
}

// The std::map runs in sorted key order, and ".flag" sorts before ".language" ('f' < 'l').
// `expected` is therefore already sorted and can be compared with the sorted names. The exact
// match also rules out folder entries and entries below the root.
TEST(BuiltLanguagePack, HoldsEveryLanguageFileAndFlagAtItsRoot) {
  std::vector<std::string> expected;
  for (const auto& [key, name] : kShippedLanguages) {
    expected.push_back(Narrow(key) + ".flag");
    expected.push_back(Narrow(key) + ".language");
  }
  std::vector<std::string> names = ZipEntryNames(BuiltPackPath());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

TEST_F(LanguagePackTest, BuiltPackGivesTheMenuOfTenLanguagesWithFlagsAndTexts) {
  BuildLanguageCatalogue(BuiltPackPath());
  std::map<std::u16string, std::u16string> listed;
  for (const LanguageInfo* language : WalkLanguages(AppState.LanguageCatalogue)) {
    listed[language->Key] = language->Name;
    EXPECT_NE(language->Flag, -1) << Narrow(language->Key) << " without flag";
    // Every flag in the built pack is 32 × 24.
    EXPECT_EQ(platform::ImageSize(language->Flag), (platform::Size{32, 24}));
  }
  EXPECT_EQ(listed, kShippedLanguages);

  for (const auto& [key, name] : kShippedLanguages) {
    SCOPED_TRACE(Narrow(key));
    // Clearing before each load keeps a text left from the previous language from hiding one this
    // language lacks.
    AppState.StringTable.clear();
    LoadLanguageStrings(BuiltPackPath(), key);
    for (const char16_t* textKey : kTextKeys) {
      EXPECT_FALSE(AppState.StringTable[textKey].empty()) << Narrow(textKey);
    }
    EXPECT_EQ(AppState.StringTable[u"tLangFileNAME"], name);
  }
}

// The job summary shows two labels, each followed by a tab and a number; in every shipped
// language both numbers start at the same place, past the wider label.
class SummaryLayoutTest : public MainWindowTest {
 protected:
  void TearDown() override {
    // Removes the hook so that later tests' dialogs are neither measured nor closed.
    SetMessageDialogOpenHook(nullptr);
    MainWindowTest::TearDown();
  }
};

// A plain function is passed as the hook, so it reports its results through this global.
struct SummaryLayout {
  int tabStop = 0;
  int labelWidth = 0;
};
SummaryLayout g_layout;
// Runs while the dialog is open: it reads the text control's first tab stop and width, then clicks
// the right button to close the dialog.
void MeasureAndClose() {
  g_layout.tabStop = platform::LabelTabStop(MessageWindow, DialogText);
  g_layout.labelWidth = platform::ControlRect(MessageWindow, DialogText).width;
  platform::SimulateClick(MessageWindow, DialogRightButton);
}

TEST_F(SummaryLayoutTest, NumberColumnsLineUpInEveryShippedLanguage) {
  ShowMainWindowAndSettle();
  SetMessageDialogOpenHook(MeasureAndClose);
  for (const auto& [key, name] : kShippedLanguages) {
    SCOPED_TRACE(Narrow(key));
    AppState.StringTable.clear();
    LoadLanguageStrings(BuiltPackPath(), key);
    // Presets are rebuilt after the load so the dialog uses the new language's texts.
    UpdatePresetTexts();
    // Reset for each language. If the dialog never opens, tabStop stays 0 and the width checks
    // fail.
    g_layout = {};
    ShowMessageDialog(AppState.NoticePreset, JobSummary(false, 32, 32, 0));
    // Each label ends before the first tab stop, so both numbers stand at that stop.
    for (const char16_t* label : {u"tInfoFILESPROCESSED", u"tInfoERRORCALCULATE"}) {
      // The label's pixel width in the dialog font must be less than the tab stop.
      EXPECT_LT(platform::TextPixelWidth(FontDialog, LookupText(label)), g_layout.tabStop)
          << Narrow(label);
    }
    // And the numbers still fit on their lines.
    EXPECT_LT(g_layout.tabStop + platform::TextPixelWidth(FontDialog, u"32\\32"),
              g_layout.labelWidth);
  }
}

}  // namespace

// Every text key written in the program's sources is in the one list the language files are
// checked against, so a key cannot be used without every language defining it.
TEST(TextKeys, EveryKeyTheSourcesLookUpIsListed) {
  // Header keys count as listed too, since the sources may look them up.
  std::set<std::u16string> listed(std::begin(kTextKeys), std::end(kTextKeys));
  listed.insert(std::begin(kLanguageHeaderKeys), std::end(kLanguageHeaderKeys));
  // Matches u"t<prefix><CAPITALS>" literals and captures the key in group 1; u"tMainHASH" yields
  // tMainHASH. Keys with other prefixes, such as tTest, are not matched.
  const std::regex keyLiteral(R"re(u"(t(Gen|Main|Menu|Req|Info|About|LangFile)[A-Z]+)")re");
  size_t found = 0;
  for (const char* folder : {"src/app", "src/logic"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourcePath(folder))) {
      const std::string extension = entry.path().extension().string();
      // Only .cpp and .h files are scanned.
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
        continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      for (std::sregex_iterator it(text.begin(), text.end(), keyLiteral), end; it != end; ++it) {
        const std::string key = (*it)[1];
        ++found;
        // The key matched is ASCII, so widening it one char at a time to char16_t is exact.
        EXPECT_TRUE(listed.count(std::u16string(key.begin(), key.end())))
            << key << " in " << entry.path();
      }
    }
  }
  // Stops the test passing with nothing checked, for example when the source folders are not
  // found.
  EXPECT_GT(found, 40u);  // the scan itself works
}
