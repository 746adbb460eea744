// The foyer wall's sketches in a small real world: the lamplighter sketch, the note, the
// scarecrow and the shovel come free strictly in this order whatever is held, with their
// items, steps, script values and the sketches of the wall behind; a record with the note
// taken brings the scarecrow back aside with the shovel free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/foyer_sketches.h"

namespace content_test::foyer_sketches_test {
namespace {

// The screen set is declared under this path and RebuildCloseUps is given the same one, so the two
// must stay equal for a rebuild to reach this wall.
const char* const kFile = "data\\TowerFoyerWall.level";
const char* const kIdle = "begin\r\nend.\r\n";

class SketchesWorld : public ContentWorld {
 protected:
  // Everything the tests later ask for by name has to be declared here: the step labels passed to
  // TaskStepDone, the item names passed to Has and GiveItem, and the AMB_WSketches picture that
  // the wall hides.
  SketchesWorld() {
    art.Manifest("vignettes");
    art.Manifest("chapter1_more");
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_ENTER_SHIP_WRECK_PAINTING\"><Step label=\"TAKE_LAMP_LIGHTER_SKETCH\"/></Task>"
        "<Task label=\"TASK_KILL_SHARKS\"><Step label=\"PICK_UP_ALCOVE_NOTE\"/><Step label=\"MOVE_SKETCH_IN_ALCOVE\"/>"
        "<Step label=\"PICK_UP_SHOVEL\"/></Task></Tasks>";
    screenSets = {{"TOWERFOYERWALL", kFile, "data\\Art\\levels\\towerfoyerwall.jpg",
                   {{"AMB_WSketches", "data\\Art\\levels\\idle.png", 32, 32, 40, 40, kIdle}},
                   "Main",
                   {"TOOL_TFLampSketch", "TOOL_CDMusicNote", "TOOL_TFShovel", "TOOL_Other"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion only leaves the function it stands in, so a failed base SetUp returns here
    // as usual. Without this check the test would enter a screen set in a world that is only half
    // built.
    if (HasFatalFailure()) return;
    Enter("TOWERFOYERWALL");
  }
  // This is a reference to the live record, so a test can overwrite it and then rebuild the wall
  // from it.
  TTFSketchesSaveState& State() { return Record<TTFSketchesSaveState>(ETFSketches); }
  TTFSketchesVignette* Wall() { return Built<TTFSketchesVignette>(ETFSketches); }
  // A click on the middle of the picture as it shows (turned with its node).
  static void ClickPicture(TSceneNode* node) {
    // The local middle goes through the world matrix because the scarecrow ends up turned by 50
    // degrees, where position plus half the size would miss it. Adding 0.5 before the cast rounds
    // a positive coordinate to the nearest pixel, so 120.6 becomes 121.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  // Which objects take the mouse: lamp, note, scarecrow, shovel.
  std::vector<bool> Clickable() {
    TTFSketchesVignette* wall = Wall();
    return {wall->m_lamp->m_IsExecutingMouseEvents, wall->m_note->m_IsExecutingMouseEvents,
            wall->m_scarecrow->m_IsExecutingMouseEvents, wall->m_shovel->m_IsExecutingMouseEvents};
  }
};

TEST_F(SketchesWorld, TheObjectsComeFreeStrictlyInOrderWhateverIsHeld) {
  ASSERT_NE(Wall(), nullptr) << "built with its screen set";
  // After the common vignette bytes come three flags of the wall's own. The second test shows
  // their order: lamp, note, shovel.
  EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) + " 00 00 00"));
  LaunchVignette("TFSketches", "SCENEGRAPH");
  ContentClock::Step(400);
  TTFSketchesVignette* wall = Wall();
  EXPECT_EQ(Clickable(), (std::vector<bool>{true, false, false, false})) << "at first only the lamplighter";
  // The handlers do not look at the cursor: a held item changes nothing.
  GiveItem("TOOL_Other");
  Profile().m_InventoryManager->SetItemOnCursor("TOOL_Other", false);

  struct Step {
    const char* name;
    TSceneNode* node;
    // The two items need only 100 ms to settle. The scarecrow's 500 ms is chosen to stop in the
    // middle of its slide, when nothing may be clickable.
    int settleMs;
    std::vector<bool> clickable;  // afterwards
    // Null marks a thing that is moved instead of taken, so the checks for the inventory and for
    // the vanished picture are passed over.
    const char* item;
    const char* task;
    const char* step;
  };
  const Step steps[] = {
      {"the lamplighter sketch", wall->m_lamp, 100, {false, true, false, false}, "TOOL_TFLampSketch",
       "TASK_ENTER_SHIP_WRECK_PAINTING", "TAKE_LAMP_LIGHTER_SKETCH"},
      {"the note", wall->m_note, 100, {false, false, true, false}, "TOOL_CDMusicNote", "TASK_KILL_SHARKS",
       "PICK_UP_ALCOVE_NOTE"},
      {"the scarecrow, still moving", wall->m_scarecrow, 500, {false, false, false, false}, nullptr, "TASK_KILL_SHARKS",
       "MOVE_SKETCH_IN_ALCOVE"},
  };
  // The rows share one wall and build on each other: the single true in one row's clickable list
  // is the node that the next row clicks. Reordering them breaks the chain.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ClickPicture(step.node);
    ContentClock::Step(step.settleMs);
    EXPECT_EQ(Clickable(), step.clickable);
    if (step.item != nullptr) {
      EXPECT_TRUE(Has(step.item));
      EXPECT_FALSE(step.node->Transform()->Visible());
    }
    EXPECT_TRUE(TaskStepDone(step.task, step.step));
  }
  EXPECT_EQ(GlobalValue("G_TFLampTaken"), 1.0f);
  EXPECT_FALSE(Item("AMB_WSketches").visible);
  EXPECT_FALSE(Item("AMB_WSketches").active);
  // The shovel under the scarecrow cannot be had before the second's slide ends.
  ClickPicture(wall->m_shovel);
  EXPECT_FALSE(Has("TOOL_TFShovel"));
  // Together with the 500 ms already spent, 1100 ms have passed since the scarecrow was clicked,
  // which is enough for the slide to end and free the shovel.
  ContentClock::Step(600);
  EXPECT_EQ(Clickable(), (std::vector<bool>{false, false, false, true}));
  EXPECT_NEAR(wall->m_scarecrow->Transform()->m_Position.m_X, -49.8f, 0.01f);
  EXPECT_NEAR(wall->m_scarecrow->Transform()->m_Position.m_Y, 300.0f, 0.01f);
  EXPECT_NEAR(wall->m_scarecrow->Transform()->Rotation(), 50.0f, 0.01f);
  ClickPicture(wall->m_shovel);
  EXPECT_TRUE(Has("TOOL_TFShovel"));
  EXPECT_EQ(GlobalValue("G_TFShovelTaken"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_KILL_SHARKS", "PICK_UP_SHOVEL"));
  EXPECT_EQ(Clickable(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(State().m_Completed) << "the wall never completes";
  // All three flags are set, yet none of them tells that the scarecrow was moved. A restore
  // therefore has to work that out from the note's flag.
  EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) + " 01 01 01"));
}

TEST_F(SketchesWorld, ARecordWithTheNoteTakenBringsTheScarecrowBackAsideWithTheShovelFree) {
  struct Row {
    const char* name;
    // The record's own three bytes, appended to the fresh common part.
    std::string own;
    std::vector<bool> clickable;
    bool moved;
  };
  const Row rows[] = {
      {"the lamp taken", "01 00 00", {false, true, false, false}, false},
      {"the note taken, the scarecrow never clicked", "01 01 00", {false, false, false, true}, true},
      {"everything taken", "01 01 01", {false, false, false, false}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The record is replaced before the rebuild because the wall takes its state from it while
    // being built.
    FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + row.own));
    RebuildCloseUps(kFile);
    ASSERT_NE(Wall(), nullptr);
    EXPECT_EQ(Clickable(), row.clickable);
    const TVec3& at = Wall()->m_scarecrow->Transform()->m_Position;
    // Both sides are truth values, so one line serves both outcomes: a moved row must rest at
    // -49.8, 300 and an unmoved row must not be there.
    EXPECT_EQ(std::fabs(at.m_X + 49.8f) < 0.01f && std::fabs(at.m_Y - 300.0f) < 0.01f, row.moved);
    EXPECT_EQ(std::fabs(Wall()->m_scarecrow->Transform()->Rotation() - 50.0f) < 0.01f, row.moved);
    EXPECT_FALSE(TaskStepDone("TASK_KILL_SHARKS", "MOVE_SKETCH_IN_ALCOVE")) << "a restore sets no step";
    EXPECT_TRUE(Item("AMB_WSketches").visible) << "nor touches the wall behind";
  }
}

}  // namespace
}  // namespace content_test::foyer_sketches_test
