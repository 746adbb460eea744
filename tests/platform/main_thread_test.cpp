// The main-thread record behind AssertMainThread.
#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The two flags start out as the opposite of what each check expects, so a thread that failed to
// write its answer would fail the test.
TEST(MainThread, OnlyTheRecordedThreadIsTheMainThread) {
  bool otherBefore = false, otherAfter = true;
  std::thread([&] { otherBefore = IsMainThread(); }).join();
  EXPECT_TRUE(otherBefore) << "with none recorded, no thread is refused";
  RecordMainThread();
  EXPECT_TRUE(IsMainThread());
  AssertMainThread();
  std::thread([&] { otherAfter = IsMainThread(); }).join();
  EXPECT_FALSE(otherAfter);
}

}  // namespace
