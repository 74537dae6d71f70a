// The Open and Save dialogs, always the toolkit's own so they look alike on every desktop.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

#include "platform/file_dialogs.h"
#include "platform/gui_internal.h"

namespace platform {

using namespace internal;

namespace {

FileDialogStandIn g_standIn;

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
                               const std::string& proposedPath) {
  if (auto scripted = StandInAnswer(title, filter, proposedPath)) {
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
  return NativeOf(dialog.selectedFiles().front());
}

}  // namespace platform
