// Fonts kept under small integer ids, and text measured in them.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <cmath>

#include "widgets/fonts.h"
#include "widgets/gui_internal.h"

namespace platform {

using namespace internal;

int FontPixelHeight(int points) {
  // Our coordinates are logical pixels of a 96 dpi screen; Qt scales them for denser screens.
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

bool CreateFont(int font, const std::u16string& face, int points, bool bold) {
  QFont created(ToQString(face));
  created.setPixelSize(FontPixelHeight(points));
  created.setBold(bold);
  created.setStyleStrategy(QFont::PreferQuality);
  g_fonts[font] = created;
  return true;
}

int TextPixelWidth(int font, const std::u16string& text) {
  auto found = g_fonts.find(font);
  const QFontMetrics metrics(found != g_fonts.end() ? found->second : QApplication::font());
  return metrics.horizontalAdvance(ToQString(text));
}

}  // namespace platform
