/*
 * Builds the help button and skip gauge as child nodes, then moves charge from the bound save
 * state into the width of a stencil mask. Update adds frame time to the state and SetFiller turns
 * the ratio into a mask scale; a press either skips or shows a tip, depending on that same charge.
 * Hiding and showing go through one root node, while the particle burst hangs beside it. The state
 * is a borrowed pointer that may be null, so each method that uses it tests it first.
 */
#include "vignettes/skip_timer.h"

#include <atomic>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "platform/localisation.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "scene/nodes/stencil_scene_node.h"
#include "script/api/dialog_api.h"
#include "services/dialogs.h"
#include "services/sound_manager.h"

namespace {

// Emitter names stay unique across every timer of the run.
std::atomic<int32_t> EmitterCounter{0};

TSceneNode* ImageNode(const std::string& name, const std::string& file, float x, float y, TBaseSceneNode* parent) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

// A hit box over the node's picture.
void FrameHitBox(TSceneNode* node) {
  // The box is in the node's own coordinates, from its corner to the picture's size as read now. A
  // later picture of another size would keep the old box.
  node->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0),
                                           TVec3(static_cast<float>(node->GetCurrentVisualWidth()),
                                                 static_cast<float>(node->GetCurrentVisualHeight()), 0),
                                           ""),
                          0);
  node->m_IsExecutingMouseEvents = true;
}

TDialogManager* Dialogs() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->DialogManager() : nullptr;
}

}  // namespace

TSkipTimer::TSkipTimer(const std::string& dialogID, TSkipTimerSaveState* saveState, TSkipCallBack skipCallBack,
                       TBaseSceneNode* parent) {
  SetName("SkipTimer");
  Transform()->m_Position.SetVec(379.0f, 0.0f, 0.0f);
  m_skipFillerRoot = new TBaseSceneNode();
  m_skipFillerRoot->Transform()->SetVisible(false);
  AddChild(m_skipFillerRoot, true);
  m_DialogID = dialogID;
  if (parent != nullptr) parent->AddChild(this, true);

  // Update writes through this pointer, so the record must outlive the binding or be replaced
  // through SetSaveState. With null the root keeps the hidden state set above.
  m_skipSaveState = saveState;
  if (saveState != nullptr) m_skipFillerRoot->Transform()->SetVisible(saveState->m_skipActive);
  m_SkipCallBackFunction = std::move(skipCallBack);

  m_HelpButton = ImageNode("Help", "DATA\\ART\\UI\\PuzzleHelp\\Button.png", 600.0f, 1.0f, m_skipFillerRoot);
  FrameHitBox(m_HelpButton);
  m_HelpButton->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnHelpRelease(); });
  // The rollover node does not exist yet here. The callback reads the member when the mouse
  // arrives, not when it is set, so the order is harmless.
  m_HelpButton->SetOnMouseOverCallBackFunction([this] { m_HelpRollover->Transform()->SetVisible(true); });
  m_HelpButton->SetOnMouseOutCallBackFunction([this] { m_HelpRollover->Transform()->SetVisible(false); });
  m_HelpRollover = ImageNode("HelpRollover", "DATA\\ART\\UI\\PuzzleHelp\\Glow.png", 600.0f, 1.0f, m_skipFillerRoot);
  m_HelpRollover->Transform()->SetVisible(false);
  m_HelpRollover->Transform()->m_Alpha = 1.0f;

  const std::string gauge = GetLocalizationFolder() + "Art\\Minigames\\skip\\";
  m_skipButton = ImageNode("skip", gauge + "gauge_empty.png", 8.0f, 1.0f, m_skipFillerRoot);
  FrameHitBox(m_skipButton);
  // FrameHitBox has just turned mouse events on, so this must come after it.
  m_skipButton->m_IsExecutingMouseEvents = false;  // switched on when the owner's opening ends
  m_skipButton->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSkipPress(); });
  // The debug right click goes straight to OnSkip and so passes over the charge test in
  // OnSkipPress.
  if (DebugMode) m_skipButton->AddMouseEventNoParamCallBack(MouseRightButtonPressEvent, [this] { OnSkip(); });
  m_skipButton->SetOnMouseOverCallBackFunction([this] { m_skipRollover->Transform()->SetVisible(true); });
  m_skipButton->SetOnMouseOutCallBackFunction([this] { m_skipRollover->Transform()->SetVisible(false); });

  m_skipFiller = new TSceneNode("filler", gauge + "gauge_filler.png", true, true);
  m_skipFiller->SetName("filler");
  m_skipFiller->Transform()->m_Position.SetVec(8.0f, 1.0f, 0.0f);
  m_skipFiller->Transform()->m_Alpha = -0.5f;
  // The filler is handed to the stencil node instead of being added to the root. The mask below
  // gets the filler's own position, so that the two line up.
  m_skipStencil = new TStencilSceneNode("data\\Art\\Minigames\\skip\\stencil.jpg", m_skipFiller);
  if (TBaseSceneNode* mask = m_skipStencil->MaskSceneNode())
    mask->Transform()->m_Position.SetVec(8.0f, 1.0f, 0.0f);
  // Needs both the filler and the stencil, so it follows them. A record that is already charged
  // shows empty only until the first Update with charging on.
  SetFiller(0.0f);
  m_skipFillerRoot->AddChild(m_skipStencil, true);

  m_skipRollover = ImageNode("rollover", gauge + "gauge_full_rollover.png", 0.0f, 0.0f, m_skipFillerRoot);
  m_skipRollover->Transform()->m_Alpha = -1.0f;
  m_skipRollover->Transform()->SetVisible(false);

  // The emitter is a child of the timer itself, not of m_skipFillerRoot: OnSkip starts the burst
  // and hides that root in the same call, which would otherwise hide the burst too.
  m_skipEmitter = new TBaseSceneNode();
  m_skipEmitter->Transform()->m_Position.SetVec(133.0f, 1.0f, 0.0f);
  m_EmitterName = "SkipEmitter" + std::to_string(EmitterCounter++);
  m_skipEmitter->AddParticleEmitter("Skip", m_EmitterName, nullptr, true, false, false);
  AddChild(m_skipEmitter, true);
}

TSkipTimer::~TSkipTimer() = default;

void TSkipTimer::SetFiller(float fraction) {
  m_FillerFraction = fraction;
  // Without a mask only the fraction is remembered. For example, a filler 200 pixels wide at 0.5
  // gives a scale of 50, and 50 times the mask's 2 pixels uncovers 100.
  TBaseSceneNode* mask = m_skipStencil != nullptr ? m_skipStencil->MaskSceneNode() : nullptr;
  if (mask == nullptr) return;
  // The mask picture is 2 pixels wide: stretched to width x fraction it uncovers the
  // left part of the filler.
  mask->Transform()->m_Scale.SetVec(static_cast<float>(m_skipFiller->GetCurrentVisualWidth()) * fraction / 2.0f,
                                    static_cast<float>(m_skipFiller->GetCurrentVisualHeight()) / 2.0f, 1.0f);
}

void TSkipTimer::StartEmitter() { m_skipEmitter->StartParticleEmitterGroup(); }

void TSkipTimer::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  if (m_skipSaveState != nullptr && m_skipSaveState->m_skipActive) {
    TSkipTimerSaveState& s = *m_skipSaveState;
    // A state with charge and maximum both zero takes the else branch, which keeps the division
    // below from dividing by zero.
    if (s.m_currSkipTime < s.m_maxSkipTime) {
      // Not clamped: on the frame it fills the charge may pass the full mark.
      s.m_currSkipTime += frameTime;
      SetFiller(s.m_currSkipTime / s.m_maxSkipTime);
      // Runs once per charge: with a maximum of 60, a charge of 59.99 plus 0.02 gives 60.01 and
      // starts the burst, and the next frame takes the else branch. A record loaded full goes
      // there directly and shows no burst.
      if (s.m_currSkipTime >= s.m_maxSkipTime) StartEmitter();
    } else {
      SetFiller(1.0f);
    }
  }
  TBaseSceneNode::Update(stack, camera, frameTime);
}

void TSkipTimer::SetSaveState(TSkipTimerSaveState* saveState) {
  // Unbinding with null stops the charging but leaves the buttons as visible as they were.
  m_skipSaveState = saveState;
  if (saveState != nullptr) m_skipFillerRoot->Transform()->SetVisible(saveState->m_skipActive);
}

void TSkipTimer::SetSkipActive(bool active) {
  // Without a state the visibility stays untouched, yet switching off still goes on to close the
  // help dialog.
  if (m_skipSaveState != nullptr) {
    m_skipSaveState->m_skipActive = active;
    m_skipFillerRoot->Transform()->SetVisible(active);
  }
  if (active) return;
  // The puzzle's own help goes with the gauge; another dialog stays.
  TDialogManager* dialogs = Dialogs();
  if (dialogs == nullptr || !dialogs->IsDialogUp()) return;
  const TDialog* shown = dialogs->GetCurrentDialogDisplayed();
  // The label must be built exactly as in OnHelpRelease, or the puzzle's help would stay open.
  if (shown != nullptr && shown->GetFirstDialogLabel() == "PUZZLE_DIALOG_" + m_DialogID) dialogs->CloseDialog();
}

// Affects the skip button alone; the help button keeps answering.
void TSkipTimer::SetIsExecutingMouseEvents(bool value) { m_skipButton->m_IsExecutingMouseEvents = value; }

void TSkipTimer::OnSkipPress() {
  if (m_skipSaveState != nullptr && m_skipSaveState->m_currSkipTime >= m_skipSaveState->m_maxSkipTime) {
    OnSkip();
  } else {
    ShowTip("SKIP_BAR_NOT_CHARGED");
  }
}

// Does not test the charge, so callers must. It clears the flag directly instead of calling
// SetSkipActive, so an open help dialog is not closed here.
void TSkipTimer::OnSkip() {
  PlaySoundEvent("SFX_SkipPuzzle");
  TGameEngine* engine = PublishedGameEngine();
  // Without a profile the skip goes uncounted but still happens.
  if (engine != nullptr && engine->ProfileEngine() != nullptr && engine->ProfileEngine()->currProfile != nullptr)
    ++engine->ProfileEngine()->currProfile->m_NumSkipsUsed;
  StartEmitter();
  m_skipFillerRoot->Transform()->SetVisible(false);
  if (m_skipSaveState != nullptr) m_skipSaveState->m_skipActive = false;
  // Comes last, so the owner's code finds the gauge hidden and charging already off.
  if (m_SkipCallBackFunction) m_SkipCallBackFunction();
}

void TSkipTimer::OnHelpRelease() {
  if (TDialogManager* dialogs = Dialogs()) dialogs->ShowDialog("PUZZLE_DIALOG_" + m_DialogID, "", -2);
}
