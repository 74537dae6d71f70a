// Starting, watching and ending the help viewer, with a stand-in program in its place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "dialogs/help.h"
#include "main/event_loop.h"
#include "os/process.h"
#include "os/threads.h"
#include "tests/support/app_fixture.h"
#include "tests/support/app_seams.h"
#include "tests/support/system_seams.h"
#include "tests/support/temp_folder.h"
#include "widgets/events.h"

namespace {

struct StandinStart {
  int pid = 0;
  std::string argument;
  std::string folder;
  int argc = 0;
};

class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    AppState.ProgramFolder = temp.path();
    AppState.DataFolder = temp.path();
    AppState.StringTable[u"tLangFileLANGID"] = u"2057";
    log = temp.path() + "standin.log";
    setenv("SUMVANE_STANDIN_LOG", log.c_str(), 1);
    SetHelpProgramForTests(HELP_STANDIN);
  }
  void TearDown() override {
    StopHelpProgram();
    SetHelpProgramForTests("");
    unsetenv("SUMVANE_STANDIN_LOG");
  }
  // Every start the stand-in noted, in order; waits a little for the newest to write.
  std::vector<StandinStart> Starts(size_t atLeast) {
    std::vector<StandinStart> starts;
    for (int attempt = 0; attempt < 200; ++attempt) {
      starts.clear();
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        StandinStart start;
        std::string pid, argc;
        std::getline(fields, pid, '\t');
        std::getline(fields, start.argument, '\t');
        std::getline(fields, start.folder, '\t');
        std::getline(fields, argc, '\t');
        start.pid = std::stoi(pid);
        start.argc = std::stoi(argc);
        starts.push_back(start);
      }
      if (starts.size() >= atLeast)
        break;
      platform::SleepMilliseconds(10);
    }
    return starts;
  }
  // Waits until the watcher has reported that the viewer ended and the main loop (this thread)
  // has handled the report.
  bool WaitForWatcher() {
    for (int attempt = 0; attempt < 500 && AppState.HelpProgram.load() != 0; ++attempt) {
      while (const std::optional<platform::Event> event = platform::PollEvent())
        DispatchEvent(*event);
      platform::SleepMilliseconds(10);
    }
    return AppState.HelpProgram.load() == 0;
  }
  // Gone or a zombie: an orphan's parent may be slow to reap it.
  static bool ProcessGone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  }
  static bool WaitProcessGone(int pid) {
    for (int attempt = 0; attempt < 500 && !ProcessGone(pid); ++attempt)
      platform::SleepMilliseconds(10);
    return ProcessGone(pid);
  }
  static size_t OpenDescriptors() {
    size_t count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
      while (readdir(fds) != nullptr)
        ++count;
      closedir(fds);
    }
    return count;
  }

  TempFolder temp;
  std::string log;
};

TEST_F(HelpTest, HelpFileNameIsFolderProductLanguageIdAndExtension) {
  AppState.DataFolder = "/opt/sumvane/";
  EXPECT_EQ(HelpFileName(), "/opt/sumvane/Sumvane_2057.help");
  AppState.StringTable.erase(u"tLangFileLANGID");
  EXPECT_EQ(HelpFileName(), "/opt/sumvane/Sumvane_.help");
}

TEST_F(HelpTest, SecondF1WhileTheViewerRunsStartsNothing) {
  ShowHelp();
  ShowHelp();
  const std::vector<StandinStart> starts = Starts(1);
  platform::SleepMilliseconds(100);
  ASSERT_EQ(Starts(1).size(), 1u);
  EXPECT_EQ(starts[0].argument, temp.path() + "Sumvane_2057.help");
  EXPECT_EQ(starts[0].folder + "/", temp.path());
  EXPECT_EQ(starts[0].argc, 2);
  EXPECT_EQ(AppState.HelpWatchActive, 1);
}

TEST_F(HelpTest, ClosingTheViewerLetsTheNextF1StartItAgain) {
  ShowHelp();
  const int first = Starts(1).at(0).pid;
  ASSERT_EQ(kill(first, SIGTERM), 0);  // the user closes the viewer
  ASSERT_TRUE(WaitForWatcher());
  EXPECT_TRUE(ProcessGone(first));  // reaped, not left as a zombie
  ShowHelp();
  const std::vector<StandinStart> starts = Starts(2);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NE(starts[1].pid, first);
}

// Every closed session gives back its process handles; a low descriptor limit is never reached
// by opening and closing help.
TEST_F(HelpTest, TwentyHelpSessionsLeaveTheOpenDescriptorsAsTheyWere) {
  while (platform::PollEvent()) {
  }  // the toolkit opens what it needs on its first pass, not the help
  const size_t before = OpenDescriptors();
  for (size_t session = 1; session <= 20; ++session) {
    ShowHelp();
    const std::vector<StandinStart> starts = Starts(session);
    ASSERT_EQ(starts.size(), session);
    ASSERT_EQ(kill(starts.back().pid, SIGTERM), 0);
    ASSERT_TRUE(WaitForWatcher()) << "session " << session;
  }
  // The last watcher lets go of its own handle just after reporting.
  for (int attempt = 0; attempt < 200 && OpenDescriptors() != before; ++attempt)
    platform::SleepMilliseconds(10);
  EXPECT_EQ(OpenDescriptors(), before);
}

// When the viewer cannot be held through a pidfd, F1 still returns at once: the window never
// waits for a viewer the user may keep open for hours.
TEST_F(HelpTest, ViewerThatCannotBeHeldDoesNotBlockShowHelp) {
  platform::SetPidfdOpenFailsForTests(true);
  std::promise<void> returned;
  std::future<void> done = returned.get_future();
  std::thread f1([&returned] {
    ShowHelp();
    returned.set_value();
  });
  const bool returnedInTime = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  platform::SetPidfdOpenFailsForTests(false);
  if (!returnedInTime) {
    for (const StandinStart& start : Starts(1))
      kill(start.pid, SIGKILL);  // lets the blocked call end, so the test can
  }
  f1.join();
  EXPECT_TRUE(returnedInTime);
  EXPECT_EQ(AppState.HelpProgram.load(), 0);
}

// A viewer never outlives the program that started it, however that program ends.
TEST_F(HelpTest, ViewerEndsWhenTheProgramThatStartedItDies) {
  int pidPipe[2];
  ASSERT_EQ(pipe(pidPipe), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    const platform::ProgramHandle viewer = platform::StartProgram(HELP_STANDIN, {"x"}, "");
    const int pid = platform::ProgramProcessId(viewer);
    _exit(write(pidPipe[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);  // dies, as if killed
  }
  close(pidPipe[1]);
  int viewer = 0;
  ASSERT_EQ(read(pidPipe[0], &viewer, sizeof viewer), static_cast<ssize_t>(sizeof viewer));
  close(pidPipe[0]);
  waitpid(program, nullptr, 0);
  ASSERT_GT(viewer, 0);
  EXPECT_TRUE(WaitProcessGone(viewer));
  if (!ProcessGone(viewer))
    kill(viewer, SIGKILL);
}

TEST_F(HelpTest, QuittingEndsTheRunningViewerAndLeavesNoProcess) {
  ShowHelp();
  const int pid = Starts(1).at(0).pid;
  StopHelpProgram();
  EXPECT_TRUE(ProcessGone(pid));
  EXPECT_EQ(AppState.HelpWatchActive, 0);
}

TEST_F(HelpTest, MissingViewerStartsNothingAndTheNextF1TriesAgain) {
  SetHelpProgramForTests(temp.path() + "no-such-viewer");
  ShowHelp();
  EXPECT_EQ(AppState.HelpProgram.load(), 0);
  EXPECT_EQ(AppState.HelpWatchActive, 0);
  SetHelpProgramForTests(HELP_STANDIN);
  ShowHelp();
  EXPECT_EQ(Starts(1).size(), 1u);
}

TEST_F(HelpTest, ShellCharactersInTheNamesReachTheViewerUnchanged) {
  const std::string folder = temp.MakeFolder("it's \"odd\" $(touch pwned) ; `touch pwned2` & |x");
  AppState.ProgramFolder = folder + "/";
  AppState.DataFolder = folder + "/";
  AppState.StringTable[u"tLangFileLANGID"] = u"1 $(touch pwned3)";
  ShowHelp();
  const std::vector<StandinStart> starts = Starts(1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].argument, folder + "/Sumvane_1 $(touch pwned3).help");
  EXPECT_EQ(starts[0].folder, folder);
  EXPECT_EQ(starts[0].argc, 2);
  struct stat info {};
  for (const char* planted : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_NE(stat((temp.path() + planted).c_str(), &info), 0) << planted;
    EXPECT_NE(stat((folder + "/" + planted).c_str(), &info), 0) << planted;
  }
}

}  // namespace
