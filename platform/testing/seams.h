// Seams into the platform layer's private state for tests. Each is defined beside the state it
// sets, but declared only here, in the testing library, so the program itself cannot reach them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Folders the program asks the file manager to open are recorded here instead of being opened;
// nullptr opens them again.
void RecordOpenedFoldersForTests(std::vector<std::string>* record);
// The tokens that name temporary files come from `source`; nullptr restores the random source.
void SetTemporaryTokenSourceForTests(uint64_t (*source)());
// ProgramFolder() answers `folder` (with its trailing separator).
void SetProgramFolderForTests(const std::string& folder);
// The next programs started behave as if the kernel could give no pidfd.
void SetPidfdOpenFailsForTests(bool fails);

}  // namespace platform
