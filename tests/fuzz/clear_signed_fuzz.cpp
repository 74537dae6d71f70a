// Any bytes must read within bounds as an inline-signed list: the signed text holds only whole
// lines without the blanks the signature ignores, and the block handed to GnuPG is a part of the
// input that starts at its BEGIN line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_require.h"
#include "signature/signed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<ClearSignedText> read = ReadClearSignedText(bytes);
  Require(read.has_value() == HasClearSignedMessage(bytes));
  if (!read)
    return 0;
  Require(read->block.rfind("-----BEGIN PGP SIGNED MESSAGE-----", 0) == 0);
  Require(bytes.find(read->block) != std::string_view::npos);
  Require(read->linesOutside >= 0 && static_cast<size_t>(read->linesOutside) <= size);
  Require(read->text.empty() || read->text.back() == '\n');
  size_t lineStart = 0;
  for (size_t end = read->text.find('\n'); end != std::string::npos;
       end = read->text.find('\n', lineStart)) {
    const std::string_view line = std::string_view(read->text).substr(lineStart, end - lineStart);
    Require(line.empty() || (line.back() != ' ' && line.back() != '\t' && line.back() != '\r'));
    lineStart = end + 1;
  }
  return 0;
}
