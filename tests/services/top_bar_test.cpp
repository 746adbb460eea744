// The tip banner's phases, stepped by fixed frame times, and what showing a tip again
// does in each phase.
#include "services/top_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/logger.h"
#include "platform/utilities.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "test_support.h"

namespace {

// The banner takes its time from the global FrameElapsedTime, so the fixture sets a fixed frame
// and puts the old value back for other tests in the same program.
class TopBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "topbartest");
    savedFrame_ = FrameElapsedTime;
    // At 100 ms per update the alpha moves by 0.2, so a full fade takes five updates.
    FrameElapsedTime = 100.0f;
    bar_ = std::make_unique<TTopBar>(&layer_);
  }
  void TearDown() override {
    // The banner goes first, while its parent layer and the logger still exist.
    bar_.reset();
    FrameElapsedTime = savedFrame_;
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) bar_->Update();
  }
  float Alpha() const { return bar_->root->Transform()->Alpha(); }

  TempDir dir_;
  TBaseSceneNode layer_;
  std::unique_ptr<TTopBar> bar_;
  float savedFrame_ = 0;
};

TEST_F(TopBarTest, BuildsAHiddenBannerAcrossTheTop) {
  EXPECT_EQ(bar_->root->GetParent(), &layer_);
  EXPECT_FALSE(bar_->root->Transform()->Visible());
  EXPECT_EQ(bar_->Stage(), TDone);
  EXPECT_EQ(bar_->bar->Name(), "TopBar");
  // The scale stretches the 8-pixel image to 128 * 8 = 1024 pixels; the text is centred on half of
  // that, 512.
  EXPECT_EQ(bar_->bar->Transform()->m_Scale.m_X, 128.0f);
  EXPECT_FLOAT_EQ(bar_->bar->Transform()->Alpha(), 0.75f);
  EXPECT_EQ(bar_->text->Transform()->Position().m_X, 512.0f);
  EXPECT_EQ(bar_->text->m_Justification, TCenterJustify);
}

TEST_F(TopBarTest, FadesInHoldsAndFadesOutEachPhaseEndingOnTheUpdateAfterItsTime) {
  bar_->Show("TIP_Look");
  // No label files are loaded in this fixture, so the label itself appears as the text.
  EXPECT_EQ(bar_->text->m_Text, u"TIP_Look");
  EXPECT_TRUE(bar_->root->Transform()->Visible());
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_EQ(bar_->text->Transform()->Position().m_Y, 20.0f);
  // The bar is the text block plus 20 above and 20 below, in units of the 8-pixel image.
  EXPECT_FLOAT_EQ(bar_->bar->Transform()->m_Scale.m_Y, (bar_->text->GetTextBlockHeight() + 40.0f) / 8.0f);

  // Updates 1 to 5 fade in and update 6 only switches to the hold. Updates 7 to 31 are 25 frames
  // of holding, 32 switches to the fade-out, 33 to 37 fade and 38 ends it.
  const struct {
    int updates;  // in all since the tip was shown
    TTopBarStage stage;
    float alpha;
  } rows[] = {
      {1, TFadeIn, 0.2f},  {4, TFadeIn, 0.8f},  {5, TFadeIn, 1.0f},  {6, TWait, 1.0f},
      {31, TWait, 1.0f},   {32, TFadeOut, 1.0f}, {33, TFadeOut, 0.8f}, {37, TFadeOut, 0.0f},
      {38, TDone, 0.0f},   {50, TDone, 0.0f},
  };
  int done = 0;
  for (const auto& row : rows) {
    // Rows count from the moment of showing, so only the difference to the previous row is
    // stepped.
    Updates(row.updates - done);
    done = row.updates;
    SCOPED_TRACE(row.updates);
    EXPECT_EQ(bar_->Stage(), row.stage);
    EXPECT_NEAR(Alpha(), row.alpha, 1e-5);
  }
  EXPECT_FALSE(bar_->root->Transform()->Visible());
}

TEST_F(TopBarTest, TheSameTipAgainDependsOnThePhase) {
  const struct {
    const char* what;
    int before;        // updates before the tip is shown again
    const char* again;
    TTopBarStage stage;  // right after showing it again
    float alpha;
    // A fade-in left alone keeps the original schedule, 32 - 3 = 29 more updates. A renewed hold
    // takes 25 updates plus the one that switches, and a restart takes the full 32.
    int untilFadeOut;  // updates after showing it again until the fade-out begins
  } rows[] = {
      {"fading in: nothing changes", 3, "TIP_Look", TFadeIn, 0.6f, 32 - 3},
      {"holding: another full hold", 20, "TIP_Look", TWait, 1.0f, 26},
      {"fading out: in again from nothing", 34, "TIP_Look", TFadeIn, 0.0f, 32},
      {"a different tip: replaced at once", 20, "TIP_Other", TFadeIn, 0.0f, 32},
      {"done: shown anew", 40, "TIP_Look", TFadeIn, 0.0f, 32},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh banner for each row keeps the phase of the previous row from leaking in.
    bar_ = std::make_unique<TTopBar>(&layer_);
    bar_->Show("TIP_Look");
    Updates(row.before);
    bar_->Show(row.again);
    EXPECT_EQ(bar_->Stage(), row.stage);
    EXPECT_NEAR(Alpha(), row.alpha, 1e-5);
    EXPECT_EQ(bar_->text->m_Text, std::u16string(row.again, row.again + std::char_traits<char>::length(row.again)));
    // Stopping one update short and then taking one more pins the switch to an exact frame.
    Updates(row.untilFadeOut - 1);
    EXPECT_NE(bar_->Stage(), TFadeOut);
    Updates(1);
    EXPECT_EQ(bar_->Stage(), TFadeOut);
  }
}

}  // namespace
