#include "checksum/job.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/ids.h"
#include "checksum/file_checksum.h"
#include "checksum/job_progress.h"
#include "checksum/pause_gate.h"
#include "dialogs/message_dialog.h"
#include "lang/string_table.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace {

// The bar is refreshed from the meter ten times a second, on the main thread.
constexpr int kProgressRefreshMs = 100;

// What the worker has got through. The worker changes rows under the lock, and counts the bytes
// of the current file without it (one relaxed store per block), so reading costs nothing extra.
struct JobMeter {
  std::mutex mutex;
  int64_t row = -1;  // the row being read
  int64_t rowSize = 0;
  int64_t rowsDone = 0;
  int64_t rowsTotal = 0;
  int64_t bytesBefore = 0;  // bytes of the rows already ended
  int64_t bytesTotal = 0;
  std::chrono::steady_clock::time_point start;
  std::atomic<int64_t> rowBytesRead{0};
};
JobMeter g_meter;

void ResetMeter(int64_t rows, int64_t bytes) {
  std::lock_guard lock(g_meter.mutex);
  g_meter.row = -1;
  g_meter.rowSize = 0;
  g_meter.rowsDone = 0;
  g_meter.rowsTotal = rows;
  g_meter.bytesBefore = 0;
  g_meter.bytesTotal = bytes;
  g_meter.start = std::chrono::steady_clock::now();
  g_meter.rowBytesRead = 0;
}

void MeterRowStarts(int64_t row, int64_t size) {
  std::lock_guard lock(g_meter.mutex);
  g_meter.row = row;
  g_meter.rowSize = size;
  g_meter.rowBytesRead = 0;
}

void MeterRowEnds(int64_t row, int64_t size) {
  std::lock_guard lock(g_meter.mutex);
  g_meter.rowsDone = row + 1;
  g_meter.bytesBefore += size;
  g_meter.row = -1;
  g_meter.rowSize = 0;
  g_meter.rowBytesRead = 0;
}

// The sizes of all rows before any is read, so the share done can be counted in bytes. A row
// that cannot be looked at counts 0 bytes; it will fail quickly.
std::vector<int64_t> RowSizes() {
  std::vector<int64_t> sizes;
  const int rows = platform::ListRowCount(MainWindow, FileList);
  sizes.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    const std::optional<int64_t> size =
        platform::FileSize(platform::ListRowNativePath(MainWindow, FileList, row));
    sizes.push_back(size.value_or(0));
  }
  return sizes;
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

// The digest size the options show; 0 when none is selected. Safe on the worker thread.
int64_t SelectedDigestBits() {
  for (size_t i = 0; i < std::size(kBitsOptions); ++i) {
    if (platform::IsControlChecked(MainWindow, kBitsOptions[i]))
      return kDigestBitsByIndex[i];
  }
  return 0;
}

void PostJobFinished() {
  platform::PostEvent({platform::EventKind::Custom, MainWindow, EventJobFinished, {}});
}

}  // namespace

void StartJob() {
  const int rows = platform::ListRowCount(MainWindow, FileList);
  for (int row = 0; row < rows; ++row) {
    platform::ListSetRowImage(MainWindow, FileList, row, ImageRowQueued);
    platform::ListSetCellText(MainWindow, FileList, row, 1, u"");
  }
  platform::SetProgressRange(MainWindow, JobProgress, 0, rows);
  ResetMeter(0, 0);
  platform::SetProgressText(MainWindow, JobProgress, ProgressBarText({}));
  platform::StartRepeatingEvent(MainWindow, EventJobTick, kProgressRefreshMs);
  platform::SetControlText(MainWindow, CalculateButton, LookupText(u"tMainCANCEL"));
  SetMenuItemsEnabled(false);
  for (const int control : kJobControls)
    platform::SetControlEnabled(MainWindow, control, false);
  SetOptionsEnabled(kAlgorithmOptions, std::size(kAlgorithmOptions), false);
  SetOptionsEnabled(kBitsOptions, std::size(kBitsOptions), false);

  AppState.JobRunning = 1;
  AppState.JobCancelled = 0;
  AppState.CancelRequested = 0;
  const int64_t algorithm = AppState.Algorithm;
  if (!platform::StartDetachedThread([algorithm] { ChecksumWorker(algorithm); })) {
    // No thread: end the job at once rather than leave the window locked.
    PostJobFinished();
  }
}

void ChecksumWorker(int64_t algorithm) {
  AppState.FilesFailed = 0;
  AppState.FilesProcessed = 0;
  const int64_t bits = SelectedDigestBits();
  const std::vector<int64_t> sizes = RowSizes();
  int64_t bytesTotal = 0;
  for (const int64_t size : sizes)
    bytesTotal += size;
  ResetMeter(static_cast<int64_t>(sizes.size()), bytesTotal);
  // The worker stops at the pause gate before each change the user can see, and between
  // blocks, so nothing moves while a question is open.
  for (int row = 0; row < platform::ListRowCount(MainWindow, FileList); ++row) {
    WaitIfPaused();
    if (AppState.CancelRequested.load() == 1) {
      continue;  // a cancelled job skips every row it has not begun
    }
    Step(row);
    const int64_t size = static_cast<size_t>(row) < sizes.size() ? sizes[row] : 0;
    MeterRowStarts(row, size);
    AppState.FilesProcessed += 1;
    platform::SetProgressValue(MainWindow, JobProgress, row);
    WaitIfPaused();
    platform::ListSetRowImage(MainWindow, FileList, row, ImageRowBusy);
    WaitIfPaused();
    platform::ListSelectOnly(MainWindow, FileList, row);
    const std::string path = platform::ListRowNativePath(MainWindow, FileList, row);
    const std::u16string checksum =
        FileChecksum(path, algorithm, bits, WaitIfPaused, &g_meter.rowBytesRead);
    MeterRowEnds(row, size);
    WaitIfPaused();
    if (checksum.empty()) {
      platform::ListSetRowImage(MainWindow, FileList, row, ImageRowFailed);
      AppState.FilesFailed += 1;
    } else {
      platform::ListSetRowImage(MainWindow, FileList, row, ImageRowDone);
      WaitIfPaused();
      platform::ListSetCellText(MainWindow, FileList, row, 1, checksum);
    }
  }
  WaitIfPaused();
  Step(-1);
  PostJobFinished();
}

void SetWorkerStepHookForTests(void (*hook)(int row)) {
  g_stepHook = hook;
}

void RequestCancel() {
  PauseJob();
  if (ShowMessageDialog(AppState.QuestionPreset, LookupText(u"tReqCANCEL")) == 1) {
    AppState.CancelRequested = 1;
    AppState.JobCancelled = 1;
  }
  ResumeJob();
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
    rowSize = g_meter.rowSize;
    // A file that grew while it was read counts no more than its size at the start.
    rowRead = std::min(g_meter.rowBytesRead.load(std::memory_order_relaxed), rowSize);
    reading.rowsDone = g_meter.rowsDone;
    reading.rowsTotal = g_meter.rowsTotal;
    reading.bytesDone = g_meter.bytesBefore + rowRead;
    reading.bytesTotal = g_meter.bytesTotal;
    reading.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - g_meter.start)
                            .count();
  }
  if (row >= 0 && rowSize > 0) {
    platform::SetProgressFraction(MainWindow, JobProgress, row,
                                  static_cast<int>(rowRead * 1000 / rowSize));
  }
  platform::SetProgressText(MainWindow, JobProgress, ProgressBarText(ComputeJobProgress(reading)));
}

void FinishJob() {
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
                    AppState.Algorithm == 3 || AppState.Algorithm == 4);
  const std::u16string summary =
      JobSummary(AppState.JobCancelled == 1, AppState.FilesProcessed.load(),
                 platform::ListRowCount(MainWindow, FileList), AppState.FilesFailed.load());
  ShowMessageDialog(AppState.NoticePreset, summary);
  AppState.JobCancelled = 0;
}
