// Pagelight: shows one help file, named as the only argument, in a window of its own.
#include <QApplication>
#include <QFileInfo>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>

#include "display_probe.h"
#include "pagelight/help_document.h"
#include "pagelight/help_window.h"

namespace {

// While Qt starts its messages are held back: when it cannot reach a display after all it ends
// with a fatal message, which would abort with a core. The user gets one line and code 1.
void StartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type == QtFatalMsg)
    display_probe::ExitForNoDisplay();
  display_probe::HoldMessage(qFormatLogMessage(type, context, message).toLocal8Bit().toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any display is needed. A help file named "--version" is still shown.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0 &&
      !QFileInfo::exists(QString::fromLocal8Bit(argv[1]))) {
    std::printf("pagelight %s\n", SUMVANE_VERSION_TEXT);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Without a display the viewer says so in one line, as Sumvane does, instead of aborting.
  if (!display_probe::DisplayReachable()) {
    std::fputs(display_probe::kNoDisplayMessage, stderr);
    return 1;
  }
  display_probe::HoldStartMessages();
  const QtMessageHandler previousHandler = qInstallMessageHandler(StartMessageHandler);
  QApplication application(argc, argv);
  qInstallMessageHandler(previousHandler);
  display_probe::ReleaseStartMessages();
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
