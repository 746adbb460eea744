/*
 * Runs two book puzzles in which glyphs are picked up and dropped into slots, and links them
 * through global script variables. A press or release on a glyph changes the slot and the stored
 * name, then asks the book's CheckWin to judge. The griffin book publishes its six answers while
 * it is built and flashes four of them. The dragon book reads those variables, flashes the other
 * two and wants the four point-reflected, so they have to be set before it is built. Restoring a
 * record takes the same judging path with m_Restoring set, which leaves out the sounds, fades and
 * script updates of a win.
 */
#include "vignettes/glyph_books.h"

#include <cmath>
#include <string>

#include "core/engine_interfaces.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "platform/logger.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"

namespace {

constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
// One step of an 8-bit alpha channel, so that even faint pixels of the background count as part of
// the book.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
// The books' backgrounds lie at the same place on the screen.
constexpr float kBookX = 95.0f;
constexpr float kBookY = 105.0f;
// The glow fades from invisible to full in 0.5 s; the reveal as fast.
constexpr float kGlowPerSec = 2.0f;
// A release this close to the pick-up point (strictly, on both axes) keeps the glyph.
constexpr float kClickSlack = 10.0f;
// Handed to Random after each flicker, so the dark pauses between flashes differ in length.
constexpr int32_t kLongestPauseMs = 4000;

const char* const kRightFolder = "data\\Art\\Chapter2\\Library_Doors\\Vignette\\Book_right\\";
const char* const kLeftFolder = "data\\Art\\Chapter2\\Library_Doors\\Vignette\\Book_left\\";
const char* const kTask = "TASK_OPEN_LIBRARY_DOORS";
const char* const kGriffinDone = "G_LDGriffinBookComplete";
const char* const kDragonDone = "G_LDDragonBookComplete";
const char* const kGlyphGlow = "SFX_BlueBookGlyphGlow";

std::string Folder(const char* folder) { return folder; }

// With the anchor moved to the image's centre, x and y mean the middle of the picture. Slots and
// glyphs are anchored the same way, so an answer can reuse its slot's coordinates.
TSceneNode* NewCentredPicture(const std::string& name, const std::string& path, TBaseSceneNode* parent, float x,
                              float y) {
  TSceneNode* node = NewPicture(name, path, parent, x, y);
  node->SetAnchorToImageCenter();
  return node;
}

// Made without a parent because it has to exist before the close-up's base constructor runs; that
// constructor hangs it under the root. A picture that could not be read is logged and the book is
// still built.
TSceneNode* NewBookBackground(const char* folder) {
  const std::string path = Folder(folder) + "BKG.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, kBookX, kBookY);
  if (node->GetCurrentVisualWidth() <= 0 || node->GetCurrentVisualHeight() <= 0)
    LogError("Glyph book: its background " + path + " could not be read");
  auto* volume = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  // The node takes the volume over only when AddBoundingVolume succeeds; after a refusal it is
  // still ours to free.
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
  return node;
}

// An invisible area that shows a tip when pressed.
TBaseSceneNode* NewTipArea(TBaseSceneNode* parent, TBoundingVolume* volume, float x, float y, const std::string& tip) {
  auto* node = new TBaseSceneNode();
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
  node->m_IsExecutingMouseEvents = true;
  node->SetOnMouseLeftButtonPressCallBackFunction([tip] { ShowTip(tip); });
  parent->AddChild(node, true);
  return node;
}

TBaseSceneNode* NewTipCircle(TBaseSceneNode* parent, float radius, float x, float y, const std::string& tip) {
  return NewTipArea(parent, new TBoundingCircle(TVec3(0, 0, 0), radius, ""), x, y, tip);
}

TBaseSceneNode* NewTipBox(TBaseSceneNode* parent, float width, float height, float x, float y, const std::string& tip) {
  return NewTipArea(parent, new TBoundingBox(TVec3(0, 0, 0), TVec3(width, height, 0), ""), x, y, tip);
}

// Null when there is no engine, no profile engine or no current profile, and callers must test for
// it.
TVignetteSaveStateManager* ProfileVignetteRecords() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr)
    return nullptr;
  return engine->ProfileEngine()->currProfile->m_VignetteSaveStateManager.get();
}

// A script value taken to the nearest integer (halves to the even neighbour).
int32_t NearestInteger(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Slots and glyphs

TGlyphBookSlot::TGlyphBookSlot(TGlyphBookVignette* book, int32_t slotID, const std::string& name,
                               const std::string& picture, float x, float y)
    : TSceneNode(name, picture, true, true), m_Book(book), m_SlotID(slotID) {
  SetName(name);
  Transform()->m_Position.SetVec(x, y, 0.0f);
  SetAnchorToImageCenter();
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kPuzzleCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
}

// Without a carried glyph, or with a nameless one, the press only shows the book's tip and the
// slot stays as it was.
void TGlyphBookSlot::OnPress() {
  TGlyphBookGlyph* carried = m_Book->m_CurrentGlyph;
  if (carried == nullptr || carried->m_Name.empty()) {
    ShowTip(m_Book->NeedGlyphTip());
    return;
  }
  // The carried glyph lands here but stays on the cursor and keeps its own slot.
  m_CurrentGlyph = carried;
  m_Book->StoreName(m_SlotID, carried->m_Name);
  carried->Transform()->m_Position = Transform()->m_Position;
}

TGlyphBookGlyph::TGlyphBookGlyph(TGlyphBookVignette* book, const std::string& name, const std::string& picture, float x,
                                 float y)
    : TSceneNode(name, picture, true, true), m_Name(name), m_StartingPosition(x, y, 0.0f), m_Book(book) {
  SetName(name);
  Transform()->m_Position.SetVec(x, y, 0.0f);
  SetAnchorToImageCenter();
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
}

// A glyph can be dragged with the button held, or clicked once to pick it up and clicked again to
// put it down. The first press lifts it; a press while it is carried sends it home when no slot
// lies under it.
void TGlyphBookGlyph::OnPress() {
  if (!m_IsDragging) {
    // One glyph is carried at a time, and m_CurrentGlyph of the book is the token for that.
    if (m_Book->m_CurrentGlyph != nullptr) return;
    // Marks the press that lifted the glyph, so that OnRelease can tell its release from that of a
    // later click.
    m_FirstClick = true;
    m_MousePosition = TGlyphBookVignette::MouseInDesignUnits();
    StartDrag();
    m_Book->m_CurrentGlyph = this;
    return;
  }
  // Over a slot the press decides nothing; the release that follows places the glyph or sends it
  // home.
  if (m_Book->SlotsCollide(this) != nullptr) return;
  StopDrag();
  m_FirstClick = false;
  m_Book->m_CurrentGlyph = nullptr;
  LeaveSlot();
  GoHome();
}

// Over an empty slot the glyph is placed. Over an occupied one, a later click sends it home, while
// the release of the lifting press leaves it on the cursor. With no slot beneath, the distance
// from the pick-up point tells a click from a drag.
void TGlyphBookGlyph::OnRelease() {
  TGlyphBookSlot* slot = m_Book->SlotsCollide(this);
  if (slot != nullptr && slot->m_CurrentGlyph == nullptr) {
    PlaySoundEvent("SFX_GlyphPlace");
    StopDragging();
    m_Book->m_CurrentGlyph = nullptr;
    return;
  }
  if (slot != nullptr) {
    if (!m_FirstClick) {
      StopDragging();
      m_Book->m_CurrentGlyph = nullptr;
    } else {
      m_FirstClick = false;
      // A glyph lifted from a slot still counts as its occupant until here. Emptying the slot now
      // lets a later click put the glyph back into it.
      LeaveSlot();
    }
    return;
  }
  const TVec3 mouse = TGlyphBookVignette::MouseInDesignUnits();
  const float dx = mouse.m_X - m_MousePosition.m_X;
  const float dy = mouse.m_Y - m_MousePosition.m_Y;
  // Picked up at (160, 86) and released at (168, 90), the glyph has moved 8 and 4 units and stays
  // on the cursor. Released at (170, 90) it has moved 10, which is no longer inside the slack, and
  // it goes home.
  if (dx > -kClickSlack && dx < kClickSlack && dy > -kClickSlack && dy < kClickSlack) return;
  StopDrag();
  m_FirstClick = false;
  m_Book->m_CurrentGlyph = nullptr;
  LeaveSlot();
  GoHome();
}

// Looks the slot up again and accepts only an empty one; otherwise the glyph gives up its old slot
// and returns to its starting place.
void TGlyphBookGlyph::StopDragging() {
  StopDrag();
  m_FirstClick = false;
  TGlyphBookSlot* slot = m_Book->SlotsCollide(this);
  if (slot == nullptr || slot->m_CurrentGlyph != nullptr) {
    LeaveSlot();
    GoHome();
    return;
  }
  // The old slot must be left before the new one is recorded: LeaveSlot works through
  // m_CurrentSlot, and run afterwards it would empty the slot just filled.
  LeaveSlot();
  slot->m_CurrentGlyph = this;
  // Both the slot's glyph and the stored name have to be in place before CheckWin below, since the
  // griffin book judges by the glyphs in its slots and the dragon book by the names in its record.
  m_Book->StoreName(slot->m_SlotID, m_Name);
  m_CurrentSlot = slot;
  Transform()->m_Position = slot->Transform()->m_Position;
  m_Book->OnGlyphDropped(slot);
  m_Book->CheckWin();
}

// Undoes the link on both sides and stores an empty name, which ApplySaveState reads as an empty
// slot. Does nothing for a glyph that is in no slot, so callers need not ask first.
void TGlyphBookGlyph::LeaveSlot() {
  if (m_CurrentSlot == nullptr) return;
  m_CurrentSlot->m_CurrentGlyph = nullptr;
  m_Book->StoreName(m_CurrentSlot->m_SlotID, "");
  m_CurrentSlot = nullptr;
}

void TGlyphBookGlyph::GoHome() { Transform()->m_Position = m_StartingPosition; }

// Slot ids count from 0 but node names from 1, so id 0 is named "Slot1". Glyph numbers count from
// 1 already and serve both the name and the picture file.
TGriffinSlot::TGriffinSlot(TGlyphBookVignette* book, int32_t slotID, float x, float y)
    : TGlyphBookSlot(book, slotID, "Slot" + std::to_string(slotID + 1), Folder(kRightFolder) + "Slot.png", x, y) {}

TGriffinGlyph::TGriffinGlyph(TGlyphBookVignette* book, int32_t number, float x, float y)
    : TGlyphBookGlyph(book, "Glyph" + std::to_string(number),
                      Folder(kRightFolder) + "glyph" + std::to_string(number) + ".png", x, y) {}

TDragonSlot::TDragonSlot(TGlyphBookVignette* book, int32_t slotID, float x, float y)
    : TGlyphBookSlot(book, slotID, "Slot" + std::to_string(slotID + 1), Folder(kLeftFolder) + "Slot.png", x, y) {}

TDragonGlyph::TDragonGlyph(TGlyphBookVignette* book, int32_t number, float x, float y)
    : TGlyphBookGlyph(book, "Glyph" + std::to_string(number),
                      Folder(kLeftFolder) + "glyph" + std::to_string(number) + ".png", x, y) {}

// ---------------------------------------------------------------------------------------
// What both books share

TGlyphBookVignette::TGlyphBookVignette(TSceneNode* background, int32_t kind, TVignetteBaseSaveState* record,
                                       const char* sparkSound)
    : TCustomCollisionVignette(background, kind), m_background(background), m_SparkSound(sparkSound) {
  // Builds the chain from m_VignetteRoot over m_root to the background. The flash root is created
  // here but not attached: each book adds it after its slots and before its glyphs, which fixes
  // its place among the background's children.
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  EnableSkip(record);
  SetSkipActive(true);
  m_root->AddChild(m_background, true);
  m_VignetteRoot->AddChild(m_root, true);
  m_FlashRoot = new TBaseSceneNode();
  m_FlashRoot->SetName("FlashRoot");
  m_FlashRoot->Transform()->m_Alpha = 0.0f;
}

TGlyphBookVignette::~TGlyphBookVignette() {
  // Freeing a running animation runs its stop listeners, which must not reach this
  // half-freed close-up.
  if (m_FlashPulsateAnim != nullptr) m_FlashPulsateAnim->ClearOnStopAnimationListeners(true);
  if (m_FlashDelayAnim != nullptr) m_FlashDelayAnim->ClearOnStopAnimationListeners(true);
  if (m_GlowAnim != nullptr) m_GlowAnim->ClearOnStopAnimationListeners(true);
  m_FlashPulsateAnim.reset();
  m_FlashDelayAnim.reset();
  m_GlowAnim.reset();
}

// Needs m_Glow, which the books set in CreateSlots, so it has to run after that.
void TGlyphBookVignette::CreateAnimations() {
  // Alpha between -0.8 and -0.1: drawn at its magnitude, so the flashes show at 0.1 to
  // 0.8; a new value every 30 to 74 ms, for 500 ms, then 0.
  m_FlashPulsateAnim = std::make_unique<TAlphaRandomAnim>(m_FlashRoot, -0.8f, -0.1f, 30.0f, 75.0f, true, 500.0f, true,
                                                          0.0f);
  m_TriggerListenerListener = new TTriggerListenerListener(true, [this] { OnFlashEnd(); }, false);
  m_FlashPulsateAnim->AddOnStopAnimationListener(m_TriggerListenerListener);
  m_FlashDelayAnim = std::make_unique<TDelayAnim>(false, 5.0f, [this] { OnDelayEnd(); });
  // Towards -1 from 0: shown as the glow fading in.
  m_GlowAnim = std::make_unique<TAlphaAnim>(m_Glow, -1.0f, 0.0f, kGlowPerSec, false);
  m_GlowAnim->AddOnStopAnimationListener([this] { OnGlowFadeIn(); });
}

// Starts a loop: a flicker ends in OnFlashEnd, which starts a pause of random length, and the
// pause ends in OnDelayEnd, which starts the next flicker. The trigger flag has to be on, or the
// first flicker would be the last.
void TGlyphBookVignette::OnVignetteOpened() {
  m_TriggerListenerListener->m_TriggerListener = true;
  m_FlashPulsateAnim->StartAnimation();
  PlaySoundEvent(m_SparkSound);
}

void TGlyphBookVignette::OnVignetteClosed() {
  // The cycle ends after the flicker that runs now.
  m_TriggerListenerListener->m_TriggerListener = false;
  StopSoundEvent(m_SparkSound);
}

void TGlyphBookVignette::OnFlashEnd() {
  m_FlashDelayAnim->SetDuration(static_cast<float>(Random(kLongestPauseMs)));
  m_FlashDelayAnim->StartAnimation();
  // The spark sound is paused rather than stopped, so that OnDelayEnd can resume it with the next
  // flicker.
  PauseSoundEvent(m_SparkSound);
}

void TGlyphBookVignette::OnDelayEnd() {
  ResumeSoundEvent(m_SparkSound);
  m_FlashPulsateAnim->StartAnimation();
}

// Runs when the glow's fade ends, so a solved book closes itself once the player has seen the
// glow. A restored book sets the glow without the fade and therefore stays open.
void TGlyphBookVignette::OnGlowFadeIn() {
  if (TGameEngine* engine = PublishedGameEngine())
    if (engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(m_VignetteType, false);
}

// A skip goes through the same win state as a solved puzzle, with its sounds, script variables and
// task step, and also records that a skip was used.
void TGlyphBookVignette::OnSkip() {
  SetGlobalFriendlyValue("G_AnyBodyHomeSkipUsedAchievement", 1.0f);
  SetWinState();
  TCustomCollisionVignette::OnSkip();
}

// Where a glyph touches several slots, the one with the highest id wins; null when it touches
// none.
TGlyphBookSlot* TGlyphBookVignette::SlotsCollide(TGlyphBookGlyph* glyph) const {
  TGlyphBookSlot* hit = nullptr;
  for (TGlyphBookSlot* slot : m_Slots)
    if (slot->CheckCollision(glyph)) hit = slot;
  return hit;
}

TGlyphBookGlyph* TGlyphBookVignette::GetGlyphByName(const std::string& name) const {
  TGlyphBookGlyph* found = nullptr;
  for (TGlyphBookGlyph* glyph : m_Glyphs)
    if (glyph->m_Name == name) found = glyph;
  return found;
}

// Scales the mouse position to the 1024 by 768 design space in which the books are laid out: (0.5,
// 0.5) becomes (512, 384).
TVec3 TGlyphBookVignette::MouseInDesignUnits() { return TVec3(FrameMouseX * 1024.0f, FrameMouseY * 768.0f, 0.0f); }

// Links glyph and slot in both directions for a restore. It neither stores the name, which was
// just read from the record, nor judges; ApplySaveState judges once, after all the glyphs are
// seated.
void TGlyphBookVignette::Seat(TGlyphBookGlyph* glyph, TGlyphBookSlot* slot) {
  slot->m_CurrentGlyph = glyph;
  glyph->m_CurrentSlot = slot;
  glyph->Transform()->m_Position = slot->Transform()->m_Position;
}

// Accepts null because a skip can lock slots that hold no glyph.
void TGlyphBookVignette::Lock(TBaseSceneNode* node) {
  if (node != nullptr) node->m_IsExecutingMouseEvents = false;
}

// A restored book gets the fade's end value at once, negative as in the fade because alpha is
// drawn at its magnitude. Starting the animation instead would close the book as soon as it was
// opened.
void TGlyphBookVignette::ShowGlow(bool restoring) {
  if (restoring) {
    m_Glow->Transform()->m_Alpha = -1.0f;
  } else {
    m_GlowAnim->StartAnimation();
  }
}

// A book's record is marked completed only together with the other's, once both are solved. With
// no profile, or no record of the other kind, only the own record is marked.
void TGlyphBookVignette::CompleteBoth(TVignetteBaseSaveState* own, int32_t otherKind) {
  own->SetCompleted(true);
  if (TVignetteSaveStateManager* records = ProfileVignetteRecords())
    if (TVignetteBaseSaveState* other = records->GetSaveState(otherKind)) other->SetCompleted(true);
}

// ---------------------------------------------------------------------------------------
// The griffin book

namespace {

struct TGriffinSlotRow {
  float x, y;
  const char* answerKey;
  const char* answerNode;  // in the flash root; null for the middle slots
};
// The row index is the slot id: 0 to 2 run down the left side and 3 to 5 down the right. Positions
// are relative to the background.
constexpr TGriffinSlotRow kGriffinSlots[6] = {
    {492, 86, "BookAnswerTopLeft", "Answer1"},   {527, 276, "BookAnswerMidLeft", nullptr},
    {493, 359, "BookAnswerBottomLeft", "Answer3"}, {697, 76, "BookAnswerTopRight", "Answer5"},
    {689, 281, "BookAnswerMidRight", nullptr},   {754, 345, "BookAnswerBottomRight", "Answer7"},
};
// Resting places of the glyphs, three to a row in four rows. Index k belongs to glyph k + 1, so
// Glyph5 rests at (266, 182).
constexpr float kGriffinGlyphX[12] = {160, 264, 366, 159, 266, 365, 157, 265, 368, 133, 254, 366};
constexpr float kGriffinGlyphY[12] = {86, 99, 85, 175, 182, 170, 268, 265, 257, 355, 346, 344};
// The slots whose answers flash in this book. They are judged first; slots 1 and 4, in the middle,
// come second. Keep this in step with the lists in Judge and EnterWinState.
constexpr int32_t kCornerSlots[4] = {0, 2, 3, 5};

}  // namespace

// Delegates so that the background exists before the base constructor, which needs it as an
// argument.
TLDGriffinBookVignette::TLDGriffinBookVignette(TLDGriffinBookSaveState* saveState)
    : TLDGriffinBookVignette(saveState, NewBookBackground(kRightFolder)) {}

TLDGriffinBookVignette::TLDGriffinBookVignette(TLDGriffinBookSaveState* saveState, TSceneNode* background)
    : TGlyphBookVignette(background, ELDGriffinBook,
                         saveState != nullptr ? static_cast<TVignetteBaseSaveState*>(saveState) : nullptr,
                         "SFX_BlueBookSparking"),
      m_saveState(saveState) {
  if (m_saveState == nullptr) {
    // Never from the factory, which hands over the profile's record.
    m_ownRecord = std::make_unique<TLDGriffinBookSaveState>();
    m_saveState = m_ownRecord.get();
    // The base constructor was given a null record, so the skip is set up again with this one.
    EnableSkip(m_saveState);
    SetSkipActive(true);
  }
  // The order matters: CreateSlots sets the glow and CreateAnswers makes m_DragonRoot, both of
  // which the animations need, and ApplySaveState needs slots, glyphs and animations alike.
  CreateTips();
  CreateSlots();
  m_background->AddChild(m_FlashRoot, true);
  CreateAnswers();
  CreateGlyphs();
  m_background->AddChild(m_DragonRoot, true);
  CreateAnimations();
  // A second pointer to the glow animation, which m_GlowAnim still owns.
  m_GriffinAlphaAnim = m_GlowAnim.get();
  m_GlyphsAlphaAnim = std::make_unique<TAlphaAnim>(m_DragonRoot, 0.0f, 1.0f, kGlowPerSec, true);
  ApplySaveState();
}

TLDGriffinBookVignette::~TLDGriffinBookVignette() {
  if (m_GlyphsAlphaAnim != nullptr) m_GlyphsAlphaAnim->ClearOnStopAnimationListeners(true);
  m_GlyphsAlphaAnim.reset();
}

void TLDGriffinBookVignette::CreateTips() {
  m_tipCenter = NewTipCircle(m_background, 78.5f, 605.5f, 178.5f, "TIP_CH2_LIBRARYBOOK_RIGHT_CENTER");
  m_tipHintBar = NewTipBox(m_background, 382.0f, 143.0f, 218.0f, 469.0f, "TIP_CH2_LIBRARYBOOK_RIGHT_HINTBAR");
}

void TLDGriffinBookVignette::CreateSlots() {
  // The glow keeps the name its picture's layer had in the book's art.
  m_Griffin = NewPicture("Dragon", Folder(kRightFolder) + "griffon_glow.png", m_background, 443.0f, 29.0f);
  m_Griffin->Transform()->m_Alpha = 0.0f;
  m_Glow = m_Griffin;
  for (int32_t id = 0; id < 6; ++id) {
    auto* slot = new TGriffinSlot(this, id, kGriffinSlots[id].x, kGriffinSlots[id].y);
    // Slots are added in id order because the rest of the code uses the id as the index into
    // m_Slots.
    m_background->AddChild(slot, true);
    m_Slots.push_back(slot);
  }
}

void TLDGriffinBookVignette::CreateAnswers() {
  // The picture's place is given on the screen and turned into an offset from the background: 89 -
  // 95 = -6 and 80 - 105 = -25.
  m_LightningRight = NewPicture("LightningRight", Folder(kRightFolder) + "Lightning_add.png", m_FlashRoot,
                                89.0f - kBookX, 80.0f - kBookY);
  m_DragonRoot = new TBaseSceneNode();
  m_DragonRoot->SetName("DragonRoot");
  m_DragonRoot->Transform()->m_Alpha = 0.0f;
  // Counts just the rows that have a picture, so slots 0, 2, 3 and 5 become corners 0 to 3. The
  // first two go to m_AnswersLeft, and corners 2 and 3 to m_AnswersRight at 0 and 1.
  int32_t corner = 0;
  for (int32_t id = 0; id < 6; ++id) {
    const TGriffinSlotRow& row = kGriffinSlots[id];
    const int32_t answer = m_saveState->GetIndexAnswers(id);
    // Published before the row can be skipped, because the dragon book needs the two middle
    // answers as well.
    SetGlobalFriendlyValue(row.answerKey, static_cast<float>(answer));
    if (row.answerNode == nullptr) continue;
    const std::string n = std::to_string(answer);
    TSceneNode* shown = NewCentredPicture(row.answerNode, Folder(kRightFolder) + "answer" + n + ".png", m_FlashRoot,
                                          row.x, row.y);
    (corner < 2 ? m_AnswersLeft[static_cast<size_t>(corner)] : m_AnswersRight[static_cast<size_t>(corner - 2)]) = shown;
    // The dragon book's glyph of the same number, at the same place. It stays invisible with its
    // root until the four corners are right.
    m_DragonGlyphs[static_cast<size_t>(corner)] = NewCentredPicture(
        "DragonGlyph" + std::to_string(corner + 1), Folder(kLeftFolder) + "glyph" + n + ".png", m_DragonRoot, row.x, row.y);
    ++corner;
  }
}

void TLDGriffinBookVignette::CreateGlyphs() {
  for (int32_t k = 0; k < 12; ++k) {
    auto* glyph = new TGriffinGlyph(this, k + 1, kGriffinGlyphX[k], kGriffinGlyphY[k]);
    m_background->AddChild(glyph, true);
    m_Glyphs.push_back(glyph);
  }
}

// Seats the glyphs named in the record and then judges the result. A name that fits no glyph
// leaves its slot empty.
void TLDGriffinBookVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  for (int32_t id = 0; id < 6; ++id) {
    const std::string name = m_saveState->GetIndex(id);
    if (name.empty()) continue;
    if (TGlyphBookGlyph* glyph = GetGlyphByName(name)) Seat(glyph, m_Slots[static_cast<size_t>(id)]);
  }
  // CheckWin takes no argument, so this flag tells it that the position comes from the record and
  // not from a player's move.
  m_Restoring = true;
  CheckWin();
  m_Restoring = false;
}

// True when each given slot holds the glyph numbered like its answer: answer 7 wants "Glyph7". An
// empty slot counts as wrong.
bool TLDGriffinBookVignette::SlotsRight(std::initializer_list<int32_t> slots) const {
  for (int32_t id : slots) {
    const TGlyphBookGlyph* glyph = m_Slots[static_cast<size_t>(id)]->m_CurrentGlyph;
    if (glyph == nullptr || glyph->m_Name != "Glyph" + std::to_string(m_saveState->GetIndexAnswers(id))) return false;
  }
  return true;
}

void TLDGriffinBookVignette::CheckWin() { Judge(m_Restoring); }

// Judges in two stages. Right corners are locked and reveal the dragon glyphs, while the middle
// slots stay open; right middle slots count for nothing until the corners are right too.
void TLDGriffinBookVignette::Judge(bool restoring) {
  if (!SlotsRight({0, 2, 3, 5})) return;
  for (int32_t id : kCornerSlots) {
    Lock(m_Slots[static_cast<size_t>(id)]->m_CurrentGlyph);
    Lock(m_Slots[static_cast<size_t>(id)]);
  }
  if (restoring) {
    m_DragonRoot->Transform()->m_Alpha = 1.0f;
  } else {
    PlaySoundEvent(kGlyphGlow);
    m_GlyphsAlphaAnim->StartAnimation();
  }
  if (SlotsRight({1, 4})) EnterWinState(restoring);
}

void TLDGriffinBookVignette::SetWinState() { EnterWinState(false); }

void TLDGriffinBookVignette::EnterWinState(bool restoring) {
  SetSkipActive(false);
  // The reveal is repeated here because a skip arrives without passing through Judge.
  if (restoring) {
    m_DragonRoot->Transform()->m_Alpha = 1.0f;
  } else {
    PlaySoundEvent(kGlyphGlow);
    m_GlyphsAlphaAnim->StartAnimation();
  }
  for (int32_t id : {1, 4}) {
    Lock(m_Slots[static_cast<size_t>(id)]->m_CurrentGlyph);
    Lock(m_Slots[static_cast<size_t>(id)]);
  }
  ShowGlow(restoring);
  // What follows is in the profile already when a solved record is restored.
  if (restoring) return;
  // The own flag is set before the other book's is read, so whichever book is solved second finds
  // both set and completes the pair.
  SetGlobalFriendlyValue(kGriffinDone, 1.0f);
  if (GetGlobalFriendlyValue(kDragonDone) == 1.0f) CompleteBoth(m_saveState, ELDDragonBook);
  PlaySoundEvent("SFX_BlueBookComplete");
  SetTaskStepComplete(kTask, "SOLVE_GRIFFIN_BOOK");
}

// ---------------------------------------------------------------------------------------
// The dragon book

namespace {

struct TDragonSlotRow {
  float x, y;
  const char* wantedKey;  // the griffin book's answer, point-reflected
};
// Slot ids run from the top left down, across and up again, unlike the griffin book's. Slot 0 at
// the top left wants the bottom right answer: if BookAnswerBottomRight is 7, it wants "Glyph7".
constexpr TDragonSlotRow kDragonSlots[4] = {
    {486, 82, "BookAnswerBottomRight"},
    {529, 332, "BookAnswerTopRight"},
    {663, 331, "BookAnswerTopLeft"},
    {676, 83, "BookAnswerBottomLeft"},
};
constexpr float kDragonGlyphX[12] = {160, 265, 365, 159, 265, 364, 156, 264, 369, 133, 254, 367};
constexpr float kDragonGlyphY[12] = {86, 98, 84, 175, 182, 170, 267, 264, 257, 356, 347, 344};

}  // namespace

TLDDragonBookVignette::TLDDragonBookVignette(TLDDragonBookSaveState* saveState)
    : TLDDragonBookVignette(saveState, NewBookBackground(kLeftFolder)) {}

TLDDragonBookVignette::TLDDragonBookVignette(TLDDragonBookSaveState* saveState, TSceneNode* background)
    : TGlyphBookVignette(background, ELDDragonBook,
                         saveState != nullptr ? static_cast<TVignetteBaseSaveState*>(saveState) : nullptr,
                         "SFX_YellowBookSpark"),
      m_saveState(saveState) {
  if (m_saveState == nullptr) {
    m_ownRecord = std::make_unique<TLDDragonBookSaveState>();
    m_saveState = m_ownRecord.get();
    EnableSkip(m_saveState);
    SetSkipActive(true);
  }
  // As in the griffin book, the slots have to come before the animations, and the saved state
  // last.
  CreateTips();
  CreateSlots();
  m_background->AddChild(m_FlashRoot, true);
  CreateAnswers();
  CreateGlyphs();
  CreateAnimations();
  m_DragonAlphaAnim = m_GlowAnim.get();
  ApplySaveState();
}

TLDDragonBookVignette::~TLDDragonBookVignette() = default;

// Reads the script variable afresh at each call. A value of 0 gives "Glyph0", which matches none
// of the glyphs 1 to 12; a slot id outside 0 to 3 gives an empty name.
std::string TLDDragonBookVignette::WantedName(int32_t slot) {
  if (slot < 0 || slot >= 4) return {};
  return "Glyph" + std::to_string(NearestInteger(GetGlobalFriendlyValue(kDragonSlots[slot].wantedKey)));
}

void TLDDragonBookVignette::CreateTips() {
  m_tipHintBar = NewTipBox(m_background, 399.0f, 130.0f, 240.0f, 463.0f, "TIP_CH2_LIBRARYBOOK_LEFT_HINTBAR");
  const float radius[4] = {56.5f, 53.5f, 53.5f, 64.0f};
  const float x[4] = {489.5f, 676.5f, 527.5f, 668.0f};
  const float y[4] = {89.5f, 91.5f, 334.5f, 340.0f};
  for (size_t i = 0; i < 4; ++i)
    m_tipTalons[i] = NewTipCircle(m_background, radius[i], x[i], y[i], "TIP_CH2_LIBRARYBOOK_LEFT_Talons");
  m_tipCenter = NewTipCircle(m_background, 75.0f, 590.0f, 221.0f, "TIP_CH2_LIBRARYBOOK_LEFT_CENTER");
}

void TLDDragonBookVignette::CreateSlots() {
  m_Dragon = NewPicture("Dragon", Folder(kLeftFolder) + "dragon_glow.png", m_background, 334.0f, 30.0f);
  m_Dragon->Transform()->m_Alpha = 0.0f;
  m_Glow = m_Dragon;
  for (int32_t id = 0; id < 4; ++id) {
    auto* slot = new TDragonSlot(this, id, kDragonSlots[id].x, kDragonSlots[id].y);
    m_background->AddChild(slot, true);
    m_Slots.push_back(slot);
  }
}

void TLDDragonBookVignette::CreateAnswers() {
  // Screen position less the background's: 92 - 95 = -3 and 59 - 105 = -46.
  m_Lightning = NewPicture("Lightning", Folder(kLeftFolder) + "Lightning_add.png", m_FlashRoot, 92.0f - kBookX,
                           59.0f - kBookY);
  const int32_t midLeft = NearestInteger(GetGlobalFriendlyValue("BookAnswerMidLeft"));
  const int32_t midRight = NearestInteger(GetGlobalFriendlyValue("BookAnswerMidRight"));
  if (midLeft == 0 || midRight == 0)
    LogWarning("Dragon book: the griffin book's answers are not set; its lightning shows answer0");
  // The griffin book's middle answers, drawn with its own pictures. They are the two it does not
  // flash itself, so that book cannot be solved from its own lightning alone.
  m_Answers[0] = NewCentredPicture("Answer1", Folder(kRightFolder) + "answer" + std::to_string(midLeft) + ".png",
                                   m_FlashRoot, 469.0f, 217.0f);
  m_Answers[1] = NewCentredPicture("Answer2", Folder(kRightFolder) + "answer" + std::to_string(midRight) + ".png",
                                   m_FlashRoot, 728.0f, 227.0f);
}

void TLDDragonBookVignette::CreateGlyphs() {
  for (int32_t k = 0; k < 12; ++k) {
    auto* glyph = new TDragonGlyph(this, k + 1, kDragonGlyphX[k], kDragonGlyphY[k]);
    m_background->AddChild(glyph, true);
    m_Glyphs.push_back(glyph);
  }
}

void TLDDragonBookVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  for (int32_t id = 0; id < 4; ++id) {
    const std::string name = m_saveState->GetIndexSlots(id);
    if (name.empty()) continue;
    if (TGlyphBookGlyph* glyph = GetGlyphByName(name)) Seat(glyph, m_Slots[static_cast<size_t>(id)]);
  }
  m_Restoring = true;
  CheckWin();
  m_Restoring = false;
}

void TLDDragonBookVignette::OnGlyphDropped(TGlyphBookSlot* slot) {
  // A slot that once took a glyph never takes the mouse again, also once emptied.
  Lock(slot);
}

void TLDDragonBookVignette::CheckWin() { Judge(m_Restoring); }

// All or nothing, with no stage between. It compares the names in the record, and an empty slot
// fails because the wanted name always begins with "Glyph".
void TLDDragonBookVignette::Judge(bool restoring) {
  for (int32_t id = 0; id < 4; ++id)
    if (m_saveState->GetIndexSlots(id) != WantedName(id)) return;
  EnterWinState(restoring);
}

void TLDDragonBookVignette::SetWinState() { EnterWinState(false); }

// Glow and locks apply to a restored book too; the script variables, sound and task step that
// follow belong to a fresh win or a skip.
void TLDDragonBookVignette::EnterWinState(bool restoring) {
  SetSkipActive(false);
  ShowGlow(restoring);
  for (TGlyphBookSlot* slot : m_Slots) {
    Lock(slot->m_CurrentGlyph);
    Lock(slot);
  }
  if (restoring) return;
  SetGlobalFriendlyValue(kDragonDone, 1.0f);
  // Mirrors the griffin book's test, so the order in which the two are solved does not matter.
  if (GetGlobalFriendlyValue(kGriffinDone) == 1.0f) CompleteBoth(m_saveState, ELDGriffinBook);
  PlaySoundEvent("SFX_YellowBookComplete");
  SetTaskStepComplete(kTask, "SOLVE_DRAGON_BOOK");
}
