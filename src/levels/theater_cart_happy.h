#pragma once
// The first stage of the cart's play: a grey, empty kingdom under a chalk outline of the
// sun. Traced with the crayon on a sketch board ("SunDraw"), the kingdom comes alive: the
// sun and its lights fade in, the clouds drift off, the castle's shadow fades and the
// sunny pieces pop up; three seconds later the curtain falls. The stage always starts
// untraced, whatever its record says: the board completes by its third stroke anyway.
#include <memory>

#include "levels/theater_cart_nodes.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TLinePathTimeAnim;
class TSketchBoard;
class TTheaterCartHappyBalloons;
class TTheaterCartHappyFlags;
class TTheaterCartHappyFlames;
class TTheaterCartHappyTrees;
class TTheaterCartHappyWindmills;

class TTheaterCartHappyLevel : public TTheaterCartStage {
 public:
  explicit TTheaterCartHappyLevel(TTheaterCartLevel* cartLevel);
  ~TTheaterCartHappyLevel() override;

  // Restores nothing: the tracing is always done again.
  void ApplySaveState() override {}
  void OnDrawComplete();
  void OnDrawWrong();
  void OnSunAddFadeIn();

  TSketchBoard* SketchArea() const { return m_SketchArea; }
  TSceneNode* EmptyBackground() const { return m_EmptyBackground; }
  TSceneNode* ChalkOutline() const { return m_ChalkOutline; }
  TBaseSceneNode* SunRoot() const { return m_SunRoot; }
  TSceneNode* SunAdd() const { return m_SunAdd; }
  TSceneNode* Cloud1() const { return m_Cloud1; }
  TTheaterCartHappyTrees* Trees() const { return m_Trees; }
  TTheaterCartHappyBalloons* Balloons() const { return m_Balloons; }
  TAlphaPulsateAnim* SunAddPulse() const { return m_SunAddPulse.get(); }

 private:
  TSceneNode* m_EmptyBackground = nullptr;
  TSceneNode* m_ChalkOutline = nullptr;
  TTheaterCartHappyTrees* m_Trees = nullptr;
  TSketchBoard* m_SketchArea = nullptr;
  TSceneNode* m_CastleShadow = nullptr;
  std::unique_ptr<TAlphaAnim> m_ShadowFadeOut;
  TSceneNode* m_Castle = nullptr;
  TTheaterCartHappyFlags* m_Flags = nullptr;
  TTheaterCartHappyFlames* m_Flames = nullptr;
  TTheaterCartHappyWindmills* m_Windmills = nullptr;
  TTheaterCartHappyBalloons* m_Balloons = nullptr;
  TSceneNode* m_Cloud1 = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_Cloud1MoveOff;
  TSceneNode* m_Cloud2 = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_Cloud2MoveOff;
  TBaseSceneNode* m_SunRoot = nullptr;
  TSceneNode* m_BkgSun = nullptr;
  std::unique_ptr<TAlphaAnim> m_SunFadeIn;
  TBaseSceneNode* m_RimRoot = nullptr;
  TSceneNode* m_RimLight1 = nullptr;
  std::unique_ptr<TAlphaAnim> m_RimFadeIn;
  TSceneNode* m_RimLight2 = nullptr;
  std::unique_ptr<TAlphaAnim> m_Rim2FadeIn;
  TSceneNode* m_SunAdd = nullptr;
  std::unique_ptr<TAlphaAnim> m_SunAddFadeIn;
  std::unique_ptr<TAlphaPulsateAnim> m_SunAddPulse;
};
