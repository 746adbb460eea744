#include "services/check_list.h"

#include "platform/localisation.h"
#include "platform/os/utf16_reader.h"
#include "platform/text/font_bank.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "services/dialogs.h"
#include "services/tasks.h"
#include "services/ui_bar.h"

const char* const HintsLabelFile = "Hints.txt";

namespace {

constexpr float kMaxWidth = TCheckListItem::kMaxWidth;
// The objective's colours: a pale blue, white while highlighted.
constexpr float kNormal[3] = {183.0f / 255.0f, 247.0f / 255.0f, 1.0f};
constexpr float kHighlight[3] = {1.0f, 1.0f, 1.0f};

struct Ingredient {
  const char* variable;
  const char* label;
};
// The recipe's six ingredients, in the order the tip names them.
constexpr Ingredient kIngredients[] = {
    {"AFDragonflyPickedUp", "TASK_WDMISSINGDRAGONFLY"},
    {"AFBlueButterflyPickedUp", "TASK_WDMISSINGBLUEBUTTERFLY"},
    {"AFBeePickedUp", "TASK_WDMISSINGBEE"},
    {"AFSunFlowerPickedUp", "TASK_WDMISSINGHALFSUNFLOWER"},
    {"AFYellowMapleLeafPickedUp", "TASK_WDMISSINGYELLOWMAPLELEAF"},
    {"AFBlueThistlePickedUp", "TASK_WDMISSINGBLUETHISTLE"},
};

std::string Word(const std::string& label) { return WideToAnsi(GetLabel(label)); }

int32_t* HintsUsed() { return UIBarHooks.HintsUsed ? UIBarHooks.HintsUsed() : nullptr; }

// Whether the task is one of the list's (compared by address only: a task of a list that
// has been read again since may be gone).
bool HoldsTask(const TTaskList& tasks, const TTask* task) {
  for (int32_t i = 0; i < tasks.Count(); ++i)
    if (tasks.Task(i) == task) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Objective

TCheckListItem::TCheckListItem(TTask* task, TFont* font, TCheckList& checkList)
    : TTextSceneNode(task != nullptr ? GetLabel(task->m_TaskLabel, HintsLabelFile) : std::u16string(), font,
                     kMaxWidth, TLeftJustify, TVeritcleCenterJustify, 1.0f, true, false),
      m_CheckList(checkList),
      m_Task(task),
      m_font(font) {
  m_ObjectiveLabel = new TTextSceneNode(GetLabel("UI_Objective"), getFont("ObjectiveText"), kMaxWidth, TCenterJustify,
                                        TVeritcleCenterJustify, 1.0f, true, false);
  m_ObjectiveLabel->Transform()->m_Position.SetVec(125, -18, 0);
  AddChild(m_ObjectiveLabel, true);
  // Built on the loading thread: the colour only, no new layout (which would upload).
  Tint(kNormal);
  m_FadeInAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadeRatePerSec, false);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowAnimFinished(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideAnimFinished(); });
}

TCheckListItem::~TCheckListItem() {
  // A running fade stops as it is freed; its end must not reach the board any more.
  for (TAlphaAnim* fade : {m_FadeInAnim.get(), m_FadeOutAnim.get()}) fade->ClearOnStopAnimationListeners(true);
  m_FadeInAnim.reset();
  m_FadeOutAnim.reset();
}

std::u16string TCheckListItem::TaskText() const {
  if (m_Task == nullptr) return std::u16string();
  const bool easy = UIBarHooks.IsEasyDifficulty && UIBarHooks.IsEasyDifficulty();
  return GetLabel(easy ? m_Task->m_EasyTaskLabel : m_Task->m_TaskLabel, HintsLabelFile);
}

void TCheckListItem::SetTask(TTask* task) {
  m_Task = task;
  SetText(TaskText(), true, kMaxWidth);
}

std::string TCheckListItem::GetHintLabel() {
  if (m_Task == nullptr) return std::string();
  const std::string label = m_Task->GetNewHintLabel();
  return label == kNoNewHint ? m_Task->GetHintLabel() : label;
}

void TCheckListItem::Show() {
  Transform()->SetVisible(true);
  m_FadeInAnim->StartAnimation();
}

void TCheckListItem::Hide() { m_FadeOutAnim->StartAnimation(); }

void TCheckListItem::OnShowAnimFinished() { m_CheckList.OnObjectiveShowFinished(); }

void TCheckListItem::OnHideAnimFinished() {
  Transform()->SetVisible(false);
  m_CheckList.OnObjectiveHideFinished();
}

void TCheckListItem::Tint(const float (&rgb)[3]) {
  Transform()->SetRGB(rgb[0], rgb[1], rgb[2]);
  m_ObjectiveLabel->Transform()->SetRGB(rgb[0], rgb[1], rgb[2]);
}

void TCheckListItem::ShowHighlightText() {
  Tint(kHighlight);
  SetText(m_Text, true, kMaxWidth);
}

void TCheckListItem::ShowNormalText() {
  Tint(kNormal);
  SetText(m_Text, true, kMaxWidth);
}

void TCheckListItem::Reset() {
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StopAnimation();
  Transform()->m_Alpha = 1.0f;
  Transform()->SetVisible(true);
}

void TCheckListItem::OnLanguageChanged() {
  m_ObjectiveLabel->SetFont(getFont("ObjectiveText"));
  m_ObjectiveLabel->SetText(GetLabel("UI_Objective"), true, kMaxWidth);
  if (m_Task == nullptr) return;
  m_font = getFont("CheckListFont");
  SetFont(m_font);
  SetText(TaskText(), true, kMaxWidth);
}

// ---------------------------------------------------------------------------------------
// Hint

TUICheckListHint::TUICheckListHint(TFont* font, TCheckList& checkList)
    : TTextSceneNode(u"", font, kMaxWidth, TLeftJustify, TVeritcleTopJustify, 1.0f, true, true), m_CheckList(checkList) {
  m_ModalTextAnim = std::make_unique<TModalTextAnim>(this, 0.0f, true);
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, TCheckListItem::kFadeRatePerSec, false);
  m_ModalTextAnim->AddOnStopAnimationListener([this] { OnShowAnimComplete(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideAnimComplete(); });
}

TUICheckListHint::~TUICheckListHint() {
  m_ModalTextAnim->ClearOnStopAnimationListeners(true);
  m_FadeOutAnim->ClearOnStopAnimationListeners(true);
  m_ModalTextAnim.reset();
  m_FadeOutAnim.reset();
}

void TUICheckListHint::ShowTaskTip(const std::string& tip) {
  int32_t* hints = HintsUsed();
  if (hints == nullptr) return;  // no current profile to count the hint in
  ++*hints;
  SetText(GetLabel(tip, HintsLabelFile), true, kMaxWidth);
  Transform()->SetVisible(true);
  Transform()->m_Alpha = 1.0f;
  m_ModalTextAnim->StopAnimation();
  m_ModalTextAnim->m_TextDisplayDuration = kMsPerCharacter * static_cast<float>(m_TextLength);
  m_ModalTextAnim->StartAnimation();
}

void TUICheckListHint::Hide() { m_FadeOutAnim->StartAnimation(); }

void TUICheckListHint::OnHideAnimComplete() {
  Transform()->SetVisible(false);
  m_CheckList.OnHintTextHideFinished();
}

void TUICheckListHint::OnShowAnimComplete() {
  Transform()->SetVisible(true);
  m_CheckList.OnHintTextShowFinished();
}

void TUICheckListHint::Reset() {
  m_ModalTextAnim->StopAnimation();
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(false);
}

// ---------------------------------------------------------------------------------------
// Board

TCheckList::TCheckList(TUIBar& bar) : m_Bar(bar), m_Font(getFont("CheckListFont")) {
  SetName("CheckList");
  m_Root = new TBaseSceneNode();
  m_Root->Transform()->m_Position.SetVec(5, 36, 0);
  m_Root->Transform()->SetRotation(-5.0f);
  m_Root->m_IsExecutingMouseEvents = true;
  m_Root->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(270, 150, 0), "ChalkBoard"), 0);
  m_Root->SetOnMouseLeftButtonPressCallBackFunction([this] { OnChalkBoardMousePress(); });
  m_Root->SetOnMouseOverCallBackFunction([this] { OnChalkBoardMouseOver(); });
  m_Root->SetOnMouseOutCallBackFunction([this] { OnChalkBoardMouseOut(); });
  AddChild(m_Root, true);
  m_CheckListItem = new TCheckListItem(nullptr, m_Font, *this);
  m_CheckListItem->Transform()->m_Position.SetVec(5, 35, 0);
  m_Root->AddChild(m_CheckListItem, true);
  m_HintText = new TUICheckListHint(m_Font, *this);
  m_HintText->Transform()->m_Position.SetVec(5, 10, 0);
  m_HintText->Transform()->SetVisible(false);
  m_Root->AddChild(m_HintText, true);
}

TCheckList::~TCheckList() {
  // The texts' animations call back into the board: the texts go first.
  delete m_Root;
}

void TCheckList::UpdateList() {
  TTaskList* tasks = UIBarHooks.TaskList ? UIBarHooks.TaskList() : nullptr;
  if (tasks == nullptr) return;
  TTask* task = tasks->GetFirstActiveTask();
  if (task == nullptr) {
    // Every task is complete: the board keeps the task it shows, whose hint then answers
    // that nothing is left to do. A board that shows no task of this list (the game was
    // loaded after the last task was done, or a load replaced the tasks the board
    // pointed at) shows the list's last task, the one a game played through completes
    // last, so a saved game looks the same after a restart as it did before. The text is
    // set again either way: a task read anew may sit where the board's old one was.
    TTask* shown = m_CheckListItem->m_Task;
    if (!HoldsTask(*tasks, shown)) shown = tasks->Count() > 0 ? tasks->Task(tasks->Count() - 1) : nullptr;
    m_CheckListItem->SetTask(shown);
    return;
  }
  m_CheckListItem->SetTask(task);
  if (m_ObjectiveShowing) return;
  m_HintText->Hide();
  m_ObjectiveShowing = true;
  m_ChildrenMouseEventsDisabled = true;
}

void TCheckList::Reset() {
  // Stopping a running fade or typewriter ends its face change; the chain that would
  // follow (a hint counted and typed, or the objective faded in) must not run on.
  m_Resetting = true;
  m_HintText->Reset();
  m_CheckListItem->Reset();
  m_Resetting = false;
  m_IsExecutingMouseEvents = true;
  m_ObjectiveShowing = true;
  EnableMouse();
}

void TCheckList::OnChalkBoardMousePress() {
  if (TUIBar::ItemHeld()) {
    TUIBar::ReturnHeldItem();
    return;
  }
  if (m_Bar.GetUIBarRootAlpha() < 1.0f) return;
  if (TUIBar::IsTutorialDialogShown()) {
    TDialogManager* dialogs = TUIBar::Dialogs();
    dialogs->HidePersistantDialog();
    if (int32_t* hints = HintsUsed()) --*hints;
    dialogs->ShowDialog("TUTORIAL_VignetteSparkle", "");
  }
  if (m_ObjectiveShowing) {
    m_CheckListItem->Hide();
  } else {
    m_HintText->Hide();
  }
  m_ObjectiveShowing = !m_ObjectiveShowing;
  m_ChildrenMouseEventsDisabled = true;
  if (m_Bar.m_HintButton != nullptr) m_Bar.m_HintButton->m_IsExecutingMouseEvents = false;
}

void TCheckList::OnChalkBoardMouseOver() {
  m_Bar.Show();
  if (TUIBar::ItemHeld()) return;
  if (m_Bar.m_HintButton != nullptr) m_Bar.m_HintButton->ShowOver();
  ShowOverText();
}

void TCheckList::OnChalkBoardMouseOut() {
  m_Bar.Hide();
  if (TUIBar::ItemHeld()) return;
  if (m_Bar.m_HintButton != nullptr) m_Bar.m_HintButton->ShowNormal();
  ShowNormalText();
}

void TCheckList::ShowOverText() {
  if (m_ObjectiveShowing) m_CheckListItem->ShowHighlightText();
}

void TCheckList::ShowNormalText() {
  if (m_ObjectiveShowing) m_CheckListItem->ShowNormalText();
}

void TCheckList::ShowTaskTip(const std::string& hintLabel) { m_HintText->ShowTaskTip(GetTaskTip(hintLabel)); }

std::string TCheckList::GetTaskTip(const std::string& hintLabel) {
  const std::string label = UpperCaseAscii(hintLabel);
  for (int n = 1; n <= 6; ++n) {
    if (label == "TASK_WDMISSING" + std::to_string(n)) return GetWitchDocRecipeTip();
  }
  return label;
}

std::string TCheckList::GetWitchDocRecipeTip() {
  const auto missing = [](const Ingredient& ingredient) {
    return UIBarHooks.GlobalFriendlyValue && UIBarHooks.GlobalFriendlyValue(ingredient.variable) == 0.0f;
  };
  int32_t total = 0;
  for (const Ingredient& ingredient : kIngredients) total += missing(ingredient) ? 1 : 0;
  int32_t remaining = total;
  std::string text = Word("TASK_WDMISSINGTIP");
  for (const Ingredient& ingredient : kIngredients) {
    if (!missing(ingredient)) continue;
    text += " " + Word(ingredient.label);
    --remaining;
    text = ConcatComma(remaining, total, text);
  }
  return text;
}

std::string TCheckList::ConcatComma(int32_t remaining, int32_t total, const std::string& text) {
  if (remaining > 1) return total == 2 ? text + " " + Word("AND") : text + ",";
  if (remaining == 1) return total == 2 ? text + " " + Word("AND") : text + ", " + Word("AND");
  return text;
}

void TCheckList::EnableMouse() {
  m_ChildrenMouseEventsDisabled = false;
  if (m_Bar.m_HintButton != nullptr) m_Bar.m_HintButton->m_IsExecutingMouseEvents = true;
}

void TCheckList::OnObjectiveShowFinished() { EnableMouse(); }

void TCheckList::OnHintTextShowFinished() { EnableMouse(); }

void TCheckList::OnObjectiveHideFinished() {
  if (!m_Resetting) ShowTaskTip(m_CheckListItem->GetHintLabel());
}

void TCheckList::OnHintTextHideFinished() {
  if (!m_Resetting) m_CheckListItem->Show();
}

void TCheckList::OnLanguageChanged() { m_CheckListItem->OnLanguageChanged(); }
