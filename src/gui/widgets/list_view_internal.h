// The file list's view: a tree view that repaints only the visible part of changed rows, takes
// dropped files and opens the list's context menu.
// Private to the gui layer: gui_internal.h stops the compiler anywhere else.
#pragma once

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

#include "widgets/list_delegate_internal.h"

#include "widgets/gui_internal.h"

namespace platform::internal {

// The native paths of the files a uri-list names (file:// addresses only).
std::vector<std::string> DroppedPaths(const QMimeData* mime);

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
    // The selection stays visible while another control has the focus, and its text reads at
    // 4.5:1 at least: the highlight is deepened (or lightened) as far as that needs.
    QPalette colours = palette();
    const QColor text = colours.color(QPalette::Active, QPalette::HighlightedText);
    const QColor deepest = RelativeLuminance(text) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    const QColor highlight =
        ColourStandingOut(colours.color(QPalette::Active, QPalette::Highlight), text, deepest, 4.5);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      colours.setColor(group, QPalette::Highlight, highlight);
      colours.setColor(group, QPalette::HighlightedText, text);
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
  // An empty list shows what can be done with it, in the middle of the empty view.
  void paintEvent(QPaintEvent* event) override {
    QTreeView::paintEvent(event);
    // The frame gives the focus ring one pixel; two more inside it make the mark plain, on an
    // empty list too.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
      QPainter ring(viewport());
      ring.setPen(QPen(ListFocusColour(palette()), 2));
      ring.setBrush(Qt::NoBrush);
      ring.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
    if (emptyHint_.isEmpty() || model() == nullptr || model()->rowCount() > 0)
      return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().height();
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, emptyHint_);
  }
  // Scrolling moves the drawn pixels, the ring's with them; a focused list is drawn afresh.
  void scrollContentsBy(int dx, int dy) override {
    QTreeView::scrollContentsBy(dx, dy);
    if (hasFocus())
      viewport()->update();
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      delegate_->Forget();
    QTreeView::changeEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The pointer is where the row is: its tool tip comes from hovering, as ever.
    mouseMoving_ = true;
    QTreeView::mousePressEvent(event);
    mouseMoving_ = false;
    ReportActivity();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QTreeView::mouseDoubleClickEvent(event);
    ReportActivity();
  }
  // A row is one item: its first cell is the current one, whichever was clicked, so a screen
  // reader names the row by its path and tells its state once. A row that gets the keyboard's
  // focus shows its note (the expected checksum, why it failed), which a mouse user reads by
  // hovering.
  // The stock view reports every change of the current row to screen readers as a focus event,
  // even while another control has the keyboard focus (the job makes each busy row current), and
  // a screen reader then leaves the focused Cancel button. Only a focused list reports it.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (current.isValid() && current.column() != 0) {
      viewport()->update();  // the row that had the focus mark loses it
      selectionModel()->setCurrentIndex(current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
      return;
    }
    if (!hasFocus()) {
      for (const QModelIndex& index : {previous, current}) {
        if (index.isValid()) {
          const QRect row = visualRect(index);
          viewport()->update(QRect(0, row.top(), viewport()->width(), row.height()));
        }
      }
      QAbstractItemView::currentChanged(current, previous);
      return;
    }
    QTreeView::currentChanged(current, previous);
    if (!mouseMoving_)
      ShowNoteOfCurrentRow(false);
  }
  void focusInEvent(QFocusEvent* event) override {
    QTreeView::focusInEvent(event);
    viewport()->update();  // the focus ring
    // Entering the list tells a screen reader which row is current (after a check, the first
    // problem), as moving to that row would.
    const QModelIndex current = currentIndex();
    if (current.isValid())
      QTreeView::currentChanged(current, current);
    // Shown once the focus change is over: the toolkit hides tips at every focus event, and
    // the style still hears of this one.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (hasFocus())
              ShowNoteOfCurrentRow(false);
          },
          Qt::QueuedConnection);
    }
  }
  void focusOutEvent(QFocusEvent* event) override {
    if (event->reason() != Qt::PopupFocusReason)
      QToolTip::hideText();
    QTreeView::focusOutEvent(event);
    viewport()->update();  // the focus ring
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Shift+F1 shows the current row's tool tip, as "What's this?" does elsewhere: the keyboard's
    // way to hover.
    if (event->key() == Qt::Key_F1 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
      event->accept();
      ShowNoteOfCurrentRow(true);
      return;
    }
    // Delete asks the window to remove the selected rows, as the Remove button does.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
      event->accept();
      Enqueue({EventKind::Key, window_, KeyDelete, {}});
      return;
    }
    // Shift+F10 is the other key that opens a context menu, for keyboards without a Menu key.
    if (event->key() == Qt::Key_F10 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
      event->accept();
      QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
      contextMenuEvent(&menuEvent);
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
  void SetEmptyHint(const QString& hint) {
    emptyHint_ = hint;
    viewport()->update();
  }
  // The hint as the view draws it now: none once there is a row.
  QString ShownEmptyHint() const {
    return model() != nullptr && model()->rowCount() == 0 ? emptyHint_ : QString();
  }

 public:
  // The current row's tool tip beside it. Without `always`, only a row with a note shows one:
  // a path alone would pop up at every step through the list.
  void ShowNoteOfCurrentRow(bool always) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || model() == nullptr) {
      QToolTip::hideText();
      return;
    }
    const QString tip = model()->data(current, Qt::ToolTipRole).toString();
    if (tip.isEmpty() || (!always && tip == model()->data(current, Qt::DisplayRole).toString())) {
      QToolTip::hideText();
      return;
    }
    const QRect row = visualRect(current).united(visualRect(current.siblingAtColumn(1)));
    QToolTip::showText(viewport()->mapToGlobal(row.bottomLeft()), tip, viewport(), row);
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
  QString emptyHint_;
  bool mouseMoving_ = false;  // a click, not the keyboard, is moving the current row
};

}  // namespace platform::internal
