// A folder for one test's files, removed with everything in it when the test ends, and the
// small file helpers the tests share.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readable by other users, so that a test can run a step without privileges inside it; a
// permission a test takes away is given back before the folder is removed.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path with a trailing "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  std::string PathOf(std::string_view relative) const { return path_ + std::string(relative); }
  // Writes a file below the folder (creating sub-folders) and returns its full path.
  std::string WriteFile(std::string_view relative, std::string_view bytes) const;
  // Creates a folder below this one (and its parents) and returns its path, without "/".
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::string path_;
};

// The whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadBytes(const std::string& path);
// Names in the folder, sorted, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder);
unsigned PermissionsOf(const std::string& path);

// Runs `step` in a child process as a user without privileges (nobody when the tests run as
// root, since root passes every permission check). Empty when the child could not be run.
std::optional<bool> RunWithoutPrivileges(const std::function<bool()>& step);
// Runs `step` in a child process as user and group `user` when the tests run as root (as the
// test's own user otherwise). Empty when the child could not be run.
std::optional<bool> RunAsUser(uid_t user, const std::function<bool()>& step);
// A file system of 1 MiB in memory on a folder of its own, for a disk that fills up. Mounting
// needs root, as CI has it; Mounted() says whether it worked. Unmounted when it goes.
class SmallDisk {
 public:
  SmallDisk();
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  // The mounted folder, without a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  TempFolder scratch_;
  std::string path_ = scratch_ / "disk";
  bool mounted_ = false;
};

// Deterministic pseudo-random bytes, different for each seed.
std::string PseudoRandomBytes(size_t count, uint64_t seed);
