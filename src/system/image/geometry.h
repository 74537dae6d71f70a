// Colours, rectangles and sizes as the windowing layer takes and gives them, in logical pixels.
#pragma once

#include <cstdint>

namespace platform {

// A colour is 0xBBGGRR (red in the low byte); -1 means the default.
using Colour = int64_t;
constexpr Colour kDefaultColour = -1;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

}  // namespace platform
