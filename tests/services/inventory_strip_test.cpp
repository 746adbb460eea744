// The inventory strip: paging with the arrows, slot presses that pick up or combine,
// the row closing up, counts, side areas, freed items and the rebuild from the
// inventory. The animation engine is stepped in fixed frames.
#include <gtest/gtest.h>

#include "strip_fixture.h"

namespace {

using StripPaging = StripTest;

TEST_F(StripPaging, ArrowsPageByNineWithinTheRow) {
  const struct {
    int slots, start;
    TDirection arrow;
    int first, second;  // the index after one press, after a second
  } rows[] = {
      {12, 0, TRight, 3, 3},  // the last full window, not nine; then nothing
      {20, 0, TRight, 9, 11},
      {20, 9, TLeft, 0, 0},
      {20, 3, TLeft, 0, 0},
      {9, 0, TRight, 0, 0},  // everything fits: nothing to page
  };
  for (const auto& row : rows) {
    Strip().Clear();
    inventory_.ClearInventory();
    Fill(row.slots);
    Strip().m_LeftMostItemIndex = row.start;
    TUIArrowButton* arrow = row.arrow == TLeft ? Strip().m_LeftArrowButton : Strip().m_RightArrowButton;
    arrow->OnMouseLeftButtonPress(nullptr);
    EXPECT_EQ(Strip().LeftMostItemIndex(), row.first) << row.slots << " from " << row.start;
    arrow->OnMouseLeftButtonPress(nullptr);
    EXPECT_EQ(Strip().LeftMostItemIndex(), row.second) << row.slots << " from " << row.start;
    // The row scrolls to its place (500 units a second) and the arrows follow.
    RunUntil(now_ + 2000);
    EXPECT_FLOAT_EQ(RowX(), -56.0f * static_cast<float>(row.second));
    EXPECT_EQ(Strip().m_LeftArrowButton->m_Over->Transform()->m_Visible, row.second > 0);
    EXPECT_EQ(Strip().m_RightArrowButton->m_Over->Transform()->m_Visible, row.slots - 9 > row.second);
  }
}

TEST_F(StripPaging, WhileAnItemIsHeldTheArrowsOnlyReturnIt) {
  Fill(12);
  Strip().m_LeftMostItemIndex = 1;
  bar_->Show();  // both arrows can page, so both show
  inventory_.SetItemOnCursor(inventory_.GetItem("I0"), true);
  TUIArrowButton* left = Strip().m_LeftArrowButton;
  TUIArrowButton* right = Strip().m_RightArrowButton;
  right->m_Over->Transform()->SetVisible(false);
  right->OnMouseOver(nullptr);
  // The hover's Show refreshes every arrow; the hover itself changes nothing more.
  EXPECT_TRUE(right->m_Over->Transform()->m_Visible);
  right->OnMouseOut(nullptr);
  EXPECT_TRUE(right->m_Over->Transform()->m_Visible) << "not hidden while an item is held";
  left->OnMouseLeftButtonPress(nullptr);
  EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr) << "returned";
  EXPECT_EQ(flownBack_, std::vector<std::string>{"I0"});
  EXPECT_EQ(Strip().LeftMostItemIndex(), 1) << "not paged";
  // Without a held item the hover's end hides the picture.
  right->OnMouseOver(nullptr);
  right->OnMouseOut(nullptr);
  EXPECT_FALSE(right->m_Over->Transform()->m_Visible);
}

TEST_F(StripPaging, ShowingTheToolbarShowsTheArrowsThatCanPage) {
  Fill(12);
  Strip().m_LeftMostItemIndex = 2;
  bar_->Show(true);
  EXPECT_TRUE(Strip().m_LeftArrowButton->m_Over->Transform()->m_Visible);
  EXPECT_TRUE(Strip().m_RightArrowButton->m_Over->Transform()->m_Visible);
  EXPECT_TRUE(Strip().m_LeftArrowButton->m_Over->Transform()->m_FlipX) << "the one picture, mirrored";
}

TEST_F(StripPaging, AfterClearTheNextSlotIsTheFirstPlace) {
  Fill(12);
  Strip().PageUp();
  RunUntil(1000);
  EXPECT_FLOAT_EQ(Strip().GetNextInventorySlotXPos(0), 415.0f + 56 * 12 - 56 * 3);
  Strip().Clear();
  EXPECT_EQ(Strip().GetInventorySlotCount(), 0);
  EXPECT_EQ(Strip().LeftMostItemIndex(), 0);
  EXPECT_FLOAT_EQ(RowX(), 0.0f) << "at once";
  EXPECT_FLOAT_EQ(Strip().GetNextInventorySlotXPos(0), 415.0f);
  EXPECT_FLOAT_EQ(Strip().GetNextInventorySlotYPos(), 738.0f);
  // The items' icons outlive their slots.
  EXPECT_EQ(inventory_.GetItem("I0")->IconImage()->GetParent(), nullptr);
}

using StripPress = StripTest;

TEST_F(StripPress, APressTakesTheItemAndTheRowClosesUp) {
  Fill(12);
  Strip().m_LeftMostItemIndex = 3;
  Strip().m_InventoryItemRoot->Transform()->m_Position.m_X = -168;
  TUIInventorySlot* pressed = SlotOf("I5");
  pressed->OnMouseLeftButtonPress(nullptr);
  EXPECT_EQ(inventory_.GetItemOnCursor(), inventory_.GetItem("I5"));
  EXPECT_EQ(Strip().GetInventorySlotCount(), 11);
  EXPECT_EQ(SlotOf("I5"), nullptr);
  EXPECT_EQ(Strip().LeftMostItemIndex(), 2) << "11 slots leave one window from index 2";
  RunUntil(2000);
  EXPECT_FLOAT_EQ(RowX(), -112.0f) << "scrolled one slot to the right";
  for (int i = 0; i < 11; ++i)
    EXPECT_FLOAT_EQ(Strip().m_InventoryItemSlots[static_cast<size_t>(i)]->Transform()->m_Position.m_X,
                    415.0f + 56.0f * static_cast<float>(i))
        << i;
}

TEST_F(StripPress, FlightsOnTheirWayCountAsSlotsToCome) {
  flights_ = std::make_unique<TItemFoundAnimManager>(&layer_);
  ActiveItemAnimationManager = flights_.get();
  Fill(12);
  // Three on their way from index 3: with 11 slots after the press, 14 are to come.
  for (const char* name : {"F1", "F2", "F3"})
    flights_->AddInventoryItemAnimation(GiveItem(inventory_, name), 0, 0, false);
  const int32_t index = Strip().LeftMostItemIndex();
  ASSERT_EQ(index, 6) << "each flight paged to the end";
  SlotOf("I0")->OnMouseLeftButtonPress(nullptr);
  EXPECT_EQ(Strip().LeftMostItemIndex(), 14 - 9);
}

TEST_F(StripPress, AHeldItemThatCombinesFormsTheNewItemOnTheCursor) {
  const struct {
    int32_t keyUses, boxUses;
    const char* partner;
    bool formed, keyFliesBack, boxKeepsASlot;
  } rows[] = {
      {1, 1, "TOOL_Box", true, false, false},  // both used up
      {2, 1, "TOOL_Box", true, true, false},   // the key keeps a use and flies back
      {1, 2, "TOOL_Box", true, false, true},   // the box keeps a use: its slot comes back at the end
      {2, 1, "TOOL_Lid", false, false, false},  // the catalogue has no Ghost: nothing formed
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.partner) + " key " + std::to_string(row.keyUses) + " box " +
                 std::to_string(row.boxUses));
    Strip().Clear();
    inventory_.ClearInventory();
    flownBack_.clear();
    std::unique_ptr<TInventoryItem> key = catalogue_->GetInventoryItem("TOOL_Key");
    key->m_NumberOfUses = key->m_NumberOfUsesLeft = row.keyUses;
    TInventoryItem* held = key.get();
    inventory_.AddItem(key);
    inventory_.SetItemOnCursor(held, true);
    Slotted("I0");
    Slotted(row.partner, row.boxUses);
    Slotted("I1");
    SlotOf(row.partner)->OnMouseLeftButtonPress(nullptr);

    TInventoryItem* onCursor = inventory_.GetItemOnCursor();
    if (row.formed) {
      ASSERT_NE(onCursor, nullptr);
      EXPECT_EQ(onCursor->Name(), "TOOL_Chest");
    } else {
      EXPECT_EQ(onCursor, held) << "the key stays held";
    }
    EXPECT_EQ(inventory_.GetItem("TOOL_Key") != nullptr, row.keyUses > 1 || !row.formed);
    EXPECT_EQ(flownBack_, row.keyFliesBack ? std::vector<std::string>{"TOOL_Key"} : std::vector<std::string>{});
    std::vector<std::string> slots{"I0", "I1"};
    if (row.boxKeepsASlot) slots.push_back(row.partner);
    EXPECT_EQ(SlotNames(), slots);
  }
}

TEST_F(StripPress, AFormedItemAlreadyHeldOnlyRaisesItsCount) {
  Slotted("TOOL_Chest");
  std::unique_ptr<TInventoryItem> key = catalogue_->GetInventoryItem("TOOL_Key");
  TInventoryItem* held = key.get();
  inventory_.AddItem(key);
  inventory_.SetItemOnCursor(held, true);
  Slotted("TOOL_Box");
  SlotOf("TOOL_Box")->OnMouseLeftButtonPress(nullptr);
  EXPECT_EQ(inventory_.GetItem("TOOL_Chest")->NumItems(), 2);
  EXPECT_EQ(inventory_.Inventory().size(), 1u) << "the key and the box are used up";
  EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr);
}

TEST_F(StripPress, ASideAreaPressReturnsTheHeldItem) {
  Fill(3);
  for (TBaseSceneNode* area : {Strip().m_LeftInventoryMask, Strip().m_RightInventoryMask}) {
    flownBack_.clear();
    inventory_.SetItemOnCursor(inventory_.GetItem("I1"), true);
    area->OnMouseLeftButtonPress(nullptr);
    EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr);
    EXPECT_EQ(flownBack_, std::vector<std::string>{"I1"});
  }
}

TEST_F(StripPress, TheSideAreasSpanTheScreenOutsideTheWindow) {
  // Bottom-right corners of the hit boxes, in the strip's coordinates: 0..390 and
  // 888..1024, 56 high from y 53.5.
  Step();
  const float y = 641 + 53.5f + 28;
  for (const auto& [x, left, right] : std::vector<std::tuple<float, bool, bool>>{
           {5, true, false}, {385, true, false}, {400, false, false}, {880, false, false}, {895, false, true},
           {1020, false, true}}) {
    EXPECT_EQ(Strip().m_LeftInventoryMask->CheckCollision(x, y, 0), left) << x;
    EXPECT_EQ(Strip().m_RightInventoryMask->CheckCollision(x, y, 0), right) << x;
  }
}

using StripView = StripTest;

TEST_F(StripView, CountsShowBelowAndRightOfTheCentreAboveOne) {
  TInventoryItem* pair = Slotted("TOOL_Pair");
  Slotted("TOOL_One");
  GiveItem(inventory_, "TOOL_Pair");  // merged: two held
  bar_->UpdateItemCount();
  TTextSceneNode* count = SlotOf("TOOL_Pair")->m_ItemCount;
  EXPECT_TRUE(count->Transform()->m_Visible);
  EXPECT_EQ(Narrow(count->m_Text), "2");
  EXPECT_FLOAT_EQ(count->Transform()->m_Position.m_X, 16.0f);
  EXPECT_FLOAT_EQ(count->Transform()->m_Position.m_Y, 16.0f);
  EXPECT_FALSE(SlotOf("TOOL_One")->m_ItemCount->Transform()->m_Visible);
  inventory_.RemoveItem(pair, true);
  bar_->UpdateItemCount();
  EXPECT_FALSE(count->Transform()->m_Visible) << "one left";
}

TEST_F(StripView, SlotIconsRenderOnlyInsideTheWindowsMask) {
  TInventoryItem* item = Slotted("TOOL_Quill");
  EXPECT_EQ(item->IconImage()->GetParent(), SlotOf("TOOL_Quill"));
  EXPECT_EQ(item->IconImage()->m_StencilRenderType, 2);
  EXPECT_FLOAT_EQ(item->IconImage()->Transform()->m_Alpha, 1.0f);
  // The mask: 8 units wide at x 390, stretched 62.25 times, so the window ends at 888.
  TBaseSceneNode* mask = Strip().m_ItemStencil->MaskSceneNode();
  EXPECT_FLOAT_EQ(mask->Transform()->m_Position.m_X, 390.0f);
  EXPECT_FLOAT_EQ(mask->Transform()->m_Position.m_X + mask->Transform()->m_Scale.m_X * 8, 888.0f);
  EXPECT_EQ(Strip().m_ItemStencil->RenderSceneNode(), Strip().m_InventoryItemRoot);
}

TEST_F(StripView, AFreedItemLeavesTheStripWithoutTouchingItsPictures) {
  Fill(4);
  inventory_.RemoveItem(inventory_.GetItem("I2"), true);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "I3"}));
  // The next slot after a freed one goes on at the end.
  EXPECT_FLOAT_EQ(Strip().GetNextInventorySlotXPos(0), 415.0f + 56 * 3);
}

TEST_F(StripView, AFreedItemShownInTwoSlotsLeavesBoth) {
  Fill(2);
  // A second slot for the same item (the strip does not refuse one): freeing the item
  // must take both, or the one left would hold a freed item.
  Strip().AddInventoryItem(inventory_.GetItem("I1"));
  ASSERT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "I1"}));
  inventory_.RemoveItem(inventory_.GetItem("I1"), true);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0"}));
}

TEST_F(StripView, TheRowIsRebuiltFromTheInventoryInItsOrder) {
  Fill(2);
  GiveItem(inventory_, "I1");  // two of I1
  GiveItem(inventory_, "Late");  // held without a slot
  Strip().m_LeftMostItemIndex = 1;
  Strip().PopulateFromInventoryManger();
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "Late"}));
  EXPECT_EQ(Strip().LeftMostItemIndex(), 0);
  EXPECT_TRUE(SlotOf("I1")->m_ItemCount->Transform()->m_Visible);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(Strip().m_InventoryItemSlots[static_cast<size_t>(i)]->Transform()->m_Position.m_X,
                    415.0f + 56.0f * static_cast<float>(i));
}

TEST_F(StripView, HoveringASlotNamesItsItemAndPreviewsItsCursorPicture) {
  std::unique_ptr<TInventoryItem> key = catalogue_->GetInventoryItem("TOOL_Key");
  key->m_RenderCursorIconInInventory = true;
  key->m_CursorImage = std::make_unique<TInventoryImage>("TOOL_Key", "", "", 1, 33, false, true);
  TInventoryItem* item = key.get();
  inventory_.AddItem(key);
  Fill(2);
  Strip().AddInventoryItem(item);
  Strip().m_InventoryItemRoot->Transform()->m_Position.m_X = -56;
  TUIInventorySlot* slot = SlotOf("TOOL_Key");
  slot->OnMouseOver(nullptr);
  const float x = 415 + 56 * 2 - 56;
  EXPECT_TRUE(bar_->m_InventorySlotText->Transform()->m_Visible);
  EXPECT_FLOAT_EQ(bar_->m_InventorySlotText->Transform()->m_Position.m_X, x);
  EXPECT_EQ(item->CursorImage()->GetParent(), bar_->m_CursorPreviewNode);
  EXPECT_FLOAT_EQ(bar_->m_CursorPreviewNode->Transform()->m_Position.m_X, x);
  EXPECT_TRUE(bar_->IsShown());
  slot->OnMouseOut(nullptr);
  EXPECT_FALSE(bar_->m_InventorySlotText->Transform()->m_Visible);
  EXPECT_EQ(item->CursorImage()->GetParent(), nullptr) << "taken out, not freed";
  // An item without the preview flag shows only its name.
  SlotOf("I0")->OnMouseOver(nullptr);
  EXPECT_TRUE(bar_->m_CursorPreviewNode->Children().empty());
  EXPECT_TRUE(bar_->m_InventorySlotText->Transform()->m_Visible);
}

TEST_F(StripView, AHeldItemPutBackWithoutAFlightGetsItsSlotAtOnce) {
  Fill(2);
  TInventoryItem* item = GiveItem(inventory_, "Held");
  inventory_.SetItemOnCursor(item, true);
  inventory_.SetItemOnCursor(static_cast<TInventoryItem*>(nullptr), false);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "Held"}));
  EXPECT_TRUE(flownBack_.empty());
}

}  // namespace
