/*
 * Builds the lamp puzzle and drives it from its pegs. A press blocks the pegs, writes the coming
 * places and angles to the record and starts the animations; their stop listeners set the exact
 * end values, unblock the pegs and call CheckWinState, which updates the letters and may start the
 * win. m_InnerPieces, indexed by place, and the m_SlotID of the pieces describe the same layout,
 * so swaps and shuffles change both along with the record. The constructor lays out the pieces
 * before it shuffles, and shuffles before it looks for lit letters or a win.
 */
#include "vignettes/first_beacon.h"

#include <algorithm>
#include <tuple>
#include <cmath>

#include "platform/logger.h"
#include "platform/random.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

constexpr int32_t kHandCursor = 14;
constexpr int32_t kOutCursor = 12;
constexpr float kPi = 3.14159265358979f;
// The distance of a piece's centre from the lamp's centre: 136 / cos 30 degrees.
constexpr float kPieceRadius = 157.039f;
// 157.039 * cos 30 = 136, the point half way between two neighbouring piece centres. Half a circle
// around it, with radius 157.039 * sin 30 = 78.5, ends exactly on the other piece's centre.
constexpr float kPegRadius = 136.0f;
// At this rate a full fade takes half a second, so it is over before the next swing of kSwapMs
// ends and CheckLetters looks at the letters again.
constexpr float kLetterFadePerSec = 2.0f;
constexpr float kSwapMs = 1000.0f;
// Serves both the path around the peg and the piece's own turn, so a swung piece moves as if it
// were fixed to the peg.
constexpr float kSwapDegrees = 180.0f;
constexpr float kTurnDegrees = 120.0f;
// Moves turn a piece by 120 or 180 degrees, so two resting angles of one piece lie at least 60
// apart; 4 degrees absorb rounding without accepting a wrong one.
constexpr float kAngleTolerance = 4.0f;

const char* const kArt = "data\\Art\\Chapter2\\Beacon\\vignettes\\";
const char* const kLampArt = "data\\Art\\Chapter2\\Beacon\\vignettes\\BeaconVignette\\";
const char* const kLetterArt = "data\\ART\\Chapter2\\Beacon\\vignettes\\BeaconVignette\\";

// A peg's picture, anchored at its centre and hit on its frame.
void MakePeg(TSceneNode& peg) {
  peg.SetName("Peg");
  peg.SetAnchorToImageCenter();
  peg.AddFrameBoundingFrame(0, false);
  peg.m_IsExecutingMouseEvents = true;
  peg.m_CursorID = kHandCursor;
}

// Changes visibility only; whether a peg answers clicks is set apart from this, by DisablePivots
// and EnablePivots.
void ShowPeg(TBaseSceneNode* peg, bool shown) { peg->Transform()->SetVisible(shown); }

// The letters each place lights: m_Letter1 .. m_Letter5 as 0 .. 4; the fourth letter
// belongs to the two upper right places.
const std::vector<int32_t>& LettersOf(int32_t slot) {
  // Indexed by place, without a range check. Places 0 and 1 light nothing, so all five letters can
  // glow while the lamp is still unsolved.
  static const std::vector<int32_t> kLetters[TFirstBeaconVignette::kNumSlots] = {{}, {}, {0}, {1}, {2, 3}, {4, 3}};
  return kLetters[slot];
}
constexpr int32_t kSharedLetter = 3;

struct TSlotRule {
  const char* piece;
  float angle;
};
// Indexed by place. The angle grows by 60 degrees per place from -60 and is wrapped into
// -180..180, so place 5 holds -120 rather than 240.
constexpr TSlotRule kSlotRules[TFirstBeaconVignette::kNumSlots] = {
    {"InnerPiece1", -60.0f}, {"InnerPiece2", 0.0f},   {"InnerPiece3", 60.0f},
    {"InnerPiece4", 120.0f}, {"InnerPiece5", 180.0f}, {"InnerPiece6", -120.0f}};

}  // namespace

// ---------------------------------------------------------------------------------------
// The pieces and pegs

TBeaconPiece::TBeaconPiece(const std::string& name, const std::string& path, int32_t pieceID, int32_t slotID)
    : TSceneNode(name, path, true, true), m_PieceID(pieceID), m_SlotID(slotID) {
  SetName(name);
}

// The four animations are made once and reused: they start without a node, and OnPress gives them
// the pieces, centre, radius and start angle of each swap.
TPivotPoint::TPivotPoint(TFirstBeaconVignette* parent)
    : TSceneNode("Peg", std::string(kLampArt) + "peg.png", true, true), m_Parent(parent) {
  MakePeg(*this);
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  m_CircleAnim1 = std::make_unique<TCirclePathAnim>(nullptr, TVec3(0, 0, 0), 0.0f, 0.0f, kSwapDegrees, kSwapMs, false,
                                                    false, ELinear);
  m_CircleAnim2 = std::make_unique<TCirclePathAnim>(nullptr, TVec3(0, 0, 0), 0.0f, 0.0f, kSwapDegrees, kSwapMs, false,
                                                    false, ELinear);
  m_RotateAnim1 = std::make_unique<TRotateByAnim>(nullptr, kSwapDegrees, kSwapDegrees, true);
  m_RotateAnim2 = std::make_unique<TRotateByAnim>(nullptr, kSwapDegrees, kSwapDegrees, true);
  m_CircleAnim1->AddOnStopAnimationListener([this] { OnPathEndLeft(); });
  m_CircleAnim2->AddOnStopAnimationListener([this] { OnPathEndRight(); });
  // A turn may end a frame after its swing: it too lands on the exact angle.
  for (TRotateByAnim* turn : {m_RotateAnim1.get(), m_RotateAnim2.get()})
    turn->AddOnStopAnimationListener([this, turn] {
      // Angle only: the position belongs to the swing, and OnPathEndLeft and OnPathEndRight set
      // it.
      if (auto* piece = dynamic_cast<TBeaconPiece*>(turn->GetSceneNode())) m_Parent->LandPiece(piece, false);
    });
}

TPivotPoint::~TPivotPoint() {
  // Freeing a running move must not reach the close-up being freed.
  for (TBaseAnimation* a : {static_cast<TBaseAnimation*>(m_CircleAnim1.get()), static_cast<TBaseAnimation*>(m_CircleAnim2.get()),
                            static_cast<TBaseAnimation*>(m_RotateAnim1.get()), static_cast<TBaseAnimation*>(m_RotateAnim2.get())})
    a->ClearOnStopAnimationListeners(true);
}

void TPivotPoint::TurnOffAdjacent() {
  for (TBaseSceneNode* peg : m_Adjacents) ShowPeg(peg, false);
}

void TPivotPoint::TurnOnAdjacent() {
  for (TBaseSceneNode* peg : m_Adjacents) ShowPeg(peg, true);
}

// Plans the whole swap before anything moves: end angles, record, m_SlotID and finally the table
// of places. The pegs are blocked first, since a second press during the swing would read a
// half-turned rotation as its starting angle.
void TPivotPoint::OnPress() {
  PlaySoundEvent("SFX_PieceRotate");
  m_Parent->DisablePivots();
  TBeaconPiece* left = m_Parent->GetInnerIndex(m_LeftShape);
  TBeaconPiece* right = m_Parent->GetInnerIndex(m_RightShape);
  left->m_EndAngle = left->Transform()->Rotation() + kSwapDegrees;
  right->m_EndAngle = right->Transform()->Rotation() + kSwapDegrees;
  // The move is recorded as it starts.
  TFirstBeaconSaveState& record = *m_Parent->m_saveState;
  // The places are written crosswise while both m_SlotID still hold the old values. After the
  // std::swap below, the same lines would record the old layout.
  record.SetID(left->m_PieceID, right->m_SlotID);
  record.SetOrientation(left->m_PieceID, left->m_EndAngle);
  record.SetID(right->m_PieceID, left->m_SlotID);
  record.SetOrientation(right->m_PieceID, right->m_EndAngle);
  // From here m_SlotID names the destination, although the piece is still at its old place;
  // LandPiece relies on this to find the end position.
  std::swap(left->m_SlotID, right->m_SlotID);
  m_leftPos = left->Transform()->Position();
  m_rightPos = right->Transform()->Position();

  const TVec3 peg = Transform()->Position();
  const TVec3 up(0, -1, 0);
  bool first = true;
  for (auto [piece, circle, turn] : {std::tuple{left, m_CircleAnim1.get(), m_RotateAnim1.get()},
                                     std::tuple{right, m_CircleAnim2.get(), m_RotateAnim2.get()}}) {
    circle->SetSceneNode(piece);
    turn->SetSceneNode(piece);
    TVec3 d = piece->Transform()->Position().GetSub(peg);
    // The length has to be read before Normalize reduces the vector to 1, and the dot product
    // below is a cosine only after it.
    circle->m_Radius = d.GetLength();
    d.Normalize();
    // For peg 0 at (136, 0), the piece of place 0 hangs 78.5 straight below: cosine -1, start 180.
    // The piece of place 5 stands straight above: cosine 1, start 0. Each then travels 180 degrees
    // into the other's place.
    circle->m_StartDegree = CircleStartDegree(d.GetDot(up), d.GetCross(up).m_Z);
    circle->m_Center = peg;
    circle->StartAnimation();
    turn->StartAnimation();
    if (first) TurnOffAdjacent();
    first = false;
  }
  // Done only now because the loop above works with the old pair. From here
  // GetInnerIndex(m_LeftShape) gives the piece that is arriving there, which the end listeners
  // need.
  m_Parent->SetInnerIndex(m_LeftShape, right);
  m_Parent->SetInnerIndex(m_RightShape, left);
}

float TPivotPoint::CircleStartDegree(float cosine, float crossZ) {
  // Clamped both ways: a rounding past -1 must not give a NaN angle.
  const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / kPi;
  return crossZ > 0.0f ? 360.0f - angle : angle;
}

// Only the left swing's end finishes the move; the right one merely lands the pieces again. This
// way the pegs come back and the win is checked once per swap.
void TPivotPoint::OnPathEndLeft() {
  m_Parent->EnablePivots();
  // Both pieces of the swap land before the check, whichever animation ends last.
  m_Parent->LandPiece(m_Parent->GetInnerIndex(m_LeftShape), true);
  m_Parent->LandPiece(m_Parent->GetInnerIndex(m_RightShape), true);
  TurnOnAdjacent();
  m_Parent->CheckWinState();
}

// The swings end on the same step, in either order: the later end lands both pieces again,
// so the last position written is the exact place.
void TPivotPoint::OnPathEndRight() {
  m_Parent->LandPiece(m_Parent->GetInnerIndex(m_LeftShape), true);
  m_Parent->LandPiece(m_Parent->GetInnerIndex(m_RightShape), true);
}

TPivotPointOne::TPivotPointOne(TFirstBeaconVignette* parent)
    : TSceneNode("Peg", std::string(kLampArt) + "peg.png", true, true), m_Parent(parent) {
  MakePeg(*this);
  // Has to follow MakePeg, which names the node "Peg".
  SetName("PegOne");
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  m_RotateAnim = std::make_unique<TRotateByAnim>(nullptr, kTurnDegrees, kTurnDegrees, true);
  m_RotateAnim->AddOnStopAnimationListener([this] { OnAnimEnd(); });
}

// The end listener calls into the close-up, so it is removed before the animation is freed.
TPivotPointOne::~TPivotPointOne() { m_RotateAnim->ClearOnStopAnimationListeners(true); }

void TPivotPointOne::TurnOffAdjacent() {
  for (TBaseSceneNode* peg : m_Adjacents) ShowPeg(peg, false);
}

void TPivotPointOne::TurnOnAdjacent() {
  for (TBaseSceneNode* peg : m_Adjacents) ShowPeg(peg, true);
}

// Unlike a swap, this changes neither m_SlotID nor the table of places; only the angle is recorded
// and animated. Three presses in a row bring the piece back to where it began.
void TPivotPointOne::OnPress() {
  PlaySoundEvent("SFX_PieceRotate");
  m_Parent->DisablePivots();
  TurnOffAdjacent();
  TBeaconPiece* piece = m_Parent->GetInnerIndex(m_Shape);
  piece->m_EndAngle = piece->Transform()->Rotation() + kTurnDegrees;
  m_Parent->m_saveState->SetOrientation(piece->m_PieceID, piece->m_EndAngle);
  m_RotateAnim->SetSceneNode(piece);
  m_RotateAnim->StartAnimation();
}

// The exact angle is set before the check, so that IsSlotRight does not judge the last animated
// frame.
void TPivotPointOne::OnAnimEnd() {
  if (auto* piece = dynamic_cast<TBeaconPiece*>(m_RotateAnim->GetSceneNode())) m_Parent->LandPiece(piece, false);
  m_Parent->EnablePivots();
  TurnOnAdjacent();
  m_Parent->CheckWinState();
}

// ---------------------------------------------------------------------------------------
// The close-up

TFirstBeaconVignette::TFirstBeaconVignette(TFirstBeaconSaveState* saveState)
    : TPersistentVignette(EFirstBeacon), m_saveState(saveState) {
  // The code below uses m_saveState without a null check, so this has to come first.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  // A record whose places are not each taken once cannot be laid out: it starts afresh.
  if (!m_saveState->SlotsArePermutation()) {
    LogError("Close-up FirstBeacon: its record does not hold each place once; the lamp is shuffled afresh");
    TFirstBeaconSaveState fresh;
    // Two pieces with the same place would overwrite each other in m_InnerPieces and leave another
    // place null, which AllSlotsRight would then dereference. Clearing m_Opened brings on the
    // shuffle further down.
    m_saveState->m_slotID = fresh.m_slotID;
    m_saveState->m_Orientation = fresh.m_Orientation;
    m_saveState->m_Opened = false;
  }

  const std::string art = kArt;
  const std::string lamp = kLampArt;
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_Background = NewPicture("Background", art + "BKG.png", m_root, 0.0f, 0.0f);
  m_base = new TBaseSceneNode();
  m_base->SetName("base");
  m_Background->AddChild(m_base, true);
  m_Mainground = NewPicture("MainGround", art + "MG_Beacon .png", m_Background, 0.0f, 0.0f);

  m_tipBeacon = new TBaseSceneNode();
  m_tipBeacon->SetName("tipBeacon");
  m_tipBeacon->Transform()->m_Position.SetVec(863.5f, 277.5f, 0.0f);
  m_tipBeacon->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 106.5f, "TipBeacon"), 0);
  m_tipBeacon->m_IsExecutingMouseEvents = true;
  m_tipBeacon->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTipBeaconPress(); });
  m_Mainground->AddChild(m_tipBeacon, true);

  // The row, not the number in the file name, decides which letter a picture is: row 0 shows
  // symbol_flash4.png and is the letter that LettersOf gives for place 2.
  static const struct {
    const char* image;
    float x, y;
  } kLetterRows[5] = {{"symbol_flash4.png", 176, 381},
                      {"symbol_flash5.png", 167, 274},
                      {"symbol_flash1.png", 511, 24},
                      {"symbol_flash2.png", 629, 56},
                      {"symbol_flash3.png", 715, 137}};
  for (size_t i = 0; i < m_Letters.size(); ++i) {
    TSceneNode* letter = NewPicture("Letter" + std::to_string(i + 1), std::string(kLetterArt) + kLetterRows[i].image,
                                    m_Background, kLetterRows[i].x, kLetterRows[i].y);
    // Exactly 0 means dark and exactly 1 fully lit; LightLetter and CheckLetters compare with
    // these two values.
    letter->Transform()->m_Alpha = 0.0f;
    m_Letters[i] = letter;
    m_LetterFadeIns[i] = std::make_unique<TAlphaAnim>(letter, 0.0f, 1.0f, kLetterFadePerSec, true);
    m_LetterFadeOuts[i] = std::make_unique<TAlphaAnim>(letter, 0.0f, 1.0f, kLetterFadePerSec, false);
  }

  m_Moonlight = NewPicture("Moonlight", art + "AMB_Moon_light.png", m_Background, 177.0f, 131.0f);
  // This is the lamp's centre on the picture. Pieces and pegs are children of m_base, so their
  // positions count from here.
  m_base->Transform()->m_Position.SetVec(494.0f, 351.0f, 0.0f);

  EnableSkip(m_saveState);
  SetSkipActive(true);
  m_VignetteRoot->AddChild(m_root, true);

  for (int32_t piece = 0; piece < kNumSlots; ++piece) {
    const std::string name = "InnerPiece" + std::to_string(piece + 1);
    const int32_t slot = m_saveState->GetID(piece);
    auto* node = new TBeaconPiece(name, lamp + name + ".png", piece, slot);
    // In an equilateral triangle of side 272 the centre lies 136 across and 136 / cos 30 = 157.039
    // below the top corner. Anchored there, a piece is placed by its centre and turns around it.
    node->Transform()->m_Anchor.SetVec(136.0f, kPieceRadius, 0.0f);
    node->Transform()->m_Position = GetPosition(slot);
    node->Transform()->SetRotation(m_saveState->GetOrientation(piece));
    node->m_EndAngle = node->Transform()->Rotation();
    // Stored by place, not by piece number: a recorded piece 0 in place 3 goes to
    // m_InnerPieces[3].
    m_InnerPieces[static_cast<size_t>(slot)] = node;
    m_base->AddChild(node, true);
  }

  for (int32_t i = 0; i < kNumSlots; ++i) {
    auto* peg = new TPivotPoint(this);
    // Peg i sits at 60 * i degrees, starting from the right, between places i and i - 1. Peg 0
    // therefore joins place 0 at the lower right with place 5 at the upper right.
    peg->Transform()->m_Position = TVec3(kPegRadius, 0, 0).Rotate(60.0f * static_cast<float>(i));
    peg->SetLeftShape(i);
    // Adding kNumSlots before the remainder keeps peg 0 from getting -1; it gets (0 + 6 - 1) % 6 =
    // 5.
    peg->SetRightShape((i + kNumSlots - 1) % kNumSlots);
    m_PivotPoints.push_back(peg);
    m_base->AddChild(peg, true);
  }
  m_PivotPointOne = new TPivotPointOne(this);
  m_PivotPointOne->SetShape(4);
  m_PivotPointOne->Transform()->m_Position.SetVec(0.0f, -kPieceRadius, 0.0f);
  m_base->AddChild(m_PivotPointOne, true);

  for (int32_t i = 0; i < kNumSlots; ++i) {
    // Peg i moves the pieces of places i and i - 1, and its two neighbours sit on the other sides
    // of those pieces, so they are hidden during the swing.
    m_PivotPoints[static_cast<size_t>(i)]->AddAdjacent(m_PivotPoints[static_cast<size_t>((i + kNumSlots - 1) % kNumSlots)]);
    m_PivotPoints[static_cast<size_t>(i)]->AddAdjacent(m_PivotPoints[static_cast<size_t>((i + 1) % kNumSlots)]);
  }
  // Pegs 4 and 5 both move the piece of place 4, on which the top peg sits, so these three hide
  // one another as well.
  m_PivotPoints[4]->AddAdjacent(m_PivotPointOne);
  m_PivotPoints[5]->AddAdjacent(m_PivotPointOne);
  m_PivotPointOne->AddAdjacent(m_PivotPoints[4]);
  m_PivotPointOne->AddAdjacent(m_PivotPoints[5]);

  // The shuffle needs m_InnerPieces filled, and the letters are checked only after it, or they
  // would show the layout from before. With m_Opened set, later builds keep the recorded layout.
  if (!m_saveState->m_Opened) {
    ShuffleUnsolved();
    m_saveState->m_Opened = true;
  }

  m_Exit = new TBaseSceneNode();
  m_Exit->SetName("Exit");
  m_Exit->AddBoundingVolume(new TBoundingBox(TVec3(0, 650, 0), TVec3(1024, 768, 0), "Exit"), 0);
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  m_root->AddChild(m_Exit, true);
  EnableSkip(m_saveState);

  // This runs on the loading thread: right places show lit at once and silently, and a
  // lamp already solved (a winning move recorded as it started) owes its win to the main
  // thread.
  CheckLetters(true);
  if (AllSlotsRight()) {
    m_Deferred.Add([this] {
      SetGlobalFriendlyValue("G_TriggerBeaconOfHopeAchievement", 1.0f);
      StartWinState();
    });
  }
}

TFirstBeaconVignette::~TFirstBeaconVignette() {
  for (auto& fade : m_LetterFadeIns) fade.reset();
  for (auto& fade : m_LetterFadeOuts) fade.reset();
  // Drops the pointers only; the pegs belong to the tree.
  m_PivotPoints.clear();
}

bool TFirstBeaconVignette::Update(float frameTime) {
  m_Deferred.Run();
  return TPersistentVignette::Update(frameTime);
}

void TFirstBeaconVignette::OnSkip() {
  // The achievement value is set by the callers that have found all places right, not by
  // StartWinState, so this path does not set it.
  StartWinState();
  TPersistentVignette::OnSkip();
}

// Starts straight above the centre and turns 120 degrees to place 0 at the lower right, then 60
// more per place. Place 4 gets 120 + 240 = 360 and is the top one.
TVec3 TFirstBeaconVignette::GetPosition(int32_t slot) {
  TVec3 at(0.0f, -kPieceRadius, 0.0f);
  at.Rotate(120.0f);
  if (slot != 0) at.Rotate(60.0f * static_cast<float>(slot));
  return at;
}

TBeaconPiece* TFirstBeaconVignette::GetInnerIndex(int32_t slot) const {
  return m_InnerPieces[static_cast<size_t>(slot)];
}

void TFirstBeaconVignette::SetInnerIndex(int32_t slot, TBeaconPiece* piece) {
  m_InnerPieces[static_cast<size_t>(slot)] = piece;
}

// Keeps moves from overlapping: they share the pieces, their m_EndAngle and the table of places.
void TFirstBeaconVignette::DisablePivots() {
  for (TPivotPoint* peg : m_PivotPoints) peg->m_IsExecutingMouseEvents = false;
  m_PivotPointOne->m_IsExecutingMouseEvents = false;
}

void TFirstBeaconVignette::EnablePivots() {
  for (TPivotPoint* peg : m_PivotPoints) peg->m_IsExecutingMouseEvents = true;
  m_PivotPointOne->m_IsExecutingMouseEvents = true;
}

void TFirstBeaconVignette::RandomizePieces() {
  struct TNoted {
    TVec3 position;
    float rotation;
    int32_t slotID;
  };
  // Everything is noted before the first write, because the second loop overwrites positions and
  // angles of pieces it has yet to deal out.
  std::array<TNoted, kNumSlots> noted;
  std::vector<TBeaconPiece*> pool;
  for (size_t s = 0; s < noted.size(); ++s) {
    TBeaconPiece* piece = m_InnerPieces[s];
    noted[s] = {piece->Transform()->Position(), piece->Transform()->Rotation(), piece->m_SlotID};
    pool.push_back(piece);
  }
  for (size_t s = 0; s < noted.size(); ++s) {
    // Drawing from a shrinking pool uses each piece exactly once, so the places remain a
    // permutation. The result is used as an index and must lie below the pool's size.
    const size_t k = static_cast<size_t>(Random(static_cast<int32_t>(pool.size())));
    TBeaconPiece* piece = pool[k];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
    piece->Transform()->m_Position = noted[s].position;
    // The angle stays with the place and the piece takes it over, as it does the position and the
    // place number.
    piece->Transform()->SetRotation(noted[s].rotation);
    piece->m_EndAngle = piece->Transform()->Rotation();
    piece->m_SlotID = noted[s].slotID;
    m_InnerPieces[s] = piece;
    m_saveState->SetID(piece->m_PieceID, piece->m_SlotID);
    m_saveState->SetOrientation(piece->m_PieceID, noted[s].rotation);
  }
}

void TFirstBeaconVignette::ShuffleUnsolved() {
  // A shuffle that happens to land on the solved lamp is drawn again.
  do {
    // Each place accepts a single piece, so at most one of the 6! = 720 arrangements is solved and
    // a redraw is rarely needed.
    RandomizePieces();
  } while (AllSlotsRight());
}

bool TFirstBeaconVignette::IsSlotRight(int32_t slot, const std::string& visualName, float rotation) {
  if (slot < 0 || slot >= kNumSlots) return false;
  const TSlotRule& rule = kSlotRules[slot];
  if (visualName != rule.piece) return false;
  // For place 4, a rotation of -178 is 358 away from 180 and fails here; the last line sees -178 +
  // 180 = 2 and accepts it.
  if (std::fabs(rotation - rule.angle) <= kAngleTolerance) return true;
  // The top place's half turn reads as -180 once wrapped.
  return rule.angle == 180.0f && std::fabs(rotation + rule.angle) <= kAngleTolerance;
}

bool TFirstBeaconVignette::AllSlotsRight() const {
  for (int32_t s = 0; s < kNumSlots; ++s) {
    const TBeaconPiece* piece = m_InnerPieces[static_cast<size_t>(s)];
    if (!IsSlotRight(s, piece->CurrentVisualName(), piece->Transform()->Rotation())) return false;
  }
  return true;
}

// SetRotation wraps the end angle: a piece swung from 120 has an m_EndAngle of 300 and lands on
// -60, the form in which kSlotRules lists it. A null piece is ignored.
void TFirstBeaconVignette::LandPiece(TBeaconPiece* piece, bool position) {
  if (piece == nullptr) return;
  piece->Transform()->SetRotation(piece->m_EndAngle);
  if (position) piece->Transform()->m_Position = GetPosition(piece->m_SlotID);
}

void TFirstBeaconVignette::LightLetter(int32_t letter, bool restoring) {
  TSceneNode* node = m_Letters[static_cast<size_t>(letter)];
  // A letter that is lit or still fading is left alone, so a place that stays right does not
  // replay the sound after each move.
  if (node->Transform()->m_Alpha != 0.0f) return;
  if (restoring) {
    node->Transform()->m_Alpha = 1.0f;
    return;
  }
  m_LetterFadeIns[static_cast<size_t>(letter)]->StartAnimation();
  PlaySoundEvent("SFX_GlyphGlow");
}

// Goes through the places in order, which matters for the letter shared by places 4 and 5: it has
// to glow if either is right. While restoring, the letters start at 0, so no fade-out begins.
void TFirstBeaconVignette::CheckLetters(bool restoring) {
  bool slot4Right = false;
  bool sharedFadedBySlot4 = false;
  for (int32_t s = 0; s < kNumSlots; ++s) {
    const TBeaconPiece* piece = m_InnerPieces[static_cast<size_t>(s)];
    const bool right = IsSlotRight(s, piece->CurrentVisualName(), piece->Transform()->Rotation());
    if (s == 4) slot4Right = right;
    for (int32_t letter : LettersOf(s)) {
      TSceneNode* node = m_Letters[static_cast<size_t>(letter)];
      if (right) {
        LightLetter(letter, restoring);
        // Example: place 4 has just become wrong and place 5 is right. Place 4 starts the
        // fade-out, and place 5 cancels it here in the same pass.
        if (letter == kSharedLetter && sharedFadedBySlot4) {
          // The upper right place keeps the shared letter lit that its neighbour let go.
          m_LetterFadeOuts[static_cast<size_t>(letter)]->StopAnimation();
          node->Transform()->m_Alpha = 1.0f;
        }
        continue;
      }
      // The opposite case: place 4 is right and has lit the letter, so a wrong place 5 must not
      // put it out.
      if (letter == kSharedLetter && s == 5 && slot4Right) continue;
      if (node->Transform()->m_Alpha != 1.0f) continue;
      m_LetterFadeOuts[static_cast<size_t>(letter)]->StartAnimation();
      if (letter == kSharedLetter && s == 4) sharedFadedBySlot4 = true;
    }
  }
}

void TFirstBeaconVignette::CheckWinState() {
  // Runs before the win test, so the letters completed by the winning move start to glow too.
  CheckLetters(false);
  if (!AllSlotsRight()) return;
  SetGlobalFriendlyValue("G_TriggerBeaconOfHopeAchievement", 1.0f);
  StartWinState();
}

void TFirstBeaconVignette::StartWinState() {
  // A win and a skip in the same moment light the beacon once.
  if (m_WinStarted) return;
  // Set before the calls below, so that a second request finds it whichever of them is running.
  m_WinStarted = true;
  IncMusicLayer();
  SetSkipActive(false);
  SetTaskStepComplete("TASK_LIGHT_BEACON_1", "SOLVE_BEACON_PUZZLE");
  StopMusicSequence();
  SetGlobalFriendlyValue("FirstBeaconLit", 1.0f);
  PlayCutsceneGotoScreenSet("DATA\\Cutscenes\\Beacon1\\BeaconFlameUp_x264.mp4", 160.0f, 0.0f, "DATA\\Ch2BeaconTop.level",
                            "BEACON");
  m_saveState->SetCompleted(true);
}

void TFirstBeaconVignette::OnExitPress() { GotoScreenSet("data\\Ch2BeaconTop.level", "BEACON"); }

void TFirstBeaconVignette::OnTipBeaconPress() { ShowTip("TIP_Beacon1_solution"); }
