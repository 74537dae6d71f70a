// The file list's model keeps the contract every Qt view relies on (row counts, indexes, parents,
// change signals) through appending, editing, removing and clearing rows, also with changes that
// arrive from another thread and are applied coalesced.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/file_list.h"
#include "platform/gui_internal.h"
#include "platform/window.h"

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

}  // namespace
