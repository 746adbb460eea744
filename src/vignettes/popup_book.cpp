/*
 * Builds the book's node tree and animations once, then puts them into the state the save record
 * describes. PrepItemsForVideo is the reset step: it runs from the constructor and again from
 * OnVideoFinished, which starts the pop-ups from the positions it has just set. Opening picks
 * between the open book with its video and the folded box, depending on whether both discs are
 * placed. The click shield covers the time from the start of the opening video until the pop-ups
 * have been started. Flags, positions and listeners are shared with the methods that play the
 * puzzles, so a rebuild has to put them back before anything moves.
 */
#include "vignettes/popup_book.h"

#include <initializer_list>

#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/game_flow_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/video_scene_node.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/popup_book_parts.h"

using namespace popup_book;

TU1PopupVignette::TU1PopupVignette(TU1PopupSaveState* saveState)
    : TPersistentVignette(EU1Popup), m_saveState(saveState) {
  // From here on the pointer may be used without a null check, because a private record takes the
  // place of a missing one.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_Root = NewCloseUpRoot(m_VignetteRoot, nullptr);
  // The order matters: the animations take pointers to the nodes, and the reset below touches
  // both. m_Built is set last so that the reset made here starts no particles.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
  PrepItemsForVideo();
  m_Built = true;
}

TU1PopupVignette::~TU1PopupVignette() {
  // No video's or animation's end may reach a book being taken apart.
  for (TVideoSceneNode* video : {m_Video, m_BoxVideo}) {
    video->Video()->SetOnStopCallbackFunction(nullptr);
    video->Stop();
  }
  // Listeners are cleared before the stop, since they capture this vignette or its nodes. A path's
  // steps carry listeners of their own, such as the one that snaps the phoenix arm to its start
  // angle, so they are cleared one by one too.
  auto quiet = [](TBaseAnimation* a) {
    if (a == nullptr) return;
    a->ClearOnStopAnimationListeners(true);
    if (auto* path = dynamic_cast<TAnimationPath*>(a))
      for (const auto& node : path->m_PathNodes)
        for (TBaseAnimation* step : node->m_Animations) step->ClearOnStopAnimationListeners(true);
    a->StopAnimation();
  };
  for (TBrazier& b : m_Braziers) {
    quiet(b.drag.get());
    quiet(b.tabPopup.get());
    quiet(b.bowlPopupPath.get());
    quiet(b.flameFade.get());
  }
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_SkyRotationAnim.get(), m_StarsRotationAnim.get(), m_MoonMovementAnim.get(), m_SunMovementAnim.get(),
           m_MoonPopupAnim.get(), m_StarsPopupAnim.get(), m_PhoenixRotateBackAnim.get(),
           m_PhoenixMouseRotationAnim.get(), m_PhoenixFadeInAnim.get(), m_PhoenixPopUpAnim.get(), m_StoneArmAnim.get(),
           m_LeftBottomPullTabMouseDragAnim.get(), m_LeftSliderAnim.get(), M_leftBottomPullTabScale.get(),
           m_RightBottomPullTabMouseDragAnim.get(), m_LeftBottomPullTabPopupAnim.get(),
           m_RightBottomPullTabPopupAnim.get(), m_StartBoxDelayAnim.get(), m_ScrollAlphaAnim.get()})
    quiet(a);
}

// ---------------------------------------------------------------------------------------
// The node tree

void TU1PopupVignette::CreateObjects() {
  const std::string art = kArt;
  m_Background = NewPicture("bg", art + "Bkg.png", m_Root, 0.0f, 0.0f);

  m_Exit = NewHitBox("Exit", m_Root, 0.0f, 648.0f, 1024.0f, 768.0f);
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });

  m_BoxRoot = new TBaseSceneNode();
  m_BoxRoot->SetName("BoxRoot");
  m_Root->AddChild(m_BoxRoot, true);
  // The box stays hidden until the book has folded; OnVignetteOpened swaps the two roots when the
  // record holds both discs.
  m_BoxRoot->Transform()->SetVisible(false);

  m_OpenBookRoot = new TBaseSceneNode();
  m_OpenBookRoot->SetName("OpenBookRoot");
  m_Root->AddChild(m_OpenBookRoot, true);

  CreateBox();
  CreateSky();
  CreatePhoenix();
  CreateBottomTabs();
  m_TopPages = NewPage("TopPages", art + "top_pages.png", 123.0f, 386.0f);
  CreateSliders();
  CreateBraziers();
  CreateDiscHotSpots();
  CreateBrazierEmitters();

  m_MouseClickShield = NewHitBox("MouseClickShield", m_Root, 0.0f, 0.0f, 1024.0f, 768.0f);

  auto addVideo = [this](const char* name, const std::string& file) {
    auto* node = new TVideoSceneNode(file, "");
    node->SetName(name);
    m_Root->AddChild(node, true);
    return node;
  };
  m_Video = addVideo("Video", kOpeningVideo);
  m_Video->Video()->SetOnStopCallbackFunction([this] { OnVideoFinished(); });
  m_BoxVideo = addVideo("BoxVideo", kBoxVideo);
  m_BoxVideo->Video()->SetOnStopCallbackFunction([this] { OnBoxVideoFinished(); });
}

// The pages, the town and the tower front take a click only to send a held item home.
TSceneNode* TU1PopupVignette::NewPage(const std::string& name, const std::string& file, float x, float y) {
  TSceneNode* node = NewPicture(name, file, m_OpenBookRoot, x, y);
  AddPixelHit(node);
  node->m_IsExecutingMouseEvents = true;
  node->SetOnMouseLeftButtonPressCallBackFunction([this] { DropItemOnCursor(); });
  return node;
}

void TU1PopupVignette::CreateAnimations() {
  CreateSkyAnimations();
  CreateBrazierAnimations();
  CreateDiscAnimations();
}

void TU1PopupVignette::ApplySaveState() {
  // The phoenix's placement is restored here because PrepItemsForVideo does not read this flag.
  // The arm's cursor and glint have to change with it, as they were created for an arm still
  // waiting for its phoenix.
  if (!m_saveState->m_phoenixPlaced) return;
  m_Phoenix->Transform()->SetVisible(true);
  m_PhoenixArm->m_CursorID = kHandCursor;
  m_glintManager->SetGlintActive(kPhoenixGlint, kPhoenixGlint, false);
}

// ---------------------------------------------------------------------------------------
// Opening, rebuilding and leaving

void TU1PopupVignette::OnVignetteOpened() {
  // One disc is not enough: with a single disc placed the book still opens through its video.
  const bool folded = m_saveState->m_LeftGardenerDiscPlaced && m_saveState->m_RightGardenerDiscPlaced;
  if (HasItem(kLeftDiscItem) && HasItem(kRightDiscItem)) SetTaskStepComplete(kScrollTask, "GO_TO_POPUP_BOOK");
  if (!folded) {
    // The shield goes up before Play, because a clip that fails delivers its stop inside that call
    // and OnVideoFinished lowers the shield. Raised afterwards, it would stay up with no later
    // stop to remove it.
    m_MouseClickShield->Transform()->SetVisible(true);
    m_MouseClickShield->m_IsExecutingMouseEvents = true;
    m_Video->Transform()->SetVisible(true);
    m_Video->Play();
    // A clip that cannot play has delivered its stop already, so the book came up.
    if (!m_Video->Video()->IsPlaying()) LogError("Pop-up book video " + std::string(kOpeningVideo) + " could not be played");
    PlaySoundEvent("SFX_Open");
    PlaySoundEvent("ENV_PopupBook");
  } else {
    // No opening video runs on this path, so OnVideoFinished will not come to drop the shield, and
    // it has to be taken down here.
    m_MouseClickShield->Transform()->SetVisible(false);
    m_MouseClickShield->m_IsExecutingMouseEvents = false;
    m_OpenBookRoot->Transform()->SetVisible(false);
    m_BoxRoot->Transform()->SetVisible(true);
  }
  TPersistentVignette::OnVignetteOpened();
}

void TU1PopupVignette::OnVignetteClosed() {
  // The emitters of lit braziers start again at the next rebuild, when the opening video ends.
  for (const TBrazier& b : m_Braziers) b.emitter->StopParticleEmitterGroup();
  StopSoundEvent("ENV_PopupBook");
  TPersistentVignette::OnVignetteClosed();
}

void TU1PopupVignette::StopPopups() {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_PhoenixPopUpAnim.get(), m_StarsPopupAnim.get(), m_MoonPopupAnim.get(), m_LeftBottomPullTabPopupAnim.get(),
           m_RightBottomPullTabPopupAnim.get(), m_StoneArmAnim.get()})
    a->StopAnimation();
  for (TBrazier& b : m_Braziers) {
    b.tabPopup->StopAnimation();
    b.bowlPopupPath->StopAllAnimation();
  }
}

void TU1PopupVignette::PrepItemsForVideo() {
  TU1PopupSaveState& r = *m_saveState;
  // Stopping comes first. The stop listeners of the tabs and the phoenix arm turn their mouse
  // events back on, which would undo the flags set below for lit braziers and a raised phoenix.
  StopPopups();

  // Each rebuild goes back to night without clouds, whatever the sky showed before; these flags
  // live in the vignette and are not read from the record here.
  m_IsDay = false;
  m_CloudsShowing = false;
  m_PhoenixArm->Transform()->SetRotation(-130.0f);
  m_Sky->Transform()->SetRotation(0.0f);
  m_Stars->Transform()->SetRotation(0.0f);
  m_Stars->Transform()->m_Scale.SetVec(0.0f, 0.0f, 1.0f);
  m_Stars->Transform()->m_Position.SetVec(515.0f, 312.0f, 0.0f);
  m_Sun->Transform()->m_Position.SetVec(368.0f, 412.0f, 0.0f);
  m_Moon->Transform()->m_Position.SetVec(635.0f, 411.0f, 0.0f);
  // The direction and the spring's anchor belong to the animation steps, so moving the moon node
  // back would not restore them.
  m_MoonLinePathAnim->m_IsPlayingInReverse = true;
  m_MoonSpringAnim->m_Spring->m_AnchorPosition = 81.0f;

  for (int32_t i = 0; i < 3; ++i) {
    TBrazier& b = m_Braziers[i];
    const TBrazierPlace& p = kBraziers[i];
    // The bowl's pop-up moves by an offset, not to a fixed point, so it has to start from this
    // place or repeated openings would add up.
    b.bowl->Transform()->m_Position.SetVec(p.bowlX, p.bowlY, 0.0f);
    b.flame->Transform()->SetVisible(false);
    if (FlamePlaced(i)) {
      // A lit brazier's tab keeps its raised height and an unlit one goes back to restY; in both
      // cases the pop-up then slides the tab sideways.
      b.tab->Transform()->m_Position.SetVec(p.raisedStartX, p.raisedEndY, 0.0f);
      // A lit brazier's tab stays still: without the stop listener its pop-up leaves the
      // tab's mouse off.
      b.tabPopup->ClearOnStopAnimationListeners(true);
      b.tab->m_IsExecutingMouseEvents = false;
      b.flame->Transform()->SetVisible(true);
      // The flame is visible but fully transparent until the second step of the bowl's path fades
      // it in, after the bowl has risen.
      b.flame->Transform()->m_Alpha = 0.0f;
      b.bowl->m_IsExecutingMouseEvents = false;
      // The build runs on the loading thread: the flames' particles start with the first
      // rebuild on the main thread, when the opening clip ends.
      if (m_Built) b.emitter->StartParticleEmitterGroup();
    } else {
      b.tab->Transform()->m_Position.SetVec(p.loweredStartX, p.restY, 0.0f);
    }
  }
  m_StoneArm->Transform()->SetRotation(-130.0f);
  m_StoneArm->Transform()->SetVisible(false);

  if (r.m_PhoenixPositioned) {
    m_StoneArm->Transform()->SetVisible(true);
    // With its stop listener left in place, the phoenix arm's pop-up would give the arm its mouse
    // back and let a finished step be dragged again.
    for (TBaseAnimation* a :
         std::initializer_list<TBaseAnimation*>{m_MoonPopupAnim.get(), m_StarsPopupAnim.get(), m_PhoenixPopUpAnim.get()})
      a->ClearOnStopAnimationListeners(true);
    m_Sky->m_IsExecutingMouseEvents = false;
    m_Stars->m_IsExecutingMouseEvents = false;
    m_PhoenixArm->m_IsExecutingMouseEvents = false;
    // The offset counts from the folded angle of -130, so the arm comes to rest at -130 + 195 =
    // 65, next to the drag's upper limit of 64.
    m_PhoenixPopUpAnim->SetSettleAngleOffset(195.0f);
  } else {
    m_PhoenixPopUpAnim->SetSettleAngleOffset(66.0f);
  }
  if (r.m_stoneTaken) {
    m_Stone->Transform()->SetVisible(false);
    m_Stone->m_IsExecutingMouseEvents = false;
  }

  if (r.m_LeftGardenerDiscPlaced) {
    m_LeftSlider->Transform()->m_Position.SetVec(188.0f, 547.0f, 0.0f);
    m_LeftGardenerDisc->Transform()->SetVisible(true);
    m_LeftBottomPullTab->m_IsExecutingMouseEvents = false;
    m_LeftGardenerDiscHotSpot->m_IsExecutingMouseEvents = false;
    // The drag is ended before the tab is placed, so that it cannot move the tab away from the
    // position set next.
    m_LeftBottomPullTabMouseDragAnim->StopAnimation();
    m_LeftBottomPullTab->Transform()->m_Position.SetVec(197.0f, 548.0f, 0.0f);
    // The vector is the difference between end and start: (-70, 7) takes the tab from (197, 548)
    // to (127, 555). Without the disc it runs from (214, 504) by (-38, -34) to (176, 470). Start
    // and vector must be changed together.
    m_LeftBottomPullTabPopupAnim->SetVector(TVec3(127.0f - 197.0f, 555.0f - 548.0f, 0.0f));
    m_LeftBottomPullTab->Transform()->m_Scale.SetVec(0.8f, 0.8f, 1.0f);
  } else {
    m_LeftSlider->Transform()->m_Position.SetVec(201.0f, 468.0f, 0.0f);
    m_LeftBottomPullTab->Transform()->m_Position.SetVec(214.0f, 504.0f, 0.0f);
    m_LeftBottomPullTabPopupAnim->SetVector(TVec3(-38.0f, -34.0f, 0.0f));
    m_LeftBottomPullTab->Transform()->m_Scale.SetVec(0.6f, 0.6f, 1.0f);
  }
  if (r.m_RightGardenerDiscPlaced) {
    // The right tab's pop-up vector is the same in both states; the start position alone differs,
    // by 125 units for the tab and 123 for the slider.
    m_RightSlider->Transform()->m_Position.SetVec(535.0f, 565.0f, 0.0f);
    m_RightGardenerDisc->Transform()->SetVisible(true);
    m_RightBottomPullTab->m_IsExecutingMouseEvents = false;
    m_RightGardenerDiscHotSpot->m_IsExecutingMouseEvents = false;
    m_RightBottomPullTab->Transform()->m_Position.SetVec(685.0f, 582.0f, 0.0f);
  } else {
    m_RightSlider->Transform()->m_Position.SetVec(658.0f, 566.0f, 0.0f);
    m_RightBottomPullTab->Transform()->m_Position.SetVec(810.0f, 582.0f, 0.0f);
  }
  if (r.m_ScrollTaken) m_Scroll->Transform()->SetVisible(false);
}

void TU1PopupVignette::OnVideoFinished() {
  // The rebuild has to come before the starts below: it stops leftover animations and sets the
  // positions from which the pop-ups move.
  PrepItemsForVideo();
  m_PhoenixPopUpAnim->StartAnimation();
  m_StarsPopupAnim->StartAnimation();
  m_MoonPopupAnim->StartAnimation();
  for (TBrazier& b : m_Braziers) b.tabPopup->StartAnimation();
  m_LeftBottomPullTabPopupAnim->StartAnimation();
  m_RightBottomPullTabPopupAnim->StartAnimation();
  for (int32_t i = 0; i < 3; ++i)
    if (FlamePlaced(i)) m_Braziers[i].bowlPopupPath->StartAnimation();
  if (m_saveState->m_PhoenixPositioned) {
    PlaySoundEvent("SFX_PiePiece");
    m_StoneArmAnim->StartAnimation();
  }
  // The shield drops while the pop-ups are still moving. The tabs and the phoenix arm stay out of
  // reach meanwhile, because their start listeners switch their mouse events off.
  m_MouseClickShield->Transform()->SetVisible(false);
  m_MouseClickShield->m_IsExecutingMouseEvents = false;
}

bool TU1PopupVignette::GetIsMousedOver() const {
  // Visibility is tested first, so a flame not yet lit or a phoenix not yet placed does not count
  // as being under the mouse.
  for (const TBrazier& b : m_Braziers)
    if (b.flame->Transform()->Visible() && b.flame->CheckCollisionWithMouse()) return true;
  return m_Phoenix->Transform()->Visible() && m_Phoenix->CheckCollisionWithMouse();
}

void TU1PopupVignette::DropItemOnCursor() {
  // With no inventory or an empty hand this does nothing, so a click on plain paper has no effect.
  TInventoryManager* inventory = CurrentPlayerInventory();
  if (inventory != nullptr && inventory->GetItemOnCursor() != nullptr) inventory->SetItemOnCursor(nullptr, true);
}

void TU1PopupVignette::OnExitPress() { GotoScreenSet(kExitScreenSet, kExitLocation); }
