// Menus on a window's menu bar, and keys that reach a window whatever has the focus.
#pragma once

#include <string>
#include <vector>

#include "widgets/events.h"

namespace platform {

// Menus sit at positions 0, 1, 2 … of the window's menu bar.
bool AddMenu(int window, int position, const std::u16string& title);
void AddMenuItem(int window, int position, int item, const std::u16string& text, int image = -1);
void AddMenuSeparator(int window, int position);
void SetMenuTitle(int window, int position, const std::u16string& title);
void SetMenuItemText(int window, int item, const std::u16string& text);
std::u16string MenuItemText(int window, int item);
void SetMenuItemEnabled(int window, int item, bool enabled);
void SetMenuItemChecked(int window, int item, bool checked);
// Makes the items checkable, one choice among them: each shows an empty mark until it is
// checked, and checking one through SetMenuItemChecked is what moves the mark.
void MakeMenuItemsOneChoice(int window, const std::vector<int>& items);

// A key pressed in `window` arrives as a Menu event with `menuItem` (while that item is
// enabled, or when the window has no such item).
void AddMenuShortcut(int window, KeyCode key, int menuItem);
// A key pressed in `window` arrives as a Key event with the key code, whatever has the focus.
void AddKeyShortcut(int window, KeyCode key);

}  // namespace platform
