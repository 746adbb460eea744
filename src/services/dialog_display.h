#pragma once
// The dialog box: the one node that shows the dialog at the front of the dialog queue.
// It darkens the screen but for the character circle's rectangle (four rectangles of
// the 8 x 8 black image in one batch), shows the text in a box with a warbling fade-in,
// shows the item the dialog gives beside the text, and takes a click anywhere on the
// screen to move through a series or to close the dialog.
//
// Timing: the box fades in for 0.3 s, then clicks are ignored for 1 s more; each text
// of a series fades out and the next in (0.3 s each); the last click fades the box out
// (0.3 s) and its end tells the manager, which frees the dialog and shows the next.
//
// The closing click goes, through DialogHooks, to whoever asked: the current level, the
// script item of the current screen set, or a vignette. Those live in the layers above
// the services, which install the hooks at start-up.
//
// With the Intel GMA work-around on, the text is a plain child of the box: no texture,
// no warble.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TBatchSpriteItem;
class TBatchSpriteSceneNode;
class TDelayAnim;
class TDialog;
class TDialogManager;
class TInventoryItem;
class TRenderToTextureSceneNode;
class TSceneNode;
class TTextSceneNode;
class TVec3;
class TWarbleAmpAnim;
class TWarbleSceneNode;
struct TFont;

// What the box reaches above the services; each is optional (unset, nothing happens).
struct TDialogHooks {
  // A fresh copy of the catalogue's item of that name, with its picture nodes, for the
  // box to show and give; none when the catalogue does not know the name.
  std::function<std::unique_ptr<TInventoryItem>(const std::string& name)> CatalogueItem;
  // Gives the item to the player with its sound and its flight to the toolbar from
  // (x, y), fractions of the design screen. The inventory takes the item over.
  std::function<void(std::unique_ptr<TInventoryItem> item, float x, float y)> AddToInventory;
  // The current level, when one exists, hears the click with the dialog's first label.
  std::function<void(const std::string& firstLabel)> LevelDialogClicked;
  // The item of the current screen set with that index hears the click, when the index
  // is one of its items.
  std::function<void(int32_t item, const std::string& firstLabel)> ItemDialogClicked;
  // The vignette of that kind hears that the dialog closed.
  std::function<void(int32_t vignette, const std::string& firstLabel)> VignetteDialogClosed;
};
extern TDialogHooks DialogHooks;

class TDialogDisplay : public TBaseSceneNode {
 public:
  static constexpr float kFadeRatePerSec = 3.3333f;
  static constexpr float kClickDelayMs = 1000.0f;

  // Builds the box, hidden at alpha 0, and adds it to the layer when one is given.
  TDialogDisplay(TDialogManager& manager, TBaseSceneNode* layer);
  // Frees the fades, the warble animations and the item copy not given; the children go
  // with the node.
  ~TDialogDisplay() override;

  // Shows the dialog; while another is shown it only notes "Cannot Open Dialog :" and
  // the label in the debug text.
  void ShowDialog(TDialog* dialog);
  // The click: ignored while a fade or the delay runs; a series moves on, a last text
  // delivers the click and fades the box out.
  void OnDialogPressed();
  void OnFadeInDone();
  void OnFadeOutFinished();
  void OnTextFadeOutFinished();
  // Gives the item, then tells the level, the script item or the vignette.
  void ExecuteClickEvent();
  // Takes the dialog away at once; the manager is not told. Without the click the item
  // is not given and its copy is freed.
  void Hide(bool executeClickEvent);
  void UpdateTextDimensions();
  void UpdateNodePositions();
  void AttachInventoryItem();
  void UpdateCurrentDialogInfo(const TVec3& circlePosition, const TVec3* circleSize, const TVec3* boxPosition);
  std::string GetCurrentDialogDisplayedString() const;
  TDialog* GetCurrentDialogDisplayed() const;
  // The box forgets the dialog (the manager frees it).
  void ForgetDialog() { m_CurrentDialog = nullptr; }

  TDialog* CurrentDialog() const { return m_CurrentDialog; }
  bool IsDisplaying() const { return m_IsDisplaying; }
  bool IsMousedOver() const { return false; }
  TInventoryItem* ItemToAdd() const { return m_itemToAdd.get(); }

  TDialogManager& m_Manager;
  TDialog* m_CurrentDialog = nullptr;  // not owned
  TBaseSceneNode* m_DialogRoot;
  TBatchSpriteSceneNode* m_Darkness;
  TBatchSpriteItem* m_TopDarkness;
  TBatchSpriteItem* m_LeftDarkness;
  TBatchSpriteItem* m_RightDarkness;
  TBatchSpriteItem* m_BottomDarkness;
  TSceneNode* m_CharacterCircle;
  TRenderToTextureSceneNode* m_TextRTT = nullptr;  // none in the GMA mode
  TWarbleSceneNode* m_TextWarble = nullptr;        // none in the GMA mode
  TTextSceneNode* m_TextNode;
  std::unique_ptr<TWarbleAmpAnim> m_TextWarbleInAnim;
  std::unique_ptr<TWarbleAmpAnim> m_TextWarbleOutAnim;
  TBaseSceneNode* m_itemToAddRootNode;
  std::unique_ptr<TInventoryItem> m_itemToAdd;  // the copy to give, until given
  TFont* m_Font;
  bool m_IsDisplaying = false;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  std::unique_ptr<TAlphaAnim> m_TextFadeInAnim;
  std::unique_ptr<TAlphaAnim> m_TextFadeOutAnim;
  std::unique_ptr<TDelayAnim> m_Delay;
  // The text size of the shown dialog, measured when it is shown.
  float m_TextWidth = 0;
  float m_TextHeight = 0;
};
