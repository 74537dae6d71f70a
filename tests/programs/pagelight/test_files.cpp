/*
 * Provides helpers that list the shipped help files, read a Markdown file's headings by plain line
 * scanning, and write test files into a temporary folder that a Scratch owns.
 */
#include "tests/programs/pagelight/test_files.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>

namespace pagelight_test {

QStringList ShippedHelpFiles() {
  const QDir folder(QString::fromStdString(SourcePath("help")));
  QStringList paths;
  for (const QString& name :
       folder.entryList({QStringLiteral("*.help")}, QDir::Files, QDir::Name)) {
    paths << folder.filePath(name);
  }
  return paths;
}

Outline ReadOutline(const QString& path) {
  QFile file(path);
  Outline outline;
  if (!file.open(QIODevice::ReadOnly))
    return outline;
  bool inCode = false;
  for (const QByteArray& rawLine : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    // A fence line flips the state before the skip, so the opening fence and everything inside the
    // block are skipped; the closing fence matches no heading.
    if (line.startsWith(QStringLiteral("```")))
      inCode = !inCode;
    if (inCode)
      continue;
    // Only the first "# " heading becomes the title. "### x" fails the "## " test, so deeper
    // headings are not sections.
    if (line.startsWith(QStringLiteral("# ")) && outline.title.isEmpty()) {
      outline.title = line.mid(2).trimmed();
    } else if (line.startsWith(QStringLiteral("## "))) {
      outline.sections << line.mid(3).trimmed();
    }
  }
  return outline;
}

QString Scratch::Write(const QString& name, const QByteArray& bytes) {
  QFile file(Path(name));
  // An empty string means the file could not be opened or not every byte was written.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return {};
  return file.fileName();
}

QString Scratch::Path(const QString& name) const {
  return folder_.filePath(name);
}

}  // namespace pagelight_test
