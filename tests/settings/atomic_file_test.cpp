/*
 * Tests platform::WriteFileAtomically and CanReplaceFileAtomically in a fresh TempFolder for each
 * test. The cases cover content and permissions, failures that must leave the old file and no
 * stray names, links planted at temporary names, a target that is itself a link, a file the user
 * may not write, the longest file name, and checks that must not touch the disk. Temporary names
 * come from TemporarySiblingPath(path, token). Some tests swap the token source through
 * SetTemporaryTokenSourceForTests, and TearDown passes nullptr so no later test inherits the swap.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

// Hands out the current value and then counts up, so setting it to 1 gives tokens 1, 2, 3 and so
// on.
uint64_t g_nextToken = 0;
uint64_t CountingTokens() {
  return g_nextToken++;
}
// Every attempt gets the same token, so the writer sees the same temporary name each time.
uint64_t AlwaysTokenOne() {
  return 1;
}

// lstat looks at the link itself rather than its target, so a link counts even when it dangles.
bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class AtomicFile : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetTemporaryTokenSourceForTests(nullptr); }
  TempFolder folder_;
};

TEST_F(AtomicFile, ReplacesContentKeepingPermissions) {
  const std::string path = folder_ / "settings.prefs";
  // The old content is longer than the new, so any bytes left over from an in-place write without
  // truncation would show in the read.
  WriteBytes(path, "old content that is longer than the new one");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(PermissionsOf(path), 0640u);
  // A lone name shows that no temporary file was left beside the target.
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"settings.prefs"});
}

TEST_F(AtomicFile, NewFileGetsTheUsualPermissionsLessTheUmask) {
  // The new file's mode is 0666 & ~027 = 0640. The umask is restored before the ASSERT, so a
  // failure cannot leave it changed for other tests.
  const mode_t saved = umask(027);
  const bool written = platform::WriteFileAtomically(folder_ / "new.prefs", "x");
  umask(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(PermissionsOf(folder_ / "new.prefs"), 0640u);
}

TEST_F(AtomicFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  const std::string path = folder_ / "settings.prefs";
  WriteBytes(path, "old");
  ASSERT_EQ(mkdir((folder_ / "folder").c_str(), 0755), 0);
  WriteBytes(folder_ / "folder/inside", "inside");
  const std::vector<std::string> before = NamesIn(folder_.path());

  // A directory, a path whose folder does not exist, and an empty path must each be refused.
  EXPECT_FALSE(platform::WriteFileAtomically(folder_ / "folder", "new"));
  EXPECT_FALSE(platform::WriteFileAtomically(folder_ / "missing/settings.prefs", "new"));
  EXPECT_FALSE(platform::WriteFileAtomically("", "new"));

  // A write that fails half-way: the file size limit stops it after the first kilobyte.
  rlimit saved{};
  // With SIGXFSZ ignored, a write past the 1024-byte limit fails with an error instead of ending
  // the test process, so the writer sees a short write.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = platform::WriteFileAtomically(path, std::string(65536, 'n'));
  // The limit and the handler are put back before any check, so a failing EXPECT cannot leave them
  // set for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_FALSE(written);

  EXPECT_EQ(ReadBytes(path), "old");
  // Unchanged names show that the failed writes removed the temporary files they had created.
  EXPECT_EQ(NamesIn(folder_.path()), before);
  EXPECT_EQ(NamesIn(folder_ / "folder"), std::vector<std::string>{"inside"});
}

TEST_F(AtomicFile, LinkPlantedUnderTheTemporaryNameIsNotFollowed) {
  const std::string path = folder_ / "settings.prefs";
  WriteBytes(path, "old");
  WriteBytes(folder_ / "victim", "secret");
  // Someone who guessed the first two names: one link to a file, one leading nowhere.
  const std::string planted = platform::TemporarySiblingPath(path, 1);
  const std::string dangling = platform::TemporarySiblingPath(path, 2);
  // Token 1 names a link to victim and token 2 a link to a path that does not exist. The counting
  // source starts at 1, so the write must get past both before it finds a free name.
  ASSERT_EQ(symlink((folder_ / "victim").c_str(), planted.c_str()), 0);
  ASSERT_EQ(symlink((folder_ / "created-through-link").c_str(), dangling.c_str()), 0);
  const std::vector<std::string> before = NamesIn(folder_.path());

  g_nextToken = 1;
  platform::SetTemporaryTokenSourceForTests(CountingTokens);
  ASSERT_TRUE(platform::WriteFileAtomically(path, "new"));

  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ReadBytes(folder_ / "victim"), "secret");
  EXPECT_TRUE(IsLink(planted));
  EXPECT_TRUE(IsLink(dangling));
  // Victim keeps its content and both links stay links, so neither was written through or
  // replaced.
  EXPECT_EQ(NamesIn(folder_.path()), before);  // nothing created through the dangling link
}

TEST_F(AtomicFile, GivesUpWhenEveryTemporaryNameIsTaken) {
  const std::string path = folder_ / "settings.prefs";
  WriteBytes(path, "old");
  // The token-1 name is taken by a link. With AlwaysTokenOne every attempt tries that same name,
  // so the write has to report failure.
  ASSERT_EQ(symlink("victim", platform::TemporarySiblingPath(path, 1).c_str()), 0);
  const std::vector<std::string> before = NamesIn(folder_.path());
  platform::SetTemporaryTokenSourceForTests(AlwaysTokenOne);
  EXPECT_FALSE(platform::WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(NamesIn(folder_.path()), before);
}

// The target is a relative link into dotfiles. The link must survive, and the real file must get
// the new content while keeping its 0600 mode.
TEST_F(AtomicFile, LinkedTargetStaysALinkAndItsFileIsReplaced) {
  ASSERT_EQ(mkdir((folder_ / "dotfiles").c_str(), 0755), 0);
  WriteBytes(folder_ / "dotfiles/settings.prefs", "old");
  ASSERT_EQ(chmod((folder_ / "dotfiles/settings.prefs").c_str(), 0600), 0);
  ASSERT_EQ(symlink("dotfiles/settings.prefs", (folder_ / "settings.prefs").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(folder_ / "settings.prefs", "new"));
  EXPECT_TRUE(IsLink(folder_ / "settings.prefs"));
  EXPECT_EQ(ReadBytes(folder_ / "dotfiles/settings.prefs"), "new");
  EXPECT_EQ(PermissionsOf(folder_ / "dotfiles/settings.prefs"), 0600u);
  EXPECT_EQ(NamesIn(folder_ / "dotfiles"), std::vector<std::string>{"settings.prefs"});
}

TEST_F(AtomicFile, FileTheUserMayNotWriteIsNotReplaced) {
  // The folder is opened to everyone, so a refusal can only come from the file's own 0444 mode.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
  const std::string path = folder_ / "readonly.prefs";
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(RunWithoutPrivileges([&path] {
              return !platform::CanReplaceFileAtomically(path) &&
                     !platform::WriteFileAtomically(path, "new");
            }),
            true);
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"readonly.prefs"});
}

TEST_F(AtomicFile, LongestFileNameStillGetsATemporaryName) {
  // 255 characters is the longest name common Linux file systems accept. The second write replaces
  // an existing file, so its temporary name cannot be longer than the target's.
  const std::string path = folder_ / std::string(255, 'n');
  ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
  ASSERT_TRUE(platform::WriteFileAtomically(path, "second"));
  EXPECT_EQ(ReadBytes(path), "second");
  EXPECT_EQ(NamesIn(folder_.path()).size(), 1u);
}

TEST_F(AtomicFile, ReplaceabilityIsJudgedWithoutTouchingAnything) {
  ASSERT_EQ(mkdir((folder_ / "folder").c_str(), 0755), 0);
  WriteBytes(folder_ / "file", "x");
  // A file that does not yet exist, in a folder that does, can be written. A folder, a missing
  // parent, or a path through a file cannot.
  EXPECT_TRUE(platform::CanReplaceFileAtomically(folder_ / "file"));
  EXPECT_TRUE(platform::CanReplaceFileAtomically(folder_ / "absent"));
  EXPECT_FALSE(platform::CanReplaceFileAtomically(folder_ / "folder"));
  EXPECT_FALSE(platform::CanReplaceFileAtomically(folder_ / "missing/absent"));
  EXPECT_FALSE(platform::CanReplaceFileAtomically(folder_ / "file/below-a-file"));
  // Only the two names made above exist, so the checks created nothing.
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"file", "folder"}));
}

}  // namespace
