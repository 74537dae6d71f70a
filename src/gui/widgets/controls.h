// Controls in a window's client area, addressed by (window, control) ids: frames, text fields,
// buttons, radio buttons, labels, images, progress bars and the file list (file_list.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/geometry.h"

namespace platform {

enum class ControlKind {
  Frame,      // captioned group box
  TextField,  // single-line editable text
  Button,
  RadioButton,  // consecutive radio buttons form one group
  Label,        // plain text, wraps at words, '&' shown literally
  ImageView,
  ProgressBar,
  FileList,  // two-column report list with row images
};

bool CreateControl(int window, int control, ControlKind kind, Rect rect,
                   const std::u16string& text = {});
void MoveControl(int window, int control, Rect rect);
void SetControlText(int window, int control, const std::u16string& text);
std::u16string ControlText(int window, int control);
void SetControlEnabled(int window, int control, bool enabled);
// Radio buttons. IsControlChecked may be called from any thread.
void SetControlChecked(int window, int control, bool checked);
bool IsControlChecked(int window, int control);
void SetControlFont(int window, int control, int font);
void SetControlImage(int window, int control, int image);
void SetControlToolTip(int window, int control, const std::u16string& text);
// Background and text colour; kDefaultColour keeps the default.
void SetControlColours(int window, int control, Colour background, Colour text);
void SetLabelAlignment(int window, int control, int textFlags);  // 0 left, 1 centre, 2 right
void SetFocus(int window, int control);
// Gives the control the focus with its focus mark showing, as if the user had moved there with
// the keyboard (a window's first focus given by the program shows no mark otherwise).
void SetKeyboardFocus(int window, int control);
// Disables the controls at once. When one of them has the focus, it goes straight to `refuge`
// first, so that the focus moves once instead of running through each control as it is disabled.
void DisableControlsKeepingFocus(int window, const std::vector<int>& controls, int refuge);

// Progress bar. SetProgressValue and SetProgressFraction: any thread.
void SetProgressRange(int window, int control, int64_t minimum, int64_t maximum);
void SetProgressValue(int window, int control, int64_t value);
// Moves the bar `permille` thousandths of one step beyond `value`, when the bar still stands at
// `value` (a fraction computed for a step the bar has left is dropped). SetProgressValue puts
// the fraction back to 0.
void SetProgressFraction(int window, int control, int64_t value, int permille);
// The text shown inside the bar; the empty text shows none. Main thread.
void SetProgressText(int window, int control, const std::u16string& text);

// Labels: the distance between tab stops in logical pixels; 0 keeps the toolkit's default.
void SetLabelTabStop(int window, int control, int pixels);
int LabelTabStop(int window, int control);

}  // namespace platform
