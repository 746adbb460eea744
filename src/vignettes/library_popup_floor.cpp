/*
 * Runs the floor puzzle, in which four decals go into four buttons and the floor then opens onto
 * the basement stairs. A button checks the held item and reports a placement through the
 * vignette's hook; the floor code keeps the flags and, once all four are set, starts the ending.
 * That ending is a chain in which the stop of one animation starts the next: delay, completion,
 * wait, floor lights, button slide, screen change. The saved flags are written at completion,
 * before the later animations, so an interrupted ending can be resumed by ApplySaveState.
 */
#include "vignettes/library_popup_floor.h"

#include "core/cursor.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/path_anims.h"
#include "script/api/game_flow_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/library_popup_statue.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Pop_up_Book\\";
constexpr int32_t kPuzzleCursor = 13;
// One step of an 8-bit alpha channel, so only fully clear pixels fall below it.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
// This item is accepted by every slot and is not used up.
const char* const kDebugItem = "debug";
const char* const kFloorTask = "TASK_OPEN_FLOOR";

}  // namespace

// The leaf's "INCORRECT" symbol file is spelt as the data ships it.
const TLBPopupButtonPlace kLBPopupButtonPlaces[4] = {
    {"pattern_left.png", "symbolflower_add.png", "symbolflower2_add.png", 22, 11, "decal_flower.png", 49, 40.5f,
     "GLINT_CRSpringBookDecal", "TOOL_CRSpringBookDecal", "CRSpringBookDecal", "PLACE_FLOWER_DECAL"},
    {"pattern_up.png", "symbolbutterfly_add.png", "symbolbutterfly2_add.png", 88, -1, "decal_butterfly.png", 104,
     27.5f, "GLINT_CRSummerBookDecal", "TOOL_CRSummerBookDecal", "CRSummerBookDecal", "PLACE_BUTTERFLY_DECAL"},
    {"pattern_right.png", "symbolleaf_add.png", "symbollea2f_add.png", 72, 16, "decal_leaf.png", 95.5f, 45.5f,
     "GLINT_CRFallBookDecal", "TOOL_CRFallBookDecal", "CRFallBookDecal", "PLACE_LEAF_DECAL"},
    {"pattern_down.png", "symbolflake_add.png", "symbolflake2_add.png", 92, 15, "decal_flake.png", 117, 48,
     "GLINT_CRWinterBookDecal", "TOOL_CRWinterBookDecal", "CRWinterBookDecal", "PLACE_SNOWFLAKE_DECAL"},
};

// ---------------------------------------------------------------------------------------
// TLBPopupMastermindButton

TLBPopupMastermindButton::TLBPopupMastermindButton(TLBPopupBookHooks* vignette, int32_t buttonType)
    : TSceneNode("button", kArt + kLBPopupButtonPlaces[buttonType & 3].buttonImage, true, true),
      m_vignette(vignette),
      m_buttonType(buttonType & 3) {
  // The type was masked to two bits above, so it cannot run past the four rows: 6 would become 2.
  // The same number picks the button's saved flag.
  const TLBPopupButtonPlace& place = kLBPopupButtonPlaces[m_buttonType];
  auto* hit = new TPixelPerfectCollision(this, kPixelAlphaThreshold, "");
  // A shape the node refuses still belongs to this code and has to be freed here.
  if (!AddBoundingVolume(hit, 0)) delete hit;

  // The decal starts at alpha 0 but is already the press target: the player clicks the unseen
  // decal to fill the slot.
  m_decal = NewPicture("Decal", kArt + place.decalImage, this, place.decalX, place.decalY, 0.0f);
  m_decal->SetAnchorToImageCenter();
  // A circle about the middle of the image takes the press, so the decal's own outline does not
  // matter.
  m_decal->AddBoundingVolume(new TBoundingCircle(TVec3(m_decal->GetCurrentVisualWidth() / 2.0f,
                                                       m_decal->GetCurrentVisualHeight() / 2.0f, 0),
                                                 30.0f, ""),
                             0);
  m_decal->m_CursorID = kPuzzleCursor;
  m_decal->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDecalPress(); });
  // The slot ignores presses until ResetPlacementState opens it.
  m_decal->m_IsExecutingMouseEvents = false;

  m_symbol = new TSceneNode("CORRECT", kArt + place.symbolCorrectImage, true, true);
  // Both pictures live in one node, and Glow picks between them by these visual names.
  m_symbol->AddVisual("INCORRECT", kArt + place.symbolIncorrectImage);
  m_symbol->SetName("symbol");
  m_symbol->Transform()->m_Position.SetVec(place.symbolX, place.symbolY, 0.0f);
  m_symbol->Transform()->m_Alpha = 0.0f;
  AddChild(m_symbol, true);
  // The two fades share the range -1 to 0 and differ only in the last argument, which turns the
  // direction round.
  m_symbolAddFadeIn = std::make_unique<TAlphaAnim>(m_symbol, -1.0f, 0.0f, 2.0f, false);
  m_symbolAddFadeOut = std::make_unique<TAlphaAnim>(m_symbol, -1.0f, 0.0f, 2.0f, true);

  // The node's name is its glint's name; the sparkle waits for the slot to be readied.
  SetName(place.glint);
  // The vignette and its glint manager may each be null; the button then works without a sparkle.
  if (TGlintManager* glints = m_vignette != nullptr ? m_vignette->BookGlintManager() : nullptr) {
    glints->AddVignetteGlint(place.glint, place.glint, this, std::make_unique<TVec3>(place.decalX, place.decalY, 0.0f),
                             false, nullptr);
    glints->SetGlintGroupActive(place.glint, false);
  }
}

TLBPopupMastermindButton::~TLBPopupMastermindButton() {
  m_symbolAddFadeIn->StopAnimation();
  m_symbolAddFadeOut->StopAnimation();
}

void TLBPopupMastermindButton::SetGlintActive(bool active) {
  if (TGlintManager* glints = m_vignette != nullptr ? m_vignette->BookGlintManager() : nullptr)
    glints->SetGlintGroupActive(kLBPopupButtonPlaces[m_buttonType].glint, active);
}

// Opens the slot without looking at the saved flag, so a slot that is already filled must be
// closed again afterwards by ApplySaveState.
void TLBPopupMastermindButton::ResetPlacementState() {
  SetGlintActive(true);
  m_decal->m_IsExecutingMouseEvents = true;
}

// Takes the matching decal or the debug item. Otherwise the tip's name is put together from the
// slot: button 0 gives "PUZZLE_CRSpringBookDecal_Slot" for an empty cursor and the same with
// "_WrongItem" added for another item.
void TLBPopupMastermindButton::OnDecalPress() {
  const TLBPopupButtonPlace& place = kLBPopupButtonPlaces[m_buttonType];
  const std::string held = GetItemNameOnCursor();
  if (held != place.decalItem && held != kDebugItem) {
    // The item stays on the cursor.
    ShowTip(std::string("PUZZLE_") + place.slotName + "_Slot" + (held.empty() ? "" : "_WrongItem"));
    return;
  }
  // The debug item stays with the player, so it can fill the remaining slots too.
  if (held != kDebugItem) RemoveItemFromPlayerInventory(held);
  ShowDecal();
  SetTaskStepComplete(kFloorTask, place.taskStep);
  if (m_vignette != nullptr) m_vignette->OnDecalPlace(m_buttonType);
  m_decal->m_IsExecutingMouseEvents = false;
  PlaySoundEvent("SFX_PlaceDecal");
}

// Shared by a fresh placement and by the restoring of a saved one, so it holds only the visible
// change; sound, task step and hook stay in OnDecalPress and are not repeated on a restore.
void TLBPopupMastermindButton::ShowDecal() {
  SetGlintActive(false);
  m_decal->Transform()->m_Alpha = 1.0f;
}

// Closes a slot whose decal is saved as placed. It has to run after ResetPlacementState, which
// would switch the sparkle and the presses back on.
void TLBPopupMastermindButton::ApplySaveState() {
  if (m_vignette == nullptr || !m_vignette->IsDecalPlaced(m_buttonType)) return;
  ShowDecal();
  m_decal->m_IsExecutingMouseEvents = false;
}

void TLBPopupMastermindButton::Glow(bool correct) {
  // The picture is chosen before the fade starts, so the wrong symbol never shows.
  m_symbol->SetCurrentVisualName(correct ? "CORRECT" : "INCORRECT");
  m_symbolAddFadeIn->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// TLBPopupMastermindRing

TLBPopupMastermindRing::TLBPopupMastermindRing() {
  SetName("mastermindRing");
  m_ring = NewPicture("mastermindGlow", kArt + "Mastermind_glow_additive.png", this, 0.0f, 0.0f, 0.0f);
  m_ring->SetAnchorToImageCenter();
  m_pulseEmitter = new TBaseSceneNode();
  m_pulseEmitter->SetName("mastermindPulse");
  m_ring->AddChild(m_pulseEmitter, true);
  // Rises from 0 to -1 and stays there, which leaves the ring fully lit when the stop listener
  // hands over to the pulse.
  m_fadeIn = std::make_unique<TFadeHoldFadeAnim>(m_ring, 0.0f, -1.0f, -1.0f, 500.0f, 500.0f, 0.0f, false, false);
  m_fadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_pulse = std::make_unique<TAlphaPulsateAnim>(m_ring, -1.0f, 0.0f, 1.0f, true, false, 0.0f);
  m_fadeOut = std::make_unique<TAlphaAnim>(m_ring, -1.0f, 0.0f, 2.0f, true);
}

TLBPopupMastermindRing::~TLBPopupMastermindRing() {
  // Without this, stopping the fade would call OnFadeInStop and start the pulse during
  // destruction.
  m_fadeIn->ClearOnStopAnimationListeners(true);
  m_fadeIn->StopAnimation();
  m_pulse->StopAnimation();
  m_fadeOut->StopAnimation();
}

// The animated way reaches the pulse through OnFadeInStop. The other way, used when a saved state
// is restored, lights the ring at once and starts the pulse itself, without the sound.
void TLBPopupMastermindRing::FadeIn(bool animate) {
  if (animate) {
    m_fadeIn->StartAnimation();
    PlaySoundEvent("SFX_MasterRing");
    return;
  }
  m_ring->Transform()->m_Alpha = -1.0f;
  m_pulse->StartAnimation();
}

void TLBPopupMastermindRing::OnFadeInStop() { m_pulse->StartAnimation(); }

void TLBPopupMastermindRing::FadeOut(bool animate) {
  m_pulse->StopAnimation();
  if (!animate) {
    m_ring->Transform()->m_Alpha = 0.0f;
    return;
  }
  // The fade starts from wherever the pulse was stopped: at -0.4 it runs from -0.4 to 0 and does
  // not first jump to full light.
  m_fadeOut->m_MinAlpha = m_ring->Transform()->m_Alpha;
  m_fadeOut->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// TLBPopupFloorCode

namespace {

// One floor line with its right and wrong pictures and its place on the page.
struct TFloorLight {
  const char* correct;
  const char* incorrect;
  float x, y;
};
// The last "INCORRECT" file is spelt as the data ships it.
const TFloorLight kFloorLights[4] = {
    {"floorline_topleft_add.png", "floorline_topleft_add_bad.png", 337, 375},
    {"floorline_topright_add.png", "floorline_topright_add_bad.png", 442, 373},
    {"floorline_bottomright_add.png", "floorline_bottomright_add_bad.png", 445, 409},
    {"floorline_bottomleft_add.png", "floor_bottomleft_add_bad.png", 324, 417},
};

// Where each button slides when the floor opens, in the order the slide lists them.
struct TButtonSlide {
  // Index into the button array, not the row number here: the first row moves button 1.
  int32_t button;
  TVec3 from, to;
};
// The rows move the buttons up, right, down and left, away from the middle: button 1 goes from y
// 400 to 334, button 0 from x 348 to 215.
const TButtonSlide kButtonSlides[4] = {
    {1, TVec3(384, 400, 0), TVec3(382, 334, 0)},
    {2, TVec3(486, 419, 0), TVec3(623, 418, 0)},
    {3, TVec3(372, 463, 0), TVec3(373, 545, 0)},
    {0, TVec3(348, 423, 0), TVec3(215, 422, 0)},
};

const char* const kStairsScreenSet = "data\\LibraryBasementStairs.level";
const char* const kStairsLocation = "SPIRAL_DOWN";

}  // namespace

// The buttons, the ring and the sun are borrowed, and the record's flags are reached through
// pointers, so all of them must outlive this object's use of them. The sun and the skipOff
// callback may be empty, and both are checked before use.
TLBPopupFloorCode::TLBPopupFloorCode(TBaseSceneNode* page, const std::array<TLBPopupMastermindButton*, 4>& buttons,
                                     TLBPopupMastermindRing* ring, TLBPopupSunChain* sun,
                                     const TLBPopupFloorRecord& record, std::function<void()> skipOff)
    : m_mastermindButtons(buttons), m_mastermindGlow(ring), m_sun(sun), m_record(record), m_skipOff(std::move(skipOff)) {
  CreateMastermindLights(page);
  // Rises over 400, holds for 500 and falls over 400, so the buttons begin to slide 1300 after the
  // lights start.
  m_MasterMindLightFadePath = std::make_unique<TFadeHoldFadeAnim>(m_mastermindLightRoot, 0.0f, -1.0f, 0.0f, 400.0f,
                                                                   500.0f, 400.0f, false, false);
  m_MasterMindLightFadePath->AddOnStopAnimationListener([this] { OnMastermindLightFadeStop(); });
  m_mastermindWait = std::make_unique<TDelayAnim>(false, 500.0f, [this] { OnMastermindWaitStop(); });
  m_decalFinalPlaceDelay = std::make_unique<TDelayAnim>(false, 500.0f, [this] { OnDecalPlaceDelayStop(); });
  m_mastermindButtonMovePath = std::make_unique<TAnimationPath>(false);
  bool first = true;
  // Only the first slide makes a new path node; the other three join that node, so all four
  // buttons move together and the path stops once. Separate nodes would move them one after
  // another. The path owns the slides, and the array keeps plain pointers to them.
  for (const TButtonSlide& slide : kButtonSlides) {
    auto* move = new TLinePathTimeAnim(m_mastermindButtons[slide.button], slide.from, slide.to, 1000.0f, false, false);
    m_mastermindButtonMoveAnims[slide.button] = move;
    if (first)
      m_mastermindButtonMovePath->AddPathNode(move);
    else
      m_mastermindButtonMovePath->AddAnimationToLastNode(move);
    first = false;
  }
  m_mastermindButtonMovePath->AddOnStopAnimationListener([this] { OnMastermindButtonMoveStop(); });
}

TLBPopupFloorCode::~TLBPopupFloorCode() {
  for (TBaseAnimation* a : {static_cast<TBaseAnimation*>(m_MasterMindLightFadePath.get()),
                            static_cast<TBaseAnimation*>(m_mastermindWait.get()),
                            static_cast<TBaseAnimation*>(m_decalFinalPlaceDelay.get()),
                            static_cast<TBaseAnimation*>(m_mastermindButtonMovePath.get())}) {
    // Listeners are dropped before the stop, because each of them would carry the ending one step
    // further on an object that is going away.
    a->ClearOnStopAnimationListeners(true);
    a->StopAnimation();
  }
  // Reaches the slides inside the path as well as the path itself.
  m_mastermindButtonMovePath->StopAllAnimation();
}

void TLBPopupFloorCode::CreateMastermindLights(TBaseSceneNode* page) {
  m_mastermindLightRoot = new TBaseSceneNode();
  m_mastermindLightRoot->SetName("mastermindLights");
  // The four lights are faded through this root alone, so it starts dark and their own alpha is
  // left untouched.
  m_mastermindLightRoot->Transform()->m_Alpha = 0.0f;
  page->AddChild(m_mastermindLightRoot, true);
  for (int i = 0; i < 4; ++i) {
    auto* light = new TSceneNode("CORRECT", kArt + kFloorLights[i].correct, true, true);
    light->AddVisual("INCORRECT", kArt + kFloorLights[i].incorrect);
    light->SetName("floorLight");
    light->Transform()->m_Position.SetVec(kFloorLights[i].x, kFloorLights[i].y, 0.0f);
    m_mastermindLightRoot->AddChild(light, true);
    m_mastermindLights[i] = light;
  }
}

bool TLBPopupFloorCode::IsDecalsPlaced() const {
  for (bool placed : *m_record.decalsPlaced)
    if (!placed) return false;
  return true;
}

void TLBPopupFloorCode::PrepDecalPlacement() {
  for (TLBPopupMastermindButton* button : m_mastermindButtons) button->ResetPlacementState();
}

// The flag is stored before the check, so the fourth placement sees its own decal counted.
void TLBPopupFloorCode::OnDecalPlace(int32_t buttonType) {
  (*m_record.decalsPlaced)[buttonType & 3] = true;
  CheckDecalsPlacedComplete();
}

// Placements one to three leave at the first line. The fourth sets the progression at once, while
// the completion itself waits for the delay.
void TLBPopupFloorCode::CheckDecalsPlacedComplete() {
  if (!IsDecalsPlaced()) return;
  m_decalFinalPlaceDelay->StartAnimation();
  SetProgression(4);
}

void TLBPopupFloorCode::OnDecalPlaceDelayStop() {
  // Stop also ends the delay, and that must not count as the delay having run out.
  if (!m_stopping) CompleteMastermind();
}

// Reached from the fourth decal or from a skip. The record is marked solved and the stairs
// revealed before any animation ends, so leaving midway loses nothing.
void TLBPopupFloorCode::CompleteMastermind() {
  PlaySoundEvent("SFX_MastermindComplete");
  // Set on both routes, because OnMastermindWaitStop goes no further without it.
  m_skipTriggered = true;
  SetTaskStepComplete(kFloorTask, "COMPLETE_MASTERMIND");
  if (m_skipOff) m_skipOff();
  *m_record.mastermindSolved = true;
  SetGlobalFriendlyValue("LibraryPopupBookDone", 1.0f);
  for (TLBPopupMastermindButton* button : m_mastermindButtons) button->Glow(true);
  *m_record.stairsRevealed = true;
  m_mastermindGlow->FadeOut(true);
  m_mastermindWait->StartAnimation();
}

void TLBPopupFloorCode::OnMastermindWaitStop() {
  if (m_stopping || !m_skipTriggered) return;
  m_MasterMindLightFadePath->StartAnimation();
  // The glow starts along with the lights, well ahead of the slide, as it must be fully lit by the
  // time the buttons stop.
  if (m_sun != nullptr) m_sun->m_floorOpenGlowFadeIn->StartAnimation();
}

void TLBPopupFloorCode::OnMastermindLightFadeStop() {
  if (!m_stopping) m_mastermindButtonMovePath->StartAnimation();
}

// The last step: hides the buttons and goes down the stairs, but only when the floor glow is fully
// lit. An alpha of -0.6 is above -1 and returns early, and so does a missing sun; the buttons are
// hidden in either case.
void TLBPopupFloorCode::OnMastermindButtonMoveStop() {
  if (m_stopping) return;
  for (TLBPopupMastermindButton* button : m_mastermindButtons) button->Transform()->SetVisible(false);
  if (m_sun == nullptr || m_sun->m_nodes.floorOpenGlow->Transform()->m_Alpha > -1.0f) return;
  m_sun->m_floorOpenGlowFadeOut->StartAnimation();
  GotoScreenSet(kStairsScreenSet, kStairsLocation);
}

// Completes the puzzle at once, without the delay that follows a fourth decal. A puzzle already
// solved only shows the tip, so a skip cannot run the ending a second time.
void TLBPopupFloorCode::OnSkip() {
  if (*m_record.mastermindSolved) {
    ShowTip("YOU SHOULDNT SEE THIS");
    return;
  }
  SetTaskStepComplete(kFloorTask, "COMPLETE_MASTERMIND");
  m_skipTriggered = true;
  CompleteMastermind();
  if (m_skipOff) m_skipOff();
}

// Order matters: PrepDecalPlacement opens all four slots and the last loop closes the filled ones.
// With flags true, false, true, false, only buttons 1 and 3 still take presses; the other way
// round, filled slots would open again.
void TLBPopupFloorCode::ApplySaveState(bool librarianRaised) {
  if (librarianRaised && !IsDecalsPlaced()) {
    PrepDecalPlacement();
    // The ring is put back already lit and pulsing.
    m_mastermindGlow->FadeIn(false);
  }
  if (*m_record.stairsRevealed) {
    // A game left between the code's completion and the screen change goes down the
    // stairs now: the floor light comes on again while the buttons slide apart, so the
    // way down is taken when they stop.
    m_mastermindButtonMovePath->StartAnimation();
    if (m_sun != nullptr) m_sun->m_floorOpenGlowFadeIn->StartAnimation();
  }
  for (TLBPopupMastermindButton* button : m_mastermindButtons) button->ApplySaveState();
}

// Halts the ending but keeps the listeners, so the object can still be used, unlike in the
// destructor. The flag covers callbacks made from within these stops; without it, ending the delay
// early would complete the puzzle and ending the slide early could change the screen.
void TLBPopupFloorCode::Stop() {
  m_stopping = true;
  m_decalFinalPlaceDelay->StopAnimation();
  m_MasterMindLightFadePath->StopAnimation();
  m_mastermindButtonMovePath->StopAnimation();
  m_mastermindWait->StopAnimation();
  m_stopping = false;
}
