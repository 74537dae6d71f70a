// The toolkit itself: starting and ending it, the registry of windows, images and fonts, text
// conversions, the palette and the toolkit's own translations.
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

#include <cstdio>

#include "display_probe.h"
#include "os/files.h"
#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"

namespace platform {

namespace internal {

// The registry of windows, images and fonts, shared by the files of the windowing layer.
std::recursive_mutex g_registryMutex;
std::map<int, std::unique_ptr<WindowRecord>> g_windows;
std::map<int, QPixmap> g_images;
std::map<int, QPixmap> g_sharpImages;
std::map<int, QFont> g_fonts;
QApplication* g_application = nullptr;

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

// Return or Enter (on the keypad too) without Shift, Ctrl or Alt.
bool IsPlainReturn(const QKeyEvent& key) {
  return (key.modifiers() & ~Qt::KeypadModifier) == 0 &&
         (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

bool OpenFirstMenu(QWidget* top) {
  auto* main = qobject_cast<QMainWindow*>(top);
  auto* bar = main != nullptr ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
  if (bar == nullptr || !bar->isVisible() || !bar->isEnabled())
    return false;
  for (QAction* action : bar->actions()) {
    if (action->isVisible() && action->isEnabled() && action->menu() != nullptr) {
      bar->setActiveAction(action);
      return true;
    }
  }
  return false;
}

// Window keys (Return, Escape, F1, the copy keys) are seen before any control, so the answer
// does not depend on which window the system thinks is active. The one exception: Return on a
// focused push button presses that button, as its focus mark promises; the window's Return
// answers only where the focus is on no button.
class WindowKeyFilter : public QObject {
 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !target->isWidgetType())
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsPlainReturn(*key) && qobject_cast<QPushButton*>(target) != nullptr)
      return false;
    // F10 opens the menu bar's first menu, as it does across the desktop's programs.
    if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == 0 &&
        OpenFirstMenu(static_cast<QWidget*>(target)->window()))
      return true;
    // A key with its modifiers, as the handlers are registered: Shift+Return is not Return, and
    // Enter on the keypad is.
    const int combined =
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())).toCombined();
    QWidget* top = static_cast<QWidget*>(target)->window();
    std::function<void()> handler;
    {
      std::lock_guard lock(g_registryMutex);
      for (auto& [id, record] : g_windows) {
        if (record->window.data() != top)
          continue;
        auto found = record->keyHandlers.find(combined);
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

// While Qt starts, its messages are held back, and so are those of the Wayland client library
// beneath its Wayland plugin: when Qt cannot reach a display after all (refused connection, no
// plugin for the platform asked for) it ends with a fatal message, which would abort with a
// core. The user gets our one line and exit code 1 instead.
void StartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type == QtFatalMsg)
    display_probe::ExitForNoDisplay();
  display_probe::HoldMessage(qFormatLogMessage(type, context, message).toLocal8Bit().toStdString());
}

}  // namespace

bool Initialise(int& argc, char** argv) {
  if (g_application != nullptr)
    return true;
  // Tells the user plainly when there is no display to reach, instead of letting Qt abort.
  if (!display_probe::DisplayReachable()) {
    std::fputs(display_probe::kNoDisplayMessage, stderr);
    return false;
  }
  display_probe::HoldStartMessages();
  const QtMessageHandler previousHandler = qInstallMessageHandler(StartMessageHandler);
  QApplication::setStyle(NewProgramStyle());
  // Qt would take its own options ("-reverse", "-style NAME", …) out of the arguments it sees;
  // every argument after the program's name is the user's, so Qt sees only that name. Both live
  // as long as the application object, as Qt requires.
  static char fallbackName[] = "Sumvane";
  static int qtArgc = 1;
  static char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  g_application = new QApplication(qtArgc, qtArgv);
  // The Wayland app id (and the X11 hint) that ties the windows to the installed desktop entry,
  // its name and its icon; set before any window exists, which is when it is sent.
  QGuiApplication::setDesktopFileName(QStringLiteral(SUMVANE_APP_ID));
  // The X11 class of the windows (WM_CLASS), which the entry's StartupWMClass names: by default
  // Qt would take the name the program was started by, "sumvane" through its link.
  QCoreApplication::setApplicationName(QStringLiteral(SUMVANE_NAME));
  qInstallMessageHandler(previousHandler);
  display_probe::ReleaseStartMessages();
  QApplication::setQuitOnLastWindowClosed(false);
  g_application->installEventFilter(new WindowKeyFilter);
  InstallAccessibility();
  if (EnvironmentValue("SUMVANE_PALETTE") == "dark")
    UseDarkPalette();
  // The program's faces resolve to metric-compatible free fonts.
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
  return true;
}

void EndProcess(int code) {
  // Shutting the toolkit down hands text we own on the clipboard to the desktop's clipboard
  // manager, so what was copied just before quitting stays pasteable. Threads still running
  // are not joined: _exit ends them, with the exit code asked for.
  if (g_application != nullptr) {
    delete g_application;
    g_application = nullptr;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

bool OpenWebAddress(const std::u16string& address) {
  return QDesktopServices::openUrl(QUrl(ToQString(address)));
}

namespace {
std::vector<std::string>* g_openedFolders = nullptr;
}  // namespace

bool OpenFolderInFileManager(const std::string& nativeFolder) {
  if (g_openedFolders != nullptr) {
    g_openedFolders->push_back(nativeFolder);
    return true;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(nativeFolder.c_str())));
}

void RecordOpenedFoldersForTests(std::vector<std::string>* record) {
  g_openedFolders = record;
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
  return brightness >= 128 ? Colour{0} : Colour{0xFFFFFF};
}

void UseDarkPalette(bool useDark) {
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
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, role, muted);
  QApplication::setPalette(dark);
}

// ---- The toolkit's own texts -----------------------------------------------------------------

bool LoadToolkitTranslations(const std::u16string& languageKey) {
  static QTranslator* installed = nullptr;
  if (installed != nullptr) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  // Numbers, dates and the language screen readers speak in follow the chosen language too.
  // Our language keys ("pt_BR") are locale names.
  QLocale::setDefault(QLocale(ToQString(languageKey)));
  // The translator tries "pt_BR", then "pt".
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(ToQString(languageKey)), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
  return true;
}

}  // namespace platform
