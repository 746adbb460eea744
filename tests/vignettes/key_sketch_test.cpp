// The key sketch close-up in the content harness: the comparison over small alpha planes
// (with its extended-precision thresholds), the stamps of a stroke, what each held item
// does on the sheet, the third attempt, the key, the dialog that hands over the sketch and
// what closing it tells the tree room, the collector's quick-sketch report, and a save
// taken while that dialog waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/window_records.h"
#include "platform/debug_text.h"
#include "platform/render/sprite.h"
#include "scene/batch_sprite_item.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/profile_api.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "vignettes/key_sketch.h"

namespace content_test {
namespace {

const char* const kDialog = "TOOL_TRKeySketch_Received";
const char* const kCharcoal = "TOOL_TFCharcoal";

// The harness for the sketch sheet. Its helpers hold an item, open the sheet, draw one attempt and
// close the dialogs that follow; InkTheTemplate fills the canvas directly, in place of a drawn
// stroke.
class KeySketchWorld : public ContentWorld {
 protected:
  KeySketchWorld() {
    art.Manifest("vignettes");
    art.Manifest("tracing");
    art.Declare("data/Art/levels/treeroom.jpg", 1024, 768);
    sounds = {"SFX_OpenVig", "SFX_PlayerDraw", "SFX_KeyComplete"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_LIGHT_UP_CHILDRENS_ROOM\"><Step label=\"COMPLETE_KEY_DRAWING\"/></Task></Tasks>";
    // Only this achievement is listed, as it is the one the tests ask for by name.
    files["data/Achievements.xml"] = "<Achievements><Achievement Name=\"QuickScrivel\"/></Achievements>";
    screenSets = {{"TREEROOM", "data\\TreeRoom.level", "data\\Art\\levels\\treeroom.jpg", {}, "Main",
                   {kCharcoal, "TOOL_TRKeySketch", "TOOL_Other"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("TREEROOM");
  }
  void TearDown() override {
    // CollectorsEdition is global and one test changes it. Restoring it here also covers a test
    // that an ASSERT ends early, so the value does not leak into the next one.
    CollectorsEdition = true;
    GameEngine->DialogManager()->ClearDialog();
    ContentWorld::TearDown();
  }
  // This method hides the base class's template of the same name, so the call inside has to name
  // ContentWorld.
  TLKeySketchSaveState& Record() { return ContentWorld::Record<TLKeySketchSaveState>(ELKeySketch); }
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    if (inventory.GetItem(name) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(name);
      inventory.AddItem(made);
    }
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  TLKeySketchVignette* OpenSheet(VignetteHost& host) {
    auto* sheet = host.As<TLKeySketchVignette>("LKeySketch");
    // ASSERT cannot be used in a function that returns a value, so a missing sheet is only noted
    // here and the callers assert on the result.
    EXPECT_NE(sheet, nullptr);
    host.Open("LKeySketch");
    ContentClock::Step(400);
    return sheet;
  }
  // The sheet's point (x, y) on the screen.
  static void SheetPoint(TLKeySketchVignette* sheet, int x, int y, int& sx, int& sy) {
    // The point is given in the background's own coordinates and goes through its world matrix, so
    // the tests do not depend on where the sheet lies on the screen.
    const TVec3 at = sheet->Background()->WorldMatrix().Transform(static_cast<float>(x), static_cast<float>(y), 0);
    sx = static_cast<int>(at.m_X + 0.5f);
    sy = static_cast<int>(at.m_Y + 0.5f);
  }
  // One whole attempt: press at sheet point (150, 200), move sideways by each step in screen
  // pixels, release. The steps add up, so {60, 60} ends 120 pixels to the right. An empty list is
  // a press and release without a stroke, which still counts as an attempt.
  static void Attempt(TLKeySketchVignette* sheet, const std::vector<int>& moves) {
    int sx = 0, sy = 0;
    SheetPoint(sheet, 150, 200, sx, sy);
    ContentMouse::MoveTo(sx, sy);
    ContentMouse::Press();
    ContentClock::Frame();
    for (int dx : moves) {
      sx += dx;
      ContentMouse::MoveTo(sx, sy);
    }
    ContentMouse::Release();
  }
  // What the renderer would leave in the canvas after a stroke along the template.
  static void InkTheTemplate(TLKeySketchVignette* sheet) {
    TSprite* canvas = sheet->Canvas()->GetSprite();
    TSprite* trace = sheet->TraceImage()->GetCurrentVisual()->GetCurrentFrame();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->AlphaData, nullptr);
    // The copy below needs both planes to hold the same number of one-byte pixels. A failed ASSERT
    // leaves only this helper, before anything is written.
    ASSERT_EQ(canvas->Width * canvas->Height, trace->Width * trace->Height);
    std::memcpy(canvas->AlphaData, trace->AlphaData, static_cast<size_t>(trace->Width) * trace->Height);
  }
  void CloseDialogs() {
    TDialogManager& dialogs = *GameEngine->DialogManager();
    ContentClock::Step(400);
    // A first click may only finish the text; the dialog closes on a later one.
    for (int i = 0; i < 10 && (dialogs.IsDialogUp() || !dialogs.DialogQueue().empty()); ++i) {
      if (dialogs.IsDialogUp()) dialogs.CloseDialog();
      ContentClock::Step(400);
    }
    // Extra time for what follows the last dialog, such as the close-up closing.
    ContentClock::Step(1000);
  }
};

// Calls the comparison directly on planes of 10 x 10 = 100 pixels, so each pixel that disagrees
// costs 0.01 of the match. The black match is the share of the template's inked pixels that the
// drawing also inks.
TEST_F(KeySketchWorld, TheComparisonOverSmallAlphaPlanes) {
  VignetteHost host("data\\TreeRoom.level");
  auto* sheet = host.As<TLKeySketchVignette>("LKeySketch");
  ASSERT_NE(sheet, nullptr);
  struct Row {
    const char* name;
    int templateW, drawingW;             // heights are 10
    std::vector<uint8_t> tmpl, drawing;  // the first pixels; the rest are 0
    float match, blackMatch;             // expected (left unchanged at -1 when sizes differ)
  };
  // A value of 10 counts as ink and 9 does not, but 1 to 9 is not blank either. In the second row
  // the pairs 255/9, 9/0, 0/5 and 1/0 all disagree, giving 0.96. In the third, one of two inked
  // pixels is covered and one blank is inked: 0.98 and 0.5. A template without ink gives 0, with
  // no division by zero.
  const std::vector<Row> rows = {
      {"all agree", 10, 10, {255, 255, 0, 0}, {200, 10, 0, 0}, 1.0f, 1.0f},
      {"faint pixels count for nothing", 10, 10, {255, 9, 0, 1}, {9, 0, 5, 0}, 0.96f, 0.0f},
      {"half the ink covered, one blank inked", 10, 10, {255, 255, 0, 0}, {255, 0, 255, 0}, 0.98f, 0.5f},
      {"an ink-free template covers nothing", 10, 10, {0, 0, 0}, {255, 255, 0}, 0.98f, 0.0f},
      {"sizes differ", 10, 9, {255}, {255}, -1.0f, -1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The sprites below only point into these buffers, which are declared first and so outlive
    // them.
    std::vector<uint8_t> a(static_cast<size_t>(row.templateW) * 10, 0), b(static_cast<size_t>(row.drawingW) * 10, 0);
    // Three colour bytes for each of the 100 pixels, shared by both sprites as the comparison is
    // about alpha.
    std::vector<uint8_t> rgb(300, 0);
    std::copy(row.tmpl.begin(), row.tmpl.end(), a.begin());
    std::copy(row.drawing.begin(), row.drawing.end(), b.begin());
    TSprite t, d;
    t.AlphaData = a.data(), t.ColorData = rgb.data(), t.Width = row.templateW, t.Height = 10;
    d.AlphaData = b.data(), d.ColorData = rgb.data(), d.Width = row.drawingW, d.Height = 10;
    // -1 lies outside the range of a real result, so the row with different sizes can show that
    // neither value was touched.
    sheet->m_match = sheet->m_blackMatch = -1.0f;
    sheet->HowMuchInCommon(&t, &d);
    EXPECT_FLOAT_EQ(sheet->m_match, row.match);
    EXPECT_FLOAT_EQ(sheet->m_blackMatch, row.blackMatch);
  }
}

TEST_F(KeySketchWorld, TheThresholdsAreExtendedConstantsSoTheSingleNearestToThemFails) {
  VignetteHost host("data\\TreeRoom.level");
  auto* sheet = host.As<TLKeySketchVignette>("LKeySketch");
  ASSERT_NE(sheet, nullptr);
  struct Row {
    float match, blackMatch;
    bool complete;
  };
  // Both values have to pass. The float nearest to 0.88 is about 0.879999995 and the one nearest
  // to 0.45 about 0.449999988, so each falls short of the more precise constant, while 0.8800001
  // and 0.4500001 pass. Float constants in IsComplete would compare equal and could turn the first
  // two rows round.
  const Row rows[] = {{0.88f, 1.0f, false},  // the single 0.88 lies just below 0.88
                      {1.0f, 0.45f, false},  // and so does 0.45
                      {0.8800001f, 0.4500001f, true},
                      {1.0f, 1.0f, true},
                      {0.87f, 1.0f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.match) + " " + std::to_string(row.blackMatch));
    sheet->m_match = row.match;
    sheet->m_blackMatch = row.blackMatch;
    EXPECT_EQ(sheet->IsComplete(), row.complete);
  }
  sheet->m_match = 0.88f;
  sheet->m_blackMatch = 0.5f;
  sheet->EvaluateAll();
  sheet->EvaluateBlack();
  // The text shows 88 and still says F: the printed percentage is rounded and hides how little is
  // lacking.
  EXPECT_NE(DebugText.find("ALL: 88  MATCH:F"), std::string::npos) << DebugText;
  EXPECT_NE(DebugText.find("BLACK: 50  MATCH:T"), std::string::npos) << DebugText;
}

// Presses the same point with nothing, a wrong item, the charcoal and debug in turn, on one sheet.
// The last two rows draw, so the attempts add up over the loop.
TEST_F(KeySketchWorld, TheSheetAnswersEachHeldItem) {
  EXPECT_EQ(RecordBytes(Record()), HexBytes(std::string(kFreshVignetteBase) + " 00"));
  VignetteHost host("data\\TreeRoom.level");
  TLKeySketchVignette* sheet = OpenSheet(host);
  ASSERT_NE(sheet, nullptr);
  struct Row {
    const char* held;
    bool draws;
    const char* tip;
    const char* cursorAfter;
  };
  const Row rows[] = {{"", false, "PUZZLE_KeyVignette", ""},
                      {"TOOL_Other", false, "PUZZLE_KeyVignette_WrongItem", ""},
                      {kCharcoal, true, "", kCharcoal},
                      {"debug", true, "", "debug"}};
  int sx = 0, sy = 0;
  SheetPoint(sheet, 250, 250, sx, sy);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.held);
    ContentClock::Step(6000, 100);  // the last tip is gone
    if (std::string(row.held).empty()) {
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    } else {
      Hold(row.held);
    }
    ContentMouse::MoveTo(sx, sy);
    ContentMouse::Press();
    EXPECT_EQ(sheet->IsDrawing(), row.draws);
    if (*row.tip != '\0') {
      EXPECT_EQ(TipShown(), row.tip);
    }
    EXPECT_EQ(CursorItem(), row.cursorAfter);
    // A press with the charcoal is a whole attempt once released: both fail.
    ContentMouse::Release();
    EXPECT_FALSE(sheet->IsDrawing());
  }
  // Only the two drawing rows count. This stays one below the third attempt, which would complete
  // the sheet whatever was drawn.
  EXPECT_EQ(sheet->NumTries(), 2);
  EXPECT_TRUE(Record().m_Tried);
  EXPECT_FALSE(Record().Completed());
  const std::vector<std::string> inventory = Inventory();
  EXPECT_NE(std::find(inventory.begin(), inventory.end(), "TOOL_Other"), inventory.end()) << "the wrong item went back";
}

TEST_F(KeySketchWorld, StampsFallOnTheTenthsOfEachSegmentAndAFailedAttemptIsWiped) {
  Hold(kCharcoal);
  VignetteHost host("data\\TreeRoom.level");
  TLKeySketchVignette* sheet = OpenSheet(host);
  ASSERT_NE(sheet, nullptr);
  int sx = 0, sy = 0;
  SheetPoint(sheet, 150, 200, sx, sy);
  ContentMouse::MoveTo(sx, sy);
  ContentMouse::Press();
  ContentClock::Frame();
  EXPECT_EQ(sheet->BrushStroke()->GetNumSprites(), 0) << "a new stroke does not join the last mouse place";
  ContentMouse::MoveTo(sx + 100, sy);
  // The move runs from sheet x 150 to 250, so the stamps fall at 160, 170 and so on to 240, and
  // neither end is stamped. The number does not depend on the length of the move, only the spacing
  // does.
  ASSERT_EQ(sheet->BrushStroke()->GetNumSprites(), 9) << "t = 0.1 ... 0.9 of the move";
  const TVec3 first = sheet->BrushStroke()->Items().front()->m_Transform->m_Position;
  const TVec3 last = sheet->BrushStroke()->Items().back()->m_Transform->m_Position;
  EXPECT_NEAR(first.m_X, 160, 0.01f);
  EXPECT_NEAR(last.m_X, 240, 0.01f);
  EXPECT_NEAR(first.m_Y, 200, 0.01f);
  ContentMouse::MoveTo(sx + 100, sy);
  EXPECT_EQ(sheet->BrushStroke()->GetNumSprites(), 9) << "no movement, no stamps";
  // From 250 to 300 the nine new stamps are 5 apart, at 255 to 295. The point at 250 stays empty,
  // so the total is 9 + 9 = 18.
  ContentMouse::MoveTo(sx + 150, sy);
  EXPECT_EQ(sheet->BrushStroke()->GetNumSprites(), 18) << "the segment's end is the next one's unstamped start";
  // Leaving the sheet ends the attempt like a release.
  ContentMouse::MoveTo(1020, 760);
  EXPECT_FALSE(sheet->IsDrawing());
  EXPECT_EQ(sheet->NumTries(), 1);
  EXPECT_EQ(sheet->BrushStroke()->GetNumSprites(), 0);
  EXPECT_EQ(TipShown(), "PUZZLE_KeyVignette_NoThisIsAllWrong");
  // The button is let go only after the checks, so that they see the effect of leaving the sheet
  // alone.
  ContentMouse::Release();
}

// Follows the order of events after the last attempt: the record is completed and the charcoal
// used up at once, the dialog is queued after the key's fade, and the global is set only once the
// dialog is closed.
TEST_F(KeySketchWorld, TheThirdAttemptCompletesThenTheKeyTheDialogAndTheTreeRoomIsTold) {
  Hold(kCharcoal);
  VignetteHost host("data\\TreeRoom.level");
  TLKeySketchVignette* sheet = OpenSheet(host);
  ASSERT_NE(sheet, nullptr);
  Attempt(sheet, {60, 60});
  Attempt(sheet, {});
  EXPECT_FALSE(Record().Completed());
  Attempt(sheet, {});
  EXPECT_TRUE(Record().Completed()) << "a blank third attempt completes; saved at the evaluation";
  // Past the eleven shared bytes this record has one of its own, the mark that an attempt has
  // failed.
  EXPECT_EQ(RecordBytes(Record()).substr(11), HexBytes("01"));
  EXPECT_FALSE(sheet->DrawArea()->m_IsExecutingMouseEvents);
  EXPECT_EQ(Inventory(), std::vector<std::string>{}) << "the charcoal is used up";
  EXPECT_GE(SoundPlayNumber("SFX_KeyComplete"), 0);
  // Completing by the third attempt earns neither the achievement nor a place in the count of
  // sketches, since the earlier attempts failed.
  EXPECT_FALSE(AchievementDone("QuickScrivel"));
  EXPECT_EQ(SketchesDone(), 0);
  EXPECT_TRUE(DialogsQueued().empty()) << "the key fades in first";
  ContentClock::Step(700);
  EXPECT_NEAR(sheet->Key()->Transform()->m_Alpha, 1.0f, 0.01f);
  // A queued dialog is compared by its label, the vignette it belongs to and the item it hands
  // over.
  ASSERT_EQ(DialogsQueued(), (std::vector<TQueuedDialog>{{kDialog, ELKeySketch, "TOOL_TRKeySketch"}}));
  // Checked before the dialogs are closed, so the value found afterwards is shown to come from the
  // closing.
  EXPECT_NE(GlobalValue("KeySketchDone"), 1.0f);
  CloseDialogs();
  EXPECT_FALSE(host.IsOpen("LKeySketch"));
  EXPECT_EQ(GlobalValue("KeySketchDone"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_LIGHT_UP_CHILDRENS_ROOM", "COMPLETE_KEY_DRAWING"));
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_TRKeySketch"});
}

// The sketch is reported only when both conditions hold. The second row fails on an earlier
// attempt kept in the record, the third on the edition, yet the sheet completes in all three.
TEST_F(KeySketchWorld, AGoodFirstTraceReportsTheSketchOnlyInTheCollectorsEditionAndWhenNeverFailed) {
  struct Row {
    bool collectors, triedBefore, reported;
  };
  for (const Row& row : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false}}) {
    SCOPED_TRACE(std::string(row.collectors ? "collector's" : "standard") + (row.triedBefore ? ", tried" : ""));
    CollectorsEdition = row.collectors;
    TAchievementManager& achievements = *Profile().m_AchievementManager;
    // Every other sketch done at the first try: this one decides the achievement.
    for (bool& done : achievements.m_SketchesOnFirstTry) done = true;
    // Index 2 is this sketch's place. With the others set to true, the achievement depends on this
    // one entry, which also has to be cleared again after the first row set it.
    achievements.m_SketchesOnFirstTry[2] = false;
    ASSERT_NE(achievements.GetAchievement("QuickScrivel"), nullptr);
    achievements.GetAchievement("QuickScrivel")->m_Completed = false;
    FromBytes(Record(), HexBytes(std::string(kFreshVignetteBase) + (row.triedBefore ? " 01" : " 00")));
    Hold(kCharcoal);
    // A new sheet each time (the last one finished its attempts).
    Vignettes().UnloadVignettesFromVRAM("data\\TreeRoom.level");
    Vignettes().UnloadVignettesFromRAM("data\\TreeRoom.level");
    VignetteHost host("data\\TreeRoom.level");
    TLKeySketchVignette* sheet = OpenSheet(host);
    ASSERT_NE(sheet, nullptr);
    // The ink goes in before the attempt. An empty attempt adds no stamps, so its release
    // evaluates exactly the copied template.
    InkTheTemplate(sheet);
    Attempt(sheet, {});
    EXPECT_EQ(sheet->NumTries(), 1);
    EXPECT_TRUE(Record().Completed());
    EXPECT_GE(sheet->m_blackMatch, 0.99f);
    EXPECT_EQ(Profile().m_AchievementManager->GetSketchDone(2), row.reported);
    EXPECT_EQ(AchievementDone("QuickScrivel"), row.reported);
    GameEngine->DialogManager()->ClearDialog();
    host.Close("LKeySketch");
    ContentClock::Step(600);
  }
}

// Three blank attempts are the shortest way to the dialog, as the third completes whatever was
// drawn.
TEST_F(KeySketchWorld, ASaveWithTheDialogQueuedReloadsItWithItsItem) {
  Hold(kCharcoal);
  VignetteHost host("data\\TreeRoom.level");
  TLKeySketchVignette* sheet = OpenSheet(host);
  ASSERT_NE(sheet, nullptr);
  for (int i = 0; i < 3; ++i) Attempt(sheet, {});
  ContentClock::Step(700);
  ASSERT_FALSE(DialogsQueued().empty());
  const std::string saved = RecordBytes(*GameEngine->DialogManager());
  // The bytes are read into a second manager, so what is checked can only come from the save and
  // not from the queue that is still waiting in the engine.
  TDialogManager reloaded;
  FromBytes(reloaded, saved);
  ASSERT_EQ(reloaded.DialogQueue().size(), 1u);
  EXPECT_EQ(reloaded.DialogQueue().front()->DialogLabels().front(), kDialog);
  EXPECT_EQ(reloaded.DialogQueue().front()->ItemToAdd(), "TOOL_TRKeySketch");
  // The vignette's id has to survive as well as the item, since it ties the dialog to the close-up
  // that queued it.
  EXPECT_EQ(reloaded.DialogQueue().front()->m_VignetteTriggered, ELKeySketch);
}

}  // namespace
}  // namespace content_test
