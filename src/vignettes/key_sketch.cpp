#include "vignettes/key_sketch.h"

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
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kFolder = "DATA\\ART\\Chapter2\\Tree_Room\\Vignettes\\KeySketch\\";
const char* const kCharcoal = "TOOL_TFCharcoal";
const char* const kDebugItem = "debug";
const char* const kDialog = "TOOL_TRKeySketch_Received";
const char* const kDrawSound = "SFX_PlayerDraw";
constexpr float kCentreX = 512.0f, kCentreY = 300.0f;
// The shares a trace needs. They are compared as extended-precision constants, so a share
// stored as the single nearest to 0.88 (just below it) does not pass.
constexpr long double kMatchNeeded = 0.88L;
constexpr long double kInkNeeded = 0.45L;
constexpr int32_t kTriesThatAlwaysComplete = 3;
constexpr float kMinStampDistance = 0.5f;
constexpr float kAlphaThreshold = 10.0f;
constexpr int32_t kKeySketch = 2;

TAchievementManager* CurrentAchievements() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr)
    return nullptr;
  return engine->ProfileEngine()->currProfile->m_AchievementManager.get();
}

TSceneNode* Sheet() {
  TSceneNode* sheet = NewPicture("bg", kFolder + "Bkg.png", nullptr, 0.0f, 0.0f);
  const float w = static_cast<float>(sheet->GetCurrentVisualWidth());
  const float h = static_cast<float>(sheet->GetCurrentVisualHeight());
  if (w <= 0.0f || h <= 0.0f) LogError("Close-up LKeySketch: its sheet " + kFolder + "Bkg.png could not be read");
  sheet->Transform()->m_Position.SetVec(kCentreX - w / 2.0f, kCentreY - h / 2.0f, 0.0f);
  return sheet;
}

std::string GeneralFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

bool MatchPasses(float match) { return static_cast<long double>(match) >= kMatchNeeded; }
bool InkPasses(float ink) { return static_cast<long double>(ink) >= kInkNeeded; }

}  // namespace

TLKeySketchVignette::TLKeySketchVignette(TLKeySketchSaveState* saveState) : TLKeySketchVignette(saveState, Sheet()) {}

TLKeySketchVignette::TLKeySketchVignette(TLKeySketchSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ELKeySketch, kCentreX, kCentreY, static_cast<float>(background->GetCurrentVisualWidth()) / 2.0f),
      m_saveState(saveState),
      m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TLKeySketchVignette::~TLKeySketchVignette() {
  // Freeing a running key path must not reach this half-freed close-up.
  m_KeyPath->ClearOnStopAnimationListeners(true);
  m_KeyPath.reset();
  m_canvas->RemoveUnManagedChild(m_brushStroke);
}

void TLKeySketchVignette::CreateObjects() {
  m_traceImage = NewPicture("trace", kFolder + "Trace.png", m_background, 0.0f, 0.0f);
  m_traceImage->Transform()->m_Visible = false;
  m_traceImage->Transform()->m_Active = false;

  // The canvas's texture is made here but reaches video memory only when the close-up is
  // loaded there on the main thread.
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

  m_Key = NewPicture("Key", kFolder + "big_key.png", m_background, 170.0f, 33.0f);
  m_Key->Transform()->m_Alpha = 0.0f;
}

void TLKeySketchVignette::CreateAnimations() {
  m_KeyPath = std::make_unique<TAnimationPath>(false);
  m_KeyPath->AddOnStopAnimationListener([this] { OnFinalAnimStop(); });
  m_KeyFade = new TAlphaAnim(m_Key, 0.0f, 1.0f, 10.0f / 3.0f, true);
  m_KeyPath->AddPathNode(m_KeyFade);
  m_KeyHold = new TDelayAnim(false, 300.0f);
  m_KeyPath->AddPathNode(m_KeyHold);
}

// ---------------------------------------------------------------------------------------
// Strokes

void TLKeySketchVignette::OnDrawAreaPress() {
  const std::string held = GetItemNameOnCursor();
  if (held == kCharcoal || held == kDebugItem) {
    PickupTool(held);
    OnDrawingStart();
  } else if (held.empty()) {
    ShowTip("PUZZLE_KeyVignette");
  } else {
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
    ShowTip("PUZZLE_KeyVignette_WrongItem");
  }
}

void TLKeySketchVignette::OnDrawAreaRelease() {
  if (m_isDrawing) OnDrawingStop();
}

void TLKeySketchVignette::OnDrawAreaMouseOut() { OnDrawAreaRelease(); }

void TLKeySketchVignette::OnDrawingStart() {
  m_isDrawing = true;
  PlaySoundEvent(kDrawSound);
}

void TLKeySketchVignette::OnDrawingStop() {
  const std::string held = GetItemNameOnCursor();
  m_isDrawing = false;
  HowMuchInCommon();
  EvaluateBlack();
  EvaluateAll();
  ++m_NumTries;
  if (IsComplete() || m_NumTries >= kTriesThatAlwaysComplete) {
    PlaySoundEvent("SFX_KeyComplete");
    RemoveItemFromPlayerInventory(kCharcoal);
    m_saveState->SetCompleted(true);
    StartFinalAnim();
    m_DrawArea->m_IsExecutingMouseEvents = false;
    StopSoundEvent(kDrawSound);
  } else if (held == kCharcoal || held == kDebugItem) {
    ShowTip("PUZZLE_KeyVignette_NoThisIsAllWrong");
    StopSoundEvent(kDrawSound);
    OnResetPress();
    m_saveState->m_Tried = true;
  }
}

void TLKeySketchVignette::OnResetPress() { m_brushStroke->DeleteSpriteItems(); }

void TLKeySketchVignette::AddSprites() {
  const float dx = m_currMouse.m_X - m_prevMouse.m_X;
  const float dy = m_currMouse.m_Y - m_prevMouse.m_Y;
  // Ten steps of a tenth: the stamps fall on 0.1 .. 0.9 of the segment; its start is
  // never farther than half a pixel from itself and its end is the next segment's start.
  for (float t = 0.0f; t < 1.0f; t += 0.1f) {
    const float ox = t * dx, oy = t * dy;
    if (!(std::sqrt(ox * ox + oy * oy) > kMinStampDistance)) continue;
    m_brushStroke->AddBatchSpriteItem(TVec3(m_prevMouse.m_X + ox, m_prevMouse.m_Y + oy, 0.0f), true);
  }
}

bool TLKeySketchVignette::Update(float frameTime) {
  const bool justStarted = m_isDrawing && !m_prevDraw;
  m_prevMouse = m_currMouse;
  if (MouseHandler != nullptr) {
    const TVec3& sheet = m_background->Transform()->m_Position;
    m_currMouse = TVec3(static_cast<float>(MouseHandler->GetCurrentMouseX()) - sheet.m_X,
                        static_cast<float>(MouseHandler->GetCurrentMouseY()) - sheet.m_Y, 0.0f);
  }
  if (justStarted) m_prevMouse = m_currMouse;
  if (m_isDrawing) AddSprites();
  m_prevDraw = m_isDrawing;
  return TCircleVignette::Update(frameTime);
}

// ---------------------------------------------------------------------------------------
// Comparison and the end

void TLKeySketchVignette::HowMuchInCommon() {
  TVisual* visual = m_traceImage->GetCurrentVisual();
  HowMuchInCommon(visual != nullptr ? visual->GetCurrentFrame() : nullptr, m_canvas->GetSprite());
}

void TLKeySketchVignette::HowMuchInCommon(TSprite* templateSprite, TSprite* drawing) {
  TSketchScore score;
  if (!CompareSketchSprites(templateSprite, drawing, kAlphaThreshold, score)) return;
  // A template without ink cannot be matched: its coverage is 0, never a division by 0.
  if (score.traceInk == 0) LogStatus("Close-up LKeySketch: the template has no inked pixel (or no picture)");
  m_match = score.match;
  m_blackMatch = score.blackMatch;
}

bool TLKeySketchVignette::IsComplete() const { return MatchPasses(m_match) && InkPasses(m_blackMatch); }

void TLKeySketchVignette::EvaluateAll() const {
  DebugLog("ALL: " + GeneralFloat(100.0f * m_match) + "  MATCH:" + (MatchPasses(m_match) ? "T" : "F"));
}

void TLKeySketchVignette::EvaluateBlack() const {
  DebugLog("BLACK: " + GeneralFloat(100.0f * m_blackMatch) + "  MATCH:" + (InkPasses(m_blackMatch) ? "T" : "F"));
}

void TLKeySketchVignette::StartFinalAnim() {
  m_KeyPath->StartAnimation();
  if (IsCollectorsEdition() && !m_saveState->m_Tried) {
    if (TAchievementManager* achievements = CurrentAchievements()) achievements->SetSketchDone(kKeySketch);
    SetAchievementComplete("QuickScrivel");
  }
}

void TLKeySketchVignette::OnFinalAnimStop() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->DialogManager() != nullptr)
    engine->DialogManager()->ShowDialogForVignette(kDialog, "", "TOOL_TRKeySketch", ELKeySketch);
}

bool TLKeySketchVignette::OnDialogClosed(const std::string& label) {
  if (label != kDialog) return false;
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(ELKeySketch, false);
  SetGlobalFriendlyValue("KeySketchDone", 1.0f);
  SetTaskStepComplete("TASK_LIGHT_UP_CHILDRENS_ROOM", "COMPLETE_KEY_DRAWING");
  m_saveState->SetCompleted(true);
  return true;
}
