#pragma once
// The frog pond's parts: the rippling water, a frog on its lily pad (tongue and stomach),
// a circling fly, the frog that leaps into the pond at the end, the chest that rises with
// the dye powders, and the reset button. Each part frees the animations it made; the fly
// and leap frame lists belong to the pond close-up and outlive every picture that shows
// them.
#include <cstdint>
#include <memory>

#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"

class TAlphaAnim;
class TDelayAnim;
class TFadeHoldFadeAnim;
class TFrogSaveState;
class TFrogVignette;
class TInventoryItemSceneNode;
class TScaleTimeAnim;
class TVectorPathAnim;

class TFrogPond : public TBaseSceneNode {
 public:
  TFrogPond();
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  // Amplitude 0.06 x + 0.05 and frequency 2.5 x + 1.5 on both axes.
  void Eval(float x);
  void SetWaterAlpha(float alpha);

  float m_intensity = 0.0f;
  TWarbleSceneNode* m_water = nullptr;
};

class TFly : public TSceneNode {
 public:
  TFly(TFrogVignette* vignette, int32_t id);
  void Show(bool animate = false);
  void Hide(bool animate = false);
  // The idle frames play whether the fly moves or not.
  void SetAnimation(bool moving);
  int32_t ID() const { return m_ID; }

  TFrogVignette* m_FrogVignette;
  float m_OldAngle = 0.0f;
  int32_t m_ID;
};

class TFrog : public TBaseSceneNode {
 public:
  TFrog(TFrogVignette* vignette, int32_t id);
  ~TFrog() override;

  void OnFrogPress();
  void Lick(int32_t flyID);
  void OnTongueStretchStop();
  void OnTongueRetractStop();
  void SetEaten(bool eaten, bool animate);
  void SpitFly();
  void Leap();
  void FadeOut(bool animate);
  void Show();
  void EnableMouse(bool on);

  TFrogVignette* m_FrogVignette;
  int32_t m_ID;
  TSceneNode* m_frog = nullptr;
  TSceneNode* m_tongue = nullptr;
  TSceneNode* m_stomach = nullptr;
  std::unique_ptr<TScaleTimeAnim> m_stomachGrow;
  std::unique_ptr<TScaleTimeAnim> m_stomachShrink;
  std::unique_ptr<TScaleTimeAnim> m_tongueStretch;
  std::unique_ptr<TScaleTimeAnim> m_tongueRetract;
  int32_t m_flyToLickID = -1;
  std::unique_ptr<TAlphaAnim> m_fadeOut;
  std::unique_ptr<TDelayAnim> m_spitDelay;
};

class TLeapFrog : public TBaseSceneNode {
 public:
  TLeapFrog(TFrogVignette* vignette, int32_t id);
  ~TLeapFrog() override;

  void ApplyTint();
  // Towards the pond's middle, a random 150 to 299 units at 300 units a second.
  void Leap();
  void OnDiveUpdate();
  void Splash();
  void OnDiveStop();
  void OnLeapMoveStop();
  void ShowLegs();
  void HideLegs();

  TSceneNode* m_leap = nullptr;
  TSceneNode* m_splash = nullptr;
  TFrogVignette* m_vignette;
  int32_t m_id;
  std::unique_ptr<TAlphaAnim> m_leapFadeIn;
  std::unique_ptr<TVectorPathAnim> m_leapMove;
  std::unique_ptr<TScaleTimeAnim> m_leapShrink;
  std::unique_ptr<TScaleTimeAnim> m_splashGrow;
  std::unique_ptr<TFadeHoldFadeAnim> m_splashFade;
};

class TFrogChest : public TBaseSceneNode {
 public:
  explicit TFrogChest(TFrogVignette* vignette);
  ~TFrogChest() override;

  void RevealChest(bool animate);
  void OnBoilStop();
  void ShowChestClosed(bool animate);
  void OnChestRevealStop();
  void OnChestClosedPress();
  void HideChestClosed();
  void ShowChestOpen();
  void UpdatePowders();
  void OnRedPress();
  void OnBluePress();
  void OnYellowPress();
  void OnChestFadeInStart();
  void ApplySaveState();

  TFrogVignette* m_vignette;
  TSceneNode* m_chestOpen = nullptr;
  TSceneNode* m_chestClosed = nullptr;
  TInventoryItemSceneNode* m_redPowder = nullptr;
  TInventoryItemSceneNode* m_bluePowder = nullptr;
  TInventoryItemSceneNode* m_yellowPowder = nullptr;
  std::unique_ptr<TAlphaAnim> m_chestFadeIn;
  std::unique_ptr<TScaleTimeAnim> m_chestScaleUp;
  TBaseSceneNode* m_surfaceEmitter = nullptr;
  TBaseSceneNode* m_wakeEmitter = nullptr;
  std::unique_ptr<TDelayAnim> m_surfaceDelay;

 private:
  TFrogSaveState& Record() const;
};

// Pressed, it puts the flies back, then shrinks away and grows back over about 8 s.
class TFrogReset : public TWarbleSceneNode {
 public:
  explicit TFrogReset(TFrogVignette* vignette);
  ~TFrogReset() override;

  void OnResetPress();
  void OnScreenEnter();

  TFrogVignette* m_vignette;
  std::unique_ptr<TScaleTimeAnim> m_scaleDown;
  std::unique_ptr<TScaleTimeAnim> m_scaleUp;
  std::unique_ptr<TFadeHoldFadeAnim> m_fadeOut;
  std::unique_ptr<TFadeHoldFadeAnim> m_fadeIn;
  std::unique_ptr<TDelayAnim> m_delay;
  TBaseSceneNode* m_emitter = nullptr;

 private:
  // Each step of the shrink, wait and grow starts the next when it ends.
  void WireSteps();
};
