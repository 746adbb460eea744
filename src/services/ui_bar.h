#pragma once
// The toolbar at the bottom of the screen during play: a hot strip along the bottom edge
// that brings it up, the background picture with the check-list board, the portrait that
// asks for a hint, the help, menu, smart-guide and lock buttons, and the hovered item's
// name and cursor preview.
//
// It fades in at 5 per second and out at the same rate, each fade starting from the
// present alpha. Show(true) arms an auto-hide: 1000 ms after the fade-in has ended the
// fade-out starts, unless a later Show (every hover does one) disarmed it. The player's
// lock keeps it from fading out at all; the lock is the toolbar's byte of progress.save.
//
// While an inventory item hangs on the cursor, every press on the toolbar (except on the
// lock) only sends the item back, and the hover highlights stay off.
//
// The toolbar lives below the game core and the menus; what it needs of them (the
// current screen, the held item, the profile's counters and tasks, the menus) arrives
// through UIBarHooks, which start-up installs. An unset hook does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TCheckList;
class TDelayAnim;
class TDialogManager;
class TInventoryItem;
class TInventoryItemsManager;
class TInventoryManager;
class TSceneNode;
class TTaskList;
class TTextSceneNode;
class TTriggerListenerListener;
class TUIBar;
class TUIInventoryBar;
struct TFont;

struct TUIBarHooks {
  // The current screen is the scene screen (the toolbar is visible only there).
  std::function<bool()> IsSceneScreen;
  // An inventory item hangs on the cursor.
  std::function<bool()> IsItemHeld;
  // Sends the held item back to the toolbar.
  std::function<void()> ReturnHeldItem;
  std::function<TDialogManager*()> Dialogs;
  std::function<void()> ShowHelpMenu;
  std::function<void()> ShowPauseMenu;
  std::function<void(const std::string& guideName)> ShowSmartGuide;
  // The current profile's counters and task list; null without a current profile.
  std::function<int32_t*()> SmartGuideUses;
  std::function<int32_t*()> HintsUsed;
  std::function<TTaskList*()> TaskList;
  // A current profile exists and plays at difficulty 0.
  std::function<bool()> IsEasyDifficulty;
  // A profile-wide friendly variable's value.
  std::function<float(const std::string& name)> GlobalFriendlyValue;
  // Puts the scene item of that name on its path of that name.
  std::function<void(const std::string& item, const std::string& path)> SetItemPath;
  // The current profile's inventory (null without a profile) and the item catalogue
  // (null without one), for the inventory strip.
  std::function<TInventoryManager*()> Inventory;
  std::function<TInventoryItemsManager*()> Catalogue;
};
extern TUIBarHooks UIBarHooks;

// The lock: the "Unlock" picture while unlocked, the "Locked" picture while locked, each
// with a glow on hover. Its presses ignore the held item.
class TUILockButton : public TBaseSceneNode {
 public:
  explicit TUILockButton(TUIBar& bar);
  // Shows the matching picture; both glows off.
  void SetLocked(bool locked);

  TUIBar& m_Bar;
  TSceneNode* m_locked;        // children of the button
  TSceneNode* m_lockedGlow;    // child of m_locked
  TSceneNode* m_unlocked;
  TSceneNode* m_unlockedGlow;  // child of m_unlocked
};

// The smart-guide button: its hit test is the hidden scarf picture's own shape.
class TUISmartGuideButton : public TBaseSceneNode {
 public:
  static constexpr float kHitAlpha = 10.0f / 255.0f;
  explicit TUISmartGuideButton(TUIBar& bar);
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMouseLeftButtonPress(TObject* sender) override;
  void OnLanguageChanged();

  TUIBar& m_Bar;
  TSceneNode* m_Scarf;
  TTextSceneNode* m_Text;
  TFont* m_NormalFont;
};

// The help and menu buttons: a word that grows on hover; the hit box is the word's
// extent when the button was made.
class TUITextButton : public TBaseSceneNode {
 public:
  TUITextButton(TUIBar& bar, const std::string& label);
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMouseLeftButtonPress(TObject* sender) override;
  // The font and the label again; the hit box keeps its first size.
  void OnLanguageChanged();

  TUIBar& m_Bar;
  std::string m_Label;
  TTextSceneNode* m_Text;
  TFont* m_NormalFont;

 protected:
  // What a press with no item held opens.
  virtual void OpenMenu() = 0;
};

class TUIHelpButton : public TUITextButton {
 public:
  explicit TUIHelpButton(TUIBar& bar) : TUITextButton(bar, "UI_HELP") {}

 protected:
  void OpenMenu() override;
};

class TUIMenuButton : public TUITextButton {
 public:
  explicit TUIMenuButton(TUIBar& bar) : TUITextButton(bar, "UI_MENU") {}

 protected:
  void OpenMenu() override;
};

// The portrait that asks the check list for a hint; its hit test is the hidden
// highlight picture's shape.
class TUIHintButton : public TBaseSceneNode {
 public:
  static constexpr float kHitAlpha = 1.0f / 255.0f;
  explicit TUIHintButton(TUIBar& bar);
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  // Only while the toolbar is fully faded in does the press reach the check list.
  void OnMouseLeftButtonPress(TObject* sender) override;
  void ShowOver();
  void ShowNormal();

  TUIBar& m_Bar;
  TSceneNode* m_Over;
};

class TUIBar : public TBaseSceneNode {
 public:
  static constexpr float kFadeRatePerSec = 5.0f;
  static constexpr float kAutoHideDelayMs = 1000.0f;

  // Builds the toolbar, hidden, and hangs it on the layer when one is given.
  explicit TUIBar(TBaseSceneNode* layer);
  ~TUIBar() override;

  // Visible exactly on the scene screen, then the node's own update.
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;

  // Fades in from the present alpha; with autoHide it fades out by itself 1000 ms after
  // the fade-in ends.
  void Show(bool autoHide);
  // Shown until Hide.
  void Show() { Show(false); }
  // Fades out from the present alpha, except while locked or while the tutorial dialog
  // about the portrait is displayed.
  void Hide();
  void OnHideFinished();
  // Shown or fading in (not hidden, not fading out).
  bool IsShown() const;

  // A freed inventory item is no longer shown: the strip drops its slot.
  virtual void ForgetItem(TInventoryItem* item);
  // Empties the inventory strip; the lock stays.
  virtual void Reset();
  // The strip's: a slot for the item at the end of the row; every slot's count.
  void AddInventoryItem(TInventoryItem* item);
  void UpdateItemCount();

  void OnBackgroundPress();
  // The item's cursor picture above the strip at x, fully opaque.
  void SetCursorPreviewImage(TInventoryItem* item, float x);
  void ClearCursorPrevewImage();
  // The label's text at (x, 704), shown.
  void SetInventoryItemText(const std::string& labelKey, float x);
  void ClearItemText();
  void SetLock(bool locked);
  bool GetLock() const { return m_lockUI; }
  float GetUIBarRootAlpha() const;
  void ShowCardButton() {}
  // The mouse is inside the background's hit boxes.
  bool IsMousedOver();
  void OnLanguageChanged();
  // The toolbar's piece of progress.save: the lock as one byte; reading applies it.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  // An item hangs on the cursor (UIBarHooks).
  static bool ItemHeld();
  static void ReturnHeldItem();
  // The dialogs (UIBarHooks), and whether the tutorial about the portrait is displayed.
  static TDialogManager* Dialogs();
  static bool IsTutorialDialogShown();

  TCheckList* Checklist() const { return m_Checklist; }
  TUIInventoryBar* InventoryBar() const { return m_InventoryBar; }
  TUIHintButton* HintButton() const { return m_HintButton; }

  TBaseSceneNode* m_UIShowHotSpot = nullptr;
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  // The inventory strip, under the background, below the buttons.
  TUIInventoryBar* m_InventoryBar = nullptr;
  TUIHintButton* m_HintButton = nullptr;
  TUIHelpButton* m_HelpButton = nullptr;
  TUIMenuButton* m_MenuButton = nullptr;
  TUISmartGuideButton* m_SmartGuideButton = nullptr;
  TUILockButton* m_LockButton = nullptr;
  TCheckList* m_Checklist = nullptr;
  TBaseSceneNode* m_CursorPreviewNode = nullptr;
  TTextSceneNode* m_InventorySlotText = nullptr;
  TTextSceneNode* m_HintText = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  std::unique_ptr<TDelayAnim> m_AutoFadeOutDelay;
  TTriggerListenerListener* m_TriggerFadeOutListener = nullptr;  // owned by the delay's listeners
  bool m_lockUI = false;

 private:
  // 0.9 for "DE", else 1.0.
  void SetHintTextScale();
};

// The toolbar while the engine holds one; the engine sets and clears it, so inventory
// items and scripts reach it without the game core.
extern TUIBar* ActiveUIBar;
