// The pop-up book's town: three braziers raised by paper pull tabs take a flame each
// once raised all the way; with all three burning, night and no clouds, the paper phoenix
// raised on its arm brings out a second arm holding the stone.
#include "core/world_inventory.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/popup_book.h"
#include "vignettes/popup_book_parts.h"

using namespace popup_book;

namespace {

// The held item's name; empty when the hand is empty.
std::string HeldName() {
  TInventoryManager* inventory = CurrentPlayerInventory();
  // A missing inventory reads as an empty hand, so callers get the tip for a needed item and not
  // the one for a wrong tool.
  return inventory != nullptr ? inventory->GetItemOnCursorName() : std::string();
}

void ReturnHeldItem() {
  TInventoryManager* inventory = CurrentPlayerInventory();
  // An empty hand is accepted, which lets the phoenix press call this without checking first.
  if (inventory != nullptr && inventory->GetItemOnCursor() != nullptr) inventory->SetItemOnCursor(nullptr, true);
}

TSceneNode* CentredPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y) {
  TSceneNode* node = NewPicture(name, file, parent, x, y);
  // Tabs, bowls and flames are anchored at the middle of their image, unlike the two arms, which
  // turn about the middle of their lower edge.
  node->SetAnchorToImageCenter();
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Nodes

void TU1PopupVignette::CreatePhoenix() {
  const std::string art = kArt;
  m_PhoenixArm = NewPicture("PhoenixArm", art + "phoenix_arm.png", m_OpenBookRoot, 517.0f, 312.0f);
  const float w = static_cast<float>(m_PhoenixArm->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_PhoenixArm->GetCurrentVisualHeight());
  // The anchor is the middle of the lower edge, so the arm swings about its foot at (517, 312).
  // The mouse rotation is given the same point; move one and the other has to follow.
  m_PhoenixArm->Transform()->m_Anchor.SetVec(w / 2.0f, h, 0.0f);
  m_PhoenixArm->Transform()->SetRotation(-64.0f);
  // The press area is a circle of radius 60 around the arm's tip, given from the image corner. The
  // glint sits on the same tip, but its offset of -h counts from the anchor at the foot.
  m_PhoenixArm->AddBoundingVolume(new TBoundingCircle(TVec3(w / 2.0f, 0, 0), 60.0f, "PhoenixArm"), 0);
  m_PhoenixArm->m_IsExecutingMouseEvents = true;
  m_PhoenixArm->m_CursorID = kPuzzleCursor;
  m_PhoenixArm->SetOnMouseLeftButtonPressCallBackFunction([this] { OnPhoenixHotSpotPress(); });
  m_PhoenixArm->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnPhoenixHotSpotRelease(); });
  // A release outside the circle is handled as well, since the mouse can leave the tip while the
  // arm is held at a limit; without this the drag would go on after the button is up.
  m_PhoenixArm->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnPhoenixHotSpotRelease(); });
  m_glintManager->AddVignetteGlint(kPhoenixGlint, kPhoenixGlint, m_PhoenixArm, std::make_unique<TVec3>(0.0f, -h, 0.0f),
                                   false, nullptr);

  // Children of the arm are placed from its anchor point.
  m_Phoenix = NewPicture("Phoenix", "DATA\\ART\\Chapter1\\DozidazisRoom\\Popup\\Phoenix.png", m_PhoenixArm,
                         -62.0f - w / 2.0f, -89.0f - h);
  m_Phoenix->AddFrameBoundingFrame(0, false);
  // Visibility doubles as the mark that the phoenix has been placed: OnPhoenixHotSpotPress reads
  // it to choose between placing and dragging.
  m_Phoenix->Transform()->SetVisible(false);
  m_PhoenixEmitter = new TBaseSceneNode();
  m_PhoenixEmitter->SetName("PhoenixEmitter");
  m_PhoenixEmitter->Transform()->m_Position.SetVec(107.0f, 37.0f, 0.0f);
  // As a child of the phoenix, the emitter follows the arm as it turns.
  m_Phoenix->AddChild(m_PhoenixEmitter, true);
  m_PhoenixEmitter->AddParticleEmitter("Birdtrail", "PhoenixPopupEmitter", nullptr, true, true, false);

  // The second arm uses the same image and foot as the phoenix arm, which is why w and h can be
  // reused here.
  m_StoneArm = NewPicture("FlameMid", art + "phoenix_arm.png", m_OpenBookRoot, 517.0f, 312.0f);
  m_StoneArm->Transform()->m_Anchor.SetVec(w / 2.0f, h, 0.0f);
  m_StoneArm->Transform()->SetRotation(-130.0f);
  m_StoneArm->Transform()->SetVisible(false);
  m_Stone = NewPicture("QueenStone", art + "Stone_Key.png", m_StoneArm, -43.0f - w / 2.0f, -40.0f - h);
  AddPixelHit(m_Stone);
  m_Stone->m_IsExecutingMouseEvents = true;
  m_Stone->m_CursorID = kHandCursor;
  m_Stone->SetOnMouseLeftButtonPressCallBackFunction([this] { OnStonePress(); });
  m_StoneArmClip = NewPicture("FlameMid", art + "arm_clip_for_stone_key.png", m_StoneArm, 2.0f - w / 2.0f, 9.0f - h);
}

void TU1PopupVignette::CreateBraziers() {
  const std::string art = kArt;
  auto tab = [&](int32_t i) {
    const TBrazierPlace& p = kBraziers[i];
    TSceneNode* node = CentredPicture(p.tabVisual, art + "beacon_pull_tabs.png", m_OpenBookRoot, p.restX, p.restY);
    node->Transform()->m_FlipX = p.flipX;
    node->Transform()->m_FlipY = p.flipY;
    node->Transform()->m_Scale.SetVec(p.tabScale, p.tabScale, 1.0f);
    AddPixelHit(node);
    node->m_IsExecutingMouseEvents = true;
    node->m_CursorID = kHandCursor;
    node->SetOnMouseLeftButtonPressCallBackFunction([this, i] { OnBrazierTabPress(i); });
    node->SetOnMouseLeftButtonReleaseCallBackFunction([this, i] { OnBrazierTabRelease(i); });
    node->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this, i] { OnBrazierTabRelease(i); });
    m_Braziers[i].tab = node;
  };
  auto bowlAndFlame = [&](int32_t i) {
    const TBrazierPlace& p = kBraziers[i];
    TSceneNode* bowl = CentredPicture(p.bowlVisual, art + p.bowlImage, m_OpenBookRoot, p.bowlX, p.bowlY);
    bowl->Transform()->m_FlipX = p.bowlFlipX;
    const float w = static_cast<float>(bowl->GetCurrentVisualWidth());
    const float h = static_cast<float>(bowl->GetCurrentVisualHeight());
    // The box begins 20 units above the image, so a press slightly over the bowl's rim, where the
    // flame goes, still counts.
    bowl->AddBoundingVolume(new TBoundingBox(TVec3(0, -20, 0), TVec3(w, h, 0), p.bowlVisual), 0);
    bowl->m_IsExecutingMouseEvents = true;
    bowl->m_CursorID = kPuzzleCursor;
    bowl->SetOnMouseLeftButtonPressCallBackFunction([this, i] { OnBrazierPress(i); });
    m_glintManager->AddVignetteGlint(p.glint, p.glint, bowl, std::make_unique<TVec3>(0.0f, 0.0f, 0.0f), false, nullptr);
    // The glint waits until the tab has been pulled all the way up; OnBrazierTabRelease switches
    // it on.
    m_glintManager->SetGlintActive(p.glint, p.glint, false);
    m_Braziers[i].bowl = bowl;
    TSceneNode* flame = CentredPicture(p.flameVisual, art + "Beacon_Flame1.png", m_OpenBookRoot, p.flameX, p.flameY);
    flame->Transform()->m_Scale.SetVec(p.flameScale, p.flameScale, 1.0f);
    flame->AddFrameBoundingFrame(0, false);
    flame->Transform()->SetVisible(false);
    m_Braziers[i].flame = flame;
  };
  // The order sets the nodes' places among the children of the open book: the two side braziers
  // come before the town page, the middle one after it, and the tower front last. Keep it when
  // adding nodes.
  tab(0);
  tab(2);
  bowlAndFlame(0);
  bowlAndFlame(2);
  m_PopUpTown = NewPage("PopUpTown", art + "pop_up_town.png", 127.0f, 210.0f);
  tab(1);
  bowlAndFlame(1);
  m_MiddleTowerMask = NewPage("MiddleTowerMask", art + "Masks\\Front_beacon_mask.png", 438.0f, 334.0f);
}

void TU1PopupVignette::CreateBrazierEmitters() {
  for (int32_t i = 0; i < 3; ++i) {
    const TBrazierPlace& p = kBraziers[i];
    auto* node = new TBaseSceneNode();
    node->SetName(p.emitterName);
    // The emitters hang from the book's root and not from the flames, so a flame's fade and
    // visibility do not act on them. They are started by OnBrazierPress or by a rebuild.
    m_OpenBookRoot->AddChild(node, true);
    const TVec3 offset(p.emitterX, p.emitterY, 0.0f);
    node->AddParticleEmitter(p.emitter, p.emitterName, &offset, true, true, false);
    m_Braziers[i].emitter = node;
  }
}

void TU1PopupVignette::CreateBrazierAnimations() {
  for (int32_t i = 0; i < 3; ++i) {
    const TBrazierPlace& p = kBraziers[i];
    TBrazier& b = m_Braziers[i];
    // The drag runs between the raised end and the rest position of the tab. OnBrazierPress and
    // OnBrazierTabRelease compare against the same raisedEndY, so it must come from the same table
    // entry.
    b.drag = std::make_unique<TMouseDragOnLineAnim>(b.tab, TVec3(p.raisedEndX, p.raisedEndY, 0),
                                                    TVec3(p.restX, p.restY, 0), false, true, 1000.0f);
    b.drag->AddOnFrameListener([this, i] { OnBrazierTabDrag(i); });
    // The pop-up moves the tab along X alone; its height comes from the rebuild. The listeners
    // keep the tab from being grabbed while it slides, as drag and pop-up would both set its
    // position.
    b.tabPopup = std::make_unique<TVectorTimePathAnim>(b.tab, TVec3(p.tabPopupX, 0, 0), 500.0f, false, false);
    TSceneNode* tabNode = b.tab;
    b.tabPopup->AddOnStartAnimationListener([tabNode] { tabNode->m_IsExecutingMouseEvents = false; });
    b.tabPopup->AddOnStopAnimationListener([tabNode] { tabNode->m_IsExecutingMouseEvents = true; });
    b.bowlPopup = new TVectorTimePathAnim(b.bowl, TVec3(0, p.bowlPopupY, 0), 500.0f, false, false);
    b.flamePopup = new TAlphaAnim(b.flame, 0.0f, 1.0f, 3.0f, true);
    // The path runs the bowl's rise first and the flame's fade second, so a flame does not appear
    // over a bowl that is still down.
    b.bowlPopupPath = std::make_unique<TAnimationPath>(b.bowlPopup, false);
    b.bowlPopupPath->AddPathNode(b.flamePopup);
    // This fade is for a flame the player has just placed, when the bowl is already up; the one in
    // the path serves a reopened book.
    b.flameFade = std::make_unique<TAlphaAnim>(b.flame, 0.0f, 1.0f, 2.0f, true);
  }

  m_PhoenixFadeInAnim = std::make_unique<TAlphaAnim>(m_Phoenix, 0.0f, 1.0f, 2.0f, true);
  m_PhoenixMouseRotationAnim =
      std::make_unique<TMouseRotationFixedPositionAnim>(m_PhoenixArm, TVec3(517, 312, 0), true, 0.0f, false);
  m_PhoenixMouseRotationAnim->SetLimitRotation(true);
  // The two limits are also compared as exact values in OnPhoenixDragRotation and
  // OnPhoenixHotSpotRelease. Changing a bound here without those tests would leave the raising
  // unnoticed or turn an arm at rest.
  m_PhoenixMouseRotationAnim->SetLowerBound(-64.0f);
  m_PhoenixMouseRotationAnim->SetUpperBound(64.0f);
  m_PhoenixMouseRotationAnim->AddOnFrameListener([this] { OnPhoenixDragRotation(); });

  // Angle and duration are zero as placeholders; RotatePhoenixBackToStart fills them in before
  // each run.
  m_PhoenixRotateByAnim = new TRotateByTimeAnim(m_PhoenixArm, 0.0f, 0.0f, EEaseIn, false, false);
  // The turn lands exactly on the start angle, which the next release compares with.
  m_PhoenixRotateByAnim->AddOnStopAnimationListener([this] { m_PhoenixArm->Transform()->SetRotation(-64.0f); });
  m_PhoenixPendulumAnim = new TPendulumAnim(m_PhoenixArm, 7.0f, 40.0f, 4.0f, 20.0f, false, true);
  m_PhoenixRotateBackAnim = std::make_unique<TAnimationPath>(m_PhoenixRotateByAnim, false);
  m_PhoenixRotateBackAnim->AddPathNode(m_PhoenixPendulumAnim);
  // The arm takes no press while it falls back and swings out. Afterwards it can be grabbed again,
  // unless the phoenix has been raised for good.
  m_PhoenixRotateBackAnim->AddOnStartAnimationListener([this] { m_PhoenixArm->m_IsExecutingMouseEvents = false; });
  m_PhoenixRotateBackAnim->AddOnStopAnimationListener(
      [this] { m_PhoenixArm->m_IsExecutingMouseEvents = !m_saveState->m_PhoenixPositioned; });

  // From the folded angle of -130, the offset of 66 brings the arm to -64, its start angle and the
  // drag's lower limit.
  m_PhoenixPopUpAnim = std::make_unique<TPendulumDiffEqAnim>(m_PhoenixArm, 66.0f, 0.8f, 1.0f, 0.5f, 30.0f, 0.0f,
                                                             -130.0f, 0.0f, 0.0f);
  m_PhoenixPopUpAnim->AddOnStartAnimationListener([this] { m_PhoenixArm->m_IsExecutingMouseEvents = false; });
  m_PhoenixPopUpAnim->AddOnStopAnimationListener([this] { m_PhoenixArm->m_IsExecutingMouseEvents = true; });
  // Here the offset is 130, so the stone's arm rises from -130 to 0 and stands upright.
  m_StoneArmAnim = std::make_unique<TPendulumDiffEqAnim>(m_StoneArm, 130.0f, 1.0f, 1.0f, 0.5f, 30.0f, 0.0f, -130.0f,
                                                         0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Braziers

bool TU1PopupVignette::FlamePlaced(int32_t brazier) const {
  // Any index other than 0 and 1 means the right brazier, here and in SetFlamePlaced, so callers
  // must keep to 0 to 2.
  switch (brazier) {
    case 0: return m_saveState->m_leftFlamePlaced;
    case 1: return m_saveState->m_midFlamePlaced;
    default: return m_saveState->m_rightFlamePlaced;
  }
}

void TU1PopupVignette::SetFlamePlaced(int32_t brazier) {
  switch (brazier) {
    case 0: m_saveState->m_leftFlamePlaced = true; break;
    case 1: m_saveState->m_midFlamePlaced = true; break;
    default: m_saveState->m_rightFlamePlaced = true; break;
  }
}

void TU1PopupVignette::OnBrazierTabPress(int32_t brazier) {
  PlaySoundEvent("SFX_TabPull");
  m_Braziers[brazier].drag->StartAnimation();
  // The glint goes out for the length of the pull, since the tab may be lowered again; the release
  // decides whether it returns.
  m_glintManager->SetGlintActive(kBraziers[brazier].glint, kBraziers[brazier].glint, false);
}

void TU1PopupVignette::OnBrazierTabRelease(int32_t brazier) {
  m_Braziers[brazier].drag->StopAnimation();
  // An exact comparison works because the drag ends on raisedEndY itself. A tab let go even
  // slightly lower does not count as raised.
  if (m_Braziers[brazier].tab->Transform()->m_Position.m_Y == kBraziers[brazier].raisedEndY)
    m_glintManager->SetGlintActive(kBraziers[brazier].glint, kBraziers[brazier].glint, true);
}

void TU1PopupVignette::OnBrazierTabDrag(int32_t brazier) {
  const TBrazierPlace& p = kBraziers[brazier];
  const TBrazier& b = m_Braziers[brazier];
  // The bowl moves by as much as the tab has left its rest height: a tab at restY - 30 puts the
  // bowl at bowlDragBaseY - 30. Working from absolute positions on each frame keeps errors from
  // adding up.
  b.bowl->Transform()->m_Position.m_Y = p.bowlDragBaseY - (p.restY - b.tab->Transform()->m_Position.m_Y);
}

void TU1PopupVignette::OnBrazierPress(int32_t brazier) {
  const TBrazierPlace& p = kBraziers[brazier];
  TBrazier& b = m_Braziers[brazier];
  const std::string held = HeldName();
  if (held == kFlameItem || held == "debug") {
    if (b.tab->Transform()->m_Position.m_Y != p.raisedEndY) {
      ShowTip("TIP_U1PopupFlame_NeedToRaiseBrazierAllTheWayUp");
      // Nothing has been recorded yet and the flame stays in the player's hand, so the press can
      // simply be repeated once the tab is up.
      return;
    }
    SetFlamePlaced(brazier);
    b.flame->Transform()->SetVisible(true);
    b.flame->Transform()->m_Alpha = 0.0f;
    b.flameFade->StartAnimation();
    // Bowl and tab are locked together, so a burning brazier can be neither lit twice nor pulled
    // down. A rebuild sets the same two flags from the record.
    b.bowl->m_IsExecutingMouseEvents = false;
    b.tab->m_IsExecutingMouseEvents = false;
    RemoveItemFromPlayerInventoryNoDrop(kFlameItem);
    SetTaskStepComplete(kBookTask, p.step);
    PlaySoundEvent("SFX_FirePlace");
    m_glintManager->SetGlintActive(p.glint, p.glint, false);
    b.emitter->StartParticleEmitterGroup();
  } else if (!held.empty()) {
    ReturnHeldItem();
    ShowTip("TIP_U1PopupFlame_WrongTool");
  } else {
    ShowTip("TIP_U1Popup_NeedFlame");
  }
}

// ---------------------------------------------------------------------------------------
// Phoenix and stone

void TU1PopupVignette::OnPhoenixHotSpotPress() {
  const std::string held = HeldName();
  if (!m_Phoenix->Transform()->Visible()) {
    if (held == kPhoenixItem || held == "debug") {
      m_saveState->m_phoenixPlaced = true;
      m_Phoenix->Transform()->SetVisible(true);
      m_Phoenix->Transform()->m_Alpha = 0.0f;
      m_PhoenixFadeInAnim->StartAnimation();
      // The arm changes from a place that wants an item to something to grab; ApplySaveState makes
      // the same change for a loaded game.
      m_PhoenixArm->m_CursorID = kHandCursor;
      RemoveItemFromPlayerInventory(kPhoenixItem);
      SetTaskStepComplete(kBookTask, "PLACE_PHEONIX");
      PlaySoundEvent("SFX_PhoenixPlace");
      m_glintManager->SetGlintActive(kPhoenixGlint, kPhoenixGlint, false);
    } else if (!held.empty()) {
      ReturnHeldItem();
      ShowTip("TIP_U1PopupPhoenix_WrongTool");
    } else {
      ShowTip("TIP_U1Popup_NeedPhoenix");
    }
    // The press that places the phoenix does not begin a drag; raising it takes another press.
    return;
  }
  // An item still in hand goes home first, so the drag begins with a free cursor.
  ReturnHeldItem();
  m_PhoenixMouseRotationAnim->StartAnimation();
  m_PhoenixEmitter->StartParticleEmitterGroup();
}

// Ends the drag and lets a phoenix that is not fully raised fall back. The test against -64 covers
// the release after the placing press, when the arm has not moved. The test for a running turn
// covers a refused raising: OnPhoenixDragRotation has then started the fall while the button was
// still down, and a second start would repeat the sound.
void TU1PopupVignette::OnPhoenixHotSpotRelease() {
  m_PhoenixMouseRotationAnim->StopAnimation();
  m_PhoenixEmitter->PauseParticleEmitterGroup();
  // A raised phoenix stays up: the release that ends the raising turns nothing back.
  if (m_saveState->m_phoenixPlaced && !m_saveState->m_PhoenixPositioned &&
      m_PhoenixArm->Transform()->Rotation() != -64.0f && !m_PhoenixRotateBackAnim->IsRunning()) {
    RotatePhoenixBackToStart();
    PlaySoundEvent("SFX_PhoenixRelease");
  }
}

void TU1PopupVignette::RotatePhoenixBackToStart() {
  const float angle = -64.0f - m_PhoenixArm->Transform()->Rotation();
  m_PhoenixRotateByAnim->m_RotateBy = angle;
  // The speed is a steady 300 degrees a second. From 64 the angle is -128, which gives about 427
  // ms; from -4 it is -60, which gives 200 ms. The arm stays at or above -64 while dragged, so the
  // angle is not positive and the duration not negative.
  m_PhoenixRotateByAnim->SetDuration(angle / -300.0f * 1000.0f);
  m_PhoenixRotateBackAnim->StartAnimation();
  m_PhoenixEmitter->PauseParticleEmitterGroup();
}

// Runs on each frame of the drag and acts when the arm reaches the upper limit. The rotation is
// held within the limits, so 64 is met exactly.
void TU1PopupVignette::OnPhoenixDragRotation() {
  const float rotation = m_PhoenixArm->Transform()->Rotation();
  if (m_PrevPhoenixRotation == -64.0f && rotation == 64.0f) {
    // From one limit straight to the other: the mouse went round below the pivot.
    m_PhoenixMouseRotationAnim->StopAnimation();
    // The arm is put back and the drag has ended, so the player has to press again; a true raising
    // passes through angles in between.
    m_PhoenixArm->Transform()->SetRotation(-64.0f);
  } else if (rotation == 64.0f) {
    m_PhoenixMouseRotationAnim->StopAnimation();
    const TU1PopupSaveState& r = *m_saveState;
    // The flames are checked before the sky, so a player missing both hears about the flames
    // first. Either refusal sends the arm back down.
    if (!(r.m_leftFlamePlaced && r.m_midFlamePlaced && r.m_rightFlamePlaced)) {
      ShowTip("TIP_U1PopupUp_NeedPlaceAllFlames");
      RotatePhoenixBackToStart();
      PlaySoundEvent("SFX_PhoenixRelease");
    } else if (m_IsDay || m_CloudsShowing) {
      ShowTip("TIP_U1Popup_SkyAndStarsWrong");
      RotatePhoenixBackToStart();
      PlaySoundEvent("SFX_PhoenixRelease");
    } else {
      // The record is set at once, so the button release that follows finds the phoenix raised and
      // does not turn it back. Sky and stars are locked with the arm, which keeps the night
      // without clouds that was just accepted.
      m_saveState->m_PhoenixPositioned = true;
      m_PhoenixArm->m_IsExecutingMouseEvents = false;
      m_Sky->m_IsExecutingMouseEvents = false;
      m_Stars->m_IsExecutingMouseEvents = false;
      m_StoneArm->Transform()->SetVisible(true);
      m_StoneArmAnim->StartAnimation();
      PlaySoundEvent("SFX_PiePiece");
      m_PhoenixEmitter->PauseParticleEmitterGroup();
    }
  }
  // The rotation is read again because the branches above may have changed it. After a jump from
  // limit to limit this stores -64, so the next drag is judged from the start angle.
  m_PrevPhoenixRotation = m_PhoenixArm->Transform()->Rotation();
}

void TU1PopupVignette::OnStonePress() {
  // The inventory call is given the stone's node before that node is hidden. The flag set at the
  // end keeps the stone hidden and without mouse events at later rebuilds, so it cannot be
  // collected twice.
  AddItemToPlayerInventoryFromNode(kStoneItem, m_Stone, 0.0f, 0.0f);
  SetTaskStepComplete(kBookTask, "PICK_UP_QUEEN_PIE_PIECE");
  m_Stone->Transform()->SetVisible(false);
  m_Stone->m_IsExecutingMouseEvents = false;
  m_saveState->m_stoneTaken = true;
}
