/*
 * Parses sumvane-cli's arguments in the GNU style into a CliOptions and stops at the first usage
 * error. Each argument is taken as a path, a long option or a bundle of short options; options are
 * found in one table that gives their id, names and what value they take. Apply writes each option
 * into the settings as soon as it is read, so a later option can override an earlier one. After
 * the loop, SFV without -a defaults to CRC32, and CheckCombination rejects conflicting settings
 * unless --help or --version was given. The result holds the options only on success, else only
 * the error text.
 */
#include "cli/options.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

enum class OptionId {
  Algorithm,
  Tag,
  Sfv,
  ResultText,
  Check,
  Binary,
  Text,
  Zero,
  Length,
  Quiet,
  Status,
  IgnoreMissing,
  Strict,
  Warn,
  RelativeToList,
  Signature,
  Keyring,
  Recursive,
  Follow,
  Jobs,
  Progress,
  NoProgress,
  Help,
  Version,
};

// Whether an option takes a value: always (after "=" or as the next argument), or only when
// written with "=" ("--signature=FILE"), as GNU tools treat optional values.
enum class Takes { Nothing, Value, ValueAfterEquals };

struct OptionRow {
  OptionId id;
  char shortName;        // 0: none
  const char* longName;  // without the leading "--"
  Takes takes;
};

// Each letter and long name appears once. Rows without a letter hold 0, which FindShort never
// meets, since an argument string holds no NUL before its end.
constexpr OptionRow kOptions[] = {
    {OptionId::Algorithm, 'a', "algorithm", Takes::Value},
    {OptionId::Tag, 0, "tag", Takes::Nothing},
    {OptionId::Sfv, 0, "sfv", Takes::Nothing},
    {OptionId::ResultText, 0, "result-text", Takes::Nothing},
    {OptionId::Check, 'c', "check", Takes::Nothing},
    {OptionId::Binary, 'b', "binary", Takes::Nothing},
    {OptionId::Text, 't', "text", Takes::Nothing},
    {OptionId::Zero, 'z', "zero", Takes::Nothing},
    {OptionId::Length, 'l', "length", Takes::Value},
    {OptionId::Quiet, 0, "quiet", Takes::Nothing},
    {OptionId::Status, 0, "status", Takes::Nothing},
    {OptionId::IgnoreMissing, 0, "ignore-missing", Takes::Nothing},
    {OptionId::Strict, 0, "strict", Takes::Nothing},
    {OptionId::Warn, 'w', "warn", Takes::Nothing},
    {OptionId::RelativeToList, 0, "relative-to-list", Takes::Nothing},
    {OptionId::Signature, 0, "signature", Takes::ValueAfterEquals},
    {OptionId::Keyring, 0, "keyring", Takes::Value},
    {OptionId::Recursive, 'r', "recursive", Takes::Nothing},
    {OptionId::Follow, 'L', "follow", Takes::Nothing},
    {OptionId::Jobs, 'j', "jobs", Takes::Value},
    {OptionId::Progress, 0, "progress", Takes::Nothing},
    {OptionId::NoProgress, 0, "no-progress", Takes::Nothing},
    {OptionId::Help, 'h', "help", Takes::Nothing},
    {OptionId::Version, 0, "version", Takes::Nothing},
};

const OptionRow* FindShort(char name) {
  for (const OptionRow& row : kOptions) {
    if (row.shortName == name)
      return &row;
  }
  return nullptr;
}

// A long option may be shortened to any unambiguous prefix, as GNU tools allow.
const OptionRow* FindLong(std::string_view name, bool& ambiguous) {
  // An exact name wins at once, even when it is also the prefix of another name.
  ambiguous = false;
  const OptionRow* found = nullptr;
  for (const OptionRow& row : kOptions) {
    const std::string_view full = row.longName;
    if (full == name)
      return &row;
    // Every row that starts with the name is a candidate: "--rec" finds only recursive, but "--re"
    // matches result-text, recursive and relative-to-list and is ambiguous. An empty name, as in
    // "--=x", matches every row.
    if (full.substr(0, name.size()) == name) {
      if (found != nullptr)
        ambiguous = true;
      found = &row;
    }
  }
  return ambiguous ? nullptr : found;
}

// Names the GNU tools use for our algorithms ("b2sum" is BLAKE2b of 512 bits unless -l says).
constexpr std::pair<const char*, Algorithm> kAlgorithmAliases[] = {
    {"blake2b", Algorithm::Blake2b512},
};

// Table names come first, then the GNU aliases; None means unknown and is turned into a usage
// error by Apply.
Algorithm AlgorithmNamed(const std::string& value) {
  if (const AlgorithmInfo* info = FindAlgorithmByName(value))
    return info->id;
  for (const auto& [name, id] : kAlgorithmAliases) {
    if (value == name)
      return id;
  }
  return Algorithm::None;
}

// -l as b2sum takes it: a multiple of 8 up to 512. Only the full 512 bits are computed here.
std::string ApplyLength(CliOptions& options, const std::string& value) {
  // strtol with the end check rejects "12abc" and an empty value; an out-of-range number comes
  // back clamped, so it fails the 512 limit. "256" passes the first two checks and is refused by
  // the third; "0" and "512" both store 512, so even -l 0 counts as given in CheckCombination.
  char* end = nullptr;
  const long bits = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || bits < 0 || bits > 512)
    return "invalid length: '" + value + "'";
  if (bits % 8 != 0)
    return "invalid length: '" + value + "': not a multiple of 8";
  if (bits != 0 && bits != 512)
    return "only BLAKE2b digests of 512 bits can be computed, not " + value;
  options.digestBits = 512;
  return {};
}

// Applies one option; an error text for a bad value.
std::string Apply(CliOptions& options, OptionId id, const std::string& value) {
  // Returns an empty string on success; only Algorithm, Length, Keyring and Jobs can fail.
  switch (id) {
    case OptionId::Algorithm: {
      const Algorithm algorithm = AlgorithmNamed(value);
      if (algorithm == Algorithm::None)
        return "unknown algorithm '" + value + "'";
      options.algorithm = algorithm;
      options.algorithmGiven = true;
      return {};
    }
    case OptionId::Binary:
      options.readMode = ReadMode::Binary;
      return {};
    case OptionId::Text:
      options.readMode = ReadMode::Text;
      return {};
    case OptionId::Zero:
      options.zeroEnded = true;
      return {};
    case OptionId::Length:
      return ApplyLength(options, value);
    case OptionId::Tag:
      options.form = OutputForm::Bsd;
      return {};
    case OptionId::Sfv:
      options.form = OutputForm::Sfv;
      return {};
    case OptionId::ResultText:
      options.form = OutputForm::ResultText;
      return {};
    case OptionId::Check:
      options.check = true;
      return {};
    // --quiet, --status and --warn replace each other: the last one given counts.
    case OptionId::Quiet:
      options.quiet = true;
      options.status = options.warn = false;
      return {};
    case OptionId::Status:
      options.status = true;
      options.quiet = options.warn = false;
      return {};
    case OptionId::IgnoreMissing:
      options.ignoreMissing = true;
      return {};
    case OptionId::Strict:
      options.strict = true;
      return {};
    case OptionId::Warn:
      options.warn = true;
      options.quiet = options.status = false;
      return {};
    case OptionId::RelativeToList:
      options.relativeToList = true;
      return {};
    // A bare --signature leaves signaturePath empty, so the signature is looked for inline or
    // beside the list.
    case OptionId::Signature:
      options.signature = true;
      options.signaturePath = value;
      return {};
    // A keyring is named to check signatures with it.
    case OptionId::Keyring:
      // Reached with an empty value only through "--keyring=" or an empty next argument.
      if (value.empty())
        return "the --keyring option needs a file";
      // A keyring turns signature checking on by itself, without --signature.
      options.signature = true;
      options.keyringPath = value;
      return {};
    case OptionId::Recursive:
      options.recursive = true;
      return {};
    case OptionId::Follow:
      options.followLinkedFolders = true;
      return {};
    case OptionId::Jobs: {
      char* end = nullptr;
      const long jobs = std::strtol(value.c_str(), &end, 10);
      // 0 is refused here, so the default 0 in CliOptions comes only from not giving -j.
      if (value.empty() || *end != '\0' || jobs < 1 || jobs > 256)
        return "invalid number of jobs '" + value + "' (1 to 256)";
      options.jobs = static_cast<int>(jobs);
      return {};
    }
    case OptionId::Progress:
      options.progress = ProgressMode::On;
      return {};
    case OptionId::NoProgress:
      options.progress = ProgressMode::Off;
      return {};
    case OptionId::Help:
      options.help = true;
      return {};
    case OptionId::Version:
      options.version = true;
      return {};
  }
  // Reached only for an id outside the enum.
  return {};
}

// Combinations that make no sense, worded as GNU tools word them.
std::string CheckCombination(const CliOptions& options) {
  // digestBits is nonzero only after -l, and this test runs before the --check rules, so it
  // applies in both modes.
  if (options.digestBits != 0 && options.algorithm != Algorithm::Blake2b512)
    return "--length is only for BLAKE2b";
  if (options.check) {
    if (options.form == OutputForm::Bsd)
      return "the --tag option is meaningless when verifying checksums";
    if (options.readMode != ReadMode::Unset)
      return "the --binary and --text options are meaningless when verifying checksums";
    if (options.zeroEnded)
      return "the --zero option is not supported when verifying checksums";
    // --tag is caught above, so this catches --sfv and --result-text.
    if (options.form != OutputForm::Gnu)
      return "an output form is meaningless when verifying checksums";
    // One signature file belongs to one list.
    if (!options.signaturePath.empty() && options.paths.size() != 1)
      return "--signature=FILE checks the signature of exactly one list";
    return {};
  }
  // --signature is reported only without a keyring: --keyring also sets signature, and the message
  // should then name --keyring.
  const std::pair<bool, const char*> checkOnly[] = {
      {options.quiet, "--quiet"},
      {options.status, "--status"},
      {options.ignoreMissing, "--ignore-missing"},
      {options.strict, "--strict"},
      {options.warn, "--warn"},
      {options.relativeToList, "--relative-to-list"},
      {options.signature && options.keyringPath.empty(), "--signature"},
      {!options.keyringPath.empty(), "--keyring"},
  };
  for (const auto& [given, name] : checkOnly) {
    if (given)
      return std::string("the ") + name + " option is meaningful only when verifying checksums";
  }
  if (options.form == OutputForm::Bsd && options.readMode == ReadMode::Text)
    return "--tag does not support --text mode";
  // SFV defaults to CRC32 before this runs, so this fails only when another algorithm was named
  // with -a.
  if (options.form == OutputForm::Sfv && options.algorithm != Algorithm::Crc32)
    return "--sfv lists hold CRC32 checksums; use it without -a or with -a crc32";
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  CliOptions options;
  bool onlyPaths = false;
  // Index 0 is the program name.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Everything after "--", a lone "-" (standard input), a single character and any word without
    // a leading '-' is a path.
    if (onlyPaths || argument == "-" || argument.size() < 2 || argument[0] != '-') {
      options.paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyPaths = true;
      continue;
    }
    if (argument[1] == '-') {
      const size_t equals = argument.find('=');
      // The name stops at the first '='; with no '=' it runs to the end, so "--jobs=4" gives jobs
      // and "--jobs" gives jobs.
      const std::string name =
          argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      bool ambiguous = false;
      const OptionRow* row = FindLong(name, ambiguous);
      if (row == nullptr) {
        parsed.error = std::string(ambiguous ? "option '" : "unrecognized option '") + argument +
                       (ambiguous ? "' is ambiguous" : "'");
        return parsed;
      }
      std::string value;
      // For --signature a value counts only after '=': "--signature FILE" leaves FILE to be taken
      // as a path, and "--signature=" is refused.
      if (row->takes == Takes::ValueAfterEquals) {
        if (equals != std::string::npos) {
          value = argument.substr(equals + 1);
          if (value.empty()) {
            parsed.error = "option '--" + std::string(row->longName) + "' needs a file after '='";
            return parsed;
          }
        }
      } else if (row->takes == Takes::Value) {
        // "--jobs=4" and "--jobs 4" give the same value; the second form consumes the next
        // argument even if it starts with '-'.
        if (equals != std::string::npos) {
          value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          parsed.error = "option '--" + std::string(row->longName) + "' requires an argument";
          return parsed;
        }
      } else if (equals != std::string::npos) {
        parsed.error = "option '--" + std::string(row->longName) + "' doesn't allow an argument";
        return parsed;
      }
      parsed.error = Apply(options, row->id, value);
      if (!parsed.error.empty())
        return parsed;
      continue;
    }
    // Short options, bundled ("-rj2") or with their value apart ("-j 2").
    for (size_t at = 1; at < argument.size(); ++at) {
      const OptionRow* row = FindShort(argument[at]);
      if (row == nullptr) {
        parsed.error = std::string("invalid option -- '") + argument[at] + "'";
        return parsed;
      }
      std::string value;
      if (row->takes == Takes::Value) {
        if (at + 1 < argument.size()) {
          value = argument.substr(at + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          parsed.error = std::string("option requires an argument -- '") + argument[at] + "'";
          return parsed;
        }
        // After a value the rest of the word is used up, so the loop ends.
        at = argument.size();
      }
      parsed.error = Apply(options, row->id, value);
      if (!parsed.error.empty())
        return parsed;
    }
  }
  // This runs after the loop, so "--sfv -a md5" and "-a md5 --sfv" are judged alike.
  if (options.form == OutputForm::Sfv && !options.algorithmGiven)
    options.algorithm = Algorithm::Crc32;
  // With --help or --version, conflicting options are not reported.
  if (!options.help && !options.version) {
    parsed.error = CheckCombination(options);
    if (!parsed.error.empty())
      return parsed;
  }
  parsed.options = options;
  return parsed;
}
