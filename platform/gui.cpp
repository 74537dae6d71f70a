// Windows, controls, menus, images, fonts, file dialogs and the clipboard on Qt Widgets.
// Toolkit signals only append events to the queue; no application code runs inside them.
#include <unistd.h>
#include <xcb/xcb.h>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/files.h"
#include "platform/gui_internal.h"
#include "platform/png.h"
#include "platform/text.h"

namespace platform {
namespace internal {

namespace {

// Guards g_windows and, through it, each window's controls and key handlers. The Find functions
// release the lock before returning, so a returned pointer stays usable only until DestroyWindow
// removes that window. g_images, g_fonts and the scripted-answer globals are used without this
// lock.
std::recursive_mutex g_registryMutex;
std::map<int, std::unique_ptr<WindowRecord>> g_windows;
std::map<int, QPixmap> g_images;
std::map<int, QFont> g_fonts;
QApplication* g_application = nullptr;

// Test scripting state: each queued answer is handed to one file dialog or text prompt in turn
// instead of showing it, and g_lastFileDialog records the arguments of every file-dialog request,
// scripted or real.
std::deque<std::vector<std::string>> g_scriptedFileAnswers;
int g_scriptedSaveFilter = 0;
std::deque<std::optional<std::u16string>> g_scriptedTextAnswers;
std::vector<std::string>* g_openedFolders = nullptr;
FileDialogRecord g_lastFileDialog;

}  // namespace

// Sizes are counted in UTF-16 code units both ways, so embedded NULs survive and no terminator is
// needed.
QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

// Buttons, frames and menus take "&" as the mark of a keyboard shortcut; our texts never mean
// one, so each "&" is doubled on the way in and undoubled on the way out.
QString ToMarkedText(const std::u16string& text) {
  return ToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

std::u16string FromMarkedText(const QString& text) {
  return FromQString(ShownText(text));
}

// Walks the marked text, and an '&' followed by anything makes the next character the one shown.
// "&&Save" shows "&Save", "&Open" shows "Open", and a lone trailing '&' is kept because nothing
// follows it.
QString ShownText(const QString& marked) {
  QString shown;
  shown.reserve(marked.size());
  for (qsizetype i = 0; i < marked.size(); ++i) {
    if (marked[i] == QLatin1Char('&') && i + 1 < marked.size())
      ++i;  // "&&" shows one "&"; "&x" shows "x" underlined
    shown += marked[i];
  }
  return shown;
}

// Colour packs red in the low byte, green in the next and blue in the third, so 0x336699 gives red
// 0x99, green 0x66 and blue 0x33.
QColor ToQColor(Colour colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QPixmap PixmapOf(int image) {
  auto found = g_images.find(image);
  return found == g_images.end() ? QPixmap() : found->second;
}

WindowRecord* FindWindow(int window) {
  std::lock_guard lock(g_registryMutex);
  auto found = g_windows.find(window);
  return found == g_windows.end() ? nullptr : found->second.get();
}

ControlRecord* FindControl(int window, int control) {
  std::lock_guard lock(g_registryMutex);
  auto found = g_windows.find(window);
  if (found == g_windows.end())
    return nullptr;
  auto controlFound = found->second->controls.find(control);
  return controlFound == found->second->controls.end() ? nullptr : controlFound->second.get();
}

// Returns the controls that have a model, or are progress bars; the pointers are gathered under
// the lock but used after it is released.
std::vector<ControlRecord*> FlushableControls() {
  std::lock_guard lock(g_registryMutex);
  std::vector<ControlRecord*> records;
  for (auto& [id, window] : g_windows) {
    for (auto& [control, record] : window->controls) {
      if (record->model != nullptr || record->kind == ControlKind::ProgressBar) {
        records.push_back(record.get());
      }
    }
  }
  return records;
}

// A top-level window: the menu bar on top, the client area below it. The close box never closes
// the window by itself; it only reports the request.
class TopWindow : public QMainWindow {
 public:
  TopWindow(int id, QWidget* owner) : QMainWindow(owner), id_(id) {}

 protected:
  // Ignoring the event keeps Qt from hiding the window. A disabled window, such as the owner of an
  // open dialog, drops the request entirely.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    WindowRecord* record = FindWindow(id_);
    if (record != nullptr && record->enabled)
      Enqueue({EventKind::Close, id_, -1, {}});
  }

 private:
  int id_;
};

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

// Window keys (Return, Escape, F1) are seen before any control: a focused button must not
// swallow Return, and the answer must not depend on which window the system thinks is active.
class WindowKeyFilter : public QObject {
 protected:
  // Installed on the application object, so it sees every key press before the focused widget
  // does. Only unmodified keys count, though keypad keys are allowed. The handler is copied under
  // the lock and run after the lock is released, and returning true consumes the key so no control
  // also acts on it.
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !target->isWidgetType())
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
      return false;
    QWidget* top = static_cast<QWidget*>(target)->window();
    std::function<void()> handler;
    {
      std::lock_guard lock(g_registryMutex);
      for (auto& [id, record] : g_windows) {
        if (record->window.data() != top)
          continue;
        auto found = record->keyHandlers.find(key->key());
        if (found != record->keyHandlers.end())
          handler = found->second;
      }
    }
    if (!handler)
      return false;
    handler();
    return true;
  }
};

}  // namespace internal

using namespace internal;

// ---- Start and end ---------------------------------------------------------------------------

namespace {

constexpr char kNoDisplayMessage[] = "no display: set DISPLAY or use xvfb-run\n";

// The probe's connection to the X server. It stays open until Qt has its own: a server that
// resets when its last client leaves (plain Xvfb, xvfb-run) would otherwise reset between the
// two, and Qt's connection would be refused.
xcb_connection_t* g_displayProbe = nullptr;

// Tells the user plainly when there is no X server to reach, instead of letting Qt abort.
bool DisplayAvailable() {
  const std::string platformName = EnvironmentValue("QT_QPA_PLATFORM");
  if (!platformName.empty() && platformName.rfind("xcb", 0) != 0)
    return true;
  const std::string display = EnvironmentValue("DISPLAY");
  if (display.empty())
    return !EnvironmentValue("WAYLAND_DISPLAY").empty();
  // A server that is resetting because its last client just left refuses connections for a
  // moment; a few tries ride that out, while a missing server costs only a quarter second.
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (attempt > 0)
      usleep(50 * 1000);
    g_displayProbe = xcb_connect(display.c_str(), nullptr);
    if (g_displayProbe != nullptr && xcb_connection_has_error(g_displayProbe) == 0)
      return true;
    if (g_displayProbe != nullptr)
      xcb_disconnect(g_displayProbe);
    g_displayProbe = nullptr;
  }
  return false;
}

// While Qt starts, its messages are held back: when it cannot reach a display (refused
// connection, no plugin for the platform asked for) it ends with a fatal message, which would
// abort with a core. The user gets our one line and exit code 1 instead.
QStringList g_heldStartMessages;

// A fatal message writes our line and ends the process with code 1 before Qt can abort.
// g_application is still null while its constructor runs, so EndProcess deletes nothing here.
// Other messages are formatted and held until construction has finished.
void StartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplayMessage, stderr);
    EndProcess(1);
  }
  g_heldStartMessages << qFormatLogMessage(type, context, message);
}

}  // namespace

// A second call returns true and changes nothing. The order matters: the display is probed before
// Qt starts, the holding handler covers only the construction, and the probe connection is dropped
// only after Qt has its own.
bool Initialise(int& argc, char** argv) {
  if (g_application != nullptr)
    return true;
  if (!DisplayAvailable()) {
    std::fputs(kNoDisplayMessage, stderr);
    return false;
  }
  const QtMessageHandler previousHandler = qInstallMessageHandler(StartMessageHandler);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Qt would take its own options ("-reverse", "-style NAME", …) out of the arguments it sees;
  // every argument after the program's name is the user's, so Qt sees only that name. Both live
  // as long as the application object, as Qt requires.
  static char fallbackName[] = "Sumvane";
  // Static because QApplication keeps a reference to argc and the argv pointers for its whole
  // life; qtArgv is filled from the first call's argv.
  static int qtArgc = 1;
  static char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  g_application = new QApplication(qtArgc, qtArgv);
  qInstallMessageHandler(previousHandler);
  for (const QString& held : std::exchange(g_heldStartMessages, {}))
    std::fprintf(stderr, "%s\n", held.toLocal8Bit().constData());
  if (g_displayProbe != nullptr) {
    xcb_disconnect(g_displayProbe);
    g_displayProbe = nullptr;
  }
  // Windows are destroyed only on request, so closing or hiding the last one must not end the
  // event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  // The filter is never deleted; it serves every window for the rest of the process.
  g_application->installEventFilter(new WindowKeyFilter);
  // Only the exact value "dark" selects the dark palette.
  if (EnvironmentValue("SUMVANE_PALETTE") == "dark")
    UseDarkPalette();
  // The program's faces resolve to metric-compatible free fonts.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
  return true;
}

bool IsInitialised() {
  return g_application != nullptr;
}

void EndProcess(int code) {
  // Shutting the toolkit down hands text we own on the clipboard to the desktop's clipboard
  // manager, so what was copied just before quitting stays pasteable. Threads still running
  // are not joined: _exit ends them, with the exit code asked for.
  if (g_application != nullptr) {
    delete g_application;
    g_application = nullptr;
  }
  // _exit skips stdio's own flushing and atexit handlers, so buffered output would be lost without
  // these two flushes.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

// ---- Images and fonts ------------------------------------------------------------------------

bool LoadImagePng(int image, const unsigned char* data, size_t length, int maxSide) {
  // maxSide goes straight to the decoder. The row stride is width * 4 bytes because the pixels are
  // packed RGBA, and loading an id that is already in use replaces its image.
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

// An unknown id gives a null pixmap, so its size is 0 by 0.
Size ImageSize(int image) {
  const QPixmap pixmap = PixmapOf(image);
  return {pixmap.width(), pixmap.height()};
}

void SetApplicationIcon(int image) {
  if (HasImage(image))
    QApplication::setWindowIcon(QIcon(PixmapOf(image)));
}

// Points are 1/72 inch and our pixels are 1/96 inch: 9 pt gives 12 px, 10 pt gives 13.33 and
// rounds to 13, and 8 pt gives 10.67 and rounds to 11.
int FontPixelHeight(int points) {
  // Our coordinates are logical pixels of a 96 dpi screen; Qt scales them for denser screens.
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

// A pixel size, not a point size, keeps the text the same number of logical pixels on any screen
// density. Reusing an id replaces the font, though controls already set keep the copy they were
// given.
bool CreateFont(int font, const std::u16string& face, int points, bool bold) {
  QFont created(ToQString(face));
  created.setPixelSize(FontPixelHeight(points));
  created.setBold(bold);
  created.setStyleStrategy(QFont::PreferQuality);
  g_fonts[font] = created;
  return true;
}

// ---- Windows ---------------------------------------------------------------------------------

namespace {

// Example: start 0, room 1920, length 800 gives 0 + 1120 / 2 = 560; a length of 2000 gives 0.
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

// Fails before Initialise or when the id is taken. An owner id that names no window gives a plain
// top-level window. The record is added to the registry only at the end, so no lookup finds a
// half-built window.
bool OpenWindow(int window, const WindowSpec& spec) {
  if (g_application == nullptr || FindWindow(window) != nullptr)
    return false;
  WindowRecord* owner = spec.owner >= 0 ? FindWindow(spec.owner) : nullptr;
  auto record = std::make_unique<WindowRecord>();
  record->id = window;
  auto* top = new TopWindow(window, owner != nullptr ? owner->window.data() : nullptr);
  // CustomizeWindowHint makes only the hints listed here show; minimise and maximise boxes appear
  // only when the flags ask for them.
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
  // The size given applies to the whole top-level window, menu bar included; WindowClientSize
  // reports what is left below the bar.
  const QSize inner(spec.rect.width, spec.rect.height);
  if (spec.flags & WindowResizable) {
    top->resize(inner);
  } else {
    top->setFixedSize(inner);
  }
  QPoint position(spec.rect.x, spec.rect.y);
  if ((spec.flags & WindowCentredOnOwner) && owner != nullptr && owner->window) {
    const QRect ownerArea = owner->window->geometry();
    // QRect::center rounds down, so an owner at (100,100) measuring 800 by 600 has its centre at
    // (499,399), and a 400 by 300 window starts at (299,249).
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
    // show alone may leave an already visible window behind others; raise and activateWindow bring
    // it to the front and give it the keyboard.
    record->window->raise();
    record->window->activateWindow();
  }
}

// The record leaves the map under the lock before any widget is touched. Deleting the top-level
// window also deletes its client area and every control widget, since they are its children, and
// the control records die with the record at the end of scope.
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
    record->window->hide();
    delete record->window.data();
  }
}

bool WindowExists(int window) {
  return FindWindow(window) != nullptr;
}

void SetWindowEnabled(int window, bool enabled) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return;
  // IsWindowEnabled reports this flag, which the close box and the shortcuts consult; disabling
  // the client area alone would not stop them.
  record->enabled = enabled;
  // The frame stays enabled so that owned windows (dialogs) keep working; everything the user
  // can reach inside it is switched.
  record->client->setEnabled(enabled);
  if (record->window && record->window->menuWidget() != nullptr) {
    record->window->menuWidget()->setEnabled(enabled);
  }
}

bool IsWindowEnabled(int window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && record->enabled;
}

bool IsWindowVisible(int window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && record->window && record->window->isVisible();
}

void SetWindowTitle(int window, const std::u16string& title) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->setWindowTitle(ToQString(title));
  }
}

std::u16string WindowTitle(int window) {
  WindowRecord* record = FindWindow(window);
  return record && record->window ? FromQString(record->window->windowTitle()) : std::u16string();
}

void SetWindowMinimumSize(int window, Size inner) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->setMinimumSize(inner.width, inner.height);
  }
}

// kDefaultColour leaves the palette untouched. Auto-fill is needed because a plain widget does not
// paint its Window colour otherwise.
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

void ResizeWindow(int window, Size inner) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    record->window->resize(inner.width, inner.height);
  }
}

bool IsWindowMaximised(int window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && record->window && record->window->isMaximized();
}

// Only the primary screen is considered, with the space the desktop reserves for panels left out;
// no screen gives an empty rectangle.
Rect AvailableScreenArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

Rect WindowScreenRect(int window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return {};
  const QRect geometry = record->window->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

// ---- Controls --------------------------------------------------------------------------------

namespace {

// Gives null when either id is unknown or the widget has already been deleted.
QWidget* WidgetOf(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  return record != nullptr ? record->widget.data() : nullptr;
}

// A plain-text label whose tab stops can be set, so that columns separated by tabs line up
// whatever the width of the words before the tab.
class TextLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void SetTabStop(int pixels) {
    tabStop_ = pixels;
    update();
  }
  int TabStop() const { return tabStop_; }

 protected:
  // With no tab stop set, the label paints itself normally. With one, the text is drawn here so
  // the tab distance applies: at 120 pixels, "Name\tSize" puts "Size" 120 pixels from the left of
  // the contents.
  void paintEvent(QPaintEvent* event) override {
    if (tabStop_ <= 0) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    QTextOption option(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRectF(contentsRect()), text(), option);
  }

 private:
  int tabStop_ = 0;
};

// A push button that Return and Enter press as Space does, whatever window it is in. (A window
// that answers Return itself sees the key first, in WindowKeyFilter.)
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // Auto-repeated presses are consumed but ignored, so holding Return clicks the button once.
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == 0;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      event->accept();
      if (!event->isAutoRepeat())
        click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

QWidget* MakeWidget(WindowRecord& window, ControlRecord& record, int control,
                    const std::u16string& text) {
  QWidget* parent = window.client;
  const int windowId = window.id;
  // Only labels show their text as it is; the other captions take "&" as a shortcut mark.
  const QString caption = record.kind == ControlKind::Label || record.kind == ControlKind::TextField
                              ? ToQString(text)
                              : ToMarkedText(text);
  switch (record.kind) {
    case ControlKind::Frame:
      return new QGroupBox(caption, parent);
    case ControlKind::TextField: {
      auto* field = new QLineEdit(caption, parent);
      // Only the file list takes drops; a dropped file would otherwise paste its address here.
      field->setAcceptDrops(false);
      return field;
    }
    case ControlKind::Button: {
      auto* button = new PushButton(caption, parent);
      // Without this, a button that once had focus would become a dialog's default and take Return
      // away from the window's own handler.
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, [windowId, control] {
        Enqueue({EventKind::Control, windowId, control, {}});
      });
      return button;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(caption, parent);
      // Exclusivity comes from an explicit button group rather than from the parent. Radio buttons
      // created one after another share a group, and any other control in between starts a new
      // one: radio A, radio B, a button, radio C gives the groups {A, B} and {C}.
      radio->setAutoExclusive(false);
      if (!window.lastCreatedWasRadio || window.currentRadioGroup == nullptr) {
        window.currentRadioGroup = new QButtonGroup(parent);
        window.currentRadioGroup->setExclusive(true);
      }
      window.currentRadioGroup->addButton(radio);
      // The record's address is stable because it lives behind a unique_ptr, so the lambda's
      // pointer stays valid once the record moves into the map; IsControlChecked reads this mirror
      // rather than the widget.
      std::atomic<bool>* mirror = &record.checked;
      QObject::connect(radio, &QRadioButton::toggled, [mirror](bool on) { *mirror = on; });
      QObject::connect(radio, &QRadioButton::clicked, [windowId, control] {
        Enqueue({EventKind::Control, windowId, control, {}});
      });
      return radio;
    }
    case ControlKind::Label: {
      auto* label = new TextLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);  // '&' and '<' are shown as typed
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::ImageView: {
      auto* view = new QLabel(parent);
      view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return view;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      return bar;
    }
    case ControlKind::FileList:
      return CreateFileList(record, parent, windowId, control);
  }
  return nullptr;
}

}  // namespace

bool CreateControl(int window, int control, ControlKind kind, Rect rect,
                   const std::u16string& text) {
  WindowRecord* windowRecord = FindWindow(window);
  if (windowRecord == nullptr || FindControl(window, control) != nullptr)
    return false;
  auto record = std::make_unique<ControlRecord>();
  record->kind = kind;
  QWidget* widget = MakeWidget(*windowRecord, *record, control, text);
  if (widget == nullptr)
    return false;
  // Set only after MakeWidget has read the previous value, and only when creation succeeded, so a
  // failed control leaves the radio grouping as it was.
  windowRecord->lastCreatedWasRadio = kind == ControlKind::RadioButton;
  widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
  widget->show();
  record->widget = widget;
  std::lock_guard lock(g_registryMutex);
  windowRecord->controls[control] = std::move(record);
  return true;
}

bool ControlExists(int window, int control) {
  return FindControl(window, control) != nullptr;
}

void MoveControl(int window, int control, Rect rect) {
  if (QWidget* widget = WidgetOf(window, control)) {
    widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
  }
}

Rect ControlRect(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return {};
  const QRect geometry = widget->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

// The casts are tried in order. A radio button is a QAbstractButton and gets marked text; an image
// view is a QLabel and takes the text as well.
void SetControlText(int window, int control, const std::u16string& text) {
  QWidget* widget = WidgetOf(window, control);
  const QString value = ToQString(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToMarkedText(text));
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(value);
  } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
    frame->setTitle(ToMarkedText(text));
  }
}

std::u16string ControlText(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return FromMarkedText(button->text());
  if (auto* field = qobject_cast<QLineEdit*>(widget))
    return FromQString(field->text());
  if (auto* label = qobject_cast<QLabel*>(widget))
    return FromQString(label->text());
  if (auto* frame = qobject_cast<QGroupBox*>(widget))
    return FromMarkedText(frame->title());
  return {};
}

void SetControlEnabled(int window, int control, bool enabled) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setEnabled(enabled);
}

bool IsControlEnabled(int window, int control) {
  // The control's own state: a disabled window does not change what its controls report.
  QWidget* widget = WidgetOf(window, control);
  // WA_ForceDisabled is set only by disabling the widget itself, whereas isEnabled would also turn
  // false while the window's client area is disabled.
  return widget != nullptr && !widget->testAttribute(Qt::WA_ForceDisabled);
}

void SetControlChecked(int window, int control, bool checked) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr)
    return;
  // Only radio buttons carry a check state. In an exclusive group, unchecking the checked button
  // has no effect, so the mirror is read back from the widget rather than copied from the
  // argument.
  if (auto* radio = qobject_cast<QRadioButton*>(record->widget.data())) {
    radio->setChecked(checked);
    record->checked = radio->isChecked();
  }
}

bool IsControlChecked(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  return record != nullptr && record->checked.load();
}

void SetControlFont(int window, int control, int font) {
  ControlRecord* record = FindControl(window, control);
  auto found = g_fonts.find(font);
  // An unknown font id leaves both the widget and the remembered id unchanged.
  if (record == nullptr || !record->widget || found == g_fonts.end())
    return;
  record->widget->setFont(found->second);
  record->font = font;
}

int ControlFont(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  return record != nullptr ? record->font : -1;
}

void SetControlImage(int window, int control, int image) {
  if (auto* label = qobject_cast<QLabel*>(WidgetOf(window, control))) {
    label->setPixmap(PixmapOf(image));
  }
}

void SetControlToolTip(int window, int control, const std::u16string& text) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setToolTip(ToQString(text));
}

std::u16string ControlToolTip(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  return widget != nullptr ? FromQString(widget->toolTip()) : std::u16string();
}

// Example: a white background 0xFFFFFF with the default text colour gets black text from
// ContrastingTextColour; with both colours left as defaults, the palette is set back unchanged.
void SetControlColours(int window, int control, Colour background, Colour text) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return;
  QPalette palette = widget->palette();
  if (background != kDefaultColour) {
    palette.setColor(QPalette::Window, ToQColor(background));
    widget->setAutoFillBackground(true);
  }
  // A fixed background with the palette's text colour can give white on white under a dark
  // theme; such text takes the colour that reads on that background instead.
  const Colour shownText = text == kDefaultColour && background != kDefaultColour
                               ? ContrastingTextColour(background)
                               : text;
  if (shownText != kDefaultColour)
    palette.setColor(QPalette::WindowText, ToQColor(shownText));
  widget->setPalette(palette);
}

void SetLabelAlignment(int window, int control, int textFlags) {
  constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  auto* label = qobject_cast<QLabel*>(WidgetOf(window, control));
  if (label == nullptr)
    return;
  // 0 is left, 1 is centred and 2 is right; any other value falls back to left. Text always stays
  // at the top.
  const Qt::Alignment horizontal =
      textFlags >= 0 && textFlags <= 2 ? kAlignments[textFlags] : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
}

void SetLabelTabStop(int window, int control, int pixels) {
  if (auto* label = dynamic_cast<TextLabel*>(WidgetOf(window, control)))
    label->SetTabStop(pixels);
}

int LabelTabStop(int window, int control) {
  auto* label = dynamic_cast<TextLabel*>(WidgetOf(window, control));
  return label != nullptr ? label->TabStop() : 0;
}

int TextPixelWidth(int font, const std::u16string& text) {
  auto found = g_fonts.find(font);
  // An unknown font id is measured with the application's default font.
  const QFontMetrics metrics(found != g_fonts.end() ? found->second : QApplication::font());
  return metrics.horizontalAdvance(ToQString(text));
}

void SetFocus(int window, int control) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setFocus();
}

// ---- Menus -----------------------------------------------------------------------------------

bool AddMenu(int window, int position, const std::u16string& title) {
  // Menus must be added in order, because the position must equal the current count: 0, then 1,
  // then 2.
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window || position != static_cast<int>(record->menus.size())) {
    return false;
  }
  QMenu* menu = record->window->menuBar()->addMenu(ToMarkedText(title));
  record->menus.push_back(menu);
  return true;
}

void AddMenuItem(int window, int position, int item, const std::u16string& text, int image) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return;
  }
  QAction* action = record->menus[position]->addAction(ToMarkedText(text));
  if (HasImage(image))
    action->setIcon(QIcon(PixmapOf(image)));
  action->setIconVisibleInMenu(true);
  // The lambda holds the action pointer; the action belongs to its menu, so it stays valid while
  // the window exists. If the window has already gone, nothing is restored and the event is still
  // queued; a disabled window restores the marks but queues nothing.
  QObject::connect(action, &QAction::triggered, [window, item, action] {
    // Qt flips a checkable item (and, in a group, its neighbours) by itself; the check marks are
    // ours to place.
    if (WindowRecord* owner = FindWindow(window)) {
      for (auto& [id, other] : owner->items) {
        const bool neighbour = action->actionGroup() != nullptr &&
                               other.action->actionGroup() == action->actionGroup();
        if (id == item || neighbour)
          other.action->setChecked(other.wantChecked);
      }
      if (!owner->enabled)
        return;
    }
    Enqueue({EventKind::Menu, window, item, {}});
  });
  // Items start unchecked in our own record, and -1 marks an item without a known image.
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
  }
}

std::u16string MenuTitle(int window, int position) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return {};
  }
  return FromMarkedText(record->menus[position]->title());
}

namespace {
MenuItemRecord* FindMenuItem(int window, int item) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return nullptr;
  auto found = record->items.find(item);
  return found == record->items.end() ? nullptr : &found->second;
}
}  // namespace

void SetMenuItemText(int window, int item, const std::u16string& text) {
  if (MenuItemRecord* record = FindMenuItem(window, item))
    record->action->setText(ToMarkedText(text));
}

std::u16string MenuItemText(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr ? FromMarkedText(record->action->text()) : std::u16string();
}

void SetMenuItemEnabled(int window, int item, bool enabled) {
  if (MenuItemRecord* record = FindMenuItem(window, item))
    record->action->setEnabled(enabled);
}

bool IsMenuItemEnabled(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr && record->action->isEnabled();
}

void SetMenuItemChecked(int window, int item, bool checked) {
  MenuItemRecord* record = FindMenuItem(window, item);
  if (record == nullptr)
    return;
  // wantChecked is what the triggered handler puts back after Qt toggles the item, so only calls
  // like this one ever move the check mark.
  record->wantChecked = checked;
  record->action->setCheckable(true);
  record->action->setChecked(checked);
}

void MakeMenuItemsOneChoice(int window, const std::vector<int>& items) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  // The group is parented to the window, so it goes when the window is deleted. Unknown item ids
  // are skipped.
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

bool IsMenuItemCheckable(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr && record->action->isCheckable();
}

bool IsMenuItemChecked(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr && record->action->isChecked();
}

int MenuItemImage(int window, int item) {
  MenuItemRecord* record = FindMenuItem(window, item);
  return record != nullptr ? record->image : -1;
}

// Lists every action in menu order, with -1 for separators and for actions not in the item map:
// Open, a separator, Quit gives {Open's id, -1, Quit's id}.
std::vector<int> MenuItems(int window, int position) {
  std::vector<int> ids;
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || position < 0 || position >= static_cast<int>(record->menus.size())) {
    return ids;
  }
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

namespace {

// Return covers both the main Return key and the keypad Enter. A key code not listed here gives no
// sequences, so no shortcut is set for it.
QList<QKeySequence> SequencesOf(KeyCode key) {
  switch (key) {
    case KeyReturn:
      return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    case KeyEscape:
      return {QKeySequence(Qt::Key_Escape)};
    case KeyF1:
      return {QKeySequence(Qt::Key_F1)};
    case KeyDelete:
      return {QKeySequence(Qt::Key_Delete)};
  }
  return {};
}

// Handlers are keyed by the Qt key code; registering the same key again on a window replaces its
// earlier handler. WindowKeyFilter consults this map.
void AddShortcut(int window, KeyCode key, std::function<void()> onKey) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr)
    return;
  for (const QKeySequence& sequence : SequencesOf(key)) {
    record->keyHandlers[sequence[0].key()] = onKey;
  }
}

}  // namespace

// The key does nothing while the window or the menu item is disabled, matching a click in the
// menu. A menu item id with no record still queues its event.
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

void AddKeyShortcut(int window, KeyCode key) {
  AddShortcut(window, key, [window, key] {
    WindowRecord* record = FindWindow(window);
    if (record != nullptr && record->enabled)
      Enqueue({EventKind::Key, window, key, {}});
  });
}

// ---- File dialogs and clipboard --------------------------------------------------------------

namespace {

// "Text files|*.txt|All files|*.*" → Qt's "Text files (*.txt)" entries. Windows-style
// pattern lists separated by ";" become blank-separated.
QStringList QtFilters(const std::u16string& filter) {
  // Example: "Text files|*.txt;*.log|All files|*.*" gives "Text files (*.txt *.log)" and "All
  // files (*.*)". A trailing name with no pattern list is dropped, and a filter yielding no pair
  // gives one entry that matches every file.
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  if (filters.isEmpty())
    filters << QStringLiteral("* (*)");
  return filters;
}

std::optional<std::vector<std::string>> TakeScriptedAnswer(const std::u16string& title,
                                                           const std::u16string& filter,
                                                           const std::string& start) {
  // Recorded before the scripted queue is checked, so LastFileDialog also reports dialogs that are
  // really shown.
  g_lastFileDialog = {title, filter, start};
  if (g_scriptedFileAnswers.empty())
    return std::nullopt;
  std::vector<std::string> answer = std::move(g_scriptedFileAnswers.front());
  g_scriptedFileAnswers.pop_front();
  return answer;
}

QWidget* OwnerWidget(int owner) {
  WindowRecord* record = FindWindow(owner);
  return record != nullptr ? record->window.data() : nullptr;
}

// QFile::encodeName turns the path into the local 8-bit file-name encoding, the form the
// platform's file calls take.
std::string NativeOf(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The Open dialog returns whatever names the user typed, missing files too: they become rows
// that then fail, which says more than a refusal in the toolkit's own words. A typed folder is
// still opened in the dialog.
class OpenFilesDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // An empty selection leaves the dialog open. If any selected name exists or is a folder,
  // QFileDialog's own handling runs; otherwise QDialog::accept closes the dialog directly,
  // skipping QFileDialog's check that the files exist.
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty())
      return;
    for (const QString& file : files) {
      const QFileInfo info(file);
      if (info.isDir() || info.exists()) {
        QFileDialog::accept();  // its own checks pass, or it opens the folder
        return;
      }
    }
    QDialog::accept();
  }
};

// Consumed by the next Open dialog only; reset once it has been applied.
std::optional<std::string> g_typedFileName;

// Test hook at work: types the name into the dialog's name field and confirms it as Return
// would; a dialog that stays open (it refused the name, or opened a folder) is then cancelled.
void TypeIntoDialog(OpenFilesDialog& dialog, const QString& typed) {
  // A zero-delay timer fires once exec's event loop is running. The inner timer is queued before
  // accept, so it runs after accept has had its effect. Both timers use the dialog as context, so
  // they are dropped if the dialog is destroyed first, which keeps the captured reference from
  // outliving it.
  QTimer::singleShot(0, &dialog, [&dialog, typed] {
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(typed);
    QTimer::singleShot(0, &dialog, [&dialog] {
      if (!dialog.isVisible())
        return;
      // A box the dialog raised on its own, such as a refusal message, is closed first so reject
      // reaches the file dialog.
      if (QWidget* box = QApplication::activeModalWidget(); box != nullptr && box != &dialog)
        box->close();
      dialog.reject();
    });
    dialog.accept();
  });
}

}  // namespace

std::vector<std::string> ShowOpenFilesDialog(int owner, const std::u16string& title,
                                             const std::u16string& filter,
                                             const std::string& startFolder) {
  // A scripted answer is returned without showing any dialog, even an empty one, which stands for
  // Cancel.
  if (auto scripted = TakeScriptedAnswer(title, filter, startFolder))
    return *scripted;
  OpenFilesDialog dialog(OwnerWidget(owner), ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(QtFilters(filter));
  if (!startFolder.empty())
    dialog.setDirectory(QFile::decodeName(startFolder.c_str()));
  if (g_typedFileName) {
    TypeIntoDialog(dialog, QFile::decodeName(g_typedFileName->c_str()));
    g_typedFileName.reset();
  }
  std::vector<std::string> chosen;
  if (dialog.exec() == QDialog::Accepted) {
    for (const QString& file : dialog.selectedFiles())
      chosen.push_back(NativeOf(file));
  }
  return chosen;
}

std::string ShowSaveFileDialog(int owner, const std::u16string& title, const std::u16string& filter,
                               const std::string& proposedPath, int* chosenFilter) {
  // Reset up front so every early return leaves 0. The scripted filter choice is consumed by a
  // single scripted Save dialog.
  if (chosenFilter != nullptr)
    *chosenFilter = 0;
  if (auto scripted = TakeScriptedAnswer(title, filter, proposedPath)) {
    if (chosenFilter != nullptr)
      *chosenFilter = g_scriptedSaveFilter;
    g_scriptedSaveFilter = 0;
    return scripted->empty() ? std::string() : scripted->front();
  }
  QFileDialog dialog(OwnerWidget(owner), ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(QtFilters(filter));
  const QString proposed = QFile::decodeName(proposedPath.c_str());
  // The proposed path is split at its last '/': "/home/x/report.txt" opens "/home/x/" with
  // "report.txt" selected. With no slash, slash is -1, mid(0) selects the whole name, and the
  // starting folder is left alone.
  const qsizetype slash = proposed.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0)
    dialog.setDirectory(proposed.left(slash + 1));
  dialog.selectFile(proposed.mid(slash + 1));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  // The entry the user left in the file-type box; its text may differ from the filter we gave
  // (details hidden), so the box's position is what counts.
  if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      types != nullptr && chosenFilter != nullptr) {
    *chosenFilter = std::max(0, types->currentIndex());
  }
  return NativeOf(dialog.selectedFiles().front());
}

void ScriptSaveFilterChoice(int filterIndex) {
  g_scriptedSaveFilter = filterIndex;
}

std::optional<std::u16string> ShowTextInputDialog(int owner, const std::u16string& title,
                                                  const std::u16string& prompt,
                                                  const std::u16string& okText,
                                                  const std::u16string& cancelText) {
  // A scripted std::nullopt stands for Cancel, just as a rejected dialog does.
  if (!g_scriptedTextAnswers.empty()) {
    std::optional<std::u16string> answer = std::move(g_scriptedTextAnswers.front());
    g_scriptedTextAnswers.pop_front();
    return answer;
  }
  QDialog dialog(OwnerWidget(owner));
  dialog.setWindowTitle(ToQString(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(ToQString(prompt), &dialog);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* field = new QLineEdit(&dialog);
  field->setMinimumWidth(480);
  layout->addWidget(field);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(ToMarkedText(okText), QDialogButtonBox::AcceptRole);
  buttons->addButton(ToMarkedText(cancelText), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return FromQString(field->text());
}

void ScriptTextInputAnswers(const std::vector<std::optional<std::u16string>>& answers) {
  g_scriptedTextAnswers.assign(answers.begin(), answers.end());
}

bool OpenFolderInFileManager(const std::string& nativeFolder) {
  // While tests record, nothing is launched and every folder counts as opened.
  if (g_openedFolders != nullptr) {
    g_openedFolders->push_back(nativeFolder);
    return true;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(nativeFolder.c_str())));
}

void RecordOpenedFoldersForTests(std::vector<std::string>* record) {
  g_openedFolders = record;
}

void TypeIntoNextOpenDialog(const std::string& name) {
  g_typedFileName = name;
}

void ScriptFileDialogAnswers(const std::vector<std::vector<std::string>>& answers) {
  g_scriptedFileAnswers.assign(answers.begin(), answers.end());
}

FileDialogRecord LastFileDialog() {
  return g_lastFileDialog;
}

bool SetClipboardText(const std::u16string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Gives false and sets nothing when there is no clipboard.
  if (clipboard == nullptr)
    return false;
  clipboard->setText(ToQString(text));
  return true;
}

std::u16string ClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? FromQString(clipboard->text()) : std::u16string();
}

bool OpenWebAddress(const std::u16string& address) {
  return QDesktopServices::openUrl(QUrl(ToQString(address)));
}

Colour ButtonFaceColour() {
  const QColor colour = QApplication::palette().color(QPalette::Button);
  return static_cast<Colour>(colour.red()) | (static_cast<Colour>(colour.green()) << 8) |
         (static_cast<Colour>(colour.blue()) << 16);
}

Colour ContrastingTextColour(Colour background) {
  const QColor colour = ToQColor(background);
  // Perceived brightness (ITU-R BT.601 weights), 0 … 255.
  const int brightness = (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
  // Example: 0x808080 gives 128 and black text; 0x336699 (red 153, green 102, blue 51) gives
  // 111435 / 1000 = 111 and white text.
  return brightness >= 128 ? Colour{0} : Colour{0xFFFFFF};
}

void UseDarkPalette(bool useDark) {
  // Captured once, on the first call, before any dark palette has been set, so a later call with
  // false restores the palette Qt started with.
  static const QPalette original = QApplication::palette();
  if (!useDark) {
    QApplication::setPalette(original);
    return;
  }
  QPalette dark;
  const QColor window(53, 53, 53);
  const QColor base(35, 35, 35);
  const QColor light(230, 230, 230);
  const QColor muted(128, 128, 128);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, light);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::ToolTipBase, base);
  dark.setColor(QPalette::ToolTipText, light);
  dark.setColor(QPalette::Text, light);
  dark.setColor(QPalette::Button, window);
  dark.setColor(QPalette::ButtonText, light);
  dark.setColor(QPalette::BrightText, Qt::red);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::PlaceholderText, muted);
  // Disabled text in every role gets the muted grey, so greyed-out controls remain distinguishable
  // on the dark window colour.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, role, muted);
  QApplication::setPalette(dark);
}

// ---- Timers ----------------------------------------------------------------------------------

namespace {
std::map<std::pair<int, int>, QTimer*> g_repeatingEvents;
}  // namespace

void StartRepeatingEvent(int window, int eventId, int intervalMs) {
  // Keyed by window and event id. The first start for a pair creates a timer owned by the
  // application object; later starts reuse it and restart its interval. Stopping keeps the timer
  // for the next start.
  QTimer*& timer = g_repeatingEvents[{window, eventId}];
  if (timer == nullptr) {
    timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [window, eventId] {
      Enqueue({EventKind::Custom, window, eventId, {}});
    });
  }
  timer->start(intervalMs);
}

void StopRepeatingEvent(int window, int eventId) {
  auto found = g_repeatingEvents.find({window, eventId});
  if (found != g_repeatingEvents.end())
    found->second->stop();
}

// ---- The toolkit's own texts -----------------------------------------------------------------

bool LoadToolkitTranslations(const std::u16string& languageKey) {
  static QTranslator* installed = nullptr;
  if (installed != nullptr) {
    // The previous translator is removed before the new load is tried, so a failed load leaves no
    // toolkit translation installed.
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  // Our language keys ("pt_BR") are locale names; the translator tries "pt_BR", then "pt".
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(ToQString(languageKey)), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
  return true;
}

std::u16string ToolkitText(const char* context, const char* source) {
  // With no translator installed, or no entry for the text, Qt hands back the source text
  // unchanged.
  return FromQString(QCoreApplication::translate(context, source));
}

// ---- Test hooks ------------------------------------------------------------------------------

Pixels GrabControl(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return {};
  // Pending updates are flushed first so the grab shows the control's current state. Pixels are
  // stored row by row, top to bottom, packed like Colour.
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
  // isEnabled is false for a control in a disabled window as well, so a simulated click obeys the
  // same rules as a real one. A file list has no click of its own and gets its Control event
  // directly.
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
  // Sent to the focused widget, so the key passes through the application's filter exactly as a
  // real key press would. Only the first sequence is used, so Return is simulated as the main key,
  // not keypad Enter.
  QWidget* target = record->window->focusWidget();
  if (target == nullptr)
    target = record->client;
  const auto qtKey = static_cast<Qt::Key>(sequences.front()[0].key());
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// A grey placeholder of the given size, replacing any image with that id.
void CreateBlankImage(int image, Size size) {
  QPixmap pixmap(size.width, size.height);
  pixmap.fill(Qt::gray);
  g_images[image] = pixmap;
}

void SimulateClose(int window) {
  if (WindowRecord* record = FindWindow(window); record && record->window) {
    // close() delivers a close event, which TopWindow ignores; the window stays open and only a
    // Close event is queued.
    record->window->close();
  }
}

// Buttons and frames store marked text; these return what the user sees, with shortcut marks
// resolved.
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

namespace internal {

void DeliverDrop(QWidget* target, const std::string& uriList) {
  // As the toolkit routes a drop: to the first widget from the target outwards, within its
  // window, that takes drops at all; that widget may still refuse what is offered.
  QWidget* receiver = target;
  // Stops at the window boundary, as the toolkit does, so a drop never reaches a widget in another
  // window.
  while (receiver != nullptr && !receiver->acceptDrops())
    receiver = receiver->isWindow() ? nullptr : receiver->parentWidget();
  if (receiver == nullptr || !receiver->isEnabled())
    return;
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(uriList));
  mime.setText(QString::fromStdString(uriList));  // file managers offer the addresses as text too
  // The drop lands 5 pixels in from the target's top-left corner, mapped into the receiver's
  // coordinates. The drop is sent only if the receiver accepted the drag-enter event.
  const QPoint at = receiver->mapFrom(target, QPoint(5, 5));
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &enter);
  if (!enter.isAccepted())
    return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &drop);
}

}  // namespace internal

void SimulateMenu(int window, int item) {
  WindowRecord* record = FindWindow(window);
  MenuItemRecord* menuItem = FindMenuItem(window, item);
  if (record == nullptr || menuItem == nullptr || !record->enabled ||
      !menuItem->action->isEnabled()) {
    return;
  }
  // trigger runs the same handler as a real click, so check marks are restored and the Menu event
  // is queued in the same way.
  menuItem->action->trigger();
}

}  // namespace platform
