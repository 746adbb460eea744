#pragma once
// The records of the three underground puzzles: the pedestals and their disc sockets, the
// combination lock and the pie crest. Each writes the 11 base bytes of every close-up
// record first, then its own fields in the order declared here.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

// A skull disc, or none; one signed byte, stored as its unsigned value (none is 255).
enum TWisp : int8_t { ENoWisp = -1, EWispZero = 0, EWispOne = 1, EWispTwo = 2, ENUM_WISPS = 3 };

// The pedestals' height steps (0 lowest .. 4 highest), the disc in each socket and what
// has been taken. A new game starts with heights 4, 3, 4 and disc 0 in the middle socket.
class TPedestalPanicSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kColumns = 3;
  static constexpr int32_t kSteps = 5;

  TPedestalPanicSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  int32_t GetColHeight(int32_t col) const { return m_colHeight[Index(col)]; }
  TWisp GetWeight(int32_t socket) const { return m_weightPlaced[Index(socket)]; }
  bool HasWeight(int32_t socket) const { return m_weightPlaced[Index(socket)] != ENoWisp; }
  bool GetHasDemossed(int32_t col) const { return m_hasDeMossed[Index(col)]; }
  void SetHasDemossed(int32_t col, bool value) { m_hasDeMossed[Index(col)] = value; }
  void ResetHeights();
  void ResetWeights();
  // n steps up, 4 wrapping to 0; n steps down, -1 wrapping to 4.
  void IncCol(int32_t col, int32_t n = 1);
  void DecCol(int32_t col, int32_t n = 1);
  // Only into an empty socket: the disc goes in and its pedestal steps down.
  void AddWeight(int32_t socket, TWisp disc);
  // Only from a filled socket: the socket empties and its pedestal steps up.
  void RemoveWeight(int32_t socket);
  // Every height on its answer and disc i in socket i.
  bool IsComplete() const;
  void Cheat();

  std::array<int32_t, kColumns> m_colHeight{};
  std::array<int32_t, kColumns> m_colAnswer{};  // not saved
  std::array<TWisp, kColumns> m_weightPlaced{};
  bool m_glyphComplete = false;  // not saved
  std::array<bool, kColumns> m_hasDeMossed{};
  bool m_weightTaken = false;
  bool m_chiselTaken = false;

 private:
  // An index outside 0..2 (a caller's slip) is held to the nearest column.
  static size_t Index(int32_t i) { return static_cast<size_t>(i < 0 ? 0 : (i >= kColumns ? kColumns - 1 : i)); }
};

// The combination 5, -10, 3, -6 and how many of its entries are in (not saved). The check
// compares the dial with the magnitude of the entry; the sign is kept as it is saved.
class TComboLockSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kEntries = 4;

  TComboLockSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  void InitSolution();
  bool IsComplete() const { return m_turnPhase == kEntries; }
  void ResetTurnPhase() { m_turnPhase = 0; }
  void AdvanceTurnPhase();
  // The entry of the current phase; 0 once all are in.
  float GetRequiredVal() const;

  int32_t m_turnPhase = 0;  // not saved
  std::array<int32_t, kEntries> m_val{};
};

// Which of the three pie pieces are in the crest, and whether the whole pie was taken.
class TPieWholeSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_castlePlaced = false;
  bool m_dragonPlaced = false;
  bool m_queenPlaced = false;
  bool m_fusedTaken = false;
};
