#include "tests/support/message_dialog_script.h"

#include <deque>
#include <optional>
#include <utility>

#include "dialogs/message_dialog.h"

namespace {

std::deque<int> g_scriptedAnswers;
std::vector<ShownMessageDialog> g_shown;
std::function<void()> g_openHook;

std::optional<int> RecordAndAnswer(const MessageDialogSpec& spec, const std::u16string& text) {
  // The request is recorded even when no scripted answer remains.
  g_shown.push_back({spec, text});
  if (g_scriptedAnswers.empty())
    return std::nullopt;
  const int answer = g_scriptedAnswers.front();
  g_scriptedAnswers.pop_front();
  return answer;
}

void Opened() {
  if (g_openHook)
    g_openHook();
}

void StandIn() {
  SetMessageDialogStandIn({RecordAndAnswer, Opened});
}

}  // namespace

void ScriptMessageDialogAnswers(const std::vector<int>& answers) {
  g_scriptedAnswers.assign(answers.begin(), answers.end());
  StandIn();
}

const std::vector<ShownMessageDialog>& ShownMessageDialogs() {
  return g_shown;
}

void ClearShownMessageDialogs() {
  g_shown.clear();
  StandIn();
}

void SetMessageDialogOpenHook(std::function<void()> hook) {
  g_openHook = std::move(hook);
  StandIn();
}
