// The flights into the toolbar as the game core starts them: the world's inventory
// helper (with a merged copy handed to its flight), SendToolToBar's already-flying rule,
// the held item flown or put straight back through the installed hooks, and the strip
// rebuilt when a profile is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/screen_set.h"
#include "core/world_inventory.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/path_anims.h"
#include "scene/transform.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/inventory_strip.h"
#include "services/item_flights.h"
#include "services/sound_manager.h"
#include "services/ui_bar.h"
#include "profile_fixture.h"
#include "world_inventory_fixture.h"
#include "services/inventory_test_support.h"
#include "test_support.h"

namespace {

// Follows an item from the inventory into the toolbar: giving it, sending it or taking it off the
// cursor starts a flight, Step lets time pass, and a landed item shows up as a slot in the strip.
// SetUp publishes the animation engine, the toolbar and the flight manager through globals before
// it installs the hooks that tie them to the inventory, and TearDown clears those globals again.
// Tests look at flights under way through AnimatingItems and at landed items through SlotNames.
// The last test uses the profile fixture instead and checks the strip after a profile is read from
// disk.
class FlightWiringTest : public WorldInventoryTest {
 protected:
  void SetUp() override {
    WorldInventoryTest::SetUp();
    ActiveAnimationEngine = &animations_;
    bar_ = std::make_unique<TUIBar>(&layer_);
    ActiveUIBar = bar_.get();
    flights_ = std::make_unique<TItemFoundAnimManager>(&layer_);
    ActiveItemAnimationManager = flights_.get();
    InstallLayerCallbacks();
  }
  void TearDown() override {
    Inventory().ClearInventory();
    flights_.reset();
    ActiveItemAnimationManager = nullptr;
    bar_.reset();
    ActiveUIBar = nullptr;
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    // The hooks are global, so they are emptied here to keep this fixture's callbacks out of the
    // next test.
    UIBarHooks = TUIBarHooks();
    WorldInventoryTest::TearDown();
  }
  // Each frame hands 25 ms first to the animations and then to the layer that holds the toolbar
  // and the flights, with an identity matrix at the bottom of the stack.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      animations_.Update(25);
      TMatrix base;
      base.MakeIdentityMatrix();
      TMatrixStack stack{&base};
      layer_.Update(stack, nullptr, 25);
    }
  }
  std::vector<std::string> SlotNames() const {
    std::vector<std::string> names;
    for (TUIInventorySlot* slot : bar_->InventoryBar()->m_InventoryItemSlots) names.push_back(slot->InventoryItem()->Name());
    return names;
  }

  TAnimationEngine animations_;
  TBaseSceneNode layer_;
  std::unique_ptr<TUIBar> bar_;
  std::unique_ptr<TItemFoundAnimManager> flights_;
};

TEST_F(FlightWiringTest, AGivenItemFliesAndAMergedCopyFliesWithItsOwnFlight) {
  AddToInventory("TOOL_Key", 0.5f, 0.5f, true);
  ASSERT_EQ(flights_->GetNumItemsAnimating(), 1);
  EXPECT_TRUE(bar_->IsShown()) << "the toolbar comes up for the flight";
  const TInventoryItemFoundAnimation* first = flights_->AnimatingItems()[0];
  EXPECT_EQ(first->InventoryItem(), Inventory().GetItem("TOOL_Key"));
  // The helper takes fractions of the design screen and the flight works in its pixels: 0.5 of
  // 1024 is 512.
  EXPECT_FLOAT_EQ(first->Transform()->m_Position.m_X, 512.0f) << "from the design-screen point";
  EXPECT_EQ(first->m_OwnedItem, nullptr) << "the inventory owns a new item";

  AddToInventory("TOOL_Key", 0.25f, 0.5f, true);
  ASSERT_EQ(flights_->GetNumItemsAnimating(), 2);
  const TInventoryItemFoundAnimation* merged = flights_->AnimatingItems()[1];
  // The inventory already holds a key and only raises its count to 2, so it does not keep the
  // second object. The flight owns that copy for as long as it needs to draw it.
  EXPECT_NE(merged->m_OwnedItem, nullptr) << "the merged copy travels with its flight";
  EXPECT_EQ(merged->InventoryItem(), merged->m_OwnedItem.get());
  EXPECT_EQ(Inventory().GetItem("TOOL_Key")->NumItems(), 2);

  // Without a flight the copy is freed at once; nothing more flies.
  AddToInventory("TOOL_Key", 0.5f, 0.5f, false);
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 2);
  EXPECT_EQ(Inventory().GetItem("TOOL_Key")->NumItems(), 3);

  // 80 frames of 25 ms make 2000 ms, enough for both flights to land.
  Step(80);
  EXPECT_EQ(SlotNames(), std::vector<std::string>{"TOOL_Key"}) << "one slot for the three";
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 0);
}

TEST_F(FlightWiringTest, AnItemAlreadyFlyingIsNotSentAgainNorShowsTheToolbar) {
  TInventoryItem* item = GiveItem(Inventory(), "TOOL_Key");
  SendToolToBar(item, 100, 100, false);
  ASSERT_TRUE(flights_->IsItemAnimating(item));
  // Puts the toolbar into its hidden state by hand while the flight is still under way, so that a
  // second showing would be noticed below.
  bar_->OnHideFinished();
  bar_->m_Root->Transform()->m_Alpha = 0;
  SendToolToBar(item, 300, 300, false);
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 1);
  EXPECT_FALSE(bar_->IsShown());
  EXPECT_FLOAT_EQ(flights_->AnimatingItems()[0]->m_LinePathAnim->m_Destination.m_X, 415.0f);
}

TEST_F(FlightWiringTest, AHeldItemFliesBackFromTheMouseOrGoesStraightBackIntoTheStrip) {
  TInventoryItem* quill = GiveItem(Inventory(), "TOOL_Quill");
  TInventoryItem* key = GiveItem(Inventory(), "TOOL_Key");
  // The mouse position is a fraction of the 1024 x 768 design screen: 0.25 and 0.5 become the
  // flight's start at (256, 384).
  FrameMouseX = 0.25f;
  FrameMouseY = 0.5f;
  Inventory().SetItemOnCursor(quill, true);
  // Putting nothing on the cursor gives the quill back, and true asks for the flight.
  Inventory().SetItemOnCursor(static_cast<TInventoryItem*>(nullptr), true);
  ASSERT_EQ(flights_->GetNumItemsAnimating(), 1);
  EXPECT_FLOAT_EQ(flights_->AnimatingItems()[0]->Transform()->m_Position.m_X, 256.0f);
  EXPECT_FLOAT_EQ(flights_->AnimatingItems()[0]->Transform()->m_Position.m_Y, 384.0f);
  // The screen change's put-back: no flight, the slot at once.
  Inventory().SetItemOnCursor(key, true);
  Inventory().SetItemOnCursor(static_cast<TInventoryItem*>(nullptr), false);
  // The quill is missing because no frame has been stepped since its flight began, so only the key
  // has a slot.
  EXPECT_EQ(SlotNames(), std::vector<std::string>{"TOOL_Key"});
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 1);
  // The strip picks an item up from the current profile's inventory.
  bar_->InventoryBar()->m_InventoryItemSlots[0]->OnMouseLeftButtonPress(nullptr);
  EXPECT_EQ(Inventory().GetItemOnCursor(), key);
}

using StripProfileTest = ProfileFixture;

TEST_F(StripProfileTest, AProfileReadFromItsFileRebuildsTheStrip) {
  std::filesystem::create_directories(Folder("Tester"));
  {
    // The inner scope ends this profile before the other one loads, so the names found later can
    // only come from the file.
    TProfile saved("Tester");
    GiveItem(*saved.m_InventoryManager, "TOOL_Key");
    GiveItem(*saved.m_InventoryManager, "TOOL_Quill");
    // The second quill joins the first as a count of 2, which is why the strip ends with two slots
    // and shows a number on the second.
    GiveItem(*saved.m_InventoryManager, "TOOL_Quill");
    ASSERT_TRUE(saved.SaveProfile());
  }
  TProfile loaded("");
  // Asks the profile at each call instead of keeping the manager's pointer, so it still fits if
  // loading replaces the manager. It refers to a local, so the hooks must be reset before the test
  // returns.
  UIBarHooks.Inventory = [&loaded] { return loaded.m_InventoryManager.get(); };
  TUIInventoryBar& strip = *engine.m_UIBar->InventoryBar();
  // An item that is not in the saved profile: its absence afterwards shows that the strip was
  // rebuilt and not just added to.
  TInventoryItem stale("TOOL_Stale");
  strip.AddInventoryItem(&stale);
  // The call returns false here although the items do arrive, so the outcome is read from the
  // strip and the log.
  ASSERT_FALSE(loaded.LoadProfile("Tester", true));
  std::vector<std::string> names;
  for (TUIInventorySlot* slot : strip.m_InventoryItemSlots) names.push_back(slot->InventoryItem()->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"TOOL_Key", "TOOL_Quill"}));
  EXPECT_TRUE(strip.m_InventoryItemSlots[1]->m_ItemCount->Transform()->m_Visible) << "two quills";
  EXPECT_LT(Log().find("Profile: Update Inventory bar"), std::string::npos);
  // The slots point at items owned by the local profile, which is destroyed before the fixture's
  // toolbar, so the strip is emptied first.
  strip.Clear();
  UIBarHooks = TUIBarHooks();
}

}  // namespace
