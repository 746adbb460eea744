/*
 * Runs a puzzle of discs on a circle that four buttons turn together. Symbols from the inventory
 * fill the four empty slots; the last one opens a shutter that covers the buttons. A button click
 * starts one turn for every disc and for the inner ring and blocks further input; the end of the
 * turn reaches OnFinishRotate, which snaps the angles, toggles the glow of the disc at angle 0,
 * checks for a win, writes the record and frees the buttons. The puzzle is won when the three
 * answer discs glow and no other does, and a short delay then leads to the next screen. A disc's
 * alpha and the visibility of its glow picture are the live state, and the record mirrors them.
 */
#include "vignettes/librarian_eye.h"

#include <cmath>
#include <initializer_list>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "platform/debug_text.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"

namespace {

constexpr int32_t kOutCursor = 12;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
// One step of an 8-bit alpha channel on a scale of 0 to 1, so that even faint pixels of a button
// can count as part of it.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
const char* const kArt = "data\\ART\\Chapter2\\Librarian_Closeup\\Eye_Vignette\\";
const char* const kDiscArt = "data\\Art\\Chapter2\\Librarian_Closeup\\Eye_Vignette\\";
// Name of the inventory item and also the stem of the slot names: the slot with index 3 is
// "TOOL_EyeSymbol3".
const char* const kSymbol = "TOOL_EyeSymbol";
// The four slots that start empty, in the order they are checked.
constexpr int32_t kSlots[] = {1, 3, 5, 0};

// The circle is centred on the node's own position, and the node has no picture, so it takes
// clicks without being seen.
TBaseSceneNode* NewHitCircle(const std::string& name, TBaseSceneNode* parent, float x, float y, float radius) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  node->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), radius, ""), 0);
  node->m_IsExecutingMouseEvents = true;
  parent->AddChild(node, true);
  return node;
}

// The rate is alpha per second: 4 takes a quarter of a second for the full range, 2 takes half a
// second.
std::unique_ptr<TAlphaAnim> Fade(TBaseSceneNode* node, bool in, float perSecond) {
  return std::make_unique<TAlphaAnim>(node, 0.0f, 1.0f, perSecond, in);
}

// Gates both the win and the offer to skip, so a lucky pattern does not finish the puzzle before
// this value is set.
bool EyeSymbolsSeen() { return GetGlobalFriendlyValue("EyeSymbolsSeen") == 1.0f; }

}  // namespace

// ---------------------------------------------------------------------------------------
// The discs

TEyeGlyph::TEyeGlyph(int32_t index, bool placed, TLLibrarianEyeVignette* vignette)
    : TSceneNode("Glyph" + std::to_string(index + 1),
                 std::string(kDiscArt) + "glyph" + std::to_string(index + 1) + ".png", true, true),
      m_ID(index + 1),
      m_EyeVignette(vignette),
      m_Name(kSymbol + std::to_string(index)) {
  // Two numberings meet here. The index counts from 0 and is used in the slot name, the vector and
  // the record; m_ID and the picture files count from 1. Index 3 gives "Glyph4", glyph4.png, id 4
  // and the slot name "TOOL_EyeSymbol3".
  SetName("Glyph" + std::to_string(m_ID));
  SetAnchorToImageCenter();
  const float w = static_cast<float>(GetCurrentVisualWidth()), h = static_cast<float>(GetCurrentVisualHeight());
  // Alpha doubles as the mark for a filled slot: SlotsFilled, FindAndFlip and CheckWin read it
  // back as exactly 1 or 0. Fading a disc to a value in between would confuse them.
  if (placed) {
    Transform()->m_Alpha = 1.0f;
  } else {
    Transform()->m_Alpha = 0.0f;
    // The glint group carries the slot's own name, so OnClick can remove this one without touching
    // the other slots.
    vignette->m_glintManager->AddVignetteGlint(m_Name, m_Name, this, std::make_unique<TVec3>(w / 2.0f, h / 2.0f, 0.0f), false,
                                               nullptr);
  }
  AddFrameBoundingFrame(0, false);
  m_CursorID = kPuzzleCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  // Only an empty slot takes clicks. It is invisible but still in the tree, and PlaceSymbol
  // switches its input off once it is filled.
  m_IsExecutingMouseEvents = !placed;
  // Children hang from the disc's anchor, its centre: the glow sits at (0, 0) to ring it.
  m_FlippedImage = NewPicture("Flip" + std::to_string(m_ID), std::string(kDiscArt) + "flip" + std::to_string(m_ID) + ".png",
                              this, 0.0f, 0.0f);
  m_FlippedImage->SetAnchorToImageCenter();
  m_FlippedImage->Transform()->SetVisible(false);
}

// There is no separate flag: the picture's visibility is the state. ApplySaveState and Reset set
// it directly, which changes the glow without the sounds of Flip.
bool TEyeGlyph::Glowing() const { return m_FlippedImage->Transform()->Visible(); }

// A toggle, so a disc that comes to rest at angle 0 a second time loses its glow again.
void TEyeGlyph::Flip() {
  if (Glowing()) {
    PlaySoundEvent("SFX_RemoveGlow");
    m_FlippedImage->Transform()->SetVisible(false);
  } else {
    PlaySoundEvent("SFX_Glow");
    m_FlippedImage->Transform()->SetVisible(true);
  }
}

void TEyeGlyph::OnClick() {
  TInventoryManager* inventory = CurrentPlayerInventory();
  // Without an inventory the hand counts as empty, and the click ends in the first tip.
  const std::string held = inventory != nullptr ? inventory->GetItemOnCursorName() : std::string();
  if (held == "debug" || held == kSymbol) {
    // Passes the name of the slot, not of the held item. The symbols are all the same item, so any
    // of them fits any slot, and the slot clicked decides which disc appears.
    m_EyeVignette->PlaceSymbol(m_Name);
    m_EyeVignette->m_glintManager->RemoveGlintGroup(m_Name);
    RemoveItemFromPlayerInventoryNoDrop(kSymbol);
    PlaySoundEvent("SFX_PlaceStone");
  } else if (held.empty()) {
    ShowTip("PUZZLE_TRNeedSymbol");
  } else {
    if (inventory != nullptr) inventory->SetItemOnCursor(nullptr, true);
    ShowTip("PUZZLE_TRNeedSymbol_WrongItem");
  }
}

// ---------------------------------------------------------------------------------------
// The buttons

TLibrarianEyeRotateButton::TLibrarianEyeRotateButton(int32_t angle, bool clockwise, TLLibrarianEyeVignette* vignette,
                                                     const std::string& image)
    : TSceneNode("RotateButton", image, true, true), m_Clockwise(clockwise), m_Angle(angle), m_Parent(vignette) {
  SetName("RotateButton");
  auto* hit = new TPixelPerfectCollision(this, kPixelAlphaThreshold, "");
  // A false result means the node did not take the volume, so it still belongs to this code and is
  // freed here.
  if (!AddBoundingVolume(hit, 0)) delete hit;
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
}

void TLibrarianEyeRotateButton::OnClick() {
  PlaySoundEvent(m_Angle == 135 ? "SFX_RotateShort" : "SFX_RotateLong");
  // The loop runs one past the last disc on purpose: GetAnimation gives the inner ring's turn for
  // index kEyeDiscCount. All four buttons share these animations, so angle and direction are set
  // anew on each click.
  for (int32_t i = 0; i <= kEyeDiscCount; ++i) {
    TRotateByAnim* turn = m_Parent->GetAnimation(i);
    turn->SetRotateBy(static_cast<float>(m_Angle));
    turn->m_IsRotatingClockwise = m_Clockwise;
    turn->StartAnimation();
  }
  // Input stays off until OnFinishRotate. A second click in mid-turn would restart the animations
  // from angles that are no multiple of 45.
  m_Parent->DisableButtons();
}

TLibrarianEyeResetButton::TLibrarianEyeResetButton(TLLibrarianEyeVignette* vignette) : m_Parent(vignette) {
  SetName("ResetButton");
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 25.0f, ""), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  m_Light = NewPicture("ResetButtonLight", std::string(kArt) + "AMB_Red_light_indicator.png", this, 0.0f, 0.0f);
  m_Light->SetAnchorToImageCenter();
  m_Light->Transform()->m_Alpha = 0.0f;
  m_LightFadeIn = Fade(m_Light, true, 4.0f);
  m_LightFadeOut = Fade(m_Light, false, 4.0f);
  // Makes a single pulse: the red light fades out as soon as it is fully in.
  m_LightFadeIn->AddOnStopAnimationListener([this] { m_LightFadeOut->StartAnimation(); });
}

// The listener starts m_LightFadeOut, so it has to go before either animation does.
TLibrarianEyeResetButton::~TLibrarianEyeResetButton() { m_LightFadeIn->ClearOnStopAnimationListeners(true); }

void TLibrarianEyeResetButton::OnClick() {
  m_Parent->Reset();
  m_LightFadeIn->StartAnimation();
  PlaySoundEvent("SFX_Reset");
}

// ---------------------------------------------------------------------------------------
// The eye

TLLibrarianEyeVignette::TLLibrarianEyeVignette(TLLibrarianEyeSaveState* saveState)
    : TPersistentVignette(ELLibrarianEye), m_saveState(saveState) {
  // CreateObjects already asks the record which discs are placed, so the record must be settled
  // before it runs.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_background = NewPicture("bg", std::string(kDiscArt) + "Eye_puzzle.png", nullptr, 0.0f, 0.0f);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  // Animations need the finished nodes, and the shutter slides even read their starting points
  // from them. ApplySaveState comes last because it may start those slides at once.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TLLibrarianEyeVignette::~TLLibrarianEyeVignette() {
  // No end of a turn, fade or slide may reach an eye being taken apart.
  for (auto& turn : m_RotateAnims) turn->ClearOnStopAnimationListeners(true);
  // These are the animations whose end runs code of this class; the fade-outs and the other three
  // shutter slides get no listener in CreateAnimations.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_RingRotateAnim.get(), m_RedGlowFadeIn.get(), m_ShutterRightLeave.get(), m_EndDelay.get(),
           m_ButtonGlowFadeIn.get()})
    a->ClearOnStopAnimationListeners(true);
}

void TLLibrarianEyeVignette::CreateObjects() {
  const std::string art = kArt;
  TSceneNode* bg = m_background;
  m_Exit = new TBaseSceneNode();
  m_Exit->SetName("Exit");
  m_Exit->AddBoundingVolume(new TBoundingBox(TVec3(0, 630, 0), TVec3(1024, 768, 0), ""), 0);
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  m_root->AddChild(m_Exit, true);

  struct TButtonPlace {
    const char* image;
    float x, y;
    int32_t angle;
    bool clockwise;
  };
  // 135 degrees moves every disc three places on, 180 moves it four. Repeated turns of 135 reach
  // every multiple of 45: 0, 135, 270, 45, 180, 315, 90, 225 and back to 0. The two 180 buttons
  // lead to the same arrangement and differ only in the way round.
  const TButtonPlace buttons[] = {{"AMB_Botton_bottom.png", 447, 414, 135, false},
                                  {"AMB_Botton_left.png", 419, 324, 180, true},
                                  {"AMB_Botton_right.png", 536, 322, 135, true},
                                  {"AMB_Botton_top.png", 447, 297, 180, false}};
  for (const TButtonPlace& b : buttons) {
    auto* button = new TLibrarianEyeRotateButton(b.angle, b.clockwise, this, art + b.image);
    button->Transform()->m_Position.SetVec(b.x, b.y, 0.0f);
    bg->AddChild(button, true);
    m_Buttons.push_back(button);
  }
  m_ResetButton = new TLibrarianEyeResetButton(this);
  m_ResetButton->Transform()->m_Position.SetVec(513.0f, 389.0f, 0.0f);
  bg->AddChild(m_ResetButton, true);
  m_ButtonGlow = NewPicture("ButtonGlow", art + "Initial_button_glow.png", bg, 410.0f, 287.0f);
  m_ButtonGlow->Transform()->m_Alpha = 0.0f;
  // The index order is top, left, bottom, right; CreateAnimations relies on it to send each piece
  // outward. The pieces are added after the buttons and so lie over them.
  m_ShutterPiece[0] = NewPicture("ShutterPieceUp", art + "AMB_Shutter_top.png", bg, 433.0f, 295.0f);
  m_ShutterPiece[1] = NewPicture("ShutterPieceLeft", art + "AMB_Shutter_left.png", bg, 420.0f, 311.0f);
  m_ShutterPiece[2] = NewPicture("ShutterPieceDown", art + "AMB_Shutter_bottom.png", bg, 428.0f, 395.0f);
  m_ShutterPiece[3] = NewPicture("ShutterPieceRight", art + "AMB_Shutter_right.png", bg, 513.0f, 311.0f);
  // Swallows clicks on the closed shutter.
  m_ShutterCollision = NewHitCircle("ShutterBlocker", bg, 514.0f, 392.0f, 150.0f);
  m_ShutterCollision->SetOnMouseLeftButtonReleaseCallBackFunction([] {});
  m_Mask = NewPicture("EyeMask", art + "AMB_Shutter_MASK.png", bg, 242.0f, 120.0f);
  m_InnerRing = NewPicture("InnerRing", art + "AMB_Circular_ring.png", bg, 513.0f, 391.0f);
  m_InnerRing->SetAnchorToImageCenter();
  m_RedGlow = NewPicture("RedGlow", art + "AMB_Red_glow_light.png", bg, 304.0f, 370.0f);
  m_RedGlow->Transform()->m_Alpha = 0.0f;
  // The discs' common frame; the background's size places it.
  const float bgW = static_cast<float>(bg->GetCurrentVisualWidth()), bgH = static_cast<float>(bg->GetCurrentVisualHeight());
  m_PuzzleAnchor = new TBaseSceneNode();
  m_PuzzleAnchor->SetName("PuzzleAnchor");
  // The discs turn about a point given in this frame. With a background of 1024 by 768 the frame
  // starts at (312, 199); the pivot at (200, 359 - 169) = (200, 190) then falls on (512, 389),
  // right at the reset button.
  m_PuzzleAnchor->Transform()->m_Position.SetVec(bgW / 2.0f - 200.0f, bgH / 2.0f - 185.0f, 0.0f);
  bg->AddChild(m_PuzzleAnchor, true);
  for (int32_t i = 0; i < kEyeDiscCount; ++i) {
    auto* disc = new TEyeGlyph(i, m_saveState->GetPlaced(i), this);
    disc->Transform()->m_Position.SetVec(200.0f, 359.0f, 0.0f);
    // Every disc has the same position and the same pivot, and only the angle tells them apart.
    // Angle 0 is the place straight below the centre, since the pivot lies 169 above the disc.
    disc->Transform()->m_Pivot.SetVec(0.0f, -169.0f, 0.0f);
    disc->Transform()->SetRotation(45.0f * static_cast<float>(i));
    m_PuzzleAnchor->AddChild(disc, true);
    m_Glyphs.push_back(disc);
  }
  m_RedGlowLeft = NewPicture("RedGlowLeft", art + "AMB_Red_glow_light_on_left_disc.png", bg, 364.0f, 475.0f);
  m_RedGlowLeft->Transform()->m_Alpha = 0.0f;
  m_RedGlowRight = NewPicture("RedGlowRight", art + "AMB_Red_glow_light_on_right_disc.png", bg, 598.0f, 475.0f);
  m_RedGlowRight->Transform()->m_Alpha = 0.0f;
  m_EyeLidShadowUp = NewPicture("EyeLidShadowUp", art + "AMB_Top_eye_shadow.png", bg, 154.0f, 120.0f);
  m_EyeLidShadowDown = NewPicture("EyeLidShadowDown", art + "AMB_Bottom_eye_shadow.png", bg, 242.0f, 473.0f);
  m_Atmosphere = NewPicture("Atmosphere", art + "AMB_Top_atmosphere.png", bg, 0.0f, 0.0f);
  m_Atmosphere->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
}

void TLLibrarianEyeVignette::CreateAnimations() {
  m_EndDelay = std::make_unique<TDelayAnim>(false, 1000.0f, [this] { OnDelayDone(); });
  for (int32_t i = 0; i < kEyeDiscCount; ++i)
    m_RotateAnims.push_back(std::make_unique<TRotateByAnim>(m_Glyphs[static_cast<size_t>(i)], 45.0f, 90.0f, true));
  // All discs start together and turn by the same angle, so one listener on the last of them
  // stands for the whole turn. Added to each disc, it would flip and save once per disc.
  m_RotateAnims.back()->AddOnStopAnimationListener([this] { OnFinishRotate(); });
  m_RingRotateAnim = std::make_unique<TRotateByAnim>(m_InnerRing, 45.0f, 90.0f, true);
  m_RedGlowFadeIn = Fade(m_RedGlow, true, 4.0f);
  m_RedGlowFadeOut = Fade(m_RedGlow, false, 4.0f);
  m_RedGlowLeftFadeIn = Fade(m_RedGlowLeft, true, 4.0f);
  m_RedGlowLeftFadeOut = Fade(m_RedGlowLeft, false, 4.0f);
  m_RedGlowRightFadeIn = Fade(m_RedGlowRight, true, 4.0f);
  m_RedGlowRightFadeOut = Fade(m_RedGlowRight, false, 4.0f);
  // The three glows fade in at the same rate, so the end of one can start the fade-out of all.
  m_RedGlowFadeIn->AddOnStopAnimationListener([this] {
    m_RedGlowFadeOut->StartAnimation();
    m_RedGlowLeftFadeOut->StartAnimation();
    m_RedGlowRightFadeOut->StartAnimation();
  });
  // The start is the piece's place at the moment of this call, so the pieces must already be laid
  // out. The top piece, for example, goes from (433, 295) to (433, 195) in two seconds.
  auto leave = [](TSceneNode* piece, float dx, float dy) {
    const TVec3& at = piece->Transform()->m_Position;
    return std::make_unique<TLinePathTimeAnim>(piece, TVec3(at.m_X, at.m_Y, 0), TVec3(at.m_X + dx, at.m_Y + dy, 0), 2000.0f,
                                               false, false);
  };
  m_ShutterTopLeave = leave(m_ShutterPiece[0], 0, -100);
  m_ShutterLeftLeave = leave(m_ShutterPiece[1], -100, 0);
  m_ShutterBottomLeave = leave(m_ShutterPiece[2], 0, 100);
  m_ShutterRightLeave = leave(m_ShutterPiece[3], 100, 0);
  // The fade is created only on the next line. That works because the listener looks up the member
  // when it runs, not when it is added.
  m_ShutterRightLeave->AddOnStopAnimationListener([this] { m_ButtonGlowFadeIn->StartAnimation(); });
  m_ButtonGlowFadeIn = Fade(m_ButtonGlow, true, 2.0f);
  m_ButtonGlowFadeOut = Fade(m_ButtonGlow, false, 2.0f);
  m_ButtonGlowFadeIn->AddOnStopAnimationListener([this] { m_ButtonGlowFadeOut->StartAnimation(); });
}

void TLLibrarianEyeVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  for (int32_t i = 0; i < kEyeDiscCount; ++i) {
    TEyeGlyph* disc = m_Glyphs[static_cast<size_t>(i)];
    disc->m_FlippedImage->Transform()->SetVisible(m_saveState->GetFlipped(i));
    disc->Transform()->SetRotation(m_saveState->GetAngle(i));
  }
  // An eye already opened plays the slides again without the sound, and its blocker is switched
  // off first so the buttons can be reached.
  if (m_saveState->m_ShutterClicked) {
    m_ShutterCollision->m_IsExecutingMouseEvents = false;
    m_ShutterCollision->Transform()->SetVisible(false);
    StartShutterMoves();
  }
  // The record holds ids counted from 1. An id that matches no disc gives null, which CheckWin
  // treats as not solved.
  m_Answer = {GetGlyphByID(m_saveState->m_Answer1), GetGlyphByID(m_saveState->m_Answer2),
              GetGlyphByID(m_saveState->m_Answer3)};
}

void TLLibrarianEyeVignette::StartShutterMoves() {
  m_ShutterTopLeave->StartAnimation();
  m_ShutterLeftLeave->StartAnimation();
  m_ShutterBottomLeave->StartAnimation();
  m_ShutterRightLeave->StartAnimation();
}

// Asks either the discs on show or the record. PlaceSymbol changes both, so the two answers agree
// once it has finished.
bool TLLibrarianEyeVignette::SlotsFilled(bool byAlpha) const {
  for (int32_t slot : kSlots) {
    const bool filled = byAlpha ? m_Glyphs[static_cast<size_t>(slot)]->Transform()->m_Alpha == 1.0f
                                : m_saveState->GetPlaced(slot);
    if (!filled) return false;
  }
  return true;
}

// The ring's index is tested first, since it equals the upper limit; anything else outside the
// range gives null.
TRotateByAnim* TLLibrarianEyeVignette::GetAnimation(int32_t index) const {
  if (index == kEyeDiscCount) return m_RingRotateAnim.get();
  if (index < 0 || index > kEyeDiscCount) return nullptr;
  return m_RotateAnims[static_cast<size_t>(index)].get();
}

TEyeGlyph* TLLibrarianEyeVignette::GetGlyphByID(int32_t id) const {
  for (TEyeGlyph* disc : m_Glyphs)
    if (disc->m_ID == id) return disc;
  return nullptr;
}

// The step reported depends on the slot and not on the order of placing: filling slot 5 first
// still reports PLACE_DISC_3.
void TLLibrarianEyeVignette::PlaceSymbol(const std::string& slotName) {
  static const struct {
    int32_t disc;
    const char* step;
  } kSteps[] = {{1, "PLACE_DISC_1"}, {3, "PLACE_DISC_2"}, {5, "PLACE_DISC_3"}, {0, "PLACE_DISC_4"}};
  for (const auto& s : kSteps)
    if (slotName == kSymbol + std::to_string(s.disc)) SetTaskStepComplete("TASK_SOLVE_EYE_PUZZLE", s.step);
  TEyeGlyph* disc = nullptr;
  for (TEyeGlyph* d : m_Glyphs)
    if (d->m_Name == slotName) disc = d;
  if (disc == nullptr) return;
  disc->Transform()->m_Alpha = 1.0f;
  disc->m_IsExecutingMouseEvents = false;
  RemoveItemFromPlayerInventory(slotName);
  // Stored at once, so a symbol survives leaving before the other slots are filled. The id goes
  // back to the index that the record uses.
  m_saveState->SetPlaced(disc->m_ID - 1, true);
  if (!SlotsFilled(true)) return;
  OpenShutter();
  // If the symbols have not been seen yet, the skip is not offered now; OnVignetteOpened makes the
  // same test at the next opening.
  if (EyeSymbolsSeen()) {
    EnableSkip(m_saveState);
    SetSkipActive(true);
  }
}

void TLLibrarianEyeVignette::OpenShutter() {
  PlaySoundEvent("SFX_ShutterOpen");
  m_ShutterCollision->m_IsExecutingMouseEvents = false;
  m_ShutterCollision->Transform()->SetVisible(false);
  StartShutterMoves();
  // Lets ApplySaveState find the shutter open the next time the eye is built.
  m_saveState->m_ShutterClicked = true;
}

void TLLibrarianEyeVignette::OnFinishRotate() {
  // Back onto the nearest multiple of 45 degrees: the per-frame steps leave float error
  // that would otherwise move a disc out of the window around 0 after enough turns.
  for (TEyeGlyph* disc : m_Glyphs) {
    // For example, 134.97 / 45 is about 2.9993, which rounds to 3 and gives exactly 135.
    const float snapped = 45.0f * std::nearbyint(disc->Transform()->Rotation() / 45.0f);
    disc->Transform()->SetRotation(snapped);
  }
  // Must come after the snapping, which brings a disc into the narrow window around 0, and before
  // the loop below, which stores the changed glow.
  FindAndFlip();
  for (int32_t i = 0; i < kEyeDiscCount; ++i) {
    const TEyeGlyph* disc = m_Glyphs[static_cast<size_t>(i)];
    m_saveState->SetAngle(i, disc->Transform()->Rotation());
    m_saveState->SetFlipped(i, disc->Glowing());
  }
  EnableButtons();
  m_RedGlowFadeIn->StartAnimation();
  m_RedGlowLeftFadeIn->StartAnimation();
  m_RedGlowRightFadeIn->StartAnimation();
}

// Only a placed disc at angle 0 changes; an empty slot resting there does nothing. CheckWin runs
// in either case.
void TLLibrarianEyeVignette::FindAndFlip() {
  for (TEyeGlyph* disc : m_Glyphs) {
    const float a = disc->Transform()->Rotation();
    if (a > -0.001f && a < 0.001f && disc->Transform()->m_Alpha == 1.0f) disc->Flip();
  }
  CheckWin();
}

// Tests from cheap to final: all four slots filled, every answer glowing, no other disc glowing,
// symbols seen. The second test also rejects null answers, which the comparison of picture names
// below relies on. If discs 2, 4 and 7 are the answer, a glowing disc 5 beside them still means no
// win.
void TLLibrarianEyeVignette::CheckWin() {
  for (int32_t slot : kSlots)
    if (m_Glyphs[static_cast<size_t>(slot)]->Transform()->m_Alpha == 0.0f) return;
  std::string names = "Answer:";
  for (const TEyeGlyph* answer : m_Answer) names += " " + (answer != nullptr ? answer->CurrentVisualName() : std::string());
  DebugLog(names);
  for (const TEyeGlyph* answer : m_Answer)
    if (answer == nullptr || !answer->Glowing()) return;
  for (const TEyeGlyph* disc : m_Glyphs) {
    if (!disc->Glowing()) continue;
    bool isAnswer = false;
    for (const TEyeGlyph* answer : m_Answer)
      if (answer->CurrentVisualName() == disc->CurrentVisualName()) isAnswer = true;
    if (!isAnswer) return;
  }
  // Comes last so that a right pattern can stand unrewarded. OnVignetteOpened checks again, so it
  // counts at a later opening once the symbols have been seen.
  if (!EyeSymbolsSeen()) return;
  SetWinState();
}

// Reached from CheckWin and from OnSkip. m_Done keeps a later opening of this object from offering
// the skip again.
void TLLibrarianEyeVignette::SetWinState() {
  m_Done = true;
  SetGlobalFriendlyValue("LibrarianEyePuzzleDone", 1.0f);
  m_EndDelay->StartAnimation();
  SetTaskStepComplete("TASK_SOLVE_EYE_PUZZLE", "USE_SOLUTION");
}

void TLLibrarianEyeVignette::OnDelayDone() { GotoScreenSet("data\\LibraryStatue.level", "CLOSE"); }

void TLLibrarianEyeVignette::OnExitPress() { GotoScreenSet("data\\LibraryStatue.level", "CLOSE"); }

// Writes the starting angles to the record first and then sets the discs from it, so the two
// cannot differ. Placed symbols, the shutter and the answer stay as they are.
void TLLibrarianEyeVignette::Reset() {
  for (int32_t i = 0; i < kEyeDiscCount; ++i) {
    m_saveState->SetAngle(i, 45.0f * static_cast<float>(i));
    m_saveState->SetFlipped(i, false);
  }
  for (int32_t i = 0; i < kEyeDiscCount; ++i) {
    TEyeGlyph* disc = m_Glyphs[static_cast<size_t>(i)];
    disc->m_FlippedImage->Transform()->SetVisible(m_saveState->GetFlipped(i));
    disc->Transform()->SetRotation(m_saveState->GetAngle(i));
  }
}

void TLLibrarianEyeVignette::EnableButtons() {
  for (TLibrarianEyeRotateButton* b : m_Buttons) b->m_IsExecutingMouseEvents = true;
  m_ResetButton->m_IsExecutingMouseEvents = true;
}

// The reset button is included because Reset sets angles directly, which would clash with a turn
// still driving the same discs.
void TLLibrarianEyeVignette::DisableButtons() {
  for (TLibrarianEyeRotateButton* b : m_Buttons) b->m_IsExecutingMouseEvents = false;
  m_ResetButton->m_IsExecutingMouseEvents = false;
}

void TLLibrarianEyeVignette::OnVignetteOpened() {
  PlaySoundEvent("ENV_Library");
  SetTaskStepComplete("TASK_EXLORE_LIBRARY", "EXPLORE");
  // Reads the record for the slots, and leaves the skip off after a win.
  if (!m_Done && EyeSymbolsSeen() && SlotsFilled(false)) {
    EnableSkip(m_saveState);
    SetSkipActive(true);
  }
  CheckWin();
  TPersistentVignette::OnVignetteOpened();
}

void TLLibrarianEyeVignette::OnVignetteClosed() { StopSoundEvent("ENV_Library"); }

// The skip is switched off first, then the normal win runs; the discs keep their places and glows.
void TLLibrarianEyeVignette::OnSkip() {
  SetSkipActive(false);
  SetWinState();
  TPersistentVignette::OnSkip();
}
