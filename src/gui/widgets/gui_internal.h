// Internals shared by the files of the gui layer (and its white-box tests), which define
// SUMVANE_GUI_INTERNALS; anywhere else the include stops the compiler, so the Qt types inside
// never leak into a layer above.
#pragma once

#ifndef SUMVANE_GUI_INTERNALS
#error "gui_internal.h is private to the gui layer"
#endif

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "image/geometry.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/window.h"

namespace platform::internal {

QString ToQString(const std::u16string& text);
std::u16string FromQString(const QString& text);
// Captions of buttons, frames and menus: "&" is doubled so that it shows as typed.
QString ToMarkedText(const std::u16string& text);
std::u16string FromMarkedText(const QString& text);
// What a caption with shortcut marks shows: "&&" as "&", "&x" as "x".
QString ShownText(const QString& marked);
QColor ToQColor(Colour colour);
QPixmap PixmapOf(int image);  // null pixmap when the image does not exist
// The image with its 2× drawing where there is one, for the toolkit to pick by the screen's
// density; and the picture of it that suits `widget`'s screen.
QIcon IconOf(int image);
QPixmap PixmapFor(int image, const QWidget* widget);

void Enqueue(const Event& event);
// Drops every queued event (tests start from an empty queue).
void ClearEventQueue();

class FileListModel;
class FileListView;

struct ControlRecord {
  ControlKind kind = ControlKind::Label;
  QPointer<QWidget> widget;
  int font = -1;
  std::atomic<bool> checked{false};  // radio buttons: readable from any thread
  // Progress bars: the values the bar should show; applied on the main thread.
  std::atomic<int64_t> progressMinimum{0};
  std::atomic<int64_t> progressMaximum{100};
  std::atomic<int64_t> progressValue{0};
  std::atomic<int64_t> progressPosition{0};  // value × 1000 + the fraction of the next step
  std::atomic<bool> progressDirty{false};
  FileListModel* model = nullptr;  // FileList only; owned by the view
  FileListView* view = nullptr;
};

struct MenuItemRecord {
  QAction* action = nullptr;
  int image = -1;
  bool wantChecked = false;
};

// A top-level window: the menu bar on top, the client area below it. The close box never closes
// the window by itself; it only reports the request.
class TopWindow : public QMainWindow {
 public:
  TopWindow(int id, QWidget* owner) : QMainWindow(owner), id_(id) {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int id_;
};

struct WindowRecord {
  int id = -1;
  QPointer<TopWindow> window;
  QWidget* client = nullptr;
  bool enabled = true;
  // The control that had the focus when the window was disabled: it gets it back when the window
  // is enabled again (a message or About window closes), rather than the first control.
  QPointer<QWidget> focusBeforeDisabled;
  bool showedFocusMarks = false;
  std::vector<QMenu*> menus;
  std::map<int, MenuItemRecord> items;
  std::map<int, std::unique_ptr<ControlRecord>> controls;
  // Keys the window handles whatever has the focus (Qt key with its modifiers → handler).
  std::map<int, std::function<void()>> keyHandlers;
  QButtonGroup* currentRadioGroup = nullptr;  // radio buttons created in a row share it
  QWidget* currentRadioArea = nullptr;        // and sit in one area, which screen readers group
  bool lastCreatedWasRadio = false;
};

// The registry of windows, images and fonts (toolkit.cpp). Lookups lock briefly, so other threads
// can find a list or progress bar while the main thread creates or destroys other windows.
extern std::recursive_mutex g_registryMutex;
extern std::map<int, std::unique_ptr<WindowRecord>> g_windows;
extern std::map<int, QPixmap> g_images;
extern std::map<int, QPixmap> g_sharpImages;  // 2× drawings, device pixel ratio 2
extern std::map<int, QFont> g_fonts;
extern QApplication* g_application;
WindowRecord* FindWindow(int window);
ControlRecord* FindControl(int window, int control);
QWidget* WidgetOf(int window, int control);  // nullptr when there is no such control
MenuItemRecord* FindMenuItem(int window, int item);
// The toolkit's key sequences for one of our key codes.
QList<QKeySequence> SequencesOf(KeyCode key);
// Every list and progress bar of every window (for the coalesced flush).
std::vector<ControlRecord*> FlushableControls();

// What a file dialog is asked to show.
struct FileDialogRequest {
  std::u16string title;
  std::u16string filter;
  std::string start;  // the start folder, or the proposed path of a Save dialog
};
// Tests stand in for the file dialogs: the stand-in sees every request and answers the chosen
// paths, or nothing to let the dialog open. The program itself sets none.
using FileDialogStandIn =
    std::function<std::optional<std::vector<std::string>>(const FileDialogRequest&)>;
void SetFileDialogStandIn(FileDialogStandIn standIn);
// The filter pair a stood-in Save dialog reports as chosen.
using SaveFilterStandIn = std::function<int()>;
void SetSaveFilterStandIn(SaveFilterStandIn standIn);
// Tests stand in for the text input box: an answer (nullopt inside is a cancel), or nothing to
// let the box open.
using TextInputStandIn = std::function<std::optional<std::optional<std::u16string>>()>;
void SetTextInputStandIn(TextInputStandIn standIn);

// Radio buttons created in a row share a transparent area of the client (a group to screen
// readers); the program still places each button in client coordinates.
QWidget* NewRadioArea(QWidget* client);
bool IsRadioArea(const QWidget* widget);
void PlaceControl(QWidget* widget, QRect clientRect);
QRect ClientGeometry(const QWidget* widget);
// Tells screen readers the roles and groups that plain widgets do not report (accessibility.cpp).
void InstallAccessibility();
// Announces a renamed menu or menu item to a running screen reader.
void AnnounceRenamed(QAction* action);
// The share of a progress bar's fill, in whole percent, as screen readers hear it; and telling
// a running screen reader when that share changes.
int ProgressSharePercent(const QProgressBar* bar);
void AnnounceProgressShare(QProgressBar* bar);

// The program's style: Fusion with focus marks and dark radio indicators of 3:1 contrast
// (style.cpp), and the contrast arithmetic it uses.
QStyle* NewProgramStyle();
// The colour of a focused list's ring: 3:1 against the window around it and its own base.
QColor ListFocusColour(const QPalette& palette);
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
// `wanted`, moved towards `towards` just far enough to stand `least` (3:1 unless told) from
// `background`.
QColor ColourStandingOut(const QColor& wanted, const QColor& background, const QColor& towards,
                         double least = 3.0);

// File list pieces (file_list.cpp).
QWidget* CreateFileList(ControlRecord& record, QWidget* parent, int window, int control);
void FlushControl(ControlRecord& record);
void RequestFlush();
// What the event loop applies before it hands out an event: like FlushPendingUpdates, but the
// lists only when their last application is at least a repaint interval old.
void FlushBeforeCommand();

}  // namespace platform::internal
