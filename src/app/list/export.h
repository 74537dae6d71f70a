// The results leave the program: to the clipboard or to a text file.
#pragma once

void CopyResults();
void SaveResults();
// At start-up: when the program last ended in the middle of rewriting a file in place (killed,
// or the machine went down), a warning names that file, which may be damaged.
void ReportInterruptedSave();
