// The program's one message box: a picture, a text and one or two buttons on a band, modal
// over the main window. Answers 1 for yes/OK and 0 for no, Escape or the close box; Return
// presses the button that has the focus (and answers 1 when no button has it).
#pragma once

#include <optional>
#include <string>

#include "image/geometry.h"
#include "state/message_dialog_spec.h"

// Sets every field of the three presets but their texts.
void InitDialogPresets();
// Titles and button captions of the presets from the current language.
void UpdatePresetTexts();

// Where the parts of a dialog of that look go, in its client area: with an image of that size
// (none: no image) and one or two buttons. The window is built from it.
struct MessageDialogLayout {
  int width = 0;
  int height = 0;
  bool hasImage = false;
  platform::Rect image;
  platform::Rect text;
  bool hasStrip = false;
  platform::Rect strip;
  bool hasSecondButton = false;
  platform::Rect secondButton;
  platform::Rect rightButton;
};
MessageDialogLayout LayOutMessageDialog(const MessageDialogSpec& spec,
                                        std::optional<platform::Size> image, bool twoButtons);

int ShowMessageDialog(const MessageDialogSpec& spec, const std::u16string& text);
// A notice that something went wrong: the notice's window with the warning image, only OK.
// `size` gives a longer text the room it needs (none: the notice's own size).
void ShowWarningNotice(const std::u16string& text,
                       std::optional<platform::Size> size = std::nullopt);

// The text as the dialog shows it: backslash + n (either case) becomes a line feed.
std::u16string ExpandLineBreaks(const std::u16string& text);

// Tests stand in for the window: `answer` sees every request and answers it, or gives nothing to
// let the window open; `opened` runs once the window is visible, before it waits for an answer.
// The program itself sets neither.
struct MessageDialogStandIn {
  std::optional<int> (*answer)(const MessageDialogSpec& spec, const std::u16string& text) = nullptr;
  void (*opened)() = nullptr;
};
void SetMessageDialogStandIn(const MessageDialogStandIn& standIn);
