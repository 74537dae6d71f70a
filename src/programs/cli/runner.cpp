#include "cli/runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the threads that hash and the one that draws the progress line.
struct ProgressState {
  std::atomic<int64_t> bytesDone{0};
  std::atomic<int64_t> filesDone{0};
  int64_t filesTotal = 0;
  int64_t bytesTotal = 0;
  Clock::time_point start = Clock::now();
  std::mutex terminal;  // held while the line is drawn or erased, and while output is written
  bool lineShown = false;
};

std::string SizeText(int64_t bytes) {
  const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

void DrawProgress(ProgressState& state) {
  const double seconds = std::chrono::duration<double>(Clock::now() - state.start).count();
  const int64_t bytes = state.bytesDone;
  const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
  char line[160];
  int length = std::snprintf(line, sizeof line, "%lld/%lld files, %s of %s, %.1f MB/s",
                             static_cast<long long>(state.filesDone.load()),
                             static_cast<long long>(state.filesTotal), SizeText(bytes).c_str(),
                             SizeText(state.bytesTotal).c_str(), rate / 1e6);
  if (rate > 0 && state.bytesTotal > bytes && length > 0 &&
      length < static_cast<int>(sizeof line)) {
    const int64_t left = static_cast<int64_t>(static_cast<double>(state.bytesTotal - bytes) / rate);
    std::snprintf(line + length, sizeof line - length, ", %lld:%02lld left",
                  static_cast<long long>(left / 60), static_cast<long long>(left % 60));
  }
  std::fprintf(stderr, "\r%s\x1b[K", line);
  state.lineShown = true;
}

// The digest of a FIFO, device or similar named on the command line or in a list, read to its
// end on the calling thread.
DigestOutcome DigestOfNamedStream(const std::string& path, std::span<const Algorithm> algorithms) {
  DigestOutcome outcome;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    outcome.error = errno;
    outcome.failure = errno == ENOENT ? DigestFailure::Missing : DigestFailure::Unreadable;
    return outcome;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    outcome.failure = DigestFailure::Folder;
  else
    outcome = DigestsOfStream(fd, algorithms);
  close(fd);
  return outcome;
}

void EraseProgress(ProgressState& state) {
  if (state.lineShown) {
    std::fputs("\r\x1b[K", stderr);
    state.lineShown = false;
  }
}

}  // namespace

void HashInOrder(const std::vector<HashJob>& jobs, Algorithm algorithm, int workers, bool progress,
                 const std::function<void(size_t, const DigestOutcome&)>& consume) {
  std::optional<ProgressState> progressState;
  if (progress) {
    progressState.emplace();
    progressState->filesTotal = static_cast<int64_t>(jobs.size());
    for (const HashJob& job : jobs) {
      struct stat info;
      if (!job.file.fromStandardInput && stat(job.file.path.c_str(), &info) == 0 &&
          S_ISREG(info.st_mode))
        progressState->bytesTotal += info.st_size;
    }
  }
  ProgressState* state = progressState ? &*progressState : nullptr;

  // The progress line is redrawn a few times a second by its own thread, so a single large file
  // shows its progress too.
  std::mutex drawing;
  std::condition_variable drawingEnds;
  bool finished = false;
  std::thread drawer;
  if (state != nullptr) {
    drawer = std::thread([&] {
      std::unique_lock<std::mutex> lock(drawing);
      while (
          !drawingEnds.wait_for(lock, std::chrono::milliseconds(250), [&] { return finished; })) {
        std::lock_guard<std::mutex> terminal(state->terminal);
        DrawProgress(*state);
      }
    });
  }
  const auto deliver = [&](size_t index, const DigestOutcome& engineOutcome) {
    // Streams are read here, in job order and one at a time, while the engine's threads go on
    // with the files after them.
    const HashJob& job = jobs[index];
    DigestOutcome streamed;
    const bool stream =
        job.file.fromStandardInput ||
        (job.file.streamIfNotRegular && engineOutcome.failure == DigestFailure::NotRegularFile);
    const std::span<const Algorithm> algorithms =
        job.file.algorithms.empty() ? std::span<const Algorithm>(&algorithm, 1)
                                    : std::span<const Algorithm>(job.file.algorithms);
    if (job.file.fromStandardInput)
      streamed = DigestsOfStream(STDIN_FILENO, algorithms);
    else if (stream)
      streamed = DigestOfNamedStream(job.file.path, algorithms);
    const DigestOutcome& outcome = stream ? streamed : engineOutcome;
    if (state == nullptr) {
      consume(index, outcome);
      return;
    }
    std::lock_guard<std::mutex> terminal(state->terminal);
    EraseProgress(*state);
    consume(index, outcome);
    std::fflush(stdout);
    ++state->filesDone;
  };

  EngineOptions options;
  options.threads = std::max(workers, 1);
  EngineHooks hooks;
  hooks.fileAt = [&jobs](size_t index) {
    const HashJob& job = jobs[index];
    FileToHash file = job.file;
    // Kept from the engine, which would read it on any thread: the delivery reads it in turn.
    if (file.fromStandardInput)
      file.knownFailure = DigestFailure::NotRegularFile;
    return file;
  };
  hooks.deliver = [&deliver](size_t index, DigestOutcome& outcome) {
    deliver(index, outcome);
    return true;
  };
  if (state != nullptr) {
    hooks.onBlock = [state](size_t, size_t bytes) {
      state->bytesDone += static_cast<int64_t>(bytes);
    };
  }
  HashFilesInOrder(jobs.size(), algorithm, options, hooks);

  if (state != nullptr) {
    {
      std::lock_guard<std::mutex> lock(drawing);
      finished = true;
    }
    drawingEnds.notify_all();
    drawer.join();
    std::lock_guard<std::mutex> terminal(state->terminal);
    EraseProgress(*state);
  }
}
