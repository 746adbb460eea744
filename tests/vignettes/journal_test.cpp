// The journal in a small real world: its buttons turn its three pages (nothing, not even a
// sound, before the first or after the last), the scrap on the first page and the ink mark
// on the second follow the page, and a journal built again shows and turns from the first
// page whatever page the run left it on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/journal.h"

namespace content_test::journal_test {
namespace {

const char* const kFile = "data\\Underground1b.level";

class JournalWorld : public ContentWorld {
 protected:
  JournalWorld() {
    art.Manifest("vignettes");
    art.Manifest("beacon_staff");
    art.Manifest("chapter1_more");
    art.Declare("data/Art/levels/underground1b.jpg", 1024, 768);
    sounds = {"SFX_OpenVig", "SFX_JournalPageTurn"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_CARGO_HOLD\"><Step label=\"PICK_UP_COMBO_NOTE\"/></Task></Tasks>";
    screenSets = {{"UNDERGROUND1B", kFile, "data\\Art\\levels\\underground1b.jpg", {}, "MAP_ROOM",
                   {"TOOL_U1ComboPiece", "TOOL_Other"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("UNDERGROUND1B");
  }
  TFrankJournalSaveState& State() { return Record<TFrankJournalSaveState>(EFrankJournal); }
  TFrankJournalVignette* Journal() { return Built<TFrankJournalVignette>(EFrankJournal); }
  void Open() {
    LaunchVignette("FrankJournal", "SCENEGRAPH");
    ContentClock::Step(400);
  }
  // A click on the middle of the picture as it shows, then the fades' time.
  static void ClickPicture(TSceneNode* node, int settleMs = 400) {
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
    ContentClock::Step(settleMs);
  }
  void Press(int32_t button) {
    ClickPicture(button == 0 ? Journal()->m_leftButton->m_image : Journal()->m_rightButton->m_image);
  }
  void Hold(const std::string& item) {
    GiveItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(item, false);
  }
  // Each page shows fully or not at all, the given one showing.
  void ExpectPageShown(int32_t page) {
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(Journal()->m_page[static_cast<size_t>(i)]->Transform()->Alpha(), i == page ? 1.0f : 0.0f) << "page " << i;
  }
};

TEST_F(JournalWorld, TheButtonsTurnThePagesWithinTheirEndsAndTheScrapAndInkFollowThePage) {
  ASSERT_NE(Journal(), nullptr) << "built with its screen set";
  EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) + " 00"));
  struct Row {
    const char* name;
    std::vector<int32_t> presses;  // 0 left, 1 right
    int32_t page;
    bool lastPressSounds;
  };
  const Row rows[] = {
      {"left on the first page does nothing", {0}, 0, false},
      {"right turns to the second page", {1}, 1, true},
      {"right twice reaches the last page", {1, 1}, 2, true},
      {"right on the last page does nothing", {1, 1, 1}, 2, false},
      {"left from the second page back to the first", {1, 0}, 0, true},
      {"from the last page back to the first", {1, 1, 0, 0}, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RebuildCloseUps(kFile);
    ASSERT_NE(Journal(), nullptr);
    Open();
    int32_t before = -1;
    for (int32_t button : row.presses) {
      before = SoundPlayNumber("SFX_JournalPageTurn");
      Press(button);
    }
    EXPECT_EQ(SoundPlayNumber("SFX_JournalPageTurn") != before, row.lastPressSounds);
    EXPECT_EQ(State().m_pageNumber, row.page);
    ExpectPageShown(row.page);
    TFrankJournalVignette* journal = Journal();
    EXPECT_EQ(journal->m_combo->Transform()->Alpha(), row.page == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(journal->m_combo->m_IsExecutingMouseEvents, row.page == 0) << "the scrap takes the mouse only at alpha 1";
    EXPECT_EQ(journal->m_InkHint->Transform()->Alpha(), row.page == 1 ? 1.0f : 0.0f);
    EXPECT_TRUE(Vignettes().IsVignetteOpen(EFrankJournal));
    CloseVignette("FrankJournal");
    ContentClock::Step(500);
  }
}

TEST_F(JournalWorld, TheScrapFadesBackInBeforeItTakesTheMouseAndTheInkGivesItsTipOnlyWhenFullyShown) {
  ASSERT_NE(Journal(), nullptr);
  Open();
  TFrankJournalVignette* journal = Journal();
  // The ink mark on the first page is invisible: a click on it gives nothing.
  ClickPicture(journal->m_InkHint);
  EXPECT_EQ(TipShown(), "");
  // Half-way into the second page the ink is still fading: nothing either.
  ClickPicture(journal->m_rightButton->m_image, 100);
  ClickPicture(journal->m_InkHint, 0);
  EXPECT_LT(journal->m_InkHint->Transform()->Alpha(), 1.0f);
  EXPECT_EQ(TipShown(), "");
  ContentClock::Step(400);
  ClickPicture(journal->m_InkHint);
  EXPECT_EQ(TipShown(), "TIP_FrankJournalPhoenix");
  // Back on the first page the scrap fades in and takes the mouse only at its end.
  ClickPicture(journal->m_leftButton->m_image, 100);
  EXPECT_GT(journal->m_combo->Transform()->Alpha(), 0.0f);
  EXPECT_LT(journal->m_combo->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(journal->m_combo->m_IsExecutingMouseEvents);
  ContentClock::Step(300);
  EXPECT_TRUE(journal->m_combo->m_IsExecutingMouseEvents);
  EXPECT_FALSE(State().m_comboTaken);
}

TEST_F(JournalWorld, AHeldItemIsPutDownInsteadOfTakingTheScrapAndATakenScrapNeverComesBack) {
  ASSERT_NE(Journal(), nullptr);
  Open();
  TFrankJournalVignette* journal = Journal();
  Hold("TOOL_Other");
  ClickPicture(journal->m_combo);
  EXPECT_EQ(CursorItem(), "") << "put down";
  EXPECT_TRUE(Has("TOOL_Other"));
  EXPECT_FALSE(State().m_comboTaken);
  EXPECT_FALSE(Has("TOOL_U1ComboPiece"));

  ClickPicture(journal->m_combo);
  EXPECT_TRUE(Has("TOOL_U1ComboPiece"));
  EXPECT_TRUE(State().m_comboTaken);
  EXPECT_FALSE(State().m_ShowSparkle);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_CARGO_HOLD", "PICK_UP_COMBO_NOTE"));
  EXPECT_FALSE(journal->m_combo->Transform()->Visible());
  EXPECT_EQ(RecordBytes(State()), HexBytes("00 00 00 00 00 00 00 60 6A 47 00 01"));
  // Turning away and back runs the scrap's fade, but it stays hidden and out of reach.
  ClickPicture(journal->m_rightButton->m_image);
  ClickPicture(journal->m_leftButton->m_image);
  EXPECT_FALSE(journal->m_combo->Transform()->Visible());
  EXPECT_FALSE(journal->m_combo->m_IsExecutingMouseEvents);
  EXPECT_FALSE(State().m_Completed) << "the journal never completes";

  CloseVignette("FrankJournal");
  ContentClock::Step(500);
  RebuildCloseUps(kFile);
  ASSERT_NE(Journal(), nullptr) << "built again: never completed";
  EXPECT_FALSE(Journal()->m_combo->Transform()->Visible());
  EXPECT_FALSE(Journal()->m_combo->m_IsExecutingMouseEvents);
}

TEST_F(JournalWorld, AJournalBuiltAgainAfterTheRunLeftItOnTheLastPageShowsAndTurnsFromTheFirst) {
  ASSERT_NE(Journal(), nullptr);
  Open();
  Press(1);
  Press(1);
  ASSERT_EQ(State().m_pageNumber, 2);
  CloseVignette("FrankJournal");
  ContentClock::Step(500);
  RebuildCloseUps(kFile);
  ASSERT_NE(Journal(), nullptr);
  EXPECT_EQ(State().m_pageNumber, 0);
  Open();
  ExpectPageShown(0);
  const int32_t before = SoundPlayNumber("SFX_JournalPageTurn");
  Press(0);
  EXPECT_EQ(SoundPlayNumber("SFX_JournalPageTurn"), before) << "left on the first page: nothing";
  Press(1);
  EXPECT_EQ(State().m_pageNumber, 1);
  ExpectPageShown(1);
}

}  // namespace
}  // namespace content_test::journal_test
