// The viewer's window: toolbar, table of contents, the page and the find bar.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <vector>

#include "pagelight/help_document.h"
#include "pagelight/position_history.h"

class QAction;
class QLabel;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace pagelight {

class FindBar;
struct ViewerTexts;

class HelpWindow : public QMainWindow {
 public:
  HelpWindow();

  // Shows the help file, or a page saying why it cannot be shown. The viewer's own controls take
  // the language of the file's name.
  void ShowFile(const QString& path);
  // Shows the short usage note for a start without a file, in English.
  void ShowUsage();

  // The page title (the level-1 heading), the window title, and the table of contents: the
  // level-2 and level-3 headings in document order.
  QString Title() const { return title_; }
  const std::vector<Heading>& Contents() const { return contents_; }
  QTreeWidget* ContentsTree() const { return contentsTree_; }
  QTextBrowser* Page() const { return page_; }
  FindBar* Finder() const { return findBar_; }

  // Scrolls so that entry `index` of Contents() is at the top; a step of the history.
  void JumpToContentsEntry(int index);
  // An in-page "#anchor" jumps within the page; http and https go to the default browser;
  // anything else is ignored.
  void FollowLink(const QUrl& link);
  void GoBack();
  void GoForward();
  bool CanGoBack() const;
  bool CanGoForward() const;

  void ZoomIn();
  void ZoomOut();
  void ResetZoom();
  int ZoomPercent() const;

  // The document position at the top of the view: what Back returns to.
  int TopPosition() const;

  // Where web links are sent; the default hands them to the desktop. For tests.
  void SetWebLinkOpener(std::function<void(const QUrl&)> opener) {
    openWebLink_ = std::move(opener);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildActions();
  void ApplyTexts(const ViewerTexts& texts);
  void CentreOnScreen();
  void ShowDocument(const QString& fallbackTitle);
  void FillContentsTree();
  void FitContentsPane();
  void JumpTo(int position);
  void MoveTo(int position);
  void ScrollToPosition(int position);
  void SetZoomStep(int step);
  void FitReadingWidth();
  void SyncContentsToView();
  void UpdateNavigation();

  QTextBrowser* page_;
  FindBar* findBar_;
  QTreeWidget* contentsTree_;
  QWidget* contentsPane_;
  QSplitter* splitter_;
  QLabel* contentsLabel_;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  QAction* contentsAction_ = nullptr;
  QAction* find_ = nullptr;
  QAction* findNext_ = nullptr;
  QAction* findPrevious_ = nullptr;
  QAction* closeFind_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* zoomReset_ = nullptr;
  QAction* zoomIn_ = nullptr;
  QAction* quit_ = nullptr;
  bool placed_ = false;  // centred on the screen at the first show
  QFont baseFont_;
  QString title_;
  std::vector<Heading> headings_;
  std::vector<Heading> contents_;
  PositionHistory history_;
  int zoomStep_;
  int lastTarget_ = 0;    // where the last jump or history step went
  int topAfterMove_ = 0;  // TopPosition() right after it
  bool syncingContents_ = false;
  std::function<void(const QUrl&)> openWebLink_;
};

}  // namespace pagelight
