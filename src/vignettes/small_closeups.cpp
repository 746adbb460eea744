/*
 * Builds each close-up from pictures under a root and wires its clicks to small handlers. The
 * public constructors load the background first and pass it to a private one, because the frame's
 * shape or radius is taken from that picture. The private ones then make the root and the objects,
 * and the chest finally applies its record. Chest presses write the record's flags, on which both
 * completion and the next rebuild depend. The rail bench keeps no record and links its dots to
 * animations through their user data.
 */
#include "vignettes/small_closeups.h"

#include <string>

#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

// One step of an 8-bit alpha channel, so the faintest non-zero pixel has exactly this value.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
constexpr int32_t kHandCursor = 14;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// The background, its centre on (x, y). A picture that cannot be read is logged; the frame
// then has no size and nothing inside.
TSceneNode* NewBackground(int32_t kind, const std::string& path, float x, float y) {
  // Made without a parent at the origin, because its size must be known before it can be centred.
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(kind) + ": its background " + path +
             " could not be read");
  // A 400 by 300 picture centred on (512, 380) is placed at (312, 230).
  node->Transform()->m_Position.SetVec(x - Width(node) / 2.0f, y - Height(node) / 2.0f, 0.0f);
  return node;
}

// A node whose picture could not be read has no visual to hold the volume.
void AddHit(TSceneNode* node, TBoundingVolume* volume) {
  // The caller gives the volume away in either case: a refused one is deleted here, so it must not
  // be used after the call.
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
}

// Used when a close-up is rebuilt from its record. The press handlers themselves only switch off
// the mouse events and do not hide the node.
void HideTaken(TSceneNode* node) {
  node->Transform()->SetVisible(false);
  node->m_IsExecutingMouseEvents = false;
}

// The position counts from the parent, which must not be null.
TInventoryItemSceneNode* NewPickUp(const std::string& item, const std::string& visual, const std::string& path,
                                   TBaseSceneNode* parent, float x, float y) {
  auto* node = new TInventoryItemSceneNode(item, visual, path, true);
  node->SetName(visual);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The shipwreck chest

namespace {
const std::string kChestArt = "DATA\\ART\\Chapter1\\Shipwreck_Scene_Set\\Vignette\\Chest\\";
}

TSIChest::TSIChest(TSIChestSaveState* saveState)
    : TSIChest(saveState, NewBackground(ESIChest, kChestArt + "BKG.png", 512.0f, 380.0f)) {}

TSIChest::TSIChest(TSIChestSaveState* saveState, TSceneNode* background)
    : TCustomCollisionVignette(background, ESIChest), m_saveState(saveState), m_background(background) {
  // Done in the body because m_ownRecord is declared after m_saveState and is not yet constructed
  // while the initialiser list sets the latter. The record given may be null, so nothing may read
  // it before this line.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  // The chest's visible pixels are the inside of the frame.
  AddHit(m_background, new TPixelPerfectCollision(m_background, kPixelAlphaThreshold, ""));
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  // Must follow CreateObjects, since it works on the item nodes made there.
  ApplySaveState();
}

TSIChest::~TSIChest() = default;

void TSIChest::CreateObjects() {
  m_SundialPiece1 = NewPickUp("TOOL_WCSundialPiece1", "Sundial", kChestArt + "Sundial_piece1.png", m_background, 140.0f,
                              141.0f);
  m_SundialPiece1->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSundialPiecePressed(); });
  m_Cannon = NewPickUp("TOOL_SCannon", "Cannon", kChestArt + "TOOL_Cannon.png", m_background, 103.0f, 160.0f);
  m_Cannon->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCannonPressed(); });
}

void TSIChest::ApplySaveState() {
  if (m_saveState->m_CannonTaken) HideTaken(m_Cannon);
  if (m_saveState->m_SundialTaken) HideTaken(m_SundialPiece1);
}

// The two items can be taken in either order, and the second press completes the record. With the
// cannon first, m_SundialTaken is still false and nothing completes; the sundial press then finds
// m_CannonTaken set. Each handler must therefore set its own flag and test the other's.
void TSIChest::OnCannonPressed() {
  // Switched off first, so that a second click cannot run the task step again.
  m_Cannon->m_IsExecutingMouseEvents = false;
  m_saveState->m_CannonTaken = true;
  SetTaskStepComplete("TASK_KILL_SHARKS", "PICK_UP_CANNON");
  // This script variable follows the cannon alone, while the record's completion waits for both
  // items.
  SetGlobalFriendlyValue("SIChestComplete", 1.0f);
  if (m_saveState->m_SundialTaken) m_saveState->SetCompleted(true);
}

void TSIChest::OnSundialPiecePressed() {
  m_SundialPiece1->m_IsExecutingMouseEvents = false;
  SetTaskStepComplete("TASK_SUNDIAL_PIECES_FOUND", "PICK_UP_SUNDIAL_PIECE_1");
  m_saveState->m_SundialTaken = true;
  if (m_saveState->m_CannonTaken) m_saveState->SetCompleted(true);
}

// ---------------------------------------------------------------------------------------
// The candle solution sketch

namespace {
const std::string kCandleArt = "data\\ART\\Chapter2\\Library_Desk\\DESK\\vignettes\\puzzle_solution\\";
constexpr float kCandleX = 312.0f, kCandleY = 450.0f;
}

TLCandleSolutionVignette::TLCandleSolutionVignette(TLCandleSolutionSaveState* saveState)
    : TLCandleSolutionVignette(saveState, NewBackground(ELCandleSolution, kCandleArt + "BG.png", kCandleX, kCandleY)) {}

// The circle's radius is half the picture's width, whatever its height: 480 pixels give 240. The
// parameter is used instead of m_background because the base is initialised before the members.
TLCandleSolutionVignette::TLCandleSolutionVignette(TLCandleSolutionSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ELCandleSolution, kCandleX, kCandleY, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  // Makes sure that there is a record before OnVignetteOpened writes to it.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  // Nothing of the record shows: the sketch looks the same every time.
}

TLCandleSolutionVignette::~TLCandleSolutionVignette() = default;

void TLCandleSolutionVignette::CreateObjects() {
  // The hit circle below is in the sheet's own coordinates: around (223, 243) with radius 155 it
  // spans x from 68 to 378 and y from 88 to 398. Moving the sheet moves the circle with it.
  m_Paper = NewPicture("Paper", kCandleArt + "AMB_Sketch.png", m_background, 76.0f, 78.0f);
  // Only the drawn part of the sheet answers, not its blank margins.
  AddHit(m_Paper, new TBoundingCircle(TVec3(223.0f, 243.0f, 0.0f), 155.0f, ""));
  m_Paper->m_IsExecutingMouseEvents = true;
  m_Paper->SetOnMouseLeftButtonPressCallBackFunction([this] { OnPaperPressed(); });
  // The cover gets no hit volume and no handler here; it is only a picture.
  m_Cover = NewPicture("Cover", kCandleArt + "AMB_Red_cloth_book.png", m_background, -27.0f, -8.0f);
}

void TLCandleSolutionVignette::OnPaperPressed() { ShowTip("tip_candlepuzzlesolution"); }

void TLCandleSolutionVignette::OnVignetteOpened() {
  // Cleared on every opening, not just the first; repeating it changes nothing.
  m_saveState->m_ShowSparkle = false;
  TCircleVignette::OnVignetteOpened();
}

// ---------------------------------------------------------------------------------------
// The placeholders

TDozidaziRoomFishVignette::TDozidaziRoomFishVignette() : TPersistentVignette(EDozidaziRoomFish) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), m_VignetteRoot);
  m_Root->SetName("root");
}

namespace {
const std::string kRailArt = "DATA\\ART\\Minigames\\railTest\\";
constexpr float kRailX = 512.0f, kRailY = 400.0f;
}

TRailTest::TRailTest() : TRailTest(NewBackground(ERailTest, kRailArt + "bkg2.png", kRailX, kRailY)) {}

TRailTest::TRailTest(TSceneNode* background)
    : TCircleVignette(ERailTest, kRailX, kRailY, Width(background) / 2.0f), m_background(background) {
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  // The order matters: the animations are built on the dots, and the loop below takes the rails'
  // pointers, which the render callbacks use without a null test.
  CreateObjects();
  CreateAnimation();
  for (auto& rail : m_rails) {
    // The callback keeps a raw pointer, so a rail must not be replaced or freed while the
    // background can still be drawn.
    TRailSegmentAnim* drawn = rail.get();
    m_background->AddRenderFunctionCallBack([drawn] { drawn->Render(); });
  }
  m_oldReverseState = false;
  m_prevPathT = 0.0f;
}

TRailTest::~TRailTest() {
  // The dots point at the rails; the rails go before the tree that holds the dots.
  for (TSceneNode* dot : m_dots) dot->m_UserData = nullptr;
  // With their user data cleared, the dots' handlers return early instead of reaching a freed
  // rail.
  for (auto& rail : m_rails) rail.reset();
}

void TRailTest::CreateObjects() {
  for (TSceneNode*& dot : m_dots) {
    dot = NewPicture("dot", kRailArt + "dot.png", m_background, 0.0f, 0.0f);
    dot->AddFrameBoundingFrame(0, false);
    dot->m_IsExecutingMouseEvents = true;
    dot->m_CursorID = kHandCursor;
    // The position then refers to the middle of the picture instead of its corner. Both dots start
    // at the same place.
    dot->SetAnchorToImageCenter();
    TSceneNode* self = dot;
    dot->SetOnMouseLeftButtonPressCallBackFunction([this, self] { OnDotPress(self); });
    dot->SetOnMouseLeftButtonReleaseCallBackFunction([this, self] { OnDotRelease(self); });
    // Without this, letting go of the button away from the dot would leave its animation running.
    dot->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this, self] { OnDotRelease(self); });
  }
  m_axle = NewPicture("bar", kRailArt + "bar.png", m_background, 243.0f, 356.0f);
  m_axle->SetAnchorToImageCenter();
  const float arrowX[2] = {-150.0f, 150.0f};
  for (size_t i = 0; i < m_arrows.size(); ++i) {
    // The arrows are children of the bar, so their offsets of -150 and 150 count from it and they
    // move along with it.
    m_arrows[i] = NewPicture("arrow", kRailArt + "Arrow.png", m_axle, arrowX[i], 5.0f);
    m_arrows[i]->SetAnchorToImageCenter();
  }
}

void TRailTest::CreateAnimation() {
  // No rail points: the bench shows the drag machinery, not a track.
  for (size_t i = 0; i < m_dots.size(); ++i) {
    m_rails[i] = std::make_unique<TRailSegmentAnim>(m_dots[i], 2000.0f);
    // The handlers find a dot's rail only through this pointer. The rail stays owned by m_rails.
    m_dots[i]->m_UserData = m_rails[i].get();
  }
}

bool TRailTest::Update(float) { return false; }

void TRailTest::OnDotPress(TBaseSceneNode* node) {
  if (node == nullptr || node->m_UserData == nullptr) return;
  // Starts the animation only if the user data really is one; the cast yields null for another
  // type and the press is ignored.
  if (auto* rail = dynamic_cast<TBaseAnimation*>(node->m_UserData)) rail->StartAnimation();
}

void TRailTest::OnDotRelease(TBaseSceneNode* node) {
  if (node == nullptr || node->m_UserData == nullptr) return;
  // The same test as for the press, so a release with no rail attached does nothing.
  if (auto* rail = dynamic_cast<TBaseAnimation*>(node->m_UserData)) rail->StopAnimation();
}
