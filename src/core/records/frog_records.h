#pragma once
// The frog pond's record. Which lily pads hold a frog is not in it: each pad lives in the
// profile-wide script value "G_FrogsPlaced" + (pad + 1), 1.0 for a frog, so the scenes and
// scripts see the pads too. A fresh record writes no script value; a new game puts frogs
// on pads 0 and 4 through SeedNewGameFrogPads on the profile being made.
#include <array>
#include <cstdint>
#include <string>

#include "core/save_state_registries.h"

struct TProfileVariables;

class TFrogSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kPads = 8;
  TFrogSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  void Init();
  // Every fly back on the ring and no frog full; the pads, the won flag and the dyes stay.
  void ResetFrogPuzzle();
  void AdvanceRot();
  // Indexes outside 0..7 read false and write nothing.
  bool GetFrogHasFly(int32_t i) const;
  void SetFrogHasFly(int32_t i, bool value);
  bool GetFlyVisible(int32_t i) const;
  void SetFlyVisible(int32_t i, bool value);
  // The current profile's pad value; placed when it is within 0.0001 of 1.0.
  bool GetFrogPlaced(int32_t i) const;
  void SetFrogPlaced(int32_t i, bool value);
  bool IsAllFrogsPlaced() const;
  bool CanSkipFrogs() const;
  static std::string FrogPlacedName(int32_t i) { return "G_FrogsPlaced" + std::to_string(i + 1); }

  std::array<bool, kPads> m_FrogHasFly{};
  std::array<bool, kPads> m_flyVisible{};
  bool m_Finished = false;
  int32_t m_rotValID = 0;
  bool m_yellowTaken = false;
  bool m_redTaken = false;
  bool m_blueTaken = false;
};

// The start of a new game's pond: frogs on pads 0 and 4 of the given profile's values.
void SeedNewGameFrogPads(TProfileVariables& variables);
