/*
 * Holds the start layouts, field lists and element access of three puzzle records. Each field list
 * is a template over the reader or writer, so one order serves saving and loading, and the codec
 * macro ties the lists to their classes. The cello starts from a fixed table, the window from a
 * partly random layout that Init builds. The indexed getters and setters go through Read and
 * Write, which hold the range check in one place.
 */
#include "core/records/window_records.h"

#include "core/records/closeup_record_codec.h"
#include "platform/random.h"

namespace {

template <class IO, class R>
void KeySketchFields(IO& io, R& r) {
  io.Bool(r.m_Tried);
}

// Each piece takes 12 bytes. After the 11 base bytes and three flags, piece i starts at offset 14
// + 12 * i, so piece 3 starts at 50.
template <class IO, class R>
void CelloFields(IO& io, R& r) {
  io.Bool(r.m_Finished);
  io.Bool(r.m_CelloTaken);
  io.Bool(r.m_PiecePlaced);
  for (int32_t i = 0; i < TCelloPuzzleSaveState::kPieces; ++i) {
    io.F32(r.m_Angle[static_cast<size_t>(i)]);
    io.I32(r.m_XPos[static_cast<size_t>(i)]);
    io.I32(r.m_YPos[static_cast<size_t>(i)]);
  }
}

// The angle array sets the loop length, so the other three must be at least as long. The saved
// order within a piece is angle, position, placed, complete, which differs from the order the
// arrays are declared in.
template <class IO, class Angles, class Positions, class Placed, class Complete>
void WindowPieceFields(IO& io, Angles& angles, Positions& positions, Placed& placed, Complete& complete) {
  for (size_t i = 0; i < angles.size(); ++i) {
    io.F32(angles[i]);
    io.Vec3(positions[i]);
    io.Bool(placed[i]);
    io.Bool(complete[i]);
  }
}

// No piece counts are stored: changing kGlass or kStars shifts the bytes and makes earlier saves
// unreadable in this layout.
template <class IO, class R>
void WindowFields(IO& io, R& r) {
  io.Bool(r.m_Finished);
  WindowPieceFields(io, r.m_glassAngles, r.m_glassPos, r.m_glassPlaced, r.m_glassComplete);
  WindowPieceFields(io, r.m_starAngles, r.m_starPos, r.m_starsPlaced, r.m_starsComplete);
}

// The sign is tested before the cast, because a negative index would turn into a huge unsigned
// one.
template <class A>
bool InRange(const A& array, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < array.size();
}

template <class A, class V>
V Read(const A& array, int32_t i, V fallback) {
  return InRange(array, i) ? array[static_cast<size_t>(i)] : fallback;
}

template <class A, class V>
void Write(A& array, int32_t i, const V& value) {
  if (InRange(array, i)) array[static_cast<size_t>(i)] = value;
}

// Where the loose glass of a new window lies: even pieces climb the left column, odd ones
// descend the right.
constexpr int32_t kLeftMinX = 86, kLeftMaxX = 256;
constexpr int32_t kRightMinX = 675, kRightMaxX = 949;
// The bottom has the larger y, so a climbing column runs from 583 towards 57.
constexpr double kColumnBottom = 583.0, kColumnTop = 57.0;

}  // namespace

// These expansions supply the Encode and Decode members, so they stand outside the unnamed
// namespace while the field lists stay private to it.
CLOSEUP_RECORD_CODEC(TLKeySketchSaveState, KeySketchFields, "key sketch record")
CLOSEUP_RECORD_CODEC(TCelloPuzzleSaveState, CelloFields, "cello jigsaw record")
CLOSEUP_RECORD_CODEC(TWindowPuzzleSaveState, WindowFields, "stained-glass window record")
#undef CLOSEUP_RECORD_CODEC

// ---------------------------------------------------------------------------------------
// The cello jigsaw

TCelloPuzzleSaveState::TCelloPuzzleSaveState() {
  struct Start {
    float angle;
    int32_t x, y;
  };
  // Angle, x and y by piece index. The order matters, since saved pieces and callers use the same
  // index; entry 3 is the billboard piece.
  static constexpr Start kStart[kPieces] = {{-90, 347, 350}, {180, 359, 555}, {180, 216, 157}, {-90, 352, 608},
                                            {-90, 347, 239}, {180, 285, 290}, {180, 300, 408}, {90, 197, 513},
                                            {-90, 398, 439}, {180, 253, 464}};
  for (size_t i = 0; i < static_cast<size_t>(kPieces); ++i) {
    m_Angle[i] = kStart[i].angle;
    m_XPos[i] = kStart[i].x;
    m_YPos[i] = kStart[i].y;
  }
}

float TCelloPuzzleSaveState::GetAngle(int32_t i) const { return Read(m_Angle, i, 0.0f); }
void TCelloPuzzleSaveState::SetAngle(int32_t i, float angle) { Write(m_Angle, i, angle); }
int32_t TCelloPuzzleSaveState::GetXPos(int32_t i) const { return Read(m_XPos, i, 0); }
void TCelloPuzzleSaveState::SetXPos(int32_t i, int32_t x) { Write(m_XPos, i, x); }
int32_t TCelloPuzzleSaveState::GetYPos(int32_t i) const { return Read(m_YPos, i, 0); }
void TCelloPuzzleSaveState::SetYPos(int32_t i, int32_t y) { Write(m_YPos, i, y); }

// ---------------------------------------------------------------------------------------
// The stained-glass window

TWindowPuzzleSaveState::TWindowPuzzleSaveState() { Init(); }

// Clears all 39 glass and 7 star entries before laying out the loose glass; filling afterwards
// would wipe that layout. The base's completed, sparkle and skip state is left as it was.
void TWindowPuzzleSaveState::Init() {
  m_Finished = false;
  m_glassPlaced.fill(false);
  m_glassPos.fill(TVec3(0, 0, 0));
  m_glassAngles.fill(0.0f);
  m_glassComplete.fill(false);
  m_starsPlaced.fill(false);
  m_starPos.fill(TVec3(0, 0, 0));
  m_starAngles.fill(0.0f);
  m_starsComplete.fill(false);
  RandomPlace();
}

// Touches only pieces 0..8 and leaves their complete flags alone, so a full restart has to go
// through Init. Only x is random; y follows from the index.
void TWindowPuzzleSaveState::RandomPlace() {
  for (int32_t i = 0; i < kLooseGlassAtStart; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The cast keeps this from being an integer division, which would give 0 for each piece. The
    // share runs from 0 to 8/9, so the last step stops short of the column's end.
    const double share = static_cast<double>(i) / kLooseGlassAtStart;
    m_glassPlaced[k] = true;
    m_glassAngles[k] = 0.0f;
    // Left column: piece 0 lies at y 583, piece 2 at about 466 (583 - 526 * 2/9) and piece 8 at
    // about 115.
    if (i % 2 == 0) {
      const int32_t x = kLeftMinX + Random(kLeftMaxX - kLeftMinX + 1);
      m_glassPos[k] = TVec3(static_cast<float>(x), static_cast<float>(kColumnBottom + (kColumnTop - kColumnBottom) * share), 0);
    } else {
      // The share is reversed here: piece 1 lies at about 115 (583 - 526 * 8/9) and piece 7 at
      // about 466.
      const int32_t x = kRightMinX + Random(kRightMaxX - kRightMinX + 1);
      m_glassPos[k] =
          TVec3(static_cast<float>(x), static_cast<float>(kColumnBottom + (kColumnTop - kColumnBottom) * (1.0 - share)), 0);
    }
  }
}

// Each setter changes one array only: marking a piece complete does not mark it placed, nor does
// moving it.
bool TWindowPuzzleSaveState::GetGlassPlaced(int32_t i) const { return Read(m_glassPlaced, i, false); }
void TWindowPuzzleSaveState::SetGlassPlaced(int32_t i, bool value) { Write(m_glassPlaced, i, value); }
TVec3 TWindowPuzzleSaveState::GetGlassPos(int32_t i) const { return Read(m_glassPos, i, TVec3(0, 0, 0)); }
void TWindowPuzzleSaveState::SetGlassPos(int32_t i, const TVec3& pos) { Write(m_glassPos, i, pos); }
float TWindowPuzzleSaveState::GetGlassAngles(int32_t i) const { return Read(m_glassAngles, i, 0.0f); }
void TWindowPuzzleSaveState::SetGlassAngles(int32_t i, float angle) { Write(m_glassAngles, i, angle); }
bool TWindowPuzzleSaveState::GetGlassComplete(int32_t i) const { return Read(m_glassComplete, i, false); }
void TWindowPuzzleSaveState::SetGlassComplete(int32_t i, bool value) { Write(m_glassComplete, i, value); }
bool TWindowPuzzleSaveState::GetStarsPlaced(int32_t i) const { return Read(m_starsPlaced, i, false); }
void TWindowPuzzleSaveState::SetStarsPlaced(int32_t i, bool value) { Write(m_starsPlaced, i, value); }
TVec3 TWindowPuzzleSaveState::GetStarPos(int32_t i) const { return Read(m_starPos, i, TVec3(0, 0, 0)); }
void TWindowPuzzleSaveState::SetStarPos(int32_t i, const TVec3& pos) { Write(m_starPos, i, pos); }
float TWindowPuzzleSaveState::GetStarAngles(int32_t i) const { return Read(m_starAngles, i, 0.0f); }
void TWindowPuzzleSaveState::SetStarAngles(int32_t i, float angle) { Write(m_starAngles, i, angle); }
bool TWindowPuzzleSaveState::GetStarsComplete(int32_t i) const { return Read(m_starsComplete, i, false); }
void TWindowPuzzleSaveState::SetStarsComplete(int32_t i, bool value) { Write(m_starsComplete, i, value); }

// Counted afresh on each call, so no total can drift from the flags. The loose glass counts too: a
// new window gives 9, and AllGlassPlaced needs 39.
int32_t TWindowPuzzleSaveState::GetNumGlassPlaced() const {
  int32_t n = 0;
  for (bool placed : m_glassPlaced) n += placed ? 1 : 0;
  return n;
}

// A new window gives 0, as RandomPlace lays out no stars.
int32_t TWindowPuzzleSaveState::GetNumStarsPlaced() const {
  int32_t n = 0;
  for (bool placed : m_starsPlaced) n += placed ? 1 : 0;
  return n;
}
