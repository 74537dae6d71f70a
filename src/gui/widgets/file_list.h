// The file list: a two-column report list with row images, a view of rows the program keeps.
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
// Where the list's rows come from. The program keeps the rows; the list only asks what a row
// shows, on the main thread, when it draws it. Column 0 shows the path's native bytes (as
// UTF-8), column 1 the checksum text.
class ListSource {
 public:
  virtual int RowCount() const = 0;
  virtual std::string RowPath(int row) const = 0;
  // The path as column 0, its tool tip and screen readers show it (direction controls made
  // visible); the native bytes stay RowPath's.
  virtual std::u16string RowShownPath(int row) const = 0;
  virtual std::u16string RowChecksum(int row) const = 0;
  virtual int RowImage(int row) const = 0;  // -1: none
  // A note on the whole row, shown in its tool tip; empty: none.
  virtual std::u16string RowNote(int row) const = 0;
  // The row's state in words, for screen readers, which cannot see its image (queued, done,
  // differs …, with the row's note); empty: none.
  virtual std::u16string RowStateText(int /*row*/) const { return {}; }

 protected:
  ~ListSource() = default;
};

// Main thread: the list shows `source`'s rows from now on (nullptr: none). The source outlives
// the list or is replaced first.
void ListSetSource(int window, int control, const ListSource* source);
// Main thread: the source added rows at its end; they reach the view as one change, which keeps
// adding a folder of a million files quick.
void ListRowsAdded(int window, int control);
// Any thread: rows first to last show something else now. The view repaints them at its next
// coalesced refresh, however many changes come before it.
void ListRowsChanged(int window, int control, int first, int last);
// Main thread, around the source's own removal of one row, or of every row.
void ListBeginRemovingRow(int window, int control, int row);
void ListEndRemovingRow(int window, int control);
void ListBeginClearing(int window, int control);
void ListEndClearing(int window, int control);
std::vector<int> ListSelectedRows(int window, int control);
void ListSetSelected(int window, int control, int row, bool selected);
// Gives the list a context menu (right-click, the Menu key) at menu `position` of the window,
// the next free one; fill it with AddMenuItem and AddMenuSeparator. Its items then behave like
// menu-bar items: they arrive as Menu events and are enabled, renamed and simulated the same way.
// Just before it opens, a Custom event `openingEvent` of the window is queued.
bool AddListContextMenu(int window, int control, int position, int openingEvent);
// Any thread: makes `row` the only selected row, gives it the focus mark and scrolls it into
// view, at the next coalesced refresh.
void ListSelectOnly(int window, int control, int row);
// Main thread: the text the list shows in its middle while it has no rows (empty: none). Line
// breaks are real ones.
void ListSetEmptyHint(int window, int control, const std::u16string& text);
// The hint as the list draws it right now: empty once it has a row.
std::u16string ListShownEmptyHint(int window, int control);
// Applies what other threads changed in rows and progress bars now (normally done coalesced).
void FlushPendingUpdates();

}  // namespace platform
