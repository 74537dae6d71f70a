// The rows of the file list: the one place that holds what a row is. Each keeps its path as the
// native bytes it came from (so a file whose name is not valid UTF-8 is still read), its state,
// the digests computed for it with the algorithms that made them, every digest it is expected to
// have (each claim of a checksum list line or a pasted value, with where it came from) and why it
// failed. The list on screen is a view of
// these rows; every reader (the job, export, copy, compare, verdicts) asks them, never the view.
//
// The rows change only on the main thread in number (added, removed, cleared); a row's state and
// digest may change from any thread, under the rows' own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// A native path as the list, tool tips and notices show it: its UTF-8 text (U+FFFD for other
// bytes) with direction controls made visible (WithDirectionControlsShown), so that a name cannot
// disguise itself. Never for what is saved, exported or copied.
std::u16string ShownPath(std::string_view path);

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
// Every row back to queued, without digests or failure, in one step; expected digests stay.
void ResetRowsForJob();

// Any thread.
int RowCount();
std::string RowPath(int row);
// The path's text as export and the clipboard give it: its characters as they are (U+FFFD for
// bytes that are not UTF-8).
std::u16string RowPathText(int row);
// The path as the list, its tool tips and the notices show it: RowPathText with direction
// controls made visible (ShownPath).
std::u16string RowShownPath(int row);
bool RowListedAsRegularFile(int row);
RowState RowStateOf(int row);
// The digest the list shows (the algorithm the job was started with).
std::optional<Digest> RowDigest(int row);
// Every digest computed for the row: the one shown, then those its claims needed.
std::vector<Digest> RowDigests(int row);
RowFailure RowFailureOf(int row);
// The computed digest as the list shows it: lower-case hexadecimal; empty: none.
std::u16string RowChecksumText(int row);
void SetRowBusy(int row);
void SetRowDigest(int row, const Digest& digest);
// `shown` as the list shows it, and the digests computed beside it in the same reading.
void SetRowDigests(int row, const Digest& shown, std::span<const Digest> more);
void SetRowFailed(int row, const RowFailure& failure);

// One claim about a row's file: the digest a line of a checksum list, or a pasted value, says it
// has, and where it came from.
struct Expectation {
  Digest digest;
  // Neither a tag nor the list's name said which algorithm made the value: every algorithm of its
  // length is a candidate (see CandidateAlgorithms), `digest.algorithm` only the likeliest.
  bool anyOfItsLength = false;
  std::string list;  // the list's path (native bytes); empty: a pasted value
  int64_t line = 0;  // the line of the list
};

// Main thread. Adds a claim to the row. A value the row expects already (of the same algorithm,
// or as open) adds nothing, wherever it came from: false then.
bool AddRowExpectation(int row, const Expectation& expectation);
// Main thread. A pasted value replaces the value pasted before; the lists' claims stay.
void SetRowPastedExpectation(int row, const Digest& digest, bool anyOfItsLength);
std::vector<Expectation> RowExpectations(int row);
// The algorithms a job computes for the row in one reading: `shown` (for the checksum column)
// first, then every other one its claims need.
std::vector<Algorithm> RowAlgorithms(int row, Algorithm shown);
// The rows that expect a digest, in order, found in one pass.
std::vector<int> RowsWithExpected();
// The verdict of a row's computed digests against every one of its claims (WorseVerdict).
Verdict RowVerdict(int row);

// What the list shows for a row: its image and the note of its tool tip (in the current
// language). Main thread.
int RowImage(int row);
std::u16string RowNote(int row);
// The row's state in words ("Queued", "Differs" …), as a screen reader hears it first. Main
// thread.
std::u16string RowStateWords(int row);
