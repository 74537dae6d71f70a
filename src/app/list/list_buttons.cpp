/*
 * Enables the list's row buttons once the list holds rows and no job runs, holding back Remove all
 * and Calculate while a folder's rows are still coming in.
 */
#include "list/list_buttons.h"

#include "list/intake.h"
#include "list/rows.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"

void EnableListButtons() {
  if (AppState.JobRunning == 0 && RowCount() > 0) {
    for (const int control : {ClipboardButton, SaveButton, DeleteButton})
      platform::SetControlEnabled(MainWindow, control, true);
    // Unlike the other three buttons, Remove all also needs the intake finished, the same rule
    // EnableJobButtons keeps.
    if (!IntakeRunning())
      platform::SetControlEnabled(MainWindow, DeleteAllButton, true);
  }
}

void EnableJobButtons() {
  // Both wait until a folder's rows are all in.
  if (IntakeRunning())
    return;
  platform::SetControlEnabled(MainWindow, DeleteAllButton, true);
  platform::SetControlEnabled(MainWindow, CalculateButton, true);
}
