#pragma once
// The windmill city gardener: his shuttered window, which opens once the player has placed
// the hummingbird elsewhere in the city (the bird flies in, the coloured window lights,
// turns and the shutters slide away), the gardener who talks and by day hands over his
// two discs, a small disc piece for the sun and moon door and a hint spot on a
// constellation.
//
// The constructor runs on the loading thread and only builds nodes; the record is applied
// on entry. Freeing the level runs no game effect (the bird delay's listener is cleared
// before it is freed).
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/windmill_city_records.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TInventoryItemSceneNode;
class TLinePathTimeAnim;
class TRotateByTimeAnim;
class TScaleTimeAnim;
class TWindmillCityGardenerLevel;

// The gardener figure with the two discs he holds and his eyes.
class TWindmillCityGardenerGardener : public TSceneNode {
 public:
  TWindmillCityGardenerGardener(TWindmillCityGardenerLevel* level, const TVec3& position);
  ~TWindmillCityGardenerGardener() override;

  void ApplySaveState(const TWindmillCityGardenerLevelSaveState& record);
  // Shows him, grows him to full size and fades him in; he takes clicks from now on.
  void ZoomIn();
  // Hands both discs to the inventory from where he holds them, then hides them.
  void AddDiscs();
  void OnPress();
  void OnDiscPressed();

  TWindmillCityGardenerLevel* m_WindmillCityGardenerLevel;  // not owned
  TSceneNode* m_LeftDisc = nullptr;  // children
  TSceneNode* m_RightDisc = nullptr;
  TSceneNode* m_Eyes = nullptr;
  std::unique_ptr<TScaleTimeAnim> m_ScaleAnim;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
};

class TWindmillCityGardenerLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TWindmillCityGardenerLevel(TWindmillCityGardenerLevelSaveState* record);
  ~TWindmillCityGardenerLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnDialogClicked(const std::string& dialogLabel) override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  void ApplySaveState();
  void StopAllAnimations();
  void OnBirdDelayStop();
  // The hummingbird has arrived at the window: the window opens.
  void OnHummingBirdFlownIn();
  void OnGreyWindowPressed();
  void OnConstellationPressed();
  void OnSunDoorPiecePressed();

  TWindmillCityGardenerLevelSaveState* SaveState() const { return m_SaveState; }

  // Nodes, owned by the main-ground layer through m_Root (m_Foreground directly).
  TBaseSceneNode* m_Root = nullptr;
  TBaseSceneNode* m_ColoredWindowRoot = nullptr;
  TBaseSceneNode* m_GreyWindowHotspot = nullptr;
  TBaseSceneNode* m_HummingBirdEmitter = nullptr;
  TBaseSceneNode* m_ConstellationHotSpot = nullptr;
  TSceneNode* m_Foreground = nullptr;
  TSceneNode* m_ShelfMask = nullptr;
  TSceneNode* m_LeftBird = nullptr;
  TSceneNode* m_RightBird = nullptr;
  TSceneNode* m_LeftShutter = nullptr;
  TSceneNode* m_RightShutter = nullptr;
  TSceneNode* m_ColoredWindow = nullptr;
  TSceneNode* m_ColoredWindowGlow = nullptr;
  TSceneNode* m_ColoredWindowRightRimGlow = nullptr;
  TInventoryItemSceneNode* m_SunDoorPiece0 = nullptr;
  TWindmillCityGardenerGardener* m_Gardener = nullptr;

  // The shutter path owns the animations added to it; the fields below it point into it.
  std::unique_ptr<TAnimationPath> m_ShutterOpenAnim;
  TLinePathTimeAnim* m_LeftShutterAnim = nullptr;
  TLinePathTimeAnim* m_RightShutterAnim = nullptr;
  TLinePathTimeAnim* m_LeftBirdRetractAnim = nullptr;
  TLinePathTimeAnim* m_RightBirdRetractAnim = nullptr;
  TAlphaAnim* m_ColoredWindowFadeInAnim = nullptr;
  TAlphaAnim* m_ColoredWindowGlowFadeInAnim = nullptr;
  TAlphaAnim* m_ColoredWindowRightRimGlowFadeInAnim = nullptr;
  TAlphaAnim* m_ColoredWindowRightRimGlowFadeOutAnim = nullptr;
  TRotateByTimeAnim* m_ColoredWindowRotationAnim = nullptr;
  std::unique_ptr<TDelayAnim> m_birdDelay;

 private:
  std::unique_ptr<TWindmillCityGardenerLevelSaveState> m_PrivateSaveState;
  TWindmillCityGardenerLevelSaveState* m_SaveState;
};
