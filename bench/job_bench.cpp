// Runs one checksum job through the real worker, headless, and prints how long it took:
//   job_bench <folder> <algorithm index> <digest bits>
// The window is the program's own main window on Qt's offscreen platform; the job starts as a
// click on Calculate does and ends when the main loop has handled the end of the job.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/event_loop.h"
#include "app/ids.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "checksum/file_checksum.h"
#include "checksum/intake.h"
#include "dialogs/message_dialog.h"
#include "platform/events.h"
#include "platform/file_list.h"
#include "platform/toolkit.h"
#include "platform/window.h"
#include "tests/support/message_dialog_script.h"

namespace {

int64_t BitsIndexOf(int64_t bits) {
  for (int64_t index = 0; index < kBitsCount; ++index) {
    if (kDigestBitsByIndex[index] == bits)
      return index;
  }
  return Bits256;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: job_bench <folder> <algorithm 0-4> <bits>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!platform::Initialise(argc, argv))
    return 1;
  PrepareDialogPresets();
  CreateFontsAndImages();
  AppState.DialogYesFirst = 1;
  AppState.Algorithm = std::atol(argv[2]);
  AppState.Bits = BitsIndexOf(std::atol(argv[3]));
  if (!OpenMainWindow())
    return 1;
  const auto intakeStart = std::chrono::steady_clock::now();
  AddPath(argv[1]);
  const std::chrono::duration<double> intake = std::chrono::steady_clock::now() - intakeStart;
  platform::ShowWindow(MainWindow);
  const int rows = platform::ListRowCount(MainWindow, FileList);
  const int64_t repaintsBefore = platform::ListRepaintCount();
  ScriptMessageDialogAnswers({0});  // the summary at the end

  const auto start = std::chrono::steady_clock::now();
  DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
  while (AppState.JobRunning == 1)
    DispatchEvent(platform::WaitEvent());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("rows=%d failed=%lld repaints=%lld intake=%.3f seconds=%.3f maxrss_kib=%ld\n", rows,
              static_cast<long long>(AppState.FilesFailed.load()),
              static_cast<long long>(platform::ListRepaintCount() - repaintsBefore), intake.count(),
              elapsed.count(), usage.ru_maxrss);
  platform::EndProcess(0);
}
