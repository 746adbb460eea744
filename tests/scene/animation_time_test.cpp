/*
 * Checks how time animations turn elapsed milliseconds into the T that EvalT receives, and how
 * curve functions turn T into a value. Run adds the step to the elapsed time, clamps, bounces or
 * wraps it, and passes on a T that may be shaped, limited and scaled; a probe class records what
 * arrives. Curve evaluation relies on the factorial table, which the fixture fills before each
 * test. The last test changes global state and has to undo it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "animation_test_support.h"
#include "platform/factorials.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "scene/animation/curve_functions.h"
#include "scene/animation/time_animation.h"
#include "test_support.h"

namespace {

// Records what EvalT receives.
class ProbeTimeAnim : public TBaseTimeAnimation {
 public:
  ProbeTimeAnim(float duration, bool loop, bool bounce, EEaseType ease = ELinear)
      : TBaseTimeAnimation(EScaleTimeAnim, duration, loop, bounce, 1.0f, ease) {}
  // Returning false leaves the end to the clock: Run still reports true once the duration is
  // reached. The three lists grow together, so one index means one step.
  bool EvalT(float t, float prevT, float deltaMs) override {
    ts.push_back(t);
    prevTs.push_back(prevT);
    deltas.push_back(deltaMs);
    return false;
  }
  std::vector<float> ts, prevTs, deltas;
};

class TimeAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { InitFactorialArray(); }
};

TEST_F(TimeAnimationTest, FactorialTableHoldsZeroToSixtyNine) {
  EXPECT_EQ(FactorialArray[0], 1.0);
  EXPECT_EQ(FactorialArray[1], 1.0);
  EXPECT_EQ(FactorialArray[5], 120.0);
  EXPECT_DOUBLE_EQ(FactorialArray[69], std::tgamma(70.0));
  EXPECT_EQ(GetBinomialCoefficient(3, 1), 3.0);
  EXPECT_EQ(GetBinomialCoefficient(69, 0), 1.0);
  EXPECT_EQ(GetBinomialCoefficient(70, 1), 0.0);  // beyond the table
}

TEST_F(TimeAnimationTest, FourHundredStepsOnAThousandMs) {
  ProbeTimeAnim anim(1000, false, false);
  EXPECT_FALSE(anim.Run(400));
  EXPECT_FALSE(anim.Run(400));
  EXPECT_TRUE(anim.Run(400));
  ASSERT_EQ(anim.ts.size(), 3u);
  // Linear easing is a cubic with control values 0.3333 and 0.6666, not an exact identity: 0.4
  // comes out as about 0.39997. Hence the loose tolerance.
  EXPECT_NEAR(anim.ts[0], 0.4f, 1e-4);
  EXPECT_NEAR(anim.ts[1], 0.8f, 1e-4);
  EXPECT_NEAR(anim.ts[2], 1.0f, 1e-4);
  EXPECT_NEAR(anim.prevTs[2], anim.ts[1], 1e-6);
  // The third step would reach 1200 ms and is cut at 1000, so EvalT gets about 200 ms and not the
  // 400 passed to Run.
  EXPECT_NEAR(anim.deltas[2], (anim.ts[2] - anim.ts[1]) * 1000, 1e-3);
  EXPECT_EQ(anim.TimeElasped(), 1000.0f);
  // Past the end: finished at once, no EvalT, previous T back to 0.
  EXPECT_TRUE(anim.Run(400));
  EXPECT_EQ(anim.ts.size(), 3u);
  EXPECT_EQ(anim.m_PrevT, 0.0f);
}

TEST_F(TimeAnimationTest, FourHundredMsAnimationSteppedByFourHundredFinishesAtOnce) {
  AnimationEngineScope scope;
  ProbeTimeAnim anim(400, false, false);
  anim.StartAnimation();
  scope.animations().Update(400);
  ASSERT_EQ(anim.ts.size(), 1u);
  EXPECT_NEAR(anim.ts[0], 1.0f, 1e-4);  // the final value is applied by the step that ends it
  EXPECT_FALSE(anim.IsRunning());
  scope.animations().Update(400);
  scope.animations().Update(400);
  EXPECT_EQ(anim.ts.size(), 1u);
  EXPECT_TRUE(scope.animations().Animations().empty());
  // Started again, it runs from the beginning.
  anim.StartAnimation();
  scope.animations().Update(200);
  EXPECT_NEAR(anim.ts.back(), 0.5f, 1e-3);
}

TEST_F(TimeAnimationTest, LoopingBounceAndWrap) {
  ProbeTimeAnim bounce(1000, true, true);
  bounce.m_BounceIncreasing = true;
  bounce.Run(600);
  EXPECT_EQ(bounce.TimeElasped(), 600.0f);
  bounce.Run(600);
  // 600 + 600 = 1200 overshoots by 200, which is mirrored to 1000 - 200 = 800, and the direction
  // turns to decreasing.
  EXPECT_EQ(bounce.TimeElasped(), 800.0f);
  EXPECT_FALSE(bounce.m_BounceIncreasing);

  // Starting with the flag false, a bounce turns forward at once.
  ProbeTimeAnim fresh(1000, true, true);
  fresh.Run(300);
  EXPECT_EQ(fresh.TimeElasped(), 300.0f);
  EXPECT_TRUE(fresh.m_BounceIncreasing);

  ProbeTimeAnim wrap(1000, true, false);
  // 2500 - 1000 = 1500 stays beyond the duration, yet Run returns false, since a loop does not end
  // by time.
  EXPECT_FALSE(wrap.Run(2500));
  EXPECT_EQ(wrap.TimeElasped(), 1500.0f);  // one wrap per step
}

TEST_F(TimeAnimationTest, ReverseAndLimits) {
  ProbeTimeAnim reverse(1000, false, false);
  reverse.m_IsPlayingInReverse = true;
  // A step of 0 ms samples the start, which in reverse is T = 1; elapsed 500 and 1000 then give
  // 0.5 and 0.
  reverse.Run(0);
  reverse.Run(500);
  reverse.Run(500);
  EXPECT_NEAR(reverse.ts[0], 1.0f, 1e-4);
  EXPECT_NEAR(reverse.ts[1], 0.5f, 1e-3);
  EXPECT_NEAR(reverse.ts[2], 0.0f, 1e-4);

  ProbeTimeAnim limited(1000, false, false);
  // The limits cut the fraction before it is scaled by m_MaxT. After 100 ms the fraction 0.1 is
  // raised to 0.2 and gives 0.4; at the end 1.0 is lowered to 0.8 and gives 1.6.
  limited.m_MaxT = 2.0f;
  limited.m_LimitMinT = 0.2f;
  limited.m_LimitMaxT = 0.8f;
  for (int i = 0; i < 10; ++i) limited.Run(100);
  for (float t : limited.ts) {
    EXPECT_GE(t, 0.2f * 2.0f - 1e-6f);
    EXPECT_LE(t, 0.8f * 2.0f + 1e-6f);
  }
  EXPECT_NEAR(limited.ts.front(), 0.4f, 1e-5);
  EXPECT_NEAR(limited.ts.back(), 1.6f, 1e-5);
}

TEST_F(TimeAnimationTest, EaseCurvesAtHalfAndQuarter) {
  struct Row {
    EEaseType type;
    float atHalf;
    float atQuarter;
  };
  // The expected values come from a cubic Bezier with end values 0 and 1. The linear row spells
  // out its control values; in the other rows 0.15625 is 3t^2 - 2t^3 at t = 0.25, or 0.1875 -
  // 0.03125, which is the cubic with control values 0 and 1.
  const Row rows[] = {
      {ELinear, static_cast<float>(0.375 * (double(0.3333f) + double(0.6666f)) + 0.125),
       static_cast<float>(3 * 0.5625 * 0.25 * double(0.3333f) + 3 * 0.75 * 0.0625 * double(0.6666f) + 0.015625)},
      {EEaseIn, 0.5f, 0.15625f},
      {EEaseOut, 0.5f, 0.15625f},
      {EEaseInAndOut, 0.5f, 0.15625f},
      {ESlowEaseInAndOut, 0.5f, 0.15625f},
  };
  for (const Row& row : rows) {
    std::unique_ptr<TBaseEaseType> curve(CreateEaseCurve(row.type));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->EaseType(), row.type);
    EXPECT_NEAR(curve->TransformT(0.5f), row.atHalf, 2e-6) << int(row.type);
    EXPECT_NEAR(curve->TransformT(0.25f), row.atQuarter, 2e-6) << int(row.type);
    EXPECT_EQ(curve->TransformT(0.0f), 0.0f);
    EXPECT_NEAR(curve->TransformT(1.0f), 1.0f, 1e-6);
  }
  // The linear control values are the floats nearest 0.3333 and 0.6666.
  TLinearEase linear;
  EXPECT_EQ(linear.m_BezierFunction->m_Nodes[1]->m_Y, 0.3333f);
  EXPECT_EQ(linear.m_BezierFunction->m_Nodes[2]->m_X, 0.6666f);
}

TEST_F(TimeAnimationTest, UnknownEaseTypeIsRefusedAndTheCurveKept) {
  ProbeTimeAnim anim(1000, false, false, EEaseIn);
  anim.SetEaseType(EUnknown);
  anim.SetEaseType(9);
  EXPECT_EQ(anim.EaseType(), EEaseIn);
  anim.Run(250);
  EXPECT_NEAR(anim.ts[0], 0.15625f, 1e-6);
  // Made with an unknown type, the animation runs unshaped.
  ProbeTimeAnim none(1000, false, false, EUnknown);
  EXPECT_EQ(none.EaseType(), EUnknown);
  none.Run(250);
  // The tolerance tells no curve from the linear one, which would give about 0.249976 here.
  EXPECT_NEAR(none.ts[0], 0.25f, 1e-6);
}

TEST_F(TimeAnimationTest, CloneCopiesSettingsAndCurve) {
  ProbeTimeAnim anim(800, true, true, EEaseOut);
  anim.m_LimitMinT = 0.1f;
  anim.m_bypassReset = true;
  anim.Run(100);
  std::unique_ptr<TBaseAnimation> copy(anim.Clone());
  auto* t = dynamic_cast<TBaseTimeAnimation*>(copy.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Duration(), 800.0f);
  EXPECT_TRUE(t->m_Loop);
  EXPECT_TRUE(t->m_Bounce);
  EXPECT_EQ(t->TimeElasped(), 100.0f);
  EXPECT_EQ(t->m_LimitMinT, 0.1f);
  EXPECT_EQ(t->EaseType(), EEaseOut);
  EXPECT_NE(t->m_Ease.get(), anim.m_Ease.get());
  // The previous T and the bypass flag are not carried over, though the elapsed time is.
  EXPECT_EQ(t->m_PrevT, 0.0f);
  EXPECT_FALSE(t->m_bypassReset);
}

TEST_F(TimeAnimationTest, BezierAndSplineAndPolyline) {
  TBezierFunction bezier(new TVec3(0, 0, 0), new TVec3(1, 0, 0), new TVec3(1, 1, 0));
  TVec3 p;
  bezier.Run(p, 0.5f);
  // The weights at 0.5 are 0.25, 0.5 and 0.25, so x = 0.5 + 0.25 and y = 0.25.
  EXPECT_TRUE(p.Equals(0.75f, 0.25f, 0, 1e-6f));
  bezier.Run(p, 0.0f);  // 0^0 = 1: the first node
  EXPECT_TRUE(p.Equals(0, 0, 0, 1e-6f));
  bezier.Run(p, 1.0f);
  EXPECT_TRUE(p.Equals(1, 1, 0, 1e-6f));
  TBezierFunction empty;
  // p still holds (1, 1, 0) from the run above, so this shows that an empty curve writes zeros
  // instead of leaving the output alone.
  empty.Run(p, 0.5f);
  EXPECT_TRUE(p.Equals(0, 0, 0, 1e-6f));
  EXPECT_EQ(empty.Clone(), nullptr);

  // Order 3, 7 nodes: two pieces; t = 0.5 starts the second at node 3.
  TSplineFunction seven(3);
  for (int i = 0; i < 7; ++i) seven.AddNode(new TVec3(float(i), float(i * i), 0));
  seven.Run(p, 0.5f);
  EXPECT_TRUE(p.Equals(3, 9, 0, 1e-5f));
  seven.Run(p, 1.0f);
  EXPECT_TRUE(p.Equals(6, 36, 0, 1e-4f));
  // Order 3, 6 nodes: the last piece has degree 2 (nodes 3, 4, 5).
  TSplineFunction six(3);
  for (int i = 0; i < 6; ++i) six.AddNode(new TVec3(float(i), 0, 0));
  six.Run(p, 0.75f);  // halfway through the second piece
  EXPECT_NEAR(p.m_X, 4.0f, 1e-5);
  six.Run(p, 1.0f);
  EXPECT_NEAR(p.m_X, 5.0f, 1e-5);

  TLineSegmentFunction line;
  line.m_Nodes.push_back(std::make_unique<TVec3>(0, 0, 0));
  line.m_Nodes.push_back(std::make_unique<TVec3>(10, 0, 0));
  line.m_Nodes.push_back(std::make_unique<TVec3>(10, 10, 0));
  line.m_NodeLength[0] = 10;
  line.m_NodeLength[1] = 10;
  line.m_TotalLength = 20;
  // 0.75 * 20 = 15, which is the first segment's 10 plus 5 of the second, hence (10, 5).
  line.Run(p, 0.75f);
  EXPECT_TRUE(p.Equals(10, 5, 0, 1e-5f));
  line.Run(p, 1.5f);  // beyond the stored length
  EXPECT_TRUE(p.Equals(0, 0, 0, 1e-6f));
  EXPECT_EQ(line.GetPoint(3), nullptr);
  EXPECT_EQ(line.GetCumulativeSegmentLength(2), 20.0f);
  std::unique_ptr<TLineSegmentFunction> copy(line.Clone());
  copy->Run(p, 0.25f);
  EXPECT_TRUE(p.Equals(5, 0, 0, 1e-5f));
  // A stored segment length of 0 gives that segment's first point, not NaN.
  line.m_NodeLength[0] = 0;
  line.m_TotalLength = 10;
  line.Run(p, 0.0f);
  EXPECT_TRUE(p.Equals(0, 0, 0, 1e-6f));
}

TEST_F(TimeAnimationTest, SplineSegmentKeepsTangentDirections) {
  TBezierFunction piece;
  piece.GenerateSplineSegment(TVec3(0, 0, 0), TVec3(0, 0, 0), TVec3(10, 0, 0), TVec3(20, 10, 0), 2, 3);
  ASSERT_EQ(piece.m_Nodes.size(), 4u);
  EXPECT_TRUE(piece.m_Nodes[1]->Equals(0, 0, 0, 1e-6f));  // A = B: a copy of B
  // C + kC * normalized(B - D)
  const float len = std::sqrt(20.f * 20 + 10 * 10);
  EXPECT_TRUE(piece.m_Nodes[2]->Equals(10 - 3 * 20 / len, -3 * 10 / len, 0, 1e-5f));
  EXPECT_TRUE(piece.m_Nodes[3]->Equals(10, 0, 0, 1e-6f));
}

}  // namespace

namespace {

// A Bezier curve read from an INI file takes at most as many nodes as it can be
// evaluated with; a larger count is refused with a logged error before any node is read.
TEST_F(TimeAnimationTest, BezierNodeCountFromIniIsBounded) {
  TempDir dir;
  SetContentRoot(dir.path());
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  InitializeLogger(dir / "scrivel");
  WriteWholeFile(dir / "curve.ini",
                 "[Huge]\nNodeCount=2147483647\n[Above]\nNodeCount=71\n[Limit]\nNodeCount=70\nPoint69X=4\n"
                 "[Default]\n");
  const TIniFile ini("curve.ini");
  struct Row {
    const char* section;
    size_t nodes;
    bool logged;
  };
  // 70 nodes mean degree 69, the last factorial in the table; 71 would need 70!. A section without
  // a count gets three nodes and no error.
  const Row rows[] = {{"Huge", 0, true}, {"Above", 0, true}, {"Limit", 70, false}, {"Default", 3, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.section);
    // The log keeps growing over the rows, so only the text added after this point belongs to the
    // current one.
    const size_t logBefore = ReadWholeFile(Logger->LogFileName()).size();
    std::unique_ptr<TBezierFunction> curve(TBezierFunction::CreateDecode(ini, row.section, ""));
    EXPECT_EQ(curve->m_Nodes.size(), row.nodes);
    const std::string log = ReadWholeFile(Logger->LogFileName()).substr(logBefore);
    EXPECT_EQ(log.find("** ERROR **:") != std::string::npos, row.logged) << log;
  }
  std::unique_ptr<TBezierFunction> limit(TBezierFunction::CreateDecode(ini, "Limit", ""));
  EXPECT_EQ(limit->m_Nodes[69]->m_X, 4);
  // These settings outlive the test unless undone here. EXPECT failures still reach this cleanup,
  // while a failing ASSERT above would return before it.
  UninitializeLogger();
  unsetenv("XDG_DATA_HOME");
  SetContentRoot("");
}

}  // namespace
