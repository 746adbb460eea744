// The frog pond in a small real world: frogs go on the empty lily pads, a click on a frog
// eats the fly in front of it or spits its fly back while the fly ring turns, and with
// every fly eaten the frogs leap, the chest rises and gives the three dye powders. The
// record keeps the flies and the dyes; the pads live in profile-wide script values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/profile.h"
#include "core/records/frog_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/script_variables_api.h"
#include "services/glints.h"
#include "vignettes/frog_pond.h"

namespace content_test::frog_pond_test {
namespace {

// The same path names the screen set and is passed to RebuildCloseUps, which is how a changed
// record or script value gets onto the pond.
const char* const kFile = "data\\Frogs.level";

class FrogPondWorld : public ContentWorld {
 protected:
  // The item list holds the two things a pad accepts as a frog, the three powders, one item that a
  // pad refuses, and "debug", which a pad accepts as well. Any further item a test holds needs
  // adding here.
  FrogPondWorld() {
    art.Manifest("vignettes");
    art.Manifest("scroll_frog");
    sounds = {"SFX_OpenVig", "SFX_EatFly",  "SFX_SpitFly", "SFX_FlyBuzz", "SFX_PlaceFrog",
              "SFX_FrogsComplete", "SFX_Reset", "SFX_OpenChest", "ENV_Frogs"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_BEAT_FROG_MINIGAME\"><Step label=\"PLACE_FROGS_ON_LILYPADS\"/>"
        "<Step label=\"COMPLETE_FROG_GAME\"/></Task>"
        "<Task label=\"TASK_LIGHT_SECOND_BEACON\"><Step label=\"OPEN_FROG_CHEST\"/><Step label=\"PICK_UP_RED_DYE\"/>"
        "<Step label=\"PICK_UP_BLUE_DYE\"/><Step label=\"PICK_UP_YELLOW_DYE\"/></Task></Tasks>";
    screenSets = {{"FROGS", kFile, "data\\Art\\levels\\frogs.jpg", {}, "Main",
                   {"TOOL_TPFrog", "TOOL_TPFrogSketch", "TOOL_TPFPowderRed", "TOOL_TPFPowderBlue",
                    "TOOL_TPFPowderYellow", "TOOL_Other", "debug"}}};
  }
  // The order matters: the reset seeds the first frogs through the script values, the flags are
  // set after it so that it cannot undo them, and Enter comes last so that the pond is built from
  // the finished profile.
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    // The new-game path, as a player's new profile takes it.
    Profile().Reset();
    Profile().startCutscenePlayed = true;
    Profile().m_LevelsCopied = true;
    Profile().m_hasNoticedHint = true;
    Enter("FROGS");
  }
  TFrogSaveState& State() { return Record<TFrogSaveState>(EFrogs); }
  TFrogVignette* Pond() { return Built<TFrogVignette>(EFrogs); }
  // The pond is launched from its current build, so script values and record fields meant to shape
  // the picture are set, and the close-ups rebuilt, before this call.
  void Open() {
    LaunchVignette("Frogs", "SCENEGRAPH");
    ContentClock::Step(200);
  }
  // The item is given first and then put on the cursor, so a test can tell by Has whether the pad
  // used it up or sent it back.
  void Hold(const std::string& item) {
    GiveItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(item, false);
  }
  // This writes script values, not fields of the record, and does not touch a pond that is already
  // built. The tests rebuild the close-ups afterwards to get the frogs on their pads.
  void PlaceAllFrogs() {
    for (int32_t pad = 0; pad < 8; ++pad) State().SetFrogPlaced(pad, true);
  }
  // A click on the middle of the picture, wherever it is turned.
  static void ClickPicture(TSceneNode* node) {
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  void ClickFrog(int32_t pad) { ClickPicture(Pond()->m_Frogs[static_cast<size_t>(pad)]->m_frog); }
  // The fly ring as the flies stand: the ring position nearest to each fly's root.
  int32_t RingPositionOf(int32_t fly) {
    // The position comes from the node and not from the record, so a comparison with the turn
    // shows whether the picture has really caught up with the state.
    const TVec3& at = Pond()->m_flyRoots[static_cast<size_t>(fly)]->Transform()->m_Position;
    int32_t best = -1;
    float bestDistance = 1e9f;
    for (int32_t p = 0; p < 8; ++p) {
      const auto point = TFrogVignette::GetFlyDesiredPos(p);
      const float d = std::hypot(point->m_X - at.m_X, point->m_Y - at.m_Y);
      if (d < bestDistance) bestDistance = d, best = p;
    }
    // A fly more than one unit from its nearest ring point gives -1. That way a fly still
    // travelling between two points matches no expected position instead of passing for the closer
    // one.
    return bestDistance < 1.0f ? best : -1;
  }
};

// ---------------------------------------------------------------------------------------
// The record

TEST_F(FrogPondWorld, RecordStartsWithEveryFlyCirclingAndWritesPairsThenTheTurnAndTheDyes) {
  TFrogSaveState record;
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_FALSE(record.GetFrogHasFly(i));
    EXPECT_TRUE(record.GetFlyVisible(i));
  }
  EXPECT_FALSE(record.GetFlyVisible(8)) << "outside the ring reads false";
  EXPECT_EQ(record.m_rotValID, 0);
  EXPECT_FALSE(record.m_Finished);

  record.m_rotValID = 7;
  // The turn counts 0 to 7, so advancing from 7 has to give 0 and not 8, which would lie outside
  // the ring.
  record.AdvanceRot();
  EXPECT_EQ(record.m_rotValID, 0) << "the ring wraps";

  record.SetFrogHasFly(2, true);
  record.SetFlyVisible(5, false);
  record.m_Finished = true;
  record.m_rotValID = 3;
  record.m_yellowTaken = true;
  record.m_redTaken = true;  // blue stays false: red is written after blue
  const std::string bytes = RecordBytes(record);
  // The size is 11 common bytes, 8 pairs of flags (16), the win (1), the turn as a four-byte
  // integer (4) and three dyes (3): 11 + 16 + 1 + 4 + 3 = 35.
  ASSERT_EQ(bytes.size(), 35u);
  // Each pair is "frog has a fly", then "fly visible". Pair 2 reads 01 01 and pair 5 reads 00 00
  // because of the two changes above; then come 01 for the win, 03 00 00 00 for the turn, and
  // yellow, blue, red as 01 00 01.
  EXPECT_TRUE(MatchesHex(bytes, std::string(kFreshVignetteBase) +
                                    " 00 01 00 01 01 01 00 01 00 01 00 00 00 01 00 01 01 03 00 00 00 01 00 01"));
  TFrogSaveState back;
  // The return value is the number of bytes consumed, so 35 shows that the reader stops exactly
  // where the writer did.
  EXPECT_EQ(FromBytes(back, bytes), 35);
  EXPECT_EQ(back.m_FrogHasFly, record.m_FrogHasFly);
  EXPECT_EQ(back.m_flyVisible, record.m_flyVisible);
  EXPECT_EQ(back.m_rotValID, 3);
  EXPECT_TRUE(back.m_Finished && back.m_yellowTaken && back.m_redTaken && !back.m_blueTaken);

  // The reset puts flies, stomachs and turn back to the start, but progress outside the puzzle has
  // to survive it.
  record.ResetFrogPuzzle();
  EXPECT_FALSE(record.GetFrogHasFly(2));
  EXPECT_TRUE(record.GetFlyVisible(5));
  EXPECT_EQ(record.m_rotValID, 0);
  EXPECT_TRUE(record.m_Finished && record.m_yellowTaken) << "the reset keeps the win and the dyes";
}

// Pads count from 0 and script names from 1, so pad 2 is read from G_FrogsPlaced3 and pad 6 is
// written to G_FrogsPlaced7.
TEST_F(FrogPondWorld, PadsLiveInScriptValuesWithinATenThousandth) {
  TFrogSaveState record;
  const struct {
    float value;
    bool placed;
  } rows[] = {{1.0f, true}, {0.99995f, true}, {1.00005f, true}, {0.9998f, false}, {0.0f, false}};
  // A pad counts as filled when its value is less than 0.0001 from 1: 0.99995 is off by 0.00005
  // and passes, 0.9998 is off by 0.0002 and fails.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    SetGlobalFriendlyValue("G_FrogsPlaced3", row.value);
    EXPECT_EQ(record.GetFrogPlaced(2), row.placed);
  }
  record.SetFrogPlaced(6, true);
  EXPECT_EQ(GlobalValue("G_FrogsPlaced7"), 1.0f);
  record.SetFrogPlaced(6, false);
  EXPECT_EQ(GlobalValue("G_FrogsPlaced7"), 0.0f);

  // Skipping wants every pad full and a game not yet won.
  for (int32_t pad = 0; pad < 8; ++pad) record.SetFrogPlaced(pad, pad != 5);
  // Seven of the eight pads are filled here and only pad 5 is empty, so a single gap is enough to
  // hold back the skip.
  EXPECT_FALSE(record.IsAllFrogsPlaced());
  EXPECT_FALSE(record.CanSkipFrogs());
  record.SetFrogPlaced(5, true);
  EXPECT_TRUE(record.CanSkipFrogs());
  record.m_Finished = true;
  EXPECT_FALSE(record.CanSkipFrogs());
}

TEST_F(FrogPondWorld, ANewGameSeedsPadsZeroAndFourAndRecordsBuiltLaterWriteNoPad) {
  EXPECT_EQ(GlobalValue("G_FrogsPlaced1"), 1.0f);
  EXPECT_EQ(GlobalValue("G_FrogsPlaced5"), 1.0f);
  // These are script numbers counted from 1, so they stand for pads 1, 2, 3, 5, 6 and 7.
  for (int pad : {2, 3, 4, 6, 7, 8}) EXPECT_EQ(GlobalValue("G_FrogsPlaced" + std::to_string(pad)), 0.0f);

  // A player took the frogs off (as a loaded game may hold): building records again, as a
  // load or another profile's load does, must leave those values alone.
  SetGlobalFriendlyValue("G_FrogsPlaced1", 0.0f);
  SetGlobalFriendlyValue("G_FrogsPlaced5", 0.0f);
  // The number of named values is compared too, because a constructor that wrote a pad under a new
  // name would leave the two values checked below unchanged.
  const int32_t named = Profile().nbFriendlyVariables;
  // The registry and the record are built only for what their constructors might do. If either of
  // them seeded the pads, a loaded game would get back frogs that the player had taken away.
  TVignetteSaveStateManager registry;
  TFrogSaveState record;
  EXPECT_EQ(GlobalValue("G_FrogsPlaced1"), 0.0f);
  EXPECT_EQ(GlobalValue("G_FrogsPlaced5"), 0.0f);
  EXPECT_EQ(Profile().nbFriendlyVariables, named);
}

// ---------------------------------------------------------------------------------------
// The pond

TEST_F(FrogPondWorld, ANewGameShowsFrogsOnPadsZeroAndFourAndGlintsOnTheOtherSix) {
  ASSERT_NE(Pond(), nullptr) << "built with its screen set";
  Open();
  for (int32_t pad = 0; pad < 8; ++pad) {
    SCOPED_TRACE(pad);
    const bool frog = pad == 0 || pad == 4;
    // The frog's picture, the pad's click area and the glint have to agree: a filled pad shows its
    // frog and stops listening, an empty one hides it, listens and glints.
    EXPECT_EQ(Pond()->m_Frogs[static_cast<size_t>(pad)]->Transform()->m_Alpha, frog ? 1.0f : 0.0f);
    EXPECT_EQ(Pond()->m_frogSpots[static_cast<size_t>(pad)]->m_IsExecutingMouseEvents, !frog);
    EXPECT_EQ(Pond()->m_glintManager->FindGlint(TFrogVignette::PadGlint(pad), "") != nullptr, !frog);
    EXPECT_EQ(RingPositionOf(pad), pad) << "fly i starts at ring position i";
  }
  EXPECT_FALSE(State().CanSkipFrogs()) << "the skip gauge stays idle";
}

TEST_F(FrogPondWorld, TheFlyInFrontOfAPadFollowsTheRingsTurn) {
  ASSERT_NE(Pond(), nullptr);
  // The turn is written straight into the record without moving a node, so the lookup below must
  // work from the record and not from where the flies are drawn.
  State().m_rotValID = 3;
  // Fly i sits at (i + 3) mod 8: in front of pad 0 is fly 5.
  const int32_t expected[8] = {5, 6, 7, 0, 1, 2, 3, 4};
  for (int32_t pad = 0; pad < 8; ++pad) {
    TFly* fly = Pond()->GetFlyByFrogID(pad);
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->ID(), expected[pad]) << "pad " << pad;
  }
  // Pads outside 0 to 7 give null instead of wrapping round the ring, so callers can pass an
  // unchecked number and test the result.
  EXPECT_EQ(Pond()->GetFlyByFrogID(8), nullptr);
  EXPECT_EQ(Pond()->GetFlyByFrogID(-1), nullptr);
  EXPECT_EQ(TFrogVignette::GetFlyDesiredPos(8), nullptr);
}

TEST_F(FrogPondWorld, APadTakesAFrogOrTheSketchAndTipsOtherwise) {
  const std::vector<TItemUse> uses = {{"frog", "TOOL_TPFrog", true},
                                      {"sketch", "TOOL_TPFrogSketch", true},
                                      {"debug", "debug", true},
                                      {"none", "", false},
                                      {"other", "TOOL_Other", false}};
  for (const TItemUse& use : uses) {
    SCOPED_TRACE(use.name);
    // Pad 2 is emptied, the inventory cleared and the pond rebuilt for each row. Otherwise a frog
    // placed by the row before would leave the pad shut to the mouse.
    SetGlobalFriendlyValue("G_FrogsPlaced3", 0.0f);
    Profile().m_InventoryManager->ClearInventory();
    RebuildCloseUps(kFile);
    ASSERT_NE(Pond(), nullptr);
    Open();
    const int32_t placedSound = SoundPlayNumber("SFX_PlaceFrog");
    if (!use.held.empty()) Hold(use.held);
    ContentMouse::ClickNode(Pond()->m_frogSpots[2]);

    EXPECT_EQ(State().GetFrogPlaced(2), use.accepted);
    EXPECT_EQ(Pond()->m_Frogs[2]->Transform()->m_Alpha, use.accepted ? 1.0f : 0.0f);
    EXPECT_EQ(Pond()->m_frogSpots[2]->m_IsExecutingMouseEvents, !use.accepted);
    EXPECT_EQ(Pond()->m_glintManager->FindGlint(TFrogVignette::PadGlint(2), "") == nullptr, use.accepted);
    // The play number changes when the sound is played again, so comparing it with the one taken
    // before the click tells whether this very click made the sound.
    EXPECT_EQ(SoundPlayNumber("SFX_PlaceFrog") != placedSound, use.accepted);
    EXPECT_FALSE(TaskStepDone("TASK_BEAT_FROG_MINIGAME", "PLACE_FROGS_ON_LILYPADS")) << "five pads are still empty";
    if (use.accepted) {
      // Only the two real items must leave the inventory; the row with "debug" makes no demand
      // either way.
      if (use.held != "debug") {
        EXPECT_FALSE(Has(use.held)) << "the frog is used up";
      }
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), "PUZZLE_Frogs_FrogGoesHere2");
    } else {
      EXPECT_EQ(TipShown(), "PUZZLE_Frogs_FrogGoesHere2_WrongItem");
      EXPECT_EQ(CursorItem(), "") << "the wrong item goes back";
      EXPECT_TRUE(Has(use.held));
    }
  }
}

TEST_F(FrogPondWorld, TheLastEmptyPadFilledStartsTheSkipAndDoesTheTaskStep) {
  for (int32_t pad = 0; pad < 8; ++pad) State().SetFrogPlaced(pad, pad != 7);
  RebuildCloseUps(kFile);
  Open();
  // Seven frogs are not enough, which shows that it is the click below that opens the skip.
  ASSERT_FALSE(State().CanSkipFrogs());
  Hold("TOOL_TPFrog");
  ContentMouse::ClickNode(Pond()->m_frogSpots[7]);
  EXPECT_TRUE(State().IsAllFrogsPlaced());
  // The name without a number is a separate value for the whole set of pads. It is set along with
  // the task step when the last pad is filled.
  EXPECT_EQ(GlobalValue("G_FrogsPlaced"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_FROG_MINIGAME", "PLACE_FROGS_ON_LILYPADS"));
  EXPECT_TRUE(State().CanSkipFrogs());
}

TEST_F(FrogPondWorld, EatingTurnsTheRingWhenTheTongueIsOutAndSpittingAtOnce) {
  // The frogs must be on their pads before the rebuild, since a click on a pad without a frog
  // would find nothing to feed.
  PlaceAllFrogs();
  RebuildCloseUps(kFile);
  Open();
  const int32_t buzz = SoundPlayNumber("SFX_FlyBuzz");
  ClickFrog(0);  // eats fly 0
  EXPECT_TRUE(State().GetFrogHasFly(0));
  EXPECT_FALSE(State().GetFlyVisible(0));
  // The record changes at the click itself: frog full, fly gone, ring one further. Picture and
  // sound follow later, when the tongue arrives, so between the two moments the record is ahead of
  // what is drawn.
  EXPECT_EQ(State().m_rotValID, 1);
  EXPECT_EQ(Pond()->m_Flies[0]->Transform()->m_Alpha, 1.0f) << "the fly goes when the tongue reaches it";
  EXPECT_EQ(SoundPlayNumber("SFX_FlyBuzz"), buzz) << "the ring waits for the tongue";
  EXPECT_FALSE(Pond()->m_Frogs[1]->m_frog->m_IsExecutingMouseEvents) << "clicks locked after an eat";
  ContentClock::Step(200);
  EXPECT_EQ(Pond()->m_Flies[0]->Transform()->m_Alpha, 0.0f);
  EXPECT_NE(SoundPlayNumber("SFX_FlyBuzz"), buzz);
  EXPECT_FALSE(Pond()->m_Frogs[1]->m_frog->m_IsExecutingMouseEvents) << "still locked at 200 ms";
  // The steps add up to 700 ms since the click, which is past the 650 ms lock, while the check at
  // 200 ms was still inside it.
  ContentClock::Step(500);
  EXPECT_TRUE(Pond()->m_Frogs[1]->m_frog->m_IsExecutingMouseEvents) << "unlocked after 650 ms";
  // With the turn at 1 each fly has moved one place on: fly 0 stands at position 1 and fly 7 has
  // wrapped round to 0.
  for (int32_t fly = 0; fly < 8; ++fly) EXPECT_EQ(RingPositionOf(fly), (fly + 1) % 8);

  // Pad 1 now faces fly 0's empty place: a full frog there would spit, an empty one tips.
  ClickFrog(1);
  EXPECT_EQ(TipShown(), "PUZZLE_Frogs_ThisFroggyCantEat");
  // Pad 0 faces fly 7, visible, but frog 0 is full.
  ClickFrog(0);
  EXPECT_EQ(TipShown(), "PUZZLE_Frogs_FrogTooFatAlready");
  EXPECT_EQ(State().m_rotValID, 1) << "tips change nothing";

  // Turn the ring to bring the empty place back in front of frog 0: pads 2..7 eat flies
  // in front, each a turn; simpler to set the turn in the record and spit.
  State().m_rotValID = 0;
  // The turn was set in the record without an animation, so the roots still stand where turn 1 had
  // left them. This puts them where turn 0 wants them.
  Pond()->HardSyncFlyRoots();
  const int32_t spits = SoundPlayNumber("SFX_SpitFly");
  const int32_t buzzBefore = SoundPlayNumber("SFX_FlyBuzz");
  ClickFrog(0);  // the empty place 0 is in front: frog 0 spits fly 0 back
  EXPECT_NE(SoundPlayNumber("SFX_SpitFly"), spits);
  EXPECT_NE(SoundPlayNumber("SFX_FlyBuzz"), buzzBefore) << "a spit turns the ring at once";
  EXPECT_FALSE(State().GetFrogHasFly(0));
  EXPECT_TRUE(State().GetFlyVisible(0));
  EXPECT_EQ(Pond()->m_Flies[0]->Transform()->m_Alpha, 1.0f);
  // Spitting also moves the ring forward, from 0 to 1. It does not take back the turn that eating
  // made.
  EXPECT_EQ(State().m_rotValID, 1);
  EXPECT_FALSE(Pond()->m_Frogs[3]->m_frog->m_IsExecutingMouseEvents);
  ContentClock::Step(350);
  EXPECT_TRUE(Pond()->m_Frogs[3]->m_frog->m_IsExecutingMouseEvents) << "unlocked after 300 ms";
}

TEST_F(FrogPondWorld, TheTongueHidesTheFlyItLickedAndALeapMovesThreeHundredUnitsASecond) {
  PlaceAllFrogs();
  RebuildCloseUps(kFile);
  Open();
  ClickFrog(4);  // fly 4 is in front of pad 4
  Pond()->m_Flies[4]->Show();  // shown again meanwhile: the tongue takes it all the same
  ContentClock::Step(170);
  EXPECT_EQ(Pond()->m_Flies[4]->Transform()->m_Alpha, 0.0f);
  // The frog remembers which fly its tongue is after and goes back to -1 once that fly is taken.
  EXPECT_EQ(Pond()->m_Frogs[4]->m_flyToLickID, -1);
  ContentClock::Step(500);
  EXPECT_EQ(Pond()->m_Frogs[4]->m_stomach->Transform()->m_Scale.m_X, 1.0f) << "the stomach has grown";

  // A leap of d units lasts d / 300 s: 500 ms at 150, 997 ms at 299.
  for (const auto& [distance, lasts] : {std::pair<float, int>{150.0f, 500}, {299.0f, 997}}) {
    SCOPED_TRACE(distance);
    TVectorPathAnim& move = *Pond()->m_leapFrogs[1]->m_leapMove;
    move.ClearOnStopAnimationListeners(true);  // no splash reaches the pond
    move.SetDistance(distance);
    move.StartAnimation();
    // The leap is sampled just before and just after its end. For 150 units it must still run at
    // 476 ms and be over at 516 ms; for 299 units the two moments are 973 ms and 1013 ms.
    ContentClock::Step(lasts - 24);
    EXPECT_TRUE(move.IsRunning());
    ContentClock::Step(40);
    EXPECT_FALSE(move.IsRunning());
  }
}

TEST_F(FrogPondWorld, ResetAfterTwoEatsEmptiesTheStomachsAndBringsEveryFlyHome) {
  PlaceAllFrogs();
  RebuildCloseUps(kFile);
  Open();
  ClickFrog(0);  // fly 0, turn 1
  // Waiting 700 ms gets past the 650 ms lock; an earlier second click would be lost and the turn
  // would stay at 1.
  ContentClock::Step(700);
  ClickFrog(2);  // fly 1 is in front of pad 2 at turn 1
  ContentClock::Step(700);
  ASSERT_TRUE(State().GetFrogHasFly(0) && State().GetFrogHasFly(2));
  ASSERT_EQ(State().m_rotValID, 2);
  ClickPicture(Pond()->m_reset);
  ContentClock::Step(400);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(State().GetFrogHasFly(i));
    EXPECT_TRUE(State().GetFlyVisible(i));
    EXPECT_EQ(Pond()->m_Flies[static_cast<size_t>(i)]->Transform()->m_Alpha, 1.0f);
    EXPECT_EQ(RingPositionOf(i), i);
    // The scale is 1 in a frog that has eaten and 0 in an empty one, so this shows the stomach
    // shrunk again and not merely the flag cleared.
    EXPECT_EQ(Pond()->m_Frogs[static_cast<size_t>(i)]->m_stomach->Transform()->m_Scale.m_X, 0.0f);
  }
  EXPECT_EQ(State().m_rotValID, 0);
  EXPECT_FALSE(Pond()->m_reset->m_IsExecutingMouseEvents) << "the button is away for a while";
  ContentClock::Step(8400);
  EXPECT_TRUE(Pond()->m_reset->m_IsExecutingMouseEvents) << "and back after about 8 s";
}

TEST_F(FrogPondWorld, TheEighthTongueOutWinsAndTheFrogsLeapInOrderBeforeTheChestRises) {
  PlaceAllFrogs();
  // Seven flies eaten; fly 2 is left in front of the empty frog on pad 2.
  for (int32_t i = 0; i < 8; ++i) {
    // At turn 0 each pad faces the fly of its own number, so exactly one meal is left: frog 2 and
    // fly 2. The record is prepared before the rebuild, so that the pond opens in this state.
    State().SetFrogHasFly(i, i != 2);
    State().SetFlyVisible(i, i == 2);
  }
  RebuildCloseUps(kFile);
  Open();
  ClickFrog(2);
  EXPECT_FALSE(State().m_Finished) << "not before the tongue is out";
  ContentClock::Step(160, 16);
  EXPECT_TRUE(State().m_Finished);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_FROG_MINIGAME", "COMPLETE_FROG_GAME"));
  // The value is set at the win, before the frogs have leapt or the chest has come up. A player
  // who leaves during the show still finds the chest revealed.
  EXPECT_EQ(GlobalValue("G_TPChestRevealed"), 1.0f);
  EXPECT_FALSE(State().CanSkipFrogs());
  EXPECT_FALSE(Pond()->m_reset->Transform()->Visible());

  std::vector<int32_t> leaps;
  // Each pad is noted the first time its frog shows the jump picture, and the search keeps it from
  // being noted again in later frames, so the list gives the order of the first leaps. The loop
  // runs for about 6 s to see all eight.
  for (int ms = 0; ms < 6000; ms += 16) {
    ContentClock::Frame();
    for (int32_t pad = 0; pad < 8; ++pad)
      if (Pond()->m_Frogs[static_cast<size_t>(pad)]->m_frog->CurrentVisualName() == "FrogJump" &&
          std::find(leaps.begin(), leaps.end(), pad) == leaps.end())
        leaps.push_back(pad);
    // Once the clicks unlock (650 ms after the eat), a frog that has not leapt yet is
    // clicked: after the win it must neither eat nor spit.
    if (ms == 528) ClickFrog(0);
  }
  // Frog 0 leaps last, which is why it is the one clicked during the show: it is still on its pad
  // when the clicks unlock.
  EXPECT_EQ(leaps, (std::vector<int32_t>{3, 4, 7, 1, 5, 2, 6, 0}));
  EXPECT_EQ(Pond()->m_frogsJumped, 8);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_FALSE(Pond()->m_Frogs[static_cast<size_t>(i)]->Transform()->Visible());
    // The turn is 1 after the last meal, so frog 0 faced the empty place of fly 7 when it was
    // clicked. Had the win not stopped it, it would have spat, and one fly would be visible and
    // one frog empty.
    EXPECT_FALSE(State().GetFlyVisible(i));
    EXPECT_TRUE(State().GetFrogHasFly(i));
  }
  EXPECT_EQ(Pond()->m_chest->m_chestClosed->Transform()->m_Alpha, 1.0f) << "the chest has risen";
  EXPECT_TRUE(Pond()->m_chest->m_chestClosed->m_IsExecutingMouseEvents);
  EXPECT_FALSE(Pond()->m_upperPond->Transform()->Visible()) << "the upper water has faded away";
  EXPECT_EQ(RecordBytes(State()).size(), 35u);
}

TEST_F(FrogPondWorld, TheChestGivesEachPowderOnceAndAFinishedPondReopensEmpty) {
  PlaceAllFrogs();
  // A finished pond needs both halves prepared: the win and the flies live in the record, while
  // the chest's appearance and its opening are kept in script values.
  State().m_Finished = true;
  for (int32_t i = 0; i < 8; ++i) State().SetFlyVisible(i, false), State().SetFrogHasFly(i, true);
  SetGlobalFriendlyValue("G_TPChestRevealed", 1.0f);
  RebuildCloseUps(kFile);
  Open();
  TFrogVignette* pond = Pond();
  ASSERT_NE(pond, nullptr);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_FALSE(pond->m_Frogs[static_cast<size_t>(i)]->Transform()->Visible());
    EXPECT_FALSE(pond->m_Flies[static_cast<size_t>(i)]->Transform()->Visible());
    EXPECT_FALSE(pond->m_frogSpots[static_cast<size_t>(i)]->m_IsExecutingMouseEvents);
  }
  EXPECT_FALSE(pond->m_reset->Transform()->Visible());
  EXPECT_FALSE(pond->m_upperPond->Transform()->Visible());
  EXPECT_EQ(pond->m_chest->m_chestClosed->Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(pond->m_chest->m_redPowder->Transform()->Visible()) << "powders only in the open chest";

  ClickPicture(pond->m_chest->m_chestClosed);
  EXPECT_EQ(GlobalValue("G_TPFrogChestOpened"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_LIGHT_SECOND_BEACON", "OPEN_FROG_CHEST"));
  EXPECT_EQ(pond->m_chest->m_chestOpen->Transform()->m_Alpha, 1.0f);
  const struct {
    TInventoryItemSceneNode* node;
    const char* item;
    const char* step;
  } powders[] = {{pond->m_chest->m_redPowder, "TOOL_TPFPowderRed", "PICK_UP_RED_DYE"},
                 {pond->m_chest->m_bluePowder, "TOOL_TPFPowderBlue", "PICK_UP_BLUE_DYE"},
                 {pond->m_chest->m_yellowPowder, "TOOL_TPFPowderYellow", "PICK_UP_YELLOW_DYE"}};
  for (const auto& p : powders) {
    SCOPED_TRACE(p.item);
    // This stands before each click, so the third pass checks that two powders alone do not set
    // the value.
    EXPECT_EQ(GlobalValue("G_PowderFound"), 0.0f) << "not before all three";
    ClickPicture(p.node);
    ContentClock::Step(50);
    EXPECT_TRUE(Has(p.item));
    EXPECT_TRUE(TaskStepDone("TASK_LIGHT_SECOND_BEACON", p.step));
  }
  EXPECT_TRUE(State().m_redTaken && State().m_blueTaken && State().m_yellowTaken);
  EXPECT_EQ(GlobalValue("G_PowderFound"), 1.0f);

  // The pond is closed and rebuilt so that the checks below see only what the record and the
  // script values kept, not what the old nodes still showed.
  Vignettes().CloseVignette(EFrogs, true);
  ContentClock::Step(50);
  RebuildCloseUps(kFile);
  Open();
  EXPECT_EQ(Pond()->m_chest->m_chestClosed->Transform()->m_Alpha, 0.0f) << "opened stays opened";
  EXPECT_EQ(Pond()->m_chest->m_chestOpen->Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(Pond()->m_chest->m_bluePowder->Transform()->Visible()) << "taken powders stay taken";
}

TEST_F(FrogPondWorld, SkipWinsOnceEveryPadHoldsAFrog) {
  PlaceAllFrogs();
  RebuildCloseUps(kFile);
  Open();
  EXPECT_TRUE(State().CanSkipFrogs());
  // The handler is called directly, without filling a gauge first. The win counts at once, because
  // a skip has no tongue to wait for.
  Pond()->OnSkip();
  EXPECT_TRUE(State().m_Finished);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_FROG_MINIGAME", "COMPLETE_FROG_GAME"));
  EXPECT_FALSE(State().Completed()) << "the pond never completes";
  ContentClock::Step(6000);
  // The skip goes through the same show as a played win, so all eight frogs must have leapt by
  // now.
  EXPECT_EQ(Pond()->m_frogsJumped, 8);
  EXPECT_EQ(GlobalValue("G_TPChestRevealed"), 1.0f);
}

}  // namespace
}  // namespace content_test::frog_pond_test
