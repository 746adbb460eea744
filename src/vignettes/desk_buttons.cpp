/*
 * Runs the desk's dragon, griffin and tassel as chains of timed animations, each started by the
 * stop of the one before. A click on a head blocks the desk's buttons, bounces the head down and
 * up, waits out a delay, then changes the candles, frees the buttons and has the desk check for a
 * win. The tassel has a shorter chain and resets the desk at the bottom of its bounce. The heads
 * find candles by the coordinates of far loop stops, so they act on whichever candles the levers
 * have brought there.
 */
#include "vignettes/desk_buttons.h"

#include <string>

#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "services/sound_manager.h"
#include "vignettes/desk_candles.h"
#include "vignettes/librarian_desk.h"

namespace {
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

// Takes over the volume: either the node accepts it or it is deleted here, so callers need not
// keep it.
void AddHit(TSceneNode* node, TBoundingVolume* volume) {
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
}

// Far loop stops that a head acts on, in the order it acts.
constexpr int32_t kDragonStops[] = {13, 14, 15, 0};
// All four of these places are also listed in kDeskMustBeOut.
constexpr int32_t kGriffinStops[] = {8, 7, 6, 5};
}  // namespace

// Both bounces run between the same two fixed points, so repeated clicks cannot make the picture
// drift: the dragon goes from y 272 to 302 and back.
TDeskBouncingButton::TDeskBouncingButton(TLLibrarianDeskVignette* desk, const std::string& name, const std::string& image,
                                         float x, float y, float drop, bool anchoredAtCentre)
    : TSceneNode(name, image, true, true), m_Parent(desk) {
  SetName(name);
  if (anchoredAtCentre) {
    SetAnchorToImageCenter();
  } else {
    // The box runs from (0, 0) to the picture's full size, which fits a node whose origin is its
    // corner, not its centre.
    AddHit(this, new TBoundingBox(TVec3(0, 0, 0),
                                  TVec3(static_cast<float>(GetCurrentVisualWidth()), static_cast<float>(GetCurrentVisualHeight()), 0),
                                  ""));
  }
  AddHit(this, new TPixelPerfectCollision(this, kPixelAlphaThreshold, ""));
  Transform()->m_Position.SetVec(x, y, 0.0f);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  // OnButtonClick is pure virtual here, but the lambda runs only on a later click, when the
  // derived button is complete.
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnButtonClick(); });
  m_BounceDown = std::make_unique<TLinePathTimeAnim>(this, TVec3(x, y, 0), TVec3(x, y + drop, 0), 250.0f, false, false);
  m_BounceUp = std::make_unique<TLinePathTimeAnim>(this, TVec3(x, y + drop, 0), TVec3(x, y, 0), 250.0f, false, false);
  m_BounceDown->AddOnStopAnimationListener([this] { OnDownDone(); });
  m_BounceUp->AddOnStopAnimationListener([this] { OnUpDone(); });
}

// The derived part is already gone at this point, so a stop listener that still ran would call a
// pure virtual OnDownDone. The listeners are dropped before the animations are destroyed.
TDeskBouncingButton::~TDeskBouncingButton() {
  m_BounceDown->ClearOnStopAnimationListeners(true);
  m_BounceUp->ClearOnStopAnimationListeners(true);
}

// ---------------------------------------------------------------------------------------
// The dragon

TDeskFireButton::TDeskFireButton(TLLibrarianDeskVignette* desk)
    : TDeskBouncingButton(desk, "FireButton", "data\\ART\\Chapter2\\Library_Desk\\Dragon.png", 152.0f, 272.0f, 30.0f, true),
      m_LightDelay(std::make_unique<TDelayAnim>(false, 750.0f, [this] { Light(); })) {}

TDeskFireButton::~TDeskFireButton() { m_LightDelay->ClearOnStopAnimationListeners(true); }

// Every step that blocks input here is undone in Light, at the end of the chain, so the chain must
// run through.
void TDeskFireButton::OnButtonClick() {
  m_Parent->DisableButtons();
  m_IsExecutingMouseEvents = false;
  m_BounceDown->StartAnimation();
  m_Parent->m_EmitterBounceDown->StartAnimation();
  m_Parent->DragonEyeFadeIn()->StartAnimation();
  PlaySoundEvent("SFX_Bonk");
  m_Parent->FireEmitter()->StartParticleEmitterGroup();
  m_Parent->SmokeEmitter()->StartParticleEmitterGroup();
}

void TDeskFireButton::OnDownDone() { m_BounceUp->StartAnimation(); }
// The delay starts only when the head is back up: 250 + 250 + 750 = 1,250 ms after the click.
void TDeskFireButton::OnUpDone() { m_LightDelay->StartAnimation(); }

void TDeskFireButton::Light() {
  m_IsExecutingMouseEvents = true;
  for (int32_t stop : kDragonStops) {
    const TDeskStopPlace& at = kFarLoopStops[stop];
    // A stop with no candle on it gives null and is skipped. These four places are in
    // kDeskMustBeOut, so a candle lit here still has to be carried on by a lever.
    if (TDeskCandle* candle = m_Parent->GetCandle(at.x, at.y)) candle->Light();
  }
  m_Parent->EnableButtons();
  m_Parent->CheckWin();
}

// ---------------------------------------------------------------------------------------
// The griffin

TDeskAirButton::TDeskAirButton(TLLibrarianDeskVignette* desk)
    : TDeskBouncingButton(desk, "AirButton", "data\\Art\\Chapter2\\Library_Desk\\Griffin.png", 933.0f, 159.0f, 30.0f, true) {
  m_Eye = new TSceneNode("Eye", "data\\Art\\Chapter2\\Library_Desk\\AMB_Gryphon_eye_blue_glow.png", true, true);
  m_Eye->SetName("Eye");
  m_Eye->SetAnchorToImageCenter();
  m_Eye->Transform()->m_Position.SetVec(22.0f, -28.0f, 0.0f);
  m_Eye->Transform()->m_Alpha = 0.0f;
  // As a child of the head, the eye follows the bounce without an animation of its own.
  AddChild(m_Eye, true);
  m_EyeFadeIn = std::make_unique<TAlphaAnim>(m_Eye, 0.0f, 1.0f, 4.0f, true);
  // Both fades are given the same range and length; only the last argument tells the fade-out from
  // the fade-in.
  m_EyeFadeOut = std::make_unique<TAlphaAnim>(m_Eye, 0.0f, 1.0f, 4.0f, false);
  m_EyeFadeIn->AddOnStopAnimationListener([this] { OnEyeFadeIn(); });
  m_UnLightDelay = std::make_unique<TDelayAnim>(false, 250.0f, [this] { BlowOut(); });
}

TDeskAirButton::~TDeskAirButton() {
  m_EyeFadeIn->ClearOnStopAnimationListeners(true);
  m_UnLightDelay->ClearOnStopAnimationListeners(true);
}

// The blowing sound follows the eye's fade, a chain separate from the bounce and delay that lead
// to BlowOut.
void TDeskAirButton::OnEyeFadeIn() {
  PlaySoundEvent("SFX_GriffinBlow");
  m_EyeFadeOut->StartAnimation();
}

void TDeskAirButton::OnButtonClick() {
  m_Parent->DisableButtons();
  m_IsExecutingMouseEvents = false;
  m_BounceDown->StartAnimation();
  m_EyeFadeIn->StartAnimation();
  PlaySoundEvent("SFX_Bonk");
  m_Parent->SnowSparkle()->StartParticleEmitterGroup();
  m_Parent->SnowEmitter()->StartParticleEmitterGroup();
  m_Parent->m_AirEmitterBounceDown->StartAnimation();
}

void TDeskAirButton::OnDownDone() { m_BounceUp->StartAnimation(); }
// 250 + 250 + 250 = 750 ms after the click.
void TDeskAirButton::OnUpDone() { m_UnLightDelay->StartAnimation(); }

// Mirrors the dragon's Light: the candles change first, so the check that follows sees the new
// state.
void TDeskAirButton::BlowOut() {
  m_IsExecutingMouseEvents = true;
  for (int32_t stop : kGriffinStops) {
    const TDeskStopPlace& at = kFarLoopStops[stop];
    if (TDeskCandle* candle = m_Parent->GetCandle(at.x, at.y)) candle->BlowOut();
  }
  m_Parent->EnableButtons();
  m_Parent->CheckWin();
}

// ---------------------------------------------------------------------------------------
// The tassel

TDeskResetButton::TDeskResetButton(TLLibrarianDeskVignette* desk)
    : TDeskBouncingButton(desk, "FireButton", "data\\ART\\Chapter2\\Library_Desk\\Tassel.png", 265.0f, -116.0f, 75.0f,
                          false) {}

void TDeskResetButton::OnButtonClick() {
  m_BounceDown->StartAnimation();
  PlaySoundEvent("SFX_Reset");
}

// The reset does not wait for the way up, and OnUpDone keeps its empty default, so the chain ends
// with the upward bounce.
void TDeskResetButton::OnDownDone() {
  m_BounceUp->StartAnimation();
  m_Parent->Reset();
}
