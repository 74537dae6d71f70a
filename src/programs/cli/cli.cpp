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
#include "os/files.h"
#include "signature/list_signature.h"

namespace {

constexpr const char* kProgram = "sumvane-cli";
constexpr const char* kStandardInputName = "standard input";
constexpr const char* kNotComputable = "this checksum cannot be computed here";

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
    "      --relative-to-list\n"
    "                        names in a list are relative to the list's folder\n"
    "      --signature[=FILE]\n"
    "                        first check the list's signature: FILE, else every one\n"
    "                        the list holds (OpenPGP or signify inline) and beside it\n"
    "                        (LIST.gpg, .sign, .asc, .sig, .minisig); the worst verdict\n"
    "                        (BAD, then unreadable, then not checked, then good) goes\n"
    "                        to standard error with a line per signature file, and\n"
    "                        anything but a good signature by a key you hold fails.\n"
    "                        Of a list signed inline only the lines the signature was\n"
    "                        verified over are read\n"
    "      --keyring=FILE    check signatures with the keys in FILE (exported OpenPGP\n"
    "                        keys, a keybox such as pubring.kbx, or a minisign or\n"
    "                        signify public key) instead of your GnuPG keyring or a\n"
    "                        .pub beside the list; implies --signature. Keys are never\n"
    "                        fetched and your GnuPG home is only read\n"
    "\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "The algorithm of a list is recognised from its tags, else from its name (.md5,\n"
    ".sha256, .sfv, SHA256SUMS ...), else from the length of its checksums, trying\n"
    "every algorithm of that length; each line is checked with its own. -a chooses\n"
    "it explicitly, and only its lines are checked. Names in a list are relative to\n"
    "the current folder unless absolute; a '-' in a list is standard input. FIFOs and\n"
    "devices named on the command line or in a list are read to their end; -r reports\n"
    "them without waiting.\n"
    "\n"
    "Exit status: 0 when every file was hashed or matched, 1 when a file failed or did\n"
    "not match, a line could not be checked, a list checked no file, a list's\n"
    "signature was not good, or on a usage error.\n";

std::string ErrorText(const DigestOutcome& outcome) {
  switch (outcome.failure) {
    case DigestFailure::None:
      return {};
    case DigestFailure::Unsupported:
      return kNotComputable;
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
  return {};
}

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

int WorkerCount(const CliOptions& options) {
  if (options.jobs > 0)
    return options.jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/')
    return folder + name;
  return folder + "/" + name;
}

HashJob FailedJob(const std::string& path, DigestFailure failure, int error) {
  HashJob job;
  job.file.path = path;
  job.name = path;
  job.file.knownFailure = failure;
  job.file.knownError = error;
  return job;
}

// Every file below `folder`, depth first in the window's order (names case-insensitively, then
// by bytes), sub-folders at their place among the files. `entered` holds the folders on the way
// down, so a symbolic link back to one of them cannot loop.
void CollectFolder(const std::string& folder, bool followLinks,
                   std::set<std::pair<dev_t, ino_t>>& entered, std::vector<HashJob>& jobs) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    jobs.push_back(FailedJob(folder, DigestFailure::Unreadable, errno));
    return;
  }
  const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
  if (!entered.insert(identity).second)
    return;
  errno = 0;
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) {
    jobs.push_back(FailedJob(folder, DigestFailure::Unreadable, errno != 0 ? errno : EACCES));
  } else {
    for (const platform::FolderEntry& entry : *entries) {
      const std::string path = JoinedPath(folder, entry.name);
      if (entry.isFolder) {
        struct stat linkInfo;
        const bool isLink = lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        if (!isLink || followLinks)
          CollectFolder(path, followLinks, entered, jobs);
        continue;
      }
      HashJob job;
      job.file.path = path;
      job.name = path;
      job.file.listedAsRegularFile = entry.isRegularFile;
      jobs.push_back(std::move(job));
    }
  }
  entered.erase(identity);
}

std::vector<HashJob> CollectJobs(const CliOptions& options) {
  std::vector<HashJob> jobs;
  std::vector<std::string> paths = options.paths;
  if (paths.empty())
    paths.push_back("-");
  for (const std::string& path : paths) {
    if (path == "-") {
      HashJob job;
      job.name = "-";
      job.file.fromStandardInput = true;
      jobs.push_back(std::move(job));
      continue;
    }
    // Without -r a folder is reported by the hashing itself, which looks at every path anyway:
    // one system call less per file.
    struct stat info;
    if (options.recursive && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::set<std::pair<dev_t, ino_t>> entered;
      CollectFolder(path, options.followLinkedFolders, entered, jobs);
      continue;
    }
    HashJob job;
    job.file.path = path;
    job.name = path;
    job.file.streamIfNotRegular = true;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

int HashFiles(const CliOptions& options) {
  const std::vector<HashJob> jobs = CollectJobs(options);
  bool allWell = true;
  HashInOrder(jobs, options.algorithm, WorkerCount(options), ShowProgress(options),
              [&](size_t index, const DigestOutcome& outcome) {
                if (outcome.failure != DigestFailure::None) {
                  PrintError(jobs[index].name, ErrorText(outcome));
                  allWell = false;
                  return;
                }
                WriteOut(ChecksumLine(options.form, options.algorithm, jobs[index].name,
                                      HexOfDigest(outcome.digest),
                                      options.readMode == ReadMode::Binary, options.zeroEnded));
              });
  return allWell ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Checking lists
// ---------------------------------------------------------------------------------------------

std::string Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Lines of a list read but not yet checked: the checks run a window of lines at a time, so a list
// of any length costs the memory of that window and of its longest line.
constexpr size_t kLinesInFlight = 4096;

struct ListTally {
  int64_t entries = 0;
  int64_t improper = 0;
  int64_t unreadable = 0;
  int64_t mismatched = 0;
  int64_t verified = 0;
  int64_t notChecked = 0;  // lines whose algorithm cannot be computed here
};

struct PendingLines {
  std::vector<ListEntry> entries;
  std::vector<int64_t> improperLines;  // in order, for --warn
};

// Checks the entries read so far and prints their lines, each after the warnings for the lines
// before it.
void CheckPendingLines(const CliOptions& options, const std::string& listName, Algorithm algorithm,
                       PendingLines& pending, ListTally& tally) {
  const AlgorithmInfo* info = FindAlgorithm(algorithm);
  const std::string improperText = std::string(": improperly formatted ") +
                                   (info != nullptr ? std::string(info->tag) + " " : "") +
                                   "checksum line";
  size_t nextImproper = 0;
  const auto warnUpTo = [&](int64_t line) {
    for (;
         nextImproper < pending.improperLines.size() && pending.improperLines[nextImproper] < line;
         ++nextImproper)
      PrintMessage(QuotedName(listName) + ": " +
                   std::to_string(pending.improperLines[nextImproper]) + improperText);
  };
  // Each line is checked with its own algorithm (a list may mix them); a value whose length
  // several algorithms share, with every one of them, from one reading of the file.
  std::vector<HashJob> jobs;
  std::vector<Digest> expected;
  jobs.reserve(pending.entries.size());
  expected.reserve(pending.entries.size());
  for (const ListEntry& entry : pending.entries) {
    HashJob job;
    job.file.path = entry.path;
    job.name = entry.name;
    job.file.fromStandardInput = entry.name == "-";
    job.file.streamIfNotRegular = true;
    expected.push_back(DigestFromHex(entry.algorithm, entry.checksum).value_or(Digest{}));
    job.file.algorithms = CandidateAlgorithms(expected.back(), entry.algorithmFromLength);
    jobs.push_back(std::move(job));
  }
  HashInOrder(jobs, algorithm, WorkerCount(options), ShowProgress(options),
              [&](size_t index, const DigestOutcome& outcome) {
                const ListEntry& entry = pending.entries[index];
                warnUpTo(entry.line);
                // A line that cannot be checked here is said so, and fails the check.
                const auto notChecked = [&] {
                  ++tally.notChecked;
                  if (!options.status)
                    WriteOut(CheckedName(entry.name) + ": NOT CHECKED (" + kNotComputable + ")\n");
                };
                if (outcome.failure == DigestFailure::Unsupported) {
                  notChecked();
                  return;
                }
                if (outcome.failure != DigestFailure::None) {
                  // A name below a file ("Not a directory") is no missing file to the GNU
                  // tools either.
                  if (options.ignoreMissing && outcome.failure == DigestFailure::Missing &&
                      outcome.error != ENOTDIR)
                    return;
                  PrintError(entry.name, ErrorText(outcome));
                  ++tally.unreadable;
                  if (!options.status)
                    WriteOut(CheckedName(entry.name) + ": FAILED open or read\n");
                  return;
                }
                std::vector<Digest> computed{outcome.digest};
                computed.insert(computed.end(), outcome.moreDigests.begin(),
                                outcome.moreDigests.end());
                // Not found among the digests computed while a candidate could not be computed:
                // nothing can be said of the line.
                const Verdict verdict =
                    CompareWithDigests(expected[index], entry.algorithmFromLength, computed);
                if (verdict == Verdict::NotChecked) {
                  notChecked();
                  return;
                }
                ++tally.verified;
                const bool match = verdict == Verdict::Match;
                if (!match)
                  ++tally.mismatched;
                if (!options.status && (!match || !options.quiet))
                  WriteOut(CheckedName(entry.name) + (match ? ": OK\n" : ": FAILED\n"));
              });
  warnUpTo(INT64_MAX);
  pending.entries.clear();
  pending.improperLines.clear();
}

// Takes one line of the list; checks the window of pending lines once it is full.
void TakeListLine(const CliOptions& options, const std::string& listName, ListLineReader& reader,
                  ListLineKind kind, ListEntry& entry, PendingLines& pending, ListTally& tally) {
  switch (kind) {
    case ListLineKind::Skipped:
      return;
    case ListLineKind::Entry:
      ++tally.entries;
      pending.entries.push_back(std::move(entry));
      break;
    case ListLineKind::Malformed:
    case ListLineKind::OtherAlgorithm:
      ++tally.improper;
      if (options.warn)
        pending.improperLines.push_back(reader.lineNumber);
      break;
  }
  if (pending.entries.size() + pending.improperLines.size() >= kLinesInFlight)
    CheckPendingLines(options, listName, reader.algorithm, pending, tally);
}

// Reads the list from `fd` a block at a time, checking as it goes: only an unfinished line is
// carried over, and never more of it than a valid line can hold. False on a read error.
bool ReadAndCheckList(const CliOptions& options, const std::string& listName, int fd,
                      ListLineReader& reader, ListTally& tally, std::string& error) {
  PendingLines pending;
  ListEntry entry;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = std::strerror(errno);
      CheckPendingLines(options, listName, reader.algorithm, pending, tally);
      return false;
    }
    if (got == 0)
      break;
    std::string_view bytes(chunk, static_cast<size_t>(got));
    while (const std::optional<ListLineKind> kind = NextListLine(reader, bytes, entry))
      TakeListLine(options, listName, reader, *kind, entry, pending, tally);
  }
  if (const std::optional<ListLineKind> kind = LastListLine(reader, entry))
    TakeListLine(options, listName, reader, *kind, entry, pending, tally);
  CheckPendingLines(options, listName, reader.algorithm, pending, tally);
  return true;
}

// Checks the lines of a list held in memory: the text whose signature was checked.
void CheckListText(const CliOptions& options, const std::string& listName, std::string_view text,
                   ListLineReader& reader, ListTally& tally) {
  PendingLines pending;
  ListEntry entry;
  while (const std::optional<ListLineKind> kind = NextListLine(reader, text, entry))
    TakeListLine(options, listName, reader, *kind, entry, pending, tally);
  if (const std::optional<ListLineKind> kind = LastListLine(reader, entry))
    TakeListLine(options, listName, reader, *kind, entry, pending, tally);
  CheckPendingLines(options, listName, reader.algorithm, pending, tally);
}

// Checks the list's signature before any file it names is read, and says what was found on
// standard error. The list's text to check is that whose signature was checked (for a list
// signed inline, its signed part alone): read again, it could have changed in between. Nothing
// when the list itself cannot be read.
std::optional<SignedList> CheckSignature(const CliOptions& options, const std::string& listPath,
                                         const std::string& listName, bool& good) {
  good = false;
  if (listPath == "-") {
    PrintError(listName, "a list read from standard input has no signature to check");
    return std::nullopt;
  }
  bool read = false;
  SignedList checkedList = ReadSignedList(listPath, {options.signaturePath, options.keyringPath},
                                          kMaxChecksumListBytes, read);
  if (!read) {
    // A missing or unreadable list is reported as it is opened; one that is there but is no
    // regular file (a pipe) or is too large to hold gets no signature check, and says so.
    if (platform::KindOfPath(listPath) != platform::PathKind::Missing &&
        access(listPath.c_str(), R_OK) == 0)
      PrintError(listName, "signature not checked: the list is not a regular file, or too large");
    return std::nullopt;
  }
  const std::string prefix = QuotedName(listName) + ": ";
  const std::string message = SignatureMessage(checkedList.check);
  for (size_t start = 0; start <= message.size();) {
    const size_t end = std::min(message.find('\n', start), message.size());
    PrintMessage(prefix + message.substr(start, end - start));
    start = end + 1;
  }
  // Several signatures: the worst said above, then each file's own verdict.
  if (checkedList.each.size() > 1) {
    for (const SignatureCheck& check : checkedList.each) {
      const std::string each = SignatureMessage(check);
      PrintMessage(prefix + check.signaturePath.substr(check.signaturePath.rfind('/') + 1) + ": " +
                   each.substr(0, each.find('\n')));
    }
  }
  for (const SignatureCheck& check : checkedList.each) {
    if (check.reason == SignatureReason::KeyRevoked) {
      PrintMessage(prefix +
                   "WARNING: the signing key has been revoked: the signature could be "
                   "forged by whoever holds the key now");
      break;
    }
  }
  if (checkedList.linesOutsideSigned > 0)
    PrintMessage(prefix + Plural(checkedList.linesOutsideSigned, "line", "lines") +
                 " outside the signed part ignored");
  good = checkedList.check.verdict == SignatureVerdict::Good;
  return checkedList;
}

bool CheckList(const CliOptions& options, const std::string& listPath) {
  const std::string listName = listPath == "-" ? kStandardInputName : listPath;
  bool signatureGood = true;
  std::optional<SignedList> checkedList;
  if (options.signature) {
    checkedList = CheckSignature(options, listPath, listName, signatureGood);
    if (!checkedList && listPath == "-")
      return false;
  }
  // A list may come through a pipe (`-c <(...)`, `-c /dev/stdin`) as well as from a file.
  const int fd = checkedList       ? -1
                 : listPath == "-" ? STDIN_FILENO
                                   : open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (!checkedList && fd < 0) {
    PrintError(listName, std::strerror(errno));
    return false;
  }
  struct stat info;
  const bool known = checkedList ? stat(listPath.c_str(), &info) == 0 : fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    if (fd >= 0)
      close(fd);
    PrintError(listName, std::strerror(EISDIR));
    return false;
  }
  // Names are relative to the current folder, as the GNU tools take them; a list read from a
  // pipe has no folder of its own.
  const bool regularFile = known && S_ISREG(info.st_mode) && listPath != "-";
  const size_t slash = listPath.rfind('/');
  const std::string folder = !options.relativeToList || !regularFile || slash == std::string::npos
                                 ? ""
                                 : listPath.substr(0, slash + 1);
  // Without -a, every line is checked with its own algorithm, as mixed lists need; with it, only
  // the lines of that algorithm are, as the single-algorithm tools do.
  ListLineReader reader = StartListReading(
      listPath == "-" ? "" : listPath, folder,
      options.algorithmGiven ? options.algorithm : Algorithm::None, options.strict, true);
  ListTally tally;
  std::string error;
  bool read = true;
  if (checkedList) {
    CheckListText(options, listName, checkedList->text, reader, tally);
  } else {
    read = ReadAndCheckList(options, listName, fd, reader, tally, error);
    if (fd != STDIN_FILENO)
      close(fd);
  }
  if (!read) {
    PrintError(listName, error);
    return false;
  }

  // Lines of another algorithm only: nothing was checked, which must never pass.
  if (tally.entries == 0) {
    PrintMessage(QuotedName(listName) + ": no properly formatted checksum lines found");
    return false;
  }
  if (!options.status) {
    if (tally.improper > 0)
      PrintMessage("WARNING: " + Plural(tally.improper, "line is", "lines are") +
                   " improperly formatted");
    if (tally.unreadable > 0)
      PrintMessage("WARNING: " + Plural(tally.unreadable, "listed file could not be read",
                                        "listed files could not be read"));
    if (tally.mismatched > 0)
      PrintMessage("WARNING: " + Plural(tally.mismatched, "computed checksum did NOT match",
                                        "computed checksums did NOT match"));
    if (tally.notChecked > 0)
      PrintMessage("WARNING: " +
                   Plural(tally.notChecked, "line was NOT checked", "lines were NOT checked"));
  }
  if (options.ignoreMissing && tally.verified == 0 && tally.notChecked == 0) {
    if (!options.status)
      PrintMessage(QuotedName(listName) + ": no file was verified");
    return false;
  }
  return signatureGood && tally.mismatched == 0 && tally.unreadable == 0 && tally.notChecked == 0 &&
         !(options.strict && tally.improper > 0);
}

int CheckLists(const CliOptions& options) {
  std::vector<std::string> lists = options.paths;
  if (lists.empty())
    lists.push_back("-");
  bool allWell = true;
  for (const std::string& list : lists)
    allWell = CheckList(options, list) && allWell;
  return allWell ? 0 : 1;
}

}  // namespace

int RunCli(int argc, const char* const* argv) {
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
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintMessage(std::string("write error: ") + std::strerror(errno));
    return 1;
  }
  return status;
}
