#pragma once
// The chalk board on the toolbar: it shows the player's current objective (the first task
// of the task list that is not complete) under an "Objective" heading. A click flips it:
// the objective fades out and the next hint for the task's first open step is typed out
// at 15 ms a character; the next click fades the hint out and the objective back in.
// While a face changes, the board ignores the mouse. The hint of the recipe task is
// composed from the ingredients the player has not picked up yet.
//
// Texts of tasks and hints come from the label file "Hints.txt" (then "labels.txt").
// The board keeps nothing in the save files; what it shows follows from the profile,
// which it reaches through UIBarHooks.
#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/text_scene_node.h"

class TAlphaAnim;
class TCheckList;
class TModalTextAnim;
class TTask;
class TUIBar;
struct TFont;

// The label file of task and hint texts.
extern const char* const HintsLabelFile;  // "Hints.txt"

// The objective: the task's text, with its heading as a child.
class TCheckListItem : public TTextSceneNode {
 public:
  static constexpr float kFadeRatePerSec = 6.0f;
  static constexpr float kMaxWidth = 250.0f;

  TCheckListItem(TTask* task, TFont* font, TCheckList& checkList);
  ~TCheckListItem() override;

  void SetTask(TTask* task);
  // The next hint's label, or the current one when every hint is out; empty without a
  // task.
  std::string GetHintLabel();
  void Show();
  void Hide();
  void OnShowAnimFinished();
  void OnHideAnimFinished();
  void ShowHighlightText();
  void ShowNormalText();
  void Reset();
  void OnLanguageChanged();

  TCheckList& m_CheckList;
  TTask* m_Task = nullptr;  // not owned
  TTextSceneNode* m_ObjectiveLabel;
  TFont* m_font;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;

 private:
  // The task's text for the profile's difficulty.
  std::u16string TaskText() const;
  // The text and the heading take the colour.
  void Tint(const float (&rgb)[3]);
};

// The hint, typed out.
class TUICheckListHint : public TTextSceneNode {
 public:
  static constexpr float kMsPerCharacter = 15.0f;

  TUICheckListHint(TFont* font, TCheckList& checkList);
  ~TUICheckListHint() override;

  // Counts the hint in the current profile and types the tip's text out; nothing
  // without a current profile.
  void ShowTaskTip(const std::string& tip);
  void Hide();
  void OnHideAnimComplete();
  void OnShowAnimComplete();
  void Reset();

  TCheckList& m_CheckList;
  std::unique_ptr<TModalTextAnim> m_ModalTextAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
};

class TCheckList : public TBaseSceneNode {
 public:
  // The toolbar the board hangs on (its alpha gates the clicks; its portrait lights up
  // with the board).
  explicit TCheckList(TUIBar& bar);
  ~TCheckList() override;

  // Shows the first active task; brings the objective back when the hint is showing.
  // Nothing without a current profile. With every task complete the board keeps its
  // task, or shows the list's last one when its task is not of this list.
  void UpdateList();
  void Reset();
  void OnChalkBoardMousePress();
  void OnChalkBoardMouseOver();
  void OnChalkBoardMouseOut();
  void ShowOverText();
  void ShowNormalText();
  void ShowTaskTip(const std::string& hintLabel);
  std::string GetTaskTip(const std::string& hintLabel);
  std::string GetWitchDocRecipeTip();
  // Joins the list of missing things: "A, B, AND C" (see the file comment).
  static std::string ConcatComma(int32_t remaining, int32_t total, const std::string& text);
  void OnObjectiveShowFinished();
  void OnHintTextShowFinished();
  void OnObjectiveHideFinished();
  void OnHintTextHideFinished();
  void OnLanguageChanged();

  TUIBar& m_Bar;
  TFont* m_Font;
  TBaseSceneNode* m_Root;
  bool m_ObjectiveShowing = true;
  TCheckListItem* m_CheckListItem;
  TUICheckListHint* m_HintText;

 private:
  // The board takes the mouse again; so does the toolbar's portrait.
  void EnableMouse();

  bool m_Resetting = false;
};
