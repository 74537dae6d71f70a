// Switching languages from the Languages menu: every text follows at once, nothing else moves.
#include <gtest/gtest.h>

#include "dialogs/message_dialog.h"
#include "lang/loading.h"
#include "lang/string_table.h"
#include "lang/switching.h"
#include "platform/text.h"
#include "tests/lang/pack_fixtures.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Fixture for the Languages-menu tests. Each test calls StartWith first, then drives
// SwitchLanguage and reads texts, check marks and enabled states back through the platform
// helpers.
class SwitchingTest : public MainWindowTest {
 protected:
  // Starts as start-up does, with the pack in a folder of our own and `language` stored.
  void StartWith(const std::vector<PackEntry>& pack, const std::u16string& language) {
    // The calls follow the order of start-up. The catalogue is built before a current language is
    // chosen from it, and strings are loaded before the preset texts are rebuilt from them. The
    // window opens last, so it shows the loaded strings.
    ASSERT_TRUE(MakePack(PackKind::Folder, temp.path() + "Sumvane.lang", pack));
    AppState.ProgramFolder = temp.path();
    // Cleared so that only keys from this pack can reach the window.
    AppState.StringTable.clear();
    AppState.Language = language;
    BuildLanguageCatalogue();
    ChooseCurrentLanguage();
    LoadLanguageStrings(LanguagePackPath(), AppState.Language);
    UpdatePresetTexts();
    OpenFreshMainWindow();
  }
  // The menu item of the language with this display name; 0 when there is none.
  int ItemOf(const std::u16string& name) {
    // Menu 1 is searched, the one whose item texts are the languages' display names.
    for (int item : platform::MenuItems(MainWindow, 1)) {
      if (platform::MenuItemText(MainWindow, item) == name)
        return item;
    }
    // 0 matches no item; the ampersand test asserts against it before using the result.
    return 0;
  }
  // Returned in menu order. The tests compare against a one-element vector, so any second checked
  // item fails them.
  std::vector<int> CheckedItems() {
    std::vector<int> checked;
    for (int item : platform::MenuItems(MainWindow, 1)) {
      if (platform::IsMenuItemChecked(MainWindow, item))
        checked.push_back(item);
    }
    return checked;
  }
  // Takes a snapshot of enabled flags across the id ranges SourceFrame..CalculateButton and
  // MenuOpen..MenuWeb. Comparing the snapshots taken before and after a switch shows that
  // relabelling changed no state.
  std::vector<bool> EnabledStates() {
    std::vector<bool> states;
    for (int control = SourceFrame; control <= CalculateButton; ++control) {
      states.push_back(platform::IsControlEnabled(MainWindow, control));
    }
    for (int item = MenuOpen; item <= MenuWeb; ++item) {
      states.push_back(platform::IsMenuItemEnabled(MainWindow, item));
    }
    return states;
  }
  // Every derived text is `calculate` plus a suffix, so a test can tell which language supplied
  // it. For example, Texts("Checksum", "Calculate") gives tMainCANCEL = "Calculate stop",
  // tMenuFILE = "Calculate file", tGenYES = "Calculate yes" and tMainHASH = "Checksum". A null
  // `hash` leaves tMainHASH out.
  static std::string Texts(const char* hash, const char* calculate) {
    std::string body = "[Main]\r\ntMainCALCULATE = ";
    body += calculate;
    body += "\r\ntMainCANCEL = ";
    body += std::string(calculate) + " stop";
    body += "\r\ntMenuFILE = ";
    body += std::string(calculate) + " file";
    body += "\r\ntGenYES = ";
    body += std::string(calculate) + " yes";
    if (hash != nullptr)
      body += std::string("\r\ntMainHASH = ") + hash;
    return body + "\r\n";
  }

  TempFolder temp;
  // Three languages. "Lacking" has no tMainHASH, so it tests what happens to a key a language does
  // not define.
  const std::vector<PackEntry> pack = {
      {"en_GB.language", LanguageFile("English", Texts("Checksum", "Calculate"))},
      {"de_DE.language", LanguageFile("Deutsch", Texts("Prüfsumme", "Berechnen"))},
      {"xx_XX.language", LanguageFile("Lacking", Texts(nullptr, "Lack"))},
  };
};

TEST_F(SwitchingTest, StartsInTheStoredLanguageWithItsItemChecked) {
  StartWith(pack, u"de_DE");
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Berechnen");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"Deutsch")});
  EXPECT_EQ(AppState.CurrentLanguageItem, ItemOf(u"Deutsch"));
}

// SaveButton is enabled before the snapshot, so a relabel that reset enabled states would show up
// in the comparison.
TEST_F(SwitchingTest, ChoosingALanguageRelabelsEverythingAndMovesTheCheckMark) {
  StartWith(pack, u"de_DE");
  platform::SetControlEnabled(MainWindow, SaveButton, true);
  const std::vector<bool> before = EnabledStates();
  SwitchLanguage(ItemOf(u"English"));
  EXPECT_EQ(AppState.Language, u"en_GB");
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Calculate");
  // Menu 0's title comes from tMenuFILE and list column 1 from tMainHASH. The preset buttons
  // "|Calculate yes" come from tGenYES, so presets are rebuilt on a switch. Sha3Option's label has
  // no key in the pack and stays "SHA3".
  EXPECT_EQ(platform::MenuTitle(MainWindow, 0), u"Calculate file");
  EXPECT_EQ(platform::ListHeader(MainWindow, FileList, 1), u"Checksum");
  EXPECT_EQ(AppState.WarningPreset.Buttons, u"|Calculate yes");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"English")});
  EXPECT_EQ(EnabledStates(), before);
  EXPECT_EQ(platform::ControlText(MainWindow, Sha3Option), u"SHA3");
}

// Covers the toolkit's built-in file-dialog strings. They change with Deutsch, and switching back
// restores exactly the English text.
TEST_F(SwitchingTest, TheToolkitsOwnDialogTextsFollowTheChosenLanguage) {
  StartWith(pack, u"en_GB");
  const std::u16string english = platform::ToolkitText("QFileDialog", "Look in:");
  SwitchLanguage(ItemOf(u"Deutsch"));
  const std::u16string german = platform::ToolkitText("QFileDialog", "Look in:");
  EXPECT_NE(german, u"Look in:");
  EXPECT_FALSE(german.empty());
  SwitchLanguage(ItemOf(u"English"));
  EXPECT_EQ(platform::ToolkitText("QFileDialog", "Look in:"), english);
  EXPECT_EQ(english, u"Look in:");
}

// The table entry is edited by hand. A reload would replace "changed" with "Prüfsumme", so the
// string surviving shows that the pack was not read again.
TEST_F(SwitchingTest, ChoosingTheCheckedLanguageDoesNotReloadIt) {
  StartWith(pack, u"de_DE");
  AppState.StringTable[u"tMainHASH"] = u"changed";
  SwitchLanguage(ItemOf(u"Deutsch"));
  EXPECT_EQ(LookupText(u"tMainHASH"), u"changed");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"Deutsch")});
}

// Lacking has no tMainHASH, so the header keeps the German text while the button takes "Lack".
TEST_F(SwitchingTest, LanguageLackingAKeyKeepsThePreviousText) {
  StartWith(pack, u"de_DE");
  SwitchLanguage(ItemOf(u"Lacking"));
  EXPECT_EQ(platform::ListHeader(MainWindow, FileList, 1), u"Prüfsumme");
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Lack");
}

// While a job runs, the button shows tMainCANCEL. The flag is set back afterwards so it is not
// left set.
TEST_F(SwitchingTest, DuringAJobTheCalculateButtonShowsTheNewCancelText) {
  StartWith(pack, u"de_DE");
  AppState.JobRunning = 1;
  SwitchLanguage(ItemOf(u"English"));
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Calculate stop");
  AppState.JobRunning = 0;
}

// fr_FR is not in the pack, so the language falls back to en_GB and English is the item checked.
TEST_F(SwitchingTest, UnknownStoredLanguageChecksNoItemAndLoadsBritishEnglish) {
  StartWith(pack, u"fr_FR");
  EXPECT_EQ(AppState.Language, u"en_GB");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"English")});
  SwitchLanguage(ItemOf(u"Deutsch"));
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"Deutsch")});
}

// Every language item must be checkable, and after each real switch only the current language may
// carry the check.
TEST_F(SwitchingTest, EveryLanguageItemShowsAMarkOnlyTheCurrentOneChecked) {
  StartWith(pack, u"de_DE");
  const auto expectOnlyChecked = [&](const std::u16string& name) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    for (int item : platform::MenuItems(MainWindow, 1))
      EXPECT_TRUE(platform::IsMenuItemCheckable(MainWindow, item)) << item;
    EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(name)});
  };
  expectOnlyChecked(u"Deutsch");
  // A click through the toolkit only reports the choice; the mark moves when it is made.
  platform::SimulateMenu(MainWindow, ItemOf(u"English"));
  expectOnlyChecked(u"Deutsch");
  SwitchLanguage(ItemOf(u"English"));
  expectOnlyChecked(u"English");
  SwitchLanguage(ItemOf(u"Lacking"));
  expectOnlyChecked(u"Lacking");
}

// A single `&` would normally mark a shortcut key, and `&&` would normally show as one ampersand.
// Here both must show exactly as typed, in captions and in language names.
TEST_F(SwitchingTest, AmpersandsInLanguageNamesAndCaptionsShowAsTyped) {
  const std::string texts =
      "[Main]\r\ntMainCALCULATE = Rechnen & Prüfen\r\ntMainSOURCE = Quelle & Ziel\r\n"
      "tMenuFILE = Datei & mehr\r\ntMenuOPEN = Öffnen && Co\r\n";
  const std::vector<PackEntry> ampersands = {
      {"en_GB.language", LanguageFile("English", Texts("Checksum", "Calculate"))},
      {"de_DE.language", LanguageFile("Deutsch & Co", texts)},
  };
  StartWith(ampersands, u"en_GB");
  const int german = ItemOf(u"Deutsch & Co");
  ASSERT_NE(german, 0);
  EXPECT_EQ(platform::ShownMenuItemText(MainWindow, german), u"Deutsch & Co");
  SwitchLanguage(german);
  EXPECT_EQ(AppState.Language, u"de_DE");
  const struct {
    std::u16string shown;
    std::u16string expected;
  } cases[] = {
      {platform::ShownControlText(MainWindow, CalculateButton), u"Rechnen & Prüfen"},
      {platform::ShownControlText(MainWindow, SourceFrame), u"Quelle & Ziel"},
      {platform::ShownMenuTitle(MainWindow, 0), u"Datei & mehr"},
      {platform::ShownMenuItemText(MainWindow, MenuOpen), u"Öffnen && Co"},
      {platform::ShownMenuItemText(MainWindow, german), u"Deutsch & Co"},
      // What the program reads back is what it wrote.
      {platform::ControlText(MainWindow, CalculateButton), u"Rechnen & Prüfen"},
      {platform::MenuItemText(MainWindow, MenuOpen), u"Öffnen && Co"},
  };
  // Both sides are converted to UTF-8, so a failure prints readable text.
  for (const auto& c : cases)
    EXPECT_EQ(platform::Utf16ToUtf8(c.shown), platform::Utf16ToUtf8(c.expected));
}

}  // namespace
