/*
 * Lets the player turn a wheel by holding it or its tab, and tells from the rotation which of
 * three symbols is chosen. The wheel starts at zero size and deaf to the mouse; a chain of scale
 * animations brings it in, and the end of that chain turns the mouse on. The rings work apart from
 * it, each going from a fade-in to a pulse with particles. Stop listeners link these steps, so
 * both destructors clear them before stopping anything.
 */
#include "vignettes/library_popup_wheel.h"

#include <string>

#include "core/records/library_popup_records.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "services/sound_manager.h"
#include "script/api/sound_music_api.h"
#include "vignettes/library_popup_book.h"

using namespace lbpopup;

namespace {

// Every ring's emitter gets a live name of its own for the whole run.
int32_t RingCounter = 0;

// The listeners go first, since stopping would otherwise call back into a node that is being
// destroyed.
void StopQuietly(TBaseAnimation* a) {
  if (a == nullptr) return;
  a->ClearOnStopAnimationListeners(true);
  a->StopAnimation();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The wheel

TLBPopupWheel::TLBPopupWheel(TLBPopupVignette* vignette)
    : TSceneNode("wheel", std::string(kArt) + "Wheel.png", true, true), m_vignette(vignette) {
  SetName("wheel");
  Transform()->m_Scale.SetVec(0.0f, 0.0f, 1.0f);
  SetAnchorToImageCenter();
  AddPixelHit(this);
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  // A drag can end with the pointer off the wheel; without this the wheel would go on turning
  // after the button is up.
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });

  m_tab = new TSceneNode("wheel", std::string(kArt) + "tabs_BCright.png", true, true);
  m_tab->SetName("wheel");
  m_tab->Transform()->m_Position.SetVec(0.0f, -200.0f, 0.0f);
  m_tab->SetAnchorToImageCenter();
  m_tab->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0),
                                            TVec3(static_cast<float>(m_tab->GetCurrentVisualWidth()),
                                                  static_cast<float>(m_tab->GetCurrentVisualHeight()), 0),
                                            "wheel"),
                           0);
  m_tab->SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  m_tab->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  m_tab->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });
  AddChild(m_tab, true);

  m_tabGlow = NewCentredBookPicture("wheel", "tabs_BCright.png", m_tab, 0.0f, 0.0f);
  m_tabGlow->Transform()->m_Alpha = -1.0f;

  // The tab lies under the wheel.
  m_renderChildrenFirst = true;
  m_CursorID = kHandCursor;
  m_tab->m_CursorID = kHandCursor;
  EnableMouse(false);
  CreateAnimation();
}

TLBPopupWheel::~TLBPopupWheel() {
  StopQuietly(m_mouseRotate.get());
  if (m_scalePath) {
    // The delay's listener would start m_scaleNormal on a dying wheel if the path's stop reached
    // it, so each step loses its listeners before the path is stopped.
    for (const auto& node : m_scalePath->m_PathNodes)
      for (TBaseAnimation* step : node->m_Animations) step->ClearOnStopAnimationListeners(true);
    StopQuietly(m_scalePath.get());
  }
  StopQuietly(m_tabGlowPulse.get());
}

// The path has three nodes: grow from 0 to full size, then a jiggle with a delay beside it, then a
// settle to exactly 1. The delay sets the jiggle's length: its stop listener ends the jiggle and
// prepares the settle.
void TLBPopupWheel::CreateAnimation() {
  m_mouseRotate = std::make_unique<TMouseRotationFixedPositionAnim>(this, TVec3(0, 0, 0), false, 0.0f, true);
  m_scaleUp = new TScaleTimeAnim(this, TVec3(0, 0, 1), TVec3(1, 1, 1), 400.0f, false, false);
  m_scaleUp->SetEaseType(EEaseIn);
  m_scaleJiggleDelay = new TDelayAnim(false, 300.0f);
  m_scaleJiggleDelay->AddOnStopAnimationListener([this] { OnScaleJiggleDelayStop(); });
  m_scaleJiggle = new TScaleJiggleAnim(this, 4.0f, 0.05f, 1.0f, EXYScale);
  m_scaleJiggle->SetReturnToOriginalScaleOnStop(false);
  m_scaleNormal = new TScaleTimeAnim(this, TVec3(0, 0, 1), TVec3(1, 1, 1), 150.0f, false, false);
  m_scaleNormal->SetEaseType(EEaseIn);
  m_scalePath = std::make_unique<TAnimationPath>(m_scaleUp, false);
  m_scalePath->AddPathNode(m_scaleJiggleDelay);
  m_scalePath->AddAnimationToLastNode(m_scaleJiggle);
  m_scalePath->AddPathNode(m_scaleNormal);
  m_scalePath->AddOnStopAnimationListener([this] { OnScalePathStop(); });
  m_tabGlowPulse = std::make_unique<TAlphaPulsateAnim>(m_tabGlow, -1.0f, 0.0f, 1.0f, true, false, 0.0f);
}

void TLBPopupWheel::OnPress() {
  StartSpin();
  PlaySoundEvent("SFX_Tab");
}

// The vignette is told before the spin stops, so it can read the rotation at the moment of
// release.
void TLBPopupWheel::OnRelease() {
  m_vignette->OnWheelRelease();
  StopSpin();
}

void TLBPopupWheel::StartSpin() { m_mouseRotate->StartAnimation(); }
void TLBPopupWheel::StopSpin() { m_mouseRotate->StopAnimation(); }

// Both nodes start the spin, so they are switched together; a tab left on would still turn a wheel
// that is off.
void TLBPopupWheel::EnableMouse(bool on) {
  m_IsExecutingMouseEvents = on;
  m_tab->m_IsExecutingMouseEvents = on;
}

// The value is compared as it comes, without wrapping: 42 is the cloud, 44 exactly is not.
bool TLBPopupWheel::IsCloud() const {
  const float r = Transform()->Rotation();
  return r > 37.0f && r < 44.0f;
}

// Needs a negative rotation: -40 passes, while 320, the same angle on a circle, does not.
bool TLBPopupWheel::IsDrops() const {
  const float r = Transform()->Rotation();
  return r > -45.0f && r < -37.0f;
}

// The three windows do not overlap, so at 20 no test holds. This one holds straight after Reset,
// which sets 0.
bool TLBPopupWheel::IsSwirl() const {
  const float r = Transform()->Rotation();
  return r > -4.0f && r < 6.0f;
}

// Each snap must land inside its own window, as 40.547 does between 37 and 44, or the matching
// test fails after the snap.
void TLBPopupWheel::SnapToCloud() { Transform()->SetRotation(40.547f); }
void TLBPopupWheel::SnapToDrops() { Transform()->SetRotation(-40.017f); }
void TLBPopupWheel::SnapToSwirl() { Transform()->SetRotation(0.0f); }

void TLBPopupWheel::StartScale() {
  EnableMouse(false);
  m_scalePath->StartAnimation();
}

void TLBPopupWheel::OnScaleJiggleDelayStop() {
  m_scaleJiggle->StopAnimation();
  // Read once the jiggle has stopped, as it leaves the scale where it was. Stopped at 1.03, the
  // settle runs from 1.03 to 1; with the start of 0 given at creation the wheel would vanish and
  // grow again.
  m_scaleNormal->m_Scale1 = Transform()->m_Scale;
  m_scaleNormal->StartAnimation();
}

void TLBPopupWheel::OnScalePathStop() { EnableMouse(true); }

void TLBPopupWheel::Reset() {
  Transform()->SetRotation(0.0f);
  Transform()->m_Scale.SetVec(0.0f, 0.0f, 1.0f);
}

// The glow stays until all three symbols have been selected: with two recorded it still pulses.
void TLBPopupWheel::ApplySaveState(const TLBPopupSaveState& record) {
  if (record.m_swirlSelected && record.m_cloudSelected && record.m_dropSelected) {
    m_tabGlow->Transform()->SetVisible(false);
  } else {
    m_tabGlow->Transform()->SetVisible(true);
    m_tabGlowPulse->StartAnimation();
  }
}

void TLBPopupWheel::DisableGlow() {
  m_tabGlow->Transform()->SetVisible(false);
  m_tabGlowPulse->StopAnimation();
}

// ---------------------------------------------------------------------------------------
// The rings

TLBPopupRing::TLBPopupRing() : TSceneNode("Ring", std::string(kArt) + "wheel_indicator.png", true, true) {
  SetName("Ring");
  Transform()->m_Alpha = 0.0f;
  // The glow lives at negative alpha: 0 is unseen, the fade-in goes to -1, the pulse swings
  // between -1 and -0.2, and the fade-out returns to 0.
  m_fadeIn = std::make_unique<TAlphaAnim>(this, -1.0f, 0.0f, 2.0f, false);
  m_fadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_pulse = std::make_unique<TAlphaPulsateAnim>(this, -1.0f, -0.2f, 0.6667f, true, false, 0.0f);
  m_fadeOut = std::make_unique<TAlphaAnim>(this, -1.0f, 0.0f, 2.0f, true);
  const TVec3 centre(static_cast<float>(GetCurrentVisualWidth()) / 2.0f,
                     static_cast<float>(GetCurrentVisualHeight()) / 2.0f, 0.0f);
  // The names run RingPop0, RingPop1 and so on; the counter is not set back when a ring goes.
  AddParticleEmitter("Ring_pulse", "RingPop" + std::to_string(RingCounter++), &centre, true, true, false);
}

TLBPopupRing::~TLBPopupRing() {
  StopQuietly(m_fadeIn.get());
  StopQuietly(m_fadeOut.get());
  StopQuietly(m_pulse.get());
}

void TLBPopupRing::Activate(bool on) {
  if (on) {
    PlaySoundEvent("SFX_CircleGlow");
    m_fadeIn->StartAnimation();
  } else {
    StopSoundEvent("SFX_CircleGlow");
    // The pulse and the fade-out both write this node's alpha, so the pulse stops first.
    m_pulse->StopAnimation();
    m_fadeOut->StartAnimation();
    StopParticleEmitterGroup();
  }
}

void TLBPopupRing::OnFadeInStop() {
  StartParticleEmitterGroup();
  m_pulse->StartAnimation();
}
