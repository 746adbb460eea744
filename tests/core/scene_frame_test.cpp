// The scene screen's frame around the world update: the fade before a screen-set change,
// putting a held item back on a click, the press a scene node takes, and the end of a
// move between two locations.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/level_file.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/screen_set.h"
#include "core/transitions.h"
#include "core/world.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "services/ui_bar.h"
#include "scene/animation/listeners.h"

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
    FrameMouseX = FrameMouseY = 0.5f;
    FrameElapsedTime = 0.0f;
    MoveProgress = 0.0f;
    MoveDuration = 0.0f;
  }
  TInventoryManager& Inventory() { return *engine.m_ProfileEngine->currProfile->m_InventoryManager; }
  void Hold(const std::string& name) { Inventory().SetItemOnCursor(Inventory().AddItem(name), false); }
  static void Press() {
    FramePreviousLeftHeld = false;
    FrameLeftHeld = true;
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
}

TEST_F(SceneFrameTest, AnItemSentToTheToolbarShowsItWithAutoHideUnlessLocked) {
  TUIBar bar(nullptr);
  ActiveUIBar = &bar;
  TInventoryItem* item = Inventory().AddItem("Quill");
  for (const bool locked : {false, true}) {
    bar.SetLock(locked);
    bar.OnHideFinished();
    SendToolToBar(item, 100.0f, 700.0f, false);
    EXPECT_TRUE(bar.IsShown()) << locked;
    EXPECT_EQ(bar.m_TriggerFadeOutListener->m_TriggerListener, !locked) << "auto-hide armed";
  }
  ActiveUIBar = nullptr;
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

}  // namespace
