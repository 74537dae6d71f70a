/*
 * Converts between UTF-8 bytes and UTF-16 text by hand. Decoding reads a lead byte to learn the
 * sequence length, gathers six bits from each continuation byte and emits one or two UTF-16 units.
 * Any byte that does not start a well-formed sequence is replaced by U+FFFD, and decoding moves on
 * by just that byte. Encoding joins valid surrogate pairs, replaces lone surrogates and writes one
 * to four bytes per code point. The ASCII helpers give one UTF-16 unit per byte.
 */
#include "os/text.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence that starts with `lead`, 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  // 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form of a value
  // below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  // Leads above 0xF4 could only give values past U+10FFFF, so they count as bytes that start
  // nothing.
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

// The caller passes only values up to 0x10FFFF that are not surrogates; e.g. 0x1F600 minus 0x10000
// is 0xF600, giving 0xD800+0x3D = 0xD83D and then 0xDC00+0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  // Each UTF-16 unit comes from at least one input byte, so the byte count is an upper bound on
  // the output length.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = SequenceLength(lead);
    if (length == 1) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // For a sequence cut short by the end of the input, only the lead is replaced; the remaining
    // bytes are then read again one at a time.
    if (length == 0 || i + length > bytes.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      // A byte that is not 10xxxxxx ends the sequence early; only the lead is replaced below, so
      // this byte is decoded afresh as a possible lead.
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    // Reject overlong forms, surrogates and values beyond U+10FFFF.
    constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by length, e.g. E0 80 80 decodes to 0, which is below 0x800 and is
    // rejected as overlong.
    if (!valid || cp < kMinimum[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    AppendCodePoint(out, cp);
    i += length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra ++i skips the low
      // unit already used.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Each byte becomes one unit, so only ASCII input keeps its meaning.
std::u16string AsciiToUtf16(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::u16string NumberToUtf16(int64_t value) {
  return AsciiToUtf16(std::to_string(value));
}

}  // namespace platform
