#pragma once
// The inventory strip: the row of item slots in the toolbar, one slot per held item,
// nine of them visible at a time through a stencil window from x = 390 to x = 888, with
// two arrows that page through a longer row. The strip is a view of the current
// profile's inventory: a press on a slot takes its item onto the cursor (or, when the
// held item combines with it, forms a new item through the catalogue); a press on an
// arrow, on a side area or on the toolbar's background while an item is held only
// returns that item. Counts change only through the inventory's own operations.
//
// Geometry (design-screen units; the strip hangs under the toolbar's background, whose
// left edge is at x = 0, so strip x values are screen x values): slot i sits at
// (415 + 56 i, 80.5) in the row's root, and the root sits at x = -56 x the left-most
// index. Seen from the flights the row is at screen y = 738.
//
// What the strip needs of the layers above it (the current inventory, the catalogue)
// arrives through UIBarHooks; the flights on their way are counted through
// ActiveItemAnimationManager. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"

class TInventoryItem;
class TInventoryManager;
class TLinePathAnim;
class TSceneNode;
class TStencilSceneNode;
class TTextSceneNode;
class TUIBar;
class TUIInventoryBar;

enum TDirection : int32_t { TLeft = 0, TRight = 1 };

// One slot: the item's icon hangs under it (rendered only inside the stencil's mask) and
// a count shows below and right of its centre while more than one piece is held.
class TUIInventorySlot : public TBaseSceneNode {
 public:
  static constexpr float kSpeed = 300.0f;

  TUIInventorySlot(TInventoryItem* item, TUIInventoryBar& strip);
  // An icon still hanging here is taken off first: the item's pictures outlive the slot.
  ~TUIInventorySlot() override;

  // Glides to (x, y) unless already there.
  void MoveTo(float x, float y);
  // The count text: the number of pieces, shown only above 1.
  void UpdateItemCount();
  void OnLanguageChanged();
  // The node's own callbacks first, then the strip's handling of the slot.
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMouseLeftButtonPress(TObject* sender) override;

  TInventoryItem* InventoryItem() const { return m_InventoryItem; }

  TUIInventoryBar& m_UIInventoryBar;
  TInventoryItem* m_InventoryItem;  // not owned
  std::unique_ptr<TLinePathAnim> m_LinePathAnim;
  TTextSceneNode* m_ItemCount = nullptr;  // a child
};

// A paging arrow: it shows its picture exactly when paging its way is possible.
class TUIArrowButton : public TBaseSceneNode {
 public:
  TUIArrowButton(TDirection direction, TUIInventoryBar& strip);
  // Shows the picture when paging this way is possible.
  void UpdateArrow();
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMouseLeftButtonPress(TObject* sender) override;

  TSceneNode* m_Over = nullptr;  // a child
  TDirection m_Direction;
  TUIInventoryBar& m_UIInventoryBar;

 private:
  bool CanPage() const;
};

class TUIInventoryBar : public TBaseSceneNode {
 public:
  static constexpr float kFirstSlotX = 415.0f;
  static constexpr float kSlotWidth = 56.0f;
  static constexpr float kSlotY = 80.5f;
  static constexpr float kFlightY = 738.0f;
  static constexpr int32_t kVisibleSlots = 9;
  static constexpr float kRowSpeed = 500.0f;

  explicit TUIInventoryBar(TUIBar& bar);
  // Frees the row animation and the slots (handing the icons back), then the nodes.
  ~TUIInventoryBar() override;

  int32_t GetInventorySlotCount() const { return static_cast<int32_t>(m_InventoryItemSlots.size()); }
  // Frees every slot, puts the row at x = 0 at once and the left-most index at 0.
  void Clear();
  // Clear, then a slot for every item of the current inventory in list order, then the
  // counts.
  void PopulateFromInventoryManger();
  // Appends a slot for the item, placed at once after the existing ones, with its count.
  void AddInventoryItem(TInventoryItem* item);
  // Takes the slot out of the row, detaches the item's pictures and frees the slot.
  void RemoveInventorySlot(TUIInventorySlot* slot);

  bool InventoryIsAtBeginning() const { return m_LeftMostItemIndex == 0; }
  // The row, with extra slots to come, ends inside the window from the left-most index.
  bool InventoryIsAtEnd(int32_t extra) const;
  // The right arrow: at most nine further, never past the last full window.
  void PageUp();
  // The left arrow: at most nine back, never before the first slot.
  void PageDown();
  void PageUpOneSlot();
  // To the last full window of the row with extra slots to come.
  void PageToEnd(int32_t extra);
  // Every slot glides to its place in the row.
  void UpdateItemPositions();
  // The row scrolls to its place for the left-most index.
  void UpdateItemRootPosition();
  void UpdateArrows();
  void UpdateItemCount();
  // Where a slot added after extra further slots shows once the row has scrolled.
  float GetNextInventorySlotXPos(int32_t extra) const;
  float GetNextInventorySlotYPos() const { return kFlightY; }
  float GetYItemPosition() const { return kFlightY; }
  // The screen x of the last slot showing an item of that name, else the next free slot.
  float GetXItemPosition(const TInventoryItem* item) const;

  void OnInventorySlotMouseOver(TUIInventorySlot* slot);
  void OnInventorySlotMouseOut(TUIInventorySlot* slot);
  // Picks the slot's item up, or combines the held item with it; see the unit notes.
  void OnInventorySlotPress(TUIInventorySlot* slot);
  void OnMaskPressed();
  // The item is being freed: its slot goes, its pictures (freed by the item) untouched.
  void OnInventoryItemDeleted(TInventoryItem* item);
  void OnInventoryRootAnimStop();
  void OnLanguageChanged();

  int32_t LeftMostItemIndex() const { return m_LeftMostItemIndex; }

  TUIBar& m_UIBar;
  int32_t m_LeftMostItemIndex = 0;
  TBaseSceneNode* m_Root = nullptr;               // a child
  TBaseSceneNode* m_InventoryItemRoot = nullptr;  // the stencil's content
  TStencilSceneNode* m_ItemStencil = nullptr;
  TUIArrowButton* m_LeftArrowButton = nullptr;
  TUIArrowButton* m_RightArrowButton = nullptr;
  TBaseSceneNode* m_LeftInventoryMask = nullptr;
  TBaseSceneNode* m_RightInventoryMask = nullptr;
  std::vector<TUIInventorySlot*> m_InventoryItemSlots;  // children of the row's root
  std::unique_ptr<TLinePathAnim> m_InventoryRootAnim;

 private:
  // Frees the slot; with detachPictures the item's pictures are taken off first.
  void DropSlot(TUIInventorySlot* slot, bool detachPictures);
  // Slots plus flights still on their way.
  int32_t SlotsToCome() const;
};
