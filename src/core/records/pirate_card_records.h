#pragma once
// The pirate card's progress: one flag per step of the sea voyage mini-game. The level
// and every one of its actors read and write the same instance, which the profile keeps
// in the level block of progress.save.
//
// Stored as 16 one-byte flags. The stored order is not the field order: the island flag
// comes before the anchor flag, and the three shark flags are one 3-byte block.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

class TPirateCardLevelSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Sharks are numbered 1..3; any other index reads false and writes nothing.
  bool GetSharkKilled(int32_t index) const;
  void SetSharkKilled(int32_t index, bool value);
  bool GetAllSharksKilled() const;

  bool m_CannonPlaced = false;
  bool m_CoconutPlaced = false;
  bool m_IsMastUp = false;
  bool m_SailScrivel = false;
  bool m_CloudPlaced = false;
  bool m_AnchorPlaced = false;
  bool m_IslandReached = false;
  std::array<bool, 3> m_SharkKilled{};  // sharks 1, 2 and 3
  bool m_ScurveyCured = false;
  bool m_FrontBushWacked = false;
  bool m_BackBushWacked = false;
  bool m_TreasureDugUp = false;
  bool m_TearTaken = false;
  bool m_SailTried = false;
};
