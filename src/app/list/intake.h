// Bringing files into the list: the open dialog, drops, and the command-line argument.
//
// A folder is added in the step that names it, unless it holds so many entries that listing
// and sorting them would stop the window: such a folder is listed on the intake's own thread,
// and its rows come in batches, one step of the window's loop each, in the order a listing in
// one step would have given. Paths added meanwhile wait, and are added after it in their order.
// Calculate and Remove all wait for the whole folder.
#pragma once

#include <string>
#include <vector>

void BrowseForFiles();
// Each entry is one native path.
void AddDroppedPaths(const std::vector<std::string>& paths);
void AddPath(const std::string& path);
void AddStartupPath();

// Main thread: EventIntakeRows, posted by the lister: adds the next batch of its rows.
void AddListedRows();
// Main thread: a folder's rows are still coming in.
bool IntakeRunning();
// Main thread: runs `then` once no intake runs (at once when none does).
void RunAfterIntake(void (*then)());
// Main thread: ends a running intake at once (the rows already added stay) and forgets what
// waited for it; the lister is joined. For quitting.
void StopIntake();
