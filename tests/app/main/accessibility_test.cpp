// What a screen reader learns of the windows, read through the toolkit's accessibility
// interfaces as one would walk them, in the shipped languages: every element a user can reach
// has a role and a name in the current language, options are radio buttons in labelled groups,
// a row's state is spoken, and focus lands where keyboard users expect it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/about.h"
#include "dialogs/message_dialog.h"
#include "job/job.h"
#include "language/loading.h"
#include "language/string_table.h"
#include "list/rows.h"
#include "main/event_loop.h"
#include "main/language_switching.h"
#include "os/text.h"
#include "testing/accessibility_readback.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/toolkit.h"

namespace {

// Starts with the shipped language pack in `language`, as start-up does.
void StartIn(const std::u16string& language) {
  AppState.DataFolder = std::filesystem::path(BuiltPackPath()).parent_path().string() + "/";
  AppState.StringTable.clear();
  AppState.Language = language;
  BuildLanguageCatalogue();
  ChooseCurrentLanguage();
  LoadLanguageStrings(LanguagePackPath(), AppState.Language);
  platform::LoadToolkitTranslations(AppState.Language);
  UpdatePresetTexts();
  OpenFreshMainWindow();
  ShowMainWindowAndSettle();
}

std::string Describe(const platform::AccessibleNode& node) {
  std::string text(static_cast<size_t>(node.depth) * 2, ' ');
  for (const std::u16string* part : {&node.role, &node.name}) {
    for (const char16_t unit : *part)
      text += unit < 0x80 ? static_cast<char>(unit) : '?';
    text += " | ";
  }
  return text;
}

// Every element a user can reach has a role and a name; returns the tree for further checks.
std::vector<platform::AccessibleNode> CheckEveryElementNamed(int window) {
  const std::vector<platform::AccessibleNode> tree = platform::AccessibleTree(window);
  EXPECT_FALSE(tree.empty());
  for (const platform::AccessibleNode& node : tree) {
    if (!node.interactive)
      continue;
    EXPECT_FALSE(node.role.empty()) << Describe(node);
    EXPECT_FALSE(node.name.empty()) << Describe(node);
  }
  return tree;
}

bool HasNode(const std::vector<platform::AccessibleNode>& tree, const std::u16string& role,
             const std::u16string& name) {
  return std::any_of(tree.begin(), tree.end(),
                     [&](const auto& node) { return node.role == role && node.name == name; });
}

struct LanguageCase {
  const char* name;
  const char16_t* key;
  const char16_t* fileMenu;  // as the language pack writes it, to prove the language is real
};

const LanguageCase kLanguages[] = {
    {"English", u"en_GB", u"File"},
    {"German", u"de_DE", u"Datei"},
};

class AccessibilityTest : public MainWindowTest, public testing::WithParamInterface<LanguageCase> {
 protected:
  void TearDown() override {
    SetMessageDialogOpenHook(nullptr);
    MainWindowTest::TearDown();
  }
};

TEST_P(AccessibilityTest, MainWindowNamesEveryControlAndGroupsTheOptions) {
  StartIn(GetParam().key);
  ASSERT_EQ(LookupText(u"tMenuFILE"), GetParam().fileMenu);
  const auto tree = CheckEveryElementNamed(MainWindow);
  for (const auto* key : {u"tAccSOURCEFIELD", u"tAccFILELIST", u"tAccPROGRESS"})
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(),
                            [&](const auto& node) { return node.name == LookupText(key); }))
        << "no element named by " << std::string(key, key + 15);
  for (const int option : kAlgorithmOptions)
    EXPECT_TRUE(HasNode(tree, u"RadioButton", platform::ControlText(MainWindow, option)));
  for (const int option : kBitsOptions)
    EXPECT_TRUE(HasNode(tree, u"RadioButton", platform::ControlText(MainWindow, option)));
  EXPECT_FALSE(std::any_of(tree.begin(), tree.end(),
                           [](const auto& node) { return node.role == u"CheckBox"; }));
  // Each group carries its label's text as its name and points at the label.
  EXPECT_TRUE(HasNode(tree, u"Grouping", LookupText(u"tMainALGORITHM")));
  EXPECT_TRUE(HasNode(tree, u"Grouping", LookupText(u"tMainBITS")));
  EXPECT_EQ(platform::AccessibleLabelsOf(MainWindow, Sha2Option, true),
            std::vector<std::u16string>{LookupText(u"tMainALGORITHM")});
  EXPECT_EQ(platform::AccessibleLabelsOf(MainWindow, Bits512Option, true),
            std::vector<std::u16string>{LookupText(u"tMainBITS")});
  EXPECT_EQ(platform::DefaultLocaleName(), GetParam().key);
}

TEST_P(AccessibilityTest, MessageWindowIsAnAlertWithANamedIconAndNoEmptyLabel) {
  StartIn(GetParam().key);
  std::vector<platform::AccessibleNode> tree;
  SetMessageDialogOpenHook([&] {
    tree = CheckEveryElementNamed(MessageWindow);
    platform::SimulateKey(MessageWindow, platform::KeyEscape);
  });
  ShowMessageDialog(AppState.QuestionPreset, LookupText(u"tReqDELETEALL"));
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree.front().role, u"AlertMessage");
  EXPECT_EQ(tree.front().name, LookupText(u"tGenMESSAGE"));
  EXPECT_EQ(tree.front().description, ExpandLineBreaks(LookupText(u"tReqDELETEALL")));
  EXPECT_TRUE(HasNode(tree, u"Graphic", LookupText(u"tAccQUESTION")));
  for (const auto& node : tree) {
    EXPECT_FALSE(node.role == u"StaticText" && node.name.empty()) << Describe(node);
    EXPECT_FALSE(node.role == u"Graphic" && node.name.empty()) << Describe(node);
  }
}

TEST_P(AccessibilityTest, AboutWindowNamesEveryControl) {
  StartIn(GetParam().key);
  ShowAboutWindow();
  const auto tree = CheckEveryElementNamed(AboutWindow);
  EXPECT_EQ(tree.front().role, u"Dialog");
  EXPECT_TRUE(HasNode(tree, u"Button", LookupText(u"tGenOK")));
  DispatchEvent({platform::EventKind::Control, AboutWindow, AboutOkButton, {}});
}

// The toolkit's Save dialog, in the toolkit's translation of the language: its file-type box is
// labelled by "Files of type:" (on Linux a combo box's name is its value; screen readers say the
// label from the relation), everything a user reaches is named, and no role is one screen
// readers do not know.
TEST_P(AccessibilityTest, SaveDialogLabelsItsFileTypeBoxAndNamesEveryPart) {
  StartIn(GetParam().key);
  std::vector<platform::AccessibleNode> tree;
  platform::WalkNextFileDialog(&tree);
  const TempFolder folder;
  platform::ShowSaveFileDialog(MainWindow, LookupText(u"tReqSAVEDATA"), u"SHA-256|*.sha256|*|*",
                               folder / "sums.sha256", nullptr);
  ASSERT_FALSE(tree.empty());
  const std::u16string label = platform::ToolkitText("QFileDialog", "Files of type:");
  EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const auto& node) {
    return node.role == u"ComboBox" && node.labelledBy == std::vector<std::u16string>{label};
  })) << std::string(label.begin(), label.end());
  for (const auto& node : tree) {
    EXPECT_NE(node.role, u"NoRole") << Describe(node);
    EXPECT_NE(node.role, u"Grip") << Describe(node);
    if (node.interactive) {
      EXPECT_FALSE(node.name.empty()) << Describe(node);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, testing::ValuesIn(kLanguages), CaseName());

// ---- A row's state in words ----

struct RowCase {
  const char* name;
  const char16_t* computed;  // nullptr: leave the row queued; u"": failed
  const char16_t* expected;  // nullptr: nothing expected
  bool busy;
  const char16_t* stateKey;
  bool mentionsExpected;
};

constexpr char16_t kCrcA[] = u"0a1b2c3d";
constexpr char16_t kCrcB[] = u"ffff0000";
constexpr char16_t kSha256[] = u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

const RowCase kRows[] = {
    {"Queued", nullptr, nullptr, false, u"tAccQUEUED", false},
    {"Busy", nullptr, nullptr, true, u"tAccBUSY", false},
    {"Done", kCrcA, nullptr, false, u"tAccDONE", false},
    {"Failed", u"", nullptr, false, u"tAccFAILED", false},
    {"Verified", kCrcA, kCrcA, false, u"tAccVERIFIED", false},
    {"Differs", kCrcA, kCrcB, false, u"tAccDIFFERS", true},
    {"NotChecked", kCrcA, kSha256, false, u"tAccNOTCHECKED", true},
};

class RowStateTextTest : public MainWindowTest, public testing::WithParamInterface<RowCase> {};

// The row's first cell (the one that takes the focus) is named by the path and describes the
// state first, the values after it, once; the checksum cell reads the checksum (or, without one,
// the state) and repeats nothing.
TEST_P(RowStateTextTest, RowSaysItsStateFirstAndOnce) {
  StartIn(u"de_DE");
  const RowCase& row = GetParam();
  BeginAddingRows(1);
  AddRow("/tmp/a11y/file.bin");
  EndAddingRows();
  if (row.expected != nullptr)
    SetExpectedChecksumText(0, row.expected);
  if (row.busy)
    SetRowBusy(0);
  if (row.computed != nullptr)
    SetComputedChecksumText(0, row.computed);
  platform::FlushPendingUpdates();
  const std::u16string description =
      platform::ListCellAccessibleDescription(MainWindow, FileList, 0, 0);
  const std::u16string state = LookupText(row.stateKey);
  EXPECT_EQ(description.rfind(state, 0), 0u);
  EXPECT_EQ(description.find(state, 1), std::u16string::npos);  // said once
  if (row.mentionsExpected) {
    const size_t at = description.find(row.expected);
    EXPECT_NE(at, std::u16string::npos);
    EXPECT_EQ(description.find(row.expected, at + 1), std::u16string::npos);
  }
  EXPECT_EQ(platform::ListCellAccessibleName(MainWindow, FileList, 0, 0), u"/tmp/a11y/file.bin");
  EXPECT_EQ(platform::ListCellAccessibleDescription(MainWindow, FileList, 0, 1), u"");
  const std::u16string checksumName = platform::ListCellAccessibleName(MainWindow, FileList, 0, 1);
  if (row.computed != nullptr && row.computed[0] != u'\0')
    EXPECT_EQ(checksumName, row.computed);
  else
    EXPECT_EQ(checksumName.rfind(state, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(States, RowStateTextTest, testing::ValuesIn(kRows), CaseName());

// ---- Language switch, focus ----

class AccessibilityBehaviourTest : public MainWindowTest {
 protected:
  void TearDown() override {
    SetMessageDialogOpenHook(nullptr);
    MainWindowTest::TearDown();
  }
};

TEST_F(AccessibilityBehaviourTest, LanguageSwitchRenamesWhatScreenReadersSeeAndSetsTheLocale) {
  StartIn(u"en_GB");
  int german = -1;
  for (const int item : platform::MenuItems(MainWindow, 1)) {
    if (platform::MenuItemText(MainWindow, item) == u"Deutsch")
      german = item;
  }
  ASSERT_GE(german, 0);
  SwitchLanguage(german);
  const auto tree = CheckEveryElementNamed(MainWindow);
  for (const char16_t* name : {u"Datei", u"Ordner oder Datei", u"Dateien", u"Fortschritt"}) {
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const auto& node) {
      return node.name == name;
    })) << std::string(name, name + 4);
  }
  EXPECT_EQ(platform::DefaultLocaleName(), u"de_DE");
}

struct ReturnCase {
  const char* name;
  int64_t yesFirst;
};
const ReturnCase kReturnCases[] = {{"NoThenYes", 0}, {"YesThenNo", 1}};

class ReturnFocusTest : public AccessibilityBehaviourTest,
                        public testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnFocusTest, ReturnAnswersAsTheFocusedButtonAndItsMarkShows) {
  StartIn(u"en_GB");
  AppState.DialogYesFirst = GetParam().yesFirst;
  int focused = -1;
  bool marks = false;
  SetMessageDialogOpenHook([&] {
    focused = platform::FocusedControl(MessageWindow);
    marks = platform::ShowsFocusMarks(MessageWindow);
    platform::SimulateKey(MessageWindow, platform::KeyReturn);
  });
  const int byReturn = ShowMessageDialog(AppState.QuestionPreset, u"?");
  ASSERT_TRUE(focused == DialogRightButton || focused == DialogSecondButton) << focused;
  EXPECT_TRUE(marks);
  SetMessageDialogOpenHook([&] { platform::SimulateClick(MessageWindow, focused); });
  EXPECT_EQ(ShowMessageDialog(AppState.QuestionPreset, u"?"), byReturn);
}

INSTANTIATE_TEST_SUITE_P(ButtonOrders, ReturnFocusTest, testing::ValuesIn(kReturnCases),
                         CaseName());

struct RadioEntryCase {
  const char* name;
  bool backwards;
};
const RadioEntryCase kRadioEntries[] = {{"Forwards", false}, {"Backwards", true}};

class RadioEntryTest : public AccessibilityBehaviourTest,
                       public testing::WithParamInterface<RadioEntryCase> {};

// Tab and Shift+Tab enter each group of options on its checked button, the one the program set
// from the saved options, never on an unchecked one a screen reader calls "not selected".
TEST_P(RadioEntryTest, TabEntersEachOptionGroupOnItsCheckedButton) {
  StartIn(u"en_GB");
  platform::SetControlChecked(MainWindow, Sha2Option, true);
  platform::SetControlChecked(MainWindow, Bits384Option, true);
  for (const int option : kBitsOptions)
    platform::SetControlEnabled(MainWindow, option, true);
  platform::SetControlEnabled(MainWindow, CalculateButton, true);
  platform::SetFocus(MainWindow, GetParam().backwards ? CalculateButton : SourceField);
  std::vector<int> entered;
  int previous = platform::FocusedControl(MainWindow);
  for (int step = 0; step < 40 && entered.size() < 2; ++step) {
    platform::SimulateTab(MainWindow, GetParam().backwards);
    const int now = platform::FocusedControl(MainWindow);
    const bool inAlgorithms = std::find(std::begin(kAlgorithmOptions), std::end(kAlgorithmOptions),
                                        now) != std::end(kAlgorithmOptions);
    const bool inBits =
        std::find(std::begin(kBitsOptions), std::end(kBitsOptions), now) != std::end(kBitsOptions);
    if ((inAlgorithms || inBits) && now != previous)
      entered.push_back(now);
    previous = now;
  }
  std::sort(entered.begin(), entered.end());
  EXPECT_EQ(entered, (std::vector<int>{Sha2Option, Bits384Option}));
}

INSTANTIATE_TEST_SUITE_P(Directions, RadioEntryTest, testing::ValuesIn(kRadioEntries), CaseName());

TEST_F(AccessibilityBehaviourTest, F10OpensTheMenuBarsFirstMenu) {
  StartIn(u"en_GB");
  platform::SetFocus(MainWindow, SourceField);
  platform::SimulateFunctionKey(MainWindow, 10);
  EXPECT_EQ(platform::OpenMenuPosition(MainWindow), 0);
  platform::CloseOpenMenus();
  EXPECT_EQ(platform::OpenMenuPosition(MainWindow), -1);
}

TEST_F(AccessibilityBehaviourTest, AboutOpensWithTheFocusMarkOnOk) {
  StartIn(u"en_GB");
  ShowAboutWindow();
  EXPECT_EQ(platform::FocusedControl(AboutWindow), AboutOkButton);
  EXPECT_TRUE(platform::ShowsFocusMarks(AboutWindow));
  DispatchEvent({platform::EventKind::Control, AboutWindow, AboutOkButton, {}});
}

// Contrast of two colours (0xBBGGRR) by the WCAG 2.1 definitions of relative luminance and
// contrast ratio.
double ContrastOf(platform::Colour a, platform::Colour b) {
  const auto luminance = [](platform::Colour colour) {
    const auto channel = [](int value) {
      const double c = value / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(static_cast<int>(colour & 0xFF)) +
           0.7152 * channel(static_cast<int>((colour >> 8) & 0xFF)) +
           0.0722 * channel(static_cast<int>((colour >> 16) & 0xFF));
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An empty list has no row to mark: with the keyboard focus it is ringed, three pixels deep, at
// 3:1 against the window around it; without the focus it is not.
TEST_F(AccessibilityBehaviourTest, FocusedEmptyListIsRingedAtThreeToOne) {
  StartIn(u"en_GB");
  const auto ringedPixels = [] {
    const platform::Pixels pixels = platform::GrabControl(MainWindow, FileList);
    int ringed = 0;
    for (int x = 0; x < 6; ++x) {
      if (ContrastOf(pixels.At(x, pixels.height / 2), platform::ButtonFaceColour()) >= 3.0)
        ++ringed;
    }
    return ringed;
  };
  platform::SetKeyboardFocus(MainWindow, FileList);
  EXPECT_GE(ringedPixels(), 3);
  platform::SetKeyboardFocus(MainWindow, SourceField);
  EXPECT_EQ(ringedPixels(), 0);
}

// What a mouse user reads by hovering reaches a keyboard user too: the row that has the focus
// when the list is entered shows its tool tip; a row with nothing to add to its path shows none.
TEST_F(AccessibilityBehaviourTest, KeyboardFocusOnARowShowsItsNoteWithoutTheMouse) {
  StartIn(u"en_GB");
  BeginAddingRows(2);
  AddRow("/tmp/a11y/plain.bin");
  AddRow("/tmp/a11y/beta.iso");
  EndAddingRows();
  SetComputedChecksumText(0, kCrcA);
  SetExpectedChecksumText(1, kCrcB);
  SetComputedChecksumText(1, kCrcA);
  const struct {
    const char* name;
    int row;
    bool shows;
  } cases[] = {{"a row without a note", 0, false}, {"a differing row", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetFocus(MainWindow, SourceField);
    platform::ListSelectOnly(MainWindow, FileList, c.row);
    platform::FlushPendingUpdates();
    platform::SetKeyboardFocus(MainWindow, FileList);
    // The tip comes once the focus change is over.
    if (c.shows) {
      EXPECT_TRUE(RunEventsUntil([] { return !platform::ShownToolTip().empty(); }, 10));
      const std::u16string tip = platform::ShownToolTip();
      EXPECT_NE(tip.find(kCrcB), std::u16string::npos) << platform::Utf16ToUtf8(tip);
      EXPECT_NE(tip.find(kCrcA), std::u16string::npos);
    } else {
      platform::ProcessPendingWork();
      EXPECT_EQ(platform::ShownToolTip(), u"");
    }
  }
}

TEST_F(AccessibilityBehaviourTest, FocusReturnsToTheOpenerWhenAMessageCloses) {
  StartIn(u"en_GB");
  platform::SetFocus(MainWindow, BrowseButton);
  SetMessageDialogOpenHook([] { platform::SimulateKey(MessageWindow, platform::KeyEscape); });
  ShowMessageDialog(AppState.NoticePreset, u"!");
  EXPECT_EQ(platform::FocusedControl(MainWindow), BrowseButton);
}

TEST_F(AccessibilityBehaviourTest, StartingAJobMovesTheFocusOnceToCancel) {
  StartIn(u"en_GB");
  AddRow("/nonexistent/a11y-file");
  platform::SetControlEnabled(MainWindow, CalculateButton, true);
  platform::SetFocus(MainWindow, SourceField);
  std::vector<int> focusChanges;
  // Each control the focus passes through is a focus event a screen reader speaks.
  platform::SetFocusChangeRecorder(MainWindow, &focusChanges);
  StartJob();
  platform::SetFocusChangeRecorder(MainWindow, nullptr);
  EXPECT_EQ(focusChanges, std::vector<int>{CalculateButton});
  ScriptMessageDialogAnswers({0});
  EXPECT_TRUE(RunEventsUntil([] { return AppState.JobRunning == 0; }));
}

}  // namespace
