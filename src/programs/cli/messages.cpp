/*
 * Turns file names, checksums and signature results into the text sumvane-cli prints. The quoting
 * and the signer text both walk a string with PrintableSequenceLength, so a control byte, a C1
 * control or broken UTF-8 is always shown as an escape and never reaches the terminal raw.
 * ChecksumLine picks a layout by OutputForm: NUL-ended lines skip all escaping, GNU and BSD lines
 * come from FormatListLine, and SFV and result-text lines only lose their line breaks.
 * SignatureMessage builds its text from two lookup tables and then adds the signer, reason, date,
 * a hint and the key line, in that order.
 */
#include "cli/messages.h"

#include <cstdio>

#include "checksum/checksum_list.h"

namespace {

// Characters a shell treats specially anywhere in a word.
bool IsShellSpecial(unsigned char c) {
  // The space is in the set, so "a b" needs quotes; '#' and '~' are special only at the start of a
  // word and are tested in QuotedName instead.
  return std::string_view(" !\"$&'()*:;<=>?[\\^`|").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

// Length of the valid, printable UTF-8 sequence at `at`; 0 for a control character or a byte
// that does not start such a sequence.
size_t PrintableSequenceLength(std::string_view text, size_t at) {
  // Bytes below 0x20 and DEL give 0, which sends them to the $'...' form.
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x20 || lead == 0x7F)
    return 0;
  if (lead < 0x80)
    return 1;
  // code collects the scalar value: the lead byte's payload bits, then 6 bits from each
  // continuation byte.
  size_t length = 0;
  uint32_t code = 0;
  // The lead byte's high bits give the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four;
  // a stray continuation byte or 0xF8 and above falls to the else and gives 0.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as unprintable instead of being read past the
  // end.
  if (at + length > text.size())
    return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // kSmallest is indexed by length, so slots 0 and 1 are unused. It rejects overlong forms: C0 80
  // decodes to 0 with length 2, below 0x80, so 0 is returned. Also rejected are values past
  // U+10FFFF, UTF-16 surrogates and the C1 controls U+0080 to U+009F.
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
      (code >= 0x80 && code <= 0x9F))
    return 0;
  return length;
}

// One byte in $'...' syntax: the seven named escapes, else three octal digits, e.g. 0x1B gives
// \033 and 0xFF gives \377; the 8-byte buffer holds the four characters and the NUL.
std::string ControlEscape(unsigned char c) {
  switch (c) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\v':
      return "\\v";
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(c));
      return octal;
    }
  }
}

// Names that cannot be written on one line in a form without escapes get U+FFFD for each line
// break, so that every file stays one line.
std::string WithoutLineBreaks(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  for (char c : name) {
    if (c == '\n' || c == '\r')
      text += "\xEF\xBF\xBD";
    else
      text.push_back(c);
  }
  return text;
}

}  // namespace

// Scans once to choose the quoting, then builds it: bare when nothing is special, double quotes
// when a single quote is the only trouble, otherwise single-quoted runs mixed with $'...' runs.
std::string QuotedName(std::string_view name) {
  // An empty name would vanish as a shell word, so it is written as an empty quoted string.
  if (name.empty())
    return "''";
  bool needsQuotes = name.front() == '#' || name.front() == '~';
  bool hasSingleQuote = false;
  bool hasUnprintable = false;
  bool hasDoubleQuoteSpecial = false;  // what double quotes would not keep literal
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableSequenceLength(name, at);
    if (length == 0) {
      hasUnprintable = true;
      needsQuotes = true;
      // An unprintable byte is skipped alone, so the bytes after a bad lead byte are still judged.
      ++at;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(name[at]);
    // Only single-byte characters are tested; a valid multi-byte UTF-8 character never forces
    // quotes.
    if (length == 1 && IsShellSpecial(c)) {
      needsQuotes = true;
      hasSingleQuote |= c == '\'';
      hasDoubleQuoteSpecial |= c == '"' || c == '$' || c == '`' || c == '\\' || c == '!';
    }
    at += length;
  }
  if (!needsQuotes)
    return std::string(name);
  // e.g. it's holds a single quote and nothing double quotes would interpret, so it becomes
  // "it's".
  if (hasSingleQuote && !hasUnprintable && !hasDoubleQuoteSpecial) {
    std::string quoted(1, '"');
    quoted.append(name);
    quoted.push_back('"');
    return quoted;
  }
  // Single quotes around printable runs; each run of unprintable bytes as $'...'.
  std::string quoted;
  bool inQuotes = false;
  // Trace for a, line feed, b: "'a", the line feed closes the quote and adds $'\n', then "'b" is
  // opened and closed at the end, giving 'a'$'\n''b'.
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableSequenceLength(name, at);
    if (length == 0) {
      if (inQuotes)
        quoted += "'";
      // A name that starts with unprintable bytes gets a leading '' first: a tab then x gives
      // ''$'\t''x'.
      if (quoted.empty())
        quoted += "''";
      quoted += "$'";
      // The whole run of unprintable bytes goes into one $'...', each byte escaped on its own.
      while (at < name.size() && PrintableSequenceLength(name, at) == 0)
        quoted += ControlEscape(static_cast<unsigned char>(name[at++]));
      quoted += "'";
      inQuotes = false;
      continue;
    }
    if (!inQuotes) {
      quoted += "'";
      inQuotes = true;
    }
    // A single quote cannot stand inside single quotes, so it is closed, escaped and reopened:
    // it's $x becomes 'it'\''s $x'.
    if (name[at] == '\'')
      quoted += "'\\''";
    else
      quoted.append(name.substr(at, length));
    at += length;
  }
  if (inQuotes)
    quoted += "'";
  return quoted;
}

// Only a line feed triggers escaping; a name with just a carriage return is returned as written.
std::string CheckedName(std::string_view name) {
  if (name.find('\n') == std::string_view::npos)
    return std::string(name);
  std::string escaped = "\\";
  escaped += EscapedName(name);
  return escaped;
}

namespace {

// Lines ended in NUL carry any name as it is: nothing needs escaping.
std::string ZeroEndedLine(OutputForm form, Algorithm algorithm, std::string_view name,
                          std::string_view checksum, bool binaryMarker) {
  // BSD gives TAG (name) = hex, GNU gives hex, then two spaces or " *", then the name; an unknown
  // algorithm leaves the tag empty instead of failing.
  std::string line;
  if (form == OutputForm::Bsd) {
    const AlgorithmInfo* info = FindAlgorithm(algorithm);
    line = std::string(info == nullptr ? "" : info->tag) + " (" + std::string(name) +
           ") = " + std::string(checksum);
  } else {
    line = std::string(checksum) + (binaryMarker ? " *" : "  ") + std::string(name);
  }
  line.push_back('\0');
  return line;
}

// Expects a GNU line of an optional backslash, the checksum and two separators, and turns the
// second separator into '*': for 64 hex digits and a plain name the index is 0 + 64 + 1 = 65.
std::string MarkedAsBinary(std::string line, std::string_view checksum) {
  const size_t marker = (line.front() == '\\' ? 1 : 0) + checksum.size() + 1;
  line[marker] = '*';
  return line;
}

}  // namespace

std::string ChecksumLine(OutputForm form, Algorithm algorithm, std::string_view name,
                         std::string_view checksum, bool binaryMarker, bool zeroEnded) {
  // zeroEnded changes only GNU and BSD lines; SFV and result-text lines keep their own line ends.
  if (zeroEnded && (form == OutputForm::Gnu || form == OutputForm::Bsd))
    return ZeroEndedLine(form, algorithm, name, checksum, binaryMarker);
  switch (form) {
    case OutputForm::Gnu: {
      std::string line = FormatListLine(ListForm::Gnu, algorithm, name, checksum);
      return binaryMarker ? MarkedAsBinary(std::move(line), checksum) : line;
    }
    case OutputForm::Bsd:
      return FormatListLine(ListForm::Bsd, algorithm, name, checksum);
    case OutputForm::Sfv: {
      // SFV writers put the CRC in capitals.
      std::string upper(checksum);
      for (char& c : upper) {
        // Subtracting 32 maps 'a' to 'f' onto 'A' to 'F' and leaves digits alone: 1a2b3c4d becomes
        // 1A2B3C4D.
        if (c >= 'a' && c <= 'f')
          c = static_cast<char>(c - 32);
      }
      return WithoutLineBreaks(name) + " " + upper + "\n";
    }
    case OutputForm::ResultText:
      return WithoutLineBreaks(name) + "," + std::string(checksum) + "\r\n";
  }
  // Reached only for a form value outside the enum; the caller then gets an empty line.
  return {};
}

namespace {

struct VerdictText {
  SignatureVerdict verdict;
  const char* text;
};

// Scanned in full by SignatureMessage; a verdict missing here leaves the text empty.
constexpr VerdictText kVerdictTexts[] = {
    {SignatureVerdict::None,
     "no signature found (inline, or beside the list as .gpg, .sign, .asc, .sig or .minisig)"},
    {SignatureVerdict::Good, "good signature"},
    {SignatureVerdict::GoodUntrusted, "good signature, but NOT verified"},
    {SignatureVerdict::KeyMissing, "signature NOT checked: the signer's key is not at hand"},
    {SignatureVerdict::Bad,
     "BAD signature: the list or its signature was altered; the list is not authentic"},
    {SignatureVerdict::Unreadable,
     "signature cannot be read (damaged, cut off, or not a signature); the list is not "
     "authenticated"},
};

struct ReasonText {
  SignatureReason reason;
  const char* text;
};

// Rows with empty text add nothing: None has no reason to give, and KeyringUnreadable has already
// replaced the verdict's words.
constexpr ReasonText kReasonTexts[] = {
    {SignatureReason::None, ""},
    {SignatureReason::KeyBesideList,
     "the public key lies beside the list, where whoever altered the list could alter it too"},
    {SignatureReason::KeyNotValid, "the keyring says the key is not valid"},
    {SignatureReason::KeyRevoked, "the key has been revoked"},
    {SignatureReason::KeyExpired, "the key has expired"},
    {SignatureReason::SignatureExpired, "the signature has expired"},
    {SignatureReason::AnotherKeyFile, "the key file named holds another key"},
    {SignatureReason::NoSignatureFile, "the signature file cannot be read"},
    {SignatureReason::NoKeyFile, "no public key beside the list: name one with --keyring"},
    {SignatureReason::EngineFailed, "GnuPG could not be run"},
    {SignatureReason::KeyringUnreadable, ""},  // replaces the verdict's words
};

}  // namespace

// The order of the parts is fixed: verdict or keyring error, signer, reason, signing date, key
// hint, then the key line.
std::string SignatureMessage(const SignatureCheck& check) {
  std::string text;
  for (const VerdictText& row : kVerdictTexts) {
    if (row.verdict == check.verdict)
      text = row.text;
  }
  if (check.reason == SignatureReason::KeyringUnreadable)
    text = "signature NOT checked: your keyring cannot be read: " + check.reasonDetail;
  // A user id is text its key's owner chose: a control character in it must not reach the
  // terminal as one.
  if (check.verdict == SignatureVerdict::Good && !check.signer.empty()) {
    text += " by ";
    // An unprintable byte becomes its escape and the scan moves on by one byte, e.g. ESC in a user
    // id is shown as \033.
    for (size_t at = 0; at < check.signer.size();) {
      const size_t length = PrintableSequenceLength(check.signer, at);
      text += length == 0 ? ControlEscape(static_cast<unsigned char>(check.signer[at]))
                          : check.signer.substr(at, length);
      at += length == 0 ? 1 : length;
    }
  }
  for (const ReasonText& row : kReasonTexts) {
    if (row.reason == check.reason && *row.text != '\0')
      text += std::string(" (") + row.text + ")";
  }
  // The day a good signature vouches for: a list served again long after shows its old date.
  if ((check.verdict == SignatureVerdict::Good ||
       check.verdict == SignatureVerdict::GoodUntrusted) &&
      check.signedAt > 0)
    text += ", signed " + SignatureDateText(check.signedAt);
  // The hint is added only for OpenPGP signatures whose key is missing with no more specific
  // reason.
  if (check.verdict == SignatureVerdict::KeyMissing && check.reason == SignatureReason::None &&
      (check.kind == SignatureKind::OpenPgpDetached || check.kind == SignatureKind::OpenPgpInline))
    text += " (import the publisher's key or name it with --keyring; keys are never fetched)";
  // Bad and Unreadable signatures, or a check without a fingerprint, end after the first line.
  if (check.fingerprint.empty() || check.verdict == SignatureVerdict::Bad ||
      check.verdict == SignatureVerdict::Unreadable)
    return text;
  // The key to compare with the one the publisher shows, unless the keyring vouched for it.
  const char* label =
      check.verdict == SignatureVerdict::Good ? "key" : "compare this key with the publisher's";
  return text + "\n" + label + ": " + check.fingerprint;
}
