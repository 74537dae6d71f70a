/*
 * Implements the command-line program: RunCli parses the options, then prints help or the version,
 * hashes files, or checks lists. Hashing and checking both build a vector of HashJob and hand it
 * to HashInOrder with a callback that receives each outcome with its index. Checksum lines and
 * results go to standard output, errors and warnings to standard error. Hashing collects the paths
 * and, with -r, walks folders; checking reads and parses each list, compares every computed
 * checksum with the listed one, and then prints counts. Standard output is fully buffered and
 * flushed at the end, so a failed write also yields status 1.
 */
#include "cli/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "checksum/checksum_list.h"
#include "checksum/file_checksum.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/runner.h"
#include "platform/files.h"

namespace {

// Prefix of every message written to standard error.
constexpr const char* kProgram = "sumvane-cli";
constexpr const char* kStandardInputName = "standard input";

constexpr const char* kHelpText =
    "Usage: sumvane-cli [OPTION]... [FILE]...\n"
    "  or:  sumvane-cli -c [OPTION]... [LIST]...\n"
    "Print or check checksums. With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -a, --algorithm=ALGO  crc32, md5, sha1, sha224, sha256 (default), sha384, sha512,\n"
    "                        sha3-224, sha3-256, sha3-384, sha3-512, blake2b-512,\n"
    "                        blake2s-256, xxh64, xxh3-64, xxh3-128 (blake2b is\n"
    "                        blake2b-512)\n"
    "  -b, --binary          mark lines with '*' for binary mode (read alike on Linux)\n"
    "  -t, --text            lines without the binary mark (the default)\n"
    "  -l, --length=BITS     BLAKE2b digest length; only 512 is computed\n"
    "      --tag             print BSD-style lines: ALGO (FILE) = CHECKSUM\n"
    "  -z, --zero            end each output line with NUL, not newline, and write names\n"
    "                        without escapes\n"
    "      --sfv             print SFV lines: FILE CRC32 (implies -a crc32)\n"
    "      --result-text     print FILE,CHECKSUM lines ending in CR LF, as the window saves\n"
    "  -r, --recursive       hash the files of folders and their sub-folders\n"
    "  -L, --follow          with -r, also enter folders reached through symbolic links\n"
    "  -j, --jobs=N          hash up to N files at once (default: one per processor);\n"
    "                        the output keeps the order of the input\n"
    "      --progress        show progress on standard error even when it is not a terminal\n"
    "      --no-progress     never show progress\n"
    "  -c, --check           read checksum lists (GNU, BSD tagged, SFV or FILE,CHECKSUM)\n"
    "                        and check the files they name\n"
    "\n"
    "The following options are useful only when checking lists:\n"
    "      --ignore-missing  don't fail or report status for missing files\n"
    "      --quiet           don't print OK for each successfully verified file\n"
    "      --status          don't output anything, the exit status shows success\n"
    "      --strict          exit non-zero for improperly formatted checksum lines\n"
    "  -w, --warn            warn about improperly formatted checksum lines\n"
    "      --relative-to-list  names in a list are relative to the list's folder\n"
    "\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "The algorithm of a list is recognised from its tags, else from its name (.md5,\n"
    ".sha256, .sfv, SHA256SUMS ...), else from the length of its checksums; -a chooses\n"
    "it explicitly. Names in a list are relative to the current folder unless absolute;\n"
    "a '-' in a list is standard input. FIFOs and devices named on the command line or\n"
    "in a list are read to their end; -r reports them without waiting.\n"
    "\n"
    "Exit status: 0 when every file was hashed or matched, 1 when a file failed or did\n"
    "not match, a list checked no file, or on a usage error.\n";

// Maps a failure to its message; Missing and Unreadable use the recorded errno, falling back to
// ENOENT or EIO when it is 0. None gives an empty text.
std::string ErrorText(const DigestOutcome& outcome) {
  switch (outcome.failure) {
    case DigestFailure::None:
      return {};
    case DigestFailure::Unsupported:
      return "this checksum cannot be computed here";
    case DigestFailure::Missing:
      return std::strerror(outcome.error != 0 ? outcome.error : ENOENT);
    case DigestFailure::Folder:
      return std::strerror(EISDIR);
    case DigestFailure::NotRegularFile:
      return "not a regular file";
    case DigestFailure::Unreadable:
      return std::strerror(outcome.error != 0 ? outcome.error : EIO);
    case DigestFailure::Changed:
      return "file changed while it was read";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

// The name is passed through QuotedName before printing.
void PrintError(const std::string& name, const std::string& message) {
  std::fflush(stdout);  // keeps messages after the lines that came before them on a terminal
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, QuotedName(name).c_str(), message.c_str());
}

void PrintMessage(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Auto shows progress only when standard error is a terminal, so redirected error output stays
// free of it.
bool ShowProgress(const CliOptions& options) {
  switch (options.progress) {
    case ProgressMode::On:
      return true;
    case ProgressMode::Off:
      return false;
    case ProgressMode::Auto:
      return isatty(STDERR_FILENO) == 1;
  }
  return false;
}

// An explicit -j N wins; hardware_concurrency may return 0 when the count is unknown, and then one
// worker is used.
int WorkerCount(const CliOptions& options) {
  if (options.jobs > 0)
    return options.jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// Avoids a doubled slash: "a/" with "b" and "a" with "b" both give "a/b".
std::string JoinedPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/')
    return folder + name;
  return folder + "/" + name;
}

// A job whose failure is known before hashing, so the failure keeps its place among the jobs.
HashJob FailedJob(const std::string& path, DigestFailure failure, int error) {
  HashJob job;
  job.path = path;
  job.name = path;
  job.knownFailure = failure;
  job.knownError = error;
  return job;
}

// Every file below `folder`, depth first in the window's order (names case-insensitively, then
// by bytes), sub-folders at their place among the files. `entered` holds the folders on the way
// down, so a symbolic link back to one of them cannot loop.
void CollectFolder(const std::string& folder, bool followLinks,
                   std::set<std::pair<dev_t, ino_t>>& entered, std::vector<HashJob>& jobs) {
  // stat follows symbolic links, so the identity recorded is that of the folder a link leads to.
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    jobs.push_back(FailedJob(folder, DigestFailure::Unreadable, errno));
    return;
  }
  const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
  // A folder already on the current path is skipped without a message, which ends a loop through a
  // link.
  if (!entered.insert(identity).second)
    return;
  // errno is cleared so that a failure that leaves it unset reports EACCES rather than an old
  // value.
  errno = 0;
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) {
    jobs.push_back(FailedJob(folder, DigestFailure::Unreadable, errno != 0 ? errno : EACCES));
  } else {
    for (const platform::FolderEntry& entry : *entries) {
      const std::string path = JoinedPath(folder, entry.name);
      if (entry.isFolder) {
        struct stat linkInfo;
        // An entry listed as a folder may be a symbolic link; links are entered only with -L, and
        // the entered set still stops cycles.
        const bool isLink = lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        if (!isLink || followLinks)
          CollectFolder(path, followLinks, entered, jobs);
        continue;
      }
      HashJob job;
      job.path = path;
      job.name = path;
      job.listedAsRegularFile = entry.isRegularFile;
      jobs.push_back(std::move(job));
    }
  }
  // Removed on the way up, so only the current chain blocks re-entry; the same folder reached by
  // two separate links is walked twice.
  entered.erase(identity);
}

// With no paths standard input is hashed, and each "-" becomes a standard-input job.
std::vector<HashJob> CollectJobs(const CliOptions& options) {
  std::vector<HashJob> jobs;
  std::vector<std::string> paths = options.paths;
  if (paths.empty())
    paths.push_back("-");
  for (const std::string& path : paths) {
    if (path == "-") {
      HashJob job;
      job.name = "-";
      job.fromStandardInput = true;
      jobs.push_back(std::move(job));
      continue;
    }
    // Without -r a folder is reported by the hashing itself, which looks at every path anyway:
    // one system call less per file.
    struct stat info;
    // A path that fails stat or is not a folder becomes an ordinary job, and the hashing reports
    // any problem.
    if (options.recursive && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::set<std::pair<dev_t, ino_t>> entered;
      CollectFolder(path, options.followLinkedFolders, entered, jobs);
      continue;
    }
    HashJob job;
    job.path = path;
    job.name = path;
    // Paths named on the command line are read even when they are FIFOs or devices; files found by
    // CollectFolder do not get this flag.
    job.streamIfNotRegular = true;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

int HashFiles(const CliOptions& options) {
  const std::vector<HashJob> jobs = CollectJobs(options);
  bool allWell = true;
  // Outcomes arrive by index in input order; a failure prints an error and sets the status to 1,
  // but later files are still hashed and printed.
  HashInOrder(
      jobs, options.algorithm, WorkerCount(options), ShowProgress(options),
      [&](size_t index, const DigestOutcome& outcome) {
        if (outcome.failure != DigestFailure::None) {
          PrintError(jobs[index].name, ErrorText(outcome));
          allWell = false;
          return;
        }
        WriteOut(ChecksumLine(options.form, options.algorithm, jobs[index].name, outcome.checksum,
                              options.readMode == ReadMode::Binary, options.zeroEnded));
      });
  return allWell ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Checking lists
// ---------------------------------------------------------------------------------------------

std::string Plural(int64_t count, const char* one, const char* many) {
  // For example, 1 gives "1 line is" and 3 gives "3 lines are".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Everything `fd` gives up to its end, or nothing with `error` set.
std::optional<std::string> ReadToEnd(int fd, std::string& error) {
  // Reads in 64 KiB chunks and retries on EINTR; the cap is checked after each append, so a stream
  // fails once it passes kMaxChecksumListBytes.
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0)
      return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
    if (bytes.size() > kMaxChecksumListBytes) {
      error = "list too large";
      return std::nullopt;
    }
  }
}

// The list's bytes, or an error message. A list may come through a pipe (`-c <(...)`,
// `-c /dev/stdin`) as well as from a file; `regularFile` tells which.
std::optional<std::string> ReadListBytes(const std::string& path, bool& regularFile,
                                         std::string& error) {
  // Standard input is never treated as a regular file, so its names are never made relative to a
  // folder.
  regularFile = false;
  if (path == "-")
    return ReadToEnd(STDIN_FILENO, error);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    error = std::strerror(EISDIR);
  } else if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > kMaxChecksumListBytes) {
    error = "list too large";
  } else {
    regularFile = S_ISREG(info.st_mode);
    bytes = ReadToEnd(fd, error);
  }
  // The descriptor is closed on every path once open has succeeded.
  close(fd);
  return bytes;
}

// Line numbers of the lines that were not taken, in order, for --warn.
std::vector<int64_t> ImproperLines(const ChecksumList& list) {
  // Malformed and other-algorithm lines are merged and sorted, so the warnings come out in line
  // order.
  std::vector<int64_t> lines = list.malformedLines;
  lines.insert(lines.end(), list.otherAlgorithmLineNumbers.begin(),
               list.otherAlgorithmLineNumbers.end());
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Returns whether the list passed: it was readable, had entries, and every check came out as the
// options require.
bool CheckList(const CliOptions& options, const std::string& listPath) {
  const std::string listName = listPath == "-" ? kStandardInputName : listPath;
  std::string error;
  bool regularFile = false;
  const std::optional<std::string> bytes = ReadListBytes(listPath, regularFile, error);
  if (!bytes) {
    PrintError(listName, error);
    return false;
  }
  // Names are relative to the current folder, as the GNU tools take them; a list read from a
  // pipe has no folder of its own.
  const size_t slash = listPath.rfind('/');
  // For example, "sums/a.md5" read as a regular file with --relative-to-list gives "sums/"; in
  // every other case the folder is empty and names stay relative to the current folder.
  const std::string folder = !options.relativeToList || !regularFile || slash == std::string::npos
                                 ? ""
                                 : listPath.substr(0, slash + 1);
  // An explicit -a decides the algorithm; otherwise None is passed, and the list name is left
  // empty for standard input.
  const ChecksumList list = ParseChecksumList(
      *bytes, listPath == "-" ? "" : listPath, folder,
      options.algorithmGiven ? options.algorithm : ListAlgorithm::None, options.strict);
  const ListAlgorithmInfo* info = FindListAlgorithm(list.algorithm);
  const std::string improperText = std::string(": improperly formatted ") +
                                   (info != nullptr ? std::string(info->tag) + " " : "") +
                                   "checksum line";
  const std::vector<int64_t> improperLines =
      options.warn ? ImproperLines(list) : std::vector<int64_t>();
  size_t nextImproper = 0;
  const auto warnUpTo = [&](int64_t line) {
    for (; nextImproper < improperLines.size() && improperLines[nextImproper] < line;
         ++nextImproper)
      PrintMessage(QuotedName(listName) + ": " + std::to_string(improperLines[nextImproper]) +
                   improperText);
  };

  std::vector<HashJob> jobs;
  jobs.reserve(list.entries.size());
  for (const ListEntry& entry : list.entries) {
    HashJob job;
    job.path = entry.path;
    job.name = entry.name;
    // A "-" inside a list is read from standard input.
    job.fromStandardInput = entry.name == "-";
    job.streamIfNotRegular = true;
    jobs.push_back(std::move(job));
  }
  int64_t unreadable = 0;
  int64_t mismatched = 0;
  int64_t verified = 0;
  HashInOrder(jobs, list.algorithm, WorkerCount(options), ShowProgress(options),
              [&](size_t index, const DigestOutcome& outcome) {
                const ListEntry& entry = list.entries[index];
                warnUpTo(entry.line);
                if (outcome.failure != DigestFailure::None) {
                  // With --ignore-missing a missing file is skipped entirely and counts toward
                  // nothing.
                  if (options.ignoreMissing && outcome.failure == DigestFailure::Missing)
                    return;
                  PrintError(entry.name, ErrorText(outcome));
                  ++unreadable;
                  if (!options.status)
                    WriteOut(CheckedName(entry.name) + ": FAILED open or read\n");
                  return;
                }
                // Counts files that were hashed, whether they matched or not.
                ++verified;
                const bool match = outcome.checksum == entry.checksum;
                if (!match)
                  ++mismatched;
                // --quiet hides only OK lines; FAILED lines are always shown unless --status is
                // given.
                if (!options.status && (!match || !options.quiet))
                  WriteOut(CheckedName(entry.name) + (match ? ": OK\n" : ": FAILED\n"));
              });
  // Prints any improper lines that come after the last entry.
  warnUpTo(INT64_MAX);

  const int64_t improper = list.malformedCount + list.otherAlgorithmLines;
  // Lines of another algorithm only: nothing was checked, which must never pass.
  if (list.entries.empty()) {
    PrintMessage(QuotedName(listName) + ": no properly formatted checksum lines found");
    return false;
  }
  if (!options.status) {
    if (improper > 0)
      PrintMessage("WARNING: " + Plural(improper, "line is", "lines are") +
                   " improperly formatted");
    if (unreadable > 0)
      PrintMessage("WARNING: " + Plural(unreadable, "listed file could not be read",
                                        "listed files could not be read"));
    if (mismatched > 0)
      PrintMessage("WARNING: " + Plural(mismatched, "computed checksum did NOT match",
                                        "computed checksums did NOT match"));
  }
  // With --ignore-missing, a list whose files were all missing still fails.
  if (options.ignoreMissing && verified == 0) {
    if (!options.status)
      PrintMessage(QuotedName(listName) + ": no file was verified");
    return false;
  }
  // --strict makes improper lines a failure even when every file matched.
  return mismatched == 0 && unreadable == 0 && !(options.strict && improper > 0);
}

int CheckLists(const CliOptions& options) {
  std::vector<std::string> lists = options.paths;
  if (lists.empty())
    lists.push_back("-");
  bool allWell = true;
  // CheckList comes first, so every list is checked even after an earlier one has failed.
  for (const std::string& list : lists)
    allWell = CheckList(options, list) && allWell;
  return allWell ? 0 : 1;
}

}  // namespace

int RunCli(int argc, const char* const* argv) {
  // A static 64 KiB buffer that outlives this call; output is fully buffered, which is why the
  // print helpers flush stdout before writing to stderr.
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 parsed.error.c_str(), kProgram);
    return 1;  // as the GNU tools: scripts test for non-zero, and 2 means nothing else here
  }
  const CliOptions& options = *parsed.options;
  int status = 0;
  if (options.help) {
    WriteOut(kHelpText);
  } else if (options.version) {
    WriteOut(std::string(kProgram) + " " + SUMVANE_VERSION_TEXT + "\n");
  } else {
    status = options.check ? CheckLists(options) : HashFiles(options);
  }
  // The final flush catches write errors such as a full disk or a closed pipe; status 1 then
  // replaces the job's own status.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintMessage(std::string("write error: ") + std::strerror(errno));
    return 1;
  }
  return status;
}
