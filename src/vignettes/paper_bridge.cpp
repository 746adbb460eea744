#include "vignettes/paper_bridge.h"

#include <cmath>
#include <cstdio>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "levels/sketch_compare.h"
#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/render/sprite.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/path_api.h"
#include "script/api/profile_api.h"
#include "script/api/sound_music_api.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kFolder = "DATA\\ART\\Chapter1\\Foyer\\vignette\\paper_bridge\\";
const char* const kBrush = "TOOL_TFInkBrush";
const char* const kDebugItem = "debug";
const char* const kDialog = "TOOL_TFBridgeSketch_Received";
constexpr float kCentreX = 512.0f, kCentreY = 300.0f;
// A trace is accepted at these shares; the comparison is made in double precision so a
// share exactly at a threshold passes.
constexpr double kMatchNeeded = 0.85;
constexpr double kInkNeeded = 0.43;
constexpr int32_t kTriesThatAlwaysComplete = 3;
constexpr float kMinStampDistance = 0.5f;
constexpr float kStampOffset = -20.0f;
constexpr float kAlphaThreshold = 10.0f;
constexpr int32_t kBridgeSketch = 0;

TAchievementManager* CurrentAchievements() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr)
    return nullptr;
  return engine->ProfileEngine()->currProfile->m_AchievementManager.get();
}

TSceneNode* Picture(const std::string& name, const std::string& path, TBaseSceneNode* parent, float x, float y) {
  auto* node = new TSceneNode(name, path, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

TSceneNode* Paper() {
  TSceneNode* paper = Picture("bg", kFolder + "Bkg.png", nullptr, 0.0f, 0.0f);
  const float w = static_cast<float>(paper->GetCurrentVisualWidth());
  const float h = static_cast<float>(paper->GetCurrentVisualHeight());
  if (w <= 0.0f || h <= 0.0f) LogError("Close-up TFBridge: its paper " + kFolder + "Bkg.png could not be read");
  paper->Transform()->m_Position.SetVec(kCentreX - w / 2.0f, kCentreY - h / 2.0f, 0.0f);
  return paper;
}

std::string PlainDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

}  // namespace

TTFBridgeVignette::TTFBridgeVignette(TTFBridgeSaveState* saveState) : TTFBridgeVignette(saveState, Paper()) {}

TTFBridgeVignette::TTFBridgeVignette(TTFBridgeSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ETFBridge, kCentreX, kCentreY, static_cast<float>(background->GetCurrentVisualWidth()) / 2.0f),
      m_saveState(saveState),
      m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  CreateAnimations();
}

TTFBridgeVignette::~TTFBridgeVignette() {
  // Freeing a running plank path must not reach this half-freed close-up.
  m_plankPath->ClearOnStopAnimationListeners(true);
  m_plankPath.reset();
  m_canvas->RemoveUnManagedChild(m_brushStroke);
}

void TTFBridgeVignette::CreateObjects() {
  m_traceImage = Picture("trace", kFolder + "Trace.png", m_background, 0.0f, 0.0f);
  m_traceImage->Transform()->m_Visible = false;
  m_traceImage->Transform()->m_Active = false;

  m_canvas = new TRenderToTextureSceneNode(m_background->GetCurrentVisualWidth(), m_background->GetCurrentVisualHeight(),
                                           true);
  m_canvas->m_ClearOnRender = true;
  m_canvas->m_RenderOnce = false;
  m_background->AddChild(m_canvas, true);

  m_brushStroke = new TBatchSpriteSceneNode(kFolder + "brushstroke.png", false, 0, true);
  m_brushStroke->SetName("brushStroke");
  m_background->AddChild(m_brushStroke, true);
  m_canvas->AddUnManagedChild(m_brushStroke);

  m_DrawArea = new TBaseSceneNode(TVec3(0, 0, 0), m_background);
  m_DrawArea->SetName("drawArea");
  m_DrawArea->m_IsExecutingMouseEvents = true;
  auto* box = new TBoundingBox(TVec3(44, 3, 0), TVec3(472, 511, 0), "");
  if (!m_DrawArea->AddBoundingVolume(box, 0)) delete box;
  m_DrawArea->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDrawAreaPress(); });
  m_DrawArea->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDrawAreaRelease(); });
  m_DrawArea->SetOnMouseOutCallBackFunction([this] { OnDrawAreaMouseOut(); });

  m_plank = Picture("plank", kFolder + "wood_plank.png", m_background, 140.0f, 33.0f);
  m_plank->Transform()->m_Alpha = 0.0f;
}

void TTFBridgeVignette::CreateAnimations() {
  m_plankPath = std::make_unique<TAnimationPath>(false);
  m_plankPath->AddOnStopAnimationListener([this] { OnFinalAnimStop(); });
  m_plankFade = new TAlphaAnim(m_plank, 0.0f, 1.0f, 3.3333f, true);
  m_plankPath->AddPathNode(m_plankFade);
  m_plankHold = new TDelayAnim(false, 300.0f);
  m_plankPath->AddPathNode(m_plankHold);
}

// ---------------------------------------------------------------------------------------
// Strokes

void TTFBridgeVignette::OnDrawAreaPress() {
  const std::string held = GetItemNameOnCursor();
  if (held == kBrush || held == kDebugItem) {
    PickupTool(held);
    OnDrawingStart();
  } else if (held == "TOOL_U1Brush") {
    ShowTip("PUZZLE_bridgeVignette_DRYBRUSH");
  } else if (held.empty()) {
    ShowTip("PUZZLE_BridgeVignette");
  } else {
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
    ShowTip("PUZZLE_BridgeVignette_WrongItem");
  }
}

void TTFBridgeVignette::OnDrawAreaRelease() {
  if (m_isDrawing) OnDrawingStop();
}

void TTFBridgeVignette::OnDrawAreaMouseOut() { OnDrawAreaRelease(); }

void TTFBridgeVignette::OnDrawingStart() {
  m_isDrawing = true;
  PlaySoundEvent("SFX_InkDraw");
}

void TTFBridgeVignette::OnDrawingStop() {
  const std::string held = GetItemNameOnCursor();
  m_isDrawing = false;
  HowMuchInCommon();
  EvaluateBlack();
  EvaluateAll();
  ++m_NumTries;
  if (IsComplete() || m_NumTries >= kTriesThatAlwaysComplete) {
    RemoveItemFromPlayerInventory(kBrush);
    if (held == kDebugItem)
      if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, false);
    m_saveState->SetCompleted(true);
    m_DrawArea->m_IsExecutingMouseEvents = false;
    StartFinalAnim();
    StopSoundEvent("SFX_InkDraw");
    PlaySoundEvent("SFX_BridgeComplete");
  } else if (held == kBrush || held == kDebugItem) {
    ShowTip("PUZZLE_BridgeVignette_NoThisIsAllWrong");
    StopSoundEvent("SFX_InkDraw");
    OnResetPress();
    m_saveState->m_Tried = true;
  }
}

void TTFBridgeVignette::OnResetPress() { m_brushStroke->DeleteSpriteItems(); }

void TTFBridgeVignette::AddSprites() {
  const float dx = m_currMouse.m_X - m_prevMouse.m_X;
  const float dy = m_currMouse.m_Y - m_prevMouse.m_Y;
  for (float t = 0.0f; t < 1.0f; t += 0.1f) {
    const float ox = t * dx, oy = t * dy;
    if (!(std::sqrt(ox * ox + oy * oy) > kMinStampDistance)) continue;
    m_brushStroke->AddBatchSpriteItem(
        TVec3(m_prevMouse.m_X + ox + kStampOffset, m_prevMouse.m_Y + oy + kStampOffset, 0.0f), false);
  }
}

bool TTFBridgeVignette::Update(float frameTime) {
  const bool justStarted = !m_prevDraw && m_isDrawing;
  m_prevMouse = m_currMouse;
  if (MouseHandler != nullptr) {
    const TVec3& paper = m_background->Transform()->m_Position;
    m_currMouse = TVec3(static_cast<float>(MouseHandler->GetCurrentMouseX()) - paper.m_X,
                        static_cast<float>(MouseHandler->GetCurrentMouseY()) - paper.m_Y, 0.0f);
  }
  if (justStarted) m_prevMouse = m_currMouse;
  if (m_isDrawing) AddSprites();
  m_prevDraw = m_isDrawing;
  return TCircleVignette::Update(frameTime);
}

// ---------------------------------------------------------------------------------------
// Comparison and the end

void TTFBridgeVignette::HowMuchInCommon() {
  TVisual* visual = m_traceImage->GetCurrentVisual();
  HowMuchInCommon(visual != nullptr ? visual->GetCurrentFrame() : nullptr, m_canvas->GetSprite());
}

void TTFBridgeVignette::HowMuchInCommon(TSprite* trace, TSprite* stroke) {
  TSketchScore score;
  if (!CompareSketchSprites(trace, stroke, kAlphaThreshold, score)) return;
  if (score.traceInk == 0) LogStatus("Close-up TFBridge: the trace has no inked pixel (or no picture)");
  m_match = score.match;
  m_blackMatch = score.blackMatch;
}

bool TTFBridgeVignette::IsComplete() const {
  return static_cast<double>(m_match) >= kMatchNeeded && static_cast<double>(m_blackMatch) >= kInkNeeded;
}

void TTFBridgeVignette::EvaluateBlack() const {
  DebugLog("BLACK: " + PlainDecimal(100.0f * m_blackMatch) + "  MATCH:" +
           (static_cast<double>(m_blackMatch) >= kInkNeeded ? "T" : "F"));
}

void TTFBridgeVignette::EvaluateAll() const {
  DebugLog("ALL: " + PlainDecimal(100.0f * m_match) + "  MATCH:" + (static_cast<double>(m_match) >= kMatchNeeded ? "T" : "F"));
}

void TTFBridgeVignette::StartFinalAnim() {
  m_plankPath->StartAnimation();
  if (!m_saveState->m_Tried) {
    if (TAchievementManager* achievements = CurrentAchievements()) achievements->SetSketchDone(kBridgeSketch);
    SetAchievementComplete("QuickScrivel");
  }
}

void TTFBridgeVignette::OnFinalAnimStop() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->DialogManager() != nullptr)
    engine->DialogManager()->ShowDialogForVignette(kDialog, "", "TOOL_TFBridgeSketch", ETFBridge);
}

bool TTFBridgeVignette::OnDialogClosed(const std::string& label) {
  if (label != kDialog) return false;
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(ETFBridge, false);
  SetItemPath("TUTORIAL_MANAGER", "Bridge");
  return true;
}
