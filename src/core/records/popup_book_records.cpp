/*
 * Writes and reads the nine flags of a pop-up book record behind its base bytes. The base class
 * call comes first in both directions, so the flags take offsets 11 to 19.
 */
#include "core/records/popup_book_records.h"

#include "platform/binary_codec.h"

namespace {

// The flags in disk order (stone before positioned), for the writer and the reader.
template <class IO, class R>
void PopupFields(IO& io, R& r) {
  // Each call moves one byte, so adding, removing or swapping a line shifts the flags after it and
  // existing saves would be read wrongly.
  io.Bool(r.m_leftFlamePlaced);
  io.Bool(r.m_midFlamePlaced);
  io.Bool(r.m_rightFlamePlaced);
  io.Bool(r.m_phoenixPlaced);
  io.Bool(r.m_stoneTaken);
  io.Bool(r.m_PhoenixPositioned);
  io.Bool(r.m_LeftGardenerDiscPlaced);
  io.Bool(r.m_RightGardenerDiscPlaced);
  io.Bool(r.m_ScrollTaken);
}

}  // namespace

void TU1PopupSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "pop-up book record");
  PopupFields(out, *this);
}

void TU1PopupSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  PopupFields(in, *this);
}
