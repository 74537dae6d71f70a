// The command line of sumvane-cli, parsed into plain settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checksum/checksum_list.h"

enum class OutputForm { Gnu, Bsd, Sfv, ResultText };
enum class ProgressMode { Auto, On, Off };

struct CliOptions {
  ListAlgorithm algorithm = ListAlgorithm::Sha256;
  bool algorithmGiven = false;
  OutputForm form = OutputForm::Gnu;
  bool check = false;
  bool quiet = false;
  bool status = false;
  bool ignoreMissing = false;
  bool strict = false;
  bool warn = false;
  bool relativeToList = false;  // names in a list relative to the list's folder, as the window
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
