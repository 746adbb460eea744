// Renderer restore, settings change and back-end switching, with the restore clock
// injected: the software back end on SDL's dummy driver, the Direct3D 9 stand-in under
// Xvfb for the re-uploaded textures.
#include "platform/render/renderer_restore.h"

#include "drawing_test_support.h"

namespace {

class RestoreSoftware : public DrawingTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(tSoftware));
    RendererTicks = [this] { return now; };
    RendererSleep = [this](uint32_t ms) { slept.push_back(ms); };
    LastRestoreTicks = 0;
    RestoreCount = 0;
  }
  uint32_t now = 0;
  std::vector<uint32_t> slept;
};

TEST_F(RestoreSoftware, CountingFollowsTheTimeWindows) {
  std::vector<std::string> calls;
  DisposeWorkSpritesHook = [&] { calls.push_back("dispose"); };
  CreateWorkSpritesHook = [&] { calls.push_back(RendererType == tSoftware ? "create" : "create without renderer"); };
  struct Row {
    uint32_t after;  // ms since the previous restore
    int32_t count;
  } rows[] = {
      {100000, 0},  // long after start-up
      {5000, 1},  {5000, 2},  {5000, 3},  // three within 10 s: the main loop would end the game
      {12000, 3},  // between 10 and 15 s: unchanged
      {10000, 3},  {15000, 3},  // both limits inclusive
      {16000, 0},  // more than 15 s: reset
      {9999, 1},
  };
  for (const Row& row : rows) {
    now += row.after;
    RendererRestored = false;
    EXPECT_TRUE(RestoreRenderer());
    EXPECT_EQ(GetRestoreCount(), row.count) << "after " << row.after << " ms";
    EXPECT_EQ(LastRestoreTicks, now);
    EXPECT_TRUE(RendererRestored);
  }
  EXPECT_TRUE(log.Has(":Restore Count :1\r\n")) << log.Text();
  EXPECT_TRUE(log.Has(":SDL_TICK :105000\r\n"));
  EXPECT_TRUE(log.Has(":Restore Chrono Count :100000\r\n"));
  EXPECT_TRUE(log.Has("Refreshing all the sprites : DONE"));
  ASSERT_EQ(calls.size(), 2 * std::size(rows));
  EXPECT_EQ(calls[0], "dispose");
  EXPECT_EQ(calls[1], "create");
  EXPECT_TRUE(slept.empty()) << "the set-up worked at once";
  EXPECT_EQ(RendererType, tSoftware);
  EXPECT_FALSE(ChangingRenderer);
}

TEST_F(RestoreSoftware, ARestoreDuringASettingsChangeDoesNothing) {
  now = 50000;
  LastRestoreTicks = 45000;
  RestoreCount = 1;
  ChangingRenderer = true;
  EXPECT_FALSE(RestoreRenderer());
  EXPECT_FALSE(ChangeRendererSettings(640, 480, 0, 0, -1, false, "x", tSoftware)) << "no nested change";
  ChangingRenderer = false;
  EXPECT_TRUE(log.Has("Restore Renderer Called"));
  EXPECT_FALSE(log.Has("Restore Count :"));
  EXPECT_FALSE(log.Has("Changing screen resolution"));
  EXPECT_EQ(GetRestoreCount(), 1);
  EXPECT_EQ(LastRestoreTicks, 45000u);
}

TEST_F(RestoreSoftware, SwitchingToSoftwareKeepsTheBackEndAndRaisesTheCounter) {
  now = 70000;
  SwitchToSoftwareRenderer();
  EXPECT_EQ(GetRestoreCount(), 10000000);
  EXPECT_EQ(RendererType, tSoftware);
  EXPECT_FALSE(RenderTargetActive);
  EXPECT_TRUE(FrameLocked) << "a frame was begun";
  EXPECT_TRUE(log.Has("Switching to SOFTWARE renderer"));
  // After 15 quiet seconds the next restore resets it.
  now += 15001;
  RestoreRenderer();
  EXPECT_EQ(GetRestoreCount(), 0);
}

TEST_F(RestoreSoftware, ARestoreWhoseEveryAttemptFailedReportsFailure) {
  // Hardware on the dummy driver: Direct3D 9 cannot be loaded, so OpenGL, which the
  // dummy driver cannot open either.
  now = 90000;
  SwitchToHardwareRenderer();
  EXPECT_TRUE(log.Has("Switching to HARDWARE renderer"));
  EXPECT_EQ(GetRestoreCount(), 1);
  ASSERT_EQ(slept.size(), static_cast<size_t>(RendererSetUpAttempts - 1));
  for (uint32_t ms : slept) EXPECT_EQ(ms, 1000u);
  EXPECT_TRUE(log.Has("The renderer could not be created again after 22 attempts"));
  EXPECT_FALSE(log.Has("Refreshing all the sprites : DONE"));
  EXPECT_FALSE(ChangingRenderer);
  slept.clear();
  EXPECT_FALSE(RestoreRenderer());
  EXPECT_EQ(slept.size(), static_cast<size_t>(RendererSetUpAttempts - 1));
}

class RestoreD3D9 : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
};

TEST_F(RestoreD3D9, EverySpriteIsUploadedAgain) {
  TSprite& a = Sprite(8, 8, {255, 0, 0});
  TSprite& b = Sprite(4, 2, {0, 255, 0});
  IDirect3DTexture9* old = a.D3D9Text;
  old->AddRef();
  EXPECT_TRUE(RestoreRenderer());
  EXPECT_EQ(old->RefCount(), 1u) << "the old texture was released";
  old->Release();
  ASSERT_NE(a.D3D9Text, nullptr);
  ASSERT_NE(b.D3D9Text, nullptr);
  EXPECT_EQ(a.D3D9Text->Level0()->Pixel(3, 3) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(b.D3D9Text->Level0()->Width(), 4u);
  const std::string count = std::to_string(SpriteCount);
  EXPECT_TRUE(log.Has("Releasing all the " + count + " sprites"));
  EXPECT_TRUE(log.Has("Refreshing all the " + count + " sprites"));
  EXPECT_EQ(RendererType, tDirect3D9);
}

}  // namespace
