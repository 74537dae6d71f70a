#include "list/rows.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

#include "checksum/path_text.h"
#include "language/string_table.h"
#include "os/text.h"
#include "state/ids.h"
#include "widgets/file_list.h"

std::u16string ShownPath(std::string_view path) {
  return WithDirectionControlsShown(platform::Utf8ToUtf16(path));
}

namespace {

// A row keeps what it cannot derive, in the fewest bytes: a million rows stay well under 300
// bytes each. The path and the digest each have a block of their own, so a path never moves
// when its digest comes (which would strand its old block in the heap); only rows being
// verified or that failed carry the extra part.
struct StoredExpectation {
  Digest digest;
  bool anyOfItsLength = false;
  uint32_t list = 0;  // 1 + the index of the list's path in the store; 0: pasted
  int64_t line = 0;
};

struct RowExtra {
  std::vector<StoredExpectation> expectations;
  std::vector<Digest> moreDigests;  // computed beside the shown one, for the claims
  RowFailure failure;
};

struct Row {
  std::unique_ptr<char[]> path;
  std::unique_ptr<uint8_t[]> digest;
  std::unique_ptr<RowExtra> extra;
  uint32_t pathSize = 0;
  Algorithm digestAlgorithm = Algorithm::None;  // None: no digest
  RowState state = RowState::Queued;
  bool listedAsRegularFile = false;
};

std::optional<Digest> DigestOf(const Row& row) {
  if (row.digestAlgorithm == Algorithm::None)
    return std::nullopt;
  const size_t size = DigestBytes(row.digestAlgorithm);
  return Digest{row.digestAlgorithm,
                std::vector<uint8_t>(row.digest.get(), row.digest.get() + size)};
}

// The shown digest and those computed beside it.
std::vector<Digest> DigestsOf(const Row& row) {
  std::vector<Digest> digests;
  if (std::optional<Digest> shown = DigestOf(row))
    digests.push_back(std::move(*shown));
  if (row.extra != nullptr)
    digests.insert(digests.end(), row.extra->moreDigests.begin(), row.extra->moreDigests.end());
  return digests;
}

bool HasExpectations(const Row& row) {
  return row.extra != nullptr && !row.extra->expectations.empty();
}

// `digest` nullptr: the row has none.
void StoreDigest(Row& row, const Digest* digest) {
  if (digest == nullptr || digest->algorithm == Algorithm::None ||
      digest->bytes.size() != DigestBytes(digest->algorithm)) {
    row.digest.reset();
    row.digestAlgorithm = Algorithm::None;
    return;
  }
  if (DigestBytes(row.digestAlgorithm) != digest->bytes.size())
    row.digest = std::make_unique_for_overwrite<uint8_t[]>(digest->bytes.size());
  std::copy(digest->bytes.begin(), digest->bytes.end(), row.digest.get());
  row.digestAlgorithm = digest->algorithm;
}

RowExtra& ExtraOf(Row& row) {
  if (row.extra == nullptr)
    row.extra = std::make_unique<RowExtra>();
  return *row.extra;
}

// A row whose extra part holds nothing gives its memory back.
void DropEmptyExtra(Row& row) {
  if (row.extra != nullptr && row.extra->expectations.empty() && row.extra->moreDigests.empty() &&
      row.extra->failure.cause == DigestFailure::None) {
    row.extra.reset();
  }
}

Verdict VerdictOfClaim(const StoredExpectation& claim, std::span<const Digest> computed,
                       Algorithm* matchedBy = nullptr) {
  return CompareWithDigests(claim.digest, claim.anyOfItsLength, computed, matchedBy);
}

// Rows that expect nothing (nearly all, and every row the list paints during a plain job) are
// answered without copying their digest.
Verdict VerdictOf(const Row& row) {
  if (!HasExpectations(row))
    return Verdict::None;
  const std::vector<Digest> computed = DigestsOf(row);
  Verdict verdict = Verdict::None;
  for (const StoredExpectation& claim : row.extra->expectations)
    verdict = WorseVerdict(verdict, VerdictOfClaim(claim, computed));
  return verdict;
}

constexpr int kImageOfState[] = {ImageRowQueued, ImageRowBusy, ImageRowDone, ImageRowFailed};

// Why a row failed, in the words of its tool tip, by DigestFailure.
constexpr const char16_t* kFailureKeys[] = {
    nullptr,                  // None
    u"tInfoFAILUNSUPPORTED",  // Unsupported
    u"tInfoFAILMISSING",      // Missing
    u"tInfoFAILFOLDER",       // Folder
    u"tInfoFAILNOTREGULAR",   // NotRegularFile
    u"tInfoFAILREAD",         // Unreadable, unless its errno says more
    u"tInfoFAILCHANGED",      // Changed
};
// An Unreadable failure whose errno names a cause the user can act on.
constexpr struct {
  int error;
  const char16_t* key;
} kUnreadableKeys[] = {
    {EACCES, u"tInfoFAILDENIED"},   {EPERM, u"tInfoFAILDENIED"},  {ENOENT, u"tInfoFAILMISSING"},
    {ENOTDIR, u"tInfoFAILMISSING"}, {EISDIR, u"tInfoFAILFOLDER"},
};

const char16_t* FailureKey(const RowFailure& failure) {
  if (failure.cause == DigestFailure::Unreadable) {
    for (const auto& known : kUnreadableKeys) {
      if (known.error == failure.error)
        return known.key;
    }
  }
  const auto cause = static_cast<size_t>(failure.cause);
  return cause < std::size(kFailureKeys) ? kFailureKeys[cause] : u"tInfoFAILREAD";
}

// A row's state in words: a done row by its verdict.
std::u16string StateWords(RowState state, Verdict verdict) {
  constexpr const char16_t* kStateKeys[] = {u"tAccQUEUED", u"tAccBUSY", u"tAccDONE", u"tAccFAILED"};
  constexpr const char16_t* kVerdictKeys[] = {u"tAccDONE", u"tAccVERIFIED", u"tAccDIFFERS",
                                              u"tAccFAILED", u"tAccNOTCHECKED"};
  return LookupText(state == RowState::Done ? kVerdictKeys[static_cast<size_t>(verdict)]
                                            : kStateKeys[static_cast<size_t>(state)]);
}

// What a screen reader says of a row instead of its image: the state in words first, then the
// row's note with its lines joined.
std::u16string AccessibleRowText(RowState state, Verdict verdict, const std::u16string& note) {
  std::u16string text = StateWords(state, verdict);
  // A note that opens with the state's own words ("Not checked: …") says it already.
  if (!text.empty() && note.starts_with(text))
    text.clear();
  if (!note.empty()) {
    if (!text.empty())
      text += u". ";
    for (const char16_t unit : note)
      text += unit == u'\n' ? std::u16string(u". ") : std::u16string(1, unit);
  }
  return text;
}

// Where a claim came from, in the words of a note: "SHA256SUMS, line 3", or "pasted".
std::u16string SourceOfClaim(const StoredExpectation& claim, const std::string& list) {
  if (claim.list == 0)
    return LookupText(u"tInfoCLAIMPASTED");
  const std::string name = list.substr(list.rfind('/') + 1);
  return LookupTextFilled(u"tInfoCLAIMLINE",
                          {ShownPath(name), platform::NumberToUtf16(claim.line)});
}

std::u16string ShownName(Algorithm algorithm) {
  const AlgorithmInfo* info = FindAlgorithm(algorithm);
  return platform::Utf8ToUtf16(info != nullptr ? info->shownName : "");
}

// The note of a computed row with claims: the claims that differ, each with where it came from
// and what was computed; else those that could not be checked; else, when a claim was matched
// by another algorithm than the one shown, which one. `lists` holds the list path of each claim
// from a list, in order.
std::u16string NoteOfClaims(const std::vector<StoredExpectation>& claims,
                            const std::vector<Digest>& computed,
                            const std::vector<std::string>& lists) {
  std::vector<Verdict> verdicts;
  std::vector<Algorithm> matchedBy;
  Verdict verdict = Verdict::None;
  for (const StoredExpectation& claim : claims) {
    Algorithm by = Algorithm::None;
    verdicts.push_back(VerdictOfClaim(claim, computed, &by));
    matchedBy.push_back(by);
    verdict = WorseVerdict(verdict, verdicts.back());
  }
  std::u16string note;
  const auto addLine = [&note](const std::u16string& line) {
    if (!note.empty())
      note += u"\n";
    note += line;
  };
  const Algorithm shown = computed.empty() ? Algorithm::None : computed.front().algorithm;
  std::vector<Algorithm> computedShown;
  size_t listAt = 0;
  if (verdict == Verdict::NotChecked)
    addLine(LookupText(u"tInfoNOTCHECKED"));
  std::u16string matches;
  for (size_t i = 0; i < claims.size(); ++i) {
    const StoredExpectation& claim = claims[i];
    const std::string& list = claim.list > 0 ? lists[listAt++] : std::string();
    if (verdicts[i] == Verdict::Match && matchedBy[i] != shown) {
      matches += (matches.empty() ? u"" : u", ") + ShownName(matchedBy[i]);
      continue;
    }
    if (verdicts[i] != verdict || verdict == Verdict::Match)
      continue;
    std::u16string expected = LookupText(u"tInfoEXPECTED") + u" " + Utf16HexOfDigest(claim.digest) +
                              u" (" + SourceOfClaim(claim, list);
    if (verdict == Verdict::NotChecked)
      expected += u", " + ShownName(claim.digest.algorithm);
    addLine(expected + u")");
    if (verdict != Verdict::Mismatch)
      continue;
    // What was computed with the claim's algorithm (for an open value, with each candidate),
    // once per algorithm.
    for (const Algorithm candidate : CandidateAlgorithms(claim.digest, claim.anyOfItsLength)) {
      const auto digest = std::find_if(computed.begin(), computed.end(),
                                       [&](const Digest& d) { return d.algorithm == candidate; });
      if (digest == computed.end() ||
          std::find(computedShown.begin(), computedShown.end(), candidate) != computedShown.end())
        continue;
      computedShown.push_back(candidate);
      addLine(LookupText(u"tInfoCOMPUTED") + u" " + Utf16HexOfDigest(*digest) +
              (candidate == shown ? u"" : u" (" + ShownName(candidate) + u")"));
    }
  }
  if (verdict == Verdict::Match && !matches.empty())
    addLine(LookupTextFilled(u"tInfoMATCHBY", {matches}));
  return note;
}

class RowStore : public platform::ListSource {
 public:
  int RowCount() const override {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
  }
  std::string RowPath(int row) const override {
    std::lock_guard lock(mutex_);
    const Row* at = Find(row);
    return at != nullptr ? std::string(at->path.get(), at->pathSize) : std::string();
  }
  std::u16string RowShownPath(int row) const override { return ShownPath(RowPath(row)); }
  std::u16string RowChecksum(int row) const override {
    std::optional<Digest> digest;
    {
      std::lock_guard lock(mutex_);
      if (const Row* at = Find(row))
        digest = DigestOf(*at);
    }
    return digest ? Utf16HexOfDigest(*digest) : std::u16string();
  }
  int RowImage(int row) const override {
    std::lock_guard lock(mutex_);
    const Row* at = Find(row);
    if (at == nullptr)
      return -1;
    // Only a real match is shown as verified: a value of another algorithm proves nothing.
    if (at->state == RowState::Done) {
      const Verdict verdict = VerdictOf(*at);
      if (verdict == Verdict::Mismatch)
        return ImageRowMismatch;
      if (verdict == Verdict::Match)
        return ImageRowVerified;
    }
    return kImageOfState[static_cast<size_t>(at->state)];
  }
  std::u16string RowStateText(int row) const override {
    RowState state = RowState::Queued;
    Verdict verdict = Verdict::None;
    {
      std::lock_guard lock(mutex_);
      const Row* at = Find(row);
      if (at == nullptr)
        return {};
      state = at->state;
      verdict = VerdictOf(*at);
    }
    return AccessibleRowText(state, verdict, RowNote(row));
  }
  std::u16string RowNote(int row) const override {
    std::vector<StoredExpectation> claims;
    std::vector<Digest> computed;
    std::vector<std::string> lists;
    const char16_t* failureKey = nullptr;
    {
      std::lock_guard lock(mutex_);
      const Row* at = Find(row);
      if (at == nullptr)
        return {};
      if (at->state == RowState::Failed && at->extra != nullptr) {
        failureKey = FailureKey(at->extra->failure);
      } else if (at->state == RowState::Done && HasExpectations(*at)) {
        claims = at->extra->expectations;
        computed = DigestsOf(*at);
        for (const StoredExpectation& claim : claims) {
          if (claim.list > 0)
            lists.push_back(lists_[claim.list - 1]);
        }
      } else {
        return {};
      }
    }
    if (failureKey != nullptr)
      return LookupText(failureKey);
    return NoteOfClaims(claims, computed, lists);
  }

  // The mutation returns whether it changed anything the row shows; the list hears of it.
  template <typename Mutation>
  void Change(int row, Mutation mutate) {
    {
      std::lock_guard lock(mutex_);
      Row* at = Find(row);
      if (at == nullptr || !mutate(*at))
        return;
    }
    platform::ListRowsChanged(MainWindow, FileList, row, row);
  }
  template <typename Reading>
  auto Read(int row, Reading read) const {
    std::lock_guard lock(mutex_);
    const Row* at = Find(row);
    return read(at);
  }

  void Add(std::string_view path, bool listedAsRegularFile) {
    Row row;
    row.pathSize = static_cast<uint32_t>(path.size());
    if (!path.empty()) {
      row.path = std::make_unique_for_overwrite<char[]>(path.size());
      std::copy(path.begin(), path.end(), row.path.get());
    }
    row.listedAsRegularFile = listedAsRegularFile;
    {
      std::lock_guard lock(mutex_);
      rows_.push_back(std::move(row));
    }
    if (adding_ == 0)
      platform::ListRowsAdded(MainWindow, FileList);
  }
  void BeginAdding(size_t expectedRows) {
    if (adding_++ == 0) {
      std::lock_guard lock(mutex_);
      rows_.reserve(rows_.size() + expectedRows);
    }
  }
  void EndAdding() {
    if (adding_ > 0 && --adding_ == 0)
      platform::ListRowsAdded(MainWindow, FileList);
  }
  void Remove(int row) {
    platform::ListBeginRemovingRow(MainWindow, FileList, row);
    {
      std::lock_guard lock(mutex_);
      if (row >= 0 && row < static_cast<int>(rows_.size()))
        rows_.erase(rows_.begin() + row);
    }
    platform::ListEndRemovingRow(MainWindow, FileList);
  }
  void Clear() {
    platform::ListBeginClearing(MainWindow, FileList);
    {
      std::lock_guard lock(mutex_);
      rows_.clear();
      rows_.shrink_to_fit();
      lists_.clear();
    }
    platform::ListEndClearing(MainWindow, FileList);
  }
  // Every row queued again, in one pass under one lock, and one change for the list.
  void ResetForJob() {
    int count = 0;
    {
      std::lock_guard lock(mutex_);
      count = static_cast<int>(rows_.size());
      for (Row& row : rows_) {
        row.state = RowState::Queued;
        StoreDigest(row, nullptr);
        if (row.extra != nullptr) {
          row.extra->failure = {};
          row.extra->moreDigests.clear();
          DropEmptyExtra(row);
        }
      }
    }
    platform::ListRowsChanged(MainWindow, FileList, 0, count - 1);
  }
  std::vector<int> WithExpected() const {
    std::vector<int> found;
    std::lock_guard lock(mutex_);
    for (size_t at = 0; at < rows_.size(); ++at) {
      if (HasExpectations(rows_[at]))
        found.push_back(static_cast<int>(at));
    }
    return found;
  }

 private:
  const Row* Find(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
  }
  Row* Find(int row) {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
  }

  // The number a claim keeps for its list: 1 + the index of the list's path.
  uint32_t NumberOfList(const std::string& list) {
    if (list.empty())
      return 0;
    const auto found = std::find(lists_.begin(), lists_.end(), list);
    if (found != lists_.end())
      return static_cast<uint32_t>(found - lists_.begin()) + 1;
    lists_.push_back(list);
    return static_cast<uint32_t>(lists_.size());
  }

 public:
  bool AddExpectation(int row, const Expectation& expectation) {
    bool added = false;
    Change(row, [&](Row& at) {
      if (HasExpectations(at)) {
        for (const StoredExpectation& claim : at.extra->expectations) {
          if (claim.digest == expectation.digest &&
              claim.anyOfItsLength == expectation.anyOfItsLength)
            return false;
        }
      }
      ExtraOf(at).expectations.push_back({expectation.digest, expectation.anyOfItsLength,
                                          NumberOfList(expectation.list), expectation.line});
      added = true;
      return true;
    });
    return added;
  }
  std::vector<Expectation> Expectations(int row) const {
    std::lock_guard lock(mutex_);
    std::vector<Expectation> found;
    const Row* at = Find(row);
    if (at == nullptr || !HasExpectations(*at))
      return found;
    for (const StoredExpectation& claim : at->extra->expectations)
      found.push_back({claim.digest, claim.anyOfItsLength,
                       claim.list > 0 ? lists_[claim.list - 1] : std::string(), claim.line});
    return found;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Row> rows_;
  std::vector<std::string> lists_;  // the paths of the lists the claims came from
  int adding_ = 0;                  // open BeginAddingRows calls; main thread only
};

RowStore g_rows;

}  // namespace

void ShowRowsInFileList() {
  platform::ListSetSource(MainWindow, FileList, &g_rows);
}

void BeginAddingRows(size_t expectedRows) {
  g_rows.BeginAdding(expectedRows);
}

void EndAddingRows() {
  g_rows.EndAdding();
}

void AddRow(std::string_view nativePath, bool listedAsRegularFile) {
  g_rows.Add(nativePath, listedAsRegularFile);
}

void RemoveRow(int row) {
  g_rows.Remove(row);
}

void ClearRows() {
  g_rows.Clear();
}

void ResetRowsForJob() {
  g_rows.ResetForJob();
}

int RowCount() {
  return g_rows.RowCount();
}

std::string RowPath(int row) {
  return g_rows.RowPath(row);
}

std::u16string RowPathText(int row) {
  return platform::Utf8ToUtf16(g_rows.RowPath(row));
}

std::u16string RowShownPath(int row) {
  return ShownPath(g_rows.RowPath(row));
}

bool RowListedAsRegularFile(int row) {
  return g_rows.Read(row, [](const Row* at) { return at != nullptr && at->listedAsRegularFile; });
}

RowState RowStateOf(int row) {
  return g_rows.Read(row,
                     [](const Row* at) { return at != nullptr ? at->state : RowState::Queued; });
}

std::optional<Digest> RowDigest(int row) {
  return g_rows.Read(row,
                     [](const Row* at) { return at != nullptr ? DigestOf(*at) : std::nullopt; });
}

std::vector<Digest> RowDigests(int row) {
  return g_rows.Read(
      row, [](const Row* at) { return at != nullptr ? DigestsOf(*at) : std::vector<Digest>(); });
}

RowFailure RowFailureOf(int row) {
  return g_rows.Read(row, [](const Row* at) {
    return at != nullptr && at->extra != nullptr ? at->extra->failure : RowFailure{};
  });
}

std::u16string RowChecksumText(int row) {
  return g_rows.RowChecksum(row);
}

void SetRowBusy(int row) {
  g_rows.Change(row,
                [](Row& at) { return std::exchange(at.state, RowState::Busy) != RowState::Busy; });
}

void SetRowDigest(int row, const Digest& digest) {
  SetRowDigests(row, digest, {});
}

void SetRowFailed(int row, const RowFailure& failure) {
  g_rows.Change(row, [&](Row& at) {
    at.state = RowState::Failed;
    StoreDigest(at, nullptr);
    ExtraOf(at).failure = failure;
    at.extra->moreDigests.clear();
    DropEmptyExtra(at);
    return true;
  });
}

void SetRowDigests(int row, const Digest& shown, std::span<const Digest> more) {
  g_rows.Change(row, [&](Row& at) {
    at.state = RowState::Done;
    StoreDigest(at, &shown);
    if (!more.empty() || at.extra != nullptr) {
      ExtraOf(at).moreDigests.assign(more.begin(), more.end());
      DropEmptyExtra(at);
    }
    return true;
  });
}

bool AddRowExpectation(int row, const Expectation& expectation) {
  return g_rows.AddExpectation(row, expectation);
}

void SetRowPastedExpectation(int row, const Digest& digest, bool anyOfItsLength) {
  g_rows.Change(row, [&](Row& at) {
    if (HasExpectations(at)) {
      std::erase_if(at.extra->expectations,
                    [](const StoredExpectation& claim) { return claim.list == 0; });
    }
    return true;
  });
  g_rows.AddExpectation(row, {digest, anyOfItsLength, {}, 0});
}

std::vector<Expectation> RowExpectations(int row) {
  return g_rows.Expectations(row);
}

std::vector<Algorithm> RowAlgorithms(int row, Algorithm shown) {
  return g_rows.Read(row, [shown](const Row* at) {
    std::vector<Algorithm> algorithms{shown};
    if (at == nullptr || !HasExpectations(*at))
      return algorithms;
    for (const StoredExpectation& claim : at->extra->expectations) {
      for (const Algorithm candidate : CandidateAlgorithms(claim.digest, claim.anyOfItsLength)) {
        if (std::find(algorithms.begin(), algorithms.end(), candidate) == algorithms.end())
          algorithms.push_back(candidate);
      }
    }
    return algorithms;
  });
}

std::vector<int> RowsWithExpected() {
  return g_rows.WithExpected();
}

Verdict RowVerdict(int row) {
  return g_rows.Read(row,
                     [](const Row* at) { return at != nullptr ? VerdictOf(*at) : Verdict::None; });
}

int RowImage(int row) {
  return g_rows.RowImage(row);
}

std::u16string RowNote(int row) {
  return g_rows.RowNote(row);
}

std::u16string RowStateWords(int row) {
  return g_rows.Read(row, [](const Row* at) {
    return at != nullptr ? StateWords(at->state, VerdictOf(*at)) : std::u16string();
  });
}
