/*
 * Drives a mouse handler with made-up pointer samples over boxes in the scene and overlay trees,
 * and checks which events fire and in what order. Boxes built with a log write entries such as
 * "A:Over" into it, and the fixture's frame helper clears it before running the hit tests, events
 * and tree update. The handler compares successive samples and remembers its over and down
 * targets, so the frames within a test build on each other. New boxes need a tree update before
 * the first frame, because hits are tested against matrices from the last update.
 */
#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace {

// Roots, a handler and an event log; the first frame lays the trees out.
class MouseHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constructor also registers the object as the global MouseHandler, which the last test
    // checks.
    handler = new TMouseHandler();
    roots.UpdateTrees();
  }
  void TearDown() override { delete handler; }
  void Frame(int32_t x, int32_t y, bool left = false, bool middle = false, bool right = false) {
    // Boxes hold a pointer to this log, so it is emptied in place and then contains this frame's
    // events alone.
    log.clear();
    roots.Frame(*handler, x, y, left, middle, right);
  }
  using Log = std::vector<std::string>;

  SceneRoots roots;
  TMouseHandler* handler = nullptr;
  Log log;
};

}  // namespace

TEST_F(MouseHandlerTest, TheLaterOfTwoOverlappingSiblingsGetsOverAndPress) {
  MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  MakeBoxNode("B", 150, 150, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  // (175, 175) lies in A (100 to 200) and in B (150 to 250); B was added later and is tested
  // first.
  Frame(175, 175);
  EXPECT_EQ(log, (Log{"B:Over"}));
  Frame(175, 175, true);
  EXPECT_EQ(log, (Log{"B:LDown", "B:LPress"}));
  // Down repeats on each frame the button is held, while press fires only on the frame it goes
  // down.
  Frame(175, 175, true);
  EXPECT_EQ(log, (Log{"B:LDown"}));
  Frame(175, 175);
  EXPECT_EQ(log, (Log{"B:LRelease"}));
  // Only A under the mouse.
  Frame(120, 120);
  EXPECT_EQ(log, (Log{"B:Out", "A:Over"}));
}

TEST_F(MouseHandlerTest, PressMoveOffReleaseGivesReleaseOutside) {
  MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  MakeBoxNode("C", 400, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  Frame(150, 150);
  Frame(150, 150, true);
  EXPECT_EQ(log, (Log{"A:LDown", "A:LPress"}));
  // The handler keeps A as its down target after the pointer leaves, so A still gets down events
  // although it is no longer hovered.
  Frame(300, 150, true);  // off A, still held
  EXPECT_EQ(log, (Log{"A:Out", "A:LDown"}));
  Frame(450, 150, true);  // over C, still held: C gets over, no press
  EXPECT_EQ(log, (Log{"C:Over", "A:LDown"}));
  // One release serves two nodes: the pressed one learns the button came up elsewhere, the hovered
  // one that it was never pressed.
  Frame(450, 150);
  EXPECT_EQ(log, (Log{"A:LReleaseOutside", "C:LReleaseWithoutPress"}));
  Frame(450, 150);
  EXPECT_TRUE(log.empty());
}

TEST_F(MouseHandlerTest, MovingFromAToBFiresOutBeforeOver) {
  MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  MakeBoxNode("B", 300, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  Frame(150, 150);
  EXPECT_EQ(log, (Log{"A:Over"}));
  Frame(350, 150);
  EXPECT_EQ(log, (Log{"A:Out", "B:Over"}));
  Frame(600, 150);
  EXPECT_EQ(log, (Log{"B:Out"}));
}

TEST_F(MouseHandlerTest, OtherButtonsAndTheOrderOfFiring) {
  MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  // Events are grouped by button, middle before right, with down ahead of press within each group.
  Frame(150, 150, false, true, true);  // middle and right go down at once
  EXPECT_EQ(log, (Log{"A:Over", "A:MDown", "A:MPress", "A:RDown", "A:RPress"}));
  Frame(150, 150);
  EXPECT_EQ(log, (Log{"A:MRelease", "A:RRelease"}));
}

TEST_F(MouseHandlerTest, HidingTheOverTargetFiresOutThatFrame) {
  TBaseSceneNode* a = MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  Frame(150, 150);
  // No tree update follows, so the next frame's hit test has to read the visible flag itself.
  a->Transform()->SetVisible(false);
  Frame(150, 150);
  EXPECT_EQ(log, (Log{"A:Out"}));
  EXPECT_EQ(handler->m_CurrentMouseOverTarget, nullptr);
  // Detaching from the roots does the same.
  a->Transform()->SetVisible(true);
  Frame(150, 150);
  EXPECT_EQ(log, (Log{"A:Over"}));
  a->ChangeParent(nullptr);
  Frame(150, 150);
  EXPECT_EQ(log, (Log{"A:Out"}));
  // A detached node no longer belongs to a root, so the test must free it.
  delete a;
}

TEST_F(MouseHandlerTest, NodesOutOfTheGameDoNotBlockTheOnesBelow) {
  MakeBoxNode("Below", 100, 100, 100, 100, SceneRoot, &log);
  TBaseSceneNode* above = MakeBoxNode("Above", 100, 100, 100, 100, SceneRoot, &log);
  above->m_IsExecutingMouseEvents = false;
  roots.UpdateTrees();
  Frame(150, 150, true);
  EXPECT_EQ(log, (Log{"Below:Over", "Below:LDown", "Below:LPress"}));
  // Releases the button so that Below stops being the down target; otherwise it would take the
  // down events of the next press.
  Frame(150, 150);

  // A parent that disables its children's events keeps its own.
  TBaseSceneNode* parent = MakeBoxNode("Parent", 500, 100, 100, 100, SceneRoot, &log);
  // Placed at its parent's origin, the child covers 500 to 550 across, so (510, 110) hits both
  // nodes.
  MakeBoxNode("Child", 0, 0, 50, 50, parent, &log);
  parent->m_ChildrenMouseEventsDisabled = true;
  roots.UpdateTrees();
  Frame(510, 110, true);
  EXPECT_EQ(log, (Log{"Below:Out", "Parent:Over", "Parent:LDown", "Parent:LPress"}));
  // Lets go while Parent is still the target, keeping the release out of the log compared below.
  Frame(510, 110);
  parent->m_ChildrenMouseEventsDisabled = false;
  Frame(510, 110);
  EXPECT_EQ(log, (Log{"Parent:Out", "Child:Over"}));
}

TEST_F(MouseHandlerTest, RenderChildrenFirstTestsTheNodeBeforeItsChildren) {
  TBaseSceneNode* parent = MakeBoxNode("Parent", 100, 100, 100, 100, SceneRoot, &log);
  MakeBoxNode("Child", 0, 0, 50, 50, parent, &log);
  roots.UpdateTrees();
  Frame(110, 110);
  EXPECT_EQ(log, (Log{"Child:Over"}));
  // With its children drawn first the parent ends up on top of them, so it must also win the hit.
  parent->m_renderChildrenFirst = true;
  Frame(110, 110);
  EXPECT_EQ(log, (Log{"Child:Out", "Parent:Over"}));
}

TEST_F(MouseHandlerTest, OverlayRootIsServedBeforeTheScene) {
  MakeBoxNode("Scene", 100, 100, 100, 100, SceneRoot, &log);
  MakeBoxNode("Overlay", 100, 100, 100, 100, OverlayRoot, &log);
  roots.UpdateTrees();
  Frame(150, 150, true);
  EXPECT_EQ(log, (Log{"Overlay:Over", "Overlay:LDown", "Overlay:LPress"}));
}

TEST_F(MouseHandlerTest, HitTestsUseThePreviousFramesMatrices) {
  TBaseSceneNode* a = MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  a->Transform()->Position().m_X = 600;  // moved, not yet updated
  Frame(150, 150);
  EXPECT_EQ(log, (Log{"A:Over"}));
  Frame(150, 150);  // the last frame's update moved its volumes
  EXPECT_EQ(log, (Log{"A:Out"}));
}

TEST_F(MouseHandlerTest, CallbacksWithTheSender) {
  TBaseSceneNode* a = MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, nullptr);
  std::vector<TObject*> senders;
  a->SetOnMouseLeftButtonPressCallBackFunction([&](TObject* sender) { senders.push_back(sender); });
  // The setter adds to a list instead of replacing the earlier callback, hence two senders for one
  // press.
  a->SetOnMouseLeftButtonPressCallBackFunction([&](TObject* sender) { senders.push_back(sender); });
  roots.UpdateTrees();
  Frame(150, 150, true);
  EXPECT_EQ(senders, (std::vector<TObject*>{a, a}));
}

TEST_F(MouseHandlerTest, DraggingFollowsTheMouseUnderAScaledParent) {
  auto* parent = new TBaseSceneNode(TVec3(0, 0, 0), SceneRoot);
  parent->Transform()->Scale() = TVec3(2, 2, 1);
  TBaseSceneNode* piece = MakeBoxNode("Piece", 50, 50, 10, 10, parent, &log);
  roots.UpdateTrees();
  Frame(105, 105);
  piece->StartDrag();
  // The mouse moves (40, 20) on the screen, which the parent's scale of 2 turns into (20, 10)
  // locally: 50 + 20 = 70 and 50 + 10 = 60.
  Frame(145, 125);
  EXPECT_FLOAT_EQ(piece->Transform()->Position().m_X, 70);
  EXPECT_FLOAT_EQ(piece->Transform()->Position().m_Y, 60);
  roots.UpdateTrees();
  const TVec3 onScreen = piece->WorldMatrix().Transform(0, 0, 0);
  // Local 70 doubled is 140, so the piece stays 5 pixels left of the mouse at 145, as when it was
  // grabbed.
  EXPECT_FLOAT_EQ(onScreen.m_X, 140);
  piece->StopDrag();
  Frame(300, 300);
  EXPECT_FLOAT_EQ(piece->Transform()->Position().m_X, 70);
}

TEST_F(MouseHandlerTest, NodeFreedInsideACallbackReceivesNothingMore) {
  TBaseSceneNode* a = MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  Frame(150, 150);
  // Down fires before press: freeing the node in its down callback stops the press, and
  // the rest of its own callbacks.
  int laterCallbacks = 0;
  a->SetOnMouseLeftButtonDownCallBackFunction([&] { delete a; });
  a->SetOnMouseLeftButtonDownCallBackFunction([&] { ++laterCallbacks; });
  Frame(150, 150, true);
  EXPECT_EQ(log, (Log{"A:LDown"}));
  EXPECT_EQ(laterCallbacks, 0);
  // The handler must drop both targets when the node dies, or the next frame would use a dangling
  // pointer.
  EXPECT_EQ(handler->m_CurrentMouseLeftButtonDownTarget, nullptr);
  EXPECT_EQ(handler->m_CurrentMouseOverTarget, nullptr);
  Frame(150, 150);
  EXPECT_TRUE(log.empty());
}

TEST_F(MouseHandlerTest, NodeFreedByAnotherNodesCallbackBeforeItsEvents) {
  TBaseSceneNode* a = MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, &log);
  TBaseSceneNode* b = MakeBoxNode("B", 300, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  Frame(150, 150, true);  // A is over and down target
  // Moving to B while releasing: A gets out and release-outside, B over and
  // release-without-press. A's out frees B first.
  a->SetOnMouseOutCallBackFunction([&] { delete b; });
  // B is deleted while A's out event runs, so B's two pending events vanish but A's release still
  // fires.
  Frame(350, 150);
  EXPECT_EQ(log, (Log{"A:Out", "A:LReleaseOutside"}));
  // And a node freed between the hit tests and the firing.
  TBaseSceneNode* c = MakeBoxNode("C", 500, 100, 100, 100, SceneRoot, &log);
  roots.UpdateTrees();
  // The steps of a frame are run by hand here, so that the node can be deleted after the hit test
  // has chosen it.
  handler->Update(550, 150, true, false, false, 0);
  handler->ResetEvents();
  SceneRoot->UpdateMouseEvents(handler);
  delete c;
  log.clear();
  handler->ExecuteEvents();
  EXPECT_TRUE(log.empty());
}

TEST_F(MouseHandlerTest, LetterBoxedWindowPositionsMapToTheDesignScreen) {
  struct Case {
    int32_t pixel;
    float picture;
    int32_t target, design, expected;
  } cases[] = {
      {160, 0.75f, 1280, 1024, 0},      {100, 0.75f, 1280, 1024, 0},    {1120, 0.75f, 1280, 1024, 1024},
      {1279, 0.75f, 1280, 1024, 1024},  {640, 0.75f, 1280, 1024, 512},  {161, 0.75f, 1280, 1024, 1},
      {60, 0.8f, 600, 768, 0},          {300, 0.8f, 600, 768, 384},     {540, 0.8f, 600, 768, 768},
      {400, 1.0f, 800, 1024, 512},      {1, 1.0f, 2048, 1024, 0},       {3, 1.0f, 2048, 1024, 2},
      {799, 1.0f, 800, 1024, 1023},
  };
  for (const Case& c : cases) {
    // A picture of 0.75 of 1280 is 960 wide with bars of 160, so pixel 640 gives (640 - 160) *
    // 1024 / 960 = 512. Pixels in the bars clamp to 0 or to the full design size. Halves round to
    // the even number: 0.5 becomes 0 and 1.5 becomes 2.
    EXPECT_EQ(TMouseHandler::MapToDesign(c.pixel, c.picture, c.target, c.design), c.expected)
        << c.pixel << " of " << c.target << " picture " << c.picture;
  }
  // Through Update, with the renderer's globals.
  PictureWidth = 0.75f;
  TargetWidth = 1280;
  PictureHeight = 1.0f;
  TargetHeight = 960;
  // The height has no bars, so y is 480 * 768 / 960 = 384; the scroll value passes through
  // unscaled.
  handler->Update(640, 480, false, false, false, 1);
  EXPECT_EQ(handler->GetCurrentMouseX(), 512);
  EXPECT_EQ(handler->GetCurrentMouseY(), 384);
  EXPECT_EQ(handler->m_NewMouseState.Scroll, 1);
  EXPECT_FLOAT_EQ(handler->m_NewMousePos.m_X, 512);
}

TEST_F(MouseHandlerTest, GlobalHandlerAndMouseCollision) {
  EXPECT_EQ(MouseHandler, handler);
  TBaseSceneNode* a = MakeBoxNode("A", 100, 100, 100, 100, SceneRoot, nullptr);
  roots.UpdateTrees();
  // The collision check needs only the handler's new position, with no hit-test pass or event
  // firing.
  handler->Update(150, 150, false, false, false, 0);
  EXPECT_TRUE(a->CheckCollisionWithMouse());
  handler->Update(50, 150, false, false, false, 0);
  EXPECT_FALSE(a->CheckCollisionWithMouse());
}
