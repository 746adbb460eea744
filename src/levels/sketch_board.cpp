/*
 * Lets the player trace a hidden outline: brush stamps follow the mouse, are rendered into a
 * canvas the size of the outline, and are scored against it when the stroke ends. A press on the
 * draw area starts a stroke if the right tool is held, and OnUpdate adds stamps each frame while
 * it lasts. Ending it leads to completion, to a wiped board or to another stroke over the same
 * drawing. Owners follow progress through the start, stop, complete and reset callbacks.
 * MarkSketchDone stands apart and records a finished sketch with the profile's achievements.
 */
#include "levels/sketch_board.h"

#include <cmath>
#include <cstdio>

#include "core/cursor.h"
#include "services/achievements.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_upload.h"
#include "scene/animation/listeners.h"
#include "scene/batch_sprite_item.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/emitter_shapes.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/sound_music_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"

namespace {

// Holding an item of this name works as the tool on any board. It draws without the tool offset,
// and on completion it is only taken off the cursor, not removed from the inventory.
const char* const kDebugItem = "debug";
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kDefaultSpriteLimit = 2875;
constexpr int32_t kTriesThatAlwaysComplete = 3;

// The callback lists; the names are the board's own and appear nowhere else.
const char* const kStartEvent = "SketchingHasSta-rted!";
const char* const kStopEvent = "SketchStop";
const char* const kCompleteEvent = "SketchingIsComplete-O";
const char* const kResetEvent = "SketchReset";

// Does nothing when there is no engine, profile or inventory, so callers need no checks of their
// own.
void EmptyCursor() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr) return;
  if (TInventoryManager* inventory = engine->ProfileEngine()->currProfile->m_InventoryManager.get())
    inventory->SetItemOnCursor(nullptr, false);
}

// %g keeps six significant digits and drops trailing zeros, so 87.5 prints as "87.5" and 90 as
// "90".
std::string GeneralFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

TSketchBoard::TSketchBoard(const std::string& traceImagePath, const std::string& brushImagePath)
    : m_listenerManager(std::make_unique<TListenerManager>(true)) {
  m_traceImage = new TSceneNode("trace", traceImagePath, false, true);
  m_traceImage->SetName("trace");
  m_traceImage->Transform()->SetVisible(false);
  AddChild(m_traceImage, true);
  // The outline's size sets the canvas and the draw area below. If the picture could not be read,
  // the error is logged and the board is still built with that size.
  m_traceWidth = static_cast<float>(m_traceImage->GetCurrentVisualWidth());
  m_traceHeight = static_cast<float>(m_traceImage->GetCurrentVisualHeight());
  if (m_traceWidth <= 0.0f || m_traceHeight <= 0.0f)
    LogError("Sketch board: the outline " + traceImagePath + " could not be read; strokes cannot match it");

  m_displayNode = new TSceneNode();
  m_displayNode->SetName("display");
  m_displayNode->m_DisposeVisualsOnDestroy = false;
  AddChild(m_displayNode, true);

  // Canvas and outline share one size, so the two pictures can be compared pixel by pixel.
  m_canvas = new TRenderToTextureSceneNode(static_cast<int32_t>(m_traceWidth), static_cast<int32_t>(m_traceHeight), true);
  // The clear colour has zero alpha, so what tells drawn pixels from untouched ones is their
  // alpha, not their white.
  m_canvas->SetClearRGBA(1.0f, 1.0f, 1.0f, 0.0f);
  m_canvas->m_ClearOnRender = true;
  m_canvas->m_RenderOnce = false;
  AddChild(m_canvas, true);

  m_brushStroke = new TBatchSpriteSceneNode(brushImagePath, false, 0, true);
  m_brushStroke->SetSpriteLimit(kDefaultSpriteLimit);
  // The brush has two parents: the board owns it, while the canvas only renders it. This is the
  // arrangement that SetRenderBrushStroke(true) restores and the destructor undoes.
  AddChild(m_brushStroke, true);
  m_canvas->AddUnManagedChild(m_brushStroke);

  m_DrawArea = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_DrawArea->SetName("drawArea");
  m_DrawArea->m_IsExecutingMouseEvents = true;
  m_DrawArea->m_CursorID = kPuzzleCursor;
  m_drawVolume = new TBoundingBox(TVec3(0, 0, 0), TVec3(m_traceWidth, m_traceHeight, 0), "");
  if (!m_DrawArea->AddBoundingVolume(m_drawVolume, 0)) {
    // A refused volume still belongs to the board, so it is freed here. The null pointer then
    // tells SetCollisionScale that there is no box to resize.
    delete m_drawVolume;
    m_drawVolume = nullptr;
  }
  m_DrawArea->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDrawAreaPress(); });
  m_DrawArea->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDrawAreaRelease(); });
  // A release inside, a release outside and the mouse leaving the area all end the stroke. More
  // than one may fire for the same stroke; the m_isDrawing check in OnDrawAreaRelease lets only
  // the first through.
  m_DrawArea->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnDrawAreaRelease(); });
  m_DrawArea->SetOnMouseOutCallBackFunction([this] { OnDrawAreaMouseOut(); });

  m_particleEmitter = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_particleEmitter->SetName("particles");
}

TSketchBoard::~TSketchBoard() {
  // The canvas renders the brush without owning it; whichever parent holds the brush
  // frees it with the children.
  if (m_renderBrushStroke) m_canvas->RemoveUnManagedChild(m_brushStroke);
  // The display node keeps its visuals on destroy (they show the canvas's picture), so
  // the one wrapping that picture goes here, while the canvas still stands.
  m_displayNode->ClearVisuals(true);
}

// ---------------------------------------------------------------------------------------
// Settings

void TSketchBoard::SetOnSketchStartCallback(TCallback callback) { m_listenerManager->AddListener(kStartEvent, std::move(callback)); }
void TSketchBoard::SetOnSketchStopCallback(TCallback callback) { m_listenerManager->AddListener(kStopEvent, std::move(callback)); }
void TSketchBoard::SetOnSketchCompleteCallback(TCallback callback) {
  m_listenerManager->AddListener(kCompleteEvent, std::move(callback));
}
void TSketchBoard::SetOnSketchResetCallback(TCallback callback) { m_listenerManager->AddListener(kResetEvent, std::move(callback)); }

// Switches the brush between being owned by the board and merely rendered by the canvas (true),
// and being owned by the canvas alone (false). Each branch detaches it from its old place before
// attaching it to the new one, so it never has two owners. The early return keeps a repeated call
// from attaching it twice.
void TSketchBoard::SetRenderBrushStroke(bool value) {
  if (value == m_renderBrushStroke) return;
  m_renderBrushStroke = value;
  if (value) {
    m_canvas->RemoveChild(m_brushStroke, true);
    AddChild(m_brushStroke, true);
    m_canvas->AddUnManagedChild(m_brushStroke);
    m_canvas->m_UseWackyIntel945Rendering = true;
  } else {
    m_canvas->RemoveUnManagedChild(m_brushStroke);
    RemoveChild(m_brushStroke, true);
    m_canvas->AddChild(m_brushStroke, true);
    m_canvas->m_UseWackyIntel945Rendering = false;
  }
}

void TSketchBoard::SetRenderDisplay(bool value) {
  m_displayNode->Transform()->m_Visible = value;
  m_displayNode->Transform()->m_Active = value;
}

void TSketchBoard::SetSpriteLimit(int32_t limit) { m_brushStroke->SetSpriteLimit(limit); }

void TSketchBoard::SetCollisionScale(float sx, float sy) {
  m_CollisionScale = TVec3(sx, sy, 1.0f);
  if (m_drawVolume == nullptr) return;
  const float w = m_traceWidth, h = m_traceHeight;
  // The box grows evenly about the outline's centre. With a width of 200 and sx = 1.5, growX is 50
  // and the box runs from -50 to 250; with sx = 0.5 it runs from 50 to 150. The sums start from
  // the outline's size each time, so repeated calls do not add up.
  const float growX = (w * sx - w) / 2.0f, growY = (h * sy - h) / 2.0f;
  m_drawVolume->m_Min.m_X = -growX;
  m_drawVolume->m_Min.m_Y = -growY;
  m_drawVolume->m_Max.m_X = w * sx - growX;
  m_drawVolume->m_Max.m_Y = h * sy - growY;
}

void TSketchBoard::AddParticleEmitter(const std::string& fileName) {
  TParticleEmitterGroup* group =
      m_particleEmitter->AddParticleEmitter(fileName, "SketchBoard:" + Name() + ":" + fileName, nullptr, false, false, false);
  if (group == nullptr) {
    LogStatus("Sketch board " + Name() + ": no particle emitter " + fileName);
    return;
  }
  // The shapes start without a picture. OnUpdate gives them the canvas's picture during a stroke,
  // before it starts the emitters.
  for (TParticleEmitter* emitter : group->m_ParticleEmitters)
    if (emitter != nullptr)
      emitter->SetEmitterShape(std::make_unique<TImageEmitterShape>("", TVec3(0, 0, 0), TVec3(1, 1, 1), 0.0f));
}

void TSketchBoard::AddParticleEmitter(TParticleEmitter* emitter) {
  if (emitter == nullptr) return;
  emitter->SetEmitterShape(std::make_unique<TImageEmitterShape>("", TVec3(0, 0, 0), TVec3(1, 1, 1), 0.0f));
  m_particleEmitter->AddParticleEmitter(emitter, false, false, false);
}

void TSketchBoard::SetAllEmitterImages(TSprite* sprite) {
  for (int32_t g = 0; g < m_particleEmitter->GetNumParticleEmitterGroups(); ++g) {
    TParticleEmitterGroup* group = m_particleEmitter->GetParticleEmitterGroup(g);
    for (TParticleEmitter* emitter : group->m_ParticleEmitters) {
      // Emitters whose shape is of another kind are passed over and keep that shape.
      auto* shape = emitter != nullptr ? dynamic_cast<TImageEmitterShape*>(emitter->m_EmitterShape.get()) : nullptr;
      if (shape != nullptr) shape->SetImage(sprite, false);
    }
  }
}

void TSketchBoard::StartAllEmitters() {
  for (int32_t g = 0; g < m_particleEmitter->GetNumParticleEmitterGroups(); ++g) {
    TParticleEmitterGroup* group = m_particleEmitter->GetParticleEmitterGroup(g);
    // CanEmitParticles is asked of the shape, so the current picture has to be set before this is
    // called.
    for (TParticleEmitter* emitter : group->m_ParticleEmitters)
      if (emitter != nullptr && emitter->m_EmitterShape != nullptr && emitter->m_EmitterShape->CanEmitParticles())
        emitter->StartEmitter();
  }
}

void TSketchBoard::PauseEmitters() { m_particleEmitter->PauseParticleEmitterGroup(-1); }

// ---------------------------------------------------------------------------------------
// Comparison

void TSketchBoard::HowMuchInCommon() {
  TVisual* visual = m_traceImage->GetCurrentVisual();
  HowMuchInCommon(visual != nullptr ? visual->GetCurrentFrame() : nullptr, m_canvas->GetSprite());
}

void TSketchBoard::HowMuchInCommon(TSprite* traceSprite, TSprite* canvasSprite) {
  TSketchScore score;
  // If the comparison fails, both scores keep the values of the last one that worked.
  if (!CompareSketchSprites(traceSprite, canvasSprite, m_alphaThreshold, score)) return;
  if (score.traceInk == 0) LogStatus("Sketch board " + Name() + ": the outline has no inked pixel (or no picture)");
  m_match = score.match;
  m_blackMatch = score.blackMatch;
}

// Both limits must be reached, and equality counts. With limits of 0.8 and 0.6, scores of 0.85 and
// 0.5 are not enough, because the second falls short.
bool TSketchBoard::IsMatchGoodEnough() const { return m_match >= m_matchAll && m_blackMatch >= m_matchBlack; }

void TSketchBoard::EvaluateAll() const {
  DebugLog("ALL: " + GeneralFloat(100.0f * m_match) + "  MATCH:" + (m_match >= m_matchAll ? "T" : "F"));
}

void TSketchBoard::EvaluateBlack() const {
  DebugLog("BLACK: " + GeneralFloat(100.0f * m_blackMatch) + "  MATCH:" + (m_blackMatch >= m_matchBlack ? "T" : "F"));
}

// ---------------------------------------------------------------------------------------
// Strokes

void TSketchBoard::OnDrawAreaPress() {
  // The tool or the debug item starts a stroke, an empty cursor brings the board's tip, and any
  // other item is taken off the cursor before the wrong-item tip shows.
  const std::string held = GetItemNameOnCursor();
  if (held == m_toolName || held == kDebugItem) {
    PickupTool(held);
    OnDrawingStart();
    m_listenerManager->ExecuteEvent(kStartEvent);
  } else if (held.empty()) {
    ShowTip(TipKey());
  } else {
    EmptyCursor();
    ShowTip(TipKey() + "_WrongItem");
  }
}

void TSketchBoard::OnDrawAreaRelease() {
  if (!m_isDrawing) return;
  // Scoring comes before the stop event, so complete or reset listeners run ahead of the stop
  // listeners for the same stroke.
  OnDrawingStop();
  m_listenerManager->ExecuteEvent(kStopEvent);
}

void TSketchBoard::OnDrawAreaMouseOut() { OnDrawAreaRelease(); }

void TSketchBoard::OnDrawingStart() {
  m_isDrawing = true;
  PlaySoundEvent(m_sketchSound);
}

void TSketchBoard::OnDrawingStop() {
  // Read before anything else, because completing the sketch takes the item away while the
  // branches below still need its name.
  const std::string held = GetItemNameOnCursor();
  m_isDrawing = false;
  HowMuchInCommon();
  EvaluateBlack();
  EvaluateAll();
  // Counted before the test, so the third stroke completes the sketch whatever it scored.
  ++m_NumTries;
  if (IsMatchGoodEnough() || m_NumTries >= kTriesThatAlwaysComplete) {
    if (held == kDebugItem) {
      EmptyCursor();
    } else if (!held.empty()) {
      RemoveItemFromPlayerInventory(held);
    }
    m_complete = true;
    m_DrawArea->m_IsExecutingMouseEvents = false;
    // m_complete is already set and presses are already off when the listeners run. They must not
    // free the board, since its members are still used after this call, both here and in
    // OnDrawAreaRelease.
    m_listenerManager->ExecuteEvent(kCompleteEvent);
    // A stroke that fits neither branch leaves the drawing in place for the next one to add to.
    // With m_matchAll at 0.9, m_matchAllFail at 0.6 and several tries allowed, a match of 0.75
    // does this, while 0.5 wipes the board.
    PauseEmitters();
  } else if ((m_match < m_matchAllFail || !m_allowMultipleTries) && (held == m_toolName || held == kDebugItem)) {
    ShowTip(TipKey() + "_NoThisIsAllWrong");
    OnResetPress();
  }
  StopSoundEvent(m_sketchSound);
}

// Removes the stamps but leaves m_NumTries alone, so rejected strokes still count towards the
// three that complete the sketch.
void TSketchBoard::OnResetPress() {
  m_brushStroke->DeleteSpriteItems();
  m_listenerManager->ExecuteEvent(kResetEvent);
  PauseEmitters();
}

void TSketchBoard::AddSprites() {
  const float dx = m_currMouse.m_X - m_prevMouse.m_X;
  const float dy = m_currMouse.m_Y - m_prevMouse.m_Y;
  const bool debugHeld = GetItemNameOnCursor() == kDebugItem;
  const float angle = AlignAngle(TVec3(dx, dy, 0));
  // Tries ten points from the old mouse position towards the new one, stopping short of the new
  // one. Distance is measured from the old position, not from the last stamp: with 20 units of
  // travel and a minimum of 5, the offsets 0, 2 and 4 are skipped and those from 6 to 18 give
  // seven stamps.
  for (float t = 0.0f; t < 1.0f; t += 0.1f) {
    TVec3 p(m_prevMouse.m_X + t * dx, m_prevMouse.m_Y + t * dy, m_prevMouse.m_Z);
    const float ox = p.m_X - m_prevMouse.m_X, oy = p.m_Y - m_prevMouse.m_Y;
    if (!(std::sqrt(ox * ox + oy * oy) > m_minDistBetweenPoints)) continue;
    // The offset is added after the distance test, so it moves the stamp without changing the
    // spacing.
    if (!debugHeld) {
      p.m_X += m_toolOffset.m_X;
      p.m_Y += m_toolOffset.m_Y;
    }
    auto* item = new TBatchSpriteItem(p, m_alignStrokeToMouse ? angle : 0.0f, true);
    m_brushStroke->AddBatchSpriteItem(item);
  }
}

void TSketchBoard::OnUpdate(float frameTime) {
  TBaseSceneNode::OnUpdate(frameTime);
  const bool justStarted = !m_prevDraw && m_isDrawing;
  m_prevMouse = m_currMouse;
  if (MouseHandler != nullptr) {
    // The inverse of the world matrix turns screen coordinates into the board's own, so stamps
    // land under the mouse even when the board is moved or scaled.
    TMatrix inverse = m_WorldMatrix;
    inverse.Invert();
    m_currMouse = inverse.Transform(static_cast<float>(MouseHandler->GetCurrentMouseX()),
                                    static_cast<float>(MouseHandler->GetCurrentMouseY()), 0.0f);
    m_currMouse.m_Z = 0.0f;
  }
  // Without this, the first frame of a stroke would draw a line from where the mouse was one frame
  // before it began.
  if (justStarted) m_prevMouse = m_currMouse;
  if (m_isDrawing) {
    AddSprites();
    if (m_particleEmitter->GetNumParticleEmitterGroups() > 0) {
      if (TSprite* sprite = m_canvas->GetSprite()) {
        // The order matters: the colour data is refreshed, the emitters receive the picture, and
        // only then are they started. Boards without emitters skip all of this.
        RefreshSpriteColorData(*sprite);
        SetAllEmitterImages(sprite);
        StartAllEmitters();
      }
    }
  }
  // The display gets a new visual around the canvas's picture each frame, after the previous one
  // is cleared. If the canvas has no picture, the display stays empty.
  m_displayNode->ClearVisuals(true);
  if (TSprite* sprite = m_canvas->GetSprite()) {
    m_displayNode->AddVisual("new", sprite);
    m_displayNode->SetCurrentVisualName("new");
  }
  // Saved last, so the next update can tell a stroke that has just begun from one already under
  // way.
  m_prevDraw = m_isDrawing;
}

// Without an engine, a current profile or an achievement manager the call has no effect, and the
// sketch is not recorded.
void MarkSketchDone(int32_t sketch) {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  if (profile != nullptr && profile->m_AchievementManager != nullptr) profile->m_AchievementManager->SetSketchDone(sketch);
}
