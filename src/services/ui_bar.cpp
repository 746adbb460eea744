/*
 * Builds a toolbar that fades in at the bottom of the screen, and connects its buttons to the game
 * through UIBarHooks. Mouse over a part calls Show and mouse out calls Hide; these start and stop
 * two alpha animations on m_Root, which carries all that fades. The animations' stop listeners do
 * the rest: the end of a fade-in starts the auto-hide delay, the end of the delay may start the
 * fade-out, and the end of the fade-out hides m_Root. The animations are created last in the
 * constructor, so Show and Hide must not be called before then.
 */
#include "services/ui_bar.h"

#include <algorithm>

#include "platform/file_io.h"
#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/check_list.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "services/inventory_image.h"
#include "services/inventory_strip.h"
#include "services/tasks.h"

TUIBar* ActiveUIBar = nullptr;
TUIBarHooks UIBarHooks;

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
constexpr float kHotSpotHeight = 20.0f;
constexpr float kItemTextY = 704.0f;
constexpr float kHoverTextScale = 1.1f;
const char* const kTutorialDialog = "Tutorial_Dozidazi";
const char* const kArt = "DATA\\ART\\UI\\UIBar\\";

// A picture under the parent at the position, not smoothed, its upload deferred (the
// toolbar is built on the loading thread).
TSceneNode* Picture(const std::string& name, const std::string& file, TBaseSceneNode* parent) {
  auto* node = new TSceneNode(name, file, false, true);
  node->SetName(name);
  parent->AddChild(node, true);
  return node;
}

TTextSceneNode* CentredText(const std::u16string& text, TFont* font) {
  return new TTextSceneNode(text, font, -1.0f, TCenterJustify, TVeritcleCenterJustify, 1.0f, true, false);
}

template <class F>
void WithHook(const std::function<F>& hook, auto&&... args) {
  // An empty std::function throws when called, so the test turns a call on an uninstalled hook
  // into nothing.
  if (hook) hook(std::forward<decltype(args)>(args)...);
}

// Texts laid out again after construction: on the main thread, where uploads are allowed.
// (The toolbar is built on the loading thread, so its constructors lay out without them.)
void SetWord(TTextSceneNode& text, const std::u16string& word) { text.SetText(word, true, -1.0f); }

}  // namespace

bool TUIBar::ItemHeld() { return UIBarHooks.IsItemHeld && UIBarHooks.IsItemHeld(); }

void TUIBar::ReturnHeldItem() { WithHook(UIBarHooks.ReturnHeldItem); }

TDialogManager* TUIBar::Dialogs() { return UIBarHooks.Dialogs ? UIBarHooks.Dialogs() : nullptr; }

bool TUIBar::IsTutorialDialogShown() {
  TDialogManager* dialogs = Dialogs();
  return dialogs != nullptr && dialogs->GetCurrentDialogDisplayedString() == kTutorialDialog;
}

// ---------------------------------------------------------------------------------------
// Lock button

TUILockButton::TUILockButton(TUIBar& bar) : m_Bar(bar) {
  const std::string art = kArt;
  m_locked = Picture("Locked", art + "UIBAR_Lock.png", this);
  m_lockedGlow = Picture("LockedGlow", art + "UIBAR_LockGlow.png", m_locked);
  m_unlocked = Picture("Unlock", art + "UIBAR_Unlock.png", this);
  m_unlockedGlow = Picture("UnlockGlow", art + "UIBAR_UnLockGlow.png", m_unlocked);
  for (TSceneNode* picture : {m_locked, m_lockedGlow, m_unlocked, m_unlockedGlow}) picture->SetAnchorToImageCenter();
  for (TSceneNode* glow : {m_lockedGlow, m_unlockedGlow}) {
    // A negative alpha draws the glow added onto what lies below it. Children sit at
    // their parent's anchor, so the centred glow covers its picture.
    glow->Transform()->m_Alpha = -1.0f;
  }
  for (TSceneNode* picture : {m_locked, m_unlocked}) {
    const float w = static_cast<float>(picture->GetCurrentVisualWidth());
    const float h = static_cast<float>(picture->GetCurrentVisualHeight());
    // The circle sits on the picture's centre and its radius follows the longer side: a picture 20
    // by 16 gets a radius of 17 around (10, 8), which reaches past its edges.
    picture->AddBoundingVolume(new TBoundingCircle(TVec3(w / 2, h / 2, 0), 0.85f * std::max(w, h), "LockHit"), 0);
    picture->m_IsExecutingMouseEvents = true;
  }
  // The lock locks only the fading out: its presses do not look at the held item.
  m_unlocked->SetOnMouseLeftButtonPressCallBackFunction([this] { m_Bar.SetLock(true); });
  // SetLock comes back through SetLocked, which swaps the pictures, so each press leaves the other
  // picture to be pressed next.
  m_locked->SetOnMouseLeftButtonPressCallBackFunction([this] { m_Bar.SetLock(false); });
  m_locked->SetOnMouseOverCallBackFunction([this] {
    WithHook(UIBarHooks.SetItemPath, std::string("TUTORIAL_MANAGER"), std::string("LockUIBar"));
    m_Bar.Show();
    m_lockedGlow->Transform()->SetVisible(true);
  });
  m_locked->SetOnMouseOutCallBackFunction([this] {
    // While the bar is locked this Hide returns at once, so just the glow goes out.
    m_Bar.Hide();
    m_lockedGlow->Transform()->SetVisible(false);
  });
  m_unlocked->SetOnMouseOverCallBackFunction([this] {
    m_Bar.Show();
    m_unlockedGlow->Transform()->SetVisible(true);
  });
  m_unlocked->SetOnMouseOutCallBackFunction([this] {
    m_Bar.Hide();
    m_unlockedGlow->Transform()->SetVisible(false);
  });
  // Sets the pictures directly: TUIBar::SetLock would go through m_LockButton, which is not
  // assigned until this constructor returns.
  SetLocked(false);
}

void TUILockButton::SetLocked(bool locked) {
  m_locked->Transform()->SetVisible(locked);
  m_unlocked->Transform()->SetVisible(!locked);
  // The picture under the mouse has just been swapped, so both glows start dark; the next mouse
  // over lights the right one.
  m_lockedGlow->Transform()->SetVisible(false);
  m_unlockedGlow->Transform()->SetVisible(false);
}

// ---------------------------------------------------------------------------------------
// Smart-guide button

TUISmartGuideButton::TUISmartGuideButton(TUIBar& bar) : m_Bar(bar), m_NormalFont(getFont("UIFont")) {
  m_Scarf = Picture("Scarf", std::string(kArt) + "SmartGuideRollover.png", this);
  m_Scarf->Transform()->SetVisible(false);
  m_Text = CentredText(GetLabel("UI_SMARTGUIDE"), m_NormalFont);
  m_Text->Transform()->m_Position.SetVec(65, 13, 0);
  AddChild(m_Text, true);
  // The hit test works on the rollover picture, so m_Scarf has to be created first.
  AddBoundingVolume(new TPixelPerfectCollision(m_Scarf, kHitAlpha, "SmartGuideHit"), 0);
  m_IsExecutingMouseEvents = true;
}

void TUISmartGuideButton::OnMouseOver(TObject* sender) {
  // Comes before the held-item test, so the bar also appears for a player carrying an item; just
  // the highlight and the base handling are left out then.
  m_Bar.Show();
  if (TUIBar::ItemHeld()) return;
  m_Scarf->Transform()->SetVisible(true);
  TBaseSceneNode::OnMouseOver(sender);
}

void TUISmartGuideButton::OnMouseOut(TObject* sender) {
  m_Bar.Hide();
  if (TUIBar::ItemHeld()) return;
  m_Scarf->Transform()->SetVisible(false);
  TBaseSceneNode::OnMouseOut(sender);
}

void TUISmartGuideButton::OnMouseLeftButtonPress(TObject* sender) {
  // A press with an item in hand gives the item back and does nothing more: no use is counted and
  // no guide opens.
  if (TUIBar::ItemHeld()) {
    TUIBar::ReturnHeldItem();
    return;
  }
  if (int32_t* uses = UIBarHooks.SmartGuideUses ? UIBarHooks.SmartGuideUses() : nullptr) ++*uses;
  TTaskList* tasks = UIBarHooks.TaskList ? UIBarHooks.TaskList() : nullptr;
  TTask* task = tasks != nullptr ? tasks->GetFirstActiveTask() : nullptr;
  TTaskStep* step = task != nullptr ? task->GetFirstUnfinishedTask() : nullptr;
  // The key joins task and step: task Find_Key with open step OPEN_DOOR asks for
  // Find_Key-OPEN_DOOR. With no open task or step nothing is asked for, and the base handler still
  // runs.
  if (step != nullptr) WithHook(UIBarHooks.ShowSmartGuide, task->m_TaskLabel + "-" + step->m_StepLabel);
  TBaseSceneNode::OnMouseLeftButtonPress(sender);
}

void TUISmartGuideButton::OnLanguageChanged() {
  m_NormalFont = getFont("UIFont");
  m_Text->SetFont(m_NormalFont);
  SetWord(*m_Text, GetLabel("UI_SMARTGUIDE"));
}

// ---------------------------------------------------------------------------------------
// Help and menu buttons

TUITextButton::TUITextButton(TUIBar& bar, const std::string& label)
    : m_Bar(bar), m_Label(label), m_NormalFont(getFont("UIFont")) {
  m_Text = CentredText(GetLabel(label), m_NormalFont);
  AddChild(m_Text, true);
  const float w = m_Text->GetTextWidth() / 2, h = m_Text->GetTextHeight() / 2;
  // The text is centred on the node, so the box reaches half its size each way: a text 60 by 20
  // gives a box from (-30, -10) to (30, 10).
  AddBoundingVolume(new TBoundingBox(TVec3(-w, -h, 0), TVec3(w, h, 0), label), 0);
  m_IsExecutingMouseEvents = true;
}

void TUITextButton::OnMouseOver(TObject* sender) {
  m_Bar.Show();
  if (TUIBar::ItemHeld()) return;
  m_Text->Transform()->m_Scale.SetVec(kHoverTextScale, kHoverTextScale, 1);
  TBaseSceneNode::OnMouseOver(sender);
}

void TUITextButton::OnMouseOut(TObject* sender) {
  m_Bar.Hide();
  if (TUIBar::ItemHeld()) return;
  m_Text->Transform()->m_Scale.SetVec(1, 1, 1);
  TBaseSceneNode::OnMouseOut(sender);
}

void TUITextButton::OnMouseLeftButtonPress(TObject* sender) {
  if (TUIBar::ItemHeld()) {
    TUIBar::ReturnHeldItem();
    return;
  }
  // Shrunk before the menu opens, so the look does not depend on a mouse out arriving while the
  // menu is up.
  m_Text->Transform()->m_Scale.SetVec(1, 1, 1);
  OpenMenu();
  TBaseSceneNode::OnMouseLeftButtonPress(sender);
}

void TUITextButton::OnLanguageChanged() {
  m_NormalFont = getFont("UIFont");
  m_Text->SetFont(m_NormalFont);
  SetWord(*m_Text, GetLabel(m_Label));
}

void TUIHelpButton::OpenMenu() { WithHook(UIBarHooks.ShowHelpMenu); }

void TUIMenuButton::OpenMenu() { WithHook(UIBarHooks.ShowPauseMenu); }

// ---------------------------------------------------------------------------------------
// Hint button

TUIHintButton::TUIHintButton(TUIBar& bar) : m_Bar(bar) {
  m_Over = Picture("Dozidazi", std::string(kArt) + "Frank_rollover.png", this);
  m_Over->Transform()->SetVisible(false);
  AddBoundingVolume(new TPixelPerfectCollision(m_Over, kHitAlpha, "HintHit"), 0);
  m_IsExecutingMouseEvents = true;
}

void TUIHintButton::OnMouseOver(TObject* sender) {
  m_Bar.Show();
  if (TUIBar::ItemHeld()) return;
  m_Bar.m_Checklist->ShowOverText();
  ShowOver();
  TBaseSceneNode::OnMouseOver(sender);
}

void TUIHintButton::OnMouseOut(TObject* sender) {
  m_Bar.Hide();
  if (TUIBar::ItemHeld()) return;
  m_Bar.m_Checklist->ShowNormalText();
  ShowNormal();
  TBaseSceneNode::OnMouseOut(sender);
}

void TUIHintButton::OnMouseLeftButtonPress(TObject* sender) {
  if (TUIBar::ItemHeld()) {
    TUIBar::ReturnHeldItem();
    return;
  }
  // During a fade the press is ignored, so the checklist answers only on a fully shown bar. The
  // held item is tested first and can be returned at any alpha.
  if (m_Bar.GetUIBarRootAlpha() < 1.0f) return;
  m_Bar.m_Checklist->OnChalkBoardMousePress();
  TBaseSceneNode::OnMouseLeftButtonPress(sender);
}

void TUIHintButton::ShowOver() { m_Over->Transform()->SetVisible(true); }

void TUIHintButton::ShowNormal() { m_Over->Transform()->SetVisible(false); }

// ---------------------------------------------------------------------------------------
// Toolbar

TUIBar::TUIBar(TBaseSceneNode* layer) {
  SetName("UIBar");
  m_UIShowHotSpot = new TBaseSceneNode();
  m_UIShowHotSpot->SetName("UIShowHotSpot");
  // The strip runs from y 748 to 768 across the screen. It hangs on the toolbar itself, not on
  // m_Root, so it is still there to call Show after a fade-out has hidden m_Root.
  m_UIShowHotSpot->AddBoundingVolume(
      new TBoundingBox(TVec3(0, kScreenHeight - kHotSpotHeight, 0), TVec3(kScreenWidth, kScreenHeight, 0), "HotSpot"),
      0);
  m_UIShowHotSpot->m_IsExecutingMouseEvents = true;
  m_UIShowHotSpot->SetOnMouseOverCallBackFunction([this] { Show(); });
  m_UIShowHotSpot->SetOnMouseOutCallBackFunction([this] { Hide(); });
  AddChild(m_UIShowHotSpot, true);

  m_Root = new TBaseSceneNode();
  m_Root->SetName("UIBarRoot");
  AddChild(m_Root, true);

  m_Background = Picture("Background", "data\\ART\\UI\\UIBar\\bar.png", m_Root);
  const float w = static_cast<float>(m_Background->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_Background->GetCurrentVisualHeight());
  // Puts the picture's lower edge on the screen's: a picture 120 high goes to y 648.
  m_Background->Transform()->m_Position.SetVec(0, kScreenHeight - h, 0);
  // Two boxes in the picture's own coordinates take the mouse: from y 35 down the whole width
  // counts, above that just the left 295 pixels, starting 5 above the picture.
  m_Background->AddBoundingVolume(new TBoundingBox(TVec3(0, 35, 0), TVec3(w, h, 0), "Bar"), 0);
  m_Background->AddBoundingVolume(new TBoundingBox(TVec3(0, -5, 0), TVec3(295, h, 0), "Portrait"), 0);
  m_Background->m_IsExecutingMouseEvents = true;
  m_Background->SetOnMouseOverCallBackFunction([this] { Show(); });
  m_Background->SetOnMouseOutCallBackFunction([this] { Hide(); });
  m_Background->SetOnMouseLeftButtonPressCallBackFunction([this] { OnBackgroundPress(); });

  m_InventoryBar = new TUIInventoryBar(*this);
  m_Background->AddChild(m_InventoryBar, true);

  const auto place = [this](TBaseSceneNode* node, float x, float y) {
    node->Transform()->m_Position.SetVec(x, y, 0);
    m_Background->AddChild(node, true);
  };
  m_MenuButton = new TUIMenuButton(*this);
  place(m_MenuButton, 977, 61);
  m_HelpButton = new TUIHelpButton(*this);
  place(m_HelpButton, 977, 80);

  // Hangs on m_Root, not on the background, so SetCursorPreviewImage can give its position in
  // screen coordinates.
  m_CursorPreviewNode = new TBaseSceneNode();
  m_CursorPreviewNode->SetName("CursorPreview");
  m_Root->AddChild(m_CursorPreviewNode, true);

  m_Checklist = new TCheckList(*this);
  m_Background->AddChild(m_Checklist, true);

  m_HintButton = new TUIHintButton(*this);
  place(m_HintButton, 271, 4);
  m_HintText = new TTextSceneNode(GetLabel("UI_Hint"), getFont("UI_MenuText"), -1.0f, TCenterJustify,
                                  TVeritcleCenterJustify, 1.0f, true, false);
  m_HintText->Transform()->SetRotation(-5.0f);
  place(m_HintText, 263, 101);
  SetHintTextScale();

  m_LockButton = new TUILockButton(*this);
  place(m_LockButton, 1005, 20);
  m_SmartGuideButton = new TUISmartGuideButton(*this);
  place(m_SmartGuideButton, 909, 90);

  m_InventorySlotText = new TTextSceneNode(u"", getFont("LabelFont"), -1.0f, TCenterJustify, TVeritcleCenterJustify,
                                           1.0f, true, false);
  m_InventorySlotText->Transform()->SetVisible(false);
  m_Root->AddChild(m_InventorySlotText, true);

  // Starts hidden at alpha 0, so that the first Show fades in from nothing.
  m_Root->Transform()->m_Alpha = 0.0f;
  m_Root->Transform()->SetVisible(false);
  if (layer != nullptr) layer->AddChild(this, true);
  LoadImageIntoVRAM();

  m_FadeInAnim = std::make_unique<TAlphaAnim>(m_Root, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(m_Root, 0.0f, 1.0f, kFadeRatePerSec, false);
  m_AutoFadeOutDelay = std::make_unique<TDelayAnim>(false, kAutoHideDelayMs);
  // The delay's end starts the fade-out just when m_TriggerListener is set, which Show does for
  // autoHide and Hide undoes.
  m_TriggerFadeOutListener = new TTriggerListenerListener(false, [this] { m_FadeOutAnim->StartAnimation(); }, false);
  m_AutoFadeOutDelay->AddOnStopAnimationListener(m_TriggerFadeOutListener);
  // The delay follows a completed fade-in with or without autoHide; the trigger decides whether
  // its end has an effect.
  m_FadeInAnim->AddOnStopAnimationListener([this] { m_AutoFadeOutDelay->StartAnimation(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

TUIBar::~TUIBar() {
  // The fades' and the delay's stop listeners reach into the toolbar: a running one
  // stops as it is freed, so the listeners go first.
  m_FadeInAnim->ClearOnStopAnimationListeners(true);
  m_FadeOutAnim->ClearOnStopAnimationListeners(true);
  m_AutoFadeOutDelay->ClearOnStopAnimationListeners(true);
  m_FadeInAnim.reset();
  m_FadeOutAnim.reset();
  m_AutoFadeOutDelay.reset();
  // A previewed cursor picture belongs to its item.
  ClearCursorPrevewImage();
}

void TUIBar::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  // Set on the toolbar's own node in each update; m_Root keeps its own visibility, so a bar that
  // was up is up again after a screen without a scene.
  if (UIBarHooks.IsSceneScreen) Transform()->SetVisible(UIBarHooks.IsSceneScreen());
  TBaseSceneNode::Update(stack, camera, frameTime);
}

void TUIBar::Show(bool autoHide) {
  m_FadeOutAnim->StopAnimation();
  // Disarmed before the delay is stopped, because the delay's stop listener could otherwise start
  // the fade-out that is being cancelled.
  m_TriggerFadeOutListener->m_TriggerListener = false;
  m_AutoFadeOutDelay->StopAnimation();
  // Has to follow the stop of the fade-out, whose stop listener hides m_Root.
  m_Root->Transform()->SetVisible(true);
  if (autoHide) m_TriggerFadeOutListener->m_TriggerListener = true;
  m_FadeInAnim->StartAnimation();
  m_InventoryBar->UpdateArrows();
}

void TUIBar::Hide() {
  // The lock and the tutorial dialog keep the bar up; nothing is changed here, so a running
  // fade-in goes on.
  if (m_lockUI || IsTutorialDialogShown()) return;
  // Stopping the fade-in can start the delay through its listener; with the trigger cleared first,
  // the delay's end does not start a second fade-out.
  m_TriggerFadeOutListener->m_TriggerListener = false;
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
}

void TUIBar::OnHideFinished() { m_Root->Transform()->SetVisible(false); }

// A bar that is fading out is still visible but counts as not shown; one fading in counts as
// shown.
bool TUIBar::IsShown() const { return m_Root->Transform()->m_Visible && !m_FadeOutAnim->IsRunning(); }

void TUIBar::ForgetItem(TInventoryItem* item) { m_InventoryBar->OnInventoryItemDeleted(item); }

void TUIBar::Reset() { m_InventoryBar->Clear(); }

void TUIBar::AddInventoryItem(TInventoryItem* item) { m_InventoryBar->AddInventoryItem(item); }

void TUIBar::UpdateItemCount() { m_InventoryBar->UpdateItemCount(); }

void TUIBar::OnBackgroundPress() { ReturnHeldItem(); }

void TUIBar::SetCursorPreviewImage(TInventoryItem* item, float x) {
  TInventoryImage* picture = item != nullptr ? item->CursorImage() : nullptr;
  if (picture == nullptr) return;
  m_CursorPreviewNode->AddChild(picture, true);
  picture->Transform()->m_Alpha = 1.0f;
  const float height = static_cast<float>(picture->GetCurrentVisualHeight());
  // Raised by half the picture's height from y 695: for a picture 60 high the node goes to y 665.
  m_CursorPreviewNode->Transform()->m_Position.SetVec(x, 695.0f - height / 2, 0);
}

// Takes the picture out without deleting it, as the item still owns it.
void TUIBar::ClearCursorPrevewImage() { m_CursorPreviewNode->ClearChildren(false, false); }

void TUIBar::SetInventoryItemText(const std::string& labelKey, float x) {
  SetWord(*m_InventorySlotText, GetLabel(labelKey));
  m_InventorySlotText->Transform()->m_Position.SetVec(x, kItemTextY, 0);
  m_InventorySlotText->Transform()->SetVisible(true);
}

void TUIBar::ClearItemText() { m_InventorySlotText->Transform()->SetVisible(false); }

void TUIBar::SetLock(bool locked) {
  // No fade is started or stopped here: unlocking leaves the bar as it is, and the next Hide takes
  // effect again.
  m_lockUI = locked;
  m_LockButton->SetLocked(locked);
}

float TUIBar::GetUIBarRootAlpha() const { return m_Root->Transform()->m_Alpha; }

bool TUIBar::IsMousedOver() { return m_Background->CheckCollisionWithMouse(); }

void TUIBar::SetHintTextScale() {
  // German shows the hint word at nine tenths of its size; OnLanguageChanged calls this again
  // because the choice depends on the language.
  const float scale = CurrentLanguageCode == "DE" ? 0.9f : 1.0f;
  m_HintText->Transform()->m_Scale.SetVec(scale, scale, 1);
}

void TUIBar::OnLanguageChanged() {
  m_HintText->SetFont(getFont("UI_MenuText"));
  SetWord(*m_HintText, GetLabel("UI_Hint"));
  SetHintTextScale();
  m_Checklist->OnLanguageChanged();
  m_HelpButton->OnLanguageChanged();
  m_MenuButton->OnLanguageChanged();
  m_SmartGuideButton->OnLanguageChanged();
  m_InventoryBar->OnLanguageChanged();
}

// The lock is all that is stored; whether the bar is shown is not.
void TUIBar::Encode(int32_t handle, int32_t& position) const { WriteVariable(m_lockUI, handle, position); }

void TUIBar::Decode(int32_t handle, int32_t& position) {
  bool locked = false;
  ReadVariable(locked, handle, position);
  // Goes through SetLock so that the lock picture matches the loaded flag.
  SetLock(locked);
}
