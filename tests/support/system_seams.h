// Seams into the system layer's private state for tests. Each is defined beside the state it
// sets, but declared only here, among the tests, so the programs themselves cannot reach them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The tokens that name temporary files come from `source`; nullptr restores the random source.
void SetTemporaryTokenSourceForTests(uint64_t (*source)());
// ProgramFolder() answers `folder` (with its trailing separator).
void SetProgramFolderForTests(const std::string& folder);
// The next programs started behave as if the kernel could give no pidfd.
void SetPidfdOpenFailsForTests(bool fails);

}  // namespace platform
