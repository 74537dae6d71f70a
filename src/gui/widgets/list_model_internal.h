// The file list's model: a view of rows kept elsewhere, and the runs of rows changed since the
// view last heard.
// Private to the gui layer: gui_internal.h stops the compiler anywhere else.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "widgets/file_list.h"

#include "widgets/gui_internal.h"

namespace platform::internal {

// Asks for the coalesced refresh of lists and bars on the main thread. Any thread.
void RequestFlush();
// Coalesced repaints asked for so far (read back by tests and benchmarks).
extern std::atomic<int64_t> g_repaintCount;

// A view of the rows the program keeps: the model holds no row data, only the count the view
// knows and the runs of rows changed since the view last heard. What a cell shows is asked of the
// source when it is drawn.
class FileListModel : public QAbstractTableModel {
 public:
  explicit FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid())
      return 0;
    return shownRows_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 2;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || source_ == nullptr || index.row() >= shownRows_)
      return {};
    const int row = index.row();
    if (role == Qt::DisplayRole)
      return CellText(row, index.column());
    if (role == Qt::ToolTipRole) {
      // A row's own note (such as expected and computed checksums) is added to the full path;
      // over the checksum it stands alone, as it already holds that value.
      const std::u16string note = source_->RowNote(row);
      QString text = CellText(row, index.column());
      if (note.empty())
        return text.isEmpty() ? QVariant() : QVariant(text);
      return index.column() == 0 ? text + QLatin1Char('\n') + ToQString(note) : ToQString(note);
    }
    // The row's state, with its values after it, is told once: by its first cell, the one that
    // takes the focus.
    if (role == Qt::AccessibleDescriptionRole && index.column() == 0) {
      const std::u16string state = source_->RowStateText(row);
      return state.empty() ? QVariant() : QVariant(ToQString(state));
    }
    // A checksum cell without a checksum would be read as nothing at all; it reads the state.
    if (role == Qt::AccessibleTextRole && index.column() == 1) {
      const QString checksum = CellText(row, 1);
      return checksum.isEmpty() ? QVariant(ToQString(source_->RowStateText(row)))
                                : QVariant(checksum);
    }
    if (role == Qt::DecorationRole && index.column() == 0) {
      const int image = source_->RowImage(row);
      if (image >= 0)
        return RowIcon(image);
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1) {
      return {};
    }
    return ToQString(headers_[section]);
  }

  void SetHeader(int column, const std::u16string& text) {
    headers_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
  }
  std::u16string Header(int column) const { return headers_[column]; }

  // Main thread. The view starts over with the source's rows.
  void SetSource(const ListSource* source) {
    beginResetModel();
    source_ = source;
    shownRows_ = source != nullptr ? source->RowCount() : 0;
    ForgetChanges();
    endResetModel();
  }
  // Main thread: the view learns of the rows the source added at its end.
  void ShowAddedRows() {
    const int total = source_ != nullptr ? source_->RowCount() : 0;
    if (total <= shownRows_)
      return;
    beginInsertRows({}, shownRows_, total - 1);
    shownRows_ = total;
    endInsertRows();
  }
  // Main thread, around the source's removal of one row, or of every row.
  void BeginRemovingRow(int row) {
    ShowAddedRows();
    removing_ = row >= 0 && row < shownRows_;
    if (removing_)
      beginRemoveRows({}, row, row);
  }
  void EndRemovingRow() {
    if (!removing_)
      return;
    removing_ = false;
    shownRows_ -= 1;
    ForgetChanges();
    endRemoveRows();
  }
  void BeginClearing() { beginResetModel(); }
  void EndClearing() {
    shownRows_ = source_ != nullptr ? source_->RowCount() : 0;
    ForgetChanges();
    endResetModel();
  }

  // Any thread: rows whose cells show something else now.
  void MarkChanged(int first, int last) {
    {
      std::lock_guard lock(mutex_);
      MarkDirty(first, last);
    }
    RequestFlush();
  }
  void RequestSelection(int row) {
    {
      std::lock_guard lock(mutex_);
      pendingSelection_ = row;
    }
    RequestFlush();
  }

  // Main thread: tells the view which rows changed since the last flush, one signal per run of
  // neighbouring rows. Returns the row to select exclusively, or -1.
  int Flush() {
    ShowAddedRows();
    std::vector<std::pair<int, int>> ranges;
    int selection = -1;
    {
      std::lock_guard lock(mutex_);
      ranges.swap(dirty_);
      selection = pendingSelection_ < shownRows_ ? pendingSelection_ : -1;
      pendingSelection_ = -1;
    }
    for (const auto& [first, last] : MergedRanges(std::move(ranges), shownRows_ - 1)) {
      emit dataChanged(index(first, 0), index(last, 1));
      g_repaintCount.fetch_add(1);
    }
    return selection;
  }

  // The sorted, merged runs of `ranges`, none beyond `lastRow`.
  static std::vector<std::pair<int, int>> MergedRanges(std::vector<std::pair<int, int>> ranges,
                                                       int lastRow) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (auto [first, last] : ranges) {
      last = std::min(last, lastRow);
      if (first > last)
        continue;
      if (!merged.empty() && first <= merged.back().second + 1)
        merged.back().second = std::max(merged.back().second, last);
      else
        merged.emplace_back(first, last);
    }
    return merged;
  }

 private:
  // More separate runs than this are folded into one span: the signals would cost more than
  // the rows repainted in between.
  static constexpr size_t kMostDirtyRanges = 64;

  void ForgetChanges() {
    std::lock_guard lock(mutex_);
    dirty_.clear();
    pendingSelection_ = -1;
  }

  // Under the lock. Rows change mostly in list order, so a run usually joins the last one.
  void MarkDirty(int first, int last) {
    if (!dirty_.empty() && first >= dirty_.back().first - 1 && first <= dirty_.back().second + 1) {
      dirty_.back().first = std::min(dirty_.back().first, first);
      dirty_.back().second = std::max(dirty_.back().second, last);
      return;
    }
    if (dirty_.size() >= kMostDirtyRanges) {
      for (const auto& range : dirty_) {
        first = std::min(first, range.first);
        last = std::max(last, range.second);
      }
      dirty_.assign(1, {first, last});
      return;
    }
    dirty_.emplace_back(first, last);
  }

  QString CellText(int row, int column) const {
    if (column == 0)
      return ToQString(source_->RowShownPath(row));
    return ToQString(source_->RowChecksum(row));
  }
  static QIcon RowIcon(int image);

  const ListSource* source_ = nullptr;
  int shownRows_ = 0;  // the count the view knows; main thread only
  bool removing_ = false;
  mutable std::mutex mutex_;
  std::vector<std::pair<int, int>> dirty_;  // runs of changed rows, first and last
  int pendingSelection_ = -1;
  std::u16string headers_[2];
};

}  // namespace platform::internal
