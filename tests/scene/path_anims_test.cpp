// Movement along lines and curves stepped by the animation engine: the position after
// each step and when the move ends; the spline through its points; the rail that
// follows the mouse.
#include "scene/animation/path_anims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "animation_test_support.h"
#include "platform/debug_text.h"
#include "platform/factorials.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

class PathAnims : public ::testing::Test {
 protected:
  // The factorial table must be filled before a Bezier curve or spline is evaluated, as the
  // weights of its points are built from factorials.
  void SetUp() override { InitFactorialArray(); }
};

// Returns a reference into the transform, so tests both read the position and set it through this
// call.
TVec3& Pos(TBaseSceneNode& n) { return n.Transform()->m_Position; }

// A polyline with its lengths filled in, as its owners store it.
std::unique_ptr<TLineSegmentFunction> Polyline(const std::vector<TVec3>& points) {
  auto f = std::make_unique<TLineSegmentFunction>();
  for (size_t i = 0; i < points.size(); ++i) {
    // The points are put straight into the node list, so the lengths have to be filled in here as
    // well.
    f->m_Nodes.push_back(std::make_unique<TVec3>(points[i]));
    if (i > 0) {
      // Entry i - 1 is the segment that ends at point i, so n points give n - 1 lengths. (0, 0),
      // (100, 0), (100, 50) gives 100 and 50, and a total of 150. With no point or a single one,
      // nothing is added to the total.
      f->m_NodeLength[i - 1] = points[i].GetDistance(points[i - 1]);
      f->m_TotalLength += f->m_NodeLength[i - 1];
    }
  }
  return f;
}

// One movement: where the node starts, how to make the animation for it, and for each step the
// milliseconds, the position expected after it and whether the animation still runs.
struct Row {
  const char* what;
  TVec3 start;
  std::function<std::unique_ptr<TBaseAnimation>(TSceneNode&)> make;
  std::vector<MotionStep> steps;
};

TEST_F(PathAnims, MotionTable) {
  // Speeds are per second: the first line goes 60, and the 40 left are less than another 60, so it
  // snaps. With the force flag, 60 + 50 reaches past 100 in the first step. The vector of 100 over
  // 1,000 ms moves 40 in each 400 ms, and its last step is cut to the remaining 20. Its direction
  // (2, 0, 0) is shortened to length 1, but (0.5, 0, 0) is used as it is and so gives 20 a step.
  const Row rows[] = {
      {"line at 60 per second snaps once the rest is shorter than a step",
       {0, 0, 0},
       [](TSceneNode& n) { return std::make_unique<TLinePathAnim>(&n, TVec3(100, 0, 0), 60, false, 0); },
       {{1000, {60, 0, 0}, true}, {1000, {100, 0, 0}, false}}},
      {"line with the force flag snaps when a step and 50 reach",
       {0, 0, 0},
       [](TSceneNode& n) { return std::make_unique<TLinePathAnim>(&n, TVec3(100, 0, 0), 60, true, 50); },
       {{1000, {100, 0, 0}, false}}},
      {"line already at its destination ends without moving",
       {5, 6, 0},
       [](TSceneNode& n) { return std::make_unique<TLinePathAnim>(&n, TVec3(5, 6, 0), 60, false, 0); },
       {{16, {5, 6, 0}, false}}},
      {"line on a diagonal",
       {0, 0, 0},
       [](TSceneNode& n) { return std::make_unique<TLinePathAnim>(&n, TVec3(30, 40, 0), 10, false, 0); },
       {{1000, {6, 8, 0}, true}}},
      {"vector of 100 over a second stepped 400 ms",
       {10, 10, 0},
       [](TSceneNode& n) { return std::make_unique<TVectorPathAnim>(&n, 100, 1000, TVec3(2, 0, 0)); },
       {{400, {50, 10, 0}, true}, {400, {90, 10, 0}, true}, {400, {110, 10, 0}, false}}},
      {"a negative distance moves against the direction",
       {0, 0, 0},
       [](TSceneNode& n) { return std::make_unique<TVectorPathAnim>(&n, -100, 1000, TVec3(0, 3, 0)); },
       {{400, {0, -40, 0}, true}, {400, {0, -80, 0}, true}, {400, {0, -100, 0}, false}}},
      {"a short direction is not made unit length",
       {0, 0, 0},
       [](TSceneNode& n) { return std::make_unique<TVectorPathAnim>(&n, 100, 1000, TVec3(0.5f, 0, 0)); },
       {{400, {20, 0, 0}, true}, {400, {40, 0, 0}, true}}},
      {"vector of distance 0 ends at its first step",
       {1, 2, 0},
       [](TSceneNode& n) { return std::make_unique<TVectorPathAnim>(&n, 0, 1000, TVec3(1, 0, 0)); },
       {{16, {1, 2, 0}, false}}},
      {"vector over no time ends at its first step without moving",
       {1, 2, 0},
       [](TSceneNode& n) { return std::make_unique<TVectorPathAnim>(&n, 100, 0, TVec3(1, 0, 0)); },
       {{16, {1, 2, 0}, false}}},
      {"line between two points over time",
       {0, 0, 0},
       [](TSceneNode& n) {
         // All three coordinates move together: halfway, z is 2 between 1 and 3.
         return std::make_unique<TLinePathTimeAnim>(&n, TVec3(0, 0, 1), TVec3(100, 50, 3), 1000, false, false);
       },
       {{500, {50, 25, 2}, true}, {500, {100, 50, 3}, false}}},
      {"vector over time moves relative and keeps z",
       {10, 10, 7},
       [](TSceneNode& n) { return std::make_unique<TVectorTimePathAnim>(&n, TVec3(30, 40, 0), 1000, false, false); },
       {{500, {25, 30, 7}, true}, {500, {40, 50, 7}, false}}},
      {"circle starts straight above its centre",
       {0, 0, 0},
       [](TSceneNode& n) {
         // The angle runs from 0 to 90 degrees around (100, 100) at radius 10. With y growing
         // downwards, 0 is the point above and 90 the point to the right, so the node goes
         // clockwise. The step of 0 ms shows the start position.
         return std::make_unique<TCirclePathAnim>(&n, TVec3(100, 100, 0), 10, 0, 90, 1000, false, false, ELinear);
       },
       {{0, {100, 90, 0}, true}, {1000, {110, 100, 0}, false}}},
      {"Bezier curve of three points",
       {0, 0, 0},
       [](TSceneNode& n) {
         // At half time the three points weigh 1/4, 1/2 and 1/4: x is 25 + 25 = 50 and y is 100 /
         // 2 = 50. The curve is drawn towards its middle point without reaching it.
         return std::make_unique<TBezierPathAnim>(&n, TVec3(0, 0, 0), TVec3(50, 100, 0), TVec3(100, 0, 0), 1000, false,
                                                  false);
       },
       {{500, {50, 50, 0}, true}, {500, {100, 0, 0}, false}}},
      {"polyline by its stored lengths",
       {0, 0, 0},
       [](TSceneNode& n) {
         // The path is 150 long, so half the time is 75 along it, still on the first segment. Time
         // shared equally between the segments would have given the corner at (100, 0).
         return std::make_unique<TLineSegmentPathAnim>(&n, Polyline({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}}), 1000,
                                                       false, false);
       },
       {{500, {75, 0, 0}, true}, {500, {100, 50, 0}, false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets its own engine and node, so no animation or position carries over. The
    // animation is declared last and is therefore destroyed before both of them.
    AnimationEngineScope scope;
    TSceneNode node;
    Pos(node) = row.start;
    std::unique_ptr<TBaseAnimation> anim = row.make(node);
    // 0.05: the time animations' linear curve is close to, not exactly, linear.
    ExpectMotion(
        scope.animations(), *anim, [&] { return Pos(node); }, row.steps, 0.05f);
  }
}

TEST_F(PathAnims, LineInWorldCoordinatesStartsFromTheWorldPosition) {
  AnimationEngineScope scope;
  TSceneNode node;
  Pos(node).SetVec(10, 0, 0);
  // The matrix is set by hand because no node update runs here. It makes the world position differ
  // from the local 10: a move starting from the local one would end at 60.
  node.m_WorldMatrix.Translate(100, 0, 0);
  TLinePathAnim line(&node, TVec3(200, 0, 0), 50, false, 0);
  line.SetUseWorldCoordinates(true);
  line.StartAnimation();
  scope.animations().Update(1000);
  // From the world position 110, one step of 50, written back into the position.
  EXPECT_NEAR(Pos(node).m_X, 160, 1e-3);
}

TEST_F(PathAnims, VectorTimeDirectionsAndTheDistanceLeftAtARestart) {
  TSceneNode node;
  TVectorTimePathAnim move(&node, TVec3(0, 0, 0), 1000, false, false);
  const struct {
    float angle;
    // Angles are in degrees, with 0 pointing up the screen, where y is negative, and growing
    // clockwise.
    TVec3 direction;
  } cases[] = {{0, {0, -1, 0}}, {90, {1, 0, 0}}, {180, {0, 1, 0}}, {-90, {-1, 0, 0}}};
  for (const auto& c : cases) {
    move.SetDirection(c.angle);
    EXPECT_TRUE(move.m_Direction.Equals(c.direction, 1e-5f)) << c.angle;
  }
  move.SetDirection(0, 10, 0);
  // The three-number form takes a vector and not an angle; its length of 10 is divided out.
  EXPECT_TRUE(move.m_Direction.Equals(TVec3(0, 1, 0), 1e-6f));
  move.SetDistance(-40);
  // The distance is kept without its sign.
  EXPECT_EQ(move.m_Distance, 40);
  move.SetVector(TVec3(-6, 8, 0));
  // A vector is split into its length, the root of 36 + 64 = 100, and the direction left when it
  // is divided by 10.
  EXPECT_EQ(move.m_Distance, 10);
  EXPECT_TRUE(move.m_Direction.Equals(TVec3(-0.6f, 0.8f, 0), 1e-6f));

  // A restarted vector path has its whole distance again.
  AnimationEngineScope scope;
  TVectorPathAnim push(&node, 100, 1000, TVec3(1, 0, 0));
  Pos(node).SetVec(0, 0, 0);
  push.StartAnimation();
  // Half the path, so the node stands at 50 when it is stopped.
  scope.animations().Update(500);
  push.StopAnimation();
  push.StartAnimation();
  // The steps move 40, 40 and the last 20 from 50 to 150. Had the restart kept the distance left
  // over, the node would have ended at 100.
  for (int i = 0; i < 3; ++i) scope.animations().Update(400);
  EXPECT_NEAR(Pos(node).m_X, 150, 1e-3);
  EXPECT_FALSE(push.IsRunning());
}

TEST_F(PathAnims, BezierAndSplineWithoutTargetMoveNothing) {
  TBezierPathAnim bezier(nullptr, TVec3(0, 0, 0), TVec3(1, 1, 0), TVec3(2, 0, 0), 1000, false, false);
  // With no node to move, EvalT reports false and does not go through the null pointer.
  EXPECT_FALSE(bezier.EvalT(0.5f, 0, 0));
  TC1SplineAnimation spline(nullptr, 1000, false, false);
  // An index of -1 adds the point at the end. The points are allocated here and handed over to the
  // spline.
  spline.AddNode(new TVec3(0, 0, 0), -1, 1);
  spline.AddNode(new TVec3(10, 0, 0), -1, 1);
  spline.GeneratePath();
  EXPECT_FALSE(spline.EvalT(0.5f, 0, 0));
}

TEST_F(PathAnims, SplinePassesThroughItsPointsSmoothly) {
  const TVec3 points[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
  // The weight sets how strongly the tangents pull on the curve: 30 gives a rounded corner at the
  // middle point, 0 a sharp one.
  for (float weight : {30.0f, 0.0f}) {
    SCOPED_TRACE(weight);
    TSceneNode node;
    TC1SplineAnimation spline(&node, 1000, false, false);
    for (const TVec3& p : points) spline.AddNode(new TVec3(p), -1, weight);
    spline.GeneratePath();
    // Each piece between two neighbouring points is a curve of four nodes, and two pieces share
    // one: 4 + 4 - 1 = 7.
    ASSERT_EQ(spline.m_splineFunc->m_Nodes.size(), 7u) << "two pieces sharing their middle point";
    const float ts[] = {0, 0.5f, 1};
    for (int i = 0; i < 3; ++i) {
      // The pieces divide the range of t equally, so with two of them the middle point is met at
      // 0.5.
      spline.EvalT(ts[i], 0, 0);
      EXPECT_TRUE(Pos(node).Equals(points[i], 1e-3f)) << ts[i] << " " << Pos(node).ToString();
    }
    const TVec3List& n = spline.m_splineFunc->m_Nodes;
    // Node 3 is the middle point; nodes 2 and 4 are the control points just before and after it.
    const TVec3 in = n[3]->GetSub(*n[2]);
    const TVec3 out = n[4]->GetSub(*n[3]);
    if (weight > 0) {
      // The tangents on both sides of the middle point lie on one line.
      EXPECT_NEAR(in.m_X * out.m_Y - in.m_Y * out.m_X, 0, 1e-2);
      // A zero cross product also fits two tangents pointing opposite ways, which would be a sharp
      // reversal; the positive dot product rules that out.
      EXPECT_GT(in.GetDot(out), 0);
    } else {
      // Without weights the curve is the polyline.
      spline.EvalT(0.25f, 0, 0);
      // A t of 0.25 is the middle of the first piece, from (0, 0) to (100, 0), and 0.75 the middle
      // of the second.
      EXPECT_TRUE(Pos(node).Equals(TVec3(50, 0, 0), 1e-3f)) << Pos(node).ToString();
      spline.EvalT(0.75f, 0, 0);
      EXPECT_TRUE(Pos(node).Equals(TVec3(100, 50, 0), 1e-3f)) << Pos(node).ToString();
    }
  }
}

TEST_F(PathAnims, SplinePointsAndWeightsStayInStep) {
  // No node is needed, as the test looks at the lists and evaluates no curve.
  TC1SplineAnimation spline(nullptr, 1000, false, false);
  spline.AddNode(new TVec3(1, 0, 0), -1, 10);
  spline.AddNode(new TVec3(2, 0, 0), -1, 20);
  spline.GeneratePath();
  EXPECT_TRUE(spline.m_hasGenerated);
  // An index in range inserts before the point now there: 1, 2 becomes 0, 1, 2, and the insertion
  // at 2 that follows gives 0, 1, 1.5, 2. The weights must shift in the same way, or each would
  // act on the wrong point.
  spline.AddNode(new TVec3(0, 0, 0), 0, 5);
  EXPECT_FALSE(spline.m_hasGenerated) << "a new point needs a new curve";
  spline.AddNode(new TVec3(1.5f, 0, 0), 2, 15);
  const float xs[] = {0, 1, 1.5f, 2};
  const std::vector<float> weights = {5, 10, 15, 20};
  ASSERT_EQ(spline.Nodes().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(spline.Nodes()[i]->m_X, xs[i]) << i;
  EXPECT_EQ(spline.KVals(), weights);
  // An index past the end is refused and the point freed.
  spline.AddNode(new TVec3(9, 9, 9), 9, 1);
  EXPECT_EQ(spline.Nodes().size(), 4u);
  spline.ResetNodes();
  EXPECT_TRUE(spline.Nodes().empty());
  // The weights are cleared by a call of their own. That there are still four also shows that the
  // refused point left no weight behind.
  EXPECT_EQ(spline.KVals().size(), 4u);
  spline.ResetKVals();
  EXPECT_TRUE(spline.KVals().empty());
}

TEST_F(PathAnims, SplineBuildsAtItsStartAndMayFollowItsNode) {
  AnimationEngineScope scope;
  TSceneNode node;
  Pos(node).SetVec(1000, 500, 0);
  TC1SplineAnimation spline(&node, 1000, false, false);
  // The points become offsets from where the node stands at the start, so the path from 0 to 100
  // runs from x 1000 to 1100.
  spline.SetRelativeToNode(true);
  spline.AddNode(new TVec3(0, 0, 0), -1, 0);
  spline.AddNode(new TVec3(100, 0, 0), -1, 0);
  // A clone made before the curve is built builds its own at its start.
  std::unique_ptr<TBaseAnimation> copy = spline.Clone();
  spline.StartAnimation();
  // GeneratePath was not called by the test, so the start has built the curve.
  EXPECT_TRUE(spline.m_hasGenerated);
  scope.animations().Update(1000);
  EXPECT_TRUE(Pos(node).Equals(TVec3(1100, 500, 0), 1e-3f)) << Pos(node).ToString();
  copy->StartAnimation();
  // A step of no time evaluates the clone at the beginning of its path. Had it kept the source's
  // starting place, the node would jump back to 1000.
  scope.animations().Update(0);
  EXPECT_TRUE(Pos(node).Equals(TVec3(1100, 500, 0), 1e-3f)) << "offset by where the node is at the clone's start";
  scope.animations().Update(1000);
  EXPECT_TRUE(Pos(node).Equals(TVec3(1200, 500, 0), 1e-3f)) << Pos(node).ToString();
  // A spline of one point builds no curve and leaves the node where it is.
  TC1SplineAnimation single(&node, 1000, false, false);
  single.AddNode(new TVec3(5, 5, 0), -1, 1);
  // Cloned before the start, so both the source and a copy are taken through a start with too few
  // points.
  std::unique_ptr<TBaseAnimation> singleCopy = single.Clone();
  single.StartAnimation();
  singleCopy->StartAnimation();
  scope.animations().Update(500);
  EXPECT_TRUE(Pos(node).Equals(TVec3(1200, 500, 0), 1e-3f));
}

// The rail runs under a parent placed at (200, 100); its points are positions in the
// parent's space.
class RailTest : public PathAnims {
 protected:
  void SetUp() override {
    // The factorial table comes first; the parent is then placed before the child is attached to
    // it.
    PathAnims::SetUp();
    parent_.Transform()->m_Position.SetVec(200, 100, 0);
    node_ = new TSceneNode();
    parent_.AddChild(node_, true);
  }
  void MouseAt(int32_t x, int32_t y) {
    // The coordinates are those of the screen, so a point on the rail is given with the parent's
    // (200, 100) added.
    mouse_.m_NewMouseState.X = x;
    mouse_.m_NewMouseState.Y = y;
  }

  // Declared first and so destroyed last: the engine outlives the nodes and the mouse handler.
  AnimationEngineScope scope_;
  TMouseHandler mouse_;
  TSceneNode parent_;
  TSceneNode* node_ = nullptr;  // owned by the parent
};

// The node moves at most a step of the inner move per frame (0.016 of the rail at 16 ms
// over 1,000 ms), except where the pin lets go: the pin holds it while the inner time is
// within 0.03 of the mouse's place, is let go a step past that, and the node takes one more
// step. Never the jump to the mirrored time that a turn without mirroring would give.
constexpr float kMostPerFrame = 200 * (0.03f + 2 * 0.016f) + 1e-3f;

TEST_F(RailTest, FollowsTheMouseAlongTheRailAndTurnsWithoutAJump) {
  TRailSegmentAnim rail(node_, 1000);
  // The rail is 200 long with its corner halfway. The polyline is set before the start, as the
  // mouse's place on it is worked out there.
  rail.Segments().m_LineSegmentFunction = Polyline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  MouseAt(260, 130);  // nearest to (60, 0) on the rail: 60 of 200
  rail.StartAnimation();
  // The mouse at (60, 30) in the parent's space falls on (60, 0), and 60 / 200 = 0.3.
  EXPECT_NEAR(rail.MouseParameter(), 0.3f, 1e-6);
  EXPECT_TRUE(rail.Segments().IsRunning());
  scope_.animations().Update(16);
  EXPECT_NEAR(Pos(*node_).m_X, 60, 1e-3) << "placed at the mouse's place at once";
  float along = Pos(*node_).m_X;
  const auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      scope_.animations().Update(16);
      // On this rail x + y is the distance from its beginning: y is 0 on the first segment and x
      // stays 100 on the second. So one number follows the node around the corner.
      const float now = Pos(*node_).m_X + Pos(*node_).m_Y;
      // The limit is 200 * (0.03 + 0.032) plus a small margin, about 12.4 units in a frame.
      EXPECT_LE(std::fabs(now - along), kMostPerFrame) << i;
      along = now;
    }
  };
  // 100 frames are 1,600 ms, longer than the 1,000 ms of one pass, so a move that ended with its
  // first pass would have stopped by now.
  step(100);
  EXPECT_TRUE(rail.IsRunning()) << "the rail runs until stopped";
  EXPECT_NEAR(rail.m_prevPathT, 0.3f, 1e-6);
  // Settled: pinned on the mouse's place.
  for (int i = 0; i < 30; ++i) {
    step(1);
    EXPECT_NEAR(Pos(*node_).m_X, 60, 1e-3);
    EXPECT_EQ(Pos(*node_).m_Y, 0);
  }
  // A search backwards from position 0 can match at the beginning alone, so this tests how the
  // text starts and leaves the changing digits after it open.
  EXPECT_EQ(UserDebugValue.rfind("M:0.3L:0.", 0), 0u) << UserDebugValue;

  // The mouse goes down the second segment, past the node's far side, and then back
  // towards the start: the node comes after it each time and settles there.
  const struct {
    int32_t x, y;
    TVec3 settled;
  } moves[] = {{330, 180, {100, 80, 0}}, {210, 90, {10, 0, 0}}, {280, 100, {80, 0, 0}}};
  // In the parent's space the mouse is at (130, 80), (10, -10) and (80, 0), and the nearest rail
  // points are (100, 80), (10, 0) and (80, 0). The moves cross the corner in both directions and
  // then turn once more on the first segment.
  for (const auto& move : moves) {
    SCOPED_TRACE(move.x);
    MouseAt(move.x, move.y);
    // 150 frames are 2,400 ms, enough for two whole passes along the rail, so the node arrives
    // even if it was heading the other way.
    step(150);
    EXPECT_TRUE(Pos(*node_).Equals(move.settled, 1e-3f)) << Pos(*node_).ToString();
  }
  rail.StopAnimation();
  EXPECT_FALSE(rail.Segments().IsRunning()) << "the rail's stop stops the inner move";
}

TEST_F(RailTest, CloneSteersLikeItsSource) {
  TRailSegmentAnim rail(node_, 1000);
  rail.Segments().m_LineSegmentFunction = Polyline({{0, 0, 0}, {100, 0, 0}});
  std::unique_ptr<TBaseAnimation> copy = rail.Clone();
  ASSERT_EQ(copy->AnimationType(), ERailSegmenAnim);
  auto* clone = dynamic_cast<TRailSegmentAnim*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetSceneNode(), node_);
  EXPECT_EQ(clone->Segments().GetSceneNode(), node_);
  // The clone needs an inner move of its own; sharing one would let either rail steer or stop the
  // other.
  EXPECT_NE(&clone->Segments(), &rail.Segments());
  // The length comes with the copied polyline; nothing here works it out again for the clone.
  EXPECT_EQ(clone->Segments().LineSegmentFunction().m_TotalLength, 100);
  MouseAt(240, 100);
  clone->StartAnimation();
  for (int i = 0; i < 200; ++i) scope_.animations().Update(16);
  // The mouse is at 40 of 100. The node may rest within the 0.03 of the pin plus one step of
  // 0.016, which is 4.6 units on this rail.
  EXPECT_NEAR(Pos(*node_).m_X, 40, 100 * (0.03f + 0.016f));
  // Starting the clone left its source alone.
  EXPECT_FALSE(rail.IsRunning());
  // Retargeting reaches the inner move.
  TSceneNode other;
  clone->SetSceneNode(&other);
  EXPECT_EQ(clone->Segments().GetSceneNode(), &other);
}

TEST_F(RailTest, ARailWithoutLengthLeavesTheNodeAlone) {
  // No point, one point, and two points in the same place all give a total length of 0, by which
  // no place along the rail can be divided.
  const std::vector<std::vector<TVec3>> rails = {{}, {{10, 10, 0}}, {{10, 10, 0}, {10, 10, 0}}};
  for (const auto& points : rails) {
    SCOPED_TRACE(points.size());
    Pos(*node_).SetVec(3, 4, 0);
    TRailSegmentAnim rail(node_, 1000);
    rail.Segments().m_LineSegmentFunction = Polyline(points);
    MouseAt(250, 150);
    rail.StartAnimation();
    for (int i = 0; i < 10; ++i) scope_.animations().Update(16);
    EXPECT_TRUE(Pos(*node_).Equals(TVec3(3, 4, 0), 1e-6f)) << Pos(*node_).ToString();
    // The rail does not run its inner move, so nothing writes to the node's position.
    EXPECT_FALSE(rail.Segments().IsRunning());
    // The mouse's place falls back to 0 and is not the result of dividing by the zero length.
    EXPECT_EQ(rail.MouseParameter(), 0);
  }
}

}  // namespace
