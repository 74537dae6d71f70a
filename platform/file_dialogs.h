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
// Test hook: the filter pair that the next scripted Save answer reports as selected (default 0).
void ScriptSaveFilterChoice(int filterIndex);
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

// A small modal box asking for one line of text, with OK and Cancel. Nothing when cancelled.
std::optional<std::u16string> ShowTextInputDialog(int owner, const std::u16string& title,
                                                  const std::u16string& prompt,
                                                  const std::u16string& okText,
                                                  const std::u16string& cancelText);
// Test hook: the next text input boxes answer these, in order, without showing anything; an
// answer of nullopt is a cancel.
void ScriptTextInputAnswers(const std::vector<std::optional<std::u16string>>& answers);

}  // namespace platform
