// The command line of sumvane-cli, parsed into plain settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checksum/checksum_list.h"

enum class OutputForm { Gnu, Bsd, Sfv, ResultText };
enum class ProgressMode { Auto, On, Off };
// -b and -t: the '*' marker of binary mode in GNU lines; Linux reads both modes alike.
enum class ReadMode { Unset, Text, Binary };

struct CliOptions {
  Algorithm algorithm = Algorithm::Sha256;
  bool algorithmGiven = false;
  OutputForm form = OutputForm::Gnu;
  ReadMode readMode = ReadMode::Unset;
  bool zeroEnded = false;  // -z: lines end in NUL and names are written as they are
  int digestBits = 0;      // -l for BLAKE2b; 0: not given
  bool check = false;
  bool quiet = false;
  bool status = false;
  bool ignoreMissing = false;
  bool strict = false;
  bool warn = false;
  bool relativeToList = false;  // names in a list relative to the list's folder, as the window
  // --signature[=FILE]: check each list's signature first (FILE, else inline or beside it).
  bool signature = false;
  std::string signaturePath;
  std::string keyringPath;  // --keyring: keys to trust instead of the user's keyring
  bool recursive = false;
  bool followLinkedFolders = false;
  int jobs = 0;  // 0: one per core
  ProgressMode progress = ProgressMode::Auto;
  bool help = false;
  bool version = false;
  std::vector<std::string> paths;  // files, folders or lists; "-" is standard input
};

struct ParsedCommandLine {
  std::optional<CliOptions> options;  // nothing: a usage error
  std::string error;                  // the message of a usage error, without the program name
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
