// The global images and cursor sets, loaded with the engine on a real loading thread in
// the renderer's thread-safe mode, then uploaded on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/app_main.h"
#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/loading_thread.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/render/draw_line.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/render_test_support.h"
#include "scene/particles/particle_engine.h"

namespace {

// Loads the engine's global images on a worker thread while the main thread polls
// LoadingPercentage, then checks that StopThreadSafeGfx performs the uploads held back until then.
// The cursor table supplies the expected frame counts, delays and sizes, and the sizes add up to
// the expected video memory total. Two small tests cover the choice of a cursor frame by time and
// the reset of the live particle count. The images are globals, so the loading test disposes of
// them itself before it resets the renderer.
const std::string kSample = std::string(ENGINE_SOURCE_DIR) + "/sample";

// Goes over each set's whole frame array, not just its first nbFrames entries, so it also passes
// sprites that no image was loaded into.
void DisposeGlobalImages() {
  for (TCursorSet& set : CursorSets)
    for (TSprite& frame : set.frame) DisposeSprite(frame);
  for (TSprite* sprite : {&BlackSprite, &WhiteSprite, &LineSprite, &SceneRenderTarget}) DisposeSprite(*sprite);
}

TEST(GlobalData, LoadsOnTheLoadingThreadAndUploadsOnTheMainThread) {
  if (!HasDisplay()) GTEST_SKIP() << "needs the virtual display";
  TestLog log;
  ResetRendererState();
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tOpenGL));
  SetContentRoot(kSample);
  LoadingPercentage = 0;
  // Has to come before the loader starts: from here to StopThreadSafeGfx the worker's images wait
  // for their upload.
  StartThreadSafeGfx();
  std::atomic<bool> done{false};
  std::thread loader([&] {
    GameEngine = new TGameEngine();
    GameEngine->Initialize();
    InitGlobalData();
    InitGameData();
    done = true;
  });
  // Every value the loading screen can see is one the steps name, in increasing order.
  std::vector<int32_t> seen;
  // Polling can miss a value that passes quickly, so the checks below ask only for known values in
  // rising order, not for every step.
  while (!done) {
    const int32_t value = LoadingPercentage;
    if (seen.empty() || seen.back() != value) seen.push_back(value);
  }
  loader.join();
  const std::set<int32_t> allowed = {0, 1, 65, 80, 82, 83, 85, 86, 88, 89, 92, 93, 94, 95, 96, 97, 98, 99};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(allowed.count(seen[i])) << seen[i];
    if (i > 0) {
      EXPECT_GT(seen[i], seen[i - 1]);
    }
  }
  EXPECT_EQ(LoadingPercentage.load(), 99);
  // Nothing reached the video memory off the main thread.
  EXPECT_TRUE(SceneRenderTarget._mustRefresh);
  EXPECT_FALSE(CursorSets[CursorKindPointer].frame[0].isLoadedInVRAM);
  StopThreadSafeGfx();
  EXPECT_TRUE(SceneRenderTarget.isLoadedInVRAM);
  EXPECT_TRUE(SceneRenderTarget.isTarget);
  EXPECT_EQ(SceneRenderTarget.Width, 1024);
  EXPECT_TRUE(CursorSets[CursorKindPointer].frame[0].isLoadedInVRAM);

  // SDL builds no colour cursors: the first kind fails and the game draws its own.
  EXPECT_FALSE(SystemCursorsUsable);
  EXPECT_TRUE(CursorDrawingEnabled);
  int64_t bytes = 0;
  for (const TSprite* sprite : {&BlackSprite, &WhiteSprite, &LineSprite}) {
    EXPECT_GT(sprite->Width, 0);
    bytes += int64_t{sprite->Width} * sprite->Height * 4;
  }
  for (int32_t kind = 0; kind < CursorKindCount; ++kind) {
    const TCursorSet& set = CursorSets[kind];
    EXPECT_EQ(set.nbFrames, CursorKinds[kind].frames) << kind;
    EXPECT_EQ(set.frameDelay, CursorKinds[kind].frameDelay) << kind;
    for (int32_t i = 0; i < set.nbFrames; ++i) {
      // Kind 0 is expected to have width 0, so its frames add nothing to the byte total, whatever
      // their height.
      EXPECT_EQ(set.frame[i].Width, kind == 0 ? 0 : CursorKinds[kind].width) << kind;
      EXPECT_EQ(set.frame[i].Height, CursorKinds[kind].height) << kind;
      bytes += int64_t{set.frame[i].Width} * set.frame[i].Height * 4;
    }
  }
  EXPECT_EQ(CursorSets[CursorKindTalk].nbFrames, 4);
  EXPECT_EQ(CursorSets[CursorKindTalk].frameDelay, 400);
  EXPECT_EQ(GameEngine->DebugInfo()->UIVRAM, bytes);
  EXPECT_FALSE(log.Has("error loading image")) << log.Text();

  delete GameEngine;
  GameEngine = nullptr;
  DisposeGlobalImages();
  SetContentRoot("");
  ResetRendererState();
}

// The rows fit time / delay rounded with halves to the even number, then taken modulo the frame
// count: 600 / 400 = 1.5 gives 2, 1000 / 400 = 2.5 also gives 2, and 1400 / 400 = 3.5 gives 4,
// which wraps to 0.
TEST(GlobalData, CursorFramesAdvanceByTheirDelay) {
  const struct {
    float time;
    int32_t delay, frames, expected;
  } rows[] = {{0, 400, 4, 0}, {199, 400, 4, 0}, {200, 400, 4, 0}, {600, 400, 4, 2}, {1000, 400, 4, 2},
              {1400, 400, 4, 0}, {1700, 400, 4, 0}, {1801, 400, 4, 1}, {99999, 10000, 1, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(CursorFrameAt(row.time, row.delay, row.frames), row.expected) << row.time;
}

TEST(GlobalData, ClearParticlesResetsOnlyTheLiveCount) {
  NumActiveParticles = 12;
  ClearParticles();
  EXPECT_EQ(NumActiveParticles, 0);
}

}  // namespace
