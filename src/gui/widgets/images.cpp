// Images decoded from PNG data, kept under small integer ids.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "image/png.h"
#include "widgets/gui_internal.h"
#include "widgets/images.h"

namespace platform {

using namespace internal;

bool LoadImagePng(int image, const unsigned char* data, size_t length, int maxSide) {
  const std::optional<DecodedPng> decoded = DecodePng(data, length, maxSide);
  if (!decoded)
    return false;
  const QImage pixels(decoded->rgba.data(), decoded->width, decoded->height, decoded->width * 4,
                      QImage::Format_RGBA8888);
  // fromImage copies the pixels, so the decoded buffer may go.
  g_images[image] = QPixmap::fromImage(pixels);
  return true;
}

bool HasImage(int image) {
  return g_images.count(image) != 0;
}

Size ImageSize(int image) {
  const QPixmap pixmap = PixmapOf(image);
  return {pixmap.width(), pixmap.height()};
}

void SetApplicationIcon(int image) {
  if (HasImage(image))
    QApplication::setWindowIcon(QIcon(PixmapOf(image)));
}

}  // namespace platform
