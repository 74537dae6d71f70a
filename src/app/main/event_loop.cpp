#include "main/event_loop.h"

#include "checksum/file_checksum.h"
#include "dialogs/about.h"
#include "dialogs/help.h"
#include "dialogs/message_dialog.h"
#include "image/geometry.h"
#include "job/job.h"
#include "language/string_table.h"
#include "list/export.h"
#include "list/intake.h"
#include "list/list_buttons.h"
#include "list/rows.h"
#include "list/verify.h"
#include "main/language_switching.h"
#include "main/main_window.h"
#include "options/algorithm_options.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/menus.h"
#include "widgets/window.h"

namespace {

void SetEnabled(std::initializer_list<int> controls, bool enabled) {
  for (const int control : controls)
    platform::SetControlEnabled(MainWindow, control, enabled);
}

void CalculateOrCancel() {
  if (AppState.JobRunning == 0) {
    // A click queued just before a big folder was dropped: the job waits for all its rows.
    if (!IntakeRunning())
      StartJob();
  } else {
    RequestCancel();
  }
}

void QuitFromMenu() {
  ConfirmQuit(false);
}

struct Command {
  int id;
  void (*run)();
};

constexpr Command kControlCommands[] = {
    {BrowseButton, BrowseForFiles},       {FileList, EnableListButtons},
    {ClipboardButton, CopyResults},       {SaveButton, SaveResults},
    {DeleteButton, DeleteSelectedRows},   {DeleteAllButton, DeleteAllRows},
    {CalculateButton, CalculateOrCancel},
};

constexpr Command kMenuCommands[] = {
    {MenuOpen, BrowseForFiles},
    {MenuQuit, QuitFromMenu},
    {MenuHelp, ShowHelp},
    {MenuAbout, ShowAboutWindow},
    {MenuWeb, OpenWebsite},
    {MenuVerifyList, VerifyWithChosenList},
    {MenuCompare, CompareWithChecksum},
    {MenuCopyChecksum, CopyChecksumOfSelection},
    {MenuCopyPath, CopyPathOfSelection},
    {MenuOpenFolder, OpenFolderOfSelection},
    {MenuRemove, DeleteSelectedRows},
    {MenuNextProblem, SelectNextProblemAfterSelection},
    {MenuDetails, ShowDetailsOfSelection},
};

// The context menu offers what applies to the list and its selection right now, and nothing
// while a job runs (the list is locked then, like the buttons). Verifying with a list waits for
// a folder's rows still coming in.
void EnableListMenuItems() {
  const bool idle = AppState.JobRunning == 0;
  const int rows = RowCount();
  const std::vector<int> selected = platform::ListSelectedRows(MainWindow, FileList);
  bool selectedComputed = false;
  for (const int row : selected)
    selectedComputed = selectedComputed || RowDigest(row).has_value();
  const std::pair<int, bool> states[] = {
      {MenuVerifyList, idle && !IntakeRunning()},   {MenuCompare, idle && rows > 0},
      {MenuCopyChecksum, idle && selectedComputed}, {MenuCopyPath, idle && !selected.empty()},
      {MenuOpenFolder, idle && !selected.empty()},  {MenuRemove, idle && !selected.empty()},
      {MenuNextProblem, idle && rows > 0},          {MenuDetails, idle && !selected.empty()},
  };
  for (const auto& [item, enabled] : states)
    platform::SetMenuItemEnabled(MainWindow, item, enabled);
}

template <size_t N>
bool RunCommand(const Command (&table)[N], int id) {
  for (const Command& command : table) {
    if (command.id == id) {
      command.run();
      return true;
    }
  }
  return false;
}

bool IsAlgorithmOption(int control) {
  for (const ControlId option : kAlgorithmOptions) {
    if (option == control)
      return true;
  }
  return false;
}

void DispatchMainWindowEvent(const platform::Event& event) {
  using platform::EventKind;
  switch (event.kind) {
    case EventKind::Control:
      if (IsAlgorithmOption(event.id)) {
        ChooseAlgorithm(event.id);
      } else {
        RunCommand(kControlCommands, event.id);
      }
      break;
    case EventKind::Menu:
      if (event.id >= MenuVerifyList && AppState.JobRunning != 0)
        break;  // the list's context menu is closed for the length of a job
      if (event.id == MenuVerifyList && IntakeRunning())
        break;  // a list is matched against every row, once all are in
      if (!RunCommand(kMenuCommands, event.id))
        SwitchLanguage(event.id);
      break;
    case EventKind::Size:
      HandleSizeEvent();
      break;
    case EventKind::Close:
      ConfirmQuit(true);
      break;
    case EventKind::Key:
      // Delete on the list: the Remove button's flow, question included. The list takes no keys
      // while a job runs; the check keeps a key queued just before the start from acting.
      if (event.id == platform::KeyDelete && AppState.JobRunning == 0)
        DeleteSelectedRows();
      break;
    case EventKind::Drop:
      if (event.id == FileList)
        AddDroppedPaths(event.paths);
      break;
    case EventKind::Custom:
      if (event.id == EventJobFinished)
        FinishJob();
      else if (event.id == EventIntakeRows)
        AddListedRows();
      else if (event.id == EventJobTick)
        RefreshJobProgress();
      else if (event.id == EventHelpViewerEnded)
        HelpViewerEnded();
      else if (event.id == EventTerminateRequested)
        EndForSignal();
      else if (event.id == EventListMenuOpening)
        EnableListMenuItems();
      else if (event.id == EventJobRequested && AppState.JobRunning == 0)
        CalculateOrCancel();
      break;
    default:
      break;
  }
}

}  // namespace

void DispatchEvent(const platform::Event& event) {
  if (event.window == MainWindow) {
    DispatchMainWindowEvent(event);
  } else if (event.window == AboutWindow) {
    HandleAboutWindowEvent(event);
  }
}

void RunEventLoop() {
  while (AppState.QuitRequested == 0)
    DispatchEvent(platform::WaitEvent());
  // A resize made while the quit question was open is still queued (the question keeps it for
  // this loop); the size stored at exit must be the window's last one. Nothing else matters now.
  while (const std::optional<platform::Event> event = platform::PollEvent()) {
    if (event->window == MainWindow && event->kind == platform::EventKind::Size)
      HandleSizeEvent();
  }
}

namespace {
void AfterListEmptied() {
  platform::SetControlText(MainWindow, SourceField, u"");
  AppState.ListSignature = {};
  AppState.ListSignatures.clear();
  AppState.ListLinesOutsideSigned = 0;
  SetEnabled({ClipboardButton, SaveButton, DeleteButton, DeleteAllButton, CalculateButton}, false);
}
}  // namespace

void DeleteSelectedRows() {
  std::vector<int> selected = platform::ListSelectedRows(MainWindow, FileList);
  if (selected.empty())
    return;
  if (ShowMessageDialog(AppState.WarningPreset, LookupText(u"tReqDELETE")) == 0)
    return;
  // Highest first, so the lower indices stay valid while rows go.
  for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
    RemoveRow(*row);
  }
  platform::SetControlEnabled(MainWindow, DeleteButton, false);
  if (RowCount() == 0)
    AfterListEmptied();
}

void DeleteAllRows() {
  if (IntakeRunning())
    return;  // the button is off meanwhile; a click queued before it went off
  if (ShowMessageDialog(AppState.WarningPreset, LookupText(u"tReqDELETEALL")) == 0)
    return;
  ClearRows();
  AfterListEmptied();
}

void ConfirmQuit(bool fromCloseBox) {
  if (!fromCloseBox || AppState.JobRunning == 0) {
    if (ShowMessageDialog(AppState.WarningPreset, LookupText(u"tReqSURETOEXIT")) == 1) {
      AppState.QuitRequested = 1;
    }
    return;
  }
  PauseJob();
  const int answer = ShowMessageDialog(AppState.WarningPreset, LookupText(u"tReqINPROGRESSQUIT"));
  if (answer == 0) {
    ResumeJob();
    return;
  }
  // The job's threads stay held at the pause gate: the process ends without waiting for the
  // file being read, and nothing else reads the disk while the preferences are written.
  AppState.CancelRequested = 1;
  AppState.JobCancelled = 1;
  AppState.QuitRequested = 1;
}

void EndForSignal() {
  // A logout or "kill": no questions, a running job is abandoned, and the usual exit follows
  // (preferences written, help viewer ended).
  if (AppState.JobRunning != 0) {
    AppState.CancelRequested = 1;
    AppState.JobCancelled = 1;
    ResumeJob();
  }
  AppState.QuitRequested = 1;
}

void HandleSizeEvent() {
  platform::Size inner = platform::WindowInnerSize(MainWindow);
  const platform::Size client = platform::WindowClientSize(MainWindow);
  // A maximised window may report more than the screen offers; the next start must not open
  // larger than the screen.
  if (platform::IsWindowMaximised(MainWindow))
    inner = FitWindowSize(inner.width, inner.height, platform::AvailableScreenArea());
  AppState.WindowWidth = inner.width;
  AppState.WindowHeight = inner.height;
  LayoutControls(client.width, client.height);
}
