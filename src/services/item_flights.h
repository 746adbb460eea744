#pragma once
// Items flying to the toolbar. When the player receives an item, or a held item is put
// back, the item's icon flies in a straight line at 800 units per second from where it
// was to its slot in the toolbar's inventory strip, trailing a copy of the particle
// template "flyingItemTrail". On arrival the strip takes the icon over (or, for an item
// merged into one already held, only the counts are refreshed); the flight then waits
// for its trail's last particles and is freed.
//
// A flight carrying a merged copy of an item (its own object, not in the inventory)
// owns that copy and frees it with itself. A flight without a trail (no template) is
// freed on arrival, since no trail will stop to free it.
//
// The flights reach the toolbar through ActiveUIBar; the tutorial's request when one of
// three items arrives goes through UIBarHooks.SetItemPath. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"

class TInventoryItem;
class TItemFoundAnimManager;
class TLinePathAnim;
class TParticleEmitter;
class TTriggerListenerListener;

class TInventoryItemFoundAnimation : public TBaseSceneNode {
 public:
  static constexpr float kSpeed = 800.0f;

  // Placed at the start with the item's icon under it and the trail started; the line
  // animation aims at the target but waits for StartAnimation.
  TInventoryItemFoundAnimation(TItemFoundAnimManager& manager, TInventoryItem* item, float startX, float startY,
                               float targetX, float targetY, bool stackItem);
  // Disarms the trail's stop listener, frees the line animation, takes the icon off
  // when it still hangs here, frees an owned copy, then the node with its trail.
  ~TInventoryItemFoundAnimation() override;

  void StartAnimation();
  // Re-aims the flight at (x, y) from where it is now.
  void MoveTo(float x, float y);
  void OnItemReachedInventory();
  void OnEmitterFinished();

  TInventoryItem* InventoryItem() const { return m_InventoryItem; }
  bool InventoryItemExists() const { return m_InventoryItemExists; }
  // The trail is running, so its stop will free the flight once it has arrived.
  bool TrailWillStop() const;

  TItemFoundAnimManager& m_Manager;
  TInventoryItem* m_InventoryItem;
  std::unique_ptr<TLinePathAnim> m_LinePathAnim;
  TParticleEmitter* m_particleEmitter = nullptr;        // registered in the particle engine
  TTriggerListenerListener* m_FreeSelfListener = nullptr;  // owned by the trail's stop carrier
  bool m_StackItem;
  bool m_InventoryItemExists = true;
  // The merged copy this flight carries, freed with the flight.
  std::unique_ptr<TInventoryItem> m_OwnedItem;

 private:
  // The icon the flight carries; compared with the children, never dereferenced once
  // the item may be gone.
  TBaseSceneNode* m_Icon = nullptr;
};

class TItemFoundAnimManager {
 public:
  // The root of the flights under the layer (when one is given).
  explicit TItemFoundAnimManager(TBaseSceneNode* layer);
  // Frees the root with every flight under it.
  virtual ~TItemFoundAnimManager();
  TItemFoundAnimManager(const TItemFoundAnimManager&) = delete;
  TItemFoundAnimManager& operator=(const TItemFoundAnimManager&) = delete;

  // Starts a flight of the item's icon from (startX, startY) to its slot: with stackItem
  // to the slot already showing its name, otherwise to the next free slot after those
  // still on their way (the row pages to make room; see the unit notes).
  void AddInventoryItemAnimation(TInventoryItem* item, float startX, float startY, bool stackItem);
  // A merged copy whose flight is travelling: that flight takes it over (item is left
  // empty) and frees it with itself. False, and item untouched, without such a flight.
  bool TakeOverItem(std::unique_ptr<TInventoryItem>& item);
  void OnItemReached(TInventoryItemFoundAnimation* flight);
  void OnItemEmitterFinished(TInventoryItemFoundAnimation* flight);
  // The item is being freed: the flight of exactly that object is dropped without
  // touching its pictures (another item of the same name, such as the held item a
  // merged copy joined, keeps its flight).
  virtual void OnInventoryItemDeleted(TInventoryItem* item);
  // Drops the flight GetAnimatingItem finds for the name.
  void DeleteAnimation(const std::string& name);
  // The first travelling flight of exactly that name, else the first waiting one.
  TInventoryItemFoundAnimation* GetAnimatingItem(const std::string& name) const;
  int32_t GetNumItemsAnimating() const { return static_cast<int32_t>(m_AnimatingItems.size()); }
  // A travelling flight of exactly that item object.
  bool IsItemAnimating(const TInventoryItem* item) const;

  // "<item name> Item Trail <n>" with the first n no registered emitter has.
  static std::string TrailNameFor(const std::string& itemName);

  const std::vector<TInventoryItemFoundAnimation*>& AnimatingItems() const { return m_AnimatingItems; }
  const std::vector<TInventoryItemFoundAnimation*>& ItemsWaitingForEmitter() const { return m_ItemsWaitingForEmitter; }

  TBaseSceneNode* m_ItemFoundRoot = nullptr;  // owned; under the flying-items layer
  std::vector<TInventoryItemFoundAnimation*> m_AnimatingItems;         // children of the root
  std::vector<TInventoryItemFoundAnimation*> m_ItemsWaitingForEmitter;  // children of the root

 private:
  // Takes the flight out of both lists and frees it.
  void FreeFlight(TInventoryItemFoundAnimation* flight);
};

// The flying-items manager while the engine holds one (set and cleared by the engine).
extern TItemFoundAnimManager* ActiveItemAnimationManager;
