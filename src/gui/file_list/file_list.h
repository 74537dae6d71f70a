// The file list: a two-column report list with row images. Rows keep their path as the native
// bytes it came from, so a file whose name is not valid UTF-8 is still read; column 0 shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/geometry.h"

namespace platform {

void ListSetHeader(int window, int control, int column, const std::u16string& text);
std::u16string ListHeader(int window, int control, int column);
void ListSetColumnWidth(int window, int control, int column, int width);
int ListColumnWidth(int window, int control, int column);
// Column 0 shows the path; `listedAsRegularFile` records that a folder listing found a regular
// file there, which lets the reader skip its own look before opening it.
void ListAppendRow(int window, int control, const std::string& nativePath, int image,
                   bool listedAsRegularFile = false);
// Rows appended between these two calls reach the view as one change, which keeps adding a
// folder of a million files quick; `expectedRows` only reserves room. Calls may nest.
void ListBeginAppending(int window, int control, size_t expectedRows);
void ListEndAppending(int window, int control);
void ListRemoveRow(int window, int control, int row);
void ListClear(int window, int control);
std::vector<int> ListSelectedRows(int window, int control);
void ListSetSelected(int window, int control, int row, bool selected);
// Any thread:
int ListRowCount(int window, int control);
std::u16string ListCellText(int window, int control, int row, int column);
std::string ListRowNativePath(int window, int control, int row);
bool ListRowListedAsRegularFile(int window, int control, int row);
void ListSetCellText(int window, int control, int row, int column, const std::u16string& text);
void ListSetRowImage(int window, int control, int row, int image);
// Every row back to `image`, with no checksum and no tool tip, in one step.
void ListResetRows(int window, int control, int image);
int ListRowImage(int window, int control, int row);
// The checksum a row is expected to have (from a checksum list or a pasted value); empty: none.
// It stays with the row until the row goes. Any thread.
void ListSetRowExpected(int window, int control, int row, const std::u16string& checksum);
std::u16string ListRowExpected(int window, int control, int row);
// The rows that have an expected checksum, in order, found in one pass. Any thread.
std::vector<int> ListRowsWithExpected(int window, int control);
// A note on the whole row, shown in its tool tip; empty: none. Any thread.
void ListSetRowToolTip(int window, int control, int row, const std::u16string& text);
std::u16string ListRowToolTip(int window, int control, int row);
// Gives the list a context menu (right-click, the Menu key) at menu `position` of the window,
// the next free one; fill it with AddMenuItem and AddMenuSeparator. Its items then behave like
// menu-bar items: they arrive as Menu events and are enabled, renamed and simulated the same way.
// Just before it opens, a Custom event `openingEvent` of the window is queued.
bool AddListContextMenu(int window, int control, int position, int openingEvent);
// Test hook: asks the list for its context menu as the Menu key would. False when it has none or
// is disabled.
bool SimulateListContextMenu(int window, int control);
// Main thread: the text a cell shows as drawn now (shortened to its visible width) and the tool
// tip that shows it in full.
std::u16string ListCellShownText(int window, int control, int row, int column);
std::u16string ListCellToolTip(int window, int control, int row, int column);
// Where a row's image is drawn, in the coordinates of GrabControl's picture of the list.
Rect ListRowImageRect(int window, int control, int row);
// Makes `row` the only selected row, gives it the focus mark and scrolls it into view.
void ListSelectOnly(int window, int control, int row);
// Applies what other threads changed in rows and progress bars now (normally done coalesced).
void FlushPendingUpdates();
// How many coalesced repaints the lists have asked for so far (for tests and benchmarks): one
// per run of neighbouring changed rows.
int64_t ListRepaintCount();
// How many times the list has fitted and laid out a cell's text (for tests and benchmarks).
int64_t ListTextLayoutCount(int window, int control);

}  // namespace platform
