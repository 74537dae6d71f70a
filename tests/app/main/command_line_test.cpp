// The user's arguments reach the program whole: the toolkit takes none of its own options out of
// them. Each case starts the toolkit in a child process, as the toolkit starts once per process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/startup.h"
#include "state/app_state.h"
#include "widgets/toolkit.h"

namespace {

// Starts the toolkit with `arguments` as main() would, then reads the command line; returns the
// source the program took and, after a NUL, the checksum list to verify; or "<failed>".
std::string CommandLineAfterStart(std::vector<std::string> arguments) {
  int channel[2];
  if (pipe(channel) != 0)
    return "<failed>";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(30);  // a child that hangs must not hang the test
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    if (!platform::Initialise(argc, argv.data()))
      _exit(2);
    ReadCommandLine(argc, argv.data());
    const std::string source = AppState.CommandLineSource + '\0' + AppState.CommandLineVerifyList;
    const bool sent =
        write(channel[1], source.data(), source.size()) == static_cast<ssize_t>(source.size());
    _exit(sent ? 0 : 3);
  }
  close(channel[1]);
  std::string received;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "<failed>";
  }
  return received;
}

std::string SourceAfterStart(std::vector<std::string> arguments) {
  const std::string both = CommandLineAfterStart(std::move(arguments));
  return both.substr(0, both.find('\0'));
}

TEST(CommandLine, FirstArgumentIsTheSourceEvenWhenTheToolkitKnowsItAsAnOption) {
  const struct {
    std::vector<std::string> arguments;
    std::string source;
  } cases[] = {
      {{"Sumvane"}, ""},
      {{"Sumvane", "-reverse"}, "-reverse"},
      {{"Sumvane", "-style", "/tmp/some file.txt"}, "-style"},
      {{"Sumvane", "-style=/tmp/x", "/tmp/y"}, "-style=/tmp/x"},
      {{"Sumvane", "-platform", "xcb"}, "-platform"},
      {{"Sumvane", "/data/first.iso", "/data/second.iso"}, "/data/first.iso"},
      {{"Sumvane", "--", "-reverse"}, "--"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SourceAfterStart(c.arguments), c.source)
        << (c.arguments.size() > 1 ? c.arguments[1] : "no arguments");
  }
}

TEST(CommandLine, VerifyTakesTheListUnlessAFileOfThatNameIsThere) {
  using namespace std::string_literals;
  const struct {
    std::vector<std::string> arguments;
    std::string sourceAndList;
  } cases[] = {
      {{"Sumvane", "--verify", "/data/SHA256SUMS"}, "\0/data/SHA256SUMS"s},
      {{"Sumvane", "--verify"}, "--verify\0"s},  // no list: the argument stays a source
      {{"Sumvane", "/data/SHA256SUMS", "--verify"}, "/data/SHA256SUMS\0"s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandLineAfterStart(c.arguments), c.sourceAndList) << c.arguments.size();

  // A file really called "--verify" in the current folder is taken in, as any first argument.
  char folder[] = "/tmp/sumvane-cmdline-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  { std::ofstream("--verify") << "x"; }
  const std::string taken = CommandLineAfterStart({"Sumvane", "--verify", "/data/SHA256SUMS"});
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(taken, "--verify\0"s);
}

}  // namespace
