/*
 * Reads back, for tests, what the toolkit's accessibility interfaces and widgets report about the
 * program's windows, file list cells, focus, menus and tool tips. Walk turns one accessibility
 * node and everything below it into a flat, depth-first list of AccessibleNode entries;
 * AccessibleTree feeds it a window and WalkNextFileDialog feeds it a file dialog. CellOf turns the
 * event loop once, then reaches a list cell through the view's table interface. Windows and
 * controls are found through FindWindow and WidgetOf, and a failed lookup yields an empty result,
 * false or -1.
 */
#include "testing/accessibility_readback.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QTimer>
#include <QToolTip>

#include "widgets/gui_internal.h"

namespace platform {

using namespace internal;

namespace {

std::u16string RoleName(QAccessible::Role role) {
  // valueToKey gives the role's enumerator name, such as "PushButton"; for a value the enum does
  // not declare it returns null, and the role's number is used instead.
  const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
  return key != nullptr ? FromQString(QString::fromLatin1(key))
                        : FromQString(QString::number(static_cast<int>(role)));
}

// Each node is appended before its children, which get depth + 1, so every entry follows its
// parent; a null or invalid node is skipped together with everything below it.
void Walk(QAccessibleInterface* node, int depth, std::vector<AccessibleNode>& out) {
  if (node == nullptr || !node->isValid())
    return;
  const QAccessible::State state = node->state();
  const QAccessibleActionInterface* actions = node->actionInterface();
  AccessibleNode entry;
  entry.role = RoleName(node->role());
  entry.name = FromQString(node->text(QAccessible::Name));
  entry.description = FromQString(node->text(QAccessible::Description));
  // Each Label relation adds the name of the interface that labels this node.
  for (const auto& [label, relation] : node->relations(QAccessible::Label))
    entry.labelledBy.push_back(FromQString(label->text(QAccessible::Name)));
  // Counts as interactive when it can take the focus or offers at least one named action.
  entry.interactive = state.focusable || (actions != nullptr && !actions->actionNames().isEmpty());
  entry.depth = depth;
  out.push_back(entry);
  // Rows of a list are data, not controls: the list itself is the element.
  if (node->tableInterface() != nullptr)
    return;
  for (int index = 0; index < node->childCount(); ++index)
    Walk(node->child(index), depth + 1, out);
}

QAccessibleInterface* CellOf(int window, int control, int row, int column) {
  // The view lays out rows it learnt of at its next turn of the event loop, as on screen.
  QCoreApplication::processEvents();
  QWidget* list = WidgetOf(window, control);
  QAccessibleInterface* view = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
  QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
  return table != nullptr ? table->cellAt(row, column) : nullptr;
}

}  // namespace

std::vector<AccessibleNode> AccessibleTree(int window) {
  std::vector<AccessibleNode> nodes;
  WindowRecord* record = FindWindow(window);
  if (record != nullptr && record->window)
    Walk(QAccessible::queryAccessibleInterface(record->window.data()), 0, nodes);
  return nodes;
}

void WalkNextFileDialog(std::vector<AccessibleNode>* tree) {
  // The callback queues the walk with a zero-delay timer, so it runs at a later turn of the event
  // loop, when the dialog is looked for as the active modal widget. `tree` must stay valid until
  // then.
  SetFileDialogStandIn([tree](const FileDialogRequest&) {
    QTimer::singleShot(0, qApp, [tree] {
      // Cleared before anything else, so only one dialog is walked.
      SetFileDialogStandIn(nullptr);  // this dialog only
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr)
        return;
      // Cleared only once a dialog is found; otherwise `tree` keeps what it held.
      tree->clear();
      Walk(QAccessible::queryAccessibleInterface(dialog), 0, *tree);
      // Closes the dialog as Cancel would, which ends its modal loop.
      dialog->reject();
    });
    return std::optional<std::vector<std::string>>();
  });
}

std::u16string ListCellAccessibleName(int window, int control, int row, int column) {
  QAccessibleInterface* cell = CellOf(window, control, row, column);
  return cell != nullptr ? FromQString(cell->text(QAccessible::Name)) : std::u16string();
}

std::u16string ListCellAccessibleDescription(int window, int control, int row, int column) {
  QAccessibleInterface* cell = CellOf(window, control, row, column);
  return cell != nullptr ? FromQString(cell->text(QAccessible::Description)) : std::u16string();
}

std::u16string ShownToolTip() {
  // Read before the event loop turns: a tip fades in, and a test's window may be activated late,
  // which hides any tip.
  return FromQString(QToolTip::text());
}

std::vector<std::u16string> AccessibleLabelsOf(int window, int control, bool ofGroup) {
  std::vector<std::u16string> labels;
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return labels;
  // With `ofGroup`, the parent widget is asked, such as the group that holds a radio button.
  QAccessibleInterface* node =
      QAccessible::queryAccessibleInterface(ofGroup ? widget->parentWidget() : widget);
  if (node == nullptr)
    return labels;
  for (const auto& [label, relation] : node->relations(QAccessible::Label))
    labels.push_back(FromQString(label->text(QAccessible::Name)));
  return labels;
}

int FocusedControl(int window) {
  WindowRecord* record = FindWindow(window);
  // focusWidget keeps the child that last had the focus, even while the window is inactive.
  QWidget* focus = record != nullptr && record->window ? record->window->focusWidget() : nullptr;
  if (focus == nullptr)
    return -1;
  for (const auto& [control, controlRecord] : record->controls) {
    if (controlRecord->widget == focus)
      return control;
  }
  return -1;
}

void SetFocusChangeRecorder(int window, std::vector<int>* changes) {
  // Static, so only one recorder exists at a time: each call drops the previous connection, and
  // nullptr just stops recording.
  static QMetaObject::Connection connection;
  QObject::disconnect(connection);
  if (changes == nullptr)
    return;
  connection = QObject::connect(qApp, &QApplication::focusChanged,
                                [window, changes](QWidget*, QWidget* now) {
                                  WindowRecord* record = FindWindow(window);
                                  if (record == nullptr || now == nullptr)
                                    return;
                                  for (const auto& [control, controlRecord] : record->controls) {
                                    if (controlRecord->widget == now)
                                      changes->push_back(control);
                                  }
                                });
}

bool ShowsFocusMarks(int window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && record->window &&
         record->window->testAttribute(Qt::WA_KeyboardFocusChange);
}

int OpenMenuPosition(int window) {
  WindowRecord* record = FindWindow(window);
  auto* bar = record != nullptr && record->window
                  ? qobject_cast<QMenuBar*>(record->window->menuWidget())
                  : nullptr;
  if (bar == nullptr)
    return -1;
  const QList<QAction*> titles = bar->actions();
  for (int position = 0; position < titles.size(); ++position) {
    QMenu* menu = titles.at(position)->menu();
    if (menu != nullptr && menu->isVisible())
      return position;
  }
  return -1;
}

void CloseOpenMenus() {
  // Closing the active popup makes the one beneath it active, so submenus close first and then
  // their parents, until none is left.
  while (QWidget* popup = QApplication::activePopupWidget())
    popup->close();
}

std::u16string DefaultLocaleName() {
  return FromQString(QLocale().name());
}

}  // namespace platform
