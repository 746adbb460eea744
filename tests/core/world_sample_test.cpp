// The sample's moving items as the world update steps them, read from the sample's own
// screen sets: the study's quill walks its looping path, the garden's key turns.
#include <string>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/os/content_path.h"

namespace {

class WorldSampleTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample"); }
  void TearDown() override {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    ScreenSetLoadPending = false;
    WorldLive = false;
    SetContentRoot("");
  }
  static TItemCoreStuff& Load(const std::string& file, const std::string& key) {
    EXPECT_TRUE(LoadScreenSetFromFile("data\\" + file));
    InitializeScreenSet();
    for (TItemCoreStuff& item : CurrentScreenSet.item)
      if (item.key.key == key) return item;
    ADD_FAILURE() << key << " is not in " << file;
    static TItemCoreStuff none;
    return none;
  }
};

TEST_F(WorldSampleTest, TheStudysQuillWalksItsLoopingPath) {
  TItemCoreStuff& quill = Load("Study.level", "Quill");
  ASSERT_EQ(quill.nbMoves, 1);
  ASSERT_EQ(quill.currentMove, 0);
  const float x0 = quill.XStart, y0 = quill.YStart;
  EXPECT_FLOAT_EQ(quill.X, x0);
  EXPECT_FLOAT_EQ(quill.Y, y0);
  // Updates of 450 ms, half a step each: the pose after each, in design-screen pixels
  // from the start, and the step it is on. The fourth step leads back to the start.
  struct Row {
    float dx, dy;
    int32_t step;
  } rows[] = {{18, -9, 0}, {36, -18, 1}, {54, -9, 1}, {72, 0, 2}, {54, 9, 2},
              {36, 18, 3}, {18, 9, 3},   {0, 0, 0},   {18, -9, 0}};
  int update = 0;
  for (const Row& row : rows) {
    UpdateWorldFor(450.0f);
    ++update;
    EXPECT_NEAR((quill.X - x0) * 1024.0f, row.dx, 0.01f) << "update " << update;
    EXPECT_NEAR((quill.Y - y0) * 768.0f, row.dy, 0.01f) << "update " << update;
    EXPECT_EQ(quill.currentStep, row.step) << "update " << update;
    EXPECT_FALSE(quill.MoveFinished);
  }
  EXPECT_FLOAT_EQ(quill.SizeX, 1.0f);
  EXPECT_FLOAT_EQ(quill.Alpha, 1.0f);
  EXPECT_TRUE(quill.visible);
}

TEST_F(WorldSampleTest, TheGardensKeyTurnsOverItsTwoCells) {
  TItemCoreStuff& key = Load("Garden.level", "Key");
  const TItemAnimation& turning = key.animation[0];
  EXPECT_EQ(turning.FrameStart, 0);
  EXPECT_EQ(turning.FrameEnd, 1);
  EXPECT_TRUE(turning.FrameLoop);
  EXPECT_EQ(key.currentFrame, 0);
  // Frames of 400 ms: a part of one waits, a whole one turns the key, the next turns it back.
  const struct {
    float t;
    int32_t frame;
  } rows[] = {{300, 0}, {100, 1}, {400, 0}, {400, 1}, {399, 1}, {1, 0}};
  for (const auto& row : rows) {
    UpdateWorldFor(row.t);
    EXPECT_EQ(key.currentFrame, row.frame) << "after " << row.t << " ms";
  }
}

TEST_F(WorldSampleTest, TheStudysLampStartsHidden) {
  const TItemCoreStuff& lamp = Load("Study.level", "Lamp");
  EXPECT_FALSE(lamp.visible);
  EXPECT_TRUE(lamp.active);
}

}  // namespace
