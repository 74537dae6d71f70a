#include "checksum/checksum_list.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>

#include "os/files.h"

namespace {

// Tags other programs write for the same digests (OpenSSL's "SHA2-256(name)= ..." among them).
struct TagAlias {
  const char* tag;
  Algorithm id;
};
constexpr TagAlias kTagAliases[] = {
    {"SHA2-224", Algorithm::Sha224},        {"SHA2-256", Algorithm::Sha256},
    {"SHA2-384", Algorithm::Sha384},        {"SHA2-512", Algorithm::Sha512},
    {"BLAKE2B-512", Algorithm::Blake2b512}, {"BLAKE2b512", Algorithm::Blake2b512},
    {"BLAKE2S-256", Algorithm::Blake2s256}, {"BLAKE2s256", Algorithm::Blake2s256},
    {"XXH3-64", Algorithm::Xxh3_64},        {"XXH3_64", Algorithm::Xxh3_64},
    {"XXH3-128", Algorithm::Xxh3_128},
};

constexpr bool AliasesFitLongestTag() {
  for (const TagAlias& alias : kTagAliases) {
    if (std::string_view(alias.tag).size() > kLongestListTag)
      return false;
  }
  return true;
}
static_assert(AliasesFitLongestTag(), "kMaxListLineBytes must allow every tag");

// File name extensions (and "…SUMS" prefixes) that other tools use beside our names.
constexpr TagAlias kNameAliases[] = {
    {"sfv", Algorithm::Crc32},
    {"b2", Algorithm::Blake2b512},
    {"crc", Algorithm::Crc32},
};

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsHexText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsHexDigit);
}

std::string LowerText(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  return lower;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// With `exactTags`, only our own tags as written (what the GNU tools accept); otherwise also
// their lower-case spellings and the aliases other programs write.
Algorithm AlgorithmOfTag(std::string_view tag, bool exactTags) {
  for (const AlgorithmInfo& info : Algorithms()) {
    if (exactTags ? tag == info.tag : EqualsIgnoringCase(tag, info.tag))
      return info.id;
  }
  if (exactTags)
    return Algorithm::None;
  for (const TagAlias& alias : kTagAliases) {
    if (EqualsIgnoringCase(tag, alias.tag))
      return alias.id;
  }
  return Algorithm::None;
}

Algorithm AlgorithmOfShortName(std::string_view name) {
  if (const AlgorithmInfo* info = FindAlgorithmByName(name))
    return info->id;
  for (const TagAlias& alias : kNameAliases) {
    if (EqualsIgnoringCase(name, alias.tag))
      return alias.id;
  }
  return Algorithm::None;
}

int HexDigitsOf(Algorithm id) {
  const AlgorithmInfo* info = FindAlgorithm(id);
  return info == nullptr ? 0 : info->hexDigits;
}

// The algorithm of an untagged checksum: the one the list's name or the caller suggests when the
// length fits, else the one its length names.
Algorithm AlgorithmOfUntagged(size_t hexLength, Algorithm hint) {
  return AlgorithmOfHexLength(hexLength, hint);
}

// Undoes the GNU escaping of a name on a line that started with a backslash. Nothing for an
// escape GNU tools never write: such a line is damaged.
std::optional<std::string> UnescapedName(std::string_view name) {
  std::string plain;
  plain.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '\\') {
      plain.push_back(name[i]);
      continue;
    }
    if (++i == name.size())
      return std::nullopt;
    switch (name[i]) {
      case '\\':
        plain.push_back('\\');
        break;
      case 'n':
        plain.push_back('\n');
        break;
      case 'r':
        plain.push_back('\r');
        break;
      default:
        return std::nullopt;
    }
  }
  return plain;
}

struct ParsedLine {
  std::string name;
  std::string checksum;
  Algorithm algorithm = Algorithm::None;
  bool algorithmFromLength = false;  // untagged, and no hint had that length
};

bool HintFits(Algorithm hint, size_t hexLength) {
  return hint != Algorithm::None && DigestBytes(hint) * 2 == hexLength;
}

// What became of one line: a checksum line, a line of no form we know, or a line of the BSD shape
// with a tag we do not know (never read as another form: its digits would be taken for a CRC).
enum class LineVerdict { Parsed, NotThisForm, Malformed };

// The name as the line gives it, unescaped when the line is in the escaped form; false when an
// escape is broken.
bool TakeName(std::string_view name, bool escaped, ParsedLine& parsed) {
  if (!escaped) {
    parsed.name = std::string(name);
    return true;
  }
  std::optional<std::string> plain = UnescapedName(name);
  if (!plain)
    return false;
  parsed.name = std::move(*plain);
  return true;
}

// "TAG (name) = hex", also "TAG(name)= hex" as OpenSSL writes it.
LineVerdict ParseTaggedLine(std::string_view line, bool escaped, bool exactTags,
                            ParsedLine& parsed) {
  size_t tagEnd = 0;
  while (tagEnd < line.size() && (std::isalnum(static_cast<unsigned char>(line[tagEnd])) ||
                                  line[tagEnd] == '-' || line[tagEnd] == '_'))
    ++tagEnd;
  const std::string_view tag = line.substr(0, tagEnd);
  size_t open = tagEnd;
  if (open < line.size() && line[open] == ' ')
    ++open;
  // A GNU line's digits look like a tag; a tag is never digits alone.
  if (tag.empty() || IsHexText(tag) || open >= line.size() || line[open] != '(')
    return LineVerdict::NotThisForm;
  size_t close = line.rfind(") = ");
  size_t hexStart = close + 4;
  if (close == std::string_view::npos || close <= open) {
    close = line.rfind(")= ");
    hexStart = close + 3;
  }
  if (close == std::string_view::npos || close <= open)
    return LineVerdict::NotThisForm;
  const std::string_view hex = line.substr(hexStart);
  const Algorithm algorithm = AlgorithmOfTag(tag, exactTags);
  if (algorithm == Algorithm::None || !IsHexText(hex) ||
      hex.size() != static_cast<size_t>(HexDigitsOf(algorithm)) || close == open + 1)
    return LineVerdict::Malformed;
  const std::string_view name = line.substr(open + 1, close - open - 1);
  if (!TakeName(name, escaped, parsed))
    return LineVerdict::Malformed;
  parsed.checksum = LowerText(hex);
  parsed.algorithm = algorithm;
  return LineVerdict::Parsed;
}

// "hex  name", "hex *name" (binary mode) and "hex name" (the reversed BSD form).
LineVerdict ParseGnuLine(std::string_view line, bool escaped, ListLineReader& reading,
                         ParsedLine& parsed) {
  size_t hexEnd = 0;
  while (hexEnd < line.size() && IsHexDigit(line[hexEnd]))
    ++hexEnd;
  if (hexEnd == 0 || hexEnd + 1 >= line.size() || !IsBlank(line[hexEnd]))
    return LineVerdict::NotThisForm;
  const Algorithm algorithm = AlgorithmOfUntagged(hexEnd, reading.hint);
  if (algorithm == Algorithm::None)
    return LineVerdict::NotThisForm;
  size_t nameStart = hexEnd + 1;
  const bool marked = line[nameStart] == ' ' || line[nameStart] == '*';
  if (reading.untagged == ListUntaggedForm::Undecided)
    reading.untagged =
        line[hexEnd] == ' ' && !marked ? ListUntaggedForm::OneSpace : ListUntaggedForm::TwoColumns;
  if (reading.untagged == ListUntaggedForm::TwoColumns) {
    if (marked && nameStart + 1 < line.size())
      ++nameStart;
    // One space among two-column lines: ours to read, but the GNU tools refuse it.
    else if (!marked && line[hexEnd] == ' ' && reading.onlyGnuForms)
      return LineVerdict::Malformed;
  }
  const std::string_view name = line.substr(nameStart);
  if (!TakeName(name, escaped, parsed))
    return LineVerdict::Malformed;
  parsed.checksum = LowerText(line.substr(0, hexEnd));
  parsed.algorithm = algorithm;
  parsed.algorithmFromLength = !HintFits(reading.hint, hexEnd);
  return LineVerdict::Parsed;
}

// Our own result text: "path,checksum"; paths may hold commas, checksums never do.
LineVerdict ParseResultTextLine(std::string_view line, Algorithm hint, ParsedLine& parsed) {
  const size_t comma = line.rfind(',');
  if (comma == std::string_view::npos || comma == 0)
    return LineVerdict::NotThisForm;
  const std::string_view hex = line.substr(comma + 1);
  if (!IsHexText(hex))
    return LineVerdict::NotThisForm;
  const Algorithm algorithm = AlgorithmOfUntagged(hex.size(), hint);
  if (algorithm == Algorithm::None)
    return LineVerdict::NotThisForm;
  parsed.name = std::string(line.substr(0, comma));
  parsed.checksum = LowerText(hex);
  parsed.algorithm = algorithm;
  parsed.algorithmFromLength = !HintFits(hint, hex.size());
  return LineVerdict::Parsed;
}

// SFV: "name crc32", the name may hold spaces.
LineVerdict ParseSfvLine(std::string_view line, ParsedLine& parsed) {
  constexpr size_t kCrcDigits = 8;
  if (line.size() < kCrcDigits + 2)
    return LineVerdict::NotThisForm;
  const std::string_view hex = line.substr(line.size() - kCrcDigits);
  size_t nameEnd = line.size() - kCrcDigits;
  if (!IsHexText(hex) || !IsBlank(line[nameEnd - 1]))
    return LineVerdict::NotThisForm;
  while (nameEnd > 0 && IsBlank(line[nameEnd - 1]))
    --nameEnd;
  if (nameEnd == 0)
    return LineVerdict::NotThisForm;
  parsed.name = std::string(line.substr(0, nameEnd));
  parsed.checksum = LowerText(hex);
  parsed.algorithm = Algorithm::Crc32;
  return LineVerdict::Parsed;
}

bool ParseLine(std::string_view line, ListLineReader& reading, ParsedLine& parsed) {
  const bool sfvFirst = reading.sfvFirst && !reading.onlyGnuForms;
  if (sfvFirst && ParseSfvLine(line, parsed) == LineVerdict::Parsed)
    return true;
  // GNU tools put a backslash before lines whose name they escaped; leading blanks are allowed.
  std::string_view body = line;
  while (!body.empty() && IsBlank(body.front()))
    body.remove_prefix(1);
  const bool escaped = !body.empty() && body.front() == '\\';
  if (escaped)
    body.remove_prefix(1);
  LineVerdict verdict = ParseTaggedLine(body, escaped, reading.onlyGnuForms, parsed);
  if (verdict == LineVerdict::NotThisForm)
    verdict = ParseGnuLine(body, escaped, reading, parsed);
  if (verdict == LineVerdict::NotThisForm && !escaped && !reading.onlyGnuForms) {
    verdict = ParseResultTextLine(line, reading.hint, parsed);
    if (verdict == LineVerdict::NotThisForm && !sfvFirst)
      verdict = ParseSfvLine(line, parsed);
  }
  return verdict == LineVerdict::Parsed;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string ResolvedPath(const std::string& name, std::string_view folder) {
  if (folder.empty() || (!name.empty() && name.front() == '/'))
    return name;
  std::string path(folder);
  if (path.back() != '/')
    path.push_back('/');
  return path + name;
}

bool NeedsEscape(std::string_view name) {
  return name.find_first_of("\\\n\r") != std::string_view::npos;
}

}  // namespace

std::string EscapedName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size() + 8);
  for (char c : name) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

namespace {

// The list's file name in lower case, without the suffix a signature of it adds.
std::string ListNameWithoutSignature(std::string_view listFileName) {
  std::string name = LowerText(BaseName(listFileName));
  for (const char* suffix : kSignatureSuffixes) {
    if (name.size() > std::string_view(suffix).size() && EndsWith(name, suffix)) {
      name.resize(name.size() - std::string_view(suffix).size());
      break;
    }
  }
  return name;
}

}  // namespace

Algorithm ListAlgorithmOfName(std::string_view listFileName) {
  std::string name = ListNameWithoutSignature(listFileName);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    Algorithm id = AlgorithmOfShortName(extension);
    // "file.iso.sha256sum" as some publishers name it.
    if (id == Algorithm::None && EndsWith(extension, "sum"))
      id = AlgorithmOfShortName(extension.substr(0, extension.size() - 3));
    if (id != Algorithm::None)
      return id;
  }
  if (EndsWith(name, ".txt"))
    name.resize(name.size() - 4);
  if (!EndsWith(name, "sums"))
    return Algorithm::None;
  // "SHA256SUMS", "ubuntu-SHA256SUMS", "sha3-512sums.txt": the algorithm ends right before
  // "sums" and starts the name or follows a separator.
  const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
  for (size_t start = 0; start < stem.size(); ++start) {
    if (start > 0 && std::isalnum(static_cast<unsigned char>(stem[start - 1])))
      continue;
    const Algorithm id = AlgorithmOfShortName(stem.substr(start));
    if (id != Algorithm::None)
      return id;
  }
  return Algorithm::None;
}

bool ListNameSaysBlake3(std::string_view listFileName) {
  const std::string name = ListNameWithoutSignature(listFileName);
  std::string_view stem = name;
  if (EndsWith(stem, ".txt"))
    stem.remove_suffix(4);
  return EndsWith(stem, ".b3") || EndsWith(stem, ".b3sum") || EndsWith(stem, "b3sums") ||
         name.find("blake3") != std::string::npos;
}

ListLineReader StartListReading(std::string_view listFileName, std::string_view listFolder,
                                Algorithm wanted, bool onlyGnuForms, bool everyAlgorithm) {
  ListLineReader reader;
  reader.algorithm = wanted;
  reader.everyAlgorithm = everyAlgorithm && wanted == Algorithm::None;
  reader.nameHint = ListAlgorithmOfName(listFileName);
  reader.sfvFirst = EndsWith(LowerText(BaseName(listFileName)), ".sfv");
  reader.onlyGnuForms = onlyGnuForms;
  reader.listFolder = std::string(listFolder);
  return reader;
}

ListLineKind ReadListLine(ListLineReader& reader, std::string_view line, ListEntry& entry) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  ++reader.lineNumber;
  if (line.size() > kMaxListLineBytes)
    return ListLineKind::Malformed;
  if (reader.lineNumber == 1 && !reader.onlyGnuForms &&
      line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    line.remove_prefix(kByteOrderMark.size());
  if (!line.empty() && line.back() == '\r')  // lists written on Windows
    line.remove_suffix(1);
  if (std::all_of(line.begin(), line.end(), IsBlank) ||
      (line.front() == ';' && !reader.onlyGnuForms))
    return ListLineKind::Skipped;  // blank, or an SFV comment
  // "#..." comments, as the GNU tools skip them; an SFV list may name such a file.
  const bool comment = line.front() == '#';
  if (comment && (!reader.sfvFirst || reader.onlyGnuForms))
    return ListLineKind::Skipped;
  ParsedLine parsed;
  reader.hint = reader.algorithm != Algorithm::None ? reader.algorithm : reader.nameHint;
  // Lines of every algorithm: an untagged line takes only what fixes an algorithm, never the
  // guess made for an earlier line.
  if (reader.everyAlgorithm && reader.algorithmFromLength)
    reader.hint = reader.nameHint;
  const bool taken = ParseLine(line, reader, parsed);
  if (!taken && comment)
    return ListLineKind::Skipped;
  // No file has a NUL in its name: the name would be cut short there and another file checked.
  if (!taken || parsed.name.empty() || parsed.name.find('\0') != std::string::npos)
    return ListLineKind::Malformed;
  if (reader.algorithm == Algorithm::None) {
    reader.algorithm = parsed.algorithm;
    reader.algorithmFromLength = parsed.algorithmFromLength;
  }
  if (parsed.algorithm != reader.algorithm && !reader.everyAlgorithm)
    return ListLineKind::OtherAlgorithm;
  entry.algorithm = parsed.algorithm;
  entry.algorithmFromLength = parsed.algorithmFromLength;
  entry.path = ResolvedPath(parsed.name, reader.listFolder);
  entry.name = std::move(parsed.name);
  entry.checksum = std::move(parsed.checksum);
  entry.line = reader.lineNumber;
  return ListLineKind::Entry;
}

std::optional<ListLineKind> NextListLine(ListLineReader& reader, std::string_view& bytes,
                                         ListEntry& entry) {
  while (!bytes.empty()) {
    const size_t lineFeed = bytes.find('\n');
    const size_t taken = lineFeed == std::string_view::npos ? bytes.size() : lineFeed;
    if (reader.skippingLongLine) {
      bytes.remove_prefix(lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1);
      reader.skippingLongLine = lineFeed == std::string_view::npos;
      continue;
    }
    if (reader.unfinishedLine.size() + taken > kMaxListLineBytes) {
      reader.unfinishedLine.clear();
      reader.unfinishedLine.shrink_to_fit();
      reader.skippingLongLine = true;
      ++reader.lineNumber;
      return ListLineKind::Malformed;
    }
    if (lineFeed == std::string_view::npos) {
      reader.unfinishedLine.append(bytes);
      bytes = {};
      return std::nullopt;
    }
    const std::string_view piece = bytes.substr(0, lineFeed);
    bytes.remove_prefix(lineFeed + 1);
    // A line that lies whole in the block is read where it is.
    if (reader.unfinishedLine.empty())
      return ReadListLine(reader, piece, entry);
    reader.unfinishedLine.append(piece);
    const std::string line = std::move(reader.unfinishedLine);
    reader.unfinishedLine.clear();
    return ReadListLine(reader, line, entry);
  }
  return std::nullopt;
}

std::optional<ListLineKind> LastListLine(ListLineReader& reader, ListEntry& entry) {
  if (reader.skippingLongLine || reader.unfinishedLine.empty())
    return std::nullopt;
  const std::string line = std::move(reader.unfinishedLine);
  reader.unfinishedLine.clear();
  return ReadListLine(reader, line, entry);
}

namespace {

// Records one line read into `list`.
void TakeLine(const ListLineReader& reader, ListLineKind kind, ListEntry& entry,
              ChecksumList& list) {
  switch (kind) {
    case ListLineKind::Skipped:
      break;
    case ListLineKind::Entry:
      list.entries.push_back(std::move(entry));
      break;
    case ListLineKind::Malformed:
      ++list.malformedCount;
      if (list.malformedLines.size() < kMaxListedMalformedLines)
        list.malformedLines.push_back(reader.lineNumber);
      break;
    case ListLineKind::OtherAlgorithm:
      ++list.otherAlgorithmLines;
      if (list.otherAlgorithmLineNumbers.size() < kMaxListedMalformedLines)
        list.otherAlgorithmLineNumbers.push_back(reader.lineNumber);
      break;
  }
}

}  // namespace

ChecksumList ParseChecksumList(std::string_view bytes, std::string_view listFileName,
                               std::string_view listFolder, Algorithm wanted, bool onlyGnuForms,
                               bool everyAlgorithm) {
  ChecksumList list;
  ListLineReader reader =
      StartListReading(listFileName, listFolder, wanted, onlyGnuForms, everyAlgorithm);
  ListEntry entry;
  while (const std::optional<ListLineKind> kind = NextListLine(reader, bytes, entry))
    TakeLine(reader, *kind, entry, list);
  if (const std::optional<ListLineKind> kind = LastListLine(reader, entry))
    TakeLine(reader, *kind, entry, list);
  list.algorithm = reader.algorithm;
  list.algorithmFromLength = reader.algorithmFromLength;
  return list;
}

std::optional<ChecksumList> ReadChecksumList(const std::string& path, Algorithm wanted) {
  // Read a block at a time: the list costs the memory of its entries, not of its text as well.
  const platform::RegularFile file = platform::OpenRegularFile(path);
  if (file.fd < 0)
    return std::nullopt;
  const size_t slash = path.rfind('/');
  const std::string_view folder =
      slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash + 1);
  ChecksumList list;
  ListLineReader reader = StartListReading(path, folder, wanted);
  ListEntry entry;
  size_t total = 0;
  char block[65536];
  bool good = static_cast<uint64_t>(std::max<off_t>(file.info.st_size, 0)) <= kMaxChecksumListBytes;
  while (good) {
    const ssize_t got = read(file.fd, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      good = got == 0;
      break;
    }
    total += static_cast<size_t>(got);
    good = total <= kMaxChecksumListBytes;
    std::string_view bytes(block, static_cast<size_t>(got));
    while (const std::optional<ListLineKind> kind = NextListLine(reader, bytes, entry))
      TakeLine(reader, *kind, entry, list);
  }
  close(file.fd);
  if (!good)
    return std::nullopt;
  if (const std::optional<ListLineKind> kind = LastListLine(reader, entry))
    TakeLine(reader, *kind, entry, list);
  list.algorithm = reader.algorithm;
  list.algorithmFromLength = reader.algorithmFromLength;
  return list;
}

std::string FormatListLine(ListForm form, Algorithm algorithm, std::string_view name,
                           std::string_view checksum) {
  const bool escape = NeedsEscape(name);
  const std::string shownName = escape ? EscapedName(name) : std::string(name);
  std::string line;
  line.reserve(shownName.size() + checksum.size() + 20);
  if (escape)
    line.push_back('\\');
  if (form == ListForm::Gnu) {
    line.append(checksum);
    line.append("  ");
    line.append(shownName);
  } else {
    const AlgorithmInfo* info = FindAlgorithm(algorithm);
    line.append(info == nullptr ? "" : info->tag);
    line.append(" (");
    line.append(shownName);
    line.append(") = ");
    line.append(checksum);
  }
  line.push_back('\n');
  return line;
}

std::string NameRelativeToFolder(std::string_view path, std::string_view folder) {
  std::string prefix(folder);
  if (prefix.empty())
    return std::string(path);
  if (prefix.back() != '/')
    prefix.push_back('/');
  // A rest that starts with '/' ("/d//f") would read back as an absolute name of another file.
  if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
      path[prefix.size()] != '/')
    return std::string(path.substr(prefix.size()));
  return std::string(path);
}

std::string BuildChecksumList(ListForm form, Algorithm algorithm, const std::vector<ListRow>& rows,
                              std::string_view listFolder) {
  std::string text;
  for (const ListRow& row : rows)
    text +=
        FormatListLine(form, algorithm, NameRelativeToFolder(row.path, listFolder), row.checksum);
  return text;
}
