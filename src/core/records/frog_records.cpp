/*
 * Keeps the frog pond's state in two places. The flies, the rotation and the flags belong to the
 * record and pass through the codec, while pad occupancy is looked up by name in the current
 * profile's script values. Encoding the record therefore does not write the pads, and with no
 * current profile they read as empty and writes to them are dropped.
 */
#include "core/records/frog_records.h"

#include <cmath>

#include "core/records/closeup_record_codec.h"
#include "core/world.h"

namespace {

bool IsPad(int32_t i) { return i >= 0 && i < TFrogSaveState::kPads; }

// Each frog's flag and then the fly of the same number, pair by pair; blue before red.
template <class IO, class R>
void FrogFields(IO& io, R& r) {
  for (size_t i = 0; i < r.m_FrogHasFly.size(); ++i) {
    io.Bool(r.m_FrogHasFly[i]);
    io.Bool(r.m_flyVisible[i]);
  }
  io.Bool(r.m_Finished);
  io.I32(r.m_rotValID);
  io.Bool(r.m_yellowTaken);
  // The header declares red before blue; the stored order is the one here, so do not rearrange it
  // to match.
  io.Bool(r.m_blueTaken);
  io.Bool(r.m_redTaken);
}

void StorePad(TProfileVariables& variables, int32_t i, bool value) {
  const int32_t id = AddNamedVariable(variables.friendlyVariable.data(), variables.nbFriendlyVariables,
                                      kMaxGlobalFriendlyVariables, TFrogSaveState::FrogPlacedName(i));
  // A negative id means there is no entry to write, and the value is dropped.
  if (id >= 0) variables.friendlyVariable[static_cast<size_t>(id)].floatValue = value ? 1.0f : 0.0f;
}

}  // namespace

CLOSEUP_RECORD_CODEC(TFrogSaveState, FrogFields, "frog pond record")
#undef CLOSEUP_RECORD_CODEC

TFrogSaveState::TFrogSaveState() { Init(); }

// The dye flags are left alone: false in a new record, unchanged on a later call.
void TFrogSaveState::Init() {
  ResetFrogPuzzle();
  m_Finished = false;
}

void TFrogSaveState::ResetFrogPuzzle() {
  m_FrogHasFly.fill(false);
  m_flyVisible.fill(true);
  m_rotValID = 0;
}

// Keeps the value within 0 to 7 when it starts there: after 7, (7 + 1) % 8 gives 0.
void TFrogSaveState::AdvanceRot() { m_rotValID = (m_rotValID + 1) % kPads; }

bool TFrogSaveState::GetFrogHasFly(int32_t i) const { return IsPad(i) && m_FrogHasFly[static_cast<size_t>(i)]; }
void TFrogSaveState::SetFrogHasFly(int32_t i, bool value) {
  if (IsPad(i)) m_FrogHasFly[static_cast<size_t>(i)] = value;
}
bool TFrogSaveState::GetFlyVisible(int32_t i) const { return IsPad(i) && m_flyVisible[static_cast<size_t>(i)]; }
void TFrogSaveState::SetFlyVisible(int32_t i, bool value) {
  if (IsPad(i)) m_flyVisible[static_cast<size_t>(i)] = value;
}

bool TFrogSaveState::GetFrogPlaced(int32_t i) const {
  const TProfileVariables* variables = CurrentProfileVariables;
  if (!IsPad(i) || variables == nullptr) return false;
  const int32_t id = FindNamedVariable(variables->friendlyVariable.data(), variables->nbFriendlyVariables,
                                       kMaxGlobalFriendlyVariables, FrogPlacedName(i));
  // A pad whose name was never stored counts as empty.
  if (id < 0) return false;
  // The value is a float, so it is compared with a tolerance: 0.99995 counts as placed, 0.5 does
  // not.
  return std::fabs(variables->friendlyVariable[static_cast<size_t>(id)].floatValue - 1.0f) < 0.0001f;
}

void TFrogSaveState::SetFrogPlaced(int32_t i, bool value) {
  if (IsPad(i) && CurrentProfileVariables != nullptr) StorePad(*CurrentProfileVariables, i, value);
}

bool TFrogSaveState::IsAllFrogsPlaced() const {
  for (int32_t i = 0; i < kPads; ++i)
    if (!GetFrogPlaced(i)) return false;
  return true;
}

// True only between filling the eighth pad and finishing the puzzle.
bool TFrogSaveState::CanSkipFrogs() const { return IsAllFrogsPlaced() && !m_Finished; }

void SeedNewGameFrogPads(TProfileVariables& variables) {
  // Writes straight to the given profile, since SetFrogPlaced would go to the current one. The
  // names stored are G_FrogsPlaced1 and G_FrogsPlaced5; the other pads get no entry here.
  StorePad(variables, 0, true);
  StorePad(variables, 4, true);
}
