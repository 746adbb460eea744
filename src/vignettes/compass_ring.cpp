/*
 * Builds and runs the compass face: eighteen pieces hang under eighteen place nodes, and the save
 * record says which piece stands on which place. The place nodes are children of the inner ring,
 * so a piece takes its position from its parent and only its rotation is set on the piece itself.
 * A press goes from the piece to the vignette, which looks up the piece's place and the next one
 * in the record and swaps the two pieces. Each placement writes the record and the scene tree
 * together, and later look-ups read the record, so the two must not be changed apart.
 */
#include "vignettes/compass_ring.h"

#include <string>

#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "data\\ART\\Chapter1\\Shipwreck_Scene_Set\\Vignette\\Compass_MG\\";
constexpr float kCentreX = 512.0f, kCentreY = 315.0f;
constexpr int32_t kHandCursor = 14;

// Each place on the inner ring: position and rotation in degrees. Place 1 is turned by
// 179.5 degrees, not 180, as the face is drawn.
struct TPlace {
  float x, y, degrees;
};
constexpr TPlace kPlacesTable[18] = {{299.5f, 283.0f, 0.0f},  {311.5f, 235.0f, 179.5f}, {300.0f, 191.0f, 0.0f},
                                     {233.0f, 189.0f, 180.0f}, {220.0f, 236.0f, 0.0f},   {232.0f, 284.0f, 180.0f},
                                     {139.0f, 283.0f, 0.0f},  {152.0f, 235.0f, 180.0f}, {138.0f, 189.0f, 0.0f},
                                     {73.0f, 189.0f, 180.0f},  {58.0f, 236.0f, 0.0f},    {74.0f, 283.0f, 180.0f},
                                     {219.5f, 142.0f, 0.0f},  {233.5f, 95.0f, 180.0f},  {220.0f, 49.0f, 0.0f},
                                     {152.0f, 47.5f, 180.0f},  {139.0f, 95.0f, 0.0f},    {153.0f, 143.0f, 180.0f}};

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// Centres the picture on the close-up: a face 400 wide would start at x = 512 - 200 = 312. An
// unreadable picture is only logged; the node is still returned, so the constructor goes on with
// it.
TSceneNode* NewFace() {
  const std::string path = std::string(kFolder) + "Compass_BG.png";
  TSceneNode* node = NewPicture("Background", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(ECompassVignette) + ": its background " + path +
             " could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

// "A1".."A6" for pieces 0..5, "B1".."B6" for 6..11, "C1".."C6" for 12..17.
std::string PieceFile(int32_t piece) {
  // Six pieces share a letter: piece 7 gives 7 / 6 = 1, so 'B', and 7 % 6 + 1 = 2, hence "B2.png".
  return std::string(1, static_cast<char>('A' + piece / 6)) + std::to_string(piece % 6 + 1) + ".png";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// A piece

TCompassPiece::TCompassPiece(TCompassVignette* vignette, int32_t id, const std::string& path)
    : TSceneNode("CompassPiece", path, true, true), m_vignette(vignette), m_id(id) {
  SetName("CompassPiece" + std::to_string(id));
  SetAnchorToImageCenter();
  auto* volume = new TPixelPerfectCollision(this, 1.0f / 255.0f, "");
  // A refused volume has no owner, so it is deleted here.
  if (!AddBoundingVolume(volume, 0)) delete volume;
  m_CursorID = kHandCursor;
  m_IsExecutingMouseEvents = true;
  // Red A pieces, green B pieces, yellow C pieces.
  const int32_t group = id / 6;
  Transform()->SetRGB(group == 1 ? 0.0f : 1.0f, group == 0 ? 0.0f : 1.0f, 0.0f);
  m_glowAnim = std::make_unique<TAlphaPulsateAnim>(this, 0.0f, 1.0f, 1.0f, true, false, 0.0f);
  // The callbacks pass the piece's id, which stays fixed, and not its place, which changes with
  // each swap.
  SetOnMouseOverCallBackFunction([this] { m_vignette->OnPieceMouseOver(m_id); });
  SetOnMouseOutCallBackFunction([this] { m_vignette->OnPieceMouseOut(m_id); });
  SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnPiecePressed(m_id); });
}

TCompassPiece::~TCompassPiece() { m_glowAnim.reset(); }

// Writes the alpha directly instead of running m_glowAnim, so StopGlow has only to put 1 back.
void TCompassPiece::StartGlow() { Transform()->m_Alpha = -1.0f; }

void TCompassPiece::StopGlow() { Transform()->m_Alpha = 1.0f; }

// ---------------------------------------------------------------------------------------
// The compass

TCompassVignette::TCompassVignette(TCompassVignetteSaveState* saveState) : TCompassVignette(saveState, NewFace()) {}

// Takes the finished face as a parameter because the base class needs its radius, half the
// picture's width, before any member exists. The base initializer must therefore read the
// parameter, not m_background.
TCompassVignette::TCompassVignette(TCompassVignetteSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ECompassVignette, kCentreX, kCentreY, Width(background) / 2.0f),
      m_saveState(saveState),
      m_background(background) {
  // Must come before ApplySaveState: the pointer returned here replaces the one passed in, and all
  // placing goes through it.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_VignetteRoot->AddChild(m_background, true);
  m_root = NewCloseUpRoot(m_VignetteRoot, nullptr);
  CreateObjects();
  CreateAnimations();
  // Comes last, since placing a piece needs the place nodes, the pieces and m_root.
  ApplySaveState();
}

TCompassVignette::~TCompassVignette() = default;

void TCompassVignette::CreateObjects() {
  m_outerRing = NewPicture("OuterRing", std::string(kFolder) + "OutCircle.png", m_background, 8.0f, 6.0f);
  m_innerRing = NewPicture("InnerRing", std::string(kFolder) + "MidCircle.png", m_background, 67.0f, 64.0f);
  // The places become children of the inner ring, so the ring must exist by now.
  CreatePosNodes();
  CreatePieces();
}

void TCompassVignette::CreatePosNodes() {
  for (int32_t i = 0; i < kPlaces; ++i) {
    auto* node = new TBaseSceneNode();
    node->SetName("Place" + std::to_string(i));
    node->Transform()->m_Position.SetVec(kPlacesTable[i].x, kPlacesTable[i].y, 0.0f);
    // The rotation is kept aside for PlacePiece; the place node itself stays unrotated.
    m_posRot[static_cast<size_t>(i)] = kPlacesTable[i].degrees;
    m_posNode[static_cast<size_t>(i)] = node;
    m_innerRing->AddChild(node, true);
  }
}

// The pieces start without a parent. ApplySaveState then passes each one to PlacePiece, which
// hangs it under a place or, hidden, under m_root.
void TCompassVignette::CreatePieces() {
  for (int32_t i = 0; i < kPlaces; ++i)
    m_pieces[static_cast<size_t>(i)] = new TCompassPiece(this, i, std::string(kFolder) + PieceFile(i));
}

void TCompassVignette::ApplySaveState() {
  for (int32_t i = 0; i < kPlaces; ++i) PlacePiece(m_saveState->GetPosID(i), i, false);
  EnableSkip(m_saveState);
}

// Gives null for an id outside 0..17, so callers can pass on a "no piece" answer such as -1 and
// test the result.
TCompassPiece* TCompassVignette::Piece(int32_t piece) const {
  return piece >= 0 && piece < kPlaces ? m_pieces[static_cast<size_t>(piece)] : nullptr;
}

// Expects a piece without a parent when the place is valid, as after construction or RemovePiece.
// The record is written first, even for a place that does not exist, and the move is immediate
// whatever the last argument says.
void TCompassVignette::PlacePiece(int32_t place, int32_t piece, bool /*animate*/) {
  TCompassPiece* node = Piece(piece);
  if (node == nullptr) return;
  m_saveState->SetPosID(piece, place);
  if (place < 0 || place >= kPlaces) {
    // A place that does not exist holds nothing: the piece is kept off the face.
    RemovePiece(piece);
    // RemovePiece has just detached the piece, so it goes under m_root to stay in the tree while
    // hidden.
    if (node->GetParent() == nullptr) m_root->AddChild(node, true);
    node->Transform()->SetVisible(false);
    return;
  }
  m_posNode[static_cast<size_t>(place)]->AddChild(node, true);
  node->Transform()->SetVisible(true);
  node->Transform()->SetRotation(m_posRot[static_cast<size_t>(place)]);
}

// Only detaches the node: m_pieces keeps its pointer, so the piece can be hung elsewhere, and the
// record is left alone.
void TCompassVignette::RemovePiece(int32_t piece) {
  TCompassPiece* node = Piece(piece);
  if (node != nullptr && node->GetParent() != nullptr) node->GetParent()->RemoveChild(node, true);
}

// Both ids are read before anything moves, because PlacePiece rewrites the record. With piece 4 on
// place 0 and piece 9 on place 1, 4 goes to 1 and 9 to 0. If either place has no piece, nothing
// changes.
void TCompassVignette::SwapPieces(int32_t placeA, int32_t placeB, bool animate) {
  const int32_t first = m_saveState->GetPieceID(placeA);
  const int32_t second = m_saveState->GetPieceID(placeB);
  if (first < 0 || second < 0) return;
  RemovePiece(first);
  RemovePiece(second);
  PlacePiece(placeB, first, animate);
  PlacePiece(placeA, second, animate);
  // The swap gives the pressed piece a new neighbour, so the mouse-out handler would look up a
  // different partner. Both are therefore unlit here, or the old partner would stay lit.
  Piece(first)->StopGlow();
  Piece(second)->StopGlow();
}

void TCompassVignette::OnPiecePressed(int32_t id) {
  const int32_t place = m_saveState->GetPosID(id);
  SwapPieces(place, m_saveState->NextPos(place), true);
}

// The partner is looked up in the record at each event, as it changes with every swap; without
// one, only the piece itself lights.
void TCompassVignette::OnPieceMouseOver(int32_t id) {
  if (TCompassPiece* next = Piece(m_saveState->GetNextPieceID(id))) next->StartGlow();
  if (TCompassPiece* piece = Piece(id)) piece->StartGlow();
}

void TCompassVignette::OnPieceMouseOut(int32_t id) {
  if (TCompassPiece* next = Piece(m_saveState->GetNextPieceID(id))) next->StopGlow();
  if (TCompassPiece* piece = Piece(id)) piece->StopGlow();
}
