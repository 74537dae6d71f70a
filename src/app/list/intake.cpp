#include "list/intake.h"

#include "checksum/path_text.h"
#include "core/app_state.h"
#include "core/ids.h"
#include "file_list/file_list.h"
#include "language/string_table.h"
#include "os/files.h"
#include "os/text.h"
#include "widgets/controls.h"
#include "widgets/file_dialogs.h"

namespace {

void AppendQueuedRow(const std::string& path, bool listedAsRegularFile = false) {
  platform::ListAppendRow(MainWindow, FileList, path, ImageRowQueued, listedAsRegularFile);
}

void SetSource(const std::string& folder) {
  platform::SetControlText(MainWindow, SourceField, platform::Utf8ToUtf16(folder));
}

void EnableJobButtons() {
  platform::SetControlEnabled(MainWindow, DeleteAllButton, true);
  platform::SetControlEnabled(MainWindow, CalculateButton, true);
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
  platform::ListBeginAppending(MainWindow, FileList, chosen.size());
  for (const std::string& path : chosen)
    AppendQueuedRow(path);
  platform::ListEndAppending(MainWindow, FileList);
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
      platform::ListBeginAppending(MainWindow, FileList, entries->size());
      std::string rowPath = folder;
      for (const platform::FolderEntry& entry : *entries) {
        if (entry.isFolder)
          continue;
        rowPath.resize(folder.size());
        rowPath += entry.name;
        AppendQueuedRow(rowPath, entry.isRegularFile);
      }
      platform::ListEndAppending(MainWindow, FileList);
      if (platform::ListRowCount(MainWindow, FileList) > 0) {
        SetSource(folder);
        EnableJobButtons();
      }
      return;
    }
    case platform::PathKind::File:
    case platform::PathKind::Other:  // a FIFO or device: listed, and fails safely in the job
      SetSource(FolderPart(path));
      AppendQueuedRow(path);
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
