// The built-in images and the language pack's flags: every one must decode as the 8-bit RGBA PNG
// the program expects, at the size the program lays out.
#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "images/builtin_images.h"
#include "tests/support/test_paths.h"

namespace {

struct DecodedPng {
  bool decoded = false;
  std::string error;
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = 0;
  int colourType = -1;
  std::vector<unsigned char> rgba;  // width * height * 4 bytes
};

uint32_t BigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

// Reads the header fields straight from the IHDR chunk (libpng's simplified reader would convert
// silently), then decodes every pixel with libpng so that a corrupt stream fails too.
DecodedPng Decode(const unsigned char* bytes, size_t length) {
  DecodedPng result;
  static const unsigned char kIhdrStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (bytes == nullptr || length < 33 ||
      !std::equal(std::begin(kIhdrStart), std::end(kIhdrStart), bytes)) {
    result.error = "no PNG header";
    return result;
  }
  result.width = BigEndian32(bytes + 16);
  result.height = BigEndian32(bytes + 20);
  result.bitDepth = bytes[24];
  result.colourType = bytes[25];

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, length)) {
    result.error = image.message;
    return result;
  }
  image.format = PNG_FORMAT_RGBA;
  result.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
    result.error = image.message;
    png_image_free(&image);
    return result;
  }
  result.decoded = true;
  return result;
}

bool HasOpaquePixel(const DecodedPng& png) {
  for (size_t i = 3; i < png.rgba.size(); i += 4) {
    if (png.rgba[i] == 255) {
      return true;
    }
  }
  return false;
}

void ExpectEightBitRgba(const DecodedPng& png) {
  ASSERT_TRUE(png.decoded) << png.error;
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGBA);
  EXPECT_TRUE(HasOpaquePixel(png)) << "the image is blank";
}

struct ImageSize {
  int imageNumber;
  uint32_t side;
};

constexpr ImageSize kBuiltinImageSizes[] = {
    {0, 128}, {1, 16},  {3, 64},  {4, 64},  {5, 64},  {6, 16},  {7, 16},  {8, 16},
    {9, 16},  {10, 16}, {11, 16}, {12, 16}, {13, 16}, {14, 16}, {15, 16},
};

TEST(BuiltinImages, EveryImageDecodesAsEightBitRgbaOfItsSize) {
  for (const ImageSize& expected : kBuiltinImageSizes) {
    SCOPED_TRACE("image " + std::to_string(expected.imageNumber));
    resources::PngData png = resources::BuiltinImagePng(expected.imageNumber);
    DecodedPng decoded = Decode(png.bytes, png.length);
    ExpectEightBitRgba(decoded);
    EXPECT_EQ(decoded.width, expected.side);
    EXPECT_EQ(decoded.height, expected.side);
  }
}

// The numbers come from the file names; a misnamed file would give a number no code asks for.
// Dense screens (1.5×, 2×) get every image drawn at twice its size rather than enlarged.
TEST(BuiltinImages, EveryImageHasADrawingAtTwiceItsSize) {
  for (const ImageSize& expected : kBuiltinImageSizes) {
    SCOPED_TRACE("image " + std::to_string(expected.imageNumber));
    resources::PngData png = resources::BuiltinImagePng2x(expected.imageNumber);
    DecodedPng decoded = Decode(png.bytes, png.length);
    ExpectEightBitRgba(decoded);
    EXPECT_EQ(decoded.width, expected.side * 2);
    EXPECT_EQ(decoded.height, expected.side * 2);
  }
}

TEST(BuiltinImages, NumbersAreThoseOfTheImageFiles) {
  std::vector<int> expected;
  for (const ImageSize& image : kBuiltinImageSizes)
    expected.push_back(image.imageNumber);
  EXPECT_EQ(resources::BuiltinImageNumbers(), expected);
}

TEST(BuiltinImages, NumbersWithoutAnImageGiveNoData) {
  for (int imageNumber : {2, 16, 99, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("image " + std::to_string(imageNumber));
    for (const resources::PngData png :
         {resources::BuiltinImagePng(imageNumber), resources::BuiltinImagePng2x(imageNumber)}) {
      EXPECT_EQ(png.bytes, nullptr);
      EXPECT_EQ(png.length, 0u);
    }
  }
}

// The row states (the mismatch and the match included) are told apart at a glance, so their
// colours must differ clearly. The colour is taken just inside the square's top-left edge: the
// centre carries the state's mark.
TEST(BuiltinImages, RowStateSquaresHaveClearlyDifferentColours) {
  std::vector<std::vector<unsigned char>> centres;
  for (int imageNumber = 10; imageNumber <= 15; ++imageNumber) {
    resources::PngData png = resources::BuiltinImagePng(imageNumber);
    DecodedPng decoded = Decode(png.bytes, png.length);
    ASSERT_TRUE(decoded.decoded) << decoded.error;
    size_t centre = (3 * decoded.width + 3) * 4;
    centres.emplace_back(decoded.rgba.begin() + centre, decoded.rgba.begin() + centre + 4);
    EXPECT_EQ(centres.back()[3], 255) << "image " << imageNumber << " is see-through";
  }
  for (size_t a = 0; a < centres.size(); ++a) {
    for (size_t b = a + 1; b < centres.size(); ++b) {
      int distance = 0;
      for (int channel = 0; channel < 3; ++channel) {
        distance += std::abs(centres[a][channel] - centres[b][channel]);
      }
      EXPECT_GT(distance, 150) << "row images " << 10 + a << " and " << 10 + b;
    }
  }
}

// No state is told by colour alone: each square carries a mark of its own shape. The mark is
// what stands out from the square's colour; two states' marks must differ in a good many pixels.
TEST(BuiltinImages, RowStateSquaresCarryMarksOfDifferentShapes) {
  const auto lightness = [](const unsigned char* pixel) {
    return (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000;
  };
  std::vector<std::vector<bool>> marks;
  for (int imageNumber = 10; imageNumber <= 15; ++imageNumber) {
    resources::PngData png = resources::BuiltinImagePng(imageNumber);
    DecodedPng decoded = Decode(png.bytes, png.length);
    ASSERT_TRUE(decoded.decoded) << decoded.error;
    const int fill = lightness(&decoded.rgba[(3 * decoded.width + 3) * 4]);
    std::vector<bool> mark;
    for (uint32_t y = 4; y < 12; ++y) {
      for (uint32_t x = 4; x < 12; ++x)
        mark.push_back(std::abs(lightness(&decoded.rgba[(y * decoded.width + x) * 4]) - fill) > 50);
    }
    EXPECT_GE(std::count(mark.begin(), mark.end(), true), 6) << "image " << imageNumber;
    marks.push_back(mark);
  }
  for (size_t a = 0; a < marks.size(); ++a) {
    for (size_t b = a + 1; b < marks.size(); ++b) {
      int differing = 0;
      for (size_t i = 0; i < marks[a].size(); ++i)
        differing += marks[a][i] != marks[b][i] ? 1 : 0;
      EXPECT_GT(differing, 8) << "row images " << 10 + a << " and " << 10 + b;
    }
  }
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A flag inside a ZIP pack is read only up to this many bytes; a longer one would be cut.
constexpr size_t kZipFlagLimit = 16000;

TEST(LanguagePackFlags, EveryFlagDecodesAndFitsTheZipLimit) {
  const std::filesystem::path pack = SourcePath("resources/language_pack");
  for (const char* key :
       {"en_GB", "en_US", "de_DE", "fr_FR", "it_IT", "es_ES", "pt_BR", "nl_NL", "ru_RU", "ja_JP"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(pack / (std::string(key) + ".flag")))
        << key << " has no flag";
  }
  for (const auto& entry : std::filesystem::directory_iterator(pack)) {
    if (entry.path().extension() != ".flag") {
      continue;
    }
    SCOPED_TRACE(entry.path().string());
    std::vector<unsigned char> bytes = ReadBytes(entry.path());
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LT(bytes.size(), kZipFlagLimit);
    ExpectEightBitRgba(Decode(bytes.data(), bytes.size()));
  }
}

}  // namespace
