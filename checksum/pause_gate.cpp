#include "checksum/pause_gate.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex gateLock;
std::condition_variable gateOpened;
bool paused = false;  // guarded by gateLock
// A copy of `paused` that every hashing thread can read without taking the lock: they pass the
// open gate thousands of times a second, and would otherwise queue for the lock.
std::atomic<bool> pausedHint{false};
long pauseCount = 0;  // guarded by gateLock
long holdCount = 0;   // guarded by gateLock

}  // namespace

void PauseWorker() {
  std::lock_guard<std::mutex> lock(gateLock);
  paused = true;
  pausedHint.store(true);
  ++pauseCount;
}

void ResumeWorker() {
  {
    std::lock_guard<std::mutex> lock(gateLock);
    paused = false;
    pausedHint.store(false);
  }
  gateOpened.notify_all();
}

long WorkerPauseCount() {
  std::lock_guard<std::mutex> lock(gateLock);
  return pauseCount;
}

long WorkerHoldCount() {
  std::lock_guard<std::mutex> lock(gateLock);
  return holdCount;
}

bool IsWorkerPaused() {
  std::lock_guard<std::mutex> lock(gateLock);
  return paused;
}

void WaitIfPaused() {
  if (!pausedHint.load())
    return;
  std::unique_lock<std::mutex> lock(gateLock);
  if (paused)
    ++holdCount;
  gateOpened.wait(lock, [] { return !paused; });
}
