// Readable failure messages for keyed text entries.
#pragma once

#include <ostream>

#include "settings/keyed_text_file.h"

namespace keyed {

// Google Test finds this overload by argument-dependent lookup in namespace keyed and uses it to
// print an Entry in failure messages.
inline void PrintTo(const Entry& entry, std::ostream* out) {
  // Indexed by the kind's integer value, so the order must match EntryKind's enumerators.
  constexpr const char* kKindNames[] = {"group", "comment", "key"};
  *out << kKindNames[static_cast<int>(entry.kind)] << "{";
  for (const char c : entry.name + "|" + entry.text) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII is kept. Every other byte, each UTF-8 byte included, is shown as \xHH, so
    // 0xC3 prints as \xC3.
    if (byte >= 0x20 && byte < 0x7F) {
      *out << c;
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
  *out << "}";
}

}  // namespace keyed
