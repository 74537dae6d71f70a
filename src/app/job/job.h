// The checksum job: start, cancel, pause around questions, and the end on the main thread.
#pragma once

#include <cstdint>
#include <string>

void StartJob();
void RequestCancel();
void FinishJob();
// Moves the bar inside the current file and writes its text (share, rate, time left) from what
// the worker has read. Main thread, on every EventJobTick while a job runs.
void RefreshJobProgress();
// Holds the worker at its next safe point while a question is open; never blocks the caller.
void PauseJob();
void ResumeJob();
// How long the running job has worked, in milliseconds, not counting the time a cancel question
// was open. Any thread.
int64_t JobRunningMs();

// The notice at the end of a job. Its line breaks are the two characters backslash and n,
// which the message dialog turns into real ones.
std::u16string JobSummary(bool cancelled, int64_t processed, int64_t rows, int64_t failed);
