// The one routine every reader opens files with: it gives a descriptor for a regular file
// (through a link too) and says why for anything else, without waiting on a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "os/files.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(OpenRegularFile, OpensFilesAndLinksToThemAndRefusesEverythingElse) {
  TempFolder folder;
  const std::string file = folder.WriteFile("file.txt", "content");
  ASSERT_EQ(symlink(file.c_str(), (folder / "link").c_str()), 0);
  ASSERT_EQ(symlink((folder / "gone").c_str(), (folder / "broken").c_str()), 0);
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);  // opening it must not wait for a writer
  const std::string sub = folder.MakeFolder("sub");
  struct Case {
    std::string path;
    platform::OpenFailure failure;
    bool listedAsRegularFile = false;
  };
  // A caller whose listing saw a regular file skips the look before opening; what stands at the
  // path by the time it opens is still checked on the open descriptor.
  const Case cases[] = {
      {file, platform::OpenFailure::None},
      {folder / "link", platform::OpenFailure::None},
      {folder / "missing", platform::OpenFailure::Missing},
      {folder / "broken", platform::OpenFailure::Missing},
      {file + "/below", platform::OpenFailure::Missing},
      {sub, platform::OpenFailure::Folder},
      {folder / "fifo", platform::OpenFailure::NotRegularFile},
      {"/dev/null", platform::OpenFailure::NotRegularFile},
      {file, platform::OpenFailure::None, true},
      {folder / "missing", platform::OpenFailure::Missing, true},
      {sub, platform::OpenFailure::Folder, true},
      {folder / "fifo", platform::OpenFailure::NotRegularFile, true},
      {"/dev/null", platform::OpenFailure::NotRegularFile, true},
  };
  for (const Case& c : cases) {
    platform::OpenOptions options;
    options.listedAsRegularFile = c.listedAsRegularFile;
    const platform::RegularFile opened = platform::OpenRegularFile(c.path, options);
    EXPECT_EQ(opened.failure, c.failure) << c.path;
    EXPECT_EQ(opened.fd >= 0, c.failure == platform::OpenFailure::None) << c.path;
    if (opened.fd < 0)
      continue;
    EXPECT_EQ(opened.info.st_size, 7) << c.path;
    // Reads wait for data as usual: the descriptor is no longer non-blocking.
    EXPECT_EQ(fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0) << c.path;
    EXPECT_NE(fcntl(opened.fd, F_GETFD) & FD_CLOEXEC, 0) << c.path;
    close(opened.fd);
  }
}

TEST(OpenRegularFile, KeepNonBlockingHandsTheDescriptorOverAsOpened) {
  TempFolder folder;
  const std::string file = folder.WriteFile("file.txt", "content");
  platform::OpenOptions options;
  options.keepNonBlocking = true;
  const platform::RegularFile opened = platform::OpenRegularFile(file, options);
  ASSERT_GE(opened.fd, 0);
  EXPECT_NE(fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(opened.fd, F_GETFD) & FD_CLOEXEC, 0);
  close(opened.fd);
}

TEST(OpenRegularFile, UnreadableFileSaysSoWithTheSystemsError) {
  TempFolder folder;
  const std::string file = folder.WriteFile("secret.txt", "x");
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  const std::optional<bool> refused = RunWithoutPrivileges([&file] {
    const platform::RegularFile opened = platform::OpenRegularFile(file);
    return opened.fd < 0 && opened.failure == platform::OpenFailure::Unreadable &&
           opened.error == EACCES;
  });
  ASSERT_TRUE(refused.has_value());
  EXPECT_TRUE(*refused);
}

}  // namespace
