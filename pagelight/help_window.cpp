/*
 * Shows one help page in a Qt main window: a text browser for the page, a side tree of contents
 * built from its headings, a find bar, and a toolbar of history, find and zoom actions. ShowFile
 * or ShowUsage fills the document, then ShowDocument styles it, collects headings, rebuilds the
 * contents tree, clears the history, reapplies zoom and moves to the top. Jumps from the contents
 * or from in-page links go through JumpTo, which records a history step before MoveTo scrolls;
 * back and forward move without recording. A filter on the page viewport handles resizing,
 * Ctrl+wheel zoom and the mouse side buttons.
 */
#include "pagelight/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <span>

#include "pagelight/document_style.h"
#include "pagelight/find_bar.h"
#include "pagelight/viewer_texts.h"
#include "pagelight_logo.h"

namespace pagelight {

namespace {

// The zoom levels; zoom_step_ indexes this array and SetZoomStep clamps it to the valid range.
constexpr std::array kZoomPercents = {50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
// Index of 100 in kZoomPercents; it must follow any change to that array.
constexpr int kNormalZoomStep = 4;

// Text size at 100 %: a little larger than the interface font, as a page is read, not scanned.
constexpr double kPageFontScale = 1.15;
// Lines longer than this many average characters are tiring to read; wider windows get margins.
constexpr double kReadingColumnChars = 96;
// Side margin at 100 %, scaled by zoom; the page never gets less than this.
constexpr double kMinSideMargin = 24;
// Top margin at 100 %, scaled by zoom; the bottom margin is twice it.
constexpr double kTopBottomMargin = 18;
// A jump leaves this much room above the heading it lands on.
constexpr int kTopGap = 10;

// Room around the contents entries: pane margin, item padding, a possible scroll bar.
constexpr int kContentsPaneSlack = 48;
// Bounds for the width FitContentsPane computes: an entry needing 400 px still gets 340.
constexpr int kMinContentsWidth = 200;
constexpr int kMaxContentsWidth = 340;

// Also the whole window title when a page has no title or its title equals this name.
const QString kProgramName = QStringLiteral("Pagelight");

// Adding the action to owner makes its shortcuts work even when it sits on no toolbar; texts are
// set later by ApplyTexts.
QAction* AddAction(QWidget* owner, const QList<QKeySequence>& keys) {
  auto* action = new QAction(owner);
  action->setShortcuts(keys);
  owner->addAction(action);
  return action;
}

// The tool tip names the first shortcut, where there is one.
void SetActionText(QAction* action, const char* text) {
  // Reads the shortcuts already set, so AddAction must have run first; the key is written in the
  // platform's own notation.
  const QString label = QString::fromUtf8(text);
  action->setText(label);
  const QList<QKeySequence> keys = action->shortcuts();
  action->setToolTip(keys.isEmpty() ? label
                                    : QStringLiteral("%1 (%2)").arg(
                                          label, keys.front().toString(QKeySequence::NativeText)));
}

// Builds the window icon from the embedded PNG data; if decoding fails an empty icon is returned.
QIcon LogoIcon() {
  const std::span<const unsigned char> png = embedded::kLogoPng;
  QPixmap logo;
  if (!logo.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG"))
    return {};
  return QIcon(logo);
}

}  // namespace

// Widgets are created without parents and come under the window through layouts, the splitter and
// the central widget. The find bar is tied to page_ and reparented below the page further down.
// Zoom starts at 100 %, and web links go to the desktop's default handler through the member
// callable open_web_link_.
HelpWindow::HelpWindow()
    : page_(new QTextBrowser),
      find_bar_(new FindBar(page_, nullptr)),
      contents_tree_(new QTreeWidget),
      contents_pane_(new QWidget),
      splitter_(new QSplitter(Qt::Horizontal)),
      contents_label_(new QLabel),
      zoom_step_(kNormalZoomStep),
      open_web_link_([](const QUrl& link) { QDesktopServices::openUrl(link); }) {
  setWindowTitle(kProgramName);
  setWindowIcon(LogoIcon());
  resize(900, 700);

  // Link clicks then arrive only through anchorClicked, where FollowLink decides what happens; the
  // browser loads nothing itself.
  page_->setOpenLinks(false);
  page_->setFrameShape(QFrame::NoFrame);
  // Styling and zoom change formats often; with undo off they leave no undo history behind.
  page_->document()->setUndoRedoEnabled(false);
  // The current match stays visible while the keyboard is in the find field.
  QPalette palette = page_->palette();
  // Inactive colours are copied from the active ones, so the selection looks the same with focus
  // elsewhere.
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  page_->setPalette(palette);
  // base_font_ is the 100 % font; SetZoomStep always scales from it, never from the current font,
  // so steps do not compound.
  base_font_ = page_->font();
  base_font_.setPointSizeF(base_font_.pointSizeF() * kPageFontScale);

  QFont label_font = contents_label_->font();
  label_font.setBold(true);
  contents_label_->setFont(label_font);
  contents_label_->setContentsMargins(4, 10, 8, 6);
  contents_tree_->setHeaderHidden(true);
  contents_tree_->setRootIsDecorated(false);
  contents_tree_->setIndentation(16);
  contents_tree_->setFrameShape(QFrame::NoFrame);
  contents_tree_->setTextElideMode(Qt::ElideRight);  // the tool tip shows the whole entry
  contents_tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contents_tree_->header()->setStretchLastSection(true);
  // A side pane in the window's colour, with a little air around each entry.
  contents_tree_->setStyleSheet(
      QStringLiteral("QTreeWidget { background: palette(window); }"
                     "QTreeWidget::item { padding: 3px 6px; }"));
  auto* contents_layout = new QVBoxLayout(contents_pane_);
  contents_layout->setContentsMargins(6, 0, 0, 0);
  contents_layout->setSpacing(0);
  contents_layout->addWidget(contents_label_);
  contents_layout->addWidget(contents_tree_);

  auto* page_column = new QWidget;
  auto* page_layout = new QVBoxLayout(page_column);
  page_layout->setContentsMargins(0, 0, 0, 0);
  page_layout->setSpacing(0);
  page_layout->addWidget(page_, 1);
  // With stretch 1 on the page, the find bar below it takes only its own height.
  find_bar_->setParent(page_column);
  page_layout->addWidget(find_bar_);

  splitter_->addWidget(contents_pane_);
  splitter_->addWidget(page_column);
  // Only the page column grows with the window, and neither side can be dragged down to nothing.
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  setCentralWidget(splitter_);

  // Actions must exist before ApplyTexts labels them and before the connections below reach them;
  // language 0 texts stand until a file is shown.
  BuildActions();
  ApplyTexts(TextsForLanguage(0));

  // Each tree item carries its index into contents_ as user data; click and activation share this
  // handler, and JumpTo drops the second of such a pair.
  const auto jump = [this](QTreeWidgetItem* item) {
    JumpToContentsEntry(item->data(0, Qt::UserRole).toInt());
  };
  connect(contents_tree_, &QTreeWidget::itemClicked, this, jump);
  connect(contents_tree_, &QTreeWidget::itemActivated, this, jump);
  connect(page_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { FollowLink(link); });
  // Any scroll, by the reader or by ScrollToPosition, updates the highlighted contents entry.
  connect(page_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { SyncContentsToView(); });
  // The viewport, not the browser, receives resizes, wheel turns and mouse presses over the page;
  // eventFilter handles them.
  page_->viewport()->installEventFilter(this);
  page_->setFocus(Qt::OtherFocusReason);
}

// Find next, find previous, close find and quit are reached by shortcut only; the others also sit
// on the toolbar, with zoom pushed to the right end by an expanding spacer.
void HelpWindow::BuildActions() {
  QToolBar* toolbar = addToolBar(QStringLiteral("Navigation"));
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The toolbar cannot be hidden through its toggle action, and the window offers no context menu
  // for it.
  toolbar->toggleViewAction()->setEnabled(false);
  setContextMenuPolicy(Qt::NoContextMenu);

  back_ = AddAction(this, {QKeySequence(Qt::ALT | Qt::Key_Left)});
  back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  connect(back_, &QAction::triggered, this, [this] { GoBack(); });
  forward_ = AddAction(this, {QKeySequence(Qt::ALT | Qt::Key_Right)});
  forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  connect(forward_, &QAction::triggered, this, [this] { GoForward(); });

  contents_action_ = AddAction(this, {});
  contents_action_->setCheckable(true);
  contents_action_->setChecked(true);
  // The contents button shows and hides the side pane directly; ShowDocument also sets its state
  // per page.
  connect(contents_action_, &QAction::toggled, contents_pane_, &QWidget::setVisible);

  find_ = AddAction(this, {QKeySequence::Find});
  connect(find_, &QAction::triggered, this, [this] { find_bar_->Open(); });
  find_next_ = AddAction(this, {QKeySequence(Qt::Key_F3)});
  connect(find_next_, &QAction::triggered, this, [this] { find_bar_->FindNext(); });
  find_previous_ = AddAction(this, {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
  connect(find_previous_, &QAction::triggered, this, [this] { find_bar_->FindPrevious(); });
  // Escape acts only while the find bar is open, and does nothing otherwise.
  close_find_ = AddAction(this, {QKeySequence(Qt::Key_Escape)});
  connect(close_find_, &QAction::triggered, this, [this] {
    if (find_bar_->isVisible())
      find_bar_->Close();
  });

  // Ctrl+= as well: on most keyboards "+" needs Shift.
  zoom_out_ = AddAction(this, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  // The reset button's icon text is the current percentage, set by SetZoomStep.
  zoom_out_->setIconText(QStringLiteral("\u2212"));
  connect(zoom_out_, &QAction::triggered, this, [this] { ZoomOut(); });
  zoom_reset_ = AddAction(this, {QKeySequence(Qt::CTRL | Qt::Key_0)});
  connect(zoom_reset_, &QAction::triggered, this, [this] { ResetZoom(); });
  zoom_in_ = AddAction(
      this, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoom_in_->setIconText(QStringLiteral("+"));
  connect(zoom_in_, &QAction::triggered, this, [this] { ZoomIn(); });

  // Ctrl+W closes the window just as Ctrl+Q does.
  quit_ = AddAction(this, {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)});
  connect(quit_, &QAction::triggered, this, &QWidget::close);

  toolbar->addAction(back_);
  toolbar->addAction(forward_);
  toolbar->addSeparator();
  toolbar->addAction(contents_action_);
  toolbar->addAction(find_);
  auto* spacer = new QWidget;
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  toolbar->addAction(zoom_out_);
  toolbar->addAction(zoom_reset_);
  toolbar->addAction(zoom_in_);
}

// Each action is labelled with its text and shortcut tool tip; the contents tool tip is set after
// the loop because SetActionText would overwrite it. The pane heading shares the contents text,
// and the find bar takes its texts from the same set.
void HelpWindow::ApplyTexts(const ViewerTexts& texts) {
  const struct {
    QAction* action;
    const char* text;
  } labels[] = {
      {back_, texts.back},
      {forward_, texts.forward},
      {contents_action_, texts.contents},
      {find_, texts.find},
      {find_next_, texts.find_next},
      {find_previous_, texts.find_previous},
      {close_find_, texts.close_find_bar},
      {zoom_out_, texts.zoom_out},
      {zoom_reset_, texts.actual_size},
      {zoom_in_, texts.zoom_in},
      {quit_, texts.quit},
  };
  for (const auto& label : labels)
    SetActionText(label.action, label.text);
  // The toolbar button only shows the name; what it does needs saying.
  contents_action_->setToolTip(QString::fromUtf8(texts.contents_tip));
  contents_label_->setText(QString::fromUtf8(texts.contents));
  find_bar_->SetTexts(texts);
}

// Texts follow the help file's language before the file is read. A loaded file is shown as
// Markdown, titled by its file name when it has no title; any other status shows a message built
// from the result, with no fallback title.
void HelpWindow::ShowFile(const QString& path) {
  ApplyTexts(TextsForHelpFile(path));
  const HelpFile file = ReadHelpFile(path);
  if (file.status == LoadStatus::kLoaded) {
    LoadMarkdown(page_->document(), file.markdown);
    ShowDocument(QFileInfo(path).fileName());
  } else {
    LoadMessage(page_->document(), file);
    ShowDocument({});
  }
}

// With no file, the page is a message built from an empty HelpFile, in language 0 texts.
void HelpWindow::ShowUsage() {
  ApplyTexts(TextsForLanguage(0));
  LoadMessage(page_->document(), HelpFile{});
  ShowDocument({});
}

// The title comes from the headings, else the fallback; "Install" as a title gives the window
// title "Install — Pagelight".
void HelpWindow::ShowDocument(const QString& fallback_title) {
  QTextDocument* document = page_->document();
  StyleDocument(document, page_->palette());
  headings_ = FindHeadings(*document);
  title_ = DocumentTitle(headings_);
  if (title_.isEmpty())
    title_ = fallback_title;
  setWindowTitle(title_.isEmpty() || title_ == kProgramName
                     ? kProgramName
                     : QStringLiteral("%1 \u2014 %2").arg(title_, kProgramName));

  // The contents take the first level-1 heading as title entry and every level-2 and level-3
  // heading; later level-1 headings and deeper levels are left out.
  contents_.clear();
  bool has_sections = false;
  bool has_title_entry = false;
  for (const Heading& heading : headings_) {
    if (heading.level == 1 && !has_title_entry) {
      contents_.push_back(heading);
      has_title_entry = true;
    } else if (heading.level == 2 || heading.level == 3) {
      contents_.push_back(heading);
      has_sections = true;
    }
  }
  FillContentsTree();
  // A page without sections (a message) has nothing to list.
  contents_action_->setEnabled(has_sections);
  contents_action_->setChecked(has_sections);
  contents_pane_->setVisible(has_sections);

  // The history starts empty for each page; SetZoomStep with the current step reapplies font,
  // spacing and margins to the new document without changing the zoom.
  history_ = PositionHistory{};
  SetZoomStep(zoom_step_);
  MoveTo(0);
  UpdateNavigation();
}

// A level-3 entry nests under the latest level-2 entry, or sits at top level when none came
// before; items keep their contents_ index as user data.
void HelpWindow::FillContentsTree() {
  contents_tree_->clear();
  QTreeWidgetItem* section = nullptr;
  for (int index = 0; index < static_cast<int>(contents_.size()); ++index) {
    const Heading& heading = contents_[index];
    QTreeWidgetItem* item = nullptr;
    if (heading.level == 3 && section != nullptr) {
      item = new QTreeWidgetItem(section);
    } else {
      item = new QTreeWidgetItem(contents_tree_);
      if (heading.level == 2)
        section = item;
    }
    item->setText(0, heading.text);
    item->setToolTip(0, heading.text);
    item->setData(0, Qt::UserRole, index);
    if (heading.level == 1) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
    }
  }
  contents_tree_->expandAll();
  FitContentsPane();
}

// Items nest at most one level deep, so one indentation is enough. The width is widest entry plus
// 48, clamped to 200..340: 120 px gives 200, 250 gives 298; the page gets the rest, at least 1 px.
void HelpWindow::FitContentsPane() {
  // Wide enough for the longest entry, within limits.
  double widest = 0;
  for (QTreeWidgetItemIterator item(contents_tree_); *item; ++item) {
    const QFontMetricsF metrics((*item)->font(0));
    const int depth = (*item)->parent() != nullptr ? 1 : 0;
    widest = std::max(widest, metrics.horizontalAdvance((*item)->text(0)) +
                                  depth * contents_tree_->indentation());
  }
  const int pane = std::clamp(static_cast<int>(widest) + kContentsPaneSlack, kMinContentsWidth,
                              kMaxContentsWidth);
  splitter_->setSizes({pane, std::max(width() - pane, 1)});
}

// An index outside contents_ is ignored.
void HelpWindow::JumpToContentsEntry(int index) {
  if (index < 0 || index >= static_cast<int>(contents_.size()))
    return;
  JumpTo(contents_[index].position);
}

// Web links go to open_web_link_. Anything else with a scheme, a path or no fragment is ignored; a
// fragment-only link is looked up among anchors and headings and followed only when found.
void HelpWindow::FollowLink(const QUrl& link) {
  const QString scheme = link.scheme().toLower();
  if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
    open_web_link_(link);
    return;
  }
  // Only links within this page; the viewer opens no other files.
  if (!scheme.isEmpty() || !link.path().isEmpty() || !link.hasFragment())
    return;
  const std::optional<int> position =
      FindAnchor(*page_->document(), headings_, link.fragment(QUrl::FullyDecoded));
  if (position)
    JumpTo(*position);
}

// Moves without recording a new step; the buttons are refreshed even when there was nowhere to go.
void HelpWindow::GoBack() {
  if (const std::optional<int> position = StepBack(history_, TopPosition()))
    MoveTo(*position);
  UpdateNavigation();
}

void HelpWindow::GoForward() {
  if (const std::optional<int> position = StepForward(history_, TopPosition()))
    MoveTo(*position);
  UpdateNavigation();
}

bool HelpWindow::CanGoBack() const {
  return CanStepBack(history_);
}
bool HelpWindow::CanGoForward() const {
  return CanStepForward(history_);
}

void HelpWindow::ZoomIn() {
  SetZoomStep(zoom_step_ + 1);
}
void HelpWindow::ZoomOut() {
  SetZoomStep(zoom_step_ - 1);
}
void HelpWindow::ResetZoom() {
  SetZoomStep(kNormalZoomStep);
}
// Always in range, as SetZoomStep clamps zoom_step_.
int HelpWindow::ZoomPercent() const {
  return kZoomPercents[zoom_step_];
}

// The character position just inside the left margin, kTopGap below the top of the view; a fuzzy
// hit finds the nearest one and a negative result becomes 0. This is the place returned to by
// history and kept across zoom.
int HelpWindow::TopPosition() const {
  const QTextDocument* document = page_->document();
  const QPointF point(document->rootFrame()->frameFormat().leftMargin() + 1,
                      page_->verticalScrollBar()->value() + kTopGap);
  return std::max(0, document->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

void HelpWindow::showEvent(QShowEvent* event) {
  // Centred the first time only: where the reader moves the window afterwards is theirs.
  if (!placed_) {
    placed_ = true;
    CentreOnScreen();
  }
  QMainWindow::showEvent(event);
}

// Uses the frame size where known, bounded by the available area, so a window larger than the
// screen is placed at its top left corner.
void HelpWindow::CentreOnScreen() {
  const QScreen* display = screen();
  if (display == nullptr)
    return;
  const QRect area = display->availableGeometry();
  // The frame is counted where the system already knows it; on X11 it is not known before the
  // window is mapped, and a title bar is small enough to leave out.
  const QSize size = frameGeometry().size().boundedTo(area.size());
  move(area.x() + (area.width() - size.width()) / 2,
       area.y() + (area.height() - size.height()) / 2);
}

// Ctrl+wheel is consumed even with no vertical turn, so the page does not scroll while zooming;
// resizes refit the margins and then pass on like other events.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_->viewport()) {
    switch (event->type()) {
      case QEvent::Resize:
        FitReadingWidth();
        break;
      case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
          if (wheel->angleDelta().y() > 0)
            ZoomIn();
          if (wheel->angleDelta().y() < 0)
            ZoomOut();
          return true;
        }
        break;
      }
      case QEvent::MouseButtonPress: {
        // The side buttons of a mouse step through the history, as in a web browser.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::BackButton) {
          GoBack();
          return true;
        }
        if (mouse->button() == Qt::ForwardButton) {
          GoForward();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// RecordJump stores the current top as the step to return to before the view moves.
void HelpWindow::JumpTo(int position) {
  // A second jump to the place just reached, with the view unmoved, is no new step: a click on a
  // contents entry can arrive both as click and as activation.
  if (position == last_target_ && TopPosition() == top_after_move_)
    return;
  RecordJump(history_, TopPosition(), position);
  MoveTo(position);
  UpdateNavigation();
}

// last_target_ is set before scrolling because SyncContentsToView reads it; top_after_move_
// records where the view landed so JumpTo can tell whether it moved since. The cursor is clamped
// to 0..characterCount-1, the valid positions.
void HelpWindow::MoveTo(int position) {
  last_target_ = position;
  QTextCursor cursor(page_->document());
  cursor.setPosition(std::clamp(position, 0, page_->document()->characterCount() - 1));
  page_->setTextCursor(cursor);
  ScrollToPosition(cursor.position());
  top_after_move_ = TopPosition();
}

// Puts the line holding position kTopGap below the top of the view; its offset is the block's top
// plus the line's place within the block. A position in no block leaves the view as it is.
void HelpWindow::ScrollToPosition(int position) {
  QTextDocument* document = page_->document();
  const QTextBlock block = document->findBlock(position);
  if (!block.isValid())
    return;
  double top = document->documentLayout()->blockBoundingRect(block).top();
  int line_number = 0;
  if (const QTextLayout* layout = block.layout()) {
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (line.isValid()) {
      top += line.y();
      line_number = line.lineNumber();
    }
  }
  // The first line is shown with the page's top margin above it, as when the page opened.
  const bool first_line = block == document->begin() && line_number == 0;
  page_->verticalScrollBar()->setValue(first_line ? 0 : static_cast<int>(top) - kTopGap);
  SyncContentsToView();
}

// The top position is taken before the font changes and scrolled back to afterwards, so the reader
// stays at the same text; a step of 12 becomes 11, that is 300 %.
void HelpWindow::SetZoomStep(int step) {
  const int top = TopPosition();
  zoom_step_ = std::clamp(step, 0, static_cast<int>(kZoomPercents.size()) - 1);
  const double factor = kZoomPercents[zoom_step_] / 100.0;
  QFont font = base_font_;
  font.setPointSizeF(base_font_.pointSizeF() * factor);
  page_->setFont(font);
  SetSpacing(page_->document(), factor);
  FitReadingWidth();
  ScrollToPosition(top);
  zoom_reset_->setIconText(QStringLiteral("%1 %").arg(kZoomPercents[zoom_step_]));
}

// The column is the wider of 96 average characters and the widest code box; side margins centre
// it, never under 24 px times zoom. A 1000 px view with a 700 px column at 100 % gives 150 px each
// side. The format is left alone when left and top margins already match, since the others follow
// from them.
void HelpWindow::FitReadingWidth() {
  QTextDocument* document = page_->document();
  const double factor = kZoomPercents[zoom_step_] / 100.0;
  // Code lines are never wrapped, so the column grows for a wide code box while the window has
  // room; beyond that the page scrolls sideways.
  const double column =
      std::max(QFontMetricsF(page_->font()).averageCharWidth() * kReadingColumnChars,
               WidestCodeBox(*document));
  const double side = std::max(kMinSideMargin * factor, (page_->viewport()->width() - column) / 2);
  QTextFrameFormat format = document->rootFrame()->frameFormat();
  const double top = kTopBottomMargin * factor;
  if (format.leftMargin() == side && format.topMargin() == top)
    return;
  format.setLeftMargin(side);
  format.setRightMargin(side);
  format.setTopMargin(top);
  format.setBottomMargin(top * 2);
  document->rootFrame()->setFrameFormat(format);
}

// The current entry is the last whose block top is no lower than the view top plus kTopGap and 2
// px; entries are in page order, so the loop stops at the first one below, and entry 0 is the
// default.
void HelpWindow::SyncContentsToView() {
  if (contents_.empty())
    return;
  QTextDocument* document = page_->document();
  const int view_top = page_->verticalScrollBar()->value() + kTopGap + 2;
  int current = 0;
  for (int index = 0; index < static_cast<int>(contents_.size()); ++index) {
    const QTextBlock block = document->findBlock(contents_[index].position);
    if (document->documentLayout()->blockBoundingRect(block).top() > view_top)
      break;
    current = index;
  }
  // At the end of the page the last sections cannot reach the top. There the section the reader
  // went to stays the current one while it is on screen.
  const QScrollBar* bar = page_->verticalScrollBar();
  // Only when scrolled to the bottom: an entry at last_target_ whose top is inside the view wins
  // over the one found above.
  if (bar->value() >= bar->maximum()) {
    for (int index = 0; index < static_cast<int>(contents_.size()); ++index) {
      if (contents_[index].position != last_target_)
        continue;
      const QTextBlock block = document->findBlock(last_target_);
      const double top = document->documentLayout()->blockBoundingRect(block).top();
      if (top >= bar->value() && top < bar->value() + page_->viewport()->height())
        current = index;
    }
  }
  // Selects the tree item whose stored index is the current entry.
  for (QTreeWidgetItemIterator item(contents_tree_); *item; ++item) {
    if ((*item)->data(0, Qt::UserRole).toInt() == current) {
      contents_tree_->setCurrentItem(*item);
      break;
    }
  }
}

// Called after every move through history or jump, so the buttons match the history.
void HelpWindow::UpdateNavigation() {
  back_->setEnabled(CanGoBack());
  forward_->setEnabled(CanGoForward());
}

}  // namespace pagelight
