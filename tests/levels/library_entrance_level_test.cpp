// The library entrance level in a small real world: the kite string stretched from its
// fixed point beyond the right edge to the flying kite, what it does while the kite is
// gone, and without its picture.
#include <cmath>

#include "content/content_world.h"
#include "core/game_settings.h"
#include "levels/library_entrance_level.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"

using namespace content_test;

namespace {

// Fixture whose screen set holds only the flying kite, the item the string reaches for. PlaceKite
// moves that item, the harness clock runs the frames, and the tests then read the pose of the
// level's rope.
class EntranceWorld : public ContentWorld {
 protected:
  // Without the string the picture is simply not declared, so the level is built in the same way
  // but its rope finds no height.
  explicit EntranceWorld(bool withString = true) {
    art.Manifest("vignettes");
    art.Manifest("library_books");
    if (withString) art.Declare("data/Art/Chapter2/Library_nav_scene/AMB_KiteStringNPScale.png", 4, 128);
    sounds = {"SFX_OpenVig"};
    const std::string kite = "data\\Art\\Chapter2\\Library_nav_scene\\AMB_KiteFlying.png";
    TContentItem flying;
    flying.key = "AMB_KiteFlying", flying.picture = kite, flying.width = 70, flying.height = 70;
    flying.x = 640, flying.y = 150, flying.script = "begin\r\nend.\r\n";
    screenSets = {{"LIBRARYENTRANCE", "data\\LibraryEntrance.level", "data\\Art\\levels\\libraryentrance.jpg",
                   {flying}, "DOORS", {}}};
  }
  // Null when another level is current, so the tests assert on it before use.
  TLibraryEntranceLevel* Level() {
    return dynamic_cast<TLibraryEntranceLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  // Takes pixels of a 1024 x 768 screen and stores the fractions an item uses: x 628 becomes about
  // 0.613 and y 346 about 0.451.
  static void PlaceKite(float x, float y) {
    for (TItemCoreStuff& item : CurrentScreenSet.item)
      if (item.key.key == "AMB_KiteFlying") item.X = x / 1024.0f, item.Y = y / 768.0f;
  }
};

TEST_F(EntranceWorld, TheLevelIsBuiltWithoutARecordAndHangsTheStringInTheMainGround) {
  Enter("LIBRARYENTRANCE");
  TLibraryEntranceLevel* level = Level();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Profile().m_LevelSceneGraphSaveStateManager->GetSaveState(ELibraryEntrance), nullptr);
  ASSERT_NE(level->m_rope, nullptr);
  EXPECT_EQ(level->GetNode("rope"), level->m_rope);
  const float height = static_cast<float>(level->m_rope->GetCurrentVisualHeight());
  // Half the width of 4 that the fixture declares for the picture.
  EXPECT_FLOAT_EQ(level->m_rope->Transform()->Anchor().m_X, 2.0f) << "the middle of the bottom edge";
  EXPECT_FLOAT_EQ(level->m_rope->Transform()->Anchor().m_Y, height);
  EXPECT_FLOAT_EQ(level->m_rope->Transform()->Alpha(), 0.8f);
  EXPECT_TRUE(level->m_rope->m_Smoothed);
  // The close-ups of the screen set are there, built for it by the vignette manager.
  EXPECT_NE(Vignettes().GetVignette(ELDGriffinBook), nullptr);
  EXPECT_NE(Vignettes().GetVignette(ELDDragonBook), nullptr);
}

TEST_F(EntranceWorld, TheStringReachesFromBeyondTheRightEdgeToTheKite) {
  Enter("LIBRARYENTRANCE");
  TLibraryEntranceLevel* level = Level();
  ASSERT_NE(level, nullptr);
  TLibraryEntranceRope* rope = level->m_rope;
  const float height = static_cast<float>(rope->GetCurrentVisualHeight());
  ASSERT_GT(height, 0.0f);
  struct Row {
    const char* name;
    float kiteX, kiteY;
    bool kiteActive;
    int32_t screenWidth, screenHeight;  // the chosen display size, which does not count
    float rotation, length;
  };
  // The string starts at (1028, 346), and its angle counts from straight up, negative to the left.
  // For "down and left" the kite is 300 to the left and 400 below, which gives a length of 500 and
  // -(180 - 36.87) = -143.13 degrees. The last row depends on the one before it: with the kite
  // inactive, the earlier -90 and 400 must still stand.
  const Row rows[] = {
      {"straight up", 1028, 90, true, 1024, 768, 0, 256},
      {"to the left", 628, 346, true, 1024, 768, -90, 400},
      {"down and left", 728, 746, true, 1024, 768, -143.1301f, 500},
      {"up and left", 428, -454, true, 1024, 768, -36.8699f, 1000},
      {"at another display size", 628, 346, true, 800, 600, -90, 400},
      {"kite gone: the last pose stays", 100, 100, false, 1024, 768, -90, 400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetItemActive("AMB_KiteFlying", row.kiteActive);
    PlaceKite(row.kiteX, row.kiteY);
    ScreenWidth = row.screenWidth, ScreenHeight = row.screenHeight;
    // Two frames: the item takes its new place in the world's update, which may come
    // before or after the string's own in a frame.
    ContentClock::Frame();
    ContentClock::Frame();
    // The display size is global, so it is put back as soon as the frames have run.
    ScreenWidth = 1024, ScreenHeight = 768;
    EXPECT_NEAR(rope->Transform()->m_Position.m_X, 1028.0f, 0.01f);
    EXPECT_NEAR(rope->Transform()->m_Position.m_Y, 346.0f, 0.01f);
    EXPECT_NEAR(rope->Transform()->Rotation(), row.rotation, 0.01f);
    // The picture is stretched along its height only: a string of 256 on a picture 128 high needs
    // a scale of 2.
    EXPECT_NEAR(rope->Transform()->Scale().m_Y, row.length / height, 0.001f);
    EXPECT_FLOAT_EQ(rope->Transform()->Scale().m_X, 1.0f) << "its width stays";
  }
}

TEST_F(EntranceWorld, AStringWhoseKiteWasNeverActiveKeepsItsFirstPose) {
  Enter("LIBRARYENTRANCE");
  SetItemActive("AMB_KiteFlying", false);
  // A rope of its own, made once the kite is inactive, because the level's rope may already have
  // been posed on entry. Its single update must leave the starting pose untouched.
  TLibraryEntranceRope rope;
  rope.OnUpdate(16.0f);
  EXPECT_FLOAT_EQ(rope.Transform()->m_Position.m_X, 0.0f);
  EXPECT_FLOAT_EQ(rope.Transform()->m_Position.m_Y, 0.0f);
  EXPECT_FLOAT_EQ(rope.Transform()->Rotation(), 0.0f);
  EXPECT_FLOAT_EQ(rope.Transform()->Scale().m_Y, 1.0f);
}

// TEST_F builds its fixture without arguments, so the choice needs a class of its own.
class EntranceWorldWithoutTheString : public EntranceWorld {
 protected:
  EntranceWorldWithoutTheString() : EntranceWorld(false) {}
};

TEST_F(EntranceWorldWithoutTheString, AStringWithoutItsPictureDrawsNothingAndSaysSoOnce) {
  Enter("LIBRARYENTRANCE");
  ASSERT_NE(Level(), nullptr);
  // Long enough for several updates, otherwise the single log line would prove nothing.
  ContentClock::Step(200);
  // The scale is length divided by height, so a missing height must end in 0 and not in a division
  // by zero.
  EXPECT_FLOAT_EQ(Level()->m_rope->Transform()->Scale().m_Y, 0.0f);
  EXPECT_EQ(LogCount("Library entrance: the kite string's picture has no height"), 1);
}

}  // namespace
