#include "list/rows.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

#include "language/string_table.h"
#include "os/text.h"
#include "state/ids.h"
#include "widgets/file_list.h"

namespace {

// A row keeps what it cannot derive, in the fewest bytes: a million rows stay well under 300
// bytes each. The path and the digest each have a block of their own, so a path never moves
// when its digest comes (which would strand its old block in the heap); only rows being
// verified or that failed carry the extra part.
struct RowExtra {
  std::optional<Digest> expected;
  RowFailure failure;
  bool unconfirmed = false;  // the expected value's algorithm is only a guess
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

const std::optional<Digest>& ExpectedOf(const Row& row) {
  static const std::optional<Digest> kNone;
  return row.extra != nullptr ? row.extra->expected : kNone;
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
  if (row.extra != nullptr && !row.extra->expected &&
      row.extra->failure.cause == DigestFailure::None) {
    row.extra.reset();
  }
}

// A value of a guessed algorithm proves nothing either way.
Verdict VerdictOf(const std::optional<Digest>& expected, const std::optional<Digest>& computed,
                  bool unconfirmed) {
  const Verdict verdict =
      CompareDigests(expected ? &*expected : nullptr, computed ? &*computed : nullptr);
  if (unconfirmed && (verdict == Verdict::Match || verdict == Verdict::Mismatch))
    return Verdict::NotChecked;
  return verdict;
}

bool IsUnconfirmed(const Row& row) {
  return row.extra != nullptr && row.extra->unconfirmed;
}

// Rows that expect nothing (nearly all, and every row the list paints during a plain job) are
// answered without copying their digest.
Verdict VerdictOf(const Row& row) {
  const std::optional<Digest>& expected = ExpectedOf(row);
  if (!expected)
    return Verdict::None;
  return VerdictOf(expected, DigestOf(row), IsUnconfirmed(row));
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

// What a screen reader says of a row instead of its image: the state in words (a done row by
// its verdict), then the row's note with its lines joined.
std::u16string AccessibleRowText(RowState state, Verdict verdict, const std::u16string& note) {
  constexpr const char16_t* kStateKeys[] = {u"tAccQUEUED", u"tAccBUSY", u"tAccDONE", u"tAccFAILED"};
  constexpr const char16_t* kVerdictKeys[] = {u"tAccDONE", u"tAccVERIFIED", u"tAccDIFFERS",
                                              u"tAccFAILED", u"tAccNOTCHECKED"};
  std::u16string text =
      LookupText(state == RowState::Done ? kVerdictKeys[static_cast<size_t>(verdict)]
                                         : kStateKeys[static_cast<size_t>(state)]);
  if (!note.empty()) {
    text += u". ";
    for (const char16_t unit : note)
      text += unit == u'\n' ? std::u16string(u". ") : std::u16string(1, unit);
  }
  return text;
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
    std::optional<Digest> expected;
    std::optional<Digest> computed;
    bool unconfirmed = false;
    const char16_t* failureKey = nullptr;
    {
      std::lock_guard lock(mutex_);
      const Row* at = Find(row);
      if (at == nullptr)
        return {};
      if (at->state == RowState::Failed && at->extra != nullptr) {
        failureKey = FailureKey(at->extra->failure);
      } else if (at->state == RowState::Done) {
        expected = ExpectedOf(*at);
        computed = DigestOf(*at);
        unconfirmed = IsUnconfirmed(*at);
      } else {
        return {};
      }
    }
    if (failureKey != nullptr)
      return LookupText(failureKey);
    const Verdict verdict = VerdictOf(expected, computed, unconfirmed);
    const auto valueLine = [](const char16_t* key, const Digest& digest) {
      return LookupText(key) + u" " + Utf16HexOfDigest(digest);
    };
    if (verdict == Verdict::Mismatch)
      return valueLine(u"tInfoEXPECTED", *expected) + u"\n" +
             valueLine(u"tInfoCOMPUTED", *computed);
    if (verdict == Verdict::NotChecked) {
      const AlgorithmInfo* info = FindAlgorithm(expected->algorithm);
      return LookupText(unconfirmed ? u"tInfoUNCONFIRMED" : u"tInfoNOTCHECKED") + u"\n" +
             valueLine(u"tInfoEXPECTED", *expected) + u" (" +
             platform::Utf8ToUtf16(info != nullptr ? info->tag : "") + u")";
    }
    return {};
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
      if (ExpectedOf(rows_[at]))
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

  mutable std::mutex mutex_;
  std::vector<Row> rows_;
  int adding_ = 0;  // open BeginAddingRows calls; main thread only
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

std::optional<Digest> RowExpected(int row) {
  return g_rows.Read(row,
                     [](const Row* at) { return at != nullptr ? ExpectedOf(*at) : std::nullopt; });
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
  g_rows.Change(row, [&](Row& at) {
    at.state = RowState::Done;
    StoreDigest(at, &digest);
    return true;
  });
}

void SetRowFailed(int row, const RowFailure& failure) {
  g_rows.Change(row, [&](Row& at) {
    at.state = RowState::Failed;
    StoreDigest(at, nullptr);
    ExtraOf(at).failure = failure;
    DropEmptyExtra(at);
    return true;
  });
}

void SetRowExpected(int row, const Digest& expected, bool confirmed) {
  g_rows.Change(row, [&](Row& at) {
    if (ExpectedOf(at) == expected && (at.extra->unconfirmed == !confirmed))
      return false;
    ExtraOf(at).expected = expected;
    at.extra->unconfirmed = !confirmed;
    return true;
  });
}

bool RowExpectedConfirmed(int row) {
  return g_rows.Read(row, [](const Row* at) {
    return at == nullptr || at->extra == nullptr || !at->extra->unconfirmed;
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
