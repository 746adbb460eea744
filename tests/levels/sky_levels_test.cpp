// The hub and beacon skies in the content harness: each level's plane (or, for the mid
// shot, its scrolling clouds) shows the orange sky once the beacon is lit; the hubs hide
// their sky until their video has played and fade it in over 2 s on "ONVIDEOFINISHED";
// the turn and the scroll run only while the screen is up; a missing model leaves the
// level without a sky and with one error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/content_world.h"
#include "levels/sky_levels.h"
#include "platform/camera.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/nodes/camera_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/scene_node_3d.h"
#include "scene/transform.h"
#include "script/api/script_variables_api.h"

namespace content_test {
namespace {

struct TSkyRow {
  const char* screenSet;
  const char* file;
  const char* location;
  const char* litFlag;
  const char* playedFlag;  // empty: the level does not fade its sky in
};

const TSkyRow kSkies[] = {
    {"CH2BEACON", "data\\Ch2Beacon.level", "BASE", "FirstBeaconLit", ""},
    {"CHAPTER2HUB", "data\\Chapter2Hub.level", "HUB", "FirstBeaconLit", "G_SmokeFlockAlreadyPlayed"},
    {"CH2BEACONMID", "data\\Ch2BeaconMid.level", "MID", "FirstBeaconLit", ""},
    {"CHAPTER3HUB", "data\\Chapter3Hub.level", "HUB", "G_Beacon2Done", "G_Ch3HubShadowVideoPlayed"},
};

class SkyWorld : public ContentWorld {
 protected:
  explicit SkyWorld(bool withModel = true) {
    art.Manifest("periphery");
    art.Declare("data/Art/levels/sky_scene.jpg", 1024, 768);
    if (withModel) files["data/ART/Models/Plane.txt"] = ReadWholeFile(std::string(ENGINE_SOURCE_DIR) + "/sample/data/Art/Models/Plane.txt");
    for (const TSkyRow& row : kSkies)
      screenSets.push_back({row.screenSet, row.file, "data\\Art\\levels\\sky_scene.jpg", {}, row.location, {}});
  }
  TBaseLevelSceneGraph* EnterSky(const TSkyRow& row) {
    Enter(row.screenSet);
    return GameEngine->LevelSceneGraphManager()->GetCurrentLevel();
  }
  static void Call(TBaseLevelSceneGraph* level, const std::string& name) {
    std::string result = "x";
    level->CallFunction(name, "", result);
    EXPECT_EQ(result, "");
  }
};

class SkyWorldWithoutModel : public SkyWorld {
 protected:
  SkyWorldWithoutModel() : SkyWorld(false) {}
};

TEST_F(SkyWorld, EachSkyShowsOrangeWhenLitAndTheHubsHideItUntilTheirVideoHasPlayed) {
  for (const TSkyRow& row : kSkies) {
    for (bool lit : {false, true}) {
      for (bool played : {false, true}) {
        SCOPED_TRACE(std::string(row.screenSet) + (lit ? " lit" : " unlit") + (played ? " played" : " not played"));
        // Every flag of the family is set the same way, so that a level reading another
        // one's flag shows up.
        for (const TSkyRow& other : kSkies) {
          SetGlobalFriendlyValue(other.litFlag, row.litFlag == std::string(other.litFlag) && lit ? 1.0f : 0.0f);
          if (*other.playedFlag != '\0')
            SetGlobalFriendlyValue(other.playedFlag, row.playedFlag == std::string(other.playedFlag) && played ? 1.0f : 0.0f);
        }
        TBaseLevelSceneGraph* level = EnterSky(row);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->LocationName(), row.location);
        const std::string visual = lit ? "Orange" : "Normal";
        if (auto* mid = dynamic_cast<TCh2BeaconMidLevel*>(level)) {
          EXPECT_EQ(mid->m_Cloud1->CurrentVisualName(), visual);
          EXPECT_EQ(mid->m_Cloud2->CurrentVisualName(), visual);
          EXPECT_EQ(mid->m_Cloud1->GetCurrentVisual(), lit ? mid->m_OrangeVisual.get() : mid->m_NormalVisual.get());
          continue;
        }
        auto* sky = dynamic_cast<TSkyPlaneLevel*>(level);
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(sky->m_Cloud1, nullptr);
        EXPECT_EQ(sky->m_Cloud1->CurrentVisualName(), visual);
        const bool fades = *row.playedFlag != '\0';
        EXPECT_EQ(sky->m_AlphaAnim != nullptr, fades);
        EXPECT_FLOAT_EQ(sky->m_Cloud1->Transform()->m_Alpha, !fades || played ? 1.0f : 0.0f);
      }
    }
  }
}

// The hubs' fade answers its name in any case and takes 2 s; the beacon, which has none,
// passes the name on and keeps its sky as it is.
TEST_F(SkyWorld, TheHubsFadeTheirSkyInOverTwoSecondsAfterTheVideo) {
  for (const TSkyRow& row : kSkies) {
    if (std::string(row.location) == "MID") continue;
    SCOPED_TRACE(row.screenSet);
    if (*row.playedFlag != '\0') SetGlobalFriendlyValue(row.playedFlag, 0.0f);
    auto* sky = dynamic_cast<TSkyPlaneLevel*>(EnterSky(row));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->m_Cloud1, nullptr);
    const bool fades = *row.playedFlag != '\0';
    sky->m_Cloud1->Transform()->m_Alpha = 0.0f;
    Call(sky, "onVideoFinished");
    ContentClock::Step(1000);
    if (!fades) {
      EXPECT_FLOAT_EQ(sky->m_Cloud1->Transform()->m_Alpha, 0.0f);
      continue;
    }
    EXPECT_NEAR(sky->m_Cloud1->Transform()->m_Alpha, 0.5f, 0.05f);
    ContentClock::Step(1100);
    EXPECT_FLOAT_EQ(sky->m_Cloud1->Transform()->m_Alpha, 1.0f);
    EXPECT_FALSE(sky->m_AlphaAnim->IsRunning());
  }
}

TEST_F(SkyWorld, ThePlanesLieTiltedBeforeTheCameraAndTurnOnlyWhileTheScreenIsUp) {
  struct Place {
    const char* screenSet;
    float scale, x, y;
    float tilt;  // degrees about x
  };
  const Place places[] = {{"CH2BEACON", 70, -7, 10, -50}, {"CHAPTER2HUB", 60, 2, 10, -60}, {"CHAPTER3HUB", 60, -7, 12, -60}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.screenSet);
    const TSkyRow* row = nullptr;
    for (const TSkyRow& r : kSkies)
      if (std::string(r.screenSet) == place.screenSet) row = &r;
    ASSERT_NE(row, nullptr);
    auto* sky = dynamic_cast<TSkyPlaneLevel*>(EnterSky(*row));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->m_Cloud1, nullptr);
    EXPECT_EQ(sky->m_Cloud1->GetParent(), sky->m_CameraNode);
    EXPECT_EQ(sky->m_CameraNode->GetParent(), sky->m_Root);
    EXPECT_EQ(sky->m_CameraNode->m_Camera->m_Position.m_Z, -5.0f);
    const TTransform& t = *sky->m_Cloud1->Transform();
    EXPECT_FLOAT_EQ(t.m_Scale.m_X, place.scale);
    EXPECT_FLOAT_EQ(t.m_Scale.m_Y, place.scale);
    EXPECT_FLOAT_EQ(t.m_Position.m_X, place.x);
    EXPECT_FLOAT_EQ(t.m_Position.m_Y, place.y);
    EXPECT_FLOAT_EQ(t.m_Position.m_Z, -164.0f);
    ASSERT_TRUE(sky->m_Cloud1RotationAnim->IsRunning());
    // Turning about the plane's own normal: after a second the plane's x axis has moved
    // by 3 degrees, and the normal keeps its tilt.
    TTransform& moving = *sky->m_Cloud1->Transform();
    const TVec3 normalBefore = moving.RotationMatrix().Transform(0, 0, 1);
    const TVec3 xBefore = moving.RotationMatrix().Transform(1, 0, 0);
    ContentClock::Step(1000, 10);
    const TVec3 normalAfter = moving.RotationMatrix().Transform(0, 0, 1);
    const TVec3 xAfter = moving.RotationMatrix().Transform(1, 0, 0);
    EXPECT_NEAR(normalAfter.m_Y, normalBefore.m_Y, 1e-4f);
    EXPECT_NEAR(normalAfter.m_Z, normalBefore.m_Z, 1e-4f);
    const float cosTurn = xBefore.m_X * xAfter.m_X + xBefore.m_Y * xAfter.m_Y + xBefore.m_Z * xAfter.m_Z;
    EXPECT_NEAR(std::acos(std::min(1.0f, cosTurn)) * 180.0f / 3.14159265f, 3.0f, 0.2f);
    // The tilt: the plane's normal is turned about x by the place's angle.
    const float tiltRad = place.tilt * 3.14159265f / 180.0f;
    EXPECT_NEAR(std::fabs(normalBefore.m_Z), std::fabs(std::cos(tiltRad)), 1e-3f);
    sky->OnScreenExit();
    EXPECT_FALSE(sky->m_Cloud1RotationAnim->IsRunning());
  }
}

TEST_F(SkyWorld, TheMidShotScrollsItsCloudsThroughAClearTextureOnTheTiltedPlane) {
  auto* mid = dynamic_cast<TCh2BeaconMidLevel*>(EnterSky(kSkies[2]));
  ASSERT_NE(mid, nullptr);
  ASSERT_NE(mid->m_3DCloud, nullptr);
  EXPECT_EQ(mid->m_CloudRTT->GetSprite()->Width, 512);
  EXPECT_EQ(mid->m_CloudRTT->GetSprite()->Height, 512);
  EXPECT_FALSE(mid->m_CloudRTT->m_RenderOnce);
  EXPECT_EQ(mid->m_CloudRTT->m_ClearColorRed + mid->m_CloudRTT->m_ClearColorGreen + mid->m_CloudRTT->m_ClearColorBlue, 3.0f);
  EXPECT_EQ(mid->m_CloudRTT->m_ClearColorAlpha, 0.0f);
  EXPECT_EQ(mid->m_Cloud1->GetParent(), mid->m_CloudRTT);
  EXPECT_EQ(mid->m_Cloud2->GetParent(), mid->m_CloudRTT);
  EXPECT_EQ(mid->m_3DCloud->GetParent(), mid->m_CameraNode);
  // The plane shows the texture the clouds are drawn into.
  ASSERT_NE(mid->m_3DCloud->GetCurrentVisual(), nullptr);
  EXPECT_EQ(mid->m_3DCloud->GetCurrentVisual()->GetCurrentFrame(), mid->m_CloudRTT->GetSprite());
  EXPECT_FLOAT_EQ(mid->m_3DCloud->Transform()->m_Scale.m_X, 300.0f);
  EXPECT_FLOAT_EQ(mid->m_3DCloud->Transform()->m_Scale.m_Y, 200.0f);
  EXPECT_FLOAT_EQ(mid->m_3DCloud->Transform()->m_Position.m_Z, -158.0f);

  ASSERT_TRUE(mid->m_ScrollingAnim->IsRunning());
  const float before = mid->m_Cloud1->Transform()->m_TopRightPoint.m_X + mid->m_Cloud2->Transform()->m_TopRightPoint.m_X;
  ContentClock::Step(7500);  // a tenth of the cycle
  const float after = mid->m_Cloud1->Transform()->m_TopRightPoint.m_X + mid->m_Cloud2->Transform()->m_TopRightPoint.m_X;
  EXPECT_NE(before, after);
  mid->OnScreenExit();
  EXPECT_FALSE(mid->m_ScrollingAnim->IsRunning());
}

TEST_F(SkyWorldWithoutModel, AMissingModelLeavesTheLevelWithoutASkyAndOneErrorLine) {
  for (const TSkyRow& row : kSkies) {
    SCOPED_TRACE(row.screenSet);
    const int errorsBefore = LogCount("could not be read; the level shows no sky");
    TBaseLevelSceneGraph* level = EnterSky(row);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(LogCount("could not be read; the level shows no sky"), errorsBefore + 1);
    if (auto* mid = dynamic_cast<TCh2BeaconMidLevel*>(level)) {
      EXPECT_EQ(mid->m_3DCloud, nullptr);
      EXPECT_TRUE(mid->m_ScrollingAnim->IsRunning()) << "the clouds still scroll";
    } else {
      auto* sky = dynamic_cast<TSkyPlaneLevel*>(level);
      ASSERT_NE(sky, nullptr);
      EXPECT_EQ(sky->m_Cloud1, nullptr);
      EXPECT_EQ(sky->m_Cloud1RotationAnim, nullptr);
      Call(sky, "ONVIDEOFINISHED");
    }
    ContentClock::Step(100);
    level->OnScreenExit();
  }
}

}  // namespace
}  // namespace content_test
