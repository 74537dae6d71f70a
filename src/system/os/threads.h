// Threads for the core. A detached thread is never waited for, so the process can end at any
// time; a joinable one is waited for by its starter before what it uses goes away (a thread still
// ending as the process exits would run its libraries' thread clean-up after they were torn down).
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace platform {

// Starts `body` on a new detached thread. False when no thread could be started.
bool StartDetachedThread(std::function<void()> body);

struct JoinableThread {
  std::thread thread;
};
// Starts `body` on `thread`, after waiting for the one it held, if any. False when no thread
// could be started.
bool StartJoinableThread(JoinableThread& thread, std::function<void()> body);
// Waits until the thread has ended; returns at once when none runs.
void JoinThread(JoinableThread& thread);
void SleepMilliseconds(int64_t milliseconds);
bool IsMainThread();

}  // namespace platform
