// The frame shapes, driven through the real mouse on a close-up of each shape: the kite's
// circle, the blue child's rectangle, the autumn book's ellipse and the chest's own shape
// each hold (512, 490) inside on their backgrounds, clear of their targets. The attic, a
// persistent close-up, fades in one step beside a running world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_world.h"
#include "core/save_state_registries.h"
#include "core/world_inventory.h"
#include "scene/transform.h"
#include "services/dialogs.h"
#include "vignettes/vignette_frames.h"

namespace content_test::vignette_frames_test {
namespace {

const char* const kIdle = "begin\r\nend.\r\n";

class FramesWorld : public ContentWorld {
 protected:
  FramesWorld() {
    art.Manifest("vignettes");
    art.Manifest("kite_books");
    art.Manifest("closeups_one");
    art.Manifest("closeups_four");
    art.Manifest("closeups_three");
    art.Declare("data/Art/levels/frames.jpg", 1024, 768);
    art.Declare("data/Art/levels/idle.png", 32, 32);
    screenSets = {{"FRAMES",
                   "data\\Frames.level",
                   "data\\Art\\levels\\frames.jpg",
                   {{"Idle", "data\\Art\\levels\\idle.png", 32, 32, 40, 40, kIdle}},
                   "Main",
                   {"TOOL_Chalk"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("FRAMES");
  }
  bool DialogUp() { return GameEngine->DialogManager()->IsDialogUp(); }
};

struct TFrameCase {
  const char* shape;
  const char* levelFile;
  const char* name;
  bool stripCloses;  // the frame's catcher covers the toolbar strip
  bool mousedOverInside;
};

const TFrameCase kFrames[] = {
    {"circle", "data\\LibraryBoy.level", "Kite", true, true},
    {"rectangle", "data\\ViolinDoor.level", "BlueChild", false, true},  // its picture reaches over the strip
    {"ellipse", "data\\ChildrensRoom.level", "CRFallBook", false, false},
    {"custom", "data\\Shipwreck.level", "SIChest", true, true},
};

struct TReleaseCase {
  const char* where;
  int x, y;
};
const TReleaseCase kReleases[] = {{"outside", 100, 100}, {"inside", 512, 490}, {"strip", 512, 700}};

enum class THand { Item, Nothing, Dialog };
const char* HandName(THand hand) { return hand == THand::Item ? "item held" : hand == THand::Nothing ? "nothing" : "dialog up"; }

TEST_F(FramesWorld, AReleaseClosesOnlyOnTheCatcherWithAnEmptyHandAndNoDialogAndAlwaysSendsAHeldItemHome) {
  for (const TFrameCase& frame : kFrames) {
    VignetteHost host(frame.levelFile);
    ASSERT_NE(host.Get(frame.name), nullptr) << frame.name;
    for (const TReleaseCase& release : kReleases) {
      for (THand hand : {THand::Item, THand::Nothing, THand::Dialog}) {
        SCOPED_TRACE(std::string(frame.shape) + ", release " + release.where + ", " + HandName(hand));
        if (hand == THand::Item) GiveItem("TOOL_Chalk", true);
        host.Open(frame.name);
        ContentClock::Step(400);
        ASSERT_TRUE(host.IsOpen(frame.name));
        if (hand == THand::Dialog) {
          ShowDialog("FRAMES_DIALOG", "");
          ContentClock::Step(100);
          ASSERT_TRUE(DialogUp());
        }
        ContentMouse::Click(release.x, release.y);

        const bool closes = hand == THand::Nothing && (release.y < 631 ? release.x == 100 : frame.stripCloses);
        EXPECT_EQ(!host.IsOpen(frame.name), closes);
        if (hand == THand::Item) {
          EXPECT_EQ(CursorItem(), "") << "the item flies home";
          EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_Chalk"});
        }
        // Back to a closed close-up, no dialog and an empty inventory for the next row.
        GameEngine->DialogManager()->ClearDialog();
        if (host.IsOpen(frame.name)) host.Close(frame.name);
        ContentClock::Step(500);
        if (!Inventory().empty()) RemoveFromInventory("TOOL_Chalk", true);
        ContentClock::Step(100);
      }
    }
  }
}

TEST_F(FramesWorld, OnlyTheEllipseNeverCountsAsMousedOver) {
  for (const TFrameCase& frame : kFrames) {
    SCOPED_TRACE(frame.shape);
    VignetteHost host(frame.levelFile);
    TVignette* vignette = host.Get(frame.name);
    ASSERT_NE(vignette, nullptr);
    host.Open(frame.name);
    ContentClock::Step(400);
    ContentMouse::MoveTo(512, 490);
    EXPECT_EQ(vignette->GetIsMousedOver(), frame.mousedOverInside);
    EXPECT_EQ(Vignettes().GetIsMousedOver(), frame.mousedOverInside);
    ContentMouse::MoveTo(100, 100);
    EXPECT_FALSE(vignette->GetIsMousedOver());
    host.Close(frame.name);
    ContentClock::Step(500);
  }
}

TEST_F(FramesWorld, APersistentCloseUpOpensAndClosesInOneStepWithoutVeilGuardsOrAStoppedWorld) {
  VignetteHost host("data\\CRAttic.level");
  auto* attic = host.As<TPersistentVignette>("CRAttic");
  ASSERT_NE(attic, nullptr) << "the attic stands on the persistent base";
  EXPECT_EQ(attic->m_DarkLayer, nullptr);
  EXPECT_EQ(attic->m_ClickDrown, nullptr);
  EXPECT_EQ(attic->m_UIColl, nullptr);
  EXPECT_FALSE(attic->GetStopWorld());

  host.Open("CRAttic");
  ContentClock::Frame();
  EXPECT_EQ(attic->m_Root->Transform()->Alpha(), 1.0f) << "faded in on the first step";
  EXPECT_TRUE(host.IsOpen("CRAttic"));
  EXPECT_FALSE(VignetteOpen) << "the world keeps running";
  EXPECT_EQ(Vignettes().GetNumPersistentVignettesOpen(), 1);

  // No frame's node catches a click: its content root holds only the attic's own scene,
  // and a click on the floor leaves it open (the attic's floor takes it).
  EXPECT_EQ(attic->m_VignetteRoot->Children().size(), 1u);
  ContentMouse::Click(100, 100);
  EXPECT_EQ(TipShown(), "PUZZLE_LampSketchHotSpot");
  EXPECT_TRUE(host.IsOpen("CRAttic")) << "no frame: nothing outside closes it";

  host.Close("CRAttic");
  ContentClock::Frame();
  EXPECT_FALSE(attic->m_Root->Transform()->Visible()) << "faded out on the next step";
  EXPECT_FALSE(VignetteOpen);
}

}  // namespace
}  // namespace content_test::vignette_frames_test
