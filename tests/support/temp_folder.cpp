/*
 * Makes and removes per-test folders, reads and writes whole files, produces seeded bytes, runs
 * steps in a child process as another user, and mounts a small tmpfs. SmallDisk owns a TempFolder
 * and mounts inside it. Its destructor detaches the mount before the members are destroyed, so the
 * scratch folder is removed only afterwards.
 */
#include "tests/support/temp_folder.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempFolder::TempFolder() {
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X's in place, hence
  // pattern.data().
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/sumvane-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
    // path_ stays empty, so the destructor removes nothing.
    return;
  }
  // mkdtemp creates the folder as 0700; 0755 lets other users enter it.
  chmod(pattern.c_str(), 0755);
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  if (path_.empty())
    return;
  // Give back write permission a test may have taken away, then remove everything.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Removing entries needs write permission on their folder, so folders get it back first. Links
    // to folders are skipped so that chmod never reaches a folder outside.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::WriteFile(std::string_view relative, std::string_view bytes) const {
  const std::filesystem::path file = PathOf(relative);
  std::error_code error;
  // An error here shows up as the failed fopen below.
  std::filesystem::create_directories(file.parent_path(), error);
  FILE* out = std::fopen(file.c_str(), "wb");
  EXPECT_NE(out, nullptr) << file;
  if (out != nullptr) {
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    EXPECT_EQ(std::fclose(out), 0);
  }
  return file.string();
}

std::string TempFolder::MakeFolder(std::string_view relative) const {
  const std::string folder = PathOf(relative);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  EXPECT_FALSE(error) << folder;
  return folder;
}

std::string ReadFileBytes(const std::string& path) {
  // A missing file and an empty file both give "".
  return ReadBytes(path).value_or("");
}

std::string PseudoRandomBytes(size_t count, uint64_t seed) {
  std::string bytes(count, '\0');
  // Seed 0 starts the state at 1, not at 0, where xorshift would stay at zero forever.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& byte : bytes) {
    // xorshift64*: fast, and every byte depends on the seed.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // Each byte is the top 8 bits of the multiplied state.
    byte = static_cast<char>((state * 0x2545F4914F6CDD1Dull) >> 56);
  }
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, unlike an empty file.
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A folder that cannot be opened gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

unsigned PermissionsOf(const std::string& path) {
  struct stat info {};
  // stat follows links. On failure the result is 0, the same as a file with no permission bits;
  // otherwise, for example, 0100640 gives 0640.
  if (stat(path.c_str(), &info) != 0)
    return 0;
  return info.st_mode & 07777;
}

std::optional<bool> RunAsUser(uid_t user, const std::function<bool()>& step) {
  const pid_t child = fork();
  if (child < 0)
    return std::nullopt;
  // Exit status 2 marks a failed switch of user, and the parent maps it to nullopt; 0 and 1 carry
  // the step's result. Groups and gid change before uid, since a process without root may no
  // longer change them. _exit skips the exit handlers of this forked copy of the test process.
  if (child == 0) {
    // The group is the user's number too: the test users need no account.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                           setresuid(user, user, user) != 0)) {
      _exit(2);
    }
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  // A child killed by a signal, or a failed wait, gives nullopt.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return std::nullopt;
  if (WEXITSTATUS(status) == 2)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

std::optional<bool> RunWithoutPrivileges(const std::function<bool()>& step) {
  constexpr uid_t kNobody = 65534;
  return RunAsUser(kNobody, step);
}

SmallDisk::SmallDisk() {
  // mounted_ is true only when both mkdir and mount succeed. The destructor's MNT_DETACH unmounts
  // even while the folder is busy.
  mounted_ = mkdir(path_.c_str(), 0755) == 0 &&
             mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_)
    umount2(path_.c_str(), MNT_DETACH);
}
