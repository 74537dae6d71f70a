// The main window: its controls in their layout, the menus, F1, and the restored selections.
#pragma once

#include <cstdint>

#include "image/geometry.h"

// Opens MainWindow hidden, with menu, controls and selections. False: nothing was created.
bool OpenMainWindow();
void BuildMainMenu();
void RestoreSelections();
// Sets every text of the window, menus included, anew from the current language.
void RelabelMainWindow();
// Moves and sizes the controls for a client area of W × H below the menu bar.
void LayoutControls(int width, int height);
// Where the layout puts a control for a client area of W × H (for tests and callers).
platform::Rect ControlLayoutRect(int control, int width, int height);

// The smallest inner size (menu bar included) the main window can have.
constexpr platform::Size kMainWindowMinimum{840, 600};
// The inner size the main window takes for a stored width × height: at least the minimum and at
// most the available screen area, whatever the numbers were (a screen smaller than the minimum
// still gets the minimum).
platform::Size FitWindowSize(int64_t width, int64_t height, platform::Rect available);
