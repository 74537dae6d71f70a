// Focus marks and, on dark colours, radio indicators stand out at least 3:1 from what lies
// around them. Each case draws the element with and without what it marks; the pixels that
// differ are the mark, and the best of them must reach the ratio against the background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QTreeView>
#include <functional>

#include "tests/support/case_name.h"
#include "tests/support/test_paths.h"
#include "widgets/controls.h"
#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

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

// A focused list's frame, empty: the ring is the only sign of the focus.
void DrawListFrame(QPainter& painter, const QPalette& palette, bool marked) {
  static QTreeView* const list = new QTreeView;
  QStyleOptionFrame option;
  option.initFrom(list);
  option.rect = QRect(0, 0, 40, 24);
  option.palette = palette;
  option.frameShape = QFrame::StyledPanel;
  option.state = QStyle::State_Enabled | QStyle::State_Sunken;
  option.lineWidth = 1;
  if (marked)
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  QApplication::style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, list);
}

// A menu title reached with Alt or F10, its menu not open yet.
void DrawMenuTitle(QPainter& painter, const QPalette& palette, bool marked) {
  QStyleOptionMenuItem option;
  option.rect = QRect(0, 0, 40, 24);
  option.palette = palette;
  option.text = QStringLiteral("File");
  option.menuItemType = QStyleOptionMenuItem::Normal;
  option.state = QStyle::State_Enabled;
  if (marked)
    option.state |= QStyle::State_Selected;
  QApplication::style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter);
}

const MarkCase kCases[] = {
    {"ListFocusLight", Look::Light, QPalette::Window, DrawListFrame},
    {"ListFocusDark", Look::Dark, QPalette::Window, DrawListFrame},
    {"MenuTitleByKeyboardLight", Look::Light, QPalette::Window, DrawMenuTitle},
    {"MenuTitleByKeyboardDark", Look::Dark, QPalette::Window, DrawMenuTitle},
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

// ---- The marks of the file list's rows ----

// Each row mark's outline stands 3:1 from the row behind it: the list's base and its selected
// rows, in the light and the dark look, at 1× and 2×. The mark is drawn onto the row's colour;
// along its middle line, the first pixels that differ from the row are its outline.
struct RowMarkCase {
  const char* name;
  const char* file;  // in resources/images, without ".png"
};
const RowMarkCase kRowMarks[] = {
    {"Busy", "10_row_busy"},     {"Done", "11_row_done"},         {"Queued", "12_row_queued"},
    {"Failed", "13_row_failed"}, {"Mismatch", "14_row_mismatch"}, {"Verified", "15_row_verified"},
};

class RowMarkContrast : public testing::TestWithParam<RowMarkCase> {
 protected:
  void TearDown() override { platform::UseDarkPalette(false); }
};

double OutlineContrast(const QImage& mark, const QColor& row, int outlineWidth) {
  QImage drawn(mark.size(), QImage::Format_RGB32);
  drawn.fill(row);
  {
    QPainter painter(&drawn);
    painter.drawImage(0, 0, mark);
  }
  double best = 1.0;
  int seen = 0;
  const int y = drawn.height() / 2;
  for (int x = 0; x < drawn.width() / 2 && seen < outlineWidth; ++x) {
    const QColor pixel(drawn.pixel(x, y));
    if (pixel == row)
      continue;
    ++seen;
    best = std::max(best, ContrastRatio(pixel, row));
  }
  return best;
}

TEST_P(RowMarkContrast, OutlineStandsOutThreeToOneOnEveryRow) {
  for (const bool dark : {false, true}) {
    platform::UseDarkPalette(dark);
    // The list's own colours: its base and the selection it deepens for readable text.
    ASSERT_TRUE(platform::OpenWindow(1, {u"marks", {0, 0, 200, 100}, 0, -1}));
    ASSERT_TRUE(
        platform::CreateControl(1, 2, platform::ControlKind::FileList, {0, 0, 200, 100}, u""));
    const QPalette colours = platform::internal::FindControl(1, 2)->widget.data()->palette();
    platform::DestroyWindow(1);
    const struct {
      const char* name;
      QColor colour;
    } rows[] = {
        {"base", colours.color(QPalette::Active, QPalette::Base)},
        {"selected", colours.color(QPalette::Active, QPalette::Highlight)},
        {"selected, list unfocused", colours.color(QPalette::Inactive, QPalette::Highlight)}};
    for (const char* suffix : {"", "@2x"}) {
      QImage mark(QString::fromStdString(
          SourcePath(std::string("resources/images/") + GetParam().file + suffix + ".png")));
      ASSERT_FALSE(mark.isNull());
      mark.setDevicePixelRatio(1);  // pixel for pixel, whatever its name says
      const int scale = *suffix != 0 ? 2 : 1;
      for (const auto& row : rows) {
        EXPECT_GE(OutlineContrast(mark, row.colour, 2 * scale), 3.0)
            << (dark ? "dark look, " : "light look, ") << row.name << " row, " << scale << "x";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, RowMarkContrast, testing::ValuesIn(kRowMarks), CaseName());

}  // namespace
