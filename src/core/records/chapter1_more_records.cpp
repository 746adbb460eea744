/*
 * Saves and loads the flag-only records through the shared codec, and implements the state behind
 * the bell, the compass rings and the hex tiles. The compass maps pieces to places, finds the
 * reverse by search, and steps along fixed rings to tell which piece follows another. The hex
 * record holds each tile's place and a table of linked tiles, writes both by hand, and counts as
 * complete when the links agree with the geometry.
 */
#include "core/records/chapter1_more_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

// Each record's own fields in disk order, for the writer (const record) and the reader.
template <class IO, class R>
void JournalFields(IO& io, R& r) {
  io.Bool(r.m_comboTaken);
}
template <class IO, class R>
void LionEyeFields(IO& io, R& r) {
  io.Bool(r.m_leftTearPlaced);
  io.Bool(r.m_rightTearPlaced);
  io.Bool(r.m_canvasTaken);
}
template <class IO, class R>
void SketchesFields(IO& io, R& r) {
  io.Bool(r.m_lampTaken);
  io.Bool(r.m_noteTaken);
  io.Bool(r.m_shovelTaken);
}
template <class IO, class R>
void BellFields(IO& io, R& r) {
  io.Bool(r.m_phoenixPlaced);
  // The auto& binds to const elements for the writer and to writable ones for the reader.
  for (auto& grabbed : r.m_flameGrabbed) io.Bool(grabbed);
}

bool IsTile(int32_t tile) { return tile >= 0 && tile < NUM_HEXES; }

}  // namespace

CLOSEUP_RECORD_CODEC(TFrankJournalSaveState, JournalFields, "journal record")
CLOSEUP_RECORD_CODEC(TLionEyeSaveState, LionEyeFields, "lion eye record")
CLOSEUP_RECORD_CODEC(TTFSketchesSaveState, SketchesFields, "sketches record")
CLOSEUP_RECORD_CODEC(TBellVignetteSaveState, BellFields, "bell record")
#undef CLOSEUP_RECORD_CODEC

// ---------------------------------------------------------------------------------------
// The bell

bool TBellVignetteSaveState::GetFlameGrabbed(int32_t index) const {
  return index >= 0 && index < 3 && m_flameGrabbed[static_cast<size_t>(index)];
}

void TBellVignetteSaveState::SetFlameGrabbed(int32_t index, bool flag) {
  if (index >= 0 && index < 3) m_flameGrabbed[static_cast<size_t>(index)] = flag;
}

// ---------------------------------------------------------------------------------------
// The compass

TCompassVignetteSaveState::TCompassVignetteSaveState() {
  InitSeq();
  InitSolution();
  // This copies m_solution into m_posID, so it has to follow InitSolution; run earlier, it would
  // put every piece on place 0.
  ResetPosID();
}

void TCompassVignetteSaveState::InitSeq() {
  // Each row is one ring read left to right. Together the rows hold 0 to 17 once each, so NextPos
  // can stop at its first match.
  m_seq = {{{15, 7, 2, 12, 9, 0}, {8, 14, 5, 11, 16, 3}, {17, 13, 6, 1, 10, 4}}};
}

void TCompassVignetteSaveState::InitSolution() {
  for (int32_t i = 0; i < kPieces; ++i) m_solution[static_cast<size_t>(i)] = i;
}

void TCompassVignetteSaveState::CompletePosID() { m_posID = m_solution; }

// The reset arrangement is the solved one; any other layout has to be set piece by piece with
// SetPosID.
void TCompassVignetteSaveState::ResetPosID() { CompletePosID(); }

int32_t TCompassVignetteSaveState::GetPosID(int32_t piece) const {
  return piece >= 0 && piece < kPieces ? m_posID[static_cast<size_t>(piece)] : -1;
}

void TCompassVignetteSaveState::SetPosID(int32_t piece, int32_t place) {
  // The piece already on that place is not moved, so shifting a ring means writing every piece in
  // it.
  if (piece >= 0 && piece < kPieces) m_posID[static_cast<size_t>(piece)] = place;
}

int32_t TCompassVignetteSaveState::GetPieceID(int32_t place) const {
  // If two pieces share a place, as can happen halfway through a shift, the lower-numbered one is
  // returned.
  for (int32_t i = 0; i < kPieces; ++i)
    if (m_posID[static_cast<size_t>(i)] == place) return i;
  return -1;
}

int32_t TCompassVignetteSaveState::NextPos(int32_t place) const {
  // In the first ring, place 9 leads to 0, and 0, at index 5, wraps through (5 + 1) % 6 to index
  // 0, which is place 15.
  for (const auto& ring : m_seq)
    for (size_t i = 0; i < ring.size(); ++i)
      if (ring[i] == place) return ring[(i + 1) % ring.size()];
  return -1;
}

// From the solved layout, piece 0 is on place 0, the next place is 15, and the answer is piece 15.
int32_t TCompassVignetteSaveState::GetNextPieceID(int32_t piece) const { return GetPieceID(NextPos(GetPosID(piece))); }

// ---------------------------------------------------------------------------------------
// The hex aim

bool AreAdjacentLocations(EHexLocation a, EHexLocation b) {
  // The ring in its order round the centre.
  static const EHexLocation ring[6] = {HEX_TopLeft,     HEX_TopCenter,    HEX_TopRight,
                                       HEX_BottomRight, HEX_BottomCenter, HEX_BottomLeft};
  // Gives the index in ring order, or -1 for the centre and for HEX_NULL. The enum values run row
  // by row, so they cannot be compared directly.
  auto inRing = [](EHexLocation p) {
    for (int i = 0; i < 6; ++i)
      if (ring[i] == p) return i;
    return -1;
  };
  const int ia = inRing(a), ib = inRing(b);
  // The centre paired with itself or with HEX_NULL is false, because neither has a ring index.
  if (a == HEX_Center) return ib >= 0;
  if (b == HEX_Center) return ia >= 0;
  if (ia < 0 || ib < 0) return false;
  // The modulo joins the ends: bottom left is index 5 and top left index 0, and (5 + 1) % 6 is 0.
  // Testing both ways makes the argument order irrelevant.
  return (ia + 1) % 6 == ib || (ib + 1) % 6 == ia;
}

THexAimSaveState::THexAimSaveState() {
  // The index is the tile and the value its place. Linked tiles 0 and 1 start at top left and top
  // right, two steps apart on the ring, so a new record is not complete.
  m_hexLocations = {HEX_TopLeft,      HEX_TopRight,    HEX_BottomCenter, HEX_TopCenter,
                    HEX_Center,       HEX_BottomRight, HEX_BottomLeft};
  InitConnections();
}

void THexAimSaveState::InitConnections() {
  // Clearing first lets a repeated call drop links added since.
  for (auto& row : m_connections) row.fill(false);
  // Tile 6 is linked to all the others, and the rest form the loop 0, 1, 2, 5, 4, 3. With one tile
  // per place, the solution therefore has tile 6 in the centre and that loop around it, at any
  // rotation and in either direction.
  const int32_t links[][2] = {{0, 1}, {0, 3}, {0, 6}, {1, 6}, {1, 2}, {2, 5},
                              {2, 6}, {3, 6}, {3, 4}, {4, 5}, {4, 6}, {5, 6}};
  for (const auto& link : links) ConnectHexes(link[0], link[1]);
}

EHexLocation THexAimSaveState::GetHexLocation(int32_t tile) const {
  // HEX_NULL neighbours nothing, so AreAdjacent is false for a tile number out of range.
  return IsTile(tile) ? m_hexLocations[static_cast<size_t>(tile)] : HEX_NULL;
}

void THexAimSaveState::SetHexLocation(int32_t tile, EHexLocation place) {
  if (IsTile(tile)) m_hexLocations[static_cast<size_t>(tile)] = place;
}

// Sets one direction only; ConnectHexes keeps the table symmetric.
void THexAimSaveState::ConnectHex(int32_t a, int32_t b) {
  if (IsTile(a) && IsTile(b)) m_connections[static_cast<size_t>(a)][static_cast<size_t>(b)] = true;
}

void THexAimSaveState::ConnectHexes(int32_t a, int32_t b) {
  ConnectHex(a, b);
  ConnectHex(b, a);
}

bool THexAimSaveState::AreConnected(int32_t a, int32_t b) const {
  return IsTile(a) && IsTile(b) && m_connections[static_cast<size_t>(a)][static_cast<size_t>(b)];
}

bool THexAimSaveState::AreAdjacent(int32_t a, int32_t b) const {
  return AreAdjacentLocations(GetHexLocation(a), GetHexLocation(b));
}

bool THexAimSaveState::IsComplete() const {
  // Only linked pairs are tested; unlinked tiles may touch without affecting the result.
  for (int32_t a = 0; a < NUM_HEXES; ++a)
    for (int32_t b = 0; b < NUM_HEXES; ++b)
      if (AreConnected(a, b) && !AreAdjacent(a, b)) return false;
  return true;
}

void THexAimSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  // The base part must come first. After its 11 bytes come 7 place bytes and 49 link bytes, 67 in
  // all.
  TBinaryWriter out(handle, position, "hex aim record");
  for (const EHexLocation place : m_hexLocations) {
    const int8_t value = place;
    out.I8(value);
  }
  for (const auto& row : m_connections)
    for (const bool linked : row) out.Bool(linked);
}

void THexAimSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  for (EHexLocation& place : m_hexLocations) {
    int8_t value = 0;
    in.I8(value);
    place = static_cast<EHexLocation>(value);
  }
  // The stored links replace those the constructor made, so a change to InitConnections does not
  // reach a record loaded from an older save.
  for (auto& row : m_connections)
    for (bool& linked : row) in.Bool(linked);
}
