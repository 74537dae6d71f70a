#include "list/intake.h"

#include "checksum/path_text.h"
#include "language/string_table.h"
#include "list/list_buttons.h"
#include "list/rows.h"
#include "os/files.h"
#include "os/text.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"
#include "widgets/file_dialogs.h"

namespace {

void SetSource(const std::string& folder) {
  platform::SetControlText(MainWindow, SourceField, platform::Utf8ToUtf16(folder));
}

// The folder the source field names, as a native path.
std::string SourceFolder() {
  return FolderPart(platform::Utf16ToUtf8(platform::ControlText(MainWindow, SourceField)));
}

}  // namespace

void BrowseForFiles() {
  const std::vector<std::string> chosen = platform::ShowOpenFilesDialog(
      MainWindow, LookupText(u"tReqOPENFILE"), LookupText(u"tReqOPENPATTERN"), SourceFolder());
  if (chosen.empty())
    return;
  SetSource(FolderPart(chosen.front()));
  BeginAddingRows(chosen.size());
  for (const std::string& path : chosen)
    AddRow(path);
  EndAddingRows();
  EnableJobButtons();
}

void AddPath(const std::string& path) {
  switch (platform::KindOfPath(path)) {
    case platform::PathKind::Missing:
      return;
    case platform::PathKind::Folder: {
      const auto entries = platform::ListFolder(path);
      if (!entries)
        return;
      const std::string folder = WithTrailingSeparator(path);
      // Only the files lying directly in the folder; sub-folders are not entered.
      BeginAddingRows(entries->size());
      std::string rowPath = folder;
      for (const platform::FolderEntry& entry : *entries) {
        if (entry.isFolder)
          continue;
        rowPath.resize(folder.size());
        rowPath += entry.name;
        AddRow(rowPath, entry.isRegularFile);
      }
      EndAddingRows();
      if (RowCount() > 0) {
        SetSource(folder);
        EnableJobButtons();
      }
      return;
    }
    case platform::PathKind::File:
    case platform::PathKind::Other:  // a FIFO or device: listed, and fails safely in the job
      SetSource(FolderPart(path));
      AddRow(path);
      EnableJobButtons();
      return;
  }
}

void AddDroppedPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    AddPath(path);
}

void AddStartupPath() {
  if (!AppState.CommandLineSource.empty())
    AddPath(AppState.CommandLineSource);
}
