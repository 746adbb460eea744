/*
 * Runs a combination lock whose dial is turned by dragging and tested on release. Update turns the
 * dial's angle into one of 16 numbers and keeps a net sum of the turning, while the release
 * handler compares the current number with the one the save record asks for. A match turns one
 * indicator and advances the record's phase; a miss or too long a turn puts the lock back to the
 * start. Update also watches the record for completion, so solving and skipping both lead into the
 * same closing animation, whose end closes the close-up.
 */
#include "vignettes/combo_lock.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/game_engine.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\Shipwreck_Scene_Set\\Vignette\\ComboLock\\";
// The dial, its shadow and the knob are named with a lower-case "data".
const char* const kDialFolder = "data\\ART\\Chapter1\\Shipwreck_Scene_Set\\Vignette\\ComboLock\\";
constexpr float kCentreX = 512.0f, kCentreY = 315.0f;
constexpr float kStepDegrees = 22.5f;
// Must stay 360 divided by kStepDegrees: 16 times 22.5 is one full turn.
constexpr int32_t kPositions = 16;
// Two full turns, or 32 steps. The test is strict, so 32 net steps one way (720) pass and the 33rd
// (742.5) resets the lock.
constexpr float kMaxNetTurn = 720.0f;
constexpr int32_t kHandCursor = 14;
constexpr float kBarsOffY = -151.0f;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

TSceneNode* NewBackground() {
  const std::string path = std::string(kFolder) + "BKG.png";
  TSceneNode* node = NewPicture("Background", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EComboLock) + ": its background " + path +
             " could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

TVec3 PositionOf(TBaseSceneNode* node) {
  const TVec3& p = node->Transform()->m_Position;
  return TVec3(p.m_X, p.m_Y, p.m_Z);
}

}  // namespace

// Rounds to the nearest position; an angle exactly halfway goes to the lower one, so 11.25 gives
// 0. The remainder folds the top of the circle onto 0: 350 is 15.56 steps, rounds to 16 and gives
// 0. One turn is added to a negative angle, and the last line handles what is still negative: -400
// becomes -40, then -2, then 14.
int32_t AngleToNumber(float angle) {
  if (angle < 0.0f) angle += 360.0f;
  const float q = angle / kStepDegrees;
  const float lower = std::floor(q);
  const float upper = lower + 1.0f;
  const float nearest = upper - q < q - lower ? upper : lower;
  const int32_t number = static_cast<int32_t>(nearest) % kPositions;
  return number < 0 ? number + kPositions : number;
}

// ---------------------------------------------------------------------------------------
// The dial

TComboLockDial::TComboLockDial(TComboLockVignette* vignette, const std::string& picture) : m_vignette(vignette) {
  SetName("DialNode");
  m_dial = NewPicture("Dial", picture, this, 0.0f, 0.0f);
  m_dial->m_Smoothed = true;
  // The anchor and the centre of the hit circle are the same point of the picture; move them
  // together.
  m_dial->Transform()->Anchor().SetVec(61.0f, 113.0f, 0.0f);
  m_dial->AddBoundingVolume(new TBoundingCircle(TVec3(61.0f, 113.0f, 0.0f), 113.0f, ""), 0);
  m_dial->m_CursorID = kHandCursor;
  m_dial->m_IsExecutingMouseEvents = true;
  m_dial->SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnDialPress(); });
  m_dial->SetOnMouseLeftButtonReleaseCallBackFunction([this] { m_vignette->OnDialRelease(); });
  // A drag may end with the mouse off the dial. Without this callback the dial would go on
  // following the mouse and the number would not be tested.
  m_dial->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { m_vignette->OnDialRelease(); });
  m_mouseAnim = std::make_unique<TMouseRotationFixedPositionAnim>(this, TVec3(0, 0, 0), false, 0.0f, false);
}

TComboLockDial::~TComboLockDial() { FreeQuietly(m_mouseAnim); }

void TComboLockDial::FollowMouse(bool on) {
  if (on) {
    // Keeps a second press from starting the turning sound twice.
    if (m_mouseAnim->IsRunning()) return;
    m_mouseAnim->StartAnimation();
    PlaySoundEvent("SFX_CompassTurn");
  } else {
    m_mouseAnim->StopAnimation();
    StopSoundEvent("SFX_CompassTurn");
  }
}

// The point is in screen coordinates, and CreateDial has to set it before the dial can be turned
// properly, as the constructor leaves it at the origin.
void TComboLockDial::ResetCenter(float x, float y) { m_mouseAnim->SetFixedPosition(TVec3(x, y, 0.0f)); }

void TComboLockDial::EnableMouse(bool flag) { m_dial->m_IsExecutingMouseEvents = flag; }

// ---------------------------------------------------------------------------------------
// An indicator

TComboLockIndicator::TComboLockIndicator(const std::string& picture) : TSceneNode("Indicate", picture, true, true) {
  SetName("Indicate");
  SetAnchorToImageCenter();
  m_lockAnim = std::make_unique<TRotateByAnim>(this, 90.0f, false, 100.0f);
  m_unlockAnim = std::make_unique<TRotateByAnim>(this, 90.0f, true, 100.0f);
}

TComboLockIndicator::~TComboLockIndicator() {
  FreeQuietly(m_lockAnim);
  FreeQuietly(m_unlockAnim);
}

// Acts only on a change of state. The animations turn by 90 degrees from wherever the indicator
// stands, so repeating one would carry it past its place; the m_locked test prevents that. Without
// animation the end angle is set directly: 90 unlocked, 0 locked.
void TComboLockIndicator::Indicate(bool unlock, bool animate) {
  if (unlock && m_locked) {
    m_locked = false;
    if (animate) {
      m_unlockAnim->StartAnimation();
    } else {
      Transform()->SetRotation(90.0f);
    }
  } else if (!unlock && !m_locked) {
    m_locked = true;
    if (animate) {
      m_lockAnim->StartAnimation();
    } else {
      Transform()->SetRotation(0.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The close-up

TComboLockVignette::TComboLockVignette(TComboLockSaveState* saveState)
    : TComboLockVignette(saveState, NewBackground()) {}

TComboLockVignette::TComboLockVignette(TComboLockSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EComboLock, kCentreX, kCentreY, Width(background) / 2.0f),
      m_saveState(saveState),
      m_background(background) {
  // Done before the later calls, which read the record through m_saveState.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, nullptr);
  m_stencil = new TStencilSceneNode(std::string(kFolder) + "BKG.png", m_background);
  // The mask is not a child of the background, so its position is copied to make the two pictures
  // coincide.
  m_stencil->MaskSceneNode()->Transform()->m_Position = m_background->Transform()->m_Position;
  m_root->AddChild(m_stencil, true);
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TComboLockVignette::~TComboLockVignette() {
  FreeQuietly(m_finalAnim);
  m_shakeAnim.reset();
}

// The calls also fix the order of the children under the background, with the bars before their
// mask, the shadow before the dial and the knob last. Keep that order when adding a part.
void TComboLockVignette::CreateObjects() {
  const std::string folder = kFolder, dialFolder = kDialFolder;
  const float w = Width(m_background), h = Height(m_background);
  CreateBars();
  m_topBarMask = NewPicture("topbarmask", folder + "MASK_topbars.png", m_background, 163.0f, 0.0f);
  m_shadow = NewPicture("DialShadow", dialFolder + "Dial_Shadow.png", m_background, w / 2.0f + 1.0f, h / 2.0f + 20.0f);
  m_shadow->m_Smoothed = true;
  m_shadow->Transform()->m_Alpha = 0.7f;
  m_shadow->Transform()->Anchor().SetVec(64.0f, 101.0f, 0.0f);
  CreateDial();
  CreateIndicators();
  m_knob = NewPicture("middleKnob", dialFolder + "middle_knob.png", m_background, w / 2.0f, h / 2.0f + 2.0f);
  m_knob->Transform()->Anchor().SetVec(28.0f, 28.0f, 0.0f);
}

void TComboLockVignette::CreateBars() {
  const float xs[4] = {181.0f, 205.0f, 228.0f, 251.0f};
  for (size_t i = 0; i < 4; ++i) {
    const std::string number = std::to_string(i + 1);
    m_bar[i] = NewPicture("Bar" + number, std::string(kFolder) + "bars_" + number + ".png", m_background, xs[i], -33.0f);
  }
}

void TComboLockVignette::CreateDial() {
  const float w = Width(m_background), h = Height(m_background);
  m_dial = new TComboLockDial(this, std::string(kDialFolder) + "Dial.png");
  m_dial->Transform()->m_Position.SetVec(w / 2.0f, h / 2.0f, 0.0f);
  m_background->AddChild(m_dial, true);
  // The turn's fixed point: the dial's centre on the screen.
  const TVec3& corner = m_background->Transform()->m_Position;
  // The background's corner was set to the centre less half its size, so this comes to (512, 315)
  // for a picture of any size.
  m_dial->ResetCenter(corner.m_X + w / 2.0f, corner.m_Y + h / 2.0f);
}

void TComboLockVignette::CreateIndicators() {
  const float places[4][2] = {{110.5f, 119.0f}, {347.5f, 120.0f}, {111.5f, 345.0f}, {348.5f, 345.0f}};
  for (size_t i = 0; i < 4; ++i) {
    auto* indicator = new TComboLockIndicator(std::string(kFolder) + "lock_" + std::to_string(i + 1) + ".png");
    indicator->Transform()->m_Position.SetVec(places[i][0], places[i][1], 0.0f);
    m_background->AddChild(indicator, true);
    m_indicator[i] = indicator;
  }
}

// The closing path runs its nodes in the order they are added: a delay of 500, a delay of 750, the
// four bars one after another at 400 each, and a last delay of 200. The spins and the violent
// shake are attached to the second delay instead of getting nodes of their own, because an endless
// node would keep the path from reaching the bars.
void TComboLockVignette::CreateAnimations() {
  m_shakeAnim = std::make_unique<TShakeAnim>(m_root, TVec3(2, 2, 0), TVec3(-2, -2, 0), 0.0f, true, true, 300.0f);
  m_finalAnim = std::make_unique<TAnimationPath>(false);
  m_initDelay = new TDelayAnim(false, 500.0f);
  m_finalAnim->AddPathNode(m_initDelay);
  // The spin and the shake have no end: they run until the close-up is gone.
  m_spinDelay = new TDelayAnim(false, 750.0f);
  m_finalAnim->AddPathNode(m_spinDelay);
  m_dialSpin = new TRotationAnim(m_dial, 360.0f, true, false, 0.0f);
  m_finalAnim->AddAnimationToLastNode(m_dialSpin);
  for (size_t i = 0; i < 4; ++i) {
    m_indiSpin[i] = new TRotationAnim(m_indicator[i], 360.0f, false, false, 0.0f);
    m_finalAnim->AddAnimationToLastNode(m_indiSpin[i]);
  }
  m_violentShakeAnim = new TShakeAnim(m_root, TVec3(3, 3, 0), TVec3(-3, -3, 0), 0.0f, true, false, 0.0f);
  m_finalAnim->AddAnimationToLastNode(m_violentShakeAnim);
  for (size_t i = 0; i < 4; ++i) {
    // Read here, so the bars must already be in place. Each keeps its x and moves up from -33 to
    // -151.
    const TVec3 from = PositionOf(m_bar[i]);
    m_barAnim[i] = new TLinePathTimeAnim(m_bar[i], from, TVec3(from.m_X, kBarsOffY, from.m_Z), 400.0f, false, false);
    m_finalAnim->AddPathNode(m_barAnim[i]);
  }
  m_finalDelay = new TDelayAnim(false, 200.0f);
  m_finalAnim->AddPathNode(m_finalDelay);
  m_finalAnim->AddOnStopAnimationListener([this] { OnFinalComplete(); });
}

void TComboLockVignette::ApplySaveState() { EnableSkip(m_saveState); }

void TComboLockVignette::OnVignetteOpened() {
  EnableSkip(m_saveState);
  SetSkipActive(true);
  TCircleVignette::OnVignetteOpened();
}

bool TComboLockVignette::Update(float frameTime) {
  const int32_t number = AngleToNumber(m_dial->Transform()->Rotation());
  if (number != m_currNum) {
    m_lastNum = m_currNum;
    m_currNum = number;
    // The two wrap cases come first, because a plain comparison would read 15 to 0 as a turn back
    // and 0 to 15 as a turn forward. Any change of number adds or takes one step of 22.5, so
    // turning back cancels turning forward.
    if (m_lastNum == kPositions - 1 && number == 0) {
      m_clockwise = true;
    } else if (m_lastNum == 0 && number == kPositions - 1) {
      m_clockwise = false;
    } else {
      m_clockwise = number > m_lastNum;
    }
    m_angleSum += m_clockwise ? kStepDegrees : -kStepDegrees;
    // With no number found yet there is nothing to lose, so the dial may be turned freely.
    if (std::fabs(m_angleSum) > kMaxNetTurn && m_saveState->m_turnPhase > 0) ResetLock();
  }
  m_shadow->Transform()->SetRotation(m_dial->Transform()->Rotation());
  // Setting the completed state at once keeps the closing animation from being started again on
  // the next frame.
  if (m_saveState->IsComplete() && !m_saveState->m_Completed) {
    SetSkipActive(false);
    m_saveState->SetCompleted(true);
    m_finalAnim->StartAnimation();
    m_dial->EnableMouse(false);
    PlaySoundEvent("SFX_CompassSolved");
  }
  return TCircleVignette::Update(frameTime);
}

void TComboLockVignette::OnDialPress() { m_dial->FollowMouse(true); }

// Each release is a try, even when the dial was not moved. The sum is cleared, so the limit on
// turning applies to one drag at a time.
void TComboLockVignette::OnDialRelease() {
  m_dial->FollowMouse(false);
  CheckValue(m_currNum);
  m_angleSum = 0.0f;
}

// Only the size of the required value counts: 5 and -5 are both met by position 5, whichever way
// the dial was turned. The range test on the phase also guards the index into the indicators. The
// phase is copied first, so the indicator turned is the one for the number just found, not the
// next.
void TComboLockVignette::CheckValue(int32_t position) {
  const int32_t phase = m_saveState->m_turnPhase;
  if (phase >= 0 && phase < TComboLockSaveState::kEntries &&
      position == std::abs(static_cast<int32_t>(m_saveState->GetRequiredVal()))) {
    m_shakeAnim->StartAnimation();
    m_indicator[static_cast<size_t>(phase)]->Indicate(true, true);
    m_saveState->AdvanceTurnPhase();
    m_angleSum = 0.0f;
    PlaySoundEvent("SFX_CompassUnlock");
    return;
  }
  ResetLock();
}

// Reached from a wrong release and, through Update, in the middle of a drag. In that case the dial
// keeps following the mouse, and the coming release is tested against the first number.
void TComboLockVignette::ResetLock() {
  m_angleSum = 0.0f;
  m_saveState->ResetTurnPhase();
  ResetIndicators();
  m_shakeAnim->StartAnimation();
  PlaySoundEvent("SFX_CompassLock");
}

void TComboLockVignette::ResetIndicators() {
  for (TComboLockIndicator* indicator : m_indicator) indicator->Indicate(false, true);
}

void TComboLockVignette::OnFinalComplete() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(m_VignetteType, false);
  m_saveState->SetCompleted(true);
}

// Advances the record once per entry and leaves the rest to Update, which starts the closing
// animation when it finds the record complete.
void TComboLockVignette::OnSkip() {
  for (int32_t i = 0; i < TComboLockSaveState::kEntries; ++i) m_saveState->AdvanceTurnPhase();
  TCircleVignette::OnSkip();
}
