// The scene screen's frame around the world update: the fade before a screen-set change,
// putting a held item back on a click, the press a scene node takes, and the end of a
// move between two locations.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "platform/input.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "scene/animation/listeners.h"
#include "services/inventory_test_support.h"
#include "services/ui_bar.h"
#include "test_support.h"

namespace {

class UpDialog : public TDialogManager {
 public:
  bool IsDialogUp() const override { return true; }
};

class SceneFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    engine.m_MouseHandler = std::make_unique<TMouseHandler>();
    GameEngine = &engine;
    GameEnginePublished = true;
    Reset();
    CurrentScreenSet.nbLocations = 2;
    loadedScreenSetFile = "data\\Study.level";
  }
  void TearDown() override {
    for (int i = 0; i < 2000 && isLoadingThreadRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    JoinLoadingThread();
    GameEnginePublished = false;
    GameEngine = nullptr;
    Reset();
  }
  static void Reset() {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    NextScreenSetFile.clear();
    PendingFadeTarget.clear();
    SwitchFadeIn = false;
    ClosingAlpha = OpeningAlpha = 0.0f;
    TransitionNextScreen = -1;
    TransitionFadeTime = 250.0f;
    NonInteractive = MenuOpen = VignetteOpen = MovingLocation = ScreenSetChangePending = false;
    HeldItemChanged = HeldItemDropPending = ShowScreenPending = WorldLive = false;
    FrameLeftHeld = FramePreviousLeftHeld = false;
    MouseLeftPressed = false;
    FrameMouseX = FrameMouseY = 0.5f;
    FrameElapsedTime = 0.0f;
    MoveProgress = 0.0f;
    MoveDuration = 0.0f;
  }
  TInventoryManager& Inventory() { return *engine.m_ProfileEngine->currProfile->m_InventoryManager; }
  void Hold(const std::string& name) { Inventory().SetItemOnCursor(GiveItem(Inventory(), name), false); }
  static void Press() {
    FramePreviousLeftHeld = false;
    FrameLeftHeld = true;
    MouseLeftPressed = true;
  }

  TestLog log;
  TGameEngine engine;
};

TEST_F(SceneFrameTest, AClickOnEmptySceneSendsTheHeldItemBackButNotOverTheToolbar) {
  struct Row {
    float mouseY;
    bool interactive;
    bool back;
  } const rows[] = {
      {0.5f, true, true},
      {640.0f / 768.0f, true, true},
      {641.0f / 768.0f, true, false},
      {0.95f, true, false},
      {0.5f, false, false},  // no world click while the scene is not interactive
  };
  for (const Row& row : rows) {
    Hold("Quill");
    FrameMouseY = row.mouseY;
    NonInteractive = !row.interactive;
    Press();
    ManageGameFrame();
    EXPECT_EQ(Inventory().GetItemOnCursor() == nullptr, row.back) << row.mouseY << " " << row.interactive;
    EXPECT_EQ(WorldClick, row.interactive);
  }
  // A press released within the same frame is still a click.
  Hold("Quill");
  NonInteractive = false;
  FrameMouseY = 0.5f;
  MouseLeftPressed = true;
  FrameLeftHeld = false;
  ManageGameFrame();
  EXPECT_TRUE(WorldClick);
  EXPECT_EQ(Inventory().GetItemOnCursor(), nullptr);
}

TEST_F(SceneFrameTest, APressTakenByASceneNodeKeepsTheHeldItemForThatFrame) {
  Hold("Quill");
  TBaseSceneNode button;
  engine.m_MouseHandler->m_CurrentMouseLeftButtonDownTarget = &button;
  Press();
  ManageGameFrame();
  EXPECT_NE(Inventory().GetItemOnCursor(), nullptr);
  EXPECT_FALSE(HeldItemDropPending);
  EXPECT_FALSE(HeldItemChanged) << "cleared at the end of every frame";
  engine.m_MouseHandler->m_CurrentMouseLeftButtonDownTarget = nullptr;
  // Held down over the scene in the next frame: the drag arms the drop.
  FramePreviousLeftHeld = true;
  MouseLeftPressed = false;
  ManageGameFrame();
  EXPECT_TRUE(HeldItemPressed);
  EXPECT_TRUE(HeldItemDropPending);
  // Released over the toolbar, the pending drop is forgotten.
  FrameLeftHeld = false;
  FrameMouseY = 0.9f;
  ManageGameFrame();
  EXPECT_FALSE(HeldItemDropPending);
  EXPECT_NE(Inventory().GetItemOnCursor(), nullptr);
}

TEST_F(SceneFrameTest, ARequestedChangeFadesFirstUnlessADialogIsUp) {
  PendingFadeTarget = "Garden";
  NextScreenSetFile = loadedScreenSetFile;  // the same file: no change is carried out here
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, 102);
  EXPECT_FLOAT_EQ(TransitionFadeTime, 250.0f);
  EXPECT_GT(ClosingAlpha, 0.0f);
  // While the fade runs, no second one starts.
  TransitionNextScreen = -1;
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, -1);

  ClosingAlpha = 0.0f;
  engine.m_DialogManager = std::make_unique<UpDialog>();
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, -1) << "no fade while a dialog is up";
}

TEST_F(SceneFrameTest, TheOpeningFadeOfAChangeEndsThePendingChange) {
  SwitchFadeIn = true;
  ScreenSetChangePending = true;
  OpeningAlpha = 0.4f;
  ManageGameFrame();
  EXPECT_TRUE(ScreenSetChangePending);
  OpeningAlpha = 0.0f;
  ManageGameFrame();
  EXPECT_FALSE(ScreenSetChangePending);
  EXPECT_FALSE(SwitchFadeIn);
}

TEST_F(SceneFrameTest, AHalfSecondMoveEndsInTheFirstFrameAfter500Ms) {
  CurrentScreenSet.currentLocation = 0;
  MovingLocation = true;
  MoveTargetLocation = 1;
  MoveDuration = 0.5f;
  FrameElapsedTime = 100.0f;
  int frames = 0;
  while (MovingLocation && frames < 10) {
    ManageGameFrame();
    ++frames;
    if (MovingLocation) {
      EXPECT_EQ(CurrentScreenSet.currentLocation, 0);
    }
  }
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(CurrentScreenSet.currentLocation, 1);
  EXPECT_TRUE(ShowScreenPending) << "the next world update raises the arrival events";
  EXPECT_FALSE(WorldLive);
}

class PlainVignettes : public IVignetteManager {
 public:
  void Update() override {}
  void PrepDestroy() override {}
  int32_t GetNumOpenVignettes() const override { return 1; }
  int32_t GetNumPersistentVignettesOpen() const override { return 0; }
  void UnloadVignettes() override {}
};

TEST_F(SceneFrameTest, PressingTheHeldItemOverAWorldStoppingVignetteMarksItJustPicked) {
  engine.m_VignetteManager = std::make_unique<PlainVignettes>();
  for (const bool open : {false, true}) {
    engine.m_VignetteManager->justPicked = false;
    VignetteOpen = open;
    Hold("Quill");
    FramePreviousLeftHeld = FrameLeftHeld = true;  // held down from an earlier frame
    ClickConsumed = false;
    ManageGameFrame();
    EXPECT_TRUE(HeldItemDropPending) << open;
    EXPECT_EQ(engine.m_VignetteManager->justPicked, open);
  }
}

TEST_F(SceneFrameTest, AnItemSentToTheToolbarShowsItWithAutoHideUnlessLocked) {
  TUIBar bar(nullptr);
  ActiveUIBar = &bar;
  TInventoryItem* item = GiveItem(Inventory(), "Quill");
  for (const bool locked : {false, true}) {
    bar.SetLock(locked);
    bar.OnHideFinished();
    SendToolToBar(item, 100.0f, 700.0f, false);
    EXPECT_TRUE(bar.IsShown()) << locked;
    EXPECT_EQ(bar.m_TriggerFadeOutListener->m_TriggerListener, !locked) << "auto-hide armed";
  }
  ActiveUIBar = nullptr;
}

// The short form, used when the held item is put back, brings the toolbar up the same
// way; no item changes nothing.
TEST_F(SceneFrameTest, AnItemSentBackShowsTheToolbarWithAutoHideUnlessItIsLocked) {
  TUIBar bar(nullptr);
  ActiveUIBar = &bar;
  TInventoryItem* item = GiveItem(Inventory(), "Quill");
  bar.OnHideFinished();
  SendToolToBar(nullptr, false);
  EXPECT_FALSE(bar.IsShown()) << "no item";
  for (const bool locked : {false, true}) {
    bar.SetLock(locked);
    bar.OnHideFinished();
    SendToolToBar(item, false);
    EXPECT_TRUE(bar.IsShown()) << locked;
    EXPECT_EQ(bar.m_TriggerFadeOutListener->m_TriggerListener, !locked) << "auto-hide armed";
  }
  ActiveUIBar = nullptr;
}

// The whole change from a script's request to the new screen set: the fade, code 102,
// then in the next update the old screen set's exit and unload, the profile saved, the
// world-definition entry found (the last of equal file names), and the new screen set
// read from the profile folder at the location asked for.
class ScreenSetChangeTest : public SceneFrameTest {
 protected:
  void SetUp() override {
    SceneFrameTest::SetUp();
    // The profile folder lies in the content folder, where files may be written.
    SetContentRoot(home.path());
    StorageFolder = home.path() + "/";
    WorldDefinition = TWorldDefinition();
    WorldDefinition.numberOfScreenSets = 3;
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    WorldDefinition.screenSet[1].filename = "data\\Garden.level";
    WorldDefinition.screenSet[2].filename = "DATA\\Garden.level";
    TProfile& profile = *engine.m_ProfileEngine->currProfile;
    profile.name = "Ada";
    profile.currentScreenSetID = 0;
    std::filesystem::create_directories(profile.ProfileFolder());
    ASSERT_TRUE(WriteScreenSet(profile.ProfileFolder() + "Study.level", {"Main"}));
    ASSERT_TRUE(WriteScreenSet(profile.ProfileFolder() + "Garden.level", {"Gate", "Pond"}));
    ASSERT_TRUE(LoadScreenSetFromFile(profile.ProfileFolder() + "Study.level"));
    CurrentScreen = 2;
  }
  void TearDown() override {
    SceneFrameTest::TearDown();
    WorldDefinition = TWorldDefinition();
    StorageFolder.clear();
    SetContentRoot("");
    nextLocationName.clear();
    CurrentScreenSetIndex = 0;
  }
  static bool WriteScreenSet(const std::string& path, const std::vector<std::string>& locations) {
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.nbLocations = static_cast<int32_t>(locations.size());
    for (size_t i = 0; i < locations.size(); ++i)
      CurrentScreenSet.location[i].key = TKeyWord{locations[i], static_cast<int32_t>(i)};
    CurrentScreenSet.defaultLocation = TKeyWord{locations[0], 0};
    return SaveScreenSetToFile(path);
  }
  // What GotoScreenSet leaves behind.
  static void Request(const std::string& file, const std::string& location) {
    NextScreenSetFile = file;
    PendingFadeTarget = file;
    nextLocationName = location;
    TransitionFadeTime = 250.0f;
    ScreenSetChangePending = true;
  }
  TProfile& Profile() { return *engine.m_ProfileEngine->currProfile; }
  TempDir home;
};

TEST_F(ScreenSetChangeTest, FadeThenCode102ThenTheNewScreenSetAtTheRequestedLocation) {
  Request("data\\Garden.level", "Pond");
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, 102);
  EXPECT_GT(ClosingAlpha, 0.0f);
  EXPECT_EQ(ScreenSetFileNamePart(loadedScreenSetFile), "Study.level") << "nothing changes while the fade runs";
  // The fade is over: the transition launches 102, which only ends the fade's request.
  ClosingAlpha = 0.0f;
  launchScreen(102);
  EXPECT_TRUE(PendingFadeTarget.empty());
  EXPECT_EQ(CurrentScreen, 2);
  ASSERT_FALSE(std::filesystem::exists(Profile().ProfileFolder() + "progress.save"));

  TransitionNextScreen = -1;
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, -1) << "no second fade";
  EXPECT_EQ(ScreenSetFileNamePart(loadedScreenSetFile), "Garden.level");
  EXPECT_EQ(CurrentScreenSet.currentLocation, 1) << "the location asked for";
  EXPECT_TRUE(nextLocationName.empty());
  EXPECT_EQ(Profile().currentScreenSetID, 2) << "the last entry of that file name";
  EXPECT_EQ(CurrentScreenSetIndex, 2);
  EXPECT_TRUE(std::filesystem::exists(Profile().ProfileFolder() + "progress.save")) << "the profile was saved";
  EXPECT_FALSE(ScreenSetUnloadPending) << "the old screen set's unload went through the world update";
  EXPECT_TRUE(NextScreenSetFile.empty());
  EXPECT_TRUE(SwitchFadeIn);
  EXPECT_EQ(CurrentScreen, 2);
  EXPECT_FLOAT_EQ(OpeningAlpha, 1.0f) << "the new screen opens with its fade";
  // The scene is interactive again once the opening fade is over.
  ManageGameFrame();
  EXPECT_TRUE(SwitchFadeIn);
  OpeningAlpha = 0.0f;
  ManageGameFrame();
  EXPECT_FALSE(SwitchFadeIn);
  EXPECT_FALSE(ScreenSetChangePending);
}

TEST_F(ScreenSetChangeTest, DuringADialogTheChangeHappensInTheNextFrameWithoutAFade) {
  engine.m_DialogManager = std::make_unique<UpDialog>();
  Request("data\\Garden.level", "Gate");
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, -1);
  EXPECT_EQ(ScreenSetFileNamePart(loadedScreenSetFile), "Garden.level");
  EXPECT_EQ(CurrentScreenSet.currentLocation, 0);
}

// A request with nothing to change to ends: the scene takes clicks again, at once for
// an empty name, after the fade for the file already shown; nothing else changes.
TEST_F(ScreenSetChangeTest, ARequestWithNothingToChangeToEndsAndTheSceneTakesClicksAgain) {
  struct Row {
    const char* file;
    bool fades;
  } const rows[] = {{"", false}, {"same", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string shown = loadedScreenSetFile;
    Request(std::string(row.file) == "same" ? shown : row.file, "Main");
    TransitionNextScreen = -1;
    if (row.fades) {
      Press();
      ManageGameFrame();
      EXPECT_EQ(TransitionNextScreen, 102);
      EXPECT_FALSE(WorldClick) << "no clicks while the fade runs";
      EXPECT_TRUE(ScreenSetChangePending);
      ClosingAlpha = 0.0f;
      launchScreen(102);
      TransitionNextScreen = -1;
    }
    Press();
    ManageGameFrame();
    EXPECT_TRUE(WorldClick) << "the press reaches the scene";
    EXPECT_FALSE(ScreenSetChangePending);
    EXPECT_TRUE(NextScreenSetFile.empty());
    EXPECT_EQ(TransitionNextScreen, -1) << "no fade";
    EXPECT_EQ(loadedScreenSetFile, shown) << "the screen set is not read again";
    EXPECT_EQ(Profile().currentScreenSetID, 0);
    EXPECT_FALSE(std::filesystem::exists(Profile().ProfileFolder() + "progress.save")) << "nothing saved";
  }
}

TEST_F(ScreenSetChangeTest, TheTutorialsFileGivesNoScreenSetNumber) {
  engine.m_DialogManager = std::make_unique<UpDialog>();
  Request("data\\tutorial.level", "Main");
  ManageGameFrame();
  EXPECT_EQ(Profile().currentScreenSetID, -1);
  EXPECT_EQ(CurrentScreenSetIndex, -1);
  EXPECT_TRUE(NextScreenSetFile.empty());
}

// A change to a file the world definition does not list launches the current screen set
// again (its number stays), and the log names the file; a listed file and the
// tutorial's file are no cause for a warning.
TEST_F(ScreenSetChangeTest, AFileTheWorldDefinitionLacksIsNamedInAWarning) {
  engine.m_DialogManager = std::make_unique<UpDialog>();
  ASSERT_TRUE(WriteScreenSet(Profile().ProfileFolder() + "Tower.level", {"TOP"}));
  struct Row {
    const char* file;
    bool warned;
    int32_t screenSet;
    const char* shown;  // the screen set read after the change
  } const rows[] = {{"data\\Tower.level", true, 0, "Study.level"}, {"data\\Garden.level", false, 2, "Garden.level"},
                    {"data\\tutorial.level", false, -1, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    log.Restart();
    Profile().currentScreenSetID = 0;
    CurrentScreenSetIndex = 0;
    loadedScreenSetFile = "data\\Study.level";
    Request(row.file, "TOP");
    ManageGameFrame();
    EXPECT_TRUE(NextScreenSetFile.empty()) << "the change was made";
    EXPECT_EQ(log.Has("Screen set change to " + std::string(row.file) + ": the world definition has no screen set"),
              row.warned)
        << log.Text();
    EXPECT_EQ(Profile().currentScreenSetID, row.screenSet);
    EXPECT_EQ(CurrentScreenSetIndex, row.screenSet);
    if (row.shown != nullptr) {
      EXPECT_EQ(ScreenSetFileNamePart(loadedScreenSetFile), row.shown);
    }
  }
}

}  // namespace
