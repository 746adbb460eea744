/*
 * Stores the beacon lamp and music staff records and answers the questions their puzzles ask.
 * Encode and Decode pass the same position through the base record and then through one field list
 * per record, so both directions agree on the layout. The staff methods split a rail id into upper
 * or lower staff, and a note's state comes from its distance to the solution.
 */
#include "core/records/beacon_staff_records.h"

#include <cstdlib>

#include "platform/binary_codec.h"

namespace {

// One template serves both directions: R is deduced as const when encoding and as mutable when
// decoding.
template <class IO, class R>
void BeaconFields(IO& io, R& r) {
  io.Bool(r.m_Opened);
  for (auto& slot : r.m_slotID) io.I32(slot);
  for (auto& angle : r.m_Orientation) io.F32(angle);
}

template <class IO, class R>
void StaffFields(IO& io, R& r) {
  // The solutions are stored with the notes, so Decode also replaces what InitSolution set.
  for (auto* columns : {&r.m_upperStaff, &r.m_lowerStaff, &r.m_upperSolution, &r.m_lowerSolution})
    for (auto& value : *columns) io.I32(value);
  for (auto* locks : {&r.m_upperLocked, &r.m_lowerLocked})
    for (auto& locked : *locks) io.Bool(locked);
}

}  // namespace

void TFirstBeaconSaveState::Encode(int32_t handle, int32_t& position) const {
  // The base part goes first and moves position on; Decode must keep the same order.
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "first beacon record");
  BeaconFields(out, *this);
}

void TFirstBeaconSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  BeaconFields(in, *this);
}

// Six slots in range with no repeat must fill all six places, so no final count is needed: {0, 1,
// 2, 3, 4, 4} fails at the second 4.
bool TFirstBeaconSaveState::SlotsArePermutation() const {
  std::array<bool, kNumPieces> seen{};
  for (int32_t slot : m_slotID) {
    if (slot < 0 || slot >= kNumPieces || seen[static_cast<size_t>(slot)]) return false;
    seen[static_cast<size_t>(slot)] = true;
  }
  return true;
}

TMusicStaffSaveState::TMusicStaffSaveState() {
  Reset();
  InitSolution();
}

void TMusicStaffSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "music staff record");
  StaffFields(out, *this);
}

void TMusicStaffSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  StaffFields(in, *this);
}

void TMusicStaffSaveState::Reset() {
  m_upperStaff = {1, -1, -1, 1, -1, -1, 3, -1, 2, 1};
  m_lowerStaff = {-1, 4, -1, 2, -1, -1, -1, 1, 1, 1};
  m_upperLocked.fill(false);
  m_lowerLocked.fill(false);
}

void TMusicStaffSaveState::InitSolution() {
  m_upperSolution = {4, 2, 1, 3, 0, 0, 2, 1, 3, 2};
  m_lowerSolution = {4, 2, 3, 2, 0, 2, 1, 3, 2, 3};
}

// Id 13 becomes lower column 3. Ids outside 0..19 are clamped by Col: -1 lands on upper column 0,
// 25 on lower column 9.
void TMusicStaffSaveState::SetStaff(int32_t id, int32_t value) {
  if (id < kColumns) {
    SetUpperStaff(id, value);
  } else {
    SetLowerStaff(id - kColumns, value);
  }
}

void TMusicStaffSaveState::SetLocked(int32_t id, bool value) {
  if (id < kColumns) {
    SetUpperLocked(id, value);
  } else {
    SetLowerLocked(id - kColumns, value);
  }
}

ENoteState TMusicStaffSaveState::CalcNoteState(int32_t value, int32_t solution) {
  // Tested before the distance, or an empty column whose solution is 0 would count as one away and
  // read as warm.
  if (value == -1) return ENoteCold;
  const int32_t distance = std::abs(value - solution);
  if (distance == 0) return ENoteHot;
  return distance == 1 ? ENoteWarm : ENoteCold;
}

ENoteState TMusicStaffSaveState::GetUpperNoteState(int32_t column) const {
  return CalcNoteState(GetUpperStaff(column), m_upperSolution[Col(column)]);
}

ENoteState TMusicStaffSaveState::GetLowerNoteState(int32_t column) const {
  return CalcNoteState(GetLowerStaff(column), m_lowerSolution[Col(column)]);
}

ENoteState TMusicStaffSaveState::GetNoteState(int32_t id) const {
  return id < kColumns ? GetUpperNoteState(id) : GetLowerNoteState(id - kColumns);
}

// Looks at the locks alone and does not compare notes with the solution.
bool TMusicStaffSaveState::IsComplete() const {
  for (int32_t c = 0; c < kColumns; ++c)
    if (!GetUpperLocked(c) || !GetLowerLocked(c)) return false;
  return true;
}
