// How names appear in the lines and messages of sumvane-cli, matching the GNU checksum tools so
// that scripts written for them read our output unchanged.
#pragma once

#include <string>
#include <string_view>

#include "checksum/checksum_list.h"
#include "cli/options.h"
#include "signature/list_signature.h"

// A name inside an error message: as it is when a shell would take it literally, otherwise
// quoted for a shell ('a b', "it's", 'a'$'\n''b'), so that the message stays on one line.
std::string QuotedName(std::string_view name);

// A name in front of ": OK" and ": FAILED": as written, except that a name with a line feed gets
// a leading backslash with "\\", "\n" and "\r" escaped.
std::string CheckedName(std::string_view name);

// One line of output for a computed checksum, line end included. `binaryMarker` writes GNU
// lines as "hex *name"; `zeroEnded` ends the line in NUL instead and writes the name unescaped.
std::string ChecksumLine(OutputForm form, Algorithm algorithm, std::string_view name,
                         std::string_view checksum, bool binaryMarker = false,
                         bool zeroEnded = false);

// What a list's signature check found, for standard error: one line, then one more with the key
// to compare when there is one.
std::string SignatureMessage(const SignatureCheck& check);
