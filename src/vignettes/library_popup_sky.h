#pragma once
// The pop-up book's sky dial: a disc of stars and clouds turns behind a round window in
// the page, and day and night follow its angle; the moon and the sun spring up into the
// window. Pure atmosphere: it keeps no record and takes no clicks.
#include <memory>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TLinePathTimeAnim;
class TRotationAnim;
class TSceneNode;
class TSpring2DAnim;
class TStencilSceneNode;

class TLBPopupStarryNight : public TBaseSceneNode {
 public:
  TLBPopupStarryNight();
  ~TLBPopupStarryNight() override;

  void Reset();
  // The disc rises into view; when it arrives it starts turning, if the book is still open.
  void Reveal();
  void OnMobileMoveStop();
  void OnMobileRotateFrame();
  void ChangeToDay();
  void ChangeToNight();
  void ActivateSun(bool up);
  void ActivateMoon(bool up);
  void OnSunMoveUpStop();
  void OnMoonMoveUpStop();
  void OnScreenEnter();
  void OnScreenExit();

  TBaseSceneNode* m_stencilRenderRoot = nullptr;
  TSceneNode* m_day = nullptr;
  TSceneNode* m_moon = nullptr;
  TSceneNode* m_sun = nullptr;
  TSceneNode* m_mobile = nullptr;
  TSceneNode* m_mask = nullptr;
  TStencilSceneNode* m_stencil = nullptr;
  bool m_sunUp = false;
  bool m_moonUp = false;

  std::unique_ptr<TAlphaAnim> m_dayFadeIn;
  std::unique_ptr<TAlphaAnim> m_dayFadeOut;
  std::unique_ptr<TRotationAnim> m_sunRotate;
  std::unique_ptr<TRotationAnim> m_mobileRotate;
  std::unique_ptr<TLinePathTimeAnim> m_sunMoveDown;
  std::unique_ptr<TLinePathTimeAnim> m_moonMoveDown;
  std::unique_ptr<TLinePathTimeAnim> m_mobileReveal;
  std::unique_ptr<TSpring2DAnim> m_sunSpringUp;
  std::unique_ptr<TSpring2DAnim> m_moonSpringUp;
  // Live only while the book is open: a reveal that ends later starts nothing.
  bool m_mobileMoveTrigger = false;

 private:
  void CreateAnimations();
};
