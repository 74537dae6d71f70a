#include "dialogs/help.h"

#include <unistd.h>

#include "language/string_table.h"
#include "os/process.h"
#include "os/text.h"
#include "os/threads.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "state/product_info.h"
#include "widgets/events.h"
#include "widgets/toolkit.h"

namespace {

constexpr char kViewerName[] = "pagelight";
constexpr int kWatchIntervalMs = 100;
constexpr int kTerminateGraceMs = 500;
std::string g_programForTests;

// The viewer beside the program, else the one on PATH.
std::string ViewerProgram() {
  if (!g_programForTests.empty())
    return g_programForTests;
  const std::string beside = AppState.ProgramFolder + kViewerName;
  return access(beside.c_str(), X_OK) == 0 ? beside : kViewerName;
}

// The watcher below. It is waited for once the viewer is done with, so it never outlives the
// program (it posts to the event queue, which ends with the program).
platform::JoinableThread g_watcher;

// Waits on its own handle to the viewer and tells the main thread when the viewer has ended;
// the main thread alone reaps it and releases the handle it holds. The watcher ends when the
// viewer does, or at quit.
void WatchHelpViewer(platform::ProgramHandle watched) {
  while (AppState.HelpWatchActive.load() != 0) {
    if (platform::WaitForProgramEnd(watched, kWatchIntervalMs)) {
      platform::PostEvent({platform::EventKind::Custom, MainWindow, EventHelpViewerEnded, {}});
      break;
    }
  }
  platform::ReleaseProgram(watched);
}

// Releases the handle of a viewer that has ended. Main thread only.
void ForgetEndedViewer() {
  const platform::ProgramHandle program = AppState.HelpProgram.load();
  if (program == 0 || platform::IsProgramRunning(program))
    return;
  platform::ReleaseProgram(program);
  AppState.HelpProgram = 0;
  AppState.HelpWatchActive = 0;
  platform::JoinThread(g_watcher);
}

}  // namespace

std::string HelpFileName() {
  return AppState.DataFolder + platform::Utf16ToUtf8(kProductName) + "_" +
         platform::Utf16ToUtf8(LookupText(u"tLangFileLANGID")) + ".help";
}

void ShowHelp() {
  const std::string helpFile = HelpFileName();
  if (platform::IsProgramRunning(AppState.HelpProgram.load()))
    return;
  ForgetEndedViewer();
  // Name and folder go to the viewer as separate arguments, never through a shell.
  const platform::ProgramHandle program =
      platform::StartProgram(ViewerProgram(), {helpFile}, AppState.ProgramFolder);
  AppState.HelpProgram = program;
  if (program == 0)
    return;  // nothing to report; the next F1 tries again
  const platform::ProgramHandle watched = platform::DuplicateProgram(program);
  if (watched == 0)
    return;  // unwatched: the next F1 or the quit finds out whether it still runs
  AppState.HelpWatchActive = 1;
  if (!platform::StartJoinableThread(g_watcher, [watched] { WatchHelpViewer(watched); })) {
    AppState.HelpWatchActive = 0;
    platform::ReleaseProgram(watched);
  }
}

void HelpViewerEnded() {
  ForgetEndedViewer();
}

void StopHelpProgram() {
  const platform::ProgramHandle program = AppState.HelpProgram.load();
  if (program == 0)
    return;
  AppState.HelpWatchActive = 0;
  if (platform::IsProgramRunning(program))
    platform::TerminateProgram(program, kTerminateGraceMs);
  platform::ReleaseProgram(program);
  AppState.HelpProgram = 0;
  platform::JoinThread(g_watcher);  // ends within one watch interval
}

void OpenWebsite() {
  platform::OpenWebAddress(kWebAddress);
}

void SetHelpProgramForTests(const std::string& program) {
  g_programForTests = program;
}
