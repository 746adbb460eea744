/*
 * Builds a close-up with a sign on two ropes and plays out what happens when the right item is
 * used on the left one. The constructor makes the pictures first and then the animations that move
 * them. OnLeftRopeClick is the only entry for the player; from there each animation's stop
 * listener starts the next, from fade to swing to fall, and the last one asks the vignette manager
 * to close the close-up. The record is marked completed at the click, so the animations carry no
 * progress of their own.
 */
#include "vignettes/hanging_sign.h"

#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kArt = "data\\ART\\Chapter2\\Studio_exterior\\Vignette\\";
const char* const kBackground = "DATA\\ART\\Chapter2\\Studio_exterior\\Vignette\\BKG.png";
const char* const kDebugItem = "debug";
const char* const kTorch = "TOOL_LitTorch";
constexpr float kCentreX = 550.0f, kCentreY = 350.0f;
constexpr int32_t kPuzzleCursor = 13;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// A picture that cannot be read is only logged. The node is still returned, so the constructor can
// go on with it.
TSceneNode* NewBackground() {
  TSceneNode* node = NewPicture("BG", kBackground, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(ESign) + ": its background " +
             std::string(kBackground) + " could not be read");
  // Its opaque pixels are the inside of the frame.
  auto* volume = new TPixelPerfectCollision(node, 1.0f / 255.0f, "");
  // The node takes the volume only when the call succeeds; after a refusal it still belongs to
  // this function.
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
  // Puts the picture's middle on the centre point: a 600 by 400 picture gets its corner at (250,
  // 150).
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

}  // namespace

// The base class needs the finished background, so it is made before the private constructor runs.
TSignVignette::TSignVignette(TSignSaveState* saveState) : TSignVignette(saveState, NewBackground()) {}

TSignVignette::TSignVignette(TSignSaveState* saveState, TSceneNode* background)
    : TCustomCollisionVignette(background, ESign), m_Background(background), m_SaveState(saveState) {
  // Must come before anything that uses the record, because the click and fall handlers use
  // m_SaveState without a null check.
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_Background);
  // The objects come first, since the animations are bound to m_Sign and m_LeftRope when they are
  // made.
  CreateObjects();
  CreateAnimation();
  ApplySaveState();
}

// The stop listeners capture this, so the animations are let go while the close-up's members still
// exist.
TSignVignette::~TSignVignette() {
  FreeQuietly(m_LeftRopeFadeOut);
  FreeQuietly(m_SignRotate);
  FreeQuietly(m_SignFall);
}

bool TSignVignette::Update(float /*frameTime*/) { return true; }

void TSignVignette::CreateObjects() {
  m_Sign = NewPicture("Sign", kArt + "sign.png", nullptr, 198.0f, 154.0f);
  // The point the sign turns about when it swings, near its top edge, rather than its corner.
  m_Sign->Transform()->Anchor().SetVec(231.0f, 13.0f, 0.0f);
  // The sign shows only over the background's own shape, so it falls out of the picture.
  m_Stencil = new TStencilSceneNode(kBackground, m_Sign);
  m_Background->AddChild(m_Stencil, true);

  m_LeftRope = NewPicture("LeftRope", kArt + "RopeLeft.png", m_Background, 263.0f, 109.0f);
  m_LeftRope->m_IsExecutingMouseEvents = true;
  // The hit box is larger than the thin rope: for a 30 by 100 picture it runs from -20 to 50
  // across and from -10 to 200 down, so clicks beside and below the rope count too.
  auto* box = new TBoundingBox(TVec3(-20.0f, -10.0f, 0.0f),
                               TVec3(Width(m_LeftRope) + 20.0f, 2.0f * Height(m_LeftRope), 0.0f), "");
  if (!m_LeftRope->AddBoundingVolume(box, 0)) delete box;
  m_LeftRope->m_CursorID = kPuzzleCursor;
  m_LeftRope->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnLeftRopeClick(); });
  m_RightRope = NewPicture("RightRope", kArt + "RopeRight.png", m_Background, 415.0f, 118.0f);

  // The torch positions are in screen units, but the emitters are children of the background, so
  // its corner is subtracted. With the corner at (250, 150) the smoke lands at (274, 156).
  const TVec3& corner = m_Background->Transform()->m_Position;
  m_Emitter_TorchSmoke = new TBaseSceneNode();
  m_Emitter_TorchSmoke->SetName("TorchSmoke");
  m_Emitter_TorchSmoke->Transform()->m_Position.SetVec(524.0f - corner.m_X, 306.0f - corner.m_Y, 0.0f);
  m_Emitter_TorchSmoke->AddParticleEmitter("dfTorchSmoke", "TorchSmokeEmitter", nullptr, true, false, false);
  m_Background->AddChild(m_Emitter_TorchSmoke, true);
  m_Emitter_TorchFire = new TBaseSceneNode();
  m_Emitter_TorchFire->SetName("TorchFire");
  m_Emitter_TorchFire->Transform()->m_Position.SetVec(524.0f - corner.m_X, 302.0f - corner.m_Y, 0.0f);
  m_Emitter_TorchFire->AddParticleEmitter("dfTorchFire", "TorchFireEmitter", nullptr, true, false, false);
  m_Background->AddChild(m_Emitter_TorchFire, true);
}

void TSignVignette::CreateAnimation() {
  // Alpha changes by 2 per second, so the full fade from 1 to 0 takes half a second.
  m_LeftRopeFadeOut = std::make_unique<TAlphaAnim>(m_LeftRope, 0.0f, 1.0f, 2.0f, false);
  m_LeftRopeFadeOut->AddOnStopAnimationListener([this] { OnRopeFadeOut(); });
  m_SignRotate = std::make_unique<TRotateByTimeAnim>(m_Sign, -90.0f, 500.0f, EEaseInAndOut, false, false);
  m_SignRotate->AddOnStopAnimationListener([this] { OnSignRotateDone(); });
  // A straight drop: x stays at 213 while y goes from 220 to 450 in 200 ms.
  m_SignFall = std::make_unique<TLinePathTimeAnim>(m_Sign, TVec3(213, 220, 0), TVec3(213, 450, 0), 200.0f, false, false);
  m_SignFall->AddOnStopAnimationListener([this] { OnSignFallDone(); });
}

void TSignVignette::OnLeftRopeClick() {
  const std::string held = GetItemNameOnCursor();
  if (held == kTorch || held == kDebugItem) {
    // The torch is used up, whereas the debug item opens the same path and is left alone.
    if (held != kDebugItem)
      if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->RemoveItem(held, true);
    m_LeftRopeFadeOut->StartAnimation();
    // Stops further clicks on the rope, which would otherwise restart the fade and use the item
    // again.
    m_LeftRope->m_IsExecutingMouseEvents = false;
    // Saved before the animations end, so closing the close-up halfway does not lose the result.
    m_SaveState->SetCompleted(true);
    SetTaskStepComplete("TASK_COMPLETE_VIOLIN_MARIONETTE", "USE_LIT_TORCH");
    m_Emitter_TorchSmoke->StartParticleEmitterGroup();
    m_Emitter_TorchFire->StartParticleEmitterGroup();
    PlaySoundEvent("SFX_UseTorch");
  } else if (held.empty()) {
    ShowTip("TIP_Rope_NeedFlame");
  } else {
    // Any other item changes nothing in the puzzle; the player gets a tip and the item is put
    // down.
    ShowTip("TIP_Rope_WrongItem");
    PutdownTool();
  }
}

void TSignVignette::OnRopeFadeOut() { m_SignRotate->StartAnimation(); }

void TSignVignette::OnSignRotateDone() { m_SignFall->StartAnimation(); }

void TSignVignette::OnSignFallDone() {
  m_SaveState->SetCompleted(true);
  // Through the manager, so the sign also leaves its list of open close-ups.
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(ESign, false);
}
