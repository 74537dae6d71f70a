#include "checksum/hash_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "os/files.h"

namespace {

struct Run {
  size_t count = 0;
  Algorithm algorithm = Algorithm::None;
  EngineOptions options;
  const EngineHooks* hooks = nullptr;
  size_t window = 0;

  std::atomic<bool> stopped{false};
  std::atomic<size_t> nextFile{0};  // the next index a hasher takes
  std::atomic<size_t> nextOut{0};   // the next index handed back

  // Outcome of index i in slot i % window; ready[] says it is there.
  std::vector<DigestOutcome> slots;
  std::unique_ptr<std::atomic<bool>[]> ready;
  std::mutex delivering;

  // Hashers wait here while their index is a window ahead of the one handed back; the read-ahead
  // thread waits here while it is far enough ahead of the hashers.
  std::mutex waitMutex;
  std::condition_variable moved;
  std::atomic<int> waiting{0};

  std::atomic<size_t> hinted{0};
};

bool Proceed(Run& run) {
  if (run.stopped.load(std::memory_order_relaxed))
    return false;
  if (run.hooks->proceed && !run.hooks->proceed()) {
    run.stopped = true;
    return false;
  }
  return !run.stopped.load(std::memory_order_relaxed);
}

bool ProceedThunk(void* context) {
  return Proceed(*static_cast<Run*>(context));
}

void WakeWaiters(Run& run) {
  if (run.waiting.load() > 0) {
    std::lock_guard<std::mutex> lock(run.waitMutex);
    run.moved.notify_all();
  }
}

void Stop(Run& run) {
  run.stopped = true;
  std::lock_guard<std::mutex> lock(run.waitMutex);
  run.moved.notify_all();
}

// Waits until `until` holds or the run stops; false when it stopped.
template <typename Until>
bool WaitFor(Run& run, Until until) {
  if (until())
    return true;
  std::unique_lock<std::mutex> lock(run.waitMutex);
  ++run.waiting;
  while (!until() && !run.stopped.load())
    run.moved.wait_for(lock, std::chrono::milliseconds(20));
  --run.waiting;
  return !run.stopped.load();
}

struct BlockContext {
  Run* run;
  size_t index;
};

void ObserveBlock(void* context, size_t bytes) {
  const BlockContext& block = *static_cast<BlockContext*>(context);
  if (block.run->hooks->onBlock)
    block.run->hooks->onBlock(block.index, bytes);
}

void ObserveOpened(void* context, int64_t size) {
  const BlockContext& block = *static_cast<BlockContext*>(context);
  block.run->hooks->onOpened(block.index, size);
}

DigestOutcome HashOne(Run& run, size_t index) {
  const FileToHash file = run.hooks->fileAt(index);
  if (file.knownFailure != DigestFailure::None) {
    DigestOutcome outcome;
    outcome.failure = file.knownFailure;
    outcome.error = file.knownError;
    return outcome;
  }
  BlockContext block{&run, index};
  const BlockObserver observer = run.hooks->onBlock ? ObserveBlock : nullptr;
  const std::span<const Algorithm> algorithms = file.algorithms.empty()
                                                    ? std::span<const Algorithm>(&run.algorithm, 1)
                                                    : std::span<const Algorithm>(file.algorithms);
  if (file.fromStandardInput)
    return DigestsOfStream(STDIN_FILENO, algorithms, observer, &block);
  DigestReading reading;
  reading.listedAsRegularFile = file.listedAsRegularFile;
  reading.pipelineBuffers = run.options.pipelineBuffers;
  reading.pipelineFrom = run.options.pipelineFrom;
  reading.pipelineCachedFiles = run.options.pipelineCachedFiles;
  reading.observer = observer;
  reading.observerContext = &block;
  if (run.hooks->onOpened)
    reading.opened = ObserveOpened;
  reading.proceed = ProceedThunk;
  reading.proceedContext = &run;
  return DigestsOfFile(file.path, algorithms, reading);
}

// Hands back every outcome that is ready in order. Whichever thread finds the next one ready
// does it; the others go on hashing.
void DeliverReady(Run& run) {
  for (;;) {
    if (!run.delivering.try_lock())
      return;  // the thread that holds it also looks at what was just published
    size_t out = run.nextOut.load(std::memory_order_relaxed);
    while (out < run.count && !run.stopped.load() &&
           run.ready[out % run.window].load(std::memory_order_acquire)) {
      DigestOutcome outcome = std::move(run.slots[out % run.window]);
      run.ready[out % run.window].store(false, std::memory_order_relaxed);
      if (!Proceed(run) || !run.hooks->deliver(out, outcome)) {
        run.delivering.unlock();
        Stop(run);
        return;
      }
      run.nextOut.store(++out, std::memory_order_release);
      WakeWaiters(run);
    }
    run.delivering.unlock();
    // A result published between the last look and the unlock would otherwise wait.
    if (out >= run.count || run.stopped.load() ||
        !run.ready[out % run.window].load(std::memory_order_acquire))
      return;
  }
}

void Hasher(Run& run) {
  for (;;) {
    if (!Proceed(run))
      return;
    const size_t index = run.nextFile.fetch_add(1);
    if (index >= run.count)
      return;
    WakeWaiters(run);  // the read-ahead thread may go one further
    if (!WaitFor(run, [&] { return index < run.nextOut.load() + run.window; }))
      return;
    DigestOutcome outcome = HashOne(run, index);
    if (run.stopped.load())
      return;  // an outcome cut short by the stop is no outcome
    run.slots[index % run.window] = std::move(outcome);
    run.ready[index % run.window].store(true, std::memory_order_release);
    DeliverReady(run);
  }
}

// Asks the kernel to start reading the first bytes of the files just beyond those being hashed,
// so that a cold disk has many requests queued instead of one. Hints cost system calls, so they
// end once a run of files is found in memory already: the rest most likely is too.
void ReadAheadHinter(Run& run) {
  size_t hits = 0;
  for (size_t index = 0; index < run.count && hits < run.options.hintStopAfterHits; ++index) {
    if (!WaitFor(run, [&] { return index < run.nextFile.load() + run.options.hintFiles; }))
      return;
    if (!Proceed(run))
      return;
    if (index < run.nextFile.load())
      continue;  // a hasher has it already
    const FileToHash file = run.hooks->fileAt(index);
    if (file.fromStandardInput || file.knownFailure != DigestFailure::None)
      continue;
    // Devices and FIFOs are never opened: the listing's word, else a look first. Nothing is
    // read here, so O_NONBLOCK may stay.
    platform::OpenOptions openOptions;
    openOptions.listedAsRegularFile = file.listedAsRegularFile;
    openOptions.keepNonBlocking = true;
    const platform::RegularFile opened = platform::OpenRegularFile(file.path, openOptions);
    const int fd = opened.fd;
    if (fd < 0)
      continue;
    if (opened.info.st_size > 0) {
      if (platform::PageInMemory(fd, 0)) {
        ++hits;
      } else {
        hits = 0;
        posix_fadvise(fd, 0, run.options.hintBytes, POSIX_FADV_WILLNEED);
        ++run.hinted;
      }
    }
    close(fd);
  }
}

}  // namespace

int DefaultEngineThreads() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

EngineRun HashFilesInOrder(size_t count, Algorithm algorithm, const EngineOptions& options,
                           const EngineHooks& hooks) {
  Run run;
  run.count = count;
  run.algorithm = algorithm;
  run.options = options;
  run.hooks = &hooks;
  const size_t threads =
      std::min(static_cast<size_t>(options.threads > 0 ? options.threads : DefaultEngineThreads()),
               std::max<size_t>(count, 1));
  run.window = options.waitingResults > 0 ? options.waitingResults + 1 : threads * 64;
  run.slots.resize(run.window);
  run.ready.reset(new std::atomic<bool>[run.window]);
  for (size_t i = 0; i < run.window; ++i)
    run.ready[i] = false;

  std::vector<std::thread> helpers;
  if (options.hintFiles > 0 && count > 1)
    helpers.emplace_back([&run] { ReadAheadHinter(run); });
  for (size_t t = 1; t < threads; ++t)
    helpers.emplace_back([&run] { Hasher(run); });
  Hasher(run);
  // The last outcomes may have been published by threads that found the handing back busy.
  DeliverReady(run);
  WaitFor(run, [&] { return run.nextOut.load() >= count; });
  Stop(run);  // ends a read-ahead thread still waiting for hashers that are gone
  for (std::thread& helper : helpers)
    helper.join();
  DeliverReady(run);

  EngineRun result;
  result.delivered = run.nextOut.load();
  result.stopped = result.delivered < count;
  result.hinted = run.hinted.load();
  return result;
}
