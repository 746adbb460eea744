#pragma once
// The third stage of the cart's play: the sunny kingdom pops up again and the finished
// dragon flies in. A click on its head sends a fireball at the kingdom; where the first
// one lands the sunny kingdom falls away and the dark one rises under a storm, and three
// seconds later the curtain falls.
#include <memory>

#include "levels/theater_cart_nodes.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TAnimationPath;
class TLinePathTimeAnim;
class TRotateByTimeAnim;
class TSceneNode;
class TTheaterCartDarkClouds;
class TTheaterCartDarkFlags;
class TTheaterCartDarkFlames;
class TTheaterCartDarkMoon;
class TTheaterCartDarkStatue;
class TTheaterCartDarkTrees;
class TTheaterCartDestroyLevel;
class TTheaterCartFrontDarkFlame;
class TTheaterCartHappyBalloons;
class TTheaterCartHappyFlags;
class TTheaterCartHappyFlames;
class TTheaterCartHappyTrees;
class TTheaterCartHappyWindmills;
class TVectorTimePathAnim;
class TWarbleSceneNode;

// The whole puppet, nodding and flapping, with no hot spots: a click on the head makes it
// breathe fire.
class TTheaterCartDestroyDragon : public TBaseSceneNode {
 public:
  explicit TTheaterCartDestroyDragon(TTheaterCartDestroyLevel* stage);
  ~TTheaterCartDestroyDragon() override;

  // Flies in from the left, nodding, flapping and bobbing.
  void OnScreenEnter();
  void OnScreenExit();
  // Unless the jaw still moves: growl, work the jaw, send a fireball from the mouth and
  // count the click as the task's step.
  void ShootFireball();

  TBaseSceneNode* m_Root;
  TSceneNode* m_Body;
  TBaseSceneNode* m_HeadRoot;
  TSceneNode* m_Head;
  TSceneNode* m_Wing;
  TSceneNode* m_Mouth;
  TSceneNode* m_Spear;
  TWarbleSceneNode* m_SpearFlag;
  std::unique_ptr<TRotateByTimeAnim> m_HeadRotationAnim;
  std::unique_ptr<TRotateByTimeAnim> m_WingRotationAnim;
  std::unique_ptr<TVectorTimePathAnim> m_DragonBobAnim;
  std::unique_ptr<TAnimationPath> m_ShootFireBallAnim;
  TVectorTimePathAnim* m_ShootFireBallMouthOpenAnim;   // owned by the jaw path
  TDelayAnim* m_ShootFireBallDelayAnim;                // owned by the jaw path
  TVectorTimePathAnim* m_ShootFireBallMouthCloseAnim;  // owned by the jaw path
  std::unique_ptr<TLinePathTimeAnim> m_TravelAnim;

 private:
  TTheaterCartDestroyLevel* m_TheaterCartDestroyLevel;
};

class TTheaterCartDestroyLevel : public TTheaterCartStage {
 public:
  explicit TTheaterCartDestroyLevel(TTheaterCartLevel* cartLevel);
  ~TTheaterCartDestroyLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ShootFireBall(const TVec3& point);
  // The first fireball to land destroys the kingdom.
  void OnFireBallPathFinished();
  // Sunny kingdom down, dark kingdom and storm up, the fire's sound, and the finale.
  void BeginTransformation();
  void OnHappyFadeOut();
  void OnHappyCastleFadeOut();

  TTheaterCartDestroyDragon* Dragon() const { return m_Dragon; }
  TSceneNode* HappyBackground() const { return m_HappyBackground; }
  TSceneNode* DarkBackground() const { return m_DarkBackground; }
  TSceneNode* CastleHappy() const { return m_CastleHappy; }
  TBaseSceneNode* FireBall() const { return m_FireBall; }
  TTheaterCartHappyTrees* TreesHappy() const { return m_TreesHappy; }
  TTheaterCartDarkMoon* Moon() const { return m_Moon; }
  TTheaterCartDarkStatue* Statue() const { return m_Statue; }
  TTheaterCartDarkClouds* DarkClouds() const { return m_DarkClouds; }
  TAlphaPulsateAnim* FirePulse() const { return m_FirePulse.get(); }

 private:
  // The dark kingdom as the record left it: shown at once, without a sound.
  void ShowDestroyed();

  TSceneNode* m_HappyBackground = nullptr;
  TSceneNode* m_DarkBackground = nullptr;
  TTheaterCartHappyTrees* m_TreesHappy = nullptr;
  TSceneNode* m_CastleHappy = nullptr;
  TTheaterCartHappyFlags* m_FlagsHappy = nullptr;
  TTheaterCartHappyFlames* m_FlamesHappy = nullptr;
  TTheaterCartHappyWindmills* m_WindmillsHappy = nullptr;
  TTheaterCartHappyBalloons* m_BalloonsHappy = nullptr;
  TSceneNode* m_DarkCastle = nullptr;
  TSceneNode* m_CastleShadow = nullptr;
  TTheaterCartDestroyDragon* m_Dragon = nullptr;
  TBaseSceneNode* m_FireBall = nullptr;
  TTheaterCartDarkMoon* m_Moon = nullptr;
  TTheaterCartDarkFlags* m_DarkFlags = nullptr;
  TSceneNode* m_FireGlow = nullptr;
  TTheaterCartDarkFlames* m_DarkFlames = nullptr;
  TTheaterCartFrontDarkFlame* m_FrontFlame = nullptr;
  TTheaterCartDarkTrees* m_DarkTrees = nullptr;
  TTheaterCartDarkClouds* m_DarkClouds = nullptr;
  TSceneNode* m_TowerLights = nullptr;
  TTheaterCartDarkStatue* m_Statue = nullptr;
  std::unique_ptr<TAnimationPath> m_FireBallAnim;
  TAlphaAnim* m_FireBallAlphaAnim = nullptr;          // owned by the path
  TVectorTimePathAnim* m_FireBallPathAnim = nullptr;  // owned by the path
  std::unique_ptr<TAlphaAnim> m_HappyBGFadeOut;
  std::unique_ptr<TAlphaAnim> m_HappyCastleFadeOut;
  std::unique_ptr<TAlphaPulsateAnim> m_FirePulse;
  std::unique_ptr<TAlphaPulsateAnim> m_TowerLightPulse;
  bool m_Transformed = false;  // the dark kingdom is up in this stage's life
};
