#include "list/intake.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>

#include "checksum/path_text.h"
#include "language/string_table.h"
#include "list/list_buttons.h"
#include "list/rows.h"
#include "os/files.h"
#include "os/text.h"
#include "os/threads.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_dialogs.h"

namespace {

// A folder with more entries than this is listed on the lister thread; below it, listing,
// sorting and adding take a few milliseconds, done at once.
constexpr size_t kFolderEntriesAtOnce = 10000;
// Rows added in one step of the window's loop: a few milliseconds of work. Later batches are
// larger, a quarter of the rows before them: each insertion costs the view a pass over all its
// rows, so a fixed size would make a million rows cost many millions of those.
constexpr size_t kFirstBatchRows = 16384;
// The most rows of a batch, however many came before: a step stays well under a tenth of a
// second on a slower machine.
constexpr size_t kMostBatchRows = 65536;
// Batches that may wait for the window before the lister waits in turn: bounds their memory.
constexpr size_t kMostBatchesWaiting = 4;

// Rows in list order, their paths one after the other in one block.
struct RowBatch {
  std::string paths;
  std::vector<uint32_t> ends;  // where each path ends in `paths`
  std::vector<bool> listedAsRegularFile;
  size_t rowsToCome = 0;  // this batch's and every later one's: the room the store reserves
};

// Shared by the main thread and the lister thread; the fields under `mutex`.
struct Lister {
  std::mutex mutex;
  std::condition_variable room;  // the lister waits here while the window is behind
  std::deque<RowBatch> batches;
  bool finished = false;  // the folder's last batch is in `batches`
  bool posted = false;    // an EventIntakeRows is queued or being handled
  std::atomic<bool> stop{false};
  platform::JoinableThread thread;
};
Lister g_lister;

// What was added while a folder was being listed: a path, or the files chosen in one browse.
struct WaitingIntake {
  std::string path;
  std::vector<std::string> chosen;
};

// Main thread only.
struct Intake {
  bool running = false;
  std::string folder;  // being listed, with its trailing separator
  std::deque<WaitingIntake> waiting;
  void (*afterwards)() = nullptr;
};
Intake g_intake;

void SetSource(const std::string& folder) {
  platform::SetControlText(MainWindow, SourceField, platform::Utf8ToUtf16(folder));
}

// The folder the source field names, as a native path.
std::string SourceFolder() {
  return FolderPart(platform::Utf16ToUtf8(platform::ControlText(MainWindow, SourceField)));
}

// Asks the main thread for the next batch.
platform::Event IntakeRowsEvent() {
  return {platform::EventKind::Custom, MainWindow, EventIntakeRows, {}};
}

// Lister thread: hands the batch over (and the news that it is the last), waiting while the
// window is behind. False: asked to stop.
bool HandOver(RowBatch& batch, bool last) {
  std::unique_lock lock(g_lister.mutex);
  g_lister.room.wait(
      lock, [] { return g_lister.batches.size() < kMostBatchesWaiting || g_lister.stop.load(); });
  if (g_lister.stop)
    return false;
  if (!batch.ends.empty())
    g_lister.batches.push_back(std::move(batch));
  batch = {};
  g_lister.finished = last;
  if (!g_lister.posted) {
    g_lister.posted = true;
    platform::PostEvent(IntakeRowsEvent());
  }
  return true;
}

// Lister thread: the files lying directly in the folder, in the order a listing in one step
// gives. The first batch is picked out of the unsorted listing (a few passes over it, not a
// whole sort), so it reaches the window while the rest is sorted.
void ListInBatches(const std::string& folder) {
  platform::FolderListing listing =
      platform::ListFolderWithin(folder, {.stop = &g_lister.stop, .sorted = false});
  std::vector<platform::FolderEntry>& files = listing.entries;
  std::erase_if(files, [](const platform::FolderEntry& entry) { return entry.isFolder; });
  const auto first =
      files.begin() + static_cast<ptrdiff_t>(std::min(kFirstBatchRows, files.size()));
  std::nth_element(files.begin(), first, files.end(), platform::FolderEntryLess);
  std::sort(files.begin(), first, platform::FolderEntryLess);
  bool restSorted = first == files.end();
  RowBatch batch;
  for (size_t at = 0; at < files.size();) {
    const size_t count =
        std::min(std::clamp(at / 4, kFirstBatchRows, kMostBatchRows), files.size() - at);
    batch.rowsToCome = files.size() - at;
    for (size_t end = at + count; at < end; ++at) {
      batch.paths += folder;
      batch.paths += files[at].name;
      batch.ends.push_back(static_cast<uint32_t>(batch.paths.size()));
      batch.listedAsRegularFile.push_back(files[at].isRegularFile);
    }
    if (!HandOver(batch, at == files.size()))
      return;
    if (!restSorted) {
      std::sort(first, files.end(), platform::FolderEntryLess);
      restSorted = true;
    }
  }
  if (files.empty())
    HandOver(batch, true);
}

void AddBatch(const RowBatch& batch) {
  BeginAddingRows(batch.rowsToCome);
  uint32_t start = 0;
  for (size_t at = 0; at < batch.ends.size(); ++at) {
    AddRow(std::string_view(batch.paths).substr(start, batch.ends[at] - start),
           batch.listedAsRegularFile[at]);
    start = batch.ends[at];
  }
  EndAddingRows();
}

void ForgetLister() {
  std::lock_guard lock(g_lister.mutex);
  g_lister.batches.clear();
  g_lister.finished = false;
  g_lister.posted = false;
}

// Only the files lying directly in the folder; sub-folders are not entered.
void AddFolderNow(const std::string& path, const std::vector<platform::FolderEntry>& entries) {
  const std::string folder = WithTrailingSeparator(path);
  BeginAddingRows(entries.size());
  std::string rowPath = folder;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isFolder)
      continue;
    rowPath.resize(folder.size());
    rowPath += entry.name;
    AddRow(rowPath, entry.isRegularFile);
  }
  EndAddingRows();
  if (RowCount() > 0) {
    SetSource(folder);
    EnableJobButtons();
  }
}

// A folder too big to list at once goes to the lister thread.
void StartListing(const std::string& path) {
  const std::string folder = WithTrailingSeparator(path);
  ForgetLister();
  g_lister.stop = false;
  g_intake.running = true;
  g_intake.folder = folder;
  platform::SetControlEnabled(MainWindow, CalculateButton, false);
  platform::SetControlEnabled(MainWindow, DeleteAllButton, false);
  if (!platform::StartJoinableThread(g_lister.thread, [folder] { ListInBatches(folder); })) {
    // No thread: listed here, as in one step.
    g_intake.running = false;
    if (const auto entries = platform::ListFolder(path))
      AddFolderNow(path, *entries);
  }
}

void AddPathNow(const std::string& path) {
  switch (platform::KindOfPath(path)) {
    case platform::PathKind::Missing:
      return;
    case platform::PathKind::Folder: {
      platform::FolderListing listing =
          platform::ListFolderWithin(path, {.most = kFolderEntriesAtOnce});
      if (listing.outcome == platform::ListingOutcome::TooMany)
        StartListing(path);
      else if (listing.outcome == platform::ListingOutcome::Listed)
        AddFolderNow(path, listing.entries);
      return;
    }
    case platform::PathKind::File:
    case platform::PathKind::Other:  // a FIFO or device: listed, and fails safely in the job
      SetSource(FolderPart(path));
      AddRow(path);
      EnableJobButtons();
      return;
  }
}

void AddChosenNow(const std::vector<std::string>& chosen) {
  SetSource(FolderPart(chosen.front()));
  BeginAddingRows(chosen.size());
  for (const std::string& path : chosen)
    AddRow(path);
  EndAddingRows();
  EnableJobButtons();
}

// What waited for a listing, in its order, until one of them starts another listing.
void TakeWaiting() {
  while (!g_intake.running && !g_intake.waiting.empty()) {
    const WaitingIntake next = std::move(g_intake.waiting.front());
    g_intake.waiting.pop_front();
    if (next.chosen.empty())
      AddPathNow(next.path);
    else
      AddChosenNow(next.chosen);
  }
  if (!g_intake.running && g_intake.afterwards != nullptr)
    std::exchange(g_intake.afterwards, nullptr)();
}

void EndListing() {
  platform::JoinThread(g_lister.thread);
  ForgetLister();
  g_intake.running = false;
  if (RowCount() > 0)
    EnableJobButtons();
  TakeWaiting();
}

}  // namespace

void BrowseForFiles() {
  const std::vector<std::string> chosen = platform::ShowOpenFilesDialog(
      MainWindow, LookupText(u"tReqOPENFILE"), LookupText(u"tReqOPENPATTERN"), SourceFolder());
  if (chosen.empty())
    return;
  if (g_intake.running)
    g_intake.waiting.push_back({{}, chosen});
  else
    AddChosenNow(chosen);
}

void AddPath(const std::string& path) {
  if (g_intake.running)
    g_intake.waiting.push_back({path, {}});
  else
    AddPathNow(path);
}

void AddDroppedPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    AddPath(path);
}

void AddStartupPath() {
  if (!AppState.CommandLineSource.empty())
    AddPath(AppState.CommandLineSource);
}

void AddListedRows() {
  if (!g_intake.running)
    return;  // stopped since it was posted
  RowBatch batch;
  bool more = false;
  bool finished = false;
  {
    std::lock_guard lock(g_lister.mutex);
    if (!g_lister.batches.empty()) {
      batch = std::move(g_lister.batches.front());
      g_lister.batches.pop_front();
    }
    more = !g_lister.batches.empty();
    finished = g_lister.finished && !more;
    // With nothing left, the lister posts again for its next batch.
    g_lister.posted = more;
  }
  g_lister.room.notify_one();
  if (!batch.ends.empty()) {
    AddBatch(batch);
    SetSource(g_intake.folder);
  }
  if (more) {
    // The next batch after the window has drawn and taken its input.
    platform::PostEventAfterPendingWork(IntakeRowsEvent());
  } else if (finished) {
    EndListing();
  }
}

bool IntakeRunning() {
  return g_intake.running;
}

void RunAfterIntake(void (*then)()) {
  if (g_intake.running)
    g_intake.afterwards = then;
  else
    then();
}

void StopIntake() {
  if (g_intake.running) {
    {
      std::lock_guard lock(g_lister.mutex);
      g_lister.stop = true;
    }
    g_lister.room.notify_one();
    platform::JoinThread(g_lister.thread);
    ForgetLister();
  }
  g_intake = {};
}
