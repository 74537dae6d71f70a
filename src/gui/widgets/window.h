// Top-level windows: a menu bar on top and a client area below it, in logical pixels.
#pragma once

#include <string>

#include "image/geometry.h"

namespace platform {

enum WindowFlags : unsigned {
  WindowResizable = 1u << 0,  // sizing border
  WindowMinimiseBox = 1u << 1,
  WindowMaximiseBox = 1u << 2,
  WindowCentredOnScreen = 1u << 3,
  WindowCentredOnOwner = 1u << 4,
  WindowWithMenuBar = 1u << 5,  // the inner size then includes the menu bar
};

struct WindowSpec {
  std::u16string title;
  Rect rect;  // x, y are ignored when centred; width × height is the inner area
  unsigned flags = 0;
  int owner = -1;  // owning window, or -1
};

// Creates the window hidden. False when it cannot be created.
bool OpenWindow(int window, const WindowSpec& spec);
void ShowWindow(int window);
void DestroyWindow(int window);
// A disabled window takes no input at all: no clicks, keys, menu commands or close requests.
void SetWindowEnabled(int window, bool enabled);
void SetWindowMinimumSize(int window, Size inner);
void SetWindowBackground(int window, Colour colour);
// The inner area (menu bar included) and the client area below the menu bar, logical pixels.
Size WindowInnerSize(int window);
Size WindowClientSize(int window);
bool IsWindowMaximised(int window);
// The part of the primary screen that windows may cover (panels and docks left out); empty when
// there is no screen.
Rect AvailableScreenArea();

}  // namespace platform
