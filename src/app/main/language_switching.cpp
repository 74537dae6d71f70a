/*
 * Switches the interface to a chosen language at run time. The item's menu text is looked up in
 * the catalogue, its strings and toolkit translations are loaded, the check mark is moved and
 * every window text and dialog preset is relabelled.
 */
#include "main/language_switching.h"

#include "dialogs/message_dialog.h"
#include "language/loading.h"
#include "language/string_table.h"
#include "main/main_window.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/menus.h"
#include "widgets/toolkit.h"

void SwitchLanguage(int itemId) {
  // Choosing the language already in use does nothing.
  if (itemId == AppState.CurrentLanguageItem)
    return;
  const std::u16string name = platform::MenuItemText(MainWindow, itemId);
  const LanguageInfo* language = FindLanguage(AppState.LanguageCatalogue, name);
  if (language == nullptr)
    return;  // not an item of the Languages menu
  const std::u16string key = language->Key;
  LoadLanguageStrings(LanguagePackPath(), key);
  platform::LoadToolkitTranslations(key);
  AppState.Language = key;
  // Zero means no language item is checked yet, so there is no old mark to clear.
  if (AppState.CurrentLanguageItem != 0) {
    platform::SetMenuItemChecked(MainWindow, static_cast<int>(AppState.CurrentLanguageItem), false);
  }
  AppState.CurrentLanguageItem = itemId;
  platform::SetMenuItemChecked(MainWindow, itemId, true);
  RelabelMainWindow();
  UpdatePresetTexts();
}
