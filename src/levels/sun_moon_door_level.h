#pragma once
// The sun and moon door: a full-screen puzzle in four stages. Turn the broken sun into
// place; put the three disc pieces into their slots; turn the discs, the moon and the
// small moon until all three discs stand upright; then point the moon's arrow at the
// bird, the rabbit and the snail in that order while the sun's arrow stands at its mark.
// The sun opens and hands out a dragon piece. From the last disc placed until the last
// constellation lit a skip gauge charges; skipping completes stages 3 and 4.
//
// The constructor runs on the loading thread and restores node state only; what a
// restored record still owes (the arrow glows' pulse or fade) runs at the first entry.
#include <array>
#include <memory>
#include <string>

#include "core/deferred_effects.h"
#include "core/level_base.h"
#include "core/records/windmill_city_records.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TMouseRotationFixedPositionAnim;
class TSkipTimer;
class TWCSunMoonDoorMoon;

class TWCSunMoonDoorLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TWCSunMoonDoorLevel(TWCSunMoonDoorLevelSaveState* record);
  ~TWCSunMoonDoorLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;

  void ApplySaveState();
  void OnAllPiecesPlaced();
  void OnAllDiscPiecesRotated();
  void OnSmallMoonPressed();
  void OnSmallMoonReleased();
  void OnSmallMoonRotate();
  float GetSmallMoonRotation() const;
  // Stage 4, judged on every release of the moon or the sun once the discs are solved.
  void CheckConstellationRotation();
  void FadeOutAllConstellations();
  void OnAllConstellationsLit();
  void OnSkip();

  TWCSunMoonDoorLevelSaveState* SaveState() const { return m_SaveState; }
  TDeferredEffects& DeferredEffects() { return m_DeferredEffects; }

  int32_t m_CurrentConstellationIndex = 0;  // 0 bird, 1 rabbit, 2 snail
  // Nodes, owned by the main-ground layer through m_Root.
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  TWCSunMoonDoorMoon* m_Moon = nullptr;
  std::array<TSceneNode*, 5> m_StarGlows{};
  std::array<TSceneNode*, 3> m_Constellations{};
  TSceneNode* m_SmallMoonBar = nullptr;
  TSceneNode* m_SmallMoon = nullptr;
  TSkipTimer* m_SkipTimer = nullptr;
  TBaseSceneNode* m_tipBird = nullptr;
  TBaseSceneNode* m_tipRabbit = nullptr;
  TBaseSceneNode* m_tipSnail = nullptr;
  std::array<std::unique_ptr<TAlphaAnim>, 3> m_ConstellationFadeAnim;
  std::array<std::unique_ptr<TAlphaAnim>, 5> m_StarsFadeInAnim;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_SmallMoonRotationAnim;

 private:
  std::unique_ptr<TWCSunMoonDoorLevelSaveState> m_PrivateSaveState;
  TWCSunMoonDoorLevelSaveState* m_SaveState;
  TDeferredEffects m_DeferredEffects;
};
