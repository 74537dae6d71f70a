/*
 * Relabels the main window in the current language and switches languages from the Languages menu.
 * A fixed table pairs each menu title, menu item, control caption, tool tip or list column header
 * with a string-table key, and Apply looks the key up and hands the text to the matching platform
 * call. RelabelMainWindow walks the table, then sets the calculate button, whose text depends on
 * the job state. SwitchLanguage loads the chosen language's strings and toolkit translations,
 * moves the check mark to the new item, then relabels the window and refreshes the dialog presets.
 */
#include "lang/switching.h"

#include "app/app_state.h"
#include "app/ids.h"
#include "dialogs/message_dialog.h"
#include "lang/loading.h"
#include "lang/string_table.h"
#include "platform/gui.h"

namespace {

// Chooses which platform call a Relabel goes through, and with it what its id means.
enum class Target { MenuTitle, MenuItem, Caption, ToolTip, Header };

struct Relabel {
  Target target;
  int id;  // menu position, menu item, control or column
  const char16_t* key;
};

// In the order the texts are written.
constexpr Relabel kRelabels[] = {
    {Target::MenuTitle, 0, u"tMenuFILE"},
    {Target::MenuItem, MenuOpen, u"tMenuOPEN"},
    {Target::MenuItem, MenuQuit, u"tMenuQUIT"},
    {Target::MenuTitle, 1, u"tMenuLANGUAGES"},
    {Target::MenuTitle, 2, u"tMenuHELP"},
    {Target::MenuItem, MenuHelp, u"tMenuOPENHELP"},
    {Target::MenuItem, MenuAbout, u"tMenuABOUT"},
    {Target::MenuItem, MenuWeb, u"tMenuOPENWEB"},
    {Target::MenuItem, MenuVerifyList, u"tMenuVERIFYLIST"},
    {Target::MenuItem, MenuCompare, u"tMenuCOMPARE"},
    {Target::MenuItem, MenuCopyChecksum, u"tMenuCOPYCHECKSUM"},
    {Target::MenuItem, MenuCopyPath, u"tMenuCOPYPATH"},
    {Target::MenuItem, MenuOpenFolder, u"tMenuOPENFOLDER"},
    {Target::MenuItem, MenuRemove, u"tMainDELETE"},
    {Target::Caption, SourceFrame, u"tMainSOURCE"},
    {Target::ToolTip, SourceField, u"tMainSOURCETIP"},
    {Target::Caption, BrowseButton, u"tGenBROWSE"},
    {Target::Header, 0, u"tMainFILENAME"},
    {Target::Header, 1, u"tMainHASH"},
    {Target::Caption, ClipboardButton, u"tMainCLIPBOARD"},
    {Target::Caption, SaveButton, u"tMainSAVE"},
    {Target::Caption, DeleteButton, u"tMainDELETE"},
    {Target::Caption, DeleteAllButton, u"tMainDELETEALL"},
    {Target::Caption, SettingsFrame, u"tMainSETTINGS"},
    {Target::Caption, AlgorithmLabel, u"tMainALGORITHM"},
    {Target::Caption, BitsLabel, u"tMainBITS"},
};

// The key is looked up on every call, so the text always comes from the table loaded last; ids are
// menu positions for titles, command ids for items, control ids for captions and tool tips, and
// column indexes of FileList for headers.
void Apply(const Relabel& relabel) {
  const std::u16string text = LookupText(relabel.key);
  switch (relabel.target) {
    case Target::MenuTitle:
      platform::SetMenuTitle(MainWindow, relabel.id, text);
      break;
    case Target::MenuItem:
      platform::SetMenuItemText(MainWindow, relabel.id, text);
      break;
    case Target::Caption:
      platform::SetControlText(MainWindow, relabel.id, text);
      break;
    case Target::ToolTip:
      platform::SetControlToolTip(MainWindow, relabel.id, text);
      break;
    case Target::Header:
      platform::ListSetHeader(MainWindow, FileList, relabel.id, text);
      break;
  }
}

}  // namespace

// The calculate button is kept out of the table because its caption follows AppState.JobRunning:
// only the value 1 shows the cancel text.
void RelabelMainWindow() {
  for (const Relabel& relabel : kRelabels)
    Apply(relabel);
  platform::SetControlText(
      MainWindow, CalculateButton,
      LookupText(AppState.JobRunning == 1 ? u"tMainCANCEL" : u"tMainCALCULATE"));
}

// Picking the language already checked does nothing, so no reload happens. The item's visible text
// is the name looked up in the catalogue, so an id whose text names no catalogued language returns
// with nothing changed.
void SwitchLanguage(int itemId) {
  if (itemId == AppState.CurrentLanguageItem)
    return;
  const std::u16string name = platform::MenuItemText(MainWindow, itemId);
  const LanguageInfo* language = FindLanguage(AppState.LanguageCatalogue, name);
  if (language == nullptr)
    return;  // not an item of the Languages menu
  const std::u16string key = language->Key;
  // Strings and toolkit translations are loaded before any label changes, so the relabelling below
  // reads the new table.
  LoadLanguageStrings(LanguagePackPath(), key);
  platform::LoadToolkitTranslations(key);
  AppState.Language = key;
  // Zero means no item is checked yet, so the first switch has no old check mark to clear.
  if (AppState.CurrentLanguageItem != 0) {
    platform::SetMenuItemChecked(MainWindow, static_cast<int>(AppState.CurrentLanguageItem), false);
  }
  AppState.CurrentLanguageItem = itemId;
  platform::SetMenuItemChecked(MainWindow, itemId, true);
  RelabelMainWindow();
  // The message dialog presets hold their own titles and button captions, so they are refreshed
  // here as well.
  UpdatePresetTexts();
}
