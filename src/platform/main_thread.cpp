#include "platform/main_thread.h"

#include <atomic>
#include <thread>

namespace {

// Written once at start-up, read from any thread.
std::atomic<std::thread::id> MainThreadId{std::thread::id()};

}  // namespace

void RecordMainThread() { MainThreadId = std::this_thread::get_id(); }

bool IsMainThread() {
  const std::thread::id main = MainThreadId;
  return main == std::thread::id() || main == std::this_thread::get_id();
}
