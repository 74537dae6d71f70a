// What windows, controls, menus and the clipboard hold now, read back by tests; the program
// itself only ever sets these. Only tests and benchmarks link this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/geometry.h"

namespace platform {

// ---- Windows ----

bool WindowExists(int window);
bool IsWindowEnabled(int window);
bool IsWindowVisible(int window);
std::u16string WindowTitle(int window);
// Top-left corner of the inner area on the screen.
Rect WindowScreenRect(int window);

// ---- Controls ----

bool ControlExists(int window, int control);
Rect ControlRect(int window, int control);
// The control's own state: a disabled window does not change what its controls report.
bool IsControlEnabled(int window, int control);
int ControlFont(int window, int control);  // -1: default
std::u16string ControlToolTip(int window, int control);
std::u16string ProgressText(int window, int control);
int64_t ProgressValue(int window, int control);
int64_t ProgressMaximum(int window, int control);
// Where the bar stands in thousandths of a step: value × 1000 + fraction.
int64_t ProgressPosition(int window, int control);

// ---- Menus ----

std::u16string MenuTitle(int window, int position);
bool IsMenuItemEnabled(int window, int item);
bool IsMenuItemChecked(int window, int item);
bool IsMenuItemCheckable(int window, int item);
int MenuItemImage(int window, int item);               // -1: none
std::vector<int> MenuItems(int window, int position);  // ids in order; separators as -1

// ---- The file list ----

// The row count the view knows, and what a cell holds (its full text), as the view would ask
// its source now.
int ListShownRowCount(int window, int control);
std::u16string ListCellText(int window, int control, int row, int column);
// Main thread: the text a cell shows as drawn now (shortened to its visible width) and the tool
// tip that shows it in full.
std::u16string ListCellShownText(int window, int control, int row, int column);
std::u16string ListCellToolTip(int window, int control, int row, int column);
// Where a row's image is drawn, in the coordinates of GrabControl's picture of the list.
Rect ListRowImageRect(int window, int control, int row);
// How many coalesced repaints the lists have asked for so far: one per run of neighbouring
// changed rows.
int64_t ListRepaintCount();
// How many times the list has fitted and laid out a cell's text.
int64_t ListTextLayoutCount(int window, int control);

// ---- The toolkit and the clipboard ----

// The toolkit's text for `source` in `context`, as its dialogs would show it now.
std::u16string ToolkitText(const char* context, const char* source);
std::u16string ClipboardText();

}  // namespace platform
