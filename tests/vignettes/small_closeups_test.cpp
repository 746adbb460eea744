// The small close-ups in a small real world: the candle solution sketch (a tip inside the
// drawn circle only, the sparkle cleared by opening), the shipwreck chest (two pick-ups in
// either order, the second completes), and the two kinds no screen set hosts (the empty
// fish room and the rail test bench, whose dots run their rail only while held).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_four_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/small_closeups.h"
#include "vignettes/vignette_factory.h"

namespace content_test {
namespace {

const char* const kDeskFile = "data\\LibrarianDeskLongshot.level";
const char* const kShipwreckFile = "data\\Shipwreck.level";

class SmallCloseUpsWorld : public ContentWorld {
 protected:
  SmallCloseUpsWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_one");
    art.Manifest("closeups_four");
    art.Declare("data/Art/levels/shipwreck.jpg", 1024, 768);
    sounds = {"SFX_OpenVig"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_KILL_SHARKS\"><Step label=\"PICK_UP_CANNON\"/></Task>"
        "<Task label=\"TASK_SUNDIAL_PIECES_FOUND\"><Step label=\"PICK_UP_SUNDIAL_PIECE_1\"/></Task></Tasks>";
    screenSets = {{"LIBRARIANDESKLONGSHOT", kDeskFile, "data\\Art\\levels\\librariandesklongshot.jpg", {}, "Main", {}},
                  {"SHIPWRECK", kShipwreckFile, "data\\Art\\levels\\shipwreck.jpg", {}, "Main",
                   {"TOOL_SCannon", "TOOL_WCSundialPiece1"}}};
  }
  static void Open(VignetteHost& host, const std::string& name) {
    host.Open(name);
    ContentClock::Step(400);
  }
  // A point of the node given in its own picture's pixels, on the screen.
  static void ClickAt(TBaseSceneNode* node, float x, float y) {
    const TVec3 at = node->WorldMatrix().GetTransform(TVec3(x, y, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  static void ClickPicture(TSceneNode* node) {
    ClickAt(node, node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f);
  }
  // Drops the close-ups the screen set built on entering, so that the next host builds them
  // from the record as it is now.
  void Unload(const std::string& file) {
    Vignettes().UnloadVignettesFromVRAM(file);
    Vignettes().UnloadVignettesFromRAM(file);
  }
};

// ---- the candle solution sketch ------------------------------------------------------

TEST_F(SmallCloseUpsWorld, TheSketchTipsOnlyInsideItsDrawnCircleAndNeverCloses) {
  Enter("LIBRARIANDESKLONGSHOT");
  VignetteHost host(kDeskFile);
  auto* candle = host.As<TLCandleSolutionVignette>("LCandleSolution");
  ASSERT_NE(candle, nullptr) << "the desk's long view hosts the sketch";
  EXPECT_EQ(candle->m_saveState, &Record<TLCandleSolutionSaveState>(ELCandleSolution));
  Open(host, "LCandleSolution");
  ASSERT_TRUE(host.IsOpen("LCandleSolution"));
  // The drawn circle is 155 about (223, 243) of the sheet: its edge answers, a point just
  // beyond it (still on the sheet and inside the frame) does not.
  struct Case {
    const char* name;
    float x, y;
    bool tip;
  } const cases[] = {{"centre", 223, 243, true},
                     {"just inside the rim", 223 + 150, 243, true},
                     {"on the sheet beyond the rim", 223 + 165, 243, false},
                     {"below the circle", 223, 243 + 170, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentClock::Step(6000);  // any earlier tip is gone
    ASSERT_EQ(TipShown(), "");
    ClickAt(candle->m_Paper, c.x, c.y);
    ContentClock::Step(50);
    EXPECT_EQ(TipShown(), c.tip ? "tip_candlepuzzlesolution" : "");
    EXPECT_TRUE(host.IsOpen("LCandleSolution")) << "a click inside the frame keeps it open";
  }
  EXPECT_FALSE(Record<TLCandleSolutionSaveState>(ELCandleSolution).m_Completed);
}

TEST_F(SmallCloseUpsWorld, OpeningTheSketchClearsItsSparkleForGoodButNeverCompletesIt) {
  Enter("LIBRARIANDESKLONGSHOT");
  TLCandleSolutionSaveState& record = Record<TLCandleSolutionSaveState>(ELCandleSolution);
  EXPECT_EQ(RecordBytes(record), HexBytes(kFreshVignetteBase));
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    VignetteHost host(kDeskFile);
    ASSERT_NE(host.As<TLCandleSolutionVignette>("LCandleSolution"), nullptr) << "built again: never completed";
    EXPECT_EQ(record.m_ShowSparkle, opening == 0);
    Open(host, "LCandleSolution");
    EXPECT_FALSE(record.m_ShowSparkle);
    EXPECT_FALSE(record.m_Completed);
    host.Close("LCandleSolution");
    ContentClock::Step(500);
  }
}

// ---- the shipwreck chest ---------------------------------------------------------------

TEST_F(SmallCloseUpsWorld, TheChestsTwoItemsInEitherOrderTheSecondCompletes) {
  Enter("SHIPWRECK");
  for (const bool cannonFirst : {true, false}) {
    SCOPED_TRACE(cannonFirst ? "cannon first" : "sundial piece first");
    TSIChestSaveState& record = Record<TSIChestSaveState>(ESIChest);
    record.m_Completed = false;
    record.m_ShowSparkle = true;
    record.m_CannonTaken = record.m_SundialTaken = false;
    Profile().m_InventoryManager->ClearInventory();
    SetGlobalFriendlyValue("SIChestComplete", 0.0f);
    VignetteHost host(kShipwreckFile);
    auto* chest = host.As<TSIChest>("SIChest");
    ASSERT_NE(chest, nullptr);
    Open(host, "SIChest");
    TInventoryItemSceneNode* first = cannonFirst ? chest->m_Cannon : chest->m_SundialPiece1;
    TInventoryItemSceneNode* second = cannonFirst ? chest->m_SundialPiece1 : chest->m_Cannon;

    ClickPicture(first);
    EXPECT_TRUE(Has(first->m_InventoryName));
    EXPECT_FALSE(first->Transform()->Visible());
    EXPECT_EQ(record.m_CannonTaken, cannonFirst);
    EXPECT_EQ(record.m_SundialTaken, !cannonFirst);
    // The task list lasts across the two rounds: the other step is as it was before.
    EXPECT_TRUE(cannonFirst ? TaskStepDone("TASK_KILL_SHARKS", "PICK_UP_CANNON")
                            : TaskStepDone("TASK_SUNDIAL_PIECES_FOUND", "PICK_UP_SUNDIAL_PIECE_1"));
    EXPECT_EQ(cannonFirst ? TaskStepDone("TASK_SUNDIAL_PIECES_FOUND", "PICK_UP_SUNDIAL_PIECE_1")
                          : TaskStepDone("TASK_KILL_SHARKS", "PICK_UP_CANNON"),
              !cannonFirst);  // done in the first round only by its second pick-up
    // The cannon alone sets the value the scene's script waits for.
    EXPECT_EQ(GlobalValue("SIChestComplete"), cannonFirst ? 1.0f : 0.0f);
    EXPECT_FALSE(record.m_Completed);
    EXPECT_TRUE(record.m_ShowSparkle);

    ClickPicture(second);
    EXPECT_TRUE(Has(second->m_InventoryName));
    EXPECT_TRUE(record.m_Completed) << "the second pick-up completes";
    EXPECT_FALSE(record.m_ShowSparkle);
    EXPECT_EQ(GlobalValue("SIChestComplete"), 1.0f);
    EXPECT_TRUE(TaskStepDone("TASK_KILL_SHARKS", "PICK_UP_CANNON"));
    EXPECT_TRUE(TaskStepDone("TASK_SUNDIAL_PIECES_FOUND", "PICK_UP_SUNDIAL_PIECE_1"));
    ContentClock::Step(500);
    EXPECT_TRUE(host.IsOpen("SIChest")) << "completion does not close it";
    EXPECT_EQ(RecordBytes(record), HexBytes("01 00 " + std::string(kFreshVignetteBase).substr(6) + " 01 01"));
    host.Close("SIChest");
    ContentClock::Step(500);
  }
  VignetteHost again(kShipwreckFile);
  EXPECT_EQ(again.Get("SIChest"), nullptr) << "a completed chest is not built again";
}

TEST_F(SmallCloseUpsWorld, AChestWithTheCannonTakenShowsOnlyTheSundialPiece) {
  Enter("SHIPWRECK");
  TSIChestSaveState& record = Record<TSIChestSaveState>(ESIChest);
  record.m_CannonTaken = true;
  Unload(kShipwreckFile);
  VignetteHost host(kShipwreckFile);
  auto* chest = host.As<TSIChest>("SIChest");
  ASSERT_NE(chest, nullptr);
  EXPECT_FALSE(chest->m_Cannon->Transform()->Visible());
  EXPECT_FALSE(chest->m_Cannon->m_IsExecutingMouseEvents);
  EXPECT_TRUE(chest->m_SundialPiece1->Transform()->Visible());
  EXPECT_TRUE(chest->m_SundialPiece1->m_IsExecutingMouseEvents);
  EXPECT_FALSE(TaskStepDone("TASK_KILL_SHARKS", "PICK_UP_CANNON")) << "a restore completes no step";
}

TEST_F(SmallCloseUpsWorld, AClickOnTheChestsClearCornerIsOutsideAndCloses) {
  Enter("SHIPWRECK");
  VignetteHost host(kShipwreckFile);
  auto* chest = host.As<TSIChest>("SIChest");
  ASSERT_NE(chest, nullptr);
  Open(host, "SIChest");
  // Inside the chest's picture but off its shape: a clear corner pixel.
  ClickAt(chest->m_background, 230, 200);
  ContentClock::Step(500);
  EXPECT_TRUE(host.IsOpen("SIChest")) << "the chest's body is inside";
  ClickAt(chest->m_background, 6, 6);
  ContentClock::Step(800);
  EXPECT_FALSE(host.IsOpen("SIChest")) << "the clear corner counts as outside";
}

// ---- the placeholders --------------------------------------------------------------

TEST_F(SmallCloseUpsWorld, NeitherPlaceholderIsBuiltByAScreenSetButEachOpensWhenBuiltAlone) {
  Enter("SHIPWRECK");
  for (const char* name : {"DozidaziRoomFish", "RailTest"}) {
    SCOPED_TRACE(name);
    LaunchVignette(name, "SCENEGRAPH");
    ContentClock::Step(100);
    EXPECT_FALSE(Vignettes().IsVignetteOpen(Vignettes().ConvertVignetteStringToType(name)))
        << "nothing loaded to open";
  }
  for (const int32_t kind : {EDozidaziRoomFish, ERailTest}) {
    EXPECT_FALSE(VignetteFactoryRow(kind).hasRecord);
    VignetteHost host(kind);
    const std::string name = TVignetteManager::ConvertVignetteTypeToString(kind);
    ASSERT_NE(host.Get(name), nullptr) << name;
    Open(host, name);
    EXPECT_TRUE(host.IsOpen(name)) << name;
    host.Close(name);
    ContentClock::Step(500);
  }
}

TEST_F(SmallCloseUpsWorld, ARailTestDotRunsItsRailOnlyWhileHeld) {
  Enter("SHIPWRECK");
  VignetteHost host(ERailTest);
  auto* bench = host.As<TRailTest>("RailTest");
  ASSERT_NE(bench, nullptr);
  Open(host, "RailTest");
  for (const bool releaseOutside : {false, true}) {
    SCOPED_TRACE(releaseOutside ? "released outside" : "released on the dot");
    TSceneNode* dot = bench->m_dots[1];
    const TVec3 at = dot->WorldMatrix().GetTransform(
        TVec3(dot->GetCurrentVisualWidth() / 2.0f, dot->GetCurrentVisualHeight() / 2.0f, 0));
    const int x = static_cast<int>(at.m_X + 0.5f), y = static_cast<int>(at.m_Y + 0.5f);
    ContentMouse::MoveTo(x, y);
    ContentMouse::Press();
    // Both dots lie on the background's origin; the later one is on top and takes it.
    EXPECT_TRUE(bench->m_rails[1]->IsRunning());
    EXPECT_FALSE(bench->m_rails[0]->IsRunning());
    if (releaseOutside) ContentMouse::MoveTo(x + 200, y + 200);
    ContentMouse::Release();
    EXPECT_FALSE(bench->m_rails[1]->IsRunning());
  }
  EXPECT_TRUE(host.IsOpen("RailTest"));
}

}  // namespace
}  // namespace content_test
