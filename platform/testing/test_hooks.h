// Input given as the user would give it, what the screen shows, and file dialogs that answer
// by script, for tests. Only tests and benchmarks link this.
#pragma once

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/geometry.h"

namespace platform {

// Delivers a click on a control as the user would make it (through the toolkit).
void SimulateClick(int window, int control);
// Delivers a key press to the window's focused widget through the toolkit.
void SimulateKey(int window, KeyCode key);
// Drops a "text/uri-list" (as a file manager sends it) onto the middle of a control, delivered
// through the toolkit as a drop from the desktop would be.
void SimulateDrop(int window, int control, const std::string& uriList);
// Asks the window to close as its close box would.
void SimulateClose(int window);
// Activates a menu item as a click on it would.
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

}  // namespace platform
