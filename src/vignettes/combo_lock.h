#pragma once
// Kind 5, "ComboLock": a round lock whose dial the player turns by dragging. The dial has
// 16 positions of 22.5 degrees; the combination 5, 10, 3, 6 is entered one position at a
// time by letting go of the dial on it. A right entry turns the next of the four
// indicators open; a release anywhere else, or more than 720 degrees of net turning in
// one drag once an entry is in, locks everything again. The fourth entry spins the dial
// and the indicators, slides the bars off the top and closes the close-up as completed.
#include <array>
#include <cstdint>
#include <memory>

#include "core/records/underground_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAnimationPath;
class TDelayAnim;
class TLinePathTimeAnim;
class TMouseRotationFixedPositionAnim;
class TRotateByAnim;
class TRotationAnim;
class TShakeAnim;
class TStencilSceneNode;
class TComboLockVignette;

// The position number (0..15) of a dial turned by the angle in degrees: the nearest of the
// 22.5-degree positions, an exact half counting as the lower one.
int32_t AngleToNumber(float angle);

// The dial: this node turns about the dial's centre as the mouse drags it.
class TComboLockDial : public TBaseSceneNode {
 public:
  TComboLockDial(TComboLockVignette* vignette, const std::string& picture);
  ~TComboLockDial() override;

  // On: the turn follows the mouse and the turning sound starts (once); off: both stop.
  void FollowMouse(bool on);
  // The fixed point of the turn, on the design screen.
  void ResetCenter(float x, float y);
  void EnableMouse(bool flag);

  TComboLockVignette* m_vignette;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_mouseAnim;
  TSceneNode* m_dial = nullptr;
};

class TComboLockIndicator : public TSceneNode {
 public:
  explicit TComboLockIndicator(const std::string& picture);
  ~TComboLockIndicator() override;

  // Turns open (unlock) or closed, animated in 100 ms or at once; nothing when it is
  // already so.
  void Indicate(bool unlock, bool animate);

  std::unique_ptr<TRotateByAnim> m_lockAnim;
  std::unique_ptr<TRotateByAnim> m_unlockAnim;
  bool m_locked = true;
};

class TComboLockVignette : public TCircleVignette {
 public:
  explicit TComboLockVignette(TComboLockSaveState* saveState);
  ~TComboLockVignette() override;

  bool Update(float frameTime) override;
  void OnVignetteOpened() override;
  void OnSkip() override;

  void OnDialPress();
  void OnDialRelease();
  void CheckValue(int32_t position);
  void ResetLock();
  void ResetIndicators();
  void OnFinalComplete();

  int32_t m_lastNum = -1;
  int32_t m_currNum = -1;
  bool m_clockwise = false;
  TComboLockSaveState* m_saveState;
  TSceneNode* m_background = nullptr;
  TBaseSceneNode* m_root = nullptr;
  TComboLockDial* m_dial = nullptr;
  TSceneNode* m_knob = nullptr;
  TSceneNode* m_shadow = nullptr;
  TSceneNode* m_topBarMask = nullptr;
  TStencilSceneNode* m_stencil = nullptr;
  std::array<TSceneNode*, 4> m_bar{};
  float m_angleSum = 0.0f;
  std::array<TComboLockIndicator*, 4> m_indicator{};
  std::unique_ptr<TAnimationPath> m_finalAnim;
  // The final path's.
  TDelayAnim* m_initDelay = nullptr;
  TDelayAnim* m_spinDelay = nullptr;
  TRotationAnim* m_dialSpin = nullptr;
  std::array<TRotationAnim*, 4> m_indiSpin{};
  std::array<TLinePathTimeAnim*, 4> m_barAnim{};
  TDelayAnim* m_finalDelay = nullptr;
  std::unique_ptr<TShakeAnim> m_shakeAnim;
  TShakeAnim* m_violentShakeAnim = nullptr;  // the final path's

 private:
  TComboLockVignette(TComboLockSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateBars();
  void CreateDial();
  void CreateIndicators();
  void CreateAnimations();
  void ApplySaveState();
  std::unique_ptr<TComboLockSaveState> m_ownRecord;
};
