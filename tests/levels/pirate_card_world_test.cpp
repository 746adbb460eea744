// The pirate card in the content harness: the card launched as LAUNCH_LEVEL launches it,
// the level built by the factory with the profile's record, frames through the engine's
// update and the mouse through the scene frame; what the player hears and reads, the task
// steps and the screen-set change are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_world.h"
#include "core/records/pirate_card_records.h"
#include "levels/pirate_card_cannon.h"
#include "levels/pirate_card_level.h"
#include "levels/pirate_card_sea.h"
#include "levels/pirate_card_ship.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/transform.h"

namespace content_test {
namespace {

// The constructor only declares content: art, sounds, tasks and the screen set. A test may change
// the record first, then calls Enter, and only after that may it ask for Card().
class PirateCardWorld : public ContentWorld {
 protected:
  PirateCardWorld() {
    art.Manifest("pirate_card");
    sounds = {"SFX_Day_To_Night_Transition", "SFX_Pirate_Card_Waves", "SFX_Pirate_SFX_Pitched", "SFX_Gull",
              "SFX_Cannonball_Splash", "SFX_Loading_Cannon", "SFX_Lighting_Cannon_Fuse"};
    // Just the steps the tests read back are defined: the cloud's in the sail task and the single
    // one of the shark task.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_PIRATE_SAIL\"><Step label=\"DRAW_IN_SKETCH\"/><Step label=\"USE_CLOUD\"/></Task>"
        "<Task label=\"TASK_KILL_SHARKS\"><Step label=\"KILL_SHARKS\"/></Task></Tasks>";
    screenSets = {{"PIRATECARD", "data\\PirateCard.level", "data\\Art\\levels\\piratecard.jpg", {}, "PIRATE", {}}};
  }

  TPirateCardLevel& Card() {
    auto* level = dynamic_cast<TPirateCardLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the card for its screen set";
    return *level;
  }
  TPirateCardLevelSaveState& Record() {
    return LevelRecord<TPirateCardLevelSaveState>(EPirateCard);
  }
  bool CloudGlint() { return GameEngine->GlintManager()->FindGlint("PirateShipCloud", "") != nullptr; }
  // A bare item of the name in the inventory, held on the cursor.
  void Hold(const std::string& name) {
    // The item has to be in the inventory first, because it is put on the cursor by name.
    auto item = std::make_unique<TInventoryItem>(name);
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
};

TEST_F(PirateCardWorld, TheFactoryBuildsTheCardOverTheProfilesRecordAndTheExitLeadsToTheShipwreck) {
  Enter("PIRATECARD");
  TPirateCardLevel& card = Card();
  // Compares addresses, not contents: the level works on the very object Record() returns, so a
  // test can change the record and the level sees it, and the other way round.
  EXPECT_EQ(card.SaveState(), &Record()) << "the profile's own record";
  EXPECT_EQ(SoundsInPlayOrder(), std::vector<std::string>{"SFX_Pirate_Card_Waves"});
  // The exit strip at the bottom of the card, above the sea's hot spot.
  ContentMouse::Click(512, 720);
  ContentClock::Step(32);
  EXPECT_EQ(PendingScreenSet(), "DATA\\Shipwreck.level");
  EXPECT_EQ(PendingLocation(), "SHIPWRECK");
}

TEST_F(PirateCardWorld, TheSkyTakesTheCloudOrTheDebugItemOnly) {
  for (const TItemUse& use : ItemUseTable("TOOL_TFCloud", "TOOL_SAnchor")) {
    SCOPED_TRACE(use.name);
    // An accepted row leaves the cloud placed, so each row starts by taking it back.
    Record().m_CloudPlaced = false;
    Record().m_SailScrivel = true;
    Enter("PIRATECARD");
    TPirateCardLevel& card = Card();
    card.OnScreenExit();
    card.OnScreenEnter();  // as the card is entered with the sail sketched
    ContentClock::Step(32);
    // Without a visible hot spot the click below would prove nothing about the item held.
    ASSERT_TRUE(card.m_CloudHotSpot->Transform()->Visible());
    EXPECT_TRUE(CloudGlint());
    // Task steps stay done from row to row. Once one row has been accepted, a later refused row
    // still finds the step done, hence the "stepBefore || use.accepted" check below.
    const bool stepBefore = TaskStepDone("TASK_PIRATE_SAIL", "USE_CLOUD");
    // An earlier row may already have played this sound, so only a higher play number than this
    // one counts as a new play.
    const int32_t transitionBefore = SoundPlayNumber("SFX_Day_To_Night_Transition");
    if (!use.held.empty()) Hold(use.held);
    ContentMouse::Click(512, 200);
    ContentClock::Step(32);
    EXPECT_EQ(Record().m_CloudPlaced, use.accepted);
    EXPECT_EQ(TaskStepDone("TASK_PIRATE_SAIL", "USE_CLOUD"), stepBefore || use.accepted);
    EXPECT_EQ(CloudGlint(), !use.accepted) << "the glint goes with the cloud";
    EXPECT_EQ(SoundPlayNumber("SFX_Day_To_Night_Transition") > transitionBefore, use.accepted);
    EXPECT_EQ(card.m_WindAlphaAnim->IsRunning(), use.accepted);
    // Holds for all rows: an accepted item is used up and a refused one leaves the cursor.
    EXPECT_EQ(CursorItem(), "");
    if (use.name == std::string("tool")) {
      EXPECT_TRUE(Inventory().empty()) << "the cloud is used up";
    } else if (use.name == std::string("none")) {
      EXPECT_EQ(TipShown(), "TIP_PirateCard_NeedCloud");
    } else if (use.name == std::string("other")) {
      EXPECT_EQ(TipShown(), "TIP_PirateCard_WrongTool");
      EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_SAnchor"}) << "back in the inventory";
    }
    // Otherwise the refused anchor would still be there in the next row and upset its inventory
    // check.
    Profile().m_InventoryManager->ClearInventory();
  }
}

TEST_F(PirateCardWorld, LeavingDuringTheWindLeavesNothingBehindAndReturnsToTheVoyageDone) {
  // Set before Enter, so the card is entered with the sail already sketched and takes the cloud at
  // once.
  Record().m_SailScrivel = true;
  Enter("PIRATECARD");
  TPirateCardLevel& card = Card();
  Hold("TOOL_TFCloud");
  ContentMouse::Click(512, 200);
  ContentClock::Step(300);
  // The exit below must fall in the middle of the wind, or the test would not cover the
  // interruption.
  ASSERT_TRUE(card.m_WindAlphaAnim->IsRunning());
  // Both counts are taken before leaving, so a sound or dialog that comes later shows as a
  // difference.
  const int32_t pitched = SoundPlayNumber("SFX_Pirate_SFX_Pitched");
  const size_t dialogs = DialogsQueued().size();
  card.OnScreenExit();
  // A long wait off the screen, giving any step still queued behind the wind time to go off.
  ContentClock::Step(25000);
  EXPECT_FALSE(card.m_TravelAnimationPath->IsRunning()) << "no voyage starts off the screen";
  EXPECT_EQ(SoundPlayNumber("SFX_Pirate_SFX_Pitched"), pitched);
  EXPECT_EQ(DialogsQueued().size(), dialogs);
  EXPECT_FALSE(CloudGlint());

  card.OnScreenEnter();
  ContentClock::Step(32);
  // The voyage's animation never ran, yet coming back finds the island reached, the ship at x 81
  // and the wind and darkness hidden.
  EXPECT_TRUE(Record().m_IslandReached);
  EXPECT_EQ(card.m_Ship->Transform()->Position().X(), 81);
  EXPECT_FALSE(card.m_Wind->Transform()->Visible());
  EXPECT_FALSE(card.m_SkyDarkness->Transform()->Visible());
}

TEST_F(PirateCardWorld, TheThirdSharkEndsTheHunt) {
  Enter("PIRATECARD");
  TPirateCardLevel& card = Card();
  // Two sharks are marked dead through the record, so a single hit on the third completes the set.
  Record().SetSharkKilled(1, true);
  Record().SetSharkKilled(2, true);
  TPirateCardShark* shark = card.m_SharkManager->GetShark(3);
  // A running animation could move the shark away from the spot set below.
  shark->StopAllAnimations();
  shark->Transform()->m_Position = TVec3(300, 400, 0);
  shark->Transform()->m_FlipX = false;  // its image from x 300 to 440
  ContentClock::Step(16);
  // The shot starts at x 370, the middle of the image (300 + 440) / 2, and 20 above the shark's y
  // of 400, so a short fall reaches it.
  card.ShootCannon(TVec3(370, 380, 0), 180);  // straight down onto it
  ContentClock::Step(100);
  EXPECT_TRUE(Record().GetAllSharksKilled());
  EXPECT_TRUE(TaskStepDone("TASK_KILL_SHARKS", "KILL_SHARKS"));
  // The test never raises the mast itself; it goes up as a result of the last kill.
  EXPECT_TRUE(Record().m_IsMastUp);
  // A sound that has not been played has the number -1, so 0 or more means it was heard.
  EXPECT_GE(SoundPlayNumber("SFX_Cannonball_Splash"), 0) << "the splash rises with its sound";
}

}  // namespace
}  // namespace content_test
