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
#include <QToolButton>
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

constexpr std::array kZoomPercents = {50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
constexpr int kNormalZoomStep = 4;

// Text size at 100 %: a little larger than the interface font, as a page is read, not scanned.
constexpr double kPageFontScale = 1.15;
// Lines longer than this many average characters are tiring to read; wider windows get margins.
constexpr double kReadingColumnChars = 96;
constexpr double kMinSideMargin = 24;
constexpr double kTopBottomMargin = 18;
// A jump leaves this much room above the heading it lands on.
constexpr int kTopGap = 10;

// Room around the contents entries: pane margin, item padding, a possible scroll bar.
constexpr int kContentsPaneSlack = 48;
constexpr int kMinContentsWidth = 200;
constexpr int kMaxContentsWidth = 340;

const QString kProgramName = QStringLiteral("Pagelight");

QAction* AddAction(QWidget* owner, const QList<QKeySequence>& keys) {
  auto* action = new QAction(owner);
  action->setShortcuts(keys);
  owner->addAction(action);
  return action;
}

// The tool tip names the first shortcut, where there is one.
void SetActionText(QAction* action, const char* text) {
  const QString label = QString::fromUtf8(text);
  action->setText(label);
  const QList<QKeySequence> keys = action->shortcuts();
  action->setToolTip(keys.isEmpty() ? label
                                    : QStringLiteral("%1 (%2)").arg(
                                          label, keys.front().toString(QKeySequence::NativeText)));
}

QIcon LogoIcon() {
  const std::span<const unsigned char> png = embedded::kLogoPng;
  QPixmap logo;
  if (!logo.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG"))
    return {};
  return QIcon(logo);
}

}  // namespace

HelpWindow::HelpWindow()
    : page_(new QTextBrowser),
      findBar_(new FindBar(page_, nullptr)),
      contentsTree_(new QTreeWidget),
      contentsPane_(new QWidget),
      splitter_(new QSplitter(Qt::Horizontal)),
      contentsLabel_(new QLabel),
      zoomStep_(kNormalZoomStep),
      openWebLink_([](const QUrl& link) { QDesktopServices::openUrl(link); }) {
  setWindowTitle(kProgramName);
  setWindowIcon(LogoIcon());
  resize(900, 700);

  page_->setOpenLinks(false);
  // A caret that the keyboard moves line by line and word by word, as in a document: screen
  // readers follow it and read the line, word or link it lands on.
  page_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
  page_->setFrameShape(QFrame::NoFrame);
  page_->document()->setUndoRedoEnabled(false);
  // The current match stays visible while the keyboard is in the find field.
  QPalette palette = page_->palette();
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  page_->setPalette(palette);
  baseFont_ = page_->font();
  baseFont_.setPointSizeF(baseFont_.pointSizeF() * kPageFontScale);

  QFont labelFont = contentsLabel_->font();
  labelFont.setBold(true);
  contentsLabel_->setFont(labelFont);
  contentsLabel_->setContentsMargins(4, 10, 8, 6);
  contentsTree_->setHeaderHidden(true);
  contentsTree_->setRootIsDecorated(false);
  contentsTree_->setIndentation(16);
  contentsTree_->setFrameShape(QFrame::NoFrame);
  contentsTree_->setTextElideMode(Qt::ElideRight);  // the tool tip shows the whole entry
  contentsTree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contentsTree_->header()->setStretchLastSection(true);
  // A side pane in the window's colour, with a little air around each entry.
  contentsTree_->setStyleSheet(
      QStringLiteral("QTreeWidget { background: palette(window); }"
                     "QTreeWidget::item { padding: 3px 6px; }"));
  auto* contentsLayout = new QVBoxLayout(contentsPane_);
  contentsLayout->setContentsMargins(6, 0, 0, 0);
  contentsLayout->setSpacing(0);
  contentsLayout->addWidget(contentsLabel_);
  contentsLayout->addWidget(contentsTree_);

  auto* pageColumn = new QWidget;
  auto* pageLayout = new QVBoxLayout(pageColumn);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  pageLayout->addWidget(page_, 1);
  findBar_->setParent(pageColumn);
  pageLayout->addWidget(findBar_);

  splitter_->addWidget(contentsPane_);
  splitter_->addWidget(pageColumn);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  setCentralWidget(splitter_);

  BuildActions();
  ApplyTexts(TextsForLanguage(0));

  const auto jump = [this](QTreeWidgetItem* item) {
    JumpToContentsEntry(item->data(0, Qt::UserRole).toInt());
  };
  connect(contentsTree_, &QTreeWidget::itemClicked, this, jump);
  connect(contentsTree_, &QTreeWidget::itemActivated, this, jump);
  connect(page_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { FollowLink(link); });
  connect(page_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { SyncContentsToView(); });
  page_->viewport()->installEventFilter(this);
  page_->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::BuildActions() {
  QToolBar* toolbar = addToolBar(QStringLiteral("Navigation"));
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolbar->toggleViewAction()->setEnabled(false);
  setContextMenuPolicy(Qt::NoContextMenu);

  back_ = AddAction(this, {QKeySequence(Qt::ALT | Qt::Key_Left)});
  back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  connect(back_, &QAction::triggered, this, [this] { GoBack(); });
  forward_ = AddAction(this, {QKeySequence(Qt::ALT | Qt::Key_Right)});
  forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  connect(forward_, &QAction::triggered, this, [this] { GoForward(); });

  contentsAction_ = AddAction(this, {});
  contentsAction_->setCheckable(true);
  contentsAction_->setChecked(true);
  connect(contentsAction_, &QAction::toggled, contentsPane_, &QWidget::setVisible);

  find_ = AddAction(this, {QKeySequence::Find});
  connect(find_, &QAction::triggered, this, [this] { findBar_->Open(); });
  findNext_ = AddAction(this, {QKeySequence(Qt::Key_F3)});
  connect(findNext_, &QAction::triggered, this, [this] { findBar_->FindNext(); });
  findPrevious_ = AddAction(this, {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
  connect(findPrevious_, &QAction::triggered, this, [this] { findBar_->FindPrevious(); });
  closeFind_ = AddAction(this, {QKeySequence(Qt::Key_Escape)});
  connect(closeFind_, &QAction::triggered, this, [this] {
    if (findBar_->isVisible())
      findBar_->Close();
  });

  // Ctrl+= as well: on most keyboards "+" needs Shift.
  zoomOut_ = AddAction(this, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  zoomOut_->setIconText(QStringLiteral("\u2212"));
  connect(zoomOut_, &QAction::triggered, this, [this] { ZoomOut(); });
  zoomReset_ = AddAction(this, {QKeySequence(Qt::CTRL | Qt::Key_0)});
  connect(zoomReset_, &QAction::triggered, this, [this] { ResetZoom(); });
  zoomIn_ = AddAction(
      this, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoomIn_->setIconText(QStringLiteral("+"));
  connect(zoomIn_, &QAction::triggered, this, [this] { ZoomIn(); });

  quit_ = AddAction(this, {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)});
  connect(quit_, &QAction::triggered, this, &QWidget::close);

  toolbar->addAction(back_);
  toolbar->addAction(forward_);
  toolbar->addSeparator();
  toolbar->addAction(contentsAction_);
  toolbar->addAction(find_);
  auto* spacer = new QWidget;
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  toolbar->addAction(zoomOut_);
  toolbar->addAction(zoomReset_);
  toolbar->addAction(zoomIn_);
}

void HelpWindow::ApplyTexts(const ViewerTexts& texts) {
  const struct {
    QAction* action;
    const char* text;
  } labels[] = {
      {back_, texts.back},
      {forward_, texts.forward},
      {contentsAction_, texts.contents},
      {find_, texts.find},
      {findNext_, texts.find_next},
      {findPrevious_, texts.find_previous},
      {closeFind_, texts.close_find_bar},
      {zoomOut_, texts.zoom_out},
      {zoomReset_, texts.actual_size},
      {zoomIn_, texts.zoom_in},
      {quit_, texts.quit},
  };
  for (const auto& label : labels)
    SetActionText(label.action, label.text);
  // The toolbar button only shows the name; what it does needs saying.
  contentsAction_->setToolTip(QString::fromUtf8(texts.contents_tip));
  contentsLabel_->setText(QString::fromUtf8(texts.contents));
  // The tree's header is hidden, but screen readers still read its title ("1" unless set).
  contentsTree_->setHeaderLabel(QString::fromUtf8(texts.contents));
  contentsTree_->setAccessibleName(QString::fromUtf8(texts.contents));
  // Zoom out and in show only "−" and "+": their buttons take the action's words as names.
  // Toolbar buttons take no focus of their own; here each is reached with Tab as well.
  if (auto* toolbar = findChild<QToolBar*>()) {
    for (QAction* action : toolbar->actions()) {
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
        button->setFocusPolicy(Qt::TabFocus);
    }
    for (QAction* action : {zoomOut_, zoomIn_}) {
      if (QWidget* button = toolbar->widgetForAction(action))
        button->setAccessibleName(action->text());
    }
  }
  findBar_->SetTexts(texts);
}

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

void HelpWindow::ShowUsage() {
  ApplyTexts(TextsForLanguage(0));
  LoadMessage(page_->document(), HelpFile{});
  ShowDocument({});
}

void HelpWindow::ShowDocument(const QString& fallbackTitle) {
  QTextDocument* document = page_->document();
  StyleDocument(document, page_->palette());
  headings_ = FindHeadings(*document);
  title_ = DocumentTitle(headings_);
  if (title_.isEmpty())
    title_ = fallbackTitle;
  setWindowTitle(title_.isEmpty() || title_ == kProgramName
                     ? kProgramName
                     : QStringLiteral("%1 \u2014 %2").arg(title_, kProgramName));
  page_->setAccessibleName(title_);

  contents_.clear();
  bool hasSections = false;
  bool hasTitleEntry = false;
  for (const Heading& heading : headings_) {
    if (heading.level == 1 && !hasTitleEntry) {
      contents_.push_back(heading);
      hasTitleEntry = true;
    } else if (heading.level == 2 || heading.level == 3) {
      contents_.push_back(heading);
      hasSections = true;
    }
  }
  FillContentsTree();
  // A page without sections (a message) has nothing to list.
  contentsAction_->setEnabled(hasSections);
  contentsAction_->setChecked(hasSections);
  contentsPane_->setVisible(hasSections);

  history_ = PositionHistory{};
  SetZoomStep(zoomStep_);
  MoveTo(0);
  UpdateNavigation();
}

void HelpWindow::FillContentsTree() {
  contentsTree_->clear();
  QTreeWidgetItem* section = nullptr;
  for (int index = 0; index < static_cast<int>(contents_.size()); ++index) {
    const Heading& heading = contents_[index];
    QTreeWidgetItem* item = nullptr;
    if (heading.level == 3 && section != nullptr) {
      item = new QTreeWidgetItem(section);
    } else {
      item = new QTreeWidgetItem(contentsTree_);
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
  // Only entries with sub-entries are expanded: a stock expandAll() marks every entry so, and
  // screen readers then call each leaf "expanded".
  for (QTreeWidgetItemIterator item(contentsTree_); *item; ++item)
    (*item)->setExpanded((*item)->childCount() > 0);
  FitContentsPane();
}

void HelpWindow::FitContentsPane() {
  // Wide enough for the longest entry, within limits.
  double widest = 0;
  for (QTreeWidgetItemIterator item(contentsTree_); *item; ++item) {
    const QFontMetricsF metrics((*item)->font(0));
    const int depth = (*item)->parent() != nullptr ? 1 : 0;
    widest = std::max(
        widest, metrics.horizontalAdvance((*item)->text(0)) + depth * contentsTree_->indentation());
  }
  const int pane = std::clamp(static_cast<int>(widest) + kContentsPaneSlack, kMinContentsWidth,
                              kMaxContentsWidth);
  splitter_->setSizes({pane, std::max(width() - pane, 1)});
}

void HelpWindow::JumpToContentsEntry(int index) {
  if (index < 0 || index >= static_cast<int>(contents_.size()))
    return;
  JumpTo(contents_[index].position);
}

void HelpWindow::FollowLink(const QUrl& link) {
  const QString scheme = link.scheme().toLower();
  if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
    openWebLink_(link);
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
  SetZoomStep(zoomStep_ + 1);
}
void HelpWindow::ZoomOut() {
  SetZoomStep(zoomStep_ - 1);
}
void HelpWindow::ResetZoom() {
  SetZoomStep(kNormalZoomStep);
}
int HelpWindow::ZoomPercent() const {
  return kZoomPercents[zoomStep_];
}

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

void HelpWindow::JumpTo(int position) {
  // A second jump to the place just reached, with the view unmoved, is no new step: a click on a
  // contents entry can arrive both as click and as activation.
  if (position == lastTarget_ && TopPosition() == topAfterMove_)
    return;
  RecordJump(history_, TopPosition(), position);
  MoveTo(position);
  UpdateNavigation();
}

void HelpWindow::MoveTo(int position) {
  lastTarget_ = position;
  QTextCursor cursor(page_->document());
  cursor.setPosition(std::clamp(position, 0, page_->document()->characterCount() - 1));
  page_->setTextCursor(cursor);
  ScrollToPosition(cursor.position());
  topAfterMove_ = TopPosition();
}

void HelpWindow::ScrollToPosition(int position) {
  QTextDocument* document = page_->document();
  const QTextBlock block = document->findBlock(position);
  if (!block.isValid())
    return;
  double top = document->documentLayout()->blockBoundingRect(block).top();
  int lineNumber = 0;
  if (const QTextLayout* layout = block.layout()) {
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (line.isValid()) {
      top += line.y();
      lineNumber = line.lineNumber();
    }
  }
  // The first line is shown with the page's top margin above it, as when the page opened.
  const bool firstLine = block == document->begin() && lineNumber == 0;
  page_->verticalScrollBar()->setValue(firstLine ? 0 : static_cast<int>(top) - kTopGap);
  SyncContentsToView();
}

void HelpWindow::SetZoomStep(int step) {
  const int top = TopPosition();
  zoomStep_ = std::clamp(step, 0, static_cast<int>(kZoomPercents.size()) - 1);
  const double factor = kZoomPercents[zoomStep_] / 100.0;
  QFont font = baseFont_;
  font.setPointSizeF(baseFont_.pointSizeF() * factor);
  page_->setFont(font);
  SetSpacing(page_->document(), factor);
  FitReadingWidth();
  ScrollToPosition(top);
  zoomReset_->setIconText(QStringLiteral("%1 %").arg(kZoomPercents[zoomStep_]));
}

void HelpWindow::FitReadingWidth() {
  QTextDocument* document = page_->document();
  const double factor = kZoomPercents[zoomStep_] / 100.0;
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

void HelpWindow::SyncContentsToView() {
  if (contents_.empty())
    return;
  QTextDocument* document = page_->document();
  const int viewTop = page_->verticalScrollBar()->value() + kTopGap + 2;
  int current = 0;
  for (int index = 0; index < static_cast<int>(contents_.size()); ++index) {
    const QTextBlock block = document->findBlock(contents_[index].position);
    if (document->documentLayout()->blockBoundingRect(block).top() > viewTop)
      break;
    current = index;
  }
  // At the end of the page the last sections cannot reach the top. There the section the reader
  // went to stays the current one while it is on screen.
  const QScrollBar* bar = page_->verticalScrollBar();
  if (bar->value() >= bar->maximum()) {
    for (int index = 0; index < static_cast<int>(contents_.size()); ++index) {
      if (contents_[index].position != lastTarget_)
        continue;
      const QTextBlock block = document->findBlock(lastTarget_);
      const double top = document->documentLayout()->blockBoundingRect(block).top();
      if (top >= bar->value() && top < bar->value() + page_->viewport()->height())
        current = index;
    }
  }
  for (QTreeWidgetItemIterator item(contentsTree_); *item; ++item) {
    if ((*item)->data(0, Qt::UserRole).toInt() == current) {
      contentsTree_->setCurrentItem(*item);
      break;
    }
  }
}

void HelpWindow::UpdateNavigation() {
  back_->setEnabled(CanGoBack());
  forward_->setEnabled(CanGoForward());
}

}  // namespace pagelight
