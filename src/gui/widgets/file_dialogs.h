// The Open and Save file dialogs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// `filter` is "description|pattern|description|pattern…"; the first pair is preselected.
// Returns the chosen native paths; empty when cancelled.
std::vector<std::string> ShowOpenFilesDialog(int owner, const std::u16string& title,
                                             const std::u16string& filter,
                                             const std::string& startFolder);
// Returns the chosen native path; empty when cancelled. Asks nothing before an existing file.
// `chosenFilter`, when given, receives the index of the filter pair the user left selected.
std::string ShowSaveFileDialog(int owner, const std::u16string& title, const std::u16string& filter,
                               const std::string& proposedPath, int* chosenFilter = nullptr);

// A small modal box asking for one line of text, with OK and Cancel. Nothing when cancelled.
std::optional<std::u16string> ShowTextInputDialog(int owner, const std::u16string& title,
                                                  const std::u16string& prompt,
                                                  const std::u16string& okText,
                                                  const std::u16string& cancelText);

}  // namespace platform
