#pragma once
// The cut-out kingdom of the cart's stage: small actors that build their pieces and their
// motions and start them when their stage asks. Sunny pieces rise (StartTravelAnim) and
// drop (Hide, a fall whose end hides the piece); dark pieces only rise (Show). Three
// motions: a rise (a straight line, linear, once), a rise followed by a wobble on a spring
// anchored at the raised point, and a fall back to the rest point. Positions are the
// stage's (the design screen's). An actor keeps no state of the play.
#include <memory>

#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TCirclePathAnim;
class TLinePathTimeAnim;
class TRotationAnim;
class TSceneNode;
class TSpring2DAnim;
class TWarbleSceneNode;

// The rise and wobble of one piece: a path of the rise, then the spring (mass 3, damping
// 15, stiffness 300, 2500 ms, no gravity, rest length 1) from the given velocity.
struct TTheaterCartRiseWobble {
  TTheaterCartRiseWobble(TBaseSceneNode* node, const TVec3& rest, const TVec3& raised, float riseMs,
                         const TVec3& velocity);
  ~TTheaterCartRiseWobble();
  TTheaterCartRiseWobble(const TTheaterCartRiseWobble&) = delete;
  TTheaterCartRiseWobble& operator=(const TTheaterCartRiseWobble&) = delete;

  std::unique_ptr<TAnimationPath> m_Path;
  TLinePathTimeAnim* m_Up;  // owned by the path
  TSpring2DAnim* m_Spring;  // owned by the path
};

// ---- the sunny kingdom ----------------------------------------------------------------

class TTheaterCartHappyTrees : public TBaseSceneNode {
 public:
  explicit TTheaterCartHappyTrees(TBaseSceneNode* stage);
  ~TTheaterCartHappyTrees() override;
  void StartTravelAnim();
  void Hide();

  TBaseSceneNode* m_TheaterCartHappyLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_LeftTree;
  TSceneNode* m_RightTree;
  std::unique_ptr<TTheaterCartRiseWobble> m_LeftTreeAnim;
  std::unique_ptr<TLinePathTimeAnim> m_LeftTreeDown;
  std::unique_ptr<TTheaterCartRiseWobble> m_RightTreeAnim;
  std::unique_ptr<TLinePathTimeAnim> m_RightTreeDown;
};

class TTheaterCartHappyFlags : public TBaseSceneNode {
 public:
  explicit TTheaterCartHappyFlags(TBaseSceneNode* stage);
  ~TTheaterCartHappyFlags() override;
  void StartTravelAnim();
  void Hide();

  TBaseSceneNode* m_TheaterCartHappyLevel;
  TBaseSceneNode* m_Root;
  TWarbleSceneNode* m_LeftFlag;
  TWarbleSceneNode* m_RightFlag;
  std::unique_ptr<TLinePathTimeAnim> m_LeftFlagUp;
  std::unique_ptr<TLinePathTimeAnim> m_LeftFlagDown;
  std::unique_ptr<TLinePathTimeAnim> m_RightFlagUp;
  std::unique_ptr<TLinePathTimeAnim> m_RightFlagDown;
};

class TTheaterCartHappyFlames : public TBaseSceneNode {
 public:
  explicit TTheaterCartHappyFlames(TBaseSceneNode* stage);
  ~TTheaterCartHappyFlames() override;
  // The glows fade in, then the flames rise.
  void StartTravelAnim();
  // The glows fade out, then the flames fall; a fall's end hides its flame and glow.
  void Hide();

  TBaseSceneNode* m_TheaterCartHappyLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_LeftLight;
  TSceneNode* m_MiddleLight;
  TSceneNode* m_RightLight;
  std::unique_ptr<TAlphaAnim> m_LeftLightFadeIn, m_MiddleLightFadeIn, m_RightLightFadeIn;
  std::unique_ptr<TAlphaAnim> m_LeftLightFadeOut, m_MiddleLightFadeOut, m_RightLightFadeOut;
  TWarbleSceneNode* m_LeftFlame;
  TWarbleSceneNode* m_MiddleFlame;
  TWarbleSceneNode* m_RightFlame;
  std::unique_ptr<TLinePathTimeAnim> m_LeftFlameUp, m_MiddleFlameUp, m_RightFlameUp;
  std::unique_ptr<TLinePathTimeAnim> m_LeftFlameDown, m_MiddleFlameDown, m_RightFlameDown;
};

class TTheaterCartHappyWindmills : public TBaseSceneNode {
 public:
  explicit TTheaterCartHappyWindmills(TBaseSceneNode* stage);
  ~TTheaterCartHappyWindmills() override;
  // The sails start turning, then the windmills rise.
  void StartTravelAnim();
  // The windmills fall (right first); the sails keep turning.
  void Hide();

  TBaseSceneNode* m_TheaterCartHappyLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_LeftWindmill;
  TSceneNode* m_RightWindmill;
  TSceneNode* m_LeftWindmillMask;
  TSceneNode* m_RightWindmillMask;
  std::unique_ptr<TLinePathTimeAnim> m_LeftWindmillUp, m_RightWindmillUp;
  std::unique_ptr<TLinePathTimeAnim> m_LeftWindmillDown, m_RightWindmillDown;
  std::unique_ptr<TRotationAnim> m_LeftRotate, m_RightRotate;
};

class TTheaterCartHappyBalloons : public TBaseSceneNode {
 public:
  explicit TTheaterCartHappyBalloons(TBaseSceneNode* stage);
  ~TTheaterCartHappyBalloons() override;
  // The balloons rise; at the end of its rise each starts circling for ever.
  void StartTravelAnim();
  // The balloons fall; the circling is not stopped.
  void Hide();
  void OnLeftUpDone();
  void OnMiddleUpDone();
  void OnRightUpDone();

  TBaseSceneNode* m_TheaterCartHappyLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_LeftBalloon;
  TSceneNode* m_MiddleBalloon;
  TSceneNode* m_RightBalloon;
  std::unique_ptr<TLinePathTimeAnim> m_LeftBalloonUp, m_MiddleBalloonUp, m_RightBalloonUp;
  std::unique_ptr<TLinePathTimeAnim> m_LeftBalloonDown, m_MiddleBalloonDown, m_RightBalloonDown;
  std::unique_ptr<TCirclePathAnim> m_LeftRotate, m_MiddleRotate, m_RightRotate;
};

// ---- the dark kingdom -------------------------------------------------------------------

class TTheaterCartDarkMoon : public TBaseSceneNode {
 public:
  explicit TTheaterCartDarkMoon(TBaseSceneNode* stage);
  ~TTheaterCartDarkMoon() override;
  void Show();

  TBaseSceneNode* m_TheaterCartDestroyLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_Moon;
  std::unique_ptr<TTheaterCartRiseWobble> m_MoonAnim;
};

class TTheaterCartDarkFlags : public TBaseSceneNode {
 public:
  explicit TTheaterCartDarkFlags(TBaseSceneNode* stage);
  ~TTheaterCartDarkFlags() override;
  void Show();

  TBaseSceneNode* m_TheaterCartDestroyLevel;
  TBaseSceneNode* m_Root;
  TWarbleSceneNode* m_LeftFlag;
  TWarbleSceneNode* m_RightFlag;
  std::unique_ptr<TLinePathTimeAnim> m_LeftFlagUp, m_RightFlagUp;
};

class TTheaterCartDarkFlames : public TBaseSceneNode {
 public:
  explicit TTheaterCartDarkFlames(TBaseSceneNode* stage);
  ~TTheaterCartDarkFlames() override;
  void Show();

  TBaseSceneNode* m_TheaterCartDestroyLevel;
  TBaseSceneNode* m_Root;
  TWarbleSceneNode* m_LeftFlame;
  TWarbleSceneNode* m_MidLeftFlame;
  TWarbleSceneNode* m_MidRightFlame;
  TWarbleSceneNode* m_RightFlame;
  std::unique_ptr<TLinePathTimeAnim> m_LeftFlameUp, m_MidLeftFlameUp, m_MidRightFlameUp, m_RightFlameUp;
};

class TTheaterCartFrontDarkFlame : public TBaseSceneNode {
 public:
  explicit TTheaterCartFrontDarkFlame(TBaseSceneNode* stage);
  ~TTheaterCartFrontDarkFlame() override;
  // The branch's rise and wobble, then the flame's rise.
  void Show();

  TBaseSceneNode* m_TheaterCartDestroyLevel;
  TBaseSceneNode* m_Root;
  TWarbleSceneNode* m_Flame;
  TSceneNode* m_Tree;
  TSceneNode* m_Mask;
  std::unique_ptr<TLinePathTimeAnim> m_FlameUp;
  std::unique_ptr<TTheaterCartRiseWobble> m_TreeAnim;
};

class TTheaterCartDarkTrees : public TBaseSceneNode {
 public:
  explicit TTheaterCartDarkTrees(TBaseSceneNode* stage);
  ~TTheaterCartDarkTrees() override;
  void Show();

  TBaseSceneNode* m_TheaterCartDarkLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_LeftTree;
  TSceneNode* m_RightTree;
  std::unique_ptr<TTheaterCartRiseWobble> m_LeftTreeAnim;
  std::unique_ptr<TTheaterCartRiseWobble> m_RightTreeAnim;
};

// The king's statue and its flag move as one: the root itself rises.
class TTheaterCartDarkStatue : public TBaseSceneNode {
 public:
  explicit TTheaterCartDarkStatue(TBaseSceneNode* stage);
  ~TTheaterCartDarkStatue() override;
  void Show();

  TBaseSceneNode* m_TheaterCartDestroyLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_Statue;
  TWarbleSceneNode* m_Flag;
  std::unique_ptr<TTheaterCartRiseWobble> m_StatueAnim;
};
