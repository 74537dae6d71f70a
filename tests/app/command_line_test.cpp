// The user's arguments reach the program whole: the toolkit takes none of its own options out of
// them. Each case starts the toolkit in a child process, as the toolkit starts once per process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/toolkit.h"

namespace {

// Starts the toolkit with `arguments` as main() would, then reads the command line; returns the
// source the program took, or "<failed>".
std::string SourceAfterStart(std::vector<std::string> arguments) {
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
    const std::string& source = AppState.CommandLineSource;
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

}  // namespace
