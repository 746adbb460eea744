// The undertaker's torn poster in the content harness: the scrap mended into the gap, the
// knife's three strokes on the hidden outline shown as cuts, the move to the exterior half
// a second later (and none once the player has left), and what each entry rebuilds.
#include <gtest/gtest.h>

#include <string>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/trace_records.h"
#include "levels/sketch_board.h"
#include "levels/undertaker_level.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/script_variables_api.h"

namespace content_test {
namespace {

// Plays the level through one declared screen: seed the profile, enter, use the mouse, step the
// clock, then check. The constructor must declare the art, sounds, tasks and scene items first,
// since entering a screen builds from them. Record() hands back the profile's record by reference,
// so flags written before Enter decide what the entry shows. Control runs from mending the gap,
// through the poster being declared complete by a global, to the cutting, and from there to the
// delayed screen change. Checks read the two-byte record, the globals, the task steps and the
// nodes' visibility side by side.
class UndertakerWorld : public ContentWorld {
 protected:
  UndertakerWorld() {
    art.Manifest("trace_boards");
    sounds = {"SFX_CutPoster"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_UNDERTAKER_POSTER\"><Step label=\"USE_UNDERTAKER_PIECE\"/></Task>"
        "<Task label=\"TASK_RESCUE_UNDERTAKER\"><Step label=\"CUT_OUT_UNDERTAKER\"/></Task></Tasks>";
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"UNDERTAKER_CLOSE", "data\\Undertaker_Close.level", "data\\Art\\levels\\undertaker_close.jpg",
                          {}, "UNDERTAKER", {"TOOL_UndertakerScrap", "TOOL_TCKnife"}};
    TContentItem poster{"CRECT_UndertakerPoster", "data\\Art\\levels\\undertaker_poster.png", 300, 400, 900, 500, idle, true};
    poster.paths = {"COMPLETE_PAINTING"};
    TContentItem ambience{"EMITTER_UndertakerPosterAmb", "data\\Art\\levels\\trace_switch.png", 64, 64, 950, 60, idle, false};
    ambience.paths = {"STOP"};
    TContentItem note{"CRECT_Note", "data\\Art\\levels\\trace_switch.png", 64, 64, 950, 160, idle, true};
    set.items = {poster, ambience, note};
    screenSets = {set};
  }


  TUndertakerLevel& Level() {
    auto* level = dynamic_cast<TUndertakerLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the undertaker level for its screen set";
    return *level;
  }
  TUndertakerSaveState& Record() {
    return LevelRecord<TUndertakerSaveState>(EUndertaker);
  }
  static bool Shown(TBaseSceneNode* node) { return node->Transform()->Visible(); }
  void Hold(const std::string& name) {
    auto item = std::make_unique<TInventoryItem>(name);
    // The item enters the inventory first because the cursor is then set by name, not by passing
    // the item itself.
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
  // A knife stroke across the outline's upper part, three moves of 60 units.
  void KnifeStroke() {
    int ox = 0, oy = 0;
    ContentMouse::NodeCentre(Level().Board(), ox, oy);
    ContentMouse::MoveTo(ox + 60, oy + 100);
    ContentMouse::Press();
    ContentClock::Frame();
    // From ox + 60 the pointer visits ox + 120, ox + 180 and ox + 240 at a fixed height. At nine
    // cut sprites a move, one call adds 27, the figure the cutting test counts.
    for (int i = 1; i <= 3; ++i) ContentMouse::MoveTo(ox + 60 + 60 * i, oy + 100);
    ContentMouse::Release();
  }
  void EnterReadyToCut() {
    // Both the record flag and the global must be in place before Enter. With the scrap placed but
    // the global unset, the board stays hidden, as the mending test shows, and a stroke would find
    // nothing to cut.
    Record().m_canvasPlaced = true;
    SetGlobalFriendlyValue("G_UndertakerPosterComplete", 1.0f);
    Hold("TOOL_TCKnife");
    Enter("UNDERTAKER_CLOSE");
  }
};

TEST_F(UndertakerWorld, TheScrapMendsThePosterAndWrongItemsAreTurnedAway) {
  EXPECT_EQ(RecordBytes(Record()), HexBytes("00 00"));
  Hold("TOOL_Other");
  Enter("UNDERTAKER_CLOSE");
  EXPECT_TRUE(GlintGroupActive("TOOL_UndertakerScrap")) << "the gap sparkles";
  EXPECT_FALSE(Shown(Level().Board()));
  ContentMouse::ClickNode(Level().Canvas());
  EXPECT_EQ(TipShown(), "PUZZLE_UndertakerCanvas_WrongItem");
  EXPECT_EQ(CursorItem(), "");
  EXPECT_FALSE(Record().m_canvasPlaced);
  ContentClock::Step(6000, 100);
  // The refused item has left the cursor, so this second click is made with an empty hand and
  // brings the plain tip instead of the wrong-item one.
  ContentMouse::ClickNode(Level().Canvas());
  EXPECT_EQ(TipShown(), "PUZZLE_UndertakerCanvas");

  Hold("TOOL_UndertakerScrap");
  ContentMouse::ClickNode(Level().Canvas());
  // The second byte is the placed scrap; the first stays 00 until the cutting is done, when the
  // record reads 01 01.
  EXPECT_EQ(RecordBytes(Record()), HexBytes("00 01"));
  EXPECT_TRUE(TaskStepDone("TASK_UNDERTAKER_POSTER", "USE_UNDERTAKER_PIECE"));
  EXPECT_EQ(Item("CRECT_UndertakerPoster").path, "COMPLETE_PAINTING");
  // This global tells that the scrap is in. The board waits for a different one,
  // G_UndertakerPosterComplete, which this test leaves unset, so board and trace are still
  // expected hidden below.
  EXPECT_EQ(GlobalValue("G_UnderTakerScrapPlaced"), 1.0f);
  EXPECT_FALSE(GlintGroupActive("TOOL_UndertakerScrap"));
  EXPECT_FALSE(Shown(Level().Canvas()));
  EXPECT_FALSE(Level().Canvas()->m_IsExecutingMouseEvents);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_Other"}) << "the scrap is used up";
  EXPECT_FALSE(Shown(Level().Board())) << "the poster is mended but not yet declared complete";
  EXPECT_FALSE(Shown(Level().Trace()));
}

TEST_F(UndertakerWorld, TheHintAreasTipWhateverIsHeld) {
  Hold("TOOL_TCKnife");
  Enter("UNDERTAKER_CLOSE");
  ContentMouse::Click(213 + 50, 331 + 70);
  EXPECT_EQ(TipShown(), "Ch3_undertakeralley_tree");
  ContentClock::Step(6000, 100);
  ContentMouse::Click(617 + 100, 385 + 80);
  EXPECT_EQ(TipShown(), "CH3_undertakeralley_irisdrawing");
}

TEST_F(UndertakerWorld, ThreeKnifeStrokesCutTheUndertakerOutAndMoveOnHalfASecondLater) {
  EnterReadyToCut();
  TUndertakerLevel& level = Level();
  ASSERT_TRUE(Shown(level.Board()));
  EXPECT_TRUE(Shown(level.Trace()));
  EXPECT_FALSE(Item("CRECT_UndertakerPoster").visible);
  EXPECT_EQ(Item("EMITTER_UndertakerPosterAmb").path, "STOP");
  KnifeStroke();
  const int cuts = level.CutStroke()->GetNumSprites();
  EXPECT_EQ(cuts, 27) << "nine cuts for each of the three moves";
  EXPECT_EQ(level.Board()->BrushStroke()->GetNumSprites(), 27) << "the hidden strokes lie under the cuts";
  EXPECT_FALSE(level.Board()->Complete());
  EXPECT_EQ(TipShown(), "") << "multiple tries: a poor cut is kept, not wiped";
  KnifeStroke();
  EXPECT_EQ(level.CutStroke()->GetNumSprites(), 54) << "the cuts add up";
  EXPECT_EQ(GlobalValue("G_UndertakerCutOut"), 0.0f);
  KnifeStroke();
  EXPECT_TRUE(level.Board()->Complete()) << "the third stroke always completes";
  EXPECT_EQ(RecordBytes(Record()), HexBytes("01 01"));
  EXPECT_EQ(GlobalValue("G_UndertakerCutOut"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_RESCUE_UNDERTAKER", "CUT_OUT_UNDERTAKER"));
  EXPECT_FALSE(Shown(level.Board()));
  // Finishing empties the cut sprites, 54 after two strokes, because the ripped poster now shows
  // the result in their place.
  EXPECT_EQ(level.CutStroke()->GetNumSprites(), 0);
  EXPECT_TRUE(Shown(level.PosterRipped()));
  EXPECT_TRUE(Shown(level.PosterReveal()));
  EXPECT_FALSE(Shown(level.PosterShadow()));
  EXPECT_FALSE(Item("CRECT_Note").visible);
  EXPECT_TRUE(Inventory().empty()) << "the knife is used up";
  // The two steps bracket the half second: nothing is pending after 400 ms, and the further 150 ms
  // bring the total to 550, past the 500 ms trigger.
  ContentClock::Step(400);
  EXPECT_EQ(PendingScreenSet(), "");
  ContentClock::Step(150);
  EXPECT_EQ(PendingScreenSet(), "data\\Dollmaker_Ext.level");
  EXPECT_EQ(PendingLocation(), "EXTERIOR");
}

TEST_F(UndertakerWorld, LeavingWithinHalfASecondCancelsTheMove) {
  EnterReadyToCut();
  for (int i = 0; i < 3; ++i) KnifeStroke();
  ASSERT_TRUE(Level().Board()->Complete());
  ContentClock::Step(400);
  Level().OnScreenExit();
  EXPECT_FALSE(Level().CutUpTriggerArmed());
  // 400 + 300 = 700 ms have now passed since the last stroke, so a trigger still armed would have
  // fired by this point.
  ContentClock::Step(300);
  EXPECT_EQ(PendingScreenSet(), "") << "no screen change after the player left";
}

TEST_F(UndertakerWorld, AReturnAfterTheCutOutShowsTheRippedPosterOnly) {
  Record().m_canvasPlaced = true;
  Record().m_tracingComplete = true;
  SetGlobalFriendlyValue("G_UndertakerPosterComplete", 1.0f);
  SetGlobalFriendlyValue("G_UndertakerCutOut", 1.0f);
  Enter("UNDERTAKER_CLOSE");
  TUndertakerLevel& level = Level();
  EXPECT_TRUE(Shown(level.PosterRipped()));
  EXPECT_FALSE(Shown(level.PosterShadow()));
  // Right after the cutting the reveal is shown along with the ripped poster; a later entry brings
  // back the ripped poster without it.
  EXPECT_FALSE(Shown(level.PosterReveal()));
  EXPECT_FALSE(Shown(level.Board()));
  EXPECT_FALSE(Shown(level.Trace()));
  EXPECT_FALSE(Shown(level.Canvas()));
  // Nothing was clicked in this test, so the step can only have been completed by the entry acting
  // on m_canvasPlaced.
  EXPECT_TRUE(TaskStepDone("TASK_UNDERTAKER_POSTER", "USE_UNDERTAKER_PIECE")) << "placing the scrap runs again";
}

}  // namespace
}  // namespace content_test
