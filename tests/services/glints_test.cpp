// Glints: groups and glints by id, the choice of the group each period with a seeded
// generator, the period in the engine's timer manager, and the three kinds of glint.
#include "services/glints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/factorials.h"
#include "platform/logger.h"
#include "platform/random.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"
#include "test_support.h"

namespace {

// Runs the glint manager against a hand-driven clock and reads the results from its indexes, the
// scene tree and the glints' transforms. The fixture points the engine's global timer manager,
// animation engine and level item hook at its own members before it builds the manager, and undoes
// this afterwards. Tests of timing go through whole frames, which step the timers, then the
// manager, then the animations. The others skip the clock: they set the current group by hand or
// call the choosing and starting steps directly, so a result does not hang on when a period fires.
class GlintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "glinttest");
    savedFrame_ = FrameElapsedTime;
    // With 100 ms a frame, ten frames make a second, and a measured time can overshoot the real
    // period by up to one frame. The variable is global, so the old value is put back in TearDown.
    FrameElapsedTime = 100.0f;
    ActiveTimerManager = &timers_;
    ActiveAnimationEngine = &animations_;
    // The lookup reads items_ at each call, so a test can change an item after its glint was
    // added. An id that is not in the map returns false and leaves state untouched.
    GlintHooks.LevelItem = [this](const std::string& id, TGlintItemState& state) {
      const auto it = items_.find(id);
      if (it == items_.end()) return false;
      state = it->second;
      return true;
    };
    InitFactorialArray();  // the sparkle's linear curve
    RandSeed(7);
    glints_ = std::make_unique<TGlintManager>(&layer_);
  }
  void TearDown() override {
    // The manager goes first, while the globals still point at a live timer manager and animation
    // engine. The hook must be reset too, since its lambda holds this fixture.
    glints_.reset();
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    ActiveTimerManager = nullptr;
    GlintHooks = TGlintHooks();
    FrameElapsedTime = savedFrame_;
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  // A seed whose first draw of Random(n) is the value.
  static uint32_t SeedDrawing(int32_t n, int32_t value) {
    // The value must be one that Random(n) can yield, or the loop does not end. The search leaves
    // the generator one draw past the seed, so callers seed again with the result.
    for (uint32_t seed = 1;; ++seed) {
      RandSeed(seed);
      if (Random(n) == value) return seed;
    }
  }
  // One engine frame: the timer manager steps the period, then the manager runs.
  void Frame(bool enabled) {
    timers_.Update();
    // Only the manager is told about enabled; the timers and animations step either way.
    glints_->Update(enabled);
    animations_.Update(FrameElapsedTime);
    now_ += FrameElapsedTime;
  }
  // Frames until the next period fires (a firing frame leaves the period timer at 0);
  // the time of that frame, -1 when none fires within the limit.
  float NextSparkle(bool enabled, float limit) {
    const float from = now_;
    while (now_ - from < limit) {
      Frame(enabled);
      if (glints_->Timer()->elapsedTime == 0.0f) return now_;
    }
    return -1;
  }

  TempDir dir_;
  TTimerManager timers_;
  TAnimationEngine animations_;
  TBaseSceneNode layer_;
  std::unique_ptr<TGlintManager> glints_;
  std::map<std::string, TGlintItemState> items_;
  float savedFrame_ = 0;
  // Milliseconds run through Frame; a direct call of animations_.Update does not count here.
  float now_ = 0;
};

TEST_F(GlintTest, GroupsAndGlintsByIdWithTheItemIdStandingForAnEmptyGroup) {
  EXPECT_EQ(glints_->Timer(), timers_.Timers().back());
  EXPECT_EQ(glints_->m_root->GetParent(), &layer_);
  EXPECT_EQ(glints_->AddGlintGroup("Door"), 0);
  // A duplicate id gives -1 instead of an index, and the size below shows that nothing was added.
  EXPECT_EQ(glints_->AddGlintGroup("Door"), -1);
  EXPECT_EQ(glints_->m_glintGroups.size(), 1u);

  // With an empty group id the glint gets a group named after itself, here at index 1 behind Door.
  // Lookup and removal apply the same rule.
  glints_->AddPositionGlint("Quill", "", 10, 20, false);
  EXPECT_EQ(glints_->FindGlintGroup("Quill"), 1);
  EXPECT_NE(glints_->FindGlint("Quill", ""), nullptr);
  EXPECT_EQ(glints_->FindGlint("Quill", ""), glints_->FindGlint("Quill", "Quill"));
  glints_->AddPositionGlint("Quill", "", 99, 99, false);  // exists: nothing
  EXPECT_EQ(glints_->m_glintGroups[1]->m_glintNodes.size(), 1u);
  EXPECT_EQ(glints_->FindGlint("quill", ""), nullptr) << "ids compare exactly";

  glints_->AddLevelGlint("Key", "Door");
  glints_->AddLevelGlint("Lamp", "Door");
  EXPECT_TRUE(glints_->IsGlintActive("Key", "Door"));
  glints_->SetGlintActive("Key", "Door", false);
  EXPECT_FALSE(glints_->IsGlintActive("Key", "Door"));
  EXPECT_FALSE(glints_->IsGlintActive("Key", "Nope"));
  glints_->SetGlintGroupActive("Door", false);
  EXPECT_FALSE(glints_->IsGlintGroupActive("Door"));
  EXPECT_FALSE(glints_->IsGlintGroupActive("Nope"));

  glints_->RemoveGlint("Quill", "");
  EXPECT_EQ(glints_->FindGlint("Quill", "Quill"), nullptr);
  EXPECT_EQ(glints_->FindGlintGroup("Quill"), 1) << "the group stays";
  glints_->RemoveGlint("Nope", "Door");
  // Removing a group moves the later ones down, so Quill goes from index 1 to 0 and an index kept
  // from before would be stale.
  glints_->RemoveGlintGroup("Door");
  EXPECT_EQ(glints_->FindGlintGroup("Door"), -1);
  EXPECT_EQ(glints_->FindGlintGroup("Quill"), 0);

  glints_->OnLevelChanged();
  EXPECT_TRUE(glints_->m_glintGroups.empty());
  EXPECT_EQ(glints_->m_currGlintGroup, -1);
}

TEST_F(GlintTest, TheChoiceSkipsTheLastGroupAndThoseThatCannotSparkle) {
  glints_->AddPositionGlint("a", "A", 1, 1, false);
  glints_->AddPositionGlint("b", "B", 2, 2, false);
  glints_->AddPositionGlint("c", "C", 3, 3, false);
  glints_->SetGlintGroupActive("B", false);
  // The results fit a search forward from the draw. 0 is free and is kept. 2 was the previous
  // group, so the choice moves on and wraps to 0. 1 is switched off, so it moves on to 2, even
  // though that was the previous group.
  const struct {
    int32_t drawn;
    int32_t chosen;
  } rows[] = {{0, 0}, {2, 0}, {1, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.drawn);
    // Seeding again makes the row's value the next draw; SeedDrawing has already used it up.
    RandSeed(SeedDrawing(3, row.drawn));
    glints_->m_currGlintGroup = 2;  // C in the previous period
    glints_->SelectGlintGroup();
    EXPECT_EQ(glints_->m_lastGlintGroup, 2);
    EXPECT_EQ(glints_->m_currGlintGroup, row.chosen);
  }

  // A group whose glints are all off cannot sparkle either.
  glints_->SetGlintGroupActive("B", true);
  // B is on again but its only glint is off, so a draw of 1 still moves on to 2.
  glints_->SetGlintActive("b", "B", false);
  RandSeed(SeedDrawing(3, 1));
  glints_->m_currGlintGroup = 0;
  glints_->SelectGlintGroup();
  EXPECT_EQ(glints_->m_currGlintGroup, 2);

  // Nothing eligible: both indexes -1.
  for (const char* group : {"A", "B", "C"}) glints_->SetGlintGroupActive(group, false);
  glints_->SelectGlintGroup();
  EXPECT_EQ(glints_->m_currGlintGroup, -1);
  EXPECT_EQ(glints_->m_lastGlintGroup, -1);
  EXPECT_FALSE(glints_->HasActiveGlintGroup());
}

TEST_F(GlintTest, PeriodsAlternateTwoGroupsAndRepeatAnOnlyOne) {
  glints_->AddPositionGlint("a", "A", 1, 1, false);
  std::vector<int32_t> picks;
  for (int i = 0; i < 3; ++i) {
    glints_->SelectGlintGroup();
    picks.push_back(glints_->m_currGlintGroup);
  }
  EXPECT_EQ(picks, (std::vector<int32_t>{0, 0, 0}));
  glints_->AddPositionGlint("b", "B", 2, 2, false);
  picks.clear();
  for (int i = 0; i < 8; ++i) {
    glints_->SelectGlintGroup();
    picks.push_back(glints_->m_currGlintGroup);
  }
  // Only neighbours are compared: with two eligible groups, a draw of the previous one has to give
  // way to the other.
  for (size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]) << i;
}

TEST_F(GlintTest, SparklesComeEveryFourToFiveSecondsAndAfreshAfterADisabledStretch) {
  glints_->AddPositionGlint("a", "A", 100, 200, false);
  TGlintNode* glint = glints_->FindGlint("a", "A");
  // A glint hangs under no node until it first sparkles; below, after the periods, its parent is
  // the manager's root.
  EXPECT_EQ(glint->GetParent(), nullptr);
  std::vector<float> periods;
  float last = 0;
  for (int i = 0; i < 6; ++i) {
    const float at = NextSparkle(true, 6000);
    ASSERT_GT(at, 0) << i;
    periods.push_back(at - last);
    last = at;
  }
  for (float period : periods) {
    EXPECT_GE(period, 4000.0f);
    // The longest period of 5000 ms plus one frame of 100 ms.
    EXPECT_LE(period, 5100.0f);
  }
  EXPECT_EQ(glint->GetParent(), glints_->m_root);
  EXPECT_EQ(glint->Transform()->Position().m_X, 100.0f);
  EXPECT_EQ(glint->Transform()->Position().m_Y, 200.0f);

  // Ten disabled seconds: the period starts afresh when enabled again.
  for (int i = 0; i < 100; ++i) Frame(false);
  const float enabledAt = now_;
  const float at = NextSparkle(true, 6000);
  EXPECT_GE(at - enabledAt, 4000.0f);
  EXPECT_LE(at - enabledAt, 5100.0f);

  // With nothing eligible the timer keeps cycling and nothing sparkles.
  glints_->SetGlintActive("a", "A", false);
  // The timer fired, yet the choice below is -1, so an empty choice does not stop the cycle.
  EXPECT_GT(NextSparkle(true, 6000), 0);
  EXPECT_EQ(glints_->m_currGlintGroup, -1);
}

TEST_F(GlintTest, ASparkleFadesInHoldsAndFadesOutInHalfASecond) {
  glints_->AddPositionGlint("a", "A", 5, 6, false);
  TGlintNode* glint = glints_->FindGlint("a", "A");
  EXPECT_EQ(glint->Name(), "Glint");
  EXPECT_EQ(glint->Transform()->Alpha(), 0.0f);
  // Sets the choice by hand, so the sparkle starts without the timer or a random draw.
  glints_->m_currGlintGroup = 0;
  glints_->GenerateGlints();
  EXPECT_TRUE(glint->Transform()->Visible());
  float peak = 0;
  // Five steps of 50 ms reach 250 ms, by which time full alpha must have been seen. The six steps
  // after them end at 550 ms, just past the half second.
  for (int i = 0; i < 5; ++i) {
    animations_.Update(50);
    peak = std::max(peak, glint->Transform()->Alpha());
  }
  EXPECT_EQ(peak, 1.0f);
  for (int i = 0; i < 6; ++i) animations_.Update(50);
  EXPECT_FALSE(glint->m_fade->IsRunning());
  EXPECT_EQ(glint->Transform()->Alpha(), 0.0f);
  EXPECT_FALSE(glint->Transform()->Visible());
}

TEST_F(GlintTest, LevelGlintsSparkleOnlyOverActiveItemsOfTheCurrentLocation) {
  // The fields are active, in the current location, then x and y. Gone gets no entry, so the hook
  // returns false for it.
  items_["Key"] = {true, true, 256, 384};
  items_["Lamp"] = {true, false, 512, 384};  // in another location
  items_["Bell"] = {false, true, 512, 384};  // not active
  for (const char* item : {"Key", "Lamp", "Bell", "Gone"}) glints_->AddLevelGlint(item, "G");
  const struct {
    const char* item;
    bool active;
  } rows[] = {{"Key", true}, {"Lamp", false}, {"Bell", false}, {"Gone", false}};
  for (const auto& row : rows) EXPECT_EQ(glints_->FindGlint(row.item, "G")->IsActiveEx(), row.active) << row.item;
  glints_->m_currGlintGroup = 0;
  glints_->GenerateGlints();
  TGlintNode* key = glints_->FindGlint("Key", "G");
  EXPECT_EQ(key->Transform()->Position().m_X, 256.0f);
  EXPECT_EQ(key->Transform()->Position().m_Y, 384.0f);
  // All four glints are in the chosen group, but only Key's was put under the root.
  EXPECT_EQ(glints_->m_root->Children().size(), 1u);
  // The glint itself switched off, or its item moved away, stops it.
  glints_->SetGlintActive("Key", "G", false);
  EXPECT_FALSE(key->IsActiveEx());
  glints_->SetGlintActive("Key", "G", true);
  items_["Key"].inCurrentLocation = false;
  // Key was the last glint able to sparkle, so the whole group stops being eligible with it.
  EXPECT_FALSE(glints_->HasActiveGlintGroup());
}

TEST_F(GlintTest, VignetteGlintsFollowTheirNode) {
  TBaseSceneNode node;
  node.Transform()->m_Position.SetVec(300, 200, 0);
  node.Transform()->m_Anchor.SetVec(10, 10, 0);
  // Brings the world matrix up to date with the position and anchor just set, as the expected
  // point is computed from it.
  node.ForceUpdateWorldMatrix();
  glints_->AddVignetteGlint("piece", &node, std::make_unique<TVec3>(5, 0, 0), false, nullptr);
  TGlintNode* glint = glints_->FindGlint("piece", "");
  ASSERT_NE(glint, nullptr);
  EXPECT_TRUE(glint->IsActiveEx());
  glint->UpdatePosition();
  // The node's anchor (10, 10) plus the glint's offset (5, 0) gives the local point (15, 10),
  // which the world matrix then carries to the layer.
  const TVec3 expected = node.WorldMatrix().GetTransform(TVec3(15, 10, 0));
  EXPECT_FLOAT_EQ(glint->Transform()->Position().m_X, expected.m_X);
  EXPECT_FLOAT_EQ(glint->Transform()->Position().m_Y, expected.m_Y);
  EXPECT_EQ(glint->Transform()->Position().m_Z, 1.0f);
  node.Transform()->m_Active = false;
  EXPECT_FALSE(glint->IsActiveEx());
  glints_.reset();  // frees the glint before the node it follows
}

}  // namespace
