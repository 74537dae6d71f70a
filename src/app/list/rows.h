// The rows of the file list: the one place that holds what a row is. Each keeps its path as the
// native bytes it came from (so a file whose name is not valid UTF-8 is still read), its state,
// the digest computed for it with the algorithm that made it, the digest it is expected to have
// (from a checksum list or a pasted value) and why it failed. The list on screen is a view of
// these rows; every reader (the job, export, copy, compare, verdicts) asks them, never the view.
//
// The rows change only on the main thread in number (added, removed, cleared); a row's state and
// digest may change from any thread, under the rows' own lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/digest.h"
#include "checksum/file_checksum.h"

enum class RowState : uint8_t {
  Queued,
  Busy,
  Done,    // a digest was computed
  Failed,  // no digest: see RowFailureOf
};

struct RowFailure {
  DigestFailure cause = DigestFailure::None;
  int error = 0;  // errno of an Unreadable failure
};

// Main thread: the list shows these rows from now on (once, as the main window is made).
void ShowRowsInFileList();

// Main thread. Rows added between these two calls reach the list as one change; `expectedRows`
// only reserves room. Calls may nest.
void BeginAddingRows(size_t expectedRows);
void EndAddingRows();
// A queued row. `listedAsRegularFile` records that a folder listing found a regular file there,
// which lets the reader skip its own look before opening it.
void AddRow(std::string_view nativePath, bool listedAsRegularFile = false);
void RemoveRow(int row);
void ClearRows();
// Every row back to queued, without digest or failure, in one step; expected digests stay.
void ResetRowsForJob();

// Any thread.
int RowCount();
std::string RowPath(int row);
// The path as the list shows it (U+FFFD for bytes that are not UTF-8).
std::u16string RowPathText(int row);
bool RowListedAsRegularFile(int row);
RowState RowStateOf(int row);
std::optional<Digest> RowDigest(int row);
std::optional<Digest> RowExpected(int row);
RowFailure RowFailureOf(int row);
// The computed digest as the list shows it: lower-case hexadecimal; empty: none.
std::u16string RowChecksumText(int row);
void SetRowBusy(int row);
void SetRowDigest(int row, const Digest& digest);
void SetRowFailed(int row, const RowFailure& failure);

// Main thread. `confirmed` false: the value's algorithm is only a guess that the files could not
// confirm (a list of SHA2 or SHA3 values without a tag), so the value is never compared.
void SetRowExpected(int row, const Digest& expected, bool confirmed = true);
bool RowExpectedConfirmed(int row);
// The rows that expect a digest, in order, found in one pass.
std::vector<int> RowsWithExpected();
// The verdict of a row's computed digest against its expected one.
Verdict RowVerdict(int row);

// What the list shows for a row: its image and the note of its tool tip (in the current
// language). Main thread.
int RowImage(int row);
std::u16string RowNote(int row);
