/*
 * Turns script requests about the player's items into calls on the world's inventory helpers and,
 * for the hand, on the current player's inventory object. Adds and removals go through the
 * helpers; the hand is set directly, behind a null check because there may be no current
 * inventory. Two functions also raise HeldItemChanged to keep the hand as it is through this
 * frame's click.
 */
#include "script/api/inventory_api.h"

#include "core/frame_input.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "core/world_inventory.h"
#include "services/inventory.h"

namespace {

constexpr const char* kDeveloperItem = "debug";

// The x and y arguments count only when fromItself is false, so the zeros from
// AddMeToPlayerInventory are never used as a position. Without a current item nothing is added.
void AddCurrentItem(float x, float y, bool fromItself) {
  const TItemCoreStuff* item = GetWorldItem(CurrentItem);
  if (item == nullptr) return;
  // Copied first: the add below changes the item's record.
  const std::string key = item->key.key;
  AddToInventory(key, fromItself ? item->X : x, fromItself ? item->Y : y, true);
}

}  // namespace

bool IsItemInPlayerInventory(const std::string& vInventoryName) { return IsInInventory(vInventoryName); }

void AddMeToPlayerInventory() { AddCurrentItem(0.0f, 0.0f, true); }

void AddMeToPlayerInventoryFromPos(float vXPos, float vYPos) { AddCurrentItem(vXPos, vYPos, false); }

void AddItemToPlayerInventory(const std::string& itemID) {
  // Passing the catalogue's item instead of its name is what leaves the scene item in place.
  AddToInventory(CatalogueItem(itemID), FrameMouseX, FrameMouseY, true);
}

void AddItemToPlayerInventoryFromPos(const std::string& vItemID, float vXPos, float vYPos) {
  AddToInventory(vItemID, vXPos, vYPos, true);
}

void AddItemToPlayerInventoryNoAnim(const std::string& vItemID) {
  AddToInventory(vItemID, 0.0f, 0.0f, false);
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(vItemID, true);
}

void RemoveItemFromPlayerInventory(const std::string& itemID) {
  if (itemID != kDeveloperItem) {
    RemoveFromInventory(itemID, true);
  } else if (TInventoryManager* inventory = CurrentPlayerInventory()) {
    inventory->SetItemOnCursor(nullptr, true);
  }
}

void RemoveItemFromPlayerInventoryNoDrop(const std::string& itemID) {
  if (itemID != kDeveloperItem) RemoveFromInventory(itemID, false);
  // Raised for the developer item too, although that one is not taken out.
  HeldItemChanged = true;
}

void PickupTool(const std::string& itemName) {
  HeldItemChanged = true;
  if (TInventoryManager* inventory = CurrentPlayerInventory())
    inventory->SetItemOnCursor(inventory->GetItem(itemName), true);
}

void PutdownTool() {
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}
