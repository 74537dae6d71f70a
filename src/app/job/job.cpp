#include "job/job.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "checksum/file_checksum.h"
#include "checksum/hash_engine.h"
#include "checksum/pause_gate.h"
#include "dialogs/message_dialog.h"
#include "job/job_progress.h"
#include "language/string_table.h"
#include "list/rows.h"
#include "list/verify.h"
#include "options/algorithm_options.h"
#include "os/files.h"
#include "os/text.h"
#include "os/threads.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"

namespace {

// The bar is refreshed from the meter ten times a second, on the main thread.
constexpr int kProgressRefreshMs = 100;
constexpr int64_t kSizingAfterMs = 1000;

// What the worker has got through. The worker changes rows under the lock, and the file being
// read reports its size and bytes without it (one relaxed store per block), so reading costs
// nothing extra. The total of the job comes from a thread of its own that looks at every file
// while the worker reads; it starts only once the job has run for a while (when the rate and
// the time left appear), so a short job of many small files never pays for it.
struct JobMeter {
  std::mutex mutex;
  int64_t generation = 0;  // one per job; a late total of an earlier job is dropped
  bool sizing = false;     // the total is being added up (or known)
  int64_t row = -1;        // the row being read
  int64_t rowsDone = 0;
  int64_t rowsTotal = 0;
  int64_t bytesBefore = 0;  // bytes of the rows already ended
  int64_t bytesTotal = 0;   // 0 until every size is known
  std::chrono::steady_clock::time_point start;
  ReadProgress* file = nullptr;  // the row being read: its slot below, or none
};
JobMeter g_meter;
// The threads of a job. Both have ended once the job is finished, so none outlives the window
// or the program.
platform::JoinableThread g_worker;
platform::JoinableThread g_sizer;

// What the files being hashed have got through, one slot per row that may be in flight: the
// engine hashes rows ahead of the one on show, and a row that becomes the current one shows how
// far its file has got already. A row's slot is reset as the engine takes the row.
constexpr size_t kRowsAhead = 63;                        // results that may wait for their turn
constexpr size_t kProgressSlots = 2 * (kRowsAhead + 1);  // more than the rows in flight
ReadProgress g_rowProgress[kProgressSlots];
ReadProgress g_noRow;

ReadProgress& ProgressOfRow(size_t row) {
  return g_rowProgress[row % kProgressSlots];
}

int64_t SizeOfRow(int row) {
  return platform::FileSize(RowPath(row)).value_or(0);
}

// Main thread, as the job starts.
void ResetMeter(int64_t rows) {
  std::lock_guard lock(g_meter.mutex);
  ++g_meter.generation;
  g_meter.sizing = false;
  g_meter.row = -1;
  g_meter.rowsDone = 0;
  g_meter.rowsTotal = rows;
  g_meter.bytesBefore = 0;
  g_meter.bytesTotal = 0;
  g_meter.start = std::chrono::steady_clock::now();
  g_meter.file = &g_noRow;
}

bool IsMeterGeneration(int64_t generation) {
  std::lock_guard lock(g_meter.mutex);
  return g_meter.generation == generation;
}

// Main thread: adds up the sizes of all rows on a thread of its own. Until the total is known the
// share is counted in rows, which is still right (and stays so when no thread can start).
// The job waits for it as it finishes, so it gives up as soon as the job has moved on.
void StartSizingRows(int64_t generation, int64_t rows) {
  platform::StartJoinableThread(g_sizer, [generation, rows] {
    int64_t total = 0;
    for (int row = 0; row < rows; ++row) {
      if (!IsMeterGeneration(generation))
        return;
      total += SizeOfRow(row);
    }
    std::lock_guard lock(g_meter.mutex);
    if (g_meter.generation == generation)
      g_meter.bytesTotal = total;
  });
}

void MeterRowStarts(int64_t row) {
  std::lock_guard lock(g_meter.mutex);
  g_meter.row = row;
  g_meter.file = &ProgressOfRow(static_cast<size_t>(row));
}

void MeterRowEnds(int64_t row) {
  int64_t size = ProgressOfRow(static_cast<size_t>(row)).size.load();
  // A file that could not be opened counts with the size it shows, as the total does.
  if (size < 0)
    size = SizeOfRow(static_cast<int>(row));
  std::lock_guard lock(g_meter.mutex);
  g_meter.rowsDone = row + 1;
  g_meter.bytesBefore += std::max(size, ProgressOfRow(static_cast<size_t>(row)).read.load());
  g_meter.row = -1;
  g_meter.file = &g_noRow;
}

constexpr int kJobMenuItems[] = {MenuOpen, MenuQuit, MenuHelp, MenuAbout, MenuWeb};
constexpr int kJobControls[] = {SourceField, BrowseButton, FileList,       ClipboardButton,
                                SaveButton,  DeleteButton, DeleteAllButton};
void (*g_stepHook)(int row) = nullptr;

void Step(int row) {
  if (g_stepHook != nullptr)
    g_stepHook(row);
}

void SetMenuItemsEnabled(bool enabled) {
  for (const int item : kJobMenuItems)
    platform::SetMenuItemEnabled(MainWindow, item, enabled);
}

void SetOptionsEnabled(const ControlId* options, size_t count, bool enabled) {
  for (size_t i = 0; i < count; ++i)
    platform::SetControlEnabled(MainWindow, options[i], enabled);
}

// What a job works on, fixed as it starts: the worker reads nothing else of the window.
struct JobSpec {
  Algorithm algorithm = Algorithm::None;
  int rows = 0;
  bool claims = false;  // some row expects a digest: its row may need more algorithms
};

void ChecksumWorker(const JobSpec& spec);

std::u16string CancellingText() {
  return LookupText(u"tProgCANCELLING");
}

void PostJobFinished() {
  platform::PostEvent({platform::EventKind::Custom, MainWindow, EventJobFinished, {}});
}

}  // namespace

void StartJob() {
  const JobSpec spec{AlgorithmOfWindow(AppState.Algorithm, SelectedDigestBits()), RowCount(),
                     !RowsWithExpected().empty()};
  const int rows = spec.rows;
  ResetRowsForJob();
  platform::SetProgressRange(MainWindow, JobProgress, 0, rows);
  ResetMeter(rows);
  platform::SetProgressText(MainWindow, JobProgress, ProgressBarText({}));
  platform::StartRepeatingEvent(MainWindow, EventJobTick, kProgressRefreshMs);
  platform::SetControlText(MainWindow, CalculateButton, LookupText(u"tMainCANCEL"));
  SetMenuItemsEnabled(false);
  // Calculate, now Cancel, takes the focus if a control about to be disabled has it.
  std::vector<int> disabled(std::begin(kJobControls), std::end(kJobControls));
  disabled.insert(disabled.end(), std::begin(kAlgorithmOptions), std::end(kAlgorithmOptions));
  disabled.insert(disabled.end(), std::begin(kBitsOptions), std::end(kBitsOptions));
  platform::DisableControlsKeepingFocus(MainWindow, disabled, CalculateButton);

  AppState.JobRunning = 1;
  AppState.JobCancelled = 0;
  AppState.CancelRequested = 0;
  AppState.ResultAlgorithm = static_cast<int64_t>(spec.algorithm);
  if (!platform::StartJoinableThread(g_worker, [spec] { ChecksumWorker(spec); })) {
    // No thread: end the job at once rather than leave the window locked.
    PostJobFinished();
  }
}

namespace {

// The visible start of a row: it is counted, the bar moves to it, it turns busy and selected.
void BeginRow(int row) {
  Step(row);
  MeterRowStarts(row);
  AppState.FilesProcessed += 1;
  platform::SetProgressValue(MainWindow, JobProgress, row);
  WaitIfPaused();
  SetRowBusy(row);
  WaitIfPaused();
  platform::ListSelectOnly(MainWindow, FileList, row);
}

void EndRow(int row, const DigestOutcome& outcome) {
  MeterRowEnds(row);
  WaitIfPaused();
  if (outcome.failure != DigestFailure::None || outcome.digest.bytes.empty()) {
    SetRowFailed(row, {outcome.failure, outcome.error});
    AppState.FilesFailed += 1;
  } else {
    SetRowDigests(row, outcome.digest, outcome.moreDigests);
  }
}

// Whether the row may begin. The cancel flag is read only here, between rows: a row that has
// begun is always finished, and the rows after a cancel stay queued.
bool MayBegin(int row, const JobSpec& spec) {
  WaitIfPaused();
  return row < spec.rows && AppState.CancelRequested.load() != 1;
}

// The worker thread's procedure: one digest per row of the job, then EventJobFinished.
void ChecksumWorker(const JobSpec& spec) {
  AppState.FilesFailed = 0;
  AppState.FilesProcessed = 0;
  const Algorithm id = spec.algorithm;
  const int rows = spec.rows;
  // Rows are shown one after the other in list order, as ever; the engine hashes the next rows
  // meanwhile, on every core, and a result computed ahead waits for its row's turn. The pause
  // gate holds every engine thread, and the worker stops at it before each visible change.
  if (rows > 0 && MayBegin(0, spec)) {
    BeginRow(0);
    EngineHooks hooks;
    hooks.fileAt = [id, claims = spec.claims](size_t row) {
      ReadProgress& progress = ProgressOfRow(row);
      progress.size = -1;
      progress.read = 0;
      FileToHash file;
      file.path = RowPath(static_cast<int>(row));
      file.listedAsRegularFile = RowListedAsRegularFile(static_cast<int>(row));
      // A row whose claims name other algorithms (a mixed list, a value whose length several
      // algorithms share) gets them all from the same reading.
      if (claims) {
        if (std::vector<Algorithm> algorithms = RowAlgorithms(static_cast<int>(row), id);
            algorithms.size() > 1)
          file.algorithms = std::move(algorithms);
      }
      return file;
    };
    hooks.onOpened = [](size_t row, int64_t size) {
      ProgressOfRow(row).size.store(size, std::memory_order_relaxed);
    };
    hooks.onBlock = [](size_t row, size_t bytes) {
      ReadProgress& progress = ProgressOfRow(row);
      progress.read.store(
          progress.read.load(std::memory_order_relaxed) + static_cast<int64_t>(bytes),
          std::memory_order_relaxed);
    };
    hooks.proceed = [] {
      WaitIfPaused();
      return true;
    };
    hooks.deliver = [&spec, rows](size_t index, DigestOutcome& outcome) {
      const int row = static_cast<int>(index);
      EndRow(row, outcome);
      if (row + 1 >= rows)
        return true;
      if (!MayBegin(row + 1, spec))
        return false;  // cancelled: what was hashed ahead is dropped, its rows stay queued
      BeginRow(row + 1);
      return true;
    };
    EngineOptions options;
    options.waitingResults = kRowsAhead;
    HashFilesInOrder(static_cast<size_t>(rows), id, options, hooks);
  }
  WaitIfPaused();
  Step(-1);
  PostJobFinished();
}

}  // namespace

void SetWorkerStepHookForTests(void (*hook)(int row)) {
  g_stepHook = hook;
}

void RequestCancel() {
  PauseJob();
  const auto asked = std::chrono::steady_clock::now();
  const bool cancel = ShowMessageDialog(AppState.QuestionPreset, LookupText(u"tReqCANCEL")) == 1;
  {
    // The job stood still while the question was open: that time is no part of its rate.
    std::lock_guard lock(g_meter.mutex);
    g_meter.start += std::chrono::steady_clock::now() - asked;
  }
  if (cancel) {
    AppState.CancelRequested = 1;
    AppState.JobCancelled = 1;
    // The current file is still finished; until then the bar says the answer was heard.
    if (AppState.JobRunning == 1)
      platform::SetProgressText(MainWindow, JobProgress, CancellingText());
  }
  ResumeJob();
}

int64_t JobRunningMs() {
  std::lock_guard lock(g_meter.mutex);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               g_meter.start)
      .count();
}

void PauseJob() {
  PauseWorker();
}

void ResumeJob() {
  ResumeWorker();
}

std::u16string JobSummary(bool cancelled, int64_t processed, int64_t rows, int64_t failed) {
  using platform::NumberToUtf16;
  return LookupText(cancelled ? u"tReqCANCELLED" : u"tReqFINISHED") + u"\\n\\n" +
         LookupText(u"tInfoFILESPROCESSED") + u"\t" + NumberToUtf16(processed) + u"\\" +
         NumberToUtf16(rows) + u"\\n" + LookupText(u"tInfoERRORCALCULATE") + u"\t" +
         NumberToUtf16(failed) + u" " + LookupText(u"tInfoFILES");
}

void RefreshJobProgress() {
  if (AppState.JobRunning != 1)
    return;
  JobMeterReading reading;
  int64_t row = -1;
  int64_t rowSize = 0;
  int64_t rowRead = 0;
  {
    std::lock_guard lock(g_meter.mutex);
    row = g_meter.row;
    rowSize = std::max<int64_t>(g_meter.file->size.load(std::memory_order_relaxed), 0);
    // A file that grew while it was read counts no more than its size at the start.
    rowRead = std::min(g_meter.file->read.load(std::memory_order_relaxed), rowSize);
    reading.rowsDone = g_meter.rowsDone;
    reading.rowsTotal = g_meter.rowsTotal;
    reading.bytesDone = g_meter.bytesBefore + rowRead;
    reading.bytesTotal = g_meter.bytesTotal;
    reading.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - g_meter.start)
                            .count();
    if (!g_meter.sizing && reading.elapsedMs >= kSizingAfterMs) {
      g_meter.sizing = true;
      StartSizingRows(g_meter.generation, g_meter.rowsTotal);
    }
  }
  if (row >= 0 && rowSize > 0) {
    // The bar's fill and its text show the same share: the file being read moves both.
    reading.currentRowPermille = rowRead * 1000 / rowSize;
    platform::SetProgressFraction(MainWindow, JobProgress, row,
                                  static_cast<int>(reading.currentRowPermille));
  }
  const bool cancelling = AppState.CancelRequested.load() == 1 && !CancellingText().empty();
  platform::SetProgressText(
      MainWindow, JobProgress,
      cancelling ? CancellingText() : ProgressBarText(ComputeJobProgress(reading)));
}

void FinishJob() {
  // The worker posted the end as its last step; the sizing thread stops at its next row.
  platform::JoinThread(g_worker);
  {
    std::lock_guard lock(g_meter.mutex);
    ++g_meter.generation;
  }
  platform::JoinThread(g_sizer);
  platform::StopRepeatingEvent(MainWindow, EventJobTick);
  platform::SetProgressText(MainWindow, JobProgress, u"");
  AppState.CancelRequested = 0;
  AppState.JobRunning = 0;
  SetMenuItemsEnabled(true);
  platform::SetControlText(MainWindow, CalculateButton, LookupText(u"tMainCALCULATE"));
  platform::SetProgressValue(MainWindow, JobProgress, 0);
  for (const int control : {SourceField, BrowseButton, FileList, ClipboardButton, SaveButton}) {
    platform::SetControlEnabled(MainWindow, control, true);
  }
  platform::SetControlEnabled(MainWindow, DeleteButton,
                              !platform::ListSelectedRows(MainWindow, FileList).empty());
  platform::SetControlEnabled(MainWindow, DeleteAllButton, true);
  SetOptionsEnabled(kAlgorithmOptions, std::size(kAlgorithmOptions), true);
  SetOptionsEnabled(kBitsOptions, std::size(kBitsOptions),
                    AppState.Algorithm == AlgorithmSha2 || AppState.Algorithm == AlgorithmSha3);
  // Rows with an expected checksum get their verdict; only then does the summary grow a line.
  const VerdictCounts verdicts = CountVerdicts();
  const std::u16string signature =
      verdicts.expected > 0
          ? SignatureSummaryLine(AppState.ListSignature, AppState.ListLinesOutsideSigned,
                                 AppState.ListSignatures)
          : std::u16string();
  // Which files differ or failed, right under their count, so that nobody has to walk the list
  // to learn it.
  const std::u16string problems =
      verdicts.expected > 0 ? ProblemFilesSummaryLines() : std::u16string();
  const std::u16string summary =
      JobSummary(AppState.JobCancelled == 1, AppState.FilesProcessed.load(), RowCount(),
                 AppState.FilesFailed.load()) +
      VerificationSummaryLine(verdicts) + problems + signature;
  // A check that found problems leaves the first of them in view, selected, under the summary.
  if (verdicts.expected > 0)
    SelectFirstProblemAfterJob();
  // The signature's lines (a user id, a fingerprint of ten groups) and the problem files need
  // room the usual summary does not; a copy of the preset gets it, and a summary without them
  // keeps its size.
  MessageDialogSpec notice = AppState.NoticePreset;
  constexpr int64_t kExtraLineHeight = 22;
  const auto lineCount = [](const std::u16string& text) {
    int64_t lines = 0;
    for (size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 2))
      ++lines;
    return lines;
  };
  if (!signature.empty()) {
    constexpr int64_t kSignatureWidth = 720;
    notice.Width = kSignatureWidth;
    notice.Height += kExtraLineHeight * (lineCount(signature) + 1);  // and a user id that wraps
  }
  notice.Height += kExtraLineHeight * lineCount(problems);
  ShowMessageDialog(notice, summary);
  AppState.JobCancelled = 0;
}
