// The cut-scene screen draws the running cut-scene at its frame's progress, so the
// slide show's fades and cross-fades show in the game and not only in the player's tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL_opengl.h>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/loading_frames.h"
#include "core/screen_state.h"
#include "core/world_events.h"
#include "platform/logger.h"
#include "platform/render/frame_draw.h"
#include "platform/text/fonts.h"
#include "services/cutscene_player.h"
#include "services/cutscene_test_support.h"

namespace {

// True only when the shell reports ffmpeg's exit status as 0, so a missing ffmpeg fails the
// caller's ASSERT. The path goes to the shell in single quotes and must hold none itself.
bool ColourImage(const std::string& path, const char* colour) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=" + std::string(colour) +
                      ":size=1024x768 -frames:v 1 '" + path + "' </dev/null").c_str()) == 0;
}

class CutsceneScreen : public CutsceneDrawingTest {
 protected:
  // A skip here leaves out the test body, but googletest still calls TearDown.
  void SetUp() override {
    if (!OpenPlayer(tOpenGL)) GTEST_SKIP() << "no display";
  }
  // The running flag, index and progress are globals that outlive the fixture, so they are reset
  // here lest a later test start in the middle of a cut-scene.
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
  // The fade-out takes the last 200 of the frame's 999, from 799 on, so progress 0.5 (about 500)
  // lies before it and 0.9 (about 899) half-way through.
  show.frame[0].transitionOutDuration = 200;
  std::filesystem::create_directories(dir_ / "data/Cutscenes");
  ASSERT_TRUE(WriteCutsceneFile(dir_ / "data/Cutscenes/show.cutscene", show));
  CutSceneLoad("data\\Cutscenes\\show.cutscene", 0x000000, 0, 0);
  ASSERT_EQ(CutsceneFrames.size(), 2u);

  CutsceneRunning = true;
  CutsceneFrameIndex = 0;
  const struct {
    float progress;
    // 64 and 128 are a quarter and a half of 255: red at half strength over black gives 128, and
    // blue laid half over that leaves 64 of red and adds 128 of blue.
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

// With the developer overlay shown, the cut-scene screen carries the frame rate and the
// video memory in use in white at its top left; without it, nothing is written there.
TEST_F(CutsceneScreen, TheDeveloperOverlayWritesItsTwoLines) {
  // The font is copied into the test's own folder because LoadTTFFont is given a path relative to
  // the content.
  WriteWholeFile(dir_ / "data/font/KozGoPro-Heavy.ttf",
                 ReadWholeFile(std::string(ENGINE_SOURCE_DIR) + "/sample/data/font/KozGoPro-Heavy.ttf"));
  InitTTFEngine();
  LoadTTFFont("data\\font\\KozGoPro-Heavy.ttf", 12, 255, 255, 255, 800, 600, 0, 0, false, false, false, false,
              StartupFont);
  TGameEngine engine;
  engine.m_DebugInfo = std::make_unique<TDebugInfo>();
  GameEngine = &engine;
  GameEnginePublished = true;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    engine.m_DebugInfo->display = shown;
    BeginRendering();
    RenderCutsceneFrame();
    std::vector<uint8_t> pixels(260 * 60 * 4);
    glReadBuffer(GL_BACK);
    // OpenGL counts rows from the bottom, so starting at 768 - 60 reads the top 60 rows. The read
    // comes before EndRendering, while the back buffer still holds this frame.
    glReadPixels(0, 768 - 60, 260, 60, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EndRendering();
    int white = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      white += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200;
    if (shown) {
      EXPECT_GT(white, 40) << "\"Frame Rate: ... FPS\" and \"VRAM USED:... MB\"";
    } else {
      EXPECT_EQ(white, 0);
    }
  }
  // The engine is a local of this test, so the global pointer to it is cleared before it goes out
  // of scope.
  GameEnginePublished = false;
  GameEngine = nullptr;
  FreeTTFFont(StartupFont);
  EndTTFEngine();
}

}  // namespace
