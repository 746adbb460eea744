/*
 * Saves and loads the kite record and the four season books. The kite names its nineteen flags one
 * by one, while the books share a loop over m_placed, so each book's stored length follows the
 * size of its own array.
 */
#include "core/records/kite_book_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

// Each record's own fields in disk order, for the writer (const record) and the reader.
template <class IO, class R>
void KiteFields(IO& io, R& r) {
  // The sequence is the stored layout; a new flag added anywhere but the end would shift the later
  // ones in existing saves.
  io.Bool(r.m_HammerTaken);
  io.Bool(r.m_NailsTaken);
  io.Bool(r.m_BoardPlaced);
  io.Bool(r.m_NailsPlaced);
  io.Bool(r.m_NailLeftDown);
  io.Bool(r.m_NailMiddleDown);
  io.Bool(r.m_NailRightDown);
  io.Bool(r.m_FarLeftPlaced);
  io.Bool(r.m_CloseLeftPlaced);
  io.Bool(r.m_CloseRightPlaced);
  io.Bool(r.m_FarRightPlaced);
  io.Bool(r.m_BottomLeftPlaced);
  io.Bool(r.m_BottomRightPlaced);
  io.Bool(r.m_StitchBottomPlaced);
  io.Bool(r.m_StitchLeftPlaced);
  io.Bool(r.m_StitchCenterPlaced);
  io.Bool(r.m_StitchRightPlaced);
  io.Bool(r.m_StitchCompletePlaced);
  io.Bool(r.m_TailPlaced);
}
template <class IO, class R>
void PiecesFields(IO& io, R& r) {
  // Works for a record of any piece count, as long as its m_placed can be iterated.
  for (auto& placed : r.m_placed) io.Bool(placed);
}
template <class IO, class R>
void SpringFields(IO& io, R& r) {
  // The pieces go first, so the sketch flag sits right after the last one and would move if the
  // array grew.
  PiecesFields(io, r);
  io.Bool(r.m_SketchTaken);
}

}  // namespace

CLOSEUP_RECORD_CODEC(TKBKiteSaveState, KiteFields, "kite record")
CLOSEUP_RECORD_CODEC(TCRFallBookSaveState, PiecesFields, "autumn book record")
CLOSEUP_RECORD_CODEC(TCRSpringBookSaveState, SpringFields, "spring book record")
CLOSEUP_RECORD_CODEC(TCRWinterBookSaveState, PiecesFields, "winter book record")
CLOSEUP_RECORD_CODEC(TCRSummerBookSaveState, PiecesFields, "summer book record")
#undef CLOSEUP_RECORD_CODEC
