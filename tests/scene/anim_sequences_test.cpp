// Animation sequences: a path of nodes played one after another through the animation
// engine, and a timed path whose run is shared among its parts.
#include "scene/animation/anim_sequences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation_test_support.h"
#include "platform/factorials.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

// Gives each test its own engine scope. Time passes only through Update, whose argument is in
// milliseconds, so the tests do not depend on the clock.
class AnimSequences : public ::testing::Test {
 protected:
  void SetUp() override { InitFactorialArray(); }
  // Paths declared in a test body are destroyed before this member, so an animation that stops
  // itself while being destroyed still finds the engine.
  AnimationEngineScope scope_;
  TAnimationEngine& engine() { return scope_.animations(); }
};

TEST_F(AnimSequences, ThreeDelaysEndAfterAboutThreeSecondsWithOneStop) {
  TAnimationPath path(new TDelayAnim(false, 1000), false);
  path.AddPathNode(new TDelayAnim(false, 1000));
  path.AddPathNode(new TDelayAnim(false, 1000));
  int stops = 0;
  std::vector<int32_t> nodesSeen;
  path.AddOnStopAnimationListener([&] { ++stops; });
  path.StartAnimation();
  float elapsed = 0;
  // The limit on elapsed time makes a path that never ends fail the checks below instead of
  // hanging the test.
  while (path.IsRunning() && elapsed < 10000) {
    engine().Update(100);
    elapsed += 100;
    // Notes the index only when it changes, so the list shows the order of nodes and not the
    // number of updates spent on them.
    if (nodesSeen.empty() || nodesSeen.back() != path.m_CurrentNodeIndex) nodesSeen.push_back(path.m_CurrentNodeIndex);
  }
  EXPECT_GE(elapsed, 3000);
  // Leaves 300 ms of slack, three updates, for time lost when one node hands over to the next.
  EXPECT_LE(elapsed, 3300);
  EXPECT_EQ(stops, 1);
  // The final 3 is one past the last node: the index moves there when the path ends.
  const std::vector<int32_t> expected = {0, 1, 2, 3};
  EXPECT_EQ(nodesSeen, expected);
  // One more pass lets the queued removal take effect and shows that the stop event is not
  // repeated.
  engine().Update(100);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(engine().Animations().empty());
}

// The path moves on when the node's first animation stops; a second one of the same node
// runs on, and a stop of the path leaves it running until every animation is stopped.
TEST_F(AnimSequences, LoopingPathAndAnimationsThatOutlastTheirNode) {
  auto* first = new TDelayAnim(false, 200);
  auto* longer = new TDelayAnim(false, 5000);
  auto* second = new TDelayAnim(false, 200);
  TAnimationPath path(first, true);
  path.AddAnimationToLastNode(longer);
  path.AddPathNode(second);
  int secondStops = 0;
  // The listener lands on second, the animation added last, so its count tells how many laps the
  // path has made.
  path.AddOnStopListenerToLastAnimationAdded([&] { ++secondStops; });
  path.StartAnimation();
  EXPECT_TRUE(first->IsRunning());
  EXPECT_TRUE(longer->IsRunning());
  // Runs 3,000 ms. A lap takes at least 400 ms, so seven laps would fit and five are demanded;
  // longer, at 5,000 ms, cannot have finished by then.
  for (int i = 0; i < 30; ++i) engine().Update(100);
  EXPECT_TRUE(path.IsRunning()) << "a looping path never ends";
  EXPECT_GE(secondStops, 5);
  EXPECT_TRUE(longer->IsRunning());
  path.StopPath();
  EXPECT_FALSE(path.IsRunning());
  // StopPath stops the current animation but keeps the pointer to it, which is why it can still be
  // read here.
  EXPECT_FALSE(path.m_CurrentRunningAnimation->IsRunning());
  EXPECT_TRUE(longer->IsRunning()) << "not the current animation";
  path.StartAnimation();
  path.StopAllAnimation();
  EXPECT_FALSE(longer->IsRunning());
  EXPECT_FALSE(first->IsRunning());
  EXPECT_FALSE(path.IsRunning());
  // A step of zero lets queued removals take effect without advancing any animation's time.
  engine().Update(0);
  EXPECT_TRUE(engine().Animations().empty());
}

TEST_F(AnimSequences, RandomSelectionOnlyWhenThePathReachesTheNode) {
  RandSeed(5);
  std::vector<TDelayAnim*> choices;
  auto node = std::make_unique<TAnimationPathNode>(true);
  node->m_RandomlySelectAnimation = true;
  // The raw pointers are kept because the node is moved into the path below, and the test still
  // has to ask which choices are running.
  for (int i = 0; i < 3; ++i) {
    choices.push_back(new TDelayAnim(false, 100));
    node->AddAnimation(choices.back());
  }
  const auto running = [&] {
    int n = 0;
    for (TDelayAnim* d : choices) n += d->IsRunning() ? 1 : 0;
    return n;
  };
  TAnimationPath path(new TDelayAnim(false, 100), false);
  path.AddPathNode(std::move(node));
  path.StartAnimation();
  // While the first node plays, none of the choices may have been picked or started.
  EXPECT_EQ(running(), 0);
  engine().Update(100);  // the first node's delay ends; the path starts the next node
  EXPECT_EQ(running(), 1);
  EXPECT_EQ(path.m_CurrentNodeIndex, 1);
  path.StopPath();
  // Starting directly at a node bypasses the random pick that applies when the path advances to
  // it, hence three running here against one above.
  path.StartPath(1);
  EXPECT_EQ(running(), 3) << "a start at the node starts all of them";
  path.StopAllAnimation();
  // An empty node gives no random pick.
  EXPECT_EQ(TAnimationPathNode(false).GetRandomAnimation(), nullptr);
}

TEST_F(AnimSequences, SetSceneNodeAndPauseReachEveryAnimation) {
  TSceneNode a, b;
  auto* fade = new TAlphaAnim(&a, 0, 1, 1, true);
  auto* blink = new TBlinkAnim(&a, 10, 10, false, 0);
  auto* move = new TLinePathAnim(&a, TVec3(1, 1, 0), 1, false, 0);
  TAnimationPath path(fade, false);
  path.AddAnimationToLastNode(blink);
  path.AddPathNode(move);
  // The animations sit in two different nodes and all began on a, so the change has to pass
  // through every node as well as the path itself.
  path.SetSceneNode(&b);
  // The casts give the braced list one element type; without them the loop would not compile.
  for (TBaseAnimation* anim : {static_cast<TBaseAnimation*>(fade), static_cast<TBaseAnimation*>(blink),
                               static_cast<TBaseAnimation*>(move), static_cast<TBaseAnimation*>(&path)}) {
    EXPECT_EQ(anim->GetSceneNode(), &b);
  }
  // Nothing has been started, so the pause flag must reach animations that are not running too.
  path.SetIsPaused(true);
  EXPECT_TRUE(fade->IsPaused() && blink->IsPaused() && move->IsPaused() && path.IsPaused());
}

// Nodes without animations are passed over; a start past the last node leaves the path
// stopped (with its index moved).
TEST_F(AnimSequences, EmptyNodesAndStartsPastTheEnd) {
  TAnimationPath path(false);
  path.AddPathNode(std::make_unique<TAnimationPathNode>(true));
  path.StartPath(0);
  EXPECT_FALSE(path.IsRunning()) << "no node with animations";
  auto* delay = new TDelayAnim(false, 100);
  path.AddPathNode(delay);
  path.AddPathNode(std::make_unique<TAnimationPathNode>(true));
  auto* last = new TDelayAnim(false, 100);
  path.AddPathNode(last);
  // The path now holds four nodes: 0 empty, 1 with delay, 2 empty, 3 with last. A start at 7 lies
  // beyond them all.
  path.StartPath(7);
  EXPECT_FALSE(path.IsRunning());
  EXPECT_EQ(path.m_CurrentNodeIndex, 7);
  // Node 0 is empty, so the start settles on node 1. When its delay ends, node 2 is skipped in the
  // same way and the index goes from 1 to 3.
  path.StartPath(0);
  EXPECT_TRUE(path.IsRunning());
  EXPECT_EQ(path.m_CurrentNodeIndex, 1);
  EXPECT_TRUE(delay->IsRunning());
  engine().Update(100);
  EXPECT_EQ(path.m_CurrentNodeIndex, 3);
  EXPECT_TRUE(last->IsRunning());
  engine().Update(100);
  engine().Update(0);
  EXPECT_FALSE(path.IsRunning());
  // A looping path of nodes that became empty ends instead of spinning.
  TAnimationPath looping(new TDelayAnim(false, 50), true);
  looping.StartAnimation();
  looping.m_PathNodes[0]->StopAnimations();
  looping.m_PathNodes[0]->DisposeAnimations();
  // The current animation was just disposed of, so the path's pointer to it is cleared by hand
  // before the engine updates the path again.
  looping.m_CurrentRunningAnimation = nullptr;
  engine().Update(16);
  EXPECT_FALSE(looping.IsRunning());
}

TEST_F(AnimSequences, ClonedPathPlaysOnItsOwn) {
  TSceneNode node;
  TAnimationPath path(new TLinePathAnim(&node, TVec3(100, 0, 0), 100, false, 0), false);
  path.AddPathNode(new TLinePathAnim(&node, TVec3(100, 100, 0), 100, false, 0));
  std::unique_ptr<TBaseAnimation> copy = path.Clone();
  auto* clone = dynamic_cast<TAnimationPath*>(copy.get());
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->m_PathNodes.size(), 2u);
  // The clone has animations of its own, but they still move the same scene node as the source's.
  EXPECT_NE(clone->m_PathNodes[0]->m_Animations[0], path.m_PathNodes[0]->m_Animations[0]);
  EXPECT_EQ(clone->m_PathNodes[0]->m_Animations[0]->GetSceneNode(), &node);
  EXPECT_EQ(clone->m_CurrentRunningAnimation, nullptr);
  int cloneStops = 0, sourceStops = 0;
  clone->AddOnStopAnimationListener([&] { ++cloneStops; });
  path.AddOnStopAnimationListener([&] { ++sourceStops; });
  clone->StartAnimation();
  // Allows at most 7,500 ms and leaves early once the clone stops, so a clone that never ends
  // fails on the stop count.
  for (int i = 0; i < 30 && clone->IsRunning(); ++i) engine().Update(250);
  EXPECT_EQ(cloneStops, 1);
  // Listeners added after cloning belong to one path alone, so the clone's end must not reach the
  // source's.
  EXPECT_EQ(sourceStops, 0);
  EXPECT_FALSE(path.IsRunning());
  EXPECT_TRUE(node.Transform()->m_Position.Equals(TVec3(100, 100, 0), 1e-4f));
  // A node that does not own its animations frees the clones it made itself.
  TDelayAnim borrowed(false, 10);
  TAnimationPathNode lender(&borrowed, false);
  std::unique_ptr<TAnimationPathNode> copyNode = lender.Clone();
  EXPECT_FALSE(copyNode->m_DisposeAnimationsOnDestroy);
  EXPECT_NE(copyNode->m_Animations[0], &borrowed);
}

// Two parts moving two nodes from 0 to 100, lasting 1,000 and 3,000 ms.
class TimePathTest : public AnimSequences {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the factorial table is filled only because it is
    // called here.
    AnimSequences::SetUp();
    path_.AddPathNode(std::make_unique<TLinePathTimeAnim>(&a_, TVec3(0, 0, 0), TVec3(100, 0, 0), 1000, false, false));
    path_.AddPathNode(std::make_unique<TLinePathTimeAnim>(&b_, TVec3(0, 0, 0), TVec3(100, 0, 0), 3000, false, false));
  }
  float A() { return a_.Transform()->m_Position.m_X; }
  float B() { return b_.Transform()->m_Position.m_X; }

  // The nodes are declared before the path, so the path is destroyed first and its parts never
  // outlive the nodes they point to.
  TSceneNode a_, b_;
  TTimeAnimationPath path_{false, false};
};

TEST_F(TimePathTest, SharesItsTimeAmongItsParts) {
  EXPECT_EQ(path_.Duration(), 4000);
  EXPECT_EQ(path_.CalculatePathTime(), 4000);
  // Gives the time that passes before a part begins. Negative indices count as 0, and an index
  // past the end gives the whole 4,000 ms.
  EXPECT_EQ(path_.GetCumulativeDuration(0), 0);
  EXPECT_EQ(path_.GetCumulativeDuration(-3), 0);
  EXPECT_EQ(path_.GetCumulativeDuration(1), 1000);
  EXPECT_EQ(path_.GetCumulativeDuration(5), 4000) << "only the parts that exist";
  // Part 1 begins after 1,000 of 4,000 ms, so at t = 0.25.
  EXPECT_EQ(path_.CalculateTFromNode(1), 0.25f);
  // A t exactly on the border, 0.25, still belongs to the earlier part. Values outside 0 to 1 give
  // -1.
  const struct {
    float t;
    int32_t node;
  } lookups[] = {{0, 0}, {0.1f, 0}, {0.25f, 0}, {0.26f, 1}, {1, 1}, {1.5f, -1}, {-0.1f, -1}};
  for (const auto& l : lookups) EXPECT_EQ(path_.CalculateNodeFromT(l.t), l.node) << l.t;

  // Half of 4,000 ms is 2,000: the first part is complete and the second has done 1,000 of its
  // 3,000 ms, so its t is 1/3 and its x about 33.3.
  path_.EvalT(0.5f, 0, 0);
  EXPECT_EQ(path_.m_currentNodeIndex, 1);
  EXPECT_NEAR(A(), 100, 1e-4);
  EXPECT_NEAR(B(), 100.0f / 3, 1e-3);
  EXPECT_NEAR(path_.m_pathNodes[1]->GetT(), 1.0f / 3, 1e-6);
  // Scrubbing back leaves the later part at its start.
  path_.EvalT(0.125f, 0.5f, 0);
  EXPECT_NEAR(A(), 50, 1e-4);
  EXPECT_NEAR(B(), 0, 1e-4);
  // Past the end the last part plays (at its own t past 1); nothing is looked up as -1.
  path_.EvalT(1.25f, 0, 0);
  EXPECT_EQ(path_.m_currentNodeIndex, 1);
  EXPECT_NEAR(A(), 100, 1e-4);
  EXPECT_NEAR(B(), 100 + 100.0f / 3, 1e-3);
}

TEST_F(TimePathTest, RunsThroughTheEngineAndStartsAtAPart) {
  path_.m_pathNodes[1]->SetEaseType(EEaseIn);  // the path hands its parts unshaped t
  int stops = 0;
  path_.AddOnStopAnimationListener([&] { ++stops; });
  path_.StartPath(1);
  EXPECT_TRUE(path_.IsRunning());
  EXPECT_NEAR(path_.TimeElasped(), 1000, 1e-3);
  // Started at 1,000 ms, the path is now at 2,000. The skipped first part must still be put at its
  // end, and the second sits at 33.3, which easing would have changed.
  engine().Update(1000);
  EXPECT_NEAR(A(), 100, 0.05);
  EXPECT_NEAR(B(), 100.0f / 3, 0.05);
  // These steps go past the 4,000 ms total, yet the last part has to end at 100 and the stop event
  // has to come once.
  for (int i = 0; i < 3; ++i) engine().Update(1000);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(path_.IsRunning());
  EXPECT_NEAR(B(), 100, 1e-3);
  EXPECT_FALSE(path_.m_pathNodes[0]->IsRunning()) << "parts never run in the engine";
  // A start at the part count starts at the end.
  path_.StartPath(2);
  // With two parts, index 2 means that both durations have passed: 1,000 + 3,000.
  EXPECT_NEAR(path_.TimeElasped(), 4000, 1e-3);
  path_.StopAnimation();
  EXPECT_FALSE(path_.IsRunning());
  // A clone plays its own parts.
  std::unique_ptr<TBaseAnimation> copy = path_.Clone();
  auto* clone = dynamic_cast<TTimeAnimationPath*>(copy.get());
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->m_pathNodes.size(), 2u);
  EXPECT_NE(clone->m_pathNodes[0].get(), path_.m_pathNodes[0].get());
  EXPECT_EQ(clone->m_pathNodes[0]->GetSceneNode(), &a_);
  EXPECT_EQ(clone->m_currentNodeIndex, path_.m_currentNodeIndex);
  EXPECT_EQ(clone->Duration(), 4000);
}

TEST_F(AnimSequences, TimePathFaultCases) {
  TSceneNode node;
  node.Transform()->m_Position.SetVec(7, 7, 0);
  // Compares x while y stays at 7, the height at which the parts also move.
  const auto at = [&](float x) { return node.Transform()->m_Position.Equals(TVec3(x, 7, 0), 1e-3f); };
  struct Row {
    const char* what;
    std::vector<float> durations;  // parts moving x from 0 to 10
    float t;
    float x;
  };
  // In the third row the empty parts take no time, so t = 0.5 is 500 of 1,000 ms and x is 5. In
  // the last row t = 2 is 2,000 ms; the second part starts at 500 and gets 1,500 of its 500 ms, a
  // t of 3, so x is 30.
  const Row rows[] = {
      {"a path without parts does nothing", {}, 0.5f, 7},
      {"a part of no length is complete once reached", {0}, 0.5f, 10},
      {"parts of no length before a real one", {0, 0, 1000}, 0.5f, 5},
      {"t past the end plays the last part", {500, 500}, 2.0f, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Puts back the start position that the previous row changed; the row without parts expects to
    // find it untouched.
    node.Transform()->m_Position.SetVec(7, 7, 0);
    TTimeAnimationPath path(false, false);
    for (float d : row.durations) {
      path.AddPathNode(std::make_unique<TLinePathTimeAnim>(&node, TVec3(0, 7, 0), TVec3(10, 7, 0), d, false, false));
    }
    EXPECT_FALSE(path.EvalT(row.t, 0, 0));
    EXPECT_TRUE(at(row.x)) << node.Transform()->m_Position.ToString();
    path.StartAnimation();
    // A path without parts has nothing to play and refuses to start.
    EXPECT_EQ(path.IsRunning(), !row.durations.empty());
    // 1,800 ms outlasts the longest row, 1,000 ms.
    for (int i = 0; i < 3; ++i) engine().Update(600);
    EXPECT_FALSE(path.IsRunning());
  }
}

}  // namespace
