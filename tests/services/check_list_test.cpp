// The check-list board on the toolbar: the objective from the task list, the flip to a
// typed-out hint and back with the mouse off meanwhile, the hint count, the tutorial
// dialog's exchange, the recipe tip, and a board without a current profile.
#include "services/toolbar_fixture.h"

#include "scene/animation/appearance_anims.h"

namespace {

class CheckListTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    bar_->Show();
    RunUntil(200);
    Board().UpdateList();
  }
  std::string Objective() const { return Narrow(Board().m_CheckListItem->m_Text); }
  std::string Hint() const { return Narrow(Board().m_HintText->m_Text); }
  // Whether a press on the board's hit area would reach it now.
  bool BoardTakesTheMouse() const { return Board().m_Root->GetIsExecutingMouseEvents(); }
  int32_t Shown() const { return Board().m_HintText->m_NumCharactersShown; }
};

TEST_F(CheckListTest, TheObjectiveIsTheFirstActiveTasksTextFromTheHintsFile) {
  EXPECT_EQ(Objective(), "Mend the fence") << "Hints.txt before labels.txt";
  EXPECT_EQ(Narrow(Board().m_CheckListItem->m_ObjectiveLabel->m_Text), "Objective");
  easy_ = true;
  Board().UpdateList();
  EXPECT_EQ(Objective(), "Mend the fence (easy)");
  // Every task complete: the board stays as it is.
  tasks_.CompleteFirstActiveTask();
  Board().UpdateList();
  EXPECT_EQ(Objective(), "Mend the fence (easy)");
}

TEST_F(CheckListTest, AClickFlipsToATypedHintAndTheNextClickBack) {
  Board().OnChalkBoardMousePress();
  EXPECT_FALSE(BoardTakesTheMouse()) << "off until the hint has appeared";
  EXPECT_FALSE(bar_->m_HintButton->GetIsExecutingMouseEvents());
  EXPECT_EQ(hintsUsed_, 0) << "counted when the hint is shown";
  RunUntil(400);  // the objective's fade-out (about 167 ms)
  EXPECT_FALSE(Board().m_CheckListItem->Transform()->m_Visible);
  EXPECT_TRUE(Board().m_HintText->Transform()->m_Visible);
  EXPECT_EQ(Hint(), "Look behind the shed.");
  EXPECT_EQ(hintsUsed_, 1);
  EXPECT_FALSE(BoardTakesTheMouse()) << "still typing";
  RunUntil(1000);
  EXPECT_EQ(Shown(), static_cast<int32_t>(Hint().size()) + 1);
  EXPECT_TRUE(BoardTakesTheMouse());
  EXPECT_TRUE(bar_->m_HintButton->GetIsExecutingMouseEvents());

  Board().OnChalkBoardMousePress();
  EXPECT_TRUE(Board().m_ObjectiveShowing);
  EXPECT_FALSE(BoardTakesTheMouse());
  RunUntil(1600);  // the hint fades out, the objective fades in
  EXPECT_FALSE(Board().m_HintText->Transform()->m_Visible);
  EXPECT_TRUE(Board().m_CheckListItem->Transform()->m_Visible);
  EXPECT_EQ(Board().m_CheckListItem->Transform()->m_Alpha, 1.0f);
  EXPECT_TRUE(BoardTakesTheMouse());
  EXPECT_EQ(hintsUsed_, 1);

  // The next flip unlocks the second hint.
  Board().OnChalkBoardMousePress();
  RunUntil(2000);
  EXPECT_EQ(Hint(), "The hammer is by the well.");
  EXPECT_EQ(hintsUsed_, 2);
}

TEST_F(CheckListTest, AFortyCharacterHintTakesAbout600Ms) {
  ASSERT_EQ(Narrow(GetLabel("HINT_40", HintsLabelFile)).size(), 40u);
  Board().ShowTaskTip("HINT_40");
  // 5 ms frames: the typewriter shows at most one character per frame.
  const auto until = [this, start = now_](float ms) {
    while (now_ < start + ms - 0.001f) Step(5);
  };
  until(575);
  EXPECT_LT(Shown(), 40);
  until(600);
  EXPECT_GE(Shown(), 40);
  until(650);
  EXPECT_FALSE(Board().m_HintText->m_ModalTextAnim->IsRunning());
}

TEST_F(CheckListTest, AClickWithAnItemHeldOrDuringTheFadeInDoesNothingElse) {
  itemHeld_ = true;
  Board().OnChalkBoardMousePress();
  EXPECT_EQ(calls_, std::vector<std::string>{"item back"});
  EXPECT_TRUE(Board().m_ObjectiveShowing);
  RunUntil(1000);
  EXPECT_EQ(hintsUsed_, 0);

  bar_->Hide();
  RunUntil(1200);
  bar_->Show();
  RunUntil(1250);
  Board().OnChalkBoardMousePress();
  EXPECT_TRUE(Board().m_ObjectiveShowing) << "the toolbar is still fading in";
  RunUntil(2000);
  EXPECT_EQ(hintsUsed_, 0);
}

TEST_F(CheckListTest, TheTutorialDialogGivesWayToTheSparkleOneAndTheHintCountStays) {
  dialogs_.ShowDialog("Tutorial_Dozidazi", "");
  RunUntil(1800);  // the dialog takes clicks after its fade-in and delay
  ASSERT_EQ(dialogs_.GetCurrentDialogDisplayedString(), "Tutorial_Dozidazi");
  hintsUsed_ = 3;
  Board().OnChalkBoardMousePress();
  EXPECT_EQ(hintsUsed_, 2) << "one down at the click";
  EXPECT_FALSE(Board().m_ObjectiveShowing) << "the flip still happens";
  RunUntil(4000);
  EXPECT_EQ(hintsUsed_, 3) << "one up as the hint shows";
  EXPECT_EQ(Hint(), "Look behind the shed.");
  EXPECT_EQ(dialogs_.GetCurrentDialogDisplayedString(), "TUTORIAL_VignetteSparkle");
}

TEST_F(CheckListTest, HoveringHighlightsTheObjectiveAndThePortrait) {
  Board().OnChalkBoardMouseOver();
  EXPECT_EQ(Board().m_CheckListItem->Transform()->m_Green, 1.0f);
  EXPECT_EQ(Board().m_CheckListItem->Transform()->m_Red, 1.0f);
  EXPECT_TRUE(bar_->m_HintButton->m_Over->Transform()->m_Visible);
  Board().OnChalkBoardMouseOut();
  EXPECT_NEAR(Board().m_CheckListItem->Transform()->m_Red, 183.0f / 255.0f, 1e-6);
  EXPECT_NEAR(Board().m_CheckListItem->m_ObjectiveLabel->Transform()->m_Green, 247.0f / 255.0f, 1e-6);
  EXPECT_FALSE(bar_->m_HintButton->m_Over->Transform()->m_Visible);
}

TEST_F(CheckListTest, RecipeTipsNameTheMissingIngredients) {
  const char* const variables[] = {"AFDragonflyPickedUp", "AFBlueButterflyPickedUp", "AFBeePickedUp",
                                   "AFSunFlowerPickedUp", "AFYellowMapleLeafPickedUp", "AFBlueThistlePickedUp"};
  struct Row {
    int missing;  // the first ones are missing, the others picked up
    const char* tip;
  } const rows[] = {
      {0, "TIP"},
      {1, "TIP A"},
      {2, "TIP A AND B"},
      {3, "TIP A, B, AND C"},
      {4, "TIP A, B, C, AND D"},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 6; ++i) variables_[variables[i]] = i < row.missing ? 0.0f : 1.0f;
    EXPECT_EQ(Board().GetWitchDocRecipeTip(), row.tip) << row.missing;
  }
  // A value other than exactly 0 counts as picked up; the order is the recipe's.
  for (const char* variable : variables) variables_[variable] = 1.0f;
  variables_["AFDragonflyPickedUp"] = 0.5f;
  variables_["AFBeePickedUp"] = 0.0f;
  variables_["AFBlueThistlePickedUp"] = 0.0f;
  EXPECT_EQ(Board().GetTaskTip("task_wdMissing4"), "TIP C AND F");
  EXPECT_EQ(Board().GetTaskTip("Hint_A1"), "HINT_A1");
  EXPECT_EQ(Board().GetTaskTip("TASK_WDMISSING7"), "TASK_WDMISSING7");
  // The composed tip is found in no label file and shows as it is.
  Board().ShowTaskTip("TASK_WDMISSING1");
  EXPECT_EQ(Hint(), "TIP C AND F");
}

TEST_F(CheckListTest, WithoutACurrentProfileUpdateListAndShowTaskTipDoNothing) {
  profile_ = false;
  easy_ = true;
  Board().UpdateList();
  EXPECT_EQ(Objective(), "Mend the fence");
  Board().ShowTaskTip("HINT_A1");
  EXPECT_EQ(Hint(), "");
  EXPECT_FALSE(Board().m_HintText->Transform()->m_Visible);
  EXPECT_FALSE(Board().m_HintText->m_ModalTextAnim->IsRunning());
}

TEST_F(CheckListTest, ResetDuringAFlipShowsTheObjectiveAndCountsNoHint) {
  Board().OnChalkBoardMousePress();
  RunUntil(300);
  Board().Reset();
  EXPECT_EQ(hintsUsed_, 0);
  EXPECT_TRUE(Board().m_ObjectiveShowing);
  EXPECT_TRUE(Board().m_CheckListItem->Transform()->m_Visible);
  EXPECT_EQ(Board().m_CheckListItem->Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(Board().m_HintText->Transform()->m_Visible);
  EXPECT_TRUE(BoardTakesTheMouse()) << "the board answers again";
  RunUntil(1000);
  EXPECT_EQ(hintsUsed_, 0);
}

TEST_F(CheckListTest, UpdateListBringsTheObjectiveBackWhenTheHintShows) {
  Board().OnChalkBoardMousePress();
  RunUntil(1200);
  ASSERT_FALSE(Board().m_ObjectiveShowing);
  tasks_.AddTask(std::make_unique<TTask>("TASK_B"));
  tasks_.CompleteFirstActiveTask();
  Board().UpdateList();
  EXPECT_EQ(Objective(), "TASK_B") << "the text changes at once";
  EXPECT_TRUE(Board().m_ObjectiveShowing);
  EXPECT_FALSE(BoardTakesTheMouse());
  RunUntil(2000);
  EXPECT_TRUE(Board().m_CheckListItem->Transform()->m_Visible);
  EXPECT_TRUE(BoardTakesTheMouse());
}

// A saved game whose tasks are all done, loaded into a board that has shown nothing yet
// (the first load after the program starts), and a load that replaces the list the board
// pointed at: the board shows what it showed when the last task was completed, the list's
// last task, and its hint says that nothing is left.
TEST_F(CheckListTest, WithEveryTaskCompleteAFreshOrReloadedBoardShowsTheLastTaskAndNoTaskLeft) {
  tasks_.AddTask(std::make_unique<TTask>("TASK_B"));
  tasks_.CompleteFirstActiveTask();
  Board().UpdateList();
  ASSERT_EQ(Objective(), "TASK_B");
  tasks_.CompleteFirstActiveTask();
  Board().UpdateList();
  EXPECT_EQ(Objective(), "TASK_B") << "the board as it was when the last task was done";
  EXPECT_EQ(Board().m_CheckListItem->GetHintLabel(), "NO_TASK");

  // A board of its own that has shown nothing, over the same list.
  TUIBar fresh(&layer_);
  ASSERT_EQ(Narrow(fresh.m_Checklist->m_CheckListItem->m_Text), "");
  fresh.m_Checklist->UpdateList();
  EXPECT_EQ(Narrow(fresh.m_Checklist->m_CheckListItem->m_Text), "TASK_B");
  EXPECT_EQ(fresh.m_Checklist->m_CheckListItem->GetHintLabel(), "NO_TASK");

  // The list read again, as a load does: the board takes the new list's task, never the
  // freed one.
  tasks_.Clear();
  auto task = std::make_unique<TTask>("TASK_A");
  task->CompleteTask();
  TTask* reread = task.get();
  tasks_.AddTask(std::move(task));
  Board().UpdateList();
  EXPECT_EQ(Board().m_CheckListItem->m_Task, reread);
  EXPECT_EQ(Objective(), "Mend the fence");
  // And a list without tasks leaves no task on the board.
  tasks_.Clear();
  Board().UpdateList();
  EXPECT_EQ(Board().m_CheckListItem->m_Task, nullptr);
  EXPECT_EQ(Objective(), "");
}

}  // namespace
