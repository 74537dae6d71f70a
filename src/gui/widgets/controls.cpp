// Controls inside a window's client area: frames, text fields, buttons, labels, images and
// progress bars. The file list has a file of its own.
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "widgets/controls.h"
#include "widgets/gui_internal.h"
#include "widgets/toolkit.h"

namespace platform {

using namespace internal;

// ---- Controls --------------------------------------------------------------------------------

QWidget* internal::WidgetOf(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  return record != nullptr ? record->widget.data() : nullptr;
}

namespace {

// A plain-text label whose tab stops can be set, so that columns separated by tabs line up
// whatever the width of the words before the tab.
class TextLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void SetTabStop(int pixels) {
    tabStop_ = pixels;
    update();
  }
  int TabStop() const { return tabStop_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (tabStop_ <= 0) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    QTextOption option(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRectF(contentsRect()), text(), option);
  }

 private:
  int tabStop_ = 0;
};

// A push button that Return and Enter press as Space does, whatever window it is in, even one
// that answers Return itself (WindowKeyFilter leaves the key to a focused button).
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == 0;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      event->accept();
      if (!event->isAutoRepeat())
        click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

// Tab enters a group of radio buttons on its checked button and arrows move inside the group.
// The stock buttons arrange this only once one of them has had the focus; a choice the program
// made (the saved options) would leave Tab landing on the group's first button, announced as
// "not selected". So the checked button alone takes Tab; the others still take clicks.
void LetTabEnterOnChecked(QRadioButton* checked) {
  for (QObject* object : checked->parentWidget()->children()) {
    if (auto* radio = qobject_cast<QRadioButton*>(object))
      radio->setFocusPolicy(radio == checked ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// The bar's text over its fill reads at 4.5:1 at least. Fusion fills with a gradient that starts
// a fifth lighter than the highlight, so the highlight is deepened (or, under dark text,
// lightened) until that lighter start still gives the ratio.
void KeepTextOnFillReadable(QProgressBar* bar) {
  QPalette colours = bar->palette();
  const QColor text = colours.color(QPalette::Active, QPalette::HighlightedText);
  const QColor far = RelativeLuminance(text) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
  const QColor wanted = colours.color(QPalette::Active, QPalette::Highlight);
  QColor fill = far;
  for (int step = 0; step <= 40; ++step) {
    const double t = step / 40.0;
    const QColor mixed =
        QColor::fromRgbF(static_cast<float>(wanted.redF() + (far.redF() - wanted.redF()) * t),
                         static_cast<float>(wanted.greenF() + (far.greenF() - wanted.greenF()) * t),
                         static_cast<float>(wanted.blueF() + (far.blueF() - wanted.blueF()) * t));
    if (ContrastRatio(mixed, text) >= 4.5 && ContrastRatio(mixed.lighter(120), text) >= 4.5) {
      fill = mixed;
      break;
    }
  }
  for (const auto group : {QPalette::Active, QPalette::Inactive})
    colours.setColor(group, QPalette::Highlight, fill);
  bar->setPalette(colours);
}

QWidget* MakeWidget(WindowRecord& window, ControlRecord& record, int control,
                    const std::u16string& text) {
  QWidget* parent = window.client;
  const int windowId = window.id;
  // Only labels show their text as it is; the other captions take "&" as a shortcut mark.
  const QString caption = record.kind == ControlKind::Label || record.kind == ControlKind::TextField
                              ? ToQString(text)
                              : ToMarkedText(text);
  switch (record.kind) {
    case ControlKind::Frame:
      return new QGroupBox(caption, parent);
    case ControlKind::TextField: {
      auto* field = new QLineEdit(caption, parent);
      // Only the file list takes drops; a dropped file would otherwise paste its address here.
      field->setAcceptDrops(false);
      return field;
    }
    case ControlKind::Button: {
      auto* button = new PushButton(caption, parent);
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, [windowId, control] {
        Enqueue({EventKind::Control, windowId, control, {}});
      });
      return button;
    }
    case ControlKind::RadioButton: {
      if (!window.lastCreatedWasRadio || window.currentRadioGroup == nullptr) {
        window.currentRadioGroup = new QButtonGroup(parent);
        window.currentRadioGroup->setExclusive(true);
        window.currentRadioArea = NewRadioArea(parent);
      }
      // Each group has an area of its own, so the buttons may be auto-exclusive: that is what
      // makes screen readers announce them as radio buttons rather than check boxes. The
      // exclusive button group still decides which one is checked.
      auto* radio = new QRadioButton(caption, window.currentRadioArea);
      radio->setAutoExclusive(true);
      window.currentRadioGroup->addButton(radio);
      std::atomic<bool>* mirror = &record.checked;
      QObject::connect(radio, &QRadioButton::toggled, [mirror, radio](bool on) {
        *mirror = on;
        if (on)
          LetTabEnterOnChecked(radio);
      });
      QObject::connect(radio, &QRadioButton::clicked, [windowId, control] {
        Enqueue({EventKind::Control, windowId, control, {}});
      });
      return radio;
    }
    case ControlKind::Label: {
      auto* label = new TextLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);  // '&' and '<' are shown as typed
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::ImageView: {
      auto* view = new QLabel(parent);
      view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return view;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      KeepTextOnFillReadable(bar);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      return bar;
    }
    case ControlKind::FileList:
      return CreateFileList(record, parent, windowId, control);
  }
  return nullptr;
}

}  // namespace

bool CreateControl(int window, int control, ControlKind kind, Rect rect,
                   const std::u16string& text) {
  WindowRecord* windowRecord = FindWindow(window);
  if (windowRecord == nullptr || FindControl(window, control) != nullptr)
    return false;
  auto record = std::make_unique<ControlRecord>();
  record->kind = kind;
  QWidget* widget = MakeWidget(*windowRecord, *record, control, text);
  if (widget == nullptr)
    return false;
  windowRecord->lastCreatedWasRadio = kind == ControlKind::RadioButton;
  PlaceControl(widget, QRect(rect.x, rect.y, rect.width, rect.height));
  widget->show();
  record->widget = widget;
  std::lock_guard lock(g_registryMutex);
  windowRecord->controls[control] = std::move(record);
  return true;
}

void MoveControl(int window, int control, Rect rect) {
  if (QWidget* widget = WidgetOf(window, control)) {
    PlaceControl(widget, QRect(rect.x, rect.y, rect.width, rect.height));
  }
}

void SetControlText(int window, int control, const std::u16string& text) {
  QWidget* widget = WidgetOf(window, control);
  const QString value = ToQString(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToMarkedText(text));
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(value);
  } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
    frame->setTitle(ToMarkedText(text));
  }
}

std::u16string ControlText(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return FromMarkedText(button->text());
  if (auto* field = qobject_cast<QLineEdit*>(widget))
    return FromQString(field->text());
  if (auto* label = qobject_cast<QLabel*>(widget))
    return FromQString(label->text());
  if (auto* frame = qobject_cast<QGroupBox*>(widget))
    return FromMarkedText(frame->title());
  return {};
}

void SetControlEnabled(int window, int control, bool enabled) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setEnabled(enabled);
}

void SetControlChecked(int window, int control, bool checked) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr)
    return;
  if (auto* radio = qobject_cast<QRadioButton*>(record->widget.data())) {
    radio->setChecked(checked);
    record->checked = radio->isChecked();
  }
}

bool IsControlChecked(int window, int control) {
  ControlRecord* record = FindControl(window, control);
  return record != nullptr && record->checked.load();
}

void SetControlFont(int window, int control, int font) {
  ControlRecord* record = FindControl(window, control);
  auto found = g_fonts.find(font);
  if (record == nullptr || !record->widget || found == g_fonts.end())
    return;
  record->widget->setFont(found->second);
  record->font = font;
}

void SetControlImage(int window, int control, int image) {
  if (auto* label = qobject_cast<QLabel*>(WidgetOf(window, control))) {
    label->setPixmap(PixmapFor(image, label));
  }
}

void SetControlToolTip(int window, int control, const std::u16string& text) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setToolTip(ToQString(text));
}

void SetControlColours(int window, int control, Colour background, Colour text) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return;
  QPalette palette = widget->palette();
  if (background != kDefaultColour) {
    palette.setColor(QPalette::Window, ToQColor(background));
    widget->setAutoFillBackground(true);
  }
  // A fixed background with the palette's text colour can give white on white under a dark
  // theme; such text takes the colour that reads on that background instead.
  const Colour shownText = text == kDefaultColour && background != kDefaultColour
                               ? ContrastingTextColour(background)
                               : text;
  if (shownText != kDefaultColour)
    palette.setColor(QPalette::WindowText, ToQColor(shownText));
  widget->setPalette(palette);
}

void SetLabelAlignment(int window, int control, int textFlags) {
  constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  auto* label = qobject_cast<QLabel*>(WidgetOf(window, control));
  if (label == nullptr)
    return;
  const Qt::Alignment horizontal =
      textFlags >= 0 && textFlags <= 2 ? kAlignments[textFlags] : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
}

void SetLabelTabStop(int window, int control, int pixels) {
  if (auto* label = dynamic_cast<TextLabel*>(WidgetOf(window, control)))
    label->SetTabStop(pixels);
}

int LabelTabStop(int window, int control) {
  auto* label = dynamic_cast<TextLabel*>(WidgetOf(window, control));
  return label != nullptr ? label->TabStop() : 0;
}

void SetFocus(int window, int control) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setFocus();
}

void SetKeyboardFocus(int window, int control) {
  QWidget* widget = WidgetOf(window, control);
  if (widget == nullptr)
    return;
  widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  widget->setFocus(Qt::TabFocusReason);
}

void DisableControlsKeepingFocus(int window, const std::vector<int>& controls, int refuge) {
  QWidget* focus = QApplication::focusWidget();
  for (const int control : controls) {
    QWidget* widget = WidgetOf(window, control);
    if (focus != nullptr && widget != nullptr && (widget == focus || widget->isAncestorOf(focus))) {
      if (QWidget* target = WidgetOf(window, refuge))
        target->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
  for (const int control : controls)
    SetControlEnabled(window, control, false);
}

void SetProgressValue(int window, int control, int64_t value) {
  auto* record = FindControl(window, control);
  if (!record || record->kind != ControlKind::ProgressBar)
    return;
  record->progressValue = value;
  record->progressPosition = value * 1000;
  record->progressDirty = true;
  internal::RequestFlush();
}

void SetProgressFraction(int window, int control, int64_t value, int permille) {
  auto* record = FindControl(window, control);
  if (!record || record->kind != ControlKind::ProgressBar)
    return;
  const int64_t wanted = value * 1000 + std::clamp(permille, 0, 999);
  int64_t current = record->progressPosition.load();
  do {
    if (current / 1000 != value || current == wanted)
      return;
  } while (!record->progressPosition.compare_exchange_weak(current, wanted));
  record->progressDirty = true;
  internal::RequestFlush();
}

void SetProgressText(int window, int control, const std::u16string& text) {
  auto* record = FindControl(window, control);
  auto* bar = record ? qobject_cast<QProgressBar*>(record->widget.data()) : nullptr;
  if (bar == nullptr)
    return;
  // The bar replaces "%p", "%v" and "%m" in its format; a '%' before anything else stays as it
  // is, so a lone '%' cannot be taken for a placeholder after a space.
  QString format = internal::ToQString(text);
  for (const char16_t letter : {u'p', u'v', u'm'})
    format.replace(QStringLiteral("%") + QChar(letter), QStringLiteral("%\u2060") + QChar(letter));
  bar->setFormat(format);
  bar->setTextVisible(!text.empty());
  // Screen readers read the text the bar shows, not only its raw steps.
  bar->setAccessibleDescription(internal::ToQString(text));
}

void SetProgressRange(int window, int control, int64_t minimum, int64_t maximum) {
  auto* record = FindControl(window, control);
  if (!record || record->kind != ControlKind::ProgressBar)
    return;
  record->progressMinimum = minimum;
  record->progressMaximum = maximum;
  record->progressDirty = true;
  internal::RequestFlush();
}

}  // namespace platform
