// Focus marks and, on dark colours, radio indicators stand out at least 3:1 from what lies
// around them. Each case draws the element with and without what it marks; the pixels that
// differ are the mark, and the best of them must reach the ratio against the background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <functional>

#include "tests/support/case_name.h"
#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"

namespace {

using platform::internal::ContrastRatio;

enum class Look { Light, Dark };

struct MarkCase {
  const char* name;
  Look look;
  QPalette::ColorRole background;
  // Draws the element with or without its mark on a painter of a 40 × 24 picture.
  std::function<void(QPainter&, const QPalette&, bool marked)> draw;
};

void DrawFocusFrame(QPainter& painter, const QPalette& palette, bool marked) {
  if (!marked)
    return;
  QStyleOptionFocusRect option;
  option.rect = QRect(4, 4, 32, 16);
  option.palette = palette;
  option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
}

void DrawButton(QPainter& painter, const QPalette& palette, bool marked) {
  QStyleOptionButton option;
  option.rect = QRect(0, 0, 40, 24);
  option.palette = palette;
  option.state = QStyle::State_Enabled | QStyle::State_Raised;
  if (marked)
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter);
}

void DrawRadio(QPainter& painter, const QPalette& palette, bool marked) {
  if (!marked)
    return;  // the indicator itself is the mark: it must show against the window
  QStyleOptionButton option;
  option.rect = QRect(12, 4, 16, 16);
  option.palette = palette;
  option.state = QStyle::State_Enabled | QStyle::State_Off;
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter);
}

const MarkCase kCases[] = {
    {"FocusFrameLight", Look::Light, QPalette::Window, DrawFocusFrame},
    {"FocusFrameDark", Look::Dark, QPalette::Window, DrawFocusFrame},
    {"ButtonFocusLight", Look::Light, QPalette::Button, DrawButton},
    {"ButtonFocusDark", Look::Dark, QPalette::Button, DrawButton},
    {"RadioIndicatorDark", Look::Dark, QPalette::Window, DrawRadio},
};

class FocusMarkContrast : public testing::TestWithParam<MarkCase> {
 protected:
  void TearDown() override { platform::UseDarkPalette(false); }
};

TEST_P(FocusMarkContrast, MarkStandsOutThreeToOne) {
  const MarkCase& test = GetParam();
  platform::UseDarkPalette(test.look == Look::Dark);
  const QPalette palette = QApplication::palette();
  const QColor background = palette.color(test.background);
  QImage pictures[2];
  for (const bool marked : {false, true}) {
    QImage& picture = pictures[marked ? 1 : 0];
    picture = QImage(40, 24, QImage::Format_RGB32);
    picture.fill(background);
    QPainter painter(&picture);
    test.draw(painter, palette, marked);
  }
  double best = 1.0;
  int differing = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (pictures[0].pixel(x, y) == pictures[1].pixel(x, y))
        continue;
      ++differing;
      best = std::max(best, ContrastRatio(QColor(pictures[1].pixel(x, y)), background));
    }
  }
  EXPECT_GT(differing, 0) << "nothing marks it";
  EXPECT_GE(best, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Looks, FocusMarkContrast, testing::ValuesIn(kCases), CaseName());

}  // namespace
