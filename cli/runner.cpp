#include "cli/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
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

void CountBytes(void* context, size_t bytes) {
  static_cast<ProgressState*>(context)->bytesDone += static_cast<int64_t>(bytes);
}

DigestOutcome Hash(const HashJob& job, ListAlgorithm algorithm, ProgressState* progress) {
  if (job.knownFailure != DigestFailure::None) {
    DigestOutcome outcome;
    outcome.failure = job.knownFailure;
    outcome.error = job.knownError;
    return outcome;
  }
  const BlockObserver observer = progress == nullptr ? nullptr : CountBytes;
  return job.fromStandardInput ? DigestOfStream(STDIN_FILENO, algorithm, observer, progress)
                               : DigestOfFile(job.path, algorithm, observer, progress);
}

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

void EraseProgress(ProgressState& state) {
  if (state.lineShown) {
    std::fputs("\r\x1b[K", stderr);
    state.lineShown = false;
  }
}

}  // namespace

void HashInOrder(const std::vector<HashJob>& jobs, ListAlgorithm algorithm, int workers,
                 bool progress, const std::function<void(size_t, const DigestOutcome&)>& consume) {
  std::optional<ProgressState> progressState;
  if (progress) {
    progressState.emplace();
    progressState->filesTotal = static_cast<int64_t>(jobs.size());
    for (const HashJob& job : jobs) {
      struct stat info;
      if (!job.fromStandardInput && stat(job.path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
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
  const auto deliver = [&](size_t index, const DigestOutcome& outcome) {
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

  const size_t threadCount = std::min(static_cast<size_t>(std::max(workers, 1)), jobs.size());
  if (threadCount <= 1) {
    for (size_t i = 0; i < jobs.size(); ++i)
      deliver(i, Hash(jobs[i], algorithm, state));
  } else {
    // Job i may start only while fewer than `window` results wait ahead of it; its result goes
    // to slot i % window. Whichever thread finds the next result in order ready hands it, and
    // every ready one after it, to `consume`. Threads take jobs and publish results through
    // atomics, so small files do not make them queue for a lock once per file.
    const size_t window = threadCount * 64;
    std::vector<DigestOutcome> slots(window);
    std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[window]);
    for (size_t i = 0; i < window; ++i)
      ready[i] = false;
    std::atomic<size_t> nextJob{0};
    std::atomic<size_t> nextOut{0};
    std::mutex delivering;
    std::mutex roomMutex;
    std::condition_variable roomForWork;
    std::atomic<int> waitingForRoom{0};

    const auto deliverReady = [&] {
      for (;;) {
        if (!delivering.try_lock())
          return;  // the thread that holds it will also look at what we just published
        size_t out = nextOut.load(std::memory_order_relaxed);
        while (out < jobs.size() && ready[out % window].load(std::memory_order_acquire)) {
          DigestOutcome outcome = std::move(slots[out % window]);
          ready[out % window].store(false, std::memory_order_relaxed);
          deliver(out, outcome);
          nextOut.store(++out, std::memory_order_release);
          if (waitingForRoom.load() > 0) {
            std::lock_guard<std::mutex> lock(roomMutex);
            roomForWork.notify_all();
          }
        }
        delivering.unlock();
        // A result published between the last look and the unlock would otherwise wait.
        if (out >= jobs.size() || !ready[out % window].load(std::memory_order_acquire))
          return;
      }
    };
    const auto work = [&] {
      for (;;) {
        const size_t index = nextJob.fetch_add(1);
        if (index >= jobs.size())
          return;
        if (index >= nextOut.load(std::memory_order_acquire) + window) {
          std::unique_lock<std::mutex> lock(roomMutex);
          ++waitingForRoom;
          while (index >= nextOut.load(std::memory_order_acquire) + window)
            roomForWork.wait_for(lock, std::chrono::milliseconds(10));
          --waitingForRoom;
        }
        slots[index % window] = Hash(jobs[index], algorithm, state);
        ready[index % window].store(true, std::memory_order_release);
        deliverReady();
      }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threadCount; ++t)
      helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
      helper.join();
    deliverReady();
  }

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
