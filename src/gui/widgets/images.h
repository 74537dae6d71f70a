// Images decoded from PNG data and kept under small integer ids, for windows, controls, menu
// items and list rows.
#pragma once

#include <cstddef>

#include "image/geometry.h"

namespace platform {

// Decodes 8-bit PNG data and keeps it under `image`. False when the data does not decode or is
// larger than `maxSide` pixels in either direction.
bool LoadImagePng(int image, const unsigned char* data, size_t length, int maxSide = 1024);
// The same image drawn at twice its size: screens of more than one device pixel to the logical
// pixel show it instead of an enlarged `image`. False when the data does not decode.
bool LoadImagePng2x(int image, const unsigned char* data, size_t length);
bool HasImage(int image);
Size ImageSize(int image);
void SetApplicationIcon(int image);

}  // namespace platform
