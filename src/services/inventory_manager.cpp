/*
 * Keeps the player's items in a list and remembers which of them is on the cursor. Saving writes
 * the item count followed by each item's name, and loading reads them back in the same order, so
 * the two must change together. An item being freed reports itself to the toolbar and the
 * flying-items manager, which may still point at it.
 */
#include "services/inventory_manager.h"

#include "platform/binary_codec.h"
#include "services/item_found_anim_manager.h"
#include "services/ui_bar.h"

TInventoryItem::~TInventoryItem() {
  if (ActiveUIBar != nullptr) ActiveUIBar->ForgetItem(this);
  if (ActiveItemAnimationManager != nullptr) ActiveItemAnimationManager->ForgetItem(this);
}

TInventoryItem* TInventoryManager::AddItem(const std::string& name) {
  // Items are allocated one by one, so the returned pointer survives growth of the list.
  m_Items.push_back(std::make_unique<TInventoryItem>(name));
  return m_Items.back().get();
}

void TInventoryManager::SetItemOnCursor(TInventoryItem* item, bool /*sendBack*/) { m_ItemOnCursor = item; }

void TInventoryManager::ClearInventory() {
  // Emptied first, so nothing called while the items are freed finds a dangling cursor item.
  m_ItemOnCursor = nullptr;
  m_Items.clear();
}

std::unique_ptr<TInventoryManager> TInventoryManager::CreateDecode(int32_t handle, int32_t& position) {
  auto manager = std::make_unique<TInventoryManager>();
  manager->Decode(handle, position);
  return manager;
}

void TInventoryManager::Encode(int32_t handle, int32_t& position) const {
  WriteVariable(static_cast<int32_t>(m_Items.size()), handle, position);
  for (const std::unique_ptr<TInventoryItem>& item : m_Items) EncodeString(item->m_Name, handle, position);
}

void TInventoryManager::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  int32_t count = 0;
  in.I32(count);
  in.CheckUnbounded(count, 256, "inventory item");
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    in.Name(name);
    AddItem(name);
  }
}
