#pragma once
// The toolbar at the bottom of the screen.
//
// LEAST FORM: it holds its layer, shows and hides it, and forgets inventory items that
// are freed. Its buttons, the inventory strip and the check list come with the toolbar
// proper, which replaces this file.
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

  TBaseSceneNode* m_Layer;  // not owned
  bool m_Shown = false;
};

// The toolbar while the engine holds one; the engine sets and clears it, so inventory
// items reach it without the game core.
extern TUIBar* ActiveUIBar;
