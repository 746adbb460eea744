#pragma once
// Gives an inventory a bare item of the name (no pictures from files) and answers the
// held item of that name, for tests that only need something held.
#include <memory>
#include <string>

#include "services/inventory.h"

inline TInventoryItem* GiveItem(TInventoryManager& inventory, const std::string& name) {
  auto item = std::make_unique<TInventoryItem>(name);
  inventory.AddItem(item);
  return inventory.GetItem(name);
}
