/*
 * Thin wrappers over std::thread that turn a thread-start exception into a false result, plus
 * sleeping and a main-thread test against the id recorded when this file's statics were
 * initialised.
 */
#include "os/threads.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
const std::thread::id kMainThread = std::this_thread::get_id();
}

bool StartDetachedThread(std::function<void()> body) {
  // std::thread reports failure by exception; this layer is the one place allowed to see it.
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (...) {
    return false;
  }
}

bool StartJoinableThread(JoinableThread& thread, std::function<void()> body) {
  // Joining first is needed because assigning to a std::thread that is still joinable calls
  // std::terminate.
  JoinThread(thread);
  try {
    thread.thread = std::thread(std::move(body));
    return true;
  } catch (...) {
    return false;
  }
}

void JoinThread(JoinableThread& thread) {
  if (thread.thread.joinable())
    thread.thread.join();
}

void SleepMilliseconds(int64_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool IsMainThread() {
  return std::this_thread::get_id() == kMainThread;
}

}  // namespace platform
