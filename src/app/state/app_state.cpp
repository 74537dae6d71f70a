#include "state/app_state.h"

#include <new>

AppStateRecord AppState;

void RestoreInitialAppState() {
  // The record holds atomics, which cannot be assigned as a whole; building it anew in place
  // takes every initial value from the one definition above.
  AppState.~AppStateRecord();
  new (&AppState) AppStateRecord();
}
