// The GUI toolkit as a whole: starting and ending it, the program's colours, the toolkit's own
// translations and handing a web address to the desktop.
//
// The windowing layer (toolkit, window, controls, file_list, menus, images, fonts, file_dialogs,
// clipboard, events) is the only door to the GUI toolkit; nothing above it sees a toolkit type.
// Windows, controls, menu items, images and fonts are addressed by small integer ids. Every call
// is for the main thread unless it says "any thread".
#pragma once

#include <string>
#include <vector>

#include "image/geometry.h"

namespace platform {

// Creates the toolkit's application object. Prints "no display: set DISPLAY or WAYLAND_DISPLAY,
// or use xvfb-run" alone and returns false when there is no display to open windows on, X11 or
// Wayland (see platform/display_probe.h). The arguments are left as they are: the toolkit
// is given none of them but the program's name.
bool Initialise(int& argc, char** argv);
// Ends the process with `code`; threads still running are not joined. The toolkit is shut
// down first, so copied text is handed to the desktop's clipboard manager and outlives us.
[[noreturn]] void EndProcess(int code);

// The system's button-face colour.
Colour ButtonFaceColour();
// Black or white, whichever reads better on `background`.
Colour ContrastingTextColour(Colour background);
// Gives the whole program a dark set of colours, as a dark desktop theme would (false: the
// colours it had before). Initialise applies it by itself when SUMVANE_PALETTE=dark.
void UseDarkPalette(bool dark = true);

// Makes the toolkit's own texts (those of the file dialogs) follow the language `languageKey`
// ("de_DE"). False when the toolkit has no translation for it; its texts are English then.
bool LoadToolkitTranslations(const std::u16string& languageKey);

// Opens the address with the desktop's handler. False when nothing could take it.
bool OpenWebAddress(const std::u16string& address);
// Opens the folder in the desktop's file manager. False when nothing could be started.
bool OpenFolderInFileManager(const std::string& nativeFolder);

}  // namespace platform
