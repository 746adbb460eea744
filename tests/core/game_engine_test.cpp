// The engine object: its creation order, its layers, one frame's update order, the
// tutorial nudge, the software renderer's retries and the logged order of its
// destruction, with recording managers put in through the engine's factories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "platform/input.h"
#include "platform/os/content_path.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/utilities.h"
#include "platform/render_test_support.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "core/level_manager.h"
#include "scene/animation/animation_engine.h"
#include "scene/mouse_handler.h"
#include "scene/particles/particle_engine.h"
#include "services/achievement_display.h"
#include "services/dialog_manager.h"
#include "services/inventory_items_manager.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "services/glint_manager.h"
#include "services/inventory_manager.h"
#include "services/inventory_test_support.h"
#include "services/item_flights.h"
#include "services/sweeteners.h"
#include "services/top_bar.h"
#include "services/ui_bar.h"

namespace {

// One log shared by the recording managers and the wrapped factories, so the order between
// different objects can be compared as one list. It is global and outlives the engine, which lets
// a test read it after the managers are gone.
std::vector<std::string> Calls;

// The two counts are set by a test through the fixture's vignettes_ pointer and read back by the
// engine when it decides whether glints may show.
struct RecVignettes : IVignetteManager {
  void Update() override { Calls.push_back("vignettes"); }
  void PrepDestroy() override {}
  int32_t GetNumOpenVignettes() const override { return open; }
  int32_t GetNumPersistentVignettesOpen() const override { return persistent; }
  void UnloadVignettes() override {}
  int32_t open = 0, persistent = 0;
};
struct RecMenus : IMenuEngine {
  void Update(float) override { Calls.push_back("menus"); }
  void OnLanguageChanged() override {}
  void ShowPauseMenu() override { Calls.push_back("pause menu"); }
  void ShowMainMenu() override {}
  void OnTitleScreenShow() override {}
  void OnTitleScreenExit() override {}
  bool IsPauseOptionsOrHelpActiveVisible() const override { return false; }
};
struct RecTopBar : TTopBar {
  using TTopBar::TTopBar;
  void Update() override { Calls.push_back("tip banner"); }
};
struct RecGlints : TGlintManager {
  using TGlintManager::TGlintManager;
  // The argument becomes part of the recorded name, so a test sees the engine's decision as well
  // as the call.
  void Update(bool mayShow) override { Calls.push_back(mayShow ? "glints shown" : "glints hidden"); }
};
struct RecSweeteners : TSoundSweetnersManager {
  void Update(float) override { Calls.push_back("sweeteners"); }
};
// Forgetting an item writes into the manager itself, so a call on a freed manager is a
// use after free that the sanitiser build reports.
struct RecUIBar : TUIBar {
  using TUIBar::TUIBar;
  // Both pushes are needed: Calls gives the order across managers, but it is global, so only the
  // write to the member touches this object's own memory.
  void ForgetItem(TInventoryItem*) override { forgotten.push_back("toolbar"); Calls.push_back("toolbar forgets"); }
  std::vector<std::string> forgotten;
};
struct RecFlying : TItemFoundAnimManager {
  using TItemFoundAnimManager::TItemFoundAnimManager;
  void OnInventoryItemDeleted(TInventoryItem*) override { forgotten.push_back("flying"); Calls.push_back("flying forgets"); }
  std::vector<std::string> forgotten;
};

// Wraps a factory so that it records the manager's name when it runs.
template <class F>
F Recorded(const char* name, F make) {
  // The old factory is copied into the lambda, so assigning the result back to the same
  // EngineFactories member does not make it call itself. F is also the return type, which is why
  // the replacement lambdas below are wrapped in an explicit std::function first: the recording
  // lambda could not convert to another lambda's type.
  return [name, make](auto... args) {
    Calls.push_back(name);
    return make(args...);
  };
}

class GameEngineTest : public ::testing::Test {
 protected:
  // Wraps every factory named here so that its run is logged. Some keep making the real manager,
  // and the others are replaced by recording ones. This must happen before the engine's
  // Initialize, which is when the factories run.
  void SetUp() override {
    saved_ = EngineFactories;
    SetContentRoot(content_.path());
    Calls.clear();
    TEngineFactories& f = EngineFactories;
    f.CleanUpManager = Recorded("clean-up", f.CleanUpManager);
    f.DebugInfo = Recorded("debug info", f.DebugInfo);
    f.SoundManager = Recorded("sound", f.SoundManager);
    f.MusicManager = Recorded("music", f.MusicManager);
    f.AnimationEngine = Recorded("animation", f.AnimationEngine);
    f.InventoryItemsManager = Recorded("item catalogue", f.InventoryItemsManager);
    // The engine owns the manager, and vignettes_ merely points at it, so the pointer is good only
    // after Initialize and while the engine's managers live.
    f.VignetteManager = Recorded("vignettes", std::function<std::unique_ptr<IVignetteManager>()>(
                                                  [this] { auto v = std::make_unique<RecVignettes>(); vignettes_ = v.get(); return std::unique_ptr<IVignetteManager>(std::move(v)); }));
    f.LevelSceneGraphManager = Recorded("levels", f.LevelSceneGraphManager);
    f.DialogManager = Recorded("dialogs", f.DialogManager);
    f.TimerManager = Recorded("timers", f.TimerManager);
    f.GlintManager = Recorded("glints", std::function<std::unique_ptr<TGlintManager>(TBaseSceneNode*)>(
                                            [](TBaseSceneNode* l) { return std::make_unique<RecGlints>(l); }));
    f.SoundSweetnersManager = Recorded("sweeteners", std::function<std::unique_ptr<TSoundSweetnersManager>()>(
                                                         [] { return std::make_unique<RecSweeteners>(); }));
    f.ItemAnimationManager = Recorded("flying items", std::function<std::unique_ptr<TItemFoundAnimManager>(TBaseSceneNode*)>(
                                                          [](TBaseSceneNode* l) { return std::make_unique<RecFlying>(l); }));
    f.MouseHandler = Recorded("mouse handler", f.MouseHandler);
    f.ParticleEngine = Recorded("particles", f.ParticleEngine);
    f.TopBar = Recorded("tip banner", std::function<std::unique_ptr<TTopBar>(TBaseSceneNode*)>(
                                          [](TBaseSceneNode* l) { return std::make_unique<RecTopBar>(l); }));
    f.UIBar = Recorded("toolbar", std::function<std::unique_ptr<TUIBar>(TBaseSceneNode*)>(
                                      [](TBaseSceneNode* l) { return std::make_unique<RecUIBar>(l); }));
    f.AchievementDisplayManager = Recorded("achievements", f.AchievementDisplayManager);
    f.ProfileEngine = Recorded("profiles", f.ProfileEngine);
    f.MenuEngine = Recorded("menus", std::function<std::unique_ptr<IMenuEngine>(TBaseSceneNode*)>(
                                         [](TBaseSceneNode*) { return std::make_unique<RecMenus>(); }));
    savedScreen_ = CurrentScreen;
    // EngineFrameTime gives 0 for an inactive window, and the tests below count on time passing.
    WindowActive = true;
    ChronoFactor = 1.0f;
  }
  void TearDown() override {
    // The engine goes first, while the content directory and the globals it was running with are
    // still in place. The flags reset below are globals that would otherwise carry over into the
    // next test.
    engine_.reset();
    EngineFactories = saved_;
    SetContentRoot("");
    CurrentScreen = savedScreen_;
    WorldLive = false;
    MenuOpen = false;
    NumMenusOpen = 0;
  }
  // Drops the creation names from the log, so a test that uses this sees only what happens
  // afterwards. The creation order test initializes the engine by hand because it needs those
  // names.
  void Build() {
    engine_ = std::make_unique<TGameEngine>();
    engine_->Initialize();
    Calls.clear();
  }
  // Needs a built engine. The profile engine owns the profile, so the reference dies with that
  // engine or when another profile takes its place.
  TProfile& GiveProfile() {
    engine_->ProfileEngine()->currProfile = std::make_unique<TProfile>("Ada");
    return *engine_->ProfileEngine()->currProfile;
  }
  // The duration is in milliseconds: 90 frames of 500 make 45 seconds.
  void Frames(int count, int32_t duration) {
    for (int i = 0; i < count; ++i) {
      FrameDuration = duration;
      engine_->Update();
    }
  }

  TestLog log_;
  TempDir content_;
  TEngineFactories saved_;
  std::unique_ptr<TGameEngine> engine_;
  RecVignettes* vignettes_ = nullptr;
  int32_t savedScreen_ = 0;
};

TEST_F(GameEngineTest, CreatesItsManagersInOrderAndBuildsTheLayers) {
  engine_ = std::make_unique<TGameEngine>();
  engine_->Initialize();
  // Some of these names are also logged by a manager's Update, but no frame has run yet, so each
  // entry here is a factory call.
  EXPECT_EQ(Calls, (std::vector<std::string>{"clean-up", "debug info", "sound", "music", "animation",
                                             "item catalogue", "vignettes", "levels", "dialogs", "timers", "glints",
                                             "sweeteners", "flying items", "mouse handler", "particles", "tip banner",
                                             "toolbar", "achievements", "profiles", "menus"}));
  // Ten layers in render order under the scene root; the above-cursor root apart,
  // holding the hidden red ring.
  ASSERT_NE(SceneRoot, nullptr);
  EXPECT_EQ(SceneRoot->Children(), (std::vector<TBaseSceneNode*>{GlintsLayer, VignetteLayer, TipBannerLayer,
                                                                  UIBarLayer, FlyingItemsLayer, MenuLayer,
                                                                  DialogLayer, CursorLayer, AchievementLayer,
                                                                  MouseFollowLayer}));
  EXPECT_TRUE(SceneRoot->m_Smoothed);
  ASSERT_NE(OverlayRoot, nullptr);
  EXPECT_EQ(OverlayRoot->GetParent(), nullptr);
  ASSERT_EQ(OverlayRoot->Children().size(), 1u);
  EXPECT_EQ(OverlayRoot->Children()[0], engine_->m_RedRing);
  EXPECT_EQ(engine_->m_RedRing->Name(), "RedRing");
  EXPECT_FALSE(engine_->m_RedRing->Transform()->Visible());
  ASSERT_EQ(engine_->m_MatrixStack.size(), 1u);
  // Initialize stops short of 100: loading is not complete when it returns.
  EXPECT_EQ(LoadingPercentage.load(), 80);
  // The lower layers reach the managers through their own pointers.
  EXPECT_EQ(ActiveUIBar, engine_->UIBar());
  EXPECT_EQ(ActiveItemAnimationManager, engine_->ItemAnimationManager());
}

TEST_F(GameEngineTest, OneFrameUpdatesTheManagersInOrder) {
  Build();
  struct Row {
    int32_t screen;
    int32_t open, persistent;
    std::vector<std::string> calls;
  };
  // Glints may show on screen 2 while no vignette beyond the persistent ones is open: 1 open and 1
  // persistent leaves none, 2 open and 1 persistent leaves one and hides them. Screen 4 hides them
  // with nothing open, yet their Update still runs, while the sweeteners are skipped.
  const std::vector<Row> rows = {
      {2, 0, 0, {"vignettes", "tip banner", "menus", "glints shown", "sweeteners"}},
      {2, 1, 1, {"vignettes", "tip banner", "menus", "glints shown", "sweeteners"}},
      {2, 2, 1, {"vignettes", "tip banner", "menus", "glints hidden", "sweeteners"}},
      {4, 0, 0, {"vignettes", "tip banner", "menus", "glints hidden"}},
  };
  for (const Row& row : rows) {
    CurrentScreen = row.screen;
    vignettes_->open = row.open;
    vignettes_->persistent = row.persistent;
    // The rows share one engine, so the previous row's calls have to go before the frame runs.
    Calls.clear();
    Frames(1, 16);
    EXPECT_EQ(Calls, row.calls) << "screen " << row.screen << ", " << row.open << " open";
    EXPECT_EQ(VignetteLayer->Transform()->Visible(), row.screen == 2);
  }
  // The menu count alone is changed; the frame itself must turn it into the MenuOpen flag.
  NumMenusOpen = 1;
  Frames(1, 16);
  EXPECT_TRUE(MenuOpen);
}

// A frame counts for at most 500 ms, so a 3000 ms stall advances the game by 500. That makes 500
// the longest step the other tests can pass to Frames without losing time.
TEST(EngineFrameTime, IsCappedWhileActiveAndZeroWhileInactive) {
  const struct {
    float duration;
    bool active;
    float expected;
  } rows[] = {{16, true, 16}, {500, true, 500}, {3000, true, 500}, {3000, false, 0}, {16, false, 0}};
  for (const auto& row : rows) EXPECT_EQ(EngineFrameTime(row.duration, row.active), row.expected) << row.duration;
}

TEST_F(GameEngineTest, NudgesOncePerProfileAfterFortyFiveSecondsWithoutADialog) {
  Build();
  TProfile& profile = GiveProfile();
  CurrentScreen = 2;
  WorldLive = true;
  TDialogManager& dialogs = *engine_->DialogManager();

  // A dialog up holds the countdown.
  TutorialNudgeCountdown = TutorialNudgeDelay;
  dialogs.ShowDialog("intro", "");
  // 100 frames of 500 ms are 50 seconds, longer than the whole delay, so a countdown that ran
  // behind the dialog would show.
  Frames(100, 500);
  EXPECT_EQ(TutorialNudgeCountdown, TutorialNudgeDelay);
  dialogs.ClearDialog();
  // So does an open menu.
  MenuOpen = true;
  Frames(10, 500);
  EXPECT_EQ(TutorialNudgeCountdown, TutorialNudgeDelay);
  MenuOpen = false;

  Frames(90, 500);  // exactly 45 s: not yet below zero
  EXPECT_FALSE(dialogs.IsDialogUp());
  // The countdown stands at exactly zero after the 90 frames, and this one takes it below, which
  // fires the nudge. The nudge also brings up the toolbar and marks the profile.
  Frames(1, 500);
  EXPECT_EQ(dialogs.GetCurrentDialogDisplayedString(), "tutorial_gentlenudge");
  EXPECT_TRUE(engine_->UIBar()->IsShown());
  EXPECT_TRUE(profile.m_hasNoticedHint);

  dialogs.ClearDialog();
  // The countdown is wound up again so that a spent one cannot be what keeps the second nudge
  // away. The 200 frames make 100 seconds, more than twice the delay.
  TutorialNudgeCountdown = TutorialNudgeDelay;
  Frames(200, 500);
  EXPECT_FALSE(dialogs.IsDialogUp()) << "once per profile";
  // 100 + 10 + 90 + 1 + 200 = 401 frames, so play time also runs while a dialog or a menu holds
  // the countdown.
  EXPECT_EQ(profile.m_GameTimePlayed, 401 * 500.0f) << "scene time counts on screen 2";
}

TEST_F(GameEngineTest, DestroysInItsLoggedOrderAndItemsFreedLastTouchNothingFreed) {
  Build();
  TProfile& profile = GiveProfile();
  // One item stays in the inventory and one goes on the cursor, so that both places hold something
  // when the shutdown starts.
  GiveItem(*profile.m_InventoryManager, "Quill");
  profile.m_InventoryManager->SetItemOnCursor(GiveItem(*profile.m_InventoryManager, "Key"), false);
  // Must come before Destroy; it takes the item off the cursor while the managers still exist.
  engine_->PrepDestroy();
  EXPECT_EQ(profile.m_InventoryManager->GetItemOnCursor(), nullptr);
  // Leaves only what Destroy writes in the log to be searched.
  log_.Restart();
  engine_->Destroy();
  const std::vector<std::string> lines = {
      "Disposing Matrix Stack", "Disposing Menu System", "Disposing Top Bar", "Disposing Vignette Manager",
      "Disposing SceneGraph Manager", "Disposing UI Bar", "Disposing Time Manager", "Disposing Debug Info",
      "Disposing Glint Manager", "Disposing Sweetners Manager", "Disposing Inventory Items Manager",
      "Disposing Dialog Manager", "Disposing Achievement Display Manager", "Disposing Item Animation Manager",
      "Disposing Root Scene Nodes", "Disposing Above Cursor Scene Nodes", "Disposing Sound Manager",
      "Disposing Music Manager", "Disposing Profile Engine", "Disposing Particle Engine",
      "Disposing Animation Engine", "Disposing Mouse Handler", "Disposing Clean Up Manager"};
  const std::string text = log_.Text();
  size_t at = 0;
  for (const std::string& line : lines) {
    // The search starts behind the previous match, so a line logged too early counts as missing.
    // Other lines may stand in between. The colon and the line end pin the whole message, not just
    // part of a longer one.
    const size_t found = text.find(":" + line + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
    at = found + 1;
  }
  // The items went with the profile engine, after the toolbar and the flying items.
  EXPECT_TRUE(Calls.empty()) << Calls.front();
  // The engine object itself is still alive here, so its accessors can be asked; they and the
  // globals must be null, not left pointing at freed managers.
  EXPECT_EQ(engine_->UIBar(), nullptr);
  EXPECT_EQ(engine_->ProfileEngine(), nullptr);
  EXPECT_EQ(SceneRoot, nullptr);
  EXPECT_EQ(OverlayRoot, nullptr);
  EXPECT_EQ(CursorLayer, nullptr);
  EXPECT_EQ(ActiveUIBar, nullptr);
  EXPECT_EQ(ActiveItemAnimationManager, nullptr);
}

TEST_F(GameEngineTest, InventoryItemsTellTheLiveToolbarAndFlyingItems) {
  Build();
  TProfile& profile = GiveProfile();
  GiveItem(*profile.m_InventoryManager, "Quill");
  // Clearing the container frees the item while both managers live, the opposite case to the
  // destruction test: each is told once, the toolbar first.
  profile.m_InventoryManager->m_Inventory.clear();
  EXPECT_EQ(Calls, (std::vector<std::string>{"toolbar forgets", "flying forgets"}));
}

TEST_F(GameEngineTest, EscapeReturnsTheHeldItemClosesTheDialogOrOpensThePauseMenu) {
  Build();
  TProfile& profile = GiveProfile();
  TDialogManager& dialogs = *engine_->DialogManager();
  // One key press deals with a held item and a dialog together, as the third row shows. The pause
  // menu opens only when there was neither. Each row ends with an empty cursor and no dialog,
  // which the next one starts from.
  const struct {
    bool held, dialog;
    bool pause;
  } rows[] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
  for (const auto& row : rows) {
    Calls.clear();
    if (row.held) profile.m_InventoryManager->SetItemOnCursor(GiveItem(*profile.m_InventoryManager, "Key"), false);
    // A dialog takes its click once it has faded in and waited a second; its fade-out
    // then ends it.
    if (row.dialog) {
      dialogs.ShowDialog("hello", "");
      // 14 steps of 100 ms give 1.4 seconds, enough for the fade-in and the one-second wait. The
      // animation engine is stepped directly because a full engine frame would log the managers'
      // updates in Calls.
      for (int frame = 0; frame < 14; ++frame) engine_->AnimationEngine()->Update(100.0f);
    }
    ProcessEscapeKey(*engine_);
    // These 400 ms let the fade-out finish; until then the dialog could still count as up.
    for (int frame = 0; frame < 4; ++frame) engine_->AnimationEngine()->Update(100.0f);
    EXPECT_EQ(profile.m_InventoryManager->GetItemOnCursor(), nullptr) << row.held << row.dialog;
    EXPECT_FALSE(dialogs.IsDialogUp()) << row.held << row.dialog;
    EXPECT_EQ(Calls == std::vector<std::string>{"pause menu"}, row.pause) << row.held << row.dialog;
  }
}

TEST_F(GameEngineTest, SoftwareRendererRetriesTheHardwareOneThreeTimes) {
  ResetRendererState();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The renderer has to be running in software before the engine is built, since the retries apply
  // to that state.
  ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Scrivel", tSoftware));
  Build();
  // The retry counters are globals that the fixture does not reset, so the test starts them from
  // zero itself.
  RetryTime = 0.0f;
  RetryCount = 0;
  // No hardware back end starts on the dummy driver: the restore's last step stands for a
  // switch that falls back to the software back end.
  CreateWorkSpritesHook = [] {
    // With the software back end already running there is nothing to fall back from.
    if (RendererType == tSoftware) return;
    // After the failed mode change SDL's video information is stale: start video afresh.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    InitializeRenderer(640, 480, 0, 0, -1, false, "Scrivel", tSoftware);
  };
  // Each failed try waits a second between its set-up attempts, for a real device to come
  // back; the dummy driver never does, and the test would sleep a minute for nothing.
  const auto savedSleep = RendererSleep;
  RendererSleep = [](uint32_t) {};
  CurrentScreen = 4;
  log_.Restart();
  // Counts the switch messages since the log was restarted, so the result is a running total and
  // not the tries of one row.
  const auto switches = [&] {
    const std::string text = log_.Text();
    int count = 0;
    for (size_t at = text.find("Switching to HARDWARE renderer"); at != std::string::npos;
         at = text.find("Switching to HARDWARE renderer", at + 1))
      ++count;
    return count;
  };
    // 0.5 s frames: a try every 60 frames of game time.
  const struct {
    // Frames add up from row to row: 59 make 29.5 seconds and no try, one more reaches 30 seconds
    // and the first. The last 300 would be time for five further tries, but the total stays at
    // three.
    int frames;
    int tries;
  } rows[] = {{59, 0}, {1, 1}, {59, 1}, {1, 2}, {60, 3}, {300, 3}};
  for (const auto& row : rows) {
    Frames(row.frames, 500);
    EXPECT_EQ(switches(), row.tries);
  }
  CreateWorkSpritesHook = nullptr;
  RendererSleep = savedSleep;
  // The engine is destroyed here, ahead of the renderer state, instead of being left to TearDown,
  // whose own reset then finds nothing to do. The hook, the sleep function and the environment
  // variable are process-wide and have to be put back for later tests.
  engine_.reset();
  ResetRendererState();
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
