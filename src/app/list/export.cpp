#include "list/export.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "checksum/checksum_list.h"
#include "checksum/path_text.h"
#include "checksum/result_text.h"
#include "dialogs/message_dialog.h"
#include "language/string_table.h"
#include "list/rows.h"
#include "os/files.h"
#include "os/process.h"
#include "os/text.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "state/product_info.h"
#include "widgets/clipboard.h"
#include "widgets/controls.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_list.h"
#include "widgets/window.h"

namespace {

// The result text of every row of the list, in list order.
std::string ListResultText(ResultPathForm form) {
  std::vector<ResultRow> rows;
  const int count = RowCount();
  rows.reserve(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row)
    rows.push_back({RowPathText(row), RowChecksumText(row), RowPath(row)});
  return BuildResultText(rows, form);
}

// The checksum-list forms follow the text format's filter pairs in the Save dialog.
constexpr ListForm kListForms[] = {ListForm::Gnu, ListForm::Bsd};
constexpr const char16_t* kListFormKeys[] = {u"tReqSAVELISTGNU", u"tReqSAVELISTBSD"};

// Pairs of description and pattern; a last description without its pattern still counts, as the
// dialog shows it as an entry.
int FilterPairCount(const std::u16string& filter) {
  return static_cast<int>((std::count(filter.begin(), filter.end(), u'|') + 2) / 2);
}

std::u16string ListFileExtension() {
  const AlgorithmInfo* info = FindAlgorithm(static_cast<Algorithm>(AppState.ResultAlgorithm));
  return info != nullptr ? platform::Utf8ToUtf16(info->name) : u"txt";
}

// The rows a saved list leaves out, by why.
struct LeftOut {
  int64_t failed = 0;         // no checksum could be computed
  int64_t notCalculated = 0;  // never computed (added after the job, or the job was cancelled)
  int64_t differing = 0;      // computed, but not the checksum they were expected to have
};

// Every computed row as a line of the list. Rows without a checksum cannot be checked by anyone,
// and a row that differs from its expected checksum would hand on a damaged file's checksum as
// if it were good: both are left out and counted.
std::string ListFormText(ListForm form, const std::string& listFolder, LeftOut& leftOut) {
  std::vector<ListRow> rows;
  leftOut = {};
  const int count = RowCount();
  for (int row = 0; row < count; ++row) {
    const std::optional<Digest> digest = RowDigest(row);
    if (!digest) {
      ++(RowStateOf(row) == RowState::Failed ? leftOut.failed : leftOut.notCalculated);
      continue;
    }
    if (RowVerdict(row) == Verdict::Mismatch) {
      ++leftOut.differing;
      continue;
    }
    rows.push_back({RowPath(row), HexOfDigest(*digest)});
  }
  return BuildChecksumList(form, static_cast<Algorithm>(AppState.ResultAlgorithm), rows,
                           listFolder);
}

// A rewrite in place that a kill stops half-way leaves a damaged file and nobody to say so. A
// note beside the preferences, "<process number>\n<file>", lives while such a rewrite runs, so
// the next start can tell the user. None without a preferences folder.
std::string InterruptedSaveNotePath() {
  if (AppState.PrefsHome.empty())
    return {};
  return AppState.PrefsHome + kProductFileName + ".saving";
}

// The longer notices get the room they need in every language.
constexpr platform::Size kLongNotice{560, 250};

// What a failed save tells: always the truth about the file on disk, and where the results are.
struct SaveFailureNotice {
  std::u16string text;
  std::optional<platform::Size> size;
};
SaveFailureNotice SaveFailure(const std::string& name, const platform::FileWriteResult& written) {
  if (written.outcome == platform::FileWriteOutcome::Damaged)
    return {LookupTextFilled(u"tReqSAVEDAMAGED", {ShownPath(name)}), kLongNotice};
  if (!written.refusedLink.empty())
    return {LookupTextFilled(u"tReqSAVELINK", {ShownPath(written.refusedLink)}), kLongNotice};
  return {LookupText(u"tReqSAVEERROR"), std::nullopt};
}

}  // namespace

void CopyResults() {
  // Straight from memory: a temporary file would only add ways to fail. The clipboard carries
  // text, so a name that is not UTF-8 goes there as the list shows it.
  platform::SetClipboardText(platform::Utf8ToUtf16(ListResultText(ResultPathForm::Unicode)));
  // A shorter notice for a one-line text; the shared preset stays as it is for everyone else.
  MessageDialogSpec notice = AppState.NoticePreset;
  notice.Height = 120;
  ShowMessageDialog(notice, LookupText(u"tReqCLIPBOARD"));
}

void SaveResults() {
  const std::string source = platform::Utf16ToUtf8(platform::ControlText(MainWindow, SourceField));
  const std::u16string textFilter = LookupText(u"tReqSAVEPATTERN");
  // The dialog hides the patterns of its filters, so a list type names its own, as the text
  // type's description does.
  const std::u16string pattern = u"*." + ListFileExtension();
  std::u16string filter = textFilter;
  for (const char16_t* key : kListFormKeys)
    filter += u"|" + LookupText(key) + u" (" + pattern + u")|" + pattern;
  int chosenFilter = 0;
  std::string name = platform::ShowSaveFileDialog(MainWindow, LookupText(u"tReqSAVEDATA"), filter,
                                                  FolderPart(source) + "Checksum", &chosenFilter);
  if (name.empty())
    return;
  const int listForm = chosenFilter - FilterPairCount(textFilter);
  const bool asList = listForm >= 0 && listForm < static_cast<int>(std::size(kListForms));
  platform::SetWindowEnabled(MainWindow, false);
  if (!HasExtension(platform::Utf8ToUtf16(name)))
    name += asList ? "." + platform::Utf16ToUtf8(ListFileExtension()) : ".txt";
  // Written beside the target and renamed over it, so a failure leaves any old file whole (in a
  // folder that takes no new file, rewritten in place only once the room is reserved). Names
  // keep their own bytes, so each saved line names a file that exists, as other checksum tools
  // on this system write them.
  LeftOut leftOut;
  const std::string content = asList ? ListFormText(kListForms[listForm], FolderPart(name), leftOut)
                                     : ListResultText(ResultPathForm::NativeBytes);
  const std::string note = InterruptedSaveNotePath();
  const platform::FileWriteResult written = platform::WriteFileSafely(name, content, [&] {
    if (!note.empty()) {
      platform::WriteFileAtomically(note,
                                    std::to_string(platform::CurrentProcessId()) + "\n" + name);
    }
  });
  // Ended, one way or the other, and this process tells the user itself.
  if (written.inPlace && !note.empty())
    platform::RemoveFile(note);
  const bool saved = written.outcome == platform::FileWriteOutcome::Written;
  platform::SetWindowEnabled(MainWindow, true);
  const std::pair<const char16_t*, int64_t> leftOutLines[] = {
      {u"tInfoERRORCALCULATE", leftOut.failed},
      {u"tInfoNOTCALCULATED", leftOut.notCalculated},
      {u"tInfoLEFTOUTDIFFER", leftOut.differing},
  };
  std::u16string leftOutText;
  for (const auto& [key, count] : leftOutLines) {
    if (count > 0) {
      leftOutText += u"\\n" + LookupText(key) + u"\t" + platform::NumberToUtf16(count) + u" " +
                     LookupText(u"tInfoFILES");
    }
  }
  if (saved && !leftOutText.empty())
    ShowMessageDialog(AppState.NoticePreset, LookupText(u"tReqSAVELEFTOUT") + u"\\n" + leftOutText);
  if (!saved) {
    const SaveFailureNotice notice = SaveFailure(name, written);
    ShowWarningNotice(notice.text, notice.size);
  }
}

void ReportInterruptedSave() {
  const std::string note = InterruptedSaveNotePath();
  if (note.empty())
    return;
  constexpr size_t kLongestNote = 64 * 1024;
  const std::optional<std::string> text = platform::ReadWholeFile(note, kLongestNote);
  if (!text)
    return;
  const size_t lineEnd = text->find('\n');
  int writer = 0;
  const char* numberEnd = text->data() + std::min(lineEnd, text->size());
  const std::from_chars_result number = std::from_chars(text->data(), numberEnd, writer);
  const bool numbered = number.ec == std::errc() && number.ptr == numberEnd;
  // Another instance that is saving right now has not been interrupted.
  if (numbered && writer != platform::CurrentProcessId() && platform::ProcessExists(writer))
    return;
  platform::RemoveFile(note);
  if (!numbered || lineEnd == std::string::npos || lineEnd + 1 == text->size())
    return;
  const std::string file = text->substr(lineEnd + 1);
  ShowWarningNotice(LookupTextFilled(u"tReqSAVEINTERRUPTED", {ShownPath(file)}), kLongNotice);
}
