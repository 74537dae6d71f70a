/*
 * Adds the help page's look to a Qt text document after the Markdown reader has built it.
 * StyleDocument runs once per load: BoxCodeBlocks wraps each run of root-level code blocks in a
 * marked frame, then StyleText colours headings and code text, and StyleTables rules the tables.
 * StyleText tells code lines from inline code by that frame, so boxing must come first.
 * SetSpacing, called again for each zoom, scales block margins, code frame padding and table
 * padding by the zoom factor. WidestCodeBox measures the longest code line and adds the padding
 * that SetSpacing last set, so the view can be made wide enough for it.
 */
#include "pagelight/document_style.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace pagelight {

namespace {

// Marks the frames this file makes around code blocks, to find them again for spacing.
constexpr int kCodeFrameProperty = QTextFormat::UserProperty + 1;

// SetSpacing removes the space of a kSpacer (an empty block) and leaves a kOther block's margins
// as they are.
enum class BlockKind { kOther, kSpacer, kParagraph, kListItem, kHeading1, kHeading2, kHeading3 };

// Space above and below each kind of block at normal size, in pixels. Adjacent margins collapse.
struct BlockSpacing {
  BlockKind kind;
  double top;
  double bottom;
};

// SetSpacing looks these up by kind and multiplies each margin by the zoom factor: a level-2
// heading at zoom 1.5 gets 39 above and 12 below.
constexpr std::array kBlockSpacing = {
    BlockSpacing{BlockKind::kParagraph, 7, 7}, BlockSpacing{BlockKind::kListItem, 3, 3},
    BlockSpacing{BlockKind::kHeading1, 4, 14}, BlockSpacing{BlockKind::kHeading2, 26, 8},
    BlockSpacing{BlockKind::kHeading3, 18, 6},
};

// Pixel sizes at zoom 1. SetSpacing scales all of them except the border, which stays one pixel
// and which WidestCodeBox counts unscaled.
constexpr double kCodeBoxPadding = 8;
constexpr double kCodeBoxBorder = 1;
constexpr double kCodeBoxTop = 6;
constexpr double kCodeBoxBottom = 10;
constexpr double kTableCellPadding = 5;
constexpr double kTableTop = 6;
constexpr double kTableBottom = 10;

// Blends each RGB channel linearly and does not carry alpha over: amount 0 gives `from` and 1
// gives `to`. A white base mixed toward black text at 0.045 gives 0.955 in each channel.
QColor Mix(const QColor& from, const QColor& to, double amount) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                          from.greenF() + (to.greenF() - from.greenF()) * amount,
                          from.blueF() + (to.blueF() - from.blueF()) * amount);
}

struct Colours {
  QColor heading;
  QColor code_background;
  QColor code_border;
  QColor inline_code_background;
  QColor table_rule;
  QColor table_header;
};

// Every colour comes from the palette's Text, Base and Highlight, so the page follows whatever the
// palette holds. Backgrounds lean slightly from Base toward Text, and headings lean from Text
// toward Highlight.
Colours ColoursFor(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Text);
  const QColor base = palette.color(QPalette::Base);
  return {Mix(text, palette.color(QPalette::Highlight), 0.55),
          Mix(base, text, 0.045),
          Mix(base, text, 0.14),
          Mix(base, text, 0.07),
          Mix(base, text, 0.2),
          Mix(base, text, 0.06)};
}

// The Markdown reader marks fenced and indented code alike as lines that must not break.
bool IsCodeBlock(const QTextBlock& block) {
  return block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) ||
         block.blockFormat().nonBreakableLines();
}

// Code spans and code lines carry the reader's fixed-pitch font.
bool IsCodeText(const QTextCharFormat& format) {
  return format.fontFixedPitch() || format.hasProperty(QTextFormat::FontFamilies);
}

bool InRootFrame(const QTextDocument& document, const QTextBlock& block) {
  return QTextCursor(block).currentFrame() == document.rootFrame();
}

// True for a block whose innermost frame was made by BoxCodeBlocks. The marker property is what
// tells such frames apart from tables and other frames.
bool InCodeBox(const QTextBlock& block) {
  const QTextFrame* frame = QTextCursor(block).currentFrame();
  return frame != nullptr && frame->frameFormat().hasProperty(kCodeFrameProperty);
}

// Levels above 3 share level-3 spacing. A list item counts as one even when it is empty, and a
// code block still in the root frame gets kOther, so SetSpacing leaves its margins alone.
BlockKind KindOf(const QTextBlock& block) {
  constexpr std::array kHeadingKinds = {BlockKind::kHeading1, BlockKind::kHeading2,
                                        BlockKind::kHeading3};
  const int level = block.blockFormat().headingLevel();
  if (level >= 1 && level <= 3)
    return kHeadingKinds[level - 1];
  if (level > 3)
    return BlockKind::kHeading3;
  if (block.textList() != nullptr)
    return BlockKind::kListItem;
  if (block.text().isEmpty())
    return BlockKind::kSpacer;
  if (IsCodeBlock(block))
    return BlockKind::kOther;
  return BlockKind::kParagraph;
}

// First collects runs of consecutive code blocks that sit directly in the root frame, so that
// adjacent code lines end up in one shared box.
void BoxCodeBlocks(QTextDocument* document, const Colours& colours) {
  struct Run {
    int start;
    int end;
  };
  std::vector<Run> runs;
  bool previousWasCode = false;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const bool code = IsCodeBlock(block) && InRootFrame(*document, block);
    // length() includes the block separator, so subtracting one ends the run on the block's last
    // character of text.
    const int end = block.position() + block.length() - 1;
    // A code block that follows another extends the open run; a code block after any other block
    // starts a new run.
    if (code && previousWasCode) {
      runs.back().end = end;
    } else if (code) {
      runs.push_back({block.position(), end});
    }
    previousWasCode = code;
  }
  QTextFrameFormat box;
  box.setBackground(colours.code_background);
  box.setBorder(kCodeBoxBorder);
  box.setBorderBrush(colours.code_border);
  box.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  box.setProperty(kCodeFrameProperty, true);
  // From the last run backwards, so that the positions of the earlier ones stay valid.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    QTextCursor cursor(document);
    cursor.setPosition(run->start);
    cursor.setPosition(run->end, QTextCursor::KeepAnchor);
    // insertFrame moves the selected blocks into a new child frame of the root frame, which
    // carries the marker property.
    cursor.insertFrame(box);
  }
}

// Gathers the new character formats for heading and code fragments first and applies them after
// the walk, because changing formats during the walk could split or merge the fragments being
// walked.
void StyleText(QTextDocument* document, const Colours& colours) {
  struct Span {
    int start;
    int end;
    QTextCharFormat format;
  };
  std::vector<Span> spans;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const bool heading = block.blockFormat().headingLevel() != 0;
    const bool codeLine = InCodeBox(block);
    for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
      const QTextFragment fragment = piece.fragment();
      QTextCharFormat format = fragment.charFormat();
      if (heading) {
        format.setForeground(colours.heading);
      } else if (IsCodeText(format)) {
        // The reader gives code a fixed point size, which zooming would not change.
        format.clearProperty(QTextFormat::FontPointSize);
        // Code lines take their shade from the box, so only inline code gets a background of its
        // own.
        if (!codeLine)
          format.setBackground(colours.inline_code_background);
      } else {
        continue;
      }
      spans.push_back({fragment.position(), fragment.position() + fragment.length(), format});
    }
  }
  for (const Span& span : spans) {
    QTextCursor cursor(document);
    cursor.setPosition(span.start);
    cursor.setPosition(span.end, QTextCursor::KeepAnchor);
    cursor.setCharFormat(span.format);
  }
}

// Searches depth-first, so tables nested inside other frames or cells are found too, each parent
// before its children.
void CollectTables(QTextFrame* frame, std::vector<QTextTable*>& tables) {
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child))
      tables.push_back(table);
    CollectTables(child, tables);
  }
}

std::vector<QTextTable*> TablesOf(QTextDocument* document) {
  std::vector<QTextTable*> tables;
  CollectTables(document->rootFrame(), tables);
  return tables;
}

// A collapsed one-pixel rule with no cell spacing draws a single line between cells. Padding and
// margins are left to SetSpacing.
void StyleTables(QTextDocument* document, const Colours& colours) {
  for (QTextTable* table : TablesOf(document)) {
    QTextTableFormat format = table->format();
    format.setBorder(1);
    format.setBorderBrush(colours.table_rule);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    table->setFormat(format);
    // A Markdown table always starts with its header row.
    for (int column = 0; column < table->columns(); ++column) {
      // Only row 0 is shaded, as the header row.
      QTextTableCell cell = table->cellAt(0, column);
      QTextCharFormat cellFormat = cell.format();
      cellFormat.setBackground(colours.table_header);
      cell.setFormat(cellFormat);
    }
  }
}

}  // namespace

void StyleDocument(QTextDocument* document, const QPalette& palette) {
  const Colours colours = ColoursFor(palette);
  BoxCodeBlocks(document, colours);
  StyleText(document, colours);
  StyleTables(document, colours);
}

// Collects the new block formats first, then applies them together with the frame and table
// formats inside one edit block, so the document changes in a single step. Blocks inside table
// cells are not touched.
void SetSpacing(QTextDocument* document, double zoomFactor) {
  struct Change {
    int position;
    QTextBlockFormat format;
  };
  std::vector<Change> changes;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (InCodeBox(block)) {
      // Code keeps its lines as written: an example of a file's format must show one line per
      // line of the file. What does not fit scrolls sideways.
      QTextBlockFormat format = block.blockFormat();
      format.setNonBreakableLines(true);
      changes.push_back({block.position(), format});
      continue;
    }
    if (!InRootFrame(*document, block))
      continue;
    const BlockKind kind = KindOf(block);
    if (kind == BlockKind::kSpacer) {
      // The empty blocks that the document keeps around every table and code box would add a
      // blank line each; the box margins give the space instead.
      QTextBlockFormat format = block.blockFormat();
      format.setTopMargin(0);
      format.setBottomMargin(0);
      // A fixed line height of 0 collapses the empty line itself, not only its margins.
      format.setLineHeight(0, QTextBlockFormat::FixedHeight);
      changes.push_back({block.position(), format});
      continue;
    }
    // A kind missing from kBlockSpacing, such as kOther, produces no change.
    for (const BlockSpacing& spacing : kBlockSpacing) {
      if (spacing.kind != kind)
        continue;
      QTextBlockFormat format = block.blockFormat();
      format.setTopMargin(spacing.top * zoomFactor);
      format.setBottomMargin(spacing.bottom * zoomFactor);
      changes.push_back({block.position(), format});
    }
  }
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  for (const Change& change : changes) {
    cursor.setPosition(change.position);
    cursor.setBlockFormat(change.format);
  }
  // Only direct children of the root frame are checked, since BoxCodeBlocks puts code frames only
  // there.
  for (QTextFrame* frame : document->rootFrame()->childFrames()) {
    QTextFrameFormat format = frame->frameFormat();
    if (!format.hasProperty(kCodeFrameProperty))
      continue;
    format.setPadding(kCodeBoxPadding * zoomFactor);
    format.setTopMargin(kCodeBoxTop * zoomFactor);
    format.setBottomMargin(kCodeBoxBottom * zoomFactor);
    frame->setFrameFormat(format);
  }
  for (QTextTable* table : TablesOf(document)) {
    QTextTableFormat format = table->format();
    format.setCellPadding(kTableCellPadding * zoomFactor);
    format.setTopMargin(kTableTop * zoomFactor);
    format.setBottomMargin(kTableBottom * zoomFactor);
    table->setFormat(format);
  }
  cursor.endEditBlock();
}

// Takes a code line's width as the sum of its fragments' natural widths. Each fragment is laid out
// on one unwrapped line, wide enough that nothing breaks.
double WidestCodeBox(const QTextDocument& document) {
  double widestLine = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!InCodeBox(block))
      continue;
    // Laid out here rather than read from the document, whose layout may predate a zoom; a
    // text layout, unlike font metrics, counts the fallback fonts of Japanese or Cyrillic names.
    double width = 0;
    for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
      const QTextFragment fragment = piece.fragment();
      QTextLayout layout(fragment.text(),
                         fragment.charFormat().font().resolve(document.defaultFont()));
      QTextOption option;
      option.setWrapMode(QTextOption::NoWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      if (line.isValid())
        line.setLineWidth(std::numeric_limits<int>::max() / 2);
      layout.endLayout();
      width += layout.maximumWidth();
    }
    widestLine = std::max(widestLine, width);
  }
  // With no code lines the caller gets 0 and needs to make no room.
  if (widestLine == 0)
    return 0;
  // SetSpacing gives every code frame the same padding, so the last frame found serves for all.
  // Example: a widest line of 412.3 with padding 12 gives 413 + 1 + 2 × 13 = 440.
  double padding = kCodeBoxPadding;
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    if (frame->frameFormat().hasProperty(kCodeFrameProperty))
      padding = frame->frameFormat().padding();
  }
  // One pixel more: the layout rounds the line width up.
  return std::ceil(widestLine) + 1 + 2 * (padding + kCodeBoxBorder);
}

}  // namespace pagelight
