// Input as the user would give it, and what the screen shows, for tests.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>

#include "platform/file_list.h"
#include "platform/gui_internal.h"
#include "platform/testing/test_hooks.h"

namespace platform {

using namespace internal;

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
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr || !record->widget || !record->widget->isEnabled())
    return;
  if (auto* button = qobject_cast<QAbstractButton*>(record->widget.data())) {
    button->click();
  } else if (record->kind == ControlKind::FileList) {
    Enqueue({EventKind::Control, window, control, {}});
  }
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
  const auto qtKey = static_cast<Qt::Key>(sequences.front()[0].key());
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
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
  // Routed as the toolkit routes a drop from the desktop: to the widget under the pointer (the
  // middle of the control), or the first one outwards within its window that takes drops at all.
  // The widget and the toolkit decide the rest, a disabled one's refusal included.
  QWidget* target = WidgetOf(window, control);
  if (target == nullptr)
    return;
  QWidget* top = target->window();
  const QPoint inTop = target->mapTo(top, target->rect().center());
  QWidget* receiver = top->childAt(inTop);
  if (receiver == nullptr) {
    // A window not on screen has nothing under a pointer: start at the control itself, at the
    // viewport where a scrolled view takes its input.
    receiver = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
      receiver = area->viewport();
  }
  while (!receiver->isWindow() && !receiver->acceptDrops())
    receiver = receiver->parentWidget();
  if (!receiver->acceptDrops())
    return;
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(uriList));
  mime.setText(QString::fromStdString(uriList));  // file managers offer the addresses as text too
  const QPoint at = receiver->mapFrom(top, inTop);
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
  if (record == nullptr || menuItem == nullptr || !record->enabled ||
      !menuItem->action->isEnabled()) {
    return;
  }
  menuItem->action->trigger();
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

}  // namespace platform
