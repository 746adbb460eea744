#pragma once
// The toolbar of ToolbarTest with a real inventory behind its strip: the toolbar's hooks
// answer from the fixture's inventory and a small catalogue, the inventory's flight back
// to the toolbar is recorded (or, with flights_ set, started), and the toolbar is the
// active one, so that freed items leave the strip.
#include <memory>
#include <string>
#include <vector>

#include "services/inventory.h"
#include "scene/nodes/stencil_scene_node.h"
#include "services/inventory_catalogue.h"
#include "services/inventory_image.h"
#include "services/inventory_strip.h"
#include "services/item_flights.h"
#include "inventory_test_support.h"
#include "toolbar_fixture.h"

class StripTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    // Key with Box forms Chest; Key with Lid forms Ghost, which no file defines.
    WriteWholeFile(dir_ / "data/levels/T.ini",
                   "[ItemToFind 0]\r\nItemName=TOOL_Chest\r\n[ItemToFind 1]\r\nItemName=TOOL_Key\r\n"
                   "Combinations=TOOL_Box,TOOL_Chest;TOOL_Lid,TOOL_Ghost\r\n");
    catalogue_ = std::make_unique<TInventoryItemsManager>(std::vector<std::string>{"data\\levels\\T.ini"});
    UIBarHooks.IsItemHeld = [this] { return inventory_.GetItemOnCursor() != nullptr; };
    UIBarHooks.ReturnHeldItem = [this] { inventory_.SetItemOnCursor(nullptr, true); };
    UIBarHooks.Inventory = [this] { return &inventory_; };
    UIBarHooks.Catalogue = [this] { return catalogue_.get(); };
    InventoryHooks.SendToolToBar = [this](TInventoryItem* item) {
      flownBack_.push_back(item->Name());
      if (flights_ != nullptr) flights_->AddInventoryItemAnimation(item, 500, 300, false);
    };
    InventoryHooks.PutBackInToolbar = [this](TInventoryItem* item) { bar_->AddInventoryItem(item); };
    ActiveUIBar = bar_.get();
  }
  void TearDown() override {
    inventory_.ClearInventory();
    flights_.reset();
    ActiveItemAnimationManager = nullptr;
    ActiveUIBar = nullptr;
    InventoryHooks = TInventoryHooks();
    ToolbarTest::TearDown();
  }

  TUIInventoryBar& Strip() const { return *bar_->InventoryBar(); }
  // n bare items "I0", "I1" ... held and shown in the strip.
  void Fill(int n) {
    for (int i = 0; i < n; ++i) Strip().AddInventoryItem(GiveItem(inventory_, "I" + std::to_string(i)));
  }
  // An item held (not on the cursor) with a slot of its own.
  TInventoryItem* Slotted(const std::string& name, int32_t uses = 1) {
    TInventoryItem* item = GiveItem(inventory_, name);
    item->m_NumberOfUses = item->m_NumberOfUsesLeft = uses;
    Strip().AddInventoryItem(item);
    return item;
  }
  TUIInventorySlot* SlotOf(const std::string& name) const {
    for (TUIInventorySlot* slot : Strip().m_InventoryItemSlots)
      if (slot->InventoryItem() != nullptr && slot->InventoryItem()->Name() == name) return slot;
    return nullptr;
  }
  std::vector<std::string> SlotNames() const {
    std::vector<std::string> names;
    for (TUIInventorySlot* slot : Strip().m_InventoryItemSlots) names.push_back(slot->InventoryItem()->Name());
    return names;
  }
  float RowX() const { return Strip().m_InventoryItemRoot->Transform()->m_Position.m_X; }

  TInventoryManager inventory_;
  std::unique_ptr<TInventoryItemsManager> catalogue_;
  std::unique_ptr<TItemFoundAnimManager> flights_;
  std::vector<std::string> flownBack_;
};
