// The theatre cart drawer in a small real world: each of its five pieces is taken with a
// press (item given, piece and its flicker light hidden, record flag, task step); the
// fifth, in any order, only clears the sparkle; the lamp flicker runs while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_four_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/cart_drawer.h"

namespace content_test::cart_drawer_test {
namespace {

// Drives the drawer through presses on its pieces and compares nodes, inventory, task steps and
// record with what is expected. The kPieces table ties a piece to its node, record flag and light
// through member pointers, which lets a single loop check all five against whichever drawer and
// record are at hand. Tests call Fresh() before building a VignetteHost, because the drawer hides
// pieces by the flags it finds when built; Open() then has to run before a click. The last tests
// cover the flicker animation and the press that closes the drawer.
const char* const kFile = "data\\Dollmaker_Ext.level";
const char* const kName = "TheaterCartDrawerVignette";

class CartDrawerWorld : public ContentWorld {
 protected:
  CartDrawerWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_four");
    sounds = {"SFX_OpenVig"};
    // The knife's step sits in a different task from the other four pieces', so each row of
    // kPieces names its task too.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_RESCUE_UNDERTAKER\"><Step label=\"PICK_UP_KNIFE\"/></Task>"
        "<Task label=\"TASK_THEATER_CART\"><Step label=\"PICK_UP_DRAGON_HEAD\"/><Step label=\"PICK_UP_LANCE\"/>"
        "<Step label=\"PICK_UP_DRAGON_WING\"/><Step label=\"PICK_UP_CRAYON\"/></Task></Tasks>";
    // The level file is named in another case than the drawer's art folder.
    screenSets = {{"DOLLMAKER_EXT", kFile, "data\\Art\\levels\\dollmaker_ext.jpg", {}, "EXTERIOR",
                   {"TOOL_TCKnife", "TOOL_TCDragonHead", "TOOL_TCLance", "TOOL_TCDragonWing", "TOOL_TCCrayon"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("DOLLMAKER_EXT");
  }
  TTheaterCartDrawerVignetteSaveState& State() {
    return Record<TTheaterCartDrawerVignetteSaveState>(ETheaterCartDrawerVignette);
  }
  // Resets flags and inventory but no task steps, and does not touch a drawer that is already
  // built.
  void Fresh() {
    TTheaterCartDrawerVignetteSaveState& record = State();
    record.m_Completed = false;
    record.m_ShowSparkle = true;
    record.m_KnifeTaken = record.m_DragonHeadTaken = record.m_LanceTaken = false;
    record.m_DragonWingTaken = record.m_CrayonTaken = false;
    Profile().m_InventoryManager->ClearInventory();
  }
  static void Open(VignetteHost& host) {
    host.Open(kName);
    ContentClock::Step(400);
  }
  // Takes a point in the node's own coordinates, so a test need not know where the drawer stands
  // on the screen.
  static void ClickAt(TBaseSceneNode* node, float x, float y) {
    const TVec3 at = node->WorldMatrix().GetTransform(TVec3(x, y, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  static void ClickPicture(TSceneNode* node) {
    ClickAt(node, node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f);
  }
};

// One piece: its node, flag, task step and the flicker light that goes with it.
struct Piece {
  const char* item;
  const char* task;
  const char* step;
  // A member pointer is read with an object, as in drawer->*piece.node, so the table can be a
  // constant made before any drawer exists.
  TInventoryItemSceneNode* TTheaterCartDrawerVignette::*node;
  bool TTheaterCartDrawerVignetteSaveState::*flag;
  TSceneNode* TTheaterCartDrawerVignette::*flicker;  // null: none
};
// The dragon head has no light of its own, and the lance goes with m_DiscFlicker. The order
// matters as well, as the restore test picks rows 1 and 2 by index.
const Piece kPieces[] = {
    {"TOOL_TCKnife", "TASK_RESCUE_UNDERTAKER", "PICK_UP_KNIFE", &TTheaterCartDrawerVignette::m_Knife,
     &TTheaterCartDrawerVignetteSaveState::m_KnifeTaken, &TTheaterCartDrawerVignette::m_KnifeFlicker},
    {"TOOL_TCDragonHead", "TASK_THEATER_CART", "PICK_UP_DRAGON_HEAD", &TTheaterCartDrawerVignette::m_DragonHead,
     &TTheaterCartDrawerVignetteSaveState::m_DragonHeadTaken, nullptr},
    {"TOOL_TCLance", "TASK_THEATER_CART", "PICK_UP_LANCE", &TTheaterCartDrawerVignette::m_Lance,
     &TTheaterCartDrawerVignetteSaveState::m_LanceTaken, &TTheaterCartDrawerVignette::m_DiscFlicker},
    {"TOOL_TCDragonWing", "TASK_THEATER_CART", "PICK_UP_DRAGON_WING", &TTheaterCartDrawerVignette::m_DragonWing,
     &TTheaterCartDrawerVignetteSaveState::m_DragonWingTaken, &TTheaterCartDrawerVignette::m_DragonWingFlicker},
    {"TOOL_TCCrayon", "TASK_THEATER_CART", "PICK_UP_CRAYON", &TTheaterCartDrawerVignette::m_Crayon,
     &TTheaterCartDrawerVignetteSaveState::m_CrayonTaken, &TTheaterCartDrawerVignette::m_CrayonFlicker},
};

// Holds the four lights that belong to pieces and, last, the lamp's own m_Flicker, which no row of
// kPieces names and which therefore has to stay visible throughout.
std::vector<TSceneNode*> Flickers(TTheaterCartDrawerVignette* drawer) {
  return {drawer->m_KnifeFlicker, drawer->m_DragonWingFlicker, drawer->m_DiscFlicker, drawer->m_CrayonFlicker,
          drawer->m_Flicker};
}

TEST_F(CartDrawerWorld, EachPieceIsTakenWithItsFlagStepAndFlickerLight) {
  for (const Piece& piece : kPieces) {
    SCOPED_TRACE(piece.item);
    Fresh();
    VignetteHost host(kFile);
    auto* drawer = host.As<TTheaterCartDrawerVignette>(kName);
    ASSERT_NE(drawer, nullptr) << "the drawer's level file finds its art folder spelt in another case";
    // Makes sure the flags read through State() below belong to the same object the drawer uses.
    ASSERT_EQ(drawer->m_SaveState, &State());
    Open(host);
    TInventoryItemSceneNode* node = drawer->*piece.node;
    ClickPicture(node);

    EXPECT_TRUE(Has(piece.item));
    EXPECT_EQ(Inventory().size(), 1u) << "one press, one piece";
    EXPECT_FALSE(node->Transform()->Visible());
    EXPECT_FALSE(node->m_IsExecutingMouseEvents);
    EXPECT_TRUE(TaskStepDone(piece.task, piece.step));
    // Comparing addresses makes the expected value true for the pressed piece alone, so a press
    // that set a second flag would fail.
    for (const Piece& other : kPieces) EXPECT_EQ(State().*other.flag, &other == &piece) << other.item;
    // With no light on the piece all five must still show; with the knife, all but m_KnifeFlicker.
    for (TSceneNode* flicker : Flickers(drawer))
      EXPECT_EQ(flicker->Transform()->Visible(), piece.flicker == nullptr || flicker != drawer->*piece.flicker)
          << flicker->Name();
    EXPECT_TRUE(State().m_ShowSparkle);
    EXPECT_FALSE(State().m_Completed);
    // A second press where the piece was gives nothing more.
    ClickPicture(node);
    EXPECT_EQ(Inventory().size(), 1u);
    EXPECT_TRUE(host.IsOpen(kName));
    host.Close(kName);
    ContentClock::Step(500);
  }
}

TEST_F(CartDrawerWorld, TheFifthPieceInAnyOrderClearsTheSparkleButNeverCompletes) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "crayon first" : "knife first");
    Fresh();
    VignetteHost host(kFile);
    auto* drawer = host.As<TTheaterCartDrawerVignette>(kName);
    ASSERT_NE(drawer, nullptr);
    Open(host);
    for (int i = 0; i < 5; ++i) {
      // Runs the table backwards in the second pass: i = 0 gives row 4, the crayon, and i = 4 the
      // knife.
      const Piece& piece = kPieces[reverse ? 4 - i : i];
      // Checked before each press, so the sparkle is still required after four pieces and may go
      // only with the fifth.
      EXPECT_TRUE(State().m_ShowSparkle) << "before piece " << i + 1;
      ClickPicture(drawer->*piece.node);
      EXPECT_TRUE(State().*piece.flag) << piece.item;
    }
    EXPECT_FALSE(State().m_ShowSparkle);
    EXPECT_FALSE(State().m_Completed);
    // The last five bytes are the pieces' flags, all set now.
    EXPECT_EQ(RecordBytes(State()), HexBytes("00 00 00 00 00 00 00 60 6A 47 00 01 01 01 01 01"));
    // Only the cabinet, the lamp light, the lamp's flicker and the web are left.
    EXPECT_TRUE(drawer->m_Flicker->Transform()->Visible());
    EXPECT_TRUE(drawer->m_Light->Transform()->Visible());
    EXPECT_TRUE(drawer->m_SpiderWeb->Transform()->Visible());
    host.Close(kName);
    ContentClock::Step(500);
  }
  VignetteHost again(kFile);
  EXPECT_NE(again.Get(kName), nullptr) << "never completed: built with every load";
}

TEST_F(CartDrawerWorld, ARestoredRecordHidesTakenPiecesWithTheirFlickersOnly) {
  struct Case {
    const char* name;
    // An index into kPieces: row 1 is the piece without a light, row 2 one with a light, so both
    // sides of the visibility test below are used.
    size_t piece;
  } const cases[] = {{"dragon head", 1}, {"lance", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const Piece& taken = kPieces[c.piece];
    // Written after Fresh(), which would clear it, and before the drawer is built, which is when
    // it is read.
    State().*taken.flag = true;
    // What the screen set built on entering goes, so the host builds from this record.
    Vignettes().UnloadVignettesFromVRAM(kFile);
    Vignettes().UnloadVignettesFromRAM(kFile);
    VignetteHost host(kFile);
    auto* drawer = host.As<TTheaterCartDrawerVignette>(kName);
    ASSERT_NE(drawer, nullptr);
    for (const Piece& piece : kPieces) {
      EXPECT_EQ((drawer->*piece.node)->Transform()->Visible(), &piece != &taken) << piece.item;
      EXPECT_EQ((drawer->*piece.node)->m_IsExecutingMouseEvents, &piece != &taken) << piece.item;
    }
    for (TSceneNode* flicker : Flickers(drawer))
      EXPECT_EQ(flicker->Transform()->Visible(), taken.flicker == nullptr || flicker != drawer->*taken.flicker)
          << flicker->Name();
    EXPECT_FALSE(TaskStepDone(taken.task, taken.step)) << "a restore completes no step";
  }
}

TEST_F(CartDrawerWorld, TheFlickerRunsOnlyWhileOpenAndTakenFlickersStayHidden) {
  Fresh();
  VignetteHost host(kFile);
  auto* drawer = host.As<TTheaterCartDrawerVignette>(kName);
  ASSERT_NE(drawer, nullptr);
  EXPECT_FALSE(drawer->m_FlickerAnim->IsRunning());
  Open(host);
  EXPECT_TRUE(drawer->m_FlickerAnim->IsRunning());
  const float alpha = drawer->m_FlickerRoot->Transform()->Alpha();
  // The flicker's alpha moves within 0.1 to 0.8, so a range is tested and not one value.
  EXPECT_GE(alpha, 0.1f);
  EXPECT_LE(alpha, 0.8f);
  ClickPicture(drawer->m_Knife);
  host.Close(kName);
  ContentClock::Step(800);
  EXPECT_FALSE(host.IsOpen(kName));
  EXPECT_FALSE(drawer->m_FlickerAnim->IsRunning());
  // The same drawer is opened again without a rebuild: the animation starts anew, but must not
  // bring back the light of the knife taken before the close.
  Open(host);
  EXPECT_TRUE(drawer->m_FlickerAnim->IsRunning());
  EXPECT_FALSE(drawer->m_KnifeFlicker->Transform()->Visible());
  EXPECT_TRUE(drawer->m_CrayonFlicker->Transform()->Visible());
}

TEST_F(CartDrawerWorld, AClickOnTheCabinetsClearCornerIsOutsideAndCloses) {
  Fresh();
  VignetteHost host(kFile);
  auto* drawer = host.As<TTheaterCartDrawerVignette>(kName);
  ASSERT_NE(drawer, nullptr);
  Open(host);
  ClickAt(drawer->m_Background, 240, 60);  // the cabinet's body, clear of the pieces
  ContentClock::Step(500);
  EXPECT_TRUE(host.IsOpen(kName));
  EXPECT_TRUE(Inventory().empty());
  // Also given in the background's own coordinates, yet a press here does not count as landing on
  // the cabinet, so the drawer treats it as outside and closes.
  ClickAt(drawer->m_Background, 6, 394);
  ContentClock::Step(800);
  EXPECT_FALSE(host.IsOpen(kName));
}

}  // namespace
}  // namespace content_test::cart_drawer_test
