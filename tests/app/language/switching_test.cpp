// Switching languages from the Languages menu: every text follows at once, nothing else moves.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/message_dialog.h"
#include "language/loading.h"
#include "language/string_table.h"
#include "main/language_switching.h"
#include "os/text.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/app/language/pack_fixtures.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"
#include "widgets/controls.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/toolkit.h"

namespace {

class SwitchingTest : public MainWindowTest {
 protected:
  // Starts as start-up does, with the pack in a folder of our own and `language` stored.
  void StartWith(const std::vector<PackEntry>& pack, const std::u16string& language) {
    // The pack is written as a folder named Sumvane.lang inside the temporary folder, which then
    // becomes the data folder.
    ASSERT_TRUE(MakePack(PackKind::Folder, temp.path() + "Sumvane.lang", pack));
    AppState.DataFolder = temp.path();
    AppState.StringTable.clear();
    AppState.Language = language;
    // The order follows start-up. The catalogue is built first so ChooseCurrentLanguage can check
    // the stored language against it, and that call may replace it: "fr_FR" becomes "en_GB" in a
    // test below. Only then are the strings of the resulting language loaded. Preset texts are set
    // before the window opens.
    BuildLanguageCatalogue();
    ChooseCurrentLanguage();
    LoadLanguageStrings(LanguagePackPath(), AppState.Language);
    UpdatePresetTexts();
    OpenFreshMainWindow();
  }
  // The menu item of the language with this display name; 0 when there is none.
  int ItemOf(const std::u16string& name) {
    // Menu 1 is the Languages menu, whose title comes from tMenuLANGUAGES. The first item with a
    // matching text wins.
    for (int item : platform::MenuItems(MainWindow, 1)) {
      if (platform::MenuItemText(MainWindow, item) == name)
        return item;
    }
    // 0 is the "none" value that tests check with ASSERT_NE.
    return 0;
  }
  std::vector<int> CheckedItems() {
    std::vector<int> checked;
    for (int item : platform::MenuItems(MainWindow, 1)) {
      if (platform::IsMenuItemChecked(MainWindow, item))
        checked.push_back(item);
    }
    return checked;
  }
  std::vector<bool> EnabledStates() {
    std::vector<bool> states;
    // Walks every id from SourceFrame through CalculateButton, then menu ids MenuOpen through
    // MenuWeb, in order. Two snapshots can therefore be compared position by position.
    for (int control = SourceFrame; control <= CalculateButton; ++control) {
      states.push_back(platform::IsControlEnabled(MainWindow, control));
    }
    for (int item = MenuOpen; item <= MenuWeb; ++item) {
      states.push_back(platform::IsMenuItemEnabled(MainWindow, item));
    }
    return states;
  }
  // Returns the body of a [Main] group. Texts("Prüfsumme", "Berechnen") sets tMainCALCULATE to
  // "Berechnen", tMainCANCEL to "Berechnen stop", tMenuFILE to "Berechnen file", tGenYES to
  // "Berechnen yes" and tMainHASH to "Prüfsumme". A null `hash` leaves the tMainHASH line out.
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
  // Three languages. "Lacking" (xx_XX) has no tMainHASH, so tests can see what happens to a key a
  // language does not define.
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

TEST_F(SwitchingTest, ChoosingALanguageRelabelsEverythingAndMovesTheCheckMark) {
  StartWith(pack, u"de_DE");
  // Enabling the button before the snapshot checks that a switch keeps a state set by hand.
  platform::SetControlEnabled(MainWindow, SaveButton, true);
  const std::vector<bool> before = EnabledStates();
  SwitchLanguage(ItemOf(u"English"));
  EXPECT_EQ(AppState.Language, u"en_GB");
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Calculate");
  EXPECT_EQ(platform::MenuTitle(MainWindow, 0), u"Calculate file");
  // Column 1 of the file list shows tMainHASH.
  EXPECT_EQ(platform::ListHeader(MainWindow, FileList, 1), u"Checksum");
  // The warning preset's buttons take tGenYES from the new language.
  EXPECT_EQ(AppState.WarningPreset.Buttons, u"|Calculate yes");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"English")});
  EXPECT_EQ(EnabledStates(), before);
  // The SHA3 option's caption comes from no language key, so it stays the same.
  EXPECT_EQ(platform::ControlText(MainWindow, Sha3Option), u"SHA3");
}

// Every text of the main window that a language gives, each read back where the user sees it.
struct WindowText {
  // One key and a closure that reads that key's text back from the window.
  const char16_t* key;
  std::function<std::u16string()> shown;
};

std::vector<WindowText> EveryWindowText() {
  // Each factory captures its id by value and returns a closure that reads the window only when
  // called. The same list therefore checks the texts both before and after a switch.
  auto menuTitle = [](int position) {
    return [=] { return platform::MenuTitle(MainWindow, position); };
  };
  auto menuItem = [](int item) { return [=] { return platform::MenuItemText(MainWindow, item); }; };
  auto caption = [](int control) {
    return [=] { return platform::ControlText(MainWindow, control); };
  };
  auto header = [](int column) {
    return [=] { return platform::ListHeader(MainWindow, FileList, column); };
  };
  return {
      {u"tMenuFILE", menuTitle(0)},
      {u"tMenuLANGUAGES", menuTitle(1)},
      {u"tMenuHELP", menuTitle(2)},
      {u"tMenuOPEN", menuItem(MenuOpen)},
      {u"tMenuQUIT", menuItem(MenuQuit)},
      {u"tMenuOPENHELP", menuItem(MenuHelp)},
      {u"tMenuABOUT", menuItem(MenuAbout)},
      {u"tMenuOPENWEB", menuItem(MenuWeb)},
      {u"tMainSOURCE", caption(SourceFrame)},
      {u"tMainSOURCETIP", [] { return platform::ControlToolTip(MainWindow, SourceField); }},
      {u"tGenBROWSE", caption(BrowseButton)},
      {u"tMainFILENAME", header(0)},
      {u"tMainHASH", header(1)},
      {u"tMainCLIPBOARD", caption(ClipboardButton)},
      {u"tMainSAVE", caption(SaveButton)},
      {u"tMainDELETE", caption(DeleteButton)},
      {u"tMainDELETEALL", caption(DeleteAllButton)},
      {u"tMainSETTINGS", caption(SettingsFrame)},
      {u"tMainALGORITHM", caption(AlgorithmLabel)},
      {u"tMainBITS", caption(BitsLabel)},
      {u"tMainCALCULATE", caption(CalculateButton)},
  };
}

// A language file giving each of those keys a text of its own: "<name>: <key>".
std::string EveryWindowTextIn(const char* name) {
  // Each key gets its own text, so a text shown in the wrong place is caught. For example,
  // "Deutsch" yields "tMainHASH = Deutsch: tMainHASH".
  std::string body = "[Main]\r\n";
  for (const WindowText& text : EveryWindowText())
    body += platform::Utf16ToUtf8(text.key) + " = " + name + ": " +
            platform::Utf16ToUtf8(text.key) + "\r\n";
  return LanguageFile(name, body);
}

TEST_F(SwitchingTest, EveryTextOfTheWindowFollowsTheSwitch) {
  StartWith({{"en_GB.language", EveryWindowTextIn("English")},
             {"de_DE.language", EveryWindowTextIn("Deutsch")}},
            u"de_DE");
  const std::vector<WindowText> texts = EveryWindowText();
  // Fails if an entry is dropped from EveryWindowText, which would silently shrink the check.
  ASSERT_EQ(texts.size(), 21u);
  for (const WindowText& text : texts)
    EXPECT_EQ(text.shown(), u"Deutsch: " + std::u16string(text.key)) << "at start";
  SwitchLanguage(ItemOf(u"English"));
  for (const WindowText& text : texts)
    EXPECT_EQ(text.shown(), u"English: " + std::u16string(text.key)) << "after the switch";
}

TEST_F(SwitchingTest, TheToolkitsOwnDialogTextsFollowTheChosenLanguage) {
  StartWith(pack, u"en_GB");
  // With English chosen, the toolkit text is its untranslated source, "Look in:". Switching to
  // German must give a different, non-empty text, and switching back must restore the first one.
  const std::u16string english = platform::ToolkitText("QFileDialog", "Look in:");
  SwitchLanguage(ItemOf(u"Deutsch"));
  const std::u16string german = platform::ToolkitText("QFileDialog", "Look in:");
  EXPECT_NE(german, u"Look in:");
  EXPECT_FALSE(german.empty());
  SwitchLanguage(ItemOf(u"English"));
  EXPECT_EQ(platform::ToolkitText("QFileDialog", "Look in:"), english);
  EXPECT_EQ(english, u"Look in:");
}

TEST_F(SwitchingTest, ChoosingTheCheckedLanguageDoesNotReloadIt) {
  StartWith(pack, u"de_DE");
  // A hand-changed entry that survives the switch shows the table was not reloaded.
  AppState.StringTable[u"tMainHASH"] = u"changed";
  SwitchLanguage(ItemOf(u"Deutsch"));
  EXPECT_EQ(LookupText(u"tMainHASH"), u"changed");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"Deutsch")});
}

TEST_F(SwitchingTest, LanguageLackingAKeyKeepsThePreviousText) {
  StartWith(pack, u"de_DE");
  SwitchLanguage(ItemOf(u"Lacking"));
  // Lacking has no tMainHASH, so the header keeps the German "Prüfsumme" while the other texts
  // change.
  EXPECT_EQ(platform::ListHeader(MainWindow, FileList, 1), u"Prüfsumme");
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Lack");
}

TEST_F(SwitchingTest, DuringAJobTheCalculateButtonShowsTheNewCancelText) {
  StartWith(pack, u"de_DE");
  // While a job runs, the Calculate button shows the tMainCANCEL text. It is reset afterwards so
  // later steps do not see a running job.
  AppState.JobRunning = 1;
  SwitchLanguage(ItemOf(u"English"));
  EXPECT_EQ(platform::ControlText(MainWindow, CalculateButton), u"Calculate stop");
  AppState.JobRunning = 0;
}

TEST_F(SwitchingTest, UnknownStoredLanguageChecksNoItemAndLoadsBritishEnglish) {
  // "fr_FR" is not in the pack, so start-up switches to en_GB and checks English.
  StartWith(pack, u"fr_FR");
  EXPECT_EQ(AppState.Language, u"en_GB");
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"English")});
  SwitchLanguage(ItemOf(u"Deutsch"));
  EXPECT_EQ(CheckedItems(), std::vector<int>{ItemOf(u"Deutsch")});
}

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

TEST_F(SwitchingTest, AmpersandsInLanguageNamesAndCaptionsShowAsTyped) {
  // A single & would normally be taken as an access-key marker. The Shown… readers return what is
  // displayed, and the test requires that to be the text as typed, including "&&".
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
  for (const auto& c : cases)
    EXPECT_EQ(platform::Utf16ToUtf8(c.shown), platform::Utf16ToUtf8(c.expected));
}

}  // namespace
