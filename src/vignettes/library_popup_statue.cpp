/*
 * Raises a pop-up statue from a dragged tab, flies a particle trail along a spline, and plays the
 * chain of light that frees the tab and later opens the floor. The sun's fades lead to the trail,
 * whose end calls EnableTab on the statue. A full pull starts the statue's mouth, eye and beam
 * fades; the chain's OnLaserFadeInStart begins its second half, which ends in m_onFloorOpen. Steps
 * are linked by stop listeners, which StopAnimation runs too, so closing and destruction must
 * block or clear them. After OnScreenExit, OnScreenEnter has to switch the triggers on again.
 */
#include "vignettes/library_popup_statue.h"

#include <cmath>
#include <initializer_list>

#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Pop_up_Book\\";
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

// The tab's handle runs along this line; its progress is the raise's.
const TVec3 kTabLineStart(128, 10, 0);
const TVec3 kTabLineEnd(195, -186, 0);
const TVec3 kDummyTabRest(45, 20, 0);
const TVec3 kDummyTabOut(65, -32, 0);

// The node owns the volume once AddBoundingVolume accepts it; a refused one still belongs to this
// function and is deleted here.
void AddPixelHit(TSceneNode* node) {
  auto* hit = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  if (!node->AddBoundingVolume(hit, 0)) delete hit;
}

// Stops the animation without letting its end run into a part being taken apart.
void Quiet(TBaseAnimation* animation) {
  if (animation == nullptr) return;
  animation->ClearOnStopAnimationListeners(true);
  animation->StopAnimation();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TLBPopupStatue

TLBPopupStatue::TLBPopupStatue(TLBPopupBookHooks* vignette) : m_vignette(vignette) {
  SetName("statue");
  // An invisible handle, moved by the drag along the tab line. The tab that the player sees and
  // presses is m_dummyTab, which hangs on the statue's top and so rides up with it.
  m_tab = new TBaseSceneNode();
  m_tab->SetName("statueTabHandle");
  m_tab->Transform()->m_Position = kTabLineStart;
  m_tab->Transform()->m_Alpha = 0.0f;
  m_tab->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 10.0f, ""), 0);
  AddChild(m_tab, true);

  // Base, mid and top are nested, so their offsets add up: folded, the top is at 32 + 5 + 10 = 47
  // across and 64 - 45 + 16 = 35 down. Base and mid draw their children first, so a lower part
  // covers the one that slides out of it.
  m_base = NewPicture("statue_base", kArt + "statue_base.png", this, 32.0f, 64.0f);
  m_base->m_renderChildrenFirst = true;
  m_mid = NewPicture("statue_mid", kArt + "statue_mid.png", m_base, 5.0f, -45.0f);
  m_mid->m_renderChildrenFirst = true;
  m_topNode = new TBaseSceneNode();
  m_topNode->SetName("statueTop");
  m_topNode->Transform()->m_Position.SetVec(10.0f, 16.0f, 0.0f);
  m_mid->AddChild(m_topNode, true);

  m_dummyTab = NewPicture("statue_tab", kArt + "statue_tab.png", m_topNode, kDummyTabRest.X(), kDummyTabRest.Y());
  m_dummyTab->m_CursorID = kHandCursor;
  AddPixelHit(m_dummyTab);
  m_dummyTab->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTabPress(); });
  m_dummyTab->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnTabRelease(); });
  // The tab moves with the statue and the cursor can leave it; without the outside release the
  // drag would go on after the button is up.
  m_dummyTab->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnTabRelease(); });
  m_dummyTab->Transform()->SetVisible(false);
  m_tabGlow = NewPicture("statue_tab", kArt + "statue_tab.png", m_topNode, kDummyTabOut.X(), kDummyTabOut.Y(), -1.0f);
  m_tabGlow->Transform()->SetVisible(false);

  m_top = NewPicture("statue_top", kArt + "statue_top.png", m_topNode, 0.0f, 0.0f);
  m_head = NewPicture("statue_face", kArt + "statue_face.png", m_top, 25.0f, -12.0f);
  m_eye = NewPicture("eyes_add", kArt + "eyes_add.png", m_head, 15.0f, 21.0f, 0.0f);
  m_Laser = NewPicture("eyebeam_add", kArt + "eyebeam_add.png", m_head, -673.0f, 15.5f, 0.0f);
  m_mouth = NewPicture("mouth_glow_add", kArt + "mouth_glow_add.png", m_head, -44.0f, 31.0f, 0.0f);
  m_bookCase = NewPicture("BC_statue", kArt + "BC_statue.png", this, 0.0f, 0.0f);
  CreateAnimations();
}

void TLBPopupStatue::CreateAnimations() {
  auto expand = [](TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms) {
    auto move = std::make_unique<TLinePathTimeAnim>(node, from, to, ms, false, false);
    move->SetEaseType(ESlowEaseInAndOut);
    return move;
  };
  m_expandPath = std::make_unique<TTimeAnimationPath>(false, false);
  m_expandPath->SetEaseType(ESlowEaseInAndOut);
  // The three moves shift the top by (46, -94), (-17, -57) and (37, -55), together 66 across and
  // 206 up. Their times add up to 3500 ms, the time of m_tabMove.
  auto top = expand(m_topNode, TVec3(10, 16, 0), TVec3(56, -78, 0), 1500.0f);
  auto mid = expand(m_mid, TVec3(5, -45, 0), TVec3(-12, -102, 0), 1000.0f);
  auto base = expand(m_base, TVec3(32, 64, 0), TVec3(69, 9, 0), 1000.0f);
  // Kept before the moves below empty the unique_ptrs: the path owns the steps, and OnScreenExit
  // uses these pointers to stop them.
  m_expandTop = top.get();
  m_expandMid = mid.get();
  m_expandBase = base.get();
  m_expandPath->AddPathNode(std::move(top));
  m_expandPath->AddPathNode(std::move(mid));
  m_expandPath->AddPathNode(std::move(base));

  m_tabDrag = std::make_unique<TMouseDragOnLineAnim>(m_tab, kTabLineStart, kTabLineEnd, true, false, 1000.0f);
  m_tabDragListener = new TMouseDragProgressListener(m_tabDrag.get());
  // While the handle is dragged, this listener passes the drag's progress to the raise, so the
  // statue follows the mouse and not a clock.
  m_tabDragListener->AddAnimation(m_expandPath.get());
  m_tabDrag->AddOnFrameListener(m_tabDragListener);
  m_tabMove = std::make_unique<TLinePathTimeAnim>(m_tab, kTabLineStart, kTabLineEnd, 3500.0f, false, false);

  // The glow pictures use negative alphas: 0 is unseen and -1 full. The three times are fade in,
  // hold and fade out, so the mouth takes 1500 ms.
  m_mouthFade = std::make_unique<TFadeHoldFadeAnim>(m_mouth, 0.0f, -1.0f, 0.0f, 500.0f, 500.0f, 500.0f, false, false);
  m_mouthFade->AddOnStopAnimationListener([this] { OnMouthFadeStop(); });
  m_eyeFadeIn = std::make_unique<TFadeHoldFadeAnim>(m_eye, 0.0f, -1.0f, -1.0f, 500.0f, 500.0f, 0.0f, false, false);
  // A switchable listener: OnScreenExit turns it off, so that stopping the eye fade does not fire
  // the beam.
  m_OnEyeFadeInStopTrigger = new TTriggerListenerListener(true, [this] { OnEyeFadeInStop(); }, false);
  m_eyeFadeIn->AddOnStopAnimationListener(m_OnEyeFadeInStopTrigger);
  m_laserFade = std::make_unique<TFadeHoldFadeAnim>(m_Laser, 0.0f, -1.0f, 0.0f, 500.0f, 500.0f, 500.0f, false, false);
  m_laserFade->AddOnFadeOutStartListener([this] { OnLaserFadeOutStart(); });
  m_laserFade->AddOnStopAnimationListener([this] { OnLaserFadeOutStop(); });
  m_eyeFadeOut = std::make_unique<TAlphaAnim>(m_eye, -1.0f, 0.0f, 2.0f, true);
  m_headShake = std::make_unique<TShakeAnim>(m_head, TVec3(-5, -5, 0), TVec3(5, 5, 0), 0.0f, true, true, 1500.0f);
  m_dummyTabReveal = std::make_unique<TLinePathTimeAnim>(m_dummyTab, kDummyTabRest, kDummyTabOut, 250.0f, false, false);
  m_dummyTabReveal->AddOnStopAnimationListener([this] { OnDummyTabRevealStop(); });
  m_tabGlowPulse = std::make_unique<TAlphaPulsateAnim>(m_tabGlow, -1.0f, 0.0f, 1.0f, true, false, 0.0f);
}

TLBPopupStatue::~TLBPopupStatue() {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_dummyTabReveal.get(), m_tabDrag.get(), m_tabMove.get(), m_expandPath.get(), m_mouthFade.get(),
           m_eyeFadeIn.get(), m_laserFade.get(), m_eyeFadeOut.get(), m_headShake.get(), m_tabGlowPulse.get()})
    Quiet(a);
}

float TLBPopupStatue::TabProgress() const { return m_tabDrag->m_t; }

float TLBPopupStatue::RaiseProgress() const { return m_expandPath->GetT(); }

void TLBPopupStatue::StartTabDrag() {
  m_tabDrag->StartAnimation();
  PlaySoundEvent("SFX_Tab");
}

void TLBPopupStatue::StopTabDrag() { m_tabDrag->StopAnimation(); }

void TLBPopupStatue::OnTabPress() {
  StartTabDrag();
  // A statue still sinking from an earlier release is halted, so that the drag alone sets the
  // raise.
  m_expandPath->StopAnimation();
  m_tabMove->StopAnimation();
}

// The tolerance allows for float rounding: 0.99995 counts as complete, 0.9998 does not.
bool TLBPopupStatue::IsTabComplete() const { return std::fabs(m_tabDrag->m_t - 1.0f) < 0.0001f; }

// Ends a pull, with the cursor on the tab or off it. The book hears of it first, whatever the
// result. A complete pull locks the tab and starts the fades; a partial one lets the statue fold
// again.
void TLBPopupStatue::OnTabRelease() {
  if (m_vignette != nullptr) m_vignette->OnStatueTabRelease();
  StopTabDrag();
  if (IsTabComplete()) {
    PlaySoundEvent("SFX_LaserJesusFire");
    EnableMouse(false);
    m_mouthFade->StartAnimation();
    m_headShake->StartAnimation();
    // As long as the fades that follow: mouth 1500, eyes 1000 and beam 1500 make 4000.
    if (m_vignette != nullptr) m_vignette->LockWheel(4000.0f);
    SetTaskStepComplete("TASK_OPEN_STATUE_DOOR", "PULL_STATUE_TAB");
    return;
  }
  // Sinks back from where it was let go: the reversed timeline starts at 1 - t.
  const float t = m_expandPath->GetT();
  // t is read before the restart and set after it, so that StartAnimation cannot lose the place.
  // Let go at 0.3, the timeline is set to 0.7 and has 0.3 left to sink.
  m_expandPath->StopAnimation();
  m_expandPath->StartAnimation();
  m_expandPath->SetT(1.0f - t);
  m_expandPath->m_IsPlayingInReverse = true;
}

// With animate, the tab slides out first and takes no presses until OnDummyTabRevealStop makes it
// live; without it, the tab is live and glowing at once.
void TLBPopupStatue::EnableTab(bool animate) {
  m_dummyTab->Transform()->SetVisible(true);
  if (animate) {
    m_dummyTab->m_IsExecutingMouseEvents = false;
    m_dummyTabReveal->StartAnimation();
    return;
  }
  m_dummyTab->m_IsExecutingMouseEvents = true;
  m_tabGlow->Transform()->SetVisible(true);
  m_tabGlowPulse->StartAnimation();
}

void TLBPopupStatue::OnDummyTabRevealStop() {
  // ApplySaveState slides the tab out for a raised statue too; this check, made when the 250 ms
  // slide ends, keeps that tab dead and without its glow.
  if (m_vignette != nullptr && m_vignette->IsLibrarianRaised()) {
    m_dummyTab->m_IsExecutingMouseEvents = false;
    return;
  }
  m_tabGlow->Transform()->m_Alpha = -1.0f;
  m_tabGlow->Transform()->SetVisible(true);
  m_dummyTab->m_IsExecutingMouseEvents = true;
  m_tabGlowPulse->StartAnimation();
}

void TLBPopupStatue::EnableMouse(bool enabled) {
  m_dummyTab->m_IsExecutingMouseEvents = enabled;
  if (!enabled) m_tabGlow->Transform()->SetVisible(false);
}

// Leaves the tab alone until the swirl is selected. For a raised statue the raise is played
// forward again, with the reverse flag cleared because a partial pull may have left it set, and
// presses are shut off.
void TLBPopupStatue::ApplySaveState() {
  if (m_vignette == nullptr || !m_vignette->IsSwirlSelected()) return;
  EnableTab(true);
  if (!m_vignette->IsLibrarianRaised()) return;
  m_tabGlow->Transform()->SetVisible(false);
  m_tabGlowPulse->StopAnimation();
  m_expandPath->m_IsPlayingInReverse = false;
  m_expandPath->StartAnimation();
  m_dummyTab->m_IsExecutingMouseEvents = false;
}

void TLBPopupStatue::Reset() {
  m_tabGlow->Transform()->SetVisible(false);
  m_tabGlow->Transform()->m_Alpha = -1.0f;
  m_tabGlowPulse->StopAnimation();
  m_dummyTab->m_IsExecutingMouseEvents = false;
  m_dummyTab->Transform()->m_Position = kDummyTabRest;
  m_expandPath->StopAnimation();
  m_expandPath->m_IsPlayingInReverse = false;
  m_expandPath->SetT(0.0f);
  // The path is stopped, so no frame would carry T = 0 to the nodes; EvalT puts them in their
  // folded places.
  m_expandPath->EvalT(0.0f, 0.0f, 0.0f);
  m_tabDrag->m_t = 0.0f;
  m_tab->Transform()->m_Position = kTabLineStart;
}

void TLBPopupStatue::OnMouthFadeStop() { m_eyeFadeIn->StartAnimation(); }

void TLBPopupStatue::OnEyeFadeInStop() {
  if (m_vignette != nullptr) m_vignette->OnLaserFadeInStart();
  m_laserFade->StartAnimation();
}

void TLBPopupStatue::OnLaserFadeOutStart() {
  if (m_vignette != nullptr) m_vignette->OnLaserFadeOutStart();
}

void TLBPopupStatue::OnLaserFadeOutStop() { m_eyeFadeOut->StartAnimation(); }

void TLBPopupStatue::OnScreenEnter() { m_OnEyeFadeInStopTrigger->m_TriggerListener = true; }

void TLBPopupStatue::OnScreenExit() {
  m_OnEyeFadeInStopTrigger->m_TriggerListener = false;
  // The order counts. Stopping m_dummyTabReveal can start m_tabGlowPulse, and stopping m_mouthFade
  // can start m_eyeFadeIn, so these starters come earlier in the list than what they start.
  // m_eyeFadeOut is left out: the end of the beam starts it, and it takes the eyes back to 0.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_dummyTabReveal.get(), m_tabDrag.get(), m_tabMove.get(), m_expandPath.get(), m_expandTop, m_expandMid,
           m_expandBase, m_mouthFade.get(), m_eyeFadeIn.get(), m_laserFade.get(), m_headShake.get(),
           m_tabGlowPulse.get()})
    a->StopAnimation();
}

// ---------------------------------------------------------------------------------------
// TLBPopupParticleTrail

TLBPopupParticleTrail::TLBPopupParticleTrail(bool loop, float duration, bool bounce) {
  SetName("particleTrail");
  m_splineAnim = std::make_unique<TC1SplineAnimation>(this, duration, loop, bounce);
  // Both listeners can be switched off: after OnScreenExit, a spline that ends neither pauses
  // emitters nor calls back.
  m_startTrigger = new TTriggerListenerListener(true, [this] { OnSplineStart(); }, false);
  m_stopTrigger = new TTriggerListenerListener(true, [this] { OnSplineStop(); }, false);
  m_splineAnim->AddOnStartAnimationListener(m_startTrigger);
  m_splineAnim->AddOnStopAnimationListener(m_stopTrigger);
  m_OnStartEmitterGroup = new TParticleEmitterGroup(true, false);
  AddParticleEmitterGroup(m_OnStartEmitterGroup, false);
  m_OnStopEmitterGroup = new TParticleEmitterGroup(true, false);
  AddParticleEmitterGroup(m_OnStopEmitterGroup, false);
}

TLBPopupParticleTrail::~TLBPopupParticleTrail() {
  // The callbacks lead into other objects, such as the sun chain; they are dropped so that a trail
  // being destroyed does not call out.
  m_onStartCallback = nullptr;
  m_onStopCallback = nullptr;
  Quiet(m_splineAnim.get());
}

void TLBPopupParticleTrail::AddEmitter(const std::string& liveName, const std::string& baseName) {
  // AddParticleEmitter takes the base name first, while the engine's AddEmitter below takes the
  // live name first.
  AddParticleEmitter(baseName, liveName, nullptr, true, false, false);
}

void TLBPopupParticleTrail::AddOnStopEmitter(const std::string& liveName, const std::string& baseName) {
  if (ActiveParticleEngine == nullptr) return;
  m_OnStopEmitterGroup->AddEmitter(ActiveParticleEngine->AddEmitter(liveName, baseName, true, false));
}

void TLBPopupParticleTrail::AddNode(const TVec3& position, float weight) {
  // A heap copy is handed over, so the caller may pass a temporary.
  m_splineAnim->AddNode(new TVec3(position), -1, weight);
}

void TLBPopupParticleTrail::GeneratePath() { m_splineAnim->GeneratePath(); }

void TLBPopupParticleTrail::Start() {
  m_OnStartEmitterGroup->StartGroup();
  // The constructor adds the start and stop groups first, so the loop passes over them to the
  // emitters that fly along. Starting lower would set off the stop group at launch, and a further
  // group added in the constructor would shift the index.
  for (int32_t i = 2; i < GetNumParticleEmitterGroups(); ++i) StartParticleEmitterGroup(i);
  m_splineAnim->StartAnimation();
}

void TLBPopupParticleTrail::OnSplineStart() {
  if (m_onStartCallback) m_onStartCallback();
}

void TLBPopupParticleTrail::OnSplineStop() {
  // The pause comes first, so that it cannot catch the stop group started next.
  PauseParticleEmitterGroup(-1);
  m_OnStopEmitterGroup->StartGroup();
  if (m_onStopCallback) m_onStopCallback();
}

void TLBPopupParticleTrail::OnScreenEnter() {
  m_startTrigger->m_TriggerListener = true;
  m_stopTrigger->m_TriggerListener = true;
}

void TLBPopupParticleTrail::OnScreenExit() {
  m_startTrigger->m_TriggerListener = false;
  m_stopTrigger->m_TriggerListener = false;
}

// ---------------------------------------------------------------------------------------
// TLBPopupSunChain

TLBPopupSunChain::TLBPopupSunChain(const TLBPopupSunNodes& nodes, TLBPopupStatue* statue,
                                   TLBPopupParticleTrail* trail, std::function<void()> onFloorOpen)
    : m_nodes(nodes), m_statueRight(statue), m_statueTabTrail(trail), m_onFloorOpen(std::move(onFloorOpen)) {
  m_sunSymbolFadePath =
      std::make_unique<TFadeHoldFadeAnim>(m_nodes.sunSymbol, 0.0f, -1.0f, 0.0f, 500.0f, 500.0f, 500.0f, false, false);
  m_sunSymbolFadePath->AddOnStopAnimationListener([this] { OnSunSymbolFadeStop(); });
  m_sunFadeIn = std::make_unique<TFadeHoldFadeAnim>(m_nodes.sun, 0.0f, -1.0f, -1.0f, 500.0f, 0.0f, 0.0f, false, false);
  m_sunFadeIn->AddOnStopAnimationListener([this] { OnSunFadeInStop(); });
  // Ends at -0.5, not 0, so the sun stays half lit after this fade.
  m_sunFadeOut = std::make_unique<TAlphaAnim>(m_nodes.sun, -1.0f, -0.5f, 2.0f, true);
  m_sunFadeOut->AddOnStopAnimationListener([this] { OnSunFadeOutStop(); });
  m_sunRayFadeIn =
      std::make_unique<TFadeHoldFadeAnim>(m_nodes.sunRay, 0.0f, -1.0f, -1.0f, 750.0f, 0.0f, 0.0f, false, false);
  m_sunRayFadeIn->AddOnStopAnimationListener([this] { OnSunRayFadeInStop(); });
  // The two numbers are limits and the last argument is the direction: false runs to the first,
  // here -1, so the glow appears; true runs to the second, 0, and it goes.
  m_floorOpenGlowFadeIn = std::make_unique<TAlphaAnim>(m_nodes.floorOpenGlow, -1.0f, 0.0f, 2.0f, false);
  m_floorOpenGlowFadeIn->AddOnStartAnimationListener([this] { OnFloorOpenGlowFadeInStart(); });
  m_sunFloorFadeIn =
      std::make_unique<TFadeHoldFadeAnim>(m_nodes.sunFloor, 0.0f, -1.0f, -1.0f, 684.0f, 150.0f, 0.0f, false, false);
  m_OnSunFloorFadeInStopTrigger = new TTriggerListenerListener(true, [this] { OnSunFloorFadeInStop(); }, false);
  m_sunFloorFadeIn->AddOnStopAnimationListener(m_OnSunFloorFadeInStopTrigger);
  m_sunRayFadeOut = std::make_unique<TAlphaAnim>(m_nodes.sunRay, -1.0f, 0.0f, 2.0f, true);
  m_sunRayFadeOut->AddOnStopAnimationListener([this] { OnSunRayFadeOutStop(); });
  m_floorOpenGlowFadeOut = std::make_unique<TAlphaAnim>(m_nodes.floorOpenGlow, -1.0f, 0.0f, 2.0f, true);
  m_floorOpenGlowFadeOut->AddOnStartAnimationListener([this] { OnFloorOpenGlowFadeOutStart(); });
  m_manholeFadeOut = std::make_unique<TAlphaAnim>(m_nodes.manhole, 0.0f, 1.0f, 2.0f, false);
  m_sunFloorFadeOut = std::make_unique<TAlphaAnim>(m_nodes.sunFloor, -1.0f, 0.0f, 2.0f, true);
  m_sunFloorFadeOut->AddOnStopAnimationListener([this] { OnSunFloorFadeOutStop(); });
  if (m_statueTabTrail != nullptr) m_statueTabTrail->SetOnStopCallback([this] { OnStatueTabTrailStop(); });
}

TLBPopupSunChain::~TLBPopupSunChain() {
  // The trail is not owned and its callback holds this; left in place, a trail that ends later
  // would call a dead object.
  if (m_statueTabTrail != nullptr) m_statueTabTrail->SetOnStopCallback(nullptr);
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_sunSymbolFadePath.get(), m_sunFadeIn.get(), m_sunFadeOut.get(), m_sunRayFadeIn.get(),
           m_sunRayFadeOut.get(), m_sunFloorFadeIn.get(), m_sunFloorFadeOut.get(), m_floorOpenGlowFadeIn.get(),
           m_floorOpenGlowFadeOut.get(), m_manholeFadeOut.get()})
    Quiet(a);
}

void TLBPopupSunChain::StartSun() { m_sunSymbolFadePath->StartAnimation(); }

void TLBPopupSunChain::OnSunSymbolFadeStop() {
  // OnScreenExit stops the fades with m_stopping set; without this test, the stop of one fade
  // would start the next.
  if (m_stopping) return;
  PlaySoundEvent("SFX_Sun");
  m_sunFadeIn->StartAnimation();
  if (m_nodes.sunEmitter != nullptr) m_nodes.sunEmitter->StartParticleEmitterGroup();
}

void TLBPopupSunChain::OnSunFadeInStop() {
  if (m_stopping) return;
  m_sunFadeOut->StartAnimation();
  if (m_nodes.sunEmitter != nullptr) m_nodes.sunEmitter->PauseParticleEmitterGroup();
}

void TLBPopupSunChain::OnSunFadeOutStop() {
  if (m_stopping) return;
  EnableStatueTab(true);
}

// With animate, the tab waits for the trail: OnStatueTabTrailStop calls EnableTab when it has
// flown. Without it, trail and sounds are passed over.
void TLBPopupSunChain::EnableStatueTab(bool animate) {
  if (!animate) {
    // Shown and live at once, glowing.
    if (m_statueRight != nullptr) m_statueRight->EnableTab(false);
    return;
  }
  PlaySoundEvent("SFX_StatueTabStart");
  if (m_statueTabTrail != nullptr) m_statueTabTrail->Start();
}

void TLBPopupSunChain::OnStatueTabTrailStop() {
  if (m_statueRight != nullptr) m_statueRight->EnableTab(true);
  PlaySoundEvent("SFX_StatueTabReveal");
}

// Entry to the second half: 750 ms of ray, then 684 + 150 = 834 ms of floor light before the ray
// fades again.
void TLBPopupSunChain::OnLaserFadeInStart() { m_sunRayFadeIn->StartAnimation(); }

void TLBPopupSunChain::OnSunRayFadeInStop() {
  if (m_stopping) return;
  m_sunFloorFadeIn->StartAnimation();
  if (m_nodes.sunFloorEmitter != nullptr) m_nodes.sunFloorEmitter->StartParticleEmitterGroup();
  m_floorOpenGlowFadeIn->StartAnimation();
}

void TLBPopupSunChain::OnFloorOpenGlowFadeInStart() {
  if (m_nodes.floorOpenGlowEmitter != nullptr) m_nodes.floorOpenGlowEmitter->StartParticleEmitterGroup();
}

// Needs no m_stopping test, since OnScreenExit switches its trigger off. With the trigger off the
// ray would stay lit and the floor would not open, hence OnScreenEnter.
void TLBPopupSunChain::OnSunFloorFadeInStop() { m_sunRayFadeOut->StartAnimation(); }

// Three fades start together, and the end of the floor light's fade is the one that opens the
// floor.
void TLBPopupSunChain::OnSunRayFadeOutStop() {
  if (m_stopping) return;
  m_floorOpenGlowFadeOut->StartAnimation();
  m_sunFloorFadeOut->StartAnimation();
  m_manholeFadeOut->StartAnimation();
  if (m_nodes.sunFloorEmitter != nullptr) m_nodes.sunFloorEmitter->PauseParticleEmitterGroup();
}

void TLBPopupSunChain::OnFloorOpenGlowFadeOutStart() {
  if (m_nodes.floorOpenGlowEmitter != nullptr) m_nodes.floorOpenGlowEmitter->PauseParticleEmitterGroup();
}

void TLBPopupSunChain::OnSunFloorFadeOutStop() {
  if (m_stopping) return;
  if (m_onFloorOpen) m_onFloorOpen();
}

void TLBPopupSunChain::OnScreenEnter() { m_OnSunFloorFadeInStopTrigger->m_TriggerListener = true; }

void TLBPopupSunChain::OnScreenExit() {
  m_OnSunFloorFadeInStopTrigger->m_TriggerListener = false;
  m_stopping = true;
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_floorOpenGlowFadeIn.get(), m_floorOpenGlowFadeOut.get(), m_sunSymbolFadePath.get(), m_sunFadeIn.get(),
           m_sunFadeOut.get(), m_sunRayFadeIn.get(), m_sunRayFadeOut.get(), m_sunFloorFadeIn.get(),
           m_sunFloorFadeOut.get(), m_manholeFadeOut.get()})
    a->StopAnimation();
  // Cleared again so that the chain can run the next time the book is open.
  m_stopping = false;
}
