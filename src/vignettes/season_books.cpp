/*
 * Runs four picture-book close-ups on one shared class, with their differences held in tables. The
 * player puts inventory items on transparent pieces, and each placement is written straight into
 * the save record. When the last piece is in, a book with a sketch reveals it and waits for a
 * click, while a book without one queues its received dialog at once. Closing that dialog closes
 * the close-up. Each book's constructor has to call Build itself, because making the pieces relies
 * on an override in the derived class.
 */
#include "vignettes/season_books.h"

#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/dialogs.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

constexpr int32_t kPointerCursor = 0;
constexpr int32_t kPuzzleCursor = 13;
constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 380.0f;
constexpr float kSketchFadePerSec = 2.0f;
// Fits any piece not yet placed, and is not taken from the inventory when used.
const char* const kDebugItem = "debug";

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

TGameEngine* Engine() { return PublishedGameEngine(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The tables

const TSeasonBookTable& FallBookTable() {
  // A row's index is the piece's id and its place in the saved flags, so reordering rows changes
  // what an existing save means. Positions count from the background's corner, as the pieces are
  // its children.
  static const TSeasonBookTable table{
      ECRFallBook, "DATA\\ART\\Chapter2\\Childrens_Room\\CRFallBook\\", "Stamp", "Stamp", "Fall", "TASK_COMPLETE_FALL_BOOK",
      {{"Fat_shroom.png", 383, 127, "TOOL_EFFatShroom", "FatShroom", "PLACE_MUSHROOM_1", "SFX_PlaceMushroom"},
       {"Skinny_shroom.png", 543, 153, "TOOL_EFSkinnyShroom", "SkinnyShroom", "PLACE_MUSHROOM_2", "SFX_PlaceMushroom"},
       {"Leaf2.png", 402, 297, "TOOL_EFLeaf", "Leaf", "PLACE_LEAF_1", "SFX_PlaceLeaf"},
       {"Oak_Leaf.png", 108, 255, "TOOL_EFOakLeaf", "OakLeaf", "PLACE_LEAF_2", "SFX_PlaceLeaf"}},
      false, false, false, "TOOL_CRHalfAcornSketch", "HalfAcornSketch", "SFX_AcornAppear", "PICK_UP_ACORN_SKETCH"};
  return table;
}

const TSeasonBookTable& SpringBookTable() {
  // All four rows take the same item, so a blue flower fits any free place. This is the one table
  // that turns on keepHand, completeBeforeStep and fixedTips.
  static const TSeasonBookTable table{
      ECRSpringBook, "DATA\\ART\\Chapter2\\Childrens_Room\\CRSpringBook\\", "flower", "Flower", "Spring",
      "TASK_COMPLETE_SPRING_BOOK",
      {{"Flower1.png", 370, 137, "TOOL_EFBlueFlower", "Flower", "PLACE_FLOWER_1", "SFX_PlaceFlower"},
       {"Flower2.png", 495, 133, "TOOL_EFBlueFlower", "Flower", "PLACE_FLOWER_2", "SFX_PlaceFlower"},
       {"Flower3.png", 370, 311, "TOOL_EFBlueFlower", "Flower", "PLACE_FLOWER_3", "SFX_PlaceFlower"},
       {"Flower4.png", 503, 287, "TOOL_EFBlueFlower", "Flower", "PLACE_FLOWER_4", "SFX_PlaceFlower"}},
      true, true, true, "TOOL_CRHalfCarrotSketch", "HalfCarrotSketch", "SFX_CarrotAppear", "PICK_UP_CARROT_SKETCH"};
  return table;
}

// The null entries at the end mean there is no sketch, so placing the last flake leads straight to
// the received dialog.
const TSeasonBookTable& WinterBookTable() {
  // The second flake's picture keeps its file's spelling, and the third flake is the
  // felt-board flake.
  static const TSeasonBookTable table{
      ECRWinterBook, "DATA\\ART\\Chapter2\\Childrens_Room\\CRWinterBook\\", "Flake", "Flake", "Winter",
      "TASK_COMPLETE_WINTER_BOOK",
      {{"Snowflake1.png", 453, 319, "TOOL_CRFlake1", "Flake1", "PLACE_SNOWFLAKE_1", "SFX_PlaceSnowflake"},
       {"Snoflake2.png", 391, 166, "TOOL_CRFlake2", "Flake2", "PLACE_SNOWFLAKE_2", "SFX_PlaceSnowflake"},
       {"Snowflake3.png", 126, 250, "TOOL_EFFlake1", "Flake3", "PLACE_SNOWFLAKE_3", "SFX_PlaceSnowflake"}},
      false, false, false, nullptr, nullptr, nullptr, nullptr};
  return table;
}

const TSeasonBookTable& SummerBookTable() {
  static const TSeasonBookTable table{
      ECRSummerBook, "DATA\\ART\\Chapter2\\Childrens_Room\\CRSummerBook\\", "Stamp", "Stamp", "Summer",
      "TASK_COMPLETE_SUMMER_BOOK",
      {{"Butterfly.png", 380, 158, "TOOL_EFButterfly", "Butterfly", "PLACE_BUTTERFLY", "SFX_PlaceButterfly"},
       {"Felt_grasshopper.png", 174, 351, "TOOL_EFFeltGrasshopper", "FeltGrasshopper", "PLACE_GRASSHOPPER",
        "SFX_PlaceGrasshopper"},
       {"Paper_bee.png", 60, 168, "TOOL_EFPaperBee", "PaperBee", "PLACE_BEE", "SFX_PlaceBee"},
       {"Paper_frog.png", 491, 297, "TOOL_EFPaperFrog", "PaperFrog", "PLACE_FROG", "SFX_PlaceFrog"}},
      false, false, false, nullptr, nullptr, nullptr, nullptr};
  return table;
}

// ---------------------------------------------------------------------------------------
// The outline

TSeasonBookPiece::TSeasonBookPiece(TSeasonBookVignette* vignette, int32_t id, const std::string& imageFile)
    : TSceneNode(vignette->m_table.pieceVisual, imageFile, true, true), m_vignette(vignette), m_id(id) {
  // The name must be set before the glint is added: it is also the glint group's name, by which
  // Show and Hide find it. The fall book's pieces are Stamp0 to Stamp3.
  SetName(vignette->m_table.pieceName + std::to_string(id));
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  vignette->m_glintManager->AddVignetteGlint(Name(), Name(), this,
                                             std::make_unique<TVec3>(Width(this) / 2.0f, Height(this) / 2.0f, 0.0f),
                                             false, nullptr);
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  // Starts as an empty place, and needs the glint group added above; ApplySaveState shows the
  // piece later if the save has it placed.
  Hide();
}

// A placed piece still takes presses, which OnPiecePress answers with a tip.
void TSeasonBookPiece::Show() {
  m_vignette->m_glintManager->SetGlintGroupActive(Name(), false);
  Transform()->m_Alpha = 1.0f;
  m_CursorID = kPointerCursor;
}

// Alpha goes to zero but the visibility flag is left alone, since the press that places the piece
// arrives on this same node.
void TSeasonBookPiece::Hide() {
  m_vignette->m_glintManager->SetGlintGroupActive(Name(), true);
  Transform()->m_Alpha = 0.0f;
  m_CursorID = kPuzzleCursor;
}

void TSeasonBookPiece::OnPress() { m_vignette->OnPiecePress(m_id); }

// ---------------------------------------------------------------------------------------
// The book

TSceneNode* TSeasonBookVignette::NewBackground(const TSeasonBookTable& table) {
  // Runs while a book's constructor is working out its base's arguments, before the vignette
  // exists, so it must not use members. The picture is centred by its size: one of 800 by 600
  // would go to x 512 - 400 = 112 and y 380 - 300 = 80.
  const std::string path = std::string(table.folder) + "BKG.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  const float w = Width(node), h = Height(node);
  if (w <= 0.0f || h <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(table.kind) + ": its background " + path +
             " could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - w / 2.0f, kCentreY - h / 2.0f, 0.0f);
  return node;
}

TSeasonBookVignette::TSeasonBookVignette(const TSeasonBookTable& table, TVignetteBaseSaveState* record, bool* placed,
                                         bool* sketchTaken, TSceneNode* background)
    : TEllipseVignette(table.kind, kCentreX, kCentreY, Width(background) / 2.0f, Height(background) / 2.0f),
      m_table(table),
      m_record(record),
      m_background(background),
      m_placed(placed),
      m_sketchTaken(sketchTaken) {
  // The background hangs under a root of the book's own, which joins the vignette's tree in Build.
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_root->AddChild(m_background, true);
}

// A record the book made for itself is a member of the derived class and is already gone here, so
// neither m_record nor m_placed may be read.
TSeasonBookVignette::~TSeasonBookVignette() {
  // The fade points at the sketch, which the tree frees after this.
  m_SketchFadeIn.reset();
}

// Called from the books' constructor bodies: from the base constructor, the virtual NewPiece would
// not reach their overrides. The saved state comes last because it acts on the pieces and sketch
// that CreateObjects makes.
void TSeasonBookVignette::Build() {
  m_VignetteRoot->AddChild(m_root, true);
  CreateObjects();
  ApplySaveState();
}

void TSeasonBookVignette::CreateObjects() {
  const std::string folder = m_table.folder;
  for (size_t id = 0; id < m_table.pieces.size(); ++id) {
    const TSeasonBookPieceRow& row = m_table.pieces[id];
    TSeasonBookPiece* piece = NewPiece(static_cast<int32_t>(id), folder + row.image);
    piece->Transform()->m_Position.SetVec(row.x, row.y, 0.0f);
    m_background->AddChild(piece, true);
    // Added in row order, so that one id serves the table, m_pieces and m_placed alike.
    m_pieces.push_back(piece);
  }
  // Leaving m_sketch null is what later sends CheckComplete to the dialog instead.
  if (m_table.sketchItem == nullptr) return;
  m_sketch = new TInventoryItemSceneNode(m_table.sketchItem, m_table.sketchVisual,
                                         folder + m_table.sketchVisual + ".png", true);
  m_sketch->SetName(m_table.sketchVisual);
  m_sketch->Transform()->m_Position.SetVec(250.0f, 362.0f, 0.0f);
  // Hidden both by alpha and by visibility. CheckComplete switches the visibility on, then fades
  // the alpha in or sets it to 1.
  m_sketch->Transform()->m_Alpha = 0.0f;
  m_sketch->Transform()->SetVisible(false);
  m_sketch->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSketchClick(); });
  m_background->AddChild(m_sketch, true);
  // From 0 to 1 at 2 per second, the fade takes half a second. It keeps a pointer to the sketch.
  m_SketchFadeIn = std::make_unique<TAlphaAnim>(m_sketch, 0.0f, 1.0f, kSketchFadePerSec, true);
}

void TSeasonBookVignette::ApplySaveState() {
  for (size_t id = 0; id < m_pieces.size(); ++id)
    if (m_placed[id]) m_pieces[id]->Show();
  // A finished page shows its sketch at once; the books without one queue nothing here.
  if (m_sketch != nullptr) CheckComplete(false);
}

// An id outside the table counts as not placed.
bool TSeasonBookVignette::PiecePlaced(int32_t id) const {
  return id >= 0 && id < static_cast<int32_t>(m_pieces.size()) && m_placed[id];
}

bool TSeasonBookVignette::AllPlaced() const {
  for (size_t id = 0; id < m_pieces.size(); ++id)
    if (!m_placed[id]) return false;
  return true;
}

// The fall book gives TOOL_CRFallBook_Received. OnDialogClosed and OnVignetteOpened recognise the
// dialog by this same string.
std::string TSeasonBookVignette::ReceivedLabel() const { return std::string("TOOL_CR") + m_table.book + "Book_Received"; }
std::string TSeasonBookVignette::BookItem() const { return std::string("TOOL_CR") + m_table.book + "Book"; }

// Sorts a press into three cases: a fitting item on a free place is placed, an empty hand gets a
// tip on the piece's state, and anything else gets the wrong-tool tip and has the cursor cleared.
void TSeasonBookVignette::OnPiecePress(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(m_pieces.size())) return;
  const TSeasonBookPieceRow& row = m_table.pieces[static_cast<size_t>(id)];
  const std::string stem = std::string("PUZZLE_CR") + m_table.book + "Book_" + row.word;
  // Labels differ by one underscore: the fall leaf gives PUZZLE_CRFallBook_Leaf_Placed, while a
  // spring flower, with fixedTips, gives PUZZLE_CRSpringBook_FlowerPlaced.
  const std::string tipStem = m_table.fixedTips ? stem : stem + "_";
  const std::string held = GetItemNameOnCursor();
  const bool placed = m_placed[id];
  if ((held == row.item || held == kDebugItem) && !placed) {
    if (held != kDebugItem) {
      if (m_table.keepHand)
        RemoveItemFromPlayerInventoryNoDrop(held);
      else
        RemoveItemFromPlayerInventory(held);
    }
    // Must come before CheckComplete, which reads the same flags to tell whether this was the last
    // piece.
    m_placed[id] = true;
    m_pieces[static_cast<size_t>(id)]->Show();
    // The order matters on the last piece: with the flag set, the sketch or dialog comes before
    // the piece's step is reported, otherwise after it.
    if (m_table.completeBeforeStep) {
      CheckComplete(true);
      SetTaskStepComplete(m_table.task, row.step);
    } else {
      SetTaskStepComplete(m_table.task, row.step);
      CheckComplete(true);
    }
    PlaySoundEvent(row.sound);
  } else if (held.empty()) {
    ShowTip(tipStem + (placed ? "Placed" : "Needed"));
  } else {
    // Another item, or the right one on a piece already there.
    ShowTip(std::string("PUZZLE_CR") + m_table.book + "Book_" + (m_table.fixedTips ? "" : std::string(row.word) + "_") +
            "WrongTool");
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  }
}

// Has no effect until the last piece is in. animate is true for a piece just placed and false for
// a restored page, whose sketch appears without fade or sound.
void TSeasonBookVignette::CheckComplete(bool animate) {
  if (!AllPlaced()) return;
  if (m_sketch == nullptr) {
    QueueReceived();
    return;
  }
  m_sketch->Transform()->SetVisible(true);
  if (animate) {
    m_SketchFadeIn->StartAnimation();
    PlaySoundEvent(m_table.sketchSound);
  } else {
    m_sketch->Transform()->m_Alpha = 1.0f;
  }
}

void TSeasonBookVignette::QueueReceived() {
  TGameEngine* engine = Engine();
  // Without an engine or dialog manager the request is dropped silently. For a book without a
  // sketch, OnVignetteOpened tries again at a later opening.
  if (engine == nullptr || engine->DialogManager() == nullptr) return;
  engine->DialogManager()->ShowDialogForVignette(ReceivedLabel(), "", BookItem(), m_table.kind);
}

// The fall book passes no flag for its sketch, hence the null test; spring's flag lies in its save
// record. Completion is recorded at the click, without waiting for the dialog to close.
void TSeasonBookVignette::OnSketchClick() {
  if (m_sketchTaken != nullptr) *m_sketchTaken = true;
  QueueReceived();
  SetTaskStepComplete(m_table.task, m_table.sketchStep);
  m_record->SetCompleted(true);
}

bool TSeasonBookVignette::OnDialogClosed(const std::string& label) {
  // False tells the caller that the label is not this book's and that nothing was changed.
  if (label != ReceivedLabel()) return false;
  if (TGameEngine* engine = Engine(); engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(m_table.kind, false);
  // For a book without a sketch, completion is recorded here. Until then OnVignetteOpened finds a
  // full page with an unfinished record and can queue the dialog again.
  m_record->SetCompleted(true);
  return true;
}

void TSeasonBookVignette::OnVignetteOpened() {
  // A finished page of a book handed over by its dialog whose dialog is gone (the game
  // was left before it was queued or shown) would never give the book: queue it again.
  if (m_sketch != nullptr || !AllPlaced() || m_record->m_Completed) return;
  TGameEngine* engine = Engine();
  if (engine == nullptr || engine->DialogManager() == nullptr) return;
  const std::string label = ReceivedLabel();
  // The dialog may still be waiting in the queue from before, in which case no second one is
  // added.
  for (const auto& dialog : engine->DialogManager()->DialogQueue())
    if (!dialog->DialogLabels().empty() && dialog->DialogLabels().front() == label) return;
  QueueReceived();
}

// ---------------------------------------------------------------------------------------
// The four books

TCRFallBookVignette::TCRFallBookVignette(TCRFallBookSaveState* saveState)
    : TCRFallBookVignette(saveState, saveState != nullptr ? nullptr : std::make_unique<TCRFallBookSaveState>()) {}

// The base is initialised before the members and takes pointers into the record, so a record made
// for a null saveState has to arrive as a parameter. Moving own passes on ownership without moving
// the record, so those pointers stay valid. m_saveState must be declared before m_ownRecord, since
// members are initialised in declaration order and own is null after the move.
TCRFallBookVignette::TCRFallBookVignette(TCRFallBookSaveState* saveState, std::unique_ptr<TCRFallBookSaveState> own)
    : TSeasonBookVignette(FallBookTable(), saveState != nullptr ? saveState : own.get(),
                          (saveState != nullptr ? saveState : own.get())->m_placed.data(), nullptr,
                          NewBackground(FallBookTable())),
      m_saveState(saveState != nullptr ? saveState : own.get()),
      m_ownRecord(std::move(own)) {
  Build();
}

// Reached through Build; CreateObjects then hands the new piece to the background's tree.
TSeasonBookPiece* TCRFallBookVignette::NewPiece(int32_t id, const std::string& imageFile) {
  return new TCRFallBookStamp(this, id, imageFile);
}

TCRSpringBookVignette::TCRSpringBookVignette(TCRSpringBookSaveState* saveState)
    : TCRSpringBookVignette(saveState, saveState != nullptr ? nullptr : std::make_unique<TCRSpringBookSaveState>()) {}

// Unlike the other three, this book gives the base a flag for its sketch, which OnSketchClick sets
// in the save record.
TCRSpringBookVignette::TCRSpringBookVignette(TCRSpringBookSaveState* saveState,
                                             std::unique_ptr<TCRSpringBookSaveState> own)
    : TSeasonBookVignette(SpringBookTable(), saveState != nullptr ? saveState : own.get(),
                          (saveState != nullptr ? saveState : own.get())->m_placed.data(),
                          &(saveState != nullptr ? saveState : own.get())->m_SketchTaken,
                          NewBackground(SpringBookTable())),
      m_saveState(saveState != nullptr ? saveState : own.get()),
      m_ownRecord(std::move(own)) {
  Build();
}

TSeasonBookPiece* TCRSpringBookVignette::NewPiece(int32_t id, const std::string& imageFile) {
  return new TCRSpringBookFlower(this, id, imageFile);
}

TCRWinterBookVignette::TCRWinterBookVignette(TCRWinterBookSaveState* saveState)
    : TCRWinterBookVignette(saveState, saveState != nullptr ? nullptr : std::make_unique<TCRWinterBookSaveState>()) {}

// With no sketch in the table, restoring a finished page queues nothing during construction; that
// is left to OnVignetteOpened.
TCRWinterBookVignette::TCRWinterBookVignette(TCRWinterBookSaveState* saveState,
                                             std::unique_ptr<TCRWinterBookSaveState> own)
    : TSeasonBookVignette(WinterBookTable(), saveState != nullptr ? saveState : own.get(),
                          (saveState != nullptr ? saveState : own.get())->m_placed.data(), nullptr,
                          NewBackground(WinterBookTable())),
      m_saveState(saveState != nullptr ? saveState : own.get()),
      m_ownRecord(std::move(own)) {
  Build();
}

TSeasonBookPiece* TCRWinterBookVignette::NewPiece(int32_t id, const std::string& imageFile) {
  return new TCRWinterBookFlake(this, id, imageFile);
}

TCRSummerBookVignette::TCRSummerBookVignette(TCRSummerBookSaveState* saveState)
    : TCRSummerBookVignette(saveState, saveState != nullptr ? nullptr : std::make_unique<TCRSummerBookSaveState>()) {}

TCRSummerBookVignette::TCRSummerBookVignette(TCRSummerBookSaveState* saveState,
                                             std::unique_ptr<TCRSummerBookSaveState> own)
    : TSeasonBookVignette(SummerBookTable(), saveState != nullptr ? saveState : own.get(),
                          (saveState != nullptr ? saveState : own.get())->m_placed.data(), nullptr,
                          NewBackground(SummerBookTable())),
      m_saveState(saveState != nullptr ? saveState : own.get()),
      m_ownRecord(std::move(own)) {
  // Has to run after the base is set up, since it reads the saved flags through m_placed and calls
  // this class's NewPiece.
  Build();
}

TSeasonBookPiece* TCRSummerBookVignette::NewPiece(int32_t id, const std::string& imageFile) {
  return new TCRSummerBookStamp(this, id, imageFile);
}
