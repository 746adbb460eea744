// The path, pose, reference-point, clipping, mouse and location-move functions of the
// script API on a small world built here: item scripts compiled with the game's unit
// "SYSTEM" and run by the script host, the world update that raises the path events, the
// scene frame that carries a location move out, and the level manager's level objects.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api_call_support.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/item_paths.h"
#include "core/level_base.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/loaded_screen_set.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/transitions.h"
#include "core/world_definition.h"
#include "host_test_support.h"
#include "platform/hash_map.h"
#include "platform/os/content_path.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "script/api/path_api.h"
#include "script/compiler/compiler.h"
#include "script/host/script_events.h"
#include "services/inventory_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A level that notes when the player enters or leaves its screen.
class NotingLevel : public TBaseLevelSceneGraph {
 public:
  NotingLevel(const std::string& location, std::vector<std::string>& notes)
      : TBaseLevelSceneGraph(location, EDozidaziRoom), notes_(notes) {}
  void OnScreenEnter() override { notes_.push_back("enter " + m_LocationName); }
  void OnScreenExit() override { notes_.push_back("exit " + m_LocationName); }

 private:
  std::vector<std::string>& notes_;
};

TMoveStep Step(float x, float y, float angle, int32_t animation, int32_t dt = 100) {
  TMoveStep s;
  s.x = x;
  s.y = y;
  s.angle = angle;
  s.zoomx = s.zoomy = 100.0f;
  s.alpha = 100.0f;
  s.dt = dt;
  s.animation.id = animation;
  return s;
}

TItemMove Path(const std::string& name, std::vector<TMoveStep> steps) {
  TItemMove m;
  m.key.key = name;
  m.nbSteps = static_cast<int32_t>(steps.size());
  m.step = std::move(steps);
  return m;
}

// "Lamp" stands at (0.5, 0.25) at 10 degrees with the paths "idle" (one step), "Walk"
// (three steps), "walk" (two steps: the last of the two names wins) and "empty" (no
// step); its animations 1 and 2 start at frames 4 and 7. "Door" has no path.
TItemCoreStuff Lamp() {
  TItemCoreStuff it;
  it.key.key = "Lamp";
  it.XStart = 0.5f;
  it.YStart = 0.25f;
  it.ANStart = 10.0f;
  it.ZoomStartX = it.ZoomStartY = 100.0f;
  it.active = true;
  it.move.push_back(Path("idle", {Step(0, 0, 0, 0)}));
  it.move.push_back(Path("Walk", {Step(0, 0, 0, 1), Step(1024, 0, 0, 2), Step(512, 384, 90, 0)}));
  it.move.push_back(Path("walk", {Step(256, 0, 0, 1), Step(-256, 192, 80, 2)}));
  it.move.push_back(Path("empty", {}));
  it.nbMoves = 4;
  it.nbAnimations = 3;
  it.animation[0].key.key = "rest";
  it.animation[1].key.key = "step";
  it.animation[1].FrameStart = 4;
  it.animation[2].key.key = "turn";
  it.animation[2].FrameStart = 7;
  return it;
}

TItemCoreStuff Door() {
  TItemCoreStuff it;
  it.key.key = "Door";
  it.XStart = 0.125f;
  it.YStart = 0.75f;
  it.ANStart = -30.0f;
  return it;
}

// Recorded by every item script: the path events, so that a test sees them raised.
const char* const kEvents =
    "procedure OnPathStart(Move: string);\r\nbegin\r\n  Seen1('start ' + Move);\r\nend;\r\n";

class ApiPathTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    DispatchToGameRecordingSeen1();
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.item.push_back(Lamp());
    CurrentScreenSet.item.push_back(Door());
    CurrentScreenSet.nbItems = 2;
    CurrentScreenSet.nbLocations = 3;
    CurrentScreenSet.location[0].key.key = "Study";
    CurrentScreenSet.location[1].key.key = "Hall";
    CurrentScreenSet.location[2].key.key = "Attic";
    SetItems({{"Lamp", ""}, {"Door", ""}});
    CurrentItem = 0;

    // The level manager knows the current screen set through the profile.
    WorldDefinition = TWorldDefinition();
    WorldDefinition.numberOfScreenSets = 1;
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    engine_.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine_.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine_.m_ProfileEngine->currProfile->currentScreenSetID = 0;
    engine_.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    engine_.m_LevelSceneGraphManager = std::make_unique<TLevelSceneGraphManager>();
    for (const char* location : {"Study", "Hall", "Attic"})
      engine_.m_LevelSceneGraphManager->AddLocation("Study.level", location,
                                                    std::make_unique<NotingLevel>(location, notes_));
    GameEngine = &engine_;
    GameEnginePublished = true;
    ResetMove();
    FrameMouseX = FrameMouseY = 0.5f;
  }
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    WorldDefinition = TWorldDefinition();
    ResetMove();
    CurrentScreenSet = TLevelCoreStuff();
    ScriptHostFixture::TearDown();
  }
  static void ResetMove() {
    MovingLocation = WorldLive = LocationMoveStarted = false;
    MoveProgress = 0.0f;
    MoveDuration = 0.0f;
    MoveEase = 0;
    MoveDirection = 0;
    MoveTargetLocation = 0;
    MoveMiddleLocation = -1;
    IntelGMAWorkaround = false;
  }

  TItemCoreStuff& Item(size_t i) { return CurrentScreenSet.item[i]; }
  // Compiles Body (statements) with the event procedures as the script of item Index and
  // runs its main block with Index as the current item; the texts handed to Seen1.
  std::vector<std::string> Run(int32_t Index, const std::string& Body) {
    seen.clear();
    CurrentItem = Index;
    std::string& container = Script(static_cast<size_t>(Index));
    CompileScript(std::string(kEvents) + "begin\r\n" + Body + "end.\r\n", container);
    EXPECT_EQ(CompileErrorText, "");
    ExecuteScript(container);
    EXPECT_TRUE(LogLines("[item=").empty()) << Log();
    return Texts();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TSeenCall& s : seen) out.push_back(s.Params.empty() ? "" : s.Params[0]);
    return out;
  }

  TGameEngine engine_;
  std::vector<std::string> notes_;
};

// --- paths ---

TEST_F(ApiPathTest, SetItemPathPutsTheItemAtTheStartOfTheLastPathOfThatName) {
  TItemCoreStuff& lamp = Item(0);
  lamp.currentMove = 1;
  lamp.currentStep = 2;
  lamp.StepChrono = 50.0f;
  lamp.MoveFinished = true;
  lamp.currentFrame = 9;
  lamp.currentFrameChrono = 33.0f;
  Run(1, "  SetItemPath('LAMP', 'WALK');\r\n");
  EXPECT_EQ(lamp.currentMove, 2) << "the last path named walk, without regard to case";
  EXPECT_EQ(lamp.currentStep, 0);
  EXPECT_EQ(lamp.StepChrono, 0.0f);
  EXPECT_FALSE(lamp.MoveFinished);
  EXPECT_TRUE(lamp.MustPlayStartPathEvent);
  // Step 0 of "walk": 256 design units right of the reference point, at its angle.
  EXPECT_FLOAT_EQ(lamp.X, 0.75f);
  EXPECT_FLOAT_EQ(lamp.Y, 0.25f);
  EXPECT_FLOAT_EQ(lamp.Angle, 10.0f * kPi / 180.0f);
  EXPECT_EQ(lamp.currentAnimation, 1);
  EXPECT_EQ(lamp.currentFrame, 4);
  EXPECT_EQ(lamp.currentFrameChrono, 0.0f);
}

TEST_F(ApiPathTest, AMissingItemOrPathChangesNothing) {
  TItemCoreStuff& lamp = Item(0);
  lamp.currentMove = 1;
  lamp.currentStep = 2;
  lamp.StepChrono = 50.0f;
  lamp.X = 0.125f;
  Run(0,
      "  SetItemPath('Lamp', 'run');\r\n"
      "  SetItemPath('nobody', 'idle');\r\n"
      "  SetPath('run');\r\n"
      "  SetItemPath('Door', 'idle');\r\n");
  EXPECT_EQ(lamp.currentMove, 1);
  EXPECT_EQ(lamp.currentStep, 2);
  EXPECT_EQ(lamp.StepChrono, 50.0f);
  EXPECT_EQ(lamp.X, 0.125f);
  EXPECT_FALSE(lamp.MustPlayStartPathEvent);
  EXPECT_EQ(Item(1).currentMove, 0);
  EXPECT_FALSE(Item(1).MustPlayStartPathEvent);
}

TEST_F(ApiPathTest, SetPathActsOnTheCurrentItemAndAnEmptyPathKeepsTheAnimation) {
  TItemCoreStuff& lamp = Item(0);
  lamp.currentAnimation = 2;
  lamp.currentFrame = 8;
  Run(0, "  SetPath('Idle');\r\n");
  EXPECT_EQ(lamp.currentMove, 0);
  EXPECT_EQ(lamp.currentAnimation, 0);
  EXPECT_FLOAT_EQ(lamp.X, 0.5f);
  // A path without steps has no pose and no animation to take: the item is put on it.
  lamp.currentAnimation = 2;
  lamp.currentFrame = 8;
  Run(0, "  SetPath('empty');\r\n");
  EXPECT_EQ(lamp.currentMove, 3);
  EXPECT_EQ(lamp.currentAnimation, 2);
  EXPECT_EQ(lamp.currentFrame, 8);
  EXPECT_FLOAT_EQ(lamp.X, 0.5f);
}

TEST_F(ApiPathTest, SettingThePathTheItemIsOnRestartsItAndRaisesThePathStartAgain) {
  TItemCoreStuff& lamp = Item(0);
  lamp.handleEvent[EVT_ONPATHSTART] = true;
  lamp.currentMove = 2;
  lamp.currentAnimation = 1;
  CurrentScreenSet.currentLocation = 0;
  ScreenSetLoadPending = false;
  ClosingAlpha = OpeningAlpha = 0.0f;
  LoadLevelScripts("Study", {{"Lamp", std::string(kEvents) + "begin\r\nend.\r\n"}, {"Door", ""}});
  lamp.MustPlayStartPathEvent = true;
  UpdateWorldFor(150.0f);
  ASSERT_EQ(Texts(), (std::vector<std::string>{"start walk"}));
  EXPECT_EQ(lamp.currentStep, 1);
  UpdateWorldFor(10.0f);
  EXPECT_EQ(Texts().size(), 1u) << "raised once";

  seen.clear();
  SetItemPath("lamp", "WALK");
  EXPECT_EQ(lamp.currentStep, 0);
  UpdateWorldFor(10.0f);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"start walk"}));
  EXPECT_FALSE(lamp.MustPlayStartPathEvent);
}

TEST_F(ApiPathTest, SetItemPathNodeMovesToAStepOfTheCurrentPath) {
  struct Row {
    const char* call;
    int32_t move, step, animation, frame;
    float x, y, angleDegrees;
  };
  // Reference point (0.5, 0.25) at 10 degrees. The frame stays the one of step 0.
  const std::vector<Row> rows = {
      {"SetItemPathNode('lamp', 'WALK', 1)", 2, 1, 2, 4, 0.25f, 0.5f, 90.0f},
      {"SetItemPathNode('lamp', 'idle', 0)", 0, 0, 0, 0, 0.5f, 0.25f, 10.0f},
      // A path the item does not have: the node is taken on the path it is on.
      {"SetItemPathNode('lamp', 'run', 1)", 1, 1, 2, 9, 1.5f, 0.25f, 10.0f},
      // A node outside the path's steps is ignored: the path is set, from its start.
      {"SetItemPathNode('lamp', 'walk', 2)", 2, 0, 1, 4, 0.75f, 0.25f, 10.0f},
      {"SetItemPathNode('lamp', 'walk', -1)", 2, 0, 1, 4, 0.75f, 0.25f, 10.0f},
      {"SetItemPathNode('lamp', 'run', 3)", 1, 2, 0, 9, 1.0f, 0.75f, 100.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    TItemCoreStuff& lamp = Item(0);
    lamp.currentMove = 1;
    lamp.currentStep = 2;
    lamp.currentAnimation = 0;
    lamp.currentFrame = 9;
    TItemPose pose = CurrentPoseOf(lamp);
    GetItemPathCoord(lamp, 1, 2, 0.0f, pose);
    SetCurrentPose(lamp, pose);
    Run(0, std::string("  ") + row.call + ";\r\n");
    EXPECT_EQ(lamp.currentMove, row.move);
    EXPECT_EQ(lamp.currentStep, row.step);
    EXPECT_EQ(lamp.currentAnimation, row.animation);
    EXPECT_EQ(lamp.currentFrame, row.frame);
    EXPECT_FLOAT_EQ(lamp.X, row.x);
    EXPECT_FLOAT_EQ(lamp.Y, row.y);
    EXPECT_NEAR(lamp.Angle * 180.0f / kPi, row.angleDegrees, 1e-4f);
  }
  // A missing item: nothing to set, nothing read out of range.
  Run(0, "  SetItemPathNode('nobody', 'walk', 1);\r\n");
  EXPECT_EQ(Item(0).currentMove, 1);
}

TEST_F(ApiPathTest, PathAndNodeGettersWithTheirDefaults) {
  TItemCoreStuff& lamp = Item(0);
  lamp.currentMove = 1;
  lamp.currentStep = 2;
  Item(1).currentMove = 5;  // outside the door's paths
  Item(1).currentStep = 3;
  const std::vector<std::string> got = Run(0,
      "  Seen1(GetCurrentPath() + '|' + GetItemCurrentPath('LAMP') + '|' + GetItemCurrentPath('door') + '|' +\r\n"
      "        GetItemCurrentPath('nobody'));\r\n"
      "  Seen1(IntToStr(GetCurrentPathNode()) + ' ' + IntToStr(GetItemCurrentPathNode('Door')) + ' ' +\r\n"
      "        IntToStr(GetItemCurrentPathNode('nobody')));\r\n");
  EXPECT_EQ(got, (std::vector<std::string>{"Walk|Walk||", "2 3 -1"}));
  lamp.currentMove = -1;
  EXPECT_EQ(CallHost("GETCURRENTPATH").tstring, "");
}

// --- pose and reference point ---

TEST_F(ApiPathTest, PoseGettersRoundScreenUnitsHalfToEvenAndGiveDegrees) {
  struct Row {
    float x, y, angle;
    int32_t screenX, screenY;
    float degrees;
  };
  const std::vector<Row> rows = {
      {0.5f, 0.375f, kPi / 2.0f, 512, 288, 90.0f},
      {100.5f / 1024.0f, 1.0f / 512.0f, -kPi, 100, 2, -180.0f},  // 100.5 and 1.5
      {101.5f / 1024.0f, 3.0f / 512.0f, 0.0f, 102, 4, 0.0f},     // 101.5 and 4.5
      {-0.5f / 1024.0f, 1.0f, kPi / 4.0f, 0, 768, 45.0f},        // -0.5 goes to 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screenX);
    TItemCoreStuff& door = Item(1);
    door.X = row.x;
    door.Y = row.y;
    door.Angle = row.angle;
    CurrentItem = 1;
    EXPECT_EQ(CallHost("GETCURRENTX").tsingle, row.x);
    EXPECT_EQ(CallHost("GETCURRENTY").tsingle, row.y);
    EXPECT_EQ(CallHost("GETITEMCURRENTX", {"DOOR"}).tsingle, row.x);
    EXPECT_EQ(CallHost("GETITEMCURRENTY", {"DOOR"}).tsingle, row.y);
    EXPECT_EQ(CallHost("GETCURRENTSCREENX").ts32, row.screenX);
    EXPECT_EQ(CallHost("GETCURRENTSCREENY").ts32, row.screenY);
    EXPECT_EQ(CallHost("GETITEMCURRENTSCREENX", {"door"}).ts32, row.screenX);
    EXPECT_EQ(CallHost("GETITEMCURRENTSCREENY", {"door"}).ts32, row.screenY);
    EXPECT_NEAR(CallHost("GETCURRENTANGLE").tsingle, row.degrees, 1e-4f);
    EXPECT_NEAR(CallHost("GETITEMCURRENTANGLE", {"door"}).tsingle, row.degrees, 1e-4f);
  }
  // A position no integer holds does not reach the script as undefined behaviour.
  Item(1).X = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(CallHost("GETCURRENTSCREENX").ts32, std::numeric_limits<int32_t>::min());
}

TEST_F(ApiPathTest, MissingItemsReadTheDefaults) {
  struct Row {
    const char* name;
    bool integer;
  };
  const std::vector<Row> named = {
      {"GETITEMCURRENTX", false},      {"GETITEMCURRENTY", false},     {"GETITEMCURRENTANGLE", false},
      {"GETITEMREFERENCEX", false},    {"GETITEMREFERENCEY", false},   {"GETITEMREFERENCEANGLE", false},
      {"GETITEMCURRENTSCREENX", true}, {"GETITEMCURRENTSCREENY", true}, {"GETITEMCURRENTPATHNODE", true},
  };
  for (const Row& row : named) {
    SCOPED_TRACE(row.name);
    const TScVariant res = CallHost(row.name, {"nobody"});
    if (row.integer) {
      EXPECT_EQ(res.ts32, -1);
    } else {
      EXPECT_EQ(res.tsingle, -1.0f);
    }
  }
  EXPECT_EQ(CallHost("GETITEMCURRENTPATH", {"nobody"}).tstring, "");
  // A current item outside the screen set reads the same.
  CurrentItem = 7;
  for (const char* name : {"GETCURRENTX", "GETCURRENTY", "GETCURRENTANGLE", "GETREFERENCEX", "GETREFERENCEY",
                           "GETREFERENCEANGLE"}) {
    EXPECT_EQ(CallHost(name).tsingle, -1.0f) << name;
  }
  for (const char* name : {"GETCURRENTSCREENX", "GETCURRENTSCREENY", "GETCURRENTPATHNODE"}) {
    EXPECT_EQ(CallHost(name).ts32, -1) << name;
  }
  EXPECT_EQ(CallHost("GETCURRENTPATH").tstring, "");
  // ... and its setters change nothing.
  CallHost("SETREFERENCEPOINT", {0.0f, 0.0f, 0.0f});
  CallHost("ENABLECLIPPING");
  CallHost("SETCLIPRECTANGLE", {1, 2, 3, 4});
  CallHost("SETPATH", {"idle"});
  for (const TItemCoreStuff& it : CurrentScreenSet.item) {
    EXPECT_NE(it.XStart, 0.0f);
    EXPECT_FALSE(it.MustApplyClipping);
    EXPECT_EQ(it.ClipX, 0.0f);
    EXPECT_FALSE(it.MustPlayStartPathEvent);
  }
}

TEST_F(ApiPathTest, ReferencePointIsSetReadAndTakenFromTheCurrentPose) {
  TItemCoreStuff& lamp = Item(0);
  lamp.X = 0.625f;
  lamp.Y = 0.125f;
  lamp.Angle = kPi;  // radians; the reference angle is in degrees
  const std::vector<std::string> got = Run(1,
      "  Seen1(FloatToStr(GetReferenceX()) + ' ' + FloatToStr(GetReferenceY()) + ' ' +\r\n"
      "        FloatToStr(GetReferenceAngle()));\r\n"
      "  SetReferencePoint(0.25, 0.5, 45);\r\n"
      "  Seen1(FloatToStr(GetItemReferenceX('door')) + ' ' + FloatToStr(GetItemReferenceY('door')) + ' ' +\r\n"
      "        FloatToStr(GetItemReferenceAngle('door')));\r\n"
      "  SetItemReferencePoint('LAMP', 0.75, 0.5, -90);\r\n"
      "  Seen1(FloatToStr(GetItemReferenceAngle('lamp')));\r\n"
      "  SetItemReferencePointToCurrentPoint('lamp');\r\n"
      "  SetItemReferencePoint('nobody', 1, 1, 1);\r\n");
  EXPECT_EQ(got, (std::vector<std::string>{"0.125000000000 0.750000000000 -30.000000000000",
                                           "0.250000000000 0.500000000000 45.000000000000",
                                           "-90.000000000000"}));
  EXPECT_EQ(lamp.XStart, 0.625f);
  EXPECT_EQ(lamp.YStart, 0.125f);
  EXPECT_NEAR(lamp.ANStart, 180.0f, 1e-4f);

  TItemCoreStuff& door = Item(1);
  door.X = 0.375f;
  door.Y = 0.5f;
  door.Angle = -kPi / 2.0f;
  CurrentItem = 1;
  SetReferencePointToCurrentPoint();
  EXPECT_EQ(door.XStart, 0.375f);
  EXPECT_EQ(door.YStart, 0.5f);
  EXPECT_NEAR(door.ANStart, -90.0f, 1e-4f);
}

TEST_F(ApiPathTest, ClippingFlagAndRectangleOfTheCurrentItem) {
  Run(1,
      "  SetClipRectangle(0, 0, 512, 384);\r\n"
      "  EnableClipping;\r\n");
  const TItemCoreStuff& door = Item(1);
  EXPECT_TRUE(door.MustApplyClipping);
  EXPECT_EQ(door.ClipX, 0.0f);
  EXPECT_EQ(door.ClipY, 0.0f);
  EXPECT_EQ(door.ClipWidth, 0.5f);
  EXPECT_EQ(door.ClipHeight, 0.5f);
  EXPECT_FALSE(Item(0).MustApplyClipping);
  Run(1,
      "  SetClipRectangle(256, 192, -1024, 768);\r\n"
      "  DisableClipping();\r\n");
  EXPECT_FALSE(door.MustApplyClipping);
  EXPECT_EQ(door.ClipX, 0.25f);
  EXPECT_EQ(door.ClipY, 0.25f);
  EXPECT_EQ(door.ClipWidth, -1.0f);
  EXPECT_EQ(door.ClipHeight, 1.0f);
}

// --- the mouse ---

TEST_F(ApiPathTest, MousePositionReachesTheScript) {
  FrameMouseX = 0.25f;
  FrameMouseY = 0.875f;
  EXPECT_EQ(Run(0, "  Seen1(FloatToStr(GetMouseX()) + ' ' + FloatToStr(GetMouseY()));\r\n"),
            (std::vector<std::string>{"0.250000000000 0.875000000000"}));
}

TEST_F(ApiPathTest, ItemsShyAwayFromOrCreepTowardsTheMouseInsideTheRadius) {
  struct Row {
    const char* function;
    float mouseX, mouseY, radius;
    float x, y;  // the lamp's reference point afterwards (it starts at 0.5, 0.25)
  };
  const std::vector<Row> rows = {
      {"ItemMouseAvoid", 0.625f, 0.25f, 0.25f, 0.49f, 0.25f},
      {"ItemMouseFollow", 0.625f, 0.25f, 0.25f, 0.51f, 0.25f},
      {"ItemMouseAvoid", 0.5f, 0.125f, 0.25f, 0.5f, 0.26f},
      {"ItemMouseFollow", 0.5f, 0.125f, 0.25f, 0.5f, 0.24f},
      // Not below the radius: nothing moves.
      {"ItemMouseAvoid", 0.625f, 0.25f, 0.125f, 0.5f, 0.25f},
      {"ItemMouseFollow", 0.75f, 0.25f, 0.125f, 0.5f, 0.25f},
      // The mouse on the point: no direction to go, nothing moves.
      {"ItemMouseAvoid", 0.5f, 0.25f, 0.25f, 0.5f, 0.25f},
      {"ItemMouseFollow", 0.5f, 0.25f, 0.25f, 0.5f, 0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.function) + " " + std::to_string(row.mouseX) + "," + std::to_string(row.mouseY));
    TItemCoreStuff& lamp = Item(0);
    lamp.XStart = 0.5f;
    lamp.YStart = 0.25f;
    FrameMouseX = row.mouseX;
    FrameMouseY = row.mouseY;
    // The centre arguments are not used: the reference point is the centre.
    Run(1, std::string("  ") + row.function + "('LAMP', 0.0, 0.0, " + std::to_string(row.radius) + ");\r\n");
    EXPECT_FLOAT_EQ(lamp.XStart, row.x);
    EXPECT_FLOAT_EQ(lamp.YStart, row.y);
  }
  // A missing item: nothing happens.
  Run(1, "  ItemMouseAvoid('nobody', 0.5, 0.25, 1.0);\r\n");
}

TEST_F(ApiPathTest, TheItemsPoseFollowsItsMovedReferencePoint) {
  TItemCoreStuff& lamp = Item(0);
  lamp.currentMove = 0;  // "idle": one step at the reference point
  lamp.currentStep = 0;
  FrameMouseX = 0.5f;
  FrameMouseY = 0.5f;
  ItemMouseAvoid("Lamp", 0.0f, 0.0f, 0.5f);
  StepItemPath(0, 16.0f, TItemPathEvents{});
  EXPECT_FLOAT_EQ(lamp.X, 0.5f);
  EXPECT_FLOAT_EQ(lamp.Y, 0.24f);
}

// --- moving between locations ---

TEST_F(ApiPathTest, MoveToLocationDirectionsAndEases) {
  struct Row {
    const char* direction;
    const char* ease;
    int32_t wantDirection, wantEase;  // the ease before each call is 2
  };
  const std::vector<Row> rows = {
      {"LEFT", "TRANSITION_TYPE_ACC_DEC", 0, 0},
      {"right", "TRANSITION_TYPE_ACC", 1, 1},
      {" Up\t", "TRANSITION_TYPE_DEC", 2, 2},
      {"DOWN", "TRANSITION_TYPE_CONST", 3, 3},
      {"fade", "TRANSITION_TYPE_ACC_SQUARED", 4, 4},
      {"  zoom ", "transition_type_const", 5, 2},
      {"diagonal", "", 0, 2},
      {"", "TRANSITION_TYPE_CONST ", 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.direction) + "/" + row.ease);
    ResetMove();
    MoveEase = 2;
    MoveDirection = 3;
    MoveZoomCentreX = MoveZoomCentreY = 10.0f;
    MoveZoomFactor = 3.0f;
    MoveToLocation("Hall", row.direction, "", 0.5f, row.ease);
    EXPECT_TRUE(MovingLocation);
    EXPECT_EQ(MoveDirection, row.wantDirection);
    EXPECT_EQ(MoveEase, row.wantEase);
    if (row.wantDirection == 5) {
      EXPECT_EQ(MoveZoomCentreX, 512.0f);
      EXPECT_EQ(MoveZoomCentreY, 384.0f);
      EXPECT_EQ(MoveZoomFactor, 1.75f);
    } else {
      EXPECT_EQ(MoveZoomFactor, 3.0f);
    }
  }
  // With the graphics adapter work-around a zoom is a fade.
  ResetMove();
  IntelGMAWorkaround = true;
  MoveToLocation("Hall", "ZOOM", "", 0.5f, "");
  EXPECT_EQ(MoveDirection, 4);
}

TEST_F(ApiPathTest, AScriptStartsAMoveAndASecondCallInTheFrameIsIgnored) {
  MoveProgress = 0.75f;
  MoveEase = 1;
  const std::vector<std::string> got = Run(0,
      "  MoveToLocation('hall', '  zoom ', 'ATTIC', 2.5, 'TRANSITION_TYPE_CONST');\r\n"
      "  MoveToLocation('Study', 'LEFT', '', 1, 'TRANSITION_TYPE_ACC');\r\n"
      "  Seen1('done');\r\n");
  EXPECT_EQ(got, (std::vector<std::string>{"done"}));
  EXPECT_TRUE(MovingLocation);
  EXPECT_TRUE(WorldLive);
  EXPECT_TRUE(LocationMoveStarted);
  EXPECT_EQ(MoveProgress, 0.0f);
  EXPECT_EQ(MoveDuration, 2.5f);
  EXPECT_EQ(MoveEase, 3);
  EXPECT_EQ(MoveDirection, 5);
  EXPECT_EQ(MoveZoomCentreX, 512.0f);
  EXPECT_EQ(MoveZoomCentreY, 384.0f);
  EXPECT_EQ(MoveZoomFactor, 1.75f);
  EXPECT_EQ(MoveTargetLocation, 1);
  EXPECT_EQ(MoveMiddleLocation, 2);
  EXPECT_EQ(notes_, (std::vector<std::string>{"enter Hall"})) << "only the first call enters a screen";
}

TEST_F(ApiPathTest, TheTargetLevelIsEnteredUnlessItIsTheFrontLocation) {
  struct Row {
    const char* target;
    const char* front;
    int32_t targetIndex, middleIndex;
    std::vector<std::string> notes;
  };
  const std::vector<Row> rows = {
      {"Attic", "", 2, -1, {"enter Attic"}},
      {"ATTIC", "study", 2, 0, {"enter Attic"}},
      // The names compare exactly here: the same name enters nothing.
      {"Attic", "Attic", 2, 2, {}},
      {"attic", "Attic", 2, 2, {"enter Attic"}},
      // A location the screen set does not have: nothing to enter, index -1.
      {"Cellar", "Nowhere", -1, -1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.target) + "/" + row.front);
    ResetMove();
    notes_.clear();
    MoveToLocation(row.target, "LEFT", row.front, 1.0f, "");
    EXPECT_EQ(MoveTargetLocation, row.targetIndex);
    EXPECT_EQ(MoveMiddleLocation, row.middleIndex);
    EXPECT_EQ(notes_, row.notes);
  }
}

// The scene frame carries the move out: it ends after its length, and at once when the
// length is 0 or less (which would otherwise leave the progress stuck).
class ApiMoveFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine_.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine_.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    GameEngine = &engine_;
    GameEnginePublished = true;
    Reset();
    CurrentScreenSet.nbLocations = 2;
    CurrentScreenSet.location[0].key.key = "Study";
    CurrentScreenSet.location[1].key.key = "Hall";
    loadedScreenSetFile = "data\\Study.level";
  }
  void TearDown() override {
    for (int i = 0; i < 2000 && isLoadingThreadRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    JoinLoadingThread();
    GameEnginePublished = false;
    GameEngine = nullptr;
    Reset();
  }
  static void Reset() {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    ClosingAlpha = OpeningAlpha = 0.0f;
    NonInteractive = MenuOpen = VignetteOpen = MovingLocation = ScreenSetChangePending = false;
    ShowScreenPending = WorldLive = LocationMoveStarted = false;
    FrameLeftHeld = FramePreviousLeftHeld = false;
    FrameElapsedTime = 0.0f;
    MoveProgress = 0.0f;
    MoveDuration = 0.0f;
  }

  TestLog log;
  TGameEngine engine_;
};

TEST_F(ApiMoveFrameTest, AMoveOfNoLengthEndsInTheNextFrame) {
  struct Row {
    float speed, frameMs;
    int32_t frames;
  };
  const std::vector<Row> rows = {
      {0.0f, 16.0f, 1},  {0.0f, 0.0f, 1},  // 0 / 0 would leave the progress NaN
      {-2.0f, 16.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 16.0f, 1},
      {0.0625f, 16.0f, 4},  // a move of some length takes its time
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.speed);
    Reset();
    CurrentScreenSet.nbLocations = 2;
    CurrentScreenSet.location[0].key.key = "Study";
    CurrentScreenSet.location[1].key.key = "Hall";
    CallHost("MOVETOLOCATION", {"hall", "FADE", "", row.speed, "TRANSITION_TYPE_CONST"});
    ASSERT_TRUE(MovingLocation);
    FrameElapsedTime = row.frameMs;
    int32_t frames = 0;
    while (MovingLocation && frames < 10) {
      ManageGameFrame();
      ++frames;
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_FALSE(MovingLocation);
    EXPECT_EQ(CurrentScreenSet.currentLocation, 1);
  }
}

// The sample study's marble: a click sets it rolling along its path, slowly enough to be
// caught where it shows, and a second click puts it back at rest. Its own script, compiled
// from the sample's screen set.
TEST_F(ApiPathTest, TheSampleMarbleRollsOnAClickAndRestsOnTheNext) {
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  ASSERT_TRUE(LoadScreenSetFromFile("data\\Study.level"));
  SetContentRoot("");
  std::vector<std::pair<std::string, std::string>> sources;
  int32_t marble = -1;
  for (size_t i = 0; i < CurrentScreenSet.item.size(); ++i) {
    const TItemCoreStuff& it = CurrentScreenSet.item[i];
    sources.emplace_back(it.key.key, CodeToString(it.source));
    if (it.key.key == "Marble") marble = static_cast<int32_t>(i);
  }
  ASSERT_GE(marble, 0) << "the study has its marble";
  LoadLevelScripts("Study", sources);
  ASSERT_TRUE(LogLines("Error compiling").empty()) << Log();
  InitializeScreenSet();
  TItemCoreStuff& it = CurrentScreenSet.item[static_cast<size_t>(marble)];
  const float x0 = it.XStart, y0 = it.YStart;
  EXPECT_EQ(GetItemCurrentPath("marble"), "rest");

  auto click = [&] {
    CurrentItem = marble;
    ExecuteOnPhoto(Script(static_cast<size_t>(marble)), "", "");
    EXPECT_TRUE(LogLines("[item=").empty()) << Log();
  };
  click();
  EXPECT_EQ(GetItemCurrentPath("marble"), "roll");
  UpdateWorldFor(1000.0f);  // half-way along the first side of its path
  EXPECT_NEAR((it.X - x0) * 1024.0f, 60.0f, 0.01f);
  EXPECT_NEAR((it.Y - y0) * 768.0f, 0.0f, 0.01f);
  // A player clicks where the marble showed a moment before: a third of a second later it
  // must still lie within its hit circle of that place, all along its path.
  ASSERT_NE(it.m_BoundingHierarchy, nullptr);
  const auto* hit = static_cast<const TBoundingHierarchy*>(it.m_BoundingHierarchy->getValue("hit"));
  ASSERT_TRUE(hit != nullptr && !hit->BoundingVolumes().empty());
  const auto* circle = dynamic_cast<const TBoundingCircle*>(hit->BoundingVolumes().front());
  ASSERT_NE(circle, nullptr);
  const float radius = circle->m_Radius;
  for (int k = 0; k < 40 && !it.MoveFinished; ++k) {
    const float seenX = it.X * 1024.0f, seenY = it.Y * 768.0f;
    UpdateWorldFor(333.0f);
    EXPECT_LT(std::hypot(it.X * 1024.0f - seenX, it.Y * 768.0f - seenY), radius) << "after " << 1000 + 333 * (k + 1) << " ms";
  }
  EXPECT_TRUE(it.MoveFinished);
  EXPECT_NEAR((it.Y - y0) * 768.0f, 60.0f, 0.01f);

  click();
  EXPECT_EQ(GetItemCurrentPath("marble"), "rest");
  EXPECT_FLOAT_EQ(it.X, x0);
  EXPECT_FLOAT_EQ(it.Y, y0);
}

}  // namespace
