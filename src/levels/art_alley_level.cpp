/*
 * Runs a puzzle in which three blocks behind a sliding door each need a violin piece, and a brush
 * lever works both the door and the test of the blocks. The brush turns a drag into one of two
 * calls on the level, which moves the door or the blocks and updates the saved record. A passed
 * test leads through stop and hold listeners from the sliding blocks to a glow, then to a violin
 * that can be taken. Many steps have an unanimated form that goes straight to the end state, which
 * is how a saved game is restored.
 */
#include "levels/art_alley_level.h"

#include <cmath>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "levels/inventory_item_scene_node.h"
#include "levels/level_factory.h"
#include "levels/tree_room_common.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Path_to_Studio\\";
const char* const kViolinTask = "TASK_COMPLETE_VIOLIN_MARIONETTE";
const TVec3 kDoorClosed(358, 506.5f, 0);
const TVec3 kDoorOpen(299, 302.5f, 0);
// Degrees either side of rest. A drag acts as soon as it reaches 45; let go earlier, it acts
// beyond 10. From 3 or less the brush jumps back to rest instead of swinging.
constexpr float kBrushLimit = 45.0f;
constexpr float kBrushRelease = 10.0f;
constexpr float kBrushSnap = 3.0f;
constexpr float kBrushReturnDegreesPerMs = 0.03f;

// The offset places the violin piece inside its block; start and stop are the block's positions
// before and after a passed test.
struct TBlockRow {
  const char* block;
  const char* piece;
  TVec3 offset, start, stop;
  const char* item;
};
// Indexed by EBlockPiece, so the rows must keep the enum's order. The top block, for instance,
// slides from x 260 to 292, 32 to the right, while the middle one goes 23 to the left.
const TBlockRow kBlocks[ENumBlocks] = {
    {"AMB_Top_block.png", "AMB_Top_violin_piece.png", {40, 16, 0}, {260, 397, 0}, {292, 394, 0}, "TOOL_SBViolinPiece"},
    {"AMB_middle_block.png", "AMB_Middle_violin_piece.png", {29, 7, 0}, {335, 447, 0}, {312, 450, 0},
     "TOOL_AABViolinPiece"},
    {"AMB_Bottom_block.png", "AMB_Bottom_violin_piece.png", {34, 6, 0}, {288, 516, 0}, {317, 507, 0},
     "TOOL_DMEViolinPiece"},
};

// Null while no engine is published; the callers then leave glints out.
TGlintManager* Glints() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->GlintManager() : nullptr;
}

TSceneNode* Picture(const std::string& name, const std::string& file, const TVec3& at, TBaseSceneNode* parent) {
  return new TSceneNode(name, file, at, parent, true);
}

}  // namespace

std::string BlockToString(EBlockPiece block) {
  switch (block) {
    case EBlockTop:
      return "EBlockTop";
    case EBlockMid:
      return "EBlockMid";
    case EBlockBottom:
      return "EBlockBottom";
    default:
      return {};
  }
}

// =========================================================================================
// A block

TAABlock::TAABlock(TArtAlleyLevel* level, EBlockPiece block)
    : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_id(block), m_level(level) {
  // A block is two pictures: the block itself, and the violin piece over it, which stays at alpha
  // 0 until MakeComplete reveals it and turns on its mouse events.
  const TBlockRow& row = kBlocks[block];
  m_initPiece = Picture("complete", kArt + row.block, TVec3(0, 0, 0), this);
  tree_room::AddFrameHitBox(m_initPiece);
  m_initPiece->m_IsExecutingMouseEvents = true;
  m_initPiece->m_CursorID = 13;
  m_initPiece->SetOnMouseLeftButtonPressCallBackFunction([this] { OnInitPiecePress(); });
  m_finalPiece = Picture("incomplete", kArt + row.piece, row.offset, this);
  m_finalPiece->Transform()->m_Alpha = 0;
  tree_room::AddFrameHitBox(m_finalPiece);
  m_finalPiece->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCompletePress(); });

  // The level sets the start and stop positions after construction, so the points given here are
  // placeholders that MoveSuccess and MoveFail overwrite before each start.
  m_moveSuccess = std::make_unique<TLinePathTimeAnim>(this, m_posStart, m_posStop, 300, false, false);
  m_moveSuccess->AddOnStopAnimationListener([this] { OnMoveSuccessStop(); });
  m_moveAway = new TLinePathTimeAnim(this, m_posStart, m_posStop, 300, false, false);
  m_moveHold = new TDelayAnim(false, 300);
  m_moveHold->AddOnStartAnimationListener([this] { OnHoldStart(); });
  m_moveBack = new TLinePathTimeAnim(this, m_posStop, m_posStart, 300, false, false);
  // Away, hold and back take 300 ms each, so a failed test lasts 900 ms and ends where it began.
  m_moveFail = std::make_unique<TAnimationPath>(m_moveAway, false);
  m_moveFail->AddPathNode(m_moveHold);
  m_moveFail->AddPathNode(m_moveBack);
}

TAABlock::~TAABlock() { ReleaseAnimations(); }

// Called from the level's destructor and again from the block's own; the raw step pointers are
// touched only while the path that runs them still exists.
void TAABlock::ReleaseAnimations() {
  tree_room::QuietFree(m_moveSuccess);
  if (m_moveFail) {
    for (TBaseAnimation* a : {static_cast<TBaseAnimation*>(m_moveAway), static_cast<TBaseAnimation*>(m_moveHold),
                              static_cast<TBaseAnimation*>(m_moveBack)})
      tree_room::QuietFree(a);
    tree_room::QuietFree(m_moveFail);
  }
}

void TAABlock::OnInitPiecePress() {
  const std::string held = GetItemNameOnCursor();
  const std::string name = Name();
  const TArtAlleySaveState& r = *m_level->SaveState();
  // Checked before the single block, because once the violin is complete each block is fixed as
  // well and the other tip would win.
  if (r.m_violinComplete) {
    ShowTip("PUZZLE_" + name + "_CompleteNowRecess");
    tree_room::ReturnHeldItem();
    return;
  }
  if (r.GetBlockFixed(m_id)) {
    ShowTip("PUZZLE_" + name + "_Complete");
    tree_room::ReturnHeldItem();
    return;
  }
  // An item named "debug" fits whichever block is pressed.
  if (held == kBlocks[m_id].item || held == "debug") {
    PlaySoundEvent("SFX_PlaceStone");
    RemoveItemFromPlayerInventory(held);
    MakeComplete(true);
    // Puts the block into the saved record, which the brush test and the glints read.
    m_level->OnBlockComplete(m_id);
    const char* step = held == "TOOL_SBViolinPiece"    ? "PLACE_VIOLIN_PIECE_1"
                       : held == "TOOL_AABViolinPiece" ? "PLACE_VIOLIN_PIECE_2"
                                                       : "PLACE_VIOLIN_PIECE_3";
    SetTaskStepComplete(kViolinTask, step);
    return;
  }
  if (held.empty()) {
    ShowTip("PUZZLE_" + name + "_PartMissing");
    return;
  }
  ShowTip("PUZZLE_" + name + "_WrongItem");
  tree_room::ReturnHeldItem();
}

void TAABlock::OnCompletePress() {
  ShowTip("PUZZLE_" + Name() + (m_level->SaveState()->m_violinComplete ? "_CompleteNowRecess" : "_Complete"));
}

// A restore passes false: glints are added on screen entry, and fixed blocks are skipped there.
void TAABlock::MakeComplete(bool removeGlint) {
  m_initPiece->m_CursorID = 0;
  m_finalPiece->Transform()->m_Alpha = 1;
  m_finalPiece->m_IsExecutingMouseEvents = true;
  if (removeGlint) RemoveGlint();
}

// Hides the piece and leaves the block's own picture, since the whole violin now stands for the
// pieces.
void TAABlock::MakeRecess() { m_finalPiece->Transform()->SetVisible(false); }

void TAABlock::MoveSuccess(bool animate) {
  if (!animate) {
    // Calls the block's own handler directly, so listeners added by the level do not run; the
    // restore has to call MakeViolin itself.
    OnMoveSuccessStop();
    return;
  }
  m_moveSuccess->m_Point1 = m_posStart;
  m_moveSuccess->m_Point2 = m_posStop;
  m_moveSuccess->StartAnimation();
}

void TAABlock::OnMoveSuccessStop() { Transform()->m_Position = m_posStop; }

void TAABlock::MoveFail() {
  m_moveAway->m_Point1 = m_posStart;
  m_moveAway->m_Point2 = m_posStop;
  m_moveBack->m_Point1 = m_posStop;
  m_moveBack->m_Point2 = m_posStart;
  m_moveFail->StartAnimation();
}

void TAABlock::OnHoldStart() {
  if (m_level->IsLeaving()) return;
  // The blocks start together and reach the hold together, so each of them asks for this shake at
  // about the same moment.
  ShakeScreen(3, 300);
}

void TAABlock::AddGlint() {
  TGlintManager* glints = Glints();
  if (glints == nullptr) return;
  const std::string name = Name();
  // The glint sits at the middle of the piece: one 60 wide and 40 high gives (30, 20).
  auto centre = std::make_unique<TVec3>(static_cast<float>(m_finalPiece->GetCurrentVisualWidth()) / 2.0f,
                                        static_cast<float>(m_finalPiece->GetCurrentVisualHeight()) / 2.0f, 0.0f);
  // The block's name doubles as the group name, which is how RemoveGlint and ToggleGlint find it
  // again.
  glints->AddVignetteGlint(name, name, m_finalPiece, std::move(centre), true, nullptr);
  glints->SetGlintGroupActive(name, true);
}

void TAABlock::RemoveGlint() {
  if (TGlintManager* glints = Glints()) glints->RemoveGlintGroup(Name());
}

void TAABlock::ToggleGlint(bool active) {
  if (TGlintManager* glints = Glints()) glints->SetGlintGroupActive(Name(), active);
}

void TAABlock::SetOnSuccessStopCallback(std::function<void()> callback) {
  m_moveSuccess->AddOnStopAnimationListener(std::move(callback));
}

void TAABlock::SetOnFailHoldStartCallback(std::function<void()> callback) {
  m_moveHold->AddOnStartAnimationListener(std::move(callback));
}

// =========================================================================================
// The brush

TAABrush::TAABrush(TArtAlleyLevel* level) : TSceneNode("brush", kArt + "brush.png", false, true), m_level(level) {
  tree_room::AddFrameHitBox(this);
  Transform()->Anchor() = TVec3(0, static_cast<float>(GetCurrentVisualHeight()), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = 14;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  // A drag can end away from the brush; without this the rotation would go on following the mouse
  // after the button is up.
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });
  // Turned about its anchor, the bottom-left corner.
  m_mouseRotAnim = std::make_unique<TMouseRotationFixedPositionAnim>(this, TVec3(0, 0, 0), false, 0.0f, true);
  m_mouseRotAnim->SetLimitRotation(true);
  m_mouseRotAnim->SetLowerBound(-kBrushLimit);
  m_mouseRotAnim->SetUpperBound(kBrushLimit);
  m_mouseRotAnim->AddOnFrameListener([this] { OnMouseRotUpdate(); });
  // The angle 0 and duration 1 are placeholders; ReturnToStart sets both before starting it.
  m_returnToStartAnim = std::make_unique<TRotateByTimeAnim>(this, 0.0f, 1.0f, EEaseOut, false, false);
  m_returnToStartAnim->AddOnStopAnimationListener([this] { OnReturnToStartStop(); });
}

TAABrush::~TAABrush() { ReleaseAnimations(); }

void TAABrush::ReleaseAnimations() {
  tree_room::QuietFree(m_mouseRotAnim);
  tree_room::QuietFree(m_returnToStartAnim);
}

void TAABrush::OnPress() {
  if (m_returnToStartAnim->IsRunning()) return;
  PlaySoundEvent("SFX_Lever");
  m_mouseRotAnim->StartAnimation();
}

void TAABrush::OnMouseRotUpdate() {
  // A frame that arrives after the drag was stopped must not trigger the action again.
  if (!m_mouseRotAnim->IsRunning() || m_level->IsLeaving()) return;
  const float rotation = Transform()->Rotation();
  // A negative turn tests the blocks and a positive one works the door, here and in OnRelease.
  if (rotation <= -kBrushLimit) {
    m_level->OnBrushTest();
    ReturnToStart(true);
  } else if (rotation >= kBrushLimit) {
    m_level->OnBrushOpen();
    ReturnToStart(true);
  }
}

void TAABrush::OnRelease() {
  // Reaching the limit has already acted and stopped the drag, so the release that follows is
  // dropped. Otherwise one pull could open the door and then close it again.
  if (m_returnToStartAnim->IsRunning() || !m_mouseRotAnim->IsRunning()) return;
  const float rotation = Transform()->Rotation();
  if (rotation < -kBrushRelease)
    m_level->OnBrushTest();
  else if (rotation > kBrushRelease)
    m_level->OnBrushOpen();
  // For example, -12 tests the blocks and swings back, 7 does nothing but swing back, and 2 is
  // simply set to 0.
  ReturnToStart(std::fabs(rotation) > kBrushSnap);
}

void TAABrush::ReturnToStart(bool animate) {
  m_mouseRotAnim->StopAnimation();
  // The brush ignores the mouse until OnReturnToStartStop turns it on again.
  EnableMouse(false);
  if (!animate) {
    OnReturnToStartStop();
    return;
  }
  // Turns back by exactly the present angle at a constant average speed: from 45 degrees it turns
  // by -45 in 45 / 0.03 = 1500 ms.
  const float angle = -Transform()->Rotation();
  m_returnToStartAnim->m_RotateBy = angle;
  m_returnToStartAnim->SetDuration(std::fabs(angle) / kBrushReturnDegreesPerMs);
  m_returnToStartAnim->StartAnimation();
}

void TAABrush::OnReturnToStartStop() {
  if (m_level->IsLeaving()) return;
  // Sets rest exactly, which also serves the unanimated return and removes any rounding left by
  // the swing.
  Transform()->SetRotation(0);
  EnableMouse(true);
}

void TAABrush::EnableMouse(bool enable) { m_IsExecutingMouseEvents = enable; }

// =========================================================================================
// The level

TArtAlleyLevel::TArtAlleyLevel(TArtAlleySaveState* record)
    : TBaseLevelSceneGraph("PATH", EArtAlley),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TArtAlleyLevel")),
      m_saveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // The order matters: the animations take the nodes as targets, and the saved state is applied
  // through both.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TArtAlleyLevel::~TArtAlleyLevel() {
  // Freeing a running animation stops it; no stop listener may reach the game from here.
  m_Leaving = true;
  tree_room::QuietFree(m_doorOpen);
  tree_room::QuietFree(m_doorClose);
  tree_room::QuietFree(m_violinFadeIn);
  tree_room::QuietFree(m_violinGlowFade);
  // The nodes still exist at this point, so their animations can be released before the scene
  // frees them.
  for (TAABlock* block : m_blocks)
    if (block != nullptr) block->ReleaseAnimations();
  if (m_brush != nullptr) m_brush->ReleaseAnimations();
}

void TArtAlleyLevel::CreateObjects() {
  m_doorRoot = new TBaseSceneNode(TVec3(0, 0, 0), nullptr);
  AddNode(1, m_doorRoot, 1);
  m_brush = new TAABrush(this);
  m_brush->Transform()->m_Position = TVec3(120, 495, 0);
  AddNode(4, m_brush, 1);

  // Bottom first, so the upper blocks lie over the lower ones and the door over all.
  for (EBlockPiece block : {EBlockBottom, EBlockMid, EBlockTop}) {
    auto* node = new TAABlock(this, block);
    node->PosStart() = kBlocks[block].start;
    node->PosStop() = kBlocks[block].stop;
    node->Transform()->m_Position = kBlocks[block].start;
    m_doorRoot->AddChild(node, true);
    m_blocks[block] = node;
  }
  // The blocks start together with equal durations, so the bottom one reports for all three.
  // Listening to each would start the violin, or show the failure tip, three times.
  m_blocks[EBlockBottom]->SetOnSuccessStopCallback([this] { OnBlocksSuccessStop(); });
  m_blocks[EBlockBottom]->SetOnFailHoldStartCallback([this] { OnBlockFailHoldStart(); });

  m_violin = new TInventoryItemSceneNode("TOOL_AAStoneViolin", "ViolinComplete", kArt + "ViolinComplete.png", true);
  m_violin->Transform()->m_Position = TVec3(365.5f, 488.5f, 0);
  m_violin->Transform()->SetVisible(false);
  m_violin->SetOnMouseLeftButtonPressCallBackFunction([this] { OnViolinPress(); });
  m_doorRoot->AddChild(m_violin, true);

  m_violinGlow = Picture("glow", kArt + "AMB_Violin_completed_glow.png", TVec3(329, 410, 0), m_doorRoot);
  m_violinGlow->Transform()->m_Alpha = 0;
  m_shadow = Picture("shadow", kArt + "AMB_Front_shadow_on_top_of_top_block.png", TVec3(271, 392, 0), m_doorRoot);

  m_door = Picture("door", kArt + "AMB_alcovedoor.png", kDoorClosed, m_doorRoot);
  m_door->SetAnchorToImageCenter();
  tree_room::AddFrameHitBox(m_door);
  m_door->m_IsExecutingMouseEvents = true;
  m_door->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDoorPress(); });
}

void TArtAlleyLevel::CreateAnimations() {
  m_doorOpen = std::make_unique<TLinePathTimeAnim>(m_door, kDoorClosed, kDoorOpen, 2500, false, false);
  m_doorOpen->SetEaseType(EEaseIn);
  m_doorOpen->AddOnStopAnimationListener([this] { OnDoorOpenStop(); });
  m_doorClose = std::make_unique<TLinePathTimeAnim>(m_door, kDoorOpen, kDoorClosed, 2500, false, false);
  m_doorClose->SetEaseType(EEaseOut);
  m_doorClose->AddOnStopAnimationListener([this] { OnDoorCloseStop(); });
  m_violinFadeIn = std::make_unique<TAlphaAnim>(m_violin, 0.0f, 1.0f, 3.3333f, true);
  // The glow is additive: -1 is the full glow.
  m_violinGlowFade = std::make_unique<TFadeHoldFadeAnim>(m_violinGlow, 0.0f, -1.0f, 0.0f, 300, 300, 300, false, false);
  m_violinGlowFade->AddOnHoldStartListener([this] { OnViolinGlowFadeHoldStart(); });
  m_violinGlowFade->AddOnStopAnimationListener([this] { OnViolinGlowFadeStop(); });
}

void TArtAlleyLevel::ApplySaveState() {
  TArtAlleySaveState& r = *m_saveState;
  // Either call writes back the value just read, so the record does not change.
  if (r.m_doorOpen)
    OpenDoor(false);
  else
    CloseDoor(false);
  for (EBlockPiece block : {EBlockTop, EBlockMid, EBlockBottom})
    if (r.GetBlockFixed(block)) m_blocks[block]->MakeComplete(false);
  // Runs after the pieces are revealed, because MakeViolin hides them again, and before the taken
  // check, because it makes the violin visible.
  if (r.m_violinComplete) {
    MoveBlocksSuccess(false);
    MakeViolin(false);
  }
  // Taken before: the profile holds the violin and the step already.
  if (r.m_violinTaken) TakeViolin(false);
}

void TArtAlleyLevel::OnScreenEnter() { AddBlockGlints(); }

void TArtAlleyLevel::OnScreenExit() { RemoveBlockGlints(); }

void TArtAlleyLevel::OpenDoor(bool animate) {
  // Recorded when the slide starts, so leaving part way through restores a fully open door.
  m_saveState->m_doorOpen = true;
  if (!animate) {
    // The stop handler alone gives the final pose, without sound, shake or glint change.
    OnDoorOpenStop();
    return;
  }
  PlaySoundEvent("SFX_OpenDoor");
  ShakeScreen(3, 2500);
  // The path begins at the door's present position, not at the constant it was built with, and
  // still takes the full 2500 ms.
  m_doorOpen->m_Point1 = m_door->Transform()->Position();
  m_doorOpen->StartAnimation();
  ToggleBlockGlints(true);
}

void TArtAlleyLevel::CloseDoor(bool animate) {
  m_saveState->m_doorOpen = false;
  if (!animate) {
    OnDoorCloseStop();
    return;
  }
  PlaySoundEvent("SFX_OpenDoor");
  ShakeScreen(3, 2500);
  m_doorClose->m_Point1 = m_door->Transform()->Position();
  m_doorClose->StartAnimation();
  ToggleBlockGlints(false);
  // Closing makes the door pressable from its first moment, whereas opening takes that away only
  // once the slide has stopped.
  m_door->m_IsExecutingMouseEvents = true;
}

void TArtAlleyLevel::OnDoorOpenStop() {
  if (m_Leaving) return;
  m_door->m_IsExecutingMouseEvents = false;
  m_door->Transform()->m_Position = kDoorOpen;
}

void TArtAlleyLevel::OnDoorCloseStop() {
  if (m_Leaving) return;
  m_door->m_IsExecutingMouseEvents = true;
  m_door->Transform()->m_Position = kDoorClosed;
}

void TArtAlleyLevel::OnDoorPress() { ShowTip("PUZZLE_ArtAlley_DoorIsClearlyClosed"); }

void TArtAlleyLevel::OnBrushOpen() {
  // The same pull works both ways: it opens a closed door and closes an open one.
  if (!m_saveState->m_doorOpen) {
    OpenDoor(true);
    SetTaskStepComplete("TASK_BEAT_FROG_MINIGAME", "OPEN_HIDDEN_DOOR");
  } else {
    CloseDoor(true);
  }
}

void TArtAlleyLevel::OnBrushTest() {
  TArtAlleySaveState& r = *m_saveState;
  if (r.m_violinComplete) {
    ShowTip("PUZZLE_ArtAlley_ViolinCompleteStopMessingAround");
  } else if (r.IsAllBlocksFixed() && r.m_doorOpen) {
    MoveBlocksSuccess(true);
    // Recorded while the blocks are still sliding, so a save made from here on restores the
    // finished violin.
    r.m_violinComplete = true;
    SetTaskStepComplete(kViolinTask, "PUSH_BRUSH");
  } else {
    MoveBlocksFail(true);
  }
}

void TArtAlleyLevel::MoveBlocksSuccess(bool animate) {
  for (TAABlock* block : m_blocks) block->MoveSuccess(animate);
  if (animate) PlaySoundEvent("SFX_BlocksComplete");
}

void TArtAlleyLevel::MoveBlocksFail(bool animate) {
  // A failed test ends where it began, so without animation there is nothing to apply.
  if (!animate) return;
  for (TAABlock* block : m_blocks) block->MoveFail();
  PlaySoundEvent("SFX_BlocksIncorrect");
}

void TArtAlleyLevel::OnBlocksSuccessStop() {
  if (m_Leaving) return;
  MakeViolin(true);
}

void TArtAlleyLevel::OnBlockFailHoldStart() {
  if (m_Leaving) return;
  ShowTip(m_saveState->m_doorOpen ? "PUZZLE_ArtAlley_SomethingIsMissing" : "PUZZLE_ArtAlley_MaybeYouShouldOpenDoor");
}

void TArtAlleyLevel::MakeViolin(bool animate) {
  if (!animate) {
    OnViolinGlowFadeStop();
    return;
  }
  SetItemPath("EMITTER_ViolinGood", "On");
  // The glow rises for 300 ms, the hold then starts the violin's fade-in, and at 900 ms the stop
  // hides the separate pieces.
  m_violinGlowFade->StartAnimation();
}

void TArtAlleyLevel::OnViolinGlowFadeHoldStart() {
  if (m_Leaving) return;
  // Alpha goes to 0 before the node is shown, so the violin cannot appear at full strength ahead
  // of its fade.
  m_violin->Transform()->m_Alpha = 0;
  m_violin->Transform()->SetVisible(true);
  m_violinFadeIn->StartAnimation();
}

void TArtAlleyLevel::OnViolinGlowFadeStop() {
  if (m_Leaving) return;
  // Needed for the unanimated route, which skips the hold where the violin is otherwise shown.
  m_violin->Transform()->SetVisible(true);
  for (TAABlock* block : m_blocks) block->MakeRecess();
}

void TArtAlleyLevel::OnViolinPress() { TakeViolin(true); }

void TArtAlleyLevel::TakeViolin(bool completeStep) {
  m_saveState->m_violinTaken = true;
  m_violin->Transform()->SetVisible(false);
  m_violin->m_IsExecutingMouseEvents = false;
  // The fade is stopped first, since a further frame of it would raise the alpha again.
  if (completeStep) m_violinFadeIn->StopAnimation();
  // The violin can be taken while the glow is still running, and the glow's stop then makes the
  // node visible again; alpha 0 keeps it unseen, and the mouse switch above keeps it from being
  // taken twice.
  m_violin->Transform()->m_Alpha = 0;
  if (completeStep) SetTaskStepComplete(kViolinTask, "PICK_UP_STONE_VIOLIN");
}

void TArtAlleyLevel::OnBlockComplete(EBlockPiece block) { m_saveState->SetBlockFixed(block, true); }

void TArtAlleyLevel::AddBlockGlints() {
  for (TAABlock* block : m_blocks) {
    if (m_saveState->GetBlockFixed(block->m_id)) continue;
    block->AddGlint();
    // AddGlint leaves the group active, so this has to follow it to keep the glints off behind a
    // closed door.
    block->ToggleGlint(m_saveState->m_doorOpen);
  }
}

// Clearing on exit lets the next entry add each group afresh, according to what is fixed by then.
void TArtAlleyLevel::RemoveBlockGlints() {
  for (TAABlock* block : m_blocks) block->RemoveGlint();
}

void TArtAlleyLevel::ToggleBlockGlints(bool active) {
  for (TAABlock* block : m_blocks) block->ToggleGlint(active);
}
