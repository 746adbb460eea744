// The menu widgets: image buttons through the real mouse handler, the OK and back
// buttons, the text control's hit box and colours, and the cross-fading picture node.
#include "frontend/menu_widgets.h"

#include "menu_world.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "platform/render/sprite.h"
#include "scene/nodes/scene_node.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// Drives the menu widgets inside MenuWorld's engine and reads back what a player would see.
// PlaceButton puts a button under the menu root and runs a frame. MenuMouse then sets the pointer
// or button state and steps a frame after each change, so a test can read visibility, colour and
// recorded presses as soon as the call returns. Widgets whose looks alone are checked live on the
// stack and never join the tree. Tests that reuse the same screen position delete the earlier
// button first.
class MenuWidgetsTest : public MenuWorld {
 protected:
  // A button on the menu layer with a 100 x 40 box at (200, 200).
  TMenuButton* PlaceButton(const std::string& normal, const std::string& over, bool withCallback) {
    // The box is relative to the button, so at (200, 200) it covers x 200 to 300 and y 200 to 240.
    // The tests point at its centre, (250, 220), and use (50, 50) as a place outside it.
    auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(100, 40, 0), "");
    TMenuButton::TPressCallBack callback;
    if (withCallback) callback = [this](TObject* sender) { presses.push_back(sender); };
    auto* button = new TMenuButton(normal, over, box, callback);
    button->Transform()->m_Position.SetVec(200, 200, 0);
    Menus().Root()->AddChild(button, true);
    // Hit tests work on the previous frame's matrices, so without this frame the first mouse move
    // would test against a button not yet placed.
    MenuClock::Frame();
    return button;
  }
  // A null node counts as not shown, so a false result proves a hidden rollover only where the
  // node is known to exist.
  static bool Shows(TBaseSceneNode* node) { return node != nullptr && node->Transform()->Visible(); }

  // The sender of each press, in call order, so a test can check both how often the callback ran
  // and for which button.
  std::vector<TObject*> presses;
};

TEST_F(MenuWidgetsTest, AButtonHighlightsUnderTheMouseAndCallsOnceOnAPress) {
  TMenuButton* button = PlaceButton("DATA\\Art\\UI\\OK.png", "DATA\\Art\\UI\\OK_rollover.png", true);
  ASSERT_NE(button->NormalNode(), nullptr);
  ASSERT_NE(button->OverNode(), nullptr);
  EXPECT_EQ(button->NormalNode()->Name(), "Normal");
  EXPECT_EQ(button->OverNode()->Name(), "Over");
  EXPECT_FALSE(Shows(button->OverNode()));
  // Callbacks put on the node's own lists are not the button's: they never run.
  int listed = 0;
  button->SetOnMouseLeftButtonPressCallBackFunction([&listed] { ++listed; });
  button->SetOnMouseOverCallBackFunction([&listed] { ++listed; });

  MenuMouse::MoveTo(250, 220);
  EXPECT_TRUE(Shows(button->OverNode()));
  MenuMouse::Click(250, 220);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], button);
  EXPECT_FALSE(Shows(button->OverNode())) << "a press returns the idle look";
  // The press left the button idle with the pointer still on it. The pointer has to leave the box
  // and come back before there is a new mouse-over.
  MenuMouse::MoveTo(50, 50);
  MenuMouse::MoveTo(250, 220);
  EXPECT_TRUE(Shows(button->OverNode())) << "the next mouse-over lights it again";
  MenuMouse::MoveTo(50, 50);
  EXPECT_FALSE(Shows(button->OverNode()));
  EXPECT_EQ(listed, 0);
}

// The press callback runs with the button still lit; the idle look comes after it, also
// over a rollover that the callback showed, and a callback that frees the button ends the
// press without touching it.
TEST_F(MenuWidgetsTest, APressHidesTheRolloverAfterItsCallbackUnlessTheCallbackFreedTheButton) {
  // Placed without a callback because the ones below capture the button itself, whose pointer
  // exists only once this call has returned.
  TMenuButton* button = PlaceButton("DATA\\Art\\UI\\OK.png", "DATA\\Art\\UI\\OK_rollover.png", false);
  std::vector<bool> litDuringCallback;
  button->m_OnPressCallback = [&litDuringCallback, button](TObject*) {
    litDuringCallback.push_back(Shows(button->OverNode()));
    // Shown again on purpose: if the button went idle before running the callback, the rollover
    // would still be visible after the click.
    button->OverNode()->Transform()->SetVisible(true);
  };
  MenuMouse::MoveTo(250, 220);
  MenuMouse::Click(250, 220);
  EXPECT_EQ(litDuringCallback, std::vector<bool>{true});
  EXPECT_FALSE(Shows(button->OverNode()));

  int freed = 0;
  // The closure is stored in the button that it deletes, so the count is raised first; its
  // captures may be gone after the delete.
  button->m_OnPressCallback = [&freed, button](TObject*) {
    ++freed;
    delete button;
  };
  MenuMouse::MoveTo(50, 50);
  MenuMouse::MoveTo(250, 220);
  // Counted just before the click so that the drop by one can only come from the callback's
  // delete. The test must not delete the button again afterwards.
  const size_t before = Menus().Root()->Children().size();
  MenuMouse::Click(250, 220);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(Menus().Root()->Children().size(), before - 1) << "freed and detached";
}

TEST_F(MenuWidgetsTest, AnInactiveButtonNeitherHighlightsNorCallsAlsoWhenAnAncestorDisablesIt) {
  for (const bool byAncestor : {false, true}) {
    SCOPED_TRACE(byAncestor);
    presses.clear();
    TMenuButton* button = PlaceButton("DATA\\Art\\UI\\OK.png", "DATA\\Art\\UI\\OK_rollover.png", true);
    if (byAncestor) {
      // Only the root's flag changes here, not the button's own state, yet IsActive() must still
      // report false.
      Menus().Root()->m_ChildrenMouseEventsDisabled = true;
    } else {
      button->SetActive(false);
    }
    EXPECT_FALSE(button->IsActive());
    MenuMouse::MoveTo(250, 220);
    MenuMouse::Click(250, 220);
    EXPECT_FALSE(Shows(button->OverNode()));
    EXPECT_TRUE(presses.empty());
    // Both switches are put back whichever one the round used. The root outlives the button, so
    // its flag would otherwise carry over into later work on the same menu.
    Menus().Root()->m_ChildrenMouseEventsDisabled = false;
    button->SetActive(true);
    EXPECT_TRUE(button->IsActive());
    // Takes the pointer off the spot where the next round places its button, so that one does not
    // start under the mouse.
    MenuMouse::MoveTo(0, 0);
    delete button;
  }
}

TEST_F(MenuWidgetsTest, ButtonsWithoutRolloverOrCallbackOrHitVolume) {
  // No rollover: nothing changes to the look, and the press still calls.
  TMenuButton* plain = PlaceButton("DATA\\Art\\UI\\OK.png", "", true);
  EXPECT_EQ(plain->OverNode(), nullptr);
  // The single child is the normal picture: an empty rollover name adds no node, and the hit box
  // is not a child.
  EXPECT_EQ(plain->Children().size(), 1u);
  MenuMouse::Click(250, 220);
  EXPECT_EQ(presses.size(), 1u);
  delete plain;
  // No callback: the press only hides the rollover.
  TMenuButton* silent = PlaceButton("DATA\\Art\\UI\\OK.png", "DATA\\Art\\UI\\OK_rollover.png", false);
  MenuMouse::MoveTo(250, 220);
  MenuMouse::Click(250, 220);
  EXPECT_FALSE(Shows(silent->OverNode()));
  // Still the one press from the plain button, which shows that the silent one called nothing.
  EXPECT_EQ(presses.size(), 1u);
  delete silent;
  // No hit volume: no mouse events until the screen gives it one.
  TMenuButton bare("DATA\\Art\\UI\\OK.png", "DATA\\Art\\UI\\OK_rollover.png", nullptr, nullptr);
  EXPECT_FALSE(bare.m_IsExecutingMouseEvents);
}

TEST_F(MenuWidgetsTest, OkButtonPlacesItsImagesTextAndBox) {
  TMenuOkButton ok([](TObject*) {});
  // The qualified name reads the base class's pointer. Both must be the same node, or the base
  // would switch pictures other than the ones placed here.
  EXPECT_EQ(ok.TMenuButton::m_Normal, ok.m_Normal);
  EXPECT_EQ(ok.TMenuButton::m_Over, ok.m_Over);
  EXPECT_EQ(ok.m_Normal->Name(), "ok button");
  EXPECT_EQ(ok.m_Over->Name(), "ok over");
  EXPECT_FLOAT_EQ(ok.m_Over->Transform()->m_Position.Y(), 288.0f);
  const std::vector<TBaseSceneNode*> order = {ok.m_Normal, ok.m_Over, ok.m_OKText};
  EXPECT_EQ(ok.Children(), order) << "the text is drawn over the images";
  EXPECT_EQ(ok.m_OKText->m_Text, u"MenuUI_OK");
  EXPECT_TRUE(ok.m_IsExecutingMouseEvents);
}

TEST_F(MenuWidgetsTest, BackButtonCancelLookAndBackAgainRestoresTheStateAfterCreation) {
  TMenuBackButton back([](TObject*) {});
  // A snapshot of everything that differs between the two looks. The defaulted comparison covers
  // all four members, so a HideCancel that forgot one of them would fail against the created
  // state.
  struct Look {
    bool cancel, cancelText, backText;
    std::string over;
    bool operator==(const Look&) const = default;
  };
  const auto look = [&back] {
    return Look{back.m_Cancel->Transform()->Visible(), back.m_CancelText->Transform()->Visible(),
                back.m_BackText->Transform()->Visible(), back.m_Over->CurrentVisualName()};
  };
  const Look created = look();
  EXPECT_EQ(created, (Look{false, false, true, "OverClose"}));
  EXPECT_EQ(back.m_BackText->m_Text, u"MenuUI_Back");
  EXPECT_EQ(back.m_CancelText->m_Text, u"MenuUI_Cancel");
  back.ShowCancel();
  EXPECT_EQ(look(), (Look{true, true, false, "OverCancel"}));
  back.HideCancel();
  EXPECT_EQ(look(), created);
  // The back look has no idle picture, only its text: the button's normal node is the Cancel
  // picture, which is hidden until ShowCancel.
  EXPECT_EQ(back.NormalNode(), back.m_Cancel);
}

TEST_F(MenuWidgetsTest, TextBoxFitsTheJustificationsWithAFiveUnitMargin) {
  struct Row {
    int32_t h, v;
    float minX, minY, maxX, maxY;
  };
  // A text block 100 wide and 20 high.
  const std::vector<Row> rows = {
      {TLeftJustify, TVeritcleTopJustify, -5, -5, 105, 25},     {TCenterJustify, TVeritcleTopJustify, -55, -5, 55, 25},
      {TRightJustify, TVeritcleTopJustify, -105, -5, 5, 25},    {TLeftJustify, TVeritcleCenterJustify, -5, -15, 105, 15},
      {TCenterJustify, TVeritcleCenterJustify, -55, -15, 55, 15}, {TRightJustify, TVeritcleCenterJustify, -105, -15, 5, 15},
      {TLeftJustify, TVeritcleBottomJustify, -5, -25, 105, 5},  {TCenterJustify, TVeritcleBottomJustify, -55, -25, 55, 5},
      {TRightJustify, TVeritcleBottomJustify, -105, -25, 5, 5},
      // An unknown justification keeps that axis and still widens it.
      {7, TVeritcleTopJustify, 5, -5, 15, 25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.h) + "/" + std::to_string(row.v));
    // Starts as a point at (10, 10) rather than at zero, so an axis left alone is recognisable: 10
    // widened by 5 gives 5 to 15. A known justification replaces the old values; centred, a width
    // of 100 gives -50 to 50, then -55 to 55.
    TBoundingBox box(TVec3(10, 10, 0), TVec3(10, 10, 0), "");
    FitTextBox(box, row.h, row.v, 100, 20);
    EXPECT_FLOAT_EQ(box.m_Min.X(), row.minX);
    EXPECT_FLOAT_EQ(box.m_Min.Y(), row.minY);
    EXPECT_FLOAT_EQ(box.m_Max.X(), row.maxX);
    EXPECT_FLOAT_EQ(box.m_Max.Y(), row.maxY);
  }
}

TEST_F(MenuWidgetsTest, TextControlRefitsItsBoxToNewTextAndLightsUpUnderTheMouse) {
  auto* text = new TTextControl(u"Play", getFont("MainMenuOption"), TCenterJustify, TVeritcleTopJustify);
  ASSERT_NE(text->m_TextBoundingBox, nullptr);
  const auto expectFitted = [text] {
    const float w = text->GetTextWidth();
    const float h = text->GetTextBlockHeight();
    EXPECT_GT(w, 0.0f);
    EXPECT_FLOAT_EQ(text->m_TextBoundingBox->m_Min.X(), -w / 2 - 5);
    EXPECT_FLOAT_EQ(text->m_TextBoundingBox->m_Max.X(), w / 2 + 5);
    EXPECT_FLOAT_EQ(text->m_TextBoundingBox->m_Min.Y(), -5);
    EXPECT_FLOAT_EQ(text->m_TextBoundingBox->m_Max.Y(), h + 5);
  };
  expectFitted();
  const float shortWidth = text->GetTextWidth();
  // No frame runs before the next check, so SetText itself has to refit the box.
  text->SetText(u"Play the whole story", true, -1.0f);
  EXPECT_GT(text->GetTextWidth(), shortWidth);
  expectFitted();

  int pressed = 0;
  // Unlike TMenuButton, the text control does run callbacks registered this way.
  text->SetOnMouseLeftButtonPressCallBackFunction([&pressed] { ++pressed; });
  text->Transform()->m_Position.SetVec(512, 300, 0);
  Menus().Root()->AddChild(text, true);
  MenuClock::Frame();  // hit tests use the previous frame's matrices
  const auto colour = [text] {
    return std::vector<float>{text->Transform()->Red(), text->Transform()->Green(), text->Transform()->Blue()};
  };
  // Compared exactly, without a tolerance, so the control's colours must come out as the same
  // floats as these divisions.
  const std::vector<float> normal = {46 / 255.0f, 181 / 255.0f, 188 / 255.0f};
  const std::vector<float> over = {213 / 255.0f, 238 / 255.0f, 230 / 255.0f};
  EXPECT_EQ(colour(), normal);
  MenuMouse::MoveTo(512, 310);
  EXPECT_EQ(colour(), over);
  MenuMouse::Click(512, 310);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(colour(), normal) << "a press returns the normal colour while the mouse stays";
  MenuMouse::MoveTo(512, 600);
  MenuMouse::MoveTo(512, 310);
  EXPECT_EQ(colour(), over);
}

TEST_F(MenuWidgetsTest, SwapFadesTheNewPictureInAndASwapDuringASwapCompletesTheFirst) {
  auto* swap = new TImageSwapSceneNode("data\\Art\\UI\\Swap\\first.png");
  Menus().Root()->AddChild(swap, true);
  EXPECT_EQ(swap->m_Image1->Name(), "Image");
  EXPECT_FALSE(swap->m_Image2->Transform()->Visible());
  // Half the 40-unit width of first.png: the picture is anchored at its centre.
  EXPECT_FLOAT_EQ(swap->m_Image1->Transform()->m_Anchor.X(), 20.0f);

  swap->SwapImage("data\\Art\\UI\\Swap\\second.png", 500);
  // The fade covers a full alpha of 1 in the given time: 500 ms needs 2 per second, and the 250 ms
  // swap below needs 4.
  EXPECT_FLOAT_EQ(swap->m_AlphaAnim->m_AlphaDeltaPerSec, 2.0f);
  EXPECT_EQ(swap->Children().back(), swap->m_Image2) << "the incoming picture is drawn on top";
  // Sixteen whole frames of 16 ms, so alpha should be near 0.256 x 2 = 0.512. The tolerance allows
  // for a frame more or less.
  MenuClock::Step(256);
  EXPECT_NEAR(swap->m_Image2->Transform()->m_Alpha, 0.5f, 0.05f);
  EXPECT_TRUE(swap->m_Image1->Transform()->Visible());
  // The index moves only when a fade completes, so the old picture stays current while the new one
  // is still coming in.
  EXPECT_EQ(swap->m_CurrentImage, 0);

  // The second swap completes the first at once, then fades the newest over it.
  swap->SwapImage("data\\Art\\UI\\Swap\\third.png", 250);
  EXPECT_EQ(swap->m_CurrentImage, 1);
  EXPECT_FLOAT_EQ(swap->m_Image2->Transform()->m_Alpha, 1.0f);
  EXPECT_TRUE(swap->m_Image1->Transform()->Visible());
  // The two nodes take turns: m_Image1, which held the first picture, is reused for the third and
  // moved last so that it draws over the second.
  EXPECT_EQ(swap->Children().back(), swap->m_Image1);
  EXPECT_FLOAT_EQ(swap->m_AlphaAnim->m_AlphaDeltaPerSec, 4.0f);
  // Longer than the 250 ms fade, so the animation has stopped and the outgoing node has been
  // hidden.
  MenuClock::Step(400);
  EXPECT_FALSE(swap->m_AlphaAnim->IsRunning());
  EXPECT_EQ(swap->m_CurrentImage, 0);
  EXPECT_FLOAT_EQ(swap->m_Image1->Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(swap->m_Image2->Transform()->Visible());
  EXPECT_FLOAT_EQ(swap->m_Image2->Transform()->m_Alpha, 0.0f);
  // The picture shown is the third one.
  TVisual* visual = swap->m_Image1->GetCurrentVisual();
  // The index is back at 0, as it was at the start, so only the frame's name tells the third
  // picture from the first.
  ASSERT_NE(visual, nullptr);
  ASSERT_NE(visual->GetFrame(), nullptr);
  EXPECT_EQ(visual->GetFrame()->m_Name, "data\\Art\\UI\\Swap\\third.png");
  delete swap;
}

}  // namespace
