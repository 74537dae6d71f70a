// Top-level windows: a menu bar on top and a client area below it.
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace platform {

namespace internal {

void TopWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  WindowRecord* record = FindWindow(id_);
  if (record != nullptr && record->enabled)
    Enqueue({EventKind::Close, id_, -1, {}});
}

// The client area: reports its size changes.
class ClientArea : public QWidget {
 public:
  ClientArea(int id, QWidget* parent) : QWidget(parent), id_(id) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Enqueue({EventKind::Size, id_, -1, {}});
  }

 private:
  int id_;
};

}  // namespace internal

using namespace internal;

namespace {

int CentredStart(int start, int room, int length) {
  // A window larger than the area starts at its left or top edge instead. Wide arithmetic: the
  // lengths may be anything a caller passed.
  if (length >= room)
    return start;
  return static_cast<int>(int64_t{start} + (int64_t{room} - length) / 2);
}

QPoint CentredPosition(QSize size, QRect area) {
  return {CentredStart(area.left(), area.width(), size.width()),
          CentredStart(area.top(), area.height(), size.height())};
}

}  // namespace

bool OpenWindow(int window, const WindowSpec& spec) {
  if (g_application == nullptr || FindWindow(window) != nullptr)
    return false;
  WindowRecord* owner = spec.owner >= 0 ? FindWindow(spec.owner) : nullptr;
  auto record = std::make_unique<WindowRecord>();
  record->id = window;
  auto* top = new TopWindow(window, owner != nullptr ? owner->window.data() : nullptr);
  Qt::WindowFlags flags = (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (spec.flags & WindowMinimiseBox)
    flags |= Qt::WindowMinimizeButtonHint;
  if (spec.flags & WindowMaximiseBox)
    flags |= Qt::WindowMaximizeButtonHint;
  top->setWindowFlags(flags);
  top->setWindowTitle(ToQString(spec.title));
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* client = new ClientArea(window, top);
  top->setCentralWidget(client);
  if (spec.flags & WindowWithMenuBar)
    top->menuBar();  // exists before the size is set
  const QSize inner(spec.rect.width, spec.rect.height);
  if (spec.flags & WindowResizable) {
    top->resize(inner);
  } else {
    top->setFixedSize(inner);
  }
  QPoint position(spec.rect.x, spec.rect.y);
  if ((spec.flags & WindowCentredOnOwner) && owner != nullptr && owner->window) {
    const QRect ownerArea = owner->window->geometry();
    position = ownerArea.center() - QPoint(inner.width() / 2, inner.height() / 2);
  } else if (spec.flags & WindowCentredOnScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
      position = CentredPosition(inner, screen->availableGeometry());
  }
  top->move(position);
  record->window = top;
  record->client = client;
  std::lock_guard lock(g_registryMutex);
  g_windows[window] = std::move(record);
  return true;
}

void ShowWindow(int window) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->show();
    record->window->raise();
    record->window->activateWindow();
  }
}

void DestroyWindow(int window) {
  std::unique_ptr<WindowRecord> record;
  {
    std::lock_guard lock(g_registryMutex);
    auto found = g_windows.find(window);
    if (found == g_windows.end())
      return;
    record = std::move(found->second);
    g_windows.erase(found);
  }
  if (record->window) {
    // An owned window that had the keyboard hands it back to its owner, as a desktop without a
    // window manager would not; the owner's focused control then shows its mark again.
    QWidget* owner = record->window->parentWidget();
    const bool wasActive = record->window->isActiveWindow();
    record->window->hide();
    delete record->window.data();
    if (wasActive && owner != nullptr && owner->isVisible())
      owner->activateWindow();
  }
}

void SetWindowEnabled(int window, bool enabled) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return;
  if (!enabled && record->enabled && record->window) {
    record->focusBeforeDisabled = record->window->focusWidget();
    record->showedFocusMarks = record->window->testAttribute(Qt::WA_KeyboardFocusChange);
  }
  record->enabled = enabled;
  // The frame stays enabled so that owned windows (dialogs) keep working; everything the user
  // can reach inside it is switched.
  record->client->setEnabled(enabled);
  if (record->window && record->window->menuWidget() != nullptr) {
    record->window->menuWidget()->setEnabled(enabled);
  }
  if (enabled && record->focusBeforeDisabled && record->focusBeforeDisabled->isEnabled()) {
    // A keyboard user who left the window with its focus mark showing finds it there again.
    if (record->showedFocusMarks && record->window)
      record->window->setAttribute(Qt::WA_KeyboardFocusChange);
    record->focusBeforeDisabled->setFocus(Qt::OtherFocusReason);
    record->focusBeforeDisabled->update();
  }
  if (enabled)
    record->focusBeforeDisabled = nullptr;
}

void SetWindowMinimumSize(int window, Size inner) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->setMinimumSize(inner.width, inner.height);
  }
}

void SetWindowBackground(int window, Colour colour) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || colour == kDefaultColour)
    return;
  QPalette palette = record->client->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  // Labels inherit this: their text must read on the fixed background whatever the theme.
  palette.setColor(QPalette::WindowText, ToQColor(ContrastingTextColour(colour)));
  record->client->setPalette(palette);
  record->client->setAutoFillBackground(true);
}

Size WindowInnerSize(int window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return {};
  return {record->window->width(), record->window->height()};
}

Size WindowClientSize(int window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return {};
  // A hidden window has not laid out its client area yet; do it now so the size is real.
  if (record->window && !record->window->isVisible() && record->window->layout() != nullptr) {
    record->window->layout()->activate();
  }
  return {record->client->width(), record->client->height()};
}

bool IsWindowMaximised(int window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && record->window && record->window->isMaximized();
}

Rect AvailableScreenArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

}  // namespace platform
