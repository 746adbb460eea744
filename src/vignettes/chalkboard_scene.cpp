/*
 * Runs one scene in which pieces are taken from a bubble and dropped on hot spots. A piece, its
 * hot spot and its final picture are separate nodes tied together by a common name, while the save
 * record knows them by index. StartLevel resets the nodes and then replays the record; afterwards
 * OnThoughtPress picks up or puts down a piece, and OnHotSpotPress tests the one held in
 * m_thoughtHeld. When the record's slots are filled the scene is marked complete at once, and a
 * delay later starts the closing sequence.
 */
#include "vignettes/chalkboard_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/records/chalkboard_records.h"
#include "platform/debug_text.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"
#include "services/glints.h"
#include "vignettes/chalkboard.h"
#include "vignettes/chalkboard_thoughts.h"

namespace {

const char* const kChalkArt = "DATA\\ART\\Chapter2\\Chalkboard_World\\";
// A piece fits its outline when the angles differ by less than this, in degrees.
constexpr float kAcceptAngle = 15.0f;

// The %g format drops trailing zeros, so 72.0 prints as 72.
std::string FloatText(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Hot spots

TCHHotSpot::TCHHotSpot(TChalkboardScene* scene, const std::string& name, float desiredRotation, float radius)
    : m_scene(scene), m_desiredRotation(desiredRotation) {
  SetName(name);
  m_boundingCircle = new TBoundingCircle(TVec3(0, 0, 0), radius, "");
  AddBoundingVolume(m_boundingCircle, 0);
  m_CursorID = kChalkPuzzleCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  m_IsExecutingMouseEvents = true;
}

void TCHHotSpot::Reset() { m_IsExecutingMouseEvents = true; }
void TCHHotSpot::Disable() { m_IsExecutingMouseEvents = false; }
void TCHHotSpot::OnPress() { Press(); }
// Both a mouse press and CollideMouseWithHotSpot end here; the name passed on is the key to the
// matching piece, final picture and glint.
void TCHHotSpot::Press() { m_scene->OnHotSpotPress(Name()); }

// ---------------------------------------------------------------------------------------
// The scene

TChalkboardScene::TChalkboardScene(TLChalkboardVignette* vignette, int32_t sceneID)
    : TSceneNode("Scene" + std::to_string(sceneID),
                 std::string(kChalkArt) + "Scene" + std::to_string(sceneID + 1) + "\\BKG.png", true, true),
      m_vignette(vignette),
      m_sceneID(sceneID) {
  // Scene ids count from 0 and art folders from 1: scene 0 reads its background from Scene1.
  SetName("Scene" + std::to_string(sceneID));
  Transform()->SetVisible(false);
  // The bubble must exist before anything is registered, because RegisterHotSpot and
  // RegisterFinalThought reorder the layers and move it.
  m_bubble = new TChalkboardThoughtBubble(0.0f, 0.0f, this);
  AddChild(m_bubble, true);
  m_thoughtHeld.clear();
  // Gives the placed piece time on screen before CheckComplete may start the closing sequence.
  m_placeThoughtDelay = std::make_unique<TDelayAnim>(false, 800.0f, [this] { CheckComplete(); });
  m_fadeIn = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, true);
  m_fadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, false);
}

TChalkboardScene::~TChalkboardScene() {
  for (TBaseAnimation* a : {static_cast<TBaseAnimation*>(m_placeThoughtDelay.get()),
                            static_cast<TBaseAnimation*>(m_fadeIn.get()), static_cast<TBaseAnimation*>(m_fadeOut.get())})
    a->ClearOnStopAnimationListeners(true);
}

std::string TChalkboardScene::ArtFolder() const {
  return std::string(kChalkArt) + "Scene" + std::to_string(m_sceneID + 1) + "\\";
}

TLChalkboardSaveState* TChalkboardScene::SaveState() const { return m_vignette->SaveState(); }

TCHHotSpot* TChalkboardScene::RegisterHotSpot(const std::string& name, TVec3* position, float radius,
                                              float desiredRotation) {
  // Takes ownership of the caller's vector, which is freed on return; pass one made with new, or
  // null to keep the default position. The other two Register methods treat their vectors the same
  // way.
  std::unique_ptr<TVec3> at(position);
  auto* spot = new TCHHotSpot(this, name, desiredRotation, radius);
  if (at) spot->Transform()->m_Position.SetVec(*at);
  AddChild(spot, true);
  // The position in this list is the slot number OnHotSpotPress saves, while
  // MoveThoughtNodesToHotSpots looks slots up by the order of the pieces. Hot spots and pieces
  // must therefore be registered in the same order, or a loaded scene shows the wrong pieces as
  // placed.
  m_hotspots.push_back(spot);
  if (m_vignette->m_glintManager) m_vignette->m_glintManager->AddVignetteGlint(name, name, spot, nullptr, false, nullptr);
  ReorderLayers();
  return spot;
}

TCHThoughtNode* TChalkboardScene::RegisterThoughtNode(const std::string& name, const std::string& imagePath,
                                                      float initialSize, TVec3* rotSymbolPosition, TVec3* imageAnchor) {
  std::unique_ptr<TVec3> handleAt(rotSymbolPosition), anchor(imageAnchor);
  // Never 0: every piece starts turned away from its outline.
  const float angle = 72.0f * static_cast<float>(Rand(1, 4));
  // The start angle is a multiple of 72 degrees; a draw of 2 gives 144.
  auto* piece = new TCHThoughtNode(this, name, imagePath, initialSize, angle);
  AddChild(piece, true);
  m_thoughtNodes.push_back(piece);
  if (handleAt) piece->RotSymbol()->Transform()->m_Position.SetVec(*handleAt);
  if (anchor) piece->Thought()->Transform()->m_Anchor.SetVec(*anchor);
  return piece;
}

TCHFinalThought* TChalkboardScene::RegisterFinalThought(const std::string& name, const std::string& outlinePath,
                                                        const std::string& finalePath, TVec3* position,
                                                        TVec3* outlineAnchor, TVec3* finaleAnchor) {
  std::unique_ptr<TVec3> at(position), outlineAt(outlineAnchor), finaleAt(finaleAnchor);
  auto* final = new TCHFinalThought(outlinePath, finalePath);
  final->SetName(name);
  AddChild(final, true);
  m_finalThoughts.push_back(final);
  if (outlineAt) {
    final->Outline()->Transform()->m_Anchor.SetVec(*outlineAt);
  } else {
    final->Outline()->SetAnchorToImageCenter();
  }
  if (finaleAt) {
    final->Finale()->Transform()->m_Anchor.SetVec(*finaleAt);
  } else {
    final->Finale()->SetAnchorToImageCenter();
  }
  // Without a position of its own the picture takes that of the hot spot with the same name, so
  // that hot spot has to be registered first.
  if (at) {
    final->Transform()->m_Position.SetVec(*at);
  } else if (TCHHotSpot* spot = GetHotSpot(name)) {
    final->Transform()->m_Position.SetVec(spot->Transform()->m_Position);
  }
  ReorderLayers();
  return final;
}

void TChalkboardScene::StartLevel() {
  Transform()->SetVisible(true);
  Reset();
  OnLevelStart();
}

void TChalkboardScene::StopLevel() { OnLevelStop(); }

// The nodes are first brought back to their unplaced state and the record is applied afterwards.
// In the other order the resets would enable hot spots that the record shows as filled.
void TChalkboardScene::Reset() {
  ResetHotSpots();
  ResetThoughtNodes();
  ResetFinalThoughts();
  ApplySaveState();
  MoveBubbleToTopLayer();
  OnReset();
}

void TChalkboardScene::ResetHotSpots() {
  for (TCHHotSpot* spot : m_hotspots) spot->Reset();
}
void TChalkboardScene::ResetThoughtNodes() {
  for (TCHThoughtNode* piece : m_thoughtNodes) piece->Reset();
}
void TChalkboardScene::ResetFinalThoughts() {
  for (TCHFinalThought* final : m_finalThoughts) final->Reset();
}

// Filled slots are settled first, then garbage pieces are added, so that PopulateBubble finds them
// in the list along with the real pieces still to be placed.
void TChalkboardScene::ApplySaveState() {
  MoveThoughtNodesToHotSpots();
  PadWithGarbage();
  PopulateBubble();
  ConfigureSaveState();
}

// Repeats the visible result of earlier placements without dragging or an angle test.
// OnHotSpotComplete gets false here and true for a piece placed in play, so a scene can tell the
// two apart.
void TChalkboardScene::MoveThoughtNodesToHotSpots() {
  TLChalkboardSaveState* record = SaveState();
  // The record has a fixed number of slots, so pieces beyond that number are not looked up.
  const size_t n = std::min<size_t>(m_thoughtNodes.size(), kChalkboardSlotCount);
  for (size_t i = 0; i < n; ++i) {
    if (!record->GetThoughtNodePlaced(static_cast<int32_t>(i))) continue;
    TCHThoughtNode* piece = m_thoughtNodes[i];
    const std::string name = piece->Name();
    piece->Disable();
    if (TCHHotSpot* spot = GetHotSpot(name)) {
      spot->Disable();
      spot->AddChild(piece, true);
    }
    if (TCHFinalThought* final = GetFinalThought(name)) final->RevealFinale();
    // The outline's glint stays: it is removed only when the outline is filled in play.
    OnHotSpotComplete(name, false);
  }
}

void TChalkboardScene::PadWithGarbage() {
  // Garbage fills the slots left over and is registered after the real pieces, so their slot
  // numbers do not shift. With 5 real pieces and 8 slots, garbage0 to garbage2 would be added. On
  // a later reset the list already has its full length and nothing is added.
  const int32_t n = kChalkboardSlotCount - static_cast<int32_t>(m_thoughtNodes.size());
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = "garbage" + std::to_string(i);
    if (GetThoughtNode(name) != nullptr) continue;
    TCHThoughtNode* piece = RegisterThoughtNode(
        name, std::string(kChalkArt) + "Garbage\\Flotsam" + std::to_string(i) + ".png", 0.5f, nullptr, nullptr);
    // When the board starts a scene, its images are loaded before StartLevel, so a piece created
    // during the reset has to load its own.
    piece->LoadImageIntoVRAM();
    piece->SetRotSize(0.5f);
  }
}

void TChalkboardScene::PopulateBubble() {
  // Emptied first, because a reset fills the bubble again from the start.
  m_bubble->ResetThoughtNodes();
  TLChalkboardSaveState* record = SaveState();
  const size_t n = std::min<size_t>(m_thoughtNodes.size(), kChalkboardSlotCount);
  for (size_t i = 0; i < n; ++i) {
    if (record->GetThoughtNodePlaced(static_cast<int32_t>(i))) continue;
    TCHThoughtNode* piece = m_thoughtNodes[i];
    piece->SetBubbleState();
    piece->Transform()->m_Position.SetVec(0.0f, 0.0f, 0.0f);
    m_bubble->AttachThoughtNode(piece, -1);
  }
}

// Marks the unfilled slots that have a hot spot as waiting for a piece. Slots past the last hot
// spot, such as those of garbage pieces, are left as they are.
void TChalkboardScene::ConfigureSaveState() {
  TLChalkboardSaveState* record = SaveState();
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(m_hotspots.size()), kChalkboardSlotCount);
  for (int32_t i = 0; i < n; ++i)
    if (!record->GetThoughtNodePlaced(i)) record->SetThoughtNodeState(i, EThoughtNodeNotPlaced);
}

void TChalkboardScene::NextScene() { m_vignette->GoToNextScene(); }

void TChalkboardScene::OnFinalSequenceComplete() { NextScene(); }

TVec3 TChalkboardScene::MouseInScene() {
  const float x = MouseHandler != nullptr ? static_cast<float>(MouseHandler->GetCurrentMouseX()) : 0.0f;
  const float y = MouseHandler != nullptr ? static_cast<float>(MouseHandler->GetCurrentMouseY()) : 0.0f;
  // Goes through the inverse world matrix, so the result can be used as the position of a direct
  // child of the scene.
  return GetWorldInvertMatrix().Transform(x, y, 0);
}

// An empty hand takes the piece, pressing the piece already held puts it down, and pressing
// another one while holding a piece is refused with false.
bool TChalkboardScene::OnThoughtPress(const std::string& name) {
  TCHThoughtNode* piece = GetThoughtNode(name);
  if (piece == nullptr) return false;
  if (IsHolding("")) {
    m_thoughtHeld = name;
    // The piece leaves the bubble for the scene itself, so its position has to be set again in
    // scene coordinates before the drag starts.
    AddChild(piece, true);
    const TVec3 mouse = MouseInScene();
    piece->Transform()->m_Position.SetVec(mouse.m_X, mouse.m_Y, 0.0f);
    piece->StartDrag();
    piece->PickUp();
    if (!piece->RotationIndependent()) piece->FlipCallbacks(false);
    // Adding the piece put it among the scene's children anew; the hot spots are raised after it
    // so that they lie over the piece in hand, and the bubble goes above them.
    MoveHotSpotsToTopLayer();
    MoveBubbleToTopLayer();
    OnThoughtPickUp(name);
    return true;
  }
  if (IsHolding(name)) {
    piece->Drop(false);
    m_thoughtHeld.clear();
    OnThoughtPutDown(name);
    return true;
  }
  return false;
}

// The result tells whether the pointer was on the hot spot, not whether the held piece was
// accepted.
bool TChalkboardScene::CollideMouseWithHotSpot(const std::string& name) {
  TCHHotSpot* spot = GetHotSpot(name);
  if (spot == nullptr || !spot->IsGloballyVisible() || !spot->CheckCollisionWithMouse()) return false;
  spot->Press();
  return true;
}

// A piece is accepted when its name matches and its angle is close enough or does not matter.
// Otherwise a held piece is dropped and the hand emptied, and a press with nothing held shows the
// tip for this spot.
void TChalkboardScene::OnHotSpotPress(const std::string& name) {
  TCHHotSpot* spot = GetHotSpot(name);
  TCHThoughtNode* piece = m_thoughtHeld.empty() ? nullptr : GetThoughtNode(m_thoughtHeld);
  if (spot != nullptr && piece != nullptr && piece->Name() == name) {
    const float wanted = spot->GetCumulativeRotation() + spot->DesiredRotation();
    const float has = piece->Thought()->Transform()->Rotation();
    DebugLog(FloatText(wanted) + ":has:" + FloatText(has));
    // With a hot spot turned by 10 and a desired angle of 30 the target is 40, so a piece at 50
    // fits and one at 55 does not, as the limit is exclusive.
    if (std::fabs(wanted - has) < kAcceptAngle || piece->RotationIndependent()) {
      piece->Drop(true);
      spot->AddChild(piece, true);
      // Only the desired angle is set: the piece is now a child of the hot spot, whose own turn
      // already applies to it.
      piece->Thought()->Transform()->SetRotation(spot->DesiredRotation());
      spot->Disable();
      m_thoughtHeld.clear();
      SaveState()->SetThoughtNodePlaced(GetHotSpotIndex(name));
      if (TCHFinalThought* final = GetFinalThought(name)) final->RevealFinale();
      piece->FadeOut();
      OnHotSpotComplete(name, true);
      // The record is brought up to date at once, while the closing sequence waits for the delay
      // started on the next line.
      CheckCompletePassive();
      m_placeThoughtDelay->StartAnimation();
      if (m_vignette->m_glintManager) m_vignette->m_glintManager->RemoveGlintGroup(name);
      return;
    }
  }
  if (m_thoughtHeld.empty()) ShowTip("PUZZLE_Chalkworld_" + name);
  if (piece != nullptr) {
    piece->Drop(false);
    m_thoughtHeld.clear();
  }
}

TCHThoughtNode* TChalkboardScene::GetThoughtNode(const std::string& name) const {
  // Searches from the newest piece back, so if two share a name the later one is found; the
  // lookups for hot spots and final pictures return the earliest.
  for (auto it = m_thoughtNodes.rbegin(); it != m_thoughtNodes.rend(); ++it)
    if ((*it)->Name() == name) return *it;
  return nullptr;
}

TCHHotSpot* TChalkboardScene::GetHotSpot(const std::string& name) const {
  for (TCHHotSpot* spot : m_hotspots)
    if (spot->Name() == name) return spot;
  return nullptr;
}

int32_t TChalkboardScene::GetHotSpotIndex(const std::string& name) const {
  for (size_t i = 0; i < m_hotspots.size(); ++i)
    if (m_hotspots[i]->Name() == name) return static_cast<int32_t>(i);
  return -1;
}

TCHFinalThought* TChalkboardScene::GetFinalThought(const std::string& name) const {
  for (TCHFinalThought* final : m_finalThoughts)
    if (final->Name() == name) return final;
  return nullptr;
}

// What is raised last ends on top: final pictures lowest, hot spots above them and the bubble over
// both.
void TChalkboardScene::ReorderLayers() {
  MoveFinalThoughtsToTopLayer();
  MoveHotSpotsToTopLayer();
  MoveBubbleToTopLayer();
}

void TChalkboardScene::MoveFinalThoughtsToTopLayer() {
  for (TCHFinalThought* final : m_finalThoughts)
    final->MoveToTopLayer();
}

void TChalkboardScene::MoveHotSpotsToTopLayer() {
  for (TCHHotSpot* spot : m_hotspots)
    spot->MoveToTopLayer();
}

void TChalkboardScene::MoveBubbleToTopLayer() { m_bubble->MoveToTopLayer(); }

void TChalkboardScene::CheckCompletePassive() {
  TLChalkboardSaveState* record = SaveState();
  if (!record->AreThoughtNodesPlaced()) return;
  record->SetSceneComplete(m_sceneID, true);
  // A save taken before the closing sequence ends must not carry this scene's placements
  // into the next one (its pieces would show as placed and it could finish by itself).
  record->ResetThoughtNodeStates();
}

// Tests the scene's complete flag and not the piece slots, because CheckCompletePassive has
// already cleared those. After a placement that leaves the scene unfinished, the delay ends here
// without effect.
void TChalkboardScene::CheckComplete() {
  if (SaveState()->GetSceneComplete(m_sceneID)) BeginFinalSequence();
}
