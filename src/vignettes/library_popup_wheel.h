#pragma once
// The pop-up book's weather wheel and its three glowing rings. The wheel grows in when the
// book's video ends and then turns after the mouse while held; released on a symbol whose
// ring glows, the book snaps it there and plays the weather (library_popup_book.cpp).
#include <memory>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TAnimationPath;
class TDelayAnim;
class TLBPopupSaveState;
class TLBPopupVignette;
class TMouseRotationFixedPositionAnim;
class TScaleJiggleAnim;
class TScaleTimeAnim;

class TLBPopupWheel : public TSceneNode {
 public:
  explicit TLBPopupWheel(TLBPopupVignette* vignette);
  ~TLBPopupWheel() override;

  void OnPress();
  void OnRelease();
  void StartSpin();
  void StopSpin();
  void EnableMouse(bool on);
  // The symbol windows on the wheel's rotation, bounds excluded.
  bool IsCloud() const;
  bool IsDrops() const;
  bool IsSwirl() const;
  void SnapToCloud();
  void SnapToDrops();
  void SnapToSwirl();
  // Grows the wheel in; it takes presses again once full size.
  void StartScale();
  void Reset();
  void ApplySaveState(const TLBPopupSaveState& record);
  void DisableGlow();

  TLBPopupVignette* m_vignette;
  TSceneNode* m_tab = nullptr;
  TSceneNode* m_tabGlow = nullptr;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_mouseRotate;
  std::unique_ptr<TAnimationPath> m_scalePath;
  TScaleTimeAnim* m_scaleUp = nullptr;           // the path's
  TScaleTimeAnim* m_scaleNormal = nullptr;       // the path's
  TScaleJiggleAnim* m_scaleJiggle = nullptr;     // the path's
  TDelayAnim* m_scaleJiggleDelay = nullptr;      // the path's
  std::unique_ptr<TAlphaPulsateAnim> m_tabGlowPulse;

 private:
  void CreateAnimation();
  void OnScaleJiggleDelayStop();
  void OnScalePathStop();
};

class TLBPopupRing : public TSceneNode {
 public:
  TLBPopupRing();
  ~TLBPopupRing() override;

  // On: the glow fades in, then pulses with its particles. Off: it fades out.
  void Activate(bool on);
  void OnFadeInStop();

  std::unique_ptr<TAlphaAnim> m_fadeIn;
  std::unique_ptr<TAlphaAnim> m_fadeOut;
  std::unique_ptr<TAlphaPulsateAnim> m_pulse;
};
