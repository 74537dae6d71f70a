// Checking files against expected checksums: from a checksum list, from a pasted value, and the
// verdict each row gets after a job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class Verdict {
  None,      // no expected checksum: the row behaves as any other
  Match,     // computed and equal to the expected one
  Mismatch,  // computed and different
  Failed,    // expected, but nothing could be computed (a missing file, a read error)
};

// `expected` and `computed` are lower-case hexadecimal; empty `computed` means the row failed or
// was not computed.
Verdict RowVerdict(std::u16string_view expected, std::u16string_view computed);

// A typed or pasted checksum with all white space removed and letters in lower case; empty when
// what remains is empty or holds anything but hexadecimal digits.
std::u16string NormalisedChecksum(std::u16string_view typed);

struct VerdictCounts {
  int64_t expected = 0;  // rows that had an expected checksum
  int64_t matched = 0;
  int64_t differing = 0;
};

// The extra line of the job summary, or the empty text when no row had an expected checksum (the
// summary then stays exactly as it always was). Starts with the message dialog's line break.
std::u16string VerificationSummaryLine(const VerdictCounts& counts);

// The image a row shows once its checksum is known. Any thread.
int ImageForComputedRow(int row, const std::u16string& checksum);
// Gives every row with an expected checksum its verdict image and, on a mismatch, a tool tip with
// both values; returns the counts. Main thread, after the worker has ended.
VerdictCounts ApplyVerdicts();

// Appends the files of the checksum list at `listPath` as rows carrying their expected checksums
// and sets the algorithm and digest-size options to the list's algorithm. Says what went wrong,
// or which lines were left out. False when no row was added.
bool VerifyWithList(const std::string& listPath);
// The context menu's commands.
void VerifyWithChosenList();
void CompareWithChecksum();
void CopyChecksumOfSelection();
void CopyPathOfSelection();
void OpenFolderOfSelection();
// The command line's "--verify LIST", once the window is shown.
void VerifyStartupList();
