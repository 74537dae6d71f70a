// Input as the user would give it, and what the screen shows, for tests.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "testing/test_hooks.h"
#include "widgets/file_list.h"
#include "widgets/gui_internal.h"

namespace platform {

using namespace internal;

namespace {

// Where the toolkit delivers input aimed at a point of a control: the widget under that point in
// its window. A window not on screen has nothing under a pointer, so the control itself takes
// it then, at the viewport where a scrolled view takes its input. `at` is in the receiver's
// coordinates.
struct Aim {
  QWidget* receiver = nullptr;
  QPoint at;
};

Aim AimAt(QWidget* target, QPoint at) {
  QWidget* top = target->window();
  const QPoint inTop = target->mapTo(top, at);
  QWidget* receiver = target->isVisible() ? top->childAt(inTop) : nullptr;
  if (receiver == nullptr) {
    receiver = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
      receiver = area->viewport();
  }
  return {receiver, receiver->mapFrom(top, inTop)};
}

QMouseEvent MouseEvent(QEvent::Type type, const Aim& aim, Qt::MouseButton button,
                       Qt::MouseButtons held) {
  return QMouseEvent(type, QPointF(aim.at), QPointF(aim.receiver->mapToGlobal(aim.at)), button,
                     held, Qt::NoModifier);
}

// A press and release of the left button, delivered through the toolkit: the widget takes or
// refuses it as it would a real one (a disabled widget ignores it).
void ClickAt(QWidget* target, QPoint at) {
  const Aim aim = AimAt(target, at);
  QPointer<QWidget> receiver(aim.receiver);
  QMouseEvent press = MouseEvent(QEvent::MouseButtonPress, aim, Qt::LeftButton, Qt::LeftButton);
  QApplication::sendEvent(aim.receiver, &press);
  if (!receiver)
    return;
  QMouseEvent release = MouseEvent(QEvent::MouseButtonRelease, aim, Qt::LeftButton, Qt::NoButton);
  QApplication::sendEvent(aim.receiver, &release);
}

void MoveMouseTo(QWidget* target, QPoint at) {
  const Aim aim = AimAt(target, at);
  QMouseEvent move = MouseEvent(QEvent::MouseMove, aim, Qt::NoButton, Qt::NoButton);
  QApplication::sendEvent(aim.receiver, &move);
}

QMenu* MenuHolding(QAction* action) {
  for (QObject* holder : action->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder))
      return menu;
  }
  return nullptr;
}

}  // namespace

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

void SimulateClick(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return;
  QPoint at = widget->rect().center();
  // A radio button takes clicks on its mark and caption only, not on the rest of its width.
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    at = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio).center();
  }
  ClickAt(widget, at);
}

void SimulateListRowClick(int window, int control, int row) {
  auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(window, control));
  if (view == nullptr || view->model() == nullptr)
    return;
  FlushPendingUpdates();
  view->doItemsLayout();
  const QRect rowRect = view->visualRect(view->model()->index(row, 0));
  if (!rowRect.isValid())
    return;
  ClickAt(view, view->viewport()->mapTo(view, rowRect.center()));
}

void SimulateKey(int window, KeyCode key) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  const QList<QKeySequence> sequences = SequencesOf(key);
  if (sequences.isEmpty())
    return;
  QWidget* target = record->window->focusWidget();
  if (target == nullptr)
    target = record->client;
  const QKeyCombination combination = sequences.front()[0];
  QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
  QApplication::sendEvent(target, &release);
}

void SimulateKeypadEnter(int window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  QWidget* target = record->window->focusWidget();
  if (target == nullptr)
    target = record->client;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::sendEvent(target, &release);
}

void SimulateTab(int window, bool backwards) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  QWidget* target = record->window->focusWidget();
  if (target == nullptr)
    target = record->client;
  record->window->setAttribute(Qt::WA_KeyboardFocusChange);
  const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
  const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

void SimulateFunctionKey(int window, int number, bool shift) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window || number < 1 || number > 35)
    return;
  QWidget* target = record->window->focusWidget();
  if (target == nullptr)
    target = record->client;
  const auto key = static_cast<Qt::Key>(Qt::Key_F1 + number - 1);
  const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

void CreateBlankImage(int image, Size size) {
  QPixmap pixmap(size.width, size.height);
  pixmap.fill(Qt::gray);
  g_images[image] = pixmap;
}

void SimulateClose(int window) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->close();
  }
}

void ResizeWindow(int window, Size inner) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->resize(inner.width, inner.height);
  }
}

void DiscardQueuedEvents() {
  ClearEventQueue();
}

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
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return {};
  }
  return FromQString(ShownText(record->menus[position]->title()));
}

std::u16string ShownMenuItemText(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr ? FromQString(ShownText(record->action->text())) : std::u16string();
}

void SimulateDrop(int window, int control, const std::string& uriList) {
  QWidget* target = WidgetOf(window, control);
  if (target == nullptr)
    return;
  // Routed as the toolkit routes a drop from the desktop: to the widget under the pointer (the
  // middle of the control), or the first one outwards within its window that takes drops at all.
  // The widget and the toolkit decide the rest, a disabled one's refusal included.
  const Aim aim = AimAt(target, target->rect().center());
  QWidget* receiver = aim.receiver;
  while (!receiver->isWindow() && !receiver->acceptDrops())
    receiver = receiver->parentWidget();
  if (!receiver->acceptDrops())
    return;
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(uriList));
  mime.setText(QString::fromStdString(uriList));  // file managers offer the addresses as text too
  const QPoint at = aim.receiver->mapTo(receiver, aim.at);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &enter);
  if (!enter.isAccepted())
    return;
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  move.setDropAction(enter.dropAction());
  move.accept();
  QApplication::sendEvent(receiver, &move);
  if (!move.isAccepted())
    return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &drop);
}

void SimulateMenu(int window, int item) {
  WindowRecord* record = FindWindow(window);
  MenuItemRecord* menuItem = FindMenuItem(window, item);
  if (record == nullptr || !record->window || menuItem == nullptr)
    return;
  QMenu* menu = MenuHolding(menuItem->action);
  if (menu == nullptr)
    return;
  // A menu on the bar opens as a click on its title opens it; a disabled bar or title opens
  // nothing. Any other menu (a context menu) must have been opened by the test as the user would.
  QMenuBar* bar = record->window->menuBar();
  if (!menu->isVisible() && bar->actions().contains(menu->menuAction())) {
    ClickAt(bar, bar->actionGeometry(menu->menuAction()).center());
    ProcessPendingWork();
  }
  if (!menu->isVisible())
    return;
  // The pointer travels onto the item before the click, as a hand moves it; the menu then
  // decides, and a disabled item or menu does nothing.
  const QPoint at = menu->actionGeometry(menuItem->action).center();
  QPointer<QMenu> open(menu);
  for (int step = 8; step >= 0 && open; --step)
    MoveMouseTo(menu, at - QPoint(0, step));
  if (open)
    ClickAt(menu, at);
  if (open && open->isVisible())
    open->hide();
}

// ---- File dialogs ----------------------------------------------------------------------------

namespace {

std::deque<std::vector<std::string>> g_scriptedFileAnswers;
FileDialogRecord g_lastFileDialog;
std::optional<std::string> g_typedFileName;

// Types the name into the Open dialog's name field once it shows and confirms it as Return
// would; a dialog that stays open then (it refused the name, or opened a folder) is cancelled.
void TypeIntoOpeningDialog(const QString& typed) {
  QTimer::singleShot(0, qApp, [typed] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr)
      return;
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(typed);
    QPointer<QFileDialog> guarded(dialog);
    QTimer::singleShot(0, dialog, [guarded] {
      if (!guarded || !guarded->isVisible())
        return;
      if (QWidget* box = QApplication::activeModalWidget(); box != nullptr && box != guarded)
        box->close();
      guarded->reject();
    });
    static_cast<QDialog*>(dialog)->accept();  // public there; the dialog's own override runs
  });
}

std::optional<std::vector<std::string>> AnswerFileDialog(const FileDialogRequest& request) {
  g_lastFileDialog = {request.title, request.filter, request.start};
  if (!g_scriptedFileAnswers.empty()) {
    std::vector<std::string> answer = std::move(g_scriptedFileAnswers.front());
    g_scriptedFileAnswers.pop_front();
    return answer;
  }
  if (g_typedFileName) {
    TypeIntoOpeningDialog(QFile::decodeName(g_typedFileName->c_str()));
    g_typedFileName.reset();
  }
  return std::nullopt;
}

}  // namespace

void ScriptFileDialogAnswers(const std::vector<std::vector<std::string>>& answers) {
  g_scriptedFileAnswers.assign(answers.begin(), answers.end());
  SetFileDialogStandIn(AnswerFileDialog);
}

void TypeIntoNextOpenDialog(const std::string& name) {
  g_typedFileName = name;
  SetFileDialogStandIn(AnswerFileDialog);
}

FileDialogRecord LastFileDialog() {
  return g_lastFileDialog;
}

void ScriptSaveFilterChoice(int filterIndex) {
  auto pending = std::make_shared<int>(filterIndex);
  SetSaveFilterStandIn([pending] { return std::exchange(*pending, 0); });  // one Save only
}

void ScriptTextInputAnswers(const std::vector<std::optional<std::u16string>>& answers) {
  auto queue =
      std::make_shared<std::deque<std::optional<std::u16string>>>(answers.begin(), answers.end());
  SetTextInputStandIn([queue]() -> std::optional<std::optional<std::u16string>> {
    if (queue->empty())
      return std::nullopt;
    std::optional<std::u16string> answer = std::move(queue->front());
    queue->pop_front();
    return answer;
  });
}

}  // namespace platform
