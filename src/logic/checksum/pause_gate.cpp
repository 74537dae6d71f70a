#include "checksum/pause_gate.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_gateLock;
std::condition_variable g_gateOpened;
bool g_paused = false;  // guarded by g_gateLock
// A copy of `g_paused` that every hashing thread can read without taking the lock: they pass the
// open gate thousands of times a second, and would otherwise queue for the lock.
std::atomic<bool> g_pausedHint{false};
long g_pauseCount = 0;  // guarded by g_gateLock
long g_holdCount = 0;   // guarded by g_gateLock

}  // namespace

void PauseWorker() {
  std::lock_guard<std::mutex> lock(g_gateLock);
  g_paused = true;
  g_pausedHint.store(true);
  ++g_pauseCount;
}

void ResumeWorker() {
  {
    std::lock_guard<std::mutex> lock(g_gateLock);
    g_paused = false;
    g_pausedHint.store(false);
  }
  g_gateOpened.notify_all();
}

long WorkerPauseCount() {
  std::lock_guard<std::mutex> lock(g_gateLock);
  return g_pauseCount;
}

long WorkerHoldCount() {
  std::lock_guard<std::mutex> lock(g_gateLock);
  return g_holdCount;
}

bool IsWorkerPaused() {
  std::lock_guard<std::mutex> lock(g_gateLock);
  return g_paused;
}

void WaitIfPaused() {
  if (!g_pausedHint.load())
    return;
  std::unique_lock<std::mutex> lock(g_gateLock);
  if (g_paused)
    ++g_holdCount;
  g_gateOpened.wait(lock, [] { return !g_paused; });
}
