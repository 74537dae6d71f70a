// The file list's view keeps the contract every Qt view relies on (row counts, indexes, parents,
// change signals) while the rows it shows are added, changed, removed and cleared by their
// owner, also from another thread and applied coalesced. Changes reach the view as runs of the
// rows that changed, and the text a cell shows is fitted again only when it or its room changes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/text.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_list.h"
#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace {

// The window and control ids are shared by the fixture, TestRows and every test; TestRows reports
// its changes to this pair.
constexpr int kWindow = 1;
constexpr int kList = 10;

// Rows kept the way the program keeps its own: behind a lock, telling the list what changed.
class TestRows : public platform::ListSource {
 public:
  // One row's cells as the view reads them. A default Row has an empty path and image -1, and it
  // is what At gives for a row that does not exist.
  struct Row {
    std::string path;
    std::u16string checksum;
    int image = -1;
    std::u16string note;
  };

  // Every read takes the lock, so a worker's Set never overlaps the view's reads. RowCount(), for
  // example, sees either the old or the new size, never a vector being resized.
  int RowCount() const override {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
  }
  std::string RowPath(int row) const override { return At(row).path; }
  std::u16string RowShownPath(int row) const override {
    return platform::Utf8ToUtf16(At(row).path);
  }
  std::u16string RowChecksum(int row) const override { return At(row).checksum; }
  int RowImage(int row) const override { return At(row).image; }
  std::u16string RowNote(int row) const override { return At(row).note; }

  // Main thread; the rows reach the view as one insertion.
  void Append(int count, const std::string& prefix = "/tmp/file") {
    {
      std::lock_guard lock(mutex_);
      for (int row = 0; row < count; ++row)
        rows_.push_back({prefix + std::to_string(row), u"", -1, u""});
    }
    // Told once, after the lock is released, so all count rows reach the view as one insertion.
    // Any read the view makes in response also cannot block on this non-recursive mutex.
    platform::ListRowsAdded(kWindow, kList);
  }
  // Any thread.
  void Set(int row, void (*change)(Row&, const std::u16string&), const std::u16string& value) {
    {
      std::lock_guard lock(mutex_);
      // One locked path serves all three setters through the change function. rows_[row] is not
      // range-checked, so row must exist, and the change is reported as the range row..row.
      change(rows_[row], value);
    }
    platform::ListRowsChanged(kWindow, kList, row, row);
  }
  void SetChecksum(int row, const std::u16string& text) {
    Set(
        row, [](Row& r, const std::u16string& v) { r.checksum = v; }, text);
  }
  void SetImage(int row, int image) {
    // The image travels as the single char16_t of the value; for example, 2 becomes u"\x0002" and
    // v[0] turns it back into 2. Only images from 0 to 65535 fit.
    Set(
        row, [](Row& r, const std::u16string& v) { r.image = v[0]; },
        std::u16string(1, static_cast<char16_t>(image)));
  }
  void SetNote(int row, const std::u16string& text) {
    Set(
        row, [](Row& r, const std::u16string& v) { r.note = v; }, text);
  }
  void Remove(int row) {
    // The view is told before the row goes and again after, so between the two calls it still sees
    // the old count. Begin must come before the erase.
    platform::ListBeginRemovingRow(kWindow, kList, row);
    {
      std::lock_guard lock(mutex_);
      rows_.erase(rows_.begin() + row);
    }
    platform::ListEndRemovingRow(kWindow, kList);
  }
  void Clear() {
    // The same begin/erase/end order as Remove, for every row at once.
    platform::ListBeginClearing(kWindow, kList);
    {
      std::lock_guard lock(mutex_);
      rows_.clear();
    }
    platform::ListEndClearing(kWindow, kList);
  }

 private:
  // Returns a copy made under the lock, so no caller holds a reference into rows_ that another
  // thread's erase could invalidate.
  Row At(int row) const {
    std::lock_guard lock(mutex_);
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : Row{};
  }

  // Mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::vector<Row> rows_;
};

class FileListModelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::OpenWindow(kWindow, {u"model", {0, 0, 400, 300}, 0, -1}));
    ASSERT_TRUE(platform::CreateControl(kWindow, kList, platform::ControlKind::FileList,
                                        {0, 0, 400, 300}, u""));
    platform::internal::ControlRecord* record = platform::internal::FindControl(kWindow, kList);
    ASSERT_NE(record, nullptr);
    // The file list control is a QTreeView. The tester is attached before the source is set, so
    // attaching the source is checked as well.
    auto* view = qobject_cast<QTreeView*>(record->widget.data());
    ASSERT_NE(view, nullptr);
    // Fatal: a broken promise of the model ends the test binary with the tester's message.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        view->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    platform::ListSetSource(kWindow, kList, &rows_);
  }
  void TearDown() override {
    // The tester goes first, so it stops watching the model before the window and its view are
    // destroyed.
    tester_.reset();
    platform::DestroyWindow(kWindow);
  }

  QAbstractItemModel* Model() {
    return qobject_cast<QTreeView*>(platform::internal::FindControl(kWindow, kList)->widget.data())
        ->model();
  }
  // Flushing makes the new rows visible before the test goes on.
  void AppendRows(int count) {
    rows_.Append(count);
    platform::FlushPendingUpdates();
  }

  std::unique_ptr<QAbstractItemModelTester> tester_;
  TestRows rows_;
};

TEST_F(FileListModelTest, KeepsTheModelContractThroughEveryChange) {
  AppendRows(50);
  EXPECT_EQ(platform::ListShownRowCount(kWindow, kList), 50);

  rows_.SetChecksum(3, u"abc");
  rows_.SetImage(4, 2);
  // Row 5 is selected before the removals. Removing row 0 and then row 48, the original row 49,
  // shifts the checksum row 3 to 2 and the selection to row 4, leaving 50 - 2 = 48 rows.
  platform::ListSetSelected(kWindow, kList, 5, true);
  platform::FlushPendingUpdates();
  rows_.Remove(0);
  rows_.Remove(48);
  platform::FlushPendingUpdates();
  EXPECT_EQ(platform::ListShownRowCount(kWindow, kList), 48);
  EXPECT_EQ(platform::ListCellText(kWindow, kList, 2, 1), u"abc");
  EXPECT_EQ(platform::ListSelectedRows(kWindow, kList), (std::vector<int>{4}));

  rows_.Clear();
  platform::FlushPendingUpdates();
  EXPECT_EQ(platform::ListShownRowCount(kWindow, kList), 0);
}

TEST_F(FileListModelTest, KeepsTheModelContractWhenAnotherThreadChangesRows) {
  AppendRows(200);
  std::atomic<bool> written{false};
  // The worker makes 400 changes over 200 rows while the main thread keeps repainting from the
  // same rows. The 30 s deadline only bounds the pumping loop; join still waits for the worker.
  std::thread worker([this, &written] {
    for (int row = 0; row < 200; ++row) {
      rows_.SetChecksum(row, u"0123456789abcdef");
      rows_.SetImage(row, 1);
    }
    written = true;
  });
  // The view repaints from the rows meanwhile, as it does during a job.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!written && std::chrono::steady_clock::now() < deadline)
    platform::ProcessPendingWork();
  worker.join();
  platform::FlushPendingUpdates();
  // Samples rows 0, 37, 74, 111, 148 and 185.
  for (int row = 0; row < 200; row += 37)
    EXPECT_EQ(platform::ListCellText(kWindow, kList, row, 1), u"0123456789abcdef");
}

TEST_F(FileListModelTest, ChangedRowsReachTheViewAsRunsOfNeighbouringRows) {
  AppendRows(100);
  std::vector<std::pair<int, int>> signalled;
  QObject::connect(Model(), &QAbstractItemModel::dataChanged,
                   [&signalled](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     EXPECT_EQ(topLeft.column(), 0);
                     EXPECT_EQ(bottomRight.column(), 1);
                     signalled.emplace_back(topLeft.row(), bottomRight.row());
                   });

  // Rows 7, 8 and 9, changed separately and out of order, must arrive as one run 7..9, with rows 3
  // and 50 alone. Runs come sorted by row, and each spans both columns.
  rows_.SetChecksum(7, u"ab12");
  rows_.SetImage(8, 2);
  rows_.SetImage(50, 3);
  rows_.SetNote(3, u"note");
  rows_.SetImage(9, 2);
  platform::FlushPendingUpdates();
  const std::vector<std::pair<int, int>> runs = {{3, 3}, {7, 9}, {50, 50}};
  EXPECT_EQ(signalled, runs);

  signalled.clear();
  rows_.SetChecksum(42, u"ff");
  platform::FlushPendingUpdates();
  EXPECT_EQ(signalled, (std::vector<std::pair<int, int>>{{42, 42}}));

  // A change told for rows the view does not have yet waits for them, and none beyond the end
  // reaches the view.
  signalled.clear();
  // Rows 95..140 on a list of 100 are clipped to 95..99.
  platform::ListRowsChanged(kWindow, kList, 95, 140);
  platform::FlushPendingUpdates();
  EXPECT_EQ(signalled, (std::vector<std::pair<int, int>>{{95, 99}}));
}

TEST_F(FileListModelTest, RowsAddedTogetherReachTheViewAsOneInsertion) {
  AppendRows(2);
  int insertions = 0;
  QObject::connect(Model(), &QAbstractItemModel::rowsInserted,
                   [&insertions](const QModelIndex&, int first, int last) {
                     EXPECT_EQ(first, 2);
                     EXPECT_EQ(last, 1001);
                     insertions += 1;
                   });
  // No flush here: the insertion of rows 2..1001 is expected to be signalled once, before Append
  // returns.
  rows_.Append(1000, "/tmp/more");
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(Model()->rowCount(), 1002);
  // Append adds the row's index to the prefix, so the 1000th new row reads /tmp/more999.
  EXPECT_EQ(platform::ListCellText(kWindow, kList, 1001, 0), u"/tmp/more999");
}

TEST_F(FileListModelTest, ANoteJoinsThePathInTheToolTipAndStandsAloneOverTheChecksum) {
  AppendRows(1);
  rows_.SetChecksum(0, u"00ff");
  EXPECT_EQ(platform::ListCellToolTip(kWindow, kList, 0, 0), u"/tmp/file0");
  EXPECT_EQ(platform::ListCellToolTip(kWindow, kList, 0, 1), u"00ff");
  rows_.SetNote(0, u"Expected: 1234");
  EXPECT_EQ(platform::ListCellToolTip(kWindow, kList, 0, 0), u"/tmp/file0\nExpected: 1234");
  EXPECT_EQ(platform::ListCellToolTip(kWindow, kList, 0, 1), u"Expected: 1234");
}

TEST_F(FileListModelTest, ShownTextIsFittedAgainWhenItsTextOrColumnWidthChanges) {
  platform::ShowWindow(kWindow);
  std::string path = "/home/someone";
  for (int level = 0; level < 8; ++level)
    path += "/folder-number-" + std::to_string(level);
  // Append adds the index 0, so the path ends in "name.iso0", the suffix checked after narrowing.
  rows_.Append(1, path + "/name.iso");
  platform::ListSetColumnWidth(kWindow, kList, 0, 300);
  platform::ListSetColumnWidth(kWindow, kList, 1, 80);
  // A checksum too long for its column loses its middle: both ends stay to compare.
  rows_.SetChecksum(0, u"a" + std::u16string(62, u'0') + u"z");
  const std::u16string wide = platform::ListCellShownText(kWindow, kList, 0, 0);
  const std::u16string checksum = platform::ListCellShownText(kWindow, kList, 0, 1);
  ASSERT_NE(checksum.find(u'\u2026'), std::u16string::npos);
  EXPECT_EQ(checksum.front(), u'a');
  EXPECT_EQ(checksum.back(), u'z');

  // Narrowing only the path column must shorten its shown text while keeping the file name's end.
  platform::ListSetColumnWidth(kWindow, kList, 0, 150);
  const std::u16string narrow = platform::ListCellShownText(kWindow, kList, 0, 0);
  EXPECT_LT(narrow.size(), wide.size());
  EXPECT_EQ(narrow.substr(narrow.size() - 9), u"name.iso0");

  const std::u16string shorter = u"b" + std::u16string(14, u'1') + u"y";
  // Same width, new 16-character text: the cell is fitted again because its text changed.
  rows_.SetChecksum(0, shorter);
  const std::u16string changed = platform::ListCellShownText(kWindow, kList, 0, 1);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.front(), u'b');
  EXPECT_EQ(changed.back(), u'y');

  // At 240 pixels the 16 characters fit, so the text is shown whole.
  platform::ListSetColumnWidth(kWindow, kList, 1, 240);
  EXPECT_EQ(platform::ListCellShownText(kWindow, kList, 0, 1), shorter);
}

TEST_F(FileListModelTest, RepaintingUnchangedRowsLaysNoTextOutAgain) {
  platform::ShowWindow(kWindow);
  AppendRows(30);
  rows_.SetChecksum(0, u"0123abcd");
  // The first grab lays text out. A second grab with nothing changed must add no layouts, and
  // after changing row 1 it must add exactly one.
  platform::GrabControl(kWindow, kList);
  const int64_t afterFirst = platform::ListTextLayoutCount(kWindow, kList);
  EXPECT_GT(afterFirst, 0);
  platform::GrabControl(kWindow, kList);
  EXPECT_EQ(platform::ListTextLayoutCount(kWindow, kList), afterFirst);

  // One changed cell is laid out again, and only that one.
  rows_.SetChecksum(1, u"99");
  platform::GrabControl(kWindow, kList);
  EXPECT_EQ(platform::ListTextLayoutCount(kWindow, kList), afterFirst + 1);
}

// Selected rows stay readable: their text stands 4.5:1 from the selection's colour, in the
// light and the dark look alike, whether the list has the focus or not.
TEST(FileListSelection, SelectedTextReadsAtFourAndAHalfToOneInEitherLook) {
  // The 4.5:1 threshold is the WCAG minimum contrast for normal text. The Active and Inactive
  // groups cover the list with and without focus, and the light palette is restored afterwards so
  // later tests start from it.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    platform::UseDarkPalette(dark);
    ASSERT_TRUE(platform::OpenWindow(kWindow, {u"look", {0, 0, 400, 300}, 0, -1}));
    ASSERT_TRUE(platform::CreateControl(kWindow, kList, platform::ControlKind::FileList,
                                        {0, 0, 400, 300}, u""));
    const QPalette colours =
        platform::internal::FindControl(kWindow, kList)->widget.data()->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      EXPECT_GE(platform::internal::ContrastRatio(colours.color(group, QPalette::Highlight),
                                                  colours.color(group, QPalette::HighlightedText)),
                4.5);
    }
    platform::DestroyWindow(kWindow);
  }
  platform::UseDarkPalette(false);
}

}  // namespace
