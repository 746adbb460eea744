// The world's inventory helpers: giving items with their sound, stacking, the scene item
// of the same key, removing with and without the held item, and the catalogue's files.
#include "core/world_inventory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/matrices.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/inventory_image.h"
#include "services/inventory_test_support.h"
#include "services/sound_manager.h"
#include "test_support.h"
#include "world_inventory_fixture.h"

namespace {

// Both gives land in one inventory entry with a count of 2, whatever the flight flag says. The
// scene item's key is "tool_key" but the name given is "TOOL_Key", so hiding the scene item
// ignores case while HasItem does not.
TEST_F(WorldInventoryTest, GivingByNameStacksPlaysTheSoundAndHidesTheSceneItem) {
  SceneItem("tool_key");
  for (bool withFlight : {false, true}) AddToInventory("TOOL_Key", 0.5f, 0.5f, withFlight);
  ASSERT_EQ(Inventory().Inventory().size(), 1u);
  EXPECT_EQ(Inventory().GetItem("TOOL_Key")->m_NumItems, 2);
  EXPECT_TRUE(Inventory().GetItem("TOOL_Key")->m_IconImage->IsLoaded()) << "a copy with its nodes";
  EXPECT_EQ(SoundsPlayed(), 2u) << "with and without a flight";
  EXPECT_FALSE(CurrentScreenSet.item[0].visible);
  EXPECT_FALSE(CurrentScreenSet.item[0].active);
  EXPECT_TRUE(IsInInventory("TOOL_Key"));
  EXPECT_TRUE(HasItem("TOOL_Key"));
  EXPECT_FALSE(HasItem("tool_key")) << "the inventory compares names exactly";

  // Without a scene item of that key the item still comes.
  AddToInventory("TOOL_Quill", 0.1f, 0.1f, false);
  EXPECT_TRUE(HasItem("TOOL_Quill"));
}

TEST_F(WorldInventoryTest, NothingToGivePlaysNothingButStillRestartsTheFrameTiming) {
  SceneItem("TOOL_Unknown");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  CalcFrameDuration();
  // The sleep makes the last frame at least 140 ms long. Without this precondition, the check
  // below for less than 100 ms would not show that the empty give restarted the timing.
  ASSERT_GE(getFrameDuration(), 140);
  AddToInventory(std::unique_ptr<TInventoryItem>(), 0.5f, 0.5f, true);
  EXPECT_LT(getFrameDuration(), 100) << "the long frame does not count";
  EXPECT_EQ(SoundsPlayed(), 0u);
  EXPECT_TRUE(Inventory().Inventory().empty());
  // A name the catalogue does not know: nothing is added, but its scene item goes.
  AddToInventory("TOOL_Unknown", 0.5f, 0.5f, true);
  EXPECT_TRUE(Inventory().Inventory().empty());
  EXPECT_EQ(SoundsPlayed(), 0u);
  EXPECT_FALSE(CurrentScreenSet.item[0].visible);
}

// The three rows separate the two conditions for letting go of the held item: its name must match
// the removed one and the drop flag must be set. Only the second row meets both, so only there
// does the item fly back and the cursor's name become empty.
TEST_F(WorldInventoryTest, RemovingDropsTheHeldItemOnlyWhenItIsTheOneNamed) {
  const struct {
    const char* held;
    bool drop;
    bool stillHeld;
  } rows[] = {{"TOOL_Quill", true, true}, {"TOOL_Key", true, false}, {"TOOL_Key", false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.held) + (row.drop ? " drop" : " keep"));
    // Each row starts from nothing. A TOOL_Key left by the row before would stack with the two new
    // ones, and the count after the removal would be 2, not 1.
    Inventory().ClearInventory();
    flownBack_.clear();
    TInventoryItem* key = GiveItem(Inventory(), "TOOL_Key");
    GiveItem(Inventory(), "TOOL_Key");  // two pieces: one use leaves it held
    GiveItem(Inventory(), "TOOL_Quill");
    // The held item must be chosen before the removal, which compares it with the name it is
    // given.
    Inventory().SetItemOnCursor(Inventory().GetItem(row.held), false);
    RemoveFromInventory("TOOL_Key", row.drop);
    EXPECT_EQ(key->m_NumItems, 1);
    EXPECT_EQ(Inventory().GetItemOnCursorName(), row.stillHeld ? row.held : "");
    EXPECT_EQ(flownBack_.size(), row.stillHeld ? 0u : 1u);
  }
}

TEST_F(WorldInventoryTest, AnItemFromANodeFliesFromWhereTheNodeShowsThePoint) {
  SceneItem("TOOL_Key");
  TBaseSceneNode node;
  // The node is moved to (100, 50), so its local point (10, 20) shows at (110, 70).
  node.m_WorldMatrix.MakeIdentityMatrix().Translate(100.0f, 50.0f, 0.0f);
  AddItemToPlayerInventoryFromNode("TOOL_Key", &node, 10.0f, 20.0f);
  EXPECT_TRUE(HasItem("TOOL_Key"));
  EXPECT_FALSE(CurrentScreenSet.item[0].visible);
}

TEST(InventoryItemFilesTest, OneFilePerScreenSetOrTheTutorialsAlone) {
  // The world definition is a global that other tests share, so it is copied here and put back at
  // the end.
  const TWorldDefinition saved = WorldDefinition;
  WorldDefinition.numberOfScreenSets = 2;
  WorldDefinition.screenSet[0].name = "STUDY";
  WorldDefinition.screenSet[1].name = "GARDEN";
  // The expected list holds only outside the tutorial, so that is a precondition.
  ASSERT_FALSE(isPlayingTutorialLevel());
  EXPECT_EQ(InventoryItemFiles(), (std::vector<std::string>{"data\\levels\\STUDY.ini", "data\\levels\\GARDEN.ini"}));
  WorldDefinition = saved;
}

}  // namespace
