/*
 * Keeps which chalkboard scenes are complete and the state of each thought node slot, and saves
 * both after the base record. Slot states are held as raw bytes and converted in the setter and
 * getter, which also turn away indices out of range.
 */
#include "core/records/chalkboard_records.h"

#include "platform/binary_codec.h"

namespace {

// Scene flags come first, then one byte per slot; both directions share this order.
template <class IO, class R>
void ChalkboardFields(IO& io, R& r) {
  for (auto& v : r.m_sceneComplete) io.Bool(v);
  for (auto& v : r.m_thoughtNodeStates) io.U8(v);
}

bool InRange(int32_t i, int32_t count) { return i >= 0 && i < count; }

}  // namespace

TLChalkboardSaveState::TLChalkboardSaveState() { Init(); }

void TLChalkboardSaveState::Init() {
  ResetSceneComplete();
  SetToLevel(0);
  ResetThoughtNodeStates();
}

void TLChalkboardSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "chalkboard record");
  ChalkboardFields(out, *this);
}

void TLChalkboardSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  ChalkboardFields(in, *this);
}

void TLChalkboardSaveState::SetSceneComplete(int32_t scene, bool value) {
  if (InRange(scene, kChalkboardSceneCount)) m_sceneComplete[static_cast<size_t>(scene)] = value;
}

bool TLChalkboardSaveState::GetSceneComplete(int32_t scene) const {
  return InRange(scene, kChalkboardSceneCount) && m_sceneComplete[static_cast<size_t>(scene)];
}

void TLChalkboardSaveState::SetThoughtNodeState(int32_t slot, EThoughtNodeState state) {
  // Going through int8_t lets a negative state survive the byte: -1 is kept as 255 and read back
  // as -1.
  if (InRange(slot, kChalkboardSlotCount))
    m_thoughtNodeStates[static_cast<size_t>(slot)] = static_cast<uint8_t>(static_cast<int8_t>(state));
}

EThoughtNodeState TLChalkboardSaveState::GetThoughtNodeState(int32_t slot) const {
  if (!InRange(slot, kChalkboardSlotCount)) return EThoughtNodeNotUsed;
  return static_cast<EThoughtNodeState>(static_cast<int8_t>(m_thoughtNodeStates[static_cast<size_t>(slot)]));
}

void TLChalkboardSaveState::ResetSceneComplete() { m_sceneComplete.fill(false); }

void TLChalkboardSaveState::ResetThoughtNodeStates() {
  // Uses the setter so that the bytes get the same conversion as any other state.
  for (int32_t i = 0; i < kChalkboardSlotCount; ++i) SetThoughtNodeState(i, EThoughtNodeNotUsed);
}

// Completes the first n scenes and clears the rest: 3 marks scenes 0, 1 and 2. Zero or less leaves
// none complete, and a large n stops at the last scene.
void TLChalkboardSaveState::SetToLevel(int32_t n) {
  ResetSceneComplete();
  for (int32_t i = 0; i < n && i < kChalkboardSceneCount; ++i) m_sceneComplete[static_cast<size_t>(i)] = true;
}

// Unused slots do not hold the answer back, so a freshly initialised board, with no slot in use,
// already returns true.
bool TLChalkboardSaveState::AreThoughtNodesPlaced() const {
  for (int32_t i = 0; i < kChalkboardSlotCount; ++i) {
    const EThoughtNodeState s = GetThoughtNodeState(i);
    if (s != EThoughtNodeNotUsed && s != EThoughtNodePlaced) return false;
  }
  return true;
}
