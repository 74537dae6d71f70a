/*
 * Sets up the widget tests. It puts the global AppState back to a known state with placeholder
 * texts, and opens a fresh hidden main window, creating the fonts and images only once per
 * process. It drives the event loop until a condition holds or a deadline passes, and fills list
 * rows from hexadecimal text. MainWindowTest::SetUp resets the state, then installs the scripted
 * message dialog with no answers and an empty record, and only then opens the window. TearDown
 * stops intake before destroying the windows.
 */
#include "tests/support/app_fixture.h"
#include "testing/test_hooks.h"

#include <chrono>

#include "dialogs/message_dialog.h"
#include "lang/text_keys.h"
#include "list/intake.h"
#include "list/rows.h"
#include "main/event_loop.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "os/threads.h"
#include "tests/support/message_dialog_script.h"
#include "widgets/events.h"
#include "widgets/window.h"

namespace {
// Fonts and images are created at most once per process; every later window reuses them.
bool g_resourcesCreated = false;
}  // namespace

std::u16string FixtureText(const std::u16string& key) {
  // For example, the key u"Title" gives u"<Title>".
  return u"<" + key + u">";
}

void ResetAppState() {
  RestoreInitialAppState();
  AppState.DialogYesFirst = 1;     // as start-up sets it
  AppState.ButtonFaceColour = -1;  // the presets' band colour; tests need no real one
  // Every key in kTextKeys gets its placeholder, overwriting the text RestoreInitialAppState left.
  for (const char16_t* key : kTextKeys)
    AppState.StringTable[key] = FixtureText(key);
  // The presets are built and their texts refreshed only after the string table holds the fixture
  // texts.
  InitDialogPresets();
  UpdatePresetTexts();
}

bool RunEventsUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    // The deadline is checked only while `done` is false. A timeout records a non-fatal failure,
    // so the calling test goes on.
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "gave up waiting after " << seconds << " s";
      return false;
    }
    // Each pass handles one event; with the queue empty it sleeps 1 ms instead of spinning.
    if (std::optional<platform::Event> event = platform::PollEvent())
      DispatchEvent(*event);
    else
      platform::SleepMilliseconds(1);
  }
  return true;
}

void OpenFreshMainWindow(int64_t algorithm, int64_t bits) {
  if (!g_resourcesCreated) {
    CreateFontsAndImages();
    g_resourcesCreated = true;
  }
  // The window is destroyed before the stored selections change and the new window opens.
  platform::DestroyWindow(MainWindow);
  ClearRows();  // the program keeps its rows apart from the window; a fresh window starts empty
  AppState.Algorithm = algorithm;
  AppState.Bits = bits;
  // On failure, ASSERT_TRUE returns from this helper only, not from the calling test.
  ASSERT_TRUE(OpenMainWindow());
}

namespace {
// The text's length picks the algorithm. An unknown length records a failure and yields a default
// Digest, so the test keeps running.
Digest DigestOfText(std::u16string_view checksum) {
  const std::optional<Digest> digest =
      DigestFromHex(AlgorithmOfHexLength(checksum.size()), checksum);
  EXPECT_TRUE(digest.has_value()) << "not a checksum of a known length";
  return digest.value_or(Digest{});
}
}  // namespace

void SetComputedChecksumText(int row, std::u16string_view checksum) {
  if (checksum.empty())
    SetRowFailed(row, {});
  else
    SetRowDigest(row, DigestOfText(checksum));
}

void SetExpectedChecksumText(int row, std::u16string_view checksum) {
  AddRowExpectation(row, {DigestOfText(checksum), false, {}, 0});
}

std::u16string ExpectedChecksumText(int row) {
  const std::vector<Expectation> expected = RowExpectations(row);
  // Only the first expectation is read; with none, the text is empty.
  return expected.empty() ? std::u16string() : Utf16HexOfDigest(expected.front().digest);
}

void PutRowInState(int row, int image) {
  switch (image) {
    case ImageRowBusy:
      SetRowBusy(row);
      break;
    case ImageRowDone:
      // Eight digits, so the length selects the algorithm the header gives for 8. Queued and any
      // other image leave the row untouched.
      SetComputedChecksumText(row, u"00000000");
      break;
    case ImageRowFailed:
      SetRowFailed(row, {});
      break;
    default:
      break;
  }
}

void ShowMainWindowAndSettle() {
  platform::ShowWindow(MainWindow);
  platform::ProcessPendingWork();
  // Pending work runs first, so the events that showing causes are queued by now and dropped here.
  platform::DiscardQueuedEvents();
}

void MainWindowTest::SetUp() {
  ResetAppState();
  ScriptMessageDialogAnswers({});
  ClearShownMessageDialogs();
  OpenFreshMainWindow();
  // Drops whatever opening the window queued, so each test starts with an empty queue.
  platform::DiscardQueuedEvents();
}

void MainWindowTest::TearDown() {
  StopIntake();  // a folder still being listed ends with its test
  // A test may leave these windows open.
  platform::DestroyWindow(MessageWindow);
  platform::DestroyWindow(AboutWindow);
  platform::DestroyWindow(MainWindow);
  platform::DiscardQueuedEvents();
}
