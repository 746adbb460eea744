#pragma once
// The player's inventory: the items held and the one on the cursor.
//
// LEAST FORM: items are names; the current profile owns the inventory. What the engine
// relies on is here: an item that is freed tells the toolbar and the flying-items
// manager to forget it (each only while it exists), the held item can be put back, and
// the inventory is prepared for shut-down. Its piece of progress.save holds the item
// count and each item's name record only. Stacking, uses, combinations, pictures and
// the full item records come with the inventory model proper, which replaces this file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TInventoryItem {
 public:
  explicit TInventoryItem(std::string name) : m_Name(std::move(name)) {}
  // Tells the toolbar and the flying-items manager, when they exist, to forget the item.
  virtual ~TInventoryItem();
  TInventoryItem(const TInventoryItem&) = delete;
  TInventoryItem& operator=(const TInventoryItem&) = delete;

  std::string m_Name;
  bool m_RenderCursor = true;
};

class TInventoryManager {
 public:
  TInventoryManager() = default;
  virtual ~TInventoryManager() = default;
  TInventoryManager(const TInventoryManager&) = delete;
  TInventoryManager& operator=(const TInventoryManager&) = delete;

  TInventoryItem* AddItem(const std::string& name);
  // Puts item on the cursor; none puts the held item back (sendBack: it flies back).
  virtual void SetItemOnCursor(TInventoryItem* item, bool sendBack);
  TInventoryItem* GetItemOnCursor() const { return m_ItemOnCursor; }
  std::string GetItemOnCursorName() const { return m_ItemOnCursor != nullptr ? m_ItemOnCursor->m_Name : std::string(); }
  virtual void PrepDestroy() { m_ItemOnCursor = nullptr; }
  // Frees every item; the cursor is empty afterwards.
  void ClearInventory();
  // An empty inventory that reads its piece of progress.save.
  static std::unique_ptr<TInventoryManager> CreateDecode(int32_t handle, int32_t& position);
  // The item count, then each item's name as a 256-byte record. Reading appends the items;
  // a count that cannot fit in the rest of the file is refused before anything is made.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::vector<std::unique_ptr<TInventoryItem>> m_Items;
  TInventoryItem* m_ItemOnCursor = nullptr;  // one of m_Items or none
};
