// Seams into the program's commands for tests. Each is defined beside the state it sets, but
// declared only here, in the testing library, so the program itself cannot reach them.
#pragma once

#include <string>

// Called on the worker thread as each row begins, and with -1 right before the end-of-job event
// is posted.
void SetWorkerStepHookForTests(void (*hook)(int row));
// The program started instead of the help viewer (empty: the viewer).
void SetHelpProgramForTests(const std::string& program);
