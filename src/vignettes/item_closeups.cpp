/*
 * Builds close-up views of objects from which the player takes items, on which a tool is used, or
 * which show a text. Each public constructor loads the background first and delegates to a private
 * one, because the frame base needs that node or its measured position and size. The private
 * constructor then settles which save record to use, where the close-up has one, before it adds
 * child nodes whose appearance depends on that record. Presses on those nodes lead to handlers
 * that hand over the item, complete a task step and set a flag in the record. The next build reads
 * the flags and goes straight to the end state, without awarding anything again.
 */
#include "vignettes/item_closeups.h"

#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/vignette_manager.h"
#include "core/cursor.h"
#include "vignettes/closeup_pictures.h"

namespace {

constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
// One step of 8-bit alpha above fully transparent, about 0.0039, so even faint edge pixels lie at
// the threshold.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
// UsesTool accepts this held name in place of any spot's own tool.
const char* const kDebugItem = "debug";

std::string CloseUpName(int32_t kind) { return TVignetteManager::ConvertVignetteTypeToString(kind); }

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// The background, its centre on (x, y): by its top-left corner, or anchored at its centre.
// A picture that cannot be read is logged; the frame then has no size and nothing inside.
TSceneNode* NewBackground(int32_t kind, const std::string& name, const std::string& path, float x, float y,
                          bool anchoredAtCentre) {
  // The picture gets no parent here; the close-up's constructor passes it on to NewCloseUpRoot. It
  // is first placed at (x, y) because its size is known only after loading.
  TSceneNode* node = NewPicture(name, path, nullptr, x, y);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + CloseUpName(kind) + ": its background " + path + " could not be read");
  if (anchoredAtCentre) {
    // The position stays at (x, y) and children are then placed relative to the centre, which is
    // why the cabinet's children have negative coordinates.
    node->SetAnchorToImageCenter();
  } else {
    // For a 600 by 400 picture centred on (512, 350) this gives the corner (212, 150). Children
    // are then placed from that corner.
    node->Transform()->m_Position.SetVec(x - Width(node) / 2.0f, y - Height(node) / 2.0f, 0.0f);
  }
  return node;
}

// Left and Top give a frame edge only for a background placed by its corner. For one anchored at
// its centre they would give the centre, so the rectangle close-ups pass false for
// anchoredAtCentre.
float Left(const TSceneNode* n) { return n->Transform()->m_Position.m_X; }
float Top(const TSceneNode* n) { return n->Transform()->m_Position.m_Y; }

// A note's text in its font, drawn once into a texture when cached; none (logged) when the
// font is missing.
TTextSceneNode* AddText(int32_t kind, TBaseSceneNode* parent, const std::string& label, const std::string& file,
                        const std::string& fontName, float wrapWidth, float x, float y, float degrees, bool cached) {
  TFont* font = getFont(fontName);
  if (font == nullptr) {
    LogError("Close-up " + CloseUpName(kind) + ": no font " + fontName + " for its text " + label);
    // The caller's text member stays null in this case, so check it before any later use.
    return nullptr;
  }
  auto* text = new TTextSceneNode(GetLabel(label, file), font, wrapWidth, TLeftJustify, TVeritcleTopJustify, 1.0f,
                                  true, false);
  text->SetName(label);
  text->Transform()->m_Position.SetVec(x, y, 0.0f);
  text->Transform()->SetRotation(degrees);
  if (cached) text->SetUseRenderToTexture(true, false);
  parent->AddChild(text, true);
  return text;
}

// Hides through alpha rather than visibility, so a node hidden this way is brought back by the
// same function or by an alpha animation. Clicks are switched together with it, since a
// transparent node could otherwise still be pressed.
void ShowNode(TBaseSceneNode* node, bool shown) {
  node->Transform()->m_Alpha = shown ? 1.0f : 0.0f;
  node->m_IsExecutingMouseEvents = shown;
}

// The node's item flies from its centre; the node hides and stops taking clicks.
void TakeFromNode(TSceneNode* node, const std::string& item, const std::string& task, const std::string& step) {
  // The flight is started while the node is still visible, from half its width and height. The
  // record is not touched here: each caller sets its own flag and decides about the sparkle.
  AddItemToPlayerInventoryFromNode(item, node, Width(node) / 2.0f, Height(node) / 2.0f);
  node->m_IsExecutingMouseEvents = false;
  node->Transform()->SetVisible(false);
  SetTaskStepComplete(task, step);
}

// The same end state as TakeFromNode without the item or the task step, so restoring a record does
// not award the object a second time.
void HideTaken(TSceneNode* node) {
  node->m_IsExecutingMouseEvents = false;
  node->Transform()->SetVisible(false);
}

// A press on a spot that takes an item: true for the tool or "debug"; otherwise the tip
// (and a held item of another name goes back to the toolbar).
bool UsesTool(int32_t kind, const std::string& tool) {
  // The tool stays on the cursor when this returns true; the caller must use it up. On failure the
  // tip depends on the hand: at the fan schematic an empty hand gives "PUZZLE_FanSchematic", while
  // holding the belt gives "PUZZLE_FanSchematic_WrongItem".
  const std::string held = GetItemNameOnCursor();
  if (held == tool || held == kDebugItem) return true;
  const std::string hint = "PUZZLE_" + CloseUpName(kind);
  if (held.empty()) {
    ShowTip(hint);
    return false;
  }
  // Without a current inventory the return of the item is skipped, but the tip still appears.
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  ShowTip(hint + "_WrongItem");
  return false;
}

void AddFrameHit(TSceneNode* node) { node->AddFrameBoundingFrame(0, false); }

// A node whose picture could not be read has no visual to hold the volume.
void AddHit(TSceneNode* node, TBoundingVolume* volume) {
  // The node takes ownership of the volume only when the call succeeds. On failure nobody else
  // holds it, so it is freed here.
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
}

// Meant for irregular shapes, where the clickable area should follow the drawn pixels instead of
// the picture's rectangle.
void AddPixelHit(TSceneNode* node) { AddHit(node, new TPixelPerfectCollision(node, kPixelAlphaThreshold, "")); }

// A glint of the close-up's own glints at the node's centre.
void AddCentreGlint(TVignette& vignette, const std::string& id, TSceneNode* node) {
  // The position is in the node's own coordinates. The id is what GlintOff later uses to find the
  // glint, so both calls must use the same string.
  vignette.m_glintManager->AddVignetteGlint(id, node, std::make_unique<TVec3>(Width(node) / 2.0f, Height(node) / 2.0f, 0.0f),
                                            false, nullptr);
}

void GlintOff(TVignette& vignette, const std::string& id) { vignette.m_glintManager->SetGlintActive(id, "", false); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The scarf

TScarfVignette::TScarfVignette(TScarfSaveState* saveState)
    : TScarfVignette(saveState, NewBackground(EScarfVignette, "background", "DATA\\ART\\Chapter1\\Bell\\Vignette\\Scarf\\Scarf.png",
                                              512.0f, 350.0f, false)) {}

TScarfVignette::TScarfVignette(TScarfSaveState* saveState, TSceneNode* background)
    : TCustomCollisionVignette(background, EScarfVignette), m_saveState(saveState), m_background(background) {
  // With a null argument this makes m_ownRecord the record in use. It must come before
  // ApplySaveState and any handler, since they use m_saveState without a null check.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  // The base class receives no coordinates, unlike the circle and rectangle close-ups, just the
  // background node. The pixel volume added here gives that node its outline.
  AddPixelHit(m_background);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  ApplySaveState();
}

TScarfVignette::~TScarfVignette() = default;

void TScarfVignette::CreateObjects() {
  m_text = AddText(m_VignetteType, m_background, "SCARF_NOTE", "Underground1.txt", "ScarfVignette", 450.0f, 204.5f, 25.5f,
                   3.0f, true);
  m_note = NewPicture("note", "data\\ART\\Chapter1\\Bell\\Vignette\\Scarf\\Music_note.png", m_background, 456.0f, 0.0f);
  m_note->m_CursorID = kHandCursor;
  AddFrameHit(m_note);
  m_note->m_IsExecutingMouseEvents = true;
  m_note->SetOnMouseLeftButtonPressCallBackFunction([this] { TakeNote(); });
  m_note->SetOnMouseOverCallBackFunction([this] { OnNoteMouseOver(); });
}

void TScarfVignette::ApplySaveState() {
  if (m_saveState->m_noteTaken) HideTaken(m_note);
}

void TScarfVignette::TakeNote() {
  TakeFromNode(m_note, "TOOL_CDMusicNote", "TASK_FIND_MISSING_NOTES", "PICK_UP_NOTE_IN_SCARF");
  m_saveState->m_noteTaken = true;
  // The note is the one object to take here, so the sparkle can go at once, without the check that
  // the close-ups with several objects make.
  m_saveState->m_ShowSparkle = false;
}

void TScarfVignette::OnNoteMouseOver() {
  // The scene's tutorial manager remembers that the hint was given.
  if (GetItemValue("TUTORIAL_MANAGER", 0) != 0.0f) return;
  // Set before the difficulty is looked at. A first hover at any difficulty other than 0 therefore
  // uses up the hint without showing it.
  SetItemValue("TUTORIAL_MANAGER", 0, 1.0f);
  if (GetDifficulty() == 0) ShowDialog("TUTORIAL_PickupNote", "");
}

// ---------------------------------------------------------------------------------------
// The lion's mouth

namespace {
const char* const kLionFolder = "data\\ART\\Chapter1\\Pathway\\Vignette\\Note_in_lion_mouth\\";
}

TLionMouthVignette::TLionMouthVignette(TLionMouthSaveState* saveState)
    : TLionMouthVignette(saveState, NewBackground(ELionMouth, "bg", std::string(kLionFolder) + "Note.png", 512.0f, 380.0f, false)) {}

// The frame's edges come from the placed background: a 600 by 400 picture centred on (512, 380)
// gives left 212, top 180, right 812 and bottom 580. Replacing the picture thus resizes the frame
// with it.
TLionMouthVignette::TLionMouthVignette(TLionMouthSaveState* saveState, TSceneNode* background)
    : TRectangleVignette(ELionMouth, Left(background), Top(background), Left(background) + Width(background),
                         Top(background) + Height(background)),
      m_saveState(saveState),
      m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  ApplySaveState();
}

TLionMouthVignette::~TLionMouthVignette() = default;

void TLionMouthVignette::CreateObjects() {
  m_noteText = AddText(m_VignetteType, m_background, "LION_MOUTH_NOTE", "Underground1.txt", "LionMouth", 338.0f, 70.0f,
                       53.0f, 4.76f, false);
  m_phoenix = NewPicture("phoenix", std::string(kLionFolder) + "Paper_phoenix.png", m_background, 0.0f, 0.0f);
  m_phoenix->SetAnchorToImageCenter();
  // With a centred anchor the position means the middle, so half the size is added to keep the
  // top-left corner at (55, 66). A 100 by 80 picture would be placed at (105, 106).
  m_phoenix->Transform()->m_Position.SetVec(55.0f + Width(m_phoenix) / 2.0f, 66.0f + Height(m_phoenix) / 2.0f, 0.0f);
  m_phoenix->m_CursorID = kHandCursor;
  AddFrameHit(m_phoenix);
  m_phoenix->m_IsExecutingMouseEvents = true;
  m_phoenix->SetOnMouseLeftButtonPressCallBackFunction([this] { TakePhoenix(); });
  m_note = NewPicture("note", std::string(kLionFolder) + "Music_Note.png", m_background, 9.0f, 361.0f);
  m_note->m_CursorID = kHandCursor;
  AddFrameHit(m_note);
  m_note->m_IsExecutingMouseEvents = true;
  m_note->SetOnMouseLeftButtonPressCallBackFunction([this] { TakeNote(); });
}

void TLionMouthVignette::ApplySaveState() {
  // The two objects can be taken in either order, so each flag is applied on its own.
  if (m_saveState->m_phoenixTaken) HideTaken(m_phoenix);
  if (m_saveState->m_noteTaken) HideTaken(m_note);
}

void TLionMouthVignette::TakePhoenix() {
  TakeFromNode(m_phoenix, "TOOL_U1PaperPhoenix", "TASK_COMPLETE_POP_UP_BOOK", "PICK_UP_PAPER_PHEONIX");
  m_saveState->m_phoenixTaken = true;
  ClearSparkleWhenEmpty();
}

void TLionMouthVignette::TakeNote() {
  TakeFromNode(m_note, "TOOL_CDMusicNote", "TASK_FIND_MISSING_NOTES", "PICK_UP_NOTE_IN_LION_MOUTH");
  m_saveState->m_noteTaken = true;
  ClearSparkleWhenEmpty();
}

// Runs after each take, once the flag is set. The first take leaves the sparkle alone and the
// second clears it, whichever object came first.
void TLionMouthVignette::ClearSparkleWhenEmpty() {
  if (m_saveState->m_phoenixTaken && m_saveState->m_noteTaken) m_saveState->m_ShowSparkle = false;
}

// ---------------------------------------------------------------------------------------
// The alcove note

TAlcoveNoteVignette::TAlcoveNoteVignette()
    : TAlcoveNoteVignette(NewBackground(EAlcoveNote, "background", "DATA\\ART\\Chapter1\\Foyer_Wall\\Vignette\\Note\\Bkg.png",
                                        512.0f, 350.0f, false)) {}

TAlcoveNoteVignette::TAlcoveNoteVignette(TSceneNode* background)
    : TRectangleVignette(EAlcoveNote, Left(background), Top(background), Left(background) + Width(background),
                         Top(background) + Height(background)),
      m_background(background) {
  // There is no record, so nothing is restored and every build gives the same close-up.
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  m_text = AddText(m_VignetteType, m_background, "ALCOVE_NOTE_TEXT", "TowerFoyer.txt", "AlcoveNote", 310.0f, 97.0f, 40.0f,
                   9.38f, true);
}

// ---------------------------------------------------------------------------------------
// The dragon carving

TU2DragonCarvingVignette::TU2DragonCarvingVignette(TU2DragonCarvingSaveState* saveState)
    : TU2DragonCarvingVignette(saveState, NewBackground(EU2DragonCarving, "bg", "DATA\\ART\\Chapter1\\Hallway\\Vignette\\Flame\\BKG.png",
                                                        312.0f, 360.0f, false)) {}

TU2DragonCarvingVignette::TU2DragonCarvingVignette(TU2DragonCarvingSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EU2DragonCarving, 312.0f, 360.0f, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  m_dragonPie = NewPicture("dragonPie", "DATA\\ART\\Chapter1\\Hallway\\Vignette\\Flame\\Piece_flame.png", m_background,
                           180.0f, 70.0f);
  AddPixelHit(m_dragonPie);
  m_dragonPie->m_CursorID = kPuzzleCursor;
  m_dragonPie->m_IsExecutingMouseEvents = true;
  m_dragonPie->SetOnMouseLeftButtonPressCallBackFunction([this] { OnPiecePressed(); });
  AddCentreGlint(*this, "DragonPie", m_dragonPie);
  // Must stay last: TakePiece switches off the glint and hides the node, both of which are created
  // just above.
  if (m_saveState->m_dragonTaken) TakePiece(true);
}

TU2DragonCarvingVignette::~TU2DragonCarvingVignette() = default;

// This hook and OnVignetteOpened run the same queue. It holds an effect only when the constructor
// restored a carving whose piece was already taken.
void TU2DragonCarvingVignette::OnLoadToVRAM() { m_Deferred.Run(); }

void TU2DragonCarvingVignette::OnVignetteOpened() { m_Deferred.Run(); }

void TU2DragonCarvingVignette::OnPiecePressed() {
  if (!UsesTool(m_VignetteType, "TOOL_U2Chisel")) return;
  // UsesTool has passed, so this is either the chisel or "debug". The name is kept because the two
  // are cleared from the hand differently below.
  const std::string held = GetItemNameOnCursor();
  AddItemToPlayerInventoryFromNode("TOOL_U2DragonPie", m_dragonPie, Width(m_dragonPie) / 2.0f, Height(m_dragonPie) / 2.0f);
  if (held == kDebugItem) {
    // "debug" is just dropped from the cursor, whereas the chisel is removed from the inventory
    // and so is used up.
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, false);
  } else {
    RemoveItemFromPlayerInventory(held);
  }
  SetTaskStepComplete("TASK_CREATE_PIE_WHOLE", "USE_CHISEL_ON_DRAGON_PIE_PIECE");
  TakePiece(false);
  PlaySoundEvent("SFX_Chisel");
}

// Shared by the press and by the restoring constructor, so both end in the same state. The item,
// the task step and the sound stay in OnPiecePressed, because a restore must not repeat them.
void TU2DragonCarvingVignette::TakePiece(bool restoring) {
  GlintOff(*this, "DragonPie");
  ShowNode(m_dragonPie, false);
  // Restoring runs on the loading thread, which leaves the scene's items to the main
  // thread: the flame goes out there.
  if (restoring) {
    m_Deferred.Add([] { SetItemActiveVisible("AMB_HFlameInDragon", false); });
  } else {
    SetItemActiveVisible("AMB_HFlameInDragon", false);
  }
  m_saveState->m_dragonTaken = true;
  m_saveState->SetCompleted(true);
}

// ---------------------------------------------------------------------------------------
// The foyer letter

TTFFoyerNoteVignette::TTFFoyerNoteVignette()
    : TTFFoyerNoteVignette(NewBackground(ETFFoyerNoteVignette, "background",
                                         GetLocalizationFolder() + "Art\\Chapter1\\Foyer\\Letter_Vignette\\BKG.png", 512.0f,
                                         350.0f, false)) {}

TTFFoyerNoteVignette::TTFFoyerNoteVignette(TSceneNode* background)
    : TRectangleVignette(ETFFoyerNoteVignette, Left(background), Top(background), Left(background) + Width(background),
                         Top(background) + Height(background)),
      m_background(background) {
  // No text node is added: the words are part of the picture, which is loaded from the
  // localisation folder.
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
}

// ---------------------------------------------------------------------------------------
// The fan schematic

namespace {
const char* const kFanFolder = "DATA\\ART\\Chapter1\\Shipwreck_Scene_Set\\Vignette\\Fan_Schematic\\";
// Together with the fade below, the belt can be taken 500 ms + 900 ms = 1.4 s after the piece is
// placed.
constexpr float kRevealDelayMs = 500.0f;
constexpr float kBeltFadePerSec = 1.1111112f;  // 0.9 s
}  // namespace

TFanSchematicVignette::TFanSchematicVignette(TFanSchematicSaveState* saveState)
    : TFanSchematicVignette(saveState, NewBackground(EFanSchematic, "bg", std::string(kFanFolder) + "Fan_Schematic_vignette.png",
                                                     512.0f, 300.0f, false)) {}

TFanSchematicVignette::TFanSchematicVignette(TFanSchematicSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EFanSchematic, 512.0f, 300.0f, Width(background) / 2.0f),
      m_saveState(saveState),
      m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  // The box is in the background's own coordinates, 330 wide and 392 high. A release inside it
  // shows the tip, while the piece and the belt react to the press.
  AddHit(m_background, new TBoundingBox(TVec3(63, 29, 0), TVec3(393, 421, 0), ""));
  m_background->m_IsExecutingMouseEvents = true;
  m_background->SetOnMouseLeftButtonReleaseCallBackFunction([] { ShowTip("TIP_FanSchematic"); });
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  // The order matters: the animations are built on the belt nodes, and ApplySaveState changes
  // nodes that must already exist.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TFanSchematicVignette::~TFanSchematicVignette() {
  // Freeing a running reveal must not reach this half-freed close-up.
  if (m_beltFadeIn != nullptr) m_beltFadeIn->ClearOnStopAnimationListeners(true);
  // The path owns m_beltFadeIn, so the listeners have to be cleared before this line frees it.
  m_beltFadePath.reset();
}

void TFanSchematicVignette::CreateObjects() {
  const std::string folder = kFanFolder;
  m_piece = NewPicture("piece", folder + "Partial_Combo_scrap_inplace.png", m_background, 207.0f, 265.0f);
  // The piece starts fully transparent but takes clicks: it is the spot on which the combo piece
  // is used, and it becomes visible once that succeeds.
  m_piece->Transform()->m_Alpha = 0.0f;
  AddFrameHit(m_piece);
  m_piece->m_CursorID = kPuzzleCursor;
  m_piece->m_IsExecutingMouseEvents = true;
  m_piece->SetOnMouseLeftButtonPressCallBackFunction([this] { OnPiecePressed(); });
  AddCentreGlint(*this, "SchematicPiece", m_piece);
  // A child of the piece, so its position counts from the piece's corner: (207 + 60, 265 + 23) is
  // (267, 288) on the background.
  m_beltLower = NewPicture("lowerBelt", folder + "Belt_fill_on_scrap.png", m_piece, 60.0f, 23.0f);
  m_beltUpper = NewPicture("upperBelt", folder + "Belt_fill_on_schematic.png", m_background, 207.0f, 205.0f);
  m_belt = NewPicture("belt", folder + "Tool_Belt.png", m_background, 152.0f, 187.0f);
  m_belt->Transform()->m_Alpha = 0.0f;
  // The belt ignores clicks until its fade-in ends, or until ApplySaveState shows it directly.
  m_belt->m_IsExecutingMouseEvents = false;
  AddPixelHit(m_belt);
  m_belt->m_CursorID = kHandCursor;
  m_belt->SetOnMouseLeftButtonPressCallBackFunction([this] { TakeBelt(); });
}

// The path has two steps: the delay, then three fades that run together. The belt fades in while
// both drawn halves fade out, and the end of the fade-in makes the belt clickable.
void TFanSchematicVignette::CreateAnimations() {
  m_beltFadePath = std::make_unique<TAnimationPath>(false);
  m_initDelay = new TDelayAnim(false, kRevealDelayMs);
  m_beltFadePath->AddPathNode(m_initDelay);
  m_beltFadeIn = new TAlphaAnim(m_belt, 0.0f, 1.0f, kBeltFadePerSec, true);
  m_beltFadeIn->AddOnStopAnimationListener([this] { OnBeltFadedIn(); });
  m_beltFadePath->AddPathNode(m_beltFadeIn);
  m_beltUpperFadeOut = new TAlphaAnim(m_beltUpper, 0.0f, 1.0f, kBeltFadePerSec, false);
  // Joins the step of the fade-in instead of adding a new one; with AddPathNode the drawn belt
  // would start to fade only after the real one had appeared.
  m_beltFadePath->AddAnimationToLastNode(m_beltUpperFadeOut);
  m_beltLowerFadeOut = new TAlphaAnim(m_beltLower, 0.0f, 1.0f, kBeltFadePerSec, false);
  m_beltFadePath->AddAnimationToLastNode(m_beltLowerFadeOut);
}

void TFanSchematicVignette::ApplySaveState() {
  // The belt cannot be taken before the piece is placed, so without the piece there is nothing to
  // restore.
  if (!m_saveState->m_piecePlaced) return;
  m_piece->Transform()->m_Alpha = 1.0f;
  m_piece->m_IsExecutingMouseEvents = false;
  ShowNode(m_belt, true);
  m_beltUpper->Transform()->m_Alpha = 0.0f;
  m_beltLower->Transform()->m_Alpha = 0.0f;
  GlintOff(*this, "SchematicPiece");
  // The belt was shown just above for the case where it still waits to be taken; this hides it
  // again once it has been.
  if (m_saveState->m_beltTaken) ShowNode(m_belt, false);
}

void TFanSchematicVignette::OnPiecePressed() {
  if (!UsesTool(m_VignetteType, "TOOL_U1ComboPiece")) return;
  PlaySoundEvent("SFX_RubberSketchComplete");
  m_piece->Transform()->m_Alpha = 1.0f;
  m_piece->m_IsExecutingMouseEvents = false;
  // Recorded before the reveal plays. If the close-up is rebuilt before the fade has finished,
  // ApplySaveState shows the belt at once and the player cannot lose it.
  m_saveState->m_piecePlaced = true;
  m_beltFadePath->StartAnimation();
  RemoveItemFromPlayerInventory("TOOL_U1ComboPiece");
  SetTaskStepComplete("TASK_OPEN_CARGO_HOLD", "USE_COMBO_NOTE");
  GlintOff(*this, "SchematicPiece");
}

void TFanSchematicVignette::OnBeltFadedIn() { m_belt->m_IsExecutingMouseEvents = true; }

void TFanSchematicVignette::TakeBelt() {
  AddItemToPlayerInventoryFromNode("TOOL_SBelt", m_belt, Width(m_belt) / 2.0f, Height(m_belt) / 2.0f);
  SetTaskStepComplete("TASK_TURN_SHIP_WRECK_TO_DAY", "PICK_UP_FAN_BELT");
  m_saveState->m_beltTaken = true;
  // Also stops further clicks, so the belt cannot be taken twice. It is the last object here, so
  // the sparkle goes with it.
  ShowNode(m_belt, false);
  m_saveState->m_ShowSparkle = false;
}

// ---------------------------------------------------------------------------------------
// The cabinet

namespace {
const char* const kCabinetFolder = "data\\Art\\Chapter1\\Foyer\\vignette\\Rabinet\\";
// Where the music note's flight starts: (352, 331) on the design screen.
constexpr float kNoteFlightX = 0.34375f;
// Both values are fractions of a 1024 by 768 screen: 352 / 1024 = 0.34375 and 331 / 768 =
// 0.43098959.
constexpr float kNoteFlightY = 0.43098959f;
}  // namespace

TTFRabbinetVignette::TTFRabbinetVignette(TTFRabbinetSaveState* saveState)
    : TTFRabbinetVignette(saveState, NewBackground(ETFRabbinet, "background", std::string(kCabinetFolder) + "Rabinet_BKG.png",
                                                   350.0f, 350.0f, true)) {}

TTFRabbinetVignette::TTFRabbinetVignette(TTFRabbinetSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ETFRabbinet, 350.0f, 350.0f, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  // No restoring step follows, because CreateObjects leaves out whatever the record marks as
  // taken. The record must therefore be settled before this call.
  CreateObjects();
}

TTFRabbinetVignette::~TTFRabbinetVignette() = default;

void TTFRabbinetVignette::CreateObjects() {
  // The background's children sit around its centre (its anchor).
  m_Paper = new TBaseSceneNode();
  m_Paper->SetName("Paper");
  // The paper has no picture of its own, just this clickable area of 188 by 162 around the
  // background's centre. It shows a tip and cannot be taken.
  m_Paper->AddBoundingVolume(new TBoundingBox(TVec3(-98, -54, 0), TVec3(90, 108, 0), ""), 0);
  m_Paper->m_IsExecutingMouseEvents = true;
  m_Paper->SetOnMouseLeftButtonPressCallBackFunction([] { ShowTip("TIP_TFRabbinet_Note"); });
  m_background->AddChild(m_Paper, true);
  // An object that was already taken is not created and its member stays null, so code using
  // m_OrangeSketch, m_Note or m_Lever must allow for that.
  if (!m_saveState->m_OrangeSketchTaken) {
    m_OrangeSketch = new TInventoryItemSceneNode("TOOL_TFOrangeSketch", "OrangeSketch",
                                                 "DATA\\ART\\Chapter1\\Foyer\\vignette\\Rabinet\\orange_sketch.png", true);
    m_OrangeSketch->SetName("OrangeSketch");
    m_OrangeSketch->Transform()->m_Position.SetVec(-64.0f, 85.0f, 0.0f);
    // The node is given the inventory item's name itself; the handler just updates the record, the
    // task and the sparkle. The lever works the same way, while the music note is handed over by
    // TakeNote.
    m_OrangeSketch->SetOnMouseLeftButtonPressCallBackFunction([this] { OnOrangeSketchTaken(); });
    m_background->AddChild(m_OrangeSketch, true);
  }
  if (!m_saveState->m_noteTaken) {
    m_Note = NewPicture("RabbinetNote", std::string(kCabinetFolder) + "Music_Note.png", m_background, 2.0f, -19.0f);
    m_Note->SetAnchorToImageCenter();
    m_Note->m_CursorID = kHandCursor;
    AddFrameHit(m_Note);
    m_Note->m_IsExecutingMouseEvents = true;
    m_Note->SetOnMouseLeftButtonReleaseCallBackFunction([this] { TakeNote(); });
  }
  if (!m_saveState->m_LeverTaken) {
    m_Lever = new TInventoryItemSceneNode("TOOL_U1Lever", "Lever", "data\\ART\\Chapter1\\Foyer\\vignette\\Rabinet\\Lever.png",
                                          true);
    m_Lever->SetName("Lever");
    m_Lever->Transform()->m_Position.SetVec(8.5f, 51.0f, 0.0f);
    m_Lever->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLeverTaken(); });
    m_background->AddChild(m_Lever, true);
  }
}

void TTFRabbinetVignette::TakeNote() {
  // The flight starts from a fixed point of the screen, not from the node as in the other
  // close-ups. If the note is moved, the two constants must be changed with it.
  AddItemToPlayerInventoryFromPos("TOOL_CDMusicNote", kNoteFlightX, kNoteFlightY);
  HideTaken(m_Note);
  SetTaskStepComplete("TASK_FIND_MISSING_NOTES", "PICK_UP_NOTE_IN_RABBINETTE");
  m_saveState->m_noteTaken = true;
  ClearSparkleWhenEmpty();
}

void TTFRabbinetVignette::OnOrangeSketchTaken() {
  m_saveState->m_OrangeSketchTaken = true;
  SetTaskStepComplete("TASK_CURE_PIRATE_SCURVEY", "PICK_UP_ORANGE_SKETCH");
  ClearSparkleWhenEmpty();
}

void TTFRabbinetVignette::OnLeverTaken() {
  m_saveState->m_LeverTaken = true;
  SetTaskStepComplete("TASK_PICK_UP_LEVER", "PICK_UP_LEVER");
  // Kept outside the record as a global value, in addition to m_LeverTaken.
  SetGlobalFriendlyValue("G_RabbinetLevelTaken", 1.0f);
  ClearSparkleWhenEmpty();
}

void TTFRabbinetVignette::ClearSparkleWhenEmpty() {
  // The paper does not count, since it stays in the cabinet. The flags are tested together because
  // the three objects can be taken in any order.
  if (m_saveState->m_noteTaken && m_saveState->m_LeverTaken && m_saveState->m_OrangeSketchTaken)
    m_saveState->m_ShowSparkle = false;
}
