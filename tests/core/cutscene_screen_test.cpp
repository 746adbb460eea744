// The cut-scene screen draws the running cut-scene at its frame's progress, so the
// slide show's fades and cross-fades show in the game and not only in the player's tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/loading_frames.h"
#include "core/screen_state.h"
#include "core/world_events.h"
#include "platform/render/frame_draw.h"
#include "services/cutscene_player.h"
#include "services/cutscene_test_support.h"

namespace {

bool ColourImage(const std::string& path, const char* colour) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=" + std::string(colour) +
                      ":size=1024x768 -frames:v 1 '" + path + "' </dev/null").c_str()) == 0;
}

class CutsceneScreen : public CutsceneDrawingTest {
 protected:
  void SetUp() override {
    if (!OpenPlayer(tOpenGL)) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    CutsceneRunning = false;
    CutsceneFrameIndex = 0;
    CutsceneFrameProgress = 0.0f;
    CutsceneDrawingTest::TearDown();
  }
};

TEST_F(CutsceneScreen, DrawsTheRunningFrameAtItsProgress) {
  ASSERT_TRUE(ColourImage(dir_ / "data/art/red.png", "0xff0000"));
  ASSERT_TRUE(ColourImage(dir_ / "data/art/blue.png", "0x0000ff"));
  TCutScene show;
  show.numberOfFrames = 2;
  show.frame.resize(2);
  for (int i = 0; i < 2; ++i) {
    TCutSceneLayer& layer = show.frame[static_cast<size_t>(i)].layer[0];
    layer.visualFilename = i == 0 ? "data\\art\\red.png" : "data\\art\\blue.png";
    for (TCutSceneKeyframe& k : layer.keyframe) k.screenX = k.screenY = 0.5f;
    show.frame[static_cast<size_t>(i)].numberOfLayers = 1;
    show.frame[static_cast<size_t>(i)].duration = 999;
  }
  show.frame[0].transitionOutDuration = 200;
  std::filesystem::create_directories(dir_ / "data/Cutscenes");
  ASSERT_TRUE(WriteCutsceneFile(dir_ / "data/Cutscenes/show.cutscene", show));
  CutSceneLoad("data\\Cutscenes\\show.cutscene", 0x000000, 0, 0);
  ASSERT_EQ(CutsceneFrames.size(), 2u);

  CutsceneRunning = true;
  CutsceneFrameIndex = 0;
  const struct {
    float progress;
    int r, b;
  } rows[] = {{0.5f, 255, 0}, {0.9f, 64, 128}};  // before the fade-out, then half-way through it
  for (const auto& row : rows) {
    SCOPED_TRACE(row.progress);
    CutsceneFrameProgress = row.progress;
    BeginRendering();
    RenderCutsceneFrame();
    const TRgb got = Pixel(100, 100);
    EXPECT_NEAR(got.r, row.r, 6) << Text(got);
    EXPECT_NEAR(got.g, 0, 6) << Text(got);
    EXPECT_NEAR(got.b, row.b, 6) << Text(got);
  }
}

}  // namespace
