// Fonts kept under small integer ids, and text measured in them.
#pragma once

#include <string>

namespace platform {

// Creates a font from a face name and a size in points.
bool CreateFont(int font, const std::u16string& face, int points, bool bold);
// The character height in logical pixels that `points` gives on this screen.
int FontPixelHeight(int points);

// The width in logical pixels of one line of text in `font` (-1: the default font).
int TextPixelWidth(int font, const std::u16string& text);

}  // namespace platform
