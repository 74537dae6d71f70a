// SIGTERM and SIGHUP turned into an event of the main loop. A signal handler may do next to
// nothing, so it only writes one byte into a pipe; the toolkit's loop watches the other end and
// queues the event on the main thread.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <cerrno>

#include "widgets/events.h"
#include "widgets/gui_internal.h"

namespace platform {

namespace {

int g_signalPipe[2] = {-1, -1};
Event g_signalEvent;

void NoteSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  if (write(g_signalPipe[1], &byte, 1) < 0) {
    // Full pipe: a request is already waiting, which is all that matters.
  }
  errno = savedErrno;
}

void DrainSignalPipe() {
  char bytes[64];
  while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
  }
}

// The toolkit's own dialogs (Open, Save, a text input) run a loop of their own, which would hold
// the request until the user closed them. They are cancelled, as Escape would, so the request
// reaches the main loop at once; the program's own windows answer it themselves.
void CancelToolkitDialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
      dialog->reject();
  }
}

}  // namespace

bool PostEventOnTerminationSignals(const Event& event) {
  if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  g_signalEvent = event;
  auto* notifier =
      new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    DrainSignalPipe();
    internal::Enqueue(g_signalEvent);
    CancelToolkitDialogs();
  });
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGHUP, &action, nullptr) == 0;
}

}  // namespace platform
