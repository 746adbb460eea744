/*
 * Runs the stained-glass puzzle from its saved record: it drops held stacks of pieces into the
 * window, keeps their places and angles, decides when one fits and plays the ending. The pieces
 * handle the mouse and report back by kind and index; the reports write the record, which
 * ApplySaveState turns back into the picture. Fit and win are judged from the live transforms plus
 * the placed flags, while the complete flags serve restoring and mouse handling. Winning and
 * skipping both end in StartWinState, which shows the finished window and leaves for the crypt
 * after a delay.
 */
#include "vignettes/window_puzzle.h"

#include <algorithm>
#include <cmath>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/window_glass.h"

namespace {

const std::string kFolder = "DATA\\ART\\Chapter3\\Stained_Glass_Window\\";
const char* const kGlassItem = "TOOL_GlassPiece";
const char* const kStarItem = "TOOL_RedStar";
const char* const kDebugItem = "debug";
const char* const kFirstSnap = "WindowFirstPiecePlace";
const char* const kAmbience = "ENV_Tomb";
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kOutCursor = 12;
constexpr int32_t kPointerCursor = 0;
// A fit includes a distance of exactly 18 but not an angle of exactly 15.
constexpr float kPlaceTolerance = 18.0f;
constexpr float kUprightTolerance = 15.0f;
// Where scattered pieces go: a column left and one right of the frame, from Y 583 up to 57.
constexpr int32_t kLeftMinX = 86, kLeftMaxX = 256;
constexpr int32_t kRightMinX = 675, kRightMaxX = 949;
constexpr double kColumnBottom = 583.0, kColumnTop = 57.0;

// Piece centres in index order. The same index picks the picture, the tool name and the record
// entry, so rows cannot be reordered on their own.
constexpr float kGlassPlaces[TWindowPuzzleSaveState::kGlass][2] = {
    {621, 213.5f},   {513.5f, 274},   {640, 288},      {433.5f, 336},   {505.5f, 340.5f}, {374, 480.5f},
    {394, 398},      {547, 498.5f},   {448.5f, 522.5f}, {439, 371},     {458.5f, 338.5f}, {504.5f, 302.5f},
    {394.5f, 286.5f}, {366, 540.5f},  {682.5f, 537},   {506, 356.5f},   {510, 194},       {504, 217},
    {628.5f, 111},   {650.5f, 176},   {699.5f, 131},   {481, 119.5f},   {634.5f, 488},    {615.5f, 527.5f},
    {448, 369.5f},   {401, 468},      {640, 391.5f},   {585, 370},      {555, 74},        {564.5f, 359},
    {261, 493},      {337, 546},      {505.5f, 382.5f}, {582, 338},     {699.5f, 225.5f}, {401.5f, 197.5f},
    {660.5f, 317.5f}, {613.5f, 427.5f}, {699.5f, 535}};
constexpr float kStarPlaces[TWindowPuzzleSaveState::kStars][2] = {
    {130, 306}, {166.5f, 257.5f}, {911.5f, 336.5f}, {949.5f, 275.5f}, {865, 311}, {301, 212.5f}, {512, 588}};

void Show(TBaseSceneNode* node, bool visible) { node->Transform()->SetVisible(visible); }

// The sign does not matter: 14.9 and -14.9 pass, 15 does not.
bool UprightEnough(float rotation) { return std::fabs(rotation) < kUprightTolerance; }

}  // namespace

TWindowPuzzleVignette::TWindowPuzzleVignette(TWindowPuzzleSaveState* saveState)
    : TPersistentVignette(EStainedGlassWindow), m_saveState(saveState) {
  // Settles which record is used before the skip gauge and ApplySaveState read it.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_Exit = new TBaseSceneNode(TVec3(0, 0, 0), m_root);
  m_Exit->SetName("Exit");
  auto* exitBox = new TBoundingBox(TVec3(0, 650, 0), TVec3(1024, 768, 0), "");
  if (!m_Exit->AddBoundingVolume(exitBox, 0)) delete exitBox;
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  m_bgRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_root);
  m_bgRoot->SetName("bgRoot");
  m_Background = NewPicture("Background", "data\\ART\\Chapter3\\Stained_Glass_Window\\BKG.png", m_bgRoot, 0.0f, 0.0f);
  EnableSkip(m_saveState);
  m_VignetteRoot->AddChild(m_root, true);
  CreateObjects();
  CreateAnimations();
  // Comes last because it moves, snaps and shows nodes that CreateObjects has made.
  ApplySaveState();
}

TWindowPuzzleVignette::~TWindowPuzzleVignette() {
  // Both listeners call into this puzzle, so they are dropped before its members go.
  m_finalDelay->ClearOnStopAnimationListeners(true);
  m_finalFadeIn->ClearOnStopAnimationListeners(true);
}

void TWindowPuzzleVignette::CreateObjects() {
  m_DropBox = new TBaseSceneNode(TVec3(0, 0, 0), m_bgRoot);
  m_DropBox->SetName("DropBox");
  m_dropVolume = new TBoundingBox(TVec3(0, 0, 0), TVec3(1024, 680, 0), "");
  if (!m_DropBox->AddBoundingVolume(m_dropVolume, 0)) {
    delete m_dropVolume;
    // With no volume AdjustPos falls back to the same limits, 0 to 1024 and 0 to 680.
    m_dropVolume = nullptr;
  }
  m_DropBox->m_IsExecutingMouseEvents = true;
  m_DropBox->m_CursorID = kPuzzleCursor;
  m_DropBox->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnWindowClick(); });

  // Holds the snapped pieces. It is added before the front panel, and OnSnapToFinal moves a piece
  // here from the panel, which is the parent of the loose ones.
  m_behindPanel = new TBaseSceneNode(TVec3(0, 0, 0), m_bgRoot);
  m_behindPanel->SetName("behindPanel");
  m_foreground = NewPicture("FrontPanel", kFolder + "FG.png", m_bgRoot, 0.0f, 0.0f);

  for (int32_t i = 0; i < kGlass; ++i) {
    auto* piece = new TWindowPiece(i, EGlassPiece, "Piece" + std::to_string(i), "TOOL_WindowPiece" + std::to_string(i),
                                   kFolder + "Pieces\\" + std::to_string(i) + ".png", this);
    m_glassPieces[static_cast<size_t>(i)] = piece;
    m_foreground->AddChild(piece, true);
  }
  for (int32_t i = 0; i < kStars; ++i) {
    // Star pictures count from 1 while names, tools and indexes count from 0: index 0 is Star0
    // with TOOL_StarPiece0 and star1.png.
    auto* piece = new TWindowPiece(i, EStarPiece, "Star" + std::to_string(i), "TOOL_StarPiece" + std::to_string(i),
                                   kFolder + "Pieces\\star" + std::to_string(i + 1) + ".png", this);
    m_starPieces[static_cast<size_t>(i)] = piece;
    m_foreground->AddChild(piece, true);
  }

  m_final = NewPicture("final", kFolder + "AMB_Completed_stain_glass_window.png", m_bgRoot, 0.0f, 0.0f, 0.0f);
  Show(m_final, false);
  m_finalGlow = NewPicture("finalGlow", kFolder + "AMB_Glow_light.png", m_bgRoot, 0.0f, 0.0f, 0.0f);
  m_finalGlow->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
  Show(m_finalGlow, false);

  m_emitterFinal = new TBaseSceneNode(TVec3(0, 0, 0), m_bgRoot);
  m_emitterFinal->SetName("emitterFinal");
  const TVec3 middle(512, 384, 0), pop(166, 169, 0);
  m_emitterFinal->AddParticleEmitter("Stained_Explosion", "STAINED_SNAP", &middle, true, false, false);
  m_emitterFinal->AddParticleEmitter("Stained_good", "STAINED_CRACK", &middle, true, false, false);
  m_emitterFinal->AddParticleEmitter("Stained_pop", "STAINED_POP", &pop, true, false, false);
}

void TWindowPuzzleVignette::CreateAnimations() {
  m_finalFadeIn = std::make_unique<TAlphaAnim>(m_final, 0.0f, 1.0f, 1.25f, true);
  // The layers underneath are hidden only when the finished picture has faded in, so no gap shows
  // during the fade.
  m_finalFadeIn->AddOnStopAnimationListener([this] { OnFinalFadeInStop(); });
  m_finalGlowFade =
      std::make_unique<TFadeHoldFadeAnim>(m_finalGlow, 0.0f, -1.0f, -0.4f, 300.0f, 2000.0f, 1200.0f, false, false);
  m_finalGlowFade->SetEaseType(EEaseOut);
  // The glow's three durations add up to 300 + 2000 + 1200 = 3500, so the 3600 delay lets it
  // finish before the screen changes.
  m_finalDelay = std::make_unique<TDelayAnim>(false, 3600.0f, [this] { OnFinalDelayStop(); });
}

void TWindowPuzzleVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  for (int32_t i = 0; i < kGlass; ++i) {
    TWindowPiece* piece = m_glassPieces[static_cast<size_t>(i)];
    const bool placed = m_saveState->GetGlassPlaced(i);
    if (placed) {
      // A loose piece comes back exactly as it was left. For a complete one the snap replaces both
      // values with the table's place and angle 0, so its stored place need not be exact.
      piece->Transform()->SetRotation(m_saveState->GetGlassAngles(i));
      piece->Transform()->m_Position = m_saveState->GetGlassPos(i);
      if (m_saveState->GetGlassComplete(i)) piece->SnapToFinal(false);
    }
    // Unplaced pieces exist from the start but stay hidden until they are dropped in.
    Show(piece, placed);
  }
  for (int32_t i = 0; i < kStars; ++i) {
    TWindowPiece* piece = m_starPieces[static_cast<size_t>(i)];
    const bool placed = m_saveState->GetStarsPlaced(i);
    if (placed) {
      piece->Transform()->SetRotation(m_saveState->GetStarAngles(i));
      piece->Transform()->m_Position = m_saveState->GetStarPos(i);
      if (m_saveState->GetStarsComplete(i)) piece->SnapToFinal(false);
    }
    Show(piece, placed);
  }
  // The gauge charges only while every piece is in the window and the puzzle is still unsolved.
  SetSkipActive(!m_saveState->m_Finished && m_saveState->AllPlaced());
  Show(m_DropBox, !m_saveState->m_Finished);
  // Goes straight to the finished picture. The delay is not started, so reopening a solved window
  // does not send the player away.
  if (m_saveState->m_Finished) FadeFinal(false);
  CheckDropBoxCursor();
}

bool TWindowPuzzleVignette::Update(float frameTime) { return TPersistentVignette::Update(frameTime); }

void TWindowPuzzleVignette::OnVignetteOpened() {
  TPersistentVignette::OnVignetteOpened();
  PlaySoundEvent(kAmbience);
  // Wakes the loose pieces that OnExitPress put to sleep, since the same puzzle object can be
  // opened again.
  EnableClicks();
  // Whatever the player held is taken off the pointer on opening, so a piece has to be picked up
  // again to be dropped here.
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}

void TWindowPuzzleVignette::OnVignetteClosed() {
  TPersistentVignette::OnVignetteClosed();
  // Ends the ambience that OnVignetteOpened started.
  StopSoundEvent(kAmbience);
}

// Gives null for an unknown kind or an index out of range. The report handlers check for that;
// loops over the valid ranges use the result directly.
TWindowPiece* TWindowPuzzleVignette::Piece(EWindowPieceType type, int32_t index) const {
  if (type == EGlassPiece && index >= 0 && index < kGlass) return m_glassPieces[static_cast<size_t>(index)];
  if (type == EStarPiece && index >= 0 && index < kStars) return m_starPieces[static_cast<size_t>(index)];
  return nullptr;
}

void TWindowPuzzleVignette::EnableClicks() {
  for (int32_t i = 0; i < kGlass + kStars; ++i) {
    const bool glass = i < kGlass;
    // One counter runs over both sets: the first kGlass values are glass, and i == kGlass is star
    // 0.
    const int32_t k = glass ? i : i - kGlass;
    TWindowPiece* piece = Piece(glass ? EGlassPiece : EStarPiece, k);
    if (!(glass ? m_saveState->GetGlassPlaced(k) : m_saveState->GetStarsPlaced(k))) continue;
    // Complete pieces stay deaf, so a snapped one cannot be dragged off its place.
    const bool open = !(glass ? m_saveState->GetGlassComplete(k) : m_saveState->GetStarsComplete(k));
    piece->m_IsExecutingMouseEvents = open;
    piece->DragCollision()->m_IsExecutingMouseEvents = open;
  }
}

void TWindowPuzzleVignette::DisableClicks() {
  for (int32_t i = 0; i < kGlass + kStars; ++i) {
    const bool glass = i < kGlass;
    const int32_t k = glass ? i : i - kGlass;
    TWindowPiece* piece = Piece(glass ? EGlassPiece : EStarPiece, k);
    if (!(glass ? m_saveState->GetGlassPlaced(k) : m_saveState->GetStarsPlaced(k))) continue;
    piece->m_IsExecutingMouseEvents = false;
    piece->DragCollision()->m_IsExecutingMouseEvents = false;
  }
}

void TWindowPuzzleVignette::OnExitPress() {
  // Done before the screen change is asked for, so no piece can be picked up while the puzzle is
  // on its way out.
  DisableClicks();
  GotoScreenSet("data\\CryptInt.level", "INTERIOR");
}

// ---------------------------------------------------------------------------------------
// Dropping stacks

bool TWindowPuzzleVignette::ItemIsPiece(const std::string& item) {
  return item == kStarItem || item == kGlassItem || item == kDebugItem;
}

void TWindowPuzzleVignette::OnWindowClick() {
  const std::string held = GetItemNameOnCursor();
  // Pieces are tested first, so a held stack never brings up a tip, even when its set is already
  // full and AddPieceToWindow does nothing.
  if (ItemIsPiece(held)) {
    AddPieceToWindow(held, true);
  } else if (held.empty() && m_saveState->AllPlaced()) {
    ShowTip("TIP_CryptWindow_FinishArranging");
  } else if (held.empty()) {
    ShowTip("TIP_CryptWindow_NeedPiece");
  } else {
    ShowTip("TIP_CryptWindow_NeedPiece_WrongItem");
  }
}

void TWindowPuzzleVignette::AddPieceToWindow(const std::string& item, bool animate) {
  // Read before anything is removed, because the removals below shrink the stack.
  const int32_t n = GetNumberItems(item);
  const bool debug = item == kDebugItem;
  EWindowPieceType type = ENotWindowType;
  int32_t left = 0;
  // The debug item fills the missing glass on one drop and the missing stars on the next, as only
  // one branch runs per call.
  if ((item == kGlassItem || debug) && !m_saveState->AllGlassPlaced()) {
    type = EGlassPiece;
    left = kGlass - m_saveState->GetNumGlassPlaced();
  } else if ((item == kStarItem || debug) && !m_saveState->AllStarsPlaced()) {
    type = EStarPiece;
    left = kStars - m_saveState->GetNumStarsPlaced();
  } else {
    // The set is full or the item is no piece: nothing is placed and no item is used up.
    return;
  }
  // A stack larger than the pieces still missing places only those and uses up only as
  // many of its items.
  const int32_t count = debug ? left : std::min(n, left);
  AddPiecesToWindow(type, count, animate);
  // Matters for the debug item, where count can exceed the stack: one item that places 7 stars is
  // removed once.
  const int32_t removals = std::min(n, count);
  for (int32_t k = 0; k < removals; ++k) RemoveItemFromPlayerInventoryNoDrop(item);
  CheckDropBoxCursor();
}

void TWindowPuzzleVignette::AddGlassPiecesToWindow(int32_t count, bool animate) { AddPiecesToWindow(EGlassPiece, count, animate); }

void TWindowPuzzleVignette::AddStarPiecesToWindow(int32_t count, bool animate) { AddPiecesToWindow(EStarPiece, count, animate); }

void TWindowPuzzleVignette::AddPiecesToWindow(EWindowPieceType type, int32_t count, bool animate) {
  const bool glass = type == EGlassPiece;
  // The number already placed serves as the first free index, which holds because pieces go in by
  // rising index without gaps. It is read once here, since each AddToWindow raises it.
  const int32_t start = glass ? m_saveState->GetNumGlassPlaced() : m_saveState->GetNumStarsPlaced();
  const int32_t size = glass ? kGlass : kStars;
  // Keeps every index inside the set, so Piece cannot return null below. A count of zero or less
  // skips the loop.
  count = std::min(count, size - start);
  for (int32_t k = 0; k < count; ++k) {
    // Runs from 0 to just under 1: with four pieces it is 0, 0.25, 0.5 and 0.75.
    const double t = static_cast<double>(k) / count;
    const int32_t j = start + k;
    TWindowPiece* piece = Piece(type, j);
    // Must precede the scatter, whose slide starts from the place under the mouse that this sets.
    piece->AddToWindow();
    // Asked after each piece, since the one just added may be the last missing.
    SetSkipActive(!m_saveState->m_Finished && m_saveState->AllPlaced());
    // A single piece stays under the mouse; only a larger drop is spread out.
    if (animate && count > 1) {
      // The column follows the piece's index, not its place in this drop.
      TVec3 spot;
      // Even indexes climb the left column and odd ones descend the right. Four pieces from index
      // 0 get Y 583 on the left, 188.5 on the right, 320 on the left and 451.5 on the right; X is
      // random within the column.
      if (j % 2 == 0) {
        spot.SetVec(static_cast<float>(kLeftMinX + Random(kLeftMaxX - kLeftMinX + 1)),
                    static_cast<float>(kColumnBottom + (kColumnTop - kColumnBottom) * t), 0.0f);
      } else {
        spot.SetVec(static_cast<float>(kRightMinX + Random(kRightMaxX - kRightMinX + 1)),
                    static_cast<float>(kColumnBottom + (kColumnTop - kColumnBottom) * (1.0 - t)), 0.0f);
      }
      piece->Scatter(spot);
    }
  }
  if (animate) PlaySoundEvent("SFX_DropPiece");
}

void TWindowPuzzleVignette::CheckDropBoxCursor() {
  // Changes the cursor one way only: nothing here takes a piece out of the window again.
  if (m_saveState->AllPlaced()) m_DropBox->m_CursorID = kPointerCursor;
}

// Pushes a square of the given size back inside the drop area and tells whether it had to. With
// size 100, X 1000 becomes 974 because 1000 + 50 passes 1024, while X 974 just touches the edge
// and stays.
bool TWindowPuzzleVignette::AdjustPos(TVec3& pos, float size) const {
  const float half = size / 2.0f;
  const TVec3 lo = m_dropVolume != nullptr ? m_dropVolume->m_Min : TVec3(0, 0, 0);
  const TVec3 hi = m_dropVolume != nullptr ? m_dropVolume->m_Max : TVec3(1024, 680, 0);
  bool moved = false;
  if (pos.m_X + half > hi.m_X) pos.m_X = hi.m_X - half, moved = true;
  if (pos.m_Y + half > hi.m_Y) pos.m_Y = hi.m_Y - half, moved = true;
  // The left and top limits are tested last, so they win for a piece too large to fit both ways.
  if (pos.m_X - half < lo.m_X) pos.m_X = lo.m_X + half, moved = true;
  if (pos.m_Y - half < lo.m_Y) pos.m_Y = lo.m_Y + half, moved = true;
  return moved;
}

// ---------------------------------------------------------------------------------------
// The pieces' reports

void TWindowPuzzleVignette::OnAddToWindow(EWindowPieceType type, int32_t index) {
  TWindowPiece* piece = Piece(type, index);
  if (piece == nullptr) return;
  if (type == EGlassPiece) {
    // Takes the place from the live node, so the piece must already have been moved. The angle is
    // left to the rotate and slide reports.
    m_saveState->SetGlassPos(index, piece->Transform()->m_Position);
    m_saveState->SetGlassPlaced(index, true);
  } else {
    m_saveState->SetStarPos(index, piece->Transform()->m_Position);
    m_saveState->SetStarsPlaced(index, true);
  }
}

void TWindowPuzzleVignette::OnPieceRotateRelease(EWindowPieceType type, int32_t index) {
  TWindowPiece* piece = Piece(type, index);
  if (piece == nullptr) return;
  if (type == EGlassPiece) {
    m_saveState->SetGlassAngles(index, piece->Transform()->Rotation());
  } else {
    m_saveState->SetStarAngles(index, piece->Transform()->Rotation());
  }
}

void TWindowPuzzleVignette::OnPieceMoveFrame(EWindowPieceType type, int32_t index) {
  TWindowPiece* piece = Piece(type, index);
  if (piece == nullptr) return;
  if (type == EGlassPiece) {
    // Place and angle are stored on each slide frame as well as at its end, so the record follows
    // the piece even if the slide is cut short.
    m_saveState->SetGlassPos(index, piece->Transform()->m_Position);
    m_saveState->SetGlassAngles(index, piece->Transform()->Rotation());
  } else {
    m_saveState->SetStarPos(index, piece->Transform()->m_Position);
    m_saveState->SetStarAngles(index, piece->Transform()->Rotation());
  }
}

void TWindowPuzzleVignette::OnPieceDragRelease(EWindowPieceType type, int32_t index) {
  TWindowPiece* piece = Piece(type, index);
  if (piece == nullptr) return;
  TVec3 pos = piece->Transform()->m_Position;
  // The longer side counts for both directions, whatever the piece's turn: a 120 x 60 piece is
  // kept 60 units from every edge.
  const float size = static_cast<float>(std::max(piece->GetCurrentVisualWidth(), piece->GetCurrentVisualHeight()));
  const bool moved = AdjustPos(pos, size);
  if (type == EGlassPiece) {
    m_saveState->SetGlassPos(index, pos);
  } else {
    m_saveState->SetStarPos(index, pos);
  }
  // The corrected place must be in the record by now, because the piece reads its target from
  // there. It slides only when it was pushed back; otherwise the target is where it already lies.
  piece->SnapToSaveState(moved);
}

void TWindowPuzzleVignette::OnSnapToFinal(EWindowPieceType type, int32_t index) {
  TWindowPiece* piece = Piece(type, index);
  if (piece == nullptr) return;
  // Leaving the front panel for this node is what puts the piece behind the panel.
  piece->ChangeParent(m_behindPanel);
  if (type == EGlassPiece) {
    m_saveState->SetGlassComplete(index, true);
  } else {
    m_saveState->SetStarsComplete(index, true);
  }
  // The first snap raises the music by one layer. The global value remembers it, so later snaps
  // and restored pieces do not raise it again.
  if (GetGlobalFriendlyValue(kFirstSnap) != 1.0f) {
    SetGlobalFriendlyValue(kFirstSnap, 1.0f);
    IncMusicLayer();
  }
}

TVec3 TWindowPuzzleVignette::GetGlassDesiredPos(int32_t index) {
  // An index out of range gives the origin instead of reading past the table.
  if (index < 0 || index >= kGlass) return TVec3(0, 0, 0);
  return TVec3(kGlassPlaces[index][0], kGlassPlaces[index][1], 0);
}

TVec3 TWindowPuzzleVignette::GetStarDesiredPos(int32_t index) {
  if (index < 0 || index >= kStars) return TVec3(0, 0, 0);
  return TVec3(kStarPlaces[index][0], kStarPlaces[index][1], 0);
}

TVec3 TWindowPuzzleVignette::GetPieceDesiredPos(EWindowPieceType type, int32_t index) const {
  if (type == EGlassPiece) return GetGlassDesiredPos(index);
  if (type == EStarPiece) return GetStarDesiredPos(index);
  return TVec3(0, 0, 0);
}

TVec3 TWindowPuzzleVignette::StoredPos(EWindowPieceType type, int32_t index) const {
  // Every kind but glass reads the star record, so callers must pass a real piece kind.
  return type == EGlassPiece ? m_saveState->GetGlassPos(index) : m_saveState->GetStarPos(index);
}

bool TWindowPuzzleVignette::IsGlassDesiredPos(int32_t index) const {
  const TWindowPiece* piece = Piece(EGlassPiece, index);
  // Measured from the live node, not the record. Glass 0 belongs at (621, 213.5): at (631, 223.5)
  // it is about 14.1 away and fits, at (634, 226.5) about 18.4 and does not.
  return piece != nullptr && GetGlassDesiredPos(index).GetDistance(piece->Transform()->m_Position) <= kPlaceTolerance;
}

bool TWindowPuzzleVignette::IsGlassDesiredAngle(int32_t index) const {
  const TWindowPiece* piece = Piece(EGlassPiece, index);
  return piece != nullptr && UprightEnough(piece->Transform()->Rotation());
}

bool TWindowPuzzleVignette::IsGlassComplete(int32_t index) const {
  // The placed flag keeps a hidden piece from counting. This is a live test and differs from the
  // record's complete flag, which is set only on snapping.
  return IsGlassDesiredPos(index) && IsGlassDesiredAngle(index) && m_saveState->GetGlassPlaced(index);
}

bool TWindowPuzzleVignette::IsStarDesiredPos(int32_t index) const {
  const TWindowPiece* piece = Piece(EStarPiece, index);
  return piece != nullptr && GetStarDesiredPos(index).GetDistance(piece->Transform()->m_Position) <= kPlaceTolerance;
}

bool TWindowPuzzleVignette::IsStarDesiredAngle(int32_t index) const {
  const TWindowPiece* piece = Piece(EStarPiece, index);
  return piece != nullptr && UprightEnough(piece->Transform()->Rotation());
}

bool TWindowPuzzleVignette::IsStarComplete(int32_t index) const {
  // The same three conditions as for glass, against the star table and the star flags.
  return IsStarDesiredPos(index) && IsStarDesiredAngle(index) && m_saveState->GetStarsPlaced(index);
}

bool TWindowPuzzleVignette::IsPieceComplete(EWindowPieceType type, int32_t index) const {
  if (type == EGlassPiece) return IsGlassComplete(index);
  if (type == EStarPiece) return IsStarComplete(index);
  return false;
}

// ---------------------------------------------------------------------------------------
// The end

void TWindowPuzzleVignette::CheckWinState() {
  // Live places and angles, not the complete flags, and whatever the finished flag says.
  for (int32_t i = 0; i < kGlass; ++i)
    if (!IsPieceComplete(EGlassPiece, i)) return;
  for (int32_t i = 0; i < kStars; ++i)
    if (!IsPieceComplete(EStarPiece, i)) return;
  // Reached only when no piece failed. The one just released may still be a few units off; its own
  // release handler snaps it after this returns.
  StartWinState();
}

void TWindowPuzzleVignette::StartWinState() {
  PlaySoundEvent("SFX_Complete");
  // The gauge must not trigger a skip during the ending, as that would run this whole sequence
  // again.
  SetSkipActive(false);
  IncMusicLayer();
  // With the exit gone, the delay started in FadeFinal is what takes the player out.
  Show(m_Exit, false);
  SetGlobalFriendlyValue("G_StainedWindowComplete", 1.0f);
  // Set as soon as the win starts, so a puzzle rebuilt from this record opens on the finished
  // picture even if the ending was cut short.
  m_saveState->m_Finished = true;
  Show(m_DropBox, false);
  // Snapped pieces have had their glow hidden; this shows it again on all of them at once,
  // starting from alpha 0.
  for (TWindowPiece* piece : m_glassPieces) piece->Glow(0.0f);
  for (TWindowPiece* piece : m_starPieces) piece->Glow(0.0f);
  SetTaskStepComplete("TASK_COMPLETE_STAINED_GLASS", "COMPLETE_WINDOW");
  // Starts the three emitters of this node together.
  m_emitterFinal->StartParticleEmitterGroup();
  FadeFinal(true);
}

void TWindowPuzzleVignette::FadeFinal(bool animate) {
  Show(m_final, true);
  if (animate) {
    Show(m_finalGlow, true);
    m_finalGlowFade->StartAnimation();
    m_finalFadeIn->StartAnimation();
    // Runs beside the two fades and not after them, so its 3600 counts from the start of the
    // ending.
    m_finalDelay->StartAnimation();
  } else {
    // Without animation the end state of the fade is applied directly, and neither glow nor delay
    // runs.
    OnFinalFadeInStop();
  }
}

void TWindowPuzzleVignette::OnFinalFadeInStop() {
  Show(m_Background, false);
  // The pieces hang under this node and the front panel, so hiding the two removes them as well.
  Show(m_behindPanel, false);
  Show(m_foreground, false);
  Show(m_final, true);
  // Needed on the direct route, where no fade has raised the alpha.
  m_final->Transform()->m_Alpha = 1.0f;
}

// Runs only after an animated ending and leads to the same screen as the exit strip.
void TWindowPuzzleVignette::OnFinalDelayStop() { GotoScreenSet("data\\CryptInt.level", "INTERIOR"); }

void TWindowPuzzleVignette::OnSkip() {
  SetSkipActive(false);
  for (int32_t i = 0; i < kGlass; ++i) {
    TWindowPiece* piece = m_glassPieces[static_cast<size_t>(i)];
    // Marks a missing piece as placed and shows it. The place under the mouse that it gets is
    // overwritten by the snap that follows.
    if (!m_saveState->GetGlassPlaced(i)) piece->AddToWindow();
    // Snapped without sound or glow, so the pieces do not all play their effect at once;
    // StartWinState lights them together.
    piece->SnapToFinal(false);
  }
  for (int32_t i = 0; i < kStars; ++i) {
    TWindowPiece* piece = m_starPieces[static_cast<size_t>(i)];
    if (!m_saveState->GetStarsPlaced(i)) piece->AddToWindow();
    piece->SnapToFinal(false);
  }
  // Called directly: every piece has just been put in place, so CheckWinState is not needed.
  StartWinState();
  TPersistentVignette::OnSkip();
}
