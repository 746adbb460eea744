// The pop-up book's four floor buttons with their decal slots, and the ring over the
// floor, hung in the book's open close-up and worked through the real mouse handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/lbpopup_parts_world.h"
#include "core/profile.h"
#include "core/records/library_popup_records.h"
#include "script/api/script_variables_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/library_popup_book.h"
#include "vignettes/library_popup_floor.h"
#include "vignettes/library_popup_statue.h"

namespace content_test {
namespace {

// Where the book puts the four buttons on its open page.
const TVec3 kButtonAt[4] = {TVec3(348, 423, 0), TVec3(384, 400, 0), TVec3(486, 419, 0), TVec3(372, 463, 0)};

// Fixture with the four buttons alone, built over the flags of the fake book. The tests call
// ResetPlacementState themselves where the lit floor would do it. The pointers in buttons_ belong
// to the latest BuildButtons call and are good only while that call's host lives.
class FloorWorld : public LBPopupPartsWorld {
 protected:
  // The buttons keep the address of book_, so flags set there before or after this call reach
  // them. A failed ASSERT leaves only this helper, which is why callers can ask HasFatalFailure
  // before they touch buttons_.
  void BuildButtons(VignetteHost& host) {
    TBaseSceneNode* root = OpenBookRoot(host);
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < 4; ++i) {
      buttons_[i] = new TLBPopupMastermindButton(&book_, i);
      buttons_[i]->Transform()->m_Position = kButtonAt[i];
      Hang(root, buttons_[i]);
    }
  }
  // A click in the middle of the picture (its anchor is its centre).
  static void ClickCentre(TSceneNode* node) {
    // Half the current visual's size is added to the point NodeCentre gives. The halves are
    // integer divisions, so a picture 25 wide adds 12.
    int x = 0, y = 0;
    ContentMouse::NodeCentre(node, x, y);
    ContentMouse::Click(x + node->GetCurrentVisualWidth() / 2, y + node->GetCurrentVisualHeight() / 2);
  }
  // The slot number picks the glint group's name from the place table, the same name the button
  // node carries.
  bool GlintOn(int i) const { return book_.glints->IsGlintGroupActive(kLBPopupButtonPlaces[i].glint); }
  TLBPopupMastermindButton* buttons_[4] = {};
};

// Runs each use in the table against each slot, rebuilding book, inventory and host for every
// pair. The task steps are not reset between rounds, so the order of the uses matters.
TEST_F(FloorWorld, EachSlotTakesItsDecalOrDebugAndTipsOtherwiseKeepingTheItem) {
  for (int slot = 0; slot < 4; ++slot) {
    const TLBPopupButtonPlace& place = kLBPopupButtonPlaces[slot];
    // The wrong item for a slot is the decal of the next one, wrapping at the end: slot 3 takes (3
    // + 1) % 4 = 0. It is therefore a real decal that merely belongs elsewhere.
    const std::string other = kLBPopupButtonPlaces[(slot + 1) % 4].decalItem;
    // The refusals first, so that they meet the task step still open.
    std::vector<TItemUse> uses = ItemUseTable(place.decalItem, other);
    std::reverse(uses.begin(), uses.end());
    for (const TItemUse& use : uses) {
      SCOPED_TRACE(std::string(place.slotName) + ", " + use.name);
      // Assigning a new fake in place clears the flags and the call log but keeps the address of
      // book_. It comes before BuildButtons so that the new buttons start over an empty record.
      book_ = FakeBook();
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
      VignetteHost host(ELBPopup);
      BuildButtons(host);
      // An ASSERT failing inside BuildButtons does not end this test by itself, and buttons_ could
      // then hold null or last round's nodes.
      if (HasFatalFailure()) return;
      TLBPopupMastermindButton* button = buttons_[slot];
      EXPECT_EQ(button->Name(), place.glint) << "the node is named after its glint";
      EXPECT_FALSE(GlintOn(slot)) << "no sparkle before the floor is lit";

      EXPECT_FALSE(button->m_decal->m_IsExecutingMouseEvents) << "the slot waits for the floor to be lit";
      // An empty held name stands for a press with nothing on the cursor, so there is nothing to
      // pick up.
      if (!use.held.empty()) Hold(use.held);

      // Stands in for the floor being lit: it turns the slot's glint on and lets the decal node
      // take presses, which the checks above found off.
      button->ResetPlacementState();
      EXPECT_TRUE(GlintOn(slot));
      // Sound and task step are sampled before the click because earlier rounds may already have
      // changed them. Only a difference across the click says what this use did.
      const int32_t soundBefore = SoundPlayNumber("SFX_PlaceDecal");
      const bool stepBefore = TaskStepDone("TASK_OPEN_FLOOR", place.taskStep);
      ClickCentre(button->m_decal);
      EXPECT_EQ(book_.decals[slot], use.accepted);
      EXPECT_EQ(button->m_decal->Transform()->m_Alpha, use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(button->m_decal->m_IsExecutingMouseEvents, !use.accepted) << "a placed decal takes no more presses";
      EXPECT_EQ(GlintOn(slot), !use.accepted);
      // A refusal must leave the step as it was, and an accepted use must leave it done. The first
      // accepted use goes from false to true; a later one for the same slot finds true and keeps
      // it.
      EXPECT_EQ(TaskStepDone("TASK_OPEN_FLOOR", place.taskStep), stepBefore || use.accepted);
      EXPECT_EQ(SoundPlayNumber("SFX_PlaceDecal") != soundBefore, use.accepted);
      for (int i = 0; i < 4; ++i)
        if (i != slot) {
          EXPECT_FALSE(book_.decals[i]) << "slot " << i << " is left alone";
        }
      if (use.accepted) {
        EXPECT_TRUE(book_.Called("OnDecalPlace " + std::to_string(slot)));
        EXPECT_FALSE(Has(place.decalItem));
      } else {
        // The tip's name is built from the slot's name: empty hands give PUZZLE_, the slot name
        // and _Slot, while a wrong item adds _WrongItem to the end.
        EXPECT_EQ(TipShown(), std::string("PUZZLE_") + place.slotName + "_Slot" + (use.held.empty() ? "" : "_WrongItem"));
        EXPECT_EQ(CursorItem(), use.held) << "the item stays on the cursor";
        if (!use.held.empty()) {
          EXPECT_TRUE(Has(use.held));
        }
      }
      // The book is closed and given 600 ms while this round's host still exists, so the next
      // round begins with a host of its own.
      host.Close("LBPopup");
      ContentClock::Step(600);
    }
  }
}

// Restoring takes two passes. ResetPlacementState readies the slots, then ApplySaveState shows the
// placed decals and takes presses and glint away from them, here for slots 0 and 2. The order of
// the passes matters, since the second corrects the first.
TEST_F(FloorWorld, ARecordShowsThePlacedDecalsAndLeavesTheOthersReady) {
  book_.decals[0] = book_.decals[2] = true;
  VignetteHost host(ELBPopup);
  BuildButtons(host);
  // As the book restores a raised statue: every slot readied, then each button's record.
  for (TLBPopupMastermindButton* button : buttons_) button->ResetPlacementState();
  for (TLBPopupMastermindButton* button : buttons_) button->ApplySaveState();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool placed = book_.decals[i];
    EXPECT_EQ(buttons_[i]->m_decal->Transform()->m_Alpha, placed ? 1.0f : 0.0f);
    EXPECT_EQ(buttons_[i]->m_decal->m_IsExecutingMouseEvents, !placed);
    EXPECT_EQ(GlintOn(i), !placed);
  }
  // An empty call log shows that ApplySaveState sets the pictures directly and does not go through
  // OnDecalPlace, which would count the restored decals as new ones.
  EXPECT_TRUE(book_.calls.empty()) << "restoring places nothing";
}

// Glow's argument chooses the visual, true for CORRECT and false for INCORRECT. Buttons 0 and 1
// are never told to glow, and button 0 serves as the control that keeps alpha 0.
TEST_F(FloorWorld, TheSymbolsGlowInTheAskedVisual) {
  VignetteHost host(ELBPopup);
  BuildButtons(host);
  buttons_[2]->Glow(true);
  buttons_[3]->Glow(false);
  ContentClock::Step(600);
  EXPECT_EQ(buttons_[2]->m_symbol->CurrentVisualName(), "CORRECT");
  EXPECT_EQ(buttons_[3]->m_symbol->CurrentVisualName(), "INCORRECT");
  EXPECT_NE(buttons_[3]->m_symbol->GetCurrentVisual(), nullptr) << "the leaf's and flake's second files exist";
  // A negative alpha means additive drawing with the size as its strength, so -1 is a full glow
  // and 0 is unseen.
  for (int i : {2, 3}) EXPECT_FLOAT_EQ(buttons_[i]->m_symbol->Transform()->m_Alpha, -1.0f) << "glowing additively";
  EXPECT_EQ(buttons_[0]->m_symbol->Transform()->m_Alpha, 0.0f);
}

// Follows one ring through the animated fades and then the immediate ones. The argument of FadeIn
// and FadeOut picks between them: true plays the fade, false jumps to its end.
TEST_F(FloorWorld, TheRingFadesInThenPulsesAndFadesOutFromWhereItIs) {
  VignetteHost host(ELBPopup);
  TBaseSceneNode* root = OpenBookRoot(host);
  ASSERT_NE(root, nullptr);
  auto* ring = Hang(root, new TLBPopupMastermindRing());
  ring->Transform()->m_Position.SetVec(487.5f, 475.5f, 0.0f);
  // A reference, so each later check reads the alpha as the animations have left it at that
  // moment.
  float& alpha = ring->m_ring->Transform()->m_Alpha;

  ring->FadeIn(true);
  EXPECT_GE(SoundPlayNumber("SFX_MasterRing"), 0);
  ContentClock::Step(1000);
  // The bound is looser than -1 because the pulse may already have begun to move the alpha by the
  // end of this second.
  EXPECT_LT(alpha, -0.9f) << "held at full glow";
  EXPECT_TRUE(ring->m_pulse->IsRunning()) << "then it pulses";
  ContentClock::Step(400);
  // The pulse must be caught strictly between its full glow and nothing. Otherwise a fade that
  // began at a fixed end could not be told from one that began at the current alpha.
  const float mid = alpha;
  EXPECT_GT(mid, -1.0f);
  EXPECT_LT(mid, 0.0f);

  ring->FadeOut(true);
  EXPECT_FALSE(ring->m_pulse->IsRunning());
  EXPECT_FLOAT_EQ(ring->m_fadeOut->m_MinAlpha, mid) << "it fades from where the pulse left it";
  ContentClock::Step(600);
  EXPECT_EQ(alpha, 0.0f);

  ring->FadeIn(false);
  // No time passes between the call and this check, so the alpha and the pulse must both be set
  // inside FadeIn itself.
  EXPECT_EQ(alpha, -1.0f) << "at full glow at once";
  EXPECT_TRUE(ring->m_pulse->IsRunning());
  ring->FadeOut(false);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_FALSE(ring->m_pulse->IsRunning());
}

// The floor code over the four buttons, the ring, the sun chain's floor light and a
// record of its own, as the book assembles them.
class FloorCodeWorld : public FloorWorld {
 protected:
  // Tests fill decals_, solved_ and stairs_ before calling this, because the decal flags are
  // copied into book_ here once. From then on a placed decal reaches decals_ through onDecalPlace
  // and the floor code.
  void Build(VignetteHost& host) {
    BuildButtons(host);
    if (HasFatalFailure()) return;
    TBaseSceneNode* root = buttons_[0]->Parent();
    ring_ = Hang(root, new TLBPopupMastermindRing());
    const std::string picture = "DATA\\ART\\Chapter2\\Pop_up_Book\\eyes_add.png";
    TLBPopupSunNodes nodes;
    // The five glows start at alpha 0, as unlit lights do; the cover below is created without that
    // argument.
    for (TSceneNode** node : {&nodes.sunSymbol, &nodes.sun, &nodes.sunRay, &nodes.sunFloor, &nodes.floorOpenGlow})
      *node = NewPicture("glow", picture, root, 0, 0, 0.0f);
    nodes.manhole = NewPicture("cover", picture, root, 0, 0);
    // The chain gets no statue, trail or callback, since the floor code is given it here for its
    // floor light and no test in this fixture starts the sun.
    sun_ = std::make_unique<TLBPopupSunChain>(nodes, nullptr, nullptr, nullptr);
    // The record holds pointers to the fixture's own fields, so what the floor code stores can be
    // read straight from decals_, solved_ and stairs_.
    TLBPopupFloorRecord record{&decals_, &solved_, &stairs_};
    std::array<TLBPopupMastermindButton*, 4> buttons{buttons_[0], buttons_[1], buttons_[2], buttons_[3]};
    code_ = std::make_unique<TLBPopupFloorCode>(root, buttons, ring_, sun_.get(), record, [this] { ++skipOffs_; });
    // The book's record is one: the buttons read the same decal flags.
    for (int i = 0; i < 4; ++i) book_.decals[i] = decals_[i];
    // The book hears of each decal and passes it to the code.
    book_.onDecalPlace = [this](int32_t type) { code_->OnDecalPlace(type); };
    root->LoadImageIntoVRAM();
    ContentClock::Frame();
  }
  void Drop() {
    // The floor code goes first because it was given a plain pointer to the sun chain. The
    // onDecalPlace callback still reaches for code_, so no decal may be placed after this.
    code_.reset();
    sun_.reset();
  }
  void TearDown() override {
    Drop();
    FloorWorld::TearDown();
  }
  std::array<bool, 4> decals_{};
  bool solved_ = false, stairs_ = false;
  int skipOffs_ = 0;
  TLBPopupMastermindRing* ring_ = nullptr;
  std::unique_ptr<TLBPopupSunChain> sun_;
  std::unique_ptr<TLBPopupFloorCode> code_;
};

// Slot 1 is the one left open, so a single click completes the set. The test then walks the
// timeline: progression at the click, the solved code after half a second, and the way down after
// the buttons' slide.
TEST_F(FloorCodeWorld, TheFourthDecalStoresTheProgressionAtOnceAndLeadsDownTheStairs) {
  decals_ = {true, false, true, true};
  VignetteHost host(ELBPopup);
  Build(host);
  if (HasFatalFailure()) return;
  code_->ApplySaveState(true);
  EXPECT_TRUE(buttons_[1]->m_decal->m_IsExecutingMouseEvents) << "the missing slot is ready";
  EXPECT_FALSE(buttons_[0]->m_decal->m_IsExecutingMouseEvents);
  EXPECT_EQ(ring_->m_ring->Transform()->m_Alpha, -1.0f) << "the ring at full glow";
  Profile().progressionID = 3;

  Hold("TOOL_CRSummerBookDecal");
  ClickCentre(buttons_[1]->m_decal);
  EXPECT_TRUE(decals_[1]);
  EXPECT_EQ(Profile().progressionID, 4) << "at once";
  EXPECT_FALSE(solved_);
  EXPECT_EQ(GlobalValue("LibraryPopupBookDone"), 0.0f) << "the code completes half a second later";
  // The extra 20 ms carry the clock just past the 500 ms delay.
  ContentClock::Step(520);
  EXPECT_TRUE(solved_);
  EXPECT_TRUE(stairs_);
  EXPECT_EQ(GlobalValue("LibraryPopupBookDone"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_FLOOR", "COMPLETE_MASTERMIND"));
  EXPECT_GE(SoundPlayNumber("SFX_MastermindComplete"), 0);
  EXPECT_GE(skipOffs_, 1) << "the skip gauge stops";
  EXPECT_EQ(PendingScreenSet(), "");
  // The wait, the floor lines and the buttons' slide.
  ContentClock::Step(500 + 1300 + 900);
  // This is 3220 ms after the click, about 2720 after the code completed. The next 200 ms cross
  // the end of the slide, so the two checks together pin the screen change to that window.
  EXPECT_EQ(PendingScreenSet(), "") << "not before the buttons have slid apart";
  EXPECT_LT(code_->m_mastermindLightRoot->Transform()->m_Alpha, 0.0f + 1e-6f);
  ContentClock::Step(200);
  EXPECT_EQ(PendingScreenSet(), "data\\LibraryBasementStairs.level");
  EXPECT_EQ(PendingLocation(), "SPIRAL_DOWN");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(buttons_[i]->Transform()->Visible()) << i;
  EXPECT_EQ(buttons_[2]->m_symbol->CurrentVisualName(), "CORRECT");
}

// Places three decals out of slot order and leaves slot 1 empty, so neither the count nor a
// particular slot coming last can pass for a full set.
TEST_F(FloorCodeWorld, OnlyTheLastDecalStoresTheProgression) {
  VignetteHost host(ELBPopup);
  Build(host);
  if (HasFatalFailure()) return;
  code_->ApplySaveState(true);
  Profile().progressionID = 3;
  for (int slot : {3, 0, 2}) {
    Hold(kLBPopupButtonPlaces[slot].decalItem);
    ClickCentre(buttons_[slot]->m_decal);
    EXPECT_TRUE(decals_[slot]);
  }
  // Twice the half-second delay, so a completion started by mistake would have shown by now.
  ContentClock::Step(1000);
  EXPECT_EQ(Profile().progressionID, 3);
  EXPECT_FALSE(solved_);
  EXPECT_EQ(PendingScreenSet(), "");
}

TEST_F(FloorCodeWorld, ASkipCompletesTheCodeWithDecalsMissingAndStillLeadsDown) {
  decals_ = {false, true, false, false};
  VignetteHost host(ELBPopup);
  Build(host);
  if (HasFatalFailure()) return;
  code_->ApplySaveState(true);
  // No time is stepped before the checks below: a skip stores the solved code and the stairs at
  // once, without the half-second delay that follows a fourth decal.
  code_->OnSkip();
  EXPECT_TRUE(solved_);
  EXPECT_TRUE(stairs_);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_FLOOR", "COMPLETE_MASTERMIND"));
  // The extra parentheses keep the comma in the array's template arguments from being read as a
  // separator between the macro's arguments.
  EXPECT_EQ((std::array<bool, 4>{false, true, false, false}), decals_) << "the missing decals stay missing";
  ContentClock::Step(500 + 1300 + 1100);
  EXPECT_EQ(PendingScreenSet(), "data\\LibraryBasementStairs.level");
  // A second skip changes nothing.
  code_->OnSkip();
  EXPECT_EQ(TipShown(), "YOU SHOULDNT SEE THIS");
}

TEST_F(FloorCodeWorld, AGameLeftBeforeTheStairsReopensIntoTheWayDown) {
  decals_ = {true, true, true, true};
  solved_ = stairs_ = true;
  VignetteHost host(ELBPopup);
  Build(host);
  if (HasFatalFailure()) return;
  code_->ApplySaveState(true);
  EXPECT_FALSE(buttons_[0]->m_decal->m_IsExecutingMouseEvents) << "no slot is readied";
  EXPECT_EQ(ring_->m_ring->Transform()->m_Alpha, 0.0f) << "nor the ring";
  // A live completion needs up to 2900 ms from here to the stairs. A restored one takes only the
  // slide, 2900 - 500 - 1300 = 1100, because the wait and the floor lines are not played again.
  ContentClock::Step(1100);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(buttons_[i]->Transform()->Visible()) << i;
  EXPECT_EQ(PendingScreenSet(), "data\\LibraryBasementStairs.level");
  EXPECT_EQ(PendingLocation(), "SPIRAL_DOWN");
}

TEST_F(FloorCodeWorld, ClosingTheBookBeforeTheCodeCompletesCompletesNothing) {
  decals_ = {true, true, true, false};
  VignetteHost host(ELBPopup);
  Build(host);
  if (HasFatalFailure()) return;
  code_->ApplySaveState(true);
  Hold("TOOL_CRWinterBookDecal");
  ClickCentre(buttons_[3]->m_decal);
  ASSERT_TRUE(decals_[3]);
  // Stop comes right after the click, inside the half-second delay. The ASSERT above makes sure
  // that the last decal really went in, so there was a completion to hold back.
  code_->Stop();
  // Longer than the whole way down would take: 500 ms of delay and 2900 ms to the stairs make
  // 3400.
  ContentClock::Step(3500);
  EXPECT_FALSE(solved_) << "the delay's stop does not complete the code";
  EXPECT_EQ(PendingScreenSet(), "");
}

// The whole book opened over a record: its floor comes back as the record says.
class BookFloorWorld : public LBPopupPartsWorld {
 protected:
  // Gives the book's saved record by reference. Tests write to it before OpenBook, since the
  // opening rebuilds the page from what it finds there.
  TLBPopupSaveState& Record() { return ContentWorld::Record<TLBPopupSaveState>(ELBPopup); }
  // The book ready and opened once before: the opening plays the clip (none in this world,
  // so it ends at once) and rebuilds the page from the record.
  TLBPopupVignette* OpenBook(VignetteHost& host) {
    // The flags must stand before Open is called. The returned book lives in the host, and callers
    // check it for null before use.
    SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
    Record().m_bookOpened = true;
    Record().m_swirlSelected = true;
    Record().m_librarianRaised = true;
    host.Open("LBPopup");
    ContentClock::Step(100);
    return host.As<TLBPopupVignette>("LBPopup");
  }
};

TEST_F(BookFloorWorld, ARaisedStatueWithDecalsMissingReopensWithTheSlotsReady) {
  Record().m_decalsPlaced = {true, false, false, true};
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = OpenBook(host);
  ASSERT_NE(book, nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool placed = Record().m_decalsPlaced[i];
    EXPECT_EQ(book->m_mastermindButtons[i]->m_decal->m_IsExecutingMouseEvents, !placed);
    EXPECT_EQ(book->m_mastermindButtons[i]->m_decal->Transform()->m_Alpha, placed ? 1.0f : 0.0f);
  }
  // The book has already run for 100 ms, so the pulse may have moved a little from -1; a fade
  // still on its way up would be far weaker.
  EXPECT_LT(book->m_mastermindGlow->m_ring->Transform()->m_Alpha, -0.8f) << "the ring at full glow at once";
  EXPECT_TRUE(book->m_mastermindGlow->m_pulse->IsRunning()) << "and pulsing";
  ContentClock::Step(600);
  EXPECT_EQ(book->m_manhole->Transform()->m_Alpha, 0.0f) << "the floor cover fades again";
  EXPECT_FALSE(book->m_statueRight->m_dummyTab->m_IsExecutingMouseEvents) << "the raised statue's tab is spent";
  EXPECT_EQ(PendingScreenSet(), "");
}

TEST_F(BookFloorWorld, AGameLeftBeforeTheStairsReopensIntoTheWayDown) {
  Record().m_decalsPlaced = {true, true, true, true};
  Record().m_mastermindSolved = Record().m_stairsRevealed = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = OpenBook(host);
  ASSERT_NE(book, nullptr);
  // Only 100 ms have passed since the opening, so the slide is still under way and the level must
  // not have been asked for yet.
  EXPECT_EQ(PendingScreenSet(), "");
  ContentClock::Step(1100);
  EXPECT_EQ(PendingScreenSet(), "data\\LibraryBasementStairs.level");
  EXPECT_EQ(PendingLocation(), "SPIRAL_DOWN");
}

}  // namespace
}  // namespace content_test
