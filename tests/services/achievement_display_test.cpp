/*
 * Drives the achievement banner through fade in, hold and fade out on a simulated clock, and
 * checks its alpha and visibility, the queue and the sounds raised. The first achievement shows at
 * once; later ones wait in the queue by name, and the next banner starts with its sound when the
 * one before has ended. RunUntil moves the time on, so an assertion describes the moment last
 * reached. Two tests end a running banner from outside, by stopping the animation engine and by
 * freeing the manager.
 */
#include "services/achievement_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/achievements.h"
#include "banner_fixture.h"
#include "test_support.h"

namespace {

class AchievementDisplayTest : public BannerTest {
 protected:
  void SetUp() override {
    BannerTest::SetUp();
    // The spelling in this list is the one the banners show, even where a test completes an
    // achievement in lower case.
    WriteWholeFile(dir_ / "data/Achievements.xml",
                   "<R><A Name=\"First\"/><A Name=\"Second\"/><A Name=\"Third\"/><A Name=\"Fourth\"/></R>");
  }
};

TEST_F(AchievementDisplayTest, BuildsTheHiddenBannerAtTheTopCentre) {
  TBaseSceneNode* root = display_->m_Root;
  ASSERT_EQ(root->GetParent(), &layer_);
  EXPECT_FALSE(root->Transform()->Visible());
  EXPECT_EQ(root->Transform()->Alpha(), 0.0f);
  // The middle of a width of 1024.
  EXPECT_EQ(root->Transform()->Position().m_X, 512.0f);
  EXPECT_EQ(root->Transform()->Position().m_Y, 0.0f);
  EXPECT_EQ(display_->m_Background->Name(), "AchievementBackground");
  EXPECT_EQ(display_->m_AchievementComplete->Transform()->Position().m_Y, 18.0f);
  EXPECT_FLOAT_EQ(display_->m_AchievementComplete->Transform()->Alpha(), 0.6f);
  EXPECT_EQ(display_->m_AchievementComplete->m_Text, u"UI_AchievementComplete");
  EXPECT_EQ(display_->m_AchievementLabel->Transform()->Position().m_Y, 40.0f);
  EXPECT_EQ(display_->m_AchievementLabel->m_Text, u"");
  EXPECT_FALSE(display_->IsShowing());
}

TEST_F(AchievementDisplayTest, ThreeInOneFrameShowThreeAndAHalfSecondsApartEachWithItsSound) {
  TAchievementManager achievements;
  achievements.CompleteAchievement("First");
  achievements.CompleteAchievement("Second");
  achievements.CompleteAchievement("Third");
  // The first shows at once; the others wait, without a sound yet.
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(display_->Queue(), (std::deque<std::string>{"Second", "Third"}));
  EXPECT_TRUE(display_->m_Root->Transform()->Visible());

  float peak = 0;
  // Three banners of 3500 end at about 10500, so 12000 leaves room for the last fade out. Going
  // frame by frame lets peak catch the highest alpha on the way.
  while (now_ < 12000) {
    RunUntil(now_ + kFrame);
    peak = std::max(peak, display_->m_Root->Transform()->Alpha());
  }
  ASSERT_EQ(sounds_.size(), 3u);
  const char* names[] = {"First", "Second", "Third"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sounds_[i].event, "SFX_AchievementGET");
    EXPECT_EQ(sounds_[i].banner, names[i]);
    // 3.5 s each; the hand-over between the three steps costs a frame or two.
    EXPECT_GE(sounds_[i].at, 3500.0f * static_cast<float>(i));
    // The allowance grows with the index: for the third banner, i = 2, the window runs from 7000
    // to 7000 plus ten frames.
    EXPECT_LE(sounds_[i].at, 3500.0f * static_cast<float>(i) + 5 * kFrame * static_cast<float>(i));
  }
  EXPECT_EQ(peak, 1.0f);
  EXPECT_FALSE(display_->IsShowing());
  EXPECT_FALSE(display_->m_Root->Transform()->Visible());
  EXPECT_EQ(display_->m_Root->Transform()->Alpha(), 0.0f);
}

TEST_F(AchievementDisplayTest, BannerFadesInHoldsAndFadesOut) {
  TAchievement achievement("First", "", false);
  display_->ShowAchievement(achievement);
  struct Row {
    float at;
    float alpha;
    bool visible;
  };
  // The points fit a fade of about 500 at either end of a 3500 banner: halfway in at 250, and
  // partly out again at 3300. The tolerance of 0.1 below absorbs the coarseness of whole frames.
  const std::vector<Row> rows = {
      {250, 0.5f, true}, {600, 1.0f, true}, {2900, 1.0f, true}, {3300, 0.5f, true}, {3600, 0.0f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.at);
    RunUntil(row.at);
    EXPECT_NEAR(display_->m_Root->Transform()->Alpha(), row.alpha, 0.1f);
    EXPECT_EQ(display_->m_Root->Transform()->Visible(), row.visible);
  }
}

TEST_F(AchievementDisplayTest, TheSameAchievementQueuedTwiceShowsTwice) {
  TAchievement stars("CollectRedStars", "", false);
  display_->ShowAchievement(stars);
  display_->ShowAchievement(stars);
  display_->ShowAchievement(stars);
  // Three times 3500 is 10500, so by 11000 the third banner has had its turn.
  RunUntil(11000);
  ASSERT_EQ(Sounds().size(), 3u);
  for (const Sound& sound : Sounds()) EXPECT_EQ(sound.banner, "CollectRedStars");
}

TEST_F(AchievementDisplayTest, AProfileLoadWhileBannersWaitShowsTheQueuedNames) {
  auto achievements = std::make_unique<TAchievementManager>();
  achievements->CompleteAchievement("first");
  achievements->CompleteAchievement("second");
  achievements->CompleteAchievement("third");
  EXPECT_EQ(display_->Queue().size(), 2u);
  // The load replaces the manager and frees the achievements the banners came from.
  achievements = std::make_unique<TAchievementManager>();
  RunUntil(15000);
  std::vector<std::string> banners;
  for (const Sound& sound : Sounds()) banners.push_back(sound.banner);
  // The queue holds its own strings, so the names outlive the manager that reported them.
  EXPECT_EQ(banners, (std::vector<std::string>{"First", "Second", "Third"}));
}

TEST_F(AchievementDisplayTest, ShutDownStopsTheBannerAndPassesTheQueuedOnes) {
  TAchievement first("First", "", false), second("Second", "", false), third("Third", "", false);
  display_->ShowAchievement(first);
  display_->ShowAchievement(second);
  display_->ShowAchievement(third);
  // At 1000 the first banner is in its hold and two names are queued, so the shut-down meets both
  // a running sequence and waiting ones.
  RunUntil(1000);
  ASSERT_EQ(Sounds().size(), 1u);
  // The animation engine stops everything at shut-down. Each stop of the sequence hides
  // the banner and starts the next queued one, with its sound, which the engine stops in
  // turn, until the queue is empty and nothing runs.
  animations_.PrepDestroy();
  EXPECT_FALSE(display_->IsShowing());
  EXPECT_FALSE(display_->m_Root->Transform()->Visible());
  EXPECT_TRUE(display_->Queue().empty());
  // Two of these sounds were raised during the shut-down itself, without time moving on.
  ASSERT_EQ(Sounds().size(), 3u);
  for (const Sound& sound : Sounds()) EXPECT_EQ(sound.event, "SFX_AchievementGET");
  EXPECT_EQ(Banner(), "Third");
  EXPECT_TRUE(animations_.Animations().empty());
  EXPECT_EQ(animations_.QueuedCount(), 0u);
}

TEST_F(AchievementDisplayTest, FreeingTheManagerMidBannerLeavesTheLayerEmpty) {
  TAchievement first("First", "", false), second("Second", "", false);
  display_->ShowAchievement(first);
  display_->ShowAchievement(second);
  RunUntil(100);
  ASSERT_EQ(Sounds().size(), 1u);
  // The banner is still fading in and one name is queued. The global pointer is cleared right
  // after, so that nothing reaches the freed manager through it.
  display_.reset();
  ActiveAchievementDisplayManager = nullptr;
  EXPECT_TRUE(layer_.Children().empty());
  // The queued banner does not start on the freed sequence, and nothing left running
  // touches the freed banner.
  for (int frame = 0; frame < 800; ++frame) animations_.Update(kFrame);
  EXPECT_TRUE(animations_.Animations().empty());
  EXPECT_EQ(animations_.QueuedCount(), 0u);
  // A new manager on the same layer does not take over the old queue, so the count stays at the
  // first banner's one sound.
  display_ = std::make_unique<TAchievementDisplayManager>(&layer_);
  EXPECT_EQ(Sounds().size(), 1u);  // no sound for the queued banner
}

}  // namespace
