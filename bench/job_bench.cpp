// Runs one checksum job through the real worker, headless, and prints how long it took:
//   job_bench <folder or file> <algorithm index> <digest bits> [--probe] [--scroll] [--drop]
//             [--no-job]
// The window is the program's own main window on Qt's offscreen platform, or on the one that
// QT_QPA_PLATFORM names (xcb under Xvfb: the real window); the job starts as a click on
// Calculate does and ends when the main loop has handled the end of the job.
//   --probe   how quickly the window answers: a thread posts an event to the window's queue every
//             few milliseconds (one at a time) and the main loop notes how long each waited until
//             it was taken, during the job and then for a second with no job.
//   --scroll  after the job, jumps through the list in 20 steps, each one selecting a row,
//             scrolling it into view and drawing the list, and notes the slowest step.
//   --drop    the folder comes in as a drop on the list does, through the window's loop, with
//             probes posted meanwhile: the longest an event waited for the window while the rows
//             came in, the time until the first row was shown and until the last one was.
//   --no-job  ends after the intake (with --drop: the intake's figures alone).
//   --verify  the path is a checksum list, taken as "--verify LIST" on the command line does,
//             through the window's loop, with probes posted meanwhile: the longest an event
//             waited for the window until every row was in, and the peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "checksum/file_checksum.h"
#include "dialogs/message_dialog.h"
#include "list/intake.h"
#include "list/rows.h"
#include "list/verify.h"
#include "main/event_loop.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "os/files.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/message_dialog_script.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace {

int64_t BitsIndexOf(int64_t bits) {
  for (int64_t index = 0; index < kBitsCount; ++index) {
    if (kDigestBitsByIndex[index] == bits)
      return index;
  }
  return Bits256;
}

using Clock = std::chrono::steady_clock;
constexpr int kProbeEvent = 0x7FFF0001;
constexpr auto kProbeInterval = std::chrono::milliseconds(5);

// Posts one probe at a time: the next goes out kProbeInterval after the last was taken.
struct Probe {
  std::atomic<bool> running{true};
  std::atomic<bool> waiting{false};
  std::atomic<int64_t> postedAtNs{0};
  std::vector<double> jobMs;
  std::vector<double> idleMs;
  std::vector<double>* into = &jobMs;
  std::thread thread;

  void Start() {
    thread = std::thread([this] {
      while (running) {
        std::this_thread::sleep_for(kProbeInterval);
        if (waiting)
          continue;
        postedAtNs = Clock::now().time_since_epoch().count();
        waiting = true;
        platform::PostEvent({platform::EventKind::Custom, MainWindow, kProbeEvent, {}});
      }
    });
  }
  // Main thread: true when the event was a probe (and is now counted).
  bool Take(const platform::Event& event) {
    if (event.kind != platform::EventKind::Custom || event.id != kProbeEvent)
      return false;
    const int64_t now = Clock::now().time_since_epoch().count();
    into->push_back(static_cast<double>(now - postedAtNs.load()) / 1e6);
    waiting = false;
    return true;
  }
  void Stop() {
    running = false;
    thread.join();
  }
};

std::string Summary(std::vector<double> ms) {
  if (ms.empty())
    return "none";
  std::sort(ms.begin(), ms.end());
  const auto at = [&ms](double share) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(share * static_cast<double>(ms.size())))];
  };
  char text[128];
  std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", at(0.5), at(0.99), ms.back());
  return text;
}

// The slowest of 20 jumps through the list, in milliseconds.
double SlowestScrollMs(int rows) {
  double slowest = 0;
  for (int step = 0; step < 20 && rows > 0; ++step) {
    const int row = static_cast<int>(static_cast<int64_t>(rows - 1) * step / 19);
    const auto start = Clock::now();
    platform::ListSelectOnly(MainWindow, FileList, row);
    platform::FlushPendingUpdates();
    const platform::Pixels drawn = platform::GrabControl(MainWindow, FileList);
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    if (drawn.width > 0)
      slowest = std::max(slowest, took.count());
  }
  return slowest;
}

// The files a folder adds to the list (those lying directly in it), or 1 for a file.
int RowsToExpect(const std::string& path) {
  if (platform::KindOfPath(path) != platform::PathKind::Folder)
    return 1;
  const auto entries = platform::ListFolder(path);
  return entries
             ? static_cast<int>(std::count_if(entries->begin(), entries->end(),
                                              [](const auto& entry) { return !entry.isFolder; }))
             : 0;
}

// Drops `path` on the list and runs the window's loop until its rows are in and Calculate may
// start, probes answered meanwhile. " intake_wait_ms=<longest wait of a probe>
// intake_step_ms=<longest command, the drop's own included> first_row_ms=<ms>".
std::string DropAndWait(const std::string& path, int expected, Probe& probe) {
  probe.Start();
  const auto start = Clock::now();
  double firstRowMs = -1;
  DispatchEvent({platform::EventKind::Drop, MainWindow, FileList, {path}});
  double longestStepMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const auto sinceStart = [&start] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  for (;;) {
    if (firstRowMs < 0 && RowCount() > 0)
      firstRowMs = sinceStart();
    // A probe posted during the last step is still counted.
    if (RowCount() >= expected && platform::IsControlEnabled(MainWindow, CalculateButton) &&
        !probe.waiting)
      break;
    const platform::Event event = platform::WaitEvent();
    if (probe.Take(event))
      continue;
    const auto stepStart = Clock::now();
    DispatchEvent(event);
    longestStepMs = std::max(
        longestStepMs, std::chrono::duration<double, std::milli>(Clock::now() - stepStart).count());
  }
  probe.Stop();
  const std::vector<double>& waits = probe.jobMs;
  char text[160];
  std::snprintf(text, sizeof text,
                " intake_wait_ms=%.1f intake_step_ms=%.1f first_row_ms=%.1f intake_probes=%zu",
                waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end()), longestStepMs,
                firstRowMs, waits.size());
  return text;
}

// Takes the checksum list at `path` as the command line's --verify does, in a step of the
// window's loop, and runs the loop until its rows are in, probes answered meanwhile.
// " intake_wait_ms=<longest wait of a probe> intake_step_ms=<longest command>".
std::string VerifyAndWait(const std::string& path, Probe& probe) {
  probe.Start();
  AppState.CommandLineVerifyList = path;
  const auto start = Clock::now();
  VerifyStartupList();
  double longestStepMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  while (IntakeRunning() || probe.waiting) {
    const platform::Event event = platform::WaitEvent();
    if (probe.Take(event))
      continue;
    const auto stepStart = Clock::now();
    DispatchEvent(event);
    longestStepMs = std::max(
        longestStepMs, std::chrono::duration<double, std::milli>(Clock::now() - stepStart).count());
  }
  probe.Stop();
  const std::vector<double>& waits = probe.jobMs;
  char text[128];
  std::snprintf(text, sizeof text, " intake_wait_ms=%.1f intake_step_ms=%.1f intake_probes=%zu",
                waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end()), longestStepMs,
                waits.size());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool probing = false;
  bool scrolling = false;
  bool dropping = false;
  bool noJob = false;
  bool verifying = false;
  for (int arg = 4; arg < argc; ++arg) {
    probing |= std::strcmp(argv[arg], "--probe") == 0;
    scrolling |= std::strcmp(argv[arg], "--scroll") == 0;
    dropping |= std::strcmp(argv[arg], "--drop") == 0;
    noJob |= std::strcmp(argv[arg], "--no-job") == 0;
    verifying |= std::strcmp(argv[arg], "--verify") == 0;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: job_bench <folder> <algorithm 0-4> <bits> [--probe] [--scroll] "
                 "[--drop] [--no-job] [--verify]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!platform::Initialise(argc, argv))
    return 1;
  PrepareDialogPresets();
  CreateFontsAndImages();
  AppState.DialogYesFirst = 1;
  AppState.Algorithm = std::atol(argv[2]);
  AppState.Bits = BitsIndexOf(std::atol(argv[3]));
  if (!OpenMainWindow())
    return 1;
  std::string dropped;
  const int expectedRows = dropping ? RowsToExpect(argv[1]) : 0;
  const auto intakeStart = std::chrono::steady_clock::now();
  if (verifying) {
    platform::ShowWindow(MainWindow);
    ScriptMessageDialogAnswers({0, 0, 0});  // notices of a damaged or unsigned list
    Probe intakeProbe;
    dropped = VerifyAndWait(argv[1], intakeProbe);
  } else if (dropping) {
    platform::ShowWindow(MainWindow);
    Probe intakeProbe;
    dropped = DropAndWait(argv[1], expectedRows, intakeProbe);
  } else {
    AddPath(argv[1]);
    // A big folder's rows come in through the loop; Calculate waits for them.
    while (IntakeRunning())
      DispatchEvent(platform::WaitEvent());
  }
  const std::chrono::duration<double> intake = std::chrono::steady_clock::now() - intakeStart;
  platform::ShowWindow(MainWindow);
  const int rows = RowCount();
  if (noJob) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows=%d intake=%.3f maxrss_kib=%ld%s\n", rows, intake.count(), usage.ru_maxrss,
                dropped.c_str());
    platform::EndProcess(0);
  }
  const int64_t repaintsBefore = platform::ListRepaintCount();
  ScriptMessageDialogAnswers({0});  // the summary at the end

  Probe probe;
  if (probing)
    probe.Start();
  const auto start = std::chrono::steady_clock::now();
  DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
  while (AppState.JobRunning == 1) {
    const platform::Event event = platform::WaitEvent();
    if (!probe.Take(event))
      DispatchEvent(event);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::string probed;
  if (probing) {
    probe.into = &probe.idleMs;
    const auto idleEnd = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < idleEnd) {
      const platform::Event event = platform::WaitEvent();
      if (!probe.Take(event))
        DispatchEvent(event);
    }
    probe.Stop();
    probed = " probe_job_ms=" + Summary(probe.jobMs) + " probe_idle_ms=" + Summary(probe.idleMs) +
             " probes=" + std::to_string(probe.jobMs.size());
  }
  std::string scrolled;
  if (scrolling) {
    char text[64];
    std::snprintf(text, sizeof text, " scroll_ms_max=%.1f", SlowestScrollMs(rows));
    scrolled = text;
  }

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "rows=%d failed=%lld repaints=%lld layouts=%lld intake=%.3f seconds=%.3f "
      "maxrss_kib=%ld%s%s%s\n",
      rows, static_cast<long long>(AppState.FilesFailed.load()),
      static_cast<long long>(platform::ListRepaintCount() - repaintsBefore),
      static_cast<long long>(platform::ListTextLayoutCount(MainWindow, FileList)), intake.count(),
      elapsed.count(), usage.ru_maxrss, probed.c_str(), scrolled.c_str(), dropped.c_str());
  platform::EndProcess(0);
}
