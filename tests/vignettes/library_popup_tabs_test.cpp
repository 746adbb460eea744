// The pop-up book's pull-tab mechanisms, hung in the book's open close-up and worked
// through the real mouse handler: the two middle bookcases open their notes past their
// thresholds, the faces follow their tabs both ways, and the left-most case's tab brings
// out the lever that opens the doors.
#include <gtest/gtest.h>

#include <string>

#include "scene/animation/appearance_anims.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/lbpopup_parts_world.h"
#include "vignettes/library_popup_tabs.h"

namespace content_test {
namespace {

// The tests that pull a tab share one order: hang the part under the open book's root, Reset it,
// enable its tab, then step the clock 300 ms, because the tab takes presses only once it is out.
class TabsWorld : public LBPopupPartsWorld {
 protected:
  TabsWorld() {
    sounds.push_back("SFX_LeftBookCaseTab");
  }
  // Positions are in the parent's space, not on the screen, so a part's children can be checked
  // wherever the part itself hangs.
  static TVec3 At(TBaseSceneNode* node) { return node->Transform()->m_Position; }
  // The middle of a picture on the screen.
  static void Middle(TSceneNode* node, int& x, int& y) {
    // Half the picture's size is added to the point NodeCentre gives, so this suits pictures
    // placed by their top left corner. The size is added as it is, without any turn of the node.
    ContentMouse::NodeCentre(node, x, y);
    x += node->GetCurrentVisualWidth() / 2;
    y += node->GetCurrentVisualHeight() / 2;
  }
  // Grabs the part's tab in its middle, drags it to the screen point and lets go.
  static void PullTab(TLBPopupPullTabNode* part, int x, int y) {
    int tx = 0, ty = 0;
    // The grab point is measured anew on each call, so a second pull takes hold of the tab where
    // the first one left it.
    Middle(part->m_tab, tx, ty);
    ContentMouse::Drag(tx, ty, x, y, 10);
  }
};

// Each row pulls a fresh part's tab once, then hovers over and clicks what it hides. The rows lie
// just either side of the change, so they place the thresholds between 0.62 and 0.64 and between
// 0.75 and 0.77.
TEST_F(TabsWorld, TheHiddenNotesOpenOnlyPastTheirThresholds) {
  struct Row {
    const char* name;
    bool beacon;  // the middle-left case's beacon, else the middle-right case's note
    float progress;
    bool opens;
  };
  const Row rows[] = {
      {"note at 0.62", false, 0.62f, false}, {"note at 0.64", false, 0.64f, true},
      {"beacon at 0.75", true, 0.75f, false}, {"beacon at 0.77", true, 0.77f, true},
  };
  constexpr int kMouseX = 700;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int32_t kind = row.beacon ? ELBPopupNote2 : ELBPopupNote;
    const char* noteName = row.beacon ? "LBPopupNote2" : "LBPopupNote";
    // Two close-ups are hosted: the book, and the note that a click past the threshold should
    // open.
    VignetteHost note(kind);
    VignetteHost host(ELBPopup);
    TBaseSceneNode* root = OpenBookRoot(host);
    ASSERT_NE(root, nullptr);
    TLBPopupPullTabNode* part = nullptr;
    TBaseSceneNode* target = nullptr;
    // The node is placed so that the mouse at kMouseX lies at the row's progress on the
    // tab's line (x from 100.5 to 115.5, or from 17 to 86, in the node).
    if (row.beacon) {
      auto* mid = new TLBPopupMidLeftBookCase(&book_);
      // At 0.75 the node goes to x 631.25, so the line starts at 648.25 and the mouse at 700 is
      // 51.75 of its 69 pixels along.
      mid->Transform()->m_Position.SetVec(kMouseX - 17.0f - 69.0f * row.progress, 188.0f, 0.0f);
      part = Hang(root, mid);
      target = mid->m_beacon;
    } else {
      auto* mid = new TLBPopupMidRightBookCase(&book_);
      // One mouse pixel is 1/15 of this line, about 0.067, far coarser than the 0.02 between the
      // rows. The fraction therefore goes into the node's position: at 0.62 it stands at 590.2 and
      // the mouse is 9.3 pixels past the line's start at 690.7.
      mid->Transform()->m_Position.SetVec(kMouseX - 100.5f - 15.0f * row.progress, 108.0f, 0.0f);
      part = Hang(root, mid);
      target = mid->m_note;
    }
    part->Reset();
    part->EnableTab(true);
    ContentClock::Step(300);
    ASSERT_TRUE(part->m_tab->m_IsExecutingMouseEvents) << "the tab takes presses once out";
    int tx = 0, ty = 0;
    Middle(part->m_tab, tx, ty);
    // The drag keeps the tab's own height, as both of these lines are worked along x.
    PullTab(part, kMouseX, ty);
    EXPECT_NEAR(part->TabProgress(), row.progress, 0.001f);

    int x = 0, y = 0;
    if (row.beacon) {
      Middle(static_cast<TSceneNode*>(target), x, y);
    } else {
      ContentMouse::NodeCentre(target, x, y);
    }
    ContentMouse::MoveTo(x, y);
    // The extra pixel gives the handler a second move over the target before the hover is read.
    ContentMouse::MoveTo(x, y + 1);
    // The target is under the mouse on both sides of the threshold; what changes is its cursor and
    // whether a click opens the note.
    EXPECT_EQ(MouseHandler->m_CurrentMouseOverTarget, target);
    EXPECT_EQ(target->m_CursorID, row.opens ? 6 : 0);
    ContentMouse::Press();
    ContentMouse::Release();
    ContentClock::Step(100);
    EXPECT_EQ(note.IsOpen(noteName), row.opens);
    if (note.IsOpen(noteName)) note.Close(noteName);
    host.Close("LBPopup");
    // The hosts are destroyed at the end of the loop body, so the closing gets its time to run
    // first.
    ContentClock::Step(600);
  }
}

TEST_F(TabsWorld, AFaceFollowsItsTabBothWays) {
  struct Part {
    TVec3 start, end;
    // The turn at the end of the tab's line; at the start it is 0, since expectAt multiplies it by
    // t.
    float turn;
  };
  struct Row {
    const char* name;
    bool right;
    Part leftBrow, mouth, rightBrowShadow;
  };
  const Row rows[] = {
      {"right face", true, {TVec3(95, 53, 0), TVec3(94, 57.5f, 0), 41.7f}, {TVec3(52.5f, 169, 0), TVec3(53.5f, 164, 0), 0},
       {TVec3(138, 118, 0), TVec3(134.7f, 115.3f, 0), -42.5f}},
      {"left face", false, {TVec3(49.5f, 68, 0), TVec3(43.5f, 73, 0), -75}, {TVec3(107, 120.5f, 0), TVec3(110, 128.5f, 0), 0},
       {TVec3(88, 39.5f, 0), TVec3(89.7f, 43.3f, 0), 64.9f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VignetteHost host(ELBPopup);
    TBaseSceneNode* root = OpenBookRoot(host);
    ASSERT_NE(root, nullptr);
    // The casts give both branches one pointer type, without which the conditional would not
    // compile.
    TLBPopupBookFace* face = row.right ? static_cast<TLBPopupBookFace*>(new TLBPopupRightBookFace(&book_))
                                       : static_cast<TLBPopupBookFace*>(new TLBPopupLeftBookFace(&book_));
    face->Transform()->m_Position.SetVec(300.0f, 200.0f, 0.0f);
    Hang(root, face);
    face->Reset();
    face->EnableTab(true);
    ContentClock::Step(300);
    // Blends straight from start to end. For the right face's left brow, t 0 gives (95, 53) with
    // no turn and t 1 gives (94, 57.5) turned by 41.7.
    auto expectAt = [](TSceneNode* node, const Part& part, float t) {
      EXPECT_NEAR(At(node).X(), part.start.X() + (part.end.X() - part.start.X()) * t, 0.05f);
      EXPECT_NEAR(At(node).Y(), part.start.Y() + (part.end.Y() - part.start.Y()) * t, 0.05f);
      EXPECT_NEAR(node->Transform()->Rotation(), part.turn * t, 0.05f);
    };
    expectAt(face->m_leftBrow, row.leftBrow, 0);
    // The tab's line runs down the screen; pulled far past its end, then back past its
    // start.
    int tx = 0, ty = 0;
    Middle(face->m_tab, tx, ty);
    PullTab(face, tx, ty + 300);
    EXPECT_NEAR(face->TabProgress(), 1.0f, 0.0001f);
    expectAt(face->m_leftBrow, row.leftBrow, 1);
    expectAt(face->m_mouth, row.mouth, 1);
    expectAt(face->m_rightBrowShadow, row.rightBrowShadow, 1);
    // The tab now rests at its line's far end, so the middle is measured again; the 300 pixels
    // back must count from there.
    Middle(face->m_tab, tx, ty);
    PullTab(face, tx, ty - 300);
    EXPECT_NEAR(face->TabProgress(), 0.0f, 0.0001f);
    expectAt(face->m_leftBrow, row.leftBrow, 0);
    expectAt(face->m_mouth, row.mouth, 0);
    expectAt(face->m_rightBrowShadow, row.rightBrowShadow, 0);
    host.Close("LBPopup");
    ContentClock::Step(600);
  }
}

class LeftMostWorld : public TabsWorld {
 protected:
  TLBPopupLeftBookCase* Build(VignetteHost& host) {
    TBaseSceneNode* root = OpenBookRoot(host);
    if (root == nullptr) return nullptr;
    auto* bc = new TLBPopupLeftBookCase(&book_);
    bc->Transform()->m_Position.SetVec(300.0f, 200.0f, 0.0f);
    // The book asks the case itself whether the tab is complete. The lambda keeps a bare pointer,
    // so it may be called only while the case lives.
    book_.leftMostComplete = [bc] { return bc->IsTabComplete(); };
    Hang(root, bc);
    bc->Reset();
    return bc;
  }
};

TEST_F(LeftMostWorld, ATabLetGoShortLeavesThePanelPartOpenAndNoLever) {
  VignetteHost host(ELBPopup);
  TLBPopupLeftBookCase* bc = Build(host);
  ASSERT_NE(bc, nullptr);
  EXPECT_FALSE(bc->m_tab->Transform()->Visible()) << "hidden until the statue's chain ends";
  bc->EnableTab(true, true);
  ContentClock::Step(300);
  ASSERT_TRUE(bc->m_tab->m_IsExecutingMouseEvents);
  EXPECT_TRUE(bc->m_tabGlow->Transform()->Visible());
  // The line runs from y 12 to 65 in the node: half way is 26.5 below the tab's start.
  int tx = 0, ty = 0;
  Middle(bc->m_tab, tx, ty);
  // 26 of the line's 53 pixels is about 0.49, well inside the loose bounds below.
  PullTab(bc, tx, ty + 26);
  EXPECT_GT(bc->TabProgress(), 0.3f);
  EXPECT_LT(bc->TabProgress(), 0.7f);
  EXPECT_FALSE(book_.leverRevealed);
  // The release is reported even from half way; the lever and the task step wait for a complete
  // pull.
  EXPECT_TRUE(book_.Called("OnLeftBookCaseTabRelease"));
  EXPECT_FALSE(TaskStepDone("TASK_OPEN_STATUE_DOOR", "PULL_TAB"));
  // Longer than the 1100 ms the lever gets to come out in the next test, so a late lever or a
  // panel moving on would show.
  ContentClock::Step(1200);
  EXPECT_LT(At(bc->m_rightPanel).X(), 100.5f) << "the panel stays part-open";
  EXPECT_GT(At(bc->m_rightPanel).X(), 80.0f);
  // 145.5 is the lever's hidden height; out, it stands at 99.
  EXPECT_NEAR(At(bc->m_lever).Y(), 145.5f, 0.01f) << "no lever";
  EXPECT_TRUE(bc->m_tab->m_IsExecutingMouseEvents) << "the tab can be pulled again";
}

TEST_F(LeftMostWorld, TheTabAtItsEndBringsOutTheLeverWhichOpensTheDoorsBehindItsCover) {
  VignetteHost host(ELBPopup);
  TLBPopupLeftBookCase* bc = Build(host);
  ASSERT_NE(bc, nullptr);
  bc->EnableTab(true, true);
  ContentClock::Step(300);
  int tx = 0, ty = 0;
  Middle(bc->m_tab, tx, ty);
  // More than twice the line's 53 pixels, so the tab has to stop at its end.
  PullTab(bc, tx, ty + 120);
  EXPECT_TRUE(bc->IsTabComplete());
  EXPECT_TRUE(book_.leverRevealed);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_STATUE_DOOR", "PULL_TAB"));
  // A sound not yet played has the number -1, so 0 or more means it was played.
  EXPECT_GE(SoundPlayNumber("SFX_RevealLever"), 0);
  EXPECT_FALSE(bc->m_tab->m_IsExecutingMouseEvents);
  EXPECT_FALSE(bc->m_tabGlow->Transform()->Visible());
  ContentClock::Step(1100);
  EXPECT_NEAR(At(bc->m_lever).X(), 100.5f, 0.01f);
  EXPECT_NEAR(At(bc->m_lever).Y(), 99.0f, 0.01f);
  ASSERT_TRUE(bc->m_lever->m_IsExecutingMouseEvents);

  // The cover's picture is a disc: a press on the lever where the cover's opaque middle
  // hides it goes to the cover; one in the cover's clear corner reaches the lever.
  ContentMouse::Click(300 + 95, 200 + 125);
  // Both clicks are the case's position (300, 200) plus a point in the case. This one was 5.5 left
  // of the lever's position and 26 below it; the next is 5.5 right and 5 below.
  EXPECT_FALSE(book_.Called("OnLeftBookCaseLeverPress"));
  ContentMouse::Click(300 + 106, 200 + 104);
  EXPECT_TRUE(book_.Called("OnLeftBookCaseLeverPress"));
  EXPECT_TRUE(book_.doorsOpened);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_STATUE_DOOR", "PULL_LEVER"));
  EXPECT_GE(SoundPlayNumber("SFX_PullLever"), 0);
  EXPECT_FALSE(bc->m_lever->m_IsExecutingMouseEvents);
  // The pull swings out and back by itself: 500 ms catches it near its widest turn, and 1100 ms
  // more brings it to rest.
  ContentClock::Step(500);
  EXPECT_NEAR(bc->m_lever->Transform()->Rotation(), 30.1f, 0.5f) << "pulled";
  ContentClock::Step(1100);
  EXPECT_NEAR(bc->m_lever->Transform()->Rotation(), 0.0f, 0.05f) << "and back";
}

TEST_F(LeftMostWorld, ARecordReplaysTheCaseOpeningByItself) {
  for (bool doorsOpened : {false, true}) {
    SCOPED_TRACE(doorsOpened ? "doors open" : "doors shut");
    // A new book drops the last round's recorded calls and its callback to the old case. This must
    // come before Build, which installs the callback for the new one.
    book_ = FakeBook();
    book_.swirlSelected = book_.leverRevealed = true;
    book_.doorsOpened = doorsOpened;
    VignetteHost host(ELBPopup);
    TLBPopupLeftBookCase* bc = Build(host);
    ASSERT_NE(bc, nullptr);
    // The mouse is enabled on purpose before the saved state is applied: the tab must refuse
    // presses from the record's flags alone.
    bc->EnableMouse(true);
    EXPECT_FALSE(bc->m_tab->m_IsExecutingMouseEvents) << "a pulled tab takes no more presses";
    bc->ApplySaveState();
    EXPECT_TRUE(bc->m_tab->Transform()->Visible());
    ContentClock::Step(300);
    EXPECT_FALSE(bc->m_tab->m_IsExecutingMouseEvents);
    EXPECT_FALSE(bc->m_tabGlow->Transform()->Visible());
    ContentClock::Step(2200);
    EXPECT_NEAR(At(bc->m_tab).Y(), 65.0f, 0.01f) << "the tab moved down by itself";
    EXPECT_NEAR(At(bc->m_rightPanel).X(), 80.0f, 0.01f) << "the panel opened";
    EXPECT_NEAR(At(bc->m_lever).Y(), 99.0f, 0.01f) << "the lever is out";
    // The lever comes out in both rounds, but takes a press only while the doors are still shut.
    EXPECT_EQ(bc->m_lever->m_IsExecutingMouseEvents, !doorsOpened);
    EXPECT_TRUE(book_.calls.empty()) << "replaying records nothing";
    host.Close("LBPopup");
    ContentClock::Step(600);
  }
}

}  // namespace
}  // namespace content_test
