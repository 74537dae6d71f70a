// The Open and Save file dialogs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// `filter` is "description|pattern|description|pattern…"; the first pair is preselected.
// Returns the chosen native paths; empty when cancelled.
std::vector<std::string> ShowOpenFilesDialog(int owner, const std::u16string& title,
                                             const std::u16string& filter,
                                             const std::string& startFolder);
// Returns the chosen native path; empty when cancelled. Asks nothing before an existing file.
std::string ShowSaveFileDialog(int owner, const std::u16string& title, const std::u16string& filter,
                               const std::string& proposedPath);

}  // namespace platform
