// Pagelight: shows one help file, named as the only argument, in a window of its own.
#include <QApplication>
#include <QStyleFactory>

#include "pagelight/help_document.h"
#include "pagelight/help_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pagelight"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  pagelight::HelpWindow window;
  const QString helpFile = pagelight::HelpFileArgument(QApplication::arguments());
  if (helpFile.isEmpty()) {
    window.ShowUsage();
  } else {
    window.ShowFile(helpFile);
  }
  window.show();
  QApplication::exec();
  // Closing the window is the normal way out, whatever was shown.
  return 0;
}
