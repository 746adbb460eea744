// The art alley in the content harness: the screen set launched as LAUNCH_LEVEL launches
// it (or the level built on a helper thread as the loading thread builds it); the brush
// is dragged with the mouse through the real handler; tips, sounds, task steps, glints,
// scene items and the record are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/art_alley_records.h"
#include "levels/art_alley_level.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/transform.h"
#include "services/inventory.h"

namespace content_test {
namespace {

const char* const kTask = "TASK_COMPLETE_VIOLIN_MARIONETTE";
const char* const kPieces[3] = {"TOOL_SBViolinPiece", "TOOL_AABViolinPiece", "TOOL_DMEViolinPiece"};

class ArtAlleyWorld : public ContentWorld {
 protected:
  ArtAlleyWorld() {
    art.Manifest("tree_room_art_alley");
    art.Declare("data/Art/levels/marker.png", 32, 32);
    sounds = {"SFX_OpenDoor", "SFX_Lever", "SFX_PlaceStone", "SFX_BlocksComplete", "SFX_BlocksIncorrect"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_COMPLETE_VIOLIN_MARIONETTE\"><Step label=\"PLACE_VIOLIN_PIECE_1\"/>"
        "<Step label=\"PLACE_VIOLIN_PIECE_2\"/><Step label=\"PLACE_VIOLIN_PIECE_3\"/><Step label=\"PUSH_BRUSH\"/>"
        "<Step label=\"PICK_UP_STONE_VIOLIN\"/></Task>"
        "<Task label=\"TASK_BEAT_FROG_MINIGAME\"><Step label=\"OPEN_HIDDEN_DOOR\"/></Task></Tasks>";
    TContentItem emitter;
    emitter.key = "EMITTER_ViolinGood", emitter.picture = "data\\Art\\levels\\marker.png";
    emitter.width = emitter.height = 32, emitter.x = 60, emitter.y = 700, emitter.visible = false;
    emitter.paths = {"On"};
    screenSets = {{"ARTALLEY",
                   "data\\ArtAlley.level",
                   "data\\Art\\levels\\artalley.jpg",
                   {emitter},
                   "PATH",
                   {kPieces[0], kPieces[1], kPieces[2], "TOOL_AAStoneViolin"}}};
  }

  TArtAlleySaveState& Record() {
    return LevelRecord<TArtAlleySaveState>(EArtAlley);
  }
  TArtAlleyLevel& Alley() {
    auto* level = dynamic_cast<TArtAlleyLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the art alley for its screen set";
    return *level;
  }
  // The cursor is given an item by name, so the item has to be in the inventory first.
  void Hold(const std::string& name) {
    auto item = std::make_unique<TInventoryItem>(name);
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
  bool Has(const std::string& name) {
    const std::vector<std::string> inventory = Inventory();
    return std::find(inventory.begin(), inventory.end(), name) != inventory.end();
  }
  // Compares play numbers taken around an action: a later play has a higher number, so this
  // detects a new play even of a sound heard before.
  static bool Played(int32_t before, int32_t after) { return after > before; }
  // Presses on the brush and drags its top about the bottom-left corner (120, 495) by the
  // angle (degrees, clockwise positive) in steps of a frame, holding the end a few frames.
  static void DragBrush(float degrees, bool release) {
    // The grip lies 30 right of and 155 above the corner, about -79 degrees. At radius 160 the
    // press lands at (150, 338). Screen y grows downwards, so a larger angle turns clockwise.
    const float radius = 160.0f, start = std::atan2(-155.0f, 30.0f);
    auto at = [&](float a) {
      return std::make_pair(static_cast<int>(std::lround(120 + radius * std::cos(a))),
                            static_cast<int>(std::lround(495 + radius * std::sin(a))));
    };
    auto [x0, y0] = at(start);
    ContentMouse::MoveTo(x0, y0);
    ContentMouse::Press();
    // At most 3 degrees a step: 55 degrees make 19 steps of about 2.9. The absolute value keeps
    // the count positive for an anticlockwise drag, and the last step lands on the full angle.
    const int steps = static_cast<int>(std::ceil(std::fabs(degrees) / 3.0f));
    for (int i = 1; i <= steps; ++i) {
      auto [x, y] = at(start + degrees * 3.14159265f / 180.0f * static_cast<float>(i) / static_cast<float>(steps));
      ContentMouse::MoveTo(x, y);
    }
    // Lets the brush catch up with the cursor before the button goes up. With release false the
    // button is still down on return and the caller has to release it.
    ContentClock::Step(48);
    if (release) ContentMouse::Release();
  }
};

TEST_F(ArtAlleyWorld, TheRecordKeepsItsSixFlagsDoorFirst) {
  TArtAlleySaveState r;
  EXPECT_EQ(RecordBytes(r), HexBytes("00 00 00 00 00 00"));
  struct Row {
    void (*set)(TArtAlleySaveState&);
    const char* bytes;
  };
  // Each row sets one flag in a new record, so the single 01 shows that flag's place; the bytes
  // are then read into another record to check the way back. Another field order would misread
  // records already saved.
  for (const Row& row : {Row{[](TArtAlleySaveState& s) { s.m_doorOpen = true; }, "01 00 00 00 00 00"},
                         Row{[](TArtAlleySaveState& s) { s.SetBlockFixed(EBlockTop, true); }, "00 01 00 00 00 00"},
                         Row{[](TArtAlleySaveState& s) { s.SetBlockFixed(EBlockMid, true); }, "00 00 01 00 00 00"},
                         Row{[](TArtAlleySaveState& s) { s.SetBlockFixed(EBlockBottom, true); }, "00 00 00 01 00 00"},
                         Row{[](TArtAlleySaveState& s) { s.m_violinComplete = true; }, "00 00 00 00 01 00"},
                         Row{[](TArtAlleySaveState& s) { s.m_violinTaken = true; }, "00 00 00 00 00 01"}}) {
    TArtAlleySaveState one;
    row.set(one);
    const std::string bytes = RecordBytes(one);
    EXPECT_EQ(bytes, HexBytes(row.bytes)) << row.bytes;
    TArtAlleySaveState back;
    EXPECT_EQ(FromBytes(back, bytes), 6);
    EXPECT_EQ(RecordBytes(back), bytes);
  }
  TArtAlleySaveState blocks;
  blocks.SetBlockFixed(EBlockTop, true);
  blocks.SetBlockFixed(EBlockMid, true);
  EXPECT_FALSE(blocks.IsAllBlocksFixed());
  blocks.SetBlockFixed(EBlockBottom, true);
  EXPECT_TRUE(blocks.IsAllBlocksFixed());
  blocks.SetBlockFixed(static_cast<EBlockPiece>(3), true);  // no such block: nothing written
  EXPECT_FALSE(blocks.GetBlockFixed(static_cast<EBlockPiece>(3)));
  EXPECT_EQ(BlockToString(static_cast<EBlockPiece>(3)), "");
}

// The whole puzzle as the player solves it: pieces in with the door closed, a test, the
// door opened, the test again, the violin taken.
TEST_F(ArtAlleyWorld, ThePiecesTheDoorAndTheBrushMakeTheViolin) {
  Enter("ARTALLEY");
  TArtAlleyLevel& alley = Alley();
  TAABlock& top = *alley.Block(EBlockTop);
  TAABlock& mid = *alley.Block(EBlockMid);
  TAABlock& bottom = *alley.Block(EBlockBottom);
  EXPECT_FALSE(alley.m_violin->Transform()->Visible());
  EXPECT_TRUE(alley.m_door->m_IsExecutingMouseEvents);
  EXPECT_FALSE(GlintGroupActive("EBlockTop")) << "the glints sleep behind the closed door";

  // Presses on the top block with nothing, with another item, then with its piece.
  top.OnInitPiecePress();
  EXPECT_EQ(TipShown(), "PUZZLE_EBlockTop_PartMissing");
  Hold("TOOL_Kite");
  top.OnInitPiecePress();
  EXPECT_EQ(TipShown(), "PUZZLE_EBlockTop_WrongItem");
  // The wrong item goes back to the inventory instead of being used up, and the record stays as it
  // was.
  EXPECT_EQ(CursorItem(), "");
  EXPECT_TRUE(Has("TOOL_Kite"));
  EXPECT_FALSE(Record().GetBlockFixed(EBlockTop));
  struct Put {
    TAABlock* block;
    const char* held;
    const char* step;
  };
  // The bottom piece is left out, so that the test with the door open can report a missing part
  // and "debug" can fill it afterwards.
  for (const Put& put : {Put{&top, kPieces[0], "PLACE_VIOLIN_PIECE_1"}, Put{&mid, kPieces[1], "PLACE_VIOLIN_PIECE_2"}}) {
    const int32_t placed = SoundPlayNumber("SFX_PlaceStone");
    Hold(put.held);
    put.block->OnInitPiecePress();
    EXPECT_TRUE(Played(placed, SoundPlayNumber("SFX_PlaceStone")));
    EXPECT_TRUE(TaskStepDone(kTask, put.step));
    EXPECT_TRUE(Record().GetBlockFixed(put.block->m_id));
    EXPECT_FLOAT_EQ(put.block->m_finalPiece->Transform()->Alpha(), 1.0f);
    EXPECT_EQ(put.block->m_initPiece->m_CursorID, 0);
    EXPECT_FALSE(Has(put.held));
  }
  top.OnInitPiecePress();
  EXPECT_EQ(TipShown(), "PUZZLE_EBlockTop_Complete");

  // The test with the door closed: out and back, with the shake and the door tip.
  DragBrush(-55, false);
  EXPECT_TRUE(bottom.m_moveFail->IsRunning());
  EXPECT_GE(SoundPlayNumber("SFX_BlocksIncorrect"), 0);
  EXPECT_TRUE(alley.m_brush->m_returnToStartAnim->IsRunning()) << "the brush springs back at -45";
  EXPECT_FALSE(alley.m_brush->m_IsExecutingMouseEvents);
  ContentMouse::Release();
  ContentClock::Step(400);
  EXPECT_EQ(TipShown(), "PUZZLE_ArtAlley_MaybeYouShouldOpenDoor");
  // The return runs at 0.03 degrees a millisecond, so 45 degrees take 1500 ms and even the full 55
  // about 1833; with the 400 above, 2000 have passed.
  ContentClock::Step(1600);
  EXPECT_FLOAT_EQ(bottom.Transform()->Position().m_X, 288.0f) << "back at its start";
  EXPECT_FLOAT_EQ(alley.m_brush->Transform()->Rotation(), 0.0f);
  EXPECT_TRUE(alley.m_brush->m_IsExecutingMouseEvents);

  // The other side opens the door.
  DragBrush(55, true);
  EXPECT_TRUE(Record().m_doorOpen);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_FROG_MINIGAME", "OPEN_HIDDEN_DOOR"));
  EXPECT_GE(SoundPlayNumber("SFX_OpenDoor"), 0);
  EXPECT_TRUE(GlintGroupActive("EBlockBottom"));
  // Long enough for the slide to end: the door rests at (299, 302.5), and once open it takes no
  // more presses.
  ContentClock::Step(2700);
  EXPECT_FLOAT_EQ(alley.m_door->Transform()->Position().m_X, 299.0f);
  EXPECT_FLOAT_EQ(alley.m_door->Transform()->Position().m_Y, 302.5f);
  EXPECT_FALSE(alley.m_door->m_IsExecutingMouseEvents);

  // Door open, one piece missing.
  alley.OnBrushTest();
  ContentClock::Step(400);
  EXPECT_EQ(TipShown(), "PUZZLE_ArtAlley_SomethingIsMissing");
  ContentClock::Step(700);

  // "debug" fits any block and counts as the third piece.
  Hold("debug");
  bottom.OnInitPiecePress();
  EXPECT_TRUE(TaskStepDone(kTask, "PLACE_VIOLIN_PIECE_3"));
  EXPECT_TRUE(Record().IsAllBlocksFixed());
  EXPECT_FALSE(Profile().m_InventoryManager->GetItemOnCursorName() == "debug");

  // With the door open and three pieces in, the record and the task step are complete as soon as
  // the test passes, before any animation has run.
  alley.OnBrushTest();
  EXPECT_TRUE(Record().m_violinComplete);
  EXPECT_TRUE(TaskStepDone(kTask, "PUSH_BRUSH"));
  EXPECT_GE(SoundPlayNumber("SFX_BlocksComplete"), 0);
  // The blocks slide to PosStop first; the violin's fade follows in the waits below.
  ContentClock::Step(320);
  for (TAABlock* block : {&top, &mid, &bottom}) {
    EXPECT_FLOAT_EQ(block->Transform()->Position().m_X, block->PosStop().m_X) << BlockToString(block->m_id);
    EXPECT_FLOAT_EQ(block->Transform()->Position().m_Y, block->PosStop().m_Y);
  }
  EXPECT_EQ(Item("EMITTER_ViolinGood").path, "On");
  ContentClock::Step(400);  // the glow holds: the violin fades in
  EXPECT_TRUE(alley.m_violin->Transform()->Visible());
  EXPECT_LT(alley.m_violinGlow->Transform()->Alpha(), 0.0f) << "the additive glow";
  ContentClock::Step(600);
  EXPECT_FLOAT_EQ(alley.m_violin->Transform()->Alpha(), 1.0f);
  for (TAABlock* block : {&top, &mid, &bottom}) EXPECT_FALSE(block->m_finalPiece->Transform()->Visible());

  alley.OnBrushTest();
  EXPECT_EQ(TipShown(), "PUZZLE_ArtAlley_ViolinCompleteStopMessingAround");
  // On a finished puzzle the tip is the same whether the initial piece or the final one is
  // pressed, and a held item leaves the cursor although nothing can be placed.
  Hold("TOOL_Kite");
  mid.OnInitPiecePress();
  EXPECT_EQ(TipShown(), "PUZZLE_EBlockMid_CompleteNowRecess");
  EXPECT_EQ(CursorItem(), "");
  mid.OnCompletePress();
  EXPECT_EQ(TipShown(), "PUZZLE_EBlockMid_CompleteNowRecess");

  // A real click, so the violin has to be visible and take the mouse by now. Within the 800 ms it
  // reaches the inventory, and the sixth flag completes the record.
  ContentMouse::Click(365, 488);
  ContentClock::Step(800);
  EXPECT_TRUE(Has("TOOL_AAStoneViolin"));
  EXPECT_TRUE(TaskStepDone(kTask, "PICK_UP_STONE_VIOLIN"));
  EXPECT_FALSE(alley.m_violin->Transform()->Visible());
  EXPECT_EQ(RecordBytes(Record()), HexBytes("01 01 01 01 01 01"));

  alley.OnScreenExit();
  EXPECT_FALSE(GameEngine->GlintManager()->FindGlintGroup("EBlockTop") >= 0) << "the glints go with the screen";
}

// Releases of the brush by its angle: beyond 10 degrees a side acts, within 3 it snaps.
TEST_F(ArtAlleyWorld, AReleaseActsBeyondTenDegreesAndSnapsBackWithinThree) {
  Enter("ARTALLEY");
  TArtAlleyLevel& alley = Alley();
  TAABrush& brush = *alley.m_brush;
  struct Row {
    float angle;
    bool opens, tests, animated;
  };
  // Both limits belong to the milder side: exactly 10 only returns and 10.5 acts, exactly 3 snaps
  // and 3.5 is animated. Positive angles work the door, negative ones test the blocks.
  for (const Row& row : {Row{10.0f, false, false, true}, Row{10.5f, true, false, true}, Row{-10.0f, false, false, true},
                         Row{-10.5f, false, true, true}, Row{3.0f, false, false, false}, Row{-3.5f, false, false, true}}) {
    SCOPED_TRACE(row.angle);
    // The 10.5 row leaves the door recorded as open, and a push to that side would then close it,
    // so each row starts from a closed door.
    Record().m_doorOpen = false;
    Profile().m_TaskList->Reset();
    const int32_t incorrect = SoundPlayNumber("SFX_BlocksIncorrect");
    brush.OnPress();
    ASSERT_TRUE(brush.m_mouseRotAnim->IsRunning());
    // The angle is set by hand and no frame runs before the release, so the mouse animation cannot
    // move it off the exact value.
    brush.Transform()->SetRotation(row.angle);
    brush.OnRelease();
    EXPECT_FALSE(brush.m_mouseRotAnim->IsRunning());
    EXPECT_EQ(Record().m_doorOpen, row.opens);
    EXPECT_EQ(Played(incorrect, SoundPlayNumber("SFX_BlocksIncorrect")), row.tests);
    EXPECT_EQ(brush.m_returnToStartAnim->IsRunning(), row.animated);
    if (!row.animated) {
      EXPECT_EQ(brush.Transform()->Rotation(), 0.0f) << "snapped back at once";
      EXPECT_TRUE(brush.m_IsExecutingMouseEvents);
    } else {
      EXPECT_FALSE(brush.m_IsExecutingMouseEvents);
      // The speed is constant, so the time depends on the angle: 10.5 degrees return in 350 ms,
      // 3.5 in about 117.
      EXPECT_NEAR(brush.m_returnToStartAnim->Duration(), std::fabs(row.angle) / 0.03f, 0.01f);
      brush.OnRelease();  // a release while it returns does nothing
      EXPECT_TRUE(brush.m_returnToStartAnim->IsRunning());
    }
    ContentClock::Step(2600);
    EXPECT_NEAR(brush.Transform()->Rotation(), 0.0f, 1e-4f);
    EXPECT_TRUE(brush.m_IsExecutingMouseEvents);
    // A door slide may still be under way after 2600 ms; stopping both keeps it out of the next
    // row.
    alley.m_doorOpen->StopAnimation();
    alley.m_doorClose->StopAnimation();
  }
  // Pushed to the open side while the door is open, the brush closes it again.
  Record().m_doorOpen = true;
  // Setting the record does not change the door on the screen; this handler puts the level in the
  // state that follows a finished opening.
  alley.OnDoorOpenStop();
  DragBrush(55, true);
  EXPECT_FALSE(Record().m_doorOpen);
  EXPECT_TRUE(alley.m_doorClose->IsRunning());
  EXPECT_TRUE(alley.m_door->m_IsExecutingMouseEvents);
  // A closed door takes presses again, and answers with a tip.
  alley.OnDoorPress();
  EXPECT_EQ(TipShown(), "PUZZLE_ArtAlley_DoorIsClearlyClosed");
}

// A finished record built on a helper thread: everything shows as done, and nothing is
// completed, heard or handed out again.
TEST_F(ArtAlleyWorld, AFinishedRecordRestoresSilentlyWithoutTheViolinsStep) {
  TArtAlleySaveState& r = Record();
  // The record is filled before LevelHost builds the level, since the level takes its starting
  // state from it while being built.
  FromBytes(r, HexBytes("01 01 01 01 01 01"));
  LevelHost<TArtAlleyLevel> host("data\\ArtAlley.level");
  ASSERT_NE(host.Level(), nullptr);
  TArtAlleyLevel& alley = *host.Level();
  // The flags say complete and taken, yet the steps stay undone and the inventory empty: restoring
  // sets the scene alone and does not repeat what the player's actions did.
  EXPECT_FALSE(TaskStepDone(kTask, "PICK_UP_STONE_VIOLIN"));
  EXPECT_FALSE(TaskStepDone(kTask, "PUSH_BRUSH"));
  EXPECT_TRUE(SoundsInPlayOrder().empty());
  EXPECT_TRUE(Inventory().empty());
  EXPECT_FALSE(alley.m_violin->Transform()->Visible());
  EXPECT_FALSE(alley.m_violin->m_IsExecutingMouseEvents);
  EXPECT_FLOAT_EQ(alley.m_door->Transform()->Position().m_Y, 302.5f) << "the door stands open";
  EXPECT_FALSE(alley.m_door->m_IsExecutingMouseEvents);
  for (EBlockPiece id : {EBlockTop, EBlockMid, EBlockBottom}) {
    TAABlock& block = *alley.Block(id);
    // Like the door, the blocks stand at their end positions without a clock step in this test, so
    // no slide is replayed.
    EXPECT_FLOAT_EQ(block.Transform()->Position().m_X, block.PosStop().m_X) << BlockToString(id);
    EXPECT_FALSE(block.m_finalPiece->Transform()->Visible()) << "the pieces became the violin";
    EXPECT_EQ(block.m_initPiece->m_CursorID, 0);
  }
  host.Enter();
  EXPECT_EQ(GameEngine->GlintManager()->FindGlintGroup("EBlockTop"), -1) << "no glint on a fixed block";
  host.Exit();
  // Entering and leaving must not rewrite the record.
  EXPECT_EQ(RecordBytes(r), HexBytes("01 01 01 01 01 01"));
}

}  // namespace
}  // namespace content_test
