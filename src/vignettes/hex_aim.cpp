/*
 * Runs a puzzle in which tiles swap places on a board and each tile's needles point at the tiles
 * it is connected to. The record holds which tile lies at which place, and both the scene tree and
 * the needle angles are derived from it. A press only notes a tile; once two are noted, the next
 * Update swaps them through RemoveHex and PlaceHex. Placing a tile starts a short delay, after
 * which all needles turn to their new angles. Update also watches for the completed arrangement
 * and then closes the close-up.
 */
#include "vignettes/hex_aim.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_engine.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "data\\Art\\Minigames\\HexAim\\";
constexpr float kCentreX = 512.0f, kCentreY = 315.0f;
constexpr float kNeedleDelayMs = 250.0f;
constexpr float kTurnDegreesPerSec = 360.0f;
constexpr int32_t kHandCursor = 14;
constexpr double kPi = 3.14159265358979323846;

// The snap places on the background, by EHexLocation.
constexpr float kSnapPlaces[NUM_HEXES][2] = {{79.5f, 117.0f},  {168.5f, 67.0f},  {257.5f, 117.0f}, {81.5f, 217.0f},
                                             {171.5f, 267.0f}, {259.5f, 217.0f}, {170.5f, 166.0f}};

// Guards the indexing of kSnapPlaces and m_hexSnaps, as a record may hold a location that is no
// place on the board.
bool IsPlace(EHexLocation place) { return place >= 0 && place < NUM_HEXES; }

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

TSceneNode* NewBoard() {
  const std::string path = std::string(kFolder) + "BKG.png";
  TSceneNode* node = NewPicture("background", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EHexAim) + ": its background " + path +
             " could not be read");
  // Centres the board: a 400 by 380 picture gets its corner at (312, 125).
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// A needle

THexAimNeedle::THexAimNeedle(int32_t target, const std::string& path)
    : TSceneNode("Needle", path, true, true), m_target(target) {
  SetName("Needle");
  // The needle turns about this point of its picture.
  Transform()->m_Anchor.SetVec(6.0f, 54.0f, 0.0f);
  // The zero angle is a placeholder; RotateTo sets the real one before each turn. At 360 degrees
  // per second a quarter turn takes 0.25 s.
  m_rotateAnim = std::make_unique<TRotateByAnim>(this, 0.0f, kTurnDegreesPerSec, true);
  m_alphaAnim = std::make_unique<TAlphaPulsateAnim>(this, 0.68f, 1.0f, 0.32f, false, false, 0.0f);
  m_alphaAnim->StartAnimation();
}

THexAimNeedle::~THexAimNeedle() {
  m_rotateAnim.reset();
  m_alphaAnim.reset();
}

// Takes an absolute angle, 0 being straight up. The animation only knows relative turns, so the
// difference from the current rotation is split into a direction and a size: from 30 to -60 gives
// -90, a counterclockwise turn by 90.
void THexAimNeedle::RotateTo(bool animate, float angle) {
  if (!animate) {
    Transform()->SetRotation(angle);
    return;
  }
  const float delta = angle - Transform()->Rotation();
  // A turn still under way is stopped before its direction and size are replaced.
  m_rotateAnim->StopAnimation();
  m_rotateAnim->m_IsRotatingClockwise = delta >= 0.0f;
  m_rotateAnim->SetRotateBy(std::fabs(delta));
  m_rotateAnim->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// A tile

THexAimHex::THexAimHex(THexAimVignette* vignette, int32_t id, const std::string& path)
    : TSceneNode("Hex", path, true, true), m_vignette(vignette), m_hexID(id) {
  SetName("Hex" + std::to_string(id));
  // With the anchor in the middle, a tile hung on a snap node is centred on that place.
  SetAnchorToImageCenter();
  // Only the drawn pixels take a press, so the transparent corners of the picture do not cover
  // neighbouring tiles.
  auto* volume = new TPixelPerfectCollision(this, 1.0f / 255.0f, "");
  if (!AddBoundingVolume(volume, 0)) delete volume;
  m_CursorID = kHandCursor;
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
}

THexAimHex::~THexAimHex() = default;

// The target is a tile number, not a place, so the needle stays valid however the tiles are
// swapped.
void THexAimHex::AddNeedle(int32_t target) {
  auto* needle = new THexAimNeedle(target, std::string(kFolder) + "HexNeedle.png");
  m_needles.push_back(needle);
  AddChild(needle, true);
}

// Both ends are looked up through the record, so it must already hold the new locations. A needle
// whose own tile or target has no valid place keeps its angle.
void THexAimHex::UpdateNeedles(bool animate) {
  TBaseSceneNode* own = m_vignette->GetHexSnap(m_vignette->m_saveState->GetHexLocation(m_hexID));
  for (THexAimNeedle* needle : m_needles) {
    TBaseSceneNode* target = m_vignette->GetHexSnap(m_vignette->m_saveState->GetHexLocation(needle->m_target));
    if (own == nullptr || target == nullptr) continue;
    const TVec3& from = own->Transform()->m_Position;
    const TVec3& to = target->Transform()->m_Position;
    // Screen y grows downwards, hence the negated dy below. From the first snap place (79.5, 117)
    // to the second (168.5, 67), dx is 89 and dy is -50, which gives about 61 degrees, up and to
    // the right.
    const double dx = to.m_X - from.m_X, dy = to.m_Y - from.m_Y;
    // 0 straight up, 90 to the right.
    needle->RotateTo(animate, static_cast<float>(std::atan2(dx, -dy) * 180.0 / kPi));
  }
}

void THexAimHex::OnPress() { m_vignette->OnHexPress(m_hexID); }

// ---------------------------------------------------------------------------------------
// The board

THexAimVignette::THexAimVignette(THexAimSaveState* saveState) : THexAimVignette(saveState, NewBoard()) {}

// The background is made first because the circle's radius is half its longer side: 200 for a 400
// by 380 picture.
THexAimVignette::THexAimVignette(THexAimSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EHexAim, kCentreX, kCentreY, std::max(Width(background), Height(background)) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  // Needed before CreateObjects, which asks the record for the connections between tiles.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  CreateAnimations();
  // Comes last: placing tiles needs the snaps, the tiles and the needle delay.
  ApplySaveState();
}

THexAimVignette::~THexAimVignette() {
  // The listener captures this, so it is removed first and cannot run while the delay is being
  // destroyed.
  if (m_needleDelayAnim != nullptr) m_needleDelayAnim->ClearOnStopAnimationListeners(true);
  m_needleDelayAnim.reset();
}

void THexAimVignette::CreateObjects() {
  CreateHexSnaps();
  CreateHexes();
}

// The snaps are picture-less nodes that serve as parents for the tiles. Their index in m_hexSnaps
// is the EHexLocation value, and all share the background as parent, so their positions can be
// compared directly.
void THexAimVignette::CreateHexSnaps() {
  for (int32_t place = 0; place < NUM_HEXES; ++place) {
    auto* snap = new TBaseSceneNode();
    snap->SetName("snap" + std::to_string(place));
    SetHexSnap(snap, static_cast<EHexLocation>(place));
    m_hexSnaps[static_cast<size_t>(place)] = snap;
    m_background->AddChild(snap, true);
  }
}

void THexAimVignette::CreateHexes() {
  for (int32_t tile = 0; tile < NUM_HEXES; ++tile) {
    auto* hex = new THexAimHex(this, tile, std::string(kFolder) + "HexBase.png");
    m_hexes[static_cast<size_t>(tile)] = hex;
    // Needs this tile in m_hexes already, but not the later ones, since needles store only target
    // numbers.
    SetTargets(tile);
    // Held by the board until it is placed, so that it is freed with the close-up.
    m_root->AddChild(hex, true);
  }
}

void THexAimVignette::CreateAnimations() {
  m_needleDelayAnim = std::make_unique<TDelayAnim>(false, kNeedleDelayMs);
  m_needleDelayAnim->AddOnStopAnimationListener([this] { OnNeedleDelayStop(); });
}

void THexAimVignette::ApplySaveState() {
  for (int32_t tile = 0; tile < NUM_HEXES; ++tile) PlaceHex(tile, m_saveState->GetHexLocation(tile));
  // Sets the angles at once, so the board opens with its needles in position instead of turning.
  UpdateAllNeedles(false);
}

void THexAimVignette::SetHexSnap(TBaseSceneNode* node, EHexLocation place) {
  if (!IsPlace(place)) return;
  node->Transform()->m_Position.SetVec(kSnapPlaces[place][0], kSnapPlaces[place][1], 0.0f);
}

// Each ordered pair is asked separately: whether the other tile has a needle pointing back depends
// on the record's answer for the reversed pair.
void THexAimVignette::SetTargets(int32_t tile) {
  for (int32_t other = 0; other < NUM_HEXES; ++other)
    if (m_saveState->AreConnected(tile, other)) m_hexes[static_cast<size_t>(tile)]->AddNeedle(other);
}

THexAimHex* THexAimVignette::GetHex(int32_t id) const {
  return id >= 0 && id < NUM_HEXES ? m_hexes[static_cast<size_t>(id)] : nullptr;
}

TBaseSceneNode* THexAimVignette::GetHexSnap(EHexLocation place) const {
  return IsPlace(place) ? m_hexSnaps[static_cast<size_t>(place)] : nullptr;
}

// Writes the location to the record and hangs the tile on the matching snap, from which it takes
// its position. An unknown tile number is ignored.
void THexAimVignette::PlaceHex(int32_t tile, EHexLocation place) {
  THexAimHex* hex = GetHex(tile);
  if (hex == nullptr) return;
  m_saveState->SetHexLocation(tile, place);
  // A place that does not exist (a damaged record) leaves the tile with the board, hidden.
  TBaseSceneNode* snap = GetHexSnap(place);
  hex->Transform()->SetVisible(snap != nullptr);
  (snap != nullptr ? snap : m_root)->AddChild(hex, true);
  // The parent has just changed, so the world matrix is brought up to date here.
  hex->ForceUpdateWorldMatrix();
  DelayedUpdateAllNeedles();
  // Undoes the darkening that OnHexPress gave the chosen tile.
  hex->Transform()->SetRGB(1.0f, 1.0f, 1.0f);
}

// Takes the tile off the board in both record and tree. The node has to survive this, because
// PlaceHex adds the same pointer again.
void THexAimVignette::RemoveHex(int32_t tile) {
  THexAimHex* hex = GetHex(tile);
  if (hex == nullptr) return;
  m_saveState->SetHexLocation(tile, HEX_NULL);
  // The parent may already be gone when one tile was pressed twice, as Update then removes it
  // twice.
  if (hex->GetParent() != nullptr) hex->GetParent()->RemoveChild(hex, true);
}

// A negative entry in m_hexesPressed is free. Once both are taken, further presses are ignored
// until Update has made the swap.
void THexAimVignette::OnHexPress(int32_t id) {
  if (m_hexesPressed[0] < 0) {
    m_hexesPressed[0] = id;
  } else if (m_hexesPressed[1] < 0) {
    m_hexesPressed[1] = id;
  } else {
    return;
  }
  if (THexAimHex* hex = GetHex(id)) hex->Transform()->SetRGB(0.2f, 0.2f, 0.2f);
}

void THexAimVignette::UpdateAllNeedles(bool animate) {
  for (THexAimHex* hex : m_hexes) hex->UpdateNeedles(animate);
}

// Restarting a running delay merges several placements: the two of a swap lead to one turn, 250 ms
// after the second.
void THexAimVignette::DelayedUpdateAllNeedles() {
  if (m_needleDelayAnim->IsRunning()) {
    m_needleDelayAnim->ResetTimer();
  } else {
    m_needleDelayAnim->StartAnimation();
  }
}

void THexAimVignette::OnNeedleDelayStop() { UpdateAllNeedles(true); }

bool THexAimVignette::Update(float frameTime) {
  if (m_hexesPressed[0] >= 0 && m_hexesPressed[1] >= 0) {
    const int32_t first = m_hexesPressed[0], second = m_hexesPressed[1];
    // Both places are read before RemoveHex overwrites them with HEX_NULL. If tile 2 is at place 5
    // and tile 4 at place 0, tile 2 goes to 0 and tile 4 to 5. The same tile pressed twice returns
    // to its own place with its colour restored, which cancels the choice.
    const EHexLocation firstPlace = m_saveState->GetHexLocation(first);
    const EHexLocation secondPlace = m_saveState->GetHexLocation(second);
    RemoveHex(first);
    RemoveHex(second);
    PlaceHex(first, secondPlace);
    PlaceHex(second, firstPlace);
    m_hexesPressed = {-1, -1};
  }
  // Checked on each step and not just after a swap, so a board that is complete when opened closes
  // as well.
  if (m_saveState->IsComplete()) {
    ShowTip("SUCCESS");
    m_saveState->SetCompleted(true);
    if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
      engine->VignetteManager()->CloseVignette(EHexAim, false);
  }
  // Still runs after the close request, so the close-up has to outlive that call.
  return TCircleVignette::Update(frameTime);
}
