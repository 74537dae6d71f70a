#include "widgets/list_model_internal.h"

#include <map>

namespace platform::internal {

// The row images tell the four row states apart, so they keep their colours in every look: a
// disabled list (while a job runs or a dialog is open) and a selected row included.
QIcon FileListModel::RowIcon(int image) {
  static std::map<int, std::pair<qint64, QIcon>> cache;
  const QPixmap pixmap = PixmapOf(image);
  auto& entry = cache[image];
  if (entry.first != pixmap.cacheKey() || entry.second.isNull()) {
    QIcon icon;
    const auto sharp = g_sharpImages.find(image);  // the 2× drawing, for dense screens
    for (const QIcon::Mode mode :
         {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
      icon.addPixmap(pixmap, mode);
      if (sharp != g_sharpImages.end())
        icon.addPixmap(sharp->second, mode);
    }
    entry = {pixmap.cacheKey(), icon};
  }
  return entry.second;
}

}  // namespace platform::internal
