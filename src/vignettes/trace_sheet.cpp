/*
 * Turns mouse travel over a sheet into brush stamps and scores the result against a hidden
 * picture. The mouse callbacks start and end a stroke through m_isDrawing; Update polls that flag,
 * samples the pointer and adds stamps to a batch node that the canvas renders. Ending a stroke
 * first stores the two match scores, then lets the subclass log and judge them, and acceptance or
 * the try count decides what follows. SetFinalPicture has to run before StartFinalAnim, because it
 * creates the path that StartFinalAnim starts.
 */
#include "vignettes/trace_sheet.h"

#include <cmath>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/records/trace_records.h"
#include "core/records/window_records.h"
#include "core/world_inventory.h"
#include "levels/sketch_compare.h"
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
#include "script/api/profile_api.h"
#include "script/api/sound_music_api.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kDebugItem = "debug";
constexpr float kCentreX = 512.0f, kCentreY = 300.0f;
constexpr int32_t kTriesThatAlwaysComplete = 3;
constexpr float kMinStampDistance = 0.5f;
constexpr float kAlphaThreshold = 10.0f;

// Null without a published engine, a profile engine or a current profile. The pointer is borrowed
// from the profile, so callers fetch it for each use instead of keeping it.
TAchievementManager* CurrentAchievements() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr)
    return nullptr;
  return engine->ProfileEngine()->currProfile->m_AchievementManager.get();
}

}  // namespace

// Static so that a subclass can make the sheet before the object exists: the constructor derives
// its circle's radius from the sheet's width.
template <class Record>
TSceneNode* TTraceSheetVignette<Record>::NewSheet(const TTraceSheetLook& look) {
  TSceneNode* sheet = NewPicture("bg", look.folder + "Bkg.png", nullptr, 0.0f, 0.0f);
  const float w = static_cast<float>(sheet->GetCurrentVisualWidth());
  const float h = static_cast<float>(sheet->GetCurrentVisualHeight());
  if (w <= 0.0f || h <= 0.0f)
    LogError(std::string("Close-up ") + look.name + ": its sheet " + look.folder + "Bkg.png could not be read");
  // An 800 by 500 sheet goes to (112, 50), which puts its middle on (512, 300).
  sheet->Transform()->m_Position.SetVec(kCentreX - w / 2.0f, kCentreY - h / 2.0f, 0.0f);
  return sheet;
}

template <class Record>
TTraceSheetVignette<Record>::TTraceSheetVignette(const TTraceSheetLook& look, Record* saveState, TSceneNode* sheet)
    : TCircleVignette(look.kind, kCentreX, kCentreY, static_cast<float>(sheet->GetCurrentVisualWidth()) / 2.0f),
      m_look(look),
      m_saveState(saveState),
      m_background(sheet) {
  // BuildVignette can hand over a null record, while later code reads and writes m_saveState
  // without a check. This call settles the pointer, with m_ownRecord as the place for a record of
  // the close-up's own.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
}

template <class Record>
TTraceSheetVignette<Record>::~TTraceSheetVignette() {
  // Freeing a running final path must not reach this half-freed close-up.
  if (m_finalPath != nullptr) m_finalPath->ClearOnStopAnimationListeners(true);
  m_finalPath.reset();
  // Unlinks the brush node while canvas and brush both still exist: the base destructor, which
  // deletes the whole tree, runs after this body.
  m_canvas->RemoveUnManagedChild(m_brushStroke);
}

template <class Record>
void TTraceSheetVignette<Record>::CreateObjects() {
  m_traceImage = NewPicture("trace", m_look.folder + "Trace.png", m_background, 0.0f, 0.0f);
  // The picture is kept off the screen, but HowMuchInCommon still reads its frame as the pattern
  // to match.
  m_traceImage->Transform()->m_Visible = false;
  m_traceImage->Transform()->m_Active = false;

  // The canvas's texture is made here but reaches video memory only when the close-up is
  // loaded there on the main thread.
  m_canvas = new TRenderToTextureSceneNode(m_background->GetCurrentVisualWidth(), m_background->GetCurrentVisualHeight(),
                                           true);
  // Clearing and drawing again on each render keeps the canvas equal to the stamps now in the
  // batch, so OnResetPress needs only to empty the batch.
  m_canvas->m_ClearOnRender = true;
  m_canvas->m_RenderOnce = false;
  m_background->AddChild(m_canvas, true);

  m_brushStroke = new TBatchSpriteSceneNode(m_look.folder + "brushstroke.png", false, 0, true);
  m_brushStroke->SetName("brushStroke");
  m_background->AddChild(m_brushStroke, true);
  // A second link besides the sheet's: through it the stamps are drawn into the canvas's texture,
  // which is what the comparison reads.
  m_canvas->AddUnManagedChild(m_brushStroke);

  m_DrawArea = new TBaseSceneNode(TVec3(0, 0, 0), m_background);
  m_DrawArea->SetName("drawArea");
  m_DrawArea->m_IsExecutingMouseEvents = true;
  // The corners are relative to the sheet and do not follow its picture's size, so each close-up
  // built on this class takes strokes in the same 428 by 508 area.
  auto* box = new TBoundingBox(TVec3(44, 3, 0), TVec3(472, 511, 0), "");
  // A false result means the node did not take the box, so it is still ours to free.
  if (!m_DrawArea->AddBoundingVolume(box, 0)) delete box;
  m_DrawArea->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDrawAreaPress(); });
  m_DrawArea->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDrawAreaRelease(); });
  m_DrawArea->SetOnMouseOutCallBackFunction([this] { OnDrawAreaMouseOut(); });
}

template <class Record>
void TTraceSheetVignette<Record>::SetFinalPicture(TSceneNode* picture, float fadeSeconds) {
  // Hidden at once, since the fade starts only when the trace is accepted.
  picture->Transform()->m_Alpha = 0.0f;
  m_finalPath = std::make_unique<TAnimationPath>(false);
  m_finalPath->AddOnStopAnimationListener([this] { OnFinalAnimStop(); });
  m_finalFade = new TAlphaAnim(picture, 0.0f, 1.0f, fadeSeconds, true);
  m_finalPath->AddPathNode(m_finalFade);
  m_finalHold = new TDelayAnim(false, 300.0f);
  m_finalPath->AddPathNode(m_finalHold);
}

// ---------------------------------------------------------------------------------------
// Strokes

template <class Record>
void TTraceSheetVignette<Record>::OnDrawAreaPress() {
  // The order of the tests matters: the drawing items first, then the subclass, then the general
  // tips. AnswerOtherItem is therefore also asked with an empty name when nothing is held, and
  // must return false there for the empty-hand tip to appear.
  const std::string held = GetItemNameOnCursor();
  if (held == m_look.tool || held == kDebugItem) {
    PickupTool(held);
    OnDrawingStart();
  } else if (AnswerOtherItem(held)) {
    return;
  } else if (held.empty()) {
    ShowTip(m_look.emptyHandTip);
  } else {
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
    ShowTip(m_look.wrongItemTip);
  }
}

template <class Record>
void TTraceSheetVignette<Record>::OnDrawAreaRelease() {
  // Leaving the sheet ends the stroke, and the button's later release then finds the flag cleared.
  // Without this test one stroke would count as two tries.
  if (m_isDrawing) OnDrawingStop();
}

template <class Record>
void TTraceSheetVignette<Record>::OnDrawAreaMouseOut() {
  OnDrawAreaRelease();
}

template <class Record>
void TTraceSheetVignette<Record>::OnDrawingStart() {
  m_isDrawing = true;
  PlaySoundEvent(m_look.drawSound);
}

template <class Record>
void TTraceSheetVignette<Record>::OnDrawingStop() {
  const std::string held = GetItemNameOnCursor();
  m_isDrawing = false;
  // The scores must be fresh before EvaluateBlack, EvaluateAll and IsComplete run, since those
  // take no arguments and m_match and m_blackMatch are what this call leaves for them.
  HowMuchInCommon();
  EvaluateBlack();
  EvaluateAll();
  ++m_NumTries;
  // Two poor strokes bring the count to 1 and 2 and are judged on their scores; the third makes it
  // 3 and is accepted whatever it looks like. The count lives in this object, not in the record,
  // so a rebuilt close-up starts again at 0.
  if (IsComplete() || m_NumTries >= kTriesThatAlwaysComplete) {
    OnTraceAccepted(held);
    m_DrawArea->m_IsExecutingMouseEvents = false;
  } else if (held == m_look.tool || held == kDebugItem) {
    ShowTip(m_look.wrongTraceTip);
    StopSoundEvent(m_look.drawSound);
    OnResetPress();
    // Kept in the record, so the quick-sketch credit in StartFinalAnim stays withheld even after
    // the close-up is rebuilt with that record.
    m_saveState->m_Tried = true;
  }
}

template <class Record>
void TTraceSheetVignette<Record>::OnResetPress() {
  m_brushStroke->DeleteSpriteItems();
}

template <class Record>
void TTraceSheetVignette<Record>::AddSprites() {
  // Positions are relative to the sheet, as Update stores them. The spacing grows with the travel:
  // a move of 20 pixels stamps at 2, 4 and so on to 18, while one of 200 stamps every 20 pixels. A
  // move of 3 pixels skips 0 and 0.3 and starts at 0.6; a still mouse adds nothing.
  const float dx = m_currMouse.m_X - m_prevMouse.m_X;
  const float dy = m_currMouse.m_Y - m_prevMouse.m_Y;
  // Ten steps of a tenth: the stamps fall on 0.1 .. 0.9 of the segment; its start is
  // never farther than half a pixel from itself and its end is the next segment's start.
  for (float t = 0.0f; t < 1.0f; t += 0.1f) {
    const float ox = t * dx, oy = t * dy;
    if (!(std::sqrt(ox * ox + oy * oy) > kMinStampDistance)) continue;
    m_brushStroke->AddBatchSpriteItem(TVec3(m_prevMouse.m_X + ox + m_look.stampOffset,
                                            m_prevMouse.m_Y + oy + m_look.stampOffset, 0.0f),
                                      m_look.stampCentred);
  }
}

template <class Record>
bool TTraceSheetVignette<Record>::Update(float frameTime) {
  const bool justStarted = m_isDrawing && !m_prevDraw;
  m_prevMouse = m_currMouse;
  if (MouseHandler != nullptr) {
    // Converts the pointer to sheet coordinates: with the sheet at (112, 50), a pointer at (300,
    // 200) becomes (188, 150). Without a mouse handler the position stays as it was, and the
    // segment has no length.
    const TVec3& sheet = m_background->Transform()->m_Position;
    m_currMouse = TVec3(static_cast<float>(MouseHandler->GetCurrentMouseX()) - sheet.m_X,
                        static_cast<float>(MouseHandler->GetCurrentMouseY()) - sheet.m_Y, 0.0f);
  }
  // Drops the travel that led up to the press; otherwise a line would run from the previous
  // frame's position to the point where the stroke begins.
  if (justStarted) m_prevMouse = m_currMouse;
  if (m_isDrawing) AddSprites();
  m_prevDraw = m_isDrawing;
  return TCircleVignette::Update(frameTime);
}

// ---------------------------------------------------------------------------------------
// Comparison and the end

template <class Record>
void TTraceSheetVignette<Record>::HowMuchInCommon() {
  TVisual* visual = m_traceImage->GetCurrentVisual();
  HowMuchInCommon(visual != nullptr ? visual->GetCurrentFrame() : nullptr, m_canvas->GetSprite());
}

template <class Record>
void TTraceSheetVignette<Record>::HowMuchInCommon(TSprite* trace, TSprite* drawing) {
  TSketchScore score;
  // On failure the members keep the scores of the last successful comparison, or 0 if there was
  // none, and the attempt is judged on those.
  if (!CompareSketchSprites(trace, drawing, kAlphaThreshold, score)) return;
  // A trace without ink cannot be matched: its coverage is 0, never a division by 0.
  if (score.traceInk == 0)
    LogStatus(std::string("Close-up ") + m_look.name + ": the trace has no inked pixel (or no picture)");
  m_match = score.match;
  m_blackMatch = score.blackMatch;
}

template <class Record>
void TTraceSheetVignette<Record>::StartFinalAnim() {
  m_finalPath->StartAnimation();
  // The credit is for success without an earlier rejection. Where the look's edition flag is set,
  // it also needs the collector's edition; elsewhere the edition does not matter.
  if ((!m_look.quickSketchInCollectorsEditionOnly || IsCollectorsEdition()) && !m_saveState->m_Tried) {
    if (TAchievementManager* achievements = CurrentAchievements()) achievements->SetSketchDone(m_look.sketchIndex);
    SetAchievementComplete("QuickScrivel");
  }
}

template <class Record>
void TTraceSheetVignette<Record>::OnFinalAnimStop() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->DialogManager() != nullptr)
    engine->DialogManager()->ShowDialogForVignette(m_look.dialog, "", m_look.sketchItem, m_look.kind);
}

template <class Record>
bool TTraceSheetVignette<Record>::OnDialogClosed(const std::string& label) {
  // False tells the caller that the dialog belongs to someone else and that nothing was done.
  if (label != m_look.dialog) return false;
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(m_look.kind, false);
  // This object is still in use after the manager's close call, so closing has to mark it for
  // later removal and not free it on the spot.
  OnSketchHandedOver();
  return true;
}

// The member definitions are in this source file, so a close-up with another record type needs its
// own line here or it will not link.
template class TTraceSheetVignette<TTFBridgeSaveState>;
template class TTraceSheetVignette<TLKeySketchSaveState>;
