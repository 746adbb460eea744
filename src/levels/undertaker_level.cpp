/*
 * Runs the undertaker's poster: the player puts the missing scrap in place, cuts along an outline
 * with the knife and, after a short delay, is taken to the exterior. A sketch board judges the
 * tracing but draws nothing itself; the visible cuts are sprites laid along the mouse path on
 * every frame while m_isCutting is set. Progress is split between the save record and global
 * values, and entering the screen rebuilds the picture from both. The delayed screen change goes
 * through a trigger that is armed on entry and disarmed on exit.
 */
#include "levels/undertaker_level.h"

#include <cmath>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "levels/level_factory.h"
#include "levels/sketch_board.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/batch_sprite_item.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/glint_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "services/inventory.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Undertaker_Close\\";
const char* const kScrap = "TOOL_UndertakerScrap";
const char* const kDebugItem = "debug";
constexpr int32_t kPuzzleCursor = 13;
// Time between the finished cut and the change of screen.
constexpr float kCutUpDelayMs = 500.0f;
// The knife cuts lie where the board's hidden brush sprites go: the same offset and the
// same minimum distance.
constexpr float kCutMinDistance = 2.0f;
const TVec3 kToolOffset(-20, 20, 0);

TSceneNode* Picture(const std::string& visual, const std::string& file, float x, float y, TBaseSceneNode* parent) {
  auto* node = new TSceneNode(visual, file, false, true);
  node->SetName(visual);
  node->Transform()->Position() = TVec3(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

// A click area without a picture. The box is measured from the node's position, so the tree hint
// at (213, 331) with size 107 by 150 reaches to (320, 481). A box the node refuses is deleted
// here, as nobody else holds it.
TBaseSceneNode* HintArea(const std::string& name, float x, float y, float w, float h, TBaseSceneNode* parent) {
  auto* node = new TBaseSceneNode(TVec3(x, y, 0), parent);
  node->SetName(name);
  auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(w, h, 0), "");
  if (!node->AddBoundingVolume(box, 0)) delete box;
  node->m_IsExecutingMouseEvents = true;
  return node;
}

void Show(TBaseSceneNode* node, bool visible) { node->Transform()->SetVisible(visible); }

// Clears the cursor without taking the item out of the inventory. It does nothing when the engine,
// profile or inventory is not there.
void EmptyCursor() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr) return;
  if (TInventoryManager* inventory = engine->ProfileEngine()->currProfile->m_InventoryManager.get())
    inventory->SetItemOnCursor(nullptr, false);
}

}  // namespace

// The private record has to be initialised before m_saveState, which takes its pointer when the
// caller passes null.
TUndertakerLevel::TUndertakerLevel(TUndertakerSaveState* record)
    : TBaseLevelSceneGraph("UNDERTAKER", EUndertaker),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TUndertakerLevel")),
      m_saveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_MainRoot = new TBaseSceneNode();
  m_MainRoot->SetName("UndertakerMainRoot");
  AddNode(11, m_MainRoot, 1);
  m_previouslyCutting = m_isCutting = false;

  m_poster = Picture("poster", kArt + "PosterShadow.png", 231, 33, m_MainRoot);
  m_hintTree = HintArea("hintTree", 213, 331, 107, 150, m_MainRoot);
  m_hintTree->SetOnMouseLeftButtonPressCallBackFunction([this] { OnHintTreePress(); });
  m_hintIris = HintArea("hintIris", 617, 385, 208, 164, m_MainRoot);
  m_hintIris->SetOnMouseLeftButtonPressCallBackFunction([this] { OnHintIrisPress(); });

  m_sketchBoard = new TSketchBoard(kArt + "PosterTrace.png", kArt + "brushstroke.png");
  m_sketchBoard->SetName("Undertaker");
  m_sketchBoard->Transform()->Position() = TVec3(231, 45, 0);
  m_MainRoot->AddChild(m_sketchBoard, true);
  m_sketchBoard->m_toolName = "TOOL_TCKnife";
  m_sketchBoard->m_sketchSound = "SFX_CutPoster";
  m_sketchBoard->m_matchAll = 0.0f;
  m_sketchBoard->m_matchAllFail = 0.0f;
  m_sketchBoard->m_matchBlack = 0.67f;
  // Outline and cuts are drawn by m_trace and m_cutStroke instead, so the board's own display and
  // brush strokes stay off.
  m_sketchBoard->SetRenderDisplay(false);
  m_sketchBoard->SetRenderBrushStroke(false);
  m_sketchBoard->SetSpriteLimit(2875);
  m_sketchBoard->m_allowMultipleTries = true;
  m_sketchBoard->m_alignStrokeToMouse = true;
  m_sketchBoard->m_minDistBetweenPoints = kCutMinDistance;
  m_sketchBoard->m_toolOffset = kToolOffset;
  // The bottom 15 % of the outline takes no strokes.
  if (TBoundingBox* volume = m_sketchBoard->DrawVolume()) volume->m_Max.m_Y *= 0.85f;
  m_sketchBoard->SetOnSketchCompleteCallback([this] { OnTraceComplete(); });
  m_sketchBoard->SetOnSketchStartCallback([this] { OnTraceStart(); });
  m_sketchBoard->SetOnSketchStopCallback([this] { OnTraceStop(); });
  m_sketchBoard->SetOnSketchResetCallback([this] { OnTraceReset(); });

  // The ripped poster, the revealed area, the outline and the sketch board all stand at (231, 45);
  // they only line up if they are moved together.
  m_posterRipped = Picture("ripped", kArt + "PosterRipped.png", 231, 45, m_MainRoot);
  Show(m_posterRipped, false);
  m_posterReveal = Picture("reveal", kArt + "PosterUndraw.png", 231, 45, m_MainRoot);
  Show(m_posterReveal, false);
  m_trace = Picture("trace", kArt + "Outline.png", 231, 45, m_MainRoot);
  m_cutStroke = new TBatchSpriteSceneNode(kArt + "cutStroke.png", false, 0, true);
  m_cutStroke->SetName("cutStroke");
  // Same limit as the sketch board, since the cuts stand in for its strokes.
  m_cutStroke->SetSpriteLimit(2875);
  m_MainRoot->AddChild(m_cutStroke, true);

  m_canvas = Picture("rippedCanvas", kArt + "Ripped.png", 328, 69, m_MainRoot);
  m_canvas->m_IsExecutingMouseEvents = true;
  m_canvas->m_CursorID = kPuzzleCursor;
  // Sized from the picture's current visual, so the whole image takes the click.
  auto* gap = new TBoundingBox(TVec3(0, 0, 0),
                               TVec3(static_cast<float>(m_canvas->GetCurrentVisualWidth()),
                                     static_cast<float>(m_canvas->GetCurrentVisualHeight()), 0),
                               "");
  if (!m_canvas->AddBoundingVolume(gap, 0)) delete gap;
  m_canvas->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCanvasPress(); });
  m_papers = Picture("papers", kArt + "Papers.png", 212, 27, m_MainRoot);

  // Needs the board, the outline and the cut node, so it must come after all three are built.
  // ApplySaveState turns tracing on when it is due.
  DisableTracing();

  m_cutUpDelay = std::make_unique<TDelayAnim>(false, kCutUpDelayMs);
  m_cutUpDelayTrigger = new TTriggerListenerListener(true, [this] { OnCutUpDelaysStop(); }, false);
  m_cutUpDelay->AddOnStopAnimationListener(m_cutUpDelayTrigger);
}

TUndertakerLevel::~TUndertakerLevel() {
  // Freeing the level runs no game effect.
  m_cutUpDelayTrigger->m_TriggerListener = false;
  // The trigger is disarmed first because stopping the delay could otherwise run OnCutUpDelaysStop
  // and change screens from inside the destructor.
  m_cutUpDelay->StopAnimation();
  m_cutUpDelay.reset();
}

bool TUndertakerLevel::CutUpTriggerArmed() const { return m_cutUpDelayTrigger->m_TriggerListener; }

// The saved state is applied again on every entry, so all that ApplySaveState calls must bear
// being repeated.
void TUndertakerLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  m_cutUpDelayTrigger->m_TriggerListener = true;
  ApplySaveState();
}

void TUndertakerLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  // A delay that ends after the player left moves nobody.
  m_cutUpDelayTrigger->m_TriggerListener = false;
  // ApplySaveState adds the glint again on the next entry if the scrap is still missing.
  RemoveGlintGroup(kScrap);
}

// The scrap comes from the record, the finished painting and the cut-out from global values. The
// cut-out is handled last so that it overrides whatever the tracing branch has shown.
void TUndertakerLevel::ApplySaveState() {
  if (m_saveState->m_canvasPlaced) {
    PlaceCanvas();
  } else {
    AddPositionGlint(kScrap, kScrap, 425, 183);
  }
  if (GetGlobalFriendlyValue("G_UndertakerPosterComplete") == 1.0f) {
    if (m_saveState->m_tracingComplete) {
      DisableTracing();
    } else {
      EnableTracing();
    }
  }
  if (GetGlobalFriendlyValue("G_UndertakerCutOut") == 1.0f) {
    CutUpPoster();
    // A return visit shows the cut-out figure without the revealed area.
    Show(m_posterReveal, false);
  }
}

// The scrap is used up, while the debug item is only taken off the cursor. A wrong item also just
// leaves the cursor.
void TUndertakerLevel::OnCanvasPress() {
  const std::string held = GetItemNameOnCursor();
  if (held == kScrap || held == kDebugItem) {
    if (held == kDebugItem) {
      EmptyCursor();
    } else {
      RemoveItemFromPlayerInventory(held);
    }
    PlaceCanvas();
    // Started here and not in PlaceCanvas, which also runs on restore, so the painting path is not
    // set again on a return visit.
    SetItemPath("CRECT_UndertakerPoster", "COMPLETE_PAINTING");
  } else if (held.empty()) {
    ShowTip("PUZZLE_UndertakerCanvas");
  } else {
    ShowTip("PUZZLE_UndertakerCanvas_WrongItem");
    EmptyCursor();
  }
}

void TUndertakerLevel::OnHintTreePress() { ShowTip("Ch3_undertakeralley_tree"); }
void TUndertakerLevel::OnHintIrisPress() { ShowTip("CH3_undertakeralley_irisdrawing"); }

// Shared by the click and the restore. Placing the scrap hides this picture, and its mouse events
// go off with it so that it takes no further clicks.
void TUndertakerLevel::PlaceCanvas() {
  m_saveState->m_canvasPlaced = true;
  m_canvas->m_IsExecutingMouseEvents = false;
  Show(m_canvas, false);
  SetTaskStepComplete("TASK_UNDERTAKER_POSTER", "USE_UNDERTAKER_PIECE");
  RemoveGlintGroup(kScrap);
  SetGlobalFriendlyValue("G_UnderTakerScrapPlaced", 1.0f);
}

void TUndertakerLevel::EnableTracing() {
  SetItemActiveVisible("CRECT_UndertakerPoster", false);
  SetItemPath("EMITTER_UndertakerPosterAmb", "STOP");
  Show(m_trace, true);
  Show(m_sketchBoard, true);
  Show(m_cutStroke, true);
}

// Also deletes the cuts drawn so far, so tracing resumes on a clean outline.
void TUndertakerLevel::DisableTracing() {
  Show(m_sketchBoard, false);
  Show(m_trace, false);
  Show(m_cutStroke, false);
  m_cutStroke->DeleteSpriteItems();
}

// Keeps the visible cuts in step with the board, which starts over on a reset.
void TUndertakerLevel::OnTraceReset() { m_cutStroke->DeleteSpriteItems(); }

// The global value and the record are both set before the delay starts, so a player who leaves
// during that half second still finds the poster cut out on return.
void TUndertakerLevel::OnTraceComplete() {
  SetGlobalFriendlyValue("G_UndertakerCutOut", 1.0f);
  SetTaskStepComplete("TASK_RESCUE_UNDERTAKER", "CUT_OUT_UNDERTAKER");
  DisableTracing();
  CutUpPoster();
  m_cutUpDelay->StartAnimation();
  SetItemActiveVisible("CRECT_Note", false);
}

// Setting the record's flag here makes the next ApplySaveState keep tracing off.
void TUndertakerLevel::CutUpPoster() {
  m_saveState->m_tracingComplete = true;
  Show(m_posterReveal, true);
  Show(m_posterRipped, true);
  Show(m_poster, false);
}

void TUndertakerLevel::OnCutUpDelaysStop() { GotoScreenSet("data\\Dollmaker_Ext.level", "EXTERIOR"); }

// The mouse is followed on every frame, cutting or not, and AddCutSprites fills in the stretch
// between the last two positions. Without a mouse handler both positions become equal and nothing
// is drawn.
void TUndertakerLevel::OnUpdate(float dt) {
  TBaseLevelSceneGraph::OnUpdate(dt);
  const bool justStarted = !m_previouslyCutting && m_isCutting;
  m_prevMouse = m_currMouse;
  if (MouseHandler != nullptr) {
    // The sprites are children of the cut node, so the screen position is taken back through that
    // node's world matrix into its own coordinates.
    TMatrix inverse = m_cutStroke->WorldMatrix();
    inverse.Invert();
    m_currMouse = inverse.Transform(static_cast<float>(MouseHandler->GetCurrentMouseX()),
                                    static_cast<float>(MouseHandler->GetCurrentMouseY()), 0.0f);
    m_currMouse.m_Z = 0.0f;
  }
  // A new stroke starts with no movement; otherwise its first frame would draw a cut from where
  // the mouse was one frame earlier.
  if (justStarted) m_prevMouse = m_currMouse;
  if (m_isCutting) AddCutSprites();
  m_previouslyCutting = m_isCutting;
  SetUserDebugValue("sprite count" + std::to_string(m_cutStroke->GetNumSprites()));
}

// Walks the mouse move in ten steps from t = 0 to about 0.9 and drops those within 2 units of the
// start. A move of 30 to the right gives nine sprites, at 3, 6 and so on up to 27; a move of 2
// gives none, as its farthest step is 1.8. All sprites of one frame share the angle of the move.
void TUndertakerLevel::AddCutSprites() {
  const float dx = m_currMouse.m_X - m_prevMouse.m_X;
  const float dy = m_currMouse.m_Y - m_prevMouse.m_Y;
  const float angle = AlignAngle(TVec3(dx, dy, 0));
  for (float t = 0.0f; t < 1.0f; t += 0.1f) {
    const float ox = t * dx, oy = t * dy;
    if (!(std::sqrt(ox * ox + oy * oy) > kCutMinDistance)) continue;
    // From a previous position of (300, 200) and a move of 30 to the right, the step t = 0.1 lands
    // at (283, 220).
    const TVec3 p(m_prevMouse.m_X + ox + kToolOffset.m_X, m_prevMouse.m_Y + oy + kToolOffset.m_Y, 0.0f);
    m_cutStroke->AddBatchSpriteItem(new TBatchSpriteItem(p, angle, true));
  }
}
