// Starting, watching and ending another program, and opening a web address. A started program
// is held through a pidfd, so a recycled process number can never be mistaken for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The number of this process.
int CurrentProcessId();
// Whether a process of that number exists now (numbers are recycled: only a hint).
bool ProcessExists(int processId);

// A started program packed into one 64-bit word (0: none), so two threads can share it whole.
using ProgramHandle = int64_t;

// Starts `program` with `arguments` (each passed as one argument, never through a shell) in
// `workingFolder`. A program name without "/" is searched on PATH. 0 when it could not start,
// or when it started but cannot be held (it then runs on unwatched and is reaped in the
// background). The program gets SIGTERM when the calling thread ends, so it never outlives the
// process that started it from its main thread.
ProgramHandle StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& workingFolder);
// True while the program runs. Once it has ended, it is reaped here (no zombie is left).
bool IsProgramRunning(ProgramHandle handle);
// Asks the program to end (SIGTERM), then forces it (SIGKILL) after `graceMs`; reaps it.
void TerminateProgram(ProgramHandle handle, int graceMs);
// Waits up to `timeoutMs` for the program to end, without reaping it. True once it has ended.
bool WaitForProgramEnd(ProgramHandle handle, int timeoutMs);
// A second handle to the same program, for another thread to wait on; 0 when none could be
// made. Each handle is released on its own.
ProgramHandle DuplicateProgram(ProgramHandle handle);
// Gives the handle back to the system.
void ReleaseProgram(ProgramHandle handle);
int ProgramProcessId(ProgramHandle handle);

}  // namespace platform
