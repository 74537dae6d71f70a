// Menu bars, menu items and the keys that reach a window whatever has the focus.
#include <QActionGroup>
#include <QMenuBar>

#include "widgets/gui_internal.h"
#include "widgets/images.h"
#include "widgets/menus.h"

namespace platform {

using namespace internal;

// A menu can only be added at the next free position, so position must equal the current count and
// each entry in menus stays at the place it was added. A gap, a repeated position or a window
// whose widget is gone gives false.
bool AddMenu(int window, int position, const std::u16string& title) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window || position != static_cast<int>(record->menus.size())) {
    return false;
  }
  QMenu* menu = record->window->menuBar()->addMenu(ToMarkedText(title));
  record->menus.push_back(menu);
  return true;
}

// An image id with no loaded image gives the item no icon and is kept as -1. A second item with
// the same id replaces the stored record, so later lookups find the newer action.
void AddMenuItem(int window, int position, int item, const std::u16string& text, int image) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return;
  }
  QAction* action = record->menus[position]->addAction(ToMarkedText(text));
  if (HasImage(image))
    action->setIcon(IconOf(image));
  action->setIconVisibleInMenu(true);
  // The handler runs on the main thread when the item is picked. It first puts back the check
  // marks the program asked for, then sends the Menu event.
  QObject::connect(action, &QAction::triggered, [window, item, action] {
    // Qt flips a checkable item (and, in a group, its neighbours) by itself; the check marks are
    // ours to place.
    if (WindowRecord* owner = FindWindow(window)) {
      // Only the picked item is reset, plus any item sharing its action group. For example, if A
      // is checked in a group and the user picks B, Qt checks B and unchecks A; this loop restores
      // A until SetMenuItemChecked changes wantChecked.
      for (auto& [id, other] : owner->items) {
        const bool neighbour = action->actionGroup() != nullptr &&
                               other.action->actionGroup() == action->actionGroup();
        if (id == item || neighbour)
          other.action->setChecked(other.wantChecked);
      }
      // A disabled window still gets its marks restored but hears of no pick.
      if (!owner->enabled)
        return;
    }
    Enqueue({EventKind::Menu, window, item, {}});
  });
  record->items[item] = {action, HasImage(image) ? image : -1, false};
}

void AddMenuSeparator(int window, int position) {
  WindowRecord* record = FindWindow(window);
  if (record != nullptr && position >= 0 && position < static_cast<int>(record->menus.size())) {
    record->menus[position]->addSeparator();
  }
}

void SetMenuTitle(int window, int position, const std::u16string& title) {
  WindowRecord* record = FindWindow(window);
  if (record != nullptr && position >= 0 && position < static_cast<int>(record->menus.size())) {
    record->menus[position]->setTitle(ToMarkedText(title));
    AnnounceRenamed(record->menus[position]->menuAction());
  }
}

MenuItemRecord* internal::FindMenuItem(int window, int item) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return nullptr;
  auto found = record->items.find(item);
  return found == record->items.end() ? nullptr : &found->second;
}

void SetMenuItemText(int window, int item, const std::u16string& text) {
  if (MenuItemRecord* record = FindMenuItem(window, item)) {
    record->action->setText(ToMarkedText(text));
    AnnounceRenamed(record->action);
  }
}

std::u16string MenuItemText(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr ? FromMarkedText(record->action->text()) : std::u16string();
}

void SetMenuItemEnabled(int window, int item, bool enabled) {
  if (MenuItemRecord* record = FindMenuItem(window, item))
    record->action->setEnabled(enabled);
}

// Marking an item makes it checkable, even if it never was. wantChecked is the state the triggered
// handler restores.
void SetMenuItemChecked(int window, int item, bool checked) {
  MenuItemRecord* record = FindMenuItem(window, item);
  if (record == nullptr)
    return;
  record->wantChecked = checked;
  record->action->setCheckable(true);
  record->action->setChecked(checked);
}

// The group is owned by the window. Ids with no item yet are skipped, so items must be added
// before this call. With the optional policy, all marks may be off.
void MakeMenuItemsOneChoice(int window, const std::vector<int>& items) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  auto* group = new QActionGroup(record->window.data());
  // Optional: with no matching entry no item is checked.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const int item : items) {
    if (MenuItemRecord* found = FindMenuItem(window, item)) {
      found->action->setCheckable(true);
      found->action->setChecked(found->wantChecked);
      group->addAction(found->action);
    }
  }
}

// Return also covers the keypad Enter key. Copy takes the platform's bindings, which may be
// several. Any other code gives an empty list, so no handler is registered for it.
QList<QKeySequence> internal::SequencesOf(KeyCode key) {
  switch (key) {
    case KeyReturn:
      return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    case KeyEscape:
      return {QKeySequence(Qt::Key_Escape)};
    case KeyF1:
      return {QKeySequence(Qt::Key_F1)};
    case KeyDelete:
      return {QKeySequence(Qt::Key_Delete)};
    case KeyCopy:
      return QKeySequence::keyBindings(QKeySequence::Copy);
  }
  return {};
}

namespace {

// Handlers are keyed by the first key of each sequence with its modifiers. A later shortcut for
// the same combination replaces the earlier handler.
void AddShortcut(int window, KeyCode key, std::function<void()> onKey) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return;
  for (const QKeySequence& sequence : SequencesOf(key)) {
    record->keyHandlers[sequence[0].toCombined()] = onKey;
  }
}

}  // namespace

// The checks run when the key is pressed, not when the shortcut is added. A disabled item or
// window sends nothing, while an id with no menu item is still sent.
void AddMenuShortcut(int window, KeyCode key, int menuItem) {
  AddShortcut(window, key, [window, menuItem] {
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || !record->enabled)
      return;
    MenuItemRecord* item = FindMenuItem(window, menuItem);
    if (item != nullptr && !item->action->isEnabled())
      return;
    Enqueue({EventKind::Menu, window, menuItem, {}});
  });
}

// Only the window's enabled state is checked before the key event is queued.
void AddKeyShortcut(int window, KeyCode key) {
  AddShortcut(window, key, [window, key] {
    WindowRecord* record = FindWindow(window);
    if (record != nullptr && record->enabled)
      Enqueue({EventKind::Key, window, key, {}});
  });
}

}  // namespace platform
