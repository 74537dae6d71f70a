#include "images/builtin_images.h"

#include <charconv>
#include <cstring>

#include "embedded_images.h"

namespace resources {
namespace {

// An image's number is the number its file name starts with: "03_bulb.png" is image 3.
int NumberOf(const embedded::EmbeddedFile& file) {
  int number = -1;
  std::from_chars(file.name, file.name + std::strlen(file.name), number);
  return number;
}

// "03_bulb@2x.png" is image 3 drawn at twice its size.
bool IsDoubleSize(const embedded::EmbeddedFile& file) {
  return std::strstr(file.name, "@2x.") != nullptr;
}

PngData FindPng(int imageNumber, bool doubleSize) {
  for (const embedded::EmbeddedFile& image : embedded::kImages) {
    if (NumberOf(image) == imageNumber && IsDoubleSize(image) == doubleSize)
      return {image.bytes->data(), image.bytes->size()};
  }
  return {};
}

}  // namespace

PngData BuiltinImagePng(int imageNumber) {
  return FindPng(imageNumber, false);
}

PngData BuiltinImagePng2x(int imageNumber) {
  return FindPng(imageNumber, true);
}

std::vector<int> BuiltinImageNumbers() {
  std::vector<int> numbers;
  for (const embedded::EmbeddedFile& image : embedded::kImages) {
    if (!IsDoubleSize(image))
      numbers.push_back(NumberOf(image));
  }
  return numbers;
}

}  // namespace resources
