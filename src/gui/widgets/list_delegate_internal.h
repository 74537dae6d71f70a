// How the file list draws a cell: grid lines, and each text fitted once into the room it has.
// Private to the gui layer: gui_internal.h stops the compiler anywhere else.
#pragma once

#include <QApplication>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "widgets/gui_internal.h"

namespace platform::internal {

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

  // A path fitted into `width`: the folder part gives way first, from its middle, so the file
  // name stays whole whenever it fits with "…/" before it; only a name too long for that loses
  // its own middle.
  static QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width)
      return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash > 0) {
      const QString name = path.mid(slash);  // with its slash
      const int room = width - metrics.horizontalAdvance(name);
      if (room >= metrics.horizontalAdvance(QStringLiteral("\u2026")))
        return metrics.elidedText(path.left(slash), Qt::ElideMiddle, room) + name;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
  }

  // The text a cell shows. Paths lose their folder part first, so the file name stays readable;
  // checksums lose their middle, so both ends can still be compared with a published value.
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
    shown.shown = index.column() == 0
                      ? ShortenedPath(cell.text, cell.fontMetrics, width)
                      : cell.fontMetrics.elidedText(cell.text, Qt::ElideMiddle, width);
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

}  // namespace platform::internal
