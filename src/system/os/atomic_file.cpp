#include "os/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "os/files.h"

namespace platform {

namespace {

// How many names are tried before giving up; another process would have to guess 64-bit
// tokens to make every one of them collide.
constexpr int kTemporaryNameTries = 100;
constexpr size_t kTokenDigits = 16;
// A temporary file is ".<target name><marker><16 hex digits><suffix>", so one left behind by a
// writer that was killed can be told from anything else and removed later.
constexpr std::string_view kTemporaryMarker = ".sumvane-";
constexpr std::string_view kTemporarySuffix = ".tmp";
// A temporary file of ours older than this is left over from a writer that was killed: no write
// takes that long between creating the file and renaming it.
constexpr time_t kStaleTemporarySeconds = 60;
// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinkHops = 40;

uint64_t (*g_tokenSourceForTests)() = nullptr;

uint64_t RandomToken() {
  uint64_t token = 0;
  if (getrandom(&token, sizeof token, GRND_NONBLOCK) == sizeof token)
    return token;
  // No entropy yet (early boot): still unique within this process, and O_EXCL keeps any
  // collision with a name planted by someone else harmless.
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<uint64_t>(now.tv_nsec) << 20) ^ (static_cast<uint64_t>(getpid()) << 40) ^
         counter.fetch_add(0x9E3779B97F4A7C15ull);
}

uint64_t NextToken() {
  return g_tokenSourceForTests ? g_tokenSourceForTests() : RandomToken();
}

bool WriteAll(int fd, std::string_view content) {
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link is followed only when it belongs to this user or to root. Anyone else's link,
// in whatever folder, may be a trap that leads the write onto a file of this user's that the
// user never chose: the kernel refuses such links in shared sticky folders, and a save refuses
// them everywhere.
bool MayFollowLink(const struct stat& linkInfo) {
  return linkInfo.st_uid == geteuid() || linkInfo.st_uid == 0;
}

// Where following the links from a path leads.
struct LinkWalk {
  std::optional<std::string> file;  // none: the path cannot be written through
  std::string refusedLink;          // the link of another user that stopped the walk
};

// The file a write to `path` replaces: `path` itself, or the file a symbolic link finally
// points to, so that a user's linked preferences file keeps its link. None: a link that leads
// nowhere, too many links, or a link the rule above forbids following.
LinkWalk ReplacedFile(const std::string& path) {
  if (path.empty())
    return {};
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0)
      return {hop == 0 ? std::optional(current) : std::nullopt, {}};
    if (!S_ISLNK(info.st_mode))
      return {current, {}};
    if (!MayFollowLink(info))
      return {std::nullopt, current};
    char target[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0)
      return {};
    const std::string next(target, static_cast<size_t>(length));
    current = next.front() == kPathSeparator || current.find(kPathSeparator) == std::string::npos
                  ? next
                  : FolderOf(current) + kPathSeparator + next;
  }
  return {};
}

bool UserMayWrite(const std::string& path, int extraMode = 0) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK | extraMode, AT_EACCESS) == 0;
}

// The file a write to `path` would replace, when it may be replaced: it does not exist yet, or
// it is a regular file the user may write. A folder, a device or a pipe is never replaced; a
// file the user may not write stays as it is, because renaming over it would silently defeat
// the protection.
struct ReplaceTarget {
  std::string path;
  bool exists = false;
  struct stat existing {};  // its status when it exists
};

std::optional<ReplaceTarget> CheckedReplaceTarget(const std::string& path,
                                                  std::string* refusedLink = nullptr) {
  LinkWalk walk = ReplacedFile(path);
  if (refusedLink != nullptr)
    *refusedLink = std::move(walk.refusedLink);
  if (!walk.file)
    return std::nullopt;
  ReplaceTarget target{*walk.file};
  target.exists = lstat(target.path.c_str(), &target.existing) == 0;
  if (!target.exists)
    return errno == ENOENT ? std::optional(target) : std::nullopt;
  if (!S_ISREG(target.existing.st_mode) || !UserMayWrite(target.path))
    return std::nullopt;
  return target;
}

// The start of every temporary name of `target`: "." + name + marker, the name cut so that
// the whole temporary name fits into one file name.
std::string TemporaryNamePrefix(const std::string& target) {
  const size_t room =
      NAME_MAX - 1 - kTemporaryMarker.size() - kTokenDigits - kTemporarySuffix.size();
  // Appended piece by piece: "." + string makes GCC 12 at -O3 warn of an overlap that cannot be.
  std::string prefix = ".";
  prefix.append(NameOf(target), 0, room);
  prefix.append(kTemporaryMarker);
  return prefix;
}

bool IsTemporaryNameOf(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTokenDigits + kTemporarySuffix.size() ||
      name.substr(0, prefix.size()) != prefix ||
      name.substr(prefix.size() + kTokenDigits) != kTemporarySuffix) {
    return false;
  }
  const std::string_view digits = name.substr(prefix.size(), kTokenDigits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes the temporary files of `target` that a killed writer of this user left behind. Only
// regular files of this user, named as ours for this very target and older than a running
// write could be, are touched; another instance's write in progress is younger and stays.
void RemoveStaleTemporaries(const std::string& target) {
  DIR* folder = opendir(FolderOf(target).c_str());
  if (folder == nullptr)
    return;
  const std::string prefix = TemporaryNamePrefix(target);
  const time_t staleBefore = time(nullptr) - kStaleTemporarySeconds;
  while (const dirent* entry = readdir(folder)) {
    if (!IsTemporaryNameOf(entry->d_name, prefix))
      continue;
    struct stat info {};
    if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_mtime < staleBefore) {
      unlinkat(dirfd(folder), entry->d_name, 0);
    }
  }
  closedir(folder);
}

// Writes all of `content` at the start of the file; how many bytes reached it, in `written`.
bool WriteAllAtStart(int fd, std::string_view content, size_t& written) {
  written = 0;
  while (written < content.size()) {
    const ssize_t n =
        pwrite(fd, content.data() + written, content.size() - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// Sets aside room for `size` bytes of the file without changing its length or content, so that
// the writes that follow cannot run out of space. False where the room is not there or the file
// system cannot promise it.
bool ReserveRoom(int fd, size_t size) {
  if (size == 0)
    return true;
  int result = 0;
  do {
    result = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Rewrites the existing file itself: the way left when its folder refuses a temporary file
// (a writable file in a folder the user may not write). The old content is kept until the room
// for the new one is reserved; where the file system cannot reserve it, nothing is written. Past
// the first byte a failure leaves the file damaged, which the result says.
FileWriteOutcome WriteInPlace(const ReplaceTarget& target, std::string_view content,
                              const std::function<void()>& beforeFirstByte) {
  const int fd =
      open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return FileWriteOutcome::Unchanged;
  struct stat opened {};
  const bool same = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                    opened.st_dev == target.existing.st_dev &&
                    opened.st_ino == target.existing.st_ino;
  if (!same || !ReserveRoom(fd, content.size())) {
    close(fd);
    return FileWriteOutcome::Unchanged;
  }
  if (beforeFirstByte)
    beforeFirstByte();
  size_t written = 0;
  bool ok = WriteAllAtStart(fd, content, written);
  bool changed = written > 0;
  // Only the new length ends the old content; a longer old file's tail goes last.
  if (ok) {
    ok = ftruncate(fd, static_cast<off_t>(content.size())) == 0;
    changed = changed || ok;
  }
  // Once anything changed, a failed flush means the disk may hold a mix of both.
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok)
    return FileWriteOutcome::Written;
  return changed ? FileWriteOutcome::Damaged : FileWriteOutcome::Unchanged;
}

bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM;
}

}  // namespace

std::string TemporarySiblingPath(const std::string& target, uint64_t token) {
  char digits[kTokenDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(token));
  const size_t slash = target.rfind(kPathSeparator);
  const std::string folderPrefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return folderPrefix + TemporaryNamePrefix(target) + digits + std::string(kTemporarySuffix);
}

void SetTemporaryTokenSourceForTests(uint64_t (*source)()) {
  g_tokenSourceForTests = source;
}

bool CanReplaceFileAtomically(const std::string& path) {
  const std::optional<ReplaceTarget> target = CheckedReplaceTarget(path);
  if (!target)
    return false;
  const std::string folder = FolderOf(target->path);
  if (KindOfPath(folder) != PathKind::Folder)
    return false;
  // A file the user may write is rewritten in place when its folder takes no new files.
  return UserMayWrite(folder, X_OK) || target->exists;
}

FileWriteResult WriteFileSafely(const std::string& path, std::string_view content,
                                const std::function<void()>& beforeRewriteInPlace) {
  FileWriteResult result;
  const std::optional<ReplaceTarget> target = CheckedReplaceTarget(path, &result.refusedLink);
  if (!target)
    return result;
  const bool exists = target->exists;
  const struct stat& existing = target->existing;
  RemoveStaleTemporaries(target->path);

  // O_EXCL with O_CREAT never follows a link planted under the temporary name, and never opens
  // a file someone else made. A replaced file's content stays private (0600) until its own
  // permissions are copied; a new file is born with the usual 0666 less the umask.
  const mode_t createMode = exists ? 0600 : 0666;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
    temporary = TemporarySiblingPath(target->path, NextToken());
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
              createMode);
    if (fd < 0 && errno != EEXIST) {
      if (exists && FolderRefusesNewFiles(errno)) {
        result.inPlace = true;
        result.outcome = WriteInPlace(*target, content, beforeRewriteInPlace);
      }
      return result;
    }
  }
  if (fd < 0)
    return result;

  bool ok = WriteAll(fd, content);
  if (ok && exists) {
    // Only root may hand a file to another owner; for anyone else the owner is already right.
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      // Keep going: the content matters more than the owner.
    }
    ok = fchmod(fd, existing.st_mode & 07777) == 0;
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  int renameError = 0;
  if (ok && rename(temporary.c_str(), target->path.c_str()) != 0) {
    renameError = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    // A sticky folder lets the user create files but not rename over another user's file;
    // a file the user may write still takes the content in place.
    if (exists && FolderRefusesNewFiles(renameError)) {
      result.inPlace = true;
      result.outcome = WriteInPlace(*target, content, beforeRewriteInPlace);
    }
    return result;
  }
  // Make the rename itself durable.
  const int folderFd = open(FolderOf(target->path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
  result.outcome = FileWriteOutcome::Written;
  return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
  return WriteFileSafely(path, content).outcome == FileWriteOutcome::Written;
}

}  // namespace platform
