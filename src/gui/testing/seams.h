// Seams into the gui layer's private state for tests. Each is defined beside the state it sets,
// but declared only here, in the testing library, so the program itself cannot reach them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Folders the program asks the file manager to open are recorded here instead of being opened;
// nullptr opens them again.
void RecordOpenedFoldersForTests(std::vector<std::string>* record);

}  // namespace platform
