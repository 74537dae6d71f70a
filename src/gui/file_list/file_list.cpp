// The file list: a tree view over our own flat model. The rows live in a vector behind a mutex,
// so the checksum worker can read and change them from its thread; the view is told about
// changes on the main thread, at most once per repaint interval, however many rows changed.
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "os/threads.h"
#include "widgets/gui_internal.h"

namespace platform {
namespace internal {

namespace {

constexpr int kRepaintIntervalMs = 30;
std::atomic<int64_t> g_repaintCount{0};
std::atomic<bool> g_flushRequested{false};
std::chrono::steady_clock::time_point g_lastListFlush;  // main thread only

// Decodes one "file://" URI of a uri-list into native path bytes. Percent-escapes carry the raw
// bytes of the name, so a name that is not valid UTF-8 survives.
std::string LocalPathFromUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0)
    return {};
  const size_t pathStart = uri.find('/', kScheme.size());
  if (pathStart == std::string::npos)
    return {};
  std::string path;
  for (size_t i = pathStart; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

std::vector<std::string> DroppedPaths(const QMimeData* mime) {
  std::string list = mime->data(QStringLiteral("text/uri-list")).toStdString();
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = list.size();
    const std::string line = list.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#')
      continue;
    std::string path = LocalPathFromUri(line);
    if (!path.empty())
      paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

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
    if (column == 0) {
      const std::string path = source_->RowPath(row);
      return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    }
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

// The row images tell the four row states apart, so they keep their colours in every look: a
// disabled list (while a job runs or a dialog is open) and a selected row included.
QIcon FileListModel::RowIcon(int image) {
  static std::map<int, std::pair<qint64, QIcon>> cache;
  const QPixmap pixmap = PixmapOf(image);
  auto& entry = cache[image];
  if (entry.first != pixmap.cacheKey() || entry.second.isNull()) {
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
      icon.addPixmap(pixmap, mode);
    entry = {pixmap.cacheKey(), icon};
  }
  return entry.second;
}

// Draws the grid lines between rows and columns, in the button-face colour, and fits each
// cell's text into the part of the cell the user can see. The fitted text is laid out once and
// kept until the cell's text or width changes, so a repaint (ten times a second while a job runs)
// only draws glyphs.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::initStyleOption;
  using QStyledItemDelegate::QStyledItemDelegate;

  struct ShownCell {
    QString full;    // the cell's own text
    int width = -1;  // the room it was fitted into
    QString shown;
    QStaticText laidOut;
  };

  // Where a cell's text goes: the cell less its image, ending at the viewport's edge, so the "…"
  // of a column that reaches under the vertical scroll bar is still seen. `cell` is initialised
  // for its index.
  static QRect TextRect(const QStyleOptionViewItem& cell, const QWidget* viewport) {
    QStyleOptionViewItem probe = cell;
    // The text's own size plays no part in where it goes beside a left image; without it the
    // style skips a text layout.
    probe.text.clear();
    if (viewport != nullptr)
      probe.rect.setRight(std::min(probe.rect.right(), viewport->rect().right()));
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &probe, widget)
        .adjusted(margin, 0, -margin, 0);
  }

  // The text a cell shows. Paths lose their middle, so the file name stays readable; checksums
  // lose their end.
  const ShownCell& Shown(const QStyleOptionViewItem& cell, const QModelIndex& index,
                         const QRect& textRect) const {
    if (shownCells_.size() >= kMostCells)
      shownCells_.clear();  // the rows on show come back at their next paint
    ShownCell& shown = shownCells_[static_cast<qint64>(index.row()) * 2 + index.column()];
    const int width = std::max(0, textRect.width());
    if (shown.width == width && shown.full == cell.text)
      return shown;
    shown.full = cell.text;
    shown.width = width;
    const Qt::TextElideMode mode = index.column() == 0 ? Qt::ElideMiddle : Qt::ElideRight;
    shown.shown = cell.fontMetrics.elidedText(cell.text, mode, width);
    shown.laidOut = QStaticText(shown.shown);
    shown.laidOut.setTextFormat(Qt::PlainText);
    QTextOption layout(cell.displayAlignment);
    layout.setTextDirection(cell.direction);
    layout.setWrapMode(QTextOption::NoWrap);
    shown.laidOut.setTextOption(layout);
    shown.laidOut.prepare(QTransform(), cell.font);
    layouts_ += 1;
    return shown;
  }

  // Every kept text is fitted again at its next paint (after a change of font or style).
  void Forget() { shownCells_.clear(); }
  int64_t Layouts() const { return layouts_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QRect textRect = TextRect(cell, view != nullptr ? view->viewport() : nullptr);
    const ShownCell& shown = Shown(cell, index, textRect);
    // The style draws the background, image and focus mark; the text comes laid out already.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    painter->save();
    if (!shown.shown.isEmpty()) {
      QPalette::ColorGroup group =
          (cell.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
      if (group == QPalette::Normal && (cell.state & QStyle::State_Active) == 0)
        group = QPalette::Inactive;
      const bool selected = (cell.state & QStyle::State_Selected) != 0;
      painter->setPen(
          cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
      painter->setFont(cell.font);
      const QRect at = QStyle::alignedRect(cell.direction, cell.displayAlignment,
                                           shown.laidOut.size().toSize(), textRect);
      painter->setClipRect(option.rect, Qt::IntersectClip);
      painter->drawStaticText(at.topLeft(), shown.laidOut);
    }
    painter->setPen(QApplication::palette().color(QPalette::Button).darker(110));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
  }

 private:
  // About a screenful of cells, many times over; beyond it the cache starts again.
  static constexpr size_t kMostCells = 4096;
  mutable std::unordered_map<qint64, ShownCell> shownCells_;
  mutable int64_t layouts_ = 0;
};

class FileListView : public QTreeView {
 public:
  // Files dropped from a file manager become one Drop event with their native paths.
  void TakeDrop(QDropEvent* event) {
    if (!event->mimeData()->hasUrls())
      return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Enqueue({EventKind::Drop, window_, control_, DroppedPaths(event->mimeData())});
  }

  // What the cell at row, column shows right now (for tests).
  QString ShownText(int row, int column) {
    executeDelayedItemsLayout();
    const QModelIndex index = model()->index(row, column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    delegate_->initStyleOption(&option, index);
    return delegate_->Shown(option, index, GridDelegate::TextRect(option, viewport())).shown;
  }
  int64_t TextLayouts() const { return delegate_->Layouts(); }

  // Where the image of `row` is drawn, in the view's own coordinates.
  QRect ImageRect(int row) {
    executeDelayedItemsLayout();
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    delegate_->initStyleOption(&option, index);
    return style()
        ->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this)
        .translated(viewport()->pos());
  }

  FileListView(QWidget* parent, int window, int control)
      : QTreeView(parent), window_(window), control_(control) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // The selection stays visible while another control has the focus.
    QPalette colours = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
      colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
  }

 protected:
  // Rows have one height and a cell's text is laid out when drawn, so a change needs only the
  // visible part of its rows repainted; the stock view repaints the whole viewport and works out
  // the rectangle of every changed cell, seen or not.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) override {
    if (!topLeft.isValid() || !bottomRight.isValid()) {
      QTreeView::dataChanged(topLeft, bottomRight, roles);
      return;
    }
    // The first row sets the height of every row; the stock view looks at it again.
    if (topLeft.row() == 0)
      QTreeView::dataChanged(topLeft, topLeft, roles);
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid()) {
      if (model()->rowCount() > 0)
        viewport()->update();  // no row under the corner: scrolled sideways past column 0
    } else {
      const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
      const int first = std::max(topLeft.row(), top.row());
      const int last =
          std::min(bottomRight.row(), bottom.isValid() ? bottom.row() : model()->rowCount() - 1);
      if (first <= last) {
        const int from = visualRect(model()->index(first, 0)).top();
        const int to = visualRect(model()->index(last, 0)).bottom();
        viewport()->update(QRect(0, from, viewport()->width(), to - from + 1));
      }
    }
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
      QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
      event.setFirstRow(topLeft.row());
      event.setFirstColumn(topLeft.column());
      event.setLastRow(bottomRight.row());
      event.setLastColumn(bottomRight.column());
      QAccessible::updateAccessibility(&event);
    }
#endif
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      delegate_->Forget();
    QTreeView::changeEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    QTreeView::mousePressEvent(event);
    ReportActivity();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QTreeView::mouseDoubleClickEvent(event);
    ReportActivity();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Delete asks the window to remove the selected rows, as the Remove button does.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
      event->accept();
      Enqueue({EventKind::Key, window_, KeyDelete, {}});
      return;
    }
    QTreeView::keyPressEvent(event);
    ReportActivity();
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    AcceptFiles(event);
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    AcceptFiles(event);
  }
  void dropEvent(QDropEvent* event) override {
    TakeDrop(event);
  }
  // Right-click and the Menu key both arrive here; the menu opens at the pointer or, from the
  // keyboard, at the current row.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (contextMenu_ == nullptr || !isEnabled())
      return;
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
      const QRect current = visualRect(currentIndex());
      at = current.isValid() ? current.bottomLeft() : QPoint(0, 0);
      at = viewport()->mapTo(this, at);
    }
    Enqueue({EventKind::Custom, window_, openingEvent_, {}});
    pendingMenuAt_ = mapToGlobal(at);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (contextMenu_ != nullptr)
            contextMenu_->popup(pendingMenuAt_);
        },
        Qt::QueuedConnection);
  }

 public:
  void SetContextMenu(QMenu* menu, int openingEvent) {
    contextMenu_ = menu;
    openingEvent_ = openingEvent;
  }
  QMenu* ContextMenu() const {
    return contextMenu_;
  }

 private:
  void ReportActivity() {
    Enqueue({EventKind::Control, window_, control_, {}});
  }
  static void AcceptFiles(QDropEvent* event) {
    if (event->mimeData()->hasUrls()) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

  int window_;
  int control_;
  GridDelegate* delegate_ = nullptr;
  QPointer<QMenu> contextMenu_;
  int openingEvent_ = -1;
  QPoint pendingMenuAt_;
};

// Runs the coalesced flush on the main thread.
class Flusher : public QObject {
 public:
  Flusher() {
    timer_.setSingleShot(true);
    timer_.setInterval(kRepaintIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [] { FlushPendingUpdates(); });
  }
  void Arm() {
    if (!timer_.isActive())
      timer_.start();
  }

 private:
  QTimer timer_;
};

Flusher* TheFlusher() {
  static Flusher* flusher = new Flusher;
  return flusher;
}

void RequestFlush() {
  if (g_flushRequested.exchange(true))
    return;
  if (!QCoreApplication::instance())
    return;
  if (IsMainThread()) {
    TheFlusher()->Arm();
  } else {
    QMetaObject::invokeMethod(
        qApp, [] { TheFlusher()->Arm(); }, Qt::QueuedConnection);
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
