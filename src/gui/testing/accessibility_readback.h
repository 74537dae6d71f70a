// What screen readers are told about a window, read back through the toolkit's accessibility
// interfaces exactly as an assistive technology would walk them. Only tests link this.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct AccessibleNode {
  std::u16string role;  // the toolkit's name of the role: "PushButton", "RadioButton" …
  std::u16string name;
  std::u16string description;
  std::vector<std::u16string> labelledBy;  // the names of the labels that name it
  bool interactive = false;                // takes the focus or has an action a user can trigger
  int depth = 0;                           // 0: the window itself
};

// The window and everything below it, depth first, as a screen reader sees it.
std::vector<AccessibleNode> AccessibleTree(int window);
// The next file dialog (Open or Save) is really shown; what a screen reader sees of it is
// recorded in `tree`, then it is cancelled.
void WalkNextFileDialog(std::vector<AccessibleNode>* tree);
// What a cell of the file list tells a screen reader.
std::u16string ListCellAccessibleName(int window, int control, int row, int column);
std::u16string ListCellAccessibleDescription(int window, int control, int row, int column);
// The text of the tool tip the program has shown (it may still be fading in); empty: none.
std::u16string ShownToolTip();
// The names of the labels that a control (for a radio button: its group) is labelled by.
std::vector<std::u16string> AccessibleLabelsOf(int window, int control, bool ofGroup);
// The control of the window that has (or gets, when the window is next active) the focus; -1:
// none of the program's controls.
int FocusedControl(int window);
// Records in `changes` the control that gets the focus at each change of focus in the window,
// until called again with nullptr.
void SetFocusChangeRecorder(int window, std::vector<int>* changes);
// Whether the window shows focus marks (as after a keyboard focus change).
bool ShowsFocusMarks(int window);
// The position on the window's menu bar of the menu that is open now; -1: none.
int OpenMenuPosition(int window);
// Closes every open menu, as Escape would.
void CloseOpenMenus();
// The name of the toolkit's default locale ("de_DE").
std::u16string DefaultLocaleName();

}  // namespace platform
