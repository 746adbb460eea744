/*
 * Runs the frog puzzle: builds the nodes, brings them to the recorded state and carries the game
 * from placing frogs to the chest. The save record leads: a clicked frog changes it first, and
 * RotateFlies later moves the fly ring to the recorded turn and tests for the win. A win stores
 * its outcome at once, then plays a chain of delays and listeners in which the frogs leap one by
 * one and the last splash reveals the chest.
 */
#include "vignettes/frog_pond.h"

#include <string>

#include "core/cursor.h"
#include "platform/logger.h"
#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "platform/matrices.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter3\\Frogs\\FrogVignette";
const char* const kFrogTask = "TASK_BEAT_FROG_MINIGAME";
constexpr int32_t kPuzzleCursor = 13;
constexpr float kMiddleX = 512.0f, kMiddleY = 384.0f;

struct TPad {
  float x, y, rotation;
};
constexpr TPad kPadsAt[TFrogVignette::kPads] = {{675, 98, 26.3f},   {824, 265, 67.6f},  {823, 513, 124},
                                                {643, 659, 154},    {355, 650, -159},   {185, 477, -105},
                                                {221, 247, -68},    {386, 92, -30}};
// Point p lies between pad p and the middle: pad 0 is at (675, 98), its fly at (599, 237.5). The
// shared index links a frog to the fly it can reach.
constexpr float kRing[TFrogVignette::kPads][2] = {{599, 237.5f}, {671, 323},   {699, 437.5f}, {601.5f, 525},
                                                  {428.5f, 533}, {332.5f, 424}, {334, 305},    {449, 217}};

// In C++ % keeps the sign of the left side, so kPads is added once more to stay in 0..7: -1 stays
// -1, then becomes 7.
int32_t Wrap(int32_t v) { return ((v % TFrogVignette::kPads) + TFrogVignette::kPads) % TFrogVignette::kPads; }

TFrogPond* NewPond(TBaseSceneNode* parent, float waterAlpha) {
  auto* pond = new TFrogPond();
  pond->Transform()->m_Position.SetVec(518.0f, 370.5f, 0.0f);
  pond->SetWaterAlpha(waterAlpha);
  parent->AddChild(pond, true);
  return pond;
}

void PlaceOnPad(TBaseSceneNode* node, int32_t pad) {
  node->Transform()->m_Position.SetVec(kPadsAt[pad].x, kPadsAt[pad].y, 0.0f);
  node->Transform()->SetRotation(kPadsAt[pad].rotation);
}

// An active spot stands for an empty pad; it goes off once a frog sits there and needs the clicks
// itself.
void SetSpot(TBaseSceneNode* spot, bool active) {
  spot->m_IsExecutingMouseEvents = active;
  spot->Transform()->SetVisible(active);
}

}  // namespace

TFrogVignette::TFrogVignette(TFrogSaveState* saveState) : TPersistentVignette(EFrogs), m_saveState(saveState) {
  // Must be settled before CreateObjects, because the chest's constructor already reads the record
  // through SaveState().
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_currJumpingFrog = 0;
  m_frogsJumped = 0;
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_background = NewPicture("bg", "data\\ART\\Chapter3\\Frogs\\FrogVignette\\BKG.png", m_root, 0.0f, 0.0f);
  if (m_background->GetCurrentVisualWidth() <= 0)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EFrogs) + ": its background could not be read");
  m_VignetteRoot->AddChild(m_root, true);
  // The order is fixed: CreateAnimation takes the fly roots and the upper pond as targets, and
  // ApplySaveState works on the finished nodes.
  CreateObjects();
  CreateAnimation();
  ApplySaveState();
}

TFrogVignette::~TFrogVignette() {
  // The flies and leap frogs show the close-up's frame lists: the tree goes first.
  for (auto& move : m_flyRootMoves) move->ClearOnStopAnimationListeners(true);
  // Freeing a running delay would run its stop listener, which reaches into frogs and chest. So
  // the listeners go first, then the animations, then the nodes they point at.
  m_mouseLockDelay->ClearOnStopAnimationListeners(true);
  m_frogReleaseDelay->ClearOnStopAnimationListeners(true);
  m_UpperPondFadeOut->ClearOnStopAnimationListeners(true);
  m_mouseLockDelay.reset();
  m_frogReleaseDelay.reset();
  m_UpperPondFadeOut.reset();
  for (auto& move : m_flyRootMoves) move.reset();
  for (int32_t i = 0; i < kPads; ++i) m_glintManager->RemoveGlintGroup(PadGlint(i));
  m_VignetteRoot->RemoveChild(m_root, true);
  delete m_root;
  m_root = nullptr;
  m_flyIdleSprite.reset();
  m_flyMoveSprite.reset();
  m_leapFrogSprite.reset();
}

void TFrogVignette::CreateObjects() {
  // Later children draw over earlier ones, so the chest lies between two sheets of water: the
  // lower at alpha 0.5, the upper at 0.9, which covers it until OnChestFadeInStart fades that
  // sheet out.
  m_pond = NewPond(m_background, 0.5f);
  m_chest = new TFrogChest(this);
  m_chest->Transform()->m_Position.SetVec(408.0f, 169.0f, 0.0f);
  m_background->AddChild(m_chest, true);
  m_upperPond = NewPond(m_background, 0.9f);
  m_upperPond->SetName("UpperPond");

  m_boilEmitter = new TBaseSceneNode();
  m_boilEmitter->SetName("BoilEmitter");
  m_boilEmitter->Transform()->m_Position.SetVec(516.0f, 377.0f, 0.0f);
  m_boilEmitter->AddParticleEmitter("FrogVignette_BoilingBubbles", "CHEST_BOIL", nullptr, true, false, false);
  m_background->AddChild(m_boilEmitter, true);

  for (int32_t i = 0; i < kPads; ++i) {
    m_Frogs[static_cast<size_t>(i)] = new TFrog(this, i);
    PlaceOnPad(m_Frogs[static_cast<size_t>(i)], i);
    m_background->AddChild(m_Frogs[static_cast<size_t>(i)], true);
  }

  m_flyIdleSprite = std::make_unique<TFrameSprite>(kFolder, "Fly_Idle", 18, ".png", 1, 2, true);
  m_flyMoveSprite = std::make_unique<TFrameSprite>(kFolder, "Fly_flap", 3, ".png", 1, 1, true);
  for (int32_t i = 0; i < kPads; ++i) {
    // The root travels round the ring and is turned by Update; the TFly under it carries the
    // pictures and the alpha, so moving and hiding stay independent.
    auto* root = new TBaseSceneNode();
    root->SetName("FlyRoot" + std::to_string(i));
    root->Transform()->m_Position.SetVec(kRing[i][0], kRing[i][1], 0.0f);
    m_background->AddChild(root, true);
    m_flyRoots[static_cast<size_t>(i)] = root;
    m_Flies[static_cast<size_t>(i)] = new TFly(this, i);
    root->AddChild(m_Flies[static_cast<size_t>(i)], true);
  }

  m_leapFrogSprite = std::make_unique<TFrameSprite>(kFolder, "AMB_FrogLeap_", 12, ".png", 1, 1, true);
  for (int32_t i = 0; i < kPads; ++i) {
    auto* leapFrog = new TLeapFrog(this, i);
    PlaceOnPad(leapFrog, i);
    m_background->AddChild(leapFrog, true);
    m_leapFrogs[static_cast<size_t>(i)] = leapFrog;
    // The resting frog draws over its own legs and every leaping frog.
    m_background->RemoveChild(m_Frogs[static_cast<size_t>(i)], false);
    m_background->AddChild(m_Frogs[static_cast<size_t>(i)], true);
  }

  for (int32_t i = 0; i < kPads; ++i) {
    auto* holder = new TBaseSceneNode();
    holder->SetName("Splash" + std::to_string(i));
    holder->AddParticleEmitter("FrogVignette_splash", "frog-splash" + std::to_string(i), nullptr, true, false, false);
    m_background->AddChild(holder, true);
    m_frogSplashEmitter[static_cast<size_t>(i)] = holder;
  }

  for (int32_t i = 0; i < kPads; ++i) {
    auto* spot = new TBaseSceneNode();
    spot->SetName(std::to_string(i));
    spot->m_IsExecutingMouseEvents = true;
    spot->m_CursorID = kPuzzleCursor;
    spot->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 120.0f, ""), 0);
    spot->Transform()->m_Position.SetVec(kPadsAt[i].x, kPadsAt[i].y, 0.0f);
    spot->SetOnMouseLeftButtonPressCallBackFunction([this, i] { OnFrogSpotPress(i); });
    m_background->AddChild(spot, true);
    m_frogSpots[static_cast<size_t>(i)] = spot;
  }

  m_poofEmitter = new TBaseSceneNode();
  m_poofEmitter->SetName("PoofEmitter");
  m_poofEmitter->AddParticleEmitter("Poof2", "FROG_POOP2", nullptr, true, false, false);
  m_poofEmitter->AddParticleEmitter("Poof", "FROG_POOP", nullptr, true, false, false);
  m_background->AddChild(m_poofEmitter, true);

  m_reset = new TFrogReset(this);
  m_reset->Transform()->m_Position.SetVec(kMiddleX, kMiddleY, 0.0f);
  m_background->AddChild(m_reset, true);
}

void TFrogVignette::CreateAnimation() {
  m_mouseLockDelay = std::make_unique<TDelayAnim>(false, 0.0f);
  m_mouseLockDelay->AddOnStartAnimationListener([this] {
    for (TFrog* frog : m_Frogs) frog->EnableMouse(false);
  });
  m_mouseLockDelay->AddOnStopAnimationListener([this] {
    // Only a frog that sits on its pad in a game still running takes clicks again.
    for (int32_t i = 0; i < kPads; ++i)
      m_Frogs[static_cast<size_t>(i)]->EnableMouse(!m_saveState->m_Finished && m_saveState->GetFrogPlaced(i));
  });
  for (int32_t i = 0; i < kPads; ++i) {
    TBaseSceneNode* root = m_flyRoots[static_cast<size_t>(i)];
    const TVec3& at = root->Transform()->m_Position;
    // Both ends are the present position, because MoveFlyRoot writes the real ends before a start.
    // One turn of the ring takes 300 ms.
    m_flyRootMoves[static_cast<size_t>(i)] = std::make_unique<TLinePathTimeAnim>(root, at, at, 300.0f, false, false);
  }
  m_flyRootMoves[0]->AddOnStartAnimationListener([this] { OnFlyMoveStart(); });
  m_flyRootMoves[0]->AddOnStopAnimationListener([this] { OnFlyMoveStop(); });
  m_frogReleaseDelay = std::make_unique<TDelayAnim>(false, 2.0f, 300.0f);
  m_frogReleaseDelay->AddOnStopAnimationListener([this] { OnFrogReleaseDelayStop(); });
  m_UpperPondFadeOut = std::make_unique<TAlphaAnim>(m_upperPond, 0.0f, 1.0f, 0.5f, false);
  m_UpperPondFadeOut->AddOnStopAnimationListener([this] { m_upperPond->Transform()->SetVisible(false); });
}

void TFrogVignette::ApplySaveState() {
  TFrogSaveState& r = *m_saveState;
  EnableSkip(&r);
  for (int32_t i = 0; i < kPads; ++i) {
    TFrog* frog = m_Frogs[static_cast<size_t>(i)];
    if (!r.GetFrogPlaced(i)) {
      // A frog not yet placed exists all the same, invisible and without clicks; its spot takes
      // them instead.
      frog->FadeOut(false);
      SetSpot(m_frogSpots[static_cast<size_t>(i)], true);
    } else {
      if (r.GetFrogHasFly(i)) frog->SetEaten(true, false);
      SetSpot(m_frogSpots[static_cast<size_t>(i)], false);
      m_leapFrogs[static_cast<size_t>(i)]->ShowLegs();
    }
  }
  // Overrides what the loop above has set. The upper pond is hidden directly, since its fade-out
  // belongs to the animated reveal, which does not run on loading.
  if (r.m_Finished) {
    m_reset->Transform()->SetVisible(false);
    m_reset->m_IsExecutingMouseEvents = false;
    for (int32_t i = 0; i < kPads; ++i) {
      m_Frogs[static_cast<size_t>(i)]->FadeOut(false);
      m_leapFrogs[static_cast<size_t>(i)]->HideLegs();
      SetSpot(m_frogSpots[static_cast<size_t>(i)], false);
    }
    KillAllFrogs();
    m_upperPond->Transform()->SetVisible(false);
  }
  // The roots were built at ring position i; this adds the saved turn, so with a turn of 3 fly 6
  // stands at point 1.
  HardSyncFlyRoots();
  SyncFliesVisible(false);
  m_chest->ApplySaveState();
  EnableSkip(&r);
  SetSkipActive(r.CanSkipFrogs());
}

std::unique_ptr<TVec3> TFrogVignette::GetFlyDesiredPos(int32_t p) {
  if (p < 0 || p >= kPads) return nullptr;
  return std::make_unique<TVec3>(kRing[p][0], kRing[p][1], 0.0f);
}

// Undoes the turn by search: with a turn of 3, pad 1 gets fly 6, as (6 + 3) % 8 = 1. The plain %
// needs a turn that is not negative.
TFly* TFrogVignette::GetFlyByFrogID(int32_t pad) const {
  for (int32_t i = 0; i < kPads; ++i)
    if ((i + m_saveState->m_rotValID) % kPads == pad) return m_Flies[static_cast<size_t>(i)];
  return nullptr;
}

TFly* TFrogVignette::GetFlyByID(int32_t id) const {
  return id >= 0 && id < kPads ? m_Flies[static_cast<size_t>(id)] : nullptr;
}

// Stopping a running lock fires its stop listener, which gives frogs their clicks back, so the
// start must come after it to take them away again. A new lock counts its full time from now.
void TFrogVignette::LockMouse(float ms) {
  m_mouseLockDelay->StopAnimation();
  m_mouseLockDelay->SetDuration(ms);
  m_mouseLockDelay->StartAnimation();
}

// Expects the record to hold the new turn, and the eaten or returned fly to be hidden or shown
// already, because CheckWin looks at the flies' alpha.
void TFrogVignette::RotateFlies() {
  PlaySoundEvent("SFX_FlyBuzz");
  MoveFlies(true);
  CheckWin();
}

void TFrogVignette::MoveFlies(bool animate) {
  for (int32_t i = 0; i < kPads; ++i) {
    const int32_t to = Wrap(i + m_saveState->m_rotValID);
    MoveFlyRoot(i, Wrap(to - 1), to, animate);
  }
}

void TFrogVignette::MoveFlyRoot(int32_t i, int32_t /*from*/, int32_t to, bool animate) {
  const std::unique_ptr<TVec3> target = GetFlyDesiredPos(to);
  if (target == nullptr || i < 0 || i >= kPads) return;
  TBaseSceneNode* root = m_flyRoots[static_cast<size_t>(i)];
  if (animate) {
    TLinePathTimeAnim& move = *m_flyRootMoves[static_cast<size_t>(i)];
    // The start point is read after the stop, so a root caught between two points goes on from
    // where it is.
    move.StopAnimation();
    move.m_Point1 = root->Transform()->m_Position;
    move.m_Point2 = *target;
    move.StartAnimation();
  } else {
    root->Transform()->m_Position = *target;
  }
}

void TFrogVignette::HardSyncFlyRoots() {
  for (int32_t i = 0; i < kPads; ++i) MoveFlyRoot(i, 0, Wrap(m_saveState->m_rotValID + i), false);
}

void TFrogVignette::SyncFliesVisible(bool animate) {
  for (int32_t i = 0; i < kPads; ++i) {
    TFly* fly = m_Flies[static_cast<size_t>(i)];
    if (m_saveState->GetFlyVisible(i))
      fly->Show(animate);
    else
      fly->Hide(animate);
  }
}

void TFrogVignette::OnFlyMoveStart() {
  for (TFly* fly : m_Flies) fly->SetAnimation(true);
}

void TFrogVignette::OnFlyMoveStop() {
  for (TFly* fly : m_Flies) fly->SetAnimation(false);
}

// Three held names place a frog. An empty hand gets the pad's tip, such as
// PUZZLE_Frogs_FrogGoesHere3; another item gets that key with _WrongItem added and is put down.
void TFrogVignette::OnFrogSpotPress(int32_t pad) {
  const std::string held = GetItemNameOnCursor();
  const std::string tip = "PUZZLE_Frogs_FrogGoesHere" + std::to_string(pad);
  if (held == "TOOL_TPFrog" || held == "TOOL_TPFrogSketch" || held == "debug") {
    if (held != "TOOL_TPFrog") {
      // The sketch comes to life where it is put down.
      m_poofEmitter->Transform()->m_Position = m_Frogs[static_cast<size_t>(pad)]->Transform()->m_Position;
      m_poofEmitter->StartParticleEmitterGroup();
    }
    RemoveItemFromPlayerInventoryNoDrop(held);
    OnFrogPlace(pad);
    PlaySoundEvent("SFX_PlaceFrog");
  } else if (held.empty()) {
    ShowTip(tip);
  } else {
    ShowTip(tip + "_WrongItem");
    PutdownTool();
  }
}

void TFrogVignette::OnFrogPlace(int32_t pad) {
  m_glintManager->RemoveGlintGroup(PadGlint(pad));
  SetSpot(m_frogSpots[static_cast<size_t>(pad)], false);
  m_saveState->SetFrogPlaced(pad, true);
  m_leapFrogs[static_cast<size_t>(pad)]->ShowLegs();
  m_Frogs[static_cast<size_t>(pad)]->Show();
  if (m_saveState->IsAllFrogsPlaced()) {
    SetGlobalFriendlyValue("G_FrogsPlaced", 1.0f);
    SetSkipActive(true);
    SetTaskStepComplete(kFrogTask, "PLACE_FROGS_ON_LILYPADS");
  }
}

// One fly at alpha 1 keeps the game going. The nodes are tested, not the record, because the
// record drops a fly at the click while its node is hidden when the tongue arrives. This relies on
// Show and Hide setting exactly 1 or 0.
void TFrogVignette::CheckWin() {
  for (TFly* fly : m_Flies)
    if (fly->Transform()->m_Alpha == 1.0f) return;
  SetWinState();
}

// OnSkip comes here too, so the solved state is forced on flies and frogs rather than assumed.
// Record and globals are written before the leaps start; a load from that point goes straight to
// the revealed chest.
void TFrogVignette::SetWinState() {
  PlaySoundEvent("SFX_FrogsComplete");
  m_reset->Transform()->SetVisible(false);
  m_reset->m_IsExecutingMouseEvents = false;
  for (int32_t i = 0; i < kPads; ++i) {
    m_saveState->SetFlyVisible(i, false);
    m_saveState->SetFrogHasFly(i, true);
    m_Flies[static_cast<size_t>(i)]->Hide();
    m_Frogs[static_cast<size_t>(i)]->EnableMouse(false);
  }
  m_saveState->m_Finished = true;
  SetGlobalFriendlyValue("G_TPChestRevealed", 1.0f);
  ReleaseFrogs(true);
  SetTaskStepComplete(kFrogTask, "COMPLETE_FROG_GAME");
  SetSkipActive(false);
}

void TFrogVignette::ReleaseFrogs(bool animate) {
  if (animate) {
    m_currJumpingFrog = 0;
    m_frogReleaseDelay->StartAnimation();
  } else {
    m_chest->RevealChest(false);
  }
}

// m_currJumpingFrog indexes the jump order, not the pads: 0 gives pad 3, 1 gives pad 4. The
// resting frog fades while its leaping twin takes over. After the eighth the delay is not
// restarted, which ends the chain.
void TFrogVignette::OnFrogReleaseDelayStop() {
  if (m_currJumpingFrog < 0 || m_currJumpingFrog >= kPads) return;
  const int32_t pad = m_frogsJumpSequence[static_cast<size_t>(m_currJumpingFrog)];
  m_Frogs[static_cast<size_t>(pad)]->Leap();
  m_Frogs[static_cast<size_t>(pad)]->FadeOut(true);
  m_leapFrogs[static_cast<size_t>(pad)]->Leap();
  ++m_currJumpingFrog;
  // The next frog goes a new random 2 to 300 ms later.
  if (m_currJumpingFrog < kPads) m_frogReleaseDelay->StartAnimation();
}

// The local point (0, 75) is where the leaping frog has its splash picture; the world matrix is
// refreshed first because the frog has just moved. Counting splashes rather than starts makes the
// chest wait for the last landing, whatever the random delays were.
void TFrogVignette::OnFrogSplash(int32_t pad) {
  if (pad < 0 || pad >= kPads) return;
  TLeapFrog* leapFrog = m_leapFrogs[static_cast<size_t>(pad)];
  const TVec3 at = leapFrog->ForceUpdateWorldMatrix().GetTransform(TVec3(0.0f, 75.0f, 0.0f));
  TBaseSceneNode* holder = m_frogSplashEmitter[static_cast<size_t>(pad)];
  holder->Transform()->m_Position.SetVec(at.m_X, at.m_Y, 0.0f);
  holder->StartParticleEmitterGroup();
  if (++m_frogsJumped == kPads) {
    KillAllFrogs();
    m_boilEmitter->StartParticleEmitterGroup();
    m_chest->RevealChest(true);
  }
}

// Hides the nodes without freeing them; Update goes on using the frogs after the game is finished.
void TFrogVignette::KillAllFrogs() {
  for (int32_t i = 0; i < kPads; ++i) {
    m_Frogs[static_cast<size_t>(i)]->Transform()->SetVisible(false);
    m_Flies[static_cast<size_t>(i)]->Transform()->SetVisible(false);
    m_leapFrogs[static_cast<size_t>(i)]->Transform()->SetVisible(false);
  }
}

void TFrogVignette::OnChestFadeInStart() { m_UpperPondFadeOut->StartAnimation(); }

void TFrogVignette::OnResetPress() {
  PlaySoundEvent("SFX_Reset");
  ResetFrogPuzzle(true);
}

// The full frogs are emptied first, because the record tells which they are and is reset next.
// Flies and ring then follow the reset record.
void TFrogVignette::ResetFrogPuzzle(bool animate) {
  for (int32_t i = 0; i < kPads; ++i)
    if (m_saveState->GetFrogHasFly(i)) m_Frogs[static_cast<size_t>(i)]->SetEaten(false, animate);
  m_saveState->ResetFrogPuzzle();
  SyncFliesVisible(animate);
  MoveFlies(animate);
}

bool TFrogVignette::Update(float frameTime) {
  TFrogSaveState& r = *m_saveState;
  // The last test keeps the global from being written again in later frames once it reads 1.
  if (r.m_yellowTaken && r.m_blueTaken && r.m_redTaken && GetGlobalFriendlyValue("G_PowderFound") != 1.0f)
    SetGlobalFriendlyValue("G_PowderFound", 1.0f);
  if (!r.m_Finished) {
    for (TBaseSceneNode* root : m_flyRoots) {
      const TVec3& at = root->Transform()->m_Position;
      // A quarter turn of the line from the middle to the fly gives its heading: at (671, 323) the
      // offset (159, -61) becomes (61, 159), right and down, which is clockwise with y growing
      // downward. Repeated per frame, it keeps a moving fly on course.
      TVec3 along(-(at.m_Y - kMiddleY), at.m_X - kMiddleX, 0.0f);
      along.Normalize();
      root->Transform()->Align(along);
    }
  } else {
    // The leap moves the TLeapFrog node, so the resting frog is carried along while it fades.
    for (int32_t i = 0; i < kPads; ++i)
      m_Frogs[static_cast<size_t>(i)]->Transform()->m_Position = m_leapFrogs[static_cast<size_t>(i)]->Transform()->m_Position;
  }
  return TPersistentVignette::Update(frameTime);
}

void TFrogVignette::OnVignetteOpened() {
  TPersistentVignette::OnVignetteOpened();
  // Glints mark the pads that still lack a frog; OnFrogPlace removes one, closing the rest.
  for (int32_t i = 0; i < kPads; ++i)
    if (!m_saveState->GetFrogPlaced(i))
      m_glintManager->AddVignetteGlint(PadGlint(i), m_frogSpots[static_cast<size_t>(i)], nullptr, true, nullptr);
  PlaySoundEvent("ENV_Frogs");
  m_reset->OnScreenEnter();
}

void TFrogVignette::OnVignetteClosed() {
  TPersistentVignette::OnVignetteClosed();
  for (int32_t i = 0; i < kPads; ++i) m_glintManager->RemoveGlintGroup(PadGlint(i));
  StopSoundEvent("ENV_Frogs");
}

// Leads into the same ending as a real win, leaps and chest included.
void TFrogVignette::OnSkip() {
  SetSkipActive(false);
  SetWinState();
  TPersistentVignette::OnSkip();
}
