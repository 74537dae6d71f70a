// Every language the program ships must find its help on F1, and the viewer must speak it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "pagelight/viewer_texts.h"
#include "tests/support/test_paths.h"

namespace pagelight {
namespace {

// The language id a language file names, read as text: the viewer knows nothing of the
// program's language code. 0 when the file has none.
int LanguageIdOf(const QString& languageFile) {
  QFile file(languageFile);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  static const QRegularExpression line(QStringLiteral("^tLangFileLANGID\\s*=\\s*(\\d+)\\s*$"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

TEST(ShippedLanguages, EachHasAHelpFileAndViewerTexts) {
  const QDir pack(QString::fromStdString(SourcePath("resources/language_pack")));
  const QStringList languageFiles =
      pack.entryList({QStringLiteral("*.language")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(languageFiles.isEmpty()) << pack.path().toStdString();
  const std::vector<int> translated = TranslatedLanguageIds();
  for (const QString& name : languageFiles) {
    SCOPED_TRACE(name.toStdString());
    const int id = LanguageIdOf(pack.filePath(name));
    ASSERT_GT(id, 0) << "no tLangFileLANGID";
    const QString help = QString::fromStdString(SourcePath("help/Sumvane_%1.help")).arg(id);
    EXPECT_TRUE(QFileInfo(help).isFile()) << help.toStdString();
    EXPECT_NE(std::find(translated.begin(), translated.end(), id), translated.end());
  }
}

}  // namespace
}  // namespace pagelight
