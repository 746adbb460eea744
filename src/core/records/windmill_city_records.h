#pragma once
// The save records of the windmill city's gardener and its sun and moon door.
//
// The gardener keeps three flags, one byte each. The door keeps its stage flags (one byte
// each, the three disc slots as one 3-byte block) followed by its skip gauge's 9 bytes.
#include <array>
#include <cstdint>
#include <memory>

#include "core/save_state_registries.h"

class TWindmillCityGardenerLevelSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_WindowOpened = false;       // offset 0
  bool m_SunDoorPieceTaken = false;  // offset 1
  bool m_DiscPiecesGiven = false;    // offset 2
};

class TWCSunMoonDoorLevelSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  TWCSunMoonDoorLevelSaveState() : m_SkipTimerSaveState(std::make_unique<TSkipTimerSaveState>()) {}

  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Slots are numbered 0..2; any other index reads false and writes nothing.
  void SetDiscPiecePlaced(int32_t index, bool value);
  bool GetDiscPiecePlaced(int32_t index) const;
  bool GetAreAllDiscPiecesPlaced() const;

  bool m_SunRotateFinished = false;            // offset 0
  std::array<bool, 3> m_DiscPiecePlaced{};     // offsets 1..3
  bool m_AllDiscPiecesRotated = false;         // offset 4
  bool m_ConstellationPuzzleFinished = false;  // offset 5
  bool m_DragonPiecePickedUp = false;          // offset 6
  std::unique_ptr<TSkipTimerSaveState> m_SkipTimerSaveState;  // offsets 7..15
};
