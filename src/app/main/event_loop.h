// The main loop and the commands it dispatches.
#pragma once

#include "widgets/events.h"

// Dispatches events until a quit is confirmed; a resize still queued then is recorded too.
void RunEventLoop();
// Hands one event to its command (the loop's body, also used by tests).
void DispatchEvent(const platform::Event& event);

void DeleteSelectedRows();
void DeleteAllRows();
void ConfirmQuit(bool fromCloseBox);
// The system asks the program to end: the normal exit without questions.
void EndForSignal();
void HandleSizeEvent();
