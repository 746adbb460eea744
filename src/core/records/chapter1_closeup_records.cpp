/*
 * Defines saving and loading for five flag-only close-up records. Each template names a record's
 * flags once, and the codec macro uses it both with the writer on a const record and with the
 * reader on a mutable one, so the two directions cannot disagree on order.
 */
#include "core/records/chapter1_closeup_records.h"

#include "core/records/closeup_record_codec.h"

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
  // Three flags follow the 11 base bytes, 14 in all; inserting one in the middle would shift the
  // flags after it in stored records.
  io.Bool(r.m_noteTaken);
  io.Bool(r.m_LeverTaken);
  io.Bool(r.m_OrangeSketchTaken);
}

}  // namespace

CLOSEUP_RECORD_CODEC(TScarfSaveState, ScarfFields, "scarf record")
CLOSEUP_RECORD_CODEC(TLionMouthSaveState, LionMouthFields, "lion mouth record")
CLOSEUP_RECORD_CODEC(TU2DragonCarvingSaveState, DragonCarvingFields, "dragon carving record")
CLOSEUP_RECORD_CODEC(TFanSchematicSaveState, FanSchematicFields, "fan schematic record")
CLOSEUP_RECORD_CODEC(TTFRabbinetSaveState, RabbinetFields, "cabinet record")
#undef CLOSEUP_RECORD_CODEC
