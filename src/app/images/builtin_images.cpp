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

}  // namespace

PngData BuiltinImagePng(int imageNumber) {
  for (const embedded::EmbeddedFile& image : embedded::kImages) {
    if (NumberOf(image) == imageNumber)
      return {image.bytes->data(), image.bytes->size()};
  }
  return {};
}

std::vector<int> BuiltinImageNumbers() {
  std::vector<int> numbers;
  for (const embedded::EmbeddedFile& image : embedded::kImages)
    numbers.push_back(NumberOf(image));
  return numbers;
}

}  // namespace resources
