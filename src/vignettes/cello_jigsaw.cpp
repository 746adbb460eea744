/*
 * Runs a paper jigsaw whose pieces are dragged, turned by clicks and tested for a win after a drop
 * or a turn. The board makes its background first, hangs pieces, blank paper and cello under it,
 * builds the animations over those nodes and then applies the save record. Pieces reach the board
 * through m_Vignette, write their place and angle to the shared record and call CheckWin. A win
 * goes through a short delay to SetWinState, which starts the fades; the cello becomes clickable
 * when its fade ends, and clicking it completes the record.
 */
#include "vignettes/cello_jigsaw.h"

#include <cmath>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"

namespace {

const std::string kFolder = "DATA\\ART\\Chapter3\\Theatre_Alley\\Vignette\\";
const char* const kBillboardItem = "TOOL_BillboardPiece";
const char* const kDebugItem = "debug";
const char* const kTask = "TASK_BEAT_CELLO_PUZZLE";
const char* const kNeedPieceTip = "TIP_NeedBillboardPiece";
constexpr float kCentreX = 550.0f, kCentreY = 350.0f;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
constexpr int32_t kRotateCursor = 17;
constexpr float kDragBorder = 20.0f;
constexpr float kSnapDistance = 80.0f;
constexpr float kUprightTolerance = 10.0f;
constexpr float kSlideSpeed = 600.0f;
// Where a dropped piece may lie; outside it slides back in.
constexpr float kMinX = 50.0f, kMaxX = 667.0f, kMinY = 100.0f, kMaxY = 622.0f;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }
// The record keeps whole units, so positions are rounded before saving. In the default rounding
// mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t Whole(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Made before the base class is constructed, because the close-up's rectangle is worked out from
// this node's place and size. A picture 700 wide gets its left edge at 550 - 350 = 200. An
// unreadable picture is logged and construction still goes on.
TSceneNode* Board() {
  const std::string path = kFolder + "BKG.png";
  TSceneNode* node = NewPicture("BG", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f) LogError("Close-up CelloPuzzle: its background " + path + " could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

void SetMouse(TBaseSceneNode* node, bool on) { node->m_IsExecutingMouseEvents = on; }

}  // namespace

// ---------------------------------------------------------------------------------------
// A paper piece

TCelloPuzzlePiece::TCelloPuzzlePiece(int32_t id, const std::string& name, const std::string& filePath,
                                     const TVec3& finalPos, TCelloPuzzleVignette* vignette)
    : TSceneNode(name, filePath, true, true), m_Vignette(vignette), m_FinalPos(finalPos), m_ID(id) {
  SetName(name);
  // With the anchor in the middle a piece turns about its own centre, and m_Position is that
  // centre, which is what m_FinalPos is compared with.
  SetAnchorToImageCenter();
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kRotateCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRotateClick(); });

  // The drag box is centred on the piece and stops 20 units short of each edge: a 100 by 80
  // picture gives half sizes 30 and 20. The rim left over belongs to the piece itself, whose
  // release handler turns it.
  const float hw = Width(this) / 2.0f - kDragBorder, hh = Height(this) / 2.0f - kDragBorder;
  m_DragCollision = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_DragCollision->SetName(name + "Drag");
  auto* box = new TBoundingBox(TVec3(-hw, -hh, 0), TVec3(hw, hh, 0), "");
  // A refused box has no owner, so it is freed here.
  if (!m_DragCollision->AddBoundingVolume(box, 0)) delete box;
  m_DragCollision->m_IsExecutingMouseEvents = true;
  m_DragCollision->m_CursorID = kHandCursor;
  m_DragCollision->SetOnMouseLeftButtonDownCallBackFunction([this] { StartPieceDrag(); });
  m_DragCollision->SetOnMouseLeftButtonReleaseCallBackFunction([this] { StopPieceDrag(); });
  // A fast drag can leave the pointer outside the box at release; without this handler the drag
  // would not end there.
  m_DragCollision->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { StopPieceDrag(); });

  m_RotateAnim = std::make_unique<TRotateByTimeAnim>(this, 90.0f, 250.0f, EEaseInAndOut, false, false);
  m_RotateAnim->AddOnStopAnimationListener([this] { OnRotateDone(); });
  // Takes the same 0 and 1 as the fade-ins of the board; the last flag, false here and true there,
  // selects the direction.
  m_FadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, false);
  m_FadeOut->AddOnStopAnimationListener([this] { OnFadeOut(); });
  // The destination is a placeholder; StopPieceDrag sets the real one before each start.
  m_MoveOnScreen = std::make_unique<TLinePathAnim>(this, TVec3(0, 0, 0), kSlideSpeed, false, 0.0f);
  m_MoveOnScreen->AddOnStopAnimationListener([this] { OnMoveStop(); });
}

TCelloPuzzlePiece::~TCelloPuzzlePiece() {
  // A running animation must not call back into this half-freed piece.
  for (TBaseAnimation* anim : {static_cast<TBaseAnimation*>(m_RotateAnim.get()), static_cast<TBaseAnimation*>(m_FadeOut.get()),
                               static_cast<TBaseAnimation*>(m_MoveOnScreen.get())})
    anim->ClearOnStopAnimationListeners(true);
}

void TCelloPuzzlePiece::StartPieceDrag() { StartDrag(); }

// The win test reads the live transform, so it runs on the drop point, before the slide. The drop
// point is also saved at once, and OnMoveStop overwrites it when the slide ends: a piece dropped
// at x 700 is saved as 700, slides to 667 and is then saved as 667.
void TCelloPuzzlePiece::StopPieceDrag() {
  StopDrag();
  m_Vignette->CheckWin(true);
  TCelloPuzzleSaveState* record = m_Vignette->SaveState();
  const TVec3 at = Transform()->m_Position;
  record->SetXPos(m_ID, Whole(at.m_X));
  record->SetYPos(m_ID, Whole(at.m_Y));
  TVec3 inside = at;
  if (inside.m_X < kMinX) inside.m_X = kMinX;
  if (inside.m_X > kMaxX) inside.m_X = kMaxX;
  if (inside.m_Y < kMinY) inside.m_Y = kMinY;
  if (inside.m_Y > kMaxY) inside.m_Y = kMaxY;
  // Clamping changes a coordinate only when it was out of range, so a piece dropped inside the box
  // starts no slide.
  if (inside.m_X != at.m_X || inside.m_Y != at.m_Y) {
    m_MoveOnScreen->m_Destination = inside;
    m_MoveOnScreen->StartAnimation();
  }
}

void TCelloPuzzlePiece::OnMoveStop() {
  const TVec3 at = Transform()->m_Position;
  m_Vignette->SaveState()->SetXPos(m_ID, Whole(at.m_X));
  m_Vignette->SaveState()->SetYPos(m_ID, Whole(at.m_Y));
}

void TCelloPuzzlePiece::OnRotateClick() {
  PlaySoundEvent("SFX_RotatePaper");
  m_RotateAnim->StartAnimation();
}

// The angle is tested and saved only once the turn has ended; during the animation the transform
// holds values in between.
void TCelloPuzzlePiece::OnRotateDone() {
  m_Vignette->CheckWin(true);
  m_Vignette->SaveState()->SetAngle(m_ID, Transform()->Rotation());
}

// Serves as the fade's stop listener and is also called directly by ApplySaveState for a solved
// board. The drag box takes mouse events of its own, so it is switched off along with the piece.
void TCelloPuzzlePiece::OnFadeOut() {
  m_IsExecutingMouseEvents = false;
  m_DragCollision->m_IsExecutingMouseEvents = false;
  Transform()->SetVisible(false);
}

// Reads the transform, not the record. The distance limit is inclusive and the angle limits are
// exclusive: a piece 50 right and 56 below its place is about 75 away and counts if it is upright.
// Nothing moves an accepted piece onto its exact place; it stays where it was dropped.
bool TCelloPuzzlePiece::InCorrectPosition() const {
  const float rotation = Transform()->Rotation();
  return Transform()->m_Position.GetDistance(m_FinalPos) <= kSnapDistance && rotation > -kUprightTolerance &&
         rotation < kUprightTolerance;
}

// ---------------------------------------------------------------------------------------
// The board

TCelloPuzzleVignette::TCelloPuzzleVignette(TCelloPuzzleSaveState* saveState) : TCelloPuzzleVignette(saveState, Board()) {}

// Receives the finished background so that the base class can get its rectangle from it. With the
// picture at x 200 and 700 wide, the rectangle runs from 250 to 750 across; its top lies 50 below
// the picture's top and its bottom is level with the picture's bottom.
TCelloPuzzleVignette::TCelloPuzzleVignette(TCelloPuzzleSaveState* saveState, TSceneNode* background)
    : TRectangleVignette(ECelloPuzzle, background->Transform()->m_Position.m_X + 50.0f,
                         background->Transform()->m_Position.m_Y + 50.0f,
                         background->Transform()->m_Position.m_X + Width(background) - 150.0f,
                         background->Transform()->m_Position.m_Y + Height(background)),
      m_Background(background),
      m_SaveState(saveState) {
  // The pointer is settled before anything below reads it, since ApplySaveState and the mouse
  // callbacks use m_SaveState without a null check.
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  // The clickable part of the board, in the board's own coordinates. It encloses every place
  // listed in GetFinalPos.
  auto* box = new TBoundingBox(TVec3(112, 69, 0), TVec3(503, 670, 0), "");
  if (!m_Background->AddBoundingVolume(box, 0)) delete box;
  m_Background->m_CursorID = kPuzzleCursor;
  m_Background->m_IsExecutingMouseEvents = true;
  m_Background->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnBackgroundClick(); });
  // The order matters from here: CreateObjects hangs the emitter under m_root, CreateAnimation
  // needs the nodes, and ApplySaveState needs both the nodes and the animations' listeners to be
  // in place.
  m_root = NewCloseUpRoot(m_VignetteRoot, m_Background);
  CreateObjects();
  CreateAnimation();
  ApplySaveState();
}

// Both animations hold callbacks that capture this board, so the callbacks are dropped before the
// members are destroyed.
TCelloPuzzleVignette::~TCelloPuzzleVignette() {
  m_WinDelay->ClearOnStopAnimationListeners(true);
  m_CelloFadeIn->ClearOnStopAnimationListeners(true);
}

TVec3 TCelloPuzzleVignette::GetFinalPos(int32_t i) {
  // Row i is the centre of piece i in board coordinates, so the row order must match the piece
  // ids; row 3 belongs to the billboard piece.
  static constexpr float kPlaces[kPieces][2] = {{250, 174}, {294, 188}, {257, 254}, {252, 355}, {347, 311},
                                                {387, 410}, {322, 429}, {265, 512}, {452, 504}, {360, 559}};
  if (i < 0 || i >= kPieces) return TVec3(0, 0, 0);
  return TVec3(kPlaces[i][0], kPlaces[i][1], 0);
}

void TCelloPuzzleVignette::CreateObjects() {
  // Piece 0 ends on top.
  for (int32_t i = kPieces - 1; i >= 0; --i) {
    // Ids count from 0 while node names and picture files count from 1: piece 3 is named Piece4
    // and loads 4.png.
    auto* piece = new TCelloPuzzlePiece(i, "Piece" + std::to_string(i + 1), kFolder + std::to_string(i + 1) + ".png",
                                        GetFinalPos(i), this);
    m_Pieces[static_cast<size_t>(i)] = piece;
    m_Background->AddChild(piece, true);
  }
  // Starts at alpha 0 and is shown by m_PapersFadeIn, or directly when a solved board is loaded.
  m_BlankPapers = NewPicture("BlankPapers", kFolder + "No_cello.png", m_Background, 330.5f, 378.5f, 0.0f);
  m_BlankPapers->SetAnchorToImageCenter();

  m_Cello = new TInventoryItemSceneNode("TOOL_TAStoneCello", "Cello", "data\\ART\\Chapter3\\Theatre_Alley\\Vignette\\cello.png",
                                        true);
  m_Cello->SetName("Cello");
  m_Cello->Transform()->m_Position.SetVec(325.0f, 380.0f, 0.0f);
  m_Cello->Transform()->m_Alpha = 0.0f;
  // The cello is already in the tree while invisible, so it must not take clicks before
  // OnCelloFadeIn.
  m_Cello->m_IsExecutingMouseEvents = false;
  m_Cello->SetOnMouseLeftButtonPressCallBackFunction([this] { CelloClick(); });
  m_Background->AddChild(m_Cello, true);

  // Hangs under m_root and not under the board, so its position is not in the board's coordinates
  // like those of the pieces. SetWinState starts it.
  m_CelloEmitter = new TBaseSceneNode(TVec3(599, 247, 0), m_root);
  m_CelloEmitter->SetName("CelloEmitter");
  m_CelloEmitter->AddParticleEmitter("CH3 Cello Puzzle Sparkle Ring", "CelloFinishEmitter", nullptr, true, false, false);

  // The billboard piece exists from the start but is hidden, with both of its mouse nodes off,
  // until ShowBillboardPiece reverses these three settings.
  TCelloPuzzlePiece* billboard = m_Pieces[kBillboardPiece];
  SetMouse(billboard, false);
  SetMouse(billboard->DragCollision(), false);
  billboard->Transform()->m_Alpha = 0.0f;
}

void TCelloPuzzleVignette::CreateAnimation() {
  m_PapersFadeIn = std::make_unique<TAlphaAnim>(m_BlankPapers, 0.0f, 1.0f, 2.0f, true);
  m_CelloFadeIn = std::make_unique<TAlphaAnim>(m_Cello, 0.0f, 1.0f, 2.0f, true);
  m_CelloFadeIn->AddOnStopAnimationListener([this] { OnCelloFadeIn(); });
  // Leaves a pause between the last correct move and the fades that SetWinState starts.
  m_WinDelay = std::make_unique<TDelayAnim>(false, 300.0f, [this] { OnWinDelayDone(); });
}

// Puts the nodes into the state the record describes, without running the win test. CreateObjects
// must have hidden the billboard piece beforehand, because only the placed case is handled by
// showing it.
void TCelloPuzzleVignette::ApplySaveState() {
  EnableSkip(m_SaveState);
  for (int32_t i = kPieces - 1; i >= 0; --i) {
    TCelloPuzzlePiece* piece = m_Pieces[static_cast<size_t>(i)];
    piece->Transform()->SetRotation(m_SaveState->GetAngle(i));
    piece->Transform()->m_Position.SetVec(static_cast<float>(m_SaveState->GetXPos(i)),
                                          static_cast<float>(m_SaveState->GetYPos(i)), 0.0f);
  }
  if (m_SaveState->m_PiecePlaced) {
    ShowBillboardPiece();
    SetMouse(m_Background, false);
    SetSkipActive(true);
  } else {
    // The glint group carries the item's name, and OnBackgroundClick removes it by that same name.
    // It sits in the middle of the board.
    m_glintManager->AddVignetteGlint(kBillboardItem, kBillboardItem, m_Background,
                                     std::make_unique<TVec3>(Width(m_Background) / 2.0f, Height(m_Background) / 2.0f, 0.0f),
                                     false, nullptr);
  }
  // A solved board shows the end of its fades at once: the close-up is built before it
  // opens, and what it shows must not wait for the first frames.
  if (m_SaveState->m_Finished) {
    for (TCelloPuzzlePiece* piece : m_Pieces) {
      piece->Transform()->m_Alpha = 0.0f;
      // No fade runs here, so the work of its stop listener is done by hand; the cello's
      // OnCelloFadeIn below is called for the same reason.
      piece->OnFadeOut();
    }
    m_BlankPapers->Transform()->m_Alpha = 1.0f;
    // A cello already taken keeps alpha 0 and stays deaf to the mouse, so it cannot be picked up
    // twice.
    if (!m_SaveState->m_CelloTaken) {
      m_Cello->Transform()->m_Alpha = 1.0f;
      OnCelloFadeIn();
    }
  }
}

void TCelloPuzzleVignette::ShowBillboardPiece() {
  TCelloPuzzlePiece* billboard = m_Pieces[kBillboardPiece];
  SetMouse(billboard, true);
  SetMouse(billboard->DragCollision(), true);
  billboard->Transform()->m_Alpha = 1.0f;
}

bool TCelloPuzzleVignette::Update(float frameTime) { return TRectangleVignette::Update(frameTime); }

void TCelloPuzzleVignette::OnVignetteOpened() { TRectangleVignette::OnVignetteOpened(); }

// Called by pieces after a drop or a turn. Once m_Finished is set it returns at once, so later
// moves cannot restart the delay or bring up the tip.
void TCelloPuzzleVignette::CheckWin(bool showHint) {
  if (m_SaveState->m_Finished) return;
  bool all = true;
  for (TCelloPuzzlePiece* piece : m_Pieces) all = all && piece->InCorrectPosition();
  if (all) {
    // Set before the delay starts, so a record saved during the pause already counts as solved.
    m_SaveState->m_Finished = true;
    m_WinDelay->StartAnimation();
  } else if (showHint && !m_SaveState->m_PiecePlaced) {
    ShowTip(kNeedPieceTip);
  }
}

void TCelloPuzzleVignette::OnWinDelayDone() { SetWinState(); }

// Reached from the win delay and from OnSkip. After a skip the pieces may lie anywhere and
// CheckWin may not have succeeded, which is why m_Finished is set here as well.
void TCelloPuzzleVignette::SetWinState() {
  for (TCelloPuzzlePiece* piece : m_Pieces) piece->FadeOut()->StartAnimation();
  m_PapersFadeIn->StartAnimation();
  m_CelloFadeIn->StartAnimation();
  m_CelloEmitter->StartParticleEmitterGroup();
  m_SaveState->m_Finished = true;
  SetSkipActive(false);
  SetTaskStepComplete(kTask, "COMPLETE_CELLO_PUZZLE");
  PlaySoundEvent("SFX_CelloAppear");
}

// Three cases by the item on the cursor: the billboard or debug item is used up and the piece
// appears, an empty cursor brings the hint, and another item brings the wrong-item tip and is
// cleared from the cursor.
void TCelloPuzzleVignette::OnBackgroundClick() {
  const std::string held = GetItemNameOnCursor();
  if (held == kBillboardItem || held == kDebugItem) {
    RemoveItemFromPlayerInventory(held);
    ShowBillboardPiece();
    TCelloPuzzlePiece* billboard = m_Pieces[kBillboardPiece];
    // It lands where the mouse is, unclamped until it is moved.
    if (MouseHandler != nullptr) {
      // The pointer's coordinates are turned into the board's by subtracting the board's position:
      // mouse x 500 over a board at 200 puts the piece at 300. Without a mouse handler the piece
      // keeps the position taken from the record.
      const TVec3& board = m_Background->Transform()->m_Position;
      billboard->Transform()->m_Position.SetVec(static_cast<float>(MouseHandler->GetCurrentMouseX()) - board.m_X,
                                                static_cast<float>(MouseHandler->GetCurrentMouseY()) - board.m_Y, 0.0f);
    }
    m_SaveState->SetXPos(kBillboardPiece, Whole(billboard->Transform()->m_Position.m_X));
    m_SaveState->SetYPos(kBillboardPiece, Whole(billboard->Transform()->m_Position.m_Y));
    // The board stops listening once the piece is down, so a second click cannot place it again.
    SetMouse(m_Background, false);
    m_SaveState->m_PiecePlaced = true;
    m_glintManager->RemoveGlintGroup(kBillboardItem);
    EnableSkip(m_SaveState);
    SetSkipActive(true);
    SetTaskStepComplete(kTask, "USE_BILLBOARD_PIECE");
    PlaySoundEvent("SFX_PlacePaper");
  } else if (held.empty()) {
    ShowTip(kNeedPieceTip);
  } else {
    ShowTip("TIP_NeedBillboardPiece_WrongItem");
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  }
}

// Solving sets m_Finished, but the record counts as completed only here. m_CelloTaken keeps the
// cello hidden when the board is built again.
void TCelloPuzzleVignette::CelloClick() {
  m_SaveState->m_CelloTaken = true;
  m_SaveState->m_ShowSparkle = false;
  m_SaveState->SetCompleted(true);
  SetTaskStepComplete("TASK_COMPLETE_CELLO_MARIONETTE", "PICK_UP_STONE_CELLO");
}

void TCelloPuzzleVignette::OnCelloFadeIn() { SetMouse(m_Cello, true); }

// The win state is applied before the base class handles the skip, so the record is already
// finished by then.
void TCelloPuzzleVignette::OnSkip() {
  SetWinState();
  TRectangleVignette::OnSkip();
}
