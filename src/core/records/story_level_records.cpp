/*
 * Writes the progress flags of the book bridge and the library alley and reads them back in the
 * same order. Neither record calls its base class, so its flags start at the record's first byte.
 */
#include "core/records/story_level_records.h"

#include "platform/binary_codec.h"

void TLBookBridgeSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter(handle, position, "book bridge record").Bool(m_BridgeCreated);
}

void TLBookBridgeSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader(handle, position).Bool(m_BridgeCreated);
}

void TLibraryAlleyLevelSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "library alley record");
  out.Bool(m_SmokeEntered);
  out.Bool(m_SmokeExitPlayed);
}

void TLibraryAlleyLevelSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  in.Bool(m_SmokeEntered);
  in.Bool(m_SmokeExitPlayed);
}
