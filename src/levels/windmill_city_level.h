#pragma once
// Windmill City by night: three windmills turn over the roofs (the big one a five-sail
// batch sprite, the small one a plain picture, the middle one a picture tilted in 3-D
// under its own camera). When the scene's scripts turn the city to day ("CHANGETODAY")
// each fades to its day picture and speeds up. Placing the hummingbird
// ("HUMMINGBIRDPLACED") flies the black-and-white bird onto the feeder, which swings
// while its colour drains away and the bird fills with colour; then the scene's own items
// ("Feeder_toSwing", "AMB_HummingBird") take over.
//
// The state lives in two profile-wide values, "gWindmillCityTurnedToDay" (set by the
// scripts) and "gHummingBirdPlaced" (set here), each counting only when exactly 1.0; the
// level's record is empty.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/periphery_records.h"

class TAlphaAnim;
class TAnimationPath;
class TBatchSpriteSceneNode;
class TCameraSceneNode;
class TDelayAnim;
class TLinePathTimeAnim;
class TPendulumDiffEqAnim;
class TRotation3DAnim;
class TRotation3DSpeedChangeTimeAnim;
class TRotationAnim;
class TRotationSpeedChangeTimeAnim;
class TSceneNode;
class TStencilSceneNode;
class TVectorTimePathAnim;

class TWindmillCityLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TWindmillCityLevel(TWindmillCityLevelSaveState* record);
  ~TWindmillCityLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  // The bird has reached the feeder: it hovers and its colour starts to show.
  void OnBirdReachFeeder();
  // The whole placing has played: the scene's items show the feeder and the bird.
  void OnHummingBirdAnimFinished();

  TWindmillCityLevelSaveState* SaveState() const { return m_SaveState; }

  // Nodes (owned by the level's layers).
  TBaseSceneNode* m_BigWindmill = nullptr;
  TBatchSpriteSceneNode* m_BigWindmillDay = nullptr;
  TBatchSpriteSceneNode* m_BigWindmillNight = nullptr;
  TBaseSceneNode* m_SmallWindmill = nullptr;
  TSceneNode* m_SmallWindmillDay = nullptr;
  TSceneNode* m_SmallWindmillNight = nullptr;
  TCameraSceneNode* m_MidWindmillCamera = nullptr;
  TSceneNode* m_MidWindmillDay = nullptr;
  TSceneNode* m_MidWindmillNight = nullptr;
  TBaseSceneNode* m_BirdFeederRoot = nullptr;
  TSceneNode* m_BirdFeeder = nullptr;
  TSceneNode* m_BirdFeederColor = nullptr;
  TSceneNode* m_BirdFeederColorMask = nullptr;
  TStencilSceneNode* m_BirdFeederColorStencil = nullptr;
  TSceneNode* m_HummingBird = nullptr;
  TSceneNode* m_HummingBirdColor = nullptr;
  TSceneNode* m_HummingBirdColorMask = nullptr;
  TStencilSceneNode* m_HummingBirdStencil = nullptr;

  // Animations (owned by the level).
  std::unique_ptr<TRotationAnim> m_BigWindmillRotationAnim;
  std::unique_ptr<TAlphaAnim> m_BigWindmillFadeInDayAlphaAnim;
  std::unique_ptr<TRotationSpeedChangeTimeAnim> m_BigWindmillRotationSpeedUpAnim;
  std::unique_ptr<TRotationAnim> m_SmallWindmillRotationAnim;
  std::unique_ptr<TAlphaAnim> m_SmallWindmillFadeInDayAlphaAnim;
  std::unique_ptr<TRotationSpeedChangeTimeAnim> m_SmallWindmillRotationSpeedUpAnim;
  std::unique_ptr<TRotation3DAnim> m_MidWindmillNightRotationAnim;
  std::unique_ptr<TRotation3DAnim> m_MidWindmillDayRotationAnim;
  std::unique_ptr<TAlphaAnim> m_MidWindmillFadeInDayAlphaAnim;
  std::unique_ptr<TRotation3DSpeedChangeTimeAnim> m_MidWindmillDayRotationSpeedUpAnim;
  std::unique_ptr<TAnimationPath> m_BirdPlacedAnim;  // its nodes do not own the animations
  std::unique_ptr<TLinePathTimeAnim> m_HummingBirdLinePathTimeAnim;
  std::unique_ptr<TPendulumDiffEqAnim> m_BirdFeederPendulumAnim;
  std::unique_ptr<TVectorTimePathAnim> m_BirdFeederColorPathAnim;
  std::unique_ptr<TVectorTimePathAnim> m_HummingbirdColorPathAnim;
  std::unique_ptr<TDelayAnim> m_FeederSwingDelayAnim;  // leads the path's second node

 private:
  void ApplySaveState();
  // The scene's items take over from the level's feeder and bird.
  void HandOverToSceneItems();

  std::unique_ptr<TWindmillCityLevelSaveState> m_PrivateSaveState;
  TWindmillCityLevelSaveState* m_SaveState;
};
