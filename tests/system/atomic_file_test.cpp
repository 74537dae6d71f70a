#include "os/atomic_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "os/files.h"
#include "tests/support/case_name.h"
#include "tests/support/system_seams.h"
#include "tests/support/temp_folder.h"

namespace {

uint64_t g_nextToken = 0;
uint64_t CountingTokens() {
  return g_nextToken++;
}
uint64_t AlwaysTokenOne() {
  return 1;
}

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
  WriteBytes(path, "old content that is longer than the new one");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(PermissionsOf(path), 0640u);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"settings.prefs"});
}

TEST_F(AtomicFile, NewFileGetsTheUsualPermissionsLessTheUmask) {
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

  EXPECT_FALSE(platform::WriteFileAtomically(folder_ / "folder", "new"));
  EXPECT_FALSE(platform::WriteFileAtomically(folder_ / "missing/settings.prefs", "new"));
  EXPECT_FALSE(platform::WriteFileAtomically("", "new"));

  // A write that fails half-way: the file size limit stops it after the first kilobyte.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = platform::WriteFileAtomically(path, std::string(65536, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_FALSE(written);

  EXPECT_EQ(ReadBytes(path), "old");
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
  EXPECT_EQ(NamesIn(folder_.path()), before);  // nothing created through the dangling link
}

TEST_F(AtomicFile, GivesUpWhenEveryTemporaryNameIsTaken) {
  const std::string path = folder_ / "settings.prefs";
  WriteBytes(path, "old");
  ASSERT_EQ(symlink("victim", platform::TemporarySiblingPath(path, 1).c_str()), 0);
  const std::vector<std::string> before = NamesIn(folder_.path());
  platform::SetTemporaryTokenSourceForTests(AlwaysTokenOne);
  EXPECT_FALSE(platform::WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(NamesIn(folder_.path()), before);
}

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
  const std::string path = folder_ / std::string(255, 'n');
  ASSERT_TRUE(platform::WriteFileAtomically(path, "first"));
  ASSERT_TRUE(platform::WriteFileAtomically(path, "second"));
  EXPECT_EQ(ReadBytes(path), "second");
  EXPECT_EQ(NamesIn(folder_.path()).size(), 1u);
}

TEST_F(AtomicFile, ReplaceabilityIsJudgedWithoutTouchingAnything) {
  ASSERT_EQ(mkdir((folder_ / "folder").c_str(), 0755), 0);
  WriteBytes(folder_ / "file", "x");
  EXPECT_TRUE(platform::CanReplaceFileAtomically(folder_ / "file"));
  EXPECT_TRUE(platform::CanReplaceFileAtomically(folder_ / "absent"));
  EXPECT_FALSE(platform::CanReplaceFileAtomically(folder_ / "folder"));
  EXPECT_FALSE(platform::CanReplaceFileAtomically(folder_ / "missing/absent"));
  EXPECT_FALSE(platform::CanReplaceFileAtomically(folder_ / "file/below-a-file"));
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"file", "folder"}));
}

// Two users without accounts, for the cases where one plants something for the other.
constexpr uid_t kSaver = 60102;
constexpr uid_t kOtherUser = 60101;

void SetModeAndOwner(const std::string& path, mode_t mode, uid_t owner) {
  ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  if (mode != 0) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

// A link planted by another user must not lead the saver's write onto the saver's own file,
// in whatever folder it lies; the saver's own links and root's are followed, and a refused link
// is named so the notice can say which one it was.
TEST_F(AtomicFile, OnlyLinksOfTheSaverOrOfRootAreFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to act as three users";
  }
  constexpr uid_t kFolderOwner = 60103;
  const struct {
    const char* label;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, kOtherUser, false},
      {"another user's link in a shared folder without the sticky bit", 0777, 0, kOtherUser, false},
      {"the folder owner's link in that user's shared folder", 0777, kFolderOwner, kFolderOwner,
       false},
      {"the saver's own link in a sticky shared folder", 01777, 0, kSaver, true},
      {"root's link in another user's shared folder", 0777, kFolderOwner, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder scratch;
    const std::string shared = scratch / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    SetModeAndOwner(shared, c.folderMode, c.folderOwner);
    const std::string important = shared + "/important.txt";
    WriteBytes(important, "important");
    SetModeAndOwner(important, 0644, kSaver);
    const std::string link = shared + "/Checksum.txt";
    ASSERT_EQ(symlink("important.txt", link.c_str()), 0);
    SetModeAndOwner(link, 0, c.linkOwner);

    EXPECT_EQ(
        RunAsUser(kSaver,
                  [&link, &c] {
                    const platform::FileWriteResult result =
                        platform::WriteFileSafely(link, "saved");
                    const bool written = result.outcome == platform::FileWriteOutcome::Written;
                    return written == c.followed && result.refusedLink == (c.followed ? "" : link);
                  }),
        true);
    EXPECT_EQ(ReadBytes(important), c.followed ? "saved" : "important");
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(NamesIn(shared), (std::vector<std::string>{"Checksum.txt", "important.txt"}));
  }
}

// Sets a file's times `seconds` into the past, as if it had been left there that long ago.
void Age(const std::string& path, int seconds) {
  const timespec then = {time(nullptr) - seconds, 0};
  const timespec times[] = {then, then};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Temporary files that killed writers left for a target are removed by the next write of that
// target; nothing that might be another writer's work in progress or someone else's file is.
TEST_F(AtomicFile, NextWriteRemovesOnlyOurOwnStaleTemporaryFiles) {
  const std::string target = folder_ / "Checksum.txt";
  WriteBytes(target, "old");
  const std::string stale = platform::TemporarySiblingPath(target, 0xabc);
  const std::string fresh = platform::TemporarySiblingPath(target, 0xdef);
  const std::string otherTarget = platform::TemporarySiblingPath(folder_ / "Other.txt", 0xabc);
  const std::string lookalike = folder_ / ".Checksum.txt.sumvane-notes.tmp";
  const std::string staleLink = platform::TemporarySiblingPath(target, 0x123);
  for (const std::string& path : {stale, fresh, otherTarget, lookalike})
    WriteBytes(path, "left over");
  ASSERT_EQ(symlink("Checksum.txt", staleLink.c_str()), 0);
  for (const std::string& path : {stale, otherTarget, lookalike, staleLink})
    Age(path, 120);
  std::vector<std::string> kept = {fresh, otherTarget, lookalike, staleLink};
  if (geteuid() == 0) {
    const std::string othersStale = platform::TemporarySiblingPath(target, 0x456);
    WriteBytes(othersStale, "another user's");
    SetModeAndOwner(othersStale, 0600, kOtherUser);
    Age(othersStale, 120);
    kept.push_back(othersStale);
  }

  ASSERT_TRUE(platform::WriteFileAtomically(target, "new"));
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_FALSE(ReadBytes(stale).has_value());
  for (const std::string& path : kept)
    EXPECT_TRUE(IsLink(path) || ReadBytes(path).has_value()) << path;
}

// The name of a temporary file of `target` in the folder, empty when there is none.
std::string TemporaryFileIn(const TempFolder& folder, const std::string& target) {
  for (const std::string& name : NamesIn(folder.path())) {
    if (name != target)
      return name;
  }
  return {};
}

// A writer killed during a large write leaves its temporary file; once that is older than any
// write could take, the next write of the same target leaves none.
TEST_F(AtomicFile, WriterKilledMidWriteLeavesNothingAfterTheNextWrite) {
  const std::string target = folder_ / "Checksum.txt";
  WriteBytes(target, "old");
  const std::string big(size_t{128} << 20, 'x');
  int kills = 0;
  for (int attempt = 0; attempt < 20 && kills < 3; ++attempt) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
      _exit(platform::WriteFileAtomically(target, big) ? 0 : 1);
    // Kill it as soon as its temporary file shows, as a logout or "kill -9" would.
    std::string left;
    for (int poll = 0; poll < 20000 && left.empty(); ++poll) {
      left = TemporaryFileIn(folder_, "Checksum.txt");
      if (left.empty())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      int status = 0;
      if (left.empty() && waitpid(writer, &status, WNOHANG) == writer)
        break;  // finished before it could be caught; try again
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    if (!left.empty())
      ++kills;
  }
  ASSERT_GT(kills, 0) << "no writer was caught mid-write";
  // Whatever the moment of the kill, the target is the old file or the new one, whole.
  const std::optional<std::string> killed = ReadBytes(target);
  ASSERT_TRUE(killed.has_value());
  EXPECT_TRUE(*killed == "old" || *killed == big);
  for (const std::string& name : NamesIn(folder_.path())) {
    if (name != "Checksum.txt")
      Age(folder_ / name, 120);
  }
  ASSERT_TRUE(platform::WriteFileAtomically(target, "after"));
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"Checksum.txt"});
  EXPECT_EQ(ReadBytes(target), "after");
}

// A file the user may write, in a folder that takes no new file (or no rename over that file),
// is still written: in place. A new file there is refused as before.
TEST_F(AtomicFile, WritableFileInAFolderThatRefusesIsWrittenInPlace) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to set up a folder another user cannot write";
  }
  const struct {
    const char* label;
    mode_t folderMode;
    uid_t fileOwner;
  } cases[] = {
      {"read-only folder", 0555, kSaver},
      {"another user's file in a sticky shared folder", 01777, kOtherUser},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder scratch;
    const std::string folder = scratch / "program";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/Sumvane.prefs";
    WriteBytes(file, "old content, longer than the new");
    SetModeAndOwner(file, 0666, c.fileOwner);
    SetModeAndOwner(folder, c.folderMode, 0);
    const std::string absent = folder + "/absent.prefs";
    EXPECT_EQ(RunAsUser(kSaver,
                        [&] {
                          return platform::CanReplaceFileAtomically(file) &&
                                 platform::WriteFileAtomically(file, "new") &&
                                 (c.folderMode != 0555 ||
                                  (!platform::CanReplaceFileAtomically(absent) &&
                                   !platform::WriteFileAtomically(absent, "new")));
                        }),
              true);
    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_EQ(PermissionsOf(file), 0666u);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Sumvane.prefs"});
  }
}

// On a full disk every way of saving tells the truth: the atomic write and the rewrite in place
// (a folder the saver may not create files in) leave the old file whole when the new content
// does not fit, and say nothing changed; a rewrite in place that fits in the old file's room
// goes through and ends at the new length.
struct FullDiskCase {
  const char* name;
  mode_t folderMode;  // root owns the folder
  uid_t fileOwner;
  size_t newSize;
  platform::FileWriteOutcome outcome;
  bool inPlace;
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, SaveChangesNothingUnlessTheNewContentFits) {
  const FullDiskCase& c = GetParam();
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to mount a small disk and act as another user";
  }
  SmallDisk disk;
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no small disk could be mounted here";
  }
  const std::string folder = disk.Path() + "/results";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/Checksum.txt";
  const std::string old = PseudoRandomBytes(600000, 1);
  WriteBytes(file, old);
  SetModeAndOwner(file, 0644, c.fileOwner);
  SetModeAndOwner(folder, c.folderMode, 0);
  const std::string content(c.newSize, 'n');

  EXPECT_EQ(RunAsUser(kSaver,
                      [&file, &content, &c] {
                        const platform::FileWriteResult result =
                            platform::WriteFileSafely(file, content);
                        return result.outcome == c.outcome && result.inPlace == c.inPlace &&
                               result.refusedLink.empty();
                      }),
            true);
  const bool written = c.outcome == platform::FileWriteOutcome::Written;
  const std::optional<std::string> after = ReadBytes(file);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->size(), written ? content.size() : old.size());
  EXPECT_TRUE(*after == (written ? content : old));
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Checksum.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    AtomicInPlaceAndRefused, FullDisk,
    testing::Values(FullDiskCase{"AtomicNewContentDoesNotFitBesideTheOld", 0777, kSaver, 600000,
                                 platform::FileWriteOutcome::Unchanged, false},
                    FullDiskCase{"InPlaceNewContentLargerThanTheDisk", 0755, kSaver, 1100000,
                                 platform::FileWriteOutcome::Unchanged, true},
                    FullDiskCase{"InPlaceLongerContentFitsInTheOldRoomAndTheRest", 0755, kSaver,
                                 800000, platform::FileWriteOutcome::Written, true},
                    FullDiskCase{"InPlaceShorterContentEndsAtItsOwnLength", 0755, kSaver, 1000,
                                 platform::FileWriteOutcome::Written, true},
                    FullDiskCase{"RefusedFileTheSaverMayNotWrite", 0777, 0, 1000,
                                 platform::FileWriteOutcome::Unchanged, false}),
    CaseName());

// A rewrite in place that fails after its first byte (here the file size limit stops it after
// one kilobyte) says the file is damaged: the notice must not claim the old file is whole.
TEST_F(AtomicFile, InPlaceWriteFailingPartWaySaysTheFileIsDamaged) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to set up a folder another user cannot write";
  }
  TempFolder scratch;
  const std::string folder = scratch / "results";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/Checksum.txt";
  WriteBytes(file, std::string(65536, 'o'));
  SetModeAndOwner(file, 0644, kSaver);
  EXPECT_EQ(RunAsUser(kSaver,
                      [&file] {
                        std::signal(SIGXFSZ, SIG_IGN);
                        const rlimit small{1024, 1024};
                        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                          return false;
                        const platform::FileWriteResult result =
                            platform::WriteFileSafely(file, std::string(65536, 'n'));
                        return result.outcome == platform::FileWriteOutcome::Damaged &&
                               result.inPlace;
                      }),
            true);
  const std::optional<std::string> after = ReadBytes(file);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->substr(0, 1024), std::string(1024, 'n'));
  EXPECT_EQ(after->substr(1024), std::string(65536 - 1024, 'o'));
}

// A rewrite in place killed at any moment (as "kill -9" or a crash would) never leaves the file
// cut short: the new content covers the old one from the start, and the old length stays until
// the whole new content is in. Cutting the file first would leave it empty or half-written.
TEST_F(AtomicFile, InPlaceWriterKilledMidWriteNeverCutsTheFileShort) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to set up a folder another user cannot write";
  }
  TempFolder scratch;
  const std::string folder = scratch / "results";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/Checksum.txt";
  const std::string old(size_t{160} << 20, 'o');
  const std::string fresh(size_t{128} << 20, 'n');
  int kills = 0;
  for (int attempt = 0; attempt < 10 && kills == 0; ++attempt) {
    WriteBytes(file, old);
    SetModeAndOwner(file, 0644, kSaver);
    const int reader = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      if (setgroups(0, nullptr) != 0 || setresgid(kSaver, kSaver, kSaver) != 0 ||
          setresuid(kSaver, kSaver, kSaver) != 0) {
        _exit(2);
      }
      _exit(platform::WriteFileSafely(file, fresh).outcome == platform::FileWriteOutcome::Written
                ? 0
                : 1);
    }
    // Kill it as soon as the first new byte shows.
    char first = 'o';
    int status = 0;
    bool ended = false;
    while (first == 'o' && !ended) {
      if (pread(reader, &first, 1, 0) != 1)
        first = 'o';
      ended = waitpid(writer, &status, WNOHANG) == writer;
    }
    close(reader);
    if (!ended) {
      kill(writer, SIGKILL);
      ASSERT_EQ(waitpid(writer, &status, 0), writer);
    }
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "could not become the saver";
    if (WIFSIGNALED(status))
      ++kills;
    const std::optional<std::string> after = ReadBytes(file);
    ASSERT_TRUE(after.has_value());
    if (*after == fresh)
      continue;
    ASSERT_EQ(after->size(), old.size()) << "the file was cut short";
    const size_t newBytes = after->find_first_not_of('n');
    ASSERT_NE(newBytes, std::string::npos);
    EXPECT_EQ(after->find_first_not_of('o', newBytes), std::string::npos)
        << "the old content is not whole after the new bytes";
  }
  EXPECT_GT(kills, 0) << "no writer was caught mid-write";
}

// The hook before a rewrite in place runs only there, once the room is reserved and before the
// first byte, while the old content is still whole; an atomic write never calls it.
TEST_F(AtomicFile, HookBeforeARewriteInPlaceRunsOnlyThereBeforeTheFirstByte) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to set up a folder another user cannot write";
  }
  const struct {
    const char* label;
    mode_t folderMode;  // root owns the folder
    int calls;
  } cases[] = {
      {"folder that takes no new file: rewritten in place", 0755, 1},
      {"folder the saver may write: atomic", 0777, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder scratch;
    const std::string folder = scratch / "results";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/Checksum.txt";
    WriteBytes(file, "old content");
    SetModeAndOwner(file, 0644, kSaver);
    SetModeAndOwner(folder, c.folderMode, 0);
    EXPECT_EQ(RunAsUser(kSaver,
                        [&file, &c] {
                          int calls = 0;
                          bool oldWhole = true;
                          const platform::FileWriteResult result =
                              platform::WriteFileSafely(file, "new", [&] {
                                ++calls;
                                oldWhole = oldWhole && ReadBytes(file) == "old content";
                              });
                          return result.outcome == platform::FileWriteOutcome::Written &&
                                 calls == c.calls && oldWhole;
                        }),
              true);
    EXPECT_EQ(ReadBytes(file), "new");
  }
}

}  // namespace
