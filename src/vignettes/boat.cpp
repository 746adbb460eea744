/*
 * Lets the player put two items on two transparent but clickable targets, in either order, and
 * closes once both are in place. A press goes through OnTargetPress, which picks a TPlacement,
 * lets Place update the record and play the side effects, starts the target's fade and then calls
 * CheckWin. When a target's fade stops, its listener reveals the second picture that belongs to
 * it. ApplySaveState uses the same Place and Show methods with animation off, so play and restore
 * end in the same picture.
 */
#include "vignettes/boat.h"

#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kArt = "data\\ART\\Chapter2\\Enchanted_Forest\\Vignette\\";
const char* const kDebugItem = "debug";
const char* const kTask = "TASK_GET_BOAT_TO_TWEE";
constexpr float kCentreX = 512.0f, kCentreY = 380.0f;
constexpr int32_t kPuzzleCursor = 13;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// The node is moved back by half its size so that its middle lies on 512, 380; a picture 400 wide
// would start at x = 512 - 200 = 312. An unreadable picture is logged and the node returned all
// the same.
TSceneNode* NewBackground() {
  TSceneNode* node = NewPicture("bg", kArt + "BKG.png", nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EEFBoat) + ": its background " + kArt +
             "BKG.png could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

// A picture anchored at its centre, transparent until shown.
TSceneNode* CentredPicture(const std::string& visual, const std::string& file, TBaseSceneNode* parent, float x,
                           float y) {
  TSceneNode* node = NewPicture(visual, kArt + file, parent, x, y, 0.0f);
  node->SetAnchorToImageCenter();
  return node;
}

// What tells the two placements apart.
struct TPlacement {
  // item is what the cursor must hold and value the global set to 1 on placement. sceneItem is
  // sent along a path in the scene behind, step is reported under kTask, tip answers an empty hand
  // and wrongTip any other item.
  const char* item;
  const char* value;
  const char* sceneItem;
  const char* sound;
  const char* step;
  const char* tip;
  const char* wrongTip;
};
// The strings are matched to the fields by position alone. As they all have the same type, two in
// the wrong order would still compile.
const TPlacement kAcorn = {"TOOL_CRHalfAcornSketch", "EFBoatAcornPlaced", "AMB_Squirrel", "SFX_PlaceAcorn",
                           "PLACE_ACORN_SKETCH", "PUZZLE_EFBOAT_AcornSketch", "PUZZLE_EFBOAT_AcornSketch_WrongItem"};
const TPlacement kCarrot = {"TOOL_CRHalfCarrotSketch", "EFBoatCarrotPlaced", "AMB_Rabbit", "SFX_PlaceCarrot",
                            "PLACE_CARROT_SKETCH", "PUZZLE_EFBOAT_CarrotSketch", "PUZZLE_EFBOAT_CarrotSketch_WrongItem"};

// flag refers to the record's own bool, so setting it here is what saves the placement. The lines
// before the early return run on restore too and can be repeated without changing the result; the
// path, sound and particles after it belong to a live placement only.
void Place(const TPlacement& placement, bool& flag, TSceneNode* target, TBaseSceneNode* poof, bool animate) {
  SetGlobalFriendlyValue(placement.value, 1.0f);
  flag = true;
  target->m_IsExecutingMouseEvents = false;  // it cannot be used twice
  if (!animate) return;
  SetItemPath(placement.sceneItem, "LEAF_NOTICE");
  PlaySoundEvent(placement.sound);
  poof->StartParticleEmitterGroup();
}

void ShowNode(TSceneNode* node, TAlphaAnim& fade, bool animate) {
  if (animate)
    fade.StartAnimation();
  else
    node->Transform()->m_Alpha = 1.0f;
}

}  // namespace

// The picture has to exist before the base class is built, since half its width becomes the
// circle's radius. The height plays no part in the hit area.
TEFBoatVignette::TEFBoatVignette(TEFBoatSaveState* saveState) : TEFBoatVignette(saveState, NewBackground()) {}

TEFBoatVignette::TEFBoatVignette(TEFBoatSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EEFBoat, kCentreX, kCentreY, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  // The order matters. The fades take the nodes made by CreateObjects, and ApplySaveState goes
  // through ShowNode, whose callers dereference the fade even when nothing is animated.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

// Three animations carry listeners that call back into this object: the two target fades and the
// close delay. Those are cleared first, so that destroying a running animation cannot call a
// method on an object being destroyed. The other two fades have no listeners.
TEFBoatVignette::~TEFBoatVignette() {
  for (TAlphaAnim* fade : {m_acornSketchLowerFadeIn.get(), m_carrotSketchLowerFadeIn.get()})
    fade->ClearOnStopAnimationListeners(true);
  m_closeDelay->ClearOnStopAnimationListeners(true);
  m_acornFadeIn.reset();
  m_acornSketchLowerFadeIn.reset();
  m_carrotFadeIn.reset();
  m_carrotSketchLowerFadeIn.reset();
  m_closeDelay.reset();
}

void TEFBoatVignette::CreateObjects() {
  // Builds a press target. The bounding frame gives the node an area to hit while its alpha is
  // still 0, so the player can find the spot before anything is drawn there.
  auto target = [this](const std::string& visual, const std::string& file, float x, float y) {
    TSceneNode* node = CentredPicture(visual, file, m_background, x, y);
    node->AddFrameBoundingFrame(0, false);
    node->m_IsExecutingMouseEvents = true;  // transparent but clickable
    node->m_CursorID = kPuzzleCursor;
    return node;
  };
  m_acornSketchLower = target("acornSketchLower", "AcornSketchLower.png", 361.0f, 163.0f);
  m_acornSketchLower->SetOnMouseLeftButtonPressCallBackFunction([this] { OnAcornSketchLowerPress(); });
  m_acorn = CentredPicture("acorn", "Acorn.png", m_background, 330.5f, 170.0f);
  m_carrotSketchLower = target("carrotSketchLower", "CarrotSketchLower.png", 204.5f, 197.5f);
  m_carrotSketchLower->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCarrotSketchLowerPress(); });
  m_carrot = CentredPicture("carrot", "Carrot.png", m_background, 184.0f, 230.5f);
  // Both emitters hang on one node because Place starts them with a single group call.
  m_AcornPoof = new TBaseSceneNode(TVec3(320, 153, 0), m_background);
  m_AcornPoof->SetName("AcornPoof");
  m_AcornPoof->AddParticleEmitter("Poof", "AcornPoof1", nullptr, true, false, false);
  m_AcornPoof->AddParticleEmitter("Poof2", "AcornPoof2", nullptr, true, false, false);
  m_CarrotPoof = new TBaseSceneNode(TVec3(164, 228, 0), m_background);
  m_CarrotPoof->SetName("CarrotPoof");
  m_CarrotPoof->AddParticleEmitter("Poof", "CarrotPoof1", nullptr, true, false, false);
  m_CarrotPoof->AddParticleEmitter("Poof2", "CarrotPoof2", nullptr, true, false, false);
}

void TEFBoatVignette::CreateAnimations() {
  m_acornFadeIn = std::make_unique<TAlphaAnim>(m_acorn, 0.0f, 1.0f, 2.0f, true);
  m_acornSketchLowerFadeIn = std::make_unique<TAlphaAnim>(m_acornSketchLower, 0.0f, 1.0f, 2.0f, true);
  // This chains the two pictures: m_acorn appears only when the fade of m_acornSketchLower has
  // stopped. The carrot pair is linked in the same way.
  m_acornSketchLowerFadeIn->AddOnStopAnimationListener([this] { OnAcornSketchLowerFadeInStop(); });
  m_carrotFadeIn = std::make_unique<TAlphaAnim>(m_carrot, 0.0f, 1.0f, 2.0f, true);
  m_carrotSketchLowerFadeIn = std::make_unique<TAlphaAnim>(m_carrotSketchLower, 0.0f, 1.0f, 2.0f, true);
  m_carrotSketchLowerFadeIn->AddOnStopAnimationListener([this] { OnCarrotSketchLowerFadeInStop(); });
  m_closeDelay = std::make_unique<TDelayAnim>(false, 1000.0f, [this] { OnCloseDelayStop(); });
}

void TEFBoatVignette::ApplySaveState() {
  // What shows only: no path, sound, poof or task step.
  if (m_saveState->m_carrotPlaced) {
    // Place writes back the flag just read as true, so the record is unchanged, and sets the
    // global to 1 again. CheckWin is not called on restore, so reopening a finished boat does not
    // start the close delay.
    PlaceCarrotSketchLower(false);
    ShowCarrot(false);
    ShowCarrotSketchLower(false);
  }
  if (m_saveState->m_acornPlaced) {
    PlaceAcornSketchLower(false);
    ShowAcorn(false);
    ShowAcornSketchLower(false);
  }
}

// Each target accepts its own item only: TOOL_CRHalfCarrotSketch on the acorn target gives that
// target's wrongTip and changes nothing.
void TEFBoatVignette::OnTargetPress(bool acorn) {
  const TPlacement& placement = acorn ? kAcorn : kCarrot;
  const std::string held = GetItemNameOnCursor();
  if (held == placement.item || held == kDebugItem) {
    if (acorn) {
      PlaceAcornSketchLower(true);
      ShowAcornSketchLower(true);
    } else {
      PlaceCarrotSketchLower(true);
      ShowCarrotSketchLower(true);
    }
    // This removes whatever name was held, the debug item included. CheckWin comes last because it
    // relies on the flag that Place has just set.
    RemoveItemFromPlayerInventory(held);
    SetTaskStepComplete(kTask, placement.step);
    CheckWin();
  } else if (held.empty()) {
    ShowTip(placement.tip);
  } else {
    ShowTip(placement.wrongTip);  // the item stays on the cursor
  }
}

void TEFBoatVignette::OnAcornSketchLowerPress() { OnTargetPress(true); }
void TEFBoatVignette::OnCarrotSketchLowerPress() { OnTargetPress(false); }

void TEFBoatVignette::PlaceAcornSketchLower(bool animate) {
  Place(kAcorn, m_saveState->m_acornPlaced, m_acornSketchLower, m_AcornPoof, animate);
}
void TEFBoatVignette::PlaceCarrotSketchLower(bool animate) {
  Place(kCarrot, m_saveState->m_carrotPlaced, m_carrotSketchLower, m_CarrotPoof, animate);
}
void TEFBoatVignette::ShowAcorn(bool animate) { ShowNode(m_acorn, *m_acornFadeIn, animate); }
void TEFBoatVignette::ShowCarrot(bool animate) { ShowNode(m_carrot, *m_carrotFadeIn, animate); }
void TEFBoatVignette::ShowAcornSketchLower(bool animate) {
  ShowNode(m_acornSketchLower, *m_acornSketchLowerFadeIn, animate);
}
void TEFBoatVignette::ShowCarrotSketchLower(bool animate) {
  ShowNode(m_carrotSketchLower, *m_carrotSketchLowerFadeIn, animate);
}
// The value false makes m_acorn appear in one step, once the target's own fade is over.
void TEFBoatVignette::OnAcornSketchLowerFadeInStop() { ShowAcorn(false); }
void TEFBoatVignette::OnCarrotSketchLowerFadeInStop() { ShowCarrot(false); }

// After the first placement one flag is still false and nothing happens; the second finds both
// set. Completion is recorded at once, not after the 1000 ms, so leaving during the wait does not
// lose it.
void TEFBoatVignette::CheckWin() {
  if (!m_saveState->m_acornPlaced || !m_saveState->m_carrotPlaced) return;
  m_saveState->SetCompleted(true);
  m_closeDelay->StartAnimation();
}

void TEFBoatVignette::OnCloseDelayStop() {
  // The manager is reached through the published engine; if either is absent, no close is
  // requested.
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(EEFBoat, false);
  m_saveState->SetCompleted(true);
}
