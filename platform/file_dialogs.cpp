// The Open and Save dialogs, always the toolkit's own so they look alike on every desktop.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>

#include "platform/file_dialogs.h"
#include "platform/gui_internal.h"

namespace platform {

using namespace internal;

namespace {

std::deque<std::vector<std::string>> g_scriptedFileAnswers;
FileDialogRecord g_lastFileDialog;
int g_scriptedSaveFilter = 0;
std::deque<std::optional<std::u16string>> g_scriptedTextAnswers;

}  // namespace

namespace {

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

std::optional<std::vector<std::string>> TakeScriptedAnswer(const std::u16string& title,
                                                           const std::u16string& filter,
                                                           const std::string& start) {
  g_lastFileDialog = {title, filter, start};
  if (g_scriptedFileAnswers.empty())
    return std::nullopt;
  std::vector<std::string> answer = std::move(g_scriptedFileAnswers.front());
  g_scriptedFileAnswers.pop_front();
  return answer;
}

QWidget* OwnerWidget(int owner) {
  WindowRecord* record = FindWindow(owner);
  return record != nullptr ? record->window.data() : nullptr;
}

std::string NativeOf(const QString& path) {
  return QFile::encodeName(path).toStdString();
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

std::optional<std::string> g_typedFileName;

// Test hook at work: types the name into the dialog's name field and confirms it as Return
// would; a dialog that stays open (it refused the name, or opened a folder) is then cancelled.
void TypeIntoDialog(OpenFilesDialog& dialog, const QString& typed) {
  QTimer::singleShot(0, &dialog, [&dialog, typed] {
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      edit->setText(typed);
    QTimer::singleShot(0, &dialog, [&dialog] {
      if (!dialog.isVisible())
        return;
      if (QWidget* box = QApplication::activeModalWidget(); box != nullptr && box != &dialog)
        box->close();
      dialog.reject();
    });
    dialog.accept();
  });
}

}  // namespace

std::vector<std::string> ShowOpenFilesDialog(int owner, const std::u16string& title,
                                             const std::u16string& filter,
                                             const std::string& startFolder) {
  if (auto scripted = TakeScriptedAnswer(title, filter, startFolder))
    return *scripted;
  OpenFilesDialog dialog(OwnerWidget(owner), ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(QtFilters(filter));
  if (!startFolder.empty())
    dialog.setDirectory(QFile::decodeName(startFolder.c_str()));
  if (g_typedFileName) {
    TypeIntoDialog(dialog, QFile::decodeName(g_typedFileName->c_str()));
    g_typedFileName.reset();
  }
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
  if (auto scripted = TakeScriptedAnswer(title, filter, proposedPath)) {
    if (chosenFilter != nullptr)
      *chosenFilter = g_scriptedSaveFilter;
    g_scriptedSaveFilter = 0;
    return scripted->empty() ? std::string() : scripted->front();
  }
  QFileDialog dialog(OwnerWidget(owner), ToQString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(QtFilters(filter));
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

void ScriptSaveFilterChoice(int filterIndex) {
  g_scriptedSaveFilter = filterIndex;
}

std::optional<std::u16string> ShowTextInputDialog(int owner, const std::u16string& title,
                                                  const std::u16string& prompt,
                                                  const std::u16string& okText,
                                                  const std::u16string& cancelText) {
  if (!g_scriptedTextAnswers.empty()) {
    std::optional<std::u16string> answer = std::move(g_scriptedTextAnswers.front());
    g_scriptedTextAnswers.pop_front();
    return answer;
  }
  QDialog dialog(OwnerWidget(owner));
  dialog.setWindowTitle(ToQString(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(ToQString(prompt), &dialog);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* field = new QLineEdit(&dialog);
  field->setMinimumWidth(480);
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

void ScriptTextInputAnswers(const std::vector<std::optional<std::u16string>>& answers) {
  g_scriptedTextAnswers.assign(answers.begin(), answers.end());
}

void TypeIntoNextOpenDialog(const std::string& name) {
  g_typedFileName = name;
}

void ScriptFileDialogAnswers(const std::vector<std::vector<std::string>>& answers) {
  g_scriptedFileAnswers.assign(answers.begin(), answers.end());
}

FileDialogRecord LastFileDialog() {
  return g_lastFileDialog;
}

}  // namespace platform
