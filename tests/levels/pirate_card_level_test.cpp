// The pirate card level with the real engine built in the test over the sample's data:
// frames stepped with a fixed frame time, presses through the real mouse handler, the
// record read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/profile_engine.h"
#include "core/records/pirate_card_records.h"
#include "core/screen_state.h"
#include "levels/pirate_card_cannon.h"
#include "levels/pirate_card_island.h"
#include "levels/pirate_card_level.h"
#include "levels/pirate_card_pirate.h"
#include "levels/pirate_card_sea.h"
#include "levels/pirate_card_ship.h"
#include "platform/debug_text.h"
#include "platform/factorials.h"
#include "platform/matrices.h"
#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"
#include "platform/random.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/dialogs.h"
#include "services/top_bar.h"
#include "support/engine_fixture.h"
#include "scene/animation/transform_anims.h"
#include "script/api/script_variables_api.h"

namespace {

// Fixture for tests that drive the real level without a window loop. A test sets flags in the
// profile's record, calls Build to construct the level over it, then moves time with Step and the
// pointer with Mouse, and reads nodes, animations and record flags directly. The record belongs to
// the profile, so a test can drop the level and build another over the same progress.
class PirateCardLevelTest : public ::testing::Test {
 protected:
  // The content root is set before the engine is built over it, and the profile can only be
  // installed once the engine exists. Seeding the random generator last gives each test the same
  // draws from the same starting point.
  void SetUp() override {
    InstallLayerCallbacks();
    InitFactorialArray();
    SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
    WindowActive = true;
    ChronoFactor = 1.0f;
    engine_fixture::BuildEngine();
    CurrentScreen = 2;
    GameEngine->ProfileEngine()->SetCurrentProfile(std::make_unique<TProfile>("Ada"));
    DebugText.clear();
    RandSeed(7);
  }
  // The level holds a raw pointer to the profile's record, so it is destroyed first, while profile
  // and engine still stand. Leaving it to the fixture's own member destruction would be too late,
  // since the engine is freed here.
  void TearDown() override {
    level_.reset();
    // The held item's pictures hang under the engine's cursor layer: they go first.
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Profile().m_InventoryManager->ClearInventory();
    engine_fixture::FreeEngine();
    SetContentRoot("");
    CurrentScreen = 0;
    DebugText.clear();
  }

  TProfile& Profile() { return *GameEngine->ProfileEngine()->currProfile; }
  // The cast is unchecked: it holds only while the state stored under EPirateCard is of this type.
  // The reference points into the current profile, so flags set through it outlast the level.
  TPirateCardLevelSaveState& Record() {
    return *static_cast<TPirateCardLevelSaveState*>(Profile().m_LevelSceneGraphSaveStateManager->GetSaveState(EPirateCard));
  }
  // The level over the profile's record, built as the factory builds it.
  TPirateCardLevel& Build() {
    // The new level is constructed before the assignment destroys an old one. Tests that build
    // twice therefore reset level_ first, so that two levels never share the engine and the
    // record.
    level_ = std::make_unique<TPirateCardLevel>(&Record());
    // One frame passes before the test gets the level, so its nodes have been updated once when
    // positions are read or presses arrive.
    Step(16);
    return *level_;
  }
  // Frames of 16 ms: the animations, then the level's nodes, as the engine's update does.
  void Step(int ms) {
    TMatrix base;
    TMatrixStack stack{&base};
    // Time is rounded up to whole frames: Step(16) is one frame, while Step(200) runs 13 frames,
    // which is 208 ms. Bounds in the tests need at least one frame of slack.
    for (int t = 0; t < ms; t += 16) {
      GameEngine->AnimationEngine()->Update(16);
      level_->Update(stack, 16);
    }
  }
  // One mouse sample through the real handler over the level's tree.
  void Mouse(int x, int y, bool left) {
    TMouseHandler* handler = GameEngine->MouseHandler();
    // The previous sample is saved before the new one is written, because a press or release is a
    // difference between the two states. Overwriting first would make them equal and no button
    // event would be seen.
    handler->m_OldMouseState = handler->m_NewMouseState;
    handler->m_NewMouseState.X = x;
    handler->m_NewMouseState.Y = y;
    handler->m_NewMouseState.Left = left;
    handler->ResetEvents();
    level_->m_Root->UpdateMouseEvents(handler);
    handler->ExecuteEvents();
    // Each sample also costs a frame, so input takes animation time: Press lasts 32 ms and Click,
    // with its release, 48 ms.
    Step(16);
  }
  // The pointer comes to rest over the place, then the button goes down.
  void Press(int x, int y) {
    Mouse(x, y, false);
    Mouse(x, y, true);
  }
  void Release(int x, int y) { Mouse(x, y, false); }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  // An item already owned is reused, so holding it twice adds no duplicate. The cursor gets the
  // pointer that the inventory itself returns, not the local one that was passed to AddItem.
  void Hold(const std::string& item) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    if (inventory.GetItem(item) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(item);
      inventory.AddItem(made);
    }
    inventory.SetItemOnCursor(inventory.GetItem(item), false);
  }
  // A shot as the fuse's end makes it: within the animation step, before the frame's
  // node update places the ball.
  void Fire(TPirateCardLevel& level, const TVec3& from, float angle) {
    // Angles are in degrees: 90 flies towards larger x and 180 straight down. The update that
    // follows has a step of 0 ms, so it places the ball at its start without advancing the flight.
    level.ShootCannon(from, angle);
    TMatrix base;
    TMatrixStack stack{&base};
    level.Update(stack, 0);
  }
  std::string Held() { return Profile().m_InventoryManager->GetItemOnCursorName(); }
  std::u16string Tip() { return GameEngine->TopBar()->text->m_Text; }
  bool Glint(const std::string& id) { return GameEngine->GlintManager()->FindGlint(id, "") != nullptr; }

  TestLog log_;
  std::unique_ptr<TPirateCardLevel> level_;
};

TVec3 At(const TBaseSceneNode* node) { return node->Transform()->Position(); }

TEST_F(PirateCardLevelTest, AFreshRecordShowsTheStartAndACloudRecordTheVoyageDone) {
  TPirateCardLevel& level = Build();
  EXPECT_FALSE(level.m_Island->Transform()->Visible());
  EXPECT_FALSE(level.m_CloudHotSpot->Transform()->Visible());
  EXPECT_TRUE(level.m_ExitHotSpot->m_IsExecutingMouseEvents);
  for (int32_t id = 1; id <= 3; ++id) {
    TPirateCardShark* shark = level.m_SharkManager->GetShark(id);
    EXPECT_EQ(shark->CurrentLayer(), id);
    EXPECT_EQ(shark->GetParent(), level.m_SharkLayers[static_cast<size_t>(id)]);
  }
  // The pirate rides on the ship; the splash waits in the nearest lane.
  EXPECT_EQ(level.m_Pirate->GetParent(), level.m_Ship->m_PirateRoot);
  EXPECT_EQ(level.m_Splash->GetParent(), level.m_SharkLayers[0]);
  EXPECT_FALSE(Record().m_IslandReached);

  level_.reset();
  // Only the two causes are set here. The level derives the rest while it is built, including
  // m_IslandReached, which was still false a few lines above and is checked as true below.
  Record().m_SailScrivel = true;
  Record().m_CloudPlaced = true;
  TPirateCardLevel& voyaged = Build();
  EXPECT_TRUE(voyaged.m_Island->Transform()->Visible());
  EXPECT_EQ(At(voyaged.m_Island).X(), 240);
  EXPECT_EQ(At(voyaged.m_Island).Y(), 359);
  EXPECT_EQ(At(voyaged.m_Ship).X(), 81) << "165 px left of its home";
  EXPECT_EQ(At(voyaged.m_FargroundClouds[0]).X(), 10);
  EXPECT_EQ(At(voyaged.m_FargroundClouds[1]).X(), 400);
  EXPECT_EQ(At(voyaged.m_FargroundClouds[1]).Y(), 331);
  EXPECT_TRUE(voyaged.m_FargroundClouds[0]->Transform()->Visible());
  EXPECT_FALSE(voyaged.m_Wind->Transform()->Visible());
  EXPECT_FALSE(voyaged.m_CloudHotSpot->Transform()->Visible()) << "the cloud is placed";
  EXPECT_TRUE(voyaged.m_Cloud->Transform()->Visible());
  EXPECT_TRUE(Record().m_IslandReached);

  // Every entry applies the record again: the ship does not sail a second time.
  voyaged.OnScreenEnter();
  Step(16);
  EXPECT_EQ(At(voyaged.m_Ship).X(), 81);
  voyaged.OnScreenExit();
}

TEST_F(PirateCardLevelTest, SharksTakeDistinctLanesAndCrossTheWholeCard) {
  TPirateCardLevel& level = Build();
  TPirateCardSharkManager& sea = *level.m_SharkManager;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    RandSeed(seed);
    // Both sides of the lane bookkeeping are cleared together. A start frees the shark's former
    // lane, so a stale number would do harm: if shark 1 had just taken lane 1 and shark 2 still
    // remembered it, starting shark 2 would open a lane in use.
    for (bool& open : sea.m_SharkLayerIsOpen) open = true;
    for (int32_t id = 1; id <= 3; ++id) level.m_SharkManager->GetShark(id)->SetCurrentLayer(-1);
    std::set<int32_t> lanes;
    for (int32_t id = 1; id <= 3; ++id) {
      sea.StartSharkAnimation(id);
      TPirateCardShark* shark = sea.GetShark(id);
      lanes.insert(shark->CurrentLayer());
      EXPECT_EQ(shark->GetParent(), level.m_SharkLayers[static_cast<size_t>(shark->CurrentLayer())]);
      EXPECT_EQ(shark->GetParent()->Children().front(), shark) << "first in its lane";
      const TVectorTimePathAnim& crossing = *shark->CrossingAnim();
      // Durations are drawn from 9000 up to but not including 15000 ms. Over the 1024 px of the
      // card that makes a shark swim at roughly 68 to 114 px a second.
      EXPECT_GE(crossing.Duration(), 9000);
      EXPECT_LT(crossing.Duration(), 15000);
      EXPECT_EQ(crossing.m_Distance, 1024);
      // From the left it swims right, drawn flipped; from the right it swims left.
      const bool fromLeft = At(shark).X() == 0;
      EXPECT_TRUE(fromLeft || At(shark).X() == 1024);
      EXPECT_EQ(shark->Transform()->FlipX(), fromLeft);
      EXPECT_EQ(crossing.m_Direction.X(), fromLeft ? 1 : -1);
    }
    EXPECT_EQ(lanes.size(), 3u);
    int32_t open = 0;
    for (bool lane : sea.m_SharkLayerIsOpen) open += lane ? 1 : 0;
    // There are five lanes, 0 to 4, so three sharks leave two open. Fewer would mean a lane was
    // not given back, more that one was given out without being marked.
    EXPECT_EQ(open, 2);
    // A fourth start frees the shark's own lane first, so it may take it again; still
    // three lanes taken, all different.
    sea.StartSharkAnimation(2);
    std::set<int32_t> after;
    for (int32_t id = 1; id <= 3; ++id) after.insert(sea.GetShark(id)->CurrentLayer());
    EXPECT_EQ(after.size(), 3u);
    for (int32_t id = 1; id <= 3; ++id) sea.StopSharkAnimation(id);
  }
}

TEST_F(PirateCardLevelTest, ACrossingRestartsItselfUntilTheSharkIsStopped) {
  TPirateCardLevel& level = Build();
  level.OnScreenEnter();
  Step(16);
  TPirateCardShark* shark = level.m_SharkManager->GetShark(1);
  const float firstDuration = shark->CrossingAnim()->Duration();
  // The extra 100 ms carry the time past the end of the first crossing but stay far below the 9000
  // ms minimum of the second, which must therefore still be running. Its differing duration shows
  // that it was drawn anew.
  Step(static_cast<int>(firstDuration) + 100);
  // The first crossing ended and the next one is under way.
  EXPECT_TRUE(shark->CrossingAnim()->IsRunning());
  EXPECT_NE(shark->CrossingAnim()->Duration(), firstDuration);
  level.OnScreenExit();
  Step(32);
  EXPECT_FALSE(shark->CrossingAnim()->IsRunning()) << "a stop starts no new crossing";
  EXPECT_FALSE(shark->IsArmed());
}

// Puts the shark into the lane at x, swimming right (flipped) or left, and holds it there.
void Park(TPirateCardLevel& level, int32_t id, int32_t lane, float x, bool flipped) {
  TPirateCardShark* shark = level.m_SharkManager->GetShark(id);
  // The crossing is stopped before the position is written, or the next frame would move the shark
  // on from where the test put it. The new place reaches the drawn nodes with the next Step, which
  // callers run before firing.
  shark->StopAllAnimations();
  level.ChangeSharkLayer(shark, lane);
  shark->Transform()->m_Position = TVec3(x, 400, 0);
  shark->Transform()->m_FlipX = flipped;
}

// An unflipped shark covers x to x + 140, a flipped one x - 140 to x, and that span must lie
// within 260 to 678, edges included. Unflipped at 538 it ends on 678 and counts, at 539 it ends on
// 679 and does not. Flipped at 400 it begins on 260 and counts, at 399 it does not.
TEST_F(PirateCardLevelTest, TrickShotNeedsAFarSharkWhollyBetweenTheEdges) {
  // Lanes 3 and 4 count as far. The last two rows place the shark at 300, where 300 to 440 lies
  // well inside the edges, so only the lane can make them fail.
  const struct {
    int32_t lane;
    float x;
    bool flipped;
    bool trick;
  } rows[] = {
      {3, 260, false, true},  {3, 259, false, false}, {3, 538, false, true}, {3, 539, false, false},
      {4, 678, true, true},   {4, 679, true, false},  {3, 399, true, false}, {3, 400, true, true},
      {2, 300, false, false}, {0, 300, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("lane " + std::to_string(row.lane) + " x " + std::to_string(row.x) +
                 (row.flipped ? " flipped" : ""));
    DebugText.clear();
    level_.reset();
    // The previous row killed this shark, and a ball passes through a dead one. The flag is
    // cleared before the new level is built over the record.
    Record().SetSharkKilled(1, false);
    TPirateCardLevel& level = Build();
    Park(level, 1, row.lane, row.x, row.flipped);
    Step(16);
    TPirateCardShark* shark = level.m_SharkManager->GetShark(1);
    const int32_t width = shark->GetCurrentVisualWidth();
    // The x values in the table are worked out for a picture 140 px wide. With another width the
    // edges would shift and the later checks would mislead, so the test stops here.
    ASSERT_EQ(width, 140) << "the sample's shark picture";
    // Straight down onto the middle of the shark's image.
    const float middle = row.flipped ? row.x - 70 : row.x + 70;
    Fire(level, TVec3(middle, 380, 0), 180);
    Step(64);
    EXPECT_TRUE(Record().GetSharkKilled(1));
    EXPECT_NE(DebugText.find(row.trick ? "TrickShot:success (look below for more info)"
                                       : "TrickShot:fail (look below for more info)"),
              std::string::npos)
        << DebugText;
    EXPECT_NE(DebugText.find("left boundary:260right boundary:678"), std::string::npos);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Shark:1 layer:%d posX:%.2f width:140 dir: %s", row.lane,
                  static_cast<double>(row.x), row.flipped ? "left" : "right");
    EXPECT_NE(DebugText.find(expected), std::string::npos) << DebugText;
  }
}

TEST_F(PirateCardLevelTest, AHitKillsOnceSplashesBelowTheSharkAndTheThirdEndsTheHunt) {
  TPirateCardLevel& level = Build();
  // The sharks cover 200 to 340, 400 to 540 and 600 to 740, each in a lane of its own, so a ball
  // dropped on one cannot touch another.
  for (int32_t id = 1; id <= 3; ++id) Park(level, id, id, 200.0f * static_cast<float>(id), false);
  Step(16);
  for (int32_t id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    TPirateCardShark* shark = level.m_SharkManager->GetShark(id);
    const TVec3 at = At(shark);
    // Checked before each shot, so the hunt must still be open after one and after two hits.
    EXPECT_FALSE(Record().m_IsMastUp);
    Fire(level, TVec3(at.X() + 70, 380, 0), 180);
    Step(64);
    EXPECT_TRUE(Record().GetSharkKilled(id));
    EXPECT_FALSE(level.m_CannonBall->TrajectoryAnim()->IsRunning()) << "the hit ends the flight";
    EXPECT_FALSE(level.m_CannonBall->Transform()->Visible());
    EXPECT_TRUE(level.m_Ship->m_Cannon->ShootEnabled()) << "the stop re-enables shooting";
    // The splash rises from below the shark, last in the shark's lane.
    EXPECT_EQ(level.m_Splash->GetParent(), level.m_SharkLayers[static_cast<size_t>(id)]);
    EXPECT_EQ(level.m_Splash->GetParent()->Children().back(), level.m_Splash);
    EXPECT_TRUE(level.m_SplashAnimation->IsRunning());
    EXPECT_EQ(At(level.m_Splash).X(), at.X());
    // The splash starts 60 + 55 px below the shark's position, at 515 for a shark at 400. After a
    // few frames it must be higher, and once the animation is over it must be back at the start,
    // ready for the next hit.
    EXPECT_LT(At(level.m_Splash).Y(), at.Y() + 60 + 55) << "on its way up";
    EXPECT_TRUE(shark->FadeOutAnim()->IsRunning());
    Step(1200);
    EXPECT_FALSE(shark->Transform()->Visible()) << "faded out and hidden";
    EXPECT_NEAR(At(level.m_Splash).Y(), at.Y() + 60 + 55, 0.5) << "back where it started";
  }
  EXPECT_TRUE(Record().m_IsMastUp) << "the third hit ends the hunt";

  // A dead shark is not hit again: the next ball passes through its place.
  Record().m_IsMastUp = false;
  TPirateCardShark* first = level.m_SharkManager->GetShark(1);
  first->Transform()->SetVisible(true);
  DebugText.clear();
  Fire(level, TVec3(At(first).X() + 70, 380, 0), 180);
  Step(64);
  EXPECT_TRUE(level.m_CannonBall->TrajectoryAnim()->IsRunning());
  EXPECT_EQ(DebugText.find("TrickShot"), std::string::npos);
  EXPECT_FALSE(Record().m_IsMastUp);
}

TEST_F(PirateCardLevelTest, ABallThatLeavesTheCardSplashesOnlyWhenItFallsIntoTheSea) {
  TPirateCardLevel& level = Build();
  // At -500 the picture ends at -360, left of the card, so no shark can stop a ball here.
  for (int32_t id = 1; id <= 3; ++id) Park(level, id, id, -500, false);  // out of the way
  Step(16);
  // Sideways out through x 1024, high above the sea: no splash.
  Fire(level, TVec3(1000, 100, 0), 90);
  Step(200);
  EXPECT_FALSE(level.m_CannonBall->TrajectoryAnim()->IsRunning());
  EXPECT_FALSE(level.m_SplashAnimation->IsRunning());
  // The splash waits in lane 0 anyway, so its parent alone proves nothing. Its untouched height
  // and the idle animation are what tell this case from the fall into the sea below.
  EXPECT_EQ(level.m_Splash->GetParent(), level.m_SharkLayers[0]);
  EXPECT_EQ(At(level.m_Splash).Y(), 0);

  // Down into the sea: a splash at the bottom edge, in the nearest lane.
  Fire(level, TVec3(500, 650, 0), 180);
  Step(200);
  EXPECT_FALSE(level.m_CannonBall->TrajectoryAnim()->IsRunning());
  EXPECT_TRUE(level.m_SplashAnimation->IsRunning());
  EXPECT_EQ(level.m_Splash->GetParent(), level.m_SharkLayers[0]);
  EXPECT_EQ(level.m_SharkLayers[0]->Children().back(), level.m_Splash);
  EXPECT_NEAR(At(level.m_Splash).X(), At(level.m_CannonBall).X(), 0.01);
  EXPECT_TRUE(level.m_Ship->m_Cannon->ShootEnabled());
}

TEST_F(PirateCardLevelTest, TheCannonLoadsFiresOnceAndAimsByDrag) {
  // The pirate is cured and both the cannon and the coconut pile are in place, which the record
  // must say before the level is built.
  Record().m_ScurveyCured = true;
  Record().m_CannonPlaced = true;
  Record().m_CoconutPlaced = true;
  TPirateCardLevel& level = Build();
  for (int32_t id = 1; id <= 3; ++id) Park(level, id, id, -500, false);
  TPirateCardCannon& cannon = *level.m_Ship->m_Cannon;
  ASSERT_TRUE(cannon.Transform()->Visible());
  Step(16);
  // The pile at (520, 414) on the card; the cannon at (606, 380), pressed next to its
  // pivot (629, 417), which stays inside its box however it is turned.
  const int pileX = 550, pileY = 434, cannonX = 632, cannonY = 420;

  Click(cannonX, cannonY);
  EXPECT_FALSE(cannon.LightCannonAnimPath()->IsRunning()) << "nothing loaded";

  Click(pileX, pileY);
  EXPECT_TRUE(cannon.LoadCannonAnim()->IsRunning());
  EXPECT_FALSE(cannon.ShootEnabled());
  EXPECT_FALSE(level.m_Ship->m_Coconuts->m_IsExecutingMouseEvents) << "one coconut at a time";
  // The roll must outlast these 400 ms and be over after the further 800, so a much shorter or
  // longer loading animation needs both numbers changed.
  Step(400);
  Click(cannonX, cannonY);
  EXPECT_FALSE(cannon.LightCannonAnimPath()->IsRunning()) << "a press during the roll does not fire";
  Step(800);
  EXPECT_TRUE(cannon.CannonLoaded());
  EXPECT_TRUE(cannon.ShootEnabled());
  EXPECT_TRUE(level.m_Ship->m_Coconuts->m_IsExecutingMouseEvents);

  // The button stays down after this, unlike with Click, because the aiming lasts only as long as
  // the press.
  Press(cannonX, cannonY);
  EXPECT_TRUE(cannon.LightCannonAnimPath()->IsRunning());
  EXPECT_TRUE(cannon.RotationAnim()->IsRunning()) << "aiming while the fuse burns";
  EXPECT_FALSE(cannon.CannonLoaded());
  EXPECT_FALSE(cannon.ShootEnabled());
  // Dragging turns the barrel about its pivot.
  Mouse(cannonX, cannonY + 60, true);
  Mouse(cannonX - 20, cannonY + 90, true);
  const float aimed = cannon.Transform()->Rotation();
  EXPECT_NE(aimed, 0);
  Release(cannonX - 20, cannonY + 90);
  EXPECT_FALSE(cannon.RotationAnim()->IsRunning());
  // A second press during the fuse only aims.
  Press(cannonX, cannonY);
  EXPECT_TRUE(cannon.RotationAnim()->IsRunning());
  Release(cannonX, cannonY);
  Step(560);
  EXPECT_TRUE(level.m_CannonBall->TrajectoryAnim()->IsRunning()) << "one ball on its way";
  EXPECT_TRUE(level.m_CannonBall->Transform()->Visible());
  // The unturned barrel points sideways at 90, so a rotation of 30 would fire at 120. The angle is
  // compared with the cannon's present rotation and not with the earlier value, as the second
  // press may have turned it again.
  EXPECT_NEAR(level.m_CannonBall->TrajectoryAnim()->m_TrajectoryAngle, cannon.Transform()->Rotation() + 90, 0.01);
  EXPECT_FALSE(cannon.ShootEnabled());
  Step(3000);
  EXPECT_FALSE(level.m_CannonBall->TrajectoryAnim()->IsRunning());
  // Enabled and loaded are separate states and a shot needs both. The end of the flight gives back
  // only the first, so the click below does nothing until another coconut has been rolled in.
  EXPECT_TRUE(cannon.ShootEnabled()) << "ready for the next coconut";
  EXPECT_FALSE(cannon.CannonLoaded());
  Click(cannonX, cannonY);
  EXPECT_FALSE(cannon.LightCannonAnimPath()->IsRunning()) << "the next shot needs a coconut";
}

TEST_F(PirateCardLevelTest, ReleasingTheCannonWithTheDebugItemEndsTheHunt) {
  Record().m_CannonPlaced = true;
  Build();
  Hold("debug");
  Click(632, 420);
  EXPECT_TRUE(Record().m_IsMastUp);
  // The end of the hunt does not imply three kills: m_IsMastUp can be true while the sharks' flags
  // are all false, so neither may be derived from the other.
  for (int32_t id = 1; id <= 3; ++id) EXPECT_FALSE(Record().GetSharkKilled(id)) << "the flags stay as they are";
}

TEST_F(PirateCardLevelTest, TheSkyTakesOnlyTheCloud) {
  const struct {
    const char* held;
    bool placed;
    const char* tip;
    bool backInInventory;
  } rows[] = {
      {"TOOL_TFCloud", true, "", false},
      {"debug", true, "", false},
      {"", false, "TIP_PirateCard_NeedCloud", false},
      {"TOOL_SAnchor", false, "TIP_PirateCard_WrongTool", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.held);
    level_.reset();
    Profile().m_InventoryManager->ClearInventory();
    // Glints and the banner's text belong to the engine and outlive the level, so what the
    // previous row left there would otherwise satisfy this row's checks.
    GameEngine->GlintManager()->Reset();
    GameEngine->TopBar()->text->m_Text.clear();
    Record().m_SailScrivel = true;
    Record().m_CloudPlaced = false;
    TPirateCardLevel& level = Build();
    level.OnScreenEnter();
    Step(16);
    ASSERT_TRUE(level.m_CloudHotSpot->Transform()->Visible());
    EXPECT_TRUE(Glint("PirateShipCloud"));
    if (*row.held != '\0') Hold(row.held);
    Click(512, 200);
    EXPECT_EQ(Record().m_CloudPlaced, row.placed);
    EXPECT_EQ(level.m_CloudHotSpot->Transform()->Visible(), !row.placed);
    EXPECT_EQ(Glint("PirateShipCloud"), !row.placed);
    EXPECT_EQ(level.m_WindAlphaAnim->IsRunning(), row.placed);
    EXPECT_EQ(level.m_CloudAlphaAnim->IsRunning(), row.placed);
    EXPECT_EQ(Held(), "") << "nothing stays on the cursor";
    if (*row.tip != '\0') {
      EXPECT_EQ(Tip(), AnsiToWide(row.tip));
    }
    // The debug item is left out, as the table makes no claim about whether it is used up.
    if (row.placed && std::string(row.held) != "debug") {
      EXPECT_EQ(Profile().m_InventoryManager->GetItem(row.held), nullptr) << "the cloud is used up";
    }
    if (row.backInInventory) {
      EXPECT_NE(Profile().m_InventoryManager->GetItem(row.held), nullptr);
    }
    level.OnScreenExit();
  }
}

TEST_F(PirateCardLevelTest, TheVoyageTurnsTheSkyThroughANight) {
  Record().m_SailScrivel = true;
  TPirateCardLevel& level = Build();
  level.OnScreenEnter();
  Step(16);
  Hold("TOOL_TFCloud");
  Click(512, 200);
  EXPECT_FALSE(level.m_ExitHotSpot->m_IsExecutingMouseEvents) << "the wind starts to blow";
  // One second of wind fading in, then ten of night falling.
  Step(1050);
  EXPECT_FALSE(level.m_WindAlphaAnim->IsRunning());
  EXPECT_TRUE(level.m_TravelAnimationPath->IsRunning());
  EXPECT_TRUE(level.m_SkyDarkness->Transform()->Visible());
  EXPECT_TRUE(level.m_Waves[0]->m_Wave2->Transform()->Visible()) << "the waves scroll";
  EXPECT_TRUE(level.m_FargroundCloudAnimation[0]->IsRunning());
  // Half a turn may read as 180 or -180, so only the size is compared. For the full turn below,
  // the remainder maps 359.5 to -0.5, which lets a reading on either side of zero pass.
  Step(10000);
  // Turned by -180 degrees: the angle is held in -180 .. 180.
  EXPECT_NEAR(std::fabs(level.m_SkyRoot->Transform()->Rotation()), 180, 1.0) << "night";
  EXPECT_NEAR(level.m_SkyDarkness->Transform()->Alpha(), 1.0, 0.02);
  Step(1000);
  Step(10000);
  EXPECT_NEAR(std::remainder(level.m_SkyRoot->Transform()->Rotation(), 360.0f), 0, 1.0) << "day again";
  Step(200);
  EXPECT_FALSE(level.m_TravelAnimationPath->IsRunning());
  EXPECT_FALSE(level.m_SkyDarkness->Transform()->Visible()) << "the night has faded out";
  // The drift begins after the one second of wind and so ends about 24 s after the click. The
  // steps up to here add up to a little over that.
  Step(2000);  // the far clouds drift for 23 s
  EXPECT_EQ(At(level.m_FargroundClouds[0]).X(), 10);
  level.OnScreenExit();
}

TEST_F(PirateCardLevelTest, LeavingDuringTheWindStartsNoVoyageAndReturnsToItDone) {
  Record().m_SailScrivel = true;
  TPirateCardLevel& level = Build();
  level.OnScreenEnter();
  Step(16);
  Hold("TOOL_TFCloud");
  Click(512, 200);
  // About 300 ms lies well inside the one second of wind, so the exit interrupts it before the
  // voyage could have begun.
  Step(300);
  ASSERT_TRUE(level.m_WindAlphaAnim->IsRunning());
  level.OnScreenExit();
  Step(2000);
  // The stopped wind ran its stop listener, which started nothing.
  EXPECT_FALSE(level.m_TravelAnimationPath->IsRunning());
  EXPECT_FALSE(level.m_FargroundCloudAnimation[0]->IsRunning());
  EXPECT_FALSE(level.m_Waves[0]->m_ScrollingAnim->IsRunning());
  EXPECT_FALSE(GameEngine->DialogManager()->IsDialogUp());
  EXPECT_FALSE(Glint("PirateShipCloud"));

  level.OnScreenEnter();
  Step(16);
  // The record already says that the cloud is placed, so entering again shows the finished voyage
  // instead of resuming the interrupted one.
  EXPECT_TRUE(Record().m_IslandReached);
  EXPECT_EQ(At(level.m_Island).X(), 240);
  EXPECT_EQ(At(level.m_Ship).X(), 81);
  EXPECT_FALSE(level.m_Wind->Transform()->Visible());
  EXPECT_FALSE(level.m_SkyDarkness->Transform()->Visible());
  EXPECT_EQ(At(level.m_FargroundClouds[1]).X(), 400);
  level.OnScreenExit();
}

TEST_F(PirateCardLevelTest, LeavingInTheNightLeavesNoDarknessBehind) {
  Record().m_SailScrivel = true;
  TPirateCardLevel& level = Build();
  level.OnScreenEnter();
  Step(16);
  Hold("debug");
  Click(512, 200);
  // Wind for one second, then about half of the ten seconds in which night falls, so the sky is
  // part dark and part turned on leaving.
  Step(1050 + 5000);
  ASSERT_TRUE(level.m_SkyDarkness->Transform()->Visible());
  level.OnScreenExit();
  Step(12000);
  EXPECT_FALSE(level.m_SkyDarknessFadeInAnim->IsRunning()) << "every part of the voyage stops";
  EXPECT_FALSE(level.m_SkyDarknessRotateToNightAnim->IsRunning());
  level.OnScreenEnter();
  Step(16);
  EXPECT_FALSE(level.m_SkyDarkness->Transform()->Visible());
  // Compared exactly, since entry must set the rotation back to zero and not merely let an
  // animation come near it.
  EXPECT_EQ(level.m_SkyRoot->Transform()->Rotation(), 0);
  level.OnScreenExit();
}

TEST_F(PirateCardLevelTest, TheSunAndTheWavesGiveTipsAndDialogLabelsActOnlyWhenNamed) {
  TPirateCardLevel& level = Build();
  level.OnScreenEnter();
  Step(16);
  Hold("TOOL_SAnchor");
  // The sun's circle centre: sky centre (505, 567) + (211, -454).
  Click(716, 113);
  EXPECT_EQ(Tip(), u"TIP_PirateCard_Sun");
  EXPECT_EQ(Held(), "");
  Click(300, 600);
  EXPECT_EQ(Tip(), u"TIP_PirateCard_Waves");

  // The unrelated name has to come first: once the right one has set the variable to 1, a wrongly
  // accepted name could no longer be noticed.
  level.OnDialogClicked("DIALOG_Something_Else");
  EXPECT_EQ(GetGlobalFriendlyValue("gPirateCardFinished"), 0.0f);
  level.OnDialogClicked("DIALOG_Pirate_NotePickedUp");
  EXPECT_EQ(GetGlobalFriendlyValue("gPirateCardFinished"), 1.0f);
  level.OnScreenExit();
}

}  // namespace
