/*
 * Saves and loads the sundial and boat records and answers the sundial's progress questions. The
 * field lists walk the arrays directly, while the accessors check the number first; the two
 * queries over all pieces or rings go through those accessors.
 */
#include "core/records/closeups_two_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

template <class IO, class R>
void SundialFields(IO& io, R& r) {
  io.Bool(r.m_SymbolTaken);
  // Two piece bytes and then four ring bytes follow the symbol flag, so the record takes 11 + 1 +
  // 2 + 4 = 18 bytes.
  for (auto& placed : r.m_PuzzlePiecePlaced) io.Bool(placed);
  for (auto& completed : r.m_RingPieceCompleted) io.Bool(completed);
}

template <class IO, class R>
void BoatFields(IO& io, R& r) {
  io.Bool(r.m_acornPlaced);
  io.Bool(r.m_carrotPlaced);
}

}  // namespace

CLOSEUP_RECORD_CODEC(TWCSundialSaveState, SundialFields, "sundial record")
CLOSEUP_RECORD_CODEC(TEFBoatSaveState, BoatFields, "boat record")
#undef CLOSEUP_RECORD_CODEC

// ---------------------------------------------------------------------------------------
// The sundial

bool TWCSundialSaveState::GetPuzzlePiecePlaced(int32_t piece) const {
  // Piece 1 is element 0 and piece 2 element 1. The range test must run before the cast, since
  // piece 0 would otherwise become a huge index.
  return piece >= 1 && piece <= 2 && m_PuzzlePiecePlaced[static_cast<size_t>(piece - 1)];
}

void TWCSundialSaveState::SetPuzzlePiecePlaced(int32_t piece, bool placed) {
  if (piece >= 1 && piece <= 2) m_PuzzlePiecePlaced[static_cast<size_t>(piece - 1)] = placed;
}

bool TWCSundialSaveState::GetRingPieceCompleted(int32_t ring) const {
  return ring >= 0 && ring <= 3 && m_RingPieceCompleted[static_cast<size_t>(ring)];
}

void TWCSundialSaveState::SetRingPieceCompleted(int32_t ring, bool completed) {
  if (ring >= 0 && ring <= 3) m_RingPieceCompleted[static_cast<size_t>(ring)] = completed;
}

bool TWCSundialSaveState::GetAllPuzzlePiecesPlaced() const {
  for (int32_t piece = 1; piece <= 2; ++piece)
    if (!GetPuzzlePiecePlaced(piece)) return false;
  return true;
}

bool TWCSundialSaveState::GetAllRingsCompleted() const {
  // The limit 3 matches the four-element array and is repeated in both ring accessors, so they
  // have to change together.
  for (int32_t ring = 0; ring <= 3; ++ring)
    if (!GetRingPieceCompleted(ring)) return false;
  return true;
}
