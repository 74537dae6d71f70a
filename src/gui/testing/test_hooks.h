// Input given as the user would give it, what the screen shows, and file dialogs that answer
// by script, for tests. Only tests and benchmarks link this.
#pragma once

#include <string>
#include <vector>

#include "image/geometry.h"
#include "widgets/events.h"

namespace platform {

// Clicks a control as the user would: a press and release of the left button at its middle (a
// radio button at its mark), delivered through the toolkit, which routes it to the widget under
// that point. A disabled control, or one in a disabled window, takes nothing.
void SimulateClick(int window, int control);
// Clicks a row of a list in the same way (the middle of its first cell).
void SimulateListRowClick(int window, int control, int row);
// Asks the list for its context menu as the Menu key would. False when it has none or is
// disabled.
bool SimulateListContextMenu(int window, int control);
// Delivers a key press to the window's focused widget through the toolkit.
void SimulateKey(int window, KeyCode key);
// Delivers Enter of the numeric keypad in the same way.
void SimulateKeypadEnter(int window);
// Delivers Tab (Shift+Tab with `backwards`) to the window's focused widget, so the focus moves
// along the window's tab order as the toolkit moves it for the user.
void SimulateTab(int window, bool backwards = false);
// Delivers function key F`number` (with Shift) in the same way.
void SimulateFunctionKey(int window, int number, bool shift = false);
// Drops a "text/uri-list" (as a file manager sends it) onto the middle of a control, delivered
// through the toolkit as a drop from the desktop would be.
void SimulateDrop(int window, int control, const std::string& uriList);
// Asks the window to close as its close box would.
void SimulateClose(int window);
// Sets the window's inner size as dragging its border would.
void ResizeWindow(int window, Size inner);
// Chooses a menu item with the mouse: a menu on the menu bar is opened by a click on its title,
// then the pointer moves onto the item and clicks it, all delivered through the toolkit, so a
// disabled menu bar, menu or item refuses as it would the user. An item of any other menu (a
// context menu) is chosen only while that menu is open.
void SimulateMenu(int window, int item);
// The pixels of a control as drawn now, row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Colour> colours;
  Colour At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
};
Pixels GrabControl(int window, int control);
// What a button, frame, menu title or menu item shows, shortcut marks resolved.
std::u16string ShownControlText(int window, int control);
std::u16string ShownMenuTitle(int window, int position);
std::u16string ShownMenuItemText(int window, int item);
// Makes a plain image of that size under `image` (for tests of image-dependent layout).
void CreateBlankImage(int image, Size size);

// Empties the event queue, so a test sees only the events its own input causes.
void DiscardQueuedEvents();

// ---- File dialogs ----

// The next file dialogs answer these, in order, without showing anything.
void ScriptFileDialogAnswers(const std::vector<std::vector<std::string>>& answers);
// The next Open dialog is really shown, gets `name` typed into its name field and is
// confirmed as with Return; if it stays open then, it is cancelled.
void TypeIntoNextOpenDialog(const std::string& name);
struct FileDialogRecord {
  std::u16string title;
  std::u16string filter;
  std::string start;
};
// What the last file dialog was asked to show (for tests).
FileDialogRecord LastFileDialog();
// The filter pair that the next scripted Save answer reports as selected (default 0).
void ScriptSaveFilterChoice(int filterIndex);
// The next text input boxes answer these, in order, without showing anything; an answer of
// nullopt is a cancel.
void ScriptTextInputAnswers(const std::vector<std::optional<std::u16string>>& answers);

}  // namespace platform
