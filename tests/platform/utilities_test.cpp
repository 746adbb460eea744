// Frame timing, conversions, timers, the clean-up queue and opening web pages.
#include "platform/utilities.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render_test_support.h"
#include "sanitizer_build.h"

#if ENGINE_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The timing functions work on global variables, so each test starts from the same state: no frame
// duration, factor 1 and a clock at 1. SDL's timer has to be running before any ticks are read.
class FrameTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
    FrameDuration = 0;
    ChronoFactor = 1.0f;
    Chrono = 1.0f;
  }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(FrameTimingTest, LongFrameIsCappedAt500) {
  // Pretends the last frame began two seconds ago; the measured 2000 ms must come back as 500,
  // both as the result and as the stored duration.
  LastFrameTicks = SDL_GetTicks() - 2000;
  EXPECT_FLOAT_EQ(CalcFrameDuration(), 500.0f);
  EXPECT_EQ(getFrameDuration(), 500);
  // The next measurement starts from now.
  EXPECT_LE(CalcFrameDuration(), 50.0f);
}

TEST_F(FrameTimingTest, ClockStandsStillWhileInactive) {
  FrameDuration = 40;
  // The clock starts at 1 and gains the frame duration times the factor: 1 + 40 * 1 = 41. With
  // factor 0 it gains nothing.
  UpdateChrono(1.0f);
  EXPECT_FLOAT_EQ(GetChrono(), 41.0f);
  EXPECT_FLOAT_EQ(TimedValue(10), 0.04f);  // the frame's length in seconds
  UpdateChrono(0.0f);
  EXPECT_FLOAT_EQ(GetChrono(), 41.0f);
  EXPECT_FLOAT_EQ(TimedValue(10), 0.0f);
  EXPECT_FLOAT_EQ(TimedValue(12345), 0.0f);
}

// TimedValue writes the clamped duration back as well as using it: 0 is stored as 1 and 5000 as
// 1000, so the second call returns one full second.
TEST_F(FrameTimingTest, TimedValueClampsTheStoredDuration) {
  FrameDuration = 0;
  TimedValue(1);
  EXPECT_EQ(getFrameDuration(), 1);
  FrameDuration = 5000;
  EXPECT_FLOAT_EQ(TimedValue(10), 1.0f);
  EXPECT_EQ(getFrameDuration(), 1000);
}

TEST_F(FrameTimingTest, FramesPerSecond) {
  // The rate is 1000 divided by the duration and cut to a whole number, so 16 ms gives 62. Zero
  // and negative durations give 1.
  const std::pair<int32_t, int32_t> rows[] = {{16, 62}, {20, 50}, {1, 1000}, {0, 1}, {-5, 1}, {500, 2}};
  for (const auto& [duration, fps] : rows) {
    FrameDuration = duration;
    EXPECT_EQ(GetFPS(), fps) << duration;
  }
}

TEST_F(FrameTimingTest, LimitFramesWaitsForTheFrameLength) {
  LastFrameTicks = SDL_GetTicks();
  LimitFrames(20);  // 50 ms a frame
  // Measured from the tick set above, so this also relies on LimitFrames leaving LastFrameTicks
  // unchanged.
  EXPECT_GE(SDL_GetTicks() - LastFrameTicks, 50u);
  // A long pause is forgotten: the next frame measures about one frame at 50 fps.
  LastFrameTicks = SDL_GetTicks() - 10000;
  ResetFrameRate();
  EXPECT_GE(getFrameDuration(), 10);
  EXPECT_LT(getFrameDuration(), 100);
}

TEST(Utilities, ITS) {
  // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int,
  // so its negation could not be written as a plain int literal.
  const std::pair<int32_t, const char*> rows[] = {
      {0, "0"}, {-45, "-45"}, {7, "7"}, {10, "10"}, {1000000000, "1000000000"}, {999999999, "999999999"},
      {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}, {-10, "-10"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(ITS(value), text) << value;
}

TEST(Utilities, SplitString) {
  struct Row {
    char separator;
    std::string text;
    std::vector<std::string> parts;
  };
  // With a comma as separator, a space also splits ("a b,c" gives three parts), but spaces around
  // a comma add no empty parts. Quotes keep separators and spaces together, and a doubled quote
  // inside them stands for one. A trailing separator yields an empty last part, while empty text
  // yields no parts.
  const Row rows[] = {
      {',', "a,b,,c", {"a", "b", "", "c"}},
      {',', "a b,c", {"a", "b", "c"}},
      {',', "a,", {"a", ""}},
      {',', "", {}},
      {',', "  a , b", {"a", "b"}},
      {',', "\"x, y\",z", {"x, y", "z"}},
      {',', "\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
      {';', "1;2;3", {"1", "2", "3"}},
      {';', "1,2", {"1,2"}},
      {',', ",a", {"", "a"}},
  };
  for (const Row& r : rows) {
    // Starts with an old entry to show that SplitString replaces the contents of the vector
    // instead of appending to them.
    std::vector<std::string> parts = {"left over"};
    SplitString(r.separator, r.text, parts);
    EXPECT_EQ(parts, r.parts) << r.text;
  }
}

TEST(Utilities, MemoryFigures) {
  EXPECT_GT(getUsedRAM(), 1024u * 1024u);
  EXPECT_GT(getTotalRAM(), getUsedRAM());
  const uint32_t a = GetTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uint32_t elapsed = GetTicks() - a;
  // One millisecond less than the sleep, because both readings are whole milliseconds.
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 2000u);
}

// Makes the fixture's manager the active one, which is where a timer unregisters itself when
// deleted. The pointer is cleared before the manager member is destroyed, so it never refers to a
// dead object.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { ActiveTimerManager = &manager; }
  void TearDown() override {
    ActiveTimerManager = nullptr;
    FrameElapsedTime = 0;
  }
  TTimerManager manager;
};

TEST_F(TimerTest, ProgressFollowsTheFrameTime) {
  TTimer* timer = manager.AddTimer(2.0f);
  EXPECT_EQ(timer->Duration(), 2.0f);
  // Each Update adds 500 ms to a two-second timer: three make 1.5 / 2 = 0.75, the fourth reaches
  // the end and the fifth gives 1.25.
  FrameElapsedTime = 500;
  for (int i = 0; i < 3; ++i) manager.Update();
  EXPECT_FLOAT_EQ(timer->getProgress(), 0.75f);
  EXPECT_FALSE(timer->IsFinished());
  manager.Update();
  EXPECT_TRUE(timer->IsFinished());
  manager.Update();
  EXPECT_FLOAT_EQ(timer->getProgress(), 1.25f);  // keeps counting past the end
  timer->Reset();
  EXPECT_FLOAT_EQ(timer->getProgress(), 0.0f);
  EXPECT_FLOAT_EQ(timer->elapsedTime, 0.0f);
}

TEST_F(TimerTest, FreeingATimerUnregistersIt) {
  TTimer* first = manager.AddTimer(1);
  TTimer* second = manager.AddTimer(1);
  delete first;
  ASSERT_EQ(manager.Timers().size(), 1u);
  EXPECT_EQ(manager.Timers()[0], second);
  // A timer made directly was never registered: freeing it leaves the list alone.
  auto* loose = new TTimer(3);
  delete loose;
  EXPECT_EQ(manager.Timers().size(), 1u);
  // RemoveTimer only takes the timer off the list; the caller still owns it and has to delete it.
  manager.RemoveTimer(second);
  EXPECT_TRUE(manager.Timers().empty());
  delete second;
}

TEST(TimerManager, FreesItsTimersEvenWhenNotTheEnginesOne) {
  ActiveTimerManager = nullptr;
  auto* manager = new TTimerManager;
  manager->AddTimer(1);
  manager->AddTimer(2);
  // A timer unregisters itself from the engine's manager only: this one must take each
  // timer out itself, or its destructor never ends. It is freed on a thread of its own so
  // that a destructor that hangs fails the test instead of stalling the run.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The promise is shared and captured by value, so the detached thread can still use it if the
  // wait below gives up and the test returns first.
  std::thread([manager, done] {
    delete manager;
    done->set_value();
  }).detach();
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the destructor does not end";
#if ENGINE_TEST_ASAN
  // Both timers are freed: the leak checker finds nothing left over.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// Counts its destructions in a static counter, which each test resets. When both pointers are set,
// its destructor queues another object, so a queue can be made to grow while it is being emptied.
struct Tracked {
  static inline std::atomic<int> freed{0};
  TCleanUpManager* queue = nullptr;
  Tracked* next = nullptr;
  ~Tracked() {
    ++freed;
    if (queue != nullptr && next != nullptr) queue->AddItemToDelete(next);
  }
};

TEST(CleanUpManager, ObjectsQueuedByADestructorGoInTheSameUpdate) {
  Tracked::freed = 0;
  TCleanUpManager queue;
  auto* second = new Tracked;
  auto* first = new Tracked;
  first->queue = &queue;
  first->next = second;
  queue.AddItemToDelete(first);
  // Queuing alone frees nothing. The Update below deletes the first object, whose destructor adds
  // the second, and must carry on until that one is gone too.
  EXPECT_EQ(Tracked::freed, 0);
  queue.Update();
  EXPECT_EQ(Tracked::freed, 2);
  EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(CleanUpManager, FreesWhatIsLeftWhenFreed) {
  Tracked::freed = 0;
  {
    TCleanUpManager queue;
    queue.AddItemToDelete(new Tracked);
    queue.AddItemToDelete(new Tracked);
  }
  EXPECT_EQ(Tracked::freed, 2);
}

TEST(CleanUpManager, AppendsFromAnotherThreadAreSafe) {
  Tracked::freed = 0;
  TCleanUpManager queue;
  constexpr int kItems = 20000;
  // Appends from a second thread while the main thread keeps calling Update until half of the
  // objects are freed, so adding and freeing overlap.
  std::thread mixer([&] {
    for (int i = 0; i < kItems; ++i) queue.AddItemToDelete(new Tracked);
  });
  while (Tracked::freed < kItems / 2) queue.Update();
  mixer.join();
  // Takes what was queued after the loop stopped. An exact total shows that no object was lost or
  // freed twice.
  queue.Update();
  EXPECT_EQ(Tracked::freed, kItems);
}

class OpenURLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in browser opener that records its arguments, first on the search path.
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + (dir / "args") + "\"\n";
    WriteWholeFile(dir / "bin/xdg-open", script);
    ASSERT_EQ(chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
    oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // Changes the environment of the whole test process, which is why TearDown puts the old path
    // back.
    setenv("PATH", (dir / "bin:" + oldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }
  // What the opener wrote, once it has written it: it runs in a process of its own, at its
  // own pace.
  std::string WaitForArgs() {
    std::string text;
    WaitForSign([&] {
      text = ReadWholeFile(dir / "args");
      return !text.empty() && text.back() == '\n';
    });
    return text;
  }
  TempDir dir;
  std::string oldPath;
};

TEST_F(OpenURLTest, WebAddressGoesToTheOpenerAsOneArgument) {
  TestLog log;
  // Contains a space, a semicolon and shell expansions. If a shell interpreted the address, it
  // would be split and the touch could create "pwned"; the opener must get it as one unchanged
  // argument.
  const std::string address = "https://example.com/a b?x=1;touch${IFS}" + (dir / "pwned") + "&y=$(id)";
  OpenURL(address);
  EXPECT_EQ(WaitForArgs(), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_TRUE(log.Has(":OpenURL Called:" + address + "\r\n"));
  EXPECT_FALSE(log.Has("refused"));
}

TEST_F(OpenURLTest, OtherAddressesAreRefused) {
  TestLog log;
  // Besides other schemes, this covers an option-like "-h", an http address with nothing after the
  // slashes and one with a line break inside.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h", "ftp://example.com", "http://",
                              "http://x\ny"}) {
    OpenURL(address);
    EXPECT_TRUE(log.Has("OpenURL refused, not an http or https address:" + std::string(address))) << address;
  }
  OpenURL("");
  // The opener runs in its own process, so one started by mistake gets time to write its file
  // before the check that none exists.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(dir / "args"));
  EXPECT_TRUE(log.Has(":OpenURL Called:\r\n"));
}

}  // namespace
