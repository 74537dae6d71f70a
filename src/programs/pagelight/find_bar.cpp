/*
 * A find bar that searches the text document of a QTextBrowser and marks what it finds. Typing in
 * the field or toggling match case searches again from the start of the current selection, so a
 * match that still fits stays in place. FindNext, FindPrevious and Enter search after or before
 * the selection and wrap round the page's ends. Search finds one match; ShowResult then recounts
 * all matches, tints up to kMaxTintedMatches of them and selects the current one. ShowStatus turns
 * the index and count into the label and into the field's accessible description.
 */
#include "pagelight/find_bar.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <vector>

#include "pagelight/viewer_texts.h"

namespace pagelight {

namespace {

// Tinting stops here; a search this common is no help anyway.
constexpr int kMaxTintedMatches = 2000;

// Fixed colours, paired in ShowResult with black match text, so the tints look the same under any
// palette.
const QColor kMatchTint(255, 226, 110);
const QColor kNotFoundTint(255, 214, 214);

QToolButton* MakeButton(const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setAutoRaise(true);
  return button;
}

QString WithKey(const char* text, const QKeySequence& key) {
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text),
                                       key.toString(QKeySequence::NativeText));
}

}  // namespace

// The bar starts hidden and stays so until Open or a find call shows it.
FindBar::FindBar(QTextBrowser* browser, QWidget* parent)
    : QWidget(parent),
      texts_(&TextsForLanguage(0)),
      browser_(browser),
      field_(new QLineEdit(this)),
      matchCase_(new QCheckBox(this)),
      previous_(MakeButton(QStringLiteral("\u25B2"), this)),
      next_(MakeButton(QStringLiteral("\u25BC"), this)),
      close_(MakeButton(QStringLiteral("\u2715"), this)),
      status_(new QLabel(this)) {
  field_->setClearButtonEnabled(true);
  field_->setMinimumWidth(220);
  field_->installEventFilter(this);
  // Saved before any tint is applied, so that ShowResult can restore the field after the not-found
  // colour.
  fieldPalette_ = field_->palette();
  status_->setMinimumWidth(90);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(4);
  layout->addWidget(field_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  layout->addSpacing(8);
  layout->addWidget(matchCase_);
  layout->addSpacing(8);
  layout->addWidget(status_);
  layout->addStretch(1);
  layout->addWidget(close_);

  connect(previous_, &QToolButton::clicked, this, [this] { FindPrevious(); });
  connect(next_, &QToolButton::clicked, this, [this] { FindNext(); });
  connect(close_, &QToolButton::clicked, this, [this] { Close(); });
  // Searching while typing keeps the current match as long as it still fits the text.
  connect(field_, &QLineEdit::textChanged, this, [this] { Search(Start::kAtSelection); });
  // A change of case setting re-checks the current match from the same place.
  connect(matchCase_, &QCheckBox::toggled, this, [this] { Search(Start::kAtSelection); });
  SetTexts(*texts_);
  hide();
}

void FindBar::SetTexts(const ViewerTexts& texts) {
  texts_ = &texts;
  field_->setPlaceholderText(QString::fromUtf8(texts.find_placeholder));
  matchCase_->setText(QString::fromUtf8(texts.match_case));
  // The symbol buttons and the field show no words; screen readers need them.
  field_->setAccessibleName(QString::fromUtf8(texts.find_placeholder));
  previous_->setAccessibleName(QString::fromUtf8(texts.previous_match));
  next_->setAccessibleName(QString::fromUtf8(texts.next_match));
  close_->setAccessibleName(QString::fromUtf8(texts.close));
  // The line edit's clear button is a child tool button; it shows no words either, so it is named
  // here.
  for (QToolButton* clear : field_->findChildren<QToolButton*>())
    clear->setAccessibleName(QString::fromUtf8(texts.clear_find_field));
  previous_->setToolTip(WithKey(texts.previous_match, QKeySequence(Qt::SHIFT | Qt::Key_F3)));
  next_->setToolTip(WithKey(texts.next_match, QKeySequence(Qt::Key_F3)));
  close_->setToolTip(WithKey(texts.close, QKeySequence(Qt::Key_Escape)));
  ShowStatus();
}

void FindBar::Open() {
  show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void FindBar::Close() {
  hide();
  browser_->setExtraSelections({});
  browser_->setFocus(Qt::OtherFocusReason);
}

// Shows a hidden bar without moving the keyboard. With an empty field it calls Open instead, which
// puts the keyboard in the field.
bool FindBar::FindNext() {
  if (isHidden())
    show();
  if (field_->text().isEmpty()) {
    Open();
    return false;
  }
  return Search(Start::kAfterSelection);
}

bool FindBar::FindPrevious() {
  if (isHidden())
    show();
  if (field_->text().isEmpty()) {
    Open();
    return false;
  }
  return Search(Start::kBeforeSelection);
}

QString FindBar::StatusText() const {
  return status_->text();
}

// In the field, Enter searches forward, Shift+Enter searches backward and Escape closes the bar.
// These keys are consumed; all other keys pass on.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & Qt::ShiftModifier) {
        FindPrevious();
      } else {
        FindNext();
      }
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      Close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Searches once from the browser's text cursor and hands the result, which may be null, to
// ShowResult. An empty field gives an empty result, which clears the tints and the not-found
// colour.
bool FindBar::Search(Start start) {
  const QString text = field_->text();
  QTextDocument* document = browser_->document();
  if (text.isEmpty()) {
    ShowResult(QTextCursor());
    return false;
  }
  QTextDocument::FindFlags flags;
  if (matchCase_->isChecked())
    flags |= QTextDocument::FindCaseSensitively;
  const bool backward = start == Start::kBeforeSelection;
  if (backward)
    flags |= QTextDocument::FindBackward;

  const QTextCursor current = browser_->textCursor();
  QTextCursor match;
  // Starting at the selection's start finds the current match again while it still fits. For
  // example, after "ab" is selected inside "abc" and the user types "c", "abc" is found at the
  // same place.
  if (start == Start::kAtSelection) {
    match = document->find(text, current.selectionStart(), flags);
  } else {
    // A cursor with a selection: forward searches start after it, backward ones before it.
    match = document->find(text, current, flags);
  }
  if (match.isNull()) {
    // Round the end of the page to the other one.
    QTextCursor otherEnd(document);
    otherEnd.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    // Searching from the other end finds a match before the start point, or after it when going
    // backward. The result is null only when the page has no match at all.
    match = document->find(text, otherEnd, flags);
  }
  ShowResult(match);
  return !match.isNull();
}

// Recounts every match from the document's start on each call, going forward with the case
// setting, to find the index of `match` among them. The third of twelve matches gives index 3 and
// count 12. Matches beyond kMaxTintedMatches are counted but not tinted.
void FindBar::ShowResult(const QTextCursor& match) {
  notFound_ = match.isNull() && !field_->text().isEmpty();
  QPalette palette = fieldPalette_;
  if (notFound_)
    palette.setColor(QPalette::Base, kNotFoundTint);
  field_->setPalette(palette);

  QList<QTextEdit::ExtraSelection> tints;
  int index = 0;
  int count = 0;
  if (!match.isNull()) {
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked())
      flags |= QTextDocument::FindCaseSensitively;
    QTextCharFormat tint;
    tint.setBackground(kMatchTint);
    tint.setForeground(QColor(Qt::black));
    for (QTextCursor found = browser_->document()->find(field_->text(), 0, flags); !found.isNull();
         found = browser_->document()->find(field_->text(), found, flags)) {
      ++count;
      if (found.selectionStart() == match.selectionStart())
        index = count;
      if (count <= kMaxTintedMatches)
        tints.append({found, tint});
    }
    // The selected match becomes the starting point of the next search.
    browser_->setTextCursor(match);
  } else {
    // Nothing selected that no longer matches; the next search starts where this one did.
    QTextCursor cursor = browser_->textCursor();
    cursor.setPosition(cursor.selectionStart());
    browser_->setTextCursor(cursor);
  }
  browser_->setExtraSelections(tints);
  matchIndex_ = index;
  matchCount_ = count;
  ShowStatus();
}

void FindBar::ShowStatus() {
  if (field_->text().isEmpty()) {
    status_->clear();
  } else if (notFound_) {
    status_->setText(QString::fromUtf8(texts_->not_found));
  } else {
    // match_count is a pattern filled first with the index and then with the count.
    status_->setText(QString::fromUtf8(texts_->match_count).arg(matchIndex_).arg(matchCount_));
  }
  // The result belongs to the field the user types in: a screen reader speaks a change of the
  // focused field's description, while a label beside it changes unheard.
  if (field_->accessibleDescription() == status_->text())
    return;
  field_->setAccessibleDescription(status_->text());
  // The event is sent only while an accessibility client is active.
  if (QAccessible::isActive()) {
    QAccessibleEvent event(field_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace pagelight
