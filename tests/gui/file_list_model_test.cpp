// The file list's model keeps the contract every Qt view relies on (row counts, indexes, parents,
// change signals) through appending, editing, removing and clearing rows, also with changes that
// arrive from another thread and are applied coalesced. Changes reach the view as runs of the
// rows that changed, and the text a cell shows is fitted again only when it or its room changes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_list/file_list.h"
#include "testing/test_hooks.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/gui_internal.h"
#include "widgets/window.h"

namespace {

constexpr int kWindow = 1;
constexpr int kList = 10;

class FileListModelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::OpenWindow(kWindow, {u"model", {0, 0, 400, 300}, 0, -1}));
    ASSERT_TRUE(platform::CreateControl(kWindow, kList, platform::ControlKind::FileList,
                                        {0, 0, 400, 300}, u""));
    platform::internal::ControlRecord* record = platform::internal::FindControl(kWindow, kList);
    ASSERT_NE(record, nullptr);
    auto* view = qobject_cast<QTreeView*>(record->widget.data());
    ASSERT_NE(view, nullptr);
    // Fatal: a broken promise of the model ends the test binary with the tester's message.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        view->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void TearDown() override {
    tester_.reset();
    platform::DestroyWindow(kWindow);
  }

  QAbstractItemModel* Model() {
    return qobject_cast<QTreeView*>(platform::internal::FindControl(kWindow, kList)->widget.data())
        ->model();
  }
  void AppendRows(int count) {
    for (int row = 0; row < count; ++row)
      platform::ListAppendRow(kWindow, kList, "/tmp/file" + std::to_string(row), -1);
    platform::FlushPendingUpdates();
  }

  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(FileListModelTest, KeepsTheModelContractThroughEveryChange) {
  for (int row = 0; row < 50; ++row)
    platform::ListAppendRow(kWindow, kList, "/tmp/file" + std::to_string(row), -1);
  platform::FlushPendingUpdates();
  EXPECT_EQ(platform::ListRowCount(kWindow, kList), 50);

  platform::ListSetCellText(kWindow, kList, 3, 1, u"abc");
  platform::ListSetRowImage(kWindow, kList, 4, 2);
  platform::ListSetSelected(kWindow, kList, 5, true);
  platform::FlushPendingUpdates();
  platform::ListRemoveRow(kWindow, kList, 0);
  platform::ListRemoveRow(kWindow, kList, 48);
  platform::FlushPendingUpdates();
  EXPECT_EQ(platform::ListRowCount(kWindow, kList), 48);
  EXPECT_EQ(platform::ListCellText(kWindow, kList, 2, 1), u"abc");

  platform::ListClear(kWindow, kList);
  platform::FlushPendingUpdates();
  EXPECT_EQ(platform::ListRowCount(kWindow, kList), 0);
}

TEST_F(FileListModelTest, KeepsTheModelContractWhenAnotherThreadWritesCells) {
  for (int row = 0; row < 200; ++row)
    platform::ListAppendRow(kWindow, kList, "/tmp/file" + std::to_string(row), -1);
  platform::FlushPendingUpdates();
  std::atomic<bool> written{false};
  std::thread worker([&written] {
    for (int row = 0; row < 200; ++row) {
      platform::ListSetCellText(kWindow, kList, row, 1, u"0123456789abcdef");
      platform::ListSetRowImage(kWindow, kList, row, 1);
    }
    written = true;
  });
  // The view repaints from the model meanwhile, as it does during a job.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!written && std::chrono::steady_clock::now() < deadline)
    platform::ProcessPendingWork();
  worker.join();
  platform::FlushPendingUpdates();
  for (int row = 0; row < 200; row += 37)
    EXPECT_EQ(platform::ListCellText(kWindow, kList, row, 1), u"0123456789abcdef");
}

TEST_F(FileListModelTest, ChangedRowsReachTheViewAsRunsOfNeighbouringRows) {
  AppendRows(100);
  platform::ListSetRowImage(kWindow, kList, 60, 1);
  platform::FlushPendingUpdates();
  std::vector<std::pair<int, int>> signalled;
  QObject::connect(Model(), &QAbstractItemModel::dataChanged,
                   [&signalled](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     EXPECT_EQ(topLeft.column(), 0);
                     EXPECT_EQ(bottomRight.column(), 1);
                     signalled.emplace_back(topLeft.row(), bottomRight.row());
                   });

  platform::ListSetCellText(kWindow, kList, 7, 1, u"ab12");
  platform::ListSetRowImage(kWindow, kList, 8, 2);
  platform::ListSetRowImage(kWindow, kList, 50, 3);
  platform::ListSetRowToolTip(kWindow, kList, 3, u"note");
  platform::ListSetRowImage(kWindow, kList, 9, 2);
  // Setting what a row already shows changes nothing.
  platform::ListSetRowImage(kWindow, kList, 60, 1);
  platform::ListSetRowToolTip(kWindow, kList, 70, u"");
  platform::FlushPendingUpdates();
  const std::vector<std::pair<int, int>> runs = {{3, 3}, {7, 9}, {50, 50}};
  EXPECT_EQ(signalled, runs);

  signalled.clear();
  platform::ListSetCellText(kWindow, kList, 42, 1, u"ff");
  platform::FlushPendingUpdates();
  EXPECT_EQ(signalled, (std::vector<std::pair<int, int>>{{42, 42}}));
}

TEST_F(FileListModelTest, RowsAppendedTogetherReachTheViewAsOneInsertion) {
  AppendRows(2);
  int insertions = 0;
  QObject::connect(Model(), &QAbstractItemModel::rowsInserted,
                   [&insertions](const QModelIndex&, int first, int last) {
                     EXPECT_EQ(first, 2);
                     EXPECT_EQ(last, 1001);
                     insertions += 1;
                   });
  platform::ListBeginAppending(kWindow, kList, 1000);
  for (int row = 0; row < 1000; ++row) {
    platform::ListAppendRow(kWindow, kList, "/tmp/more" + std::to_string(row), 0, row % 2 == 0);
    platform::ListSetRowExpected(kWindow, kList, 2 + row, u"00");
  }
  platform::ListEndAppending(kWindow, kList);
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(Model()->rowCount(), 1002);
  EXPECT_EQ(platform::ListRowNativePath(kWindow, kList, 1001), "/tmp/more999");
  EXPECT_TRUE(platform::ListRowListedAsRegularFile(kWindow, kList, 1000));
  EXPECT_FALSE(platform::ListRowListedAsRegularFile(kWindow, kList, 1001));
  EXPECT_EQ(platform::ListRowExpected(kWindow, kList, 1001), u"00");
}

TEST_F(FileListModelTest, ChecksumTextsComeBackExactlyAsTheyWereSet) {
  // Hexadecimal texts are kept packed; every other text must survive as it is.
  const std::u16string table[] = {
      u"0123456789abcdef",  // lower case
      u"0123456789ABCDEF",  // upper case
      u"abcDEF",            // mixed case
      u"abc",               // odd number of digits
      u"0",
      u"00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff",
      u"Zm9vYmFy",  // Base64
      u"ab cd",
      u"\u00e9t\u00e9",
      u"",
  };
  AppendRows(3);
  for (const std::u16string& text : table) {
    platform::ListSetCellText(kWindow, kList, 1, 1, text);
    EXPECT_EQ(platform::ListCellText(kWindow, kList, 1, 1), text);
    EXPECT_EQ(Model()->data(Model()->index(1, 1)).toString().toStdU16String(), text);
    EXPECT_EQ(platform::ListRowNativePath(kWindow, kList, 1), "/tmp/file1");
  }
  EXPECT_EQ(platform::ListCellText(kWindow, kList, 0, 1), u"");
  EXPECT_EQ(platform::ListCellText(kWindow, kList, 2, 1), u"");
}

TEST_F(FileListModelTest, ResettingRowsClearsChecksumsAndNotesButKeepsExpectedValues) {
  AppendRows(5);
  platform::ListSetCellText(kWindow, kList, 1, 1, u"abcd");
  platform::ListSetRowToolTip(kWindow, kList, 2, u"mismatch");
  platform::ListSetRowExpected(kWindow, kList, 2, u"1234");
  platform::ListSetRowImage(kWindow, kList, 3, 7);
  platform::ListResetRows(kWindow, kList, 4);
  platform::FlushPendingUpdates();
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(platform::ListRowImage(kWindow, kList, row), 4) << row;
    EXPECT_EQ(platform::ListCellText(kWindow, kList, row, 1), u"") << row;
    EXPECT_EQ(platform::ListRowToolTip(kWindow, kList, row), u"") << row;
  }
  EXPECT_EQ(platform::ListRowExpected(kWindow, kList, 2), u"1234");
  platform::ListSetRowExpected(kWindow, kList, 4, u"abcd");
  EXPECT_EQ(platform::ListRowsWithExpected(kWindow, kList), (std::vector<int>{2, 4}));
  platform::ListSetRowExpected(kWindow, kList, 2, u"");
  EXPECT_EQ(platform::ListRowsWithExpected(kWindow, kList), (std::vector<int>{4}));
}

TEST_F(FileListModelTest, ShownTextIsFittedAgainWhenItsTextOrColumnWidthChanges) {
  platform::ShowWindow(kWindow);
  std::string path = "/home/someone";
  for (int level = 0; level < 8; ++level)
    path += "/folder-number-" + std::to_string(level);
  platform::ListAppendRow(kWindow, kList, path + "/name.iso", -1);
  platform::ListSetColumnWidth(kWindow, kList, 0, 300);
  platform::ListSetColumnWidth(kWindow, kList, 1, 80);
  platform::ListSetCellText(kWindow, kList, 0, 1, std::u16string(64, u'a'));
  const std::u16string wide = platform::ListCellShownText(kWindow, kList, 0, 0);
  const std::u16string checksum = platform::ListCellShownText(kWindow, kList, 0, 1);
  ASSERT_EQ(checksum.back(), u'\u2026');
  EXPECT_EQ(checksum.front(), u'a');

  platform::ListSetColumnWidth(kWindow, kList, 0, 150);
  const std::u16string narrow = platform::ListCellShownText(kWindow, kList, 0, 0);
  EXPECT_LT(narrow.size(), wide.size());
  EXPECT_EQ(narrow.substr(narrow.size() - 8), u"name.iso");

  const std::u16string shorter(16, u'b');
  platform::ListSetCellText(kWindow, kList, 0, 1, shorter);
  const std::u16string changed = platform::ListCellShownText(kWindow, kList, 0, 1);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.front(), u'b');
  EXPECT_EQ(changed.back(), u'\u2026');

  platform::ListSetColumnWidth(kWindow, kList, 1, 240);
  EXPECT_EQ(platform::ListCellShownText(kWindow, kList, 0, 1), shorter);
}

TEST_F(FileListModelTest, RepaintingUnchangedRowsLaysNoTextOutAgain) {
  platform::ShowWindow(kWindow);
  AppendRows(30);
  platform::ListSetCellText(kWindow, kList, 0, 1, u"0123abcd");
  platform::GrabControl(kWindow, kList);
  const int64_t afterFirst = platform::ListTextLayoutCount(kWindow, kList);
  EXPECT_GT(afterFirst, 0);
  platform::GrabControl(kWindow, kList);
  EXPECT_EQ(platform::ListTextLayoutCount(kWindow, kList), afterFirst);

  // One changed cell is laid out again, and only that one.
  platform::ListSetCellText(kWindow, kList, 1, 1, u"99");
  platform::GrabControl(kWindow, kList);
  EXPECT_EQ(platform::ListTextLayoutCount(kWindow, kList), afterFirst + 1);
}

}  // namespace
