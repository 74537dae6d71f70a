/*
 * Runs a checksum job over every row of the main window's file list. StartJob clears the rows,
 * locks the controls and starts ChecksumWorker on a detached thread. The worker hashes row by row,
 * setting each row's image, progress and checksum cell, and ends by posting EventJobFinished.
 * FinishJob unlocks the window, applies the verdicts and shows a summary. The threads share
 * AppState's flags and counters, and RequestCancel holds the worker at the pause gate while its
 * question is open.
 */
#include "checksum/job.h"

#include "app/app_state.h"
#include "app/ids.h"
#include "checksum/file_checksum.h"
#include "checksum/pause_gate.h"
#include "checksum/verify.h"
#include "dialogs/message_dialog.h"
#include "lang/string_table.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace {

// Menu items locked by StartJob for the length of a job and unlocked again by FinishJob.
constexpr int kJobMenuItems[] = {MenuOpen, MenuQuit, MenuHelp, MenuAbout, MenuWeb};
// StartJob locks all of these; FinishJob enables them one by one, DeleteButton only when rows are
// selected.
constexpr int kJobControls[] = {SourceField, BrowseButton, FileList,       ClipboardButton,
                                SaveButton,  DeleteButton, DeleteAllButton};
// Called by Step with each row the worker begins and with -1 when the loop ends; set only through
// SetWorkerStepHookForTests.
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
  // The option at position i maps to kDigestBitsByIndex[i]; for example, the third option checked
  // gives 384.
  for (size_t i = 0; i < std::size(kBitsOptions); ++i) {
    if (platform::IsControlChecked(MainWindow, kBitsOptions[i]))
      return kDigestBitsByIndex[i];
  }
  return 0;
}

// The end of the job reaches the window as a custom event rather than as a call from the worker
// thread.
void PostJobFinished() {
  platform::PostEvent({platform::EventKind::Custom, MainWindow, EventJobFinished, {}});
}

}  // namespace

void StartJob() {
  // Every row is marked queued and its checksum cell and tooltip are cleared, so results of an
  // earlier job do not remain; progress then runs from 0 to the row count.
  const int rows = platform::ListRowCount(MainWindow, FileList);
  for (int row = 0; row < rows; ++row) {
    platform::ListSetRowImage(MainWindow, FileList, row, ImageRowQueued);
    platform::ListSetCellText(MainWindow, FileList, row, 1, u"");
    platform::ListSetRowToolTip(MainWindow, FileList, row, u"");
  }
  platform::SetProgressRange(MainWindow, JobProgress, 0, rows);
  // For the length of the job the Calculate button carries the cancel text.
  platform::SetControlText(MainWindow, CalculateButton, LookupText(u"tMainCANCEL"));
  SetMenuItemsEnabled(false);
  for (const int control : kJobControls)
    platform::SetControlEnabled(MainWindow, control, false);
  SetOptionsEnabled(kAlgorithmOptions, std::size(kAlgorithmOptions), false);
  SetOptionsEnabled(kBitsOptions, std::size(kBitsOptions), false);

  // The flags are set before the thread starts, so the worker never sees a CancelRequested left
  // over from an earlier job.
  AppState.JobRunning = 1;
  AppState.JobCancelled = 0;
  AppState.CancelRequested = 0;
  // The algorithm is captured by value, so the worker hashes with the choice made at start.
  const int64_t algorithm = AppState.Algorithm;
  AppState.ResultAlgorithm =
      static_cast<int64_t>(ListAlgorithmOfWindow(algorithm, SelectedDigestBits()));
  if (!platform::StartDetachedThread([algorithm] { ChecksumWorker(algorithm); })) {
    // No thread: end the job at once rather than leave the window locked.
    PostJobFinished();
  }
}

// Counters are reset here on the worker thread, and the row count is read again on each pass of
// the loop.
void ChecksumWorker(int64_t algorithm) {
  AppState.FilesFailed = 0;
  AppState.FilesProcessed = 0;
  // Read once; the size options stay disabled during the job, so this matches what StartJob
  // recorded.
  const int64_t bits = SelectedDigestBits();
  // The worker stops at the pause gate before each change the user can see, and between
  // blocks, so nothing moves while a question is open.
  for (int row = 0; row < platform::ListRowCount(MainWindow, FileList); ++row) {
    WaitIfPaused();
    // Checked after the gate, so a cancel confirmed while paused takes effect before the next row;
    // the loop still runs to the end without touching the remaining rows.
    if (AppState.CancelRequested.load() == 1) {
      continue;  // a cancelled job skips every row it has not begun
    }
    Step(row);
    // Counts rows begun, failed ones included, but not skipped ones; a job cancelled after 3 of 10
    // rows reports 3 of 10.
    AppState.FilesProcessed += 1;
    // Set to the row's index before hashing, so the bar shows how many rows are complete.
    platform::SetProgressValue(MainWindow, JobProgress, row);
    WaitIfPaused();
    platform::ListSetRowImage(MainWindow, FileList, row, ImageRowBusy);
    WaitIfPaused();
    platform::ListSelectOnly(MainWindow, FileList, row);
    const std::string path = platform::ListRowNativePath(MainWindow, FileList, row);
    // WaitIfPaused is passed as the between-blocks callback, so a pause also stops the worker
    // inside a large file.
    const std::u16string checksum = FileChecksum(path, algorithm, bits, WaitIfPaused);
    WaitIfPaused();
    if (checksum.empty()) {
      platform::ListSetRowImage(MainWindow, FileList, row, ImageRowFailed);
      AppState.FilesFailed += 1;
    } else {
      // The image is chosen from the row and its checksum before the text is written.
      platform::ListSetRowImage(MainWindow, FileList, row, ImageForComputedRow(row, checksum));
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

// The worker waits while the question is open; only an answer of 1 sets both flags, and the worker
// resumes either way.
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

// Builds the heading (finished or cancelled), then processed over total rows, then the count of
// failed files.
std::u16string JobSummary(bool cancelled, int64_t processed, int64_t rows, int64_t failed) {
  using platform::NumberToUtf16;
  return LookupText(cancelled ? u"tReqCANCELLED" : u"tReqFINISHED") + u"\\n\\n" +
         LookupText(u"tInfoFILESPROCESSED") + u"\t" + NumberToUtf16(processed) + u"\\" +
         NumberToUtf16(rows) + u"\\n" + LookupText(u"tInfoERRORCALCULATE") + u"\t" +
         NumberToUtf16(failed) + u" " + LookupText(u"tInfoFILES");
}

// CancelRequested is cleared at once, but JobCancelled is kept until the summary has been shown,
// since it decides the heading.
void FinishJob() {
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
  // Size options are enabled only for algorithms 3 and 4 (SHA2 and SHA3), the only ones that use a
  // digest size.
  SetOptionsEnabled(kBitsOptions, std::size(kBitsOptions),
                    AppState.Algorithm == 3 || AppState.Algorithm == 4);
  // Rows with an expected checksum get their verdict; only then does the summary grow a line.
  const std::u16string summary =
      JobSummary(AppState.JobCancelled == 1, AppState.FilesProcessed.load(),
                 platform::ListRowCount(MainWindow, FileList), AppState.FilesFailed.load()) +
      VerificationSummaryLine(ApplyVerdicts());
  ShowMessageDialog(AppState.NoticePreset, summary);
  // Reset only after the dialog, so the next job starts uncancelled.
  AppState.JobCancelled = 0;
}
