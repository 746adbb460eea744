/*
 * Turns a disc of stars behind a stencil window and switches between day and night by the disc's
 * angle. Reveal raises the disc; if OnScreenEnter has set the trigger when it arrives, the
 * rotation starts, and its frame listener checks the angle. A switch sends sun and moon opposite
 * ways and fades the day picture. The frame listener, the Activate methods and the springs' stop
 * listeners share m_sunUp and m_moonUp, so the order of reads and writes matters.
 */
#include "vignettes/library_popup_sky.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/library_popup_book.h"

using namespace lbpopup;

namespace {

// The down places are where Reset leaves sun and moon, the up places where their springs end. Y
// shrinks upwards: the sun rises 176 - 43 = 133 units.
const TVec3 kSunDown(423.5f, 176.0f, 0.0f);
const TVec3 kSunUp(423.5f, 43.0f, 0.0f);
const TVec3 kMoonDown(521.0f, 164.0f, 0.0f);
const TVec3 kMoonUp(521.5f, 30.0f, 0.0f);
const TVec3 kMobileHome(288.5f, 139.0f, 0.0f);
const TVec3 kMobileShown(288.5f, -17.0f, 0.0f);

}  // namespace

TLBPopupStarryNight::TLBPopupStarryNight() {
  SetName("sky");
  m_stencilRenderRoot = new TBaseSceneNode();
  m_stencilRenderRoot->SetName("skyWindow");
  m_day = NewBookPicture("day", "MG_day.png", m_stencilRenderRoot, 352.0f, 30.0f, 0.0f);
  m_moon = NewCentredBookPicture("moon", "moon.png", m_stencilRenderRoot, kMoonDown.m_X, kMoonDown.m_Y);
  m_mobile = NewBookPicture("Stars_clouds", "Stars_clouds.png", m_stencilRenderRoot, kMobileHome.m_X, kMobileHome.m_Y);
  m_mobile->Transform()->m_Anchor.SetVec(195.0f, 197.0f, 0.0f);
  m_sun = NewCentredBookPicture("sun", "sun.png", m_stencilRenderRoot, kSunDown.m_X, kSunDown.m_Y);
  // The mask gets no parent here because the stencil node takes it together with the render root.
  m_mask = NewBookPicture("mask", "MASK_dial.png", nullptr, 156.0f, -20.0f);
  m_stencil = new TStencilSceneNode(m_mask, m_stencilRenderRoot);
  m_stencil->SetName("skyStencil");
  AddChild(m_stencil, true);
  // Must come before Reset, which stops animations that are created here.
  CreateAnimations();
  Reset();
}

TLBPopupStarryNight::~TLBPopupStarryNight() {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_dayFadeIn.get(), m_dayFadeOut.get(), m_sunRotate.get(), m_mobileRotate.get(), m_sunMoveDown.get(),
           m_moonMoveDown.get(), m_mobileReveal.get(), m_sunSpringUp.get(), m_moonSpringUp.get()}) {
    // Listeners go first: the stop of m_sunSpringUp would otherwise run OnSunMoveUpStop, which
    // starts m_sunRotate in the middle of the teardown.
    a->ClearOnStopAnimationListeners(true);
    a->StopAnimation();
  }
}

void TLBPopupStarryNight::CreateAnimations() {
  m_sunRotate = std::make_unique<TRotationAnim>(m_sun, 10.0f, true, false, 0.0f);
  m_sunMoveDown = std::make_unique<TLinePathTimeAnim>(m_sun, kSunUp, kSunDown, 500.0f, false, false);
  m_sunMoveDown->SetEaseType(EEaseOut);
  m_moonMoveDown = std::make_unique<TLinePathTimeAnim>(m_moon, kMoonUp, kMoonDown, 500.0f, false, false);
  m_moonMoveDown->SetEaseType(EEaseOut);
  m_mobileRotate = std::make_unique<TRotationAnim>(m_mobile, 10.0f, true, false, 0.0f);
  m_mobileRotate->AddOnFrameListener([this] { OnMobileRotateFrame(); });
  m_dayFadeIn = std::make_unique<TAlphaAnim>(m_day, 0.0f, 1.0f, 0.6667f, true);
  m_dayFadeOut = std::make_unique<TAlphaAnim>(m_day, 0.0f, 1.0f, 0.6667f, false);
  m_mobileReveal = std::make_unique<TLinePathTimeAnim>(m_mobile, kMobileHome, kMobileShown, 750.0f, false, false);
  m_mobileReveal->SetEaseType(EEaseOut);
  m_mobileReveal->AddOnStopAnimationListener([this] {
    if (m_mobileMoveTrigger) OnMobileMoveStop();
  });
  const TVec3 kick(0.0f, -15.0f, 0.0f);
  m_moonSpringUp = std::make_unique<TSpring2DAnim>(m_moon, 3.0f, 15.0f, 300.0f, kMoonUp, 2500.0f, 0.0f, &kick, 1.0f);
  m_moonSpringUp->AddOnStopAnimationListener([this] { OnMoonMoveUpStop(); });
  m_sunSpringUp = std::make_unique<TSpring2DAnim>(m_sun, 3.0f, 15.0f, 300.0f, kSunUp, 2500.0f, 0.0f, &kick, 1.0f);
  m_sunSpringUp->AddOnStopAnimationListener([this] { OnSunMoveUpStop(); });
}

void TLBPopupStarryNight::Reset() {
  // The springs are stopped before the flags and positions are written: their stop listeners put
  // sun and moon at the up places and set both flags, which the lines below undo.
  m_sunSpringUp->StopAnimation();
  m_moonSpringUp->StopAnimation();
  m_mobileRotate->StopAnimation();
  m_sunUp = m_moonUp = false;
  m_sun->Transform()->m_Position = kSunDown;
  m_moon->Transform()->m_Position = kMoonDown;
  m_mobile->Transform()->m_Position = kMobileHome;
  m_mobile->Transform()->SetRotation(0.0f);
  m_day->Transform()->m_Alpha = 0.0f;
}

void TLBPopupStarryNight::Reveal() { m_mobileReveal->StartAnimation(); }

void TLBPopupStarryNight::OnMobileMoveStop() {
  m_mobileRotate->StartAnimation();
  PlaySoundEvent("SFX_SkyLoop");
}

// Day comes within 2 of angle 80, night between -120 and 2. The flags keep a switch from repeating
// on the next frame: at 0 after Reset m_moonUp is false, so night starts; at 79 day starts, and at
// 81 m_sunUp blocks a second start.
void TLBPopupStarryNight::OnMobileRotateFrame() {
  const float r = m_mobile->Transform()->Rotation();
  if (std::fabs(r - 80.0f) < 2.0f && !m_sunUp) {
    // The flags change after the call, since ActivateSun and ActivateMoon return early by the old
    // values; with m_sunUp already true the sun would not rise.
    ChangeToDay();
    m_moonUp = false;
    m_sunUp = true;
  } else if (r > -120.0f && r < 2.0f && !m_moonUp) {
    ChangeToNight();
    m_sunUp = false;
    m_moonUp = true;
  }
}

void TLBPopupStarryNight::ChangeToDay() {
  PlaySoundEvent("SFX_ChangeToDay");
  m_dayFadeIn->StartAnimation();
  ActivateSun(true);
  ActivateMoon(false);
}

void TLBPopupStarryNight::ChangeToNight() {
  PlaySoundEvent("SFX_ChangeToDay");
  m_dayFadeOut->StartAnimation();
  ActivateSun(false);
  ActivateMoon(true);
}

void TLBPopupStarryNight::ActivateSun(bool up) {
  if (up) {
    if (m_sunUp) return;
    m_sun->Transform()->m_Position = kSunDown;
    m_sunSpringUp->StartAnimation();
  } else {
    if (!m_sunUp) return;
    m_sunMoveDown->StartAnimation();
    m_sunRotate->StopAnimation();
  }
}

void TLBPopupStarryNight::ActivateMoon(bool up) {
  if (up) {
    if (m_moonUp) return;
    m_moon->Transform()->m_Position = kMoonDown;
    m_moonSpringUp->StartAnimation();
  } else {
    if (!m_moonUp) return;
    m_moonMoveDown->StartAnimation();
  }
}

void TLBPopupStarryNight::OnSunMoveUpStop() {
  // Sets the exact place in case the spring ends a little off it; m_sunMoveDown starts from the
  // same point, so the sun leaves without a jump.
  m_sun->Transform()->m_Position = kSunUp;
  // Flipped at the end of a rise, so the sun turns the other way from the time before.
  m_sunRotate->m_IsRotatingClockwise = !m_sunRotate->m_IsRotatingClockwise;
  m_sunRotate->StartAnimation();
  m_sunUp = true;
}

void TLBPopupStarryNight::OnMoonMoveUpStop() {
  m_moon->Transform()->m_Position = kMoonUp;
  m_moonUp = true;
}

void TLBPopupStarryNight::OnScreenEnter() { m_mobileMoveTrigger = true; }

void TLBPopupStarryNight::OnScreenExit() {
  m_mobileMoveTrigger = false;
  Reset();
}
