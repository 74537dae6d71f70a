// Message dialogs that answer by script and a record of every one asked for, for tests and
// benchmarks. Any of these calls puts the script in place of the window for the rest of the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "state/message_dialog_spec.h"

// The next dialogs answer these, in order, without opening a window.
void ScriptMessageDialogAnswers(const std::vector<int>& answers);
struct ShownMessageDialog {
  MessageDialogSpec spec;
  std::u16string text;
};
// Every dialog asked for since the last ClearShownMessageDialogs, scripted or shown.
const std::vector<ShownMessageDialog>& ShownMessageDialogs();
void ClearShownMessageDialogs();
// Called once the dialog window is visible, before it waits for an answer.
void SetMessageDialogOpenHook(std::function<void()> hook);
