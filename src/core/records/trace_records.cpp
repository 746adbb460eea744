/*
 * Saves and restores the tracing boards' flags. The level records each have a field list that a
 * macro turns into a matching Encode and Decode, so reordering a list changes the disk layout for
 * both. The paper bridge is written out by hand because its base class's bytes must come first.
 */
#include "core/records/trace_records.h"

#include "platform/binary_codec.h"

namespace {

template <class IO, class R>
void UndertakerFields(IO& io, R& r) {
  io.Bool(r.m_tracingComplete);
  io.Bool(r.m_canvasPlaced);
}
template <class IO, class R>
void IrisPhoenixFields(IO& io, R& r) {
  io.Bool(r.m_DrawingDone);
  io.Bool(r.m_Tried);
}
template <class IO, class R>
void ToadPosterCloseFields(IO& io, R& r) {
  io.Bool(r.m_tracingComplete);
  io.Bool(r.m_Tried);
}

}  // namespace

// Fields is called with a writer on a const object in Encode and with a reader on a mutable one in
// Decode, which is why the lists are templates.
#define LEVEL_RECORD_CODEC(Class, Fields, subject)               \
  void Class::Encode(int32_t handle, int32_t& position) const { \
    TBinaryWriter out(handle, position, subject);               \
    Fields(out, *this);                                         \
  }                                                             \
  void Class::Decode(int32_t handle, int32_t& position) {       \
    TBinaryReader in(handle, position);                         \
    Fields(in, *this);                                          \
  }

LEVEL_RECORD_CODEC(TUndertakerSaveState, UndertakerFields, "undertaker record")
LEVEL_RECORD_CODEC(TIrisPhoenixSaveState, IrisPhoenixFields, "iris phoenix record")
LEVEL_RECORD_CODEC(TToadPosterCloseSaveState, ToadPosterCloseFields, "toad close-up record")
#undef LEVEL_RECORD_CODEC

// The base's 11 bytes first, then the tried flag.
void TTFBridgeSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter(handle, position, "paper bridge record").Bool(m_Tried);
}

void TTFBridgeSaveState::Decode(int32_t handle, int32_t& position) {
  // The base has to move position past its 11 bytes before the flag is read; m_TutorialShown is
  // left as it was.
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader(handle, position).Bool(m_Tried);
}
