// The boat in a small real world: the half acorn and half carrot sketches (or "debug") go
// onto their animals in either order, each sending an animal of the scene behind along its
// path; the second completes the record and the close-up closes a second later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_two_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/script_variables_api.h"
#include "vignettes/boat.h"

namespace content_test::boat_test {
namespace {

// Drives the EFBoat close-up inside a loaded forest screen set, so that what it does to the scene
// behind can be checked as well: the path an animal is sent on, a global script value, a sound and
// a task step. One table, kHalves, describes both animals, and the tests with clicks run the same
// steps over it. Since the close-up takes its state from the record when it is built, a test
// changes the record first, then calls RebuildCloseUps, and fetches nodes through Boat() after
// that.
const char* const kFile = "data\\EnchantedForest.level";
const char* const kIdle = "begin\r\nend.\r\n";

class BoatWorld : public ContentWorld {
 protected:
  BoatWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_two");
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig", "SFX_PlaceAcorn", "SFX_PlaceCarrot"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_GET_BOAT_TO_TWEE\"><Step label=\"PLACE_ACORN_SKETCH\"/>"
        "<Step label=\"PLACE_CARROT_SKETCH\"/></Task></Tasks>";
    // Both animals get a path of the same name, so a test has to ask the right item for its path
    // to tell which one was sent.
    auto animal = [](const std::string& key, float x) {
      TContentItem made{key, "data\\Art\\levels\\idle.png", 32, 32, x, 40, kIdle};
      made.paths = {"LEAF_NOTICE"};
      return made;
    };
    screenSets = {{"ENCHANTEDFOREST", kFile, "data\\Art\\levels\\enchantedforest.jpg",
                   {animal("AMB_Squirrel", 40), animal("AMB_Rabbit", 80)},
                   "Main",
                   {"TOOL_CRHalfAcornSketch", "TOOL_CRHalfCarrotSketch", "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("ENCHANTEDFOREST");
  }
  TEFBoatSaveState& State() { return Record<TEFBoatSaveState>(EEFBoat); }
  TEFBoatVignette* Boat() { return Built<TEFBoatVignette>(EEFBoat); }
  // Changes the record only; the close-up has to be rebuilt afterwards to start from these values.
  void ResetRecord() {
    State().m_Completed = false;
    State().m_ShowSparkle = true;
    State().m_acornPlaced = State().m_carrotPlaced = false;
  }
  void Open() {
    LaunchVignette("EFBoat", "SCENEGRAPH");
    ContentClock::Step(400);
  }
  // Boat() can be null when no close-up is built, and that counts as not open.
  bool IsOpen() { return Boat() != nullptr && Boat()->m_Open; }
  static void ClickPicture(TSceneNode* node) {
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
};

// One animal's expectations. The tip is the key for an empty hand, and the wrong-item key is made
// from it by adding _WrongItem; value names the global that goes from 0 to 1 when the half is
// placed.
struct Half {
  const char* name;
  const char* item;
  const char* otherItem;
  const char* value;
  const char* animal;
  const char* sound;
  const char* step;
  const char* tip;
};
const Half kHalves[] = {
    {"acorn", "TOOL_CRHalfAcornSketch", "TOOL_CRHalfCarrotSketch", "EFBoatAcornPlaced", "AMB_Squirrel",
     "SFX_PlaceAcorn", "PLACE_ACORN_SKETCH", "PUZZLE_EFBOAT_AcornSketch"},
    {"carrot", "TOOL_CRHalfCarrotSketch", "TOOL_CRHalfAcornSketch", "EFBoatCarrotPlaced", "AMB_Rabbit",
     "SFX_PlaceCarrot", "PLACE_CARROT_SKETCH", "PUZZLE_EFBOAT_CarrotSketch"},
};

TEST_F(BoatWorld, EachAnimalTakesItsHalfOrDebugAndTipsOtherwise) {
  for (const Half& half : kHalves) {
    const bool acorn = std::string(half.name) == "acorn";
    for (const TItemUse& use : ItemUseTable(half.item, half.otherItem)) {
      SCOPED_TRACE(std::string(use.name) + " on the " + half.name);
      ResetRecord();
      // A refused item stays on the cursor in this close-up, so the row before may have left one
      // there; it is taken off before the inventory is cleared.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
      // Accepted rows leave the global at 1, so it is put back before the next one.
      SetGlobalFriendlyValue(half.value, 0.0f);
      RebuildCloseUps(kFile);
      ASSERT_NE(Boat(), nullptr);
      Open();
      TSceneNode* target = acorn ? Boat()->m_acornSketchLower : Boat()->m_carrotSketchLower;
      TSceneNode* picture = acorn ? Boat()->m_acorn : Boat()->m_carrot;
      // Earlier rows may have played the same sound, so the play number is compared with the one
      // from before the click rather than with -1.
      const int32_t soundBefore = SoundPlayNumber(half.sound);
      if (!use.held.empty()) Hold(use.held);
      ClickPicture(target);

      EXPECT_EQ(acorn ? State().m_acornPlaced : State().m_carrotPlaced, use.accepted);
      EXPECT_FALSE(acorn ? State().m_carrotPlaced : State().m_acornPlaced) << "the other animal is left alone";
      EXPECT_EQ(GlobalValue(half.value), use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(SoundPlayNumber(half.sound) != soundBefore, use.accepted);
      EXPECT_EQ(target->m_IsExecutingMouseEvents, !use.accepted) << "a placed half takes no second click";
      EXPECT_FALSE(State().m_Completed) << "one half does not finish the boat";
      if (use.accepted) {
        // Task steps and the animals' paths are not reset between rows, so they are checked only
        // where the half was accepted.
        EXPECT_EQ(Item(half.animal).path, "LEAF_NOTICE");
        EXPECT_TRUE(TaskStepDone("TASK_GET_BOAT_TO_TWEE", half.step));
        EXPECT_FALSE(Has(half.item));
        EXPECT_EQ(CursorItem(), "");
        // At 2 per second the fade takes 500 ms, so 600 covers it with 100 to spare.
        ContentClock::Step(600);  // the target fades in at 2 per second, then the picture shows
        EXPECT_EQ(target->Transform()->Alpha(), 1.0f);
        EXPECT_EQ(picture->Transform()->Alpha(), 1.0f);
        EXPECT_TRUE(IsOpen());
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), half.tip);
        EXPECT_EQ(picture->Transform()->Alpha(), 0.0f);
      } else {
        EXPECT_EQ(TipShown(), std::string(half.tip) + "_WrongItem");
        EXPECT_EQ(CursorItem(), use.held) << "the other half stays on the cursor";
      }
      CloseVignette("EFBoat");
      ContentClock::Step(500);
    }
  }
}

TEST_F(BoatWorld, BothHalvesInEitherOrderCompleteAtOnceAndCloseASecondLater) {
  for (const bool carrotFirst : {false, true}) {
    SCOPED_TRACE(carrotFirst ? "carrot first" : "acorn first");
    ResetRecord();
    RebuildCloseUps(kFile);
    ASSERT_NE(Boat(), nullptr);
    Open();
    const Half& first = kHalves[carrotFirst ? 1 : 0];
    const Half& second = kHalves[carrotFirst ? 0 : 1];
    auto target = [this](const Half& half) {
      return std::string(half.name) == "acorn" ? Boat()->m_acornSketchLower : Boat()->m_carrotSketchLower;
    };
    Hold(first.item);
    ClickPicture(target(first));
    EXPECT_FALSE(State().m_Completed);
    Hold(second.item);
    ClickPicture(target(second));
    EXPECT_TRUE(State().m_Completed) << "completed at the moment of the second half";
    EXPECT_TRUE(IsOpen());
    ContentClock::Step(900);
    EXPECT_TRUE(IsOpen()) << "the close waits a second";
    // Adds up to 1600 ms after the second half: the one-second wait is over and the close has had
    // about 600 ms to run.
    ContentClock::Step(700);
    EXPECT_FALSE(IsOpen());
  }
}

TEST_F(BoatWorld, ARestoredAcornShowsAtOnceAndOnlyTheCarrotStillReacts) {
  State().m_acornPlaced = true;
  RebuildCloseUps(kFile);
  ASSERT_NE(Boat(), nullptr);
  TEFBoatVignette* boat = Boat();
  EXPECT_EQ(boat->m_acornSketchLower->Transform()->Alpha(), 1.0f);
  EXPECT_EQ(boat->m_acorn->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(boat->m_acornSketchLower->m_IsExecutingMouseEvents);
  EXPECT_TRUE(boat->m_carrotSketchLower->m_IsExecutingMouseEvents);
  EXPECT_EQ(boat->m_carrot->Transform()->Alpha(), 0.0f);
  EXPECT_NE(Item("AMB_Squirrel").path, "LEAF_NOTICE") << "a restore sends no animal";
  // The number is -1 as long as the sound has not played, so the restore is silent too.
  EXPECT_EQ(SoundPlayNumber("SFX_PlaceAcorn"), -1);
  // The acorn's flag comes before the carrot's in the record's own bytes.
  EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) + " 01 00"));
}

}  // namespace
}  // namespace content_test::boat_test
