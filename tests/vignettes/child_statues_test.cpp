// The four child statues in a small real world by the violin door: the clef goes into the
// statue, which lights up and opens its hand half a second later; the object in the hand
// is taken (not from the orange statue); the plane completes the statue. Wrong items go
// back, an empty hand gets the spot's tip, and a statue built again shows its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_one_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/script_variables_api.h"
#include "services/glints.h"
#include "vignettes/child_statues.h"

namespace content_test::child_statues_test {
namespace {

// The same path names the screen set in the constructor and is what Restore hands to
// RebuildCloseUps, so the two must agree for the statues to be built again.
const char* const kFile = "data\\ViolinDoor.level";
const char* const kIdle = "begin\r\nend.\r\n";

// One row per statue, and the tests loop over the rows. An empty tool is the switch for a statue
// without an object in its hand: it drops the tool step from the task, shortens the record to two
// own bytes and picks TOrangeChildSaveState instead of TChildStatueSaveState.
struct TColourCase {
  int32_t kind;
  const char* name;    // the vignette name
  std::string colour;  // "Blue"
  std::string lower;   // "blue"
  std::string tool;    // "" for orange
  std::string task, clefStep, toolStep, planeStep;
  // Green expects 0 where the other three expect 1, so the tests compare against this field
  // instead of assuming a visible hand.
  float openHandAlpha;  // the hand picture once the hand is open
};

// Built on the first call and shared afterwards. The fixture's constructor also walks this table,
// so a new row brings its own task, world items and inventory items along.
const std::vector<TColourCase>& Colours() {
  static const std::vector<TColourCase> colours = {
      {EBlueChild, "BlueChild", "Blue", "blue", "TOOL_StoneTimpani", "TASK_COMPLETE_BLUE_STATUE", "PLACE_BLUE_CLEF",
       "PICK_UP_TIMPANI", "PLACE_BLUE_PLANE", 1.0f},
      {EOrangeChild, "OrangeChild", "Orange", "orange", "", "TASK_OPEN_VIOLIN_DOOR", "PLACE_ORANGE_CLEF", "",
       "PLACE_ORANGE_PLANE", 1.0f},
      {EGreenChild, "GreenChild", "Green", "green", "TOOL_UndertakerScrap", "TASK_COMPLETE_GREEN_STATUE",
       "PLACE_GREEN_CLEF", "PICK_UP_UNDERTAKER_PIECE", "PLACE_GREEN_PLANE", 0.0f},
      {ERedChild, "RedChild", "Red", "red", "TOOL_BillboardPiece", "TASK_COMPLETE_RED_STATUE", "PLACE_RED_CLEF",
       "PICK_UP_BILLBOARD_PIECE", "PLACE_RED_PLANE", 1.0f},
  };
  return colours;
}

std::string Clef(const TColourCase& c) { return "TOOL_" + c.colour + "Clef"; }
std::string Plane(const TColourCase& c) { return "TOOL_" + c.colour + "Plane"; }

// A click on the middle of a picture anchored at its centre.
void ClickPicture(TSceneNode* node) {
  // The middle is taken in the node's own space and carried through its world matrix, so position
  // and scale of the parents count. Adding 0.5 before the cast rounds to the nearest pixel: 511.6
  // becomes 512, where a bare cast would give 511. This holds for coordinates that are not
  // negative.
  const TVec3 at = node->WorldMatrix().GetTransform(
      TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
  ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
}

// Each round of a test follows the same order: Reset, Restore, Statue, Open, Hold, click, checks,
// then closing and waiting. Restore has to come before Statue because it rebuilds the close-ups,
// and Open before the click because the close-up must have faded in.
class StatuesWorld : public ContentWorld {
 protected:
  // The whole world is described here, before SetUp enters it: pictures, sounds, the task file and
  // one screen set with two hidden items per colour.
  StatuesWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_one");
    art.Declare("data/Art/levels/idle.png", 32, 32);
    art.Declare("data/Art/levels/violindoor.jpg", 1024, 768);
    sounds = {"SFX_OpenVig", "SFX_PlaceClef", "SFX_PlaceAirplane"};
    std::string tasks = "<Tasks>";
    std::vector<TContentItem> items;
    std::vector<std::string> toFind = {"TOOL_Other", "debug"};
    float x = 40;
    for (const TColourCase& c : Colours()) {
      tasks += "<Task label=\"" + c.task + "\"><Step label=\"" + c.clefStep + "\"/>";
      // Orange has no tool step, so its task gets two steps where the others get three.
      if (!c.toolStep.empty()) tasks += "<Step label=\"" + c.toolStep + "\"/>";
      tasks += "<Step label=\"" + c.planeStep + "\"/></Task>";
      // The Note2_ item is expected to show once the clef is in, the Note_ item once the plane is
      // in. With a step of 40 the eight items stand at x 40, 80 and so on up to 320, which leaves
      // a gap of 8 between pictures 32 wide.
      for (const std::string& key : {"Note2_" + c.lower + "_add", "Note_" + c.lower + "_add"}) {
        TContentItem item{key, "data\\Art\\levels\\idle.png", 32, 32, x, 40, kIdle};
        // Hidden at the start, so a visible item later proves that the statue's step showed it.
        item.visible = false;
        items.push_back(item);
        x += 40;
      }
      toFind.push_back(Clef(c));
      toFind.push_back(Plane(c));
      if (!c.tool.empty()) toFind.push_back(c.tool);
    }
    files["data/Tasks.xml"] = tasks + "</Tasks>";
    screenSets = {{"VIOLINDOOR", kFile, "data\\Art\\levels\\violindoor.jpg", items, "Main", toFind}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // test would go on to enter a world that was not set up.
    if (HasFatalFailure()) return;
    Enter("VIOLINDOOR");
  }
  // Fetch the pointer again after every Restore, since the rebuild replaces the statues.
  TChildStatueVignette* Statue(int32_t kind) { return Built<TChildStatueVignette>(kind); }
  // The record from its own bytes (clef, tool, plane; orange: clef, plane), then the
  // statues built again as the screen set's loading does.
  void Restore(const TColourCase& c, bool clef, bool tool, bool plane) {
    // Blue with only the clef gives "01 00 00"; orange with the clef gives "01 00", and the tool
    // argument is ignored there.
    std::string own = clef ? "01" : "00";
    if (!c.tool.empty()) own += tool ? " 01" : " 00";
    own += plane ? " 01" : " 00";
    // The bytes go in before the rebuild because a statue takes its look from the record while it
    // is being built.
    FromBytes(Record(c.kind), HexBytes(std::string(kFreshVignetteBase) + " " + own));
    RebuildCloseUps(kFile);
  }
  void Open(const TColourCase& c) {
    LaunchVignette(c.name, "SCENEGRAPH");
    // 400 ms lets the opening fade end; a close-up takes no clicks while it fades in.
    ContentClock::Step(400);
  }
  void Hold(const std::string& item) {
    // An empty name stands for a click with an empty hand, so the cursor is left as Reset made it.
    if (item.empty()) return;
    // The item has to be in the inventory before it goes on the cursor, and the check avoids
    // giving it a second time.
    if (!Has(item)) GiveItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(item, false);
  }
  // Clears what one round leaves for the next, for all four colours since they share one world. It
  // touches neither the records, which Restore rewrites, nor the task steps.
  void Reset() {
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Profile().m_InventoryManager->ClearInventory();
    for (const TColourCase& c : Colours()) {
      for (const char* value : {"ClefPlaced", "HandOpened", "PlanePlaced"})
        SetGlobalFriendlyValue("G_" + c.colour + value, 0.0f);
      SetItemActiveVisible("Note2_" + c.lower + "_add", false);
      SetItemActiveVisible("Note_" + c.lower + "_add", false);
    }
  }
};

TEST_F(StatuesWorld, TheClefGoesInAndHalfASecondLaterTheHandOpens) {
  for (const TColourCase& c : Colours()) {
    // The refused items first: the task's steps stay done once done.
    std::vector<TItemUse> uses = ItemUseTable(Clef(c));
    // Reversed so that the accepted items come last; otherwise the check that a refused item
    // leaves the step undone would fail on a step finished in an earlier round.
    std::reverse(uses.begin(), uses.end());
    for (const TItemUse& use : uses) {
      SCOPED_TRACE(c.colour + " statue, " + use.name);
      Reset();
      Restore(c, false, false, false);
      TChildStatueVignette* statue = Statue(c.kind);
      ASSERT_NE(statue, nullptr);
      EXPECT_EQ(statue->HasTool(), !c.tool.empty());
      EXPECT_GE(statue->m_glintManager->FindGlintGroup(Clef(c)), 0) << "the clef's sparkle";
      Open(c);
      // Noted before the click, because an earlier round may have played the sound already. Only a
      // changed number shows that this click played it.
      const int32_t sound = SoundPlayNumber("SFX_PlaceClef");
      Hold(use.held);
      ContentMouse::ClickNode(statue->m_NoteSpot);

      // The two record classes each have their own m_ClefPlaced, hence the choice by tool. A cast
      // to the wrong class throws std::bad_cast and fails the test.
      const bool& clefPlaced = c.tool.empty() ? dynamic_cast<TOrangeChildSaveState&>(Record(c.kind)).m_ClefPlaced
                                              : dynamic_cast<TChildStatueSaveState&>(Record(c.kind)).m_ClefPlaced;
      EXPECT_EQ(clefPlaced, use.accepted);
      EXPECT_EQ(GlobalValue("G_" + c.colour + "ClefPlaced"), use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(statue->m_Note->Transform()->Visible(), use.accepted);
      EXPECT_EQ(statue->m_NoteSpot->m_IsExecutingMouseEvents, !use.accepted);
      EXPECT_EQ(Item("Note2_" + c.lower + "_add").visible, use.accepted);
      EXPECT_EQ(TaskStepDone(c.task, c.clefStep), use.accepted);
      EXPECT_EQ(SoundPlayNumber("SFX_PlaceClef") != sound, use.accepted);
      if (use.accepted) {
        // "debug" is accepted in place of the clef, but nothing is claimed about whether it is
        // used up.
        if (use.held != "debug") {
          EXPECT_FALSE(Has(use.held)) << "the clef is used up";
        }
        EXPECT_EQ(GlobalValue("G_" + c.colour + "HandOpened"), 0.0f) << "not at once";
        // The waits bracket the half second: at 300 ms the hand is still closed while the glow has
        // begun, at 700 ms the global is set and the glow is full at -1, and by 1300 ms the hand
        // picture has finished its fade.
        ContentClock::Step(300);
        EXPECT_LT(statue->m_NoteGlow->Transform()->Alpha(), 0.0f) << "the glow lights up additively";
        EXPECT_EQ(GlobalValue("G_" + c.colour + "HandOpened"), 0.0f);
        ContentClock::Step(400);
        EXPECT_FLOAT_EQ(statue->m_NoteGlow->Transform()->Alpha(), -1.0f);
        EXPECT_EQ(GlobalValue("G_" + c.colour + "HandOpened"), 1.0f);
        ContentClock::Step(600);
        EXPECT_FLOAT_EQ(statue->m_HandOpen->Transform()->Alpha(), c.openHandAlpha);
        // With an object the plane spot stays asleep until the object is taken; orange goes
        // straight on to the plane.
        if (statue->HasTool()) {
          EXPECT_TRUE(statue->m_Tool->m_IsExecutingMouseEvents);
          EXPECT_FLOAT_EQ(statue->m_Tool->Transform()->Alpha(), 1.0f);
          EXPECT_FALSE(statue->m_PlaneSpot->m_IsExecutingMouseEvents) << "the tool first";
          EXPECT_LT(statue->m_glintManager->FindGlintGroup(Clef(c)), 0);
        } else {
          EXPECT_TRUE(statue->m_PlaneSpot->m_IsExecutingMouseEvents);
          EXPECT_GE(statue->m_glintManager->FindGlintGroup(Plane(c)), 0) << "the plane's sparkle at once";
        }
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), "TIP_Need" + c.colour + "Clef");
      } else {
        EXPECT_EQ(TipShown(), "TIP_Need" + c.colour + "Clef_WrongItem");
        EXPECT_EQ(CursorItem(), "") << "the item goes back";
        EXPECT_TRUE(Has(use.held));
      }
      EXPECT_TRUE(Vignettes().IsVignetteOpen(c.kind));
      CloseVignette(c.name);
      // Lets the closing fade run out before the next round rebuilds the statues.
      ContentClock::Step(500);
    }
  }
}

TEST_F(StatuesWorld, TheObjectInTheOpenHandIsTakenAndThePlaneSpotWakes) {
  for (const TColourCase& c : Colours()) {
    if (c.tool.empty()) continue;
    SCOPED_TRACE(c.colour);
    Reset();
    // Starts with the clef in and the hand open, so no half second has to pass before the object
    // can be clicked.
    Restore(c, true, false, false);
    TChildStatueVignette* statue = Statue(c.kind);
    ASSERT_NE(statue, nullptr);
    EXPECT_LT(statue->m_glintManager->FindGlintGroup(Plane(c)), 0) << "no plane sparkle before the object goes";
    Open(c);
    ClickPicture(statue->m_Tool);
    EXPECT_TRUE(Has(c.tool));
    EXPECT_TRUE(dynamic_cast<TChildStatueSaveState&>(Record(c.kind)).m_ToolTaken);
    EXPECT_TRUE(TaskStepDone(c.task, c.toolStep));
    EXPECT_FALSE(statue->m_Tool->Transform()->Visible());
    EXPECT_TRUE(statue->m_PlaneSpot->m_IsExecutingMouseEvents);
    EXPECT_GE(statue->m_glintManager->FindGlintGroup(Plane(c)), 0);
    // The record is compared whole: the second own byte has turned to 01 and the rest is as
    // Restore wrote it.
    EXPECT_EQ(RecordBytes(dynamic_cast<TChildStatueSaveState&>(Record(c.kind))),
              HexBytes(std::string(kFreshVignetteBase) + " 01 01 00"));
    CloseVignette(c.name);
    ContentClock::Step(500);
  }
}

TEST_F(StatuesWorld, ThePlaneCompletesTheStatueWhichStaysOpen) {
  for (const TColourCase& c : Colours()) {
    std::vector<TItemUse> uses = ItemUseTable(Plane(c));
    std::reverse(uses.begin(), uses.end());
    for (const TItemUse& use : uses) {
      SCOPED_TRACE(c.colour + " statue, " + use.name);
      Reset();
      // Orange ignores the tool argument and starts from "01 00", the others from "01 01 00"; in
      // both cases the plane spot is awake.
      Restore(c, true, true, false);
      TChildStatueVignette* statue = Statue(c.kind);
      ASSERT_NE(statue, nullptr);
      ASSERT_TRUE(statue->m_PlaneSpot->m_IsExecutingMouseEvents);
      // A rebuilt statue does not set this global, so it is set by hand. The plane must bring it
      // back to 0, and a refused item must leave it at 1.
      SetGlobalFriendlyValue("G_" + c.colour + "HandOpened", 1.0f);
      Open(c);
      const int32_t sound = SoundPlayNumber("SFX_PlaceAirplane");
      Hold(use.held);
      ContentMouse::ClickNode(statue->m_PlaneSpot);

      TVignetteBaseSaveState& record = Record(c.kind);
      EXPECT_EQ(record.m_Completed, use.accepted);
      EXPECT_EQ(record.m_ShowSparkle, !use.accepted);
      EXPECT_EQ(GlobalValue("G_" + c.colour + "PlanePlaced"), use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(GlobalValue("G_" + c.colour + "HandOpened"), use.accepted ? 0.0f : 1.0f);
      EXPECT_EQ(Item("Note_" + c.lower + "_add").visible, use.accepted);
      EXPECT_EQ(TaskStepDone(c.task, c.planeStep), use.accepted);
      EXPECT_EQ(SoundPlayNumber("SFX_PlaceAirplane") != sound, use.accepted);
      EXPECT_FLOAT_EQ(statue->m_Plane->Transform()->Alpha(), use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(statue->m_glintManager->FindGlintGroup(Plane(c)) >= 0, !use.accepted);
      if (use.accepted) {
        // Orange ends with two own bytes, the others with three, all 01.
        const std::string own = c.tool.empty() ? " 01 01" : " 01 01 01";
        const std::string bytes = c.tool.empty() ? RecordBytes(dynamic_cast<TOrangeChildSaveState&>(record))
                                                 : RecordBytes(dynamic_cast<TChildStatueSaveState&>(record));
        EXPECT_EQ(bytes, HexBytes("01 00 00 00 00 00 00 60 6A 47 00" + own));
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), "TIP_Need" + c.colour + "Plane");
      } else {
        EXPECT_EQ(TipShown(), "TIP_Need" + c.colour + "Plane_WrongItem");
        EXPECT_EQ(CursorItem(), "");
        EXPECT_TRUE(Has(use.held));
      }
      EXPECT_TRUE(Vignettes().IsVignetteOpen(c.kind)) << "the player closes it";
      CloseVignette(c.name);
      ContentClock::Step(500);
      record.SetCompleted(false);
    }
  }
}

TEST_F(StatuesWorld, APlaneBeforeTheObjectIsTakenIsHandedBack) {
  for (const TColourCase& c : Colours()) {
    SCOPED_TRACE(c.colour);
    Reset();
    // Orange has no object: its plane spot waits for the clef instead.
    Restore(c, !c.tool.empty(), false, false);
    TChildStatueVignette* statue = Statue(c.kind);
    ASSERT_NE(statue, nullptr);
    EXPECT_FALSE(statue->m_PlaneSpot->m_IsExecutingMouseEvents);
    Open(c);
    Hold(Plane(c));
    // On the spot's edge, clear of the object lying over its middle.
    int x = 0, y = 0;
    ContentMouse::NodeCentre(statue->m_PlaneSpot, x, y);
    // Green is clicked 37 pixels left of the spot's centre, the others 37 above it.
    if (c.kind == EGreenChild) {
      x -= 37;
    } else {
      y -= 37;
    }
    ContentMouse::Click(x, y);
    EXPECT_FALSE(Record(c.kind).m_Completed);
    EXPECT_FLOAT_EQ(statue->m_Plane->Transform()->Alpha(), 0.0f);
    EXPECT_EQ(CursorItem(), "") << "the frame hands it back";
    EXPECT_TRUE(Has(Plane(c)));
    CloseVignette(c.name);
    ContentClock::Step(500);
  }
}

TEST_F(StatuesWorld, AStatueBuiltAgainShowsItsRecordWithoutTellingTheScriptsAgain) {
  for (const TColourCase& c : Colours()) {
    SCOPED_TRACE(c.colour);
    Reset();
    // The close-up is never opened and the clock never stepped in this test, so the checks see the
    // state straight after building, with no fade still to run.
    Restore(c, true, false, false);
    TChildStatueVignette* statue = Statue(c.kind);
    ASSERT_NE(statue, nullptr);
    EXPECT_TRUE(statue->m_Note->Transform()->Visible());
    EXPECT_FALSE(statue->m_NoteSpot->m_IsExecutingMouseEvents);
    EXPECT_FLOAT_EQ(statue->m_NoteGlow->Transform()->Alpha(), -1.0f);
    EXPECT_FLOAT_EQ(statue->m_HandOpen->Transform()->Alpha(), c.openHandAlpha);
    EXPECT_LT(statue->m_glintManager->FindGlintGroup(Clef(c)), 0);
    if (statue->HasTool()) {
      EXPECT_FLOAT_EQ(statue->m_Tool->Transform()->Alpha(), 1.0f);
      EXPECT_TRUE(statue->m_Tool->m_IsExecutingMouseEvents);
      EXPECT_LT(statue->m_glintManager->FindGlintGroup(Plane(c)), 0) << "the object first";
    } else {
      EXPECT_TRUE(statue->m_PlaneSpot->m_IsExecutingMouseEvents);
      EXPECT_GE(statue->m_glintManager->FindGlintGroup(Plane(c)), 0);
    }
    EXPECT_EQ(GlobalValue("G_" + c.colour + "HandOpened"), 0.0f) << "not restored";
    // -1 means the sound has not been played at all, so this also covers the colours checked
    // before.
    EXPECT_EQ(SoundPlayNumber("SFX_PlaceClef"), -1) << "no sound";

    // All own bytes are set while the shared part stays fresh, so the record does not count as
    // completed and the statue is still built.
    Restore(c, true, true, true);
    statue = Statue(c.kind);
    ASSERT_NE(statue, nullptr) << "built while the record is not completed";
    EXPECT_FALSE(statue->m_PlaneSpot->m_IsExecutingMouseEvents);
    EXPECT_FLOAT_EQ(statue->m_Plane->Transform()->Alpha(), 1.0f);
    EXPECT_LT(statue->m_glintManager->FindGlintGroup(Plane(c)), 0);
    if (statue->HasTool()) {
      EXPECT_FALSE(statue->m_Tool->Transform()->Visible());
    }
  }
}

}  // namespace
}  // namespace content_test::child_statues_test
