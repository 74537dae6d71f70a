/*
 * Implements the core's file system helpers on POSIX calls: classifying a path, opening a file
 * only once it is known to be regular, reading a whole file under a byte limit, listing and
 * sorting a folder, creating a chain of folders, and finding the program's folder. ReadWholeFile
 * opens through OpenRegularFile, so the size it checks comes from fstat of the open descriptor.
 * ListFolder is ListFolderWithin with default limits. ProgramFolder answers from the test override
 * whenever SetProgramFolderForTests has set one.
 */
#include "os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Empty means ProgramFolder reads /proc/self/exe; when set, it always ends with a separator.
std::string g_programFolderOverride;

// At least one character is kept, so "/" stays "/" while "a/b//" becomes "a/b".
std::string WithoutTrailingSeparators(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == kPathSeparator)
    trimmed.pop_back();
  return trimmed;
}

// Only ASCII letters are folded, e.g. 'B' (66) to 'b' (98); bytes of other encodings compare as
// they are.
unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

}  // namespace

// In one pass, as a million names are sorted while the window waits for the first of them.
bool FolderEntryLess(const FolderEntry& a, const FolderEntry& b) {
  // Folded bytes decide first, so "apple" < "Banana". An equal folded prefix puts the shorter name
  // first ("ab" < "ABC"). Names equal when folded fall back to raw bytes ("A" < "a", 65 < 97), so
  // distinct names never tie.
  const size_t common = std::min(a.name.size(), b.name.size());
  for (size_t at = 0; at < common; ++at) {
    const unsigned char x = AsciiLower(static_cast<unsigned char>(a.name[at]));
    const unsigned char y = AsciiLower(static_cast<unsigned char>(b.name[at]));
    if (x != y)
      return x < y;
  }
  if (a.name.size() != b.name.size())
    return a.name.size() < b.name.size();
  return a.name < b.name;
}

PathKind KindOfPath(const std::string& path) {
  if (path.empty())
    return PathKind::Missing;
  struct stat info {};
  if (stat(WithoutTrailingSeparators(path).c_str(), &info) != 0)
    return PathKind::Missing;
  if (S_ISREG(info.st_mode))
    return PathKind::File;
  if (S_ISDIR(info.st_mode))
    return PathKind::Folder;
  return PathKind::Other;
}

RegularFile OpenRegularFile(const std::string& path, OpenOptions options) {
  RegularFile file;
  const auto kindFailure = [](mode_t mode) {
    return S_ISDIR(mode) ? OpenFailure::Folder : OpenFailure::NotRegularFile;
  };
  // Skipping this stat is safe for the kind check, because the fstat of the open descriptor below
  // still refuses a non-regular file.
  if (!options.listedAsRegularFile) {
    struct stat looked {};
    if (stat(path.c_str(), &looked) != 0) {
      file.error = errno;
      // ENOTDIR means some component of the path is not a folder, so the file cannot exist there.
      file.failure =
          errno == ENOENT || errno == ENOTDIR ? OpenFailure::Missing : OpenFailure::Unreadable;
      return file;
    }
    if (!S_ISREG(looked.st_mode)) {
      file.failure = kindFailure(looked.st_mode);
      return file;
    }
  }
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    file.error = errno;
    file.failure = errno == ENOENT ? OpenFailure::Missing : OpenFailure::Unreadable;
    return file;
  }
  if (fstat(fd, &file.info) != 0) {
    file.error = errno;
    file.failure = OpenFailure::Unreadable;
    close(fd);
    return file;
  }
  if (!S_ISREG(file.info.st_mode)) {
    file.failure = kindFailure(file.info.st_mode);
    close(fd);
    return file;
  }
  // Reads of a regular file wait for the data as usual (mandatory locks or network file systems
  // could otherwise answer EAGAIN).
  if (!options.keepNonBlocking)
    fcntl(fd, F_SETFL, 0);
  file.fd = fd;
  return file;
}

bool PageInMemory(int fd, int64_t offset) {
  unsigned char byte;
  iovec vector{&byte, 1};
  // RWF_NOWAIT makes the one-byte read fail rather than wait for the disk. At or past the end it
  // returns 0, which counts as true.
  return preadv2(fd, &vector, 1, offset, RWF_NOWAIT) >= 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t limit) {
  const RegularFile file = OpenRegularFile(path);
  if (file.fd < 0)
    return std::nullopt;
  const int fd = file.fd;
  // A file too large is refused by its size, before any of it is read.
  const struct stat& info = file.info;
  // A negative st_size is treated as 0, so only the read loop below can refuse such a file.
  if (static_cast<uint64_t>(std::max<off_t>(info.st_size, 0)) > limit) {
    close(fd);
    return std::nullopt;
  }
  std::string content;
  content.reserve(static_cast<size_t>(std::max<off_t>(info.st_size, 0)));
  char buffer[65536];
  // One byte past the limit tells a file that grew (or claimed no size, as /proc files do).
  while (content.size() <= limit) {
    const size_t left = limit - content.size();
    // The request never goes past limit + 1 bytes. With limit 10 and 8 bytes held, left is 2 and
    // want is 3. If all 3 arrive, the size becomes 11, the loop ends and the result is refused.
    const size_t want = left >= sizeof buffer ? sizeof buffer : left + 1;
    const ssize_t n = read(fd, buffer, want);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0)
      break;
    content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (content.size() > limit)
    return std::nullopt;
  return content;
}

std::optional<int64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<int64_t>(info.st_size);
}

FolderListing ListFolderWithin(const std::string& folder, const ListingLimits& limits) {
  const size_t most = limits.most;
  const std::atomic<bool>* stop = limits.stop;
  FolderListing listing;
  DIR* dir = opendir(WithoutTrailingSeparators(folder).c_str());
  if (dir == nullptr)
    return listing;
  std::vector<FolderEntry>& entries = listing.entries;
  const int dirFd = dirfd(dir);
  listing.outcome = ListingOutcome::Listed;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    // Checked before each new entry, so exactly `most` entries fit and one more sets TooMany. With
    // most 0, the first real entry ends the listing.
    if (entries.size() == most) {
      listing.outcome = ListingOutcome::TooMany;
      break;
    }
    // Looked at now and then: a listing of millions of names ends soon after it is asked to.
    if (stop != nullptr && entries.size() % 1024 == 0 && stop->load()) {
      listing.outcome = ListingOutcome::Stopped;
      break;
    }
    bool isFolder = entry->d_type == DT_DIR;
    bool isRegularFile = entry->d_type == DT_REG;
    // fstatat with flags 0 follows the link. A broken link or a failed look leaves both flags
    // false.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info {};
      const bool known = fstatat(dirFd, entry->d_name, &info, 0) == 0;
      isFolder = known && S_ISDIR(info.st_mode);
      isRegularFile = known && S_ISREG(info.st_mode);
    }
    entries.push_back({std::string(name), isFolder, isRegularFile});
  }
  closedir(dir);
  // A listing that ended early gives no partial entries, and its memory is released.
  if (listing.outcome != ListingOutcome::Listed) {
    entries.clear();
    entries.shrink_to_fit();
    return listing;
  }
  if (limits.sorted)
    std::sort(entries.begin(), entries.end(), FolderEntryLess);
  return listing;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
  FolderListing listing = ListFolderWithin(folder, {});
  if (listing.outcome != ListingOutcome::Listed)
    return std::nullopt;
  return std::move(listing.entries);
}

void CreateFolders(const std::string& folder) {
  // Each prefix ending before a separator is created, then the whole path. For "/a/b" that is
  // "/a", then "/a/b". Starting at 1 skips the empty prefix of an absolute path. mkdir's failure
  // is ignored, and the umask trims mode 0777.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == kPathSeparator) {
      const std::string prefix = folder.substr(0, at);
      if (KindOfPath(prefix) == PathKind::Missing)
        mkdir(prefix.c_str(), 0777);
    }
  }
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

std::string ProgramFolder() {
  if (!g_programFolderOverride.empty())
    return g_programFolderOverride;
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0)
    return {};
  std::string path(buffer, static_cast<size_t>(length));
  // The path is kept through the last separator: "/opt/x/bin/tool" gives "/opt/x/bin/". Without a
  // separator, rfind's npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.rfind(kPathSeparator) + 1);
}

void SetProgramFolderForTests(const std::string& folder) {
  g_programFolderOverride = folder;
  // The separator is appended so the override has the same form as a computed ProgramFolder.
  if (!g_programFolderOverride.empty() && g_programFolderOverride.back() != kPathSeparator) {
    g_programFolderOverride.push_back(kPathSeparator);
  }
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace platform
