// The PNG data of the program's built-in images, embedded at build time.
#pragma once

#include <cstddef>
#include <vector>

namespace resources {

struct PngData {
  const unsigned char* bytes = nullptr;
  size_t length = 0;
};

// The PNG of the built-in image with this number; empty for a number without an image.
PngData BuiltinImagePng(int imageNumber);
// The same image drawn at twice its size, for screens of twice the density; empty when it has
// none.
PngData BuiltinImagePng2x(int imageNumber);
// The numbers of every built-in image, in order.
std::vector<int> BuiltinImageNumbers();

}  // namespace resources
