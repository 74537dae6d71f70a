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
// Test hook: the next file dialogs answer these, in order, without showing anything.
void ScriptFileDialogAnswers(const std::vector<std::vector<std::string>>& answers);
// Test hook: the next Open dialog is really shown, gets `name` typed into its name field and is
// confirmed as with Return; if it stays open then, it is cancelled.
void TypeIntoNextOpenDialog(const std::string& name);
struct FileDialogRecord {
  std::u16string title;
  std::u16string filter;
  std::string start;
};
// What the last file dialog was asked to show (for tests).
FileDialogRecord LastFileDialog();

}  // namespace platform
