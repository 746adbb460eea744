#pragma once
// The records of the sundial and of the small item close-ups of the second chapter. Each
// writes the 11 base bytes of every close-up record and then its own fields in the order
// declared here.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

class TWCSundialSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Pieces are numbered 1 and 2, rings 0 to 3; other numbers read false and write nothing.
  bool GetPuzzlePiecePlaced(int32_t piece) const;
  void SetPuzzlePiecePlaced(int32_t piece, bool placed);
  bool GetRingPieceCompleted(int32_t ring) const;
  void SetRingPieceCompleted(int32_t ring, bool completed);
  bool GetAllPuzzlePiecesPlaced() const;
  bool GetAllRingsCompleted() const;

  bool m_SymbolTaken = false;
  std::array<bool, 2> m_PuzzlePiecePlaced{};  // pieces 1 and 2
  std::array<bool, 4> m_RingPieceCompleted{};
};

class TEFBoatSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_acornPlaced = false;
  bool m_carrotPlaced = false;
};
