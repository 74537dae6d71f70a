// Input as the user would give it, and what the screen shows, for tests.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/file_list.h"
#include "platform/gui_internal.h"
#include "platform/test_hooks.h"

namespace platform {

using namespace internal;

// Pending updates are flushed first so that lists and progress bars show their latest values. Each
// pixel is packed with red in the low byte, green shifted by 8 and blue by 16; for example, QRgb
// 0xFF0000 (pure red) becomes 0x0000FF. An unknown control gives an empty result with width and
// height 0.
Pixels GrabControl(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return {};
  FlushPendingUpdates();
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  Pixels pixels;
  pixels.width = image.width();
  pixels.height = image.height();
  pixels.colours.reserve(static_cast<size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb rgb = image.pixel(x, y);
      pixels.colours.push_back(static_cast<Colour>(qRed(rgb)) |
                               (static_cast<Colour>(qGreen(rgb)) << 8) |
                               (static_cast<Colour>(qBlue(rgb)) << 16));
    }
  }
  return pixels;
}

// A destroyed or disabled widget ignores the click, as it would for the user.
void SimulateClick(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr || !record->widget || !record->widget->isEnabled())
    return;
  // Buttons go through click() so that the toolkit emits their signals and updates checked state;
  // a file list has no button, so its Control event is queued directly; other kinds do nothing.
  if (auto* button = qobject_cast<QAbstractButton*>(record->widget.data())) {
    button->click();
  } else if (record->kind == ControlKind::FileList) {
    Enqueue({EventKind::Control, window, control, {}});
  }
}

// Only the first key of the first sequence bound to `key` is sent, with no modifiers, as a press
// followed by a release.
void SimulateKey(int window, KeyCode key) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  const QList<QKeySequence> sequences = SequencesOf(key);
  if (sequences.isEmpty())
    return;
  // With nothing focused, the window's client area receives the key.
  QWidget* target = record->window->focusWidget();
  if (target == nullptr)
    target = record->client;
  const auto qtKey = static_cast<Qt::Key>(sequences.front()[0].key());
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// A gray pixmap of that size is stored under the image number.
void CreateBlankImage(int image, Size size) {
  QPixmap pixmap(size.width, size.height);
  pixmap.fill(Qt::gray);
  g_images[image] = pixmap;
}

void SimulateClose(int window) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    // close() sends the window a close event, so its own close handling runs as with the close
    // box.
    record->window->close();
  }
}

// Buttons and frames have their shortcut marks resolved; every other control falls back to
// ControlText.
std::u16string ShownControlText(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return FromQString(ShownText(button->text()));
  if (auto* frame = qobject_cast<QGroupBox*>(widget))
    return FromQString(ShownText(frame->title()));
  return ControlText(window, control);
}

std::u16string ShownMenuTitle(int window, int position) {
  WindowRecord* record = FindWindow(window);
  // A position outside the menu bar's menus gives an empty string.
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return {};
  }
  return FromQString(ShownText(record->menus[position]->title()));
}

std::u16string ShownMenuItemText(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  // An unknown item gives an empty string.
  return record != nullptr ? FromQString(ShownText(record->action->text())) : std::u16string();
}

namespace internal {

void DeliverDrop(QWidget* target, const std::string& uriList) {
  // As the toolkit routes a drop: to the first widget from the target outwards, within its
  // window, that takes drops at all; that widget may still refuse what is offered.
  QWidget* receiver = target;
  while (receiver != nullptr && !receiver->acceptDrops())
    receiver = receiver->isWindow() ? nullptr : receiver->parentWidget();
  if (receiver == nullptr || !receiver->isEnabled())
    return;
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(uriList));
  mime.setText(QString::fromStdString(uriList));  // file managers offer the addresses as text too
  // The drop point is (5, 5) in the target, mapped into the receiver's coordinates.
  const QPoint at = receiver->mapFrom(target, QPoint(5, 5));
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &enter);
  // A receiver that refuses the enter event gets no drop, as with a real drag.
  if (!enter.isAccepted())
    return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &drop);
}

}  // namespace internal

void SimulateMenu(int window, int item) {
  WindowRecord* record = FindWindow(window);
  MenuItemRecord* menuItem = FindMenuItem(window, item);
  // A disabled window or item ignores the activation, as a click on it would be ignored.
  if (record == nullptr || menuItem == nullptr || !record->enabled ||
      !menuItem->action->isEnabled()) {
    return;
  }
  menuItem->action->trigger();
}

}  // namespace platform
