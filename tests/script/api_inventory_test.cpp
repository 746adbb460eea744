// The inventory functions of the script API, called from compiled scripts on a small
// world: the real inventory of the profile, the catalogue read from an item file, the
// real sound manager on SDL's dummy driver (the item-found sound) and the real toolbar,
// which comes up when an item flies to it. Held items that go back to the toolbar are
// recorded through the inventory's hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_input.h"
#include "core/keywords.h"
#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "script/host/script_events.h"
#include "game_api_fixture.h"
#include "platform/sound.h"
#include "script/api/inventory_api.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/inventory_test_support.h"
#include "services/sound_manager.h"
#include "services/sound_services_support.h"
#include "services/ui_bar.h"

namespace {

using TContents = std::vector<std::pair<std::string, int32_t>>;

class ApiInventoryTest : public GameApiTest {
 protected:
  void SetUp() override {
    GameApiTest::SetUp();
    ASSERT_FALSE(ToneFolder().empty()) << "ffmpeg could not write the Ogg tones";
    std::filesystem::create_directories(dir / "data/sfx");
    std::filesystem::copy_file(ToneFolder() + "/sfx/long.ogg", dir / "data/sfx/long.ogg");
    WriteWholeFile(dir / "data/sfx/eventDefinitions/GLOBAL.xml",
                   "<?xml version=\"1.0\"?>\n<events>\n" +
                       Event("SFX_ItemFound", "", File("data\\sfx\\long.ogg")) + "</events>\n");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InitSound("dummy");
    ASSERT_TRUE(SoundEnabled);
    ActiveCleanUpManager = &cleanUp;
    engine.m_SoundManager = std::make_unique<TSoundManager>();
    EngineSoundManager = [this] { return engine.m_SoundManager.get(); };

    WriteWholeFile(dir / "data/levels/STUDY.ini",
                   "[ItemToFind 0]\r\nItemName=TOOL_Key\r\n[ItemToFind 1]\r\nItemName=TOOL_Quill\r\n");
    engine.m_InventoryItemsManager =
        std::make_unique<TInventoryItemsManager>(std::vector<std::string>{"data\\levels\\STUDY.ini"});
    engine.m_UIBar = std::make_unique<TUIBar>(nullptr);
    ActiveUIBar = engine.m_UIBar.get();
    InventoryHooks.SendToolToBar = [this](TInventoryItem* item) { flownBack.push_back(item->m_Name); };

    // The scene: a key and a quill to be found, a chest the catalogue does not know.
    SetItems({{"TOOL_Key", ""}, {"TOOL_Quill", ""}, {"Chest", ""}});
    ResetScene();
    FrameMouseX = 0.4f;
    FrameMouseY = 0.3f;
  }
  void TearDown() override {
    HeldItemChanged = false;
    InventoryHooks = TInventoryHooks();
    if (engine.m_ProfileEngine->currProfile != nullptr) Inventory().ClearInventory();
    ActiveUIBar = nullptr;
    engine.m_UIBar.reset();
    engine.m_SoundManager.reset();
    EngineSoundManager = nullptr;
    EndSound();
    cleanUp.Update();
    ActiveCleanUpManager = nullptr;
    GameApiTest::TearDown();
  }

  TInventoryManager& Inventory() { return *Profile().m_InventoryManager; }
  void ResetScene() {
    for (TItemCoreStuff& item : CurrentScreenSet.item) {
      item.visible = item.active = true;
      item.X = 0.25f;
      item.Y = 0.5f;
    }
  }
  // Back to an empty hand, an empty inventory, no sound, the toolbar hidden.
  void Fresh() {
    Inventory().ClearInventory();
    flownBack.clear();
    HeldItemChanged = false;
    ResetScene();
    engine.m_SoundManager->StopEvent("SFX_ItemFound");
    DispatchFinishedChannels();
    cleanUp.Update();
    engine.m_UIBar->Hide();
    Step(1000);
  }
  bool ItemFoundSounds() { return engine.m_SoundManager->GetEvent("SFX_ItemFound") != nullptr; }
  TContents Contents() {
    TContents out;
    for (const auto& item : Inventory().Inventory()) out.emplace_back(item->m_Name, item->m_NumItems);
    return out;
  }
  bool SceneItemShown(size_t index) {
    const TItemCoreStuff& item = CurrentScreenSet.item[index];
    EXPECT_EQ(item.visible, item.active) << "both flags go together";
    return item.visible;
  }

  TCleanUpManager cleanUp;
  std::vector<std::string> flownBack;
};

// One row per add: the script runs as the item of `self`; what the inventory, the hand,
// the scene items, the sound and the toolbar show afterwards.
TEST_F(ApiInventoryTest, EachAddReachesTheInventoryTheSceneTheSoundAndTheToolbar) {
  const struct Row {
    int32_t self;
    const char* statement;
    TContents contents;
    const char* hand;
    bool keyShown, chestShown, sound, flies;
  } rows[] = {
      {0, "AddMeToPlayerInventory();", {{"TOOL_Key", 1}}, "", false, true, true, true},
      {0, "AddMeToPlayerInventoryFromPos(0.9, 0.1);", {{"TOOL_Key", 1}}, "", false, true, true, true},
      // From the mouse; the scene item of that key stays where it is.
      {2, "AddItemToPlayerInventory('TOOL_Key');", {{"TOOL_Key", 1}}, "", true, true, true, true},
      {2, "AddItemToPlayerInventoryFromPos('TOOL_Key', 0.5, 0.5);", {{"TOOL_Key", 1}}, "", false, true, true, true},
      // No flight, but the sound, and the item in the hand.
      {2, "AddItemToPlayerInventoryNoAnim('TOOL_Key');", {{"TOOL_Key", 1}}, "TOOL_Key", false, true, true, false},
      // The catalogue ignores case, the hand does not: the key comes, the hand stays empty.
      {2, "AddItemToPlayerInventoryNoAnim('tool_key');", {{"TOOL_Key", 1}}, "", false, true, true, false},
      // Twice the same item: one entry of two pieces.
      {2, "AddItemToPlayerInventoryFromPos('TOOL_Key', 0.5, 0.5); AddItemToPlayerInventory('TOOL_Key');",
       {{"TOOL_Key", 2}}, "", false, true, true, true},
      // A name the catalogue does not know adds nothing and plays nothing; the functions
      // that go by name hide the scene item of that key all the same.
      {2, "AddMeToPlayerInventory();", {}, "", true, false, false, false},
      {0, "AddItemToPlayerInventoryFromPos('Chest', 0.5, 0.5);", {}, "", true, false, false, false},
      {0, "AddItemToPlayerInventoryNoAnim('Chest');", {}, "", true, false, false, false},
      {0, "AddItemToPlayerInventory('Chest');", {}, "", true, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statement);
    Fresh();
    ASSERT_FALSE(engine.m_UIBar->IsShown());
    RunBlock(row.self, row.statement);
    EXPECT_EQ(Contents(), row.contents);
    EXPECT_EQ(Inventory().GetItemOnCursorName(), row.hand);
    EXPECT_EQ(SceneItemShown(0), row.keyShown);
    EXPECT_TRUE(SceneItemShown(1));
    EXPECT_EQ(SceneItemShown(2), row.chestShown);
    EXPECT_EQ(ItemFoundSounds(), row.sound);
    EXPECT_EQ(engine.m_UIBar->IsShown(), row.flies);
    EXPECT_FALSE(HeldItemChanged);
  }
}

// Removing, holding and putting down: the inventory before (names and pieces, each of one
// use) and the item in the hand; the statement; what is left, the hand, the keep-held
// flag and the items that flew back to the toolbar.
TEST_F(ApiInventoryTest, RemovingHoldingAndPuttingDownFollowTheHandAndTheExactNames) {
  const struct Row {
    TContents before;
    const char* held;
    const char* statement;
    TContents after;
    const char* hand;
    bool keepHeld;
    std::vector<std::string> flown;
  } rows[] = {
      {{{"TOOL_Key", 1}}, "TOOL_Key", "RemoveItemFromPlayerInventory('TOOL_Key');", {}, "", false, {}},
      {{{"TOOL_Key", 2}}, "TOOL_Key", "RemoveItemFromPlayerInventory('TOOL_Key');", {{"TOOL_Key", 1}}, "", false,
       {"TOOL_Key"}},
      {{{"TOOL_Key", 1}, {"TOOL_Quill", 1}}, "TOOL_Quill", "RemoveItemFromPlayerInventory('TOOL_Key');",
       {{"TOOL_Quill", 1}}, "TOOL_Quill", false, {}},
      {{{"TOOL_Key", 1}}, "", "RemoveItemFromPlayerInventory('tool_key');", {{"TOOL_Key", 1}}, "", false, {}},
      {{{"TOOL_Key", 1}}, "TOOL_Key", "RemoveItemFromPlayerInventory('TOOL_Quill');", {{"TOOL_Key", 1}}, "TOOL_Key",
       false, {}},
      // NoDrop keeps the hand and keeps it through the click.
      {{{"TOOL_Key", 2}}, "TOOL_Key", "RemoveItemFromPlayerInventoryNoDrop('TOOL_Key');", {{"TOOL_Key", 1}},
       "TOOL_Key", true, {}},
      // ... unless the last piece went: a freed item cannot stay in the hand.
      {{{"TOOL_Key", 1}}, "TOOL_Key", "RemoveItemFromPlayerInventoryNoDrop('TOOL_Key');", {}, "", true, {}},
      // The developer's item is never removed: "debug" only empties the hand.
      {{{"debug", 1}, {"TOOL_Quill", 1}}, "TOOL_Quill", "RemoveItemFromPlayerInventory('debug');",
       {{"debug", 1}, {"TOOL_Quill", 1}}, "", false, {"TOOL_Quill"}},
      {{{"debug", 1}}, "debug", "RemoveItemFromPlayerInventory('debug');", {{"debug", 1}}, "", false, {"debug"}},
      {{{"debug", 1}}, "debug", "RemoveItemFromPlayerInventoryNoDrop('debug');", {{"debug", 1}}, "debug", true, {}},
      // "Debug" is an item like any other.
      {{{"Debug", 1}, {"debug", 1}}, "Debug", "RemoveItemFromPlayerInventory('Debug');", {{"debug", 1}}, "", false,
       {}},
      {{{"Debug", 2}}, "Debug", "RemoveItemFromPlayerInventory('Debug');", {{"Debug", 1}}, "", false, {"Debug"}},
      {{{"TOOL_Key", 1}, {"TOOL_Quill", 1}}, "TOOL_Key", "PickupTool('TOOL_Quill');",
       {{"TOOL_Key", 1}, {"TOOL_Quill", 1}}, "TOOL_Quill", true, {"TOOL_Key"}},
      {{{"TOOL_Key", 1}}, "", "PickupTool('TOOL_Key');", {{"TOOL_Key", 1}}, "TOOL_Key", true, {}},
      {{{"TOOL_Key", 1}}, "TOOL_Key", "PickupTool('TOOL_Quill');", {{"TOOL_Key", 1}}, "", true, {"TOOL_Key"}},
      {{{"TOOL_Key", 1}}, "", "PickupTool('tool_key');", {{"TOOL_Key", 1}}, "", true, {}},
      {{{"TOOL_Key", 1}}, "TOOL_Key", "PutdownTool();", {{"TOOL_Key", 1}}, "", false, {"TOOL_Key"}},
      {{{"TOOL_Key", 1}}, "", "PutdownTool();", {{"TOOL_Key", 1}}, "", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statement);
    Fresh();
    for (const auto& [name, pieces] : row.before)
      for (int32_t piece = 0; piece < pieces; ++piece) GiveItem(Inventory(), name);
    if (*row.held != '\0') Inventory().SetItemOnCursor(Inventory().GetItem(row.held), false);
    ASSERT_EQ(Inventory().GetItemOnCursorName(), row.held);
    RunBlock(1, row.statement);
    EXPECT_EQ(Contents(), row.after);
    EXPECT_EQ(Inventory().GetItemOnCursorName(), row.hand);
    EXPECT_EQ(HeldItemChanged, row.keepHeld);
    EXPECT_EQ(flownBack, row.flown);
    EXPECT_FALSE(ItemFoundSounds());
  }
}

TEST_F(ApiInventoryTest, QueriesCompareNamesExactly) {
  GiveItem(Inventory(), "TOOL_Key");
  GiveItem(Inventory(), "TOOL_Key");
  GiveItem(Inventory(), "Debug");
  const struct {
    const char* expression;
    const char* seen;
  } rows[] = {
      {"HasItem('TOOL_Key')", "1"},          {"HasItem('tool_key')", "0"},
      {"HasItem('TOOL_Quill')", "0"},        {"IsItemInPlayerInventory('Debug')", "1"},
      {"IsItemInPlayerInventory('debug')", "0"}, {"IsItemInPlayerInventory('')", "0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expression);
    EXPECT_EQ(RunBlock(2, std::string("if ") + row.expression + " then Seen1('1') else Seen1('0');"),
              std::vector<std::string>{row.seen});
  }
  EXPECT_EQ(RunBlock(2, "Seen1(IntToStr(GetNumberItems('TOOL_Key')));"), std::vector<std::string>{"2"});
  EXPECT_EQ(RunBlock(2, "Seen1(IntToStr(GetNumberItems('TOOL_KEY')));"), std::vector<std::string>{"0"});
  EXPECT_EQ(RunBlock(2, "Seen1(IntToStr(GetNumberItems('Debug')));"), std::vector<std::string>{"1"});
  EXPECT_EQ(Contents(), (TContents{{"TOOL_Key", 2}, {"Debug", 1}})) << "asking changes nothing";
}

// Without a current profile nothing is given, held or played; the adds that go by name
// still take the scene item of that key out of the scene.
TEST_F(ApiInventoryTest, WithoutAProfileOnlyTheSceneItemsChange) {
  engine.m_ProfileEngine->currProfile.reset();
  EXPECT_EQ(RunBlock(0,
                     "AddMeToPlayerInventory(); AddItemToPlayerInventory('TOOL_Quill');\r\n"
                     "AddItemToPlayerInventoryNoAnim('TOOL_Quill'); PickupTool('TOOL_Key');\r\n"
                     "RemoveItemFromPlayerInventory('TOOL_Key'); RemoveItemFromPlayerInventory('debug');\r\n"
                     "RemoveItemFromPlayerInventoryNoDrop('TOOL_Key'); PutdownTool(); SetProgression(4);\r\n"
                     "if HasItem('TOOL_Key') or IsItemInPlayerInventory('TOOL_Key') then Seen1('held');\r\n"
                     "Seen1(IntToStr(GetNumberItems('TOOL_Key')));"),
            std::vector<std::string>{"0"});
  EXPECT_FALSE(SceneItemShown(0));
  EXPECT_FALSE(SceneItemShown(1));
  EXPECT_FALSE(ItemFoundSounds());
  EXPECT_FALSE(engine.m_UIBar->IsShown());
  EXPECT_TRUE(flownBack.empty());
  // Without a current item the "Me" forms have no key to give.
  engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
  ResetScene();
  CurrentItem = -1;
  AddMeToPlayerInventory();
  AddMeToPlayerInventoryFromPos(0.5f, 0.5f);
  EXPECT_TRUE(Inventory().Inventory().empty());
  EXPECT_TRUE(SceneItemShown(0));
}

// The sample's study: its key is taken by a click, and its chest opens only for the key
// in the hand, using the key up.
TEST_F(ApiInventoryTest, TheSampleStudysKeyIsTakenAndOpensItsChest) {
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  ASSERT_TRUE(LoadScreenSetFromFile("data\\Study.level"));
  SetContentRoot(dir.path());
  ScreenSetLoadPending = false;
  display = std::make_unique<TLevelDisplayStuff>();
  currentLevelDisplay = display.get();
  CompileLevelItemScripts(*display);
  EXPECT_TRUE(LogLines("Error compiling").empty()) << Log();
  const int32_t key = GetItemKeyword("TOOL_Key");
  const int32_t chest = GetItemKeyword("Chest");
  ASSERT_GE(key, 0);
  ASSERT_GE(chest, 0);
  auto click = [&](int32_t item, const std::string& held) {
    CurrentItem = item;
    ExecuteOnPhoto(Script(static_cast<size_t>(item)), held, "");
  };
  auto dialogShown = [&] {
    const std::string shown = Dialogs().GetCurrentDialogDisplayedString();
    Dialogs().ClearDialog();
    return shown;
  };
  const int32_t shut = CurrentScreenSet.item[static_cast<size_t>(chest)].currentAnimation;

  click(chest, "");
  EXPECT_EQ(dialogShown(), "STUDY_ChestLocked");
  click(key, "");
  EXPECT_EQ(Contents(), (TContents{{"TOOL_Key", 1}}));
  EXPECT_FALSE(SceneItemShown(static_cast<size_t>(key)));
  EXPECT_TRUE(ItemFoundSounds());
  EXPECT_TRUE(engine.m_UIBar->IsShown()) << "the key flies to the toolbar";
  // With the key in the inventory the text no longer sends the player looking for it.
  click(chest, "");
  EXPECT_EQ(dialogShown(), "STUDY_ChestLockedKeyHeld");
  // Another tool does not open it.
  GiveItem(Inventory(), "TOOL_Quill");
  Inventory().SetItemOnCursor(Inventory().GetItem("TOOL_Quill"), false);
  click(chest, "TOOL_Quill");
  EXPECT_EQ(dialogShown(), "STUDY_ChestLockedKeyHeld");
  EXPECT_EQ(CurrentScreenSet.item[static_cast<size_t>(chest)].currentAnimation, shut);
  Inventory().SetItemOnCursor(Inventory().GetItem("TOOL_Key"), false);
  click(chest, "TOOL_Key");
  EXPECT_EQ(dialogShown(), "STUDY_ChestOpen");
  EXPECT_EQ(Contents(), (TContents{{"TOOL_Quill", 1}})) << "the key is used up";
  EXPECT_EQ(Inventory().GetItemOnCursorName(), "");
  const TItemCoreStuff& opened = CurrentScreenSet.item[static_cast<size_t>(chest)];
  ASSERT_NE(opened.currentAnimation, shut);
  EXPECT_EQ(opened.animation[static_cast<size_t>(opened.currentAnimation)].key.key, "open");
  EXPECT_EQ(opened.currentFrame, 1) << "the open chest's cell of the picture is the one drawn";
  // Open, it stays open and says nothing more.
  click(chest, "TOOL_Quill");
  EXPECT_EQ(dialogShown(), "");
  EXPECT_EQ(Contents(), (TContents{{"TOOL_Quill", 1}}));
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
}

}  // namespace
