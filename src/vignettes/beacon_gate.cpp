/*
 * Opens the gate through a chain of animations, each started by the stop listener of the one
 * before. A click with the key starts both light fades, the end of the right fade starts both door
 * slides, and the end of the right slide asks the vignette manager to close the gate. The
 * constructor keeps a fixed order: nodes, then the animations that point at them, then the saved
 * state.
 */
#include "vignettes/beacon_gate.h"

#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kArt = "data\\ART\\Chapter3\\Beacon2\\Bottom\\vignettes\\";
const char* const kDebugItem = "debug";
const char* const kKeyItem = "TOOL_CPKey";
constexpr float kCentreX = 450.0f, kCentreY = 400.0f;
constexpr int32_t kPuzzleCursor = 13;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

TSceneNode* NewBackground() {
  TSceneNode* node = NewPicture("BG", kArt + "BKG.png", nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EBeaconGate) + ": its background " + kArt +
             "BKG.png could not be read");
  // Centres the picture on the point where the circle frame is centred. A picture of 600 by 600
  // would stand at (150, 100). One that could not be read has size 0, so it stands on the centre
  // itself and gives the frame a radius of 0.
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

}  // namespace

// The background is made before the delegated constructor runs, because the base class needs half
// its width as the circle's radius.
TBeaconGateVignette::TBeaconGateVignette(TBeaconGateSaveState* saveState)
    : TBeaconGateVignette(saveState, NewBackground()) {}

TBeaconGateVignette::TBeaconGateVignette(TBeaconGateSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EBeaconGate, kCentreX, kCentreY, Width(background) / 2.0f),
      m_Background(background),
      m_SaveState(saveState) {
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_Background);
  CreateObjects();
  CreateAnimation();
  ApplySaveState();
}

TBeaconGateVignette::~TBeaconGateVignette() {
  FreeQuietly(m_LeftDoorPath);
  FreeQuietly(m_RightDoorPath);
  FreeQuietly(m_Light1LeftFadeIn);
  FreeQuietly(m_Light1RightFadeIn);
}

void TBeaconGateVignette::CreateObjects() {
  // The doors node is handed to the stencil below instead of being added to the background, so the
  // leaves' positions are relative to this node.
  m_Doors = new TBaseSceneNode();
  m_Doors->SetName("Doors");
  m_Light = NewPicture("Light", kArt + "AMB_Blue_BG_after_gate_opened.png", m_Background, 177.0f, 2.0f);
  m_Light->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
  m_Light1Left = NewPicture("Light1Left", kArt + "AMB_Left_blue_light_when_gate_opened.png", m_Background, -73.0f,
                            -80.0f, 0.0f);
  m_RightDoor = NewPicture("RightDoor", kArt + "AMB_Right_metal_gate.png", m_Doors, 233.0f, 2.0f);
  m_LeftDoor = NewPicture("LeftDoor", kArt + "AMB_Left_metal_gate.png", m_Doors, 2.0f, 3.0f);
  // The leaves show only over the background's own shape.
  m_Stencil = new TStencilSceneNode(kArt + "BKG.png", m_Doors);
  m_Background->AddChild(m_Stencil, true);

  m_KeyHole = new TBaseSceneNode();
  m_KeyHole->SetName("KeyHole");
  m_KeyHole->Transform()->m_Position.SetVec(278.0f, 452.0f, 0.0f);
  auto* circle = new TBoundingCircle(TVec3(0, 0, 0), 50.0f, "");
  // A refused volume was not taken over and must be freed here.
  if (!m_KeyHole->AddBoundingVolume(circle, 0)) delete circle;
  m_KeyHole->m_CursorID = kPuzzleCursor;
  m_KeyHole->m_IsExecutingMouseEvents = true;
  m_KeyHole->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnKeyHoleClick(); });
  m_Background->AddChild(m_KeyHole, true);

  m_Light1Right = NewPicture("Light1Right", kArt + "AMB_Right_blue_light_when_gate_opened.png", m_Background, 133.0f,
                             -138.0f, 0.0f);
  m_Light1Right->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
  m_Outline = NewPicture("Outline", kArt + "AMB_Blue_outline.png", m_Background, 0.0f, 0.0f);
  // The key rides on the left leaf.
  m_key = NewPicture("key", kArt + "TOOL_Key.png", m_LeftDoor, 268.0f, 383.0f);
  m_key->Transform()->SetVisible(false);
}

void TBeaconGateVignette::CreateAnimation() {
  // The 2.0 is a speed, not a time: going from 0 to 1 at 2 per second takes half a second.
  m_Light1LeftFadeIn = std::make_unique<TAlphaAnim>(m_Light1Left, 0.0f, 1.0f, 2.0f, true);
  m_Light1RightFadeIn = std::make_unique<TAlphaAnim>(m_Light1Right, 0.0f, 1.0f, 2.0f, true);
  // Both fades have equal values and start together, so one listener is enough. A second one on
  // the left fade would start the doors twice.
  m_Light1RightFadeIn->AddOnStopAnimationListener([this] { OnLightFadeIn(); });
  // The start points repeat the leaves' positions from CreateObjects; change both together, or a
  // leaf jumps when its slide begins. The left leaf moves 47 to the left and the right one 52 to
  // the right, in the same time.
  m_LeftDoorPath =
      std::make_unique<TLinePathTimeAnim>(m_LeftDoor, TVec3(2, 3, 0), TVec3(-45, 10, 0), 1000.0f, false, false);
  m_RightDoorPath =
      std::make_unique<TLinePathTimeAnim>(m_RightDoor, TVec3(233, 2, 0), TVec3(285, -1, 0), 1000.0f, false, false);
  m_RightDoorPath->AddOnStopAnimationListener([this] { OnDoorOpen(); });
}

void TBeaconGateVignette::ApplySaveState() {
  // The glint sits on the keyhole with no offset. Its group name is the key's item name, which
  // OnKeyHoleClick uses to remove it.
  if (!m_SaveState->m_Opened)
    m_glintManager->AddVignetteGlint(kKeyItem, kKeyItem, m_KeyHole, std::make_unique<TVec3>(0.0f, 0.0f, 0.0f), false,
                                     nullptr);
}

void TBeaconGateVignette::OnKeyHoleClick() {
  const std::string held = GetItemNameOnCursor();
  if (held == kKeyItem || held == kDebugItem) {
    // The debug item opens the gate too but is not taken from the inventory.
    if (held != kDebugItem)
      if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->RemoveItem(held, true);
    // Switched off first, so another click during the opening cannot start the fades again or
    // repeat the steps below.
    m_KeyHole->m_IsExecutingMouseEvents = false;
    m_KeyHole->Transform()->SetVisible(false);
    m_Light1LeftFadeIn->StartAnimation();
    m_Light1RightFadeIn->StartAnimation();
    // Completed before anything moves: a save during the opening already holds it.
    m_SaveState->SetCompleted(true);
    SetTaskStepComplete("TASK_ENTER_FROG_POSTER", "USE_KEY_ON_BEACON_GATE");
    m_glintManager->RemoveGlintGroup(kKeyItem);
    ShowKey();
    PlaySoundEvent("SFX_OpenGate");
  } else if (held.empty()) {
    ShowTip("TIP_KeyHole_NeedKey");
  } else {
    ShowTip("TIP_KeyHole_WrongItem");
    PutdownTool();
  }
}

void TBeaconGateVignette::ShowKey() { m_key->Transform()->SetVisible(true); }

void TBeaconGateVignette::OnLightFadeIn() {
  m_LeftDoorPath->StartAnimation();
  m_RightDoorPath->StartAnimation();
}

// Without a published engine or a vignette manager nothing happens here, and the opened gate stays
// on screen.
void TBeaconGateVignette::OnDoorOpen() {
  // Through the manager, so the gate also leaves its list of open close-ups.
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(EBeaconGate, false);
}
