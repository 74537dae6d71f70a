// Whether a windowed program has a display to open windows on, asked before the GUI toolkit
// starts, and its start-up messages held back while it does. Both windowed programs use it,
// Sumvane through its platform layer and Pagelight directly; it knows no toolkit type, so each
// program's own message handler hands the toolkit's messages in as plain lines.
//
// A program that cannot reach a display prints kNoDisplayMessage alone and ends with code 1,
// whatever the environment names (DISPLAY, WAYLAND_DISPLAY, both or neither) and whether or not
// XDG_RUNTIME_DIR is set.
#pragma once

#include <string>

namespace display_probe {

// The one line a windowed program prints when it has no display.
inline constexpr char kNoDisplayMessage[] =
    "no display: set DISPLAY or WAYLAND_DISPLAY, or use xvfb-run\n";

// Whether the toolkit, started now in this environment, finds a display: each window system it
// would try (QT_QPA_PLATFORM, or else Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is
// "wayland", then X11) is tried in that order until one answers. The Wayland client library's
// own complaints during the try are dropped. Platforms without a display server (offscreen,
// minimal, …) count as found. A connection to the X server found stays open until
// ReleaseStartMessages: a server that resets when its last client leaves (plain Xvfb) would
// otherwise refuse the toolkit's own connection a moment later.
bool DisplayReachable();

// From now on the Wayland client library's messages, and the lines given to HoldMessage, are
// held back instead of printed, in the order they came.
void HoldStartMessages();
// Holds one line (without its line end) until ReleaseStartMessages. Any thread.
void HoldMessage(const std::string& line);
// Prints the held lines to standard error, lets the Wayland client library print its messages
// itself again and closes the probe's connection to the X server.
void ReleaseStartMessages();
// Prints kNoDisplayMessage alone (the held lines are dropped) and ends the process with code 1
// at once. For a toolkit that gives up on the display while it starts.
[[noreturn]] void ExitForNoDisplay();

}  // namespace display_probe
