// The windowing layer: windows, controls, menus, images, fonts, one event queue, file dialogs and
// the clipboard, all addressed by small integer ids. This is the only door to the GUI toolkit;
// nothing above it sees a toolkit type.
//
// Every call is for the main thread, except the ones marked "any thread": those update a
// thread-safe row model or progress value and let the main thread repaint, coalesced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A colour is 0xBBGGRR (red in the low byte); -1 means the default.
using Colour = int64_t;
constexpr Colour kDefaultColour = -1;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// ---- Start and end -------------------------------------------------------------------------

// Creates the toolkit's application object. Prints "no display: set DISPLAY or use xvfb-run"
// and returns false when there is no display to open windows on. The arguments are left as they
// are: the toolkit is given none of them but the program's name.
bool Initialise(int& argc, char** argv);
bool IsInitialised();
// Ends the process with `code`; threads still running are not joined. The toolkit is shut
// down first, so copied text is handed to the desktop's clipboard manager and outlives us.
[[noreturn]] void EndProcess(int code);

// ---- Events ---------------------------------------------------------------------------------

enum class EventKind { None, Control, Menu, Size, Close, Drop, Key, Custom };

// Keys a window can ask to receive as Key events (see AddKeyShortcut).
// The file list reports Delete as a Key event of its window by itself.
enum KeyCode : int { KeyReturn = 1, KeyEscape = 2, KeyF1 = 3, KeyDelete = 4 };

struct Event {
  EventKind kind = EventKind::None;
  int window = -1;
  int id = -1;  // control id, menu item id, key code or custom event number
  // Drop: the dropped native paths, one per entry (a name may hold any byte but NUL, a line
  // feed included, so they are never joined into one text).
  std::vector<std::string> paths;
};

// Blocks until an event is queued, running the toolkit's loop meanwhile.
Event WaitEvent();
// Returns the next event if one is queued, after letting the toolkit handle pending input.
std::optional<Event> PollEvent();
// Puts an event at the end of the queue. Any thread.
void PostEvent(const Event& event);
// Puts an event back at the front of the queue, so it is the next one WaitEvent returns.
void PushBackEvent(const Event& event);
// SIGTERM and SIGHUP (a logout, "kill") no longer end the process at once: each queues `event`
// for the main loop instead, so the program can end as a quit would. Call after Initialise.
bool PostEventOnTerminationSignals(const Event& event);
// Lets the toolkit handle what is pending (repaints, input) without taking events.
void ProcessPendingWork();

// ---- Images and fonts -----------------------------------------------------------------------

// Decodes 8-bit PNG data and keeps it under `image`. False when the data does not decode or is
// larger than `maxSide` pixels in either direction.
bool LoadImagePng(int image, const unsigned char* data, size_t length, int maxSide = 1024);
bool HasImage(int image);
Size ImageSize(int image);
void SetApplicationIcon(int image);

// Creates a font from a face name and a size in points.
bool CreateFont(int font, const std::u16string& face, int points, bool bold);
// The character height in logical pixels that `points` gives on this screen.
int FontPixelHeight(int points);

// ---- Windows --------------------------------------------------------------------------------

enum WindowFlags : unsigned {
  WindowResizable = 1u << 0,  // sizing border
  WindowMinimiseBox = 1u << 1,
  WindowMaximiseBox = 1u << 2,
  WindowCentredOnScreen = 1u << 3,
  WindowCentredOnOwner = 1u << 4,
  WindowWithMenuBar = 1u << 5,  // the inner size then includes the menu bar
};

struct WindowSpec {
  std::u16string title;
  Rect rect;  // x, y are ignored when centred; width × height is the inner area
  unsigned flags = 0;
  int owner = -1;  // owning window, or -1
};

// Creates the window hidden. False when it cannot be created.
bool OpenWindow(int window, const WindowSpec& spec);
void ShowWindow(int window);
void DestroyWindow(int window);
bool WindowExists(int window);
// A disabled window takes no input at all: no clicks, keys, menu commands or close requests.
void SetWindowEnabled(int window, bool enabled);
bool IsWindowEnabled(int window);
bool IsWindowVisible(int window);
void SetWindowTitle(int window, const std::u16string& title);
std::u16string WindowTitle(int window);
void SetWindowMinimumSize(int window, Size inner);
void SetWindowBackground(int window, Colour colour);
// The inner area (menu bar included) and the client area below the menu bar, logical pixels.
Size WindowInnerSize(int window);
Size WindowClientSize(int window);
void ResizeWindow(int window, Size inner);
// Top-left corner of the inner area on the screen.
Rect WindowScreenRect(int window);
bool IsWindowMaximised(int window);
// The part of the primary screen that windows may cover (panels and docks left out); empty when
// there is no screen.
Rect AvailableScreenArea();

// ---- Controls -------------------------------------------------------------------------------

enum class ControlKind {
  Frame,      // captioned group box
  TextField,  // single-line editable text
  Button,
  RadioButton,  // consecutive radio buttons form one group
  Label,        // plain text, wraps at words, '&' shown literally
  ImageView,
  ProgressBar,
  FileList,  // two-column report list with row images
};

bool CreateControl(int window, int control, ControlKind kind, Rect rect,
                   const std::u16string& text = {});
bool ControlExists(int window, int control);
void MoveControl(int window, int control, Rect rect);
Rect ControlRect(int window, int control);
void SetControlText(int window, int control, const std::u16string& text);
std::u16string ControlText(int window, int control);
void SetControlEnabled(int window, int control, bool enabled);
bool IsControlEnabled(int window, int control);
// Radio buttons. IsControlChecked may be called from any thread.
void SetControlChecked(int window, int control, bool checked);
bool IsControlChecked(int window, int control);
void SetControlFont(int window, int control, int font);
int ControlFont(int window, int control);  // -1: default
void SetControlImage(int window, int control, int image);
void SetControlToolTip(int window, int control, const std::u16string& text);
std::u16string ControlToolTip(int window, int control);
// Background and text colour; kDefaultColour keeps the default.
void SetControlColours(int window, int control, Colour background, Colour text);
void SetLabelAlignment(int window, int control, int textFlags);  // 0 left, 1 centre, 2 right
void SetFocus(int window, int control);

// Progress bar. SetProgressValue and SetProgressFraction: any thread.
void SetProgressRange(int window, int control, int64_t minimum, int64_t maximum);
void SetProgressValue(int window, int control, int64_t value);
// Moves the bar `permille` thousandths of one step beyond `value`, when the bar still stands at
// `value` (a fraction computed for a step the bar has left is dropped). SetProgressValue puts
// the fraction back to 0.
void SetProgressFraction(int window, int control, int64_t value, int permille);
// The text shown inside the bar; the empty text shows none. Main thread.
void SetProgressText(int window, int control, const std::u16string& text);
std::u16string ProgressText(int window, int control);
int64_t ProgressValue(int window, int control);
int64_t ProgressMaximum(int window, int control);
// Where the bar stands in thousandths of a step: value × 1000 + fraction.
int64_t ProgressPosition(int window, int control);

// Labels: the distance between tab stops in logical pixels; 0 keeps the toolkit's default.
void SetLabelTabStop(int window, int control, int pixels);
int LabelTabStop(int window, int control);
// The width in logical pixels of one line of text in `font` (-1: the default font).
int TextPixelWidth(int font, const std::u16string& text);

// ---- The file list ---------------------------------------------------------------------------
// Rows keep their path twice: as display text (column 0) and as the native bytes it came from,
// so a file whose name is not valid UTF-8 is still read.

void ListSetHeader(int window, int control, int column, const std::u16string& text);
std::u16string ListHeader(int window, int control, int column);
void ListSetColumnWidth(int window, int control, int column, int width);
int ListColumnWidth(int window, int control, int column);
void ListAppendRow(int window, int control, const std::string& nativePath, int image);
void ListRemoveRow(int window, int control, int row);
void ListClear(int window, int control);
std::vector<int> ListSelectedRows(int window, int control);
void ListSetSelected(int window, int control, int row, bool selected);
// Any thread:
int ListRowCount(int window, int control);
std::u16string ListCellText(int window, int control, int row, int column);
std::string ListRowNativePath(int window, int control, int row);
void ListSetCellText(int window, int control, int row, int column, const std::u16string& text);
void ListSetRowImage(int window, int control, int row, int image);
int ListRowImage(int window, int control, int row);
// The checksum a row is expected to have (from a checksum list or a pasted value); empty: none.
// It stays with the row until the row goes. Any thread.
void ListSetRowExpected(int window, int control, int row, const std::u16string& checksum);
std::u16string ListRowExpected(int window, int control, int row);
// A tool tip of the whole row; empty: none. Any thread.
void ListSetRowToolTip(int window, int control, int row, const std::u16string& text);
std::u16string ListRowToolTip(int window, int control, int row);
// Gives the list a context menu (right-click, the Menu key) at menu `position` of the window,
// the next free one; fill it with AddMenuItem and AddMenuSeparator. Its items then behave like
// menu-bar items: they arrive as Menu events and are enabled, renamed and simulated the same way.
// Just before it opens, a Custom event `openingEvent` of the window is queued.
bool AddListContextMenu(int window, int control, int position, int openingEvent);
// Test hook: asks the list for its context menu as the Menu key would. False when it has none or
// is disabled.
bool SimulateListContextMenu(int window, int control);
// Main thread: the text a cell shows as drawn now (shortened to its visible width) and the tool
// tip that shows it in full.
std::u16string ListCellShownText(int window, int control, int row, int column);
std::u16string ListCellToolTip(int window, int control, int row, int column);
// Where a row's image is drawn, in the coordinates of GrabControl's picture of the list.
Rect ListRowImageRect(int window, int control, int row);
// Makes `row` the only selected row, gives it the focus mark and scrolls it into view.
void ListSelectOnly(int window, int control, int row);
// Applies what other threads changed in rows and progress bars now (normally done coalesced).
void FlushPendingUpdates();
// How many coalesced repaints the lists have asked for so far (for tests and benchmarks).
int64_t ListRepaintCount();

// ---- Menus ----------------------------------------------------------------------------------

// Menus sit at positions 0, 1, 2 … of the window's menu bar.
bool AddMenu(int window, int position, const std::u16string& title);
void AddMenuItem(int window, int position, int item, const std::u16string& text, int image = -1);
void AddMenuSeparator(int window, int position);
void SetMenuTitle(int window, int position, const std::u16string& title);
std::u16string MenuTitle(int window, int position);
void SetMenuItemText(int window, int item, const std::u16string& text);
std::u16string MenuItemText(int window, int item);
void SetMenuItemEnabled(int window, int item, bool enabled);
bool IsMenuItemEnabled(int window, int item);
void SetMenuItemChecked(int window, int item, bool checked);
bool IsMenuItemChecked(int window, int item);
// Makes the items checkable, one choice among them: each shows an empty mark until it is
// checked, and checking one through SetMenuItemChecked is what moves the mark.
void MakeMenuItemsOneChoice(int window, const std::vector<int>& items);
bool IsMenuItemCheckable(int window, int item);
int MenuItemImage(int window, int item);               // -1: none
std::vector<int> MenuItems(int window, int position);  // ids in order; separators as -1

// A key pressed in `window` arrives as a Menu event with `menuItem` (while that item is
// enabled, or when the window has no such item).
void AddMenuShortcut(int window, KeyCode key, int menuItem);
// A key pressed in `window` arrives as a Key event with the key code, whatever has the focus.
void AddKeyShortcut(int window, KeyCode key);

// ---- File dialogs and clipboard --------------------------------------------------------------

// `filter` is "description|pattern|description|pattern…"; the first pair is preselected.
// Returns the chosen native paths; empty when cancelled.
std::vector<std::string> ShowOpenFilesDialog(int owner, const std::u16string& title,
                                             const std::u16string& filter,
                                             const std::string& startFolder);
// Returns the chosen native path; empty when cancelled. Asks nothing before an existing file.
// `chosenFilter`, when given, receives the index of the filter pair the user left selected.
std::string ShowSaveFileDialog(int owner, const std::u16string& title, const std::u16string& filter,
                               const std::string& proposedPath, int* chosenFilter = nullptr);
// Test hook: the filter pair that the next scripted Save answer reports as selected (default 0).
void ScriptSaveFilterChoice(int filterIndex);
// Test hook: the next file dialogs answer these, in order, without showing anything.
void ScriptFileDialogAnswers(const std::vector<std::vector<std::string>>& answers);
// Test hook: the next Open dialog is really shown, gets `name` typed into its name field and is
// confirmed as with Return; if it stays open then, it is cancelled.
void TypeIntoNextOpenDialog(const std::string& name);
struct FileDialogRecord {
  std::u16string title;
  std::u16string filter;
  std::string start;
};
// What the last file dialog was asked to show (for tests).
FileDialogRecord LastFileDialog();

// A small modal box asking for one line of text, with OK and Cancel. Nothing when cancelled.
std::optional<std::u16string> ShowTextInputDialog(int owner, const std::u16string& title,
                                                  const std::u16string& prompt,
                                                  const std::u16string& okText,
                                                  const std::u16string& cancelText);
// Test hook: the next text input boxes answer these, in order, without showing anything; an
// answer of nullopt is a cancel.
void ScriptTextInputAnswers(const std::vector<std::optional<std::u16string>>& answers);

// Opens the folder in the desktop's file manager. False when nothing could be started.
bool OpenFolderInFileManager(const std::string& nativeFolder);
// Test hook: folders are recorded here instead of being opened.
void RecordOpenedFoldersForTests(std::vector<std::string>* record);

bool SetClipboardText(const std::u16string& text);
std::u16string ClipboardText();

// The system's button-face colour.
Colour ButtonFaceColour();
// Black or white, whichever reads better on `background`.
Colour ContrastingTextColour(Colour background);
// Gives the whole program a dark set of colours, as a dark desktop theme would (false: the
// colours it had before). Initialise applies it by itself when SUMVANE_PALETTE=dark.
void UseDarkPalette(bool dark = true);

// ---- Timers ----------------------------------------------------------------------------------

// Posts a Custom event `eventId` of `window` every `intervalMs` milliseconds until stopped.
void StartRepeatingEvent(int window, int eventId, int intervalMs);
void StopRepeatingEvent(int window, int eventId);

// ---- The toolkit's own texts -----------------------------------------------------------------

// Makes the toolkit's own texts (those of the file dialogs) follow the language `languageKey`
// ("de_DE"). False when the toolkit has no translation for it; its texts are English then.
bool LoadToolkitTranslations(const std::u16string& languageKey);
// The toolkit's text for `source` in `context`, as its dialogs would show it now (for tests).
std::u16string ToolkitText(const char* context, const char* source);

// ---- Test hooks ------------------------------------------------------------------------------

// Delivers a click on a control as the user would make it (through the toolkit).
void SimulateClick(int window, int control);
// Delivers a key press to the window's focused widget through the toolkit.
void SimulateKey(int window, KeyCode key);
// Drops a "text/uri-list" (as a file manager sends it) onto a control: a file list takes it
// directly, any other control as the toolkit would route it.
void SimulateDrop(int window, int control, const std::string& uriList);
// Asks the window to close as its close box would.
void SimulateClose(int window);
// Activates a menu item as a click on it would.
void SimulateMenu(int window, int item);
// The pixels of a control as drawn now, row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Colour> colours;
  Colour At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
};
Pixels GrabControl(int window, int control);
// What a button, frame, menu title or menu item shows, shortcut marks resolved.
std::u16string ShownControlText(int window, int control);
std::u16string ShownMenuTitle(int window, int position);
std::u16string ShownMenuItemText(int window, int item);
// Makes a plain image of that size under `image` (for tests of image-dependent layout).
void CreateBlankImage(int image, Size size);
// Empties the event queue (between tests).
void DiscardQueuedEvents();

}  // namespace platform
