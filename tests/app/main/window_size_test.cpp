// The stored window size: whatever the preferences file says, the main window opens inside the
// screen's available area, at least at its minimum, centred where it fits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "image/geometry.h"
#include "main/main_window.h"
#include "testing/readback.h"
#include "tests/support/app_fixture.h"
#include "widgets/file_list.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace {

// The screen this binary runs on (see main): its origin is not 0, 0, so that centring is seen
// to be relative to the available area.
constexpr platform::Rect kScreen{100, 50, 1280, 1024};

struct StoredSizeCase {
  int64_t width;
  int64_t height;
  platform::Size opened;
};

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

const StoredSizeCase kStoredSizes[] = {
    {-900, -700, {840, 600}},
    {0, 0, {840, 600}},
    {500, 300, {840, 600}},
    {1000, 700, {1000, 700}},
    {2000, 1500, {1280, 1024}},
    {100000, 100000, {1280, 1024}},
    {2147483648, 2147483648, {1280, 1024}},
    {-2147483649, 4294967296, {840, 1024}},
    {kInt64Max, kInt64Max, {1280, 1024}},
    {std::numeric_limits<int64_t>::min(), 900, {840, 900}},
};

// Where a window of `length` starts in an area: centred when it fits, else at the area's edge.
int ExpectedStart(int start, int room, int length) {
  return length >= room ? start : start + (room - length) / 2;
}

TEST_F(MainWindowTest, StoredSizeOpensInsideTheAvailableAreaCentredWhereItFits) {
  ASSERT_EQ(platform::AvailableScreenArea(), kScreen);
  for (const StoredSizeCase& c : kStoredSizes) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    platform::DestroyWindow(MainWindow);
    AppState.WindowWidth = c.width;
    AppState.WindowHeight = c.height;
    ASSERT_TRUE(OpenMainWindow());
    EXPECT_EQ(platform::WindowInnerSize(MainWindow), c.opened);
    // The fitted size is what the program holds, so it is also what it writes back at exit.
    EXPECT_EQ(AppState.WindowWidth, c.opened.width);
    EXPECT_EQ(AppState.WindowHeight, c.opened.height);
    const platform::Rect placed = platform::WindowScreenRect(MainWindow);
    EXPECT_EQ(placed.x, ExpectedStart(kScreen.x, kScreen.width, c.opened.width));
    EXPECT_EQ(placed.y, ExpectedStart(kScreen.y, kScreen.height, c.opened.height));
    EXPECT_GE(placed.x, kScreen.x);
    EXPECT_GE(placed.y, kScreen.y);
    EXPECT_LE(placed.x + placed.width, kScreen.x + kScreen.width);
    EXPECT_LE(placed.y + placed.height, kScreen.y + kScreen.height);
    // The list columns are laid out from the fitted size, not from the stored numbers.
    EXPECT_EQ(platform::ListColumnWidth(MainWindow, FileList, 1), (c.opened.width - 20) / 2);
  }
}

TEST(FitWindowSize, KeepsTheMinimumEvenWhenTheScreenIsSmallerOrUnknown) {
  const struct {
    platform::Rect available;
    int64_t width;
    int64_t height;
    platform::Size fitted;
  } cases[] = {
      {{0, 0, 800, 600}, 100000, 100000, {840, 600}},  // screen below the minimum
      {{0, 0, 800, 600}, -5, 700, {840, 600}},
      {{0, 0, 0, 0}, 2000, 1500, {840, 600}},  // no screen: nothing to grow into
      {{0, 0, 1920, 1050}, 1920, 1080, {1920, 1050}},
      {{0, 0, 1920, 1050}, 841, 601, {841, 601}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitWindowSize(c.width, c.height, c.available), c.fitted)
        << c.width << " x " << c.height << " on " << c.available.width << " x "
        << c.available.height;
  }
}

}  // namespace

// A screen of known size and position: Qt's offscreen platform reads it from a small file.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char configPath[] = "/tmp/sumvane-screen-XXXXXX";
  const int fd = mkstemp(configPath);
  if (fd < 0)
    return 1;
  const std::string config =
      "{\"screens\": [{\"name\": \"test\", \"x\": " + std::to_string(kScreen.x) +
      ", \"y\": " + std::to_string(kScreen.y) + ", \"width\": " + std::to_string(kScreen.width) +
      ", \"height\": " + std::to_string(kScreen.height) +
      ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
  const bool written =
      write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
  close(fd);
  const std::string platformName = std::string("offscreen:configfile=") + configPath;
  setenv("QT_QPA_PLATFORM", platformName.c_str(), 1);
  const bool started = written && platform::Initialise(argc, argv);
  unlink(configPath);  // read by now
  if (!started)
    return 1;
  return RUN_ALL_TESTS();
}
