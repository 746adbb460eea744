// The sundial in a small real world: the eye disc is taken, the two pieces go into their
// slots in either order, the glow brings up the rings, and the rings dragged upright snap
// and lock; all four upright light the dial, turn the city to day and close it. A close-up
// built again from its record shows the rings at once, with the gauge charging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_two_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "services/glints.h"
#include "services/music_manager.h"
#include "vignettes/sundial.h"

namespace content_test::sundial_test {
namespace {

// Drives the sundial close-up with simulated mouse input and a stepped clock, then checks the save
// record, the scene's items, sounds, tasks, tips and music. The fixture declares a one-screen
// world and enters it. A test then either plays from the fresh record or writes to State(),
// rebuilds the close-up and opens it, in that order, because the close-up takes its starting look
// from the record when it is built. Timed effects show only after ContentClock::Step, which counts
// milliseconds. The rows of a looping test share one world, so each round must undo what the last
// one left behind.
const char* const kFile = "data\\WindmillCity.level";
// A script with an empty body, so the scene's items do nothing by themselves and a change in their
// visibility comes from the dial or the test.
const char* const kIdle = "begin\r\nend.\r\n";
constexpr float kPi = 3.14159265f;

// Holds the declared world and the helpers for mouse, record and rebuilding. It keeps no pointer
// to the close-up: Dial() looks it up on each call, since a rebuild replaces the one before.
class SundialWorld : public ContentWorld {
 protected:
  // The world is only described here; SetUp then builds it and enters the screen, so art, sounds,
  // tasks and items have to be listed before that.
  SundialWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_two");
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig", "SFX_DialSpin", "SFX_PlaceSundialPiece", "SFX_SundialTurnColor", "SFX_SundialComplete"};
    loopingSounds = {"SFX_DialSpin"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_SOLVE_EYE_PUZZLE\"><Step label=\"PICK_UP_DISC_3\"/></Task>"
        "<Task label=\"TASK_COMPLETE_SUNDIAL\"><Step label=\"PLACE_SUNDIAL_PIECE_1\"/>"
        "<Step label=\"PLACE_SUNDIAL_PIECE_2\"/><Step label=\"ORIENT_SUNDIAL_RINGS\"/></Task></Tasks>";
    // Two layers are the least that lets a test see the music move from layer 0 to layer 1. Both
    // play the same silent file, as only the layer number is checked.
    files["data/music/MusicSequences.xml"] =
        "<MusicSequences><Sequence name=\"CITY_TUNE\"><Track name=\"City\" isLooping=\"true\">"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "</Track></Sequence></MusicSequences>";
    // Items are 32 wide and placed 40 apart, which leaves 8 pixels between neighbours.
    auto item = [](const std::string& key, float x, bool visible) {
      TContentItem made{key, "data\\Art\\levels\\idle.png", 32, 32, x, 40, kIdle};
      made.visible = visible;
      return made;
    };
    // The placed pieces and the manhole start hidden, so finding one visible later proves that the
    // dial showed it. TOOL_Other belongs to neither slot and debug is accepted by both.
    screenSets = {{"WINDMILLCITY", kFile, "data\\Art\\levels\\windmillcity.jpg",
                   {item("NIGHTEyePiece", 40, true), item("PiecePlaced1", 80, false), item("PiecePlaced2", 120, false),
                    item("manhole", 160, false)},
                   "WINDMILLCITY",
                   {"TOOL_EyeSymbol", "TOOL_WCSundialPiece1", "TOOL_WCSundialPiece2", "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the test would go on to enter a world that was not built.
    if (HasFatalFailure()) return;
    Enter("WINDMILLCITY");
  }
  TWCSundialSaveState& State() { return Record<TWCSundialSaveState>(EWCSundial); }
  TWCSundialVignette* Dial() { return Built<TWCSundialVignette>(EWCSundial); }
  void Open() {
    LaunchVignette("WCSundial", "SCENEGRAPH");
    ContentClock::Step(400);
  }
  // Puts back the record alone. The built close-up, the inventory, the task list and the scene's
  // items keep their state, so callers rebuild afterwards and clear the others where they matter.
  void ResetRecord() {
    TWCSundialSaveState& record = State();
    record.m_Completed = false;
    record.m_ShowSparkle = true;
    record.SkipTimerSaveState()->m_skipActive = false;
    record.m_SymbolTaken = false;
    record.m_PuzzlePiecePlaced.fill(false);
    record.m_RingPieceCompleted.fill(false);
  }
  // Also false when no close-up is built, so it can be asked after the dial has completed and
  // closed.
  bool IsOpen() { return Dial() != nullptr && Dial()->m_Open; }
  // The screen point of a picture's middle (its anchor, for the centred ones).
  static void PictureCentre(TSceneNode* node, int& x, int& y) {
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    x = static_cast<int>(std::lround(at.m_X));
    y = static_cast<int>(std::lround(at.m_Y));
  }
  static void ClickPicture(TSceneNode* node) {
    int x = 0, y = 0;
    PictureCentre(node, x, y);
    ContentMouse::Click(x, y);
  }
  // The screen point at the radius and angle (degrees, screen y down) about a ring's centre.
  static void AroundRing(TSceneNode* ring, float radius, float degrees, int& x, int& y) {
    // With y growing downwards, -90 degrees is the top of the ring and a growing angle runs
    // clockwise on the screen. For example, radius 50 at -90 gives the point 50 pixels straight
    // above the centre.
    PictureCentre(ring, x, y);
    x += static_cast<int>(std::lround(radius * std::cos(degrees * kPi / 180.0f)));
    y += static_cast<int>(std::lround(radius * std::sin(degrees * kPi / 180.0f)));
  }
  // Presses a ring at the radius, sweeps the mouse round its centre by the turn (degrees,
  // in small steps) and releases.
  static void TurnRing(TWCSundialRing* ring, float radius, float turn) {
    int x = 0, y = 0;
    const float start = -90.0f;
    AroundRing(ring, radius, start, x, y);
    // The press carries no position of its own, so the mouse has to be on the ring first.
    ContentMouse::MoveTo(x, y);
    ContentMouse::Press();
    // Moves of roughly 5 degrees, and at least four of them: a turn of 30 makes 6 moves of 5
    // degrees, a turn of 10 makes 4 of 2.5. The last move lands on the full turn whatever the
    // division drops.
    const int steps = std::max(4, static_cast<int>(std::fabs(turn) / 5.0f));
    for (int i = 1; i <= steps; ++i) {
      AroundRing(ring, radius, start + turn * static_cast<float>(i) / static_cast<float>(steps), x, y);
      ContentMouse::MoveTo(x, y);
    }
    ContentMouse::Release();
  }
  // A click on the ring's band, at the top, without turning it.
  static void ClickRing(TWCSundialRing* ring, float radius) {
    // Press and release fall on the same pixel, so the ring keeps its angle and only the check
    // made on release is exercised.
    int x = 0, y = 0;
    AroundRing(ring, radius, -90.0f, x, y);
    ContentMouse::Click(x, y);
  }
  // Eye disc taken and both pieces in through the record, then built again and opened.
  void RebuildWithPiecesPlaced() {
    // Ring flags are left as they are, so a test can mark rings completed before calling this. The
    // record must be filled before the rebuild, which reads it.
    State().m_SymbolTaken = true;
    State().SetPuzzlePiecePlaced(1, true);
    State().SetPuzzlePiecePlaced(2, true);
    RebuildCloseUps(kFile);
    ASSERT_NE(Dial(), nullptr);
    Open();
  }
  void StartTune() {
    TMusicManager* music = GameEngine->MusicManager();
    ASSERT_NE(music, nullptr);
    music->LoadSequences();
    music->LoadSequenceAssets("CITY_TUNE");
    music->StartSequence("CITY_TUNE", 0, 0, false);
    // Starting from layer 0 is what gives a later check for layer 1 its meaning.
    ASSERT_EQ(MusicLayer(), 0);
  }
};

// Ring radii of the sample art: ring 0 is 120 wide, each next one 80 wider; a point 10
// pixels inside a ring's rim is on that ring and outside every smaller one.
float BandRadius(int32_t ring) { return 60.0f + 40.0f * static_cast<float>(ring) - 10.0f; }

TEST_F(SundialWorld, TheEyeDiscIsTakenAndOpensTheSecondSlot) {
  ASSERT_NE(Dial(), nullptr) << "built with its screen set";
  Open();
  TWCSundialVignette* dial = Dial();
  // While the disc is there, slot 2 neither takes the mouse nor glints; slot 1 is free from the
  // start.
  EXPECT_FALSE(dial->Piece(2)->m_IsExecutingMouseEvents) << "the disc lies over slot 2";
  EXPECT_FALSE(dial->m_glintManager->IsGlintGroupActive("PuzzlePiece2"));
  EXPECT_TRUE(dial->m_glintManager->IsGlintGroupActive("PuzzlePiece1"));
  ClickPicture(dial->m_Symbol);
  EXPECT_TRUE(State().m_SymbolTaken);
  EXPECT_TRUE(Has("TOOL_EyeSymbol"));
  EXPECT_TRUE(TaskStepDone("TASK_SOLVE_EYE_PUZZLE", "PICK_UP_DISC_3"));
  // The disc also exists as an item in the city scene, and taking it here must hide and disable
  // that one too.
  EXPECT_FALSE(Item("NIGHTEyePiece").visible);
  EXPECT_FALSE(Item("NIGHTEyePiece").active);
  EXPECT_TRUE(dial->Piece(2)->m_IsExecutingMouseEvents);
  EXPECT_TRUE(dial->m_glintManager->IsGlintGroupActive("PuzzlePiece2"));
  EXPECT_TRUE(IsOpen()) << "taking the disc does not close the dial";
}

TEST_F(SundialWorld, EachSlotTakesItsOwnPieceOrDebugAndTipsOtherwise) {
  for (int32_t slot = 1; slot <= 2; ++slot) {
    const std::string piece = "TOOL_WCSundialPiece" + std::to_string(slot);
    // 3 - slot names the other slot: 1 gives 2 and 2 gives 1.
    const std::string otherPiece = "TOOL_WCSundialPiece" + std::to_string(3 - slot);
    for (const TItemUse& use : ItemUseTable(piece, otherPiece)) {
      SCOPED_TRACE(std::string(use.name) + " on slot " + std::to_string(slot));
      ResetRecord();
      // Without this the disc would cover slot 2 and its clicks would not reach the slot.
      State().m_SymbolTaken = true;
      // A refused item stays on the cursor, so the previous row may have left one there; it is
      // taken off before the inventory is cleared.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
      RebuildCloseUps(kFile);
      ASSERT_NE(Dial(), nullptr);
      Open();
      // Earlier rows may have played this sound already, so a new play is recognised by a changed
      // number, not by the sound having been played at all.
      const int32_t soundBefore = SoundPlayNumber("SFX_PlaceSundialPiece");
      if (!use.held.empty()) Hold(use.held);
      ContentMouse::ClickNode(Dial()->Piece(slot));

      EXPECT_EQ(State().GetPuzzlePiecePlaced(slot), use.accepted);
      EXPECT_FALSE(State().GetPuzzlePiecePlaced(3 - slot)) << "the other slot is left alone";
      EXPECT_EQ(SoundPlayNumber("SFX_PlaceSundialPiece") != soundBefore, use.accepted);
      EXPECT_EQ(Item("PiecePlaced" + std::to_string(slot)).visible, use.accepted);
      // Glint and mouse go together: a slot keeps both while it is empty and loses both once
      // filled.
      EXPECT_EQ(Dial()->m_glintManager->IsGlintGroupActive("PuzzlePiece" + std::to_string(slot)), !use.accepted);
      EXPECT_EQ(Dial()->Piece(slot)->m_IsExecutingMouseEvents, !use.accepted);
      if (use.accepted) {
        EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_SUNDIAL", "PLACE_SUNDIAL_PIECE_" + std::to_string(slot)));
        EXPECT_FALSE(Has(piece)) << "the piece is used up";
        EXPECT_EQ(CursorItem(), "");
        ContentClock::Step(1100);
        EXPECT_EQ(Dial()->Piece(slot)->m_NormalPiece->Transform()->Alpha(), 1.0f);
        EXPECT_FALSE(Dial()->Piece(slot)->m_DarkPiece->Transform()->Visible()) << "faded in over the dark piece";
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), "TIP_SUN_DIAL_NEED_PIECE");
      } else {
        EXPECT_EQ(TipShown(), "TIP_SUN_DIAL_WRONG_TOOL");
        EXPECT_EQ(CursorItem(), use.held) << "the wrong piece stays on the cursor";
      }
      CloseVignette("WCSundial");
      ContentClock::Step(500);
      // The scene's item is not part of the record, so it is hidden by hand; otherwise an accepted
      // row would leave it visible and spoil the check in a refused one.
      SetItemActiveVisible("PiecePlaced" + std::to_string(slot), false);
    }
  }
}

TEST_F(SundialWorld, TheSecondPieceInEitherOrderBringsUpTheRingsAndTheGauge) {
  for (const bool twoFirst : {false, true}) {
    SCOPED_TRACE(twoFirst ? "piece 2 first" : "piece 1 first");
    ResetRecord();
    State().m_SymbolTaken = true;
    RebuildCloseUps(kFile);
    ASSERT_NE(Dial(), nullptr);
    Open();
    const int32_t first = twoFirst ? 2 : 1, second = 3 - first;
    const int32_t glowBefore = SoundPlayNumber("SFX_SundialTurnColor");
    Hold("TOOL_WCSundialPiece" + std::to_string(first));
    ContentMouse::ClickNode(Dial()->Piece(first));
    EXPECT_EQ(SoundPlayNumber("SFX_SundialTurnColor"), glowBefore) << "one piece lights nothing";
    EXPECT_FALSE(Dial()->Ring(0)->Transform()->Visible());
    // The skip gauge must not start on one piece, whichever piece that is.
    EXPECT_FALSE(State().SkipTimerSaveState()->SkipActive());
    Hold("TOOL_WCSundialPiece" + std::to_string(second));
    ContentMouse::ClickNode(Dial()->Piece(second));
    EXPECT_NE(SoundPlayNumber("SFX_SundialTurnColor"), glowBefore);
    // The scene swaps the two separately placed pieces for the manhole as soon as the second one
    // goes in.
    EXPECT_TRUE(Item("manhole").visible);
    EXPECT_FALSE(Item("PiecePlaced1").visible);
    EXPECT_FALSE(Item("PiecePlaced2").visible);
    EXPECT_TRUE(State().SkipTimerSaveState()->SkipActive()) << "the gauge runs once both pieces are in";
    EXPECT_TRUE(Dial()->m_3PieceGlow->Transform()->Visible());
    // The glow rises for a second, then the rings fade in (half a second) and take the mouse.
    ContentClock::Step(1000 + 600);
    for (int32_t ring = 0; ring < 4; ++ring) {
      EXPECT_TRUE(Dial()->Ring(ring)->Transform()->Visible()) << ring;
      EXPECT_EQ(Dial()->Ring(ring)->Transform()->Alpha(), 1.0f) << ring;
      EXPECT_TRUE(Dial()->Ring(ring)->m_IsExecutingMouseEvents) << ring;
    }
    ContentClock::Step(600);
    EXPECT_FALSE(Dial()->Piece(1)->Transform()->Visible()) << "the slots go with the glow";
    EXPECT_FALSE(Dial()->Piece(2)->Transform()->Visible());
    EXPECT_TRUE(IsOpen());
    CloseVignette("WCSundial");
    ContentClock::Step(500);
    // ResetRecord does not reach the scene, so the manhole is hidden here for the second round to
    // show it anew.
    SetItemActiveVisible("manhole", false);
    State().SkipTimerSaveState()->m_skipActive = false;
  }
}

TEST_F(SundialWorld, ARingReleasedWithinEightDegreesOfUprightSnapsAndLocks) {
  struct Row {
    float rotation;
    bool snaps;
  };
  // The limit itself still snaps and a tenth of a degree more does not, on both sides. Angles
  // count round the circle: 368 is 8 past upright and snaps, while 351.5 is 8.5 short of it and
  // does not.
  const Row rows[] = {{8.0f, true}, {-8.0f, true}, {8.1f, false}, {-8.1f, false}, {0.0f, true}, {368.0f, true},
                      {351.5f, false}, {180.0f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rotation);
    // Ring 1 may have been locked by the previous row; rebuilt from such a record it would come up
    // upright and deaf to the click.
    ResetRecord();
    RebuildWithPiecesPlaced();
    TWCSundialRing* ring = Dial()->Ring(1);
    ring->Transform()->SetRotation(row.rotation);
    // Read back instead of taken from the row, so the comparison holds however the transform
    // stores an angle such as 351.5.
    const float before = ring->Transform()->Rotation();
    ClickRing(ring, BandRadius(1));
    EXPECT_EQ(State().GetRingPieceCompleted(1), row.snaps);
    EXPECT_FALSE(State().GetRingPieceCompleted(0)) << "the ring under the click only";
    EXPECT_EQ(ring->m_IsExecutingMouseEvents, !row.snaps);
    if (row.snaps)
      EXPECT_EQ(ring->Transform()->Rotation(), 0.0f);
    else
      EXPECT_NEAR(ring->Transform()->Rotation(), before, 0.01f) << "it stays where it is";
    CloseVignette("WCSundial");
    ContentClock::Step(500);
  }
}

TEST_F(SundialWorld, DraggingARingRoundTurnsItAndUprightItSnaps) {
  RebuildWithPiecesPlaced();
  TWCSundialRing* ring = Dial()->Ring(0);
  const float start = ring->Transform()->Rotation();
  // Both sweeps below are worked out from this starting angle, so the test stops if it differs.
  ASSERT_EQ(start, 140.0f);
  TurnRing(ring, BandRadius(0), 30.0f);
  const float turned = ring->Transform()->Rotation();
  // The mouse moves in whole pixels, and at radius 50 one pixel is a little over one degree, hence
  // the 3 degrees of tolerance.
  EXPECT_NEAR(std::fabs(turned - start), 30.0f, 3.0f) << "the ring follows the mouse round";
  EXPECT_FALSE(State().GetRingPieceCompleted(0));
  EXPECT_TRUE(ring->m_IsExecutingMouseEvents);
  // On round the way it went, past the wrap at 180, to upright.
  const float rest = turned > start ? 360.0f - turned : -turned;
  // If the first sweep brought the ring from 140 to 170, this one turns it the remaining 190
  // degrees to 360. The few degrees lost to pixel rounding are within the eight that snap.
  TurnRing(ring, BandRadius(0), turned > start ? rest : -turned);
  EXPECT_TRUE(State().GetRingPieceCompleted(0)) << ring->Transform()->Rotation();
  EXPECT_EQ(ring->Transform()->Rotation(), 0.0f);
  EXPECT_FALSE(ring->m_IsExecutingMouseEvents);
}

TEST_F(SundialWorld, AllFourRingsUprightSolveTheDialTurnTheCityToDayAndClose) {
  StartTune();
  State().m_SymbolTaken = true;
  RebuildWithPiecesPlaced();
  // Setting the angles locks nothing; each ring locks only on its own release. Ring 3 stands at 5
  // degrees so that the solving click also has to snap it.
  for (int32_t ring = 0; ring < 4; ++ring) Dial()->Ring(ring)->Transform()->SetRotation(ring == 3 ? 5.0f : 0.0f);
  for (int32_t ring = 0; ring < 3; ++ring) ClickRing(Dial()->Ring(ring), BandRadius(ring));
  EXPECT_FALSE(State().m_Completed) << "three rings do not solve it";
  // -1 is the number of a sound that has not been played yet.
  EXPECT_EQ(SoundPlayNumber("SFX_SundialComplete"), -1);
  ClickRing(Dial()->Ring(3), BandRadius(3));
  EXPECT_TRUE(State().GetAllRingsCompleted());
  EXPECT_GE(SoundPlayNumber("SFX_SundialComplete"), 0);
  // The record, the task, the day switch and the music change with the click itself, before the
  // closing animation has run.
  EXPECT_TRUE(State().m_Completed);
  EXPECT_FALSE(State().m_ShowSparkle);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_SUNDIAL", "ORIENT_SUNDIAL_RINGS"));
  EXPECT_EQ(GlobalValue("gWindmillCityTurnedToDay"), 1.0f);
  EXPECT_EQ(MusicLayer(), 1);
  EXPECT_TRUE(Dial()->m_SolvedLightGlow->Transform()->Visible());
  ContentClock::Step(600);
  // A negative alpha stands for additive drawing, its size being the strength, so a value below
  // -0.9 is nearly full light.
  EXPECT_LT(Dial()->m_SolvedLightGlow->Transform()->Alpha(), -0.9f) << "the light glows additively";
  EXPECT_TRUE(IsOpen());
  // Light half a second, fire half a second, a pause of half a second, then the close.
  ContentClock::Step(1500);
  EXPECT_FALSE(IsOpen());
}

TEST_F(SundialWorld, ASkipLocksTheRingsWhereTheyStandAndCloses) {
  RebuildWithPiecesPlaced();
  ASSERT_TRUE(State().SkipTimerSaveState()->SkipActive()) << "a reload with both pieces in charges the gauge";
  // Kept from before the skip, because a skip marks the rings completed without turning them
  // upright, unlike a release that snaps.
  float angles[4];
  for (int32_t ring = 0; ring < 4; ++ring) angles[ring] = Dial()->Ring(ring)->Transform()->Rotation();
  Dial()->OnSkip();
  EXPECT_TRUE(State().GetAllRingsCompleted());
  EXPECT_TRUE(State().m_Completed);
  for (int32_t ring = 0; ring < 4; ++ring) EXPECT_EQ(Dial()->Ring(ring)->Transform()->Rotation(), angles[ring]);
  ContentClock::Step(2200);
  EXPECT_FALSE(IsOpen());
}

TEST_F(SundialWorld, ARecordWithBothPiecesShowsTheRingsAtOnceWithCompletedOnesUprightAndDeaf) {
  // Set before the rebuild, so that ring 2 is built as completed.
  State().SetRingPieceCompleted(2, true);
  RebuildWithPiecesPlaced();
  TWCSundialVignette* dial = Dial();
  EXPECT_FALSE(dial->Piece(1)->Transform()->Visible());
  EXPECT_FALSE(dial->Piece(2)->Transform()->Visible());
  EXPECT_FALSE(dial->m_Symbol->Transform()->Visible());
  EXPECT_FALSE(dial->m_glintManager->IsGlintGroupActive("PuzzlePiece1"));
  EXPECT_FALSE(dial->m_glintManager->IsGlintGroupActive("PuzzlePiece2"));
  for (int32_t ring = 0; ring < 4; ++ring) {
    SCOPED_TRACE(ring);
    EXPECT_TRUE(dial->Ring(ring)->Transform()->Visible());
    // Checked with only the opening time gone by, so the rings must not go through the glow and
    // fade that follow placing the second piece.
    EXPECT_EQ(dial->Ring(ring)->Transform()->Alpha(), 1.0f);
    EXPECT_EQ(dial->Ring(ring)->m_IsExecutingMouseEvents, ring != 2);
  }
  EXPECT_EQ(dial->Ring(2)->Transform()->Rotation(), 0.0f);
  EXPECT_EQ(dial->Ring(0)->Transform()->Rotation(), 140.0f);
  EXPECT_EQ(SoundPlayNumber("SFX_SundialTurnColor"), -1) << "a restore plays nothing";
  // The record's seven own bytes: the disc, pieces 1 and 2, rings 0 to 3.
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("01 01 01 00 00 01 00"));
  // Read into a fresh record, all 18 bytes must be used: 11 of the common vignette part and the 7
  // above. Ring 2 set and ring 3 clear shows that the flags come back in their own places.
  TWCSundialSaveState read;
  EXPECT_EQ(FromBytes(read, RecordBytes(State())), 18);
  EXPECT_TRUE(read.m_SymbolTaken && read.GetAllPuzzlePiecesPlaced() && read.GetRingPieceCompleted(2));
  EXPECT_FALSE(read.GetRingPieceCompleted(3));
}

}  // namespace
}  // namespace content_test::sundial_test
