// The bell in a small real world (no screen set hosts it, so it is built on its own): the
// phoenix dial lights the three flames one after the other, 500 ms + 500 ms + 3 x 550 ms;
// only then can they be taken, and the third taken completes and closes it. A record with
// the dial placed shows the flames at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/bell.h"

namespace content_test {
namespace {

// Checks a real BellVignette against its save record: each test puts the record in a chosen state,
// builds the bell over it through a VignetteHost, and then drives it with simulated clicks and
// clock steps. The record has to be set before the host exists, because the bell reads it while
// being built. Results are read from both sides, the scene nodes and the record, so a flag that
// changes without its picture, or the reverse, shows up.
class BellWorld : public ContentWorld {
 protected:
  BellWorld() {
    art.Manifest("vignettes");
    art.Manifest("chapter1_more");
    art.Declare("data/Art/levels/underground1.jpg", 1024, 768);
    sounds = {"SFX_OpenVig"};
    screenSets = {{"UNDERGROUND1", "data\\Underground1.level", "data\\Art\\levels\\underground1.jpg", {}, "Main",
                   {"TOOL_U1PhoenixDial", "TOOL_U1Flame", "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal failure in the base SetUp only ends that function, so without this check the test
    // would go on to enter a screen set in a half-built world.
    if (HasFatalFailure()) return;
    Enter("UNDERGROUND1");
  }
  TBellVignetteSaveState& State() { return Record<TBellVignetteSaveState>(EBellVignette); }
  static void Open(VignetteHost& host) {
    host.Open("BellVignette");
    ContentClock::Step(400);
  }
  static void ClickPicture(TSceneNode* node) {
    // Takes the middle of the picture through the world matrix to the screen; adding 0.5 before
    // the cast rounds to the nearest pixel for coordinates from zero up, so 100.6 becomes 101 and
    // not 100.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  static std::vector<bool> FlamesClickable(TBellVignette* bell) {
    std::vector<bool> out;
    for (TBellFlame* flame : bell->m_bellFlame) out.push_back(flame->m_flame->m_IsExecutingMouseEvents);
    return out;
  }
};

TEST_F(BellWorld, TheHotSpotTakesTheDialOrDebugOnceAndTipsOtherwise) {
  for (const TItemUse& use : ItemUseTable("TOOL_U1PhoenixDial")) {
    SCOPED_TRACE(use.name);
    // An accepted row leaves the dial placed, and a bell built over such a record takes no more
    // presses, so each row clears the flag before its host is made.
    State().m_phoenixPlaced = false;
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host(EBellVignette);
    auto* bell = host.As<TBellVignette>("BellVignette");
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->m_SaveState, &State()) << "built over the profile's record";
    Open(host);
    if (!use.held.empty()) Hold(use.held);
    ContentMouse::ClickNode(bell->m_phoenix);
    EXPECT_EQ(State().m_phoenixPlaced, use.accepted);
    EXPECT_EQ(bell->m_phoenix->m_phoenix->Transform()->Alpha(), use.accepted ? 1.0f : 0.0f);
    EXPECT_EQ(bell->m_phoenix->m_IsExecutingMouseEvents, !use.accepted);
    if (use.accepted) {
      EXPECT_FALSE(Has("TOOL_U1PhoenixDial")) << "used up; debug takes nothing";
    } else {
      // An empty hand gets the plain hint, a wrong item the same key with _WrongItem added; in
      // both cases the cursor ends up empty.
      EXPECT_EQ(TipShown(), use.held.empty() ? "PUZZLE_BellVignette" : "PUZZLE_BellVignette_WrongItem");
      EXPECT_EQ(CursorItem(), "");
    }
    host.Close("BellVignette");
    ContentClock::Step(500);
  }
  // The dial a second time (the placed phoenix takes no mouse, so the spot's handler is
  // called as its press would): the wrong-item tip, and the dial goes back.
  State().m_phoenixPlaced = true;
  VignetteHost host(EBellVignette);
  auto* bell = host.As<TBellVignette>("BellVignette");
  ASSERT_NE(bell, nullptr);
  Open(host);
  EXPECT_FALSE(bell->m_phoenix->m_IsExecutingMouseEvents);
  Hold("TOOL_U1PhoenixDial");
  bell->OnHotSpotPress();
  ContentClock::Step(100);
  EXPECT_EQ(TipShown(), "PUZZLE_BellVignette_WrongItem");
  EXPECT_EQ(CursorItem(), "");
  EXPECT_TRUE(Has("TOOL_U1PhoenixDial"));
}

TEST_F(BellWorld, TheFlamesLightInAChainAndTheThirdTakenCompletesAndClosesTheBell) {
  // After the shared base come four own bytes: the dial's flag, then one per flame.
  EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) + " 00 00 00 00"));
  VignetteHost host(EBellVignette);
  auto* bell = host.As<TBellVignette>("BellVignette");
  ASSERT_NE(bell, nullptr);
  Open(host);
  Hold("debug");
  ContentMouse::ClickNode(bell->m_phoenix);
  // The debug item is not used up by the press, and a flame is not given to a hand that holds
  // something, so the cursor is emptied here.
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
  // 500 ms pause, then the phoenix's glow (500 ms), then each flame's glow path (550 ms).
  ContentClock::Step(450);
  EXPECT_EQ(bell->m_phoenix->m_glow->Transform()->Alpha(), 0.0f) << "still in the pause";
  // Now about 1150 ms after the press: the pause and the phoenix's glow ended at 1000, and the
  // first flame's path runs from 1000 to 1550.
  ContentClock::Step(700);
  EXPECT_EQ(bell->m_phoenix->m_glow->Transform()->Alpha(), 1.0f);
  EXPECT_GT(bell->m_bellFlame[0]->m_glow->Transform()->Alpha(), 0.0f) << "the first flame lights";
  EXPECT_EQ(bell->m_bellFlame[1]->m_glow->Transform()->Alpha(), 0.0f);
  // At about 1700 ms the second flame is in its path (1550 to 2100) and the third has not begun.
  ContentClock::Step(550);
  EXPECT_GT(bell->m_bellFlame[1]->m_glow->Transform()->Alpha(), 0.0f);
  EXPECT_EQ(bell->m_bellFlame[2]->m_glow->Transform()->Alpha(), 0.0f);
  // At about 2300 ms the third path is still running, as it ends at 2650.
  ContentClock::Step(600);
  EXPECT_GT(bell->m_bellFlame[2]->m_glow->Transform()->Alpha(), 0.0f);
  EXPECT_EQ(FlamesClickable(bell), (std::vector<bool>{false, false, false})) << "not before the chain's end";
  // A press on an unlit flame reaches nothing.
  ClickPicture(bell->m_bellFlame[0]->m_flame);
  EXPECT_FALSE(State().GetFlameGrabbed(0));
  // At about 2900 ms the chain is over, so all three can be pressed.
  ContentClock::Step(600);
  EXPECT_EQ(FlamesClickable(bell), (std::vector<bool>{true, true, true}));

  // A held item is no way to take a flame.
  Hold("TOOL_Other");
  ClickPicture(bell->m_bellFlame[1]->m_flame);
  EXPECT_EQ(TipShown(), "PUZZLE_BellFlame_WrongItem");
  EXPECT_EQ(CursorItem(), "");
  EXPECT_FALSE(State().GetFlameGrabbed(1));
  // Taken out of index order, with flame 1 last; that is why the check below leaves out id 1,
  // whose click completes the record.
  for (int32_t id : {2, 0, 1}) {
    SCOPED_TRACE(id);
    ClickPicture(bell->m_bellFlame[static_cast<size_t>(id)]->m_flame);
    EXPECT_TRUE(State().GetFlameGrabbed(id));
    EXPECT_FALSE(bell->m_bellFlame[static_cast<size_t>(id)]->Transform()->Visible());
    EXPECT_TRUE(Has("TOOL_U1Flame"));
    if (id != 1) {
      EXPECT_FALSE(State().m_Completed);
    }
  }
  EXPECT_TRUE(State().m_Completed) << "completed in the frame after the third";
  ContentClock::Step(500);
  EXPECT_FALSE(host.IsOpen("BellVignette")) << "and closed";
  EXPECT_EQ(RecordBytes(State()), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 01 01 01 01"));
}

TEST_F(BellWorld, ARecordWithTheDialPlacedShowsTheFlamesAtOnceEachTakeable) {
  struct Row {
    const char* name;
    std::string own;
    std::vector<bool> shown;
  };
  const Row rows[] = {
      {"no flame taken", "01 00 00 00", {true, true, true}},
      {"the middle one taken", "01 00 01 00", {true, false, true}},
      {"nothing placed", "00 00 00 00", {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + row.own));
    VignetteHost host(EBellVignette);
    auto* bell = host.As<TBellVignette>("BellVignette");
    ASSERT_NE(bell, nullptr);
    // Reads the second hex digit of the first own byte, so "01 00 01 00" means placed and "00 00
    // 00 00" not.
    const bool placed = row.own[1] == '1';
    EXPECT_EQ(bell->m_phoenix->m_glow->Transform()->Alpha(), placed ? 1.0f : 0.0f);
    EXPECT_EQ(bell->m_phoenix->m_IsExecutingMouseEvents, !placed);
    for (size_t i = 0; i < 3; ++i) {
      TBellFlame* flame = bell->m_bellFlame[i];
      const bool shown = row.shown[i];
      EXPECT_EQ(flame->m_flame->m_IsExecutingMouseEvents, shown) << i;
      // Visibility and alpha are tested together, so a flame counts as hidden whichever of the two
      // hides it.
      EXPECT_EQ(flame->Transform()->Visible() && flame->m_flame->Transform()->Alpha() == 1.0f, shown) << i;
      EXPECT_EQ(flame->m_glow->Transform()->Alpha(), 0.0f) << "no glow chain on a restore";
    }
  }
}

}  // namespace
}  // namespace content_test
