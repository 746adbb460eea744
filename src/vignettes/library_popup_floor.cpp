#include "vignettes/library_popup_floor.h"

#include "core/cursor.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/library_popup_statue.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Pop_up_Book\\";
constexpr int32_t kPuzzleCursor = 13;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
const char* const kDebugItem = "debug";
const char* const kFloorTask = "TASK_OPEN_FLOOR";

}  // namespace

// The leaf's "INCORRECT" symbol file is spelt as the data ships it.
const TLBPopupButtonPlace kLBPopupButtonPlaces[4] = {
    {"pattern_left.png", "symbolflower_add.png", "symbolflower2_add.png", 22, 11, "decal_flower.png", 49, 40.5f,
     "GLINT_CRSpringBookDecal", "TOOL_CRSpringBookDecal", "CRSpringBookDecal", "PLACE_FLOWER_DECAL"},
    {"pattern_up.png", "symbolbutterfly_add.png", "symbolbutterfly2_add.png", 88, -1, "decal_butterfly.png", 104,
     27.5f, "GLINT_CRSummerBookDecal", "TOOL_CRSummerBookDecal", "CRSummerBookDecal", "PLACE_BUTTERFLY_DECAL"},
    {"pattern_right.png", "symbolleaf_add.png", "symbollea2f_add.png", 72, 16, "decal_leaf.png", 95.5f, 45.5f,
     "GLINT_CRFallBookDecal", "TOOL_CRFallBookDecal", "CRFallBookDecal", "PLACE_LEAF_DECAL"},
    {"pattern_down.png", "symbolflake_add.png", "symbolflake2_add.png", 92, 15, "decal_flake.png", 117, 48,
     "GLINT_CRWinterBookDecal", "TOOL_CRWinterBookDecal", "CRWinterBookDecal", "PLACE_SNOWFLAKE_DECAL"},
};

// ---------------------------------------------------------------------------------------
// TLBPopupMastermindButton

TLBPopupMastermindButton::TLBPopupMastermindButton(TLBPopupBookHooks* vignette, int32_t buttonType)
    : TSceneNode("button", kArt + kLBPopupButtonPlaces[buttonType & 3].buttonImage, true, true),
      m_vignette(vignette),
      m_buttonType(buttonType & 3) {
  const TLBPopupButtonPlace& place = kLBPopupButtonPlaces[m_buttonType];
  auto* hit = new TPixelPerfectCollision(this, kPixelAlphaThreshold, "");
  if (!AddBoundingVolume(hit, 0)) delete hit;

  m_decal = NewPicture("Decal", kArt + place.decalImage, this, place.decalX, place.decalY, 0.0f);
  m_decal->SetAnchorToImageCenter();
  m_decal->AddBoundingVolume(new TBoundingCircle(TVec3(m_decal->GetCurrentVisualWidth() / 2.0f,
                                                       m_decal->GetCurrentVisualHeight() / 2.0f, 0),
                                                 30.0f, ""),
                             0);
  m_decal->m_CursorID = kPuzzleCursor;
  m_decal->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDecalPress(); });
  m_decal->m_IsExecutingMouseEvents = false;

  m_symbol = new TSceneNode("CORRECT", kArt + place.symbolCorrectImage, true, true);
  m_symbol->AddVisual("INCORRECT", kArt + place.symbolIncorrectImage);
  m_symbol->SetName("symbol");
  m_symbol->Transform()->m_Position.SetVec(place.symbolX, place.symbolY, 0.0f);
  m_symbol->Transform()->m_Alpha = 0.0f;
  AddChild(m_symbol, true);
  m_symbolAddFadeIn = std::make_unique<TAlphaAnim>(m_symbol, -1.0f, 0.0f, 2.0f, false);
  m_symbolAddFadeOut = std::make_unique<TAlphaAnim>(m_symbol, -1.0f, 0.0f, 2.0f, true);

  // The node's name is its glint's name; the sparkle waits for the slot to be readied.
  SetName(place.glint);
  if (TGlintManager* glints = m_vignette != nullptr ? m_vignette->BookGlintManager() : nullptr) {
    glints->AddVignetteGlint(place.glint, place.glint, this, std::make_unique<TVec3>(place.decalX, place.decalY, 0.0f),
                             false, nullptr);
    glints->SetGlintGroupActive(place.glint, false);
  }
}

TLBPopupMastermindButton::~TLBPopupMastermindButton() {
  m_symbolAddFadeIn->StopAnimation();
  m_symbolAddFadeOut->StopAnimation();
}

void TLBPopupMastermindButton::SetGlintActive(bool active) {
  if (TGlintManager* glints = m_vignette != nullptr ? m_vignette->BookGlintManager() : nullptr)
    glints->SetGlintGroupActive(kLBPopupButtonPlaces[m_buttonType].glint, active);
}

void TLBPopupMastermindButton::ResetPlacementState() {
  SetGlintActive(true);
  m_decal->m_IsExecutingMouseEvents = true;
}

void TLBPopupMastermindButton::OnDecalPress() {
  const TLBPopupButtonPlace& place = kLBPopupButtonPlaces[m_buttonType];
  const std::string held = GetItemNameOnCursor();
  if (held != place.decalItem && held != kDebugItem) {
    // The item stays on the cursor.
    ShowTip(std::string("PUZZLE_") + place.slotName + "_Slot" + (held.empty() ? "" : "_WrongItem"));
    return;
  }
  if (held != kDebugItem) RemoveItemFromPlayerInventory(held);
  ShowDecal();
  SetTaskStepComplete(kFloorTask, place.taskStep);
  if (m_vignette != nullptr) m_vignette->OnDecalPlace(m_buttonType);
  m_decal->m_IsExecutingMouseEvents = false;
  PlaySoundEvent("SFX_PlaceDecal");
}

void TLBPopupMastermindButton::ShowDecal() {
  SetGlintActive(false);
  m_decal->Transform()->m_Alpha = 1.0f;
}

void TLBPopupMastermindButton::ApplySaveState() {
  if (m_vignette == nullptr || !m_vignette->IsDecalPlaced(m_buttonType)) return;
  ShowDecal();
  m_decal->m_IsExecutingMouseEvents = false;
}

void TLBPopupMastermindButton::Glow(bool correct) {
  m_symbol->SetCurrentVisualName(correct ? "CORRECT" : "INCORRECT");
  m_symbolAddFadeIn->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// TLBPopupMastermindRing

TLBPopupMastermindRing::TLBPopupMastermindRing() {
  SetName("mastermindRing");
  m_ring = NewPicture("mastermindGlow", kArt + "Mastermind_glow_additive.png", this, 0.0f, 0.0f, 0.0f);
  m_ring->SetAnchorToImageCenter();
  m_pulseEmitter = new TBaseSceneNode();
  m_pulseEmitter->SetName("mastermindPulse");
  m_ring->AddChild(m_pulseEmitter, true);
  m_fadeIn = std::make_unique<TFadeHoldFadeAnim>(m_ring, 0.0f, -1.0f, -1.0f, 500.0f, 500.0f, 0.0f, false, false);
  m_fadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_pulse = std::make_unique<TAlphaPulsateAnim>(m_ring, -1.0f, 0.0f, 1.0f, true, false, 0.0f);
  m_fadeOut = std::make_unique<TAlphaAnim>(m_ring, -1.0f, 0.0f, 2.0f, true);
}

TLBPopupMastermindRing::~TLBPopupMastermindRing() {
  m_fadeIn->ClearOnStopAnimationListeners(true);
  m_fadeIn->StopAnimation();
  m_pulse->StopAnimation();
  m_fadeOut->StopAnimation();
}

void TLBPopupMastermindRing::FadeIn(bool animate) {
  if (animate) {
    m_fadeIn->StartAnimation();
    PlaySoundEvent("SFX_MasterRing");
    return;
  }
  m_ring->Transform()->m_Alpha = -1.0f;
  m_pulse->StartAnimation();
}

void TLBPopupMastermindRing::OnFadeInStop() { m_pulse->StartAnimation(); }

void TLBPopupMastermindRing::FadeOut(bool animate) {
  m_pulse->StopAnimation();
  if (!animate) {
    m_ring->Transform()->m_Alpha = 0.0f;
    return;
  }
  m_fadeOut->m_MinAlpha = m_ring->Transform()->m_Alpha;
  m_fadeOut->StartAnimation();
}
