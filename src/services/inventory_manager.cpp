#include "services/inventory_manager.h"

#include "services/item_found_anim_manager.h"
#include "services/ui_bar.h"

TInventoryItem::~TInventoryItem() {
  if (ActiveUIBar != nullptr) ActiveUIBar->ForgetItem(this);
  if (ActiveItemAnimationManager != nullptr) ActiveItemAnimationManager->ForgetItem(this);
}

TInventoryItem* TInventoryManager::AddItem(const std::string& name) {
  m_Items.push_back(std::make_unique<TInventoryItem>(name));
  return m_Items.back().get();
}

void TInventoryManager::SetItemOnCursor(TInventoryItem* item, bool /*sendBack*/) { m_ItemOnCursor = item; }
