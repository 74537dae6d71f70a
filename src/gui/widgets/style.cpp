// The program's look: Fusion, with focus marks and (on dark colours) radio indicators drawn so
// that they stand out at least 3:1 from what lies around them, as keyboard users and people with
// low vision need. Fusion draws both in tints of the window colour that fade on dark palettes.
#include <QAbstractItemView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

#include "widgets/gui_internal.h"

namespace platform::internal {

namespace {

double Channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(const QColor& colour) {
  return 0.2126 * Channel(colour.red()) + 0.7152 * Channel(colour.green()) +
         0.0722 * Channel(colour.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ColourStandingOut(const QColor& wanted, const QColor& background, const QColor& towards,
                         double least) {
  // Step from the wanted colour towards the one that contrasts most, until it is enough.
  for (int step = 0; step <= 20; ++step) {
    const double t = step / 20.0;
    const QColor mixed = QColor::fromRgbF(
        static_cast<float>(wanted.redF() + (towards.redF() - wanted.redF()) * t),
        static_cast<float>(wanted.greenF() + (towards.greenF() - wanted.greenF()) * t),
        static_cast<float>(wanted.blueF() + (towards.blueF() - wanted.blueF()) * t));
    if (ContrastRatio(mixed, background) >= least)
      return mixed;
  }
  return towards;
}

namespace {

bool IsDark(const QPalette& palette) {
  return RelativeLuminance(palette.color(QPalette::Window)) < 0.18;
}

QColor FocusColour(const QPalette& palette, QPalette::ColorRole background) {
  const QColor behind = palette.color(background);
  const QColor far = RelativeLuminance(behind) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
  return ColourStandingOut(palette.color(QPalette::Highlight), behind, far);
}

// A focus colour that stands out from two neighbouring colours at once (a list's frame lies
// between the window around it and the list's own base).
QColor FocusColourBetween(const QPalette& palette, QPalette::ColorRole outside,
                          QPalette::ColorRole inside) {
  const QColor first = FocusColour(palette, outside);
  if (ContrastRatio(first, palette.color(inside)) >= 3.0)
    return first;
  const QColor behind = palette.color(inside);
  const QColor far = RelativeLuminance(behind) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
  return ColourStandingOut(first, behind, far);
}

void DrawFocusRing(QPainter* painter, const QRect& rect, const QColor& colour, qreal radius) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(colour, 1.5));
  painter->drawRoundedRect(QRectF(rect).adjusted(1.25, 1.25, -1.25, -1.25), radius, radius);
  painter->restore();
}

bool ShowsKeyboardFocus(const QStyleOption* option) {
  return (option->state & QStyle::State_HasFocus) &&
         (option->state & QStyle::State_KeyboardFocusChange);
}

class ProgramStyle : public QProxyStyle {
 public:
  ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect) {
      // A solid line instead of Fusion's faint one.
      painter->save();
      painter->setPen(QPen(FocusColour(option->palette, QPalette::Window), 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorRadioButton && IsDark(option->palette)) {
      // Fusion rings the indicator in a shade of the window colour; on dark colours that ring
      // all but vanishes, so a lighter one is drawn over it.
      const QColor ring = ColourStandingOut(option->palette.color(QPalette::Mid),
                                            option->palette.color(QPalette::Window), Qt::white);
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing, true);
      painter->setBrush(Qt::NoBrush);
      painter->setPen(QPen(ring, 1));
      painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
      painter->restore();
    }
    if (element == PE_PanelLineEdit && ShowsKeyboardFocus(option))
      DrawFocusRing(painter, option->rect, FocusColour(option->palette, QPalette::Window), 2);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    // A focused list is ringed as a whole: the current row's mark alone is thin, and an empty
    // list has no row to mark.
    if (element == CE_ShapedFrame && ShowsKeyboardFocus(option) &&
        qobject_cast<const QAbstractItemView*>(widget) != nullptr) {
      painter->save();
      painter->setPen(
          QPen(FocusColourBetween(option->palette, QPalette::Window, QPalette::Base), 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
      painter->restore();
    }
    // Fusion highlights a menu title only while its menu is open; reached with Alt or F10 the
    // title is current but drawn as any other.
    if (element == CE_MenuBarItem && (option->state & State_Selected) &&
        !(option->state & State_Sunken)) {
      DrawFocusRing(painter, option->rect, FocusColour(option->palette, QPalette::Window), 2);
    }
    // Fusion marks a focused button with an outline close to the button's own colour.
    if (element == CE_PushButtonBevel && ShowsKeyboardFocus(option))
      DrawFocusRing(painter, option->rect, FocusColour(option->palette, QPalette::Button), 2);
  }
};

}  // namespace

QColor ListFocusColour(const QPalette& palette) {
  return FocusColourBetween(palette, QPalette::Window, QPalette::Base);
}

QStyle* NewProgramStyle() {
  return new ProgramStyle;
}

}  // namespace platform::internal
