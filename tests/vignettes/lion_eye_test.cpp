// The lion eye in a small real world: the crystal tear (or "debug") goes into either hole
// and lights the tear of the lion behind; with both in, the cover opens on the canvas to
// take. A close-up built again from its record shows what was done without touching the
// scene behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "services/glints.h"
#include "vignettes/lion_eye.h"

namespace content_test::lion_eye_test {
namespace {

const char* const kFile = "data\\Underground1a.level";
// An empty script, so the scene's items do nothing of their own and any change to them comes from
// the close-up.
const char* const kIdle = "begin\r\nend.\r\n";

class LionEyeWorld : public ContentWorld {
 protected:
  LionEyeWorld() {
    art.Manifest("vignettes");
    art.Manifest("chapter1_closeups");
    art.Manifest("chapter1_more");
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig", "SFX_LionTearPlace", "SFX_LionEyeOpen"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_LION_EYE\"><Step label=\"PLACE_TEAR_1\"/><Step label=\"PLACE_TEAR_2\"/></Task>"
        "<Task label=\"TASK_ENTER_CELL_DOOR_PAINTING\"><Step label=\"PICK_UP_CELL_DOOR_CANVAS_PIECE\"/></Task></Tasks>";
    // The items share one 32 pixel picture and one height; x values 40 apart keep them from
    // overlapping.
    auto item = [](const std::string& key, float x, bool visible) {
      TContentItem made{key, "data\\Art\\levels\\idle.png", 32, 32, x, 40, kIdle};
      made.visible = visible;
      return made;
    };
    // The lion starts untouched, with both tears hidden and the lids showing.
    screenSets = {{"UNDERGROUND1A", kFile, "data\\Art\\levels\\underground1a.jpg",
                   {item("AMB_RightLionLeftTear", 40, false), item("AMB_RightLionRightTear", 80, false),
                    item("AMB_RightLionEyeLids", 120, true)},
                   "Main",
                   {"TOOL_SCrystalTear", "TOOL_U1CellDoorCanvas", "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so it is checked here
    // before entering the screen set.
    if (HasFatalFailure()) return;
    Enter("UNDERGROUND1A");
  }
  TLionEyeSaveState& State() { return Record<TLionEyeSaveState>(ELionEye); }
  // Looked up on each call, so that after RebuildCloseUps it gives the eye built last rather than
  // an old pointer.
  TLionEyeVignette* Eye() { return Built<TLionEyeVignette>(ELionEye); }
  void Open() {
    LaunchVignette("LionEye", "SCENEGRAPH");
    ContentClock::Step(400);
  }
  static void ClickPicture(TSceneNode* node) {
    // The picture's middle is taken through the world matrix, so the click follows wherever the
    // close-up has put the node.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    // Adding a half before the cast rounds to the nearest pixel, as screen positions here are
    // positive: 100.6 becomes 101, not 100.
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  // Id 0 is the left tear; any other id gives the right one.
  TLionEyeTear* Tear(int32_t id) { return id == 0 ? Eye()->m_leftTear : Eye()->m_rightTear; }
};

// Runs each way of using an item on each hole. Every round starts from an empty record, an empty
// inventory and a rebuilt close-up, so no round leans on the one before.
TEST_F(LionEyeWorld, EachHoleTakesTheCrystalTearOrDebugAndTipsOtherwise) {
  ASSERT_NE(Eye(), nullptr) << "built with its screen set";
  const char* const sceneTears[2] = {"AMB_RightLionLeftTear", "AMB_RightLionRightTear"};
  const char* const steps[2] = {"PLACE_TEAR_1", "PLACE_TEAR_2"};
  for (int32_t hole = 0; hole < 2; ++hole) {
    for (const TItemUse& use : ItemUseTable("TOOL_SCrystalTear")) {
      SCOPED_TRACE(std::string(use.name) + " on hole " + std::to_string(hole));
      // The record must be cleared before the rebuild, because the close-up sets up its tears from
      // the record when it is built.
      State().m_leftTearPlaced = State().m_rightTearPlaced = false;
      Profile().m_InventoryManager->ClearInventory();
      RebuildCloseUps(kFile);
      ASSERT_NE(Eye(), nullptr);
      Open();
      // Earlier rounds may already have played this sound, so the test compares its play number
      // before and after the click.
      const int32_t soundBefore = SoundPlayNumber("SFX_LionTearPlace");
      // An empty name stands for a click with nothing in the hand.
      if (!use.held.empty()) Hold(use.held);
      ClickPicture(Tear(hole));

      const bool placed = hole == 0 ? State().m_leftTearPlaced : State().m_rightTearPlaced;
      EXPECT_EQ(placed, use.accepted);
      EXPECT_FALSE(hole == 0 ? State().m_rightTearPlaced : State().m_leftTearPlaced) << "the other hole is left alone";
      // The tear's picture is there from the start at alpha 0 and still takes the mouse, which is
      // how a click finds an empty hole. Placing a tear raises the alpha and ends the mouse
      // events.
      EXPECT_EQ(Tear(hole)->Transform()->Alpha(), use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(Tear(hole)->m_IsExecutingMouseEvents, !use.accepted) << "a filled hole takes no second tear";
      EXPECT_EQ(Eye()->m_glintManager->IsGlintActive(TLionEyeVignette::TearGlint(hole), ""), !use.accepted);
      EXPECT_EQ(SoundPlayNumber("SFX_LionTearPlace") != soundBefore, use.accepted);
      EXPECT_EQ(Item(sceneTears[hole]).visible, use.accepted);
      if (use.accepted) {
        EXPECT_TRUE(TaskStepDone("TASK_OPEN_LION_EYE", steps[hole]));
        EXPECT_FALSE(Has("TOOL_SCrystalTear")) << "the tear is used up; debug takes nothing";
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), "PUZZLE_LionEye_TearHole");
      } else {
        EXPECT_EQ(TipShown(), "PUZZLE_LionEye_TearHole_WrongItem");
        EXPECT_EQ(CursorItem(), "") << "the item goes back";
        EXPECT_TRUE(Has(use.held));
      }
      EXPECT_EQ(Eye()->m_canvas->m_IsExecutingMouseEvents, false) << "one tear does not open the eye";
      EXPECT_TRUE(Item("AMB_RightLionEyeLids").visible);
      CloseVignette("LionEye");
      ContentClock::Step(500);
      // Rebuilding the close-up does not put the scene back, so the tear behind is hidden by hand.
      // Otherwise a refused item in the next round would find it already visible.
      SetItemActiveVisible(sceneTears[hole], false);
    }
  }
}

TEST_F(LionEyeWorld, BothTearsOpenTheEyeOnTheCanvasWhichIsTakenOnce) {
  ASSERT_NE(Eye(), nullptr);
  Open();
  TLionEyeVignette* eye = Eye();
  // The closed cover answers with its tip; the canvas beneath takes no click yet.
  ClickPicture(eye->m_eyeCover);
  // The canvas lies under the cover, so the tip shows that the cover took the click.
  EXPECT_EQ(TipShown(), "TIP_U1_LionEyeVignette_Eye");
  EXPECT_FALSE(Has("TOOL_U1CellDoorCanvas"));
  // One hole gets debug and the other the crystal tear, so the two accepted items count together
  // towards opening the eye.
  Hold("debug");
  ClickPicture(Tear(0));
  Hold("TOOL_SCrystalTear");
  ClickPicture(Tear(1));
  EXPECT_GE(SoundPlayNumber("SFX_LionEyeOpen"), 0);
  // The clock is not stepped after the second tear: the lids, the cover's mouse and the canvas are
  // expected to change at once, and only the cover's fade takes time.
  EXPECT_FALSE(Item("AMB_RightLionEyeLids").visible);
  EXPECT_FALSE(Item("AMB_RightLionEyeLids").active);
  EXPECT_FALSE(eye->m_eyeCover->m_IsExecutingMouseEvents) << "the open cover takes no mouse";
  EXPECT_EQ(eye->m_canvas->Transform()->Alpha(), 1.0f);
  EXPECT_TRUE(eye->m_canvas->m_IsExecutingMouseEvents);
  // A third of a second is about 333 ms, so 400 ms is past the end of the fade.
  ContentClock::Step(400);
  EXPECT_EQ(eye->m_eyeCover->Transform()->Alpha(), 0.0f) << "faded out in a third of a second";

  // The cursor is cleared so that the canvas is taken with an empty hand.
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
  ClickPicture(eye->m_canvas);
  EXPECT_TRUE(Has("TOOL_U1CellDoorCanvas"));
  EXPECT_TRUE(TaskStepDone("TASK_ENTER_CELL_DOOR_PAINTING", "PICK_UP_CELL_DOOR_CANVAS_PIECE"));
  EXPECT_FALSE(eye->m_canvas->m_IsExecutingMouseEvents);
  EXPECT_FALSE(State().m_ShowSparkle);
  EXPECT_FALSE(State().m_Completed) << "the lion eye never completes";
  // The last three bytes are the eye's own: left tear, right tear and canvas taken, here all set.
  // The eleven before them belong to the base record.
  EXPECT_EQ(RecordBytes(State()), HexBytes("00 00 00 00 00 00 00 60 6A 47 00 01 01 01"));
}

// Writes a saved record straight from bytes and rebuilds the close-up, with no clicks, so what is
// seen comes from the record alone.
TEST_F(LionEyeWorld, ABuiltAgainEyeShowsItsRecordAndLeavesTheSceneBehindAlone) {
  struct Row {
    const char* name;
    // These follow the base's bytes in the order left tear, right tear, canvas taken.
    std::string own;  // the record's own bytes
    bool coverOpen, canvasThere;
  };
  const Row rows[] = {
      {"the left tear", "01 00 00", false, false},
      {"both tears", "01 01 00", true, true},
      {"both tears and the canvas taken", "01 01 01", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The bytes go in before the rebuild, since the new eye reads them as it is built.
    FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + row.own));
    RebuildCloseUps(kFile);
    TLionEyeVignette* eye = Eye();
    ASSERT_NE(eye, nullptr);
    // The left tear is placed in each row, so its two checks do not depend on the row.
    EXPECT_EQ(eye->m_leftTear->Transform()->Alpha(), 1.0f);
    EXPECT_FALSE(eye->m_leftTear->m_IsExecutingMouseEvents);
    // In these rows the cover is open exactly when the right tear is in, so coverOpen also tells
    // whether the right hole is filled.
    EXPECT_EQ(eye->m_rightTear->m_IsExecutingMouseEvents, !row.coverOpen);
    // Read without stepping the clock: a rebuilt eye has its cover already gone and does not fade
    // it again.
    EXPECT_EQ(eye->m_eyeCover->Transform()->Alpha(), row.coverOpen ? 0.0f : 1.0f);
    EXPECT_EQ(eye->m_eyeCover->m_IsExecutingMouseEvents, !row.coverOpen);
    // The canvas can be taken only between the opening and the taking, which is the middle row.
    EXPECT_EQ(eye->m_canvas->m_IsExecutingMouseEvents, row.canvasThere);
    EXPECT_EQ(eye->m_canvas->Transform()->Alpha(), row.canvasThere ? 1.0f : 0.0f);
    // The screen set keeps its own saved state of the lion behind.
    EXPECT_TRUE(Item("AMB_RightLionEyeLids").visible);
    EXPECT_FALSE(Item("AMB_RightLionLeftTear").visible);
  }
}

}  // namespace
}  // namespace content_test::lion_eye_test
