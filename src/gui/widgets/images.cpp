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

// Decoding failure returns false and leaves any image already stored under this id as it was;
// success replaces it.
bool LoadImagePng(int image, const unsigned char* data, size_t length, int maxSide) {
  const std::optional<DecodedPng> decoded = DecodePng(data, length, maxSide);
  if (!decoded)
    return false;
  // Each row is width × 4 bytes, one per RGBA channel: a 16-pixel-wide image has 64-byte rows.
  const QImage pixels(decoded->rgba.data(), decoded->width, decoded->height, decoded->width * 4,
                      QImage::Format_RGBA8888);
  // fromImage copies the pixels, so the decoded buffer may go.
  g_images[image] = QPixmap::fromImage(pixels);
  return true;
}

// The 2× drawing is kept apart with device pixel ratio 2, so a 32×32 drawing lays out as 16×16
// logical pixels, matching its plain image.
bool LoadImagePng2x(int image, const unsigned char* data, size_t length) {
  const std::optional<DecodedPng> decoded = DecodePng(data, length, 2048);
  if (!decoded)
    return false;
  const QImage pixels(decoded->rgba.data(), decoded->width, decoded->height, decoded->width * 4,
                      QImage::Format_RGBA8888);
  QPixmap sharp = QPixmap::fromImage(pixels);
  sharp.setDevicePixelRatio(2.0);
  g_sharpImages[image] = sharp;
  return true;
}

QIcon internal::IconOf(int image) {
  QIcon icon(PixmapOf(image));
  auto sharp = g_sharpImages.find(image);
  if (sharp != g_sharpImages.end())
    icon.addPixmap(sharp->second);
  return icon;
}

QPixmap internal::PixmapFor(int image, const QWidget* widget) {
  const QPixmap plain = PixmapOf(image);
  const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
  auto sharp = g_sharpImages.find(image);
  // Falls back to the plain image when the screen is not denser, the plain image is missing, or no
  // 2× drawing exists.
  if (ratio <= 1.0 || plain.isNull() || sharp == g_sharpImages.end())
    return plain;
  // The 2× drawing, brought to the screen's own density (1.5× takes it down, not 1× up).
  QPixmap shown = ratio == 2.0 ? sharp->second
                               : sharp->second.scaled(plain.size() * ratio, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
  shown.setDevicePixelRatio(ratio);
  return shown;
}

// Only plain images count, so an id with just a 2× drawing is absent here and SetApplicationIcon
// ignores it.
bool HasImage(int image) {
  return g_images.count(image) != 0;
}

Size ImageSize(int image) {
  // A missing image gives a null pixmap, hence a size of 0×0.
  const QPixmap pixmap = PixmapOf(image);
  return {pixmap.width(), pixmap.height()};
}

void SetApplicationIcon(int image) {
  if (HasImage(image))
    QApplication::setWindowIcon(IconOf(image));
}

}  // namespace platform
