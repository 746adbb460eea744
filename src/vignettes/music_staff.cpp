/*
 * Lets the player place and drag notes on twenty rails while a timed playhead reads them column by
 * column. The vignette builds the rails and each rail builds one note; mouse callbacks travel back
 * up with the rail's id, and the vignette then writes the record and tells the rail what to show.
 * Ids 0 to 9 are the upper staff and 10 to 19 the lower, for the record as well as for GetRail.
 * The playhead is a delay that its own completion callback starts again. A note's y on its rail is
 * the live value; the record receives the height nearest to it on release and at each reading.
 */
#include "vignettes/music_staff.h"

#include <cmath>
#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/mouse_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/vignette_manager.h"

namespace {

constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
// Distance between two heights. Y grows downwards, so height 0 is the top of the rail at y 0 and
// height 4 the bottom at y 89.
constexpr float kHeightStep = 22.25f;
constexpr int32_t kLowestHeight = 4;
constexpr int32_t kPlacedHeight = 2;
constexpr float kIntervalMs = 500.0f;
// A full fade takes 1 / 2.5 = 0.4 s, so one glow lasts about 400 + 500 + 400 = 1300 ms. A column
// comes round again after 10 * 500 = 5000 ms, by which time its glow has ended.
constexpr float kGlowPerSec = 2.5f;
constexpr float kGlowHoldMs = 500.0f;
// Must stay equal to kColumns - 1: the test for the finished puzzle is made at this column.
constexpr int32_t kLastColumn = 9;
const char* const kFolder = "DATA\\ART\\Chapter1\\DozidazisRoom\\Vignette\\Music\\";
const char* const kNoteItem = "TOOL_CDMusicNote";
const char* const kDebugItem = "debug";
const char* const kLoop = "MUSIC_STAFF_LOOP";

TSceneNode* NewPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y) {
  auto* node = new TSceneNode(name, std::string(kFolder) + file, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

TSceneNode* NewWarbling(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y) {
  auto* node = new TWarbleSceneNode(name, std::string(kFolder) + file, 10, 3, 0.05f, 0.01f);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

// The background centred on (512, 350) by its top-left corner.
TSceneNode* NewBackground() {
  // Built without a parent because the tree does not exist yet; the vignette's constructor hands
  // it to NewCloseUpRoot later. The size is known only after loading, hence the second
  // positioning: a picture of 800 by 600 goes to (112, 50). An unreadable one is logged and the
  // close-up is still built, with a frame shrunk to the point (512, 350).
  TSceneNode* node = NewPicture("background", "Bkg.png", nullptr, 0.0f, 0.0f);
  const float w = static_cast<float>(node->GetCurrentVisualWidth());
  const float h = static_cast<float>(node->GetCurrentVisualHeight());
  if (w <= 0.0f || h <= 0.0f) LogError("Close-up MusicStaff: its background could not be read");
  node->Transform()->m_Position.SetVec(512.0f - w / 2.0f, 350.0f - h / 2.0f, 0.0f);
  return node;
}

float Left(const TSceneNode* n) { return n->Transform()->m_Position.m_X; }
float Top(const TSceneNode* n) { return n->Transform()->m_Position.m_Y; }
float Right(const TSceneNode* n) { return Left(n) + static_cast<float>(n->GetCurrentVisualWidth()); }
float Bottom(const TSceneNode* n) { return Top(n) + static_cast<float>(n->GetCurrentVisualHeight()); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The note

TMusicStaffNote::TMusicStaffNote(TMusicStaffVignette* vignette, int32_t railID) : m_vignette(vignette), m_railID(railID) {
  SetName("note");
  m_shadow = NewPicture("shadow", "Note_shadow.png", this, -3.0f, -2.0f);
  m_note = NewPicture("note", "Note.png", this, 0.0f, 0.0f);
  m_note->AddFrameBoundingFrame(0, false);
  m_note->m_CursorID = kHandCursor;
  // The callbacks sit on the picture, not on this node. A release outside it is handled like one
  // on it, so a drag that ends with the mouse off the note still drops and records the note.
  m_note->SetOnMouseLeftButtonPressCallBackFunction([this] { OnNotePress(); });
  m_note->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnNoteRelease(); });
  m_note->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnNoteRelease(); });
  m_glow = NewPicture("glow", "Note_glow.png", this, -7.0f, -4.0f);
  m_glow->Transform()->m_Alpha = 0.0f;
  CreateAnimations();
}

TMusicStaffNote::~TMusicStaffNote() {
  // A glow still running when the close-up goes must not call back into it.
  m_glowPath->ClearOnStopAnimationListeners(true);
  m_glowPath->ClearListeners(BaseAnimationOnStart, true);
  // The fade-in has a stop listener of its own besides the path's, so it is cleared separately.
  m_glowFadeIn->ClearOnStopAnimationListeners(true);
}

// Builds the glow as one path of fade-in, hold and fade-out, all on m_glow. The path's start and
// stop callbacks take the note away from the mouse for the length of the glow and give it back
// afterwards.
void TMusicStaffNote::CreateAnimations() {
  m_glowPath = std::make_unique<TAnimationPath>(false);
  auto* fadeIn = new TAlphaAnim(m_glow, 0.0f, 1.0f, kGlowPerSec, true);
  // The pointer is kept so that EnableListener can switch this callback on and off as the close-up
  // opens and closes.
  m_OnGlowFadeInStop = new TTriggerListenerListener(true, [this] { OnGlowFadeInStop(); }, false);
  fadeIn->AddOnStopAnimationListener(m_OnGlowFadeInStop);
  m_glowFadeIn = fadeIn;
  m_glowPath->AddPathNode(fadeIn);
  m_glowHold = new TDelayAnim(false, kGlowHoldMs);
  m_glowPath->AddPathNode(m_glowHold);
  m_glowFadeOut = new TAlphaAnim(m_glow, 0.0f, 1.0f, kGlowPerSec, false);
  m_glowPath->AddPathNode(m_glowFadeOut);
  m_glowPath->AddOnStartAnimationListener([this] { OnGlowStart(); });
  m_glowPath->AddOnStopAnimationListener([this] { OnGlowStop(); });
}

void TMusicStaffNote::OnGlowStart() { m_vignette->OnNoteGlowStart(m_railID); }

void TMusicStaffNote::OnGlowStop() {
  // A note that was locked by the reading that started this glow must stay fixed, so the record is
  // asked before the mouse is given back.
  if (!m_vignette->m_saveState->GetLocked(m_railID)) EnableMouse(true);
}

void TMusicStaffNote::OnNotePress() { m_vignette->OnNotePress(m_railID); }

void TMusicStaffNote::OnNoteRelease() { m_vignette->OnNoteRelease(m_railID); }

// Sets the tint first and then runs the glow path from its first node, the fade-in. A state
// outside the three cases glows white. Starting the path also leads to OnGlowStart, which ends a
// drag in progress, so calling this affects more than the picture.
void TMusicStaffNote::Glow(ENoteState state) {
  TTransform& glow = *m_glow->Transform();
  glow.SetRGB(1.0f, 1.0f, 1.0f);
  switch (state) {
    case ENoteCold:
      glow.SetRGB(1.0f, 0.0f, 0.0f);
      break;
    case ENoteWarm:
      glow.SetRGB(1.0f, 0.549f, 0.0f);
      break;
    case ENoteHot:
      glow.SetRGB(0.0f, 1.0f, 0.0f);
      break;
  }
  m_glowPath->StartPath(0);
}

// Turns the mouse on without asking whether the note is locked. Callers that deal with a locked
// note must therefore call Lock or EnableMouse(false) afterwards, as ApplySaveState and
// OnNoteGlowStart do.
void TMusicStaffNote::Place() {
  m_note->m_IsExecutingMouseEvents = true;
  Transform()->SetVisible(true);
}

// Changes the look and the mouse handling only; the locked flag in the record is set by the
// caller.
void TMusicStaffNote::Lock() {
  m_note->Transform()->SetRGB(0.0f, 1.0f, 0.0f);
  m_note->m_IsExecutingMouseEvents = false;
}

void TMusicStaffNote::EnableMouse(bool enabled) { m_note->m_IsExecutingMouseEvents = enabled; }

void TMusicStaffNote::EnableListener(bool enabled) { m_OnGlowFadeInStop->m_TriggerListener = enabled; }

// ---------------------------------------------------------------------------------------
// The rail

TMusicStaffRail::TMusicStaffRail(TMusicStaffVignette* vignette, int32_t id) : m_vignette(vignette), m_id(id) {
  SetName("rail" + std::to_string(id));
  m_note = new TMusicStaffNote(vignette, id);
  // The note exists from the start but stays hidden until PlaceNote, so an empty rail still has a
  // valid m_note and m_dragAnim.
  m_note->Transform()->SetVisible(false);
  AddChild(m_note, true);
  m_dragAnim = std::make_unique<TVerticalMouseDragAnim>(m_note, false, true, 0.0f, GetNoteHeight(kLowestHeight), 0.0f);
  // The press area is 55 wide while the rails stand 50.75 apart, so the boxes of neighbouring
  // columns overlap by 4.25.
  AddBoundingVolume(new TBoundingBox(TVec3(-17.5f, 9.0f, 0.0f), TVec3(37.5f, 159.0f, 0.0f), "Rail"), 0);
  m_CursorID = kPuzzleCursor;
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnRailPress(); });
}

TMusicStaffRail::~TMusicStaffRail() = default;

void TMusicStaffRail::OnRailPress() { m_vignette->OnRailPress(m_id); }

void TMusicStaffRail::EnableMouse(bool enabled) { m_IsExecutingMouseEvents = enabled; }

// Used for a new note, a restored one and the snap after a drag. The rail's own mouse handling
// goes off so that presses reach the note and a second item cannot be spent on a filled column.
void TMusicStaffRail::PlaceNote(int32_t height) {
  m_note->Transform()->m_Position.SetVec(0.0f, GetNoteHeight(height), 0.0f);
  m_note->Place();
  EnableMouse(false);
}

float TMusicStaffRail::GetNoteHeight(int32_t height) { return kHeightStep * static_cast<float>(height); }

int32_t TMusicStaffRail::HeightIDFromY(float y) {
  // Nearest, with the half-way point going up to the smaller height.
  const int32_t id = static_cast<int32_t>(std::ceil(y / kHeightStep - 0.5f));
  return id < 0 ? 0 : id > kLowestHeight ? kLowestHeight : id;
}

int32_t TMusicStaffRail::GetNoteHeightID() const { return HeightIDFromY(m_note->Transform()->m_Position.m_Y); }

void TMusicStaffRail::StartDragAnim() { m_dragAnim->StartAnimation(); }

void TMusicStaffRail::StopDragAnim() { m_dragAnim->StopAnimation(); }

// Limits the drag to the rail, y 0 to 89, which matches heights 0 to 4. CreateRails calls it once
// the rail has its position and its parent.
void TMusicStaffRail::RefreshDragAnimEndPoints() {
  m_dragAnim->SetUseMousePosition(false);
  m_dragAnim->SetUseEndPoints(true);
  m_dragAnim->SetTopEndPoint(0.0f);
  m_dragAnim->SetDownEndPoint(GetNoteHeight(kLowestHeight));
}

void TMusicStaffRail::Glow(ENoteState state) { m_note->Glow(state); }

void TMusicStaffRail::Lock() { m_note->Lock(); }

void TMusicStaffRail::EnableListener(bool enabled) { m_note->EnableListener(enabled); }

// ---------------------------------------------------------------------------------------
// The close-up

TMusicStaffVignette::TMusicStaffVignette(TMusicStaffSaveState* saveState)
    : TMusicStaffVignette(saveState, NewBackground()) {}

// The public constructor delegates here so that the background is loaded before the base class is
// initialised; the base needs the picture's edges as its rectangle.
TMusicStaffVignette::TMusicStaffVignette(TMusicStaffSaveState* saveState, TSceneNode* background)
    : TRectangleVignette(EMusicStaff, Left(background), Top(background), Right(background), Bottom(background)),
      m_saveState(saveState),
      m_background(background) {
  // Has to come before anything reads the record: from here on m_saveState is used without a null
  // check, whether it was passed in or is held by m_ownRecord.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  // The order matters: the animations take the flicker and shadow nodes made by CreateObjects, and
  // ApplySaveState places notes on the rails made there.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TMusicStaffVignette::~TMusicStaffVignette() {
  // The listener goes first, so that destroying the delay cannot run OnIntervalComplete and start
  // another column on a close-up that is being torn down.
  m_intDelay->ClearOnStopAnimationListeners(true);
  m_intDelay.reset();
  m_flickerAnim.reset();
  m_shadowAnim.reset();
}

void TMusicStaffVignette::CreateObjects() {
  m_dragon = NewWarbling("dragon", "Dragon.png", m_background, 32.0f, 18.0f);
  m_griffin = NewWarbling("griffin", "Griffin.png", m_background, 12.0f, 254.0f);
  m_paper = NewPicture("paper", "Paper_texture.png", m_background, 0.0f, 0.0f);
  m_upperStaff = NewPicture("upperStaff", "Staff.png", m_background, 111.0f, 75.0f);
  m_lowerStaff = NewPicture("lowerStaff", "Staff.png", m_background, 111.0f, 322.0f);
  m_clef = NewPicture("clef", "Clefs.png", m_background, 105.0f, 38.0f);
  m_foreground = new TBaseSceneNode();
  m_foreground->SetName("foreground");
  m_background->AddChild(m_foreground, true);
  // Rails are added to m_foreground, so that node must already exist.
  CreateRails();
  m_shadow = NewPicture("shadow", "Paper_shadow.png", m_foreground, 584.0f, 403.0f);
  m_shadow->Transform()->m_Alpha = 1.0f;
  m_flicker = NewPicture("flicker", "Candle_flicker_25.png", m_foreground, 0.0f, 0.0f);
  m_flicker->Transform()->m_Alpha = 1.0f;
  m_flicker->Transform()->m_Scale.SetVec(4.0f, 4.0f, 1.0f);
}

// Builds both staves column by column at the same x: column 0 stands at 215 and column 9 at 215 +
// 50.75 * 9 = 671.75. The lower rail's id is its column plus kColumns, the mapping that GetRail
// and EvaluateRail undo.
void TMusicStaffVignette::CreateRails() {
  for (int32_t i = 0; i < kColumns; ++i) {
    const float x = 215.0f + 50.75f * static_cast<float>(i);
    auto* upper = new TMusicStaffRail(this, i);
    upper->Transform()->m_Position.SetVec(x, 35.0f, 0.0f);
    m_foreground->AddChild(upper, true);
    upper->RefreshDragAnimEndPoints();
    m_upperRail[static_cast<size_t>(i)] = upper;
    auto* lower = new TMusicStaffRail(this, kColumns + i);
    lower->Transform()->m_Position.SetVec(x, 283.0f, 0.0f);
    m_foreground->AddChild(lower, true);
    lower->RefreshDragAnimEndPoints();
    m_lowerRail[static_cast<size_t>(i)] = lower;
  }
}

void TMusicStaffVignette::CreateAnimations() {
  // This callback drives the playhead. The delay is only created here; OnVignetteOpened starts it.
  m_intDelayTrigger = new TTriggerListenerListener(true, [this] { OnIntervalComplete(); }, false);
  m_intDelay = std::make_unique<TDelayAnim>(m_intDelayTrigger, kIntervalMs, false);
  m_flickerAnim = std::make_unique<TAlphaPulsateAnim>(m_flicker, 0.0f, 1.0f, 0.5f, false, false, 0.0f);
  m_flickerAnim->StartAnimation();
  m_shadowAnim = std::make_unique<TAlphaPulsateAnim>(m_shadow, 0.3f, 1.0f, 0.2333f, false, false, 0.0f);
  m_shadowAnim->StartAnimation();
}

void TMusicStaffVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  for (int32_t c = 0; c < kColumns; ++c) {
    TMusicStaffRail* upper = m_upperRail[static_cast<size_t>(c)];
    TMusicStaffRail* lower = m_lowerRail[static_cast<size_t>(c)];
    if (m_saveState->HasUpperStaffNote(c)) upper->PlaceNote(m_saveState->GetUpperStaff(c));
    if (m_saveState->HasLowerStaffNote(c)) lower->PlaceNote(m_saveState->GetLowerStaff(c));
    // Locking follows placing because PlaceNote turns the note's mouse handling on again; in the
    // other order a restored locked note could be dragged.
    if (m_saveState->GetUpperLocked(c)) upper->Lock();
    if (m_saveState->GetLowerLocked(c)) lower->Lock();
  }
}

// Starts the interval and lets the callbacks through again. m_currNote is left alone, so after a
// close the playhead goes on from the column it had reached.
void TMusicStaffVignette::OnVignetteOpened() {
  m_intDelay->StartAnimation();
  for (int32_t id = 0; id < 2 * kColumns; ++id) GetRail(id)->EnableListener(true);
  m_intDelayTrigger->m_TriggerListener = true;
  PlaySoundEvent(kLoop);
}

// Switches the listeners off, so an interval or a fade-in that ends while the close-up is closed
// does not read notes or move the playhead.
void TMusicStaffVignette::OnVignetteClosed() {
  for (int32_t id = 0; id < 2 * kColumns; ++id) GetRail(id)->EnableListener(false);
  m_intDelayTrigger->m_TriggerListener = false;
  StopSoundEvent(kLoop);
}

void TMusicStaffVignette::OnSkip() { StartFinalAnim(); }

// Maps an id to its rail: 3 is column 3 of the upper staff, 13 is column 3 of the lower. Outside 0
// to 19 the result is null, which the callers here do not test, so they must pass ids in that
// range.
TMusicStaffRail* TMusicStaffVignette::GetRail(int32_t id) const {
  if (id < 0 || id >= 2 * kColumns) return nullptr;
  return id < kColumns ? m_upperRail[static_cast<size_t>(id)] : m_lowerRail[static_cast<size_t>(id - kColumns)];
}

// Fills an empty rail from the item on the cursor. An empty cursor gets a hint; a wrong item is
// taken off the cursor and gets another hint.
void TMusicStaffVignette::OnRailPress(int32_t id) {
  TInventoryManager* inventory = CurrentPlayerInventory();
  const std::string held = inventory != nullptr ? inventory->GetItemOnCursorName() : std::string();
  if (held == kNoteItem || held == kDebugItem) {
    RemoveItemFromPlayerInventoryNoDrop(held);
    m_saveState->SetStaff(id, kPlacedHeight);
    GetRail(id)->PlaceNote(kPlacedHeight);
  } else if (held.empty()) {
    ShowTip("PUZZLE_MusicStaff_Note");
  } else {
    if (inventory != nullptr) inventory->SetItemOnCursor(nullptr, true);
    ShowTip("PUZZLE_MusicStaff_Note_WrongItem");
  }
  // Any rail still empty ends the method here, so the task step and the skip button come only with
  // the twentieth note. Right heights are not required for this.
  for (int32_t rail = 0; rail < 2 * kColumns; ++rail)
    if (!m_saveState->HasStaffNote(rail)) return;
  SetTaskStepComplete("TASK_COMPLETE_MUSIC_VIGNETTE", "PLACE_MUSIC_NOTES");
  EnableSkip(m_saveState);
  SetSkipActive(true);
}

void TMusicStaffVignette::OnNotePress(int32_t id) { GetRail(id)->StartDragAnim(); }

// Ends the drag, then snaps: a note let go at y 60 is recorded as height 3 and moves to y 66.75.
// The drag must stop before the position is read and set. For a note at rest the same height comes
// out again, so OnNoteGlowStart can call this without a drag.
void TMusicStaffVignette::OnNoteRelease(int32_t id) {
  TMusicStaffRail* rail = GetRail(id);
  rail->StopDragAnim();
  const int32_t height = rail->GetNoteHeightID();
  m_saveState->SetStaff(id, height);
  rail->PlaceNote(height);
}

void TMusicStaffVignette::OnNoteGlowStart(int32_t id) {
  // Drops the note if the player is holding it while the playhead reads it. The mouse is turned
  // off after this call, not before, because the release goes through Place, which turns it on.
  OnNoteRelease(id);
  GetRail(id)->m_note->EnableMouse(false);
}

void TMusicStaffVignette::OnIntervalComplete() {
  // The check comes before this column is read. If the last missing note locks at the tick for
  // column 9, the puzzle therefore finishes ten ticks, or about five seconds, later. Returning
  // without a restart also stops the playhead.
  if (m_currNote == kLastColumn && m_saveState->IsComplete()) {
    SetGlobalFriendlyValue("G_TriggerMarvelousMaestroAchievement", 1.0f);
    StartFinalAnim();
    return;
  }
  if (m_saveState->HasUpperStaffNote(m_currNote)) EvaluateRail(m_currNote);
  if (m_saveState->HasLowerStaffNote(m_currNote)) EvaluateRail(m_currNote + kColumns);
  // Wraps from column 9 to 0. The delay runs once per start, so it is reset and started again for
  // the next column.
  m_currNote = (m_currNote + 1) % kColumns;
  m_intDelay->ResetTimer();
  m_intDelay->StartAnimation();
}

// Reads one note: stores its current height, lets the record judge it, locks it when hot, then
// plays its sound and glows. The height must be stored before GetNoteState is asked, since a note
// still being dragged has a newer position than the record.
void TMusicStaffVignette::EvaluateRail(int32_t id) {
  TMusicStaffRail* rail = GetRail(id);
  const int32_t height = rail->GetNoteHeightID();
  m_saveState->SetStaff(id, height);
  const ENoteState state = m_saveState->GetNoteState(id);
  if (state == ENoteHot && !m_saveState->GetLocked(id)) {
    m_saveState->SetLocked(id, true);
    rail->Lock();
  }
  const bool upper = id < kColumns;
  const int32_t column = upper ? id : id - kColumns;
  const std::string staff = upper ? "STAFF_TREBLE_" : "STAFF_BASS_";
  // Locked notes sound by column, others by height. Id 13 at height 2 plays STAFF_BASS_CORRECT_3
  // once locked and STAFF_BASS_WRONG_2 before that.
  PlaySoundEvent(m_saveState->GetLocked(id) ? staff + "CORRECT_" + std::to_string(column)
                                            : staff + "WRONG_" + std::to_string(height));
  rail->Glow(state);
}

// Common end for a solved and a skipped puzzle. Completion is recorded before the close is
// requested, so it stands even when there is no engine or vignette manager to ask.
void TMusicStaffVignette::StartFinalAnim() {
  SetSkipActive(false);
  m_saveState->SetCompleted(true);
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(EMusicStaff, false);
}
