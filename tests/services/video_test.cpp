// Video playback on a tiny MP4 made at test time: 10 pictures of 32 x 32 at 25 per
// second (a picture every 40 ms), without B-frames so the decoder holds nothing back.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/debug_text.h"
#include "platform/os/content_path.h"
#include "platform/render/renderer.h"
#include "services/video.h"
#include "test_support.h"
#include "video_clip_support.h"

namespace {

const std::string& ClipFolder() {
  static TempDir folder;
  static bool made = WriteClip(folder / "data/Videos/clip.mp4", 10);
  static const std::string none;
  return made ? folder.path() : none;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ClipFolder().empty()) << "ffmpeg could not write the clip";
    setenv("XDG_DATA_HOME", (xdg_ / "").c_str(), 1);
    SetContentRoot(ClipFolder());
    DebugText.clear();
    RendererType = tNone;
  }
  void TearDown() override { SetContentRoot(""); }

  // Plays the clip and waits until the reading thread has queued every packet, so that
  // each Update finds its packet and the test does not depend on the thread's pace.
  void PlayAndRead(TVideo& video) {
    video.Play();
    ASSERT_TRUE(video.IsPlaying());
    ASSERT_TRUE(WaitForSign([&video] { return video.FinishedDecoding(); }));
  }

  // Registers a listener for each frame 0..10 that records its number.
  void ListenAll(TVideo& video) {
    for (int frame = 0; frame <= 10; ++frame) video.AddFrameListener(frame, [this, frame] { shown_.push_back(frame); });
  }

  TempDir xdg_;
  std::vector<int> shown_;
};

const char* const ClipName = "data\\Videos\\clip.mp4";

TEST_F(VideoTest, ShowsOnePicturePerFrameDurationAndEndsWithStopThenFinished) {
  TVideo video(ClipName, "", false);
  ListenAll(video);
  std::vector<std::string> calls;
  video.SetOnStopCallbackFunction([&] { calls.push_back("stop"); });
  video.SetOnVideoFinishedCallbackFunction([&] { calls.push_back("finished@" + std::to_string(calls.size())); });
  video.SetOnPlayCallbackFunction([&] { calls.push_back("play"); });
  PlayAndRead(video);
  EXPECT_EQ(shown_, std::vector<int>({0}));
  EXPECT_EQ(video.GetFrame(), nullptr);

  video.Update(40);  // first picture decoded and shown; the clock restarts
  EXPECT_EQ(video.CurrentFrame(), 1);
  EXPECT_NE(video.GetFrame(), nullptr);
  EXPECT_EQ(video.TotalElaspedTime(), 0.0f);
  EXPECT_EQ(calls, std::vector<std::string>({"play"}));

  video.Update(20);  // half a picture's time: the next one waits
  EXPECT_EQ(video.CurrentFrame(), 1);
  video.Update(20);
  EXPECT_EQ(video.CurrentFrame(), 2);
  // Decoding runs one picture ahead (the 20 ms step decoded one), so the update that
  // shows the last picture finds the queue empty and stops: the stop callback before the
  // finished one, in that same update.
  for (int frame = 3; frame <= 10; ++frame) {
    EXPECT_TRUE(video.IsPlaying());
    video.Update(40);
    EXPECT_EQ(video.CurrentFrame(), frame);
  }
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(calls, std::vector<std::string>({"play", "stop", "finished@2"}));
  EXPECT_EQ(shown_, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(video.GetFrame(), nullptr);
  EXPECT_EQ(video.UnpackedFilePath(), "");
}

TEST_F(VideoTest, SeveralDuePicturesInOneUpdateEachRunTheirListeners) {
  TVideo video(ClipName, "", false);
  ListenAll(video);
  PlayAndRead(video);
  video.Update(40);  // picture 1, clock restarted
  for (int i = 0; i < 4; ++i) video.Update(5);  // three more decoded (the ring is full), none due yet
  EXPECT_EQ(video.CurrentFrame(), 1);
  video.Update(200);
  EXPECT_EQ(video.CurrentFrame(), 4);
  EXPECT_EQ(shown_, std::vector<int>({0, 1, 2, 3, 4}));
}

TEST_F(VideoTest, HoldForFirstFrameReturnsWithThePictureShown) {
  TVideo video(ClipName, "", false);
  video.m_HoldForFirstFrame = true;
  ListenAll(video);
  video.Play();
  EXPECT_EQ(video.CurrentFrame(), 1);
  EXPECT_NE(video.GetFrame(), nullptr);
  EXPECT_EQ(video.Sprite().Width, 32);
  EXPECT_EQ(video.Sprite().Height, 32);
  EXPECT_EQ(shown_, std::vector<int>({0, 1}));
  video.Stop();
  EXPECT_EQ(video.GetFrame(), nullptr);
}

TEST_F(VideoTest, MissingFileReportsTheErrorAndStopsOnce) {
  for (const char* name : {"data\\Videos\\none.mp4", "data\\Videos\\none"}) {
    SCOPED_TRACE(name);
    DebugText.clear();
    TVideo video(name, "", false);
    int stops = 0;
    video.SetOnStopCallbackFunction([&] { ++stops; });
    video.Play();
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_FALSE(video.IsPaused());
    EXPECT_EQ(stops, 1);
    const size_t code = DebugText.find(std::string("Error Code: -1 Playing Video: ") + name);
    EXPECT_NE(code, std::string::npos) << DebugText;
    // The reading thread's own line reaches the debug text through the main thread,
    // before the line that reports its code.
    EXPECT_LT(DebugText.find("Error: Could not open file - "), code) << DebugText;
  }
}

TEST_F(VideoTest, FileThatIsNoVideoIsRefused) {
  WriteWholeFile(ClipFolder() + "/data/Videos/text.mp4", "not a movie at all");
  TVideo video("data\\Videos\\text.mp4", "", false);
  int stops = 0;
  video.SetOnStopCallbackFunction([&] { ++stops; });
  video.Play();
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(stops, 1);
  EXPECT_NE(DebugText.find("Playing Video: data\\Videos\\text.mp4"), std::string::npos);
  EXPECT_EQ(DebugText.find("Error Code: 0 "), std::string::npos) << DebugText;
}

TEST_F(VideoTest, EmptyNameOnlyLogs) {
  TVideo video;
  int stops = 0;
  video.SetOnStopCallbackFunction([&] { ++stops; });
  video.Play();
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(DebugText, "Video File :  Does Not Exist\xA7");
}

TEST_F(VideoTest, PauseFreezesTimeAndPlayOnlyResumes) {
  TVideo video(ClipName, "", false);
  int pauses = 0;
  video.SetOnPauseCallbackFunction([&] { ++pauses; });
  PlayAndRead(video);
  video.Update(40);
  video.Pause();
  EXPECT_EQ(pauses, 1);
  for (int i = 0; i < 5; ++i) video.Update(40);
  EXPECT_EQ(video.CurrentFrame(), 1);
  video.Play();  // resumes without starting afresh
  EXPECT_FALSE(video.IsPaused());
  EXPECT_EQ(video.CurrentFrame(), 1);
  video.Update(40);
  EXPECT_EQ(video.CurrentFrame(), 2);
  video.Play();  // already playing: nothing
  EXPECT_EQ(video.CurrentFrame(), 2);

  // Pause then Stop: the next Play only clears the pause, the one after starts again.
  video.Pause();
  video.Stop();
  EXPECT_TRUE(video.IsPaused());
  video.Play();
  EXPECT_FALSE(video.IsPaused());
  EXPECT_FALSE(video.IsPlaying());
  video.Play();
  EXPECT_TRUE(video.IsPlaying());
  EXPECT_EQ(video.CurrentFrame(), 0);
  video.Stop();
}

TEST_F(VideoTest, LoopingKeepsCountingWithoutStopping) {
  TVideo video(ClipName, "", false);
  video.m_doLoop = true;
  int stops = 0;
  video.SetOnStopCallbackFunction([&] { ++stops; });
  video.Play();
  // Frames of 40 ms until the reading thread, at its own pace, has fed 25 pictures.
  WaitForSign([&video] {
    video.Update(40);
    return video.CurrentFrame() >= 25;
  });
  EXPECT_GE(video.CurrentFrame(), 25);
  EXPECT_TRUE(video.IsPlaying());
  EXPECT_EQ(stops, 0);
  video.Stop();  // joins the reading thread while it is still reading
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(stops, 0);  // a looping video has no stop callback
}

TEST_F(VideoTest, LoopSetAfterReadingEndedRestartsAfresh) {
  TVideo video(ClipName, "", false);
  int finished = 0;
  video.SetOnVideoFinishedCallbackFunction([&] { ++finished; });
  PlayAndRead(video);
  for (int i = 0; i < 10; ++i) video.Update(40);
  EXPECT_EQ(video.CurrentFrame(), 10);
  video.m_doLoop = true;
  video.Update(40);  // empty queue after the end: stop and play again
  EXPECT_TRUE(video.IsPlaying());
  EXPECT_EQ(video.CurrentFrame(), 0);
  EXPECT_EQ(finished, 0);
  video.Stop();
}

TEST(VideoPacketQueueTest, CountsBytesAndFlushes) {
  TVideoPacketQueue queue;
  EXPECT_EQ(queue.Get(), nullptr);
  for (int size : {100, 250}) {
    auto wrapper = std::make_unique<TAVPacketWrp>();
    EXPECT_TRUE(IsFlushPacket(*wrapper->Packet));
    std::vector<uint8_t> bytes(size, 7);
    // A packet that borrows its bytes: the queue must make them its own.
    wrapper->Packet->data = bytes.data();
    wrapper->Packet->size = size;
    ASSERT_EQ(queue.Put(wrapper), 0);
    EXPECT_EQ(wrapper, nullptr);
  }
  EXPECT_EQ(queue.Size(), 350);
  auto first = queue.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Packet->size, 100);
  EXPECT_EQ(first->Packet->data[99], 7);
  EXPECT_EQ(queue.Size(), 250);
  queue.Flush();
  EXPECT_EQ(queue.Size(), 0);
  EXPECT_EQ(queue.Get(), nullptr);
}

}  // namespace
