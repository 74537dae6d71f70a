/*
 * Builds and lays out the main window from constant tables. One table lists the controls, with
 * coordinates that are either fixed or offset from the client width or height; others hold menu
 * entries, list headers and accessible names. OpenMainWindow fits the stored size, opens the
 * window, builds the menus, creates each control from its spec, and then adds the texts, the
 * list's context menu, F1 and the restored option choices. LayoutControls reuses the same specs
 * through ControlLayoutRect on every resize. RelabelMainWindow walks the same tables again, so a
 * language switch reaches every text.
 */
#include "main/main_window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "checksum/file_checksum.h"
#include "image/geometry.h"
#include "language/string_table.h"
#include "list/rows.h"
#include "options/algorithm_options.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "state/product_info.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/window.h"

namespace {

using platform::ControlKind;

// A coordinate of the layout: a constant, or an offset from the client width or height.
struct Coord {
  enum Base : char { Fixed, FromWidth, FromHeight } base;
  int offset;
  // Fixed uses neither size. For example, W(-145) at a width of 840 gives 695, and H(-167) at a
  // height of 600 gives 433.
  int At(int width, int height) const {
    return offset + (base == FromWidth ? width : base == FromHeight ? height : 0);
  }
};
constexpr Coord Px(int value) {
  return {Coord::Fixed, value};
}
constexpr Coord W(int offset) {
  return {Coord::FromWidth, offset};
}
constexpr Coord H(int offset) {
  return {Coord::FromHeight, offset};
}

// One row of the control table, read both at creation and at each relayout. Controls with
// enabledAtStart false are disabled right after they are created.
struct ControlSpec {
  ControlId id;
  ControlKind kind;
  Coord x, y, width, height;
  const char16_t* text;  // a language key, or a fixed caption
  bool textIsKey;
  int font;  // -1: the default font
  bool enabledAtStart;
};

// clang-format off
// The controls in creation order. Creation order matters: radio buttons created in a row form
// one group, and BitsLabel separates the algorithm group from the digest-size group.
constexpr ControlSpec kControls[] = {
    {SourceFrame, ControlKind::Frame, Px(5), Px(5), W(-10), H(-167), u"tMainSOURCE", true, -1, true},
    {SourceField, ControlKind::TextField, Px(10), Px(23), W(-145), Px(27), u"", false, FontNormal, true},
    {BrowseButton, ControlKind::Button, W(-130), Px(23), Px(120), Px(27), u"tGenBROWSE", true, FontNormal, true},
    {FileList, ControlKind::FileList, Px(10), Px(63), W(-20), H(-265), u"", false, FontList, true},
    {ClipboardButton, ControlKind::Button, Px(10), H(-195), Px(120), Px(27), u"tMainCLIPBOARD", true, FontNormal, false},
    {SaveButton, ControlKind::Button, Px(135), H(-195), Px(120), Px(27), u"tMainSAVE", true, FontNormal, false},
    {DeleteButton, ControlKind::Button, W(-255), H(-195), Px(120), Px(27), u"tMainDELETE", true, FontNormal, false},
    {DeleteAllButton, ControlKind::Button, W(-130), H(-195), Px(120), Px(27), u"tMainDELETEALL", true, FontNormal, false},
    {SettingsFrame, ControlKind::Frame, Px(5), H(-150), W(-10), Px(80), u"tMainSETTINGS", true, -1, true},
    {AlgorithmLabel, ControlKind::Label, Px(10), H(-130), Px(100), Px(22), u"tMainALGORITHM", true, FontNormal, true},
    {Crc32Option, ControlKind::RadioButton, Px(130), H(-132), Px(70), Px(22), u"CRC32", false, FontNormal, true},
    {Md5Option, ControlKind::RadioButton, Px(220), H(-132), Px(70), Px(22), u"MD5", false, FontNormal, true},
    {Sha1Option, ControlKind::RadioButton, Px(310), H(-132), Px(70), Px(22), u"SHA1", false, FontNormal, true},
    {Sha2Option, ControlKind::RadioButton, Px(400), H(-132), Px(70), Px(22), u"SHA2", false, FontNormal, true},
    {Sha3Option, ControlKind::RadioButton, Px(490), H(-132), Px(70), Px(22), u"SHA3", false, FontNormal, true},
    {BitsLabel, ControlKind::Label, Px(10), H(-100), Px(100), Px(22), u"tMainBITS", true, FontNormal, true},
    {Bits224Option, ControlKind::RadioButton, Px(130), H(-102), Px(70), Px(22), u"224", false, FontNormal, true},
    {Bits256Option, ControlKind::RadioButton, Px(220), H(-102), Px(70), Px(22), u"256", false, FontNormal, true},
    {Bits384Option, ControlKind::RadioButton, Px(310), H(-102), Px(70), Px(22), u"384", false, FontNormal, true},
    {Bits512Option, ControlKind::RadioButton, Px(400), H(-102), Px(70), Px(22), u"512", false, FontNormal, true},
    {JobProgress, ControlKind::ProgressBar, Px(5), H(-55), W(-145), Px(27), u"", false, -1, true},
    {CalculateButton, ControlKind::Button, W(-135), H(-60), Px(130), Px(35), u"tMainCALCULATE", true, FontCalculate, false},
};
// clang-format on

const ControlSpec* SpecOf(int control) {
  // This is a linear search over the table. An id that is not in the table gives nullptr.
  for (const ControlSpec& spec : kControls) {
    if (spec.id == control)
      return &spec;
  }
  return nullptr;
}

// One entry of a menu: an item with its text key and image, or a separator (item -1).
struct MenuEntry {
  // Either a top-level menu index (kFileMenu to kHelpMenu) or kListMenuPosition; AddEntries keeps
  // only the entries whose position matches.
  int position;
  int item;
  const char16_t* key;
  int image;
};

// The index of each title is its menu position. BuildMainMenu's loop over positions 0 to 2 depends
// on this order.
constexpr const char16_t* kMenuTitles[] = {u"tMenuFILE", u"tMenuLANGUAGES", u"tMenuHELP"};
constexpr int kFileMenu = 0;
constexpr int kLanguagesMenu = 1;
constexpr int kHelpMenu = 2;

// The file list's context menu.
constexpr MenuEntry kListMenuEntries[] = {
    {kListMenuPosition, MenuVerifyList, u"tMenuVERIFYLIST", -1},
    {kListMenuPosition, MenuCompare, u"tMenuCOMPARE", -1},
    {kListMenuPosition, -1, nullptr, -1},
    {kListMenuPosition, MenuCopyChecksum, u"tMenuCOPYCHECKSUM", -1},
    {kListMenuPosition, MenuCopyPath, u"tMenuCOPYPATH", -1},
    {kListMenuPosition, MenuOpenFolder, u"tMenuOPENFOLDER", -1},
    {kListMenuPosition, -1, nullptr, -1},
    {kListMenuPosition, MenuRemove, u"tMainDELETE", -1},
    {kListMenuPosition, -1, nullptr, -1},
    {kListMenuPosition, MenuNextProblem, u"tMenuNEXTPROBLEM", -1},
    {kListMenuPosition, MenuDetails, u"tMenuDETAILS", -1},
};

// Only the File and Help menus have fixed entries. The Languages menu is filled from the language
// catalogue instead.
constexpr MenuEntry kFixedMenuEntries[] = {
    {kFileMenu, MenuOpen, u"tMenuOPEN", ImageMenuOpen},
    {kFileMenu, -1, nullptr, -1},
    {kFileMenu, MenuQuit, u"tMenuQUIT", ImageMenuQuit},
    {kHelpMenu, MenuHelp, u"tMenuOPENHELP", ImageMenuHelp},
    {kHelpMenu, -1, nullptr, -1},
    {kHelpMenu, MenuAbout, u"tMenuABOUT", ImageMenuAbout},
    {kHelpMenu, -1, nullptr, -1},
    {kHelpMenu, MenuWeb, u"tMenuOPENWEB", ImageWeb},
};

// What an empty list says can be done with it, in the current language.
void SetEmptyListHint() {
  // The two hint texts are joined with a newline, so they show as two lines.
  platform::ListSetEmptyHint(
      MainWindow, FileList,
      LookupText(u"tInfoEMPTYHINT") + u"\n" + LookupText(u"tInfoEMPTYHINTVERIFY"));
}

// The texts of the window that its control table does not carry.
constexpr char16_t kSourceToolTipKey[] = u"tMainSOURCETIP";
// Column 0 gets the file name header and column 1 the hash header, in index order.
constexpr const char16_t* kListHeaderKeys[] = {u"tMainFILENAME", u"tMainHASH"};

// Names for screen readers of the controls that show no caption of their own.
struct AccessibleName {
  ControlId control;
  const char16_t* key;
};
constexpr AccessibleName kAccessibleNames[] = {
    {SourceField, u"tAccSOURCEFIELD"},
    {FileList, u"tAccFILELIST"},
    {JobProgress, u"tAccPROGRESS"},
};

// The labels that name a group of options (a control of the group, its label).
constexpr std::pair<ControlId, ControlId> kGroupLabels[] = {
    {Crc32Option, AlgorithmLabel},
    {Bits224Option, BitsLabel},
};

// This is called again after a language switch, because the names come from the string table.
void NameControlsForScreenReaders() {
  for (const AccessibleName& name : kAccessibleNames)
    platform::SetControlAccessibleName(MainWindow, name.control, LookupText(name.key));
}

// Calculate turns into Cancel while a job runs.
const char16_t* CaptionKeyOf(const ControlSpec& spec) {
  // RelabelMainWindow uses this, so a language switch during a job keeps the button reading
  // Cancel.
  if (spec.id == CalculateButton && AppState.JobRunning == 1)
    return u"tMainCANCEL";
  return spec.text;
}

template <size_t N>
void AddEntries(const MenuEntry (&entries)[N], int position) {
  // Entries are added in table order, so the order of the table is the order of the menu.
  for (const MenuEntry& entry : entries) {
    if (entry.position != position)
      continue;
    // A negative item marks a separator, which has no key and no image.
    if (entry.item < 0) {
      platform::AddMenuSeparator(MainWindow, position);
    } else {
      platform::AddMenuItem(MainWindow, position, entry.item, LookupText(entry.key), entry.image);
    }
  }
}

void AddFixedEntries(int position) {
  AddEntries(kFixedMenuEntries, position);
}

void BuildListMenu() {
  // Entries are added only if the context menu was created. The menu posts EventListMenuOpening,
  // which the event loop uses to enable its items.
  if (platform::AddListContextMenu(MainWindow, FileList, kListMenuPosition, EventListMenuOpening))
    AddEntries(kListMenuEntries, kListMenuPosition);
}

}  // namespace

platform::Rect ControlLayoutRect(int control, int width, int height) {
  const ControlSpec* spec = SpecOf(control);
  // A control that is not in the table gets a default Rect.
  if (spec == nullptr)
    return {};
  return {spec->x.At(width, height), spec->y.At(width, height), spec->width.At(width, height),
          spec->height.At(width, height)};
}

void BuildMainMenu() {
  for (int position = 0; position < 3; ++position) {
    // If a menu cannot be added, building stops there and the later menus are left out.
    if (!platform::AddMenu(MainWindow, position, LookupText(kMenuTitles[position])))
      return;
    if (position != kLanguagesMenu) {
      AddFixedEntries(position);
      continue;
    }
    // Language items get consecutive ids from MenuLanguageFirst, in the order the catalogue is
    // walked.
    int item = MenuLanguageFirst;
    std::vector<int> languageItems;
    for (const LanguageInfo* language : WalkLanguages(AppState.LanguageCatalogue)) {
      platform::AddMenuItem(MainWindow, kLanguagesMenu, item, language->Name);
      languageItems.push_back(item);
      // If no language matches, CurrentLanguageItem keeps its earlier value and no item is
      // checked.
      if (language->Key == AppState.Language) {
        platform::SetMenuItemChecked(MainWindow, item, true);
        AppState.CurrentLanguageItem = item;
      }
      ++item;
    }
    // Every language shows its (empty) mark from the start, not only the ones checked so far.
    platform::MakeMenuItemsOneChoice(MainWindow, languageItems);
  }
}

void RestoreSelections() {
  // A stored index outside the range leaves that radio group with nothing checked.
  if (AppState.Bits >= 0 && AppState.Bits < kBitsCount) {
    platform::SetControlChecked(MainWindow, kBitsOptions[AppState.Bits], true);
  }
  if (AppState.Algorithm >= 0 && AppState.Algorithm < kAlgorithmCount) {
    platform::SetControlChecked(MainWindow, kAlgorithmOptions[AppState.Algorithm], true);
  }
  // The digest-size options are enabled or disabled to suit the stored algorithm.
  EnableBitsOptionsFor(AppState.Algorithm);
}

platform::Size FitWindowSize(int64_t width, int64_t height, platform::Rect available) {
  // The int64_t inputs let any stored value be clamped without overflowing first. With a minimum
  // of 840: stored 5000 with room 1920 gives 1920; stored 100 gives 840; and room 700 gives 840,
  // because the upper bound never drops below the minimum.
  const auto fit = [](int64_t stored, int minimum, int room) {
    return static_cast<int>(std::clamp<int64_t>(stored, minimum, std::max(minimum, room)));
  };
  return {fit(width, kMainWindowMinimum.width, available.width),
          fit(height, kMainWindowMinimum.height, available.height)};
}

bool OpenMainWindow() {
  // The stored size is whatever the file said: fit it before anything computes with it, and keep
  // the fitted size, so that a bad value is not written back at exit.
  const platform::Size size =
      FitWindowSize(AppState.WindowWidth, AppState.WindowHeight, platform::AvailableScreenArea());
  // The fitted size is kept, so a bad stored value is not written back at exit.
  AppState.WindowWidth = size.width;
  AppState.WindowHeight = size.height;
  const int width = size.width;
  const int height = size.height;
  const std::u16string title =
      std::u16string(kProductName) + u" v" + kProductVersion + u" (x64) - " + kCompanyName;
  platform::WindowSpec window{title,
                              {0, 0, width, height},
                              platform::WindowResizable | platform::WindowMinimiseBox |
                                  platform::WindowCentredOnScreen | platform::WindowWithMenuBar,
                              -1};
  if (!platform::OpenWindow(MainWindow, window))
    return false;
  platform::SetWindowMinimumSize(MainWindow, kMainWindowMinimum);
  BuildMainMenu();

  for (const ControlSpec& spec : kControls) {
    // A fixed caption such as "CRC32" is used as it stands, in every language.
    const std::u16string text = spec.textIsKey ? LookupText(spec.text) : std::u16string(spec.text);
    platform::CreateControl(MainWindow, spec.id, spec.kind,
                            ControlLayoutRect(spec.id, width, height),
                            spec.kind == ControlKind::FileList ? u"" : text);
    if (spec.font >= 0)
      platform::SetControlFont(MainWindow, spec.id, spec.font);
    if (!spec.enabledAtStart)
      platform::SetControlEnabled(MainWindow, spec.id, false);
  }
  platform::SetControlToolTip(MainWindow, SourceField, LookupText(kSourceToolTipKey));
  for (int column = 0; column < static_cast<int>(std::size(kListHeaderKeys)); ++column)
    platform::ListSetHeader(MainWindow, FileList, column, LookupText(kListHeaderKeys[column]));
  // These are only the first widths. At a width of 840 they are 600 and 410. The first
  // LayoutControls call resets both columns to half the list width, 410 each at 840.
  platform::ListSetColumnWidth(MainWindow, FileList, 0, width - 240);
  platform::ListSetColumnWidth(MainWindow, FileList, 1, (width - 20) / 2);

  SetEmptyListHint();
  // Each option group is tied to its label control, so the group is named by that label's text.
  for (const auto& [group, label] : kGroupLabels)
    platform::SetControlLabel(MainWindow, group, label);
  NameControlsForScreenReaders();

  ShowRowsInFileList();
  BuildListMenu();
  // F1 is bound to the Help item's id.
  platform::AddMenuShortcut(MainWindow, platform::KeyF1, MenuHelp);
  // Selections are restored last, after every option control exists.
  RestoreSelections();
  return true;
}

void LayoutControls(int width, int height) {
  // Every control is moved, including those whose coordinates are all fixed, since the table does
  // not say which ones depend on the size.
  for (const ControlSpec& spec : kControls) {
    platform::MoveControl(MainWindow, spec.id, ControlLayoutRect(spec.id, width, height));
  }
  // Both columns get half the list's width. At a client width of 840, the list is 820 wide, so
  // each column is 410.
  const int half = ControlLayoutRect(FileList, width, height).width / 2;
  platform::ListSetColumnWidth(MainWindow, FileList, 0, half);
  platform::ListSetColumnWidth(MainWindow, FileList, 1, half);
}

void RelabelMainWindow() {
  // The same tables that built the window, so a text added there follows a language switch.
  for (int position = 0; position < static_cast<int>(std::size(kMenuTitles)); ++position)
    platform::SetMenuTitle(MainWindow, position, LookupText(kMenuTitles[position]));
  // Separators have no text to set.
  for (const MenuEntry& entry : kFixedMenuEntries) {
    if (entry.item >= 0)
      platform::SetMenuItemText(MainWindow, entry.item, LookupText(entry.key));
  }
  for (const MenuEntry& entry : kListMenuEntries) {
    if (entry.item >= 0)
      platform::SetMenuItemText(MainWindow, entry.item, LookupText(entry.key));
  }
  // Captions that are not keys, such as the algorithm and bit names, are left alone. The Calculate
  // button gets its caption through CaptionKeyOf.
  for (const ControlSpec& spec : kControls) {
    if (spec.textIsKey)
      platform::SetControlText(MainWindow, spec.id, LookupText(CaptionKeyOf(spec)));
  }
  platform::SetControlToolTip(MainWindow, SourceField, LookupText(kSourceToolTipKey));
  for (int column = 0; column < static_cast<int>(std::size(kListHeaderKeys)); ++column)
    platform::ListSetHeader(MainWindow, FileList, column, LookupText(kListHeaderKeys[column]));
  SetEmptyListHint();
  NameControlsForScreenReaders();
}
