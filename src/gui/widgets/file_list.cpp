// The file list's procedural face: the program's source of rows, headers, widths, selection and
// the context menu, and the coalesced refresh that brings other threads' changes to the view.
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>

#include "os/threads.h"
#include "widgets/gui_internal.h"
#include "widgets/list_model_internal.h"
#include "widgets/list_view_internal.h"

namespace platform {
namespace internal {

std::atomic<int64_t> g_repaintCount{0};

namespace {

// Other threads' changes (a job's rows) are shown ten times a second, as the bar moves: every
// repaint draws a page of rows on the main thread, which shares the processors with the job, so
// a faster pace would only slow the job for movement no one can follow. The main thread's own
// changes are shown as soon as its loop is idle.
constexpr int kRepaintIntervalMs = 100;
std::atomic<bool> g_flushRequested{false};
std::chrono::steady_clock::time_point g_lastListFlush;  // main thread only

// Runs the coalesced flush on the main thread.
class Flusher : public QObject {
 public:
  Flusher() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { FlushPendingUpdates(); });
  }
  void Arm(int delayMs) {
    if (!timer_.isActive())
      timer_.start(delayMs);
  }

 private:
  QTimer timer_;
};

Flusher* TheFlusher() {
  static Flusher* flusher = new Flusher;
  return flusher;
}

}  // namespace

void RequestFlush() {
  if (g_flushRequested.exchange(true))
    return;
  if (!QCoreApplication::instance())
    return;
  if (IsMainThread()) {
    TheFlusher()->Arm(0);
  } else {
    QMetaObject::invokeMethod(
        qApp, [] { TheFlusher()->Arm(kRepaintIntervalMs); }, Qt::QueuedConnection);
  }
}

QWidget* CreateFileList(ControlRecord& record, QWidget* parent, int window, int control) {
  TheFlusher();  // created on the main thread, so its timer lives there
  auto* view = new FileListView(parent, window, control);
  auto* model = new FileListModel(view);
  view->setModel(model);
  record.view = view;
  record.model = model;
  return view;
}

void FlushControl(ControlRecord& record) {
  if (record.model != nullptr) {
    const int select = record.model->Flush();
    if (select >= 0 && record.view != nullptr) {
      const QModelIndex index = record.model->index(select, 0);
      record.view->selectionModel()->setCurrentIndex(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      record.view->scrollTo(index, QAbstractItemView::EnsureVisible);
    }
  }
  if (record.kind == ControlKind::ProgressBar && record.progressDirty.exchange(false)) {
    if (auto* bar = qobject_cast<QProgressBar*>(record.widget.data())) {
      const auto clampInt = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
      };
      // Thousandths of a step, so the bar moves smoothly inside a step; a range too large for
      // that is shown in whole steps.
      const int64_t minimum = record.progressMinimum;
      const int64_t maximum = record.progressMaximum;
      const bool fine = maximum - minimum <= INT_MAX / 1000 && minimum >= INT_MIN / 1000 &&
                        maximum <= INT_MAX / 1000;
      const int64_t scale = fine ? 1000 : 1;
      const int64_t position = fine ? record.progressPosition.load() : record.progressValue.load();
      bar->setRange(clampInt(minimum * scale), clampInt(maximum * scale));
      bar->setValue(clampInt(std::clamp(position, minimum * scale, maximum * scale)));
      AnnounceProgressShare(bar);
    }
  }
}

}  // namespace internal

using internal::FindControl;

namespace {
internal::FileListModel* ModelOf(int window, int control) {
  internal::ControlRecord* record = FindControl(window, control);
  return record != nullptr ? record->model : nullptr;
}
}  // namespace

void ListSetHeader(int window, int control, int column, const std::u16string& text) {
  if (auto* model = ModelOf(window, control); model && (column == 0 || column == 1)) {
    model->SetHeader(column, text);
  }
}

std::u16string ListHeader(int window, int control, int column) {
  auto* model = ModelOf(window, control);
  return model && (column == 0 || column == 1) ? model->Header(column) : std::u16string();
}

void ListSetColumnWidth(int window, int control, int column, int width) {
  if (auto* record = FindControl(window, control); record && record->view) {
    record->view->header()->resizeSection(column, width);
  }
}

int ListColumnWidth(int window, int control, int column) {
  auto* record = FindControl(window, control);
  return record && record->view ? record->view->header()->sectionSize(column) : 0;
}

void ListSetSource(int window, int control, const ListSource* source) {
  if (auto* model = ModelOf(window, control))
    model->SetSource(source);
}

void ListRowsAdded(int window, int control) {
  if (auto* model = ModelOf(window, control))
    model->ShowAddedRows();
}

void ListRowsChanged(int window, int control, int first, int last) {
  if (auto* model = ModelOf(window, control); model != nullptr && first <= last)
    model->MarkChanged(first, last);
}

void ListBeginRemovingRow(int window, int control, int row) {
  if (auto* model = ModelOf(window, control))
    model->BeginRemovingRow(row);
}

void ListEndRemovingRow(int window, int control) {
  if (auto* model = ModelOf(window, control))
    model->EndRemovingRow();
}

void ListBeginClearing(int window, int control) {
  if (auto* model = ModelOf(window, control))
    model->BeginClearing();
}

void ListEndClearing(int window, int control) {
  if (auto* model = ModelOf(window, control))
    model->EndClearing();
}

std::vector<int> ListSelectedRows(int window, int control) {
  FlushPendingUpdates();
  std::vector<int> rows;
  auto* record = FindControl(window, control);
  if (!record || !record->view)
    return rows;
  for (const QModelIndex& index : record->view->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ListSetSelected(int window, int control, int row, bool selected) {
  FlushPendingUpdates();
  auto* record = FindControl(window, control);
  if (!record || !record->view || row < 0 || row >= record->model->rowCount())
    return;
  record->view->selectionModel()->select(
      record->model->index(row, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
          QItemSelectionModel::Rows);
}

bool AddListContextMenu(int window, int control, int position, int openingEvent) {
  internal::WindowRecord* windowRecord = internal::FindWindow(window);
  internal::ControlRecord* record = FindControl(window, control);
  if (windowRecord == nullptr || record == nullptr || record->view == nullptr ||
      position != static_cast<int>(windowRecord->menus.size())) {
    return false;
  }
  auto* menu = new QMenu(record->view);
  windowRecord->menus.push_back(menu);
  record->view->SetContextMenu(menu, openingEvent);
  return true;
}

bool SimulateListContextMenu(int window, int control) {
  internal::ControlRecord* record = FindControl(window, control);
  if (record == nullptr || record->view == nullptr)
    return false;
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QCoreApplication::sendEvent(record->view, &event);
  return record->view->ContextMenu() != nullptr && record->view->isEnabled();
}

// The read-backs below are declared for tests in testing/readback.h; they live here, beside the
// view's private classes.
int ListShownRowCount(int window, int control) {
  FlushPendingUpdates();
  auto* model = ModelOf(window, control);
  return model != nullptr ? model->rowCount() : 0;
}

std::u16string ListCellText(int window, int control, int row, int column) {
  FlushPendingUpdates();
  auto* model = ModelOf(window, control);
  if (model == nullptr || row < 0 || row >= model->rowCount())
    return {};
  return internal::FromQString(model->data(model->index(row, column), Qt::DisplayRole).toString());
}

std::u16string ListCellShownText(int window, int control, int row, int column) {
  FlushPendingUpdates();
  auto* record = FindControl(window, control);
  if (!record || !record->view || row < 0 || row >= record->model->rowCount() || column < 0 ||
      column > 1) {
    return {};
  }
  return internal::FromQString(record->view->ShownText(row, column));
}

Rect ListRowImageRect(int window, int control, int row) {
  FlushPendingUpdates();
  auto* record = FindControl(window, control);
  if (!record || !record->view || row < 0 || row >= record->model->rowCount())
    return {};
  const QRect rect = record->view->ImageRect(row);
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

std::u16string ListCellToolTip(int window, int control, int row, int column) {
  FlushPendingUpdates();
  auto* record = FindControl(window, control);
  if (!record || !record->model)
    return {};
  return internal::FromQString(
      record->model->data(record->model->index(row, column), Qt::ToolTipRole).toString());
}

void ListSelectOnly(int window, int control, int row) {
  if (auto* model = ModelOf(window, control))
    model->RequestSelection(row);
}

int64_t ListRepaintCount() {
  return internal::g_repaintCount.load();
}

int64_t ListTextLayoutCount(int window, int control) {
  auto* record = FindControl(window, control);
  return record != nullptr && record->view != nullptr ? record->view->TextLayouts() : 0;
}

void ListSetEmptyHint(int window, int control, const std::u16string& text) {
  if (auto* record = FindControl(window, control); record && record->view)
    record->view->SetEmptyHint(internal::ToQString(text));
}

std::u16string ListShownEmptyHint(int window, int control) {
  auto* record = FindControl(window, control);
  return record && record->view ? internal::FromQString(record->view->ShownEmptyHint())
                                : std::u16string();
}

void FlushPendingUpdates() {
  if (!IsMainThread())
    return;
  internal::g_flushRequested = false;
  internal::g_lastListFlush = std::chrono::steady_clock::now();
  for (internal::ControlRecord* record : internal::FlushableControls()) {
    internal::FlushControl(*record);
  }
}

namespace internal {

void FlushBeforeCommand() {
  if (!IsMainThread())
    return;
  // Every event taken applies the bars, whose text a command may read. The lists wait for
  // their coalesced turn when one was applied a moment ago: each application paints a page of
  // rows, and input arriving every few milliseconds during a job would otherwise make the
  // window paint at that rate. A command that reads a list's view applies it itself.
  if (std::chrono::steady_clock::now() - g_lastListFlush >=
      std::chrono::milliseconds(kRepaintIntervalMs)) {
    FlushPendingUpdates();
    return;
  }
  for (ControlRecord* record : FlushableControls()) {
    if (record->model == nullptr)
      FlushControl(*record);
  }
}

}  // namespace internal

}  // namespace platform
