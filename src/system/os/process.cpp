#include "os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "os/threads.h"

extern char** environ;

namespace platform {

namespace {

bool g_pidfdOpenFailsForTests = false;

ProgramHandle Pack(int pid, int pidfd) {
  return (static_cast<int64_t>(pid) << 32) | static_cast<uint32_t>(pidfd + 1);
}

int PidfdOf(ProgramHandle handle) {
  return static_cast<int>(handle & 0xFFFFFFFF) - 1;
}

int PidfdOpen(pid_t pid) {
  if (g_pidfdOpenFailsForTests) {
    errno = EMFILE;
    return -1;
  }
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Every file the program name may stand for, in the order they are tried: the name itself when
// it holds a "/", else the name in each folder of PATH. Made before the fork, since the child
// may only make system calls.
std::vector<std::string> ExecutableCandidates(const std::string& program) {
  if (program.find('/') != std::string::npos)
    return {program};
  std::vector<std::string> candidates;
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
    candidates.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return candidates;
}

[[noreturn]] void WriteErrorAndExit(int pipeFd, int error) {
  while (write(pipeFd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// The child between fork and exec: only async-signal-safe calls. It asks the kernel to end it
// when this thread of ours ends (so a killed or logged-out program leaves no viewer behind),
// takes the folder, clears the signal mask it inherited and runs the program. An error goes
// back through the pipe; a successful exec closes it (close-on-exec) with nothing written.
[[noreturn]] void RunChild(const std::vector<std::string>& candidates, char* const* argv,
                           const std::string& workingFolder, pid_t parent, int pipeFd) {
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
    WriteErrorAndExit(pipeFd, ESRCH);
  if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
    WriteErrorAndExit(pipeFd, errno);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = ENOENT;
  for (const std::string& candidate : candidates) {
    execve(candidate.c_str(), argv, environ);
    if (errno != ENOENT || error == ENOENT)
      error = errno;
  }
  WriteErrorAndExit(pipeFd, error);
}

// Reaps a child that cannot be held through a pidfd, on a thread of its own: it may run for as
// long as the user keeps it open, and the main thread must never wait for it.
void ReapInBackground(pid_t pid) {
  if (!StartDetachedThread([pid] { waitpid(pid, nullptr, 0); })) {
    // Left as a zombie until the program ends: better than freezing the window.
  }
}

int PidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Reaps the program if it has ended; true when it has (or cannot be waited for any more).
bool ReapIfEnded(int pidfd) {
  siginfo_t info{};
  if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG) !=
      0) {
    return true;  // already reaped elsewhere, or not ours
  }
  return info.si_pid != 0;
}

}  // namespace

ProgramHandle StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& workingFolder) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> candidates = ExecutableCandidates(program);

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0)
    return 0;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0)
    RunChild(candidates, argv.data(), workingFolder, parent, errorPipe[1]);
  close(errorPipe[1]);
  if (pid < 0) {
    close(errorPipe[0]);
    return 0;
  }
  int error = 0;
  ssize_t got;
  do {
    got = read(errorPipe[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(errorPipe[0]);
  if (got > 0) {
    waitpid(pid, nullptr, 0);  // it has already failed and is ending
    return 0;
  }
  // A child that already ended is still a zombie of ours, so the pidfd names it safely.
  const int pidfd = PidfdOpen(pid);
  if (pidfd < 0) {
    ReapInBackground(pid);
    return 0;
  }
  fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  return Pack(pid, pidfd);
}

int CurrentProcessId() {
  return static_cast<int>(getpid());
}

bool ProcessExists(int processId) {
  // Another user's process cannot be signalled but exists all the same.
  return processId > 0 && (kill(processId, 0) == 0 || errno == EPERM);
}

bool IsProgramRunning(ProgramHandle handle) {
  if (handle == 0)
    return false;
  return !ReapIfEnded(PidfdOf(handle));
}

void TerminateProgram(ProgramHandle handle, int graceMs) {
  if (handle == 0)
    return;
  const int pidfd = PidfdOf(handle);
  PidfdSendSignal(pidfd, SIGTERM);
  pollfd ended{pidfd, POLLIN, 0};
  if (poll(&ended, 1, graceMs) <= 0)
    PidfdSendSignal(pidfd, SIGKILL);
  siginfo_t info{};
  waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED);
}

bool WaitForProgramEnd(ProgramHandle handle, int timeoutMs) {
  if (handle == 0)
    return true;
  pollfd ended{PidfdOf(handle), POLLIN, 0};
  const int ready = poll(&ended, 1, timeoutMs);
  return ready != 0;  // an error counts as ended: nothing more can be learnt from the handle
}

ProgramHandle DuplicateProgram(ProgramHandle handle) {
  if (handle == 0)
    return 0;
  const int copy = fcntl(PidfdOf(handle), F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? 0 : Pack(ProgramProcessId(handle), copy);
}

void SetPidfdOpenFailsForTests(bool fails) {
  g_pidfdOpenFailsForTests = fails;
}

void ReleaseProgram(ProgramHandle handle) {
  if (handle != 0)
    close(PidfdOf(handle));
}

int ProgramProcessId(ProgramHandle handle) {
  return static_cast<int>(handle >> 32);
}

}  // namespace platform
