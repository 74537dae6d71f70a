#include "list/list_buttons.h"

#include "list/rows.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"

void EnableListButtons() {
  if (AppState.JobRunning == 0 && RowCount() > 0) {
    for (const int control : {ClipboardButton, SaveButton, DeleteButton, DeleteAllButton})
      platform::SetControlEnabled(MainWindow, control, true);
  }
}

void EnableJobButtons() {
  platform::SetControlEnabled(MainWindow, DeleteAllButton, true);
  platform::SetControlEnabled(MainWindow, CalculateButton, true);
}
