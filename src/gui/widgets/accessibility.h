// What screen readers learn about windows and controls beyond their captions: names for
// controls that show none, the label that names a control or a group of radio buttons, and the
// role of a message window. Texts come from the program in the current language; setting them
// again after a language switch tells a running screen reader at once.
#pragma once

#include <string>

namespace platform {

enum class WindowRole {
  Window,  // an ordinary window
  Dialog,  // a message that only informs
  Alert,   // a warning or a question that waits for an answer
};

// The name a screen reader gives a control that shows no caption of its own (a text field, the
// file list, the progress bar, an image). The empty text drops it.
void SetControlAccessibleName(int window, int control, const std::u16string& name);
// `label` names `control`; for a radio button it names the whole group of radio buttons the
// button belongs to, which a screen reader then announces as a group.
void SetControlLabel(int window, int control, int label);
// A control that only decorates (a coloured band without text) is left out of what screen
// readers see.
void SetControlDecorative(int window, int control);
// The role of a window and the text a screen reader reads when it opens (empty: none).
void SetWindowAccessibleRole(int window, WindowRole role, const std::u16string& description = {});

}  // namespace platform
