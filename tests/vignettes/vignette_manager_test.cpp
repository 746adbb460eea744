// The vignette manager, the close-up base and the skip gauge with the real engine built
// in the test over the sample's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "core/scene_frame.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "core/world_events.h"
#include "services/dialog_display.h"
#include "platform/input.h"
#include "platform/main_thread.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "support/engine_fixture.h"
#include "vignettes/skip_timer.h"
#include "vignettes/vignette.h"
#include "vignettes/vignette_manager.h"
#include "vignettes/cello_jigsaw.h"
#include "vignettes/first_beacon.h"

namespace {

const char* const kCloseUpFile = "data\\TheaterAlley.level";

// A close-up that records its hooks in order.
class Recording : public TVignette {
 public:
  explicit Recording(std::vector<std::string>& calls) : TVignette(ECelloPuzzle), calls_(calls) {}
  void OnVignetteOpened() override { calls_.push_back("opened"); }
  void OnVignetteClosed() override { calls_.push_back("closed"); }
  void OnVignetteCloseCalled() override { calls_.push_back("close called"); }
  void OnFadeIn() override {
    calls_.push_back("fade in");
    TVignette::OnFadeIn();
  }
  void OnSkip() override { calls_.push_back("skip"); }

 private:
  std::vector<std::string>& calls_;
};

class VignetteManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordMainThread();  // as the program's start-up: the loader thread below is not it
    InstallLayerCallbacks();
    SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
    WindowActive = true;
    ChronoFactor = 1.0f;
    GameEngine = new TGameEngine();
    GameEngine->Initialize();
    InitGlobalData();
    GameEnginePublished = true;
    CurrentScreen = 2;
    manager_ = dynamic_cast<TVignetteManager*>(GameEngine->VignetteManager());
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    engine_fixture::FreeEngine();  // with the plain sprites InitGlobalData loaded
    SetContentRoot("");
    VignetteOpen = false;
    CurrentScreen = 0;
  }
  TProfile& GiveProfile() {
    GameEngine->ProfileEngine()->currProfile = std::make_unique<TProfile>("Ada");
    return *GameEngine->ProfileEngine()->currProfile;
  }
  // Frames of the real engine update, 16 ms each.
  void Step(int ms) {
    for (int t = 0; t < ms; t += 16) {
      FrameDuration = 16;
      GameEngine->Update();
    }
  }

  TestLog log_;
  TVignetteManager* manager_ = nullptr;
};

TEST_F(VignetteManagerTest, FactoryFollowsTheProfileAndLogsEachBuild) {
  // No profile: the two lines, nothing built.
  manager_->LoadVignettesToRAM(kCloseUpFile);
  EXPECT_EQ(manager_->GetVignette(ECelloPuzzle), nullptr);
  EXPECT_TRUE(log_.Has("Loading Vignette Into Memory: CelloPuzzle"));
  EXPECT_TRUE(log_.Has("Vignette Loaded Into Memory: CelloPuzzle"));

  TProfile& profile = GiveProfile();
  manager_->LoadVignettesToRAM(kCloseUpFile);
  TVignette* built = manager_->GetVignette(ECelloPuzzle);
  ASSERT_NE(built, nullptr);
  EXPECT_NE(dynamic_cast<TCelloPuzzleVignette*>(built), nullptr);
  EXPECT_EQ(dynamic_cast<TCelloPuzzleVignette&>(*built).SaveState(),
            profile.m_VignetteSaveStateManager->GetSaveState(ECelloPuzzle));
  // A second build of a loaded kind is freed: still the first one, alone.
  manager_->AddVignette(ECelloPuzzle);
  EXPECT_EQ(manager_->CurrentVignettes(), std::vector<TVignette*>{built});
  EXPECT_FALSE(built->m_InVRAM);
  EXPECT_FALSE(built->m_Root->Transform()->Visible());

  manager_->LoadVignettesToVRAM(kCloseUpFile);
  EXPECT_TRUE(built->m_InVRAM);
  EXPECT_EQ(built->m_Root->GetParent(), VignetteLayer);
  EXPECT_TRUE(log_.Has("Vignette Loaded Into VRAM: CelloPuzzle"));
  manager_->UnloadVignettesFromVRAM(kCloseUpFile);
  EXPECT_FALSE(built->m_InVRAM);
  EXPECT_EQ(built->m_Root->GetParent(), nullptr);
  EXPECT_TRUE(log_.Has("Vignette Unloaded from VRAM: CelloPuzzle"));

  manager_->UnloadVignettesFromRAM(kCloseUpFile);
  EXPECT_TRUE(manager_->CurrentVignettes().empty());
  EXPECT_TRUE(log_.Has("Unloaing Vignette: CelloPuzzle"));
  EXPECT_TRUE(log_.Has("Vignette Unloaded From RAM: CelloPuzzle"));

  // A completed puzzle is not built again; the upload builds what is missing.
  profile.m_VignetteSaveStateManager->GetSaveState(ECelloPuzzle)->SetCompleted(true);
  manager_->LoadVignettesToVRAM(kCloseUpFile);
  EXPECT_EQ(manager_->GetVignette(ECelloPuzzle), nullptr);
  profile.m_VignetteSaveStateManager->GetSaveState(ECelloPuzzle)->SetCompleted(false);
  manager_->LoadVignettesToVRAM(kCloseUpFile);
  EXPECT_NE(manager_->GetVignette(ECelloPuzzle), nullptr);
  // Four kinds, built in the row's order.
  manager_->LoadVignettesToRAM("data\\ChildrensRoom.level");
  std::vector<int32_t> kinds;
  for (TVignette* v : manager_->CurrentVignettes()) kinds.push_back(v->m_VignetteType);
  EXPECT_EQ(kinds, (std::vector<int32_t>{ECelloPuzzle, 31, 32, 34, 33}));
}

TEST_F(VignetteManagerTest, OpeningFadesInStopsTheWorldAndClosingReportsAfterTheFade) {
  TProfile& profile = GiveProfile();
  // With the billboard piece on the board the cello's skip gauge runs.
  dynamic_cast<TCelloPuzzleSaveState&>(*profile.m_VignetteSaveStateManager->GetSaveState(ECelloPuzzle)).m_PiecePlaced =
      true;
  manager_->LoadVignettesToVRAM(kCloseUpFile);
  TVignette* v = manager_->GetVignette(ECelloPuzzle);
  ASSERT_NE(v, nullptr);
  NonInteractive = true;
  ItemUnderMouse = 3;
  manager_->OpenVignette(ECelloPuzzle, -1);
  EXPECT_FALSE(NonInteractive);
  EXPECT_EQ(ItemUnderMouse, -1);
  EXPECT_TRUE(v->m_Open);
  EXPECT_TRUE(manager_->IsVignetteOpen(ECelloPuzzle));
  EXPECT_EQ(manager_->GetNumOpenVignettes(), 1);
  EXPECT_EQ(v->m_Root->Transform()->Alpha(), 0.0f);
  EXPECT_TRUE(v->m_ClickDrown->m_IsExecutingMouseEvents);
  EXPECT_FALSE(v->m_SkipTimer->m_skipButton->m_IsExecutingMouseEvents);
  Step(200);
  EXPECT_TRUE(VignetteOpen);
  EXPECT_TRUE(v->m_ClickDrown->m_IsExecutingMouseEvents) << "still fading in at 200 ms";
  Step(160);
  EXPECT_EQ(v->m_Root->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(v->m_ClickDrown->m_IsExecutingMouseEvents);
  EXPECT_TRUE(v->m_SkipTimer->m_skipButton->m_IsExecutingMouseEvents);
  // The close-up bound its record's gauge, and it charges while open.
  ASSERT_NE(v->m_SkipTimer->SaveState(), nullptr);
  EXPECT_TRUE(v->m_SkipTimer->SaveState()->m_skipActive);
  EXPECT_GT(v->m_SkipTimer->SaveState()->m_currSkipTime, 0.0f);

  manager_->CloseVignette(ECelloPuzzle, false);
  EXPECT_FALSE(manager_->IsVignetteOpen(ECelloPuzzle));
  EXPECT_TRUE(v->m_Open) << "open until its fade has ended";
  EXPECT_FALSE(v->m_SkipTimer->m_skipButton->m_IsExecutingMouseEvents);
  Step(400);
  EXPECT_TRUE(v->m_Close);
  EXPECT_FALSE(v->m_Open);
  EXPECT_FALSE(v->m_Root->Transform()->Visible());
  EXPECT_FALSE(v->m_VignetteRoot->Transform()->Visible());
  Step(16);
  EXPECT_FALSE(VignetteOpen);
  // Reopening starts again from alpha 0.
  manager_->OpenVignette(ECelloPuzzle, -1);
  EXPECT_EQ(v->m_Root->Transform()->Alpha(), 0.0f);
  EXPECT_TRUE(v->m_Root->Transform()->Visible());
}

TEST_F(VignetteManagerTest, ACloseWithoutFadeReportsFirstAndTheOpenerOnlyOnce) {
  std::vector<std::string> calls;
  Recording v(calls);
  v.m_ScriptItemOpened = -2;  // the level; none is current, so nobody hears it
  v.OpenVig();
  HeldItemPressed = true;
  EXPECT_TRUE(v.CloseVignette(false, false));
  EXPECT_FALSE(HeldItemPressed);
  EXPECT_EQ(calls, (std::vector<std::string>{"opened", "closed", "close called"}));
  EXPECT_EQ(v.m_ScriptItemOpened, -1);
  EXPECT_TRUE(v.m_Close);
  EXPECT_FALSE(v.m_Root->Transform()->Visible());
  EXPECT_TRUE(v.m_ClickDrown->m_IsExecutingMouseEvents) << "the guard stays on until the next opening";
  // A blocked close is refused unless forced.
  v.m_BlockVignetteClose = true;
  calls.clear();
  EXPECT_FALSE(v.CloseVignette(false, true));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(v.CloseVignette(true, false));
  EXPECT_FALSE(v.OnDialogClosed("ANY"));
}

TEST_F(VignetteManagerTest, TheGaugeFillsOnceAndSkipsOnce) {
  TProfile& profile = GiveProfile();
  std::vector<std::string> calls;
  Recording v(calls);
  TVignetteBaseSaveState record;
  v.EnableSkip(&record);
  v.SetSkipActive(true);
  v.LoadToVRAM();
  v.OpenVig();
  Step(400);
  TSkipTimer& gauge = *v.m_SkipTimer;
  EXPECT_TRUE(gauge.m_skipFillerRoot->Transform()->Visible());
  record.m_SkipTimerSaveState->m_currSkipTime = 59999.0f - 16.0f;
  Step(16);
  EXPECT_FLOAT_EQ(record.m_SkipTimerSaveState->m_currSkipTime, 59999.0f);
  EXPECT_LT(gauge.FillerFraction(), 1.0f);
  gauge.m_skipButton->ExecuteMouseEventCallBackNoParam(MouseLeftButtonPressEvent);
  EXPECT_EQ(profile.m_NumSkipsUsed, 0);
  EXPECT_TRUE(calls.empty() || calls.back() != "skip");
  Step(16);
  EXPECT_FLOAT_EQ(record.m_SkipTimerSaveState->m_currSkipTime, 60015.0f) << "not clamped";
  gauge.m_skipButton->ExecuteMouseEventCallBackNoParam(MouseLeftButtonPressEvent);
  EXPECT_EQ(profile.m_NumSkipsUsed, 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "skip"), 1);
  EXPECT_FALSE(gauge.m_skipFillerRoot->Transform()->Visible());
  EXPECT_FALSE(record.m_SkipTimerSaveState->m_skipActive);
  EXPECT_FLOAT_EQ(record.m_SkipTimerSaveState->m_currSkipTime, 60015.0f) << "the charge stays";
  // Switched on again, the gauge is full at once.
  v.SetSkipActive(true);
  Step(16);
  EXPECT_FLOAT_EQ(gauge.FillerFraction(), 1.0f);
}

TEST_F(VignetteManagerTest, OpeningAnotherHidesOneFadingOutAndUnloadReportsAtOnce) {
  GiveProfile();
  manager_->LoadVignettesToVRAM("data\\ChildrensRoom.level");
  TVignette* a = manager_->GetVignette(31);
  TVignette* b = manager_->GetVignette(32);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  manager_->OpenVignette(31, -1);
  Step(400);
  manager_->CloseVignette(31, false);
  manager_->OpenVignette(32, -1);
  EXPECT_FALSE(a->m_VignetteRoot->Transform()->Visible());
  EXPECT_FALSE(a->m_Open);
  EXPECT_TRUE(b->m_Open);
  Step(400);
  EXPECT_TRUE(a->m_Close) << "its fade still ended";
  manager_->UnloadVignettes();
  EXPECT_TRUE(manager_->CurrentVignettes().empty());
  EXPECT_EQ(manager_->GetNumOpenVignettes(), 0);
}

// The lists are shared: the loading thread builds and removes (loading the close-up's
// pictures) while the main thread opens, runs real frames and closes. Removed vignettes
// wait for the main thread, which frees them (and their pictures) in its next update.
TEST_F(VignetteManagerTest, ALoaderThreadBuildsAndRemovesWhileTheMainThreadOpensAndCloses) {
  GiveProfile();
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) {
      manager_->LoadVignettesToRAM(kCloseUpFile);
      manager_->UnloadVignettesFromRAM(kCloseUpFile);
    }
    done = true;
  });
  int opened = 0;
  int frames = 0;
  while (!done) {
    manager_->OpenVignette(ECelloPuzzle, -1);
    opened += manager_->IsVignetteOpen(ECelloPuzzle) ? 1 : 0;
    Step(16);
    manager_->CloseVignette(ECelloPuzzle, false);
    Step(16);
    frames += 2;
  }
  loader.join();
  EXPECT_GT(frames, 0);
  EXPECT_TRUE(manager_->CurrentVignettes().empty());
  EXPECT_EQ(manager_->GetNumOpenVignettes(), 0);
  Step(16);  // frees what the loading thread handed over
  Step(16);
  EXPECT_FALSE(VignetteOpen);
}

// The interleaving the lists are shared for: while the main thread is inside an open
// close-up's Update (its puzzle code), the loading thread removes that very close-up and
// builds another. The loading thread does not wait for the frame; the close-up stays
// whole until the frame's walk is over, is not updated again, and the next update frees it.
TEST_F(VignetteManagerTest, TheLoadingThreadRemovesACloseUpInsideItsUpdateWithoutWaitingAndTheNextUpdateFreesIt) {
  GiveProfile();
  const char* const beaconFile = "data\\Ch2BeaconVignette.level";
  std::thread([&] { manager_->LoadVignettesToRAM(beaconFile); }).join();
  manager_->LoadVignettesToVRAM(beaconFile);
  auto* beacon = dynamic_cast<TFirstBeaconVignette*>(manager_->GetVignette(EFirstBeacon));
  ASSERT_NE(beacon, nullptr);
  manager_->OpenVignette(EFirstBeacon, -1);
  Step(16);
  const TBaseSceneNode* root = beacon->m_Root;
  ASSERT_EQ(root->GetParent(), VignetteLayer);
  auto underLayer = [root] {
    const auto& children = VignetteLayer->Children();
    return std::find(children.begin(), children.end(), root) != children.end();
  };

  std::thread loader;
  std::promise<void> loaded;
  bool loaderFinishedInUpdate = false;
  bool goneFromTheLists = false;
  int updatesAfterRemoval = 0;
  beacon->m_Deferred.Add([&] {
    // Runs inside the beacon's Update, on the main thread.
    loader = std::thread([&] {
      manager_->UnloadVignettesFromRAM(beaconFile);
      manager_->LoadVignettesToRAM(kCloseUpFile);
      loaded.set_value();
    });
    // Generous: the loading thread only has to take the lists' lock and build a close-up.
    loaderFinishedInUpdate = loaded.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    goneFromTheLists = manager_->GetVignette(EFirstBeacon) == nullptr && !manager_->IsVignetteOpen(EFirstBeacon) &&
                       manager_->GetNumOpenVignettes() == 0 && manager_->GetVignette(ECelloPuzzle) != nullptr;
    // The close-up whose code is running is still whole.
    beacon->m_Root->Transform()->SetVisible(beacon->m_Root->Transform()->Visible());
    beacon->m_Deferred.Add([&] { ++updatesAfterRemoval; });
  });
  Step(16);
  if (loader.joinable()) loader.join();
  EXPECT_TRUE(loaderFinishedInUpdate) << "the loading thread waited for the close-up's update";
  EXPECT_TRUE(goneFromTheLists);
  EXPECT_TRUE(underLayer()) << "handed to the main thread, not yet freed";
  Step(16);
  EXPECT_FALSE(underLayer()) << "freed by the next update";
  EXPECT_EQ(updatesAfterRemoval, 0) << "a removed close-up is not updated again";
  EXPECT_EQ(manager_->CurrentVignettes(), std::vector<TVignette*>{manager_->GetVignette(ECelloPuzzle)});
}

TEST_F(VignetteManagerTest, TheDialogHookIsInstalledAndACutScenesVignetteIsForgottenAtItsEnd) {
  ASSERT_TRUE(static_cast<bool>(DialogHooks.VignetteDialogClosed)) << "installed at start-up";
  DialogHooks.VignetteDialogClosed(ECelloPuzzle, "PUZZLE_DIALOG_CelloPuzzle");  // none loaded: nothing
  CutsceneTriggerVignette = ECelloPuzzle;
  ProcessCutsceneCompletedEvent();
  EXPECT_EQ(CutsceneTriggerVignette, 64) << "reset even when nobody heard it";
}

}  // namespace
