// Rotation, scale, shear and shake animations stepped by the animation engine: the
// transform after each step, when they end, and what a stop puts back.
#include "scene/animation/transform_anims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "animation_test_support.h"
#include "platform/factorials.h"
#include "platform/random.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

class TransformAnims : public ::testing::Test {
 protected:
  // Time animations shape their time on curves that need the factorial table.
  void SetUp() override { InitFactorialArray(); }
};

// Puts the scalar rotation in x and leaves y and z at 0, so one vector comparison serves angles,
// scales and shears alike.
TVec3 Angle(TSceneNode& n) { return TVec3(n.Transform()->Rotation(), 0, 0); }
TVec3 ScaleOf(TSceneNode& n) { return n.Transform()->m_Scale; }
TVec3 ShearOf(TSceneNode& n) { return n.Transform()->m_Shear; }

// One motion: prepare sets the node's starting transform, make builds the animation on that node,
// and value reads the property under test back as a copy.
struct Row {
  const char* what;
  std::function<void(TTransform&)> prepare;
  std::function<std::unique_ptr<TBaseAnimation>(TSceneNode&)> make;
  std::function<TVec3(TSceneNode&)> value;
  // Each step holds the milliseconds to advance, the value expected afterwards, and whether the
  // animation should still be running then.
  std::vector<MotionStep> steps;
};

TEST_F(TransformAnims, MotionTable) {
  // The inner lambda copies rotation because it runs long after this call has returned; a
  // reference would dangle. The same holds for the [=] in scaled.
  const auto at = [](float rotation) { return [rotation](TTransform& t) { t.SetRotation(rotation); }; };
  const auto scaled = [](float x, float y, float z) { return [=](TTransform& t) { t.m_Scale.SetVec(x, y, z); }; };
  // Clockwise adds degrees and counter-clockwise subtracts them. At 60 degrees per second a turn
  // of 90 reaches 60 after the first second and is cut at 90 in the next, where a full step would
  // give 120. Counter-clockwise from 10 that reads 10 - 60 = -50, then 10 - 90 = -80. Results wrap
  // into [-180, 180): 170 + 90 = 260 is stored as -100.
  const Row rows[] = {
      {"rotate by 90 at 60 degrees per second",
       at(0),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, 90, 60, true); },
       Angle,
       {{1000, {60, 0, 0}, true}, {1000, {90, 0, 0}, false}}},
      {"rotate by 90 counter-clockwise, from 10",
       at(10),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, 90, 60, false); },
       Angle,
       {{1000, {-50, 0, 0}, true}, {1000, {-80, 0, 0}, false}}},
      {"rotate by 0 ends at its first step without turning",
       at(5),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, 0, 60, true); },
       Angle,
       {{16, {5, 0, 0}, false}}},
      {"rotate by 90 over one second, stepped half-seconds",
       at(0),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, 90, true, 1000); },
       Angle,
       {{500, {45, 0, 0}, true}, {500, {90, 0, 0}, false}}},
      {"rotate by -90 over one second takes the absolute speed and ends",
       at(0),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, -90, true, 1000); },
       Angle,
       {{500, {45, 0, 0}, true}, {500, {90, 0, 0}, false}}},
      {"rotate by 90 over no time turns all at the first step",
       at(0),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, 90, false, 0); },
       Angle,
       {{16, {-90, 0, 0}, false}}},
      {"rotate by 90 over no time, first step of 0 ms",
       at(0),
       [](TSceneNode& n) { return std::make_unique<TRotateByAnim>(&n, 90, true, 0); },
       Angle,
       {{0, {90, 0, 0}, false}}},
      {"rotation counter-clockwise from 170",
       at(170),
       [](TSceneNode& n) { return std::make_unique<TRotationAnim>(&n, 90, false, false, 0); },
       Angle,
       {{1000, {80, 0, 0}, true}}},
      {"rotation clockwise from 170 wraps",
       at(170),
       [](TSceneNode& n) { return std::make_unique<TRotationAnim>(&n, 90, true, false, 0); },
       Angle,
       {{1000, {-100, 0, 0}, true}, {1000, {-10, 0, 0}, true}}},
      {"rotation with a timer of 500 ms",
       at(0),
       [](TSceneNode& n) { return std::make_unique<TRotationAnim>(&n, 90, true, true, 500); },
       Angle,
       {{250, {22.5f, 0, 0}, true}, {250, {45, 0, 0}, false}}},
      {"rotate by 90 over time, linear, quarter steps",
       at(-170),
       [](TSceneNode& n) { return std::make_unique<TRotateByTimeAnim>(&n, 90, 1000, ELinear, false, false); },
       Angle,
       {{250, {-147.5f, 0, 0}, true},
        {250, {-125, 0, 0}, true},
        {250, {-102.5f, 0, 0}, true},
        {250, {-80, 0, 0}, false}}},
      {"scale up from (1, 1) to (2, 2) over one second",
       scaled(1, 1, 1),
       [](TSceneNode& n) { return std::make_unique<TScaleAnim>(&n, TVec3(1, 1, 1), TVec3(2, 2, 1), 1000.0f, true); },
       ScaleOf,
       {{500, {1.5f, 1.5f, 1}, true}, {500, {2, 2, 1}, true}, {500, {2, 2, 1}, false}}},
      {"scale down at separate rates",
       scaled(2, 2, 1),
       [](TSceneNode& n) {
         // From 2, both axes lose 1 per second: 1.5 after 500 ms, 1 after 1000 ms. There x has
         // reached its target and holds, while y goes on and is cut at 0.5 during the long step.
         // The z rate of 0 does no harm because z already equals its target. The end shows one
         // step after the last axis arrives, hence the extra 16 ms.
         return std::make_unique<TScaleAnim>(&n, TVec3(1, 0.5f, 1), TVec3(2, 2, 1), TVec3(1, 1, 0), false);
       },
       ScaleOf,
       {{500, {1.5f, 1.5f, 1}, true}, {500, {1, 1, 1}, true}, {1000, {1, 0.5f, 1}, true}, {16, {1, 0.5f, 1}, false}}},
      {"scale whose target z is not the node's never ends",
       scaled(1, 1, 1),
       [](TSceneNode& n) { return std::make_unique<TScaleAnim>(&n, TVec3(1, 1, 1), TVec3(2, 2, 2), 1000.0f, true); },
       ScaleOf,
       {{1000, {2, 2, 1}, true}, {1000, {2, 2, 1}, true}}},
      {"scale already at its target ends at once",
       scaled(2, 2, 1),
       [](TSceneNode& n) { return std::make_unique<TScaleAnim>(&n, TVec3(1, 1, 1), TVec3(2, 2, 1), 1000.0f, true); },
       ScaleOf,
       {{16, {2, 2, 1}, false}}},
      {"scale over no time takes its target at the first step",
       scaled(1, 1, 1),
       [](TSceneNode& n) { return std::make_unique<TScaleAnim>(&n, TVec3(1, 1, 1), TVec3(3, 2, 1), 0.0f, true); },
       ScaleOf,
       {{0, {3, 2, 1}, false}}},
      {"scale between two values over time",
       scaled(1, 1, 1),
       [](TSceneNode& n) {
         // Halfway gives 2, 1.5 and 0.75, the midpoints of the two values. Unlike TScaleAnim, this
         // ends in the very step that completes its duration.
         return std::make_unique<TScaleTimeAnim>(&n, TVec3(1, 1, 1), TVec3(3, 2, 0.5f), 1000, false, false);
       },
       ScaleOf,
       {{500, {2, 1.5f, 0.75f}, true}, {500, {3, 2, 0.5f}, false}}},
      {"shear between two values over time",
       scaled(1, 1, 1),
       [](TSceneNode& n) {
         // Uneven steps: a quarter of the time gives a quarter of the way (0.25, 0.125), and the
         // 750 ms step lands exactly on the 1000 ms duration.
         return std::make_unique<TShearAnim>(&n, TVec3(0, 0, 0), TVec3(1, 0.5f, 0), 1000, false, false);
       },
       ShearOf,
       {{250, {0.25f, 0.125f, 0}, true}, {750, {1, 0.5f, 0}, false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh engine and node per row keep a still-running animation, such as the one that never
    // ends, out of the next row.
    AnimationEngineScope scope;
    TSceneNode node;
    // The start value has to be in place before make, so that the animation never sees the default
    // transform.
    row.prepare(*node.Transform());
    // Declared last and so destroyed first, while the node it points to and the engine scope still
    // exist.
    std::unique_ptr<TBaseAnimation> anim = row.make(node);
    // 0.05: the time animations' linear curve is close to, not exactly, linear.
    ExpectMotion(
        scope.animations(), *anim, [&] { return row.value(node); }, row.steps, 0.05f);
  }
}

TEST_F(TransformAnims, RotateByTimeTurnsAgainAtASecondStartAndKeepsOtherTurns) {
  AnimationEngineScope scope;
  TSceneNode node;
  TRotateByTimeAnim turn(&node, 90, 1000, ELinear, false, false);
  turn.StartAnimation();
  scope.animations().Update(500);
  // The animation adds its own change per step instead of writing an absolute angle: 45 at half
  // time, 55 after this turn, then 45 more makes 100. Writing absolute angles would lose the 10.
  node.Transform()->SetRotation(node.Transform()->Rotation() + 10);  // someone else turns it
  scope.animations().Update(500);
  EXPECT_NEAR(node.Transform()->Rotation(), 100, 1e-3);
  // A step past the end must add no turn; the final angle below would show it.
  scope.animations().Update(16);
  EXPECT_FALSE(turn.IsRunning());
  // A second start runs the whole 90 degrees again from wherever the node now stands: 100 + 90 =
  // 190, stored as -170.
  turn.StartAnimation();
  for (int i = 0; i < 4; ++i) scope.animations().Update(250);
  EXPECT_NEAR(node.Transform()->Rotation(), -170, 1e-3);
}

TEST_F(TransformAnims, SpeedChangesAddTheirChangeOverTheRun) {
  AnimationEngineScope scope;
  TSceneNode node;
  TRotationAnim rotation(&node, 10, true, false, 0);
  TRotation3DAnim rotation3d(&node, TVec3(0, 1, 0), -20, false, 0);
  // The second argument is a change to add and not a target speed: 10 + 90 ends at 100, and -20 -
  // 40 ends at -60.
  TRotationSpeedChangeTimeAnim faster(&rotation, 90, 1000, false, false);
  TRotation3DSpeedChangeTimeAnim slower(&rotation3d, -40, 1000, false, false);
  // It works on another animation's speed, so it has no scene node to report.
  EXPECT_EQ(faster.GetSceneNode(), nullptr);
  faster.StartAnimation();
  slower.StartAnimation();
  scope.animations().Update(500);
  // Halfway the speeds are 10 + 45 = 55 and -20 - 20 = -40. The tolerance is wide here because the
  // time curve is not quite linear, and narrow at the end, where the full change must have been
  // added.
  EXPECT_NEAR(rotation.m_DegreesPerSec, 55, 0.5);
  EXPECT_NEAR(rotation3d.m_DegreesPerSec, -40, 0.5);
  scope.animations().Update(500);
  // This step lies wholly beyond the 1000 ms and must not push the speeds further.
  scope.animations().Update(500);
  EXPECT_FALSE(faster.IsRunning());
  EXPECT_NEAR(rotation.m_DegreesPerSec, 100, 1e-3);
  EXPECT_NEAR(rotation3d.m_DegreesPerSec, -60, 1e-3);
}

// The jitter doubles the angle it undid and subtracts the random offset.
TEST_F(TransformAnims, JitterTakesNewAnglesAndReturnsOnStop) {
  for (bool giveBack : {true, false}) {
    SCOPED_TRACE(giveBack);
    AnimationEngineScope scope;
    // The fixed seed gives both passes the same random draws.
    RandSeed(3);
    TSceneNode node;
    node.Transform()->SetRotation(30);
    TRotateShakeAnim jitter(&node, 10, 20, 100, giveBack, true, 450);
    jitter.StartAnimation();
    // Half of the 100 ms delay; the next 50 ms complete it and bring the first jump.
    scope.animations().Update(50);
    EXPECT_EQ(node.Transform()->Rotation(), 30) << "no change before the delay is up";
    scope.animations().Update(50);
    const float first = node.Transform()->Rotation();
    // The offset lies above 10 and at most at 20, so from a rest of 30 the angle falls between 40
    // and 50.
    EXPECT_GT(first, 40.0f);
    EXPECT_LE(first, 50.0f);
    // This field remembers the offset now in effect, which is what has to be undone before the
    // next jump or on stop.
    EXPECT_NEAR(jitter.m_PreviousRotationChange, first - 30, 1e-4);
    scope.animations().Update(100);
    const float second = node.Transform()->Rotation();
    // The same bounds hold again because the first offset is taken back before the second is
    // applied. If they piled up, the angle would pass 50.
    EXPECT_GT(second, 40.0f);
    EXPECT_LE(second, 50.0f);
    EXPECT_NE(second, first);
    // 200 ms have gone by. The checks see it running at 200, 300 and 400 ms, and the last step
    // reaches 500, past the 450 ms timer.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(jitter.IsRunning());
      scope.animations().Update(100);
    }
    EXPECT_FALSE(jitter.IsRunning()) << "the timer ran out";
    if (giveBack) {
      EXPECT_NEAR(node.Transform()->Rotation(), 30, 1e-3);
    } else {
      // Without the flag the last offset stays on the node.
      EXPECT_NE(node.Transform()->Rotation(), 30);
    }
  }
}

TEST_F(TransformAnims, ShakeStaysNearItsRestAndGivesItBack) {
  for (bool giveBack : {true, false}) {
    SCOPED_TRACE(giveBack);
    AnimationEngineScope scope;
    RandSeed(11);
    TSceneNode node;
    node.Transform()->m_Position.SetVec(100, 200, 7);
    // The z range is 0 to 0, which is why z can be compared exactly below.
    TShakeAnim shake(&node, TVec3(5, 5, 0), TVec3(-5, -5, 0), 40, giveBack, false, 0);
    shake.StartAnimation();
    // Guards against a shake that meets the bounds by never moving.
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
      scope.animations().Update(20);
      const TVec3& p = node.Transform()->m_Position;
      // The extra 0.001 allows for float rounding when offsets are added to and taken from 100 and
      // 200.
      EXPECT_LE(std::fabs(p.m_X - 100), 5.001f);
      EXPECT_LE(std::fabs(p.m_Y - 200), 5.001f);
      EXPECT_EQ(p.m_Z, 7);
      moved = moved || p.m_X != 100;
    }
    EXPECT_TRUE(moved);
    // A move by someone else survives the shake.
    node.Transform()->m_Position.m_X += 1000;
    shake.StopAnimation();
    if (giveBack) {
      // Stop subtracts the shake's own offset instead of restoring a saved position: 100 + 1000 =
      // 1100 remains.
      EXPECT_NEAR(node.Transform()->m_Position.m_X, 1100, 1e-3);
      EXPECT_NEAR(node.Transform()->m_Position.m_Y, 200, 1e-3);
    } else {
      EXPECT_NE(node.Transform()->m_Position.m_Y, 200);
    }
  }
  // With the timer it ends once the time left falls below 0.
  AnimationEngineScope scope;
  TSceneNode node;
  TShakeAnim timed(&node, TVec3(1, 1, 0), TVec3(-1, -1, 0), 10, true, true, 100);
  timed.StartAnimation();
  int steps = 0;
  // The cap of 20 keeps a shake that fails to end from hanging the test.
  while (timed.IsRunning() && steps < 20) {
    scope.animations().Update(25);
    ++steps;
  }
  // Four steps of 25 ms leave exactly 0, which still counts as running; the fifth brings it to
  // -25.
  EXPECT_EQ(steps, 5);
}

// One cycle of a second each way between 0 and 20 degrees; the timer falls on forward
// halves and rises again on backward ones.
TEST_F(TransformAnims, BounceRocksBetweenItsOffsets) {
  AnimationEngineScope scope;
  TSceneNode node;
  node.Transform()->SetRotation(100);
  TRotateBounceAnim rock(&node, 0, 20, 1000, true, true, 1500);
  rock.StartAnimation();
  // A quarter of the forward half turns 5 degrees and takes 250 off the timer. At 120 degrees 500
  // ms are left, and the way back restores them to 1500, so with a timer longer than one half the
  // rocking goes on.
  const struct {
    float dt;
    float angle;
    float timeLeft;
  } steps[] = {{250, 105, 1250}, {250, 110, 1000}, {500, 120, 500}, {500, 110, 1000}, {500, 100, 1500}};
  for (const auto& s : steps) {
    scope.animations().Update(s.dt);
    EXPECT_NEAR(node.Transform()->Rotation(), s.angle, 0.05) << s.dt;
    EXPECT_NEAR(rock.m_TimeLeft, s.timeLeft, 1) << s.dt;
    EXPECT_TRUE(rock.IsRunning());
  }
  // Moves a quarter forward again, to 105, so that the stop has an offset to undo.
  scope.animations().Update(250);
  rock.StopAnimation();
  EXPECT_NEAR(node.Transform()->Rotation(), 100, 1e-3) << "reset on stop";
  EXPECT_EQ(rock.m_CurrentRotation, 0);
  // Reversed, the offsets turn the other way; a run of only forward halves uses the timer up.
  TRotateBounceAnim back(&node, 0, 20, 1000, false, true, 450);
  // The offsets 0 to 20 now run from 0 to -20, so a quarter of the half gives 100 - 5 = 95.
  back.SetReverse(true);
  back.StartAnimation();
  scope.animations().Update(250);
  EXPECT_NEAR(node.Transform()->Rotation(), 95, 0.05);
  scope.animations().Update(250);
  // The 450 ms timer runs out inside the first forward half, yet the step that ends it is applied
  // in full: 500 ms give 10 degrees, not the 9 of 450 ms.
  EXPECT_FALSE(back.IsRunning());
  EXPECT_NEAR(node.Transform()->Rotation(), 90, 0.05) << "no reset without the flag";
}

}  // namespace
