#pragma once
// The theater cart's record in the level block: the name of the stage now playing and the
// progress made inside the stages. 349 bytes: four flags, the stage name in a 256-byte
// short-string buffer, five flags, the nine lantern flags written nine times over (the
// last copy read wins), three "tried" flags.
#include <array>
#include <cstdint>
#include <string>

#include "core/save_state_registries.h"

class TTheaterCartLevelSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  static constexpr int32_t kNumTargets = 9;
  static constexpr int32_t kTargetCopies = 9;

  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Lantern flags 0..8; callers keep to that range.
  bool GetTarget(int32_t index) const { return m_Targets[static_cast<size_t>(index)]; }
  void SetTarget(int32_t index, bool value) { m_Targets[static_cast<size_t>(index)] = value; }

  bool m_BackgroundPlaced = false;  // kept and restored only
  bool m_DragonHeadPlaced = false;
  bool m_DragonWingPlaced = false;
  bool m_SpearPlaced = false;
  bool m_SunScrivel = false;
  bool m_MoonScrivel = false;
  bool m_TowerScrivel = false;
  bool m_IrisPlaced = false;
  bool m_SunTried = false;
  bool m_MoonTried = false;
  bool m_TowerTried = false;
  std::array<bool, kNumTargets> m_Targets{};
  std::string m_CurrentLevel = "Happy";  // at most 255 characters on disk
  bool m_CityDestroyed = false;
};
