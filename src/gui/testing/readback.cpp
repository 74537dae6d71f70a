// Reads back what windows, controls and menus hold, for tests.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>

#include "testing/readback.h"
#include "widgets/gui_internal.h"

namespace platform {

using namespace internal;

bool WindowExists(int window) {
  return FindWindow(window) != nullptr;
}

bool IsWindowEnabled(int window) {
  WindowRecord* record = FindWindow(window);
  // Reads the record's enabled flag, not the widget's own state.
  return record != nullptr && record->enabled;
}

bool IsWindowVisible(int window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && record->window && record->window->isVisible();
}

std::u16string WindowTitle(int window) {
  WindowRecord* record = FindWindow(window);
  return record && record->window ? FromQString(record->window->windowTitle()) : std::u16string();
}

Rect WindowScreenRect(int window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return {};
  const QRect geometry = record->window->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

bool ControlExists(int window, int control) {
  return FindControl(window, control) != nullptr;
}

Rect ControlRect(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return {};
  const QRect geometry = ClientGeometry(widget);
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

bool IsControlEnabled(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  // The toolkit sets WA_ForceDisabled only on a widget that was disabled itself, so a control
  // reads as enabled while only its window or parent is disabled.
  return widget != nullptr && !widget->testAttribute(Qt::WA_ForceDisabled);
}

int ControlFont(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  // -1 when the control does not exist.
  return record != nullptr ? record->font : -1;
}

std::u16string ControlToolTip(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  return widget != nullptr ? FromQString(widget->toolTip()) : std::u16string();
}

std::u16string ProgressText(int window, int control) {
  auto* record = FindControl(window, control);
  auto* bar = record ? qobject_cast<QProgressBar*>(record->widget.data()) : nullptr;
  // Empty when the bar hides its text, even if it holds a value.
  return bar != nullptr && bar->isTextVisible() ? internal::FromQString(bar->text())
                                                : std::u16string();
}

int64_t ProgressValue(int window, int control) {
  auto* record = FindControl(window, control);
  // Read from the record's own field with load(), not from the widget; 0 for an unknown control.
  return record ? record->progressValue.load() : 0;
}

int64_t ProgressMaximum(int window, int control) {
  auto* record = FindControl(window, control);
  return record ? record->progressMaximum.load() : 0;
}

int64_t ProgressPosition(int window, int control) {
  auto* record = FindControl(window, control);
  return record ? record->progressPosition.load() : 0;
}

std::u16string MenuTitle(int window, int position) {
  WindowRecord* record = FindWindow(window);
  // Positions outside the window's menus give an empty title instead of an out-of-range index.
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return {};
  }
  return FromMarkedText(record->menus[position]->title());
}

bool IsMenuItemEnabled(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr && record->action->isEnabled();
}

bool IsMenuItemChecked(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr && record->action->isChecked();
}

bool IsMenuItemCheckable(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr && record->action->isCheckable();
}

int MenuItemImage(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr ? record->image : -1;
}

std::vector<int> MenuItems(int window, int position) {
  std::vector<int> ids;
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return ids;
  }
  // One entry per action of the menu, in menu order. Each entry is the id of the item whose action
  // it is, found by scanning every item, where the last match wins, or -1 when no item owns that
  // action.
  for (QAction* action : record->menus[position]->actions()) {
    int id = -1;
    for (const auto& [item, itemRecord] : record->items) {
      if (itemRecord.action == action)
        id = item;
    }
    ids.push_back(id);
  }
  return ids;
}

std::u16string ToolkitText(const char* context, const char* source) {
  // The toolkit returns `source` unchanged when no translation for `context` is installed.
  return FromQString(QCoreApplication::translate(context, source));
}

std::u16string ClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Empty when the application has no clipboard.
  return clipboard != nullptr ? FromQString(clipboard->text()) : std::u16string();
}

}  // namespace platform
