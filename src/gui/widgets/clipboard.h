// The desktop's clipboard, plain text.
#pragma once

#include <string>

namespace platform {

bool SetClipboardText(const std::u16string& text);

}  // namespace platform
