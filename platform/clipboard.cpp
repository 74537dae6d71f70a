// The desktop's clipboard, plain text only.
#include <QClipboard>
#include <QGuiApplication>

#include "platform/clipboard.h"
#include "platform/gui_internal.h"

namespace platform {

using namespace internal;

bool SetClipboardText(const std::u16string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr)
    return false;
  clipboard->setText(ToQString(text));
  return true;
}

}  // namespace platform
