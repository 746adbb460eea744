#pragma once
// The pop-up book closed on its pedestal: the eye symbol on its cover can be taken at any
// time; once the book is ready it lights up and the phoenix on the cover glows before the
// opening video. Before that a press on the book only gives a tip.
#include <memory>

#include "scene/nodes/base_scene_node.h"

class TFadeHoldFadeAnim;
class TInventoryItemSceneNode;
class TLBPopupVignette;
class TSceneNode;

class TLBPopupClosedBookScene : public TBaseSceneNode {
 public:
  explicit TLBPopupClosedBookScene(TLBPopupVignette* vignette);
  ~TLBPopupClosedBookScene() override;

  void LightBook();
  // The phoenix glows in, then the vignette plays the video; the book takes no more presses.
  void OpenBook();
  void OnBookPress();
  void OnPhoenixFadeInStop();
  void OnPhoenixAddFadeInStop();
  void OnSymbolClick();

  TInventoryItemSceneNode* EyeSymbol() const { return m_EyeSymbol; }

  TLBPopupVignette* m_vignette;
  TSceneNode* m_Book = nullptr;
  TBaseSceneNode* m_bookLightRoot = nullptr;
  TSceneNode* m_BookLeftLight = nullptr;
  TSceneNode* m_BookBotLight = nullptr;
  TSceneNode* m_Phoenix = nullptr;
  TBaseSceneNode* m_phoenixAddRoot = nullptr;
  TSceneNode* m_PhoenixAdd2 = nullptr;
  TSceneNode* m_PhoenixAdd3 = nullptr;
  TInventoryItemSceneNode* m_EyeSymbol = nullptr;
  std::unique_ptr<TFadeHoldFadeAnim> m_phoenixFadeIn;
  std::unique_ptr<TFadeHoldFadeAnim> m_phoenixAddFadeIn;

 private:
  void CreateAnimations();
};
