#include "checksum/export.h"

#include "app/app_state.h"
#include "app/ids.h"
#include "checksum/path_text.h"
#include "checksum/result_text.h"
#include "dialogs/message_dialog.h"
#include "lang/string_table.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/file_dialogs.h"
#include "platform/file_list.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// The result text of every row of the list, in list order.
std::string ListResultText(ResultPathForm form) {
  std::vector<ResultRow> rows;
  const int count = platform::ListRowCount(MainWindow, FileList);
  rows.reserve(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row) {
    rows.push_back({platform::ListCellText(MainWindow, FileList, row, 0),
                    platform::ListCellText(MainWindow, FileList, row, 1),
                    platform::ListRowNativePath(MainWindow, FileList, row)});
  }
  return BuildResultText(rows, form);
}

}  // namespace

void CopyResults() {
  // Straight from memory: a temporary file would only add ways to fail. The clipboard carries
  // text, so a name that is not UTF-8 goes there as the list shows it.
  platform::SetClipboardText(platform::Utf8ToUtf16(ListResultText(ResultPathForm::Unicode)));
  AppState.NoticePreset.Height = 120;
  ShowMessageDialog(AppState.NoticePreset, LookupText(u"tReqCLIPBOARD"));
  AppState.NoticePreset.Height = 160;
}

void SaveResults() {
  const std::string source = platform::Utf16ToUtf8(platform::ControlText(MainWindow, SourceField));
  std::string name =
      platform::ShowSaveFileDialog(MainWindow, LookupText(u"tReqSAVEDATA"),
                                   LookupText(u"tReqSAVEPATTERN"), FolderPart(source) + "Checksum");
  if (name.empty())
    return;
  platform::SetWindowEnabled(MainWindow, false);
  if (!HasExtension(platform::Utf8ToUtf16(name)))
    name += ".txt";
  // Written beside the target and renamed over it, so a failure leaves any old file whole. Names
  // keep their own bytes, so each saved line names a file that exists, as other checksum tools
  // on this system write them.
  const bool saved =
      platform::WriteFileAtomically(name, ListResultText(ResultPathForm::NativeBytes));
  platform::SetWindowEnabled(MainWindow, true);
  if (!saved) {
    MessageDialogSpec warning = AppState.NoticePreset;
    warning.Image = ImageWarning;
    warning.TextColor = 0;
    ShowMessageDialog(warning, LookupText(u"tReqSAVEERROR"));
  }
}
