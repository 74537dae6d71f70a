/*
 * Wraps POSIX file-system calls for the rest of the program: classifying a path, a regular file's
 * size, a sorted folder listing, creating a chain of folders, finding the program's own folder and
 * making a per-process temporary folder, plus reading environment variables. Paths are native byte
 * strings split by kPathSeparator, and trailing separators are trimmed before stat and opendir see
 * them. ProgramFolder and PrivateTempFolder both return folders ending in one separator.
 * SetProgramFolderForTests pins what ProgramFolder reports, so it only takes effect for calls made
 * after it.
 */
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// Empty means no override; otherwise it always ends in kPathSeparator, because
// SetProgramFolderForTests appends one.
std::string g_programFolderOverride;

// Keeps at least one character, so "/" stays "/" rather than becoming empty, while "/a/b//"
// becomes "/a/b".
std::string WithoutTrailingSeparators(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == kPathSeparator)
    trimmed.pop_back();
  return trimmed;
}

unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Orders names case-insensitively over ASCII letters only, and names equal in that order fall back
// to byte order, so std::sort gets a strict total order. Example: "apple" sorts before "Banana"
// because 'a' < 'b', and "File" sorts before "file" because 'F' (70) is below 'f' (102).
bool NameLess(const FolderEntry& a, const FolderEntry& b) {
  const auto lowerLess = [](char x, char y) {
    return AsciiLower(static_cast<unsigned char>(x)) < AsciiLower(static_cast<unsigned char>(y));
  };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   lowerLess)) {
    return true;
  }
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   lowerLess)) {
    return false;
  }
  return a.name < b.name;
}

}  // namespace

// stat follows symbolic links, so a link reports the kind of its target and a dangling link counts
// as Missing.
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

// Folders, other non-regular paths and paths stat cannot reach all give no size.
std::optional<int64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<int64_t>(info.st_size);
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
  DIR* dir = opendir(WithoutTrailingSeparators(folder).c_str());
  if (dir == nullptr)
    return std::nullopt;
  std::vector<FolderEntry> entries;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    bool isFolder = entry->d_type == DT_DIR;
    bool isRegularFile = entry->d_type == DT_REG;
    // Some file systems report DT_UNKNOWN, and a link's own type says nothing of its target.
    // fstatat with flags 0 follows the link relative to the open folder, so a link to a folder
    // lists as a folder, and a dangling link ends with both flags false.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info {};
      const bool known = fstatat(dirFd, entry->d_name, &info, 0) == 0;
      isFolder = known && S_ISDIR(info.st_mode);
      isRegularFile = known && S_ISREG(info.st_mode);
    }
    entries.push_back({name, isFolder, isRegularFile});
  }
  closedir(dir);
  // Sorting happens after closedir, so the folder handle is not held during the sort.
  std::sort(entries.begin(), entries.end(), NameLess);
  return entries;
}

void CreateFolders(const std::string& folder) {
  // Starting at 1 keeps an absolute path from trying the empty prefix; each separator and the
  // string's end mark a prefix to create. For "/a/b" the prefixes are "/a" (at index 2) and then
  // "/a/b", and prefixes that already exist are skipped.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == kPathSeparator) {
      const std::string prefix = folder.substr(0, at);
      if (KindOfPath(prefix) == PathKind::Missing)
        mkdir(prefix.c_str(), 0777);
    }
  }
}

std::string ProgramFolder() {
  if (!g_programFolderOverride.empty())
    return g_programFolderOverride;
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0)
    return {};
  std::string path(buffer, static_cast<size_t>(length));
  // Keeps the trailing separator: "/opt/app/bin/tool" gives "/opt/app/bin/". With no separator,
  // rfind gives npos, npos + 1 wraps to 0, and the result is empty.
  return path.substr(0, path.rfind(kPathSeparator) + 1);
}

void SetProgramFolderForTests(const std::string& folder) {
  g_programFolderOverride = folder;
  if (!g_programFolderOverride.empty() && g_programFolderOverride.back() != kPathSeparator) {
    g_programFolderOverride.push_back(kPathSeparator);
  }
}

std::string PrivateTempFolder() {
  static std::once_flag once;
  static std::string folder;
  // std::call_once makes every caller, on any thread, get the same folder; if mkdtemp fails, the
  // result stays empty for the rest of the process. mkdtemp rewrites the six X's in place, which
  // the writable std::string::data allows.
  std::call_once(once, [] {
    std::string base = EnvironmentValue("XDG_RUNTIME_DIR");
    if (base.empty() || KindOfPath(base) != PathKind::Folder)
      base = "/tmp";
    std::string pattern = base + "/sumvane-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
      folder = pattern + kPathSeparator;
  });
  return folder;
}

// An unset variable and a variable set to the empty string both give an empty string.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace platform
