// File system access for the core: paths are native byte strings (std::string), as the kernel
// sees them. Nothing here touches the GUI toolkit.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr char kPathSeparator = '/';

enum class PathKind { Missing, File, Folder, Other };

// Follows symbolic links. A trailing separator does not change the answer.
PathKind KindOfPath(const std::string& path);
std::optional<int64_t> FileSize(const std::string& path);

struct FolderEntry {
  std::string name;  // native bytes
  bool isFolder = false;
  bool isRegularFile = false;  // as listed (links followed): lets a reader skip its own look
};
// Every entry but "." and "..", hidden ones included, sorted by name case-insensitively, then
// by bytes. Empty optional: the folder cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);
// The order of ListFolder's entries.
bool FolderEntryLess(const FolderEntry& a, const FolderEntry& b);

enum class ListingOutcome { Listed, Unreadable, TooMany, Stopped };
struct FolderListing {
  ListingOutcome outcome = ListingOutcome::Unreadable;
  std::vector<FolderEntry> entries;  // empty unless Listed
};
struct ListingLimits {
  size_t most = SIZE_MAX;                   // more entries than this: TooMany
  const std::atomic<bool>* stop = nullptr;  // soon after it turns true: Stopped
  bool sorted = true;  // false: in the order read, for a caller that sorts by FolderEntryLess
};
// ListFolder within limits.
FolderListing ListFolderWithin(const std::string& folder, const ListingLimits& limits);

// Creates the folder and every missing parent; a level that cannot be created is skipped.
void CreateFolders(const std::string& folder);

// Why OpenRegularFile gave no file.
enum class OpenFailure { None, Missing, Unreadable, Folder, NotRegularFile };

// A regular file open for reading: its descriptor (-1 when refused; the caller closes it), why
// it was refused, the system's error number for that, and what fstat said of the open file.
struct RegularFile {
  int fd = -1;
  OpenFailure failure = OpenFailure::None;
  int error = 0;
  struct stat info {};
};

// What a caller that knows more may spare OpenRegularFile; each saves a system call a file.
struct OpenOptions {
  // A folder listing has just said the path is a regular file (links followed): the look before
  // opening is skipped. The open descriptor is still looked at, so a FIFO or device put in its
  // place since is refused without a byte read.
  bool listedAsRegularFile = false;
  // The caller's reads answer EAGAIN by clearing O_NONBLOCK themselves, so the descriptor is
  // handed over with it still set.
  bool keepNonBlocking = false;
};

// The one way a reader opens a file. The path is looked at before it is opened, because opening
// some devices acts on them (a watchdog arms itself, a tape rewinds), and the open descriptor is
// looked at again because the path may have been replaced in between; O_NONBLOCK, dropped once
// the file is known to be regular, keeps a FIFO swapped in at that moment from waiting for a
// writer. Symbolic links are followed: a link to a file is read as that file.
RegularFile OpenRegularFile(const std::string& path, OpenOptions options = {});

// Whether the page of the open file at `offset` is in memory, found without reading from the
// disk (a read that must not wait); true at or past the end, where there is nothing to wait for.
// False also where the kernel cannot tell.
bool PageInMemory(int fd, int64_t offset);

// The whole content, or nothing when the file cannot be read or holds more than `limit` bytes.
// A file whose size already exceeds the limit is refused before anything is read.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t limit = SIZE_MAX);

// What a write left on disk.
enum class FileWriteOutcome {
  Written,    // the new content, whole
  Unchanged,  // nothing was changed: a file that was there is as it was
  Damaged,    // a rewrite in place failed after its first byte: neither old nor new content
};
struct FileWriteResult {
  FileWriteOutcome outcome = FileWriteOutcome::Unchanged;
  bool inPlace = false;     // the folder took no new file, so the file itself was rewritten
  std::string refusedLink;  // a symbolic link of another user on the way: not followed
};

// Writes `content` to `path` so that the old file survives any failure: a temporary file in
// the same folder is written, flushed to disk and renamed over the target. Keeps the target's
// permissions (and its owner where allowed). A symbolic link at `path` stays a link and the file
// it points to is replaced, but only a link of this user or of root is followed (as the kernel's
// protected-symlinks rule has it in shared sticky folders, here in every folder); another user's
// link is refused and named in the result. A target the user may not write (a "read-only"
// file), a folder or any other non-regular file is refused. When only the folder refuses (a
// writable file in a folder the user may not write), the file is rewritten in place: room for
// the new content is reserved first, and where it cannot be, nothing is written; a failure
// after the first byte leaves the file damaged and says so. Temporary files that a killed
// writer of this user left for the same target are removed first; none is left behind.
// `beforeRewriteInPlace`, when given, runs (on the calling thread) once a rewrite in place has
// its room and just before its first byte: the moment from which a kill would leave the file
// damaged.
FileWriteResult WriteFileSafely(const std::string& path, std::string_view content,
                                const std::function<void()>& beforeRewriteInPlace = {});
// WriteFileSafely for callers that need only to know whether the new content is there.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// Whether WriteFileAtomically(path, ...) may be expected to succeed: the target is a regular
// file the user may write, or it is absent and its folder lets the user create files. Changes
// nothing on disk.
bool CanReplaceFileAtomically(const std::string& path);

// Removes the file (a link itself, never what it points to); false when it could not.
bool RemoveFile(const std::string& path);

// The folder of the running program, with its trailing separator.
std::string ProgramFolder();

// The value of an environment variable, empty when unset.
std::string EnvironmentValue(const char* name);

}  // namespace platform
