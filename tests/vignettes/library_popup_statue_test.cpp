// The pop-up book's statue raised by its tab, and the sparkle trail that leads to it,
// hung in the book's open close-up and worked through the real mouse handler.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scene/animation/anim_sequences.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/lbpopup_parts_world.h"
#include "vignettes/library_popup_statue.h"

namespace content_test {
namespace {

// The statue's node on the screen; its tab's line runs from x 728 (t 0) to x 795 (t 1).
constexpr float kStatueX = 600, kStatueY = 300;
// The line is 795 - 728 = 67 pixels long, so a release at screen x stands for t = (x - 728) / 67.
// For example, x 762 gives 34 / 67, about 0.507.
constexpr int kLineStartX = 728;

// Fixture that hangs one statue over the fake book and works its tab with the mouse. Tests steer
// it through the book's flags and read the result from the piece positions and the book's call
// log.
class StatueWorld : public LBPopupPartsWorld {
 protected:
  // Returns null when the book's root cannot be opened, which callers assert on. The callback left
  // in book_ keeps a plain pointer to the statue, so it is good only as long as that statue.
  TLBPopupStatue* Build(VignetteHost& host) {
    TBaseSceneNode* root = OpenBookRoot(host);
    if (root == nullptr) return nullptr;
    auto* statue = new TLBPopupStatue(&book_);
    statue->Transform()->m_Position.SetVec(kStatueX, kStatueY, 0.0f);
    book_.statueComplete = [statue] { return statue->IsTabComplete(); };
    return Hang(root, statue);
  }
  // The tab out and live, as at the end of the sparkle trail.
  static void RevealTab(TLBPopupStatue* statue) {
    statue->EnableTab(true);
    ContentClock::Step(300);
  }
  // Grabs the tab in its middle and drags it to the screen x, then lets go there.
  static void PullTabTo(TLBPopupStatue* statue, int x) {
    // The grab point is found the same way a click on a picture's middle is, by adding half the
    // visual's size. The release lies 40 pixels higher than the grab, and x may lie beyond the end
    // of the line.
    int tx = 0, ty = 0;
    ContentMouse::NodeCentre(statue->m_dummyTab, tx, ty);
    tx += statue->m_dummyTab->GetCurrentVisualWidth() / 2;
    ty += statue->m_dummyTab->GetCurrentVisualHeight() / 2;
    ContentMouse::Drag(tx, ty, x, ty - 40, 10);
  }
  // The position is the node's own offset, not a place on the screen: the top piece rests at (10,
  // 16) while the statue itself stands at (600, 300).
  static TVec3 At(TBaseSceneNode* node) { return node->Transform()->m_Position; }
};

// The raise follows the tab while it is held and runs backwards once it is let go early. The test
// checks progress at the release, then each frame of the fall, then the resting offsets.
TEST_F(StatueWorld, ATabLetGoHalfwaySinksBackSmoothlyAndRaisesNothing) {
  VignetteHost host(ELBPopup);
  TLBPopupStatue* statue = Build(host);
  ASSERT_NE(statue, nullptr);
  book_.swirlSelected = true;
  RevealTab(statue);
  ASSERT_TRUE(statue->m_dummyTab->m_IsExecutingMouseEvents) << "the revealed tab takes presses";
  ASSERT_TRUE(statue->m_tabGlow->Transform()->Visible());

  PullTabTo(statue, kLineStartX + 34);  // t = 34 / 67, about one half
  EXPECT_NEAR(statue->TabProgress(), 0.5f, 0.02f);
  EXPECT_TRUE(book_.Called("OnStatueTabRelease"));
  EXPECT_FALSE(book_.librarianRaised);
  EXPECT_FALSE(book_.Called("LockWheel"));
  EXPECT_FALSE(TaskStepDone("TASK_OPEN_STATUE_DOOR", "PULL_STATUE_TAB"));
  // The top piece is about a third of its way up (the first 1500 ms of 3500 are its own).
  EXPECT_LT(At(statue->m_mid).Y(), -45.0f) << "the middle piece had started rising";

  // It falls from where it was let go, never jumping, and ends at the bottom.
  float lastY = At(statue->m_topNode).Y() + At(statue->m_mid).Y() + At(statue->m_base).Y();
  // The three heights are added up so that one number covers the handover from one piece to the
  // next. A jump in whichever piece is moving shows up in the sum.
  float biggestStep = 0;
  // 225 frames of 16 ms, a little more than the full 3500 ms raise, so a fall from halfway has
  // time to end.
  for (int ms = 0; ms < 3600; ms += 16) {
    ContentClock::Frame();
    const float y = At(statue->m_topNode).Y() + At(statue->m_mid).Y() + At(statue->m_base).Y();
    // Sinking makes the sum grow. The hundredth of a pixel allows for rounding in frames where
    // nothing moves.
    EXPECT_GE(y, lastY - 0.01f) << "sinking, not rising, at " << ms << " ms";
    biggestStep = std::max(biggestStep, y - lastY);
    lastY = y;
  }
  EXPECT_LT(biggestStep, 5.0f) << "no jump on the way down";
  EXPECT_NEAR(At(statue->m_topNode).X(), 10.0f, 0.01f);
  EXPECT_NEAR(At(statue->m_topNode).Y(), 16.0f, 0.01f);
  EXPECT_NEAR(At(statue->m_mid).Y(), -45.0f, 0.01f);
  EXPECT_NEAR(At(statue->m_base).Y(), 64.0f, 0.01f);
  EXPECT_TRUE(statue->m_dummyTab->m_IsExecutingMouseEvents) << "the tab can be pulled again";
}

TEST_F(StatueWorld, ATabPulledToItsEndRaisesTheStatueAndFiresTheLaserAfterMouthAndEyes) {
  VignetteHost host(ELBPopup);
  TLBPopupStatue* statue = Build(host);
  ASSERT_NE(statue, nullptr);
  // Enters the screen as the opening book does; leaving it again is what stops the mouth, eyes and
  // laser chain.
  statue->OnScreenEnter();
  book_.swirlSelected = true;
  RevealTab(statue);
  // The release is at x 818, which unclamped would be t 90 / 67, about 1.34.
  PullTabTo(statue, kLineStartX + 90);  // past the end: clamped to t 1
  EXPECT_TRUE(statue->IsTabComplete());
  EXPECT_TRUE(book_.librarianRaised);
  EXPECT_EQ(book_.lockedFor, 4000.0f);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_STATUE_DOOR", "PULL_STATUE_TAB"));
  EXPECT_GE(SoundPlayNumber("SFX_LaserJesusFire"), 0);
  EXPECT_FALSE(statue->m_dummyTab->m_IsExecutingMouseEvents);
  EXPECT_FALSE(statue->m_tabGlow->Transform()->Visible());
  // The end offsets are checked with no time stepped after the drag: pulling the tab has itself
  // carried the pieces up, the top one from (10, 16) to (56, -78).
  EXPECT_NEAR(At(statue->m_topNode).X(), 56.0f, 0.01f);
  EXPECT_NEAR(At(statue->m_topNode).Y(), -78.0f, 0.01f);
  EXPECT_NEAR(At(statue->m_mid).Y(), -102.0f, 0.01f);
  EXPECT_NEAR(At(statue->m_base).X(), 69.0f, 0.01f);

  // Mouth 1.5 s, then the eyes 1 s; only then the laser.
  ContentClock::Step(700);
  EXPECT_LT(statue->m_mouth->Transform()->m_Alpha, 0.0f) << "the mouth glows additively";
  ContentClock::Step(1700);
  EXPECT_FALSE(book_.Called("OnLaserFadeInStart")) << "2.4 s: the eyes are still fading in";
  EXPECT_LT(statue->m_eye->Transform()->m_Alpha, 0.0f);
  // The steps add up to 700, 2400, 2700, 3000 and 4500 ms since the release. The laser is due at
  // 1500 + 1000 = 2500, so the callback must be missing at the second stop and present at the
  // third.
  ContentClock::Step(300);
  EXPECT_TRUE(book_.Called("OnLaserFadeInStart"));
  ContentClock::Step(300);
  EXPECT_LT(statue->m_Laser->Transform()->m_Alpha, 0.0f) << "the laser fires";
  ContentClock::Step(1500);
  EXPECT_TRUE(book_.Called("OnLaserFadeOutStart"));
  EXPECT_EQ(statue->m_Laser->Transform()->m_Alpha, 0.0f) << "and fades out";
}

// The exit falls at 1800 ms, between the mouth's end at 1500 and the eyes' end at 2500. The
// further 2000 ms pass the moment the laser would have started, so its absence is due to
// OnScreenExit.
TEST_F(StatueWorld, ClosingTheBookWhileTheEyesFadeInStopsTheChain) {
  VignetteHost host(ELBPopup);
  TLBPopupStatue* statue = Build(host);
  ASSERT_NE(statue, nullptr);
  statue->OnScreenEnter();
  book_.swirlSelected = true;
  RevealTab(statue);
  PullTabTo(statue, kLineStartX + 90);
  ASSERT_TRUE(book_.librarianRaised);
  ContentClock::Step(1800);  // inside the eyes' fade-in
  statue->OnScreenExit();
  ContentClock::Step(2000);
  EXPECT_FALSE(book_.Called("OnLaserFadeInStart"));
  EXPECT_EQ(statue->m_Laser->Transform()->m_Alpha, 0.0f);
}

TEST_F(StatueWorld, ARecordPutsTheTabAndTheRaiseBack) {
  struct Row {
    const char* name;
    // These two are what the record says; the four below are what the page must show for it.
    bool swirl, raised;
    bool tabShown, tabLive, glowShown, risesAgain;
  };
  const Row rows[] = {
      {"nothing found yet", false, false, false, false, false, false},
      {"sun found", true, false, true, true, true, false},
      {"statue raised", true, true, true, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VignetteHost host(ELBPopup);
    TLBPopupStatue* statue = Build(host);
    ASSERT_NE(statue, nullptr);
    book_.swirlSelected = row.swirl;
    book_.librarianRaised = row.raised;
    // The flags are already in book_ here. Reset brings the statue to its resting state, and
    // ApplySaveState then builds up from there what the flags call for.
    statue->Reset();
    statue->ApplySaveState();
    // Longer than the 3500 ms raise, so a statue that rises again has reached the top, and one
    // that should stay down has had the time to betray itself.
    ContentClock::Step(3600);
    EXPECT_EQ(statue->m_dummyTab->Transform()->Visible(), row.tabShown);
    EXPECT_EQ(statue->m_dummyTab->m_IsExecutingMouseEvents, row.tabLive);
    EXPECT_EQ(statue->m_tabGlow->Transform()->Visible(), row.glowShown);
    EXPECT_NEAR(At(statue->m_topNode).Y(), row.risesAgain ? -78.0f : 16.0f, 0.01f);
    // Reset puts every piece down again.
    statue->Reset();
    EXPECT_NEAR(At(statue->m_topNode).Y(), 16.0f, 0.01f);
    EXPECT_NEAR(At(statue->m_base).X(), 32.0f, 0.01f);
    EXPECT_FALSE(statue->m_dummyTab->m_IsExecutingMouseEvents);
    host.Close("LBPopup");
    ContentClock::Step(600);
  }
}

// Plays the same trail twice, once on screen and once after leaving it. Both runs must reach the
// end of the path; only the one on screen may call the stop callback.
TEST_F(StatueWorld, TheTrailRunsItsSplineAndReportsItsEndOnlyWhileLive) {
  for (bool live : {true, false}) {
    SCOPED_TRACE(live ? "book open" : "book closed");
    VignetteHost host(ELBPopup);
    TBaseSceneNode* root = OpenBookRoot(host);
    ASSERT_NE(root, nullptr);
    auto* trail = new TLBPopupParticleTrail(false, 1500.0f, false);
    // Base emitters that the world lacks are refused and leave no group behind.
    trail->AddEmitter("active", "Sparkle_trail");
    trail->AddOnStopEmitter("OnStop", "Tab_reveal");
    trail->Transform()->m_Position.SetVec(308.0f, 189.0f, 0.0f);
    // The path is generated after its four nodes are in. The first node matches the trail's own
    // position, and the last is where the checks below expect it to stop.
    for (const auto& [x, y, w] : {std::tuple{308.0f, 189.0f, 25.0f}, std::tuple{516.0f, 365.0f, 146.8953f},
                                   std::tuple{696.0f, 95.0f, 85.0f}, std::tuple{850.0f, 212.0f, 25.0f}})
      trail->AddNode(TVec3(x, y, 0), w);
    trail->GeneratePath();
    int stops = 0;
    trail->SetOnStopCallback([&stops] { ++stops; });
    Hang(root, trail);
    EXPECT_EQ(trail->GetNumParticleEmitterGroups(), 2) << "the start and stop groups";
    trail->OnScreenEnter();
    // Leaving before Start shows that the movement itself does not depend on being on screen, only
    // the report of its end does.
    if (!live) trail->OnScreenExit();
    trail->Start();
    ContentClock::Step(700);
    EXPECT_EQ(stops, 0);
    EXPECT_GT(trail->Transform()->m_Position.X(), 308.0f) << "on its way";
    // Brings the run to 1600 ms, just past the 1500 the trail was given; the check before it was
    // at 700, with the trail still moving.
    ContentClock::Step(900);
    EXPECT_EQ(stops, live ? 1 : 0);
    EXPECT_NEAR(trail->Transform()->m_Position.X(), 850.0f, 0.5f);
    EXPECT_NEAR(trail->Transform()->m_Position.Y(), 212.0f, 0.5f);
    // Closed inside the round, while the stops counter that the callback refers to still exists.
    host.Close("LBPopup");
    ContentClock::Step(600);
  }
}

// The sun's chain over stand-in pictures for the book's page nodes.
class SunChainWorld : public StatueWorld {
 protected:
  // Hides the statue fixture's Build and calls it. It returns void because ASSERT needs that, so
  // tests look at HasFatalFailure afterwards.
  void Build(VignetteHost& host) {
    statue_ = StatueWorld::Build(host);
    ASSERT_NE(statue_, nullptr);
    TBaseSceneNode* root = statue_->Parent();
    const std::string picture = "DATA\\ART\\Chapter2\\Pop_up_Book\\eyes_add.png";
    TLBPopupSunNodes nodes;
    nodes.sunSymbol = NewPicture("sunsymbol_add", picture, root, 397, 158, 0.0f);
    nodes.sun = NewPicture("sun_add", picture, root, 365, 134, 0.0f);
    nodes.sunRay = NewPicture("sunrays_add", picture, root, 321, 135, 0.0f);
    nodes.sunFloor = NewPicture("sun_floor_add", picture, root, 322, 375, 0.0f);
    nodes.floorOpenGlow = NewPicture("floorlight_add", picture, root, 151, 137, 0.0f);
    nodes.manhole = NewPicture("cover", picture, root, 348, 399);
    trail_ = new TLBPopupParticleTrail(false, 1500.0f, false);
    // Two nodes are enough here: they are the ends of the four-node path in the trail test, and
    // this fixture checks only when the trail ends, not its curve.
    trail_->AddNode(TVec3(308, 189, 0), 25);
    trail_->AddNode(TVec3(850, 212, 0), 25);
    trail_->GeneratePath();
    Hang(root, trail_);
    chain_ = std::make_unique<TLBPopupSunChain>(nodes, statue_, trail_, [this] { ++floorOpened_; });
    // This joins the two halves: when the eyes are done the statue tells the book, and the book
    // starts the chain's floor part. Without it the statue would rise and the cover would stay.
    book_.laserFadeIn = [this] { chain_->OnLaserFadeInStart(); };
    // As the book's opening does.
    trail_->OnScreenEnter();
    statue_->OnScreenEnter();
    chain_->OnScreenEnter();
    book_.swirlSelected = true;
  }
  void TearDown() override {
    // Covers tests that return early. Where the chain has already been freed, resetting the empty
    // pointer does nothing.
    chain_.reset();
    StatueWorld::TearDown();
  }
  TLBPopupStatue* statue_ = nullptr;
  TLBPopupParticleTrail* trail_ = nullptr;
  std::unique_ptr<TLBPopupSunChain> chain_;
  int floorOpened_ = 0;
};

// Frees the chain before the book's nodes it points at go with their host: declared after
// the host, it is destroyed first.
struct ChainFirst {
  // Refers to the fixture's pointer and not to the chain it holds, so the guard can be declared
  // before Build creates the chain.
  std::unique_ptr<TLBPopupSunChain>& chain;
  ~ChainFirst() { chain.reset(); }
};

// Follows the first half of the chain: symbol, sun, trail, tab. No tab is pulled, so the floor
// must stay closed to the end.
TEST_F(SunChainWorld, TheSunRisesAndItsTrailBringsOutTheStatuesTab) {
  VignetteHost host(ELBPopup);
  ChainFirst chainFirst{chain_};
  Build(host);
  if (HasFatalFailure()) return;
  chain_->StartSun();
  ContentClock::Step(1000);
  EXPECT_LT(chain_->m_nodes.sunSymbol->Transform()->m_Alpha, 0.0f) << "the symbol glows first";
  // The play number is -1 for a sound that has not been played.
  EXPECT_EQ(SoundPlayNumber("SFX_Sun"), -1);
  // Brings the clock to 2300 ms, just past the 1500 + 500 + 250 = 2250 at which the sun has
  // settled and the trail sets off.
  ContentClock::Step(1300);  // symbol 1.5 s, the sun in 0.5 s, down to half in 0.25 s
  EXPECT_GE(SoundPlayNumber("SFX_Sun"), 0);
  EXPECT_FLOAT_EQ(chain_->m_nodes.sun->Transform()->m_Alpha, -0.5f) << "the sun stays at half strength";
  EXPECT_GE(SoundPlayNumber("SFX_StatueTabStart"), 0) << "the trail set off";
  EXPECT_FALSE(statue_->m_dummyTab->Transform()->Visible());
  // Room for the trail's 1500 ms and for the tab to come out after it.
  ContentClock::Step(1800);
  EXPECT_GE(SoundPlayNumber("SFX_StatueTabReveal"), 0);
  EXPECT_TRUE(statue_->m_dummyTab->Transform()->Visible());
  EXPECT_TRUE(statue_->m_dummyTab->m_IsExecutingMouseEvents) << "out and live";
  EXPECT_TRUE(statue_->m_tabGlow->Transform()->Visible());
  EXPECT_EQ(floorOpened_, 0);
}

TEST_F(SunChainWorld, TheFloorCoverIsGoneAbout2point6SecondsAfterTheEyesEnd) {
  VignetteHost host(ELBPopup);
  ChainFirst chainFirst{chain_};
  Build(host);
  if (HasFatalFailure()) return;
  RevealTab(statue_);
  PullTabTo(statue_, kLineStartX + 90);
  ASSERT_TRUE(book_.librarianRaised);
  int ms = 0;
  // Counts frames from the release until the statue reports the eyes' end. 2500 ms take 157 frames
  // of 16, which makes 2512, hence the tolerance; the 4000 limit ends the loop if the report never
  // comes.
  for (; ms < 4000 && !book_.Called("OnLaserFadeInStart"); ms += 16) ContentClock::Frame();
  ASSERT_TRUE(book_.Called("OnLaserFadeInStart"));
  EXPECT_NEAR(ms, 2500, 40) << "mouth 1.5 s, eyes 1 s";
  int after = 0;
  bool floorLit = false;
  for (; after < 4000 && floorOpened_ == 0; after += 16) {
    ContentClock::Frame();
    // Remembers that full light was reached at some frame, because the light is back at 0 by the
    // time the loop ends.
    floorLit = floorLit || chain_->m_nodes.floorOpenGlow->Transform()->m_Alpha <= -1.0f;
  }
  EXPECT_EQ(floorOpened_, 1);
  // The four stages add up to 2584 ms, which 162 frames round up to 2592.
  EXPECT_NEAR(after, 750 + 834 + 500 + 500, 50);
  EXPECT_TRUE(floorLit) << "the floor light came on on the way";
  EXPECT_EQ(chain_->m_nodes.manhole->Transform()->m_Alpha, 0.0f) << "the cover has faded out";
  EXPECT_EQ(chain_->m_nodes.sunRay->Transform()->m_Alpha, 0.0f);
  EXPECT_EQ(chain_->m_nodes.sunFloor->Transform()->m_Alpha, 0.0f);
  EXPECT_EQ(chain_->m_nodes.floorOpenGlow->Transform()->m_Alpha, 0.0f);
}

TEST_F(SunChainWorld, ClosingTheBookStopsTheChainWhereItIs) {
  struct Row {
    const char* name;
    int closeAfterEyesMs;  // -1: during the eyes' fade-in
  };
  // The first row closes 1800 ms after the release, with the eyes still fading in. The second
  // closes 1000 ms after their end, past the first 750 ms stage but before the cover begins to
  // fade.
  for (const Row row : {Row{"during the eyes", -1}, Row{"during the sunlit floor", 1000}}) {
    SCOPED_TRACE(row.name);
    // A new fake drops the callbacks that still point at the last round's statue; Build then wires
    // up the new one.
    book_ = FakeBook();
    floorOpened_ = 0;
    VignetteHost host(ELBPopup);
    Build(host);
    if (HasFatalFailure()) return;
    RevealTab(statue_);
    PullTabTo(statue_, kLineStartX + 90);
    if (row.closeAfterEyesMs < 0) {
      ContentClock::Step(1800);
    } else {
      ContentClock::Step(2500 + row.closeAfterEyesMs);
      ASSERT_TRUE(book_.Called("OnLaserFadeInStart"));
    }
    statue_->OnScreenExit();
    trail_->OnScreenExit();
    chain_->OnScreenExit();
    // Outlasts what was pending in either row: the laser was due 700 ms after the first exit, and
    // the floor 2584 - 1000 = 1584 ms after the second.
    ContentClock::Step(3000);
    EXPECT_EQ(floorOpened_, 0);
    EXPECT_EQ(chain_->m_nodes.manhole->Transform()->m_Alpha, 1.0f) << "the cover stays";
    if (row.closeAfterEyesMs < 0) {
      EXPECT_FALSE(book_.Called("OnLaserFadeInStart"));
      EXPECT_EQ(chain_->m_nodes.sunRay->Transform()->m_Alpha, 0.0f) << "no sun ray";
    }
    // The chain points at nodes that go with the host, so it is freed before the book closes and
    // the round's host is destroyed.
    chain_.reset();
    host.Close("LBPopup");
    ContentClock::Step(600);
  }
}

}  // namespace
}  // namespace content_test
