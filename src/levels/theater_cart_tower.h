#pragma once
// The fourth stage of the cart's play: a dark seaside with a tower. Traced with the
// crayon, the moon lifts the darkness and the tower's outline shows; traced in turn, the
// tower top shows a window and a pull tab. Pulling the tab slides the iris puppet out and
// nine lanterns appear; swinging her brush arm and letting go flings magic along a
// straight line, lighting every unlit lantern it touches. All nine lit: sunrise, and a
// second later the curtain falls. Tracings, iris and lanterns persist in the record.
#include <memory>
#include <vector>

#include "levels/theater_cart_nodes.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class THorizontalMouseDragAnim;
class TLinePathTimeAnim;
class TMouseRotationFixedPositionAnim;
class TSceneNode;
class TSketchBoard;
class TTheaterCartTowerClouds;
class TTheaterCartTowerLevel;
class TTheaterCartTowerWave;
class TTrajectoryAnim;
class TWarbleSceneNode;

// A lantern: a small flame to hit (a circle of radius 10 at its origin), its light and
// its glow.
class TTheaterCartTowerTarget : public TBaseSceneNode {
 public:
  TTheaterCartTowerTarget(TTheaterCartTowerLevel* stage, int32_t number, const std::string& lightImage,
                          float glowScale);
  ~TTheaterCartTowerTarget() override;
  // Lit by the magic: recorded, then the stage checks whether all burn.
  void LightUp();
  // Lit as a restore: neither recorded nor checked.
  void LightUpNoCheck();
  void OnFlameFadeOut();

  TTheaterCartTowerLevel* m_TheaterCartTowerLevel;
  TSceneNode* m_Flame;
  TSceneNode* m_Light;
  TSceneNode* m_Glow;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  std::unique_ptr<TAlphaAnim> m_FlameFadeOut;
  std::unique_ptr<TAlphaAnim> m_LightFadeIn;
  std::unique_ptr<TAlphaPulsateAnim> m_GlowPulse;
  bool m_Hit = false;
  int32_t m_ID;
  TBaseSceneNode* m_emitterHit;
};

// The iris's magic: no picture, only its particles; flies straight at speed 800 until it
// leaves the screen.
class TTheaterCartTowerMagicBall : public TBaseSceneNode {
 public:
  TTheaterCartTowerMagicBall(TTheaterCartTowerLevel* stage, const TVec3& position, float angle);
  ~TTheaterCartTowerMagicBall() override;
  void Shoot(const TVec3& point, float angle);
  void StopAnimation();

  TTheaterCartTowerLevel* m_TheaterCartTowerLevel;
  float m_TrajectoryAngle;
  std::unique_ptr<TTrajectoryAnim> m_TrajectoryAnim;
};

// The iris puppet in the tower's window: the pull tab that slides her out, and her brush
// arm that the player swings to shoot.
class TTheaterCartTowerIris : public TBaseSceneNode {
 public:
  explicit TTheaterCartTowerIris(TTheaterCartTowerLevel* stage);
  ~TTheaterCartTowerIris() override;
  // The iris and her arm show and the tab pops up.
  void ShowTab();
  void OnShowTabDone();
  void OnTabPress();
  void OnTabRelease();
  void OnTabDrag();
  void PlaceIris();
  void StartDragRotation();
  void StopDragRotation();
  void Shoot();

  TTheaterCartTowerLevel* m_TheaterCartTowerLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_InsideWindow;
  TSceneNode* m_PullTab;
  TSceneNode* m_Window;
  TSceneNode* m_TowerTop;
  TSceneNode* m_Iris;
  TSceneNode* m_BrushArm;
  TSceneNode* m_Mask;
  TWarbleSceneNode* m_Scarf;
  std::unique_ptr<TLinePathTimeAnim> m_PullTabPopup;
  std::unique_ptr<THorizontalMouseDragAnim> m_PullTabPull;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_ArmRotateAnim;
  std::unique_ptr<TAlphaAnim> m_ScarfFadeIn;
};

class TTheaterCartTowerLevel : public TTheaterCartStage {
 public:
  explicit TTheaterCartTowerLevel(TTheaterCartLevel* cartLevel);
  ~TTheaterCartTowerLevel() override;

  // The traced moon and tower come back silently, and the lanterns lit.
  void ApplySaveState() override;
  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnMoonDrawComplete();
  void OnMoonDrawWrong();
  void OnTowerSketchComplete();
  void OnTowerDrawWrong();
  void OnTowerDrawComplete(bool fade);
  void OnTowerFadeIn();
  void ShowFireTargets();
  void ShootBrush(const TVec3& point, float angle);
  // Every frame of a flight: lights the unlit lanterns the ball touches.
  void OnMagicFlying();
  void OnMagicStop();
  // All nine lit: the sunrise and the finale.
  void CheckComplete();

  TTheaterCartTowerIris* Iris() const { return m_Iris; }
  TTheaterCartTowerMagicBall* MagicBall() const { return m_MagicBall; }
  TTheaterCartTowerTarget* Target(int32_t number) const { return m_FlamesList[static_cast<size_t>(number)]; }
  TSketchBoard* MoonSketchArea() const { return m_MoonSketchArea; }
  TSketchBoard* TowerSketchArea() const { return m_TowerSketchArea; }
  TSceneNode* Moon() const { return m_Moon; }
  TSceneNode* Darkness() const { return m_Darkness; }
  TSceneNode* FireLight() const { return m_FireLight; }

 private:
  void CreateFlames();
  // The moon's and the tower's visible changes, without sound, step or achievement.
  void ShowMoonTraced();
  void ShowTowerTraced(bool fade);

  TSceneNode* m_Background = nullptr;
  TSceneNode* m_MoonLight = nullptr;
  TSceneNode* m_FireLight = nullptr;
  TSceneNode* m_Moon = nullptr;
  TTheaterCartTowerClouds* m_Clouds = nullptr;
  TSceneNode* m_MainGround = nullptr;
  TTheaterCartTowerIris* m_Iris = nullptr;
  std::vector<TTheaterCartTowerTarget*> m_FlamesList;
  TTheaterCartTowerWave* m_Wave1 = nullptr;
  TTheaterCartTowerWave* m_Wave2 = nullptr;
  TSceneNode* m_WaveMask = nullptr;
  TSceneNode* m_FrontLight = nullptr;
  TSceneNode* m_MoonOutline = nullptr;
  TSceneNode* m_TowerOutline = nullptr;
  TSceneNode* m_Darkness = nullptr;
  TTheaterCartTowerMagicBall* m_MagicBall = nullptr;
  TSketchBoard* m_MoonSketchArea = nullptr;
  TSketchBoard* m_TowerSketchArea = nullptr;
  std::unique_ptr<TAlphaAnim> m_MoonFadeIn;
  std::unique_ptr<TAlphaAnim> m_MoonLightFadeIn;
  std::unique_ptr<TAlphaAnim> m_TowerOutlineFadeIn;
  std::unique_ptr<TAlphaAnim> m_DarknessFadeOut;
  std::unique_ptr<TAlphaAnim> m_TowerFadeIn;
  std::unique_ptr<TAlphaAnim> m_MoonLightFadeOut;
  std::unique_ptr<TAlphaAnim> m_FireLightFadeIn;
  bool m_Complete = false;        // the sunrise has begun in this stage's life
  bool m_RestoredAllLit = false;  // the record brought all nine lanterns lit
};
