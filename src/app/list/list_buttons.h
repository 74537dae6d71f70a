// The buttons that act on the list's rows follow what the list holds.
#pragma once

// Copy, Save, Remove and Remove all are enabled once the list has rows and no job runs (Remove
// all once no folder's rows are still coming in); a click in the list comes here too.
void EnableListButtons();
// Remove all and Calculate are enabled once rows came in and no folder's rows are still coming.
void EnableJobButtons();
