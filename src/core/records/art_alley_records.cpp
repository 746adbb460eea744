/*
 * Keeps the art alley's six flags and moves them to and from a save. Encode and Decode run the
 * same field list, so the written and read orders cannot drift apart.
 */
#include "core/records/art_alley_records.h"

#include "platform/binary_codec.h"

namespace {

// The stored order, offsets in the comments.
template <class IO, class R>
void ArtAlleyFields(IO& io, R& r) {
  // The order is the stored format: swapping two lines would make existing saves load one flag as
  // another.
  io.Bool(r.m_doorOpen);                   // 0
  io.Bool(r.m_blockFixed[EBlockTop]);      // 1
  io.Bool(r.m_blockFixed[EBlockMid]);      // 2
  io.Bool(r.m_blockFixed[EBlockBottom]);   // 3
  io.Bool(r.m_violinComplete);             // 4
  io.Bool(r.m_violinTaken);                // 5
}

}  // namespace

void TArtAlleySaveState::Init() {
  for (bool& fixed : m_blockFixed) fixed = false;
  m_doorOpen = m_violinComplete = m_violinTaken = false;
}

void TArtAlleySaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "art alley record");
  ArtAlleyFields(out, *this);
}

void TArtAlleySaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  ArtAlleyFields(in, *this);
}

// The range test must come first, since it stops an outside block from indexing the array.
bool TArtAlleySaveState::GetBlockFixed(EBlockPiece block) const {
  return block >= 0 && block < ENumBlocks && m_blockFixed[block];
}

void TArtAlleySaveState::SetBlockFixed(EBlockPiece block, bool fixed) {
  if (block >= 0 && block < ENumBlocks) m_blockFixed[block] = fixed;
}

// Names each block, so a fourth one would have to be added here.
bool TArtAlleySaveState::IsAllBlocksFixed() const {
  return m_blockFixed[EBlockTop] && m_blockFixed[EBlockMid] && m_blockFixed[EBlockBottom];
}
