// The pop-up book's bottom: two pull tabs slide paper sliders out from behind their masks;
// each slider takes a gardener disc with its tab pulled all the way. With both discs in,
// the book folds into a box (a pause, then a video) and a scroll fades in; taking it
// leaves the book.
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/inventory.h"
#include "services/video_scene_node.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/popup_book.h"
#include "vignettes/popup_book_parts.h"

using namespace popup_book;

namespace {

// A disc slot's answer to the held item. A wrong item stays on the cursor here.
enum class TDiscOffer { Take, TabNotOut, Nothing, WrongItem };

// Judges the held item before the tab, so a wrong item is refused as such even while the slider is
// still in. A missing inventory counts as an empty hand.
TDiscOffer OfferDisc(const char* disc, float tabX, float pulledX) {
  TInventoryManager* inventory = CurrentPlayerInventory();
  const std::string held = inventory != nullptr ? inventory->GetItemOnCursorName() : std::string();
  if (held.empty()) return TDiscOffer::Nothing;
  // An item named "debug" passes for either disc, but it still needs the tab pulled out.
  if (held != disc && held != "debug") return TDiscOffer::WrongItem;
  // Both bounds are exclusive: with pulledX 127, a tab at x 129.9 passes and one at 130 does not.
  // The tolerance spares the player from hitting the exact end of the drag.
  const float off = pulledX - tabX;
  return (off > -3.0f && off < 3.0f) ? TDiscOffer::Take : TDiscOffer::TabNotOut;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Nodes

void TU1PopupVignette::CreateBox() {
  m_FinalBox = NewPicture("Box", std::string(kArt) + "Box.png", m_BoxRoot, 396.0f, 154.0f);
  m_Scroll = new TInventoryItemSceneNode(kScrollItem, "Scroll", std::string(kArt) + "TOOL_Scroll.png", true);
  m_Scroll->SetName("Scroll");
  m_Scroll->Transform()->m_Position.SetVec(134.5f, 164.0f, 0.0f);
  // As a child of the box, the scroll is placed relative to it and stays hidden with m_BoxRoot
  // until the video has ended.
  m_FinalBox->AddChild(m_Scroll, true);
  // The node hands the item over itself, then runs this.
  m_Scroll->SetOnMouseLeftButtonPressCallBackFunction([this] { OnScrollPressed(); });
}

// Places both tabs where they stand before their pop-up; the pop-up anims in CreateDiscAnimations
// then move them to where dragging begins. Those anims, and the drags, take these node pointers,
// so the tabs have to exist first.
void TU1PopupVignette::CreateBottomTabs() {
  const std::string art = kArt;
  m_LeftBottomPullTab = NewPicture("LeftPullTab", art + "pull_tab_left.png", m_OpenBookRoot, 214.0f, 504.0f);
  m_LeftBottomPullTab->Transform()->m_Anchor.SetVec(30.0f, 38.0f, 0.0f);
  m_RightBottomPullTab = NewPicture("RightPullTab", art + "pull_tab_right.png", m_OpenBookRoot, 808.0f, 636.0f);
  m_RightBottomPullTab->SetAnchorToImageCenter();
  for (TSceneNode* tab : {m_LeftBottomPullTab, m_RightBottomPullTab}) {
    AddPixelHit(tab);
    tab->m_IsExecutingMouseEvents = true;
    tab->m_CursorID = kHandCursor;
  }
  m_LeftBottomPullTab->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLeftBottomTabPress(); });
  m_LeftBottomPullTab->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnLeftBottomTabRelease(); });
  // The release outside needs the same handler: the pointer can leave the tab's opaque pixels
  // during a drag, and the drag would otherwise go on after the button is up.
  m_LeftBottomPullTab->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnLeftBottomTabRelease(); });
  m_RightBottomPullTab->SetOnMouseLeftButtonPressCallBackFunction([this] { OnRightBottomTabPress(); });
  m_RightBottomPullTab->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRightBottomTabRelease(); });
  m_RightBottomPullTab->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRightBottomTabRelease(); });
}

// Each slider is handed to a stencil node together with a scaled black picture, and only the
// stencil node joins the book. That is why the sliders and masks are made with no parent here.
void TU1PopupVignette::CreateSliders() {
  const std::string art = "data\\ART\\Chapter1\\DozidazisRoom\\Popup\\";
  // The masks are drawn after both stencils; their sizes shape the stencils.
  m_LeftDiscMask = NewPicture("LeftSliderMask", art + "Masks\\Left_sliderMASK.png", nullptr, 218.0f, 545.0f);
  m_RightDiscMask = NewPicture("RightSliderMask", art + "Masks\\Right_sliderMASK.png", nullptr, 665.0f, 560.0f);

  m_LeftSlider = NewPicture("LeftSlider", art + "Left_slider.png", nullptr, 96.0f, 545.0f);
  m_RightSlider = NewPicture("RightSlider", art + "Right_slider.png", nullptr, 658.0f, 566.0f);
  // The discs hang on their sliders, so they travel with them. The right one sits at 143 on its
  // slider, so with the slider pulled to x 533 it lands at 676, just left of its hot spot's centre
  // at 716.
  m_LeftGardenerDisc = NewPicture("LeftDisc", std::string(kArt) + "Left_disk_icon.png", m_LeftSlider, 46.0f, 9.0f);
  m_LeftGardenerDisc->Transform()->SetVisible(false);
  m_RightGardenerDisc = NewPicture("RightDisc", std::string(kArt) + "Right_disk_icon.png", m_RightSlider, 143.0f, 4.0f);
  m_RightGardenerDisc->Transform()->SetVisible(false);

  auto stencilMask = [](const char* name, TSceneNode* shape, float x, float y) {
    TSceneNode* mask = NewPicture(name, "data\\ART\\black.jpg", nullptr, x, y);
    // The scale is the mask's size divided by 8, so a mask 160 wide gives a scale of 20. Replacing
    // black.jpg with a picture of another size would change the area that the stencil covers.
    mask->Transform()->m_Scale.SetVec(static_cast<float>(shape->GetCurrentVisualWidth()) / 8.0f,
                                      static_cast<float>(shape->GetCurrentVisualHeight()) / 8.0f, 1.0f);
    return mask;
  };
  m_LeftSliderStencilMask = stencilMask("LeftStencilMask", m_LeftDiscMask, 218.0f, 545.0f);
  m_RightSliderStencilMask = stencilMask("RightSliderMask", m_RightDiscMask, 665.0f, 560.0f);
  m_LeftSliderStencilSceneNode = new TStencilSceneNode(m_LeftSliderStencilMask, m_LeftSlider);
  m_LeftSliderStencilSceneNode->SetName("LeftSliderStencil");
  m_OpenBookRoot->AddChild(m_LeftSliderStencilSceneNode, true);
  m_RightSliderStencilSceneNode = new TStencilSceneNode(m_RightSliderStencilMask, m_RightSlider);
  m_RightSliderStencilSceneNode->SetName("RightSliderStencil");
  m_OpenBookRoot->AddChild(m_RightSliderStencilSceneNode, true);
  // The masks join the book last on purpose; adding them before the stencil nodes would change the
  // drawing order.
  m_OpenBookRoot->AddChild(m_LeftDiscMask, true);
  m_OpenBookRoot->AddChild(m_RightDiscMask, true);
}

// The hot spots belong to the book, not to the sliders, so they stay put and take clicks while a
// slider is still in. That is what lets the press handlers answer with the tip to move the tab
// more.
void TU1PopupVignette::CreateDiscHotSpots() {
  m_LeftGardenerDiscHotSpot = NewHitCircle("LeftGardenerDiscHotSpot", m_OpenBookRoot, 285.0f, 583.0f, 37.0f);
  m_LeftGardenerDiscHotSpot->m_CursorID = kPuzzleCursor;
  m_LeftGardenerDiscHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLeftGardenerDiscPressed(); });
  m_RightGardenerDiscHotSpot = NewHitCircle("RightGardenerDiscHotSpot", m_OpenBookRoot, 716.0f, 597.0f, 35.0f);
  m_RightGardenerDiscHotSpot->m_CursorID = kPuzzleCursor;
  m_RightGardenerDiscHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnRightGardenerDiscPressed(); });
}

void TU1PopupVignette::CreateDiscAnimations() {
  // The left tab runs along a slanted line whose far end, x 127, is the pulled position that
  // OnLeftGardenerDiscPressed checks. Change the two together.
  m_LeftBottomPullTabMouseDragAnim = std::make_unique<TMouseDragOnLineAnim>(
      m_LeftBottomPullTab, TVec3(176, 470, 0), TVec3(127, 555, 0), false, true, 1000.0f);
  m_LeftSliderAnim =
      std::make_unique<TLinePathTimeAnim>(m_LeftSlider, TVec3(201, 468, 0), TVec3(188, 547, 0), 500.0f, false, false);
  M_leftBottomPullTabScale = std::make_unique<TScaleTimeAnim>(m_LeftBottomPullTab, TVec3(0.6f, 0.6f, 1.0f),
                                                              TVec3(0.8f, 0.8f, 1.0f), 500.0f, false, false);
  // The slider and scale anims are never started in these handlers; the listener on the drag
  // drives them. With the tab at the end of its line, the slider's path ends at (188, 547) and the
  // tab's scale at 0.8. The listener holds bare pointers, so both anims must live as long as it is
  // in use.
  m_leftBottomPullTabMouseProgress = new TMouseDragProgressListener(m_LeftBottomPullTabMouseDragAnim.get());
  m_leftBottomPullTabMouseProgress->AddAnimation(m_LeftSliderAnim.get());
  m_leftBottomPullTabMouseProgress->AddAnimation(M_leftBottomPullTabScale.get());
  m_LeftBottomPullTabMouseDragAnim->AddOnFrameListener(m_leftBottomPullTabMouseProgress);

  // The right tab moves only sideways, between 685 (fully out) and 810. The lower limit is also
  // the pulled position in OnRightGardenerDiscPressed.
  m_RightBottomPullTabMouseDragAnim =
      std::make_unique<THorizontalMouseDragAnim>(m_RightBottomPullTab, true, true, 685.0f, 810.0f, 0.0f);
  m_RightBottomPullTabMouseDragAnim->AddOnFrameListener([this] { OnRightBottomTabDrag(); });

  // The offset takes the tab from (214, 504) to (176, 470), exactly the start of its drag line.
  // Moving one of these places means moving the others, or the tab jumps when first dragged.
  m_LeftBottomPullTabPopupAnim =
      std::make_unique<TVectorTimePathAnim>(m_LeftBottomPullTab, TVec3(-38, -34, 0), 500.0f, false, false);
  // Mouse events are off during the pop-up so that a drag cannot fight it over the tab's position.
  m_LeftBottomPullTabPopupAnim->AddOnStartAnimationListener(
      [this] { m_LeftBottomPullTab->m_IsExecutingMouseEvents = false; });
  m_LeftBottomPullTabPopupAnim->AddOnStopAnimationListener([this] { OnLeftTabPopupStop(); });
  // Lowers the right tab from y 636 to 690.
  m_RightBottomPullTabPopupAnim =
      std::make_unique<TVectorTimePathAnim>(m_RightBottomPullTab, TVec3(0, 54, 0), 500.0f, false, false);
  m_RightBottomPullTabPopupAnim->AddOnStartAnimationListener(
      [this] { m_RightBottomPullTab->m_IsExecutingMouseEvents = false; });
  m_RightBottomPullTabPopupAnim->AddOnStopAnimationListener([this] { OnRightTabPopupStop(); });

  m_StartBoxDelayAnim = std::make_unique<TDelayAnim>(false, 2000.0f, [this] { StartBoxVideo(); });
  // Needs m_Scroll, so CreateBox has to run before this method.
  m_ScrollAlphaAnim = std::make_unique<TAlphaAnim>(m_Scroll, 0.0f, 1.0f, 2.0f, true);
}

// ---------------------------------------------------------------------------------------
// Tabs

void TU1PopupVignette::OnLeftBottomTabPress() {
  PlaySoundEvent("SFX_TabPull");
  m_LeftBottomPullTabMouseDragAnim->StartAnimation();
}

void TU1PopupVignette::OnLeftBottomTabRelease() { m_LeftBottomPullTabMouseDragAnim->StopAnimation(); }

void TU1PopupVignette::OnRightBottomTabPress() {
  PlaySoundEvent("SFX_TabPull");
  m_RightBottomPullTabMouseDragAnim->StartAnimation();
}

void TU1PopupVignette::OnRightBottomTabRelease() { m_RightBottomPullTabMouseDragAnim->StopAnimation(); }

void TU1PopupVignette::OnRightBottomTabDrag() {
  // The slider follows the tab one to one, computed from the tab's position and not added up frame
  // by frame, so no error builds up. A tab at 810 gives 658; at 685 it gives 658 - 125 = 533.
  m_RightSlider->Transform()->m_Position.m_X = 658.0f - (810.0f - m_RightBottomPullTab->Transform()->m_Position.m_X);
}

void TU1PopupVignette::OnLeftTabPopupStop() {
  // Clicks come back only while the disc is still missing. Otherwise a pop-up played after the
  // disc was placed would let the tab pull the finished slider back in.
  m_LeftBottomPullTab->m_IsExecutingMouseEvents = !m_saveState->m_LeftGardenerDiscPlaced;
}

void TU1PopupVignette::OnRightTabPopupStop() {
  m_RightBottomPullTab->m_IsExecutingMouseEvents = !m_saveState->m_RightGardenerDiscPlaced;
}

// ---------------------------------------------------------------------------------------
// Discs

void TU1PopupVignette::OnLeftGardenerDiscPressed() {
  // Checking x alone is enough because the tab keeps to its line: x below 130 means y is past
  // about 550 of 555. Every answer but Take returns before anything is changed.
  switch (OfferDisc(kLeftDiscItem, m_LeftBottomPullTab->Transform()->m_Position.m_X, 127.0f)) {
    case TDiscOffer::Nothing: ShowTip("TIP_U1PopupBook_NeedGardenerDisc"); return;
    case TDiscOffer::WrongItem: ShowTip("TIP_U1PopupBook_GardenerDisc_WrongTool"); return;
    case TDiscOffer::TabNotOut: ShowTip("TIP_U1PopupBook_MoveTabMore"); return;
    case TDiscOffer::Take: break;
  }
  PlaySoundEvent("SFX_PlacePaperPiece");
  SetTaskStepComplete(kScrollTask, "PLACE_LEFT_DISC");
  RemoveItemFromPlayerInventory(kLeftDiscItem);
  m_saveState->m_LeftGardenerDiscPlaced = true;
  m_LeftGardenerDisc->Transform()->SetVisible(true);
  // Locking the tab keeps the slider out with its disc, and switching off the hot spot prevents a
  // second placement.
  m_LeftBottomPullTab->m_IsExecutingMouseEvents = false;
  m_LeftGardenerDiscHotSpot->m_IsExecutingMouseEvents = false;
  // The discs can go in either order. Each handler sets its own flag and then looks at the
  // other's, so whichever disc comes second starts the box.
  if (m_saveState->m_RightGardenerDiscPlaced) {
    m_StartBoxDelayAnim->StartAnimation();
    // The brazier particles pause at once, two seconds before the video starts.
    for (const TBrazier& b : m_Braziers) b.emitter->PauseParticleEmitterGroup();
  }
}

void TU1PopupVignette::OnRightGardenerDiscPressed() {
  // The drag stops at 685, so in practice the tab passes from 685 up to, but not including, 688.
  switch (OfferDisc(kRightDiscItem, m_RightBottomPullTab->Transform()->m_Position.m_X, 685.0f)) {
    case TDiscOffer::Nothing: ShowTip("TIP_U1PopupBook_NeedGardenerDisc"); return;
    case TDiscOffer::WrongItem: ShowTip("TIP_U1PopupBook_GardenerDisc_WrongTool"); return;
    case TDiscOffer::TabNotOut: ShowTip("TIP_U1PopupBook_MoveTabMore"); return;
    case TDiscOffer::Take: break;
  }
  PlaySoundEvent("SFX_PlacePaperPiece");
  SetTaskStepComplete(kScrollTask, "PLACE_RIGHT_DISC");
  RemoveItemFromPlayerInventory(kRightDiscItem);
  m_saveState->m_RightGardenerDiscPlaced = true;
  m_RightGardenerDisc->Transform()->SetVisible(true);
  m_RightBottomPullTab->m_IsExecutingMouseEvents = false;
  m_RightGardenerDiscHotSpot->m_IsExecutingMouseEvents = false;
  // Mirrors the check in OnLeftGardenerDiscPressed; a change to what starts the box belongs in
  // both.
  if (m_saveState->m_LeftGardenerDiscPlaced) {
    m_StartBoxDelayAnim->StartAnimation();
    for (const TBrazier& b : m_Braziers) b.emitter->PauseParticleEmitterGroup();
  }
}

// ---------------------------------------------------------------------------------------
// Box and scroll

void TU1PopupVignette::StartBoxVideo() {
  PlaySoundEvent("SFX_FoldUp");
  // The open book stays visible behind the clip; OnBoxVideoFinished is what hides it.
  m_BoxVideo->Transform()->SetVisible(true);
  // The playing check has to come after this call, and a failure is only logged, since the box is
  // reached through the stop.
  m_BoxVideo->Play();
  // A clip that cannot play has delivered its stop already, so the box shows.
  if (!m_BoxVideo->Video()->IsPlaying()) LogError("Pop-up book video " + std::string(kBoxVideo) + " could not be played");
}

void TU1PopupVignette::OnBoxVideoFinished() {
  m_BoxRoot->Transform()->SetVisible(true);
  m_OpenBookRoot->Transform()->SetVisible(false);
  // Set to zero before the fade starts, because the scroll becomes visible together with the box
  // and could otherwise flash at full strength.
  m_Scroll->Transform()->m_Alpha = 0.0f;
  m_ScrollAlphaAnim->StartAnimation();
}

void TU1PopupVignette::OnScrollPressed() {
  // The task step, the saved flag and the global value are all recorded before OnExitPress, which
  // comes last because it leaves the book.
  SetTaskStepComplete(kScrollTask, "PICK_UP_SCROLL");
  m_saveState->m_ScrollTaken = true;
  SetGlobalFriendlyValue("gU1PopupBookScrollTaken", 1.0f);
  OnExitPress();
}
