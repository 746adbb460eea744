#pragma once
// The records of the first beacon's lamp and of the music staff. Each writes the 11 base
// bytes of every close-up record, then its own fields in the order declared here, and
// reads them back in the same order.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

// The lamp: where each of the six pieces lies and how it is turned. Fresh, every piece
// lies in its own place at its own angle (the solved lamp); the first build shuffles it.
class TFirstBeaconSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kNumPieces = 6;

  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  void SetID(int32_t piece, int32_t slot) { m_slotID[Index(piece)] = slot; }
  int32_t GetID(int32_t piece) const { return m_slotID[Index(piece)]; }
  void SetOrientation(int32_t piece, float angle) { m_Orientation[Index(piece)] = angle; }
  float GetOrientation(int32_t piece) const { return m_Orientation[Index(piece)]; }
  bool Opened() const { return m_Opened; }
  // Whether the slot ids are the places 0..5, each once.
  bool SlotsArePermutation() const;

  bool m_Opened = false;
  std::array<int32_t, kNumPieces> m_slotID{0, 1, 2, 3, 4, 5};
  std::array<float, kNumPieces> m_Orientation{-60.0f, 0.0f, 60.0f, 120.0f, 180.0f, -120.0f};

 private:
  // Piece ids outside 0..5 fall on the nearest piece rather than outside the arrays.
  static size_t Index(int32_t piece) { return static_cast<size_t>(piece < 0 ? 0 : piece >= kNumPieces ? kNumPieces - 1 : piece); }
};

// Note heights run 0 (top) to 4 (bottom); -1 is no note. Rail ids 0..9 are the upper
// staff's columns, 10..19 the lower staff's.
enum ENoteState : int32_t { ENoteCold = 0, ENoteWarm = 1, ENoteHot = 2 };

class TMusicStaffSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kColumns = 10;
  using TColumns = std::array<int32_t, kColumns>;
  using TLocks = std::array<bool, kColumns>;

  TMusicStaffSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // The pre-placed notes, nothing locked.
  void Reset();
  // The melody.
  void InitSolution();

  int32_t GetUpperStaff(int32_t column) const { return m_upperStaff[Col(column)]; }
  void SetUpperStaff(int32_t column, int32_t value) { m_upperStaff[Col(column)] = value; }
  int32_t GetLowerStaff(int32_t column) const { return m_lowerStaff[Col(column)]; }
  void SetLowerStaff(int32_t column, int32_t value) { m_lowerStaff[Col(column)] = value; }
  int32_t GetStaff(int32_t id) const { return id < kColumns ? GetUpperStaff(id) : GetLowerStaff(id - kColumns); }
  void SetStaff(int32_t id, int32_t value);

  bool GetUpperLocked(int32_t column) const { return m_upperLocked[Col(column)]; }
  void SetUpperLocked(int32_t column, bool value) { m_upperLocked[Col(column)] = value; }
  bool GetLowerLocked(int32_t column) const { return m_lowerLocked[Col(column)]; }
  void SetLowerLocked(int32_t column, bool value) { m_lowerLocked[Col(column)] = value; }
  bool GetLocked(int32_t id) const { return id < kColumns ? GetUpperLocked(id) : GetLowerLocked(id - kColumns); }
  void SetLocked(int32_t id, bool value);

  bool HasUpperStaffNote(int32_t column) const { return GetUpperStaff(column) != -1; }
  bool HasLowerStaffNote(int32_t column) const { return GetLowerStaff(column) != -1; }
  bool HasStaffNote(int32_t id) const { return GetStaff(id) != -1; }

  // No note, or two or more heights away: cold; one away: warm; right: hot.
  static ENoteState CalcNoteState(int32_t value, int32_t solution);
  ENoteState GetUpperNoteState(int32_t column) const;
  ENoteState GetLowerNoteState(int32_t column) const;
  ENoteState GetNoteState(int32_t id) const;
  // Every note of both staves locked.
  bool IsComplete() const;

  TColumns m_upperStaff{};
  TColumns m_lowerStaff{};
  TColumns m_upperSolution{};
  TColumns m_lowerSolution{};
  TLocks m_upperLocked{};
  TLocks m_lowerLocked{};

 private:
  static size_t Col(int32_t column) {
    return static_cast<size_t>(column < 0 ? 0 : column >= kColumns ? kColumns - 1 : column);
  }
};
