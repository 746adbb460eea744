#pragma once
// Items flying to the toolbar.
//
// LEAST FORM: no flight is started yet; the manager holds its layer and forgets freed
// items. The flights come with their own unit, which replaces this file.
class TBaseSceneNode;
class TInventoryItem;

class TItemFoundAnimManager {
 public:
  explicit TItemFoundAnimManager(TBaseSceneNode* layer) : m_Layer(layer) {}
  virtual ~TItemFoundAnimManager() = default;
  TItemFoundAnimManager(const TItemFoundAnimManager&) = delete;
  TItemFoundAnimManager& operator=(const TItemFoundAnimManager&) = delete;

  virtual void ForgetItem(TInventoryItem* /*item*/) {}

  TBaseSceneNode* m_Layer;  // not owned
};

// The flying-items manager while the engine holds one (set and cleared by the engine).
extern TItemFoundAnimManager* ActiveItemAnimationManager;
