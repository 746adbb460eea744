/*
 * Shows one dialog at a time over the darkened screen and leads it from opening to closing through
 * animations. ShowDialog lays out the text, the circle and an optional item picture and starts the
 * fade-in; a short delay follows before clicks count. OnDialogPressed then either fades the text
 * out to swap in the next one, or runs the click event and fades the whole box out, after which
 * OnFadeOutFinished reports to the manager. Hide ends a dialog at once. The steps are chained by
 * the stop listeners set in the constructor, and m_IsDisplaying guards against a second dialog.
 */
#include "services/dialog_display.h"

#include <cmath>

#include "platform/debug_text.h"
#include "platform/render/d3d9_setup.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/batch_sprite_item.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "services/dialogs.h"
#include "services/inventory_image.h"
#include "services/inventory_manager.h"

// Each hook is tested before it is called, so an action whose hook is not installed is skipped.
TDialogHooks DialogHooks;

namespace {

constexpr float kScreenWidth = 1024;
constexpr float kScreenHeight = 768;
// The black image is 8 x 8 pixels: a rectangle's scale is its size / 8.
constexpr float kBlackSize = 8;
constexpr float kWarbleAmplitude = 0.1f;
constexpr float kWarbleMs = 500;
constexpr float kTextMargin = 15;

// Compares ASCII letters without regard to case. The loop ends with the shorter text, so the last
// line demands that both have ended: "Note" does not match "NoteBook".
bool SameLabel(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// (x, y) is the top-left corner in screen pixels. A strip 1024 wide gets a scale of 1024 / 8 =
// 128.
void PlaceRectangle(TBatchSpriteItem* item, float x, float y, float width, float height) {
  item->m_Transform->m_Position.SetVec(x, y, 0);
  item->m_Transform->m_Scale.SetVec(width / kBlackSize, height / kBlackSize, 1);
}

// Expects an existing animation. The warble animations may be missing and are tested for null
// where they are used.
bool Running(const std::unique_ptr<TAlphaAnim>& a) { return a->IsRunning(); }

}  // namespace

TDialogDisplay::TDialogDisplay(TDialogManager& manager, TBaseSceneNode* layer)
    : TBaseSceneNode(), m_Manager(manager), m_Font(getFont("DialogMain")) {
  // Four strips instead of one full rectangle leave a hole around the character;
  // UpdateNodePositions gives them their places.
  m_Darkness = new TBatchSpriteSceneNode("DATA\\ART\\black.jpg", false, 0, true);
  m_Darkness->Transform()->m_Alpha = 0.8f;
  m_TopDarkness = m_Darkness->AddBatchSpriteItem(TVec3(0, 0, 0), false);
  m_LeftDarkness = m_Darkness->AddBatchSpriteItem(TVec3(0, 0, 0), false);
  m_RightDarkness = m_Darkness->AddBatchSpriteItem(TVec3(0, 0, 0), false);
  m_BottomDarkness = m_Darkness->AddBatchSpriteItem(TVec3(0, 0, 0), false);
  AddChild(m_Darkness, true);

  m_CharacterCircle = new TSceneNode("DialogCharacterCircle", "DATA\\ART\\UI\\Dialog\\Circle.png", true, true);
  m_CharacterCircle->SetName("DialogCharacterCircle");
  m_CharacterCircle->SetAnchorToImageCenter();
  m_CharacterCircle->Transform()->m_Alpha = 0.8f;
  AddChild(m_CharacterCircle, true);

  m_DialogRoot = new TBaseSceneNode();
  AddChild(m_DialogRoot, true);
  m_itemToAddRootNode = new TBaseSceneNode();
  m_DialogRoot->AddChild(m_itemToAddRootNode, true);

  m_TextNode = new TTextSceneNode(u"", m_Font, -1, TLeftJustify, TVeritcleTopJustify, 1, true, false);
  m_TextNode->Transform()->m_Position.SetVec(kTextMargin, kTextMargin, 0);
  m_TextNode->Transform()->m_Alpha = 1;
  // With the workaround the text hangs directly under the root, and neither the texture nor the
  // warble animations are made. That is why the other methods test them for null.
  if (IntelGMAWorkaround) {
    m_DialogRoot->AddChild(m_TextNode, true);
  } else {
    m_TextRTT = new TRenderToTextureSceneNode();
    m_TextRTT->SetClearRGBA(1, 1, 1, 0);
    // The text fades and changes inside its texture: it is drawn again every frame.
    m_TextRTT->m_RenderOnce = false;
    m_TextRTT->AddChild(m_TextNode, true);
    m_DialogRoot->AddChild(m_TextRTT, true);
    m_TextWarble = new TWarbleSceneNode("Text", m_TextRTT->GetSprite(), 3, 3, kWarbleAmplitude, kWarbleAmplitude);
    m_TextWarble->SetName("Text");
    // Moves the texture back by the margin at which the text sits inside it, so the text itself
    // starts at the root's origin.
    m_TextWarble->Transform()->m_Position.SetVec(-kTextMargin, -kTextMargin, 0);
    m_DialogRoot->AddChild(m_TextWarble, true);
    const TVec3 swing(kWarbleAmplitude, kWarbleAmplitude, 0), still(0, 0, 0);
    m_TextWarbleInAnim = std::make_unique<TWarbleAmpAnim>(m_TextWarble, swing, still, kWarbleMs, false, true);
    m_TextWarbleOutAnim = std::make_unique<TWarbleAmpAnim>(m_TextWarble, still, swing, kWarbleMs, false, true);
  }

  // The fades in and out share the range 0..1 and differ in the last argument, which sets the
  // direction.
  m_FadeInAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnFadeInDone(); });
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadeRatePerSec, false);
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnFadeOutFinished(); });
  m_TextFadeInAnim = std::make_unique<TAlphaAnim>(m_TextNode, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_TextFadeOutAnim = std::make_unique<TAlphaAnim>(m_TextNode, 0.0f, 1.0f, kFadeRatePerSec, false);
  m_TextFadeOutAnim->AddOnStopAnimationListener([this] { OnTextFadeOutFinished(); });
  m_Delay = std::make_unique<TDelayAnim>(false, kClickDelayMs);

  // A click anywhere on the design screen.
  AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(kScreenWidth, kScreenHeight, 0), ""), 0);
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnDialogPressed(); }));
  // Starts hidden and fully transparent, so the first fade-in begins from nothing.
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0;
  if (layer != nullptr) layer->AddChild(this, true);
  LoadImageIntoVRAM();
}

TDialogDisplay::~TDialogDisplay() {
  // The fades' stop listeners reach the manager and the box: a fade still running is
  // let go without them.
  for (auto* fade : {m_FadeInAnim.get(), m_FadeOutAnim.get(), m_TextFadeInAnim.get(), m_TextFadeOutAnim.get()})
    fade->ClearOnStopAnimationListeners(true);
  // The animations were made with pointers to this box and its nodes, so they go while those still
  // exist.
  m_FadeInAnim.reset();
  m_FadeOutAnim.reset();
  m_TextFadeInAnim.reset();
  m_TextFadeOutAnim.reset();
  m_TextWarbleInAnim.reset();
  m_TextWarbleOutAnim.reset();
  m_Delay.reset();
  m_itemToAdd.reset();
}

void TDialogDisplay::ShowDialog(TDialog* dialog) {
  if (dialog == nullptr) return;
  // The dialog already shown wins; the new one is only logged, not queued.
  if (m_IsDisplaying) {
    DebugLog("Cannot Open Dialog :" + dialog->GetFirstDialogLabel());
    return;
  }
  m_IsDisplaying = true;
  m_CurrentDialog = dialog;
  // A persistent dialog does not take the mouse, so a click does not close it.
  m_IsExecutingMouseEvents = !dialog->m_IsPersistant;

  // Measuring comes first: the box position and the item's place are computed from m_TextWidth and
  // m_TextHeight.
  UpdateTextDimensions();
  UpdateNodePositions();
  AttachInventoryItem();

  Transform()->SetVisible(true);
  // The fade-outs stop before the fade-ins start, because both pairs drive the same alpha values.
  m_FadeOutAnim->StopAnimation();
  m_TextFadeOutAnim->StopAnimation();
  if (m_TextWarbleOutAnim) m_TextWarbleOutAnim->StopAnimation();
  m_FadeInAnim->StartAnimation();
  m_TextFadeInAnim->StartAnimation();
  if (m_TextWarbleInAnim) m_TextWarbleInAnim->StartAnimation();

  const std::string label = dialog->GetCurrentDialogLabel();
  // The tutorial labels pick their own cursor number; any other label sets it back to 0, so
  // nothing carries over from the previous dialog.
  if (SameLabel(label, "TUTORIAL_PickupSketch") || SameLabel(label, "TUTORIAL_PickupRock") ||
      SameLabel(label, "TUTORIAL_PickupNote")) {
    m_CursorID = 14;
  } else if (SameLabel(label, "Tutorial_Placesketch")) {
    m_CursorID = 13;
  } else {
    m_CursorID = 0;
  }
}

void TDialogDisplay::OnDialogPressed() {
  if (!m_IsDisplaying || m_CurrentDialog == nullptr) return;
  // Clicks during a fade or the delay are dropped, so a quick double click cannot skip a text or
  // run the click event twice.
  if (Running(m_FadeInAnim) || Running(m_FadeOutAnim) || Running(m_TextFadeInAnim) || m_Delay->IsRunning() ||
      Running(m_TextFadeOutAnim))
    return;
  if (m_CurrentDialog->HasMoreDialogText()) {
    m_TextFadeOutAnim->StartAnimation();
    return;
  }
  // Runs before the fade-out, so the item and the hooks are dealt with before the manager hears
  // that the dialog closed.
  ExecuteClickEvent();
  m_FadeOutAnim->StartAnimation();
  if (m_TextWarbleOutAnim) m_TextWarbleOutAnim->StartAnimation();
}

// The delay starts only once the box is fully faded in, which adds kClickDelayMs to the time in
// which clicks are ignored.
void TDialogDisplay::OnFadeInDone() { m_Delay->StartAnimation(); }

// The text is swapped while it is invisible, then faded in. The box keeps the size and place
// worked out in ShowDialog, since only the text node changes here.
void TDialogDisplay::OnTextFadeOutFinished() {
  if (m_CurrentDialog == nullptr) return;
  m_TextNode->SetText(m_CurrentDialog->GetNextDialogText(), true, m_CurrentDialog->m_MaxTextWidth);
  m_TextFadeInAnim->StartAnimation();
}

void TDialogDisplay::OnFadeOutFinished() {
  Transform()->SetVisible(false);
  // Cleared before the manager is told, so that a ShowDialog made from OnDialogClosed is not
  // refused.
  m_IsDisplaying = false;
  m_Manager.OnDialogClosed(m_CurrentDialog);
}

void TDialogDisplay::ExecuteClickEvent() {
  TDialog* dialog = m_CurrentDialog;
  if (dialog == nullptr) return;
  if (!dialog->m_itemToAdd.empty() && m_itemToAdd != nullptr) {
    // The picture leaves this box's nodes before the item is handed over, since the item belongs
    // to someone else from then on.
    if (TInventoryImage* picture = m_itemToAdd->IconImage()) picture->ChangeParent(nullptr);
    // The matrix is brought up to date first, then its translation is read from elements 12 and 13
    // and passed as screen fractions: x = 512 becomes 0.5.
    const TMatrix& world = m_itemToAddRootNode->ForceUpdateWorldMatrix();
    const float x = world.Matrix(12), y = world.Matrix(13);
    // Once handed over the inventory owns the item; with nobody to take it, it goes.
    if (DialogHooks.AddToInventory) DialogHooks.AddToInventory(std::move(m_itemToAdd), x / kScreenWidth, y / kScreenHeight);
    m_itemToAdd.reset();
  }
  const std::string first = dialog->GetFirstDialogLabel();
  // At most one hook is called, in the order level, script item, vignette. It receives the first
  // label, which names the dialog even after several texts have been shown.
  if (dialog->m_ScriptItemTriggered == kDialogCurrentLevel) {
    if (DialogHooks.LevelDialogClicked) DialogHooks.LevelDialogClicked(first);
  } else if (dialog->m_ScriptItemTriggered >= 0) {
    if (DialogHooks.ItemDialogClicked) DialogHooks.ItemDialogClicked(dialog->m_ScriptItemTriggered, first);
  } else if (dialog->m_VignetteTriggered != kDialogNoVignette) {
    if (DialogHooks.VignetteDialogClosed) DialogHooks.VignetteDialogClosed(dialog->m_VignetteTriggered, first);
  }
}

void TDialogDisplay::Hide(bool executeClickEvent) {
  // Must come first, because the click event needs m_itemToAdd, which is dropped at the end.
  if (executeClickEvent) ExecuteClickEvent();
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StopAnimation();
  m_TextFadeInAnim->StopAnimation();
  m_TextFadeOutAnim->StopAnimation();
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0;
  m_IsDisplaying = false;
  // Taken away without its click, the dialog gives nothing; the copy is not the
  // inventory's, whatever items of that name the player holds.
  m_itemToAdd.reset();
}

// Needs a current dialog. It fetches text with the same GetNextDialogText call that moves a dialog
// on to its following text, so it belongs to the opening of a dialog and not to a later re-layout.
void TDialogDisplay::UpdateTextDimensions() {
  TDialog* dialog = m_CurrentDialog;
  m_TextNode->SetText(dialog->GetNextDialogText(), true, dialog->m_MaxTextWidth);
  m_TextWidth = dialog->GetTextWidth(m_Font);
  m_TextHeight = dialog->GetTextHeight(m_Font);
  if (m_TextRTT != nullptr) {
    // The 30 extra pixels are the 15-pixel margin on both sides: a text 200.7 wide gets a texture
    // of 230.
    m_TextRTT->SetDimensions(static_cast<int32_t>(std::trunc(m_TextWidth)) + 30,
                             static_cast<int32_t>(std::trunc(m_TextHeight)) + 30, true);
    m_TextRTT->LoadImageIntoVRAM();
  }
}

void TDialogDisplay::UpdateNodePositions() {
  const TDialog* dialog = m_CurrentDialog;
  if (dialog == nullptr) return;
  // The dialog's position is the centre of its text. Truncating keeps the box on whole pixels: 512
  // with a width of 201 gives 411, not 411.5.
  m_DialogRoot->Transform()->m_Position.SetVec(std::trunc(dialog->m_XPos - m_TextWidth / 2),
                                               std::trunc(dialog->m_YPos - m_TextHeight / 2), 0);
  const float cx = dialog->m_CharacterCircleXPos, cy = dialog->m_CharacterCircleYPos;
  const float cw = dialog->m_CharacterCircleXScale, ch = dialog->m_CharacterCircleYScale;
  m_CharacterCircle->Transform()->m_Position.SetVec(cx, cy, 0);
  const float iw = static_cast<float>(m_CharacterCircle->GetCurrentVisualWidth());
  const float ih = static_cast<float>(m_CharacterCircle->GetCurrentVisualHeight());
  // The circle's scale fields hold its wanted size in pixels, so they are divided by the image
  // size. An image without a size gets scale 0 instead of a division by zero.
  m_CharacterCircle->Transform()->m_Scale.SetVec(iw > 0 ? cw / iw : 0, ih > 0 ? ch / ih : 0, 1);

  // The side strips are only as high as the circle, so no strips overlap and darken a place twice.
  // A 200 x 200 circle at (300, 400) leaves a top strip 300 high, a left one 200 wide, a right one
  // from x = 400 that is 624 wide, and a bottom one from y = 500 that is 268 high.
  const float left = cx - cw / 2, top = cy - ch / 2;
  PlaceRectangle(m_TopDarkness, 0, 0, kScreenWidth, top);
  PlaceRectangle(m_LeftDarkness, 0, top, left, ch);
  PlaceRectangle(m_RightDarkness, left + cw, top, kScreenWidth - (left + cw), ch);
  PlaceRectangle(m_BottomDarkness, 0, top + ch, kScreenWidth, kScreenHeight - (top + ch));
}

void TDialogDisplay::AttachInventoryItem() {
  m_itemToAdd.reset();
  const TDialog* dialog = m_CurrentDialog;
  if (dialog == nullptr || dialog->m_itemToAdd.empty()) return;
  // The catalogue's copy of the item, its picture right of the text; a name the
  // catalogue does not know gives nothing.
  if (DialogHooks.CatalogueItem) m_itemToAdd = DialogHooks.CatalogueItem(dialog->m_itemToAdd);
  if (m_itemToAdd == nullptr) return;
  TInventoryImage* picture = m_itemToAdd->IconImage();
  float pictureWidth = 0;
  if (picture != nullptr) {
    m_itemToAddRootNode->AddChild(picture, true);
    pictureWidth = static_cast<float>(picture->GetCurrentVisualWidth());
  }
  // The picture's anchor goes 20 pixels plus half its width right of the text, at half the text's
  // height: a text 300 wide and a picture 64 wide give x = 352.
  m_itemToAddRootNode->Transform()->m_Position.SetVec(m_TextWidth + 20 + pictureWidth / 2, m_TextHeight / 2, 0);
}

// The new values are written into the dialog itself, so they remain for its next showing. A null
// size or box position keeps the present one.
void TDialogDisplay::UpdateCurrentDialogInfo(const TVec3& circlePosition, const TVec3* circleSize,
                                             const TVec3* boxPosition) {
  TDialog* dialog = m_CurrentDialog;
  if (dialog == nullptr) return;
  dialog->m_CharacterCircleXPos = circlePosition.m_X;
  dialog->m_CharacterCircleYPos = circlePosition.m_Y;
  if (circleSize != nullptr) {
    dialog->m_CharacterCircleXScale = circleSize->m_X;
    dialog->m_CharacterCircleYScale = circleSize->m_Y;
  }
  if (boxPosition != nullptr) {
    dialog->m_XPos = boxPosition->m_X;
    dialog->m_YPos = boxPosition->m_Y;
  }
  UpdateNodePositions();
  // The matrices are recomputed at once, so the circle and the strips take their new places
  // together.
  m_CharacterCircle->ForceUpdateWorldMatrix();
  m_Darkness->ForceUpdateWorldMatrix();
}

// m_CurrentDialog keeps its value after closing, so m_IsDisplaying decides whether there is a
// label to give.
std::string TDialogDisplay::GetCurrentDialogDisplayedString() const {
  return m_IsDisplaying && m_CurrentDialog != nullptr ? m_CurrentDialog->GetCurrentDialogLabel() : std::string();
}

TDialog* TDialogDisplay::GetCurrentDialogDisplayed() const { return m_IsDisplaying ? m_CurrentDialog : nullptr; }
