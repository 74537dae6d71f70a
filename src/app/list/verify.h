// Checking files against expected checksums: from a checksum list, from a pasted value, and the
// verdict each row gets after a job.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "signature/list_signature.h"

// A typed or pasted checksum with all white space removed and letters in lower case; empty when
// what remains is empty or holds anything but hexadecimal digits.
std::u16string NormalisedChecksum(std::u16string_view typed);

struct VerdictCounts {
  int64_t expected = 0;  // rows that had an expected checksum
  int64_t matched = 0;
  int64_t differing = 0;
  int64_t notChecked = 0;  // a claim whose algorithm was not computed (and none differs)
};

// The extra line of the job summary, or the empty text when no row had an expected checksum (the
// summary then stays exactly as it always was). Starts with the message dialog's line break.
std::u16string VerificationSummaryLine(const VerdictCounts& counts);

// The lines the job summary adds for the signatures of the lists taken in: the worst verdict
// (`check`) with the day it was signed, the key (grouped as GnuPG prints fingerprints), one line
// per signature file when there were several (`each`), and the lines outside an inline-signed
// list's signed part. Empty when the list had no signature, so the summary stays as it always
// was. Starts with the message dialog's line break.
std::u16string SignatureSummaryLine(const SignatureCheck& check, int64_t linesOutsideSigned,
                                    std::span<const SignatureCheck> each = {});

// The verdicts of every row with an expected checksum (each row shows its own). Main thread,
// after the worker has ended.
VerdictCounts CountVerdicts();

// Selects only the first row after `after` (wrapping round to the top) whose expected checksum
// differs or whose file failed, and scrolls it into view. False, with the selection left as it
// is, when there is none.
bool SelectNextProblem(int after);
// Main thread, at a job's end: selects the first problem (as SelectNextProblem(-1)) and lets the
// next "Next problem" start there, so that every problem is visited once, in order.
void SelectFirstProblemAfterJob();
// The job summary's lines naming the files that differ ("Differs: beta.iso") or failed, in list
// order, at most five and then how many more; empty when there are none. Starts with the message
// dialog's line break.
std::u16string ProblemFilesSummaryLines();

// Appends the files of the checksum list at `listPath` as rows carrying their expected checksums
// and sets the algorithm and digest-size options to the list's algorithm. Says what went wrong,
// or which lines were left out. False when no row was added. Files already in the list get the
// list's claims on their row rather than a second row; every line is a claim of its own, with
// its own algorithm, and a value a row expects already adds nothing. The list's signature,
// inline or beside it, is checked first, before any file is read: a bad or unreadable one is
// warned of at once (the checksums are still compared), and the summary of the next job tells
// the verdict. Of a list signed inline only the signed part is read. When only the values'
// length tells the algorithm, the job computes every algorithm of that length (nothing is read
// here).
bool VerifyWithList(const std::string& listPath);
// The context menu's commands.
void VerifyWithChosenList();
void CompareWithChecksum();
void CopyChecksumOfSelection();
void CopyPathOfSelection();
void OpenFolderOfSelection();
void SelectNextProblemAfterSelection();
// The selected row's details (path, state, expected and computed checksums or why it failed) in a
// dialog: what its tool tip shows, for the keyboard.
void ShowDetailsOfSelection();
// The command line's "--verify LIST", once the window is shown.
void VerifyStartupList();
