/*
 * Turns five small records into bytes and back. Each field list is a template because the writer
 * passes a const record and the reader a mutable one.
 */
#include "core/records/closeups_three_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

template <class IO, class R>
void AtticFields(IO& io, R& r) {
  io.Bool(r.m_lampPlaced);
  io.Bool(r.m_lampTaken);
}

template <class IO, class R>
void CardNoteFields(IO& io, R& r) {
  io.Bool(r.m_TearTaken);
}

template <class IO, class R>
void NetFields(IO& io, R& r) {
  io.Bool(r.m_NetTaken);
  io.Bool(r.m_SketchTaken);
}

template <class IO, class R>
void GateFields(IO& io, R& r) {
  io.Bool(r.m_Opened);
}

template <class IO, class R>
void SignFields(IO& io, R& r) {
  io.Bool(r.m_RopeBurned);
}

}  // namespace

// Each expansion defines both Encode and Decode for its class and calls the field list by name, so
// the list has to be defined above it.
CLOSEUP_RECORD_CODEC(TCRAtticSaveState, AtticFields, "attic record")
CLOSEUP_RECORD_CODEC(TPirateCardNoteVignetteSaveState, CardNoteFields, "card note record")
CLOSEUP_RECORD_CODEC(TLNetSaveState, NetFields, "net record")
CLOSEUP_RECORD_CODEC(TBeaconGateSaveState, GateFields, "beacon gate record")
CLOSEUP_RECORD_CODEC(TSignSaveState, SignFields, "sign record")
#undef CLOSEUP_RECORD_CODEC
