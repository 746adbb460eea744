#pragma once
// The second beacon's dye puzzle, a level despite its class name: 48 glass reservoirs
// joined by 70 sluice gates (dye_reservoirs.h). The red, yellow and blue powders go into
// the three base reservoirs; opening gates mixes the dyes and lets them flow; the two ear
// drains empty whatever they are joined to. Once every reservoir holds its target colour
// (four must stay empty) the beacon ignites and, 3 s later, a cut-scene leads to the
// beacon top. The help button and skip gauge charge once the three powders are in.
//
// The constructor runs on the loading thread and restores what shows; a win that the
// restored record already holds waits for the first entry.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/deferred_effects.h"
#include "core/level_base.h"
#include "core/records/second_beacon_records.h"
#include "levels/dye_reservoirs.h"
#include "levels/second_beacon_plan.h"

class TDelayAnim;
class TInventoryItemSceneNode;
class TSceneNode;
class TSkipTimer;

class TSecondBeaconVignette : public TBaseLevelSceneGraph, public TB2Board {
 public:
  static constexpr int32_t kGateCount = kSecondBeaconGateCount;

  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TSecondBeaconVignette(TSecondBeaconSaveState* record);
  ~TSecondBeaconVignette() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;

  // The board.
  TB2Reservoir* GetReservoirByID(int32_t id) const override;
  TSecondBeaconSaveState* SaveState() const override { return m_saveState; }
  TBaseSceneNode* DrainParent() const override;
  void CheckWinState() override;
  void DisableGates() override;
  void EnableGates() override;

  // The position of reservoir index + 1; (0, 0) for any other index.
  TVec3 GetReservoirPosition(int32_t index) const;
  void ApplySaveState();
  void EnableSkip();
  void SetSkipActive(bool active);
  void StartWinState();
  void OnSkip();
  void OnExitPress();
  void OnGuideClick();
  void OnPosterPickedUp();
  void OnWinDelayDone();
  void OnSparkleDelayDone();

  const std::vector<TB2Gate*>& Gates() const { return m_Gates; }
  TDeferredEffects& DeferredEffects() { return m_DeferredEffects; }

  // Nodes, owned by the main-ground layer through m_root (the skip gauge directly).
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_Background = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  std::array<TB2Reservoir*, TSecondBeaconSaveState::kReservoirCount> m_Reservoirs{};  // index = id - 1
  TBaseSceneNode* m_Emitter = nullptr;
  TInventoryItemSceneNode* m_PosterPiece = nullptr;
  TBaseSceneNode* m_RingsEmitter = nullptr;
  TBaseSceneNode* m_SparkleEmitter = nullptr;
  TBaseSceneNode* m_Tendril1Emitter = nullptr;
  TBaseSceneNode* m_Tendril2Emitter = nullptr;
  TBaseSceneNode* m_Guide = nullptr;
  TSkipTimer* m_SkipTimer = nullptr;
  std::unique_ptr<TDelayAnim> m_WinDelay;
  std::unique_ptr<TDelayAnim> m_SparkleDelay;

 private:
  void CreateAnimations();
  void CreateObjects();
  void CreateGate(int32_t id, int32_t firstReservoirID, int32_t secondReservoirID, float x, float y);

  std::unique_ptr<TSecondBeaconSaveState> m_PrivateSaveState;
  TSecondBeaconSaveState* m_saveState;
  std::vector<TB2Gate*> m_Gates;  // owned by the background
  TDeferredEffects m_DeferredEffects;
  // While the constructor runs (loading thread) a win waits for the first entry.
  bool m_Building = true;
  bool m_WinQueued = false;
  // The win's effects run once, however many colour changes of one flow find it.
  bool m_WinStarted = false;
};
