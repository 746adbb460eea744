// Windmill City's level in the content harness: the windmills' pictures and turns by night,
// "CHANGETODAY" fading to day and speeding up to 14, 140 and 73 degrees per second, a
// reload by day showing the day pictures at night speeds, the two story values counting
// only at exactly 1.0, and "HUMMINGBIRDPLACED" flying the bird onto the swinging feeder
// before the scene's items take over (at once when the player leaves meanwhile).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/content_world.h"
#include "levels/windmill_city_level.h"
#include "platform/camera.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/animation/transform_anims.h"
#include "scene/batch_sprite_item.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/camera_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/script_variables_api.h"

namespace content_test {
namespace {

class WindmillCityLevelWorld : public ContentWorld {
 protected:
  WindmillCityLevelWorld() {
    art.Manifest("periphery");
    art.Declare("data/ART/black.jpg", 8, 8, "opaque");
    art.Declare("data/Art/levels/windmillcity.jpg", 1024, 768);
    art.Declare("data/Art/levels/wc_item.png", 64, 64);
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"WINDMILLCITY", "data\\WindmillCity.level", "data\\Art\\levels\\windmillcity.jpg", {},
                          "WINDMILLCITY", {}};
    set.items.push_back({"Feeder_toSwing", "data\\Art\\levels\\wc_item.png", 64, 64, 350, 240, idle, false});
    set.items.push_back({"AMB_HummingBird", "data\\Art\\levels\\wc_item.png", 64, 64, 350, 260, idle, false});
    screenSets = {set};
  }
  TWindmillCityLevel* EnterCity() {
    Enter("WINDMILLCITY");
    return dynamic_cast<TWindmillCityLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  static void Call(TWindmillCityLevel* city, const std::string& name) {
    std::string result = "x";
    city->CallFunction(name, "", result);
    EXPECT_EQ(result, "");
  }
  static void ExpectSpeeds(TWindmillCityLevel* city, float big, float small, float mid) {
    EXPECT_NEAR(city->m_BigWindmillRotationAnim->m_DegreesPerSec, big, 0.01f);
    EXPECT_NEAR(city->m_SmallWindmillRotationAnim->m_DegreesPerSec, small, 0.01f);
    EXPECT_NEAR(city->m_MidWindmillDayRotationAnim->m_DegreesPerSec, mid, 0.01f);
    EXPECT_NEAR(city->m_MidWindmillNightRotationAnim->m_DegreesPerSec, 23.0f, 0.01f);
  }
  static bool Shows(TBaseSceneNode* node) { return node->Transform()->Visible(); }
  bool SceneFeederShown() {
    return Item("Feeder_toSwing").active && Item("Feeder_toSwing").visible && Item("AMB_HummingBird").active &&
           Item("AMB_HummingBird").visible;
  }
};

TEST_F(WindmillCityLevelWorld, ByNightTheWindmillsTurnOnTheirNightPictures) {
  TWindmillCityLevel* city = EnterCity();
  ASSERT_NE(city, nullptr);
  ASSERT_NE(city->SaveState(), nullptr);
  EXPECT_EQ(city->SaveState(), Profile().m_LevelSceneGraphSaveStateManager->GetSaveState(EWindmillCity));

  // The big windmill's five sails round the hub, each turning about its top-right corner.
  for (TBatchSpriteSceneNode* sails : {city->m_BigWindmillNight, city->m_BigWindmillDay}) {
    ASSERT_EQ(sails->GetNumSprites(), 5);
    for (int i = 0; i < 5; ++i) {
      const TTransform& t = *sails->Items()[static_cast<size_t>(i)]->m_Transform;
      const float expected = std::remainder(static_cast<float>(i) * 72.0f, 360.0f);
      EXPECT_NEAR(std::remainder(t.Rotation() - expected, 360.0f), 0.0f, 0.01f) << i;
      EXPECT_FLOAT_EQ(t.m_Anchor.m_X, 420.0f);
      EXPECT_FLOAT_EQ(t.m_Anchor.m_Y, 0.0f);
    }
  }
  // The middle windmill stands on its screen point in the camera's space, turned 55 degrees.
  const TCamera* camera = city->m_MidWindmillCamera->m_Camera.get();
  for (auto [node, depth] : {std::pair{city->m_MidWindmillNight, 20.0f}, std::pair{city->m_MidWindmillDay, 19.0f}}) {
    const TTransform& t = *node->Transform();
    EXPECT_TRUE(node->m_UseRotationMatrix);
    EXPECT_FLOAT_EQ(t.m_Anchor.m_X, 60.0f);
    EXPECT_FLOAT_EQ(t.m_Anchor.m_Y, -60.0f);
    const float s = camera->GetCorrectiveScale(std::fabs(depth - camera->m_Position.m_Z));
    EXPECT_FLOAT_EQ(t.m_Position.m_Z, depth);
    EXPECT_NEAR(t.m_Position.m_X, 74.0f * s, 1e-3f);
    EXPECT_NEAR(t.m_Position.m_Y, -69.0f * s, 1e-3f);
    EXPECT_FLOAT_EQ(t.m_Scale.m_X, s);
  }
  // The feeder's root holds the colour stencil first and the bird's stencil last; the
  // colour bird's mask starts just below the bird (0.35 of its 80 pixels).
  const auto& children = city->m_BirdFeederRoot->Children();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children.front(), city->m_BirdFeederColorStencil);
  EXPECT_EQ(children.back(), city->m_HummingBirdStencil);
  EXPECT_NEAR(city->m_HummingBirdColorMask->Transform()->m_Position.m_Y, 44.0f + 28.0f, 1e-3f);
  EXPECT_NEAR(city->m_HummingBirdColorMask->Transform()->m_Scale.m_X, 0.35f * 100 / 8, 1e-4f);
  EXPECT_FALSE(Shows(city->m_HummingBird));
  EXPECT_TRUE(Shows(city->m_BirdFeederRoot));

  // Night pictures show, day pictures wait hidden; all four turns run.
  for (TBaseSceneNode* night : {static_cast<TBaseSceneNode*>(city->m_BigWindmillNight),
                                static_cast<TBaseSceneNode*>(city->m_SmallWindmillNight),
                                static_cast<TBaseSceneNode*>(city->m_MidWindmillNight)})
    EXPECT_TRUE(Shows(night));
  for (TBaseSceneNode* day : {static_cast<TBaseSceneNode*>(city->m_BigWindmillDay),
                              static_cast<TBaseSceneNode*>(city->m_SmallWindmillDay),
                              static_cast<TBaseSceneNode*>(city->m_MidWindmillDay)}) {
    EXPECT_FALSE(Shows(day));
    EXPECT_FLOAT_EQ(day->Transform()->m_Alpha, 0.0f);
  }
  const float before = city->m_SmallWindmill->Transform()->Rotation();
  ContentClock::Step(500);
  EXPECT_NE(city->m_SmallWindmill->Transform()->Rotation(), before);
  EXPECT_TRUE(city->m_MidWindmillNightRotationAnim->IsRunning());
  ExpectSpeeds(city, 9, 40, 23);
  city->OnScreenExit();
  for (TBaseAnimation* turn :
       {static_cast<TBaseAnimation*>(city->m_BigWindmillRotationAnim.get()),
        static_cast<TBaseAnimation*>(city->m_SmallWindmillRotationAnim.get()),
        static_cast<TBaseAnimation*>(city->m_MidWindmillNightRotationAnim.get()),
        static_cast<TBaseAnimation*>(city->m_MidWindmillDayRotationAnim.get())})
    EXPECT_FALSE(turn->IsRunning());
}

TEST_F(WindmillCityLevelWorld, TurningToDayFadesInTheDayPicturesAndSpeedsTheWindmillsUp) {
  TWindmillCityLevel* city = EnterCity();
  ASSERT_NE(city, nullptr);
  Call(city, "changeToDay");
  EXPECT_TRUE(Shows(city->m_BigWindmillDay));
  ContentClock::Step(1100);
  // The fades are over: the day pictures stand at full alpha, the night ones are gone.
  for (auto [day, night] : {std::pair<TBaseSceneNode*, TBaseSceneNode*>{city->m_BigWindmillDay, city->m_BigWindmillNight},
                            {city->m_SmallWindmillDay, city->m_SmallWindmillNight},
                            {city->m_MidWindmillDay, city->m_MidWindmillNight}}) {
    EXPECT_TRUE(Shows(day));
    EXPECT_FLOAT_EQ(day->Transform()->m_Alpha, 1.0f);
    EXPECT_FALSE(Shows(night));
  }
  ContentClock::Step(2000);  // 3 s in: the big and small windmills are up to speed
  EXPECT_NEAR(city->m_BigWindmillRotationAnim->m_DegreesPerSec, 14.0f, 0.01f);
  EXPECT_NEAR(city->m_SmallWindmillRotationAnim->m_DegreesPerSec, 140.0f, 0.01f);
  EXPECT_LT(city->m_MidWindmillDayRotationAnim->m_DegreesPerSec, 72.0f) << "still speeding up";
  ContentClock::Step(2100);  // 5 s in
  ExpectSpeeds(city, 14, 140, 73);
  ContentClock::Step(1000);
  ExpectSpeeds(city, 14, 140, 73);
  // The city's day is the scripts' to record, not the level's.
  EXPECT_EQ(GlobalValue("gWindmillCityTurnedToDay"), 0.0f);
}

// The story values count only at exactly 1.0. By day the day pictures show at once after a
// reload, while the windmills keep their night speeds.
TEST_F(WindmillCityLevelWorld, TheStoryValuesCountOnlyAtExactlyOne) {
  struct Row {
    float day, bird;
    bool dayShown, feederShown;
  };
  const Row rows[] = {{1.0f, 1.0f, true, false}, {0.0f, 0.0f, false, true}, {0.99f, 2.0f, false, true},
                      {2.0f, 0.5f, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.day) + " / " + std::to_string(row.bird));
    TearDown();
    SetUp();
    SetGlobalFriendlyValue("gWindmillCityTurnedToDay", row.day);
    SetGlobalFriendlyValue("gHummingBirdPlaced", row.bird);
    TWindmillCityLevel* city = EnterCity();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(Shows(city->m_BigWindmillDay), row.dayShown);
    EXPECT_EQ(Shows(city->m_SmallWindmillDay), row.dayShown);
    EXPECT_EQ(Shows(city->m_MidWindmillDay), row.dayShown);
    EXPECT_EQ(Shows(city->m_MidWindmillNight), !row.dayShown);
    EXPECT_FLOAT_EQ(city->m_MidWindmillDay->Transform()->m_Alpha, row.dayShown ? 1.0f : 0.0f);
    EXPECT_EQ(Shows(city->m_BirdFeederRoot), row.feederShown);
    ContentClock::Step(3000);
    ExpectSpeeds(city, 9, 40, 23);
  }
}

TEST_F(WindmillCityLevelWorld, ThePlacedBirdAlightsTheFeederSwingsAndTheSceneTakesOver) {
  TWindmillCityLevel* city = EnterCity();
  ASSERT_NE(city, nullptr);
  Call(city, "HummingBirdPlaced");
  EXPECT_EQ(GlobalValue("gHummingBirdPlaced"), 1.0f);
  EXPECT_TRUE(Shows(city->m_HummingBird));
  EXPECT_EQ(city->m_HummingBird->CurrentVisualName(), "FlyBW");
  ContentClock::Step(560);
  // On the feeder: hovering, its colour starting to show, the feeder swinging.
  EXPECT_NEAR(city->m_HummingBird->Transform()->m_Position.m_X, -1.5f, 1e-3f);
  EXPECT_NEAR(city->m_HummingBird->Transform()->m_Position.m_Y, 44.0f, 1e-3f);
  EXPECT_EQ(city->m_HummingBird->CurrentVisualName(), "HoverBW");
  EXPECT_TRUE(city->m_HummingbirdColorPathAnim->IsRunning());
  EXPECT_TRUE(city->m_BirdFeederPendulumAnim->IsRunning()) << "the feeder swings as the bird lands";
  EXPECT_FALSE(city->m_BirdFeederColorPathAnim->IsRunning()) << "the colour waits 300 ms";
  ContentClock::Step(400);
  EXPECT_NE(city->m_BirdFeederRoot->Transform()->Rotation(), 0.0f) << "swinging";
  EXPECT_TRUE(city->m_BirdFeederColorPathAnim->IsRunning());
  EXPECT_FALSE(SceneFeederShown());
  EXPECT_TRUE(Shows(city->m_BirdFeederRoot));

  ContentClock::Step(3200);
  // The bird is all colour, the feeder's colour drained by its height, and the scene's items
  // show both from now on.
  EXPECT_NEAR(city->m_HummingBirdColorMask->Transform()->m_Position.m_Y, 44.0f, 0.01f);
  EXPECT_NEAR(city->m_BirdFeederColor->Transform()->m_Position.m_Y, 31.0f + 60.0f, 0.01f);
  EXPECT_FALSE(city->m_BirdPlacedAnim->IsRunning());
  EXPECT_TRUE(SceneFeederShown());
  EXPECT_FALSE(Shows(city->m_BirdFeederRoot));
}

TEST_F(WindmillCityLevelWorld, LeavingWhileTheBirdFliesInHandsOverAtOnceAndNothingPlaysOn) {
  TWindmillCityLevel* city = EnterCity();
  ASSERT_NE(city, nullptr);
  Call(city, "HUMMINGBIRDPLACED");
  ContentClock::Step(200);
  city->OnScreenExit();
  EXPECT_TRUE(SceneFeederShown());
  EXPECT_FALSE(Shows(city->m_BirdFeederRoot));
  EXPECT_FALSE(city->m_BirdPlacedAnim->IsRunning());
  EXPECT_FALSE(city->m_BirdFeederPendulumAnim->IsRunning());
  EXPECT_FALSE(city->m_HummingbirdColorPathAnim->IsRunning());
  // Nothing of the placing reaches the scene later.
  SetItemActiveVisible("Feeder_toSwing", false);
  ContentClock::Step(4000);
  EXPECT_FALSE(Item("Feeder_toSwing").visible);
  EXPECT_FALSE(Shows(city->m_BirdFeederRoot));
}

// Leaving without the bird placed leaves the scene's items as they are.
TEST_F(WindmillCityLevelWorld, LeavingBeforeTheBirdLeavesTheFeederToTheLevel) {
  TWindmillCityLevel* city = EnterCity();
  ASSERT_NE(city, nullptr);
  city->OnScreenExit();
  EXPECT_FALSE(Item("Feeder_toSwing").visible);
  EXPECT_FALSE(Item("AMB_HummingBird").visible);
  EXPECT_TRUE(Shows(city->m_BirdFeederRoot));
}

}  // namespace
}  // namespace content_test
