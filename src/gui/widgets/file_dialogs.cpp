// The Open and Save dialogs, always the toolkit's own so they look alike on every desktop.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "widgets/file_dialogs.h"
#include "widgets/gui_internal.h"

namespace platform {

using namespace internal;

namespace {

FileDialogStandIn g_standIn;
SaveFilterStandIn g_saveFilterStandIn;
TextInputStandIn g_textInputStandIn;

// "Text files|*.txt|All files|*.*" → Qt's "Text files (*.txt)" entries. Windows-style
// pattern lists separated by ";" become blank-separated.
QStringList QtFilters(const std::u16string& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  if (filters.isEmpty())
    filters << QStringLiteral("* (*)");
  return filters;
}

std::optional<std::vector<std::string>> StandInAnswer(const std::u16string& title,
                                                      const std::u16string& filter,
                                                      const std::string& start) {
  if (!g_standIn)
    return std::nullopt;
  return g_standIn({title, filter, start});
}

QWidget* OwnerWidget(int owner) {
  WindowRecord* record = FindWindow(owner);
  return record != nullptr ? record->window.data() : nullptr;
}

std::string NativeOf(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Qt's own dialog leaves its file-type box without a label (on Linux a combo box is named by
// its value and labelled through its label's relation), says nothing when the choice changes,
// leaves the lists that drop down from its boxes unnamed, and shows a size grip that screen
// readers report with an unknown role. The label is tied to its box, the lists take their box's
// label, each new file type is reported, and the grip goes (the border still resizes).
void NameFileDialogParts(QFileDialog& dialog) {
  dialog.setSizeGripEnabled(false);
  const struct {
    const char* label;
    const char* box;
  } pairs[] = {{"lookInLabel", "lookInCombo"}, {"fileTypeLabel", "fileTypeCombo"}};
  for (const auto& pair : pairs) {
    auto* label = dialog.findChild<QLabel*>(QLatin1String(pair.label));
    auto* box = dialog.findChild<QComboBox*>(QLatin1String(pair.box));
    if (label == nullptr || box == nullptr)
      continue;
    label->setBuddy(box);
    QString name = label->text();
    name.remove(QLatin1Char('&'));
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char(' ')))
      name.chop(1);
    box->setAccessibleName(name);
    box->view()->setAccessibleName(name);
  }
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (types == nullptr)
    return;
  QObject::connect(types, &QComboBox::currentTextChanged, types, [types](const QString& text) {
    if (!QAccessible::isActive())
      return;
    QAccessibleValueChangeEvent event(types, text);
    QAccessible::updateAccessibility(&event);
  });
}

// The Open dialog returns whatever names the user typed, missing files too: they become rows
// that then fail, which says more than a refusal in the toolkit's own words. A typed folder is
// still opened in the dialog.
class OpenFilesDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty())
      return;
    for (const QString& file : files) {
      const QFileInfo info(file);
      if (info.isDir() || info.exists()) {
        QFileDialog::accept();  // its own checks pass, or it opens the folder
        return;
      }
    }
    QDialog::accept();
  }
};

}  // namespace

void internal::SetFileDialogStandIn(FileDialogStandIn standIn) {
  g_standIn = std::move(standIn);
}

void internal::SetSaveFilterStandIn(SaveFilterStandIn standIn) {
  g_saveFilterStandIn = std::move(standIn);
}

void internal::SetTextInputStandIn(TextInputStandIn standIn) {
  g_textInputStandIn = std::move(standIn);
}

std::vector<std::string> ShowOpenFilesDialog(int owner, const std::u16string& title,
                                             const std::u16string& filter,
                                             const std::string& startFolder) {
  if (auto scripted = StandInAnswer(title, filter, startFolder))
    return *scripted;
  OpenFilesDialog dialog(OwnerWidget(owner), ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(QtFilters(filter));
  NameFileDialogParts(dialog);
  if (!startFolder.empty())
    dialog.setDirectory(QFile::decodeName(startFolder.c_str()));
  std::vector<std::string> chosen;
  if (dialog.exec() == QDialog::Accepted) {
    for (const QString& file : dialog.selectedFiles())
      chosen.push_back(NativeOf(file));
  }
  return chosen;
}

std::string ShowSaveFileDialog(int owner, const std::u16string& title, const std::u16string& filter,
                               const std::string& proposedPath, int* chosenFilter) {
  if (chosenFilter != nullptr)
    *chosenFilter = 0;
  if (auto scripted = StandInAnswer(title, filter, proposedPath)) {
    if (chosenFilter != nullptr && g_saveFilterStandIn)
      *chosenFilter = g_saveFilterStandIn();
    return scripted->empty() ? std::string() : scripted->front();
  }
  QFileDialog dialog(OwnerWidget(owner), ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(QtFilters(filter));
  NameFileDialogParts(dialog);
  const QString proposed = QFile::decodeName(proposedPath.c_str());
  const qsizetype slash = proposed.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0)
    dialog.setDirectory(proposed.left(slash + 1));
  dialog.selectFile(proposed.mid(slash + 1));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  // The entry the user left in the file-type box; its text may differ from the filter we gave
  // (details hidden), so the box's position is what counts.
  if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      types != nullptr && chosenFilter != nullptr) {
    *chosenFilter = std::max(0, types->currentIndex());
  }
  return NativeOf(dialog.selectedFiles().front());
}

std::optional<std::u16string> ShowTextInputDialog(int owner, const std::u16string& title,
                                                  const std::u16string& prompt,
                                                  const std::u16string& okText,
                                                  const std::u16string& cancelText) {
  if (g_textInputStandIn) {
    if (auto answer = g_textInputStandIn())
      return *answer;
  }
  QDialog dialog(OwnerWidget(owner));
  dialog.setWindowTitle(ToQString(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(ToQString(prompt), &dialog);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* field = new QLineEdit(&dialog);
  field->setMinimumWidth(480);
  label->setBuddy(field);  // the prompt is the field's name to screen readers
  layout->addWidget(field);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(ToMarkedText(okText), QDialogButtonBox::AcceptRole);
  buttons->addButton(ToMarkedText(cancelText), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return FromQString(field->text());
}

}  // namespace platform
