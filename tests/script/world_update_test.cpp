// The world update on small screen sets: items with circle hit volumes and real scripts
// that record each event they receive into their item's string variable 0.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/frame_input.h"
#include "core/loaded_screen_set.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world_events.h"
#include "host_test_support.h"
#include "oversized_scripts.h"
#include "platform/hash_map.h"
#include "platform/render/renderer.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "services/inventory_test_support.h"
#include "services/cutscene_player.h"

namespace world_update_test {
namespace {

// Every event appends a short mark to string variable 0 of its item.
const char* const kRecorder =
    "procedure Rec(S: string);\r\nbegin\r\n  SetString(0, GetString(0) + S + ';');\r\nend;\r\n"
    "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  Rec('P' + Held + '/' + Lens);\r\nend;\r\n"
    "procedure OnMouseOver(Held, Lens: string);\r\nbegin\r\n  Rec('O');\r\nend;\r\n"
    "procedure OnMouseOverLost(Held, Lens: string);\r\nbegin\r\n  Rec('Lost');\r\nend;\r\n"
    "procedure OnPathStart(Move: string);\r\nbegin\r\n  Rec('S' + Move);\r\nend;\r\n"
    "procedure OnPathNodeReach(Move: string; Step: Integer);\r\nbegin\r\n  Rec('N' + Move + IntToStr(Step));\r\nend;\r\n"
    "procedure OnAnimationFrame(Anim: string; Frame: Integer);\r\nbegin\r\n  Rec('A' + Anim + IntToStr(Frame));\r\nend;\r\n"
    "procedure OnPlayerShowScreen;\r\nbegin\r\n  Rec('Show');\r\nend;\r\n"
    "procedure OnPlayerExitScreen;\r\nbegin\r\n  Rec('Exit');\r\nend;\r\n"
    "procedure OnScreenSetLoad;\r\nbegin\r\n  Rec('Load');\r\nend;\r\n"
    "procedure OnScreenSetUnload;\r\nbegin\r\n  Rec('Unload');\r\nend;\r\n"
    "begin\r\nend.\r\n";

// Reports a dialog as up whenever asked, so a test can put the world into its dialog state without
// building or showing a real one.
class UpDialog : public TDialogManager {
 public:
  bool IsDialogUp() const override { return true; }
};

// One item for MakeItems, written in the tests as a braced list, so the order of the fields
// matters: {1, 5, {EVT_ONPHOTO}, 6} is layer 1, z 5, the click event and cursor kind 6. A field
// left off the end keeps its default.
struct TItemSpec {
  int32_t layer = 1;
  int32_t zOrder = 0;
  std::vector<int> events;  // the flags set
  uint8_t cursor = 0;
};

// Puts an engine with a profile, the mouse and a screen set into a known state through the globals
// that UpdateWorldFor works on. A test builds its items with MakeItems, sets the click or the
// pending flags, runs one or more updates and compares the marks the scripts left.
class WorldUpdateTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    // The game's own dispatch, so that the scripts' host calls take effect.
    ScHostCallHook = PROCESS_FUNCTION;
    // Inventory() follows this chain from engine to profile to inventory without checking for
    // null, so the objects are built here from the outside in.
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    // The global points at the fixture's own member, so it must not outlive the test; TearDown
    // sets it back to null.
    GameEngine = &engine;
    GameEnginePublished = true;
    FrameMouseX = 0.5f;
    FrameMouseY = 0.5f;
    // Both at zero means that no transition covers the screen. A value above zero would keep the
    // items from being hit and silence their hover and click events.
    ClosingAlpha = OpeningAlpha = 0.0f;
    ResetWorldState();
  }
  // The published flag falls before the pointer is cleared, so the flag never stands while
  // GameEngine is null. The base fixture goes down last, in the reverse order of SetUp.
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    ResetWorldState();
    ScriptHostFixture::TearDown();
  }
  // These are globals that keep their values from one test to the next, so they are cleared both
  // before and after a test. Globals outside this list, such as the screen number or the cut-scene
  // names, have to be put back by the test that changes them.
  static void ResetWorldState() {
    WorldClick = ClickConsumed = NonInteractive = MenuOpen = VignetteOpen = MovingLocation = false;
    ScreenSetChangePending = HeldItemChanged = ShowScreenPending = ExitScreenPending = false;
    ScreenSetUnloadPending = false;
    ScreenSetLoadPending = false;
    ShakeActive = false;
    CurrentLens = "";
  }
  TInventoryManager& Inventory() { return *engine.m_ProfileEngine->currProfile->m_InventoryManager; }
  // Gives one more piece to the inventory and puts that piece on the cursor, so a test that counts
  // pieces must include this one.
  void Hold(const std::string& name) { Inventory().SetItemOnCursor(GiveItem(Inventory(), name), false); }

  // Items all at the screen's centre under a 40-pixel circle, in location 0; the mouse
  // is there too.
  void MakeItems(const std::vector<TItemSpec>& specs) {
    std::vector<std::pair<std::string, std::string>> names;
    // Clearing before the resize gives fresh items. In tests that call this in a loop, a resize to
    // the same size would keep the marks, frames and flags of the previous row.
    CurrentScreenSet.item.clear();
    CurrentScreenSet.item.resize(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
      TItemCoreStuff& item = CurrentScreenSet.item[i];
      item.layer = static_cast<uint8_t>(specs[i].layer);
      item.zOrder = specs[i].zOrder;
      item.specificCursor = specs[i].cursor;
      for (int e : specs[i].events) item.handleEvent[static_cast<size_t>(e)] = true;
      item.active = item.visible = true;
      // The value 2 sets bit 1, one of the two mask bits that let an item be hit; the other is bit
      // 4, value 16.
      item.displayMask = 2;
      item.X = item.Y = 0.5f;
      item.SizeX = item.SizeY = 1.0f;
      item.nbAnimations = 1;
      item.animation[0].key.key = "idle";
      // This name has to match the key under which the volume is stored below; with another name
      // the item is not hit.
      item.animation[0].m_BoundingHierarchyName = "hit";
      item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
      // The circle lies around the item's own centre and grows with its size: 40 pixels at size 1,
      // 80 at size 2.
      item.m_BoundingHierarchy->setValue("hit", new TBoundingHierarchy(new TBoundingCircle(TVec3(), 40, ""), "hit"));
      names.emplace_back("Item" + std::to_string(i), kRecorder);
    }
    // Comes after the items are in place, since scripts belong to items by position. A test can
    // call it again with other sources to replace the recorder.
    LoadLevelScripts("Test", names);
  }
  // The marks in the order they were raised, with a semicolon after each. Empty means that no
  // recorded event reached this item since MakeItems.
  std::string Seen(size_t index) { return CurrentScreenSet.item[index].variable[0].stringValue; }

  TGameEngine engine;
};

TEST_F(WorldUpdateTest, ClickGoesToTheNearestItemWithHeldItemAndLens) {
  // Equal z: the later item wins; the front one of the same layer beats the rest.
  MakeItems({{1, 5, {EVT_ONPHOTO}}, {1, 5, {EVT_ONPHOTO}}, {1, 4, {EVT_ONPHOTO}}});
  // The held item and the lens are the two arguments of OnPhoto, and the mark joins them as
  // PKey/LENS1. With an empty hand and no lens it would be P/ alone.
  Hold("Key");
  CurrentLens = "LENS1";
  WorldClick = true;
  UpdateWorldFor(16.0f);
  EXPECT_EQ(Seen(0), "");
  EXPECT_EQ(Seen(1), "PKey/LENS1;");
  EXPECT_EQ(Seen(2), "");
  EXPECT_EQ(ItemClicked, 1);
  EXPECT_TRUE(ClickConsumed);
  EXPECT_FALSE(InPhotoEvent);
  EXPECT_EQ(ItemUnderMouse, 1);
  // Cursor kind 0 drops the held item.
  EXPECT_EQ(Inventory().GetItemOnCursor(), nullptr);
  // One press raises one ONPHOTO.
  UpdateWorldFor(16.0f);
  EXPECT_EQ(Seen(1), "PKey/LENS1;");
  // The click is not set again before the second update, so the index falls back to -1, which
  // stands for no item clicked.
  EXPECT_EQ(ItemClicked, -1);
}

TEST_F(WorldUpdateTest, DropRuleAfterTheClick) {
  struct Case {
    uint8_t cursor;
    bool heldChanged;
    // Whether the item is still in the hand after the click. Kinds 2, 6 and 15 keep it and kinds
    // 0, 1 and 13 drop it, but a changed hand overrides the kind: {0, true, true} keeps the item
    // in spite of kind 0.
    bool kept;
  } cases[] = {{0, false, false}, {6, false, true}, {2, false, true}, {15, false, true},
               {13, false, false}, {0, true, true}, {1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cursor));
    MakeItems({{1, 5, {EVT_ONPHOTO}, c.cursor}});
    // The inventory belongs to the engine and lasts across the rows; without this, a key kept by
    // the previous row would still be there.
    Inventory().ClearInventory();
    Hold("Key");
    ClickConsumed = false;
    // Set by hand in place of a click script that changed the held item; the update must still
    // find it set when it decides about the drop.
    HeldItemChanged = c.heldChanged;
    WorldClick = true;
    UpdateWorldFor(16.0f);
    EXPECT_EQ(Seen(0), "PKey/;");
    EXPECT_EQ(Inventory().GetItemOnCursor() != nullptr, c.kept);
  }
}

// A click procedure that picks a tool up, or uses the held one up without dropping it,
// keeps the tool in the hand where the click would otherwise put it back.
TEST_F(WorldUpdateTest, ClickProceduresThatKeepTheHeldTool) {
  const struct {
    // Pieces owned at the click, counting the one in the hand. The rows that remove a key have
    // two, so that one is left and the hand could go on holding it.
    int pieces;
    bool holding;
    const char* statement;
    const char* hand;
  } cases[] = {{1, true, "", ""},
               {1, true, "PickupTool('Key');", "Key"},
               {1, false, "PickupTool('Key');", "Key"},
               {2, true, "RemoveItemFromPlayerInventoryNoDrop('Key');", "Key"},
               {2, true, "RemoveItemFromPlayerInventory('Key');", ""},
               {1, true, "PutdownTool();", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    MakeItems({{1, 5, {EVT_ONPHOTO}}});
    // Replaces the recorder that MakeItems loaded. This script leaves no marks, so the test checks
    // the clicked index and the hand instead of Seen.
    LoadLevelScripts("Test", {{"Item0", std::string("procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  ") +
                                            c.statement + "\r\nend;\r\n\r\nbegin\r\nend.\r\n"}});
    Inventory().ClearInventory();
    // Starts at 1 because the branch below gives the last piece: with two pieces this loop adds
    // one and Hold adds the other, and with one piece it does not run.
    for (int piece = 1; piece < c.pieces; ++piece) GiveItem(Inventory(), "Key");
    if (c.holding) {
      Hold("Key");
    } else {
      GiveItem(Inventory(), "Key");
    }
    ClickConsumed = false;
    HeldItemChanged = false;
    WorldClick = true;
    UpdateWorldFor(16.0f);
    EXPECT_EQ(ItemClicked, 0);
    // An empty hand reads as an empty name. With two keys the plain remove empties the hand
    // although one key is left, while the NoDrop variant leaves Key in it.
    EXPECT_EQ(Inventory().GetItemOnCursorName(), c.hand);
  }
}

TEST_F(WorldUpdateTest, ItemUnderMouseRanksLayerFirstWhileHoverComparesZ) {
  // The two orders disagree here: item 0 has the higher z, 900 against 5, but lies on layer 0,
  // below item 1 on layer 1.
  MakeItems({{0, 900, {EVT_ONMOUSEOVER, EVT_ONPHOTO}}, {1, 5, {EVT_ONMOUSEOVER, EVT_ONPHOTO}}});
  WorldClick = true;
  UpdateWorldFor(16.0f);
  // Inside the update z alone decides: the background item at 900 is hovered and clicked.
  EXPECT_EQ(Seen(0), "O;P/;");
  EXPECT_EQ(Seen(1), "");
  // Asked from outside the update, the layer is compared first, so the answer is item 1, the one
  // that received no event.
  EXPECT_EQ(GetItemUnderMouse(), 1);
  EXPECT_EQ(ItemUnderMouse, 1);
  // Not hit at all: none.
  FrameMouseX = 0.1f;
  UpdateWorldFor(16.0f);
  EXPECT_EQ(GetItemUnderMouse(), -1);
}

TEST_F(WorldUpdateTest, HitTestsFollowPositionScaleMaskAndHierarchy) {
  // Each row starts from one item that would be hit. An offset of 0.04 of the screen width lies
  // beyond 40 pixels but within 80, so an item at 0.54 is missed at size 1 and hit at size 2.
  struct Case {
    const char* what;
    // Applied after MakeItems, so a row names just what differs from the plain hit. The mask 1 | 4
    // | 8 is 13, which contains neither 2 nor 16; the centre of 45 pixels shifts the circle back
    // over the mouse.
    std::function<void(TItemCoreStuff&)> change;
    bool hit;
  } cases[] = {
      {"plain", [](TItemCoreStuff&) {}, true},
      {"moved away", [](TItemCoreStuff& i) { i.X = 0.6f; }, false},
      {"scaled up reaches", [](TItemCoreStuff& i) { i.X = 0.54f; i.SizeX = 2.0f; }, true},
      {"not scaled does not", [](TItemCoreStuff& i) { i.X = 0.54f; }, false},
      {"centre offset", [](TItemCoreStuff& i) { i.X = 0.54f; i.animation[0].m_CenterX = 45.0f; }, true},
      {"mask without bit 1 or 4", [](TItemCoreStuff& i) { i.displayMask = 1 | 4 | 8; }, false},
      {"mask bit 4", [](TItemCoreStuff& i) { i.displayMask = 16; }, true},
      {"None hierarchy", [](TItemCoreStuff& i) { i.animation[0].m_BoundingHierarchyName = "*None*"; }, false},
      {"unknown hierarchy", [](TItemCoreStuff& i) { i.animation[0].m_BoundingHierarchyName = "other"; }, false},
      {"invisible", [](TItemCoreStuff& i) { i.visible = false; }, false},
      {"other location", [](TItemCoreStuff& i) { i.location.id = 1; }, false},
      {"other location on layer 0", [](TItemCoreStuff& i) { i.location.id = 1; i.layer = 0; }, true},
      {"negative animation", [](TItemCoreStuff& i) { i.currentAnimation = -1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeItems({{1, 5, {EVT_ONMOUSEOVER}}});
    c.change(CurrentScreenSet.item[0]);
    UpdateWorldFor(16.0f);
    EXPECT_EQ(CurrentScreenSet.item[0].isMouseOver, c.hit);
    EXPECT_EQ(Seen(0), c.hit ? "O;" : "");
  }
  // A transition on screen blocks hits.
  MakeItems({{1, 5, {EVT_ONMOUSEOVER}}});
  // A transition need not cover the screen fully: a value between 0 and 1 already blocks an item
  // that is hit with both alphas at zero.
  OpeningAlpha = 0.5f;
  UpdateWorldFor(16.0f);
  EXPECT_FALSE(CurrentScreenSet.item[0].isMouseOver);
}

TEST_F(WorldUpdateTest, DisableCoefOneHidesTheItemAndPassesTheClickOn) {
  MakeItems({{1, 1, {EVT_ONPHOTO}}, {1, 9, {EVT_ONPHOTO}}});
  // A count of one runs out in the coming update. Item 1 must be hidden before the click is given
  // out, otherwise its z of 9 would win over item 0 with z 1.
  CurrentScreenSet.item[1].DisableCoef = 1;
  WorldClick = true;
  UpdateWorldFor(16.0f);
  EXPECT_FALSE(CurrentScreenSet.item[1].active);
  EXPECT_FALSE(CurrentScreenSet.item[1].visible);
  EXPECT_EQ(Seen(1), "");
  EXPECT_EQ(Seen(0), "P/;");
}

TEST_F(WorldUpdateTest, MouseOverLostAndDialogs) {
  MakeItems({{1, 5, {EVT_ONMOUSEOVER, EVT_ONMOUSEOVERLOST, EVT_ONPHOTO}}});
  UpdateWorldFor(16.0f);
  FrameMouseX = 0.1f;
  UpdateWorldFor(16.0f);
  EXPECT_EQ(Seen(0), "O;Lost;");
  // With a dialog up: hit tests run, but no hover, no loss and no click.
  engine.m_DialogManager = std::make_unique<UpDialog>();
  FrameMouseX = 0.5f;
  WorldClick = true;
  UpdateWorldFor(16.0f);
  EXPECT_TRUE(CurrentScreenSet.item[0].isMouseOver);
  FrameMouseX = 0.1f;
  UpdateWorldFor(16.0f);
  EXPECT_FALSE(CurrentScreenSet.item[0].isMouseOver);
  // The same text as before the dialog: neither O nor P came from the update with the mouse on the
  // item, nor Lost from the one with the mouse beside it.
  EXPECT_EQ(Seen(0), "O;Lost;");
}

TEST_F(WorldUpdateTest, MenuOpenLeavesOnlyShakeIdleAndLoadEvents) {
  MakeItems({{1, 5, {EVT_ONMOUSEOVER, EVT_ONPHOTO, EVT_ONSCREENSETLOAD, EVT_ONANIMATIONFRAME, EVT_ONPATHSTART}},
             {1, 5, {EVT_ONSCREENSETLOAD}}});
  // With 10 per frame, an update of 100 would move this animation on; the frame checked below
  // stays 0 because the open menu holds it.
  CurrentScreenSet.item[0].animation[0].FrameEnd = 5;
  CurrentScreenSet.item[0].animation[0].FrameDuration = 10;
  CurrentScreenSet.item[0].MustPlayStartPathEvent = true;
  // An idle item is passed over even for the load event, and the pending flag is cleared all the
  // same, so item 1 does not get this load event later.
  CurrentScreenSet.item[1].IdleCoef = 2;
  MenuOpen = true;
  WorldClick = true;
  ScreenSetLoadPending = true;
  ShakeActive = true;
  // Amplitude against screen size gives the bounds checked below: 50 of 100 is 0.5, spread around
  // zero, so from -0.25 up to but not including 0.25.
  ShakeAmplitude = 50;
  ShakeTimeLeft = 1000;
  ScreenWidth = 100;
  ScreenHeight = 100;
  UpdateWorldFor(100.0f);
  EXPECT_EQ(Seen(0), "Load;");
  EXPECT_EQ(Seen(1), "");  // idle: its count went 2 -> 1
  EXPECT_EQ(CurrentScreenSet.item[1].IdleCoef, 1);
  EXPECT_TRUE(WorldLive);
  EXPECT_FALSE(ScreenSetLoadPending);
  EXPECT_EQ(CurrentScreenSet.item[0].currentFrame, 0);
  EXPECT_TRUE(CurrentScreenSet.item[0].MustPlayStartPathEvent);
  EXPECT_FALSE(ClickConsumed);
  EXPECT_GE(ShakeOffsetX, -0.25f);
  EXPECT_LT(ShakeOffsetX, 0.25f);
  EXPECT_TRUE(ShakeActive);
  // Less than the 100 of the next update, so the shake runs out within it.
  ShakeTimeLeft = 50;
  UpdateWorldFor(100.0f);
  EXPECT_FALSE(ShakeActive);  // this frame's offsets stay; the next frame has none
  UpdateWorldFor(100.0f);
  EXPECT_EQ(ShakeOffsetX, 0.0f);
  EXPECT_EQ(ShakeOffsetY, 0.0f);
}

TEST_F(WorldUpdateTest, UnloadWithZeroTimeRaisesEventsAndMovesNothing) {
  MakeItems({{1, 5, {EVT_ONSCREENSETUNLOAD, EVT_ONPLAYEREXITSCREEN, EVT_ONANIMATIONFRAME}},
             {1, 5, {EVT_ONSCREENSETUNLOAD, EVT_ONPLAYEREXITSCREEN}}});
  CurrentScreenSet.item[0].animation[0].FrameEnd = 5;
  CurrentScreenSet.item[0].animation[0].FrameDuration = 10;
  // Already past the frame duration of 10, so a step would be due if an update of zero time moved
  // the animation.
  CurrentScreenSet.item[0].currentFrameChrono = 50.0f;
  CurrentScreenSet.item[0].m_EnableWarble = true;
  CurrentScreenSet.item[1].location.id = 1;  // exits only the current location's items
  WorldLive = true;
  ScreenSetUnloadPending = true;
  ExitScreenPending = true;
  UpdateWorldFor(0.0f);
  EXPECT_EQ(Seen(0), "Unload;Exit;");
  EXPECT_EQ(Seen(1), "Unload;");
  EXPECT_EQ(CurrentScreenSet.item[0].currentFrame, 0);
  EXPECT_FALSE(CurrentScreenSet.item[0].m_EnableWarble);
  EXPECT_FALSE(WorldLive);
  EXPECT_FALSE(ScreenSetUnloadPending);
  EXPECT_FALSE(ExitScreenPending);
  UpdateWorldFor(0.0f);
  // The first update cleared both pending flags, so a second one adds nothing: each request raises
  // its event once.
  EXPECT_EQ(Seen(0), "Unload;Exit;");
}

// An item's click plays a cut-scene that leads to another screen set: the fade runs over
// the scene, and when the cut-scene screen comes the scene is left before it plays (its
// unload and exit events, once).
TEST_F(WorldUpdateTest, ACutsceneToAnotherScreenSetLeavesTheSceneBeforeItPlays) {
  // OnPhoto starts the cut-scene without recording anything, so the marks hold just the exit and
  // unload events and show when the scene is left.
  const std::string goesAway =
      "procedure Rec(S: string);\r\nbegin\r\n  SetString(0, GetString(0) + S + ';');\r\nend;\r\n"
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
      "  PlayCutsceneGotoScreenSet('data\\Cutscenes\\Dream.mp4', 0, 128, 'data\\Attic.level', 'Loft');\r\n"
      "end;\r\n"
      "procedure OnPlayerExitScreen;\r\nbegin\r\n  Rec('Exit');\r\nend;\r\n"
      "procedure OnScreenSetUnload;\r\nbegin\r\n  Rec('Unload');\r\nend;\r\n"
      "begin\r\nend.\r\n";
  MakeItems({{1, 5, {EVT_ONPHOTO, EVT_ONSCREENSETUNLOAD, EVT_ONPLAYEREXITSCREEN}},
             {1, 4, {EVT_ONSCREENSETUNLOAD, EVT_ONPLAYEREXITSCREEN}}});
  LoadLevelScripts("Test", {{"Item0", goesAway}, {"Item1", kRecorder}});
  const std::string savedStorage = StorageFolder;
  StorageFolder = dir / "storage/";
  CurrentScreen = 2;
  WorldLive = true;
  WorldClick = true;
  UpdateWorldFor(16.0f);
  ASSERT_EQ(TransitionNextScreen, 3);
  EXPECT_EQ(CutsceneTargetScreenSet, "data\\Attic.level");
  EXPECT_EQ(Seen(0), "") << "the scene stays while the fade runs";
  EXPECT_EQ(Seen(1), "");

  // The transition code takes its time from this global. The first call below still leaves screen
  // 2 current, and the change to 3 falls in the second.
  FrameElapsedTime = 300.0f;
  ManageAndRenderTransitions();
  EXPECT_EQ(CurrentScreen, 2);
  ManageAndRenderTransitions();  // the fade has ended: the cut-scene screen comes
  EXPECT_EQ(CurrentScreen, 3);
  EXPECT_TRUE(CutsceneRunning);
  // UpdateWorldFor is not called in between: the screen change itself gets the events raised,
  // unload before exit, for both items.
  EXPECT_EQ(Seen(0), "Unload;Exit;");
  EXPECT_EQ(Seen(1), "Unload;Exit;");
  EXPECT_FALSE(WorldLive);
  EXPECT_FALSE(ScreenSetUnloadPending);
  EXPECT_FALSE(ExitScreenPending);
  EXPECT_TRUE(Log().find("Launch Screen Cutscene: Update world data\\Cutscenes\\Dream.mp4") != std::string::npos);

  // A cut-scene without a target screen set leaves the scene alone.
  CutsceneTargetScreenSet.clear();
  CurrentScreen = 2;
  // Set again so that leaving the scene would show: it would clear this flag and add marks, and
  // neither happens.
  WorldLive = true;
  launchCutscene("data\\Cutscenes\\Dream.mp4", 2, 0.0f, 0.0f);
  EXPECT_EQ(CurrentScreen, 3);
  EXPECT_EQ(Seen(0), "Unload;Exit;");
  EXPECT_TRUE(WorldLive);

  // ResetWorldState does not cover the cut-scene and transition globals, so they are put back by
  // hand for the tests that follow.
  CutSceneClear();
  CutsceneRunning = false;
  CutsceneFile.clear();
  CutsceneTargetLocation.clear();
  TransitionNextScreen = -1;
  TransitionFadeTime = 2000.0f;
  OpeningAlpha = 0.0f;
  FrameElapsedTime = 0.0f;
  CurrentScreen = 0;
  StorageFolder = savedStorage;
}

// An item whose script cannot be compiled, whatever the reason, is logged with its name
// and left without a script by every compile of the world (the level load, the reset and
// the screen set's start without a level display), and the screen set plays: the other
// item receives its events.
TEST_F(WorldUpdateTest, AnItemWhoseScriptCannotCompileIsLoggedAndTheScreenSetPlays) {
  enum TThrow { kNone, kOutOfMemory, kOther };
  struct TRow {
    const char* Name;
    std::string Source;
    TThrow Throw;  // what the compiler's uses hook throws while it compiles the item
    // The text expected right after the level name and its colon. It is searched for as part of
    // the line, so the size row can stop after the word Line and leave the position open.
    std::string Logged;
  } rows[] = {
      {"a text constant past the longest text", oversized_scripts::DoublingScript(), kNone,
       oversized_scripts::kTooLong + " at Line 24 char("},
      {"code and constants past the compile's size", oversized_scripts::ManyUsesScript(), kNone,
       oversized_scripts::kTooLarge + " at Line "},
      {"out of memory", kRecorder, kOutOfMemory, "[Error] : Out of memory at Line 1 char(1)"},
      {"an exception", kRecorder, kOther, "[Error] : the host failed"},
  };
  // A copy of the hook, since every row installs its own wrapper around it; the last statement of
  // the test puts it back.
  const TScOnUses uses = ScriptCompiler->FOnUses;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // The wrapper holds row and uses by reference, so it must not run after its row has ended; the
    // next row replaces it before compiling anything. Item 0 passes through to the saved hook in
    // every row, so the throws hit item 1 alone.
    ScriptCompiler->FOnUses = [&row, &uses](TScPascalCompiler* C, const std::string& Name) {
      if (CurrentItem == 1 && row.Throw == kOutOfMemory) throw std::bad_alloc();
      if (CurrentItem == 1 && row.Throw == kOther) throw std::runtime_error("the host failed");
      return uses(C, Name);
    };
    const std::vector<int> events = {EVT_ONSCREENSETLOAD, EVT_ONPLAYERSHOWSCREEN, EVT_ONANIMATIONFRAME};
    MakeItems({{1, 5, events}, {1, 5, events}});
    // Counted afresh in each row because the log grows over the whole test. In the throwing rows
    // MakeItems already fails item 1 under the name Item1, which this search for Broken leaves
    // out.
    const size_t logged = LogLines("Error compiling script for item Broken").size();
    LoadLevelScripts("Test", {{"Item0", kRecorder}, {"Broken", row.Source}});
    std::vector<std::string> lines = LogLines("Error compiling script for item Broken");
    // One failed compile adds one line. Stopping here on a mismatch also keeps back() from being
    // called on an empty list.
    ASSERT_EQ(lines.size(), logged + 1) << Log();
    EXPECT_NE(lines.back().find("Error compiling script for item Broken in level Test:" + row.Logged),
              std::string::npos)
        << lines.back();
    EXPECT_FALSE(Script(0).empty());
    EXPECT_TRUE(Script(1).empty());

    ScreenSetLoadPending = true;
    // With both flags up in one update, the load event comes before the show event.
    ShowScreenPending = true;
    UpdateWorldFor(100.0f);
    EXPECT_EQ(Seen(0), "Load;Show;");
    EXPECT_EQ(Seen(1), "");

    // The reset compiles every script again, logs the item again and starts the
    // screen set (its animation frame event).
    ResetWorld(false);
    EXPECT_EQ(LogLines("Error compiling script for item Broken").size(), logged + 2);
    EXPECT_FALSE(Script(0).empty());
    EXPECT_TRUE(Script(1).empty());
    // The reset leaves string variable 0 as it was, so the new mark joins the earlier ones.
    EXPECT_EQ(Seen(0), "Load;Show;Aidle0;");
    // Without a level display the screen set's start compiles on the spot.
    currentLevelDisplay = nullptr;
    // The display pointer is null just for this call and is then set again from the fixture's
    // display. The second Aidle0 shows that item 0 has a working script after this kind of start
    // too.
    InitializeScreenSet();
    currentLevelDisplay = display.get();
    EXPECT_EQ(Seen(0), "Load;Show;Aidle0;Aidle0;");
    EXPECT_EQ(Seen(1), "");
  }
  ScriptCompiler->FOnUses = uses;
}

TEST_F(WorldUpdateTest, ShowScreenAndPathStartOrder) {
  MakeItems({{1, 5, {EVT_ONPATHSTART, EVT_ONPATHNODEREACH, EVT_ONANIMATIONFRAME, EVT_ONPLAYERSHOWSCREEN}},
             {1, 5, {EVT_ONPATHNODEREACH}}});
  for (TItemCoreStuff& item : CurrentScreenSet.item) {
    item.nbMoves = 1;
    item.move.resize(1);
    item.move[0].key.key = "walk";
    item.move[0].nbSteps = 2;
    item.move[0].step.resize(2);
    item.move[0].step[0].dt = 1000;
    item.move[0].step[1].dt = 1000;
    item.MustPlayStartPathEvent = true;
  }
  ShowScreenPending = true;
  // Zero time keeps the item on step 0 and frame 0, so the marks come from the start alone: path
  // start, node 0, animation frame 0, then the show event.
  UpdateWorldFor(0.0f);
  EXPECT_EQ(Seen(0), "Swalk;Nwalk0;Aidle0;Show;");
  EXPECT_FALSE(CurrentScreenSet.item[0].MustPlayStartPathEvent);
  // Without the start flag nothing of the start is raised and the item keeps it.
  EXPECT_EQ(Seen(1), "");
  EXPECT_TRUE(CurrentScreenSet.item[1].MustPlayStartPathEvent);
  EXPECT_FALSE(ShowScreenPending);
}

TEST_F(WorldUpdateTest, FrameSteps) {
  // The time is added to the chrono, a full duration of 100 gives a step, and a further step in
  // the same update needs more than 100 left over. So 200 steps once and the remaining 100 waits,
  // while 250 steps, has 150 left, steps again and keeps 50.
  struct Case {
    const char* what;
    // A start above the end runs backwards, so from frame 2 the reversed row goes to 1 and holds
    // there. With the loop flag the frame after the end is the start again: 1 to 0, or 1 to 3 when
    // reversed.
    int32_t start, end;
    bool loop;
    int32_t frame;
    float chrono;
    std::vector<float> frames;  // frame times of the updates
    std::string seen;
    int32_t lastFrame;
  } cases[] = {
      {"one step", 0, 3, false, 0, 0, {100}, "Aidle1;", 1},
      {"remainder equal to the duration waits", 0, 3, false, 0, 0, {200}, "Aidle1;", 1},
      {"remainder above it steps again", 0, 3, false, 0, 0, {250}, "Aidle1;Aidle2;", 2},
      {"below a duration nothing", 0, 3, false, 0, 0, {99}, "", 0},
      {"end holds and repeats", 0, 1, false, 1, 0, {100, 100}, "Aidle1;Aidle1;", 1},
      {"loop wraps", 0, 1, true, 1, 0, {100}, "Aidle0;", 0},
      {"reversed", 3, 1, false, 2, 0, {100, 100, 100}, "Aidle1;Aidle1;Aidle1;", 1},
      {"reversed loop", 3, 1, true, 1, 0, {100}, "Aidle3;", 3},
      {"carried chrono", 0, 3, false, 0, 60, {40}, "Aidle1;", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeItems({{1, 5, {EVT_ONANIMATIONFRAME}}});
    TItemCoreStuff& item = CurrentScreenSet.item[0];
    item.animation[0].FrameStart = c.start;
    item.animation[0].FrameEnd = c.end;
    item.animation[0].FrameLoop = c.loop;
    item.animation[0].FrameDuration = 100;
    item.currentFrame = c.frame;
    item.currentFrameChrono = c.chrono;
    for (float t : c.frames) UpdateWorldFor(t);
    EXPECT_EQ(Seen(0), c.seen);
    EXPECT_EQ(CurrentScreenSet.item[0].currentFrame, c.lastFrame);
  }
}

TEST_F(WorldUpdateTest, StepAnimationSwitchesToTheStepsAnimation) {
  MakeItems({{1, 5, {EVT_ONANIMATIONFRAME}}});
  TItemCoreStuff& item = CurrentScreenSet.item[0];
  item.nbAnimations = 2;
  item.animation[1].key.key = "wave";
  item.animation[1].FrameStart = 4;
  item.animation[1].FrameEnd = 6;
  item.nbMoves = 1;
  item.move.resize(1);
  item.move[0].nbSteps = 1;
  item.move[0].step.resize(1);
  item.move[0].step[0].dt = 1000;
  item.move[0].step[0].animation.id = 1;
  // Time left from the old animation, which is dropped at the switch: the chrono ends at 0, not at
  // 30 plus 10, and the new animation begins on its own first frame, 4.
  item.currentFrameChrono = 30.0f;
  UpdateWorldFor(10.0f);
  EXPECT_EQ(Seen(0), "Awave4;");
  EXPECT_EQ(CurrentScreenSet.item[0].currentAnimation, 1);
  EXPECT_EQ(CurrentScreenSet.item[0].currentFrame, 4);
  EXPECT_EQ(CurrentScreenSet.item[0].currentFrameChrono, 0.0f);
  // A step outside the path leaves the animation alone.
  CurrentScreenSet.item[0].currentStep = 3;
  // Animation 0 is what reading this step would bring back. Step 3 lies past a path of one step,
  // so the item stays on animation 1.
  CurrentScreenSet.item[0].move[0].step[0].animation.id = 0;
  UpdateWorldFor(10.0f);
  EXPECT_EQ(CurrentScreenSet.item[0].currentAnimation, 1);
}

}  // namespace
}  // namespace world_update_test
