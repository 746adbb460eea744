// The paper bridge close-up in the content harness: what each held item does on the
// paper, the ink stamps, the thresholds at their exact boundaries, the third attempt, the
// plank and the dialog that hands over the bridge sketch, the quick-sketch report, and a
// save taken while that dialog waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/trace_records.h"
#include "platform/render/sprite.h"
#include "scene/batch_sprite_item.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "vignettes/paper_bridge.h"

namespace content_test::paper_bridge_test {
namespace {

const char* const kIdle = "begin\r\nend.\r\n";
const char* const kDialog = "TOOL_TFBridgeSketch_Received";

// Fixture whose constructor lists the pictures, the sounds and the one screen set. GoogleTest runs
// the constructor before SetUp, so the lists are complete by the time SetUp enters TOWERFOYER.
class PaperBridgeWorld : public ContentWorld {
 protected:
  PaperBridgeWorld() {
    art.Manifest("vignettes");
    art.Manifest("trace_boards");
    art.Declare("data/Art/levels/towerfoyer.jpg", 1024, 768);
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig", "SFX_InkDraw", "SFX_BridgeComplete"};
    TContentItem tutorial{"TUTORIAL_MANAGER", "data\\Art\\levels\\idle.png", 32, 32, 40, 40, kIdle};
    tutorial.paths = {"Bridge"};
    screenSets = {{"TOWERFOYER", "data\\TowerFoyer.level", "data\\Art\\levels\\towerfoyer.jpg", {tutorial}, "Main",
                   {"TOOL_TFInkBrush", "TOOL_TFBridgeSketch"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion inside the base SetUp returns from that function alone, so the flag is
    // checked here before anything is entered.
    if (HasFatalFailure()) return;
    Enter("TOWERFOYER");
  }
  void TearDown() override {
    // A test can end with the sketch dialog still queued, as the save test does, so the queue is
    // emptied before the base class takes its world down.
    GameEngine->DialogManager()->ClearDialog();
    ContentWorld::TearDown();
  }
  // This name hides the base class's template of the same name, hence the qualified call. It
  // returns a reference, so a test can also write the record through it before opening the
  // vignette.
  TTFBridgeSaveState& Record() { return ContentWorld::Record<TTFBridgeSaveState>(ETFBridge); }
  // Adds the item only when the inventory lacks it, so repeated calls make no duplicate. The
  // cursor then gets the inventory's own entry, looked up by name.
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    if (inventory.GetItem(name) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(name);
      inventory.AddItem(made);
    }
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  TTFBridgeVignette* OpenBridge(VignetteHost& host) {
    auto* bridge = host.As<TTFBridgeVignette>("TFBridge");
    // ASSERT_NE needs a function returning void, so a wrong type is only reported here, and the
    // callers stop on the null pointer themselves.
    EXPECT_NE(bridge, nullptr);
    host.Open("TFBridge");
    ContentClock::Step(400);
    return bridge;
  }
  // The paper's point (x, y) on the screen.
  static void PaperPoint(TTFBridgeVignette* bridge, int x, int y, int& sx, int& sy) {
    // Goes through the background's world matrix, so tests can speak in paper coordinates wherever
    // the paper stands. Adding 0.5 before the cast rounds a positive value to the nearest pixel:
    // 150.6 becomes 151.
    const TVec3 at = bridge->Background()->WorldMatrix().Transform(static_cast<float>(x), static_cast<float>(y), 0);
    sx = static_cast<int>(at.m_X + 0.5f);
    sy = static_cast<int>(at.m_Y + 0.5f);
  }
  // One whole attempt: press at paper point (150, 200), move sideways by each listed number of
  // screen pixels, release. The moves add up, so {60, 60} ends 120 to the right. An empty list
  // still counts as an attempt.
  static void Attempt(TTFBridgeVignette* bridge, const std::vector<int>& moves) {
    int sx = 0, sy = 0;
    PaperPoint(bridge, 150, 200, sx, sy);
    ContentMouse::MoveTo(sx, sy);
    ContentMouse::Press();
    ContentClock::Frame();
    for (int dx : moves) {
      sx += dx;
      ContentMouse::MoveTo(sx, sy);
    }
    ContentMouse::Release();
  }
  // What the renderer would leave in the canvas after a stroke that traced the outline.
  static void InkTheTrace(TTFBridgeVignette* bridge) {
    TSprite* canvas = bridge->Canvas()->GetSprite();
    TSprite* trace = bridge->TraceImage()->GetCurrentVisual()->GetCurrentFrame();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->AlphaData, nullptr);
    // The copy below is one flat block with a byte per pixel, so the canvas must hold as many
    // pixels as the trace. These assertions leave this helper only, not the test that called it.
    ASSERT_EQ(canvas->Width * canvas->Height, trace->Width * trace->Height);
    std::memcpy(canvas->AlphaData, trace->AlphaData, static_cast<size_t>(trace->Width) * trace->Height);
  }
  TDialogManager& Dialogs() { return *GameEngine->DialogManager(); }
};

TEST_F(PaperBridgeWorld, ThePaperAnswersEachHeldItem) {
  // A fresh record is the common base followed by one zero byte, which is the tried flag that the
  // sketch report test sets.
  EXPECT_EQ(RecordBytes(Record()), HexBytes(std::string(kFreshVignetteBase) + " 00"));
  VignetteHost host("data\\TowerFoyer.level");
  TTFBridgeVignette* bridge = OpenBridge(host);
  ASSERT_NE(bridge, nullptr);
  struct Row {
    const char* held;
    bool draws;
    const char* tip;
    const char* cursorAfter;
  };
  // An empty tip means that the tip is not checked for that row. The dry brush draws nothing but
  // stays on the cursor, while the wrong item leaves it.
  const Row rows[] = {{"", false, "PUZZLE_BridgeVignette", ""},
                      {"TOOL_U1Brush", false, "PUZZLE_bridgeVignette_DRYBRUSH", "TOOL_U1Brush"},
                      {"TOOL_Other", false, "PUZZLE_BridgeVignette_WrongItem", ""},
                      {"TOOL_TFInkBrush", true, "", "TOOL_TFInkBrush"},
                      {"debug", true, "", "debug"}};
  int sx = 0, sy = 0;
  PaperPoint(bridge, 250, 250, sx, sy);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.held);
    ContentClock::Step(6000, 100);  // the last tip is gone
    // Hold("") would add an item with an empty name, so the empty-handed row clears the cursor
    // instead.
    if (std::string(row.held).empty()) {
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    } else {
      Hold(row.held);
    }
    ContentMouse::MoveTo(sx, sy);
    ContentMouse::Press();
    EXPECT_EQ(bridge->IsDrawing(), row.draws);
    if (*row.tip != '\0') {
      EXPECT_EQ(TipShown(), row.tip);
    }
    EXPECT_EQ(CursorItem(), row.cursorAfter);
    // A press with the brush is a whole attempt once released: the first two fail.
    ContentMouse::Release();
    EXPECT_FALSE(bridge->IsDrawing());
  }
  // Just the ink brush and debug rows start a stroke, which makes two attempts. A third would
  // complete the puzzle whatever was drawn.
  EXPECT_EQ(bridge->NumTries(), 2);
  EXPECT_TRUE(Record().m_Tried);
  EXPECT_FALSE(Record().Completed());
  EXPECT_GE(SoundPlayNumber("SFX_InkDraw"), 0);
}

TEST_F(PaperBridgeWorld, StampsFollowTheMouseAtMinusTwentyAndAFailedAttemptIsWiped) {
  Hold("TOOL_TFInkBrush");
  VignetteHost host("data\\TowerFoyer.level");
  TTFBridgeVignette* bridge = OpenBridge(host);
  ASSERT_NE(bridge, nullptr);
  int sx = 0, sy = 0;
  PaperPoint(bridge, 150, 200, sx, sy);
  ContentMouse::MoveTo(sx, sy);
  ContentMouse::Press();
  ContentClock::Frame();
  EXPECT_EQ(bridge->BrushStroke()->GetNumSprites(), 0);
  ContentMouse::MoveTo(sx + 100, sy);
  ASSERT_EQ(bridge->BrushStroke()->GetNumSprites(), 9) << "t = 0.1 ... 0.9 of the move";
  const TVec3 first = bridge->BrushStroke()->Items().front()->m_Transform->m_Position;
  // The first stamp lies a tenth of the way along the 100 pixel move, then 20 is taken from both
  // coordinates: x is 150 + 10 - 20 = 140 and y is 200 - 20 = 180.
  EXPECT_NEAR(first.m_X, 150 + 10 - 20, 0.01f);
  EXPECT_NEAR(first.m_Y, 200 - 20, 0.01f);
  ContentMouse::MoveTo(sx + 100, sy);
  EXPECT_EQ(bridge->BrushStroke()->GetNumSprites(), 9) << "no movement, no stamps";
  // Leaving the paper ends the attempt like a release.
  ContentMouse::MoveTo(1020, 760);
  EXPECT_FALSE(bridge->IsDrawing());
  EXPECT_EQ(bridge->NumTries(), 1);
  EXPECT_EQ(bridge->BrushStroke()->GetNumSprites(), 0);
  EXPECT_EQ(TipShown(), "PUZZLE_BridgeVignette_NoThisIsAllWrong");
  ContentMouse::Release();
}

// Calls the comparison directly on made-up sprites, so the vignette is never opened and no stroke
// is drawn.
TEST_F(PaperBridgeWorld, TheThresholdsHoldAtTheirExactBoundaries) {
  VignetteHost host("data\\TowerFoyer.level");
  auto* bridge = host.As<TTFBridgeVignette>("TFBridge");
  ASSERT_NE(bridge, nullptr);
  // 2,000 pixels; the outline inks its first 100.
  struct Row {
    int inkCovered;    // outline pixels the stroke covers
    int blankInked;    // blank pixels the stroke inks
    bool complete;
  };
  // Agreement counts the pixels where both are inked or both blank. In the first row 57 outline
  // pixels are missed and 243 blank ones inked, so 2,000 - 300 = 1,700 agree. Both limits are
  // inclusive, and each of the two middle rows misses just one of them.
  const Row rows[] = {{43, 243, true},    // 1,700 / 2,000 = 0.85 and 43 / 100 = 0.43
                      {42, 242, false},   // ink share 0.42
                      {43, 244, false},   // agreement 1,699 / 2,000
                      {100, 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.inkCovered) + " " + std::to_string(row.blankInked));
    std::vector<uint8_t> outline(2000, 0), stroke(2000, 0), rgb(2000 * 3, 0);
    std::fill(outline.begin(), outline.begin() + 100, 255);
    // The stroke's alpha is 200 against the outline's 255, so the first row passes only if inked
    // pixels match without having equal values.
    std::fill(stroke.begin(), stroke.begin() + row.inkCovered, 200);
    std::fill(stroke.begin() + 100, stroke.begin() + 100 + row.blankInked, 200);
    TSprite a, b;
    // The sprites point into the vectors, which are declared before them and so outlive them. Both
    // share one colour buffer of three bytes a pixel.
    a.AlphaData = outline.data(), a.ColorData = rgb.data(), a.Width = 100, a.Height = 20;
    b.AlphaData = stroke.data(), b.ColorData = rgb.data(), b.Width = 100, b.Height = 20;
    bridge->HowMuchInCommon(&a, &b);
    EXPECT_EQ(bridge->IsComplete(), row.complete) << bridge->m_match << " " << bridge->m_blackMatch;
  }
}

TEST_F(PaperBridgeWorld, TheThirdAttemptCompletesThenThePlankTheDialogAndTheTutorial) {
  Hold("TOOL_TFInkBrush");
  VignetteHost host("data\\TowerFoyer.level");
  TTFBridgeVignette* bridge = OpenBridge(host);
  ASSERT_NE(bridge, nullptr);
  // Nothing inks the canvas in this test, so completion comes from the count of attempts and not
  // from a good trace.
  Attempt(bridge, {60, 60});
  Attempt(bridge, {});
  EXPECT_FALSE(Record().Completed());
  Attempt(bridge, {60});
  EXPECT_TRUE(Record().Completed()) << "saved before the plank and the dialog";
  // Byte 11 is the tried flag, set by the two failures before this attempt.
  EXPECT_EQ(RecordBytes(Record()).substr(11), HexBytes("01"));
  EXPECT_FALSE(bridge->DrawArea()->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Inventory().empty()) << "the brush is used up";
  EXPECT_GE(SoundPlayNumber("SFX_BridgeComplete"), 0);
  EXPECT_FALSE(Profile().m_AchievementManager->GetSketchDone(0));
  EXPECT_TRUE(DialogsQueued().empty()) << "the plank fades in first";
  ContentClock::Step(700);
  EXPECT_NEAR(bridge->Plank()->Transform()->m_Alpha, 1.0f, 0.01f);
  // The sketch travels inside the queued dialog: the inventory is still empty here and holds it
  // once the dialog has closed.
  ASSERT_EQ(DialogsQueued(), (std::vector<TQueuedDialog>{{kDialog, ETFBridge, "TOOL_TFBridgeSketch"}}));
  ContentClock::Step(400);
  ASSERT_TRUE(Dialogs().IsDialogUp());
  // A first click may only finish the text; the dialog closes on a later one.
  for (int i = 0; i < 10 && (Dialogs().IsDialogUp() || !Dialogs().DialogQueue().empty()); ++i) {
    if (Dialogs().IsDialogUp()) Dialogs().CloseDialog();
    ContentClock::Step(400);
  }
  ContentClock::Step(1000);
  EXPECT_FALSE(host.IsOpen("TFBridge"));
  EXPECT_EQ(Item("TUTORIAL_MANAGER").path, "Bridge");
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_TFBridgeSketch"});
}

TEST_F(PaperBridgeWorld, AGoodFirstTraceReportsTheSketchUnlessAFailureWasEverRecorded) {
  // The true case must go first. Both passes share a profile and nothing resets the achievement,
  // so a sketch reported by the false case would still be set in the other.
  for (bool triedBefore : {true, false}) {
    SCOPED_TRACE(triedBefore ? "tried before" : "never tried");
    // Rewriting the whole record also undoes the completion left by the previous pass.
    FromBytes(Record(), HexBytes(std::string(kFreshVignetteBase) + (triedBefore ? " 01" : " 00")));
    Hold("TOOL_TFInkBrush");
    VignetteHost host("data\\TowerFoyer.level");
    TTFBridgeVignette* bridge = OpenBridge(host);
    ASSERT_NE(bridge, nullptr);
    // The canvas is filled before the press, so the attempt is judged on a full trace when the
    // button is released.
    InkTheTrace(bridge);
    Attempt(bridge, {});
    EXPECT_EQ(bridge->NumTries(), 1);
    EXPECT_TRUE(Record().Completed());
    EXPECT_EQ(Profile().m_AchievementManager->GetSketchDone(0), !triedBefore);
    Dialogs().ClearDialog();
    host.Close("TFBridge");
    ContentClock::Step(600);
  }
}

TEST_F(PaperBridgeWorld, ASaveWithTheDialogQueuedReloadsItWithItsItem) {
  Hold("TOOL_TFInkBrush");
  VignetteHost host("data\\TowerFoyer.level");
  TTFBridgeVignette* bridge = OpenBridge(host);
  ASSERT_NE(bridge, nullptr);
  // Three empty attempts are the shortest way to completion. The 700 ms that follow let the plank
  // fade in, which is when the dialog is queued.
  for (int i = 0; i < 3; ++i) Attempt(bridge, {});
  ContentClock::Step(700);
  ASSERT_FALSE(DialogsQueued().empty());
  const std::string saved = RecordBytes(Dialogs());
  // A second manager is filled from the bytes, so the checks read what was saved and not the
  // engine's live queue. The item matters most, as the dialog is what hands over the sketch.
  TDialogManager reloaded;
  FromBytes(reloaded, saved);
  ASSERT_EQ(reloaded.DialogQueue().size(), 1u);
  EXPECT_EQ(reloaded.DialogQueue().front()->DialogLabels().front(), kDialog);
  EXPECT_EQ(reloaded.DialogQueue().front()->ItemToAdd(), "TOOL_TFBridgeSketch");
  EXPECT_EQ(reloaded.DialogQueue().front()->m_VignetteTriggered, ETFBridge);
}

}  // namespace
}  // namespace content_test::paper_bridge_test
