/*
 * Runs a press-the-lit-tube game on one screen, with an opening in which fairies fly into the
 * tubes and an ending in which they leave. The level holds the rules and the save record; the
 * tuber, fairy and helmet nodes own their animations and report back through their level pointer.
 * Control passes along animation stops: a finished flight raises the fairy count, OnUpdate starts
 * the game at four, and the end of a short delay lights the next stage. Teardown depends on order,
 * because stopping an animation can call back into the level, so callbacks are disarmed first.
 */
#include "levels/toad_poster_level.h"

#include "levels/animation_tank.h"
#include "levels/level_factory.h"
#include "platform/debug_text.h"
#include "platform/random.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/time_animation.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "platform/os/utf16_reader.h"
#include "vignettes/skip_timer.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Toad_Poster\\";
const std::string kPsimonArt = kArt + "Psimon\\";
const char* const kBank = "DATA\\AnimationTank\\ToadPosterLevel.sat";

// These tables are indexed by tube and signal number, 0 to 3, while the picture files count from
// 1, so index 0 uses Tuber1.png and Signal1.png. Pivots, glow offsets and bubble offsets are
// relative to the tuber node.
const TVec3 kTuberPositions[4] = {{862, 550, 0}, {898, 505, 0}, {926, 426, 0}, {978, 408, 0}};
const TVec3 kTuberPivots[4] = {{33, 65, 0}, {40, 95, 0}, {69, 156, 0}, {45, 117, 0}};
const TVec3 kGlowOffsets[4] = {{-7, -10, 0}, {-9, -23, 0}, {-10, 0, 0}, {-4, -11, 0}};
const TVec3 kBubbleOffsets[4] = {{12, 8, 0}, {10, 10, 0}, {13, 14, 0}, {19, 13, 0}};
const TVec3 kSignalPositions[4] = {{118, 317, 0}, {141, 447.5f, 0}, {215, 122.5f, 0}, {246.5f, 285, 0}};

struct TBeamPlan {
  TVec3 position;
  float rotation;
  float swingFrom, swingTo;
};
// Beams 0 and 2 swing from -3 to 3 and beams 1 and 3 from 3 to -3, so neighbours start in opposite
// directions.
const TBeamPlan kBeams[4] = {{{764.5f, 480.5f, 0}, 9.5f, -3, 3},
                             {{733.5f, 475, 0}, -1.5f, 3, -3},
                             {{766, 441.5f, 0}, 31.6f, -3, 3},
                             {{743.5f, 437.5f, 0}, 15.9f, 3, -3}};

// A random integer from low to high, both included.
int32_t RandomBetween(int32_t low, int32_t high) { return low + static_cast<int32_t>(Random(high - low + 1)); }

// The node is attached to its parent before it is returned, so the pointers callers keep are for
// access and nothing here deletes them.
TSceneNode* Picture(const std::string& visual, const std::string& file, TBaseSceneNode* parent) {
  auto* node = new TSceneNode(visual, file, false, true);
  node->SetName(visual);
  parent->AddChild(node, true);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Signal

TTPPSimonSignal::TTPPSimonSignal(TToadPosterLevel* level, int32_t index) : m_Level(level), m_Index(index) {
  SetName("PsimonSignal" + std::to_string(index));
  Transform()->m_Position = kSignalPositions[index];
  m_Signal = Picture("signal", kPsimonArt + "Signal" + std::to_string(index + 1) + ".png", this);
  m_Signal->SetAnchorToImageCenter();
  // On this picture alpha 0 is dark and -1 is fully lit, so lighting it lowers the value.
  m_Signal->Transform()->m_Alpha = 0;
  m_Pulse = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Pulse->AddParticleEmitter("TPSignalPulse" + std::to_string(index), "pulse" + std::to_string(index), nullptr, true,
                              false, false);
  // Signal and UnSignal write a new rate before they start these fades, so the 1.0 given here is
  // not the speed used.
  m_LightAnim = std::make_unique<TAlphaAnim>(m_Signal, -1.0f, 0.0f, 1.0f, false);
  m_UnlightAnim = std::make_unique<TAlphaAnim>(m_Signal, -1.0f, 0.0f, 1.0f, true);
}

TTPPSimonSignal::~TTPPSimonSignal() {
  m_LightAnim.reset();
  m_UnlightAnim.reset();
}

// A second call on a lit signal does nothing, so the sound is not repeated. The duration is not
// used: the light stays on until UnSignal.
void TTPPSimonSignal::Signal(EPsimonDuration /*duration*/) {
  if (m_signaling) return;
  const float current = m_Signal->Transform()->m_Alpha;
  m_UnlightAnim->StopAnimation();
  // The rate is the distance left to -1 over 0.15 seconds, so the fade lasts equally long from any
  // start: from 0 it is 1 / 0.15, about 6.67 per second, and from -0.4 it is 0.6 / 0.15 = 4.
  m_LightAnim->m_AlphaDeltaPerSec = (current + 1.0f) / 0.15f;
  m_LightAnim->StartAnimation();
  m_signaling = true;
  DebugLog("Signal:" + std::to_string(m_Index));
  PlaySoundEvent("SFX_Signal" + std::to_string(m_Index));
}

// m_signaling drops at once, not at the end of the fade, so IsStageComplete counts this signal as
// answered within the same press. A dark signal returns early, which lets ResetPsimon call Reset
// on all four.
void TTPPSimonSignal::UnSignal(bool withPulse) {
  if (!m_signaling) return;
  if (withPulse) m_Pulse->StartParticleEmitterGroup();
  m_LightAnim->StopAnimation();
  const float current = m_Signal->Transform()->m_Alpha;
  m_UnlightAnim->m_AlphaDeltaPerSec = (0.0f - current) / 0.15f;
  m_UnlightAnim->StartAnimation();
  m_signaling = false;
  DebugLog("UnSignal:" + std::to_string(m_Index));
}

// ---------------------------------------------------------------------------------------
// Tuber

TTPTuber::TTPTuber(TToadPosterLevel* level, int32_t index) : m_Level(level), m_Index(index) {
  SetName("Tuber" + std::to_string(index));
  Transform()->m_Position = kTuberPositions[index];
  m_Tuber = Picture("tuber", kPsimonArt + "Tuber" + std::to_string(index + 1) + ".png", this);
  // The tube turns about its pivot; its picture's corner stays at the tuber's origin.
  m_Tuber->Transform()->m_Anchor = kTuberPivots[index];
  m_Tuber->Transform()->m_Position = kTuberPivots[index];
  m_Tuber->AddBoundingVolume(new TPixelPerfectCollision(m_Tuber, 1.0f / 255.0f, "tuber"), 0);
  m_Tuber->m_IsExecutingMouseEvents = true;
  m_Tuber->m_CursorID = 14;
  m_Tuber->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTuberPress(); });
  m_Glow = Picture("tuberGlow", kPsimonArt + "GLOW_Tuber" + std::to_string(index + 1) + ".png", this);
  m_Glow->Transform()->m_Position = kGlowOffsets[index];
  m_Glow->Transform()->m_Alpha = 0;
  m_Bubbles = new TBaseSceneNode(kBubbleOffsets[index], this);
  m_Bubbles->AddParticleEmitter("TPTuberFailBubble" + std::to_string(index), "fail" + std::to_string(index), nullptr,
                                true, false, false);
  m_Shake = std::make_unique<TRotateShakeAnim>(m_Tuber, -5.0f, 5.0f, 50.0f, true, true, 250.0f);
  m_GlowPulse = std::make_unique<TFadeHoldFadeAnim>(m_Glow, 0.0f, -1.0f, 0.0f, 250.0f, 250.0f, 250.0f, false, false);
  // The check keeps a hold that begins during the level's teardown from starting a new shake.
  m_GlowPulse->AddOnHoldStartListener([this] {
    if (m_Level->Destroying()) return;
    m_Shake->StopAnimation();
    m_Shake->StartAnimation();
  });
}

TTPTuber::~TTPTuber() { StopAnimations(); }

// The glow stops first because its hold listener is what starts the shake. The level's destructor
// and the tuber's own both call this, so it must stand being run twice.
void TTPTuber::StopAnimations() {
  if (m_GlowPulse) m_GlowPulse->StopAnimation();
  if (m_Shake) m_Shake->StopAnimation();
}

void TTPTuber::OnTuberPress() { m_Level->OnTuberPress(m_Index); }

// Each effect is stopped before it starts so that a quick second press begins it afresh. A wrong
// press relies on this too: OnTuberPress calls here, and ResetPsimon may then call here again for
// the same tube.
void TTPTuber::ShakeAndBake(bool good) {
  if (good) {
    m_GlowPulse->StopAnimation();
    m_GlowPulse->StartAnimation();
    return;
  }
  m_Shake->StopAnimation();
  m_Shake->StartAnimation();
  m_Bubbles->StartParticleEmitterGroup();
}

// ---------------------------------------------------------------------------------------
// Fairy

TTPFairy::TTPFairy(TToadPosterLevel* level, int32_t id, TAnimationTank* tank) : m_Level(level), m_ID(id) {
  SetName("Fairy" + std::to_string(id));
  m_Fairy = Picture("fairy", kArt + "AMB_magic_hermitcrab.png", this);
  m_Fairy->SetAnchorToImageCenter();
  m_Glow = Picture("glow", kArt + "Fairy\\GLOW_Fairy" + std::to_string(id) + ".png", this);
  m_Glow->SetAnchorToImageCenter();
  m_Glow->Transform()->m_Scale = TVec3(6, 6, 1);
  m_Glow->Transform()->m_Alpha = 0;
  // Random rates let the four glows drift out of step: a draw of 2090 gives about 0.48 and 3564
  // about 0.28.
  const float pulse = 1000.0f / static_cast<float>(RandomBetween(2090, 3564));
  m_GlowPulse = std::make_unique<TAlphaPulsateAnim>(m_Glow, -1.0f, -0.6f, pulse, true, false, 0.0f);
  // Both fades drive the fairy node itself, not one of its pictures. At 3.33 per second a full
  // fade takes about 0.3 seconds.
  m_FadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 3.33f, false);
  m_FadeIn = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 3.33f, true);
  m_Trail = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Trail->AddParticleEmitter("TPShellTrail" + std::to_string(id), "MagicFairyTrailXXX" + std::to_string(id), nullptr,
                              false, false, false);
  m_LeaveDelay = std::make_unique<TDelayAnim>(false, 1500.0f, [this] { OnLeaveDelayStop(); });
  SetGoToTubePath(tank);
  SetLeaveTubePath(tank);
  SetMeanderPath(tank);
}

// m_Armed goes first, so a stop callback set off below returns before it reads m_Level. The bank's
// paths are left alone because the level's destructor has stopped them and released the bank.
TTPFairy::~TTPFairy() {
  m_Armed = false;
  if (m_LeaveDelay) m_LeaveDelay->StopAnimation();
  if (m_FadeOut) m_FadeOut->StopAnimation();
  if (m_FadeIn) m_FadeIn->StopAnimation();
  if (m_GlowPulse) m_GlowPulse->StopAnimation();
}

namespace {

// The bank's animation of the name bound to the node, with a trigger on its stop (or
// start) that reaches the fairy while armed.
TBaseAnimation* BindBankPath(TAnimationTank* tank, const std::string& name, TBaseSceneNode* node, bool onStart,
                             std::function<void()> callBack, TTriggerListenerListener*& trigger) {
  // A null bank counts as one without the name. Either miss leaves the path and the trigger null,
  // which the fairy's methods test for before use.
  TBaseAnimation* path = tank != nullptr ? tank->GetAnimation(name) : nullptr;
  if (path == nullptr) {
    LogWarning("Toad poster: the animation bank has no " + name);
    return nullptr;
  }
  path->SetSceneNode(node);
  // The first argument arms the trigger from the start, in contrast to the level's stage trigger,
  // which is built disarmed.
  trigger = new TTriggerListenerListener(true, std::move(callBack), false);
  if (onStart)
    path->AddOnStartAnimationListener(trigger);
  else
    path->AddOnStopAnimationListener(trigger);
  return path;
}

}  // namespace

// Fairy 0 asks for FAIRY_GO_TO_TUBE_0, fairy 1 for FAIRY_GO_TO_TUBE_1 and so on.
bool TTPFairy::SetGoToTubePath(TAnimationTank* tank) {
  m_GoToTube = BindBankPath(tank, "FAIRY_GO_TO_TUBE_" + std::to_string(m_ID), this, false,
                            [this] { OnGoToTubeStop(); }, m_GoToTubeTrigger);
  return m_GoToTube != nullptr;
}

bool TTPFairy::SetLeaveTubePath(TAnimationTank* tank) {
  m_LeaveTube = BindBankPath(tank, "FAIRY_LEAVE_TUBE_" + std::to_string(m_ID), this, false,
                             [this] { OnLeaveTubeStop(); }, m_LeaveTubeTrigger);
  return m_LeaveTube != nullptr;
}

// The trigger sits on the start and has an empty callback, as nothing waits for the wandering.
bool TTPFairy::SetMeanderPath(TAnimationTank* tank) {
  m_Meander = BindBankPath(tank, "FAIRY_MEANDER_" + std::to_string(m_ID), this, true, [] {}, m_MeanderTrigger);
  // The wandering never ends, whatever kind of animation the bank stores for it.
  if (auto* path = dynamic_cast<TAnimationPath*>(m_Meander))
    path->SetIsLooping(true);
  else if (auto* timed = dynamic_cast<TBaseTimeAnimation*>(m_Meander))
    timed->m_Loop = true;
  return m_Meander != nullptr;
}

// Must run while the bank is alive, since it owns the paths and triggers. Disarming comes before
// the stops; otherwise a stopped flight would count as an arrival and a stopped departure would
// start the leave delay.
void TTPFairy::PrepDestroyFairy() {
  m_Armed = false;
  for (TTriggerListenerListener* trigger : {m_GoToTubeTrigger, m_LeaveTubeTrigger, m_MeanderTrigger})
    if (trigger != nullptr) trigger->m_TriggerListener = false;
  for (TBaseAnimation* path : {m_GoToTube, m_LeaveTube, m_Meander})
    if (path != nullptr) path->StopAnimation();
}

void TTPFairy::GoToTube() {
  if (m_GoToTube == nullptr) {
    // Without its flight the fairy counts as arrived, so that the game can start.
    m_Level->OnFairyInTube();
    return;
  }
  m_GlowPulse->StartAnimation();
  m_GoToTube->StartAnimation();
  m_Trail->StartParticleEmitterGroup();
}

// This just raises the level's count; the game itself is started later from OnUpdate, outside the
// animation callback.
void TTPFairy::OnGoToTubeStop() {
  if (!m_Armed || m_Level->Destroying()) return;
  m_Level->OnFairyInTube();
  Hide(true);
  m_Trail->PauseParticleEmitterGroup();
}

// Show undoes the fade made on arrival. The end of this path starts the 1.5 second delay, and the
// end of the delay releases the fairy and starts its wandering.
void TTPFairy::LeaveTube() {
  if (m_LeaveTube == nullptr) return;
  m_Trail->StartParticleEmitterGroup();
  Show(true);
  m_GlowPulse->StartAnimation();
  m_LeaveTube->StartAnimation();
}

void TTPFairy::OnLeaveTubeStop() {
  if (!m_Armed || m_Level->Destroying()) return;
  m_LeaveDelay->StartAnimation();
}

// The fairy moves to the main root before its wandering starts, so that path runs wholly under the
// new parent.
void TTPFairy::OnLeaveDelayStop() {
  if (!m_Armed || m_Level->Destroying()) return;
  m_Level->OnFairyReleased(m_ID);
  Meander();
  m_Trail->PauseParticleEmitterGroup();
}

// Reached after the leave delay and, for a game already won, straight from
// OnPsimonCompleted(false). It clears the inner picture's alpha and not the node's, because the
// glow is a child of the same node.
void TTPFairy::Meander() {
  m_Fairy->Transform()->m_Alpha = 0;  // only the glow wanders on
  m_GlowPulse->StartAnimation();
  if (m_Meander != nullptr) m_Meander->StartAnimation();
}

// The opposite fade stops first, since both write the node's alpha and would pull against each
// other. Show does the same the other way round.
void TTPFairy::Hide(bool animated) {
  m_FadeIn->StopAnimation();
  if (animated)
    m_FadeOut->StartAnimation();
  else
    Transform()->m_Alpha = 0;
}

void TTPFairy::Show(bool animated) {
  m_FadeOut->StopAnimation();
  if (animated)
    m_FadeIn->StartAnimation();
  else
    Transform()->m_Alpha = 1;
}

// ---------------------------------------------------------------------------------------
// Helmet

TTPHelmet::TTPHelmet(TToadPosterLevel* level) : m_Level(level) {
  SetName("Helmet");
  m_Bubbles = new TBaseSceneNode(TVec3(774, 395, 0), this);
  m_Bubbles->AddParticleEmitter("TPHelmBubble", "helm_emitter", nullptr, true, false, false);
  m_HelmLight = Picture("helmLight", kArt + "helmetLight_Add.png", this);
  m_HelmLight->SetAnchorToImageCenter();
  m_HelmLight->Transform()->m_Position = TVec3(862.5f, 490, 0);
  for (size_t i = 0; i < 4; ++i) {
    const TBeamPlan& plan = kBeams[i];
    TSceneNode* light = Picture("helmBeamLight", kArt + "beam" + std::to_string(i) + "_add.png", this);
    light->SetAnchorToImageCenter();
    // This value lasts until the first OnUpdate, which copies the beam's alpha over it.
    light->Transform()->m_Alpha = -1;
    light->Transform()->m_Position = plan.position;
    light->Transform()->SetRotation(plan.rotation);
    m_BeamLights[i] = light;
    TSceneNode* beam = Picture("beam", kArt + "beam" + std::to_string(i) + ".png", this);
    beam->Transform()->m_Scale = TVec3(2, 2, 1);
    beam->Transform()->m_Alpha = 0;
    // The anchor is the middle of the right-hand edge, so the beam swings about the end where its
    // light is centred. A picture of 200 by 60 gets the anchor (200, 30).
    beam->Transform()->m_Anchor = TVec3(static_cast<float>(beam->GetCurrentVisualWidth()),
                                        static_cast<float>(beam->GetCurrentVisualHeight()) / 2.0f, 0);
    beam->Transform()->m_Position = plan.position;
    beam->Transform()->SetRotation(plan.rotation);
    m_Beams[i] = beam;

    // Random timings keep the beams from moving together. A draw of 500 gives a fade rate of 2 per
    // second, so half a second, and 999 gives about a full second.
    const float fadeRate = 1000.0f / static_cast<float>(RandomBetween(500, 999));
    const float cycle = static_cast<float>(RandomBetween(5000, 7999));
    const float pulseRate = 1000.0f / static_cast<float>(RandomBetween(1500, 2006));
    auto* fadeIn = new TAlphaAnim(beam, -1.0f, 0.0f, fadeRate, false);
    auto* swing = new TRotateBounceAnim(beam, plan.swingFrom, plan.swingTo, cycle, true, false, 0.0f);
    swing->SetEaseType(ESlowEaseInAndOut);
    auto* pulse = new TAlphaPulsateAnim(beam, -1.0f, -0.6f, pulseRate, true, false, 0.0f);
    // Fade-in and swing share the first path node. The pulse waits in the next one because it and
    // the fade both write the beam's alpha; its range begins at -1, where the fade ends.
    m_BeamPaths[i] = std::make_unique<TAnimationPath>(fadeIn, false);
    m_BeamPaths[i]->AddAnimationToLastNode(swing);
    m_BeamPaths[i]->AddPathNode(pulse);
  }
  // At 2.5974 per second the helmet is gone in about 0.385 seconds, and the beams run until then.
  // The level's destructor raises its flag before it stops this fade, so a stop in teardown is not
  // taken for an opened helmet.
  m_Fade = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.5974f, false);
  m_Fade->AddOnStopAnimationListener([this] {
    if (m_Level->Destroying()) return;
    StopBeams();
    m_Level->OnHelmetOpened();
  });
}

TTPHelmet::~TTPHelmet() { StopAnimations(); }

void TTPHelmet::StopAnimations() {
  if (m_Fade) m_Fade->StopAnimation();
  StopBeams();
}

void TTPHelmet::StartBeams() {
  for (auto& path : m_BeamPaths) path->StartPath(0);
  m_Bubbles->StartParticleEmitterGroup();
}

void TTPHelmet::StopBeams() {
  for (auto& path : m_BeamPaths)
    if (path) path->StopAllAnimation();
}

void TTPHelmet::FadeOut(bool animated) {
  if (animated) {
    m_Fade->StartAnimation();
  } else {
    Transform()->m_Alpha = 0;
  }
  m_Bubbles->PauseParticleEmitterGroup();
}

// The lights have no animation of their own: each copies its beam's alpha, and the helmet light
// takes the mean. Beams at -1, -1, -0.6 and -0.6 sum to -3.2, so it gets -0.8.
void TTPHelmet::OnUpdate(float frameTime) {
  TBaseSceneNode::OnUpdate(frameTime);
  float sum = 0;
  for (size_t i = 0; i < 4; ++i) {
    const float alpha = m_Beams[i]->Transform()->m_Alpha;
    m_BeamLights[i]->Transform()->m_Alpha = alpha;
    sum += alpha;
  }
  m_HelmLight->Transform()->m_Alpha = sum / 4.0f;
}

// ---------------------------------------------------------------------------------------
// Level

TToadPosterLevel::TToadPosterLevel(TToadPosterSaveState* record)
    : TBaseLevelSceneGraph("CAVE", EToadPoster),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TToadPosterLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // Tubers, helmet and fairies hang from the front root; a released fairy moves to the main root.
  m_FrontRoot = new TBaseSceneNode();
  m_FrontRoot->SetName("ToadPosterFrontRoot");
  AddNode(10, m_FrontRoot, 2);
  m_mainRoot = new TBaseSceneNode();
  m_mainRoot->SetName("ToadPosterMainRoot");
  AddNode(5, m_mainRoot, 1);
  m_BackRoot = new TBaseSceneNode();
  m_BackRoot->SetName("ToadPosterBackRoot");
  AddNode(1, m_BackRoot, 0);

  for (int32_t i = 0; i < 4; ++i) {
    auto* tuber = new TTPTuber(this, i);
    m_FrontRoot->AddChild(tuber, true);
    tuber->MoveToBottomLayer();
    m_tubers[static_cast<size_t>(i)] = tuber;
    auto* signal = new TTPPSimonSignal(this, i);
    AddNode(0, signal, 2);
    m_signals[static_cast<size_t>(i)] = signal;
  }
  // The stop of this delay, 250 ms after its start, runs OnAdvanceToNextStage. The trigger is
  // built disarmed, so no stage can light before OnScreenEnter.
  m_stageDelay = std::make_unique<TDelayAnim>(false, 250.0f);
  m_stageDelayTrigger = new TTriggerListenerListener(false, [this] { OnAdvanceToNextStage(); }, false);
  m_stageDelay->AddOnStopAnimationListener(m_stageDelayTrigger);

  m_helmet = new TTPHelmet(this);
  m_FrontRoot->AddChild(m_helmet, true);
  // The bank is loaded before the fairies are built, because their constructors look up their
  // paths in it.
  m_fairyTank = std::make_unique<TAnimationTank>();
  m_fairyTank->LoadAnimations(kBank);
  for (int32_t id = 0; id < kFairyCount; ++id) {
    auto* fairy = new TTPFairy(this, id, m_fairyTank.get());
    m_FrontRoot->AddChild(fairy, true);
    m_fairy[static_cast<size_t>(id)] = fairy;
  }
  m_skipTimer = new TSkipTimer("ColorTubers", m_SaveState->SkipTimerSaveState(), [this] { OnSkip(); }, nullptr);
  AddNode(10000, m_skipTimer, 2);
}

// The flag goes up first for the callbacks that test Destroying. The stage trigger is disarmed
// before its delay is stopped and, as the delay owns it, before the delay is released. The bank
// goes last, once the fairies have stopped its paths.
TToadPosterLevel::~TToadPosterLevel() {
  m_Destroying = true;
  for (TTPFairy* fairy : m_fairy) fairy->PrepDestroyFairy();
  m_stageDelayTrigger->m_TriggerListener = false;
  m_stageDelay->StopAnimation();
  m_stageDelay.reset();
  m_helmet->StopAnimations();
  for (TTPTuber* tuber : m_tubers) tuber->StopAnimations();
  m_fairyTank.reset();
}

bool TToadPosterLevel::StageTriggerArmed() const { return m_stageDelayTrigger->m_TriggerListener; }

// The name is compared in upper case, so open_helmet works too. The result stays empty either way.
void TToadPosterLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& /*params*/,
                                       std::string& result) {
  result.clear();
  if (UpperCaseAscii(functionName) != "OPEN_HELMET") return;
  PlaySoundEvent("SFX_OpenHelmet");
  OpenHelmet();
}

// The trigger must be armed before ApplySaveState, which can lead to ResetPsimon; with the trigger
// disarmed that returns early and no stage would light.
void TToadPosterLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  m_stageDelayTrigger->m_TriggerListener = true;
  ApplySaveState();
}

// With the helmet closed, just the beams run. With it open and the game not won, the game starts
// directly, without flights or tip. With the game won, the finished scene is set up.
void TToadPosterLevel::ApplySaveState() {
  if (!m_SaveState->m_helmetOpened) {
    m_helmet->StartBeams();
    return;
  }
  m_helmet->Transform()->m_Alpha = 0;
  m_SaveState->m_psimonStarted = true;
  if (!m_SaveState->m_psimonComplete)
    StartPsimon();
  else
    OnPsimonCompleted(false);
}

void TToadPosterLevel::OnScreenExit() {
  m_stageDelayTrigger->m_TriggerListener = false;
  TBaseLevelSceneGraph::OnScreenExit();
}

void TToadPosterLevel::OnUpdate(float /*dt*/) {
  // Both flags are needed: m_psimonStarted prevents a second start on the next frame, and
  // m_psimonComplete prevents one after the win, when StopPsimon has cleared the first flag but
  // the count still stands at four.
  if (m_fairiesInTube >= kFairyCount && !m_SaveState->m_psimonStarted && !m_SaveState->m_psimonComplete) {
    ShowTip("PSIMON_STARTED");
    StartPsimon();
  }
}

// The flag is set before the fade and the flights end, so leaving halfway counts as opened and the
// next entry goes straight to the game.
void TToadPosterLevel::OpenHelmet() {
  ShakeScreen(2, 500);
  m_SaveState->m_helmetOpened = true;
  m_helmet->FadeOut(true);
  for (TTPFairy* fairy : m_fairy) fairy->GoToTube();
}

void TToadPosterLevel::OnHelmetOpened() { m_helmet->Transform()->m_Alpha = 0; }

void TToadPosterLevel::OnFairyInTube() { ++m_fairiesInTube; }

// ResetPsimon comes last because it starts the delay that lights the first stage. A game therefore
// begins with the same shake and bubbles as a wrong press.
void TToadPosterLevel::StartPsimon() {
  EnableSkip();
  SetSkipActive(true);
  m_skipTimer->SetIsExecutingMouseEvents(true);
  m_SaveState->m_psimonStarted = true;
  ResetPsimon();
}

// Clearing this flag sends later tube presses to the plain wiggle in OnTuberPress.
void TToadPosterLevel::StopPsimon() { m_SaveState->m_psimonStarted = false; }

void TToadPosterLevel::ResetPsimon() {
  DebugLog("reset");
  // Away from the screen a reset waits for the player's return.
  if (!StageTriggerArmed()) return;
  // The record is reset before the delay starts, as the end of the delay reads the current stage
  // from it.
  m_SaveState->Reset();
  for (TTPTuber* tuber : m_tubers) tuber->ShakeAndBake(false);
  for (TTPPSimonSignal* signal : m_signals) signal->Reset();
  m_stageDelay->StartAnimation();
}

// Completion is tested before a stage is fetched, because the last right press may have moved the
// record past the final stage. The win is then declared here, one delay after that press.
void TToadPosterLevel::OnAdvanceToNextStage() {
  if (m_Destroying) return;
  if (m_SaveState->IsPsimonComplete()) {
    OnPsimonCompleted(true);
    return;
  }
  if (const TTPPSimonStage* stage = m_SaveState->GetCurrentStage()) ProcessStage(*stage);
}

void TToadPosterLevel::ProcessStage(const TTPPSimonStage& stage) {
  for (int32_t i = 0; i < 4; ++i)
    if (stage.GetDurations(i) != ENotUsed) m_signals[static_cast<size_t>(i)]->Signal(stage.GetDurations(i));
}

// Reads the lit flags of the signals this stage uses. With 0 and 2 in use, answering 0 leaves 2
// lit and gives false; answering 2 as well gives true. Having no current stage counts as complete.
bool TToadPosterLevel::IsStageComplete() const {
  const TTPPSimonStage* stage = m_SaveState->GetCurrentStage();
  if (stage == nullptr) return true;
  for (int32_t i = 0; i < 4; ++i)
    if (stage->GetDurations(i) != ENotUsed && m_signals[static_cast<size_t>(i)]->Signaling()) return false;
  return true;
}

// Outside the game a press just wiggles the tube. During it the signal's lit flag decides, so a
// press in the 250 ms between stages, when nothing is lit, counts as wrong and resets the game.
void TToadPosterLevel::OnTuberPress(int32_t index) {
  if (index < 0 || index >= 4) return;
  TTPTuber* tuber = m_tubers[static_cast<size_t>(index)];
  if (!m_SaveState->m_psimonStarted) {
    PlaySoundEvent("SFX_TubeWiggle");
    tuber->m_Shake->StopAnimation();
    tuber->m_Shake->StartAnimation();
    return;
  }
  if (m_signals[static_cast<size_t>(index)]->Signaling()) {
    tuber->ShakeAndBake(true);
    OnTuberGoodPress(index, 0);
    PlaySoundEvent("SFX_TubeCorrect");
  } else {
    tuber->ShakeAndBake(false);
    OnTuberBadPress();
    PlaySoundEvent("SFX_TubeWrong");
  }
}

void TToadPosterLevel::OnTuberGoodPress(int32_t index, float /*time*/) {
  TTPPSimonSignal* signal = m_signals[static_cast<size_t>(index)];
  // The signal goes out before the stage is tested, since IsStageComplete reads its flag;
  // otherwise the last press of a stage would not finish it.
  signal->UnSignal(true);
  if (IsStageComplete()) {
    m_SaveState->NextStage();
    m_stageDelay->StartAnimation();
    DebugLog("Starting STage:" + std::to_string(m_SaveState->m_currStageID));
  }
  signal->Reset();
}

void TToadPosterLevel::OnTuberBadPress() { ResetPsimon(); }

// success is true for a win or a skip and false when a finished game is entered again. Re-entry
// repeats no task step, music layer or sound: it removes the darkness at once and sets the fairies
// wandering without their flight out.
void TToadPosterLevel::OnPsimonCompleted(bool success) {
  SetSkipActive(false);
  m_SaveState->m_psimonComplete = true;
  StopPsimon();
  // Hiding the nodes also covers a skip in mid-stage, when a signal may still be lit.
  for (TTPPSimonSignal* signal : m_signals) signal->Transform()->SetVisible(false);
  if (success) {
    SetTaskStepComplete("TASK_BEAT_SIMON_GAME", "PLAY_SIMON_GAME");
    ReleaseLights();
    IncMusicLayer();
    PlaySoundEvent("SFX_PsimonComplete");
    return;
  }
  SetItemActiveVisible("AMB_Darkness", false);
  for (TTPFairy* fairy : m_fairy) fairy->Meander();
}

void TToadPosterLevel::ReleaseLights() {
  ShakeScreen(4, 1000);
  for (TTPFairy* fairy : m_fairy) fairy->LeaveTube();
  SetItemPath("AMB_Darkness", "FADE_OUT");
}

void TToadPosterLevel::OnFairyReleased(int32_t id) {
  if (id < 0 || id >= kFairyCount) return;
  m_fairy[static_cast<size_t>(id)]->ChangeParent(m_mainRoot);
}

// Gives null for an index outside 0 to 3, so callers have to test the result.
TTPPSimonSignal* TToadPosterLevel::GetSignals(int32_t index) const {
  return index >= 0 && index < 4 ? m_signals[static_cast<size_t>(index)] : nullptr;
}

void TToadPosterLevel::EnableSkip() { m_skipTimer->SetSaveState(m_SaveState->SkipTimerSaveState()); }

void TToadPosterLevel::SetSkipActive(bool value) { m_skipTimer->SetSkipActive(value); }

// A skip takes the same route as a win, with the same task step, fairy release and music layer.
void TToadPosterLevel::OnSkip() {
  m_SaveState->m_psimonComplete = true;
  OnPsimonCompleted(true);
}
