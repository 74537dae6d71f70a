// The desktop's clipboard, plain text only.
#include <QClipboard>
#include <QGuiApplication>

#include "widgets/clipboard.h"
#include "widgets/gui_internal.h"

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
