/*
 * Builds the sun and moon door puzzle, restores it from its record and judges the last stage,
 * where the moon's arrow must visit three constellations in turn. The constructor makes the nodes
 * first, then the animations that act on them, and applies the record last. Pressing and releasing
 * the small moon starts and stops its drag, and each release is passed to the moon dial's own
 * check. A played finish and a skip meet in OnAllConstellationsLit, which writes the record and
 * starts the closing effects.
 */
#include "levels/sun_moon_door_level.h"

#include <cmath>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "levels/level_factory.h"
#include "levels/sun_moon_door_dials.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/glints.h"
#include "vignettes/skip_timer.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Windmill_City_Ptg\\Vignettes\\Sun_Moon_Vignette\\";
const char* const kTask = "TASK_COMPLETE_WINDMILL_DOOR";
constexpr int32_t kHandCursor = 14;
constexpr int32_t kMainGround = 1;
const TVec3 kDialCentre(511.5f, 355.5f, 0);

// The sun's arrow stands at its mark within this of 90 degrees.
constexpr float kSunMark = 90.0f;
// The comparison is strict: a sun at 76 or 104 degrees is at its mark, one at exactly 75 or 105 is
// not.
constexpr float kSunMarkReach = 15.0f;
// Where the moon's arrow (its rotation + 90, not wrapped) must point for the bird, the
// rabbit and the snail, and how near.
constexpr float kConstellationTargets[3] = {90.0f, 270.0f, 180.0f};
// The three windows do not overlap: the bird takes arrows between 70 and 110, the snail between
// 160 and 200, the rabbit from 250 upward. A wider reach would bring neighbouring windows closer
// together.
constexpr float kConstellationReach = 20.0f;

const TVec3 kStarPositions[5] = {{650, 80, 0}, {680, 547, 0}, {350, 627, 0}, {179, 440, 0}, {189, 107, 0}};

struct TConstellationRow {
  const char* visual;
  const char* file;
  TVec3 position;
};
// Row order is the order of play. One index picks the picture, its fade and its entry in
// kConstellationTargets, so a row moved here must move there too.
const TConstellationRow kConstellations[3] = {{"Bird", "bird_glow.png", {796, 325, 0}},
                                              {"Rabbit", "rabbit_glow.png", {144, 320, 0}},
                                              {"Snail", "snail_glow.png", {462, 601, 0}}};

struct TTipRow {
  TVec3 position;
  float width, height;
  const char* tip;
};
const TTipRow kTips[3] = {{{805, 339, 0}, 95, 100, "TIP_WC_Birdconstellation"},
                          {{153, 334, 0}, 83, 74, "TIP_WC_Rabbitconstellation"},
                          {{471, 614, 0}, 86, 71, "TIP_WC_Snailconstellation"}};

// The new node is handed to its parent; callers keep a plain pointer and must not delete it.
TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position, TBaseSceneNode* parent) {
  return new TSceneNode(visual, kArt + file, position, parent, true);
}

// Runs a glow fade lighting (false) or putting out (true); one already running that way
// runs on.
void RunFade(TAlphaAnim& fade, bool isFadingIn) {
  if (fade.IsRunning() && fade.m_IsFadingIn == isFadingIn) return;
  // The fade is stopped before its direction flips, so a running fade never changes course
  // halfway.
  fade.StopAnimation();
  fade.m_IsFadingIn = isFadingIn;
  fade.StartAnimation();
}

// Each link down to the save state manager may be null. A missing one counts as an unfinished
// sundial, so the door then gets its night sound.
bool IsSundialComplete() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  return profile != nullptr && profile->m_VignetteSaveStateManager != nullptr &&
         profile->m_VignetteSaveStateManager->GetIsComplete(EWCSundial);
}

}  // namespace

// m_PrivateSaveState is declared before m_SaveState in the class, so the private record already
// exists when the pointer falls back to it. Swapping the two members would read a pointer not yet
// built.
TWCSunMoonDoorLevel::TWCSunMoonDoorLevel(TWCSunMoonDoorLevelSaveState* record)
    : TBaseLevelSceneGraph("SUNMOONDOOR", EWindmillCitySunMoonDoor),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TWCSunMoonDoorLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_CurrentConstellationIndex = 0;
  m_Root = new TBaseSceneNode();
  AddNode(0, m_Root, kMainGround);
  m_Background = Image("Background", "bkg.png", TVec3(0, 0, 0), m_Root);

  // Same order as kTips: bird, rabbit, snail. Each box starts at its spot's position, so the
  // bird's covers 805 to 900 across and 339 to 439 down.
  TBaseSceneNode** tipNodes[3] = {&m_tipBird, &m_tipRabbit, &m_tipSnail};
  for (size_t i = 0; i < 3; ++i) {
    const TTipRow& row = kTips[i];
    auto* spot = new TBaseSceneNode(row.position, m_Background);
    spot->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(row.width, row.height, 0), row.tip), 0);
    spot->m_IsExecutingMouseEvents = true;
    const std::string tip = row.tip;
    spot->SetOnMouseLeftButtonPressCallBackFunction([tip] { ShowTip(tip); });
    *tipNodes[i] = spot;
  }

  for (size_t i = 0; i < 5; ++i) {
    m_StarGlows[i] = Image("Star", "starglow" + std::to_string(i) + ".png", kStarPositions[i], m_Root);
    m_StarGlows[i]->Transform()->m_Alpha = 0.0f;
  }
  for (size_t i = 0; i < 3; ++i) {
    m_Constellations[i] = Image(kConstellations[i].visual, kConstellations[i].file, kConstellations[i].position, m_Root);
    m_Constellations[i]->Transform()->m_Alpha = 0.0f;
  }

  m_SmallMoonBar = Image("SmallMoonBar", "SmallMoonBar.png", kDialCentre, m_Root);
  const float barHeight = static_cast<float>(m_SmallMoonBar->GetCurrentVisualHeight());
  // Anchoring the bar at the middle of its bottom edge makes it swing about the dial centre, where
  // that edge sits.
  m_SmallMoonBar->Transform()->m_Anchor =
      TVec3(static_cast<float>(m_SmallMoonBar->GetCurrentVisualWidth()) / 2.0f, barHeight, 0);
  m_SmallMoonBar->Transform()->SetRotation(65.0f);
  m_SmallMoon = Image("SmallMoon", "small_moon.png", TVec3(0, -barHeight, 0), m_SmallMoonBar);
  m_SmallMoon->Transform()->m_Anchor = TVec3(28.5f, 21.5f, 0);
  // Cancels the bar's 65 degrees, so the moon starts upright; OnSmallMoonRotate keeps the sum at
  // zero during a drag.
  m_SmallMoon->Transform()->SetRotation(-65.0f);
  m_SmallMoon->AddFrameBoundingFrame(0, false);
  m_SmallMoon->m_CursorID = kHandCursor;
  m_SmallMoon->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSmallMoonPressed(); });
  m_SmallMoon->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnSmallMoonReleased(); });
  // A drag often ends with the pointer off the moon. Without this callback such a release would
  // leave the rotation running and the discs unchecked.
  m_SmallMoon->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnSmallMoonReleased(); });
  m_SmallMoon->m_IsExecutingMouseEvents = false;  // until the discs are all placed

  m_Moon = new TWCSunMoonDoorMoon(this, kDialCentre);
  m_Root->AddChild(m_Moon, true);

  m_SkipTimer = new TSkipTimer("SunMoonDoor", m_SaveState->m_SkipTimerSaveState.get(), [this] { OnSkip(); }, m_Root);

  for (size_t i = 0; i < 3; ++i)
    m_ConstellationFadeAnim[i] = std::make_unique<TAlphaAnim>(m_Constellations[i], -1.0f, 0.0f, 2.0f, true);
  for (size_t i = 0; i < 5; ++i)
    m_StarsFadeInAnim[i] = std::make_unique<TAlphaAnim>(m_StarGlows[i], -1.0f, 0.0f, 2.0f, false);

  m_SmallMoonRotationAnim =
      std::make_unique<TMouseRotationFixedPositionAnim>(m_SmallMoonBar, TVec3(0, 0, 0), false, 0.0f, true);
  m_SmallMoonRotationAnim->AddOnFrameListener([this] { OnSmallMoonRotate(); });

  ApplySaveState();
}

// The animations point at nodes that the base class frees later, so they go first, while their
// targets still exist.
TWCSunMoonDoorLevel::~TWCSunMoonDoorLevel() {
  for (auto& fade : m_ConstellationFadeAnim) fade.reset();
  for (auto& fade : m_StarsFadeInAnim) fade.reset();
  m_SmallMoonRotationAnim.reset();
}

// Uses the skip timer, the small moon and the moon dial without null checks, so the constructor
// may call it only after all three are built.
void TWCSunMoonDoorLevel::ApplySaveState() {
  m_SkipTimer->SetSaveState(m_SaveState->m_SkipTimerSaveState.get());
  if (m_SaveState->GetAreAllDiscPiecesPlaced()) m_SmallMoon->m_IsExecutingMouseEvents = true;
  m_Moon->ApplySaveState(*m_SaveState);
}

void TWCSunMoonDoorLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  m_DeferredEffects.Run();
  m_SkipTimer->SetIsExecutingMouseEvents(true);
  m_Moon->OnScreenEnter();
  PlaySoundEvent(IsSundialComplete() ? "ENV_Day" : "ENV_Night");
  // The dials fade the turning sound up and down while they turn.
  PlaySoundEvent("SFX_SunRotate");
  SetSoundEventVolume("SFX_SunRotate", 0.0f);
}

void TWCSunMoonDoorLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  // Which of the two ambient sounds the entry chose is not kept, so both are stopped.
  StopSoundEvent("ENV_Night");
  StopSoundEvent("ENV_Day");
  StopSoundEvent("SFX_SunRotate");
  m_SkipTimer->SetIsExecutingMouseEvents(false);
  TGameEngine* engine = PublishedGameEngine();
  if (TGlintManager* glints = engine != nullptr ? engine->GlintManager() : nullptr)
    for (int32_t id = 0; id < 3; ++id) glints->RemoveGlint("SunMoonDoorDisc" + std::to_string(id), "");
}

// Starts the skip gauge and lets both moons be turned, since lining up the discs needs the two of
// them.
void TWCSunMoonDoorLevel::OnAllPiecesPlaced() {
  m_SkipTimer->SetSkipActive(true);
  m_Moon->m_IsExecutingMouseEvents = true;
  m_SmallMoon->m_IsExecutingMouseEvents = true;
}

// The constellation stage reads only the sun's and the moon's rotations, so the small moon is
// frozen once the discs are solved.
void TWCSunMoonDoorLevel::OnAllDiscPiecesRotated() { m_SmallMoon->m_IsExecutingMouseEvents = false; }

void TWCSunMoonDoorLevel::OnSmallMoonPressed() { m_SmallMoonRotationAnim->StartAnimation(); }

void TWCSunMoonDoorLevel::OnSmallMoonReleased() {
  // The drag ends before the check, so the dial compares itself with a small moon that has come to
  // rest.
  m_SmallMoonRotationAnim->StopAnimation();
  m_Moon->CheckRotationAgainstSmallMoon();
}

void TWCSunMoonDoorLevel::OnSmallMoonRotate() {
  // The small moon stays upright as its bar turns.
  m_SmallMoon->Transform()->SetRotation(-m_SmallMoonBar->Transform()->Rotation());
}

float TWCSunMoonDoorLevel::GetSmallMoonRotation() const { return m_SmallMoonBar->Transform()->Rotation(); }

// Judges a single release in two steps. The sun must be at its mark, or all progress is dropped
// and the moon's arrow glow pulses as a hint; then the moon's arrow must point at the
// constellation whose turn it is. Any miss sends the player back to the bird.
void TWCSunMoonDoorLevel::CheckConstellationRotation() {
  const float sun = m_Moon->m_Sun->Transform()->Rotation();
  const float arrow = m_Moon->Transform()->Rotation() + 90.0f;  // not wrapped
  if (!(std::fabs(sun - kSunMark) < kSunMarkReach)) {
    m_Moon->StartArrowGlowPulsateAnim();
    m_CurrentConstellationIndex = 0;
    FadeOutAllConstellations();
    return;
  }
  m_Moon->FadeInArrowGlow();
  SetTaskStepComplete(kTask, "ORIENT_ARROWS");
  const size_t index = static_cast<size_t>(m_CurrentConstellationIndex);
  // Traced with the sun in place: moon rotation 0 gives arrow 90 and lights the bird; 175 gives
  // 265, within 20 of 270, and lights the rabbit; 95 gives 185 and lights the snail. Releasing a
  // second time on the bird is a miss, because the index already asks for the rabbit, and it puts
  // the bird out again.
  if (!(std::fabs(arrow - kConstellationTargets[index]) < kConstellationReach)) {
    m_CurrentConstellationIndex = 0;
    FadeOutAllConstellations();
    return;
  }
  RunFade(*m_ConstellationFadeAnim[index], false);
  PlaySoundEvent("SFX_Constellation");
  ++m_CurrentConstellationIndex;
  if (m_CurrentConstellationIndex == 3) {
    SetTaskStepComplete(kTask, "POINT_ARROWS_AT_CONSTELLATIONS");
    OnAllConstellationsLit();
  }
}

void TWCSunMoonDoorLevel::FadeOutAllConstellations() {
  for (auto& fade : m_ConstellationFadeAnim) RunFade(*fade, true);
}

// Reached from the third hit and from OnSkip. The gauge is switched off first, so a finished
// puzzle can no longer be skipped.
void TWCSunMoonDoorLevel::OnAllConstellationsLit() {
  PlaySoundEvent("SFX_PuzzleComplete");
  m_SkipTimer->SetSkipActive(false);
  m_SaveState->m_ConstellationPuzzleFinished = true;
  for (auto& fade : m_StarsFadeInAnim) RunFade(*fade, false);
  m_Moon->OnAllConstellationLit();
}

// A skip can come before the discs are solved, so it also completes their task step, sets their
// record flag and freezes the small moon. The moon dial's own skip runs last, after the shared
// ending.
void TWCSunMoonDoorLevel::OnSkip() {
  SetTaskStepComplete(kTask, "ORIENT_DISCS");
  SetTaskStepComplete(kTask, "ORIENT_ARROWS");
  SetTaskStepComplete(kTask, "POINT_ARROWS_AT_CONSTELLATIONS");
  m_SaveState->m_AllDiscPiecesRotated = true;
  m_SaveState->m_ConstellationPuzzleFinished = true;
  m_SmallMoon->m_IsExecutingMouseEvents = false;
  OnAllConstellationsLit();
  m_Moon->OnSkip();
}
