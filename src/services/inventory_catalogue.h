#pragma once
// The catalogue of every inventory item the game can hand out, read once when the engine
// is built from the item files of the screen sets, in the world definition's order (or
// the tutorial's one file while the tutorial is played). Afterwards it hands out fresh
// copies, with their scene nodes, whenever the player is to receive an item.
//
// Item files: sections "ItemToFind 0", "ItemToFind 1" ... up to the first missing
// number; each names the item and its two picture sections ("<name> Icon" and
// "<name> Cursor"). Names compare without regard to letter case; a later spelling of a
// name already read is logged and skipped.
//
// Built on the loading thread, read on the main thread; the definitions never change.
#include <memory>
#include <string>
#include <vector>

class TInventoryItem;
class tStringHash;

class TInventoryItemsManager {
 public:
  // Empty.
  TInventoryItemsManager();
  // Reads the files in order; the first file that does not exist ends the reading.
  explicit TInventoryItemsManager(const std::vector<std::string>& itemFiles);
  // Frees every definition.
  virtual ~TInventoryItemsManager();
  TInventoryItemsManager(const TInventoryItemsManager&) = delete;
  TInventoryItemsManager& operator=(const TInventoryItemsManager&) = delete;

  void Init(const std::vector<std::string>& itemFiles);
  // A copy of the definition of that name (any letter case), with its scene nodes, for
  // the caller; none for a name the catalogue does not know.
  std::unique_ptr<TInventoryItem> GetInventoryItem(const std::string& name) const;

  tStringHash& MasterInventoryItemHash() const { return *m_MasterInventoryItemHash; }

 private:
  // Reads one item file; false when it does not exist.
  bool ReadItemFile(const std::string& fileName);

  std::unique_ptr<tStringHash> m_MasterInventoryItemHash;  // name -> owned definition
};

// The item file of a screen set: "data\levels\" + its name + ".ini".
std::string InventoryItemFileOf(const std::string& screenSetName);
