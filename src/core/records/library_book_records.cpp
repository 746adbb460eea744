/*
 * Creates, stores and gives access to the records of the two glyph books. A new griffin record
 * draws its answers at once, and Decode later overwrites them with the stored ones. Both books
 * pass one field template to writer and reader, after the base class has handled its bytes. The
 * slot accessors share one range check.
 */
#include "core/records/library_book_records.h"

#include <vector>

#include "platform/binary_codec.h"
#include "platform/random.h"

namespace {

// The test is made on the signed value, before the callers cast to size_t, where -1 would become a
// huge index.
bool InSlots(int32_t slot, int32_t count) { return slot >= 0 && slot < count; }

// The names fill offsets 11 to 1546, so the answers start at 1547.
template <class IO, class R>
void GriffinFields(IO& io, R& r) {
  for (auto& name : r.m_SlotGlyphs) io.Name(name);
  for (auto& answer : r.m_Answers) io.I32(answer);
}

// Four names end at offset 1034, and the flag is the single byte at 1035.
template <class IO, class R>
void DragonFields(IO& io, R& r) {
  for (auto& name : r.m_SlotGlyphs) io.Name(name);
  io.Bool(r.m_Finished);
}

}  // namespace

// This also runs for a record that is about to be decoded, so loading one still takes six numbers
// from the generator.
TLDGriffinBookSaveState::TLDGriffinBookSaveState() {
  // A pool of 1..12 in order; each pick takes one out, the later ones moving down.
  std::vector<int32_t> pool;
  for (int32_t n = 1; n <= 12; ++n) pool.push_back(n);
  for (int32_t& answer : m_Answers) {
    // The bound falls from 12 to 7 over the six picks. An index of 4 on the first pick gives 5;
    // the same index on the second gives 6, because 5 has left the pool.
    const int32_t k = Random(static_cast<int32_t>(pool.size()));
    answer = pool[static_cast<size_t>(k)];
    pool.erase(pool.begin() + k);
  }
}

void TLDGriffinBookSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "griffin book record");
  GriffinFields(out, *this);
}

void TLDGriffinBookSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  GriffinFields(in, *this);
}

std::string TLDGriffinBookSaveState::GetIndex(int32_t slot) const {
  return InSlots(slot, kSlots) ? m_SlotGlyphs[static_cast<size_t>(slot)] : std::string();
}

void TLDGriffinBookSaveState::SetIndex(int32_t slot, const std::string& name) {
  if (InSlots(slot, kSlots)) m_SlotGlyphs[static_cast<size_t>(slot)] = name;
}

int32_t TLDGriffinBookSaveState::GetIndexAnswers(int32_t slot) const {
  // The fallback 0 lies outside the drawn range 1..12, so it cannot equal a drawn answer.
  return InSlots(slot, kSlots) ? m_Answers[static_cast<size_t>(slot)] : 0;
}

void TLDDragonBookSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "dragon book record");
  DragonFields(out, *this);
}

void TLDDragonBookSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  DragonFields(in, *this);
}

std::string TLDDragonBookSaveState::GetIndexSlots(int32_t slot) const {
  return InSlots(slot, kSlots) ? m_SlotGlyphs[static_cast<size_t>(slot)] : std::string();
}

void TLDDragonBookSaveState::SetIndexSlots(int32_t slot, const std::string& name) {
  if (InSlots(slot, kSlots)) m_SlotGlyphs[static_cast<size_t>(slot)] = name;
}
