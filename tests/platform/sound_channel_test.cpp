// The sound output's per-channel finished callbacks and its sample-volume hook, without
// any sound object of the services.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/content_path.h"
#include "render_test_support.h"
#include "platform/sound.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

// Gives each test an open mixer, a long chunk to loop, a short one that ends by itself, and two
// owner keys. A test registers a callback under a key, ends the channel through StopChannel,
// EndSound or natural playback followed by MusicPump, then checks what ran.
class SoundChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper returns only from that helper; this wrapper makes SetUp stop too,
    // so no sound is loaded after a failed open.
    ASSERT_NO_FATAL_FAILURE(OpenMixerWithTestSounds(dir_));
    longChunk_ = LoadSound("long.wav");
    shortChunk_ = LoadSound("short.wav");
    ASSERT_NE(longChunk_, nullptr);
    ASSERT_NE(shortChunk_, nullptr);
  }
  void TearDown() override {
    // Comes before the chunks are closed, since a channel may still be looping one. EndSound also
    // runs callbacks still waiting, so a test that captures locals by reference must have its
    // callbacks run or cleared before it returns.
    EndSound();
    CloseSound(longChunk_);
    CloseSound(shortChunk_);
    SetContentRoot("");
  }
  static void WaitUntilEnded(int32_t channel) { ASSERT_TRUE(WaitForChannelEnd(channel)); }

  TempDir dir_;
  Mix_Chunk* longChunk_ = nullptr;
  Mix_Chunk* shortChunk_ = nullptr;
  // Only the addresses matter, as two distinct keys; the values are not read.
  int a_ = 0, b_ = 0;  // owner keys
};

TEST_F(SoundChannelTest, HaltRunsTheCallbackOnceAndForgetsTheOwner) {
  const int32_t channel = PlaySoundLoop(longChunk_, 1.0f);
  ASSERT_NE(channel, -1);
  std::vector<std::string> log;
  SetChannelFinishedCallBack(channel, &a_, [&log] { log.push_back("a"); });
  EXPECT_EQ(ChannelFinishedOwner(channel), &a_);
  // The same owner again keeps its first callback.
  SetChannelFinishedCallBack(channel, &a_, [&log] { log.push_back("a2"); });
  // Stopping runs the callback before the call returns, so the log is checked without a pump.
  StopChannel(channel);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(ChannelFinishedOwner(channel), nullptr);
  // A later pump must not run the completed callback a second time.
  MusicPump();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(SoundChannelTest, ChannelEndingByItselfRunsAtTheNextPumpOnTheMainThread) {
  const int32_t channel = PlaySoundVolume(shortChunk_, 1.0f);
  ASSERT_NE(channel, -1);
  std::thread::id ranOn;
  int runs = 0;
  SetChannelFinishedCallBack(channel, &a_, [&] {
    ranOn = std::this_thread::get_id();
    ++runs;
  });
  WaitUntilEnded(channel);
  EXPECT_EQ(runs, 0) << "nothing runs on the mixer's thread";
  MusicPump();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(ChannelFinishedOwner(channel), nullptr);
}

TEST_F(SoundChannelTest, ANewOwnerCompletesTheOldOneFirstAndClearingIsPerOwner) {
  const int32_t channel = PlaySoundVolume(shortChunk_, 1.0f);
  ASSERT_NE(channel, -1);
  std::vector<std::string> log;
  SetChannelFinishedCallBack(channel, &a_, [&log] { log.push_back("a"); });
  // The sound has ended but nothing has pumped, so a's callback is still pending when the channel
  // is reused.
  WaitUntilEnded(channel);
  ASSERT_EQ(PlaySoundLoop(longChunk_, 1.0f), channel) << "the mixer hands out the same channel";
  // Registering b first runs a's pending callback, which leaves the log at {"a"} with b as owner.
  SetChannelFinishedCallBack(channel, &b_, [&log] { log.push_back("b"); });
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(ChannelFinishedOwner(channel), &b_);
  MusicPump();  // the channel plays again: b is not completed
  EXPECT_EQ(log.size(), 1u);
  ClearChannelFinishedCallBack(channel, &a_);  // not a's any more: stays
  EXPECT_EQ(ChannelFinishedOwner(channel), &b_);
  ClearChannelFinishedCallBack(channel, &b_);
  EXPECT_EQ(ChannelFinishedOwner(channel), nullptr);
  // b was cleared, so stopping the channel adds nothing to the log.
  StopChannel(channel);
  EXPECT_EQ(log.size(), 1u);
  // Out-of-range channels are ignored.
  SetChannelFinishedCallBack(-1, &a_, [&log] { log.push_back("x"); });
  // Valid channels run from 0 to SoundChannelCount - 1, so this is the first one past the end.
  SetChannelFinishedCallBack(SoundChannelCount, &a_, [&log] { log.push_back("x"); });
  EXPECT_EQ(ChannelFinishedOwner(-1), nullptr);
  EXPECT_EQ(ChannelFinishedOwner(SoundChannelCount), nullptr);
}

TEST_F(SoundChannelTest, EndSoundCompletesEveryWaitingOwner) {
  const int32_t first = PlaySoundLoop(longChunk_, 1.0f);
  const int32_t second = PlaySoundLoop(longChunk_, 1.0f);
  int runs = 0;
  SetChannelFinishedCallBack(first, &a_, [&runs] { ++runs; });
  SetChannelFinishedCallBack(second, &b_, [&runs] { ++runs; });
  // Both channels are still looping and no pump follows: EndSound itself must run the two
  // callbacks.
  EndSound();
  EXPECT_EQ(runs, 2);
}

// A sound file that the data does not have: the error line names the file and says what
// went wrong, even when the mixer has no error text of its own.
TEST_F(SoundChannelTest, AMissingFileIsLoggedAsNotFound) {
  TestLog log;
  Mix_SetError("%s", "");
  EXPECT_EQ(LoadSound("data\\sfx\\missing.ogg"), nullptr);
  EXPECT_TRUE(log.Has("data\\sfx\\missing.ogg: file not found\r\n")) << log.Text();
}

TEST(SoundSampleVolume, TheInstalledHookHearsEveryChange) {
  std::vector<float> heard;
  SampleVolumeChanged = [&heard](float volume) { heard.push_back(volume); };
  SetSampleVolume(0.25f);
  SetSampleVolume(1.0f);
  // The hook outlives the test but captures the local vector, so it has to be removed before
  // returning.
  SampleVolumeChanged = nullptr;
  SetSampleVolume(0.5f);  // no hook: only the master volume changes
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));
  // 0.5 is exact in binary floating point, so plain equality works here.
  EXPECT_EQ(GetSampleVolume(), 0.5f);
  // Restores full volume, so that later tests in this process don't start at 0.5.
  SetSampleVolume(1.0f);
}

}  // namespace

