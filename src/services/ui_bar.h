#pragma once
// The toolbar at the bottom of the screen.
//
// LEAST FORM: it holds its layer, shows and hides it, forgets inventory items that are
// freed, and keeps the player's lock with its byte of progress.save. Its buttons, the
// inventory strip and the check list come with the toolbar proper, which replaces this
// file.
#include <cstdint>

class TBaseSceneNode;
class TInventoryItem;

class TUIBar {
 public:
  explicit TUIBar(TBaseSceneNode* layer) : m_Layer(layer) {}
  virtual ~TUIBar() = default;
  TUIBar(const TUIBar&) = delete;
  TUIBar& operator=(const TUIBar&) = delete;

  // autoHide false: the toolbar stays until hidden.
  virtual void Show(bool autoHide = true);
  virtual void Hide();
  virtual void OnLanguageChanged() {}
  // A freed inventory item is no longer shown.
  virtual void ForgetItem(TInventoryItem* /*item*/) {}
  // Empties the inventory strip (there is none yet); the lock stays.
  virtual void Reset() {}
  // The player's lock keeps the toolbar open.
  virtual void SetLock(bool locked) { m_lockUI = locked; }
  bool GetLock() const { return m_lockUI; }
  // The toolbar's piece of progress.save: the lock as one byte; reading applies it.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  TBaseSceneNode* m_Layer;  // not owned
  bool m_Shown = false;
  bool m_lockUI = false;
};

// The toolbar while the engine holds one; the engine sets and clears it, so inventory
// items reach it without the game core.
extern TUIBar* ActiveUIBar;
