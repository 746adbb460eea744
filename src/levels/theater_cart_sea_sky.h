#pragma once
// The sea and sky of the cart's stages: rocking wave strips (scrolling once while the
// dragon's world travels), still and moving clouds, and the destroy stage's storm, whose
// clouds slide in and then throw lightning flashes with thunder at random intervals for
// as long as its triggers are armed.
#include <cstdint>
#include <memory>

#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"

class TAlphaRandomAnim;
class TDelayAnim;
class TImageScrollingAnim;
class TLinePathTimeAnim;
class TSceneNode;
class TTriggerListenerListener;
class TVectorTimePathAnim;

// A strip of waves rocking on the spot. With n the strip's number, d = -1 for odd n and
// +1 for even n and k = n div 2 + 1: the strip swings by 20 x d over k x 2000 ms and bobs
// by 10 down over k x 1000 ms, both looping back and forth, eased.
class TTheaterCartTowerWave : public TBaseSceneNode {
 public:
  TTheaterCartTowerWave(int32_t number, const TVec3& position);
  ~TTheaterCartTowerWave() override;
  void StartWaveAnimation();
  void StopWaveAnimation();

  int32_t m_ID;
  TSceneNode* m_Wave1;
  TSceneNode* m_Wave2;
  std::unique_ptr<TVectorTimePathAnim> m_UpDownAnim;
  std::unique_ptr<TVectorTimePathAnim> m_LeftRightAnim;

 protected:
  TTheaterCartTowerWave(int32_t number, const TVec3& position, const std::string& image);
};

// The dragon stage's strip: also scrolls once (11 s, eased to rest) on StartTravelAnim,
// one picture cycle per n x 20000 ms.
class TTheaterCartWave : public TTheaterCartTowerWave {
 public:
  TTheaterCartWave(int32_t number, const TVec3& position);
  ~TTheaterCartWave() override;
  void StartTravelAnim();

  std::unique_ptr<TImageScrollingAnim> m_ScrollingAnim;
};

// A cloud standing at its start point; its 7 s entrance is built but nothing starts it.
class TTheaterCartCloud : public TBaseSceneNode {
 public:
  TTheaterCartCloud(int32_t number, const TVec3& start, const TVec3& end);
  ~TTheaterCartCloud() override;

  int32_t m_ID;
  TBaseSceneNode* m_Root;
  TSceneNode* m_Cloud;
  std::unique_ptr<TLinePathTimeAnim> m_EntranceAnim;
};

class TTheaterCartTowerClouds : public TBaseSceneNode {
 public:
  explicit TTheaterCartTowerClouds(TBaseSceneNode* stage);

  TBaseSceneNode* m_TheaterCartTowerLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_Cloud1;
  TSceneNode* m_Cloud2;
  TSceneNode* m_Cloud3;
};

class TTheaterCartTowerTopClouds : public TBaseSceneNode {
 public:
  explicit TTheaterCartTowerTopClouds(TBaseSceneNode* stage);
  ~TTheaterCartTowerTopClouds() override;
  // The three clouds move out of the way (1 s).
  void MoveOut();

  TBaseSceneNode* m_TheaterCartTowerTopLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_Cloud1;
  TSceneNode* m_Cloud2;
  TSceneNode* m_Cloud3;
  std::unique_ptr<TLinePathTimeAnim> m_Cloud1Out, m_Cloud2Out, m_Cloud3Out;
};

class TTheaterCartDarkClouds : public TBaseSceneNode {
 public:
  explicit TTheaterCartDarkClouds(TBaseSceneNode* stage);
  // Disarms and stops the flash cycle before anything is freed.
  ~TTheaterCartDarkClouds() override;

  // The clouds slide in (3 s).
  void Show();
  // Arm / disarm the four triggers (clouds arrived, three flash ends).
  void OnShowScreen();
  void OnLeaveScreen();
  void OnCloudsEntered();
  void OnLightning1End();
  void OnLightning2End();
  void OnLightning3End();
  void OnDelay1End();
  void OnDelay2End();
  void OnDelay3End();

  TBaseSceneNode* m_Root;
  TBaseSceneNode* m_TheaterCartDestroyLevel;
  TSceneNode* m_Cloud1;
  TSceneNode* m_Cloud2;
  TSceneNode* m_Lightning1;
  TSceneNode* m_Lightning2;
  TSceneNode* m_Lightning3;
  std::unique_ptr<TLinePathTimeAnim> m_Cloud1Enter;
  std::unique_ptr<TLinePathTimeAnim> m_Cloud2Enter;
  TTriggerListenerListener* m_cloudListenerListener;  // owned by m_Cloud1Enter
  std::unique_ptr<TAlphaRandomAnim> m_Lightning1PulsateAnim;
  std::unique_ptr<TDelayAnim> m_Lightning1DelayAnim;
  TTriggerListenerListener* m_TriggerListenerListener1;  // owned by its pulse
  std::unique_ptr<TAlphaRandomAnim> m_Lightning2PulsateAnim;
  std::unique_ptr<TDelayAnim> m_Lightning2DelayAnim;
  TTriggerListenerListener* m_TriggerListenerListener2;
  std::unique_ptr<TAlphaRandomAnim> m_Lightning3PulsateAnim;
  std::unique_ptr<TDelayAnim> m_Lightning3DelayAnim;
  TTriggerListenerListener* m_TriggerListenerListener3;

 private:
  void FlashEnded(TDelayAnim* delay);
  void Flash(TAlphaRandomAnim* pulse);
};
