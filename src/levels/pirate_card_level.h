#pragma once
// The pirate card: a hand-built mini-game inside a card border. A pirate with scurvy
// stands on a ship at sea; the player cures him, arms the ship with a cannon and coconuts,
// shoots three sharks, sketches a sail, calls up wind with a cloud, sails through a night
// to an island, drops the anchor, lets the pirate cut two bushes and dig, and takes the
// note that leads to the note puzzle.
//
// The level builds its whole scene itself, owns the sky, sea, voyage and ambient
// animations, and keeps the progress in its record, from which every visual state is
// rebuilt at construction and at each entry. The actors (ship, cannon, sharks, waves,
// pirate, island) call back into the level.
//
// Leaving the screen stops the animations, and a stopped animation runs its stop
// listeners. While the level is being left or freed, a listener that would reach beyond
// the level (a dialog, tip, glint, sound, music layer, or a new animation) does only its
// record writes and node poses; the next entry rebuilds the rest from the record.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/deferred_effects.h"
#include "core/level_base.h"
#include "core/records/pirate_card_records.h"
#include "platform/vectors.h"

class TAlphaAnim;
class TAnimationPath;
class TBezierPathAnim;
class TDelayAnim;
class TLinePathTimeAnim;
class TPirateCardCannonBall;
class TPirateCardIsland;
class TPirateCardPirate;
class TPirateCardShark;
class TPirateCardSharkManager;
class TPirateCardShip;
class TPirateCardWave;
class TRotateByTimeAnim;
class TSceneNode;
class TVectorTimePathAnim;

class TPirateCardLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one, so that the
  // card still plays.
  explicit TPirateCardLevel(TPirateCardLevelSaveState* record);
  ~TPirateCardLevel() override;

  // --- hooks ------------------------------------------------------------------------------
  void PrepDestroy() override;
  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnPauseAllAnimations() override;
  void OnUnpauseAllAnimations() override;
  void OnUpdate(float dt) override;
  void OnDialogClicked(const std::string& dialogLabel) override;
  void OnVignetteClosed(const std::string& vignetteName) override;

  // Resets the moving parts and restores every actor from the record.
  void ApplySaveState();

  // --- called by the actors -------------------------------------------------------------
  // Makes the shark the first (rearmost) child of the lane node and records the lane.
  void ChangeSharkLayer(TPirateCardShark* shark, int32_t lane);
  void OnAllSharksKilled();
  void ShootCannon(const TVec3& position, float angle);
  void OnCannonBallFlying();
  void OnCannonBallStop();
  void OnScurveyCured();
  void PlaceCannon();
  void PlaceCoconuts();
  void DigUpTreasure();
  void TriggerBushWackingAnimation();
  void OnBushWackDownStroke();
  void OnBushWackingAnimationFinished();
  void OnSailFadedIn();
  void DisembarkPirate();
  void OnDisembarkAnimFinished();
  void OnIslandReached();
  void EnableExit();
  void DisableExit();

  // --- node and animation callbacks -----------------------------------------------------
  void OnSunPressed();
  void OnSkyClicked();
  void OnWavePressed();
  void OnCoverPressed();
  void OnExitHotSpotPressed();
  void OnWindAlphaAnimStart();
  void StartTravelAnimations();
  void OnSwitchFromNightToDay();

  TPirateCardLevelSaveState* SaveState() const { return m_SaveState; }
  bool IsLeaving() const { return m_Leaving; }

  std::unique_ptr<TPirateCardLevelSaveState> m_PrivateSaveState;
  TPirateCardLevelSaveState* m_SaveState;  // the profile's, or the private one
  bool m_Leaving = false;
  // What the record owes from before (the note of a puzzle completed but not reported).
  TDeferredEffects m_Deferred;

  TBaseSceneNode* m_Root;  // owned by the main-ground layer; everything below is its tree
  TBaseSceneNode* m_SkyRoot;
  TSceneNode* m_Sky;
  TSceneNode* m_Sun;
  TSceneNode* m_Moon;
  TSceneNode* m_SkyDarkness;
  TBaseSceneNode* m_CloudHotSpot;
  TSceneNode* m_Cloud;
  TSceneNode* m_Wind;
  std::array<TPirateCardWave*, 5> m_Waves{};  // waves 1..5 at [0..4]
  std::unique_ptr<TPirateCardSharkManager> m_SharkManager;
  std::array<TBaseSceneNode*, 5> m_SharkLayers{};
  TPirateCardShip* m_Ship;
  TPirateCardIsland* m_Island;
  TPirateCardPirate* m_Pirate;
  TBaseSceneNode* m_CannonBallRoot;
  TPirateCardCannonBall* m_CannonBall;
  TSceneNode* m_Fish;
  TBaseSceneNode* m_PirateDisembarkRoot;
  TSceneNode* m_Seagull;
  std::array<TSceneNode*, 2> m_FargroundClouds{};
  TSceneNode* m_Splash;
  TSceneNode* m_Cover;
  TBaseSceneNode* m_ExitHotSpot;
  TBaseSceneNode* m_WavesHotSpot;

  // Owned by their paths unless held here.
  TVectorTimePathAnim* m_SplashUpAnim = nullptr;
  TVectorTimePathAnim* m_SplashDownAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_SplashAnimation;
  TLinePathTimeAnim* m_FishPathLeftAnim = nullptr;
  TDelayAnim* m_FishLeftDelayAnim = nullptr;
  TLinePathTimeAnim* m_FishPathRightAnim = nullptr;
  TDelayAnim* m_FishRightDelayAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_FishAnimationPath;
  TRotateByTimeAnim* m_SkyRotateToNightAnim = nullptr;
  TRotateByTimeAnim* m_SkyRotateToDayAnim = nullptr;
  TDelayAnim* m_DayAndNightDelayAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_TravelAnimationPath;
  TRotateByTimeAnim* m_SkyDarknessRotateToNightAnim = nullptr;
  TRotateByTimeAnim* m_SkyDarknessRotateToDayAnim = nullptr;
  TAlphaAnim* m_SkyDarknessFadeInAnim = nullptr;
  TAlphaAnim* m_SkyDarknessFadeOutAnim = nullptr;
  std::unique_ptr<TAlphaAnim> m_CloudAlphaAnim;
  std::unique_ptr<TAlphaAnim> m_WindAlphaAnim;
  std::unique_ptr<TAlphaAnim> m_WindFadeOutAnim;
  std::array<TBezierPathAnim*, 4> m_SeagullBezierPathAnim{};
  TDelayAnim* m_SeagullWaitAnim = nullptr;
  std::unique_ptr<TDelayAnim> m_SeagullSoundWaitAnim;
  std::unique_ptr<TAnimationPath> m_SeagullAnimationPath;
  std::array<std::unique_ptr<TLinePathTimeAnim>, 2> m_FargroundCloudAnimation;

 private:
  void BuildScene();
  void InitAnimations();
  // Every animation the level owns, stopped; the travel path with all its parts.
  void StopOwnAnimations();
  void ShowPirateDialog(const std::string& label);
  void ShowLevelDialog(const std::string& label);
  // Puts a held item back into the inventory.
  void EmptyCursor();
  void AddCloudGlint();
  void StartSplash(TBaseSceneNode* lane, float x, float y);
};
