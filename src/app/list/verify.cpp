#include "list/verify.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <span>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "checksum/checksum_list.h"
#include "checksum/digest.h"
#include "checksum/path_text.h"
#include "dialogs/message_dialog.h"
#include "language/string_table.h"
#include "list/list_buttons.h"
#include "list/rows.h"
#include "options/algorithm_options.h"
#include "os/files.h"
#include "os/text.h"
#include "signature/list_signature.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/clipboard.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_list.h"
#include "widgets/toolkit.h"

namespace {

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == u'\u00a0' || c == u'\u2009' || c == u'\u202f' || c == u'\u3000' || c == u'\ufeff';
}

char16_t LowerHexDigit(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))
    return c;
  if (c >= u'A' && c <= u'F')
    return static_cast<char16_t>(c - u'A' + u'a');
  return 0;
}

void ShowNotice(const std::u16string& text) {
  ShowMessageDialog(AppState.NoticePreset, text);
}

// The algorithm a pasted value of `hexDigits` digits is shown as, the likeliest of those of its
// length: the one the options compute when it has that length, else the same family's (SHA2 and
// SHA3 share their lengths), else the common one. The value is compared with every algorithm of
// its length all the same.
Algorithm LikeliestAlgorithmOfPastedValue(size_t hexDigits) {
  const Algorithm chosen = AlgorithmOfWindow(AppState.Algorithm, SelectedDigestBits());
  if (AppState.Algorithm == AlgorithmSha2 || AppState.Algorithm == AlgorithmSha3) {
    const Algorithm sameFamily =
        AlgorithmOfWindow(AppState.Algorithm, static_cast<int64_t>(hexDigits) * 4);
    if (DigestBytes(sameFamily) * 2 == hexDigits)
      return sameFamily;
  }
  const Algorithm likeliest = AlgorithmOfHexLength(hexDigits, chosen);
  if (likeliest != Algorithm::None)
    return likeliest;
  const std::vector<Algorithm> candidates = AlgorithmsOfHexLength(hexDigits);
  return candidates.empty() ? Algorithm::None : candidates.front();
}

// The shown names of `algorithms`, joined by commas.
std::u16string ShownNames(const std::vector<Algorithm>& algorithms) {
  std::u16string names;
  for (const Algorithm algorithm : algorithms) {
    if (const AlgorithmInfo* info = FindAlgorithm(algorithm))
      names += (names.empty() ? u"" : u", ") + platform::Utf8ToUtf16(info->shownName);
  }
  return names;
}

std::u16string CountLine(const char16_t* labelKey, int64_t count) {
  return LookupText(labelKey) + u"\t" + platform::NumberToUtf16(count);
}

// The row the context menu's single-row commands act on: the current selection's first row.
int FirstSelectedRow() {
  const std::vector<int> selected = platform::ListSelectedRows(MainWindow, FileList);
  return selected.empty() ? -1 : selected.front();
}

// The text `valueOf` gives for every selected row that has one, one per line, without a line end
// after the last: a single value pastes cleanly into a field.
void CopyOfSelection(std::u16string (*valueOf)(int row)) {
  std::u16string text;
  for (const int row : platform::ListSelectedRows(MainWindow, FileList)) {
    const std::u16string cell = valueOf(row);
    if (cell.empty())
      continue;
    if (!text.empty())
      text += u"\n";
    text += cell;
  }
  if (!text.empty())
    platform::SetClipboardText(text);
}

// Why the list at `path` cannot be taken, before reading it; nullptr when it may be read.
const char16_t* ReasonListCannotBeRead(const std::string& path) {
  switch (platform::KindOfPath(path)) {
    case platform::PathKind::Missing:
      return u"tInfoLISTMISSING";
    case platform::PathKind::Folder:
      return u"tInfoLISTFOLDER";
    case platform::PathKind::Other:
      return u"tInfoFAILNOTREGULAR";
    case platform::PathKind::File:
      break;
  }
  const int64_t size = platform::FileSize(path).value_or(0);
  if (size == 0)
    return u"tInfoLISTEMPTY";
  if (static_cast<uint64_t>(size) > kMaxChecksumListBytes)
    return u"tInfoLISTTOOLARGE";
  return nullptr;
}

// The options follow the list's first line when the window offers its algorithm, so the
// checksum column shows values of the list's kind; a value whose length several algorithms share
// leaves options that compute one of them as they are. Other lines and other candidates are
// computed beside it.
void SelectOptionsForList(const ListEntry& first) {
  const Algorithm chosen = AlgorithmOfWindow(AppState.Algorithm, SelectedDigestBits());
  if (first.algorithmFromLength && DigestBytes(chosen) * 2 == first.checksum.size())
    return;
  const AlgorithmInfo* info = FindAlgorithm(first.algorithm);
  if (info != nullptr && info->windowAlgorithm >= 0)
    SelectOptionsFor(*info);
}

// Gives the pasted value to the chosen rows (every row when none is chosen) as their expected
// value, replacing a value pasted before.
void ExpectPastedValue(const Digest& pasted, bool anyOfItsLength) {
  std::vector<int> targets = platform::ListSelectedRows(MainWindow, FileList);
  if (targets.empty()) {
    for (int row = 0, rows = RowCount(); row < rows; ++row)
      targets.push_back(row);
  }
  for (const int row : targets)
    SetRowPastedExpectation(row, pasted, anyOfItsLength);
}

// After a job, a pasted value that no computed digest equals was compared only with the
// algorithms computed. Unless every algorithm it may come from was, the user is told which ones
// were not and may have the files read again with them: the value then becomes the expected
// value, as before a job. Never "no file has this checksum" for a value not compared.
void OfferToComputeCandidates(const Digest& pasted, bool anyOfItsLength, int rows) {
  const std::vector<Algorithm> candidates = CandidateAlgorithms(pasted, anyOfItsLength);
  std::vector<Algorithm> computed;
  std::vector<Algorithm> missing;
  for (const Algorithm candidate : candidates) {
    bool everywhere = true;
    for (int row = 0; row < rows && everywhere; ++row) {
      if (RowStateOf(row) != RowState::Done)
        continue;  // a file that could not be read has no digest of any algorithm
      const std::vector<Digest> digests = RowDigests(row);
      everywhere = std::any_of(digests.begin(), digests.end(),
                               [&](const Digest& d) { return d.algorithm == candidate; });
    }
    (everywhere ? computed : missing).push_back(candidate);
  }
  if (missing.empty()) {
    ShowNotice(LookupText(u"tReqNOMATCH"));
    return;
  }
  const Algorithm shown = AlgorithmOfWindow(AppState.Algorithm, SelectedDigestBits());
  const std::u16string question =
      computed.empty()
          ? LookupTextFilled(u"tReqCOMPUTEOTHER", {ShownNames({shown}), ShownNames(missing)})
          : LookupTextFilled(u"tReqCOMPUTECANDIDATES", {ShownNames(computed), ShownNames(missing)});
  if (ShowMessageDialog(AppState.QuestionPreset, question) != 1)
    return;
  ExpectPastedValue(pasted, anyOfItsLength);
  platform::PostEvent({platform::EventKind::Custom, MainWindow, EventJobRequested, {}});
}

// The signature warnings say what happened and what it means: they need more room than a
// notice of one sentence.
constexpr platform::Size kSignatureWarningSize{560, 230};
// The room one signature file's line takes in the warning, wrapped once.
constexpr int kSignatureLineHeight = 40;

// The warning shown as a list is taken in, for the verdicts that say it is not authentic: the
// worst of its signatures decides, and a revoked key is warned of as a bad signature is, since
// whoever holds the key now could have signed.
const char16_t* SignatureWarningKey(const SignedList& list) {
  switch (list.check.verdict) {
    case SignatureVerdict::Bad:
      return u"tReqSIGBAD";
    case SignatureVerdict::Unreadable:
      return u"tReqSIGUNREADABLE";
    case SignatureVerdict::None:
    case SignatureVerdict::Good:
    case SignatureVerdict::GoodUntrusted:
    case SignatureVerdict::KeyMissing:
      break;
  }
  for (const SignatureCheck& check : list.each) {
    if (check.reason == SignatureReason::KeyRevoked)
      return u"tReqSIGREVOKED";
  }
  return nullptr;
}

// The summary's words for each verdict (in the order of SignatureVerdict); the good one names its
// signer as %1.
constexpr const char16_t* kVerdictKeys[] = {
    nullptr,        u"tInfoSIGGOOD",       u"tInfoSIGUNTRUSTED", u"tInfoSIGKEYMISSING",
    u"tInfoSIGBAD", u"tInfoSIGUNREADABLE",
};

// Why a good signature is not verified, or why it could not be checked (in the order of
// SignatureReason).
constexpr const char16_t* kReasonKeys[] = {
    nullptr,
    u"tInfoSIGKEYBESIDE",
    u"tInfoSIGKEYNOTVALID",
    u"tInfoSIGKEYREVOKED",
    u"tInfoSIGKEYEXPIRED",
    u"tInfoSIGEXPIRED",
    u"tInfoSIGNOKEYFILE",
    nullptr,  // the signature file went away: "unreadable" says it
    u"tInfoSIGNOKEYFILE",
    u"tInfoSIGNOGNUPG",
    nullptr,  // the keyring that cannot be read replaces the verdict's words
};

static_assert(std::size(kVerdictKeys) == static_cast<size_t>(SignatureVerdict::Unreadable) + 1);
static_assert(std::size(kReasonKeys) ==
              static_cast<size_t>(SignatureReason::KeyringUnreadable) + 1);

// Remembers what the signatures of a list taken in said, for the job's summary. Rows of an
// earlier list may still be there: the summary then tells the worst of the signatures, so that a
// good list added after an altered one cannot hide it, and each signature file once.
void KeepListSignature(const SignedList& list, bool rowsBefore) {
  const auto severity = [](const SignatureCheck& check) {
    return SignatureSeverity(check.verdict);
  };
  if (!rowsBefore) {
    AppState.ListSignature = list.check;
    AppState.ListSignatures = list.each;
    AppState.ListLinesOutsideSigned = list.linesOutsideSigned;
    return;
  }
  if (severity(list.check) >= severity(AppState.ListSignature))
    AppState.ListSignature = list.check;
  for (const SignatureCheck& check : list.each) {
    const auto same = std::find_if(
        AppState.ListSignatures.begin(), AppState.ListSignatures.end(),
        [&](const SignatureCheck& kept) { return kept.signaturePath == check.signaturePath; });
    if (same == AppState.ListSignatures.end())
      AppState.ListSignatures.push_back(check);
    else
      *same = check;
  }
  AppState.ListLinesOutsideSigned += list.linesOutsideSigned;
}

// The words for one signature's verdict: why, when the verdict needs it, and the day it was
// signed, where a good signature vouches for it (an old list served again shows its old date).
std::u16string VerdictWords(const SignatureCheck& check) {
  const char16_t* verdictKey = kVerdictKeys[static_cast<size_t>(check.verdict)];
  if (verdictKey == nullptr)
    return {};
  std::u16string words;
  if (check.reason == SignatureReason::KeyringUnreadable)
    words =
        LookupTextFilled(u"tInfoSIGKEYRINGUNREADABLE", {platform::Utf8ToUtf16(check.reasonDetail)});
  else if (check.verdict == SignatureVerdict::Good)
    words = LookupTextFilled(verdictKey, {platform::Utf8ToUtf16(check.signer)});
  else
    words = LookupText(verdictKey);
  if (const char16_t* reasonKey = kReasonKeys[static_cast<size_t>(check.reason)])
    words += u" " + LookupText(reasonKey);
  const bool vouched =
      check.verdict == SignatureVerdict::Good || check.verdict == SignatureVerdict::GoodUntrusted;
  if (vouched && check.signedAt > 0)
    words += u", " + LookupTextFilled(u"tInfoSIGDATE",
                                      {platform::Utf8ToUtf16(SignatureDateText(check.signedAt))});
  return words;
}

// One line per signature file, when a list came with several (or the lists taken in had
// several): its name, or its whole path when they lie in different folders, and its verdict.
std::u16string EachSignatureLines(std::span<const SignatureCheck> each) {
  std::u16string lines;
  if (each.size() < 2)
    return lines;
  const std::string folder = FolderPart(each.front().signaturePath);
  const bool oneFolder = std::all_of(each.begin(), each.end(), [&](const SignatureCheck& check) {
    return FolderPart(check.signaturePath) == folder;
  });
  for (const SignatureCheck& check : each) {
    const std::string shown =
        oneFolder ? check.signaturePath.substr(folder.size()) : check.signaturePath;
    lines += u"\\n" + ShownPath(shown) + u"\t" + VerdictWords(check);
  }
  return lines;
}

// A 40-digit OpenPGP fingerprint in groups of four, with a wider gap in the middle, as GnuPG and
// publishers' pages print it; any other key text as it is.
std::u16string ShownKey(const std::string& key) {
  const std::u16string text = platform::Utf8ToUtf16(key);
  constexpr size_t kFingerprintDigits = 40;
  if (text.size() != kFingerprintDigits)
    return text;
  std::u16string grouped;
  for (size_t at = 0; at < text.size(); at += 4) {
    if (at > 0)
      grouped += at == kFingerprintDigits / 2 ? u"  " : u" ";
    grouped += text.substr(at, 4);
  }
  return grouped;
}

}  // namespace

std::u16string NormalisedChecksum(std::u16string_view typed) {
  std::u16string checksum;
  for (const char16_t c : typed) {
    if (IsWhiteSpace(c))
      continue;
    const char16_t digit = LowerHexDigit(c);
    if (digit == 0)
      return {};
    checksum.push_back(digit);
  }
  return checksum;
}

std::u16string VerificationSummaryLine(const VerdictCounts& counts) {
  if (counts.expected == 0)
    return {};
  using platform::NumberToUtf16;
  std::u16string line = u"\\n" + LookupText(u"tInfoVERIFIED") + u"\t" +
                        NumberToUtf16(counts.matched) + u" " + LookupText(u"tInfoMATCH") + u", " +
                        NumberToUtf16(counts.differing) + u" " + LookupText(u"tInfoDIFFER");
  // Values of another algorithm were not compared at all; saying nothing of them would read as
  // if they had been.
  if (counts.notChecked > 0)
    line += u", " + NumberToUtf16(counts.notChecked) + u" " + LookupText(u"tInfoNOTCHECKEDCOUNT");
  return line;
}

std::u16string SignatureSummaryLine(const SignatureCheck& check, int64_t linesOutsideSigned,
                                    std::span<const SignatureCheck> each) {
  const std::u16string verdict = VerdictWords(check);
  if (verdict.empty())
    return {};
  std::u16string line = u"\\n" + LookupText(u"tInfoSIGNATURE") + u"\t" + verdict;
  // The key to compare with the publisher's page, unless the signature proved nothing at all.
  if (!check.fingerprint.empty() && check.verdict != SignatureVerdict::Bad &&
      check.verdict != SignatureVerdict::Unreadable) {
    const char16_t* label =
        check.verdict == SignatureVerdict::Good ? u"tInfoSIGKEY" : u"tInfoSIGCOMPARE";
    line += u"\\n" + LookupText(label) + u"\t" + ShownKey(check.fingerprint);
  }
  line += EachSignatureLines(each);
  if (linesOutsideSigned > 0)
    line += u"\\n" + CountLine(u"tInfoSIGOUTSIDE", linesOutsideSigned);
  return line;
}

VerdictCounts CountVerdicts() {
  VerdictCounts counts;
  // Only rows with an expected value are looked at: a list of a million files that came from a
  // folder has none, and the job's end must not stall on them.
  for (const int row : RowsWithExpected()) {
    counts.expected += 1;
    switch (RowVerdict(row)) {
      case Verdict::Match:
        counts.matched += 1;
        break;
      case Verdict::Mismatch:
        counts.differing += 1;
        break;
      case Verdict::NotChecked:
        counts.notChecked += 1;
        break;
      case Verdict::None:
      case Verdict::Failed:
        break;
    }
  }
  return counts;
}

std::u16string ProblemFilesSummaryLines() {
  // Enough to name the damaged file of a typical download; a long tail is counted, not listed,
  // so the summary still fits on the screen.
  constexpr int64_t kNamesShown = 5;
  std::u16string lines;
  int64_t problems = 0;
  for (const int row : RowsWithExpected()) {
    // A row a cancelled job never reached has no digest either, but nothing failed there.
    const RowState state = RowStateOf(row);
    const char16_t* key = state == RowState::Failed ? u"tInfoFAILEDFILE"
                          : state == RowState::Done && RowVerdict(row) == Verdict::Mismatch
                              ? u"tInfoDIFFERSFILE"
                              : nullptr;
    if (key == nullptr)
      continue;
    if (++problems <= kNamesShown) {
      const std::u16string path = RowPathText(row);
      lines += u"\\n" + LookupTextFilled(key, {path.substr(FolderPart(path).size())});
    }
  }
  if (problems > kNamesShown) {
    lines += u"\\n" +
             LookupTextFilled(u"tInfoMOREFILES", {platform::NumberToUtf16(problems - kNamesShown)});
  }
  return lines;
}

namespace {

// The first row with a problem after `after`, wrapping round to the top; -1: none.
int NextProblemRow(int after) {
  int first = -1;
  for (const int row : RowsWithExpected()) {
    const Verdict verdict = RowVerdict(row);
    if (verdict != Verdict::Mismatch && verdict != Verdict::Failed)
      continue;
    if (row > after)
      return row;
    if (first < 0)
      first = row;  // the first from the top, should none follow `after`
  }
  return first;
}

int FirstProblemRow() {
  return NextProblemRow(-1);
}

// The problem row the job's end selected, until "Next problem" has been there; -1: none.
int g_unvisitedFirstProblem = -1;

}  // namespace

bool SelectNextProblem(int after) {
  const int first = NextProblemRow(after);
  if (first < 0)
    return false;
  platform::ListSelectOnly(MainWindow, FileList, first);
  platform::FlushPendingUpdates();  // the commands that follow see the new selection
  return true;
}

bool VerifyWithList(const std::string& listPath) {
  if (ListNameSaysBlake3(listPath)) {
    ShowWarningNotice(LookupText(u"tReqLISTUNSUPPORTED"));
    return false;
  }
  const char16_t* reason = ReasonListCannotBeRead(listPath);
  const std::u16string name = ShownPath(listPath.substr(FolderPart(listPath).size()));
  std::optional<ChecksumList> list;
  SignedList checkedList;
  if (reason == nullptr) {
    // The signature first, before any file the list names is read.
    bool read = false;
    checkedList = ReadSignedList(listPath, {}, kMaxChecksumListBytes, read);
    if (!read)
      reason = u"tInfoLISTUNREADABLE";
  }
  if (reason == nullptr) {
    // The entries come from the bytes whose signature was checked (a list without a signature
    // gave all of its bytes), so the file is read once. Every line counts with its own
    // algorithm: a list may mix them.
    list = ParseChecksumList(checkedList.text, listPath, FolderPart(listPath), Algorithm::None,
                             false, true);
    // A list that looks signed but in which no signature could be checked gave no line at all.
    if (list->entries.empty() && checkedList.check.verdict == SignatureVerdict::Unreadable) {
      ShowWarningNotice(LookupText(u"tReqSIGNOSIGNEDTEXT") + u"\\n\\n" + name,
                        kSignatureWarningSize);
      return false;
    }
    if (list->entries.empty())
      reason = u"tInfoLISTNOLINE";
  }
  if (reason != nullptr) {
    ShowWarningNotice(LookupText(u"tReqLISTERROR") + u"\\n\\n" + name + u"\\n" +
                      LookupText(reason));
    return false;
  }
  KeepListSignature(checkedList, RowCount() > 0);
  // A list that is not its publisher's is said at once, before a job; its checksums are still
  // compared, since a user may want to know what else changed.
  if (const char16_t* warning = SignatureWarningKey(checkedList)) {
    // Each signature file's line may wrap once.
    const int eachLines =
        checkedList.each.size() > 1 ? static_cast<int>(checkedList.each.size()) : 0;
    ShowWarningNotice(
        LookupText(warning) + u"\\n\\n" + name + EachSignatureLines(checkedList.each),
        platform::Size{kSignatureWarningSize.width,
                       kSignatureWarningSize.height + kSignatureLineHeight * eachLines});
  }
  SelectOptionsForList(list->entries.front());
  // A file already in the list gets the list's claims on its row: listed twice, it would be read
  // twice and counted twice in the verdicts. Each line is a claim of its own; a value the row
  // expects already adds nothing.
  std::unordered_map<std::string, int> rowOfPath;
  const int existing = RowCount();
  rowOfPath.reserve(static_cast<size_t>(existing) + list->entries.size());
  for (int row = 0; row < existing; ++row)
    rowOfPath.emplace(RowPath(row), row);
  BeginAddingRows(list->entries.size());
  for (const ListEntry& entry : list->entries) {
    const auto [found, added] = rowOfPath.emplace(entry.path, RowCount());
    if (added)
      AddRow(entry.path);
    if (std::optional<Digest> expected = DigestFromHex(entry.algorithm, entry.checksum))
      AddRowExpectation(found->second,
                        {std::move(*expected), entry.algorithmFromLength, listPath, entry.line});
  }
  EndAddingRows();
  platform::SetControlText(MainWindow, SourceField, platform::Utf8ToUtf16(FolderPart(listPath)));
  EnableJobButtons();
  // A damaged list still gives its good lines; the user learns what was left out.
  if (list->malformedCount > 0) {
    ShowNotice(LookupText(u"tReqLISTSKIPPED") + u"\\n\\n" +
               CountLine(u"tInfoMALFORMED", list->malformedCount));
  }
  return true;
}

void VerifyWithChosenList() {
  const std::vector<std::string> chosen = platform::ShowOpenFilesDialog(
      MainWindow, LookupText(u"tReqVERIFYLIST"), LookupText(u"tReqVERIFYPATTERN"),
      FolderPart(platform::Utf16ToUtf8(platform::ControlText(MainWindow, SourceField))));
  if (!chosen.empty())
    VerifyWithList(chosen.front());
}

void CompareWithChecksum() {
  const std::optional<std::u16string> typed = platform::ShowTextInputDialog(
      MainWindow, LookupText(u"tReqCOMPARETITLE"), LookupText(u"tReqCOMPAREPROMPT"),
      LookupText(u"tGenOK"), LookupText(u"tMainCANCEL"));
  if (!typed)
    return;
  const std::u16string checksum = NormalisedChecksum(*typed);
  if (checksum.empty()) {
    ShowWarningNotice(LookupText(u"tReqNOTCHECKSUM"));
    return;
  }
  // Its length tells the algorithms it may come from; every one of them is compared.
  const std::vector<Algorithm> candidates = AlgorithmsOfHexLength(checksum.size());
  const bool anyOfItsLength = candidates.size() > 1;
  const std::optional<Digest> pasted =
      DigestFromHex(LikeliestAlgorithmOfPastedValue(checksum.size()), checksum);
  if (!pasted) {
    ShowWarningNotice(LookupText(u"tReqBADLENGTH"));
    return;
  }
  const int rows = RowCount();
  bool anyComputed = false;
  for (int row = 0; row < rows && !anyComputed; ++row)
    anyComputed = RowStateOf(row) == RowState::Done;

  if (!anyComputed) {
    // Before a job the value says what the chosen files should give; with nothing chosen, it is
    // meant for every file in the list (usually the one download just added).
    ExpectPastedValue(*pasted, anyOfItsLength);
    // The next job computes every algorithm the value may come from beside the options' one; the
    // options turn to the value's likeliest algorithm only when they compute none of them, and
    // the notice says so.
    std::u16string notice = LookupText(u"tReqEXPECTEDSET");
    const Algorithm chosen = AlgorithmOfWindow(AppState.Algorithm, SelectedDigestBits());
    if (const AlgorithmInfo* info = FindAlgorithm(pasted->algorithm);
        info != nullptr && info->windowAlgorithm >= 0 &&
        std::find(candidates.begin(), candidates.end(), chosen) == candidates.end()) {
      SelectOptionsFor(*info);
      notice +=
          u"\\n\\n" + LookupTextFilled(u"tReqVALUEALGORITHM", {platform::Utf8ToUtf16(info->tag)});
    }
    ShowNotice(notice);
    return;
  }

  std::vector<int> matching;
  for (int row = 0; row < rows; ++row) {
    if (CompareWithDigests(*pasted, anyOfItsLength, RowDigests(row)) == Verdict::Match)
      matching.push_back(row);
  }
  if (matching.empty()) {
    OfferToComputeCandidates(*pasted, anyOfItsLength, rows);
    return;
  }
  for (int row = 0; row < rows; ++row)
    platform::ListSetSelected(MainWindow, FileList, row, false);
  std::u16string names;
  constexpr size_t kNamesShown = 3;
  for (size_t i = 0; i < matching.size(); ++i) {
    platform::ListSetSelected(MainWindow, FileList, matching[i], true);
    if (i < kNamesShown) {
      const std::u16string path = RowShownPath(matching[i]);
      names += u"\\n" + path.substr(FolderPart(path).size());
    }
  }
  if (matching.size() > kNamesShown)
    names += u"\\n…";
  EnableListButtons();  // a selection now exists: Remove and the export buttons follow it
  ShowNotice(LookupText(u"tReqMATCHFOUND") + u"\\n" + names);
}

void CopyChecksumOfSelection() {
  CopyOfSelection(RowChecksumText);
}

void CopyPathOfSelection() {
  CopyOfSelection(RowPathText);
}

void OpenFolderOfSelection() {
  const int row = FirstSelectedRow();
  if (row < 0)
    return;
  const std::string folder = FolderPart(RowPath(row));
  platform::OpenFolderInFileManager(folder.empty() ? std::string("./") : folder);
}

void ShowDetailsOfSelection() {
  const int row = FirstSelectedRow();
  if (row < 0)
    return;
  // What the row's tool tip tells a mouse user, in a dialog a keyboard reaches and can copy:
  // the path, the state, then the note's lines (or the checksum of a row without one).
  std::u16string note = RowNote(row);
  if (note.empty())
    note = RowChecksumText(row);
  std::u16string text = RowPathText(row) + u"\\n" + RowStateWords(row);
  int64_t lines = 2;
  if (!note.empty()) {
    text += u"\\n";
    lines += 1;
    for (const char16_t unit : note) {
      if (unit == u'\n') {
        text += u"\\n";
        lines += 1;
      } else {
        text.push_back(unit);
      }
    }
  }
  // A whole checksum of 128 digits fits on a line of this width.
  constexpr int64_t kDetailsWidth = 720;
  constexpr int64_t kLineHeight = 22;
  MessageDialogSpec notice = AppState.NoticePreset;
  notice.Width = std::max(notice.Width, kDetailsWidth);
  notice.Height += kLineHeight * lines;
  ShowMessageDialog(notice, text);
}

void SelectFirstProblemAfterJob() {
  g_unvisitedFirstProblem = SelectNextProblem(-1) ? FirstProblemRow() : -1;
}

void SelectNextProblemAfterSelection() {
  const int selected = FirstSelectedRow();
  // The job put its first problem under the summary without the user going there: the first
  // press visits it rather than skipping past it.
  const bool unvisited = selected >= 0 && selected == std::exchange(g_unvisitedFirstProblem, -1);
  if (SelectNextProblem(unvisited ? selected - 1 : selected))
    EnableListButtons();
}

void VerifyStartupList() {
  std::string list = AppState.CommandLineVerifyList;
  if (list.empty())
    return;
  // Rows get full paths, as from every other source, and Save can then name them relative to
  // wherever the user saves.
  std::error_code error;
  if (list.front() != '/') {
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error)
      list = WithTrailingSeparator(here.string()) + list;
  }
  VerifyWithList(list);
}
