/*
 * Runs two screens in which the player traces a picture on a sketch board. Each level builds its
 * board hidden and shows it when a script command or the state of a scene item asks for it. The
 * board reports back through two callbacks: a finished drawing is written to the save record and
 * switches on the result item, and a wrong one sets m_Tried. That flag is read on completion, so a
 * sketch is marked as done only if no mistake came before.
 */
#include "levels/trace_closeup_levels.h"

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "levels/level_factory.h"
#include "levels/sketch_board.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/d3d9_setup.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "services/achievements.h"
#include "services/sound_manager.h"

namespace {

constexpr int32_t kLevelZOrder = 11;
constexpr int32_t kMaingroundLayer = 1;
constexpr int32_t kToadSketch = 3;
constexpr int32_t kIrisSketch = 7;

// Changes visibility only. The phoenix board has a separate switch for mouse input, so showing it
// does not by itself let the player draw.
void ShowBoard(TSketchBoard* board, bool visible) { board->Transform()->SetVisible(visible); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The iris phoenix

TIrisPhoenixLevel::TIrisPhoenixLevel(TIrisPhoenixSaveState* record)
    : TBaseLevelSceneGraph("TOP", EIrisPhoenix),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TIrisPhoenixLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // m_SaveState now points at the caller's record or, if that was null, at the private one, so the
  // methods below use it without a null test.
  m_Root = new TBaseSceneNode();
  m_Root->SetName("IrisPhoenixRoot");
  AddNode(kLevelZOrder, m_Root, kMaingroundLayer);
  const std::string art = "DATA\\ART\\Chapter3\\Violin_Door_Inside_With_Iris\\";
  m_DrawArea = new TSketchBoard(art + "PhoenixOutline.png", art + "brushstroke.png");
  m_DrawArea->SetName("IrisPhoenix");
  m_DrawArea->Transform()->Position() = TVec3(115, 260, 0);
  m_Root->AddChild(m_DrawArea, true);
  m_DrawArea->m_toolName = "TOOL_TCCrayon";
  m_DrawArea->m_matchAll = 0.65f;
  m_DrawArea->m_matchBlack = 0.3f;
  m_DrawArea->SetOnSketchCompleteCallback([this] { OnDrawComplete(); });
  m_DrawArea->SetOnSketchResetCallback([this] { OnDrawWrong(); });
  ShowBoard(m_DrawArea, false);
  // Input stays off until STARTPHOENIXDRAW, because OnScreenEnter can show the board before that.
  m_DrawArea->m_ChildrenMouseEventsDisabled = true;
  m_DrawArea->SetSpriteLimit(3100);
  m_DrawArea->m_minDistBetweenPoints = 2.0f;
  m_DrawArea->SetCollisionScale(1.0f, 1.0f);
  // The flames come from the canvas's pixels; a chip that cannot read them back shows the
  // brush sprites instead.
  if (!IntelGMAWorkaround) {
    m_DrawArea->SetRenderBrushStroke(false);
    m_DrawArea->AddParticleEmitter("PhoenixForce");
  }
  m_DrawArea->SetRenderDisplay(false);
  m_DrawArea->m_sketchSound = "SFX_SketchIris";
}

TIrisPhoenixLevel::~TIrisPhoenixLevel() = default;

void TIrisPhoenixLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  // Its mouse events stay as they are: off until the script starts the drawing.
  if (IsItemActive("PhoenixPartial")) ShowBoard(m_DrawArea, true);
}

void TIrisPhoenixLevel::OnScreenExit() { TBaseLevelSceneGraph::OnScreenExit(); }

void TIrisPhoenixLevel::OnUpdate(float dt) { TBaseLevelSceneGraph::OnUpdate(dt); }

// The command matches in any letter case. Other names go to the base class with the result already
// emptied.
void TIrisPhoenixLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                        std::string& result) {
  result.clear();
  if (UpperCaseAscii(functionName) != "STARTPHOENIXDRAW") {
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
    return;
  }
  // OnDrawComplete sets this variable to 1, so a repeated command cannot reopen the board once the
  // phoenix is drawn.
  if (GetGlobalFriendlyValue("G_HaveScrivelPhoenix") == 1.0f) return;
  ShowBoard(m_DrawArea, true);
  m_DrawArea->m_ChildrenMouseEventsDisabled = false;
}

// Completion is stored twice, in the script variable that blocks a new start and in the save
// record. The board is closed to both view and input, undoing the two steps of STARTPHOENIXDRAW.
void TIrisPhoenixLevel::OnDrawComplete() {
  SetItemActiveVisible("PhoenixFull", true);
  SetGlobalFriendlyValue("G_HaveScrivelPhoenix", 1.0f);
  m_SaveState->m_DrawingDone = true;
  ShowBoard(m_DrawArea, false);
  m_DrawArea->m_ChildrenMouseEventsDisabled = true;
  SetTaskStepComplete("TASK_BRING_PHEONIX", "TASK_DRAW_IN_PHEONIX");
  PlaySoundEvent("SFX_IrisTransform");
  if (!m_SaveState->m_Tried) {
    MarkSketchDone(kIrisSketch);
    // The cut-scene screen asks for the achievement later.
    FirstTryPhoenix = true;
  }
}

// The flag lives in the record, so with a caller's record a mistake outlasts this level object.
void TIrisPhoenixLevel::OnDrawWrong() { m_SaveState->m_Tried = true; }

// ---------------------------------------------------------------------------------------
// The toad poster close-up

TToadPosterCloseLevel::TToadPosterCloseLevel(TToadPosterCloseSaveState* record)
    : TBaseLevelSceneGraph("CLOSE", EToadPosterClose),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TToadPosterCloseLevel")),
      m_saveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_mainRoot = new TBaseSceneNode();
  m_mainRoot->SetName("ToadPosterCloseRoot");
  AddNode(kLevelZOrder, m_mainRoot, kMaingroundLayer);
  const std::string art = "DATA\\ART\\Chapter3\\Toad_Close_Up\\";
  m_drawArea = new TSketchBoard(art + "Trace.png", art + "brushstroke.png");
  m_drawArea->SetName("ToadPosterClose_FrogSketch");
  m_drawArea->Transform()->Position() = TVec3(255, 54, 0);
  m_mainRoot->AddChild(m_drawArea, true);
  m_drawArea->m_toolName = "TOOL_TFCharcoal";
  m_drawArea->m_matchAll = 0.65f;
  m_drawArea->m_matchBlack = 0.3f;
  m_drawArea->SetOnSketchCompleteCallback([this] { OnSketchComplete(); });
  m_drawArea->SetOnSketchResetCallback([this] { OnSketchWrong(); });
  ShowBoard(m_drawArea, false);
  m_drawArea->SetCollisionScale(1.2f, 1.2f);
}

TToadPosterCloseLevel::~TToadPosterCloseLevel() = default;

void TToadPosterCloseLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  ApplySaveState();
}

// With the board hidden on the way out, ApplySaveState decides afresh on the next entry whether it
// shows.
void TToadPosterCloseLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  ShowBoard(m_drawArea, false);
}

void TToadPosterCloseLevel::OnUpdate(float dt) { TBaseLevelSceneGraph::OnUpdate(dt); }

// Names are compared exactly, unlike in the phoenix level, so tear_flap in lower case would go to
// the base class. KILL_FROG hides the board without touching the record.
void TToadPosterCloseLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                            std::string& result) {
  result.clear();
  if (functionName == "TEAR_FLAP") {
    ActivateSketch();
  } else if (functionName == "KILL_FROG") {
    ShowBoard(m_drawArea, false);
  } else {
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
  }
}

// The flap's current path shows whether it was torn, so the board returns on entry if that path is
// TEAR and the tracing is unfinished.
void TToadPosterCloseLevel::ApplySaveState() {
  if (!m_saveState->m_tracingComplete && GetItemCurrentPath("AMB_flap") == "TEAR") ActivateSketch();
}

void TToadPosterCloseLevel::ActivateSketch() { ShowBoard(m_drawArea, true); }

void TToadPosterCloseLevel::OnSketchComplete() {
  // Once this is set, ApplySaveState leaves the board hidden on later entries.
  m_saveState->m_tracingComplete = true;
  ShowBoard(m_drawArea, false);
  SetItemActiveVisible("TOOL_TPFrogSketch", true);
  SetItemPath("TOOL_TPFrogSketch", "FADE_IN");
  // The sketch is marked before the achievement is requested, because the grant depends on the
  // marks, this one included.
  if (!m_saveState->m_Tried) {
    MarkSketchDone(kToadSketch);
    // The manager grants it only once all eight sketches are marked.
    SetAchievementComplete("QuickScrivel");
  }
}

void TToadPosterCloseLevel::OnSketchWrong() { m_saveState->m_Tried = true; }
