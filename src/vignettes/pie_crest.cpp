/*
 * Lets the player fill a crest with three pieces, then flashes it and hands out a finished item. A
 * click on the central circle matches the held item to a free slot, marks it in the record, shows
 * the piece and calls CheckComplete. The third piece starts the glow path, whose stop listener
 * collects the item through OnFusedPress; TakeFused then blanks the crest and asks for the
 * close-up to be closed. While a saved state is restored, m_restoring lets the same methods run
 * without touching the scene items or closing anything.
 */
#include "vignettes/pie_crest.h"

#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/vignette_manager.h"
#include "core/cursor.h"
#include "vignettes/closeup_pictures.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\Hallway\\Vignette\\Crest\\";
const char* const kDebugItem = "debug";
const char* const kGlint = "PieWhole";
const char* const kTask = "TASK_CREATE_PIE_WHOLE";
constexpr float kCentreX = 512.0f, kCentreY = 300.0f;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// Made ahead of the close-up object, because the circular base class needs its width: a 400 wide
// picture gives a radius of 200. An unreadable picture is logged and construction goes on.
TSceneNode* NewBackground() {
  const std::string path = std::string(kFolder) + "BKG.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EPieWhole) + ": its background " + path +
             " could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

// An invisible node at the crest's centre, hit within a third of the crest's width.
TBaseSceneNode* NewHitCircle(const std::string& name, TBaseSceneNode* parent, float w, float h) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(w / 2.0f, h / 2.0f, 0.0f);
  // Without a width there is no circle to hit, so after a failed background the node gets no
  // volume. A width of 390 gives a radius of 130.
  if (w > 0.0f) node->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), w / 3.0f, ""), 0);
  parent->AddChild(node, true);
  return node;
}

TSceneNode* NewPiece(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y) {
  TSceneNode* piece = NewPicture(name, std::string(kFolder) + file, parent, x, y);
  // Pieces start transparent and deaf to the mouse, so an empty segment neither shows nor catches
  // clicks until Place turns its piece on.
  piece->Transform()->m_Alpha = 0.0f;
  piece->m_IsExecutingMouseEvents = false;
  auto* volume = new TPixelPerfectCollision(piece, kPixelAlphaThreshold, "");
  if (!piece->AddBoundingVolume(volume, 0)) delete volume;
  return piece;
}

}  // namespace

TPieWholeVignette::TPieWholeVignette(TPieWholeSaveState* saveState) : TPieWholeVignette(saveState, NewBackground()) {}

TPieWholeVignette::TPieWholeVignette(TPieWholeSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EPieWhole, kCentreX, kCentreY, Width(background) / 2.0f),
      m_saveState(saveState),
      m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TPieWholeVignette::~TPieWholeVignette() {
  // Freeing a running flash must not reach this half-freed close-up.
  if (m_glowPath != nullptr) m_glowPath->ClearOnStopAnimationListeners(true);
  m_glowPath.reset();
}

void TPieWholeVignette::CreateObjects() {
  const float w = Width(m_background), h = Height(m_background);
  m_clickSpace = NewHitCircle("clickSpace", m_background, w, h);
  m_clickSpace->m_IsExecutingMouseEvents = true;
  m_clickSpace->m_CursorID = kPuzzleCursor;
  m_clickSpace->SetOnMouseLeftButtonPressCallBackFunction([this] { OnClickSpacePress(); });
  m_glintManager->AddVignetteGlint(kGlint, m_clickSpace, std::make_unique<TVec3>(0.0f, 0.0f, 0.0f), false, nullptr);
  m_queen = NewPiece("queen", "Queen.png", m_background, 231.0f, 76.0f);
  m_dragon = NewPiece("dragon", "Flame.png", m_background, 76.0f, 77.0f);
  m_castle = NewPiece("castle", "Castle.png", m_background, 94.0f, 228.0f);
  m_glow = NewPicture("glow", std::string(kFolder) + "Glow.png", m_background, 66.0f, 67.0f);
  m_glow->Transform()->m_Alpha = 0.0f;
  // Shares its place with clickSpace, so it is switched on only after DisableMouse has turned that
  // one off.
  m_fused = NewHitCircle("fused", m_background, w, h);
  m_fused->m_IsExecutingMouseEvents = false;
  m_fused->m_CursorID = kHandCursor;
  m_fused->SetOnMouseLeftButtonPressCallBackFunction([this] { OnFusedPress(); });
}

void TPieWholeVignette::CreateAnimations() {
  m_glowPath = std::make_unique<TAnimationPath>(false);
  // The glow is fully lit at alpha -1 and gone at 0. At 4 units per second the flash takes 250 +
  // 225 + 250 = 725 ms, and the item is handed out when it stops.
  m_glowFadeIn = new TAlphaAnim(m_glow, -1.0f, 0.0f, 4.0f, false);
  m_glowPath->AddPathNode(m_glowFadeIn);
  m_glowDelay = new TDelayAnim(false, 225.0f);
  m_glowPath->AddPathNode(m_glowDelay);
  m_glowFadeOut = new TAlphaAnim(m_glow, -1.0f, 0.0f, 4.0f, true);
  m_glowPath->AddPathNode(m_glowFadeOut);
  m_glowPath->AddOnStopAnimationListener([this] { OnFinalSequenceStop(); });
}

void TPieWholeVignette::ApplySaveState() {
  m_restoring = true;
  if (m_saveState->m_castlePlaced) PlaceCastle();
  if (m_saveState->m_dragonPlaced) PlaceDragon();
  if (m_saveState->m_queenPlaced) PlaceQueen();
  // Tested after the pieces are placed, because Place turns their mouse on and DisableMouse must
  // have the last word. CheckComplete is not called, so the flash does not play again on loading.
  if (m_saveState->m_castlePlaced && m_saveState->m_dragonPlaced && m_saveState->m_queenPlaced) {
    if (m_saveState->m_fusedTaken) {
      TakeFused();
      DisableMouse();
      m_clickSpace->m_IsExecutingMouseEvents = false;
    } else {
      // The pie is ready: one click on the crest hands it out.
      DisableMouse();
      // This state arises when the close-up goes away between the third piece and the end of the
      // flash: the pieces are recorded, but m_fusedTaken is not.
      m_fused->m_IsExecutingMouseEvents = true;
      m_glintManager->SetGlintActive(kGlint, "", false);
    }
  }
  m_restoring = false;
}

void TPieWholeVignette::OnClickSpacePress() {
  const std::string held = GetItemNameOnCursor();
  const bool debug = held == kDebugItem;
  struct Slot {
    const char* item;
    // A reference into the record, so setting it in the loop is what marks the piece as placed
    // there.
    bool& placed;
    const char* step;
    void (TPieWholeVignette::*place)();
  };
  const Slot slots[] = {{"TOOL_U2DragonPie", m_saveState->m_dragonPlaced, "PLACE_DRAGON_PIECE", &TPieWholeVignette::PlaceDragon},
                        {"TOOL_SCastlePie", m_saveState->m_castlePlaced, "PLACE_CASTLE_PIECE", &TPieWholeVignette::PlaceCastle},
                        {"TOOL_U1QueenPie", m_saveState->m_queenPlaced, "PLACE_QUEEN_PIECE", &TPieWholeVignette::PlaceQueen}};
  for (const Slot& slot : slots) {
    // A held piece fits its own slot alone, while "debug" fits the first free one and so fills
    // dragon, castle and queen in turn, one for each click.
    if ((held != slot.item && !debug) || slot.placed) continue;
    // Must be set before CheckComplete, which reads these flags: with dragon and castle recorded,
    // the queen completes the crest within this same click.
    slot.placed = true;
    // "debug" stays on the cursor, so that it can fill the next segment too.
    if (!debug) RemoveItemFromPlayerInventory(held);
    SetTaskStepComplete(kTask, slot.step);
    (this->*slot.place)();
    CheckComplete();
    PlaySoundEvent("SFX_PiePlace");
    return;
  }
  if (held.empty()) {
    ShowTip("PUZZLE_PieWhole");
    return;
  }
  // Another item, or a piece whose segment is already filled.
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  ShowTip("PUZZLE_PieWhole_WrongItem");
}

void TPieWholeVignette::Place(TSceneNode* piece, const char* sceneItem, bool restoring) {
  piece->Transform()->m_Alpha = 1.0f;
  piece->m_IsExecutingMouseEvents = true;  // no handler: a click on a placed piece goes nowhere
  // Shows the piece on the scene's own crest as well, which is left alone while restoring.
  if (!restoring) SetItemActiveVisible(sceneItem, true);
}

void TPieWholeVignette::PlaceCastle() { Place(m_castle, "AMB_HCrestCastle", m_restoring); }

void TPieWholeVignette::PlaceDragon() { Place(m_dragon, "AMB_HCrestFlame", m_restoring); }

void TPieWholeVignette::PlaceQueen() { Place(m_queen, "AMB_HCrestQueen", m_restoring); }

void TPieWholeVignette::CheckComplete() {
  if (!m_saveState->m_castlePlaced || !m_saveState->m_dragonPlaced || !m_saveState->m_queenPlaced) return;
  DisableMouse();
  InitiateFinalSequence();
}

void TPieWholeVignette::InitiateFinalSequence() {
  IncMusicLayer();
  m_glowPath->StartAnimation();
  PlaySoundEvent("SFX_PieGlow");
  m_glintManager->SetGlintActive(kGlint, "", false);
}

// Collects the item without waiting for a click; the click handler on m_fused serves the case
// restored by ApplySaveState.
void TPieWholeVignette::OnFinalSequenceStop() {
  m_fused->m_IsExecutingMouseEvents = true;
  OnFusedPress();
}

void TPieWholeVignette::OnFusedPress() {
  AddItemToPlayerInventoryFromNode("TOOL_U2DiskKey", m_fused, 0.0f, 0.0f);  // from the crest's centre
  SetTaskStepComplete(kTask, "PICK_UP_PIE_WHOLE");
  DisableMouse();
  // Set before TakeFused asks for the close, so the record already says that the item is gone.
  m_saveState->m_fusedTaken = true;
  TakeFused();
  m_saveState->SetCompleted(true);
}

void TPieWholeVignette::TakeFused() {
  for (TSceneNode* node : {m_castle, m_dragon, m_queen, m_glow}) node->Transform()->m_Alpha = 0.0f;
  // Restoring happens inside the constructor, where a request to close would concern a close-up
  // that is not open yet.
  if (!m_restoring) {
    for (const char* item : {"AMB_HCrestCastle", "AMB_HCrestFlame", "AMB_HCrestQueen"}) SetItemActiveVisible(item, false);
    TGameEngine* engine = PublishedGameEngine();
    if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(m_VignetteType, false);
  }
  m_saveState->SetCompleted(true);
}

void TPieWholeVignette::DisableMouse() {
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  // clickSpace is switched off too, so a caller that still wants a click must turn m_fused on
  // afterwards.
  for (TBaseSceneNode* node : {static_cast<TBaseSceneNode*>(m_fused), static_cast<TBaseSceneNode*>(m_castle),
                               static_cast<TBaseSceneNode*>(m_dragon), static_cast<TBaseSceneNode*>(m_queen),
                               m_clickSpace})
    node->m_IsExecutingMouseEvents = false;
}
