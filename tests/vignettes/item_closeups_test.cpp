// The first chapter's item close-ups in a small real world: items used on their spots,
// objects taken out of them, their records written at once and applied when they are built
// again, and what a close-up does without its background.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_closeup_records.h"
#include "core/save_state_registries.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/localisation.h"
#include "platform/os/utf16_reader.h"
#include "platform/text/font_bank.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "services/dialogs.h"
#include "vignettes/item_closeups.h"
#include "vignettes/vignette_factory.h"

namespace content_test::item_closeups_test {
namespace {

// An item script with an empty body. Both scene items get it, so no script of their own moves or
// hides them while a test checks their state.
const char* const kIdle = "begin\r\nend.\r\n";

// The shared world of these tests. The constructor only fills the tables of art, sounds, files and
// screen sets; SetUp then has the base class bring the world up and enters the one screen set. A
// derived world that needs more files has to add them in its constructor, before SetUp runs.
class CloseUpsWorld : public ContentWorld {
 protected:
  // With withArt false only the close-ups' own manifest is left out. The common vignette art and
  // the screen set's two pictures are still declared, so the world itself comes up as usual.
  explicit CloseUpsWorld(bool withArt = true) {
    art.Manifest("vignettes");
    if (withArt) art.Manifest("chapter1_closeups");
    art.Declare("data/Art/levels/underground2.jpg", 1024, 768);
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig", "SFX_RubberSketchComplete", "SFX_Chisel"};
    // The labels are keys that the close-ups and the tests both name, so their spelling counts:
    // PICK_UP_PAPER_PHEONIX and PICK_UP_NOTE_IN_RABBINETTE have to stay letter for letter as they
    // are here.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_CARGO_HOLD\"><Step label=\"USE_COMBO_NOTE\"/></Task>"
        "<Task label=\"TASK_TURN_SHIP_WRECK_TO_DAY\"><Step label=\"PICK_UP_FAN_BELT\"/></Task>"
        "<Task label=\"TASK_CREATE_PIE_WHOLE\"><Step label=\"USE_CHISEL_ON_DRAGON_PIE_PIECE\"/></Task>"
        "<Task label=\"TASK_FIND_MISSING_NOTES\"><Step label=\"PICK_UP_NOTE_IN_SCARF\"/>"
        "<Step label=\"PICK_UP_NOTE_IN_LION_MOUTH\"/><Step label=\"PICK_UP_NOTE_IN_RABBINETTE\"/></Task>"
        "<Task label=\"TASK_COMPLETE_POP_UP_BOOK\"><Step label=\"PICK_UP_PAPER_PHEONIX\"/></Task>"
        "<Task label=\"TASK_CURE_PIRATE_SCURVEY\"><Step label=\"PICK_UP_ORANGE_SKETCH\"/></Task>"
        "<Task label=\"TASK_PICK_UP_LEVER\"><Step label=\"PICK_UP_LEVER\"/></Task></Tasks>";
    // The world the close-ups open over: the dragon carving's screen set, with the flame
    // the carving puts out and the scene's tutorial manager.
    screenSets = {{"UNDERGROUND2",
                   "data\\Underground2.level",
                   "data\\Art\\levels\\underground2.jpg",
                   {{"AMB_HFlameInDragon", "data\\Art\\levels\\idle.png", 32, 32, 40, 40, kIdle},
                    {"TUTORIAL_MANAGER", "data\\Art\\levels\\idle.png", 32, 32, 80, 40, kIdle}},
                   "Main",
                   {"TOOL_SBelt", "TOOL_U2DragonPie", "TOOL_CDMusicNote", "TOOL_TFOrangeSketch", "TOOL_U1Lever",
                    "TOOL_U1PaperPhoenix"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A failed ASSERT inside the base SetUp only returns from that function. Without this check
    // Enter would go on in a world that was never finished.
    if (HasFatalFailure()) return;
    Enter("UNDERGROUND2");
  }
  // A bare item of the name in the inventory, held on the cursor.
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    // An item already in the inventory is reused, so holding the same name twice does not add a
    // second one.
    if (inventory.GetItem(name) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(name);
      inventory.AddItem(made);
    }
    // The item is looked up again by name instead of through the local pointer, because that
    // pointer has been handed to AddItem and is not relied on afterwards.
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  // Opens the close-up and waits out its fade.
  static void Open(VignetteHost& host, const std::string& name) {
    host.Open(name);
    ContentClock::Step(400);
  }
  // A click on the middle of the picture as it shows on screen.
  static void ClickPicture(TSceneNode* node) {
    // The middle is worked out in the node's own coordinates and then taken through its world
    // matrix, so the click still lands when the picture or a parent of it is moved or scaled.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    // Adding 0.5 before the cast rounds a positive coordinate to the nearest pixel: 511.7 becomes
    // 512.2 and then 512, where a plain cast would give 511.
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
};

// Runs the whole path once for each row of the item use table. A refused row ends at the continue
// after its tip and cursor checks; an accepted one goes on to the belt, its fade, the taking and
// the bytes of the record.
TEST_F(CloseUpsWorld, TheFanSchematicTakesTheComboPieceOrDebugAndRevealsTheBeltAfterTheDelayAndFade) {
  for (const TItemUse& use : ItemUseTable("TOOL_U1ComboPiece")) {
    SCOPED_TRACE(use.name);
    TFanSchematicSaveState& record = Record<TFanSchematicSaveState>(EFanSchematic);
    // The profile outlives one pass of the loop, so what an accepted row left in the record has to
    // be undone before the next close-up is built from it.
    record.m_piecePlaced = record.m_beltTaken = false;
    Profile().m_InventoryManager->ClearInventory();
    {
      // The real combo piece is in the inventory for each row, whatever is held. That lets the
      // debug row show that using debug also consumes the piece.
      auto combo = std::make_unique<TInventoryItem>("TOOL_U1ComboPiece");
      Profile().m_InventoryManager->AddItem(combo);
    }
    // The host comes after the record is reset, because the close-up takes its starting state from
    // the record when it is built.
    VignetteHost host("data\\Shipwreck.level");
    auto* fan = host.As<TFanSchematicVignette>("FanSchematic");
    ASSERT_NE(fan, nullptr);
    // The same address, not just equal values: the later checks read record directly and rely on
    // the close-up writing to that very object.
    EXPECT_EQ(fan->m_saveState, &record) << "built over the profile's record";
    Open(host, "FanSchematic");
    EXPECT_TRUE(fan->m_glintManager->IsGlintActive("SchematicPiece", ""));
    // A task step stays done from one row to the next, as nothing here resets it. The check after
    // the click therefore allows for a step done earlier: a refused row that follows an accepted
    // one still finds it true.
    const bool stepBefore = TaskStepDone("TASK_OPEN_CARGO_HOLD", "USE_COMBO_NOTE");
    if (!use.held.empty()) Hold(use.held);
    ClickPicture(fan->m_piece);

    EXPECT_EQ(record.m_piecePlaced, use.accepted);
    EXPECT_EQ(TaskStepDone("TASK_OPEN_CARGO_HOLD", "USE_COMBO_NOTE"), stepBefore || use.accepted);
    // The glint marks a spot that still waits for its item, so it has to stop when the piece is
    // placed and go on after a refusal.
    EXPECT_EQ(fan->m_glintManager->IsGlintActive("SchematicPiece", ""), !use.accepted);
    EXPECT_TRUE(host.IsOpen("FanSchematic"));
    if (use.accepted) {
      EXPECT_GE(SoundPlayNumber("SFX_RubberSketchComplete"), 0);
      EXPECT_FALSE(Has("TOOL_U1ComboPiece")) << "used up, by the tool or by debug";
      // The combo piece leaves the cursor when it is used, while debug stays on it and can be used
      // again.
      EXPECT_EQ(CursorItem(), use.name == std::string("debug") ? "debug" : "");
      EXPECT_EQ(fan->m_piece->Transform()->Alpha(), 1.0f);
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), "PUZZLE_FanSchematic");
    } else {
      EXPECT_EQ(TipShown(), "PUZZLE_FanSchematic_WrongItem");
      EXPECT_EQ(CursorItem(), "") << "the wrong item flies back";
      EXPECT_TRUE(Has(use.held));
    }
    if (!use.accepted) continue;

    // In the debug row the tool is still on the cursor. It is put away so that the clicks on the
    // belt are made with an empty hand in both accepted rows.
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    // 500 ms of delay and 900 ms of fade: not before.
    ContentClock::Step(1300);
    EXPECT_FALSE(fan->m_belt->m_IsExecutingMouseEvents) << "still fading in";
    EXPECT_LT(fan->m_belt->Transform()->Alpha(), 1.0f);
    // A click during the fade must change nothing. This checks the effect, where the lines above
    // only check the flag and the alpha.
    ClickPicture(fan->m_belt);
    EXPECT_FALSE(record.m_beltTaken);
    // 1300 + 200 = 1500 ms since the piece was placed, which is past the 500 + 900 = 1400 ms at
    // which the fade ends.
    ContentClock::Step(200);
    EXPECT_TRUE(fan->m_belt->m_IsExecutingMouseEvents);
    EXPECT_EQ(fan->m_belt->Transform()->Alpha(), 1.0f);
    // The belt's two part pictures end at alpha 0 as the whole belt ends at 1, so the pictures
    // change places and do not lie over each other.
    EXPECT_EQ(fan->m_beltUpper->Transform()->Alpha(), 0.0f);
    EXPECT_EQ(fan->m_beltLower->Transform()->Alpha(), 0.0f);

    ClickPicture(fan->m_belt);
    EXPECT_TRUE(record.m_beltTaken);
    EXPECT_TRUE(Has("TOOL_SBelt"));
    EXPECT_TRUE(TaskStepDone("TASK_TURN_SHIP_WRECK_TO_DAY", "PICK_UP_FAN_BELT"));
    // The first eleven bytes are the part shared by the vignette records, with the completed flag
    // first and the sparkle flag last. This record's own two flags follow in the order placed,
    // taken.
    EXPECT_EQ(RecordBytes(record), HexBytes("00 00 00 00 00 00 00 60 6A 47 00 01 01"))
        << "not completed, no sparkle, piece placed, belt taken";
  }
}

// Builds the close-up twice from a record set by hand. The first host sits in its own block so
// that it is gone before the record is changed and the second is built.
TEST_F(CloseUpsWorld, AFanSchematicIsBuiltFromItsRecordEmptiedOrWithTheBeltToTake) {
  TFanSchematicSaveState& record = Record<TFanSchematicSaveState>(EFanSchematic);
  // These are the bytes the previous test ends with, so what one close-up writes is what another
  // is shown to read back.
  FromBytes(record, HexBytes("00 00 00 00 00 00 00 60 6A 47 00 01 01"));
  {
    VignetteHost host("data\\Shipwreck.level");
    auto* fan = host.As<TFanSchematicVignette>("FanSchematic");
    ASSERT_NE(fan, nullptr) << "never completed, so always built";
    EXPECT_EQ(fan->m_piece->Transform()->Alpha(), 1.0f);
    // A placed piece is still drawn but no longer takes the mouse, so the item cannot be used on
    // it a second time.
    EXPECT_FALSE(fan->m_piece->m_IsExecutingMouseEvents);
    EXPECT_EQ(fan->m_belt->Transform()->Alpha(), 0.0f);
    EXPECT_FALSE(fan->m_belt->m_IsExecutingMouseEvents);
    EXPECT_EQ(fan->m_beltUpper->Transform()->Alpha(), 0.0f);
    EXPECT_EQ(fan->m_beltLower->Transform()->Alpha(), 0.0f);
    EXPECT_FALSE(fan->m_glintManager->IsGlintActive("SchematicPiece", ""));
  }
  // Placed but not taken: the belt can be taken at once.
  record.m_beltTaken = false;
  VignetteHost host("data\\Shipwreck.level");
  auto* fan = host.As<TFanSchematicVignette>("FanSchematic");
  ASSERT_NE(fan, nullptr);
  // Checked before the clock moves: a rebuilt close-up shows the belt at once, without the delay
  // and the fade that follow placing the piece.
  EXPECT_EQ(fan->m_belt->Transform()->Alpha(), 1.0f);
  EXPECT_TRUE(fan->m_belt->m_IsExecutingMouseEvents);
  Open(host, "FanSchematic");
  ClickPicture(fan->m_belt);
  EXPECT_TRUE(record.m_beltTaken);
}

// The three orders are rotations of one another, so each item is taken once first, once second and
// once last. That is enough to show that the last taking clears the sparkle whichever item it is,
// without running all six orders.
TEST_F(CloseUpsWorld, TheCabinetGivesItsThreeItemsInAnyOrderAndTheLeverSetsTheGlobal) {
  const std::vector<std::vector<std::string>> orders = {
      {"OrangeSketch", "RabbinetNote", "Lever"}, {"Lever", "OrangeSketch", "RabbinetNote"}, {"RabbinetNote", "Lever", "OrangeSketch"}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front() + " first");
    TTFRabbinetSaveState& record = Record<TTFRabbinetSaveState>(ETFRabbinet);
    // A fresh record is the shared base part followed by three zero flags, one for each item.
    FromBytes(record, HexBytes(std::string(kFreshVignetteBase) + " 00 00 00"));
    // The global would still be 1 from the order before, and the check after the loop over the
    // items would then pass without the lever having set it.
    SetGlobalFriendlyValue("G_RabbinetLevelTaken", 0.0f);
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host("data\\TowerFoyer.level");
    auto* cabinet = host.As<TTFRabbinetVignette>("TFRabbinet");
    ASSERT_NE(cabinet, nullptr);
    Open(host, "TFRabbinet");
    for (size_t i = 0; i < order.size(); ++i) {
      const std::string& name = order[i];
      // The casts give the arms of the conditional one common type, the base node pointer, to
      // which m_Note then converts.
      TSceneNode* node = name == "Lever" ? static_cast<TSceneNode*>(cabinet->m_Lever)
                         : name == "OrangeSketch" ? static_cast<TSceneNode*>(cabinet->m_OrangeSketch)
                                                  : cabinet->m_Note;
      ContentMouse::ClickNode(node);
      EXPECT_FALSE(node->Transform()->Visible()) << name;
      // With three items i + 1 < 3 holds after the first and second taking and fails after the
      // third.
      EXPECT_EQ(record.m_ShowSparkle, i + 1 < order.size()) << "the sparkle goes with the third";
    }
    EXPECT_TRUE(record.m_noteTaken && record.m_LeverTaken && record.m_OrangeSketchTaken);
    EXPECT_TRUE(Has("TOOL_TFOrangeSketch") && Has("TOOL_CDMusicNote") && Has("TOOL_U1Lever"));
    EXPECT_FLOAT_EQ(GlobalValue("G_RabbinetLevelTaken"), 1.0f);
    EXPECT_TRUE(TaskStepDone("TASK_CURE_PIRATE_SCURVEY", "PICK_UP_ORANGE_SKETCH"));
    EXPECT_TRUE(TaskStepDone("TASK_FIND_MISSING_NOTES", "PICK_UP_NOTE_IN_RABBINETTE"));
    EXPECT_TRUE(TaskStepDone("TASK_PICK_UP_LEVER", "PICK_UP_LEVER"));
    // Eleven shared bytes, then the three flags set. The completed byte in front stays 0 even with
    // nothing left to take, which is why the cabinet can be built again below.
    EXPECT_EQ(RecordBytes(record), HexBytes("00 00 00 00 00 00 00 60 6A 47 00 01 01 01"));
  }

  // Built again: only the background and the paper, which still has its tip.
  VignetteHost host("data\\TowerFoyer.level");
  auto* cabinet = host.As<TTFRabbinetVignette>("TFRabbinet");
  ASSERT_NE(cabinet, nullptr);
  // Here a taken object has no node at all after a rebuild, unlike the lion mouth, where it is
  // built and hidden. Code that uses these three members has to allow for null.
  EXPECT_EQ(cabinet->m_Lever, nullptr);
  EXPECT_EQ(cabinet->m_OrangeSketch, nullptr);
  EXPECT_EQ(cabinet->m_Note, nullptr);
  Open(host, "TFRabbinet");
  // The paper is reached by a fixed point on the screen. The point has to stay on the paper and
  // inside the cabinet, as the checks expect both the tip and an open close-up.
  ContentMouse::Click(350, 400);
  EXPECT_EQ(TipShown(), "TIP_TFRabbinet_Note");
  EXPECT_TRUE(host.IsOpen("TFRabbinet"));
}

TEST_F(CloseUpsWorld, TheChiselFreesTheDragonPieceOnceAndTheCompletedCarvingIsNotBuiltAgain) {
  // This carving belongs to the screen set that SetUp entered, so it is fetched from the vignette
  // manager and launched by name, with no host built for it.
  TVignette* carving = Vignettes().GetVignette(EU2DragonCarving);
  auto* dragon = dynamic_cast<TU2DragonCarvingVignette*>(carving);
  ASSERT_NE(dragon, nullptr) << "built with the screen set";
  LaunchVignette("U2DragonCarving", "SCENEGRAPH");
  ContentClock::Step(400);
  // A wrong tool is tried first, on the same carving, to show that a refusal leaves the piece in
  // place and the chisel still works afterwards.
  Hold("TOOL_Knife");
  ClickPicture(dragon->m_dragonPie);
  EXPECT_EQ(TipShown(), "PUZZLE_U2DragonCarving_WrongItem");
  EXPECT_FALSE(Record<TU2DragonCarvingSaveState>(EU2DragonCarving).m_dragonTaken);

  Hold("TOOL_U2Chisel");
  ClickPicture(dragon->m_dragonPie);
  TU2DragonCarvingSaveState& record = Record<TU2DragonCarvingSaveState>(EU2DragonCarving);
  EXPECT_TRUE(record.m_dragonTaken);
  // The piece is all there is to do here, so taking it also completes the carving. That flag is
  // what keeps it from being built again further down.
  EXPECT_TRUE(record.m_Completed);
  EXPECT_TRUE(Has("TOOL_U2DragonPie"));
  EXPECT_FALSE(Has("TOOL_U2Chisel")) << "the chisel is used up";
  EXPECT_GE(SoundPlayNumber("SFX_Chisel"), 0);
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_PIE_WHOLE", "USE_CHISEL_ON_DRAGON_PIE_PIECE"));
  EXPECT_FALSE(Item("AMB_HFlameInDragon").visible);
  // Visible and active are separate states of a scene item, and putting the flame out has to clear
  // both.
  EXPECT_FALSE(Item("AMB_HFlameInDragon").active);
  EXPECT_FALSE(dragon->m_glintManager->IsGlintActive("DragonPie", ""));
  EXPECT_EQ(RecordBytes(record), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 01"));

  // The screen set's close-ups are built again: the carving no longer, the pie crest still.
  Vignettes().CloseVignette(EU2DragonCarving, true);
  // Closing takes time, so the clock runs on before the close-ups are unloaded.
  ContentClock::Step(500);
  // Unloading drops the close-ups built on entering, so the host below has to build the set again
  // from the records as they now stand.
  Vignettes().UnloadVignettesFromVRAM("data\\Underground2.level");
  Vignettes().UnloadVignettesFromRAM("data\\Underground2.level");
  VignetteHost host("data\\Underground2.level");
  EXPECT_EQ(host.Get("U2DragonCarving"), nullptr);
  // The control for the line above: it shows that the set really was built again and that only the
  // completed carving was passed over.
  EXPECT_NE(host.Get("PieWhole"), nullptr);

  // The two notes without a record are built every time (no screen set hosts the foyer
  // letter, so the factory is asked directly).
  for (int round = 0; round < 2; ++round) {
    // Two rounds, so that the second would fail if building a note once left something behind that
    // stops it from being built again.
    VignetteHost foyer("data\\TowerFoyer.level");
    EXPECT_NE(foyer.As<TAlcoveNoteVignette>("AlcoveNote"), nullptr);
    EXPECT_TRUE(FactoryBuilds(ETFFoyerNoteVignette, Profile().m_VignetteSaveStateManager.get()));
    // The note lives only until the end of this statement. Its pointer is compared with null and
    // must not be kept.
    EXPECT_NE(dynamic_cast<TTFFoyerNoteVignette*>(BuildVignette(ETFFoyerNoteVignette, nullptr).get()), nullptr);
  }
}

// A record that holds the piece as taken but the carving not yet completed (a save cut
// between the two) builds the carving again: the build repeats the taking, and the flame
// of the scene goes out on the main thread once the carving is uploaded with its screen
// set, not on the loading thread.
TEST_F(CloseUpsWorld, ACarvingRebuiltAsTakenPutsTheScenesFlameOutOnTheMainThread) {
  // The carving built on entering had nothing taken and left the flame alone. If it were already
  // out, the checks below would show nothing.
  ASSERT_TRUE(Item("AMB_HFlameInDragon").active);
  // The carving built on entering read the record as it was then. It has to go before the flags
  // are changed, so that the next build sees the new ones.
  Vignettes().UnloadVignettesFromVRAM("data\\Underground2.level");
  Vignettes().UnloadVignettesFromRAM("data\\Underground2.level");
  TU2DragonCarvingSaveState& record = Record<TU2DragonCarvingSaveState>(EU2DragonCarving);
  record.m_dragonTaken = true;
  record.m_Completed = false;

  // The loader is joined at once, so nothing runs side by side. What matters is only that the
  // build happens on a thread other than the main one.
  std::thread loader([this] { Vignettes().AddVignette(EU2DragonCarving); });
  loader.join();
  auto* dragon = dynamic_cast<TU2DragonCarvingVignette*>(Vignettes().GetVignette(EU2DragonCarving));
  ASSERT_NE(dragon, nullptr);
  // The build itself completes the record. The carving made by that build still stays in the
  // manager, as the asserted pointer shows; completion only matters to a later build.
  EXPECT_TRUE(record.m_Completed);
  EXPECT_EQ(dragon->m_dragonPie->Transform()->Alpha(), 0.0f);
  EXPECT_TRUE(Item("AMB_HFlameInDragon").active) << "the loading thread leaves the scene alone";
  // Called on the test's own thread, this is the step at which the flame is put out.
  dragon->LoadToVRAM();
  EXPECT_FALSE(Item("AMB_HFlameInDragon").active);
  EXPECT_FALSE(Item("AMB_HFlameInDragon").visible);
  // Once: the flame lit again by the scene stays lit when the carving opens.
  SetItemActiveVisible("AMB_HFlameInDragon", true);
  LaunchVignette("U2DragonCarving", "SCENEGRAPH");
  ContentClock::Step(400);
  EXPECT_TRUE(Item("AMB_HFlameInDragon").active);
  Vignettes().CloseVignette(EU2DragonCarving, true);
  ContentClock::Step(500);
}

// Takes the two objects in separate builds of the close-up, so the record alone has to carry what
// was taken from the first to the second.
TEST_F(CloseUpsWorld, TheLionMouthKeepsItsSparkleUntilBothAreTakenAndShowsWhatIsLeft) {
  TLionMouthSaveState& record = Record<TLionMouthSaveState>(ELionMouth);
  {
    VignetteHost host("data\\Underground1a.level");
    auto* lion = host.As<TLionMouthVignette>("LionMouth");
    ASSERT_NE(lion, nullptr);
    Open(host, "LionMouth");
    ClickPicture(lion->m_note);
    EXPECT_TRUE(record.m_noteTaken);
    EXPECT_FALSE(record.m_phoenixTaken);
    EXPECT_TRUE(record.m_ShowSparkle);
    EXPECT_TRUE(Has("TOOL_CDMusicNote"));
    EXPECT_TRUE(TaskStepDone("TASK_FIND_MISSING_NOTES", "PICK_UP_NOTE_IN_LION_MOUTH"));
    // A click outside the note's frame closes it.
    ContentMouse::Click(100, 100);
    EXPECT_FALSE(host.IsOpen("LionMouth"));
    // Lets the closing finish before the host goes out of scope and the close-up is built anew.
    ContentClock::Step(500);
  }
  VignetteHost host("data\\Underground1a.level");
  auto* lion = host.As<TLionMouthVignette>("LionMouth");
  ASSERT_NE(lion, nullptr);
  EXPECT_FALSE(lion->m_note->Transform()->Visible());
  EXPECT_TRUE(lion->m_phoenix->Transform()->Visible());
  Open(host, "LionMouth");
  ClickPicture(lion->m_phoenix);
  EXPECT_TRUE(record.m_phoenixTaken);
  // The sparkle was still set after the note, so its clearing here comes from the second object
  // being taken.
  EXPECT_FALSE(record.m_ShowSparkle);
  EXPECT_TRUE(Has("TOOL_U1PaperPhoenix"));
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_POP_UP_BOOK", "PICK_UP_PAPER_PHEONIX"));
}

TEST_F(CloseUpsWorld, TheScarfsTutorialShowsOnceAndOnlyOnTheFirstDifficulty) {
  struct Row {
    int32_t difficulty;
    size_t dialogs;
  };
  // The first row expects no tutorial and the second expects one. In both the manager's value ends
  // at 1, so the difficulty decides only whether the dialog is queued, not whether the tutorial
  // counts as shown.
  for (const Row& row : {Row{1, 0}, Row{0, 1}}) {
    SCOPED_TRACE(row.difficulty);
    // Value 0 of the manager is the mark that the tutorial was shown. The first row leaves it at
    // 1, which would keep the second row's dialog from being queued.
    SetItemValue("TUTORIAL_MANAGER", 0, 0.0f);
    Profile().m_DifficultyMode = row.difficulty;
    GameEngine->DialogManager()->ClearDialog();
    VignetteHost host("data\\Underground1.level");
    auto* scarf = host.As<TScarfVignette>("U1ScarfVignette");
    ASSERT_NE(scarf, nullptr);
    Open(host, "U1ScarfVignette");
    // The mouse goes onto the note and off it twice. The second pass must queue nothing more, so
    // the count stays at 1 and does not reach 2.
    for (int pass = 0; pass < 2; ++pass) {
      int x = 0, y = 0;
      ContentMouse::NodeCentre(scarf->m_note, x, y);
      ContentMouse::MoveTo(x + 20, y + 20);
      ContentMouse::MoveTo(100, 100);
    }
    EXPECT_FLOAT_EQ(GetItemValue("TUTORIAL_MANAGER", 0), 1.0f);
    size_t shown = 0;
    // Counted by label, so other dialogs that happen to be queued do not disturb the result.
    for (const TQueuedDialog& dialog : DialogsQueued()) shown += dialog.label == "TUTORIAL_PickupNote" ? 1 : 0;
    EXPECT_EQ(shown, row.dialogs);
    // The queue is emptied before the note is clicked, so that the clicks below are meant for the
    // close-up and not for a waiting dialog.
    GameEngine->DialogManager()->ClearDialog();
    ContentClock::Step(100);
    // The note is taken from the scarf; a release on the scarf (the custom frame's inside)
    // keeps it open, one beside it closes it.
    ClickPicture(scarf->m_note);
    EXPECT_TRUE(Record<TScarfSaveState>(EScarfVignette).m_noteTaken);
    EXPECT_FALSE(Record<TScarfSaveState>(EScarfVignette).m_ShowSparkle);
    ContentMouse::Click(512, 350);
    EXPECT_TRUE(host.IsOpen("U1ScarfVignette"));
    ContentMouse::Click(882, 570);  // inside the picture's box, on its clear strip
    EXPECT_FALSE(host.IsOpen("U1ScarfVignette"));
    ContentClock::Step(500);
    // The record outlasts the row. The note is put back so that the next scarf is built with
    // something to hover over and take.
    Record<TScarfSaveState>(EScarfVignette).m_noteTaken = false;
  }
}

// Without the close-ups' pictures.
class MissingArtWorld : public CloseUpsWorld {
 protected:
  MissingArtWorld() : CloseUpsWorld(false) {}
};

TEST_F(MissingArtWorld, AMissingBackgroundIsLoggedAndTheCloseUpStillClosesOnAClickOutside) {
  VignetteHost host("data\\TowerFoyer.level");
  auto* cabinet = host.As<TTFRabbinetVignette>("TFRabbinet");
  ASSERT_NE(cabinet, nullptr);
  // A radius of 0 leaves no point that counts as inside. The close-up is still built, and since a
  // click anywhere is then one outside, it can still be closed.
  EXPECT_EQ(cabinet->radius, 0.0f);
  EXPECT_TRUE(Logged("Close-up TFRabbinet: its background data\\Art\\Chapter1\\Foyer\\vignette\\Rabinet\\Rabinet_BKG.png could not be read"));
  Open(host, "TFRabbinet");
  ContentMouse::MoveTo(350, 350);
  EXPECT_FALSE(cabinet->GetIsMousedOver()) << "nothing is inside, not even the centre";
  ContentMouse::Click(100, 100);
  EXPECT_FALSE(host.IsOpen("TFRabbinet"));
}

// The scarf with the sample's own handwriting font and text over the sample's pictures.
class SampleScarfWorld : public CloseUpsWorld {
 protected:
  // The files are read in the constructor so that they are in the table before SetUp starts the
  // localisation, which needs the label files, the font settings and the font itself.
  SampleScarfWorld() {
    const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample/";
    for (const char* path : {"data/font/KozGoPro-Heavy.ttf", "data_i18n/EN/font/FontSettings.ini",
                             "data_i18n/LabelFiles.ini", "data_i18n/EN/Underground1.txt", "data_i18n/EN/labels.txt"})
      files[path] = ReadWholeFile(sample + path);
  }
  void SetUp() override {
    CloseUpsWorld::SetUp();
    if (HasFatalFailure()) return;
    InitializeLocalizationEngine();
  }
  // Taken down in the reverse order of SetUp: the localisation goes first, while the world it was
  // started in still stands.
  void TearDown() override {
    UnInitializeLocalizationEngine();
    CloseUpsWorld::TearDown();
  }
};

// The note written on the scarf, wrapped in the sample's font where the close-up puts it,
// lies on the cloth (each corner of its block is a point the scarf's pixel frame takes),
// and the music note to take sits clear of the writing: a note that runs past the cloth,
// or lies under the music note, cannot be read.
TEST_F(SampleScarfWorld, TheWritingLiesOnTheClothClearOfTheMusicNote) {
  // The font comes first, because the width and height measured below mean nothing without it.
  ASSERT_NE(getFont("ScarfVignette"), nullptr);
  VignetteHost host("data\\Underground1.level");
  auto* scarf = host.As<TScarfVignette>("U1ScarfVignette");
  ASSERT_NE(scarf, nullptr);
  ASSERT_NE(scarf->m_text, nullptr);
  Open(host, "U1ScarfVignette");
  TTextSceneNode* text = scarf->m_text;
  // A text without lines would have an empty block, and its corners could pass the checks below
  // without anything being written.
  ASSERT_GT(text->LineCount(), 0);
  EXPECT_NE(text->m_Text, AnsiToWide("SCARF_NOTE")) << "the sample's text, not its key";
  const float w = text->GetTextWidth(), h = text->GetTextBlockHeight();
  // Starting values beyond any screen position, so that the first corner replaces them all.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}}) {
    // Each corner is taken through the world matrix and the extremes are kept over all four, so
    // the box holds the whole block even if the writing is turned.
    const TVec3 at = text->WorldMatrix().Transform(x, y, 0);
    left = std::min(left, at.m_X), right = std::max(right, at.m_X);
    top = std::min(top, at.m_Y), bottom = std::max(bottom, at.m_Y);
    ContentMouse::MoveTo(static_cast<int>(at.m_X), static_cast<int>(at.m_Y));
    EXPECT_TRUE(scarf->GetIsMousedOver()) << "the corner (" << x << ", " << y << ") of the writing at (" << at.m_X
                                          << ", " << at.m_Y << ") is off the cloth";
  }
  const float noteWidth = static_cast<float>(scarf->m_note->GetCurrentVisualWidth());
  const float noteHeight = static_cast<float>(scarf->m_note->GetCurrentVisualHeight());
  const TVec3 noteTopLeft = scarf->m_note->WorldMatrix().Transform(0, 0, 0);
  // Two opposite corners describe the note's box as long as its matrix only moves and scales it.
  const TVec3 noteBottomRight = scarf->m_note->WorldMatrix().Transform(noteWidth, noteHeight, 0);
  // Two upright boxes are apart when one lies wholly to the left, right, above or below the other.
  // Touching edges count as apart: a note that starts at x = 600 is clear of writing that ends at
  // 600.
  const bool apart = noteBottomRight.m_X <= left || noteTopLeft.m_X >= right || noteBottomRight.m_Y <= top ||
                     noteTopLeft.m_Y >= bottom;
  EXPECT_TRUE(apart) << "the music note (" << noteTopLeft.m_X << ", " << noteTopLeft.m_Y << ") - (" << noteBottomRight.m_X
                     << ", " << noteBottomRight.m_Y << ") lies on the writing (" << left << ", " << top << ") - ("
                     << right << ", " << bottom << ")";
}

}  // namespace
}  // namespace content_test::item_closeups_test
