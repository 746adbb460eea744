#pragma once
// The catalogue of inventory item definitions.
//
// LEAST FORM: empty; the catalogue proper (read from the screen sets' item files)
// replaces this file.
class TInventoryItemsManager {
 public:
  TInventoryItemsManager() = default;
  virtual ~TInventoryItemsManager() = default;
  TInventoryItemsManager(const TInventoryItemsManager&) = delete;
  TInventoryItemsManager& operator=(const TInventoryItemsManager&) = delete;
};
