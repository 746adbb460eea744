#include "core/records/underground_records.h"

#include <string>

#include "platform/binary_codec.h"
#include "platform/logger.h"

namespace {

constexpr uint8_t kNoWispByte = 255;
constexpr int32_t kTopStep = TPedestalPanicSaveState::kSteps - 1;

uint8_t WispByte(TWisp disc) { return disc == ENoWisp ? kNoWispByte : static_cast<uint8_t>(disc); }

// 255 is an empty socket; any other byte outside the three discs is a damaged record and
// reads as empty, so the puzzle stays playable and nothing else is lost.
TWisp WispFromByte(uint8_t value, int32_t socket) {
  if (value == kNoWispByte) return ENoWisp;
  if (value < static_cast<uint8_t>(ENUM_WISPS)) return static_cast<TWisp>(value);
  LogWarning("Pedestal record: socket " + std::to_string(socket) + " holds the unknown disc " + std::to_string(value) +
             "; it reads as empty");
  return ENoWisp;
}

// A height outside the five steps is a damaged record: it is brought onto the steps by the
// same wrap as the moves, so no step table is read out of range.
int32_t StepFromRecord(int32_t value, int32_t col) {
  if (value >= 0 && value <= kTopStep) return value;
  const int32_t wrapped = ((value % TPedestalPanicSaveState::kSteps) + TPedestalPanicSaveState::kSteps) %
                          TPedestalPanicSaveState::kSteps;
  LogWarning("Pedestal record: pedestal " + std::to_string(col) + " stands on the unknown step " + std::to_string(value) +
             "; it reads as step " + std::to_string(wrapped));
  return wrapped;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The pedestals

TPedestalPanicSaveState::TPedestalPanicSaveState() {
  ResetHeights();
  m_colAnswer = {4, 2, 3};
  ResetWeights();
  // A new game: disc 0 already sits in the middle socket, which lowers the middle pedestal.
  AddWeight(1, EWispZero);
}

void TPedestalPanicSaveState::ResetHeights() { m_colHeight.fill(kTopStep); }

void TPedestalPanicSaveState::ResetWeights() { m_weightPlaced.fill(ENoWisp); }

void TPedestalPanicSaveState::IncCol(int32_t col, int32_t n) {
  int32_t& height = m_colHeight[Index(col)];
  for (int32_t i = 0; i < n; ++i) height = (height + 1) % kSteps;
}

void TPedestalPanicSaveState::DecCol(int32_t col, int32_t n) {
  int32_t& height = m_colHeight[Index(col)];
  for (int32_t i = 0; i < n; ++i) {
    height -= 1;
    if (height == -1) height = kTopStep;
  }
}

void TPedestalPanicSaveState::AddWeight(int32_t socket, TWisp disc) {
  if (HasWeight(socket)) return;
  m_weightPlaced[Index(socket)] = disc;
  DecCol(socket, 1);
}

void TPedestalPanicSaveState::RemoveWeight(int32_t socket) {
  if (!HasWeight(socket)) return;
  m_weightPlaced[Index(socket)] = ENoWisp;
  IncCol(socket, 1);
}

bool TPedestalPanicSaveState::IsComplete() const {
  for (int32_t i = 0; i < kColumns; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (m_colHeight[at] != m_colAnswer[at] || m_weightPlaced[at] != static_cast<TWisp>(i)) return false;
  }
  return true;
}

void TPedestalPanicSaveState::Cheat() {
  for (int32_t i = 0; i < kColumns; ++i) {
    const size_t at = static_cast<size_t>(i);
    m_colHeight[at] = m_colAnswer[at];
    m_weightPlaced[at] = static_cast<TWisp>(i);
  }
}

void TPedestalPanicSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "pedestal record");
  for (const int32_t height : m_colHeight) out.I32(height);
  for (const TWisp disc : m_weightPlaced) out.U8(WispByte(disc));
  for (const bool moss : m_hasDeMossed) out.Bool(moss);
  out.Bool(m_weightTaken);
  out.Bool(m_chiselTaken);
}

void TPedestalPanicSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  for (int32_t i = 0; i < kColumns; ++i) {
    int32_t height = 0;
    in.I32(height);
    m_colHeight[static_cast<size_t>(i)] = StepFromRecord(height, i);
  }
  for (int32_t i = 0; i < kColumns; ++i) {
    uint8_t value = kNoWispByte;
    in.U8(value);
    m_weightPlaced[static_cast<size_t>(i)] = WispFromByte(value, i);
  }
  for (bool& moss : m_hasDeMossed) in.Bool(moss);
  in.Bool(m_weightTaken);
  in.Bool(m_chiselTaken);
}

// ---------------------------------------------------------------------------------------
// The combination lock

TComboLockSaveState::TComboLockSaveState() { InitSolution(); }

void TComboLockSaveState::InitSolution() { m_val = {5, -10, 3, -6}; }

void TComboLockSaveState::AdvanceTurnPhase() {
  if (m_turnPhase < kEntries) ++m_turnPhase;
}

float TComboLockSaveState::GetRequiredVal() const {
  if (m_turnPhase < 0 || m_turnPhase >= kEntries) return 0.0f;
  return static_cast<float>(m_val[static_cast<size_t>(m_turnPhase)]);
}

void TComboLockSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "combination lock record");
  for (const int32_t value : m_val) out.I32(value);
}

void TComboLockSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  // Byte by byte: a read of several bytes at the end of the file takes what is left, so a
  // record cut short there would be read in part instead of refused.
  for (int32_t& value : m_val) {
    uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint8_t byte = 0;
      in.U8(byte);
      bits |= static_cast<uint32_t>(byte) << shift;
    }
    value = static_cast<int32_t>(bits);
  }
}

// ---------------------------------------------------------------------------------------
// The pie crest

void TPieWholeSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "pie crest record");
  out.Bool(m_castlePlaced);
  out.Bool(m_dragonPlaced);
  out.Bool(m_queenPlaced);
  out.Bool(m_fusedTaken);
}

void TPieWholeSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  in.Bool(m_castlePlaced);
  in.Bool(m_dragonPlaced);
  in.Bool(m_queenPlaced);
  in.Bool(m_fusedTaken);
}
