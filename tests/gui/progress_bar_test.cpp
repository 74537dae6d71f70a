// The progress bar tells a screen reader the share its fill shows (not the count of files
// done) with its text as the description, and the text over its fill reads at 4.5:1.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QProgressBar>

#include <algorithm>

#include "tests/support/case_name.h"
#include "widgets/controls.h"
#include "widgets/file_list.h"
#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace {

constexpr int kWindow = 1;
constexpr int kBar = 10;

class ProgressBarTest : public testing::Test {
 protected:
  void SetUp() override { OpenWithBar(); }
  void TearDown() override {
    platform::DestroyWindow(kWindow);
    platform::UseDarkPalette(false);
  }
  static void OpenWithBar() {
    ASSERT_TRUE(platform::OpenWindow(kWindow, {u"bar", {0, 0, 400, 60}, 0, -1}));
    ASSERT_TRUE(platform::CreateControl(kWindow, kBar, platform::ControlKind::ProgressBar,
                                        {10, 10, 380, 30}, u""));
  }
  static QProgressBar* Bar() {
    return qobject_cast<QProgressBar*>(platform::internal::FindControl(kWindow, kBar)->widget);
  }
};

// Half of the fourth of six files is read: the fill stands at 3.5 / 6, and so does the value a
// screen reader speaks.
TEST_F(ProgressBarTest, ScreenReadersHearTheShareTheFillShowsAndTheTextAsDescription) {
  platform::SetProgressRange(kWindow, kBar, 0, 6);
  platform::SetProgressValue(kWindow, kBar, 3);
  platform::SetProgressFraction(kWindow, kBar, 3, 500);
  platform::SetProgressText(kWindow, kBar, u"File 4 of 6 \u00b7 177 MB/s \u00b7 0:33 left");
  platform::FlushPendingUpdates();
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(Bar());
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->valueInterface(), nullptr);
  const double fill = static_cast<double>(Bar()->value() - Bar()->minimum()) /
                      (Bar()->maximum() - Bar()->minimum());
  EXPECT_NEAR(fill, 3.5 / 6, 0.001);
  EXPECT_EQ(node->valueInterface()->minimumValue().toInt(), 0);
  EXPECT_EQ(node->valueInterface()->maximumValue().toInt(), 100);
  EXPECT_EQ(node->valueInterface()->currentValue().toInt(), 58);
  EXPECT_EQ(node->role(), QAccessible::ProgressBar);
  EXPECT_EQ(node->text(QAccessible::Description),
            QStringLiteral("File 4 of 6 \u00b7 177 MB/s \u00b7 0:33 left"));
}

struct LookCase {
  const char* name;
  bool dark;
};
const LookCase kLooks[] = {{"Light", false}, {"Dark", true}};

class ProgressTextContrast : public ProgressBarTest, public testing::WithParamInterface<LookCase> {
 protected:
  void SetUp() override {}
};

// The bar is drawn full with and without its text; the pixels that differ are the text, and
// the best of them must read 4.5:1 against the fill beneath it.
TEST_P(ProgressTextContrast, TextOverTheFillReadsFourAndAHalfToOne) {
  platform::UseDarkPalette(GetParam().dark);
  OpenWithBar();
  platform::SetProgressRange(kWindow, kBar, 0, 1);
  platform::SetProgressValue(kWindow, kBar, 1);
  platform::FlushPendingUpdates();
  platform::SetProgressText(kWindow, kBar, u"");
  const QImage plain = Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  platform::SetProgressText(kWindow, kBar, u"MMMM 4 of 6 \u00b7 177 MB/s");
  const QImage text = Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(plain.size(), text.size());
  double best = 1.0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) != text.pixel(x, y)) {
        best = std::max(best, platform::internal::ContrastRatio(QColor(text.pixel(x, y)),
                                                                QColor(plain.pixel(x, y))));
      }
    }
  }
  EXPECT_GE(best, 4.5);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProgressTextContrast, testing::ValuesIn(kLooks), CaseName());

}  // namespace
