/*
 * Builds the dye board from the plan tables, restores it from the save record and runs the win
 * through to the beacon-top cut-scene. The constructor creates the reservoirs first, then the
 * powders, drains and gates that refer to them, then applies the record and looks for a win.
 * Solving the board and skipping it meet in StartWinState, which starts two delays whose callbacks
 * finish the job. The global G_Beacon2Done decides whether there is still a puzzle: once it is 1,
 * nothing is restored and entering the screen leads straight on to the beacon top.
 */
#include "levels/second_beacon_level.h"

#include "levels/inventory_item_scene_node.h"
#include "levels/level_factory.h"
#include "levels/second_beacon_plan.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/glint_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/skip_timer.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Beacon2\\Minigame\\";
constexpr const char* kBeaconTop = "data\\Beacon2Top.level";
constexpr const char* kBeaconTopLocation = "TOP";
constexpr const char* kDone = "G_Beacon2Done";
constexpr const char* kRain = "ENV_TownRain";
constexpr int32_t kMainGround = 1;
constexpr int32_t kOutCursor = 12;
// Both delays start together in StartWinState, so the sparkle and tendrils begin at 0.2 s and have
// 2.8 s on screen before the cut-scene takes over.
constexpr float kWinDelayMs = 3000.0f;
constexpr float kSparkleDelayMs = 200.0f;

using C = TColorType;

struct TBasePlan {
  int32_t id;
  const char* tool;
  C color;
  const char* glint;
};
// The row order red, yellow, blue must match the placed[] arrays in ApplySaveState and
// OnScreenEnter, which are indexed in step with this table.
const TBasePlan kBases[3] = {{1, "TOOL_TPFPowderRed", C::ERed, "RED"},
                             {2, "TOOL_TPFPowderYellow", C::EYellow, "YELLOW"},
                             {3, "TOOL_TPFPowderBlue", C::EBlue, "BLUE"}};

bool BeaconDone() { return GetGlobalFriendlyValue(kDone) == 1.0f; }

// An empty node under the parent carrying a clone of the base emitter, not started.
TBaseSceneNode* EmitterNode(TBaseSceneNode* parent, float x, float y, const std::string& base, const std::string& name,
                            bool start) {
  // Passing the parent to the constructor attaches the node, so callers keep only a plain pointer.
  // The start argument decides whether the emitter runs at once: the rain does, while the win's
  // effects wait for StartWinState and OnSparkleDelayDone.
  auto* node = new TBaseSceneNode(TVec3(x, y, 0), parent);
  node->AddParticleEmitter(base, name, nullptr, true, false, start);
  return node;
}

}  // namespace

// The header declares m_PrivateSaveState before m_saveState, and that order matters: the second
// initialiser takes its pointer from the first when no record is passed in.
TSecondBeaconVignette::TSecondBeaconVignette(TSecondBeaconSaveState* record)
    : TBaseLevelSceneGraph("BEACON", ESecondBeacon),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TSecondBeaconVignette")),
      m_saveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_root = new TBaseSceneNode();
  m_Background = new TSceneNode("Background", kArt + "BKG.png", false, true);
  m_root->AddChild(m_Background, true);
  AddNode(0, m_root, kMainGround);

  m_Exit = new TBaseSceneNode(TVec3(0, 0, 0), m_root);
  // The exit is the full-width strip at the bottom of the 1024 x 768 screen, from y = 635 down.
  m_Exit->AddBoundingVolume(new TBoundingBox(TVec3(0, 635, 0), TVec3(1024, 768, 0), "Exit"), 0);
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });

  CreateAnimations();
  CreateObjects();
  // This must come before m_Building is cleared. A win found here is then queued for the first
  // entry instead of starting sounds and animations from the constructor.
  CheckWinState();
  m_Building = false;
}

TSecondBeaconVignette::~TSecondBeaconVignette() {
  // Freeing the level must not run the win's steps.
  for (std::unique_ptr<TDelayAnim>* delay : {&m_WinDelay, &m_SparkleDelay}) {
    if (!*delay) continue;
    (*delay)->ClearOnStopAnimationListeners(true);
    (*delay)->StopAnimation();
    delay->reset();
  }
}

void TSecondBeaconVignette::CreateAnimations() {
  m_WinDelay = std::make_unique<TDelayAnim>(false, kWinDelayMs, [this] { OnWinDelayDone(); });
  m_SparkleDelay = std::make_unique<TDelayAnim>(false, kSparkleDelayMs, [this] { OnSparkleDelayDone(); });
}

void TSecondBeaconVignette::CreateObjects() {
  m_Gates.clear();
  m_Visited.clear();
  m_DrainVisited.clear();
  for (int32_t i = 0; i < TSecondBeaconSaveState::kReservoirCount; ++i) {
    const TReservoirPlan& plan = kSecondBeaconReservoirs[i];
    // Tables and save record count from 0, reservoir ids from 1: table row 11 becomes reservoir 12
    // and sits in slot 11 of m_Reservoirs.
    const int32_t id = i + 1;
    auto* reservoir = new TB2Reservoir(id, plan.target, this, 0.03f, id == 12 ? 20 : 6);
    reservoir->Transform()->m_Position = TVec3(plan.x, plan.y, 0);
    m_Background->AddChild(reservoir, true);
    m_Reservoirs[static_cast<size_t>(i)] = reservoir;
  }
  // The lookups here and for the drains are not checked for null, so the loop above must have
  // filled all the slots first.
  for (const TBasePlan& base : kBases) GetReservoirByID(base.id)->SetBase(base.tool, base.color);
  GetReservoirByID(32)->SetDrain(true);
  GetReservoirByID(33)->SetDrain(false);
  for (int32_t id = 0; id < kGateCount; ++id) {
    const TGatePlan& plan = kSecondBeaconGates[id];
    CreateGate(id, plan.first, plan.second, plan.x, plan.y);
  }
  // For a finished beacon this stays true, because EnableGates is reached only through
  // ApplySaveState, which is skipped below.
  m_GatesDisabled = true;

  m_Emitter = EmitterNode(m_Background, 103, 78, "SecondBeaconTopPatter", "Rain", true);
  m_PosterPiece = new TInventoryItemSceneNode("TOOL_ToadPosterPiece", "ToadPosterPiece", kArt + "ToadPosterPiece.png", true);
  m_PosterPiece->Transform()->m_Position = TVec3(777, 585, 0);
  m_PosterPiece->SetOnMouseLeftButtonPressCallBackFunction([this] { OnPosterPickedUp(); });
  m_Background->AddChild(m_PosterPiece, true);
  m_RingsEmitter = EmitterNode(m_Background, 501, 382, "ColorQueen_rings", "Beacon2Rings", false);
  m_SparkleEmitter = EmitterNode(m_Background, 499, 6, "ColorQueen_Sparkle", "Beacon2Sparkle", false);
  m_Tendril1Emitter = EmitterNode(m_Background, 362, -5, "ColorQueen_fTendril01", "Beacon2Tendril1", false);
  m_Tendril2Emitter = EmitterNode(m_Background, 745, -15, "ColorQueen_fTendril02", "Beacon2Tendril2", false);
  m_Guide = new TBaseSceneNode(TVec3(0, 0, 0), m_Background);
  m_Guide->AddBoundingVolume(new TBoundingBox(TVec3(kSecondBeaconLegend.left, kSecondBeaconLegend.top, 0),
                                                TVec3(kSecondBeaconLegend.right, kSecondBeaconLegend.bottom, 0), "Guide"), 0);
  m_Guide->m_IsExecutingMouseEvents = true;
  m_Guide->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnGuideClick(); });

  m_SkipTimer = new TSkipTimer("SecondBeacon", m_saveState->SkipTimerSaveState(), [this] { OnSkip(); }, nullptr);
  AddNode(300, m_SkipTimer, kMainGround);

  if (!BeaconDone()) {
    // All gates start closed to the mouse. ApplySaveState ends with EnableGates, which opens them
    // again only if the record has all three powders placed.
    DisableGates();
    ApplySaveState();
  }
}

// Adds the gate to the lists of both reservoirs it joins, so each reservoir can find its
// neighbours through its gates. Gate 0, for example, joins 1 and 20 and lands in both of their
// lists. Calls must come in id order for m_Gates[id] to be the gate with that id.
void TSecondBeaconVignette::CreateGate(int32_t id, int32_t firstReservoirID, int32_t secondReservoirID, float x,
                                       float y) {
  auto* gate = new TB2Gate(id, firstReservoirID, secondReservoirID, this);
  gate->Transform()->m_Position = TVec3(x, y, 0);
  m_Background->AddChild(gate, true);
  m_Gates.push_back(gate);
  if (TB2Reservoir* first = GetReservoirByID(firstReservoirID)) first->Gates().push_back(gate);
  if (TB2Reservoir* second = GetReservoirByID(secondReservoirID)) second->Gates().push_back(gate);
}

// Valid ids run from 1 to kReservoirCount, and id 48 reads slot 47. Anything outside that range
// gives null, as does a slot that CreateObjects has not filled yet.
TB2Reservoir* TSecondBeaconVignette::GetReservoirByID(int32_t id) const {
  if (id < 1 || id > TSecondBeaconSaveState::kReservoirCount) return nullptr;
  return m_Reservoirs[static_cast<size_t>(id - 1)];
}

TBaseSceneNode* TSecondBeaconVignette::DrainParent() const { return m_Background; }

TVec3 TSecondBeaconVignette::GetReservoirPosition(int32_t index) const {
  if (index < 0 || index >= TSecondBeaconSaveState::kReservoirCount) return TVec3(0, 0, 0);
  return TVec3(kSecondBeaconReservoirs[index].x, kSecondBeaconReservoirs[index].y, 0);
}

void TSecondBeaconVignette::DisableGates() {
  m_GatesDisabled = true;
  for (TB2Gate* gate : m_Gates) gate->SetTakesMouse(false);
}

void TSecondBeaconVignette::EnableGates() {
  m_GatesDisabled = false;
  // The flag is cleared before this check, so m_GatesDisabled can be false while the gates still
  // ignore the mouse because a powder is missing. The skip gauge is switched on only past this
  // point too.
  if (BeaconDone() || !m_saveState->m_RedPlaced || !m_saveState->m_YellowPlaced || !m_saveState->m_BluePlaced) return;
  for (TB2Gate* gate : m_Gates) gate->SetTakesMouse(true);
  EnableSkip();
  SetSkipActive(true);
}

void TSecondBeaconVignette::EnableSkip() {
  if (m_SkipTimer != nullptr) m_SkipTimer->SetSaveState(m_saveState->SkipTimerSaveState());
}

void TSecondBeaconVignette::SetSkipActive(bool active) {
  if (m_SkipTimer != nullptr) m_SkipTimer->SetSkipActive(active);
}

void TSecondBeaconVignette::ApplySaveState() {
  EnableSkip();
  // Saved colours go in first, and the placed powders are then laid over them, so a base whose
  // powder is in ends with its own dye whatever the record holds for it.
  for (int32_t index = 0; index < TSecondBeaconSaveState::kReservoirCount; ++index)
    GetReservoirByID(index + 1)->SetColor(m_saveState->GetReservoirColor(index));
  const bool placed[3] = {m_saveState->m_RedPlaced, m_saveState->m_YellowPlaced, m_saveState->m_BluePlaced};
  for (size_t i = 0; i < 3; ++i) {
    if (!placed[i]) continue;
    TB2Reservoir* base = GetReservoirByID(kBases[i].id);
    base->m_IsExecutingMouseEvents = false;
    // The base mark is lifted just for the SetColor call, so the colour is set while the reservoir
    // does not count as a base. Keep the three calls in this order.
    base->SetIsBase(false);
    base->SetColor(kBases[i].color);
    base->SetIsBase(true);
  }
  if (m_saveState->m_PosterPickedUp) {
    m_PosterPiece->Transform()->SetVisible(false);
    m_PosterPiece->m_IsExecutingMouseEvents = false;
  }
  if (m_saveState->m_GuidePlaced) {
    m_Guide->m_IsExecutingMouseEvents = false;
    m_Guide->Transform()->m_Alpha = 1.0f;
  }
  EnableGates();
}

// One reservoir that is off its target, or a slot still null, ends the check. The achievement
// trigger is set only on this path; a skip calls StartWinState directly and leaves it alone.
void TSecondBeaconVignette::CheckWinState() {
  for (TB2Reservoir* reservoir : m_Reservoirs)
    if (reservoir == nullptr || !reservoir->IsCorrect()) return;
  auto win = [this] {
    SetGlobalFriendlyValue("G_TriggerH2OhAchievement", 1.0f);
    StartWinState();
  };
  if (!m_Building) {
    win();
  } else if (!m_WinQueued) {
    // Found by the constructor on the loading thread: the win plays on entry.
    m_WinQueued = true;
    m_DeferredEffects.Add(win);
  }
}

void TSecondBeaconVignette::StartWinState() {
  if (m_WinStarted) return;
  m_WinStarted = true;
  // The exit is closed for the length of the win delay, so the player cannot walk out between the
  // win and its cut-scene.
  m_Exit->m_IsExecutingMouseEvents = false;
  IncMusicLayer();
  SetSkipActive(false);
  // The done flag is written now and not after the cut-scene, so any later entry to this screen
  // already goes on to the beacon top.
  SetGlobalFriendlyValue(kDone, 1.0f);
  SetTaskStepComplete("TASK_LIGHT_SECOND_BEACON", "COMPLETE_BEACON_PUZZLE");
  m_RingsEmitter->StartParticleEmitterGroup(-1);
  m_WinDelay->StartAnimation();
  m_SparkleDelay->StartAnimation();
  StopMusicSequence();
  PlaySoundEvent("SFX_BeaconSting");
  PlaySoundEvent("SFX_PuzzleComplete");
  SetSkipActive(false);
}

void TSecondBeaconVignette::OnSkip() { StartWinState(); }

void TSecondBeaconVignette::OnExitPress() { GotoScreenSet(kBeaconTop, kBeaconTopLocation); }

void TSecondBeaconVignette::OnGuideClick() { ShowTip("Ch3_beacon2top_legend"); }

void TSecondBeaconVignette::OnPosterPickedUp() {
  // Only the record and the task step are updated here. When the level is built again,
  // ApplySaveState uses the record to hide the piece and stop its mouse events.
  m_saveState->m_PosterPickedUp = true;
  SetTaskStepComplete("TASK_ENTER_FROG_POSTER", "PICK_UP_TOAD_POSTER_PIECE");
}

void TSecondBeaconVignette::OnSparkleDelayDone() {
  m_SparkleEmitter->StartParticleEmitterGroup(-1);
  m_Tendril1Emitter->StartParticleEmitterGroup(-1);
  m_Tendril2Emitter->StartParticleEmitterGroup(-1);
}

void TSecondBeaconVignette::OnWinDelayDone() {
  PlaySoundEvent("SFX_BeaconTransform");
  SetProgression(5);
  PlayCutsceneGotoScreenSet("DATA\\Cutscenes\\Beacon2\\SecondBeacon_Ignite_x264_.mp4", 0, 127, kBeaconTop,
                            kBeaconTopLocation);
}

void TSecondBeaconVignette::OnScreenEnter() {
  // A finished beacon returns before the rain, the glints and the base class's entry, and the
  // deferred effects are not run either.
  if (BeaconDone()) {
    GotoScreenSet(kBeaconTop, kBeaconTopLocation);
    return;
  }
  PlaySoundEvent(kRain);
  if (m_SkipTimer != nullptr) m_SkipTimer->SetIsExecutingMouseEvents(true);
  const bool placed[3] = {m_saveState->m_RedPlaced, m_saveState->m_YellowPlaced, m_saveState->m_BluePlaced};
  for (size_t i = 0; i < 3; ++i) {
    if (placed[i]) continue;
    TB2Reservoir* base = GetReservoirByID(kBases[i].id);
    // Position is the picture's top-left corner, so half the width and height are added to centre
    // the glint. A 100 x 80 picture at (316, 183) would get its glint at (366, 223).
    const TVec3& at = base->Transform()->Position();
    AddPositionGlint(kBases[i].glint, kBases[i].glint, at.X() + static_cast<float>(base->GetCurrentVisualWidth()) / 2.0f,
                     at.Y() + static_cast<float>(base->GetCurrentVisualHeight()) / 2.0f);
  }
  TBaseLevelSceneGraph::OnScreenEnter();
  // Runs last, so a win queued by the constructor starts on a screen that has completed its entry.
  m_DeferredEffects.Run();
}

void TSecondBeaconVignette::OnScreenExit() {
  if (m_SkipTimer != nullptr) m_SkipTimer->SetIsExecutingMouseEvents(false);
  StopSoundEvent(kRain);
  TBaseLevelSceneGraph::OnScreenExit();
}
