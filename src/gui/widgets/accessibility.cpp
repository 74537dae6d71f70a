// What screen readers learn beyond the captions: roles the plain widgets do not report (message
// windows, groups of radio buttons), names of controls without a caption, and controls that only
// decorate, left out.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>

#include <algorithm>
#include <cstdint>

#include "widgets/accessibility.h"
#include "widgets/gui_internal.h"

namespace platform {

using namespace internal;

namespace {

constexpr char kRoleProperty[] = "sumvaneWindowRole";
constexpr char kDecorativeProperty[] = "sumvaneDecorative";
constexpr char kClientRectProperty[] = "sumvaneClientRect";
constexpr char kSpokenShareProperty[] = "sumvaneSpokenShare";

// Radio buttons of one group lie in this area. It draws nothing and takes no input of its own;
// the buttons keep the places the program gave them in client coordinates.
class RadioArea : public QWidget {
 public:
  using QWidget::QWidget;
};

// A window's children as screen readers see them: without those that only decorate.
class ClientAccessible : public QAccessibleWidget {
 public:
  explicit ClientAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

  int childCount() const override { return static_cast<int>(Shown().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = Shown();
    if (index < 0 || index >= shown.size())
      return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr || !child->object() || !child->object()->isWidgetType())
      return -1;
    return static_cast<int>(Shown().indexOf(static_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> Shown() const {
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child != nullptr && !child->isWindow() && !child->property(kDecorativeProperty).toBool())
        shown.append(child);
    }
    return shown;
  }
};

// A progress bar tells screen readers the share its fill shows, in percent (the bar itself
// counts thousandths of a file), and its text as its description.
class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressAccessible(QProgressBar* bar)
      : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface)
      return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value)
      return QLocale().toString(ProgressSharePercent(Bar())) + QStringLiteral(" %");
    return QAccessibleWidget::text(type);
  }
  QVariant currentValue() const override { return ProgressSharePercent(Bar()); }
  void setCurrentValue(const QVariant& /*value*/) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  const QProgressBar* Bar() const { return static_cast<const QProgressBar*>(widget()); }
};

QAccessible::Role AccessibleRoleOf(WindowRole role) {
  constexpr QAccessible::Role kRoles[] = {QAccessible::Window, QAccessible::Dialog,
                                          QAccessible::AlertMessage};
  return kRoles[static_cast<int>(role)];
}

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
  if (!object->isWidgetType())
    return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (dynamic_cast<RadioArea*>(widget) != nullptr)
    return new QAccessibleWidget(widget, QAccessible::Grouping);
  if (auto* bar = qobject_cast<QProgressBar*>(widget))
    return new ProgressAccessible(bar);
  // A splitter's handle is a grip to the toolkit, a role screen readers on Linux do not know;
  // it is the line that separates the panes.
  if (qobject_cast<QSplitterHandle*>(widget) != nullptr)
    return new QAccessibleWidget(widget, QAccessible::Separator);
  const QVariant role = widget->property(kRoleProperty);
  if (role.isValid())
    return new QAccessibleWidget(widget, AccessibleRoleOf(static_cast<WindowRole>(role.toInt())));
  // The client area of our windows: its parent is one of our top windows.
  if (dynamic_cast<TopWindow*>(widget->parentWidget()) != nullptr &&
      static_cast<QMainWindow*>(widget->parentWidget())->centralWidget() == widget) {
    return new ClientAccessible(widget);
  }
  return nullptr;
}

void SendNameChanged(QObject* object, int child = -1) {
  if (!QAccessible::isActive())
    return;
  QAccessibleEvent event(object, QAccessible::NameChanged);
  if (child >= 0)
    event.setChild(child);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

namespace internal {

int ProgressSharePercent(const QProgressBar* bar) {
  const int64_t span = static_cast<int64_t>(bar->maximum()) - bar->minimum();
  if (span <= 0)
    return 0;
  const int64_t done = static_cast<int64_t>(bar->value()) - bar->minimum();
  return static_cast<int>(std::clamp<int64_t>(done * 100 / span, 0, 100));
}

void AnnounceProgressShare(QProgressBar* bar) {
  const int share = ProgressSharePercent(bar);
  if (bar->property(kSpokenShareProperty).toInt() == share &&
      bar->property(kSpokenShareProperty).isValid())
    return;
  bar->setProperty(kSpokenShareProperty, share);
  if (!QAccessible::isActive())
    return;
  QAccessibleValueChangeEvent event(bar, share);
  QAccessible::updateAccessibility(&event);
}

QWidget* NewRadioArea(QWidget* client) {
  auto* area = new RadioArea(client);
  area->setFocusPolicy(Qt::NoFocus);
  area->show();
  return area;
}

bool IsRadioArea(const QWidget* widget) {
  return dynamic_cast<const RadioArea*>(widget) != nullptr;
}

void PlaceControl(QWidget* widget, QRect clientRect) {
  QWidget* area = widget->parentWidget();
  if (!IsRadioArea(area)) {
    widget->setGeometry(clientRect);
    return;
  }
  // The area covers its buttons exactly, so it hides nothing around them.
  widget->setProperty(kClientRectProperty, clientRect);
  QRect bounds;
  for (QObject* object : area->children()) {
    if (object->isWidgetType())
      bounds |= object->property(kClientRectProperty).toRect();
  }
  area->setGeometry(bounds);
  for (QObject* object : area->children()) {
    if (object->isWidgetType()) {
      static_cast<QWidget*>(object)->setGeometry(
          object->property(kClientRectProperty).toRect().translated(-bounds.topLeft()));
    }
  }
}

QRect ClientGeometry(const QWidget* widget) {
  const QWidget* parent = widget->parentWidget();
  return IsRadioArea(parent) ? widget->geometry().translated(parent->pos()) : widget->geometry();
}

void InstallAccessibility() {
  QAccessible::installFactory(Factory);
}

void AnnounceRenamed(QAction* action) {
  if (!QAccessible::isActive() || action == nullptr)
    return;
  for (QObject* object : action->associatedObjects()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr)
      SendNameChanged(widget, static_cast<int>(widget->actions().indexOf(action)));
  }
}

}  // namespace internal

void SetControlAccessibleName(int window, int control, const std::u16string& name) {
  if (QWidget* widget = WidgetOf(window, control))
    widget->setAccessibleName(ToQString(name));
}

void SetControlLabel(int window, int control, int label) {
  auto* labelWidget = qobject_cast<QLabel*>(WidgetOf(window, label));
  QWidget* named = WidgetOf(window, control);
  if (labelWidget == nullptr || named == nullptr)
    return;
  // A radio button's label names its group, as the label stands before the whole row.
  labelWidget->setBuddy(IsRadioArea(named->parentWidget()) ? named->parentWidget() : named);
}

void SetControlDecorative(int window, int control) {
  if (QWidget* widget = WidgetOf(window, control)) {
    widget->setProperty(kDecorativeProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
  }
}

void SetWindowAccessibleRole(int window, WindowRole role, const std::u16string& description) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || !record->window)
    return;
  record->window->setProperty(kRoleProperty, static_cast<int>(role));
  record->window->setAccessibleDescription(ToQString(description));
}

}  // namespace platform
