#pragma once
// The pirate card's cannon and its coconut cannon ball. The cannon stands on the ship once
// placed: the coconut pile loads it (a one-second roll), a press lights the fuse when it
// is loaded, and dragging aims it about its pivot, also while the fuse burns. At the end
// of the fuse the ball leaves the muzzle at the cannon's angle on a ballistic path; the
// level tests it against the sharks every frame.
#include <cstdint>
#include <memory>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TBezierPathAnim;
class TLinePathTimeAnim;
class TMouseRotationFixedPositionAnim;
class TPirateCardLevel;
class TPirateCardShip;
class TScaleAnim;
class TTrajectoryAnim;

class TPirateCardCannon : public TBaseSceneNode {
 public:
  TPirateCardCannon(TPirateCardShip* ship, TPirateCardLevel* level, const TVec3& position);
  ~TPirateCardCannon() override;

  // Left press: lights the fuse when loaded and enabled, and in every case starts aiming.
  void StartDragRotation();
  // Left release (inside or outside): ends the aiming. Holding "debug" counts every
  // shark as killed, a developer's shortcut past the shooting.
  void StopDragRotation();
  void LightCannon();
  // The spark reached the end of the fuse: the ball leaves, the flash and smoke play.
  void ShootCannon();
  // The coconut pile's press: the coconut rolls into the barrel.
  void LoadCannon();
  void OnCannonLoaded();
  void EnableCannon() { m_ShootEnabled = true; }

  bool CannonLoaded() const { return m_CannonLoaded; }
  bool ShootEnabled() const { return m_ShootEnabled; }
  TMouseRotationFixedPositionAnim* RotationAnim() const { return m_RotationAnim.get(); }
  TBezierPathAnim* LightCannonAnimPath() const { return m_LightCannonAnimPath.get(); }
  TLinePathTimeAnim* LoadCannonAnim() const { return m_LoadCannonAnim.get(); }

  TPirateCardShip* m_PirateCardShip;
  TPirateCardLevel* m_PirateCardLevel;
  TSceneNode* m_Cannon;          // child
  TSceneNode* m_Wick;            // child
  TSceneNode* m_WickSpark;       // child
  TSceneNode* m_CannonFire;      // child
  TSceneNode* m_CannonBallLoad;  // child
  TBaseSceneNode* m_BoomEmitter;  // child of the barrel
  bool m_CannonLoaded = false;
  bool m_ShootEnabled = false;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_RotationAnim;
  TScaleAnim* m_CannonFireScaleUpAnim;  // owned by the flash path
  TAlphaAnim* m_CannonFireAlphaAnim;    // owned by the flash path
  std::unique_ptr<TAnimationPath> m_CannonFireAnimation;
  std::unique_ptr<TBezierPathAnim> m_LightCannonAnimPath;
  std::unique_ptr<TLinePathTimeAnim> m_LoadCannonAnim;
};

class TPirateCardCannonBall : public TSceneNode {
 public:
  // Under no parent; the level puts it under its ball holder. Its trajectory's frame
  // listener is the level's OnCannonBallFlying and its stop listener OnCannonBallStop.
  TPirateCardCannonBall(TPirateCardLevel* level, const TVec3& position, float angle);
  ~TPirateCardCannonBall() override;

  void Shoot(const TVec3& position, float angle);
  // Stops a flight; the level's stop listener runs when one was under way.
  void StopAnimation();

  TTrajectoryAnim* TrajectoryAnim() const { return m_TrajectoryAnim.get(); }

  TPirateCardLevel* m_PirateCardLevel;
  float m_TrajectoryAngle;
  std::unique_ptr<TTrajectoryAnim> m_TrajectoryAnim;
};
