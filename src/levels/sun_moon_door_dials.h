#pragma once
// The moving parts of the sun and moon door: the large moon dial that turns under the
// mouse and carries the sun dial, the three disc slots, the slot holes and the hidden
// dragon piece; the sun dial (broken, turned into place, later whole and finally opened);
// and the disc slots, empty until the matching disc is used on them.
//
// All three read and write the door's record through the level. Rotations are degrees,
// wrapped into -180..180 whenever they are set. Freeing the nodes runs no game effect: the
// animations' stop listeners that act on the puzzle are cleared first.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/windmill_city_records.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TAnimationPath;
class TInventoryItemSceneNode;
class TMouseRotationFixedPositionAnim;
class TRotateByTimeAnim;
class TScaleAnim;
class TWCSunMoonDoorLevel;
class TWCSunMoonDoorMoon;

// How one frame of a drag turns the other discs: the increments of discs 0, 1 and 2 when
// the moon (dragged = -1) or disc `dragged` turned by delta. The dragged disc's own turn is
// not included.
std::array<float, 3> SunMoonDoorDiscCoupling(int32_t dragged, float delta, bool moonPointedAtSmallMoon);

class TWCSunMoonDoorSun : public TBaseSceneNode {
 public:
  TWCSunMoonDoorSun(TWCSunMoonDoorLevel* level, TWCSunMoonDoorMoon* moon, const TVec3& position);
  ~TWCSunMoonDoorSun() override;

  void ApplySaveState(const TWCSunMoonDoorLevelSaveState& record);
  void OnPress();
  void OnRelease();
  void OnRotationAnimationFrame();
  // The whole sun replaces the broken one.
  void ShowFull();
  void OnSkip() { ShowFull(); }
  void OnAllConstellationLit();
  void OnRotateBackAnimFinished();
  void OnOpenAnimFinished();
  void StartArrowGlowPulsateAnim();
  void FadeInArrowGlow();
  void FadeOutArrowGlow();

  TWCSunMoonDoorLevel* m_SunMoonDoorLevel;  // not owned
  TWCSunMoonDoorMoon* m_MoonPiece;          // not owned
  TBaseSceneNode* m_SunFullRoot = nullptr;  // children
  TSceneNode* m_SunFull = nullptr;
  TSceneNode* m_SunBroken = nullptr;
  TSceneNode* m_Glow = nullptr;
  TSceneNode* m_Rays = nullptr;
  TSceneNode* m_ArrowGlow = nullptr;

  std::unique_ptr<TMouseRotationFixedPositionAnim> m_RotationAnim;
  std::unique_ptr<TAnimationPath> m_GlowAnimationPath;  // owns the next four
  TAlphaAnim* m_GlowFadeInAlphaAnim = nullptr;
  TAlphaAnim* m_GlowFadeOutAlphaAnim = nullptr;
  TRotateByTimeAnim* m_GlowRotationAnim = nullptr;
  TScaleAnim* m_RayScaleAnim = nullptr;
  std::unique_ptr<TRotateByTimeAnim> m_RotateBackAnim;
  std::unique_ptr<TRotateByTimeAnim> m_OpenRotationAnim;
  std::unique_ptr<TAlphaPulsateAnim> m_ArrowGlowPulsateAnim;
  std::unique_ptr<TAlphaAnim> m_ArrowFadeAnim;
};

class TWCSunMoonDoorDiscPiece : public TSceneNode {
 public:
  TWCSunMoonDoorDiscPiece(TWCSunMoonDoorLevel* level, TWCSunMoonDoorMoon* moon, int32_t id, const TVec3& position,
                          float startRotation);
  ~TWCSunMoonDoorDiscPiece() override;

  void OnPress();
  void OnRelease();
  void OnRotationAnimFrame();
  void FadeInGlow();
  void FadeOutGlow();
  void FadePieceOut();
  void OnFadeInGlowFinished();
  void OnFadePieceOutFinished();

  TWCSunMoonDoorLevel* m_WCSunMoonDoorLevel;  // not owned
  TWCSunMoonDoorMoon* m_WCSunMoonDoorMoon;    // not owned
  int32_t m_ID;
  TSceneNode* m_Glow = nullptr;  // child
  std::unique_ptr<TAlphaAnim> m_GlowFadeInAnim;
  std::unique_ptr<TAlphaAnim> m_PieceFadeOutAnim;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_RotationAnim;
};

class TWCSunMoonDoorMoon : public TBaseSceneNode {
 public:
  TWCSunMoonDoorMoon(TWCSunMoonDoorLevel* level, const TVec3& position);
  ~TWCSunMoonDoorMoon() override;

  // Node state only (it may run on the loading thread); what must move or pulse is handed
  // to the level's deferred effects.
  void ApplySaveState(const TWCSunMoonDoorLevelSaveState& record);
  void OnScreenEnter();
  void OnPress();
  void OnRelease();
  void OnMoonRotateFrame();
  void OnDiscRotateFrame(int32_t id, float delta);
  void OnSunRotated();
  void CheckRotationAgainstSmallMoon();
  void CheckPieceRotationSolution();
  void OnDiscPieceGlowFinished();
  void OnDiscPieceFadeFinished();
  void OnAllConstellationLit();
  void OnSunOpened();
  void OnDragonPressed();
  void OnSkip();
  void StartArrowGlowPulsateAnim();
  void FadeInArrowGlow();
  void FadeOutArrowGlow();

  // The glint of slot id, following the moon over the slot.
  void AddDiscGlint(int32_t id);

  TWCSunMoonDoorLevel* m_SunMoonDoorLevel;  // not owned
  TSceneNode* m_MoonFull = nullptr;  // children
  TSceneNode* m_Holes = nullptr;
  TSceneNode* m_Glow = nullptr;
  TSceneNode* m_ArrowGlow = nullptr;
  TInventoryItemSceneNode* m_Dragon = nullptr;
  TWCSunMoonDoorSun* m_Sun = nullptr;
  std::array<TWCSunMoonDoorDiscPiece*, 3> m_DiskSlots{};
  bool m_MoonPointedAtMoon = false;

  std::unique_ptr<TMouseRotationFixedPositionAnim> m_RotationAnim;
  std::unique_ptr<TAnimationPath> m_GlowAnimationPath;  // owns the two fades
  TAlphaAnim* m_GlowFadeInAlphaAnim = nullptr;
  TAlphaAnim* m_GlowFadeOutAlphaAnim = nullptr;
  std::unique_ptr<TRotateByTimeAnim> m_RotateBackAnim;
  std::unique_ptr<TAlphaPulsateAnim> m_ArrowGlowPulsateAnim;
  std::unique_ptr<TAlphaAnim> m_ArrowFadeAnim;
};
