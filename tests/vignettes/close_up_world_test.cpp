// A close-up in a small real world, driven by the clock and the mouse: opened by the
// level, its fades, its veil, the skip gauge, its close reported to the level, the world
// stopped behind it and a held item sent home from the toolbar strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "core/level_base.h"
#include "core/level_manager.h"
#include "core/save_state_registries.h"
#include "scene/transform.h"
#include "vignettes/skip_timer.h"

namespace content_test {
namespace {

// The level object of the underground screen set: it only notes the close-ups it hears of.
class ListeningLevel : public TBaseLevelSceneGraph {
 public:
  ListeningLevel() : TBaseLevelSceneGraph("Main", EDozidaziRoom) {}
  void OnVignetteClosed(const std::string& name) override { closed.push_back(name); }
  std::vector<std::string> closed;
};

const char* const kLeverScript =
    "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  PlaySoundEvent('SFX_Lever');\r\nend;\r\n\r\nbegin\r\nend.\r\n";
// The pedestal opens the close-up under test and hears of its close.
std::string PedestalScript(const std::string& closeUp) {
  return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  LaunchVignette('" + closeUp +
         "', 'Pedestal');\r\nend;\r\n\r\n"
         "procedure OnVignetteClosed(VignetteName: string);\r\nbegin\r\n  ShowTip('TIP_PEDESTAL_CLOSED');\r\nend;\r\n\r\n"
         "begin\r\nend.\r\n";
}

// A small world of one screen set whose level hosts the close-up under test; the world's
// item that opens it keeps the name "Pedestal", and a lever beside it plays a sound.
class CloseUpWorld : public ContentWorld {
 protected:
  CloseUpWorld(int32_t kind, const std::string& name, const std::string& screenSet, const std::string& levelFile)
      : kind_(kind), name_(name), levelFile_(levelFile) {
    art.Manifest("vignettes");
    art.Manifest("closeups_four");
    art.Declare("data/Art/levels/underground2b.jpg", 1024, 768);
    art.Declare("data/Art/levels/pedestal.png", 96, 128);
    art.Declare("data/Art/levels/lever.png", 60, 60);
    sounds = {"SFX_OpenVig", "SFX_SkipPuzzle", "SFX_Lever"};
    screenSets = {{screenSet,
                   "data\\" + levelFile,
                   "data\\Art\\levels\\underground2b.jpg",
                   {{"Pedestal", "data\\Art\\levels\\pedestal.png", 96, 128, 512, 560, PedestalScript(name)},
                    {"Lever", "data\\Art\\levels\\lever.png", 60, 60, 120, 500, kLeverScript}},
                   "Main",
                   {"TOOL_Chalk"}}};
    screenSet_ = screenSet;
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter(screenSet_);
    auto level = std::make_unique<ListeningLevel>();
    level_ = level.get();
    GameEngine->LevelSceneGraphManager()->AddLocation(levelFile_, "Main", std::move(level));
    pedestal_ = Vignettes().GetVignette(kind_);
  }
  TVignetteBaseSaveState& Record() { return *Profile().m_VignetteSaveStateManager->GetSaveState(kind_); }

  int32_t kind_;
  std::string name_, levelFile_, screenSet_;
  ListeningLevel* level_ = nullptr;
  TVignette* pedestal_ = nullptr;
};

// The shipwreck's combination lock, a windowed close-up whose gauge charges from the
// moment it opens: a disc of 460 centred on (512, 315), its gauge's empty bar (387, 1)-
// (637, 41) and the help button (979, 1)-(1021, 43) bound to its record.
constexpr int kGaugeX = 512, kGaugeY = 21;
class UndergroundWorld : public CloseUpWorld {
 protected:
  UndergroundWorld() : CloseUpWorld(EComboLock, "ComboLock", "SHIPWRECK", "Shipwreck.level") { art.Manifest("underground"); }
};

// The candle solution sketch, a windowed close-up behind a veil: a disc of 600 centred on
// (312, 450); a click beyond it closes it.
constexpr int kSketchX = 312, kSketchY = 450;
constexpr int kBesideX = 900, kBesideY = 150;
class WindowedWorld : public CloseUpWorld {
 protected:
  WindowedWorld() : CloseUpWorld(ELCandleSolution, "LCandleSolution", "LIBRARIANDESKLONGSHOT", "LibrarianDeskLongshot.level") {}
};

TEST_F(WindowedWorld, OpenedByTheLevelItFadesInBeforeItTakesClicksAndReportsItsCloseOnce) {
  ASSERT_NE(pedestal_, nullptr) << "built and uploaded with the screen set";
  EXPECT_TRUE(Logged("Vignette Loaded Into VRAM: LCandleSolution"));
  LaunchVignette("LCandleSolution", "SCENEGRAPH");
  EXPECT_EQ(pedestal_->m_ScriptItemOpened, -2) << "the level opened it";
  EXPECT_EQ(SoundsInPlayOrder(), std::vector<std::string>{"SFX_OpenVig"});

  // 200 ms in, a click beside it reaches nothing: neither the close-up nor the world.
  ContentClock::Step(184);
  ContentMouse::Click(kBesideX, kBesideY);
  EXPECT_TRUE(Vignettes().IsVignetteOpen(ELCandleSolution));
  EXPECT_LT(pedestal_->m_Root->Transform()->Alpha(), 1.0f);

  // Past 333 ms it takes clicks: one on the sketch keeps it open.
  ContentClock::Step(150);
  EXPECT_EQ(pedestal_->m_Root->Transform()->Alpha(), 1.0f);
  ContentMouse::Click(kSketchX, kSketchY);
  EXPECT_TRUE(Vignettes().IsVignetteOpen(ELCandleSolution));

  // A click beside it closes it; the level hears of it once, after the fade out.
  ContentMouse::Click(kBesideX, kBesideY);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(ELCandleSolution));
  ContentClock::Step(250);
  EXPECT_TRUE(level_->closed.empty()) << "still fading out";
  ContentClock::Step(150);
  EXPECT_EQ(level_->closed, std::vector<std::string>{"LCandleSolution"});
  EXPECT_EQ(pedestal_->m_ScriptItemOpened, -1);
  ContentClock::Step(500);
  EXPECT_EQ(level_->closed.size(), 1u);
  EXPECT_FALSE(pedestal_->m_Open);
  EXPECT_FALSE(VignetteOpen);
}

TEST_F(UndergroundWorld, TheGaugeTakesNoClickWhileItFadesInAndSkipsOnlyWhenFullAndOnce) {
  ASSERT_NE(pedestal_, nullptr);
  LaunchVignette("ComboLock", "SCENEGRAPH");
  // 200 ms in, the gauge takes no click: the close-up still fades in.
  ContentClock::Step(184);
  EXPECT_LT(pedestal_->m_Root->Transform()->Alpha(), 1.0f);
  ContentMouse::Click(kGaugeX, kGaugeY);
  EXPECT_EQ(TipShown(), "") << "the gauge does not take clicks while the close-up fades in";
  // Past 333 ms it does: not charged yet, it says so, and the lock stays open.
  ContentClock::Step(216);
  EXPECT_EQ(pedestal_->m_Root->Transform()->Alpha(), 1.0f);
  ContentMouse::Click(kGaugeX, kGaugeY);
  EXPECT_EQ(TipShown(), "SKIP_BAR_NOT_CHARGED");
  EXPECT_TRUE(Vignettes().IsVignetteOpen(EComboLock));
  TSkipTimerSaveState& charge = *Record().m_SkipTimerSaveState;
  ASSERT_TRUE(charge.m_skipActive) << "the lock charges its record's gauge";
  // 59 999 ms of charge: one step short of full.
  charge.m_currSkipTime = 59999.0f - 16.0f;
  ContentClock::Frame();
  EXPECT_FLOAT_EQ(charge.m_currSkipTime, 59999.0f);
  MouseState.X = kGaugeX, MouseState.Y = kGaugeY;  // no frame before the press
  ContentMouse::Press();
  EXPECT_EQ(TipShown(), "SKIP_BAR_NOT_CHARGED");
  EXPECT_EQ(SkipsUsed(), 0);
  EXPECT_EQ(SoundPlayNumber("SFX_SkipPuzzle"), -1);
  ContentMouse::Release();
  // The next frame fills it (past the mark: not clamped); a press skips once.
  EXPECT_GE(charge.m_currSkipTime, 60000.0f);
  EXPECT_FLOAT_EQ(pedestal_->m_SkipTimer->FillerFraction(), 1.0f);
  ContentMouse::Click(kGaugeX, kGaugeY);
  EXPECT_EQ(SkipsUsed(), 1);
  const int32_t skipped = SoundPlayNumber("SFX_SkipPuzzle");
  EXPECT_GE(skipped, 0);
  EXPECT_FALSE(charge.m_skipActive);
  EXPECT_FALSE(pedestal_->m_SkipTimer->m_skipFillerRoot->Transform()->Visible()) << "the gauge goes";
  ContentMouse::Click(kGaugeX, kGaugeY);
  EXPECT_EQ(SkipsUsed(), 1) << "a hidden gauge takes no second skip";
  EXPECT_EQ(SoundPlayNumber("SFX_SkipPuzzle"), skipped);
  EXPECT_GE(charge.m_currSkipTime, 60000.0f) << "the charge stays";
}

TEST_F(WindowedWorld, TheWorldStopsBehindItAndTheItemsScriptHearsItsClose) {
  ASSERT_NE(pedestal_, nullptr);
  // Opened by the pedestal's own click through the world.
  ContentMouse::Click(512, 560);
  ASSERT_TRUE(Vignettes().IsVignetteOpen(ELCandleSolution));
  ContentClock::Step(400);
  EXPECT_TRUE(VignetteOpen);
  ContentMouse::Click(120, 500);  // the lever, behind the veil
  ContentClock::Step(50);
  EXPECT_EQ(SoundPlayNumber("SFX_Lever"), -1) << "the world takes no click while the close-up is open";

  ContentMouse::Click(kBesideX, kBesideY);
  ContentClock::Step(500);
  EXPECT_EQ(TipShown(), "TIP_PEDESTAL_CLOSED") << "the pedestal's script heard the close";
  EXPECT_TRUE(level_->closed.empty()) << "an item opened it, not the level";
  EXPECT_FALSE(VignetteOpen);
  ContentMouse::Click(120, 500);
  ContentClock::Step(50);
  EXPECT_GE(SoundPlayNumber("SFX_Lever"), 0) << "the world takes clicks again";
}

TEST_F(UndergroundWorld, AReleaseOnTheToolbarStripSendsTheHeldItemHomeAndKeepsItOpen) {
  ASSERT_NE(pedestal_, nullptr);
  GiveItem("TOOL_Chalk", true);
  ASSERT_EQ(CursorItem(), "TOOL_Chalk");
  LaunchVignette("ComboLock", "SCENEGRAPH");
  ContentClock::Step(400);
  ContentMouse::Click(512, 700);
  EXPECT_EQ(CursorItem(), "");
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_Chalk"});
  EXPECT_TRUE(Vignettes().IsVignetteOpen(EComboLock));
  ContentClock::Step(400);
  EXPECT_TRUE(pedestal_->m_Open);
}

// A second close-up opened while the first fades out hides the first at once; the first's
// close still reaches its opener when its fade ends. Unloading tells the opener at once.
TEST_F(UndergroundWorld, OpeningAnotherDuringAFadeOutAndUnloadingStillReportEachClose) {
  VignetteHost room("data\\ChildrensRoom.level");
  TVignette* fall = room.Get("CRFallBook");
  TVignette* spring = room.Get("CRSpringBook");
  ASSERT_TRUE(fall != nullptr && spring != nullptr);
  room.Open("CRFallBook");
  ContentClock::Step(400);
  room.Close("CRFallBook");
  room.Open("CRSpringBook");
  EXPECT_FALSE(fall->m_VignetteRoot->Transform()->Visible()) << "hidden at once";
  EXPECT_TRUE(room.IsOpen("CRSpringBook"));
  EXPECT_TRUE(level_->closed.empty());
  ContentClock::Step(400);
  EXPECT_EQ(level_->closed, std::vector<std::string>{"CRFallBook"});

  Vignettes().UnloadVignettes();
  EXPECT_EQ(level_->closed, (std::vector<std::string>{"CRFallBook", "CRSpringBook"})) << "told without waiting for a fade";
  EXPECT_EQ(Vignettes().GetNumOpenVignettes(), 0);
  EXPECT_EQ(Vignettes().GetVignette(EComboLock), nullptr);
}

}  // namespace
}  // namespace content_test
