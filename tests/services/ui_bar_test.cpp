// The toolbar: its fades and auto-hide in stepped time, the lock and its byte of the
// profile, the tutorial dialog that keeps it up, the buttons' pixel-exact hit tests, and
// what a press does while an item hangs on the cursor.
#include "services/toolbar_fixture.h"

#include "stored_bytes.h"

namespace {

// Each 25 ms frame moves the alpha by 1/8, so a fade lasts 8 frames or 200 ms. That gives fully in
// at 200, held until 1200, and gone at 1400.
TEST_F(ToolbarTest, ShowWithAutoHideFadesInHoldsASecondAndFadesOut) {
  EXPECT_FALSE(RootVisible()) << "hidden at creation";
  EXPECT_EQ(Alpha(), 0.0f);
  bar_->Show(true);
  RunUntil(175);
  EXPECT_LT(Alpha(), 1.0f);
  RunUntil(200);
  EXPECT_EQ(Alpha(), 1.0f) << "5 per second from nothing";
  RunUntil(1200);
  EXPECT_EQ(Alpha(), 1.0f) << "held for 1000 ms after the fade-in ended";
  EXPECT_TRUE(RootVisible());
  RunUntil(1225);
  EXPECT_LT(Alpha(), 1.0f);
  // One frame before the end 1/8 of the alpha is left, so the root must still be visible; it is
  // hidden only when the fade is finished.
  RunUntil(1375);
  EXPECT_TRUE(RootVisible());
  RunUntil(1400);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(RootVisible());
}

TEST_F(ToolbarTest, AButtonHoverDisarmsTheAutoHide) {
  bar_->Show(true);
  // 600 ms lies inside the hold. Without the hover the toolbar would be gone by 1400, so still
  // being up at 3000 shows that the timer was cancelled.
  RunUntil(600);
  bar_->m_HelpButton->OnMouseOver(nullptr);
  RunUntil(3000);
  EXPECT_EQ(Alpha(), 1.0f);
  EXPECT_TRUE(RootVisible());
  // The mouse leaves: gone 0.2 s later.
  bar_->m_HelpButton->OnMouseOut(nullptr);
  RunUntil(3200);
  EXPECT_FALSE(RootVisible());
}

TEST_F(ToolbarTest, ShowAndHideStartFromThePresentAlpha) {
  bar_->Show();
  RunUntil(100);
  // Eighths are exact in binary floating point, so the alpha can be compared for equality: four
  // frames give 0.5.
  EXPECT_EQ(Alpha(), 0.5f);
  bar_->Hide();
  RunUntil(125);
  EXPECT_EQ(Alpha(), 0.375f) << "the fade-out starts where the fade-in had got to";
  bar_->Show();
  RunUntil(150);
  EXPECT_EQ(Alpha(), 0.5f);
  EXPECT_TRUE(bar_->IsShown());
}

TEST_F(ToolbarTest, TheLockAndTheTutorialDialogKeepItUp) {
  bar_->Show();
  RunUntil(200);
  bar_->SetLock(true);
  // The lock makes this call do nothing, and it is not remembered, which is why unlocking later
  // leaves the toolbar up.
  bar_->Hide();
  RunUntil(1000);
  EXPECT_EQ(Alpha(), 1.0f) << "locked";
  // Unlocking does not hide it by itself.
  bar_->SetLock(false);
  RunUntil(2000);
  EXPECT_EQ(Alpha(), 1.0f);

  dialogs_.ShowDialog("Tutorial_Dozidazi", "");
  // If the dialog did not show, the next check would say nothing about the tutorial, so the test
  // stops here.
  ASSERT_EQ(dialogs_.GetCurrentDialogDisplayedString(), "Tutorial_Dozidazi");
  bar_->Hide();
  RunUntil(3000);
  EXPECT_EQ(Alpha(), 1.0f) << "the tutorial about the portrait is showing";
  dialogs_.ClearDialog();
  // The refused call above is not carried out later either; once the dialog is gone, hiding has to
  // be asked for again.
  bar_->Hide();
  RunUntil(3200);
  EXPECT_FALSE(RootVisible());
}

TEST_F(ToolbarTest, ThePortraitIgnoresPressesUntilTheToolbarIsFullyIn) {
  bar_->Show();
  RunUntil(100);
  // At 100 ms the alpha is only 0.5, so the press is ignored and the board keeps showing the
  // objective.
  bar_->m_HintButton->OnMouseLeftButtonPress(nullptr);
  EXPECT_TRUE(Board().m_ObjectiveShowing) << "pressed during the fade-in";
  RunUntil(200);
  bar_->m_HintButton->OnMouseLeftButtonPress(nullptr);
  EXPECT_FALSE(Board().m_ObjectiveShowing) << "the board flips to the hint";
  // The button stops taking mouse events during the flip, so a second press cannot disturb it.
  EXPECT_FALSE(bar_->m_HintButton->m_IsExecutingMouseEvents) << "until the hint has appeared";
}

TEST_F(ToolbarTest, TheLockByteRoundTripsAndShowsTheMatchingPicture) {
  // Both values are tried, so a loaded toolbar cannot pass merely by keeping its initial state.
  for (const bool locked : {true, false}) {
    bar_->SetLock(locked);
    const std::string bytes = WrittenBytes(dir_, [&](int32_t h, int32_t& pos) { bar_->Encode(h, pos); });
    EXPECT_EQ(bytes, Byte(locked ? 1 : 0));
    TUIBar loaded(nullptr);
    // The result is the position reached: the toolbar's part of the profile is exactly one byte.
    EXPECT_EQ(ReadBytes(dir_, bytes, [&](int32_t h, int32_t& pos) { loaded.Decode(h, pos); }), 1);
    EXPECT_EQ(loaded.GetLock(), locked);
    EXPECT_EQ(loaded.m_LockButton->m_locked->Transform()->m_Visible, locked);
    EXPECT_EQ(loaded.m_LockButton->m_unlocked->Transform()->m_Visible, !locked);
    EXPECT_FALSE(loaded.m_LockButton->m_lockedGlow->Transform()->m_Visible);
  }
}

TEST_F(ToolbarTest, TheLockPicturesLockAndUnlockWhateverIsHeld) {
  itemHeld_ = true;
  // The two pictures take turns: pressing the unlocked one locks, and pressing the locked one
  // unlocks.
  bar_->m_LockButton->m_unlocked->OnMouseLeftButtonPress(nullptr);
  EXPECT_TRUE(bar_->GetLock());
  EXPECT_TRUE(itemHeld_) << "the lock does not send the item back";
  bar_->m_LockButton->m_locked->OnMouseOver(nullptr);
  EXPECT_TRUE(bar_->m_LockButton->m_lockedGlow->Transform()->m_Visible);
  bar_->m_LockButton->m_locked->OnMouseLeftButtonPress(nullptr);
  EXPECT_FALSE(bar_->GetLock());
  EXPECT_TRUE(bar_->m_LockButton->m_unlocked->Transform()->m_Visible);
}

TEST_F(ToolbarTest, PressesWhileAnItemIsHeldOnlySendItBack) {
  struct Row {
    const char* what;
    std::function<void(TUIBar&)> press;
  };
  const Row rows[] = {
      {"help", [](TUIBar& b) { b.m_HelpButton->OnMouseLeftButtonPress(nullptr); }},
      {"menu", [](TUIBar& b) { b.m_MenuButton->OnMouseLeftButtonPress(nullptr); }},
      {"smart guide", [](TUIBar& b) { b.m_SmartGuideButton->OnMouseLeftButtonPress(nullptr); }},
      {"portrait", [](TUIBar& b) { b.m_HintButton->OnMouseLeftButtonPress(nullptr); }},
      {"background", [](TUIBar& b) { b.m_Background->OnMouseLeftButtonPress(nullptr); }},
      {"board", [](TUIBar& b) { b.m_Checklist->OnChalkBoardMousePress(); }},
  };
  // The portrait ignores presses during the fade-in, so the toolbar is brought fully in before any
  // row is tried.
  bar_->Show();
  RunUntil(200);
  for (const Row& row : rows) {
    calls_.clear();
    // The hook that returns the item clears this flag, so it has to be set again for each row.
    itemHeld_ = true;
    row.press(*bar_);
    EXPECT_EQ(calls_, std::vector<std::string>{"item back"}) << row.what;
  }
  // The presses above must not have cost a smart guide use or a hint, nor flipped the board.
  EXPECT_EQ(smartGuideUses_, 0);
  EXPECT_EQ(hintsUsed_, 0);
  EXPECT_TRUE(Board().m_ObjectiveShowing);
  // Without an item the same presses do their own jobs.
  calls_.clear();
  bar_->m_HelpButton->OnMouseLeftButtonPress(nullptr);
  bar_->m_MenuButton->OnMouseLeftButtonPress(nullptr);
  bar_->m_SmartGuideButton->OnMouseLeftButtonPress(nullptr);
  // The guide's name joins the active task and its open step with a hyphen, here TASK_A and STEP_1
  // from the fixture.
  EXPECT_EQ(calls_, (std::vector<std::string>{"help", "pause", "guide TASK_A-STEP_1"}));
  EXPECT_EQ(smartGuideUses_, 1);
}

TEST_F(ToolbarTest, HoverHighlightsStayOffWhileAnItemIsHeld) {
  // The held pass comes first, and the mouse-out calls at its end reset the buttons, so the second
  // pass has to switch the highlights on itself.
  for (const bool held : {true, false}) {
    itemHeld_ = held;
    bar_->m_HelpButton->OnMouseOver(nullptr);
    bar_->m_SmartGuideButton->OnMouseOver(nullptr);
    bar_->m_HintButton->OnMouseOver(nullptr);
    EXPECT_EQ(bar_->m_HelpButton->m_Text->Transform()->m_Scale.m_X, held ? 1.0f : 1.1f) << held;
    EXPECT_EQ(bar_->m_SmartGuideButton->m_Scarf->Transform()->m_Visible, !held) << held;
    EXPECT_EQ(bar_->m_HintButton->m_Over->Transform()->m_Visible, !held) << held;
    EXPECT_TRUE(bar_->IsShown()) << "the toolbar comes up either way";
    bar_->m_HelpButton->OnMouseOut(nullptr);
    bar_->m_SmartGuideButton->OnMouseOut(nullptr);
    bar_->m_HintButton->OnMouseOut(nullptr);
  }
  EXPECT_EQ(bar_->m_HelpButton->m_Text->Transform()->m_Scale.m_X, 1.0f);
  EXPECT_FALSE(bar_->m_HintButton->m_Over->Transform()->m_Visible);
}

TEST_F(ToolbarTest, SmartGuideAndPortraitHitTestsFollowTheirPicturesAlpha) {
  bar_->Show();
  // Besides finishing the fade, stepping the frames updates the matrices and hit volumes that the
  // collision checks rely on.
  RunUntil(200);
  // The buttons' origins on the screen: the background's corner plus their places.
  const float top = 768.0f - 127.0f;
  // The pictures are 40 wide with a different alpha in each half, so an offset of 10 lands in the
  // left half, 30 in the right and 45 outside. The scarf needs more than alpha 5, while for the
  // portrait alpha 1 is enough.
  struct Row {
    const char* what;
    TBaseSceneNode* button;
    float x, y;
    bool hit;
  } const rows[] = {
      {"scarf at alpha 5", bar_->m_SmartGuideButton, 909 + 10, top + 90 + 10, false},
      {"scarf at alpha 20", bar_->m_SmartGuideButton, 909 + 30, top + 90 + 10, true},
      {"beside the scarf", bar_->m_SmartGuideButton, 909 + 45, top + 90 + 10, false},
      {"portrait at alpha 0", bar_->m_HintButton, 271 + 10, top + 4 + 10, false},
      {"portrait at alpha 1", bar_->m_HintButton, 271 + 30, top + 4 + 10, true},
  };
  for (const Row& row : rows) EXPECT_EQ(row.button->CheckCollision(row.x, row.y, 0), row.hit) << row.what;
}

TEST_F(ToolbarTest, TheToolbarIsVisibleOnlyOnTheSceneScreen) {
  sceneScreen_ = false;
  // Visibility follows the screen during the layer's update, so a frame has to pass before the
  // change shows.
  Step();
  EXPECT_FALSE(bar_->Transform()->m_Visible);
  sceneScreen_ = true;
  Step();
  EXPECT_TRUE(bar_->Transform()->m_Visible);
}

TEST_F(ToolbarTest, TheHintWordIsSmallerInGerman) {
  EXPECT_EQ(Narrow(bar_->m_HintText->m_Text), "Hint");
  // German comes first, so the English row also shows that the scale returns to 1.
  for (const auto& [code, scale] : {std::pair{"DE", 0.9f}, std::pair{"EN", 1.0f}}) {
    CurrentLanguageCode = code;
    // Setting the language code is only half of a change; this call makes the toolbar apply it to
    // its texts.
    bar_->OnLanguageChanged();
    EXPECT_EQ(bar_->m_HintText->Transform()->m_Scale.m_X, scale) << code;
    EXPECT_EQ(bar_->m_HintText->Transform()->m_Scale.m_Y, scale) << code;
  }
}

TEST_F(ToolbarTest, TheItemTextShowsTheLabelAtItsPlace) {
  // The caller chooses only the horizontal place; the height of 704 comes from the toolbar.
  bar_->SetInventoryItemText("UI_MENU", 430);
  EXPECT_EQ(Narrow(bar_->m_InventorySlotText->m_Text), "Menu");
  EXPECT_EQ(bar_->m_InventorySlotText->Transform()->m_Position.m_X, 430.0f);
  EXPECT_EQ(bar_->m_InventorySlotText->Transform()->m_Position.m_Y, 704.0f);
  EXPECT_TRUE(bar_->m_InventorySlotText->Transform()->m_Visible);
  bar_->ClearItemText();
  EXPECT_FALSE(bar_->m_InventorySlotText->Transform()->m_Visible);
}

}  // namespace
