#include "core/records/chapter1_closeup_records.h"

#include "platform/binary_codec.h"

namespace {

// Each record's own flags in disk order, for the writer (const record) and the reader.
template <class IO, class R>
void ScarfFields(IO& io, R& r) {
  io.Bool(r.m_noteTaken);
}
template <class IO, class R>
void LionMouthFields(IO& io, R& r) {
  io.Bool(r.m_phoenixTaken);
  io.Bool(r.m_noteTaken);
}
template <class IO, class R>
void DragonCarvingFields(IO& io, R& r) {
  io.Bool(r.m_dragonTaken);
}
template <class IO, class R>
void FanSchematicFields(IO& io, R& r) {
  io.Bool(r.m_piecePlaced);
  io.Bool(r.m_beltTaken);
}
template <class IO, class R>
void RabbinetFields(IO& io, R& r) {
  io.Bool(r.m_noteTaken);
  io.Bool(r.m_LeverTaken);
  io.Bool(r.m_OrangeSketchTaken);
}

}  // namespace

// The base's 11 bytes first, then the record's own flags.
#define CLOSEUP_RECORD_CODEC(Class, Fields, subject)                 \
  void Class::Encode(int32_t handle, int32_t& position) const {     \
    TVignetteBaseSaveState::Encode(handle, position);               \
    TBinaryWriter out(handle, position, subject);                   \
    Fields(out, *this);                                             \
  }                                                                 \
  void Class::Decode(int32_t handle, int32_t& position) {           \
    TVignetteBaseSaveState::Decode(handle, position);               \
    TBinaryReader in(handle, position);                             \
    Fields(in, *this);                                              \
  }

CLOSEUP_RECORD_CODEC(TScarfSaveState, ScarfFields, "scarf record")
CLOSEUP_RECORD_CODEC(TLionMouthSaveState, LionMouthFields, "lion mouth record")
CLOSEUP_RECORD_CODEC(TU2DragonCarvingSaveState, DragonCarvingFields, "dragon carving record")
CLOSEUP_RECORD_CODEC(TFanSchematicSaveState, FanSchematicFields, "fan schematic record")
CLOSEUP_RECORD_CODEC(TTFRabbinetSaveState, RabbinetFields, "cabinet record")
#undef CLOSEUP_RECORD_CODEC
