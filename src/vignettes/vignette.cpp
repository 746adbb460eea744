/*
 * Builds the node tree shared by close-ups and carries it through loading, opening, closing and
 * release. LoadToVRAM puts the tree under the vignette layer, OpenVig shows it and starts the fade
 * in, and CloseVignette either starts the fade out or goes straight to OnFadeOut. Both ways of
 * closing thus end in OnFadeOut, which reports the close, sets m_Close and hides the tree. Freeing
 * the object is left to its owner.
 */
#include "vignettes/vignette.h"

#include "core/game_engine.h"
#include "core/level_base.h"
#include "core/level_manager.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "core/scene_frame.h"
#include "core/world_events.h"
#include "core/world_inventory.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/skip_timer.h"
#include "vignettes/vignette_manager.h"

namespace {

constexpr float kFadeRatePerSec = 3.0f;

// The node comes back without a parent; the caller decides whether it takes mouse events and adds
// it to the tree.
TBaseSceneNode* HitArea(float left, float top, float right, float bottom, float z) {
  auto* node = new TBaseSceneNode();
  node->AddBoundingVolume(new TBoundingBox(TVec3(left, top, z), TVec3(right, bottom, z), ""), 0);
  return node;
}

}  // namespace

TVignette::TVignette(int32_t vignetteType) : m_VignetteType(vignetteType) {
  m_Name = TVignetteManager::ConvertVignetteTypeToString(vignetteType);
  m_Root = new TBaseSceneNode();
  m_Root->SetName(m_Name);
  m_Root->Transform()->SetVisible(false);
  m_VignetteRoot = new TBaseSceneNode();
  m_Root->AddChild(m_VignetteRoot, true);

  m_DarkLayer = new TSceneNode("darkLayer", "DATA\\ART\\black.jpg", true, true);
  m_DarkLayer->SetName("darkLayer");
  // The area covered is the picture's size times this scale: 8 by 8 pixels would give 1024 by 768.
  // A picture of another size needs another scale.
  m_DarkLayer->Transform()->m_Scale.SetVec(128.0f, 96.0f, 1.0f);
  m_DarkLayer->Transform()->m_Alpha = 0.75f;
  m_VignetteRoot->AddChild(m_DarkLayer, true);

  m_UIColl = HitArea(0.0f, 631.0f, 1024.0f, 768.0f, 1.0f);
  m_UIColl->m_IsExecutingMouseEvents = true;
  m_UIColl->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnUIClick(); });
  m_VignetteRoot->AddChild(m_UIColl, true);

  m_ClickDrown = HitArea(0.0f, 0.0f, 1024.0f, 768.0f, 0.0f);
  m_ClickDrown->m_IsExecutingMouseEvents = false;
  m_ClickDrown->SetOnMouseLeftButtonReleaseCallBackFunction([this] { DoNothing(); });
  m_Root->AddChild(m_ClickDrown, true);

  m_glintManager = std::make_unique<TGlintManager>(m_Root);

  // The stop callbacks call through the object's table, so a subclass's fade ends run.
  m_FadeOutAnim = new TAlphaAnim(m_Root, 0.0f, 1.0f, kFadeRatePerSec, false);
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnFadeOut(); });
  m_FadeInAnim = new TAlphaAnim(m_Root, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnFadeIn(); });

  // Starts without a save state; EnableSkip binds one later.
  m_SkipTimer = new TSkipTimer(m_Name, nullptr, [this] { OnSkip(); }, m_Root);
}

TVignette::~TVignette() {
  // The fades first: freeing a running fade runs its stop callback, which must not reach
  // a half-freed close-up; the listeners go with them.
  if (m_FadeInAnim != nullptr) m_FadeInAnim->ClearOnStopAnimationListeners(true);
  if (m_FadeOutAnim != nullptr) m_FadeOutAnim->ClearOnStopAnimationListeners(true);
  delete m_FadeInAnim;
  delete m_FadeOutAnim;
  // Virtual calls made here no longer reach a subclass, so OnUnloadFromVRAM runs as the empty base
  // version. A subclass that relies on its own hook has to be unloaded before it is deleted.
  if (m_InVRAM) UnloadFromVRAM();
  // Detaching does not free the tree: this object owns m_Root and deletes it below, after the
  // glint manager that was built on it.
  if (TBaseSceneNode* parent = m_Root->GetParent()) parent->RemoveChild(m_Root, true);
  m_glintManager.reset();
  delete m_Root;
}

bool TVignette::Update(float /*frameTime*/) {
  m_glintManager->Update(true);
  return true;
}

void TVignette::OpenVig() {
  OnVignetteOpened();
  m_Root->Transform()->SetVisible(true);
  m_VignetteRoot->Transform()->SetVisible(true);
  // Set before the fade begins, so the close-up does not flash up at full strength once it is made
  // visible.
  m_Root->Transform()->m_Alpha = 0.0f;
  m_Root->MoveToTopLayer();
  m_FadeInAnim->StartAnimation();
  if (m_ClickDrown != nullptr) m_ClickDrown->m_IsExecutingMouseEvents = true;
  PlaySoundEvent("SFX_OpenVig");
}

void TVignette::OnFadeIn() {
  if (m_ClickDrown != nullptr) m_ClickDrown->m_IsExecutingMouseEvents = false;
  // The skip gauge takes the mouse only from the end of the fade in until CloseVignette is called.
  m_SkipTimer->SetIsExecutingMouseEvents(true);
}

bool TVignette::CloseVignette(bool force, bool fade) {
  if (m_BlockVignetteClose && !force) return false;
  if (fade) {
    m_FadeOutAnim->StartAnimation();
  } else {
    // Here OnFadeOut finishes inside this call, so OnVignetteClosed runs before
    // OnVignetteCloseCalled. With a fade, OnVignetteClosed waits for the animation to stop, so
    // subclasses should not count on one order of the two hooks.
    OnFadeOut();
  }
  if (m_ClickDrown != nullptr) m_ClickDrown->m_IsExecutingMouseEvents = true;
  HeldItemPressed = false;  // ends a drag of the held item
  m_SkipTimer->SetIsExecutingMouseEvents(false);
  OnVignetteCloseCalled();
  return true;
}

void TVignette::OnFadeOut() {
  // The field says who is told: -2 means the current level, by the close-up's name; 0 or more is
  // an item whose closed event is processed; -1 means nobody.
  if (m_ScriptItemOpened == -2) {
    TGameEngine* engine = PublishedGameEngine();
    TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
    if (TBaseLevelSceneGraph* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr)
      level->OnVignetteClosed(m_Name);
    m_ScriptItemOpened = -1;
  } else if (m_ScriptItemOpened >= 0) {
    const int32_t item = m_ScriptItemOpened;
    // Cleared before the event runs, so a value that the event's handling stores here is not
    // overwritten afterwards.
    m_ScriptItemOpened = -1;
    ProcessVignetteClosedEvent(item, m_Name);
  }
  OnVignetteClosed();
  if (m_ClickDrown != nullptr) m_ClickDrown->m_IsExecutingMouseEvents = false;
  m_Close = true;
  m_Root->Transform()->SetVisible(false);
}

void TVignette::OnUIClick() {
  TInventoryManager* inventory = CurrentPlayerInventory();
  if (inventory != nullptr && inventory->GetItemOnCursor() != nullptr) inventory->SetItemOnCursor(nullptr, true);
}

void TVignette::LoadToVRAM() {
  m_Root->LoadImageIntoVRAM();
  m_glintManager->LoadImageIntoVRAM();
  // A tree already under the layer is left there, so loading twice does not add it twice. Without
  // a layer it keeps its present parent.
  if (VignetteLayer != nullptr && m_Root->GetParent() != VignetteLayer) {
    if (m_Root->GetParent() != nullptr) m_Root->GetParent()->RemoveChild(m_Root, true);
    VignetteLayer->AddChild(m_Root, true);
  }
  // A loaded close-up waits at the bottom until OpenVig raises it.
  m_Root->MoveToBottomLayer();
  OnLoadToVRAM();
  m_InVRAM = true;
}

void TVignette::UnloadFromVRAM() {
  m_Root->UnloadImageFromVRAM();
  m_glintManager->UnloadImageFromVRAM();
  if (VignetteLayer != nullptr && m_Root->GetParent() == VignetteLayer) VignetteLayer->RemoveChild(m_Root, true);
  OnUnloadFromVRAM();
  m_InVRAM = false;
}

void TVignette::EnableSkip(TVignetteBaseSaveState* saveState) {
  // A null record unbinds the gauge from any save state.
  m_SkipTimer->SetSaveState(saveState != nullptr ? saveState->SkipTimerSaveState() : nullptr);
}

void TVignette::SetSkipActive(bool active) { m_SkipTimer->SetSkipActive(active); }
