/*
 * Keeps and stores the flags of the statue base's band and of the violin door. These are level
 * records, so Encode and Decode start directly with their own flags and make no base class call.
 * The statue base shares one field template between writer and reader, and its accessors check the
 * marionette id before touching an array.
 */
#include "core/records/periphery_records.h"

#include "platform/binary_codec.h"

namespace {

// EMuppet has a fixed int32_t type, so a cast can bring in other numbers; -1 and ENumMuppets
// itself are both refused.
bool InRange(EMuppet id) { return id >= 0 && id < ENumMuppets; }

// The stored order: the instruments (offsets 0..3), the drops (4..7), the placings (8..11),
// each by marionette.
template <class IO, class R>
void StatueBaseFields(IO& io, R& r) {
  // Three separate loops keep each kind of flag together: the cellist's drop flag is at 4 + 2 = 6.
  // One merged loop would interleave the kinds and change the format.
  for (int i = 0; i < ENumMuppets; ++i) io.Bool(r.m_instrumentPlaced[i]);
  for (int i = 0; i < ENumMuppets; ++i) io.Bool(r.m_muppetDropped[i]);
  for (int i = 0; i < ENumMuppets; ++i) io.Bool(r.m_muppetPlaced[i]);
}

}  // namespace

void TStatueBaseSaveState::Init() {
  for (int i = 0; i < ENumMuppets; ++i) m_instrumentPlaced[i] = m_muppetDropped[i] = m_muppetPlaced[i] = false;
  // This has to follow the clearing loop, which would otherwise wipe the three starting places.
  m_muppetPlaced[EViolin] = m_muppetPlaced[ETimpani] = m_muppetPlaced[ECello] = true;
}

void TStatueBaseSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "statue base record");
  StatueBaseFields(out, *this);
}

void TStatueBaseSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  StatueBaseFields(in, *this);
}

// The range check stands first so that a bad id ends the expression before the array is indexed.
bool TStatueBaseSaveState::GetInstrumentPlaced(EMuppet id) const { return InRange(id) && m_instrumentPlaced[id]; }
void TStatueBaseSaveState::SetInstrumentPlaced(EMuppet id, bool value) {
  if (InRange(id)) m_instrumentPlaced[id] = value;
}
bool TStatueBaseSaveState::GetMuppetDropped(EMuppet id) const { return InRange(id) && m_muppetDropped[id]; }
void TStatueBaseSaveState::SetMuppetDropped(EMuppet id, bool value) {
  if (InRange(id)) m_muppetDropped[id] = value;
}
bool TStatueBaseSaveState::GetMuppetPlaced(EMuppet id) const { return InRange(id) && m_muppetPlaced[id]; }
void TStatueBaseSaveState::SetMuppetPlaced(EMuppet id, bool value) {
  if (InRange(id)) m_muppetPlaced[id] = value;
}

void TViolinDoorSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "violin door record");
  out.Bool(m_DoorOpened);
}

void TViolinDoorSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  in.Bool(m_DoorOpened);
}
