#pragma once
// The player's inventory: the items held, in the order they were found, and the one item
// hanging on the mouse cursor (which stays in the list while held). An item knows how
// many of its kind are held, how many uses the piece in use has left, which items it
// combines with and what each combination forms, and its two pictures.
//
// The current profile owns one manager; the manager owns its items. Names compare
// exactly here (the catalogue is the one that ignores letter case).
//
// The inventory reaches the game core (the flight back to the toolbar, the cursor layer)
// through InventoryHooks, which the core installs at start-up; the toolbar and the
// flying-items manager are told of a freed item directly, each while it exists.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"

class TBaseSceneNode;
class TInventoryImage;

class TInventoryItem : public TObject {
 public:
  // The catalogue's constructor. Both use counters start at numberOfUses, one piece is
  // held, the combination lists come from the combinations text; the pictures: see
  // GenerateUniqueItem and the picture unit. The cursor picture exists only for a
  // non-empty cursor file path.
  TInventoryItem(const std::string& name, const std::string& combinations, int32_t numberOfUses,
                 bool renderCursorIconInInventory, bool renderCursor, const std::string& iconFilePath,
                 const std::string& iconParticleEmitters, int32_t iconNumAssets, int32_t iconFrameDuration,
                 bool iconBounce, const std::string& cursorFilePath, const std::string& cursorParticleEmitters,
                 int32_t cursorNumAssets, int32_t cursorFrameDuration, bool cursorBounce, bool generateNodes);
  // An item of the definition's defaults (1 use, pointer kept, an icon without a file),
  // without nodes.
  explicit TInventoryItem(const std::string& name);
  // A copy: name, counters, flags and lists; non-unique pictures are copies of the
  // source's.
  TInventoryItem(const TInventoryItem& source, bool generateNodes);
  // Frees the pictures (each leaves the node it hangs under), then tells the toolbar and
  // the flying-items manager, when they exist, that the item is gone.
  ~TInventoryItem() override;
  TInventoryItem(const TInventoryItem&) = delete;
  TInventoryItem& operator=(const TInventoryItem&) = delete;

  // Two default pictures, then the item's record at the position.
  static std::unique_ptr<TInventoryItem> CreateDecode(int32_t handle, int32_t& position, bool generateNodes);
  std::unique_ptr<TInventoryItem> Clone(bool generateNodes) const;

  // The item formed when this item is combined with otherItem: the first combination
  // entry naming otherItem exactly; empty when none matches or otherItem is none.
  std::string GetCombineItem(const TInventoryItem* otherItem) const;
  // For the three coloured powders and only with generateNodes: builds their hand-made
  // pictures and answers true.
  bool GenerateUniqueItem(bool generateNodes);
  // Pairs separated by ';', each "partner,formed"; see the unit's combination notes.
  void PopulateCombineList(const std::string& combinations);
  // The item record of progress.save (see the manager's Encode).
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position, bool generateNodes);
  // Takes both pictures off whatever node they hang under.
  void PrepDestroy();

  const std::string& Name() const { return m_Name; }
  int32_t NumItems() const { return m_NumItems; }
  int32_t NumberOfUses() const { return m_NumberOfUses; }
  int32_t NumberOfUsesLeft() const { return m_NumberOfUsesLeft; }
  const std::vector<std::string>& CombineItems() const { return m_CombineItems; }
  const std::vector<std::string>& FormedItems() const { return m_FormedItems; }
  bool RenderCursorIconInInventory() const { return m_RenderCursorIconInInventory; }
  bool RenderCursor() const { return m_RenderCursor; }
  TInventoryImage* IconImage() const { return m_IconImage.get(); }
  TInventoryImage* CursorImage() const { return m_CursorImage.get(); }
  bool UniqueItem() const { return m_UniqueItem; }

  std::string m_Name;
  bool m_UniqueItem = false;  // derived from the name when pictures are built; not stored
  int32_t m_NumItems = 1;
  int32_t m_NumberOfUses = 1;
  int32_t m_NumberOfUsesLeft = 1;
  bool m_RenderCursorIconInInventory = false;
  bool m_RenderCursor = true;
  std::vector<std::string> m_CombineItems;
  std::vector<std::string> m_FormedItems;  // as long as m_CombineItems
  std::unique_ptr<TInventoryImage> m_IconImage;    // always present
  std::unique_ptr<TInventoryImage> m_CursorImage;  // none: the icon serves on the cursor

 private:
  TInventoryItem();
};

// What the inventory asks of the game core; each does nothing while unset.
struct TInventoryHooks {
  // Flies the held item back into the toolbar from the mouse position.
  std::function<void(TInventoryItem* item)> SendToolToBar;
  // Hangs a node under the cursor layer, which follows the mouse.
  std::function<void(TBaseSceneNode* node)> AttachNodeToCursor;
  // Takes every node off the cursor layer without freeing it.
  std::function<void()> ClearNodeOnCursor;
  // Puts the item straight back into the toolbar's strip.
  std::function<void(TInventoryItem* item)> PutBackInToolbar;
};
extern TInventoryHooks InventoryHooks;

class TInventoryManager {
 public:
  using TItemCallBack = std::function<void(TInventoryItem* item)>;

  // Empty, nothing on the cursor, no hooks.
  TInventoryManager() = default;
  // ClearInventory.
  virtual ~TInventoryManager();
  TInventoryManager(const TInventoryManager&) = delete;
  TInventoryManager& operator=(const TInventoryManager&) = delete;

  // An empty manager that reads its piece of progress.save.
  static std::unique_ptr<TInventoryManager> CreateDecode(int32_t handle, int32_t& position);

  // With an item of the same name held, that item's count grows by one, the passed item
  // stays with the caller and the result is true; otherwise the list takes the item over
  // (item is left empty) and the result is false. Either way the add hook sees the
  // passed item.
  bool AddItem(std::unique_ptr<TInventoryItem>& item);
  // Uses up one use (see the unit notes). When the last piece goes the item leaves the
  // list: with freeItem it is freed and the result is none; without, it is handed over
  // through removed (freed when removed is none) and is the result.
  TInventoryItem* RemoveItem(TInventoryItem* item, bool freeItem,
                             std::unique_ptr<TInventoryItem>* removed = nullptr);
  // The same for the held item of exactly that name; nothing for a name not held.
  TInventoryItem* RemoveItem(const std::string& name, bool freeItem,
                             std::unique_ptr<TInventoryItem>* removed = nullptr);
  // The held item of exactly that name, or none.
  TInventoryItem* GetItem(const std::string& name) const;
  // Frees every item (the remove hook sees each), then empties the cursor.
  void ClearInventory();
  // Puts a held item on the cursor, or with none takes the held item off: sendBackAnimated
  // flies it back to the toolbar, otherwise it goes straight back into the strip.
  virtual void SetItemOnCursor(TInventoryItem* item, bool sendBackAnimated);
  // Takes the held item off, then holds the item of that name (when it is held).
  void SetItemOnCursor(const std::string& name, bool sendBackAnimated);
  TInventoryItem* GetItemOnCursor() const { return m_ItemOnCursor; }
  std::string GetItemOnCursorName() const { return m_ItemOnCursor != nullptr ? m_ItemOnCursor->m_Name : std::string(); }
  // Each item takes its pictures off the nodes they hang under (before shut-down).
  virtual void PrepDestroy();

  // The inventory's piece of progress.save: the item count, then each item's record.
  // Reading adds every record with AddItem, so two records of one name merge; the cursor
  // is empty afterwards.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  void SetOnRemoveItemCallBackFunction(TItemCallBack hook) { m_OnRemoveItemCallBackFunction = std::move(hook); }
  const std::vector<std::unique_ptr<TInventoryItem>>& Inventory() const { return m_Inventory; }

  std::vector<std::unique_ptr<TInventoryItem>> m_Inventory;
  TInventoryItem* m_ItemOnCursor = nullptr;  // one of m_Inventory, or none
  TItemCallBack m_OnAddItemCallBackFunction;
  TItemCallBack m_OnRemoveItemCallBackFunction;
  TItemCallBack m_OnItemOnCursorChangeCallBackFunction;  // none for an empty cursor

 private:
  // The list index of the item, or -1.
  int32_t IndexOf(const TInventoryItem* item) const;
};
