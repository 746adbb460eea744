// The equation kit and the physical animations: the solver's step, the energy the
// springs keep and lose, when each animation ends and where it leaves the node, the
// searches for an end time that must come back, clones and the stored form.
#include "scene/animation/physical_anims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation_test_support.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"
#include "scene_test_support.h"
#include "test_support.h"

namespace {

// y' = -y on the first variable; the second follows the same law but is not stepped.
class DecayEq : public TDiffEq {
 public:
  // The base is told there are two variables; the decay test fills both with 1 and then switches
  // the second one off.
  DecayEq() : TDiffEq(2) {}
  // Both derivatives are written whether or not a variable is being stepped. The equation knows
  // nothing of the calc flags, so holding the second variable still is left to the solver.
  void Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) override {
    derivatives[0] = -vars[0];
    derivatives[1] = -vars[1];
  }
  std::unique_ptr<TDiffEq> Clone() const override { return std::make_unique<DecayEq>(*this); }
};

}  // namespace

// Checks one step against the step's own polynomial, 1 - h + h^2/2 - h^3/6 + h^4/24, and not
// against the true exponential. For h = 0.5 that is 1 - 0.5 + 0.125 - 0.0208333 + 0.0026042 =
// 0.6067708, while e^-0.5 is 0.6065307, so a more exact solver would fail here too.
TEST(RungeKutta, OneStepOfExponentialDecay) {
  struct Row {
    float h;
    float expected;  // the fourth-order polynomial of e^-h
  } rows[] = {{0.1f, 0.9048375f}, {0.5f, 0.6067708f}, {0.0f, 1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.h);
    DecayEq eq;
    eq.GetVars() = {1.0f, 1.0f};
    // The second variable has a derivative of -1 at this point, so it would visibly move if the
    // solver ignored the flag.
    eq.GetCalc()[1] = false;
    TRungeKutta solver(&eq);
    solver.Step(row.h);
    EXPECT_NEAR(eq.GetVars()[0], row.expected, 1e-7);
    EXPECT_EQ(eq.GetVars()[1], 1.0f) << "a variable that is not stepped keeps its value";
  }
}

TEST(RungeKutta, EquationsResetToTheirStartValues) {
  TSpringDiffEq spring(2, 0.5f, 8, 100, -3, 10);
  // Every variable and one flag are spoiled first, so the checks below can only pass if Reset
  // restores both the values and the flags.
  spring.GetVars() = {7, 7, 7};
  spring.GetCalc()[0] = false;
  spring.Reset();
  // The variables are position, velocity and the energy lost to damping, held as a negative
  // number. Only the velocity has a start value of its own, -3; the position is 0 and not the
  // anchor, 100.
  EXPECT_EQ(spring.GetVars(), (std::vector<float>{0, -3, 0}));
  EXPECT_TRUE(spring.GetCalc()[0]);

  // Only x and y of the start velocity reach the plane spring; the 6 in z must not turn up in its
  // four variables (x, y, x velocity, y velocity).
  const TVec3 velocity(4, -5, 6);
  TSpring2DDiffEq plane(TVec3(1, 2, 3), 1, 0, 1, 0, &velocity, 0);
  EXPECT_EQ(plane.GetVars(), (std::vector<float>{0, 0, 4, -5}));
  TSpring2DDiffEq still(TVec3(1, 2, 3), 1, 0, 1, 0, nullptr, 0);
  EXPECT_EQ(still.GetVars(), (std::vector<float>{0, 0, 0, 0}));

  TPendulumDiffEq pendulum(1, 0, 1, 9.81f, 0.5f, 90, 0, 0);
  ASSERT_EQ(pendulum.GetVars().size(), 3u);
  // The start angle is given in degrees and kept in radians: 90 becomes pi/2. The start velocity
  // of 0.5 is taken as it is.
  EXPECT_FLOAT_EQ(pendulum.GetVars()[0], 1.5707964f);
  EXPECT_EQ(pendulum.GetVars()[1], 0.5f);
  EXPECT_EQ(pendulum.GetVars()[2], 0.0f);
}

TEST(RungeKutta, PlaneSpringDerivatives) {
  // Anchor (100, 100), stiffness 2, mass 1, rest length 5, gravity 3, damping 0.5.
  TSpring2DDiffEq eq(TVec3(100, 100, 0), 1, 0.5f, 2, 3, nullptr, 5);
  std::vector<float> d(4, 0.0f);
  // 10 to the right of the anchor, moving (1, -2): pulled back by 2 x (10 - 5).
  eq.Evaluate({110, 100, 1, -2}, d);
  // The horizontal term is the pull of 2 x (10 - 5) less damping 0.5 x 1, so -10.5. The vertical
  // one has no pull, loses 3 to gravity and gains 0.5 x 2 from damping, because damping opposes
  // the velocity of -2.
  EXPECT_EQ(d, (std::vector<float>{1, -2, -10 - 0.5f, 0 - 3 + 1}));
  // 10 below the anchor on the screen: the spring's y points up.
  eq.Evaluate({100, 110, 0, 0}, d);
  EXPECT_FLOAT_EQ(d[2], 0);
  // The node is at rest here, so damping adds nothing: the pull gives -2 x (10 - 5) = -10 and
  // gravity takes off another 3.
  EXPECT_FLOAT_EQ(d[3], -10 - 3);
  // On the anchor the spring has no direction: the velocity derivatives stay as they were.
  d = {9, 9, 42, 43};
  // The 42 and 43 are markers that show the last two entries are not written. The first two must
  // still be overwritten with the velocities, 7 and 8.
  eq.Evaluate({100, 100, 7, 8}, d);
  EXPECT_EQ(d, (std::vector<float>{7, 8, 42, 43}));
}

// The sign of the input survives, because the integer part is cut towards zero before the
// remainder is taken: -725.25 splits into -725 and -0.25, and -725 leaves -5, giving -5.25.
// Results therefore lie between -360 and 360, not between 0 and 360.
TEST(ReduceAngle, IntegerPartModulo360PlusFraction) {
  struct Row {
    float in, out;
  } rows[] = {{0, 0}, {359.5f, 359.5f}, {360, 0}, {725.25f, 5.25f}, {-725.25f, -5.25f}, {-360.5f, -0.5f}};
  for (const Row& row : rows) EXPECT_FLOAT_EQ(ReduceAngle(row.in), row.out) << row.in;
}

namespace {

// Gives each test a fresh engine scope and a node at the origin. Position and Scale return
// references into the node's transform, so tests can place the node or disturb it between steps.
// Animations declared inside a test body are destroyed before the node they point to, as fixture
// members outlive the body's locals.
class PhysicalAnims : public ::testing::Test {
 protected:
  AnimationEngineScope engine;
  TBaseSceneNode node{TVec3(0, 0, 0), nullptr};
  TVec3& Position() { return node.Transform()->Position(); }
  TVec3& Scale() { return node.Transform()->Scale(); }
  float Rotation() { return node.Transform()->Rotation(); }
};

}  // namespace

// Runs a damped spring to its end and checks the energy account at each step. The three rows cover
// the x axis, the y axis with a rest length, and a start velocity.
TEST_F(PhysicalAnims, SpringKeepsItsEnergyBalanceAndEndsOnTheAnchor) {
  struct Row {
    EAxis axis;
    float restLength;
    float initialVelocity;
  } rows[] = {{EXAxis, 0, 0}, {EYAxis, 20, 0}, {EXAxis, 0, 300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.axis * 100 + row.restLength);
    Position().SetVec(150, 150, 7);
    const float mass = 1, damping = 2, stiffness = 50, anchor = 100;
    TSpringAnim spring(&node, row.axis, mass, damping, stiffness, anchor, row.initialVelocity, row.restLength);
    // With 0.01 the spring ends once 99% of its starting energy has been dissipated, which is the
    // 0.99 checked in the loop.
    spring.SetStopTolerance(0.01f);
    spring.StartAnimation();
    const float stretch = 150 - anchor - row.restLength;
    // Worked for the rows: a stretch of 50 stores 0.5 x 50 x 2500 = 62500; the rest length of 20
    // cuts the stretch to 30 and the energy to 22500; the velocity of 300 adds 45000 to the first
    // figure, giving 107500.
    const float total = 0.5f * mass * row.initialVelocity * row.initialVelocity + 0.5f * stiffness * stretch * stretch;
    ASSERT_FLOAT_EQ(spring.m_TotalSystemEnergy, total);

    // Taken by reference, so it follows the node as the engine moves it. The other axis is watched
    // the same way and must stay at 150.
    float& moved = row.axis == EXAxis ? Position().m_X : Position().m_Y;
    const float& other = row.axis == EXAxis ? Position().m_Y : Position().m_X;
    int steps = 0;
    bool ended = false;
    // The step limit turns a spring that never ends into a failed assertion instead of a hang;
    // 2000 steps of 16 ms are 32 s.
    while (!ended && steps < 2000) {
      engine.animations().Update(16);
      ++steps;
      ended = !spring.IsRunning();
      // Stopping does not clear the variables, so the step that ends the spring can still be
      // checked for the energy it dissipated, even though the node itself has already been put on
      // the anchor.
      const std::vector<float>& v = *spring.m_SpringVars;
      const float dissipated = -v[2];
      if (!ended) {
        // Kinetic plus stored plus dissipated energy is what the spring started with.
        const float s = v[0] - anchor - row.restLength;
        // The margin of 0.5% of the total allows for the error of stepping in 16 ms pieces.
        EXPECT_NEAR(0.5f * mass * v[1] * v[1] + 0.5f * stiffness * s * s + dissipated, total, total * 0.005f);
        EXPECT_EQ(moved, v[0]);
        EXPECT_LT(dissipated / total, 0.99f);
      } else {
        EXPECT_GE(dissipated / total, 0.99f);
      }
    }
    ASSERT_TRUE(ended);
    EXPECT_GT(steps, 10);
    // In the second row the spring comes to rest near 120, anchor 100 plus rest length 20, yet the
    // stop still places the node at 100.
    EXPECT_EQ(moved, anchor) << "set to the anchor itself, not anchor plus rest length";
    EXPECT_EQ(other, 150);
    EXPECT_EQ(Position().Z(), 7);
  }
}

// The node sits at 110, exactly anchor 100 plus rest length 10, with no velocity. The total energy
// is 0, so a dissipated share would be 0 divided by 0, which compares false with any limit; the
// spring must end on its first update all the same.
TEST_F(PhysicalAnims, SpringStartedAtRestOnItsRestPointFinishesAtOnce) {
  Position().SetVec(110, 0, 0);
  TSpringAnim spring(&node, EXAxis, 1, 1, 10, 100, 0, 10);
  // Without this the stop would move the node to the anchor at 100 and the last check could not
  // tell that it had stayed at 110.
  spring.SetSetToAnchorPositionOnStop(false);
  spring.StartAnimation();
  EXPECT_EQ(spring.m_TotalSystemEnergy, 0);
  engine.animations().Update(16);
  EXPECT_FALSE(spring.IsRunning());
  EXPECT_EQ(Position().X(), 110);
}

TEST_F(PhysicalAnims, SpringStoppedByContentKeepsItsPlaceWhenAsked) {
  Position().SetVec(150, 0, 0);
  TSpringAnim spring(&node, EXAxis, 1, 0.1f, 50, 100, 0, 0);
  // By default a stop puts the node on the anchor, as the energy test shows; switched off, it must
  // leave x where the last step put it.
  spring.SetSetToAnchorPositionOnStop(false);
  spring.StartAnimation();
  engine.animations().Update(100);
  engine.animations().Update(100);
  const float x = Position().X();
  EXPECT_NE(x, 150);
  spring.StopAnimation();
  EXPECT_EQ(Position().X(), x);
}

TEST_F(PhysicalAnims, PlaneSpringSwingsForItsMaximumTime) {
  // No damping or gravity, stiffness pi^2 and mass 1: a period of 2 s; from 10 right of
  // the anchor the node is 10 left of it after 1 s and back after 2 s.
  const float pi = 3.14159265f;
  Position().SetVec(110, 50, 5);
  TSpring2DAnim spring(&node, 1, 0, pi * pi, TVec3(100, 50, 0), 2000, 0, nullptr, 0);
  spring.StartAnimation();
  for (int i = 0; i < 100; ++i) engine.animations().Update(10);
  EXPECT_NEAR(Position().X(), 90, 0.01f);
  EXPECT_EQ(Position().Y(), 50);
  EXPECT_EQ(Position().Z(), 5);
  // Brings the count to 199 steps, 1990 ms, so the spring is still running just short of its limit
  // and the next step reaches 2000 ms exactly.
  for (int i = 0; i < 99; ++i) engine.animations().Update(10);
  EXPECT_TRUE(spring.IsRunning());
  engine.animations().Update(10);
  EXPECT_FALSE(spring.IsRunning()) << "ends on the step at which 2000 ms have passed";
  EXPECT_NEAR(Position().X(), 110, 0.01f);

  // Restarting begins again from where the node is now, with the elapsed time cleared.
  Position().SetVec(100, 40, 5);
  spring.StartAnimation();
  EXPECT_EQ(spring.m_elapsedTime, 0);
  // Half a second is a quarter of the 2 s period, which would bring y from 40 to 50 in exact
  // motion. The bounds below are loose because one large update is much coarser than the 10 ms
  // steps above.
  engine.animations().Update(500);
  EXPECT_NEAR(Position().X(), 100, 1e-4f);
  EXPECT_LT(std::fabs(Position().Y() - 50), 10.0f);
  EXPECT_NE(Position().Y(), 40);
}

TEST_F(PhysicalAnims, DrivenPendulumSettlesAndTakesItsAngleOffOnStop) {
  node.Transform()->SetRotation(5);
  // The first number is the settle offset, 2 degrees, and the pendulum starts at 30 degrees
  // without velocity.
  TPendulumDiffEqAnim pendulum(&node, 2, 1, 2, 1, 9.81f, 0, 30, 0, 0);
  pendulum.StartAnimation();
  engine.animations().Update(16);
  const std::vector<float>& v = *pendulum.m_Vars;
  // The node turns by the pendulum's angle plus the settle offset.
  EXPECT_NEAR(Rotation(), 5 + v[0] * 57.29578f + 2, 1e-3f);
  // The start adds up to 5 + 30 + 2 = 37 degrees, and a swing released at rest has hardly fallen
  // after 16 ms.
  EXPECT_GT(Rotation(), 36.5f);
  int steps = 1;
  while (pendulum.IsRunning() && steps < 100000) {
    const float degrees = v[0] * 57.29578f;
    // Both angle and velocity have to be small at the same moment. The angle alone passes through
    // zero on every swing and the velocity is zero at every turning point, so either test by
    // itself would end the pendulum far too early.
    EXPECT_FALSE(std::fabs(degrees) <= 0.001f && std::fabs(v[1]) <= 0.001f) << "still running at step " << steps;
    engine.animations().Update(16);
    ++steps;
  }
  ASSERT_FALSE(pendulum.IsRunning());
  // The variables keep their last values after the stop, so they show the state that ended the
  // pendulum.
  EXPECT_LE(std::fabs(v[0] * 57.29578f), 0.001f);
  EXPECT_LE(std::fabs(v[1]), 0.001f);
  EXPECT_GT(steps, 100) << "a damped swing takes seconds to settle";
  // The stop takes the pendulum's share off and leaves the settle offset.
  EXPECT_NEAR(Rotation(), 5 + 2, 1e-3f);
  // The remembered share is back to zero once it has been taken off the node.
  EXPECT_EQ(pendulum.m_PrevRotation, 0);
}

TEST_F(PhysicalAnims, SwingEndsAtTheZeroCrossingAfterTheFirstSmallExtremeAndTurnsBack) {
  // Frequency 1, amplitude 10, mass 1, damping 1, cosine form: the extremes lie at
  // 0, 0.5, 1, ... s with 10 e^(-pi n / 2); the first within 0.25 is n = 3 (0.0898), so
  // the swing ends at 1.75 s.
  node.Transform()->SetRotation(20);
  TPendulumAnim swing(&node, 10, 1, 1, 1, true, true);
  swing.StartAnimation();
  // At n = 2 the extreme is still 10 e^-pi = 0.43, above 0.25, so n = 3 at 1.5 s is the first that
  // counts. A quarter period of 0.25 s then leads to the next zero crossing.
  EXPECT_FLOAT_EQ(swing.m_EndAnimTime, 1.75f);
  // The seventh step brings the time to 1.75 s, the end time itself, and the swing must still be
  // running; it takes a step beyond that to end it.
  for (int step = 1; step <= 7; ++step) {
    engine.animations().Update(250);
    EXPECT_NEAR(Rotation(), 20 + swing.SwingAngle(0.25f * step), 1e-4f) << step;
    ASSERT_TRUE(swing.IsRunning()) << step;
  }
  EXPECT_NEAR(std::fabs(swing.SwingAngle(0.5f)), 10 * std::exp(-3.14159265f / 2), 1e-4f);
  EXPECT_NEAR(std::fabs(swing.SwingAngle(1.5f)), 10 * std::exp(-3 * 3.14159265f / 2), 1e-5f);
  engine.animations().Update(250);  // 2 s: past the end time
  EXPECT_FALSE(swing.IsRunning());
  // The last step has overshot the zero crossing, so the node is left a little off its start,
  // about 10 e^(-2 pi) = 0.019 degrees.
  const float left = swing.SwingAngle(2.0f);
  EXPECT_NEAR(Rotation(), 20 + left, 1e-4f);
  EXPECT_EQ(swing.m_LastRotation, 0);
  // The way back takes 1/6 s through the inner rotation.
  TRotateByAnim& back = *swing.m_RotateBackToZeroAnim;
  EXPECT_TRUE(back.IsRunning());
  EXPECT_FLOAT_EQ(back.m_RotateBy, std::fabs(left));
  // The speed is six times the angle left, so the way back takes 1/6 s whatever that angle is.
  EXPECT_FLOAT_EQ(back.m_DegreesPerSec, 6 * std::fabs(left));
  // An angle below zero is undone by turning clockwise, which makes the rotation grow.
  EXPECT_EQ(back.m_IsRotatingClockwise, left < 0);
  engine.animations().Update(100);
  EXPECT_TRUE(back.IsRunning());
  engine.animations().Update(100);
  // 200 ms at that speed would turn 1.2 times the angle left, so the node arriving at 20 shows
  // that the rotation is cut to its exact amount.
  EXPECT_NEAR(Rotation(), 20, 1e-4f);
  EXPECT_FALSE(back.IsRunning());
}

TEST_F(PhysicalAnims, SwingStoppedOnItsWayBackTurnsOnlyWhatIsLeft) {
  TPendulumAnim swing(&node, 30, 0, 0.25f, 1, false, false);  // no damping: no end time
  swing.StartAnimation();
  // A negative end time stands for a swing that runs until it is stopped.
  EXPECT_LT(swing.m_EndAnimTime, 0);
  engine.animations().Update(1000);  // a quarter period of the sine form: the full swing
  EXPECT_NEAR(Rotation(), -30, 1e-3f);
  swing.StopAnimation();
  TRotateByAnim& back = *swing.m_RotateBackToZeroAnim;
  EXPECT_TRUE(back.m_IsRotatingClockwise);
  // 30 degrees at six times that per second is 180 degrees a second, so 100 ms turns 18 and leaves
  // 12.
  engine.animations().Update(100);  // 18 of the 30 degrees turned back
  EXPECT_NEAR(Rotation(), -12, 1e-3f);
  // Started again and stopped at once: the unfinished 12 degrees are what is left.
  swing.StartAnimation();
  swing.StopAnimation();
  EXPECT_FLOAT_EQ(back.m_RotateBy, 12);
  engine.animations().Update(1000);
  EXPECT_NEAR(Rotation(), 0, 1e-3f);

  // Without the way back the node keeps its last angle.
  swing.SetRotateBackToZeroOnStop(false);
  swing.StartAnimation();
  engine.animations().Update(1000);
  swing.StopAnimation();
  engine.animations().Update(1000);
  EXPECT_NEAR(Rotation(), -30, 1e-3f);
}

// Each row defeats the search for an extreme within the tolerance: the swing never shrinks, has no
// usable period or mass, or is compared with something it can never get below. Comparisons with a
// value that is not a number are false, so a loop waiting for one to hold would not end.
TEST_F(PhysicalAnims, SwingThatCannotDieDownStartsWithoutAnEndTime) {
  struct Row {
    const char* what;
    float amplitude, damping, frequency, mass, tolerance;
  } rows[] = {
      {"no damping", 10, 0, 1, 1, 0.25f},      {"tolerance 0", 10, 1, 1, 1, 0},
      {"frequency 0", 10, 1, 0, 1, 0.25f},     {"negative frequency", 10, 1, -1, 1, 0.25f},
      {"mass 0", 10, 1, 1, 0, 0.25f},          {"negative mass", 10, 1, 1, -1, 0.25f},
      {"negative tolerance", 10, 1, 1, 1, -1}, {"amplitude not a number", NAN, 1, 1, 1, 0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TPendulumAnim swing(&node, row.amplitude, row.damping, row.frequency, row.mass, true, true);
    swing.SetStopAnimAngleTolerance(row.tolerance);
    // Otherwise each stop could start a rotation that went on turning the shared node during the
    // next row.
    swing.SetRotateBackToZeroOnStop(false);
    swing.StartAnimation();  // returns: the search for an end time is bounded
    EXPECT_LT(swing.m_EndAnimTime, 0);
    engine.animations().Update(100);
    EXPECT_TRUE(swing.IsRunning());
    swing.StopAnimation();
  }
}

TEST_F(PhysicalAnims, SwingCloneHasItsOwnWayBackOnTheSameNode) {
  TPendulumAnim swing(&node, 10, 1, 2, 3, false, true);
  swing.SetStopAnimAngleTolerance(0.5f);
  swing.SetTimeElaspedStartOffset(0.125f);
  swing.SetRotateBackToZeroOnStop(false);
  // Clone hands back a pointer to the base type. Ownership is released and taken up again under
  // the derived type so that its own members can be read.
  auto copy = std::unique_ptr<TPendulumAnim>(static_cast<TPendulumAnim*>(swing.Clone().release()));
  EXPECT_EQ(copy->AnimationType(), EPendulumAnim);
  EXPECT_EQ(copy->m_sceneNode, &node);
  // The stop writes the angle and direction into the inner rotation, so two swings sharing one
  // would overwrite each other's way back.
  EXPECT_NE(copy->m_RotateBackToZeroAnim.get(), swing.m_RotateBackToZeroAnim.get());
  EXPECT_EQ(copy->m_RotateBackToZeroAnim->m_sceneNode, &node);
  EXPECT_EQ(copy->StopAnimAngleTolerance(), 0.5f);
  EXPECT_EQ(copy->TimeElaspedStartOffset(), 0.125f);
  EXPECT_FALSE(copy->RotateBackToZeroOnStop());
  EXPECT_EQ(copy->m_Mass, 3);
  EXPECT_FALSE(copy->m_StartAtHighestPoint);
  EXPECT_TRUE(copy->m_SwingCWInitially);
  // A new target reaches the inner rotation too.
  TBaseSceneNode other(TVec3(0, 0, 0), nullptr);
  copy->SetSceneNode(&other);
  EXPECT_EQ(copy->m_RotateBackToZeroAnim->m_sceneNode, &other);
  EXPECT_EQ(swing.m_RotateBackToZeroAnim->m_sceneNode, &node);
  // The start offset is where the swing begins.
  copy->StartAnimation();
  EXPECT_EQ(copy->m_TimeElasped, 0.125f);
  // The second node is declared after the copy and so is destroyed before it; the copy is stopped
  // while its target still exists.
  copy->StopAnimation();
}

TEST_F(PhysicalAnims, JiggleByScaleType) {
  struct Row {
    EScaleType type;
    // The scale after a step, from the start scale (1, 1) and the jiggle value v.
    std::function<TVec3(float v)> expected;
  } rows[] = {
      {EXScale, [](float v) { return TVec3(1 + v, 1, 1); }},
      {EYScale, [](float v) { return TVec3(1, 1 + v, 1); }},
      {EXYScale, [](float v) { return TVec3(1 + v, 1 + v, 1); }},
      {ESquishSquash, [](float v) { return TVec3(1 + v, 1 - v, 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    // The rows share one node, so each begins from scale (1, 1) whatever the row before left
    // behind.
    Scale().SetVec(1, 1, 1);
    // Frequency 2, amplitude 0.5, decay 3: the extremes lie at 0.125 (2n + 1) s, and the
    // first within 0.01 is at 1.375 s (0.5 e^-4.125 = 0.008), so it stops at 1.5 s.
    TScaleJiggleAnim jiggle(&node, 2, 0.5f, 3, row.type);
    jiggle.StartAnimation();
    // The extreme before, at 1.125 s, is still 0.5 e^-3.375 = 0.017 and too large. The stop lies a
    // quarter period, 0.125 s, after the one at 1.375 s, where the sine form crosses zero.
    EXPECT_FLOAT_EQ(jiggle.m_TargetStopTime, 1.5f);
    // Steps of 125 ms reach every extreme; the twelfth ends the jiggle and its stop takes
    // the offset off again.
    for (int step = 1; step < 12; ++step) {
      engine.animations().Update(125);
      const TVec3 want = row.expected(jiggle.JiggleValue(0.125f * step));
      EXPECT_NEAR(Scale().X(), want.X(), 1e-5f) << step;
      EXPECT_NEAR(Scale().Y(), want.Y(), 1e-5f) << step;
      // The two axes get equal and opposite offsets, so their sum stays at 2.
      if (row.type == ESquishSquash) {
        EXPECT_NEAR(Scale().X() + Scale().Y(), 2, 1e-6f) << step;
      }
      ASSERT_TRUE(jiggle.IsRunning()) << step;
    }
    // Rules out a jiggle value that is zero throughout, which would satisfy the comparisons in the
    // loop without any movement: the first extreme is 0.5 e^-0.375 = 0.34.
    EXPECT_GT(std::fabs(jiggle.JiggleValue(0.125f)), 0.3f);
    engine.animations().Update(125);
    // Landing on the stop time is enough to end the jiggle, unlike the swing, which is still
    // running on the step that reaches its end time.
    EXPECT_FALSE(jiggle.IsRunning());
    EXPECT_NEAR(Scale().X(), 1, 1e-6f);
    EXPECT_NEAR(Scale().Y(), 1, 1e-6f);
    EXPECT_EQ(jiggle.m_PrevScaleValue, 0);
  }
}

TEST_F(PhysicalAnims, JiggleKeepsOthersScaleChangesAndMayKeepItsOwnOnStop) {
  Scale().SetVec(1, 1, 1);
  TScaleJiggleAnim jiggle(&node, 1, 0.5f, 1, EXScale);
  jiggle.SetReturnToOriginalScaleOnStop(false);
  jiggle.StartAnimation();
  engine.animations().Update(100);
  const float first = jiggle.m_PrevScaleValue;
  Scale().m_X += 2;  // someone else scales the node meanwhile
  engine.animations().Update(100);
  // Each step swaps the previous offset for the new one instead of writing a scale remembered from
  // the start. The scale goes from 1 + first to 3 + first and then to 3 plus the new offset, so
  // the outside change of 2 survives.
  EXPECT_NEAR(Scale().X(), 3 + jiggle.m_PrevScaleValue, 1e-6f);
  EXPECT_NE(first, jiggle.m_PrevScaleValue);
  const float kept = Scale().X();
  jiggle.StopAnimation();
  EXPECT_EQ(Scale().X(), kept);
}

// The negative tolerance comes with a strong decay of 50 on purpose of the check: the extremes
// shrink quickly, but a size is never below zero, so none can come within -0.01.
TEST_F(PhysicalAnims, JiggleThatNeverDiesDownStartsAndRunsUntilStopped) {
  struct Row {
    const char* what;
    float frequency, amplitude, decay, tolerance;
  } rows[] = {
      {"decay 0", 2, 0.5f, 0, 0.01f},
      {"negative decay", 2, 0.5f, -1, 0.01f},
      {"frequency 0", 0, 0.5f, 3, 0.01f},
      {"negative frequency", -2, 0.5f, 3, 0.01f},
      {"negative tolerance", 2, 0.5f, 50, -0.01f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Scale().SetVec(1, 1, 1);
    TScaleJiggleAnim jiggle(&node, row.frequency, row.amplitude, row.decay, ESquishSquash);
    jiggle.SetStopTolerance(row.tolerance);
    jiggle.StartAnimation();  // returns: the search for an end time is bounded
    EXPECT_LT(jiggle.m_TargetStopTime, 0);
    for (int i = 0; i < 50; ++i) engine.animations().Update(100);
    EXPECT_TRUE(jiggle.IsRunning());
    jiggle.StopAnimation();
    // The margin is wider than in the test by scale type because the offset with negative decay
    // grows to many times the scale within 5 s, and adding and removing it loses some precision.
    EXPECT_NEAR(Scale().X(), 1, 1e-4f);
    EXPECT_NEAR(Scale().Y(), 1, 1e-4f);
  }
}

TEST_F(PhysicalAnims, TrajectoryFliesUntilItsAnchorLeavesTheBox) {
  SceneRoots roots;
  auto* ball = new TBaseSceneNode(TVec3(100, 300, 0), SceneRoot);
  ball->Transform()->Anchor().SetVec(8, 8, 0);
  roots.UpdateTrees();
  // Angle 90 throws along +x; gravity 100 pulls down the screen.
  TTrajectoryAnim flight(ball, 90, 200, 100, 0, 160, 0, 400);
  flight.StartAnimation();
  EXPECT_NEAR(flight.m_CurrentVelocity.X(), 200, 1e-3f);
  EXPECT_NEAR(flight.m_CurrentVelocity.Y(), 0, 1e-3f);
  engine.animations().Update(100);
  EXPECT_NEAR(ball->Transform()->Position().X(), 120, 1e-3f);
  // Gravity raises the vertical speed to 100 x 0.1 = 10 before the move, which gives 10 x 0.1 = 1;
  // moving first with the old speed would leave y at 300.
  EXPECT_NEAR(ball->Transform()->Position().Y(), 301, 1e-3f) << "the new vertical speed moves the node";
  int steps = 1;
  while (flight.IsRunning() && steps < 100) {
    // The box is tested against the anchor as the last tree update placed it, so without this call
    // the flight would not see the ball leave.
    roots.UpdateTrees();
    engine.animations().Update(100);
    ++steps;
  }
  EXPECT_FALSE(flight.IsRunning());
  // x passes 160 (the anchor point sits at the position) after three more steps: 180.
  EXPECT_EQ(steps, 5);
  EXPECT_NEAR(ball->Transform()->Position().X(), 180, 1e-3f);

  // Angle 0 throws straight up the screen.
  TTrajectoryAnim up(ball, 0, 50, 0, -1000, 1000, -1000, 1000);
  up.StartAnimation();
  EXPECT_NEAR(up.m_CurrentVelocity.X(), 0, 1e-4f);
  // Screen y grows downwards, so upward speed is negative.
  EXPECT_NEAR(up.m_CurrentVelocity.Y(), -50, 1e-4f);
}

TEST_F(PhysicalAnims, ClonesKeepTargetAndSettingsWithTheirOwnEquation) {
  Position().SetVec(150, 150, 0);
  TSpringAnim spring(&node, EYAxis, 1, 2, 50, 100, 4, 3);
  spring.SetStopTolerance(0.2f);
  spring.SetSetToAnchorPositionOnStop(false);
  TSpring2DAnim plane(&node, 1, 2, 3, TVec3(4, 5, 6), 700, 8, nullptr, 9);
  TPendulumDiffEqAnim pendulum(&node, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  pendulum.SetStopTolerance(0.5f);
  pendulum.SetResetAngleOnStop(false);
  TScaleJiggleAnim jiggle(&node, 1, 2, 3, EYScale);
  jiggle.SetStopTolerance(0.3f);
  jiggle.SetReturnToOriginalScaleOnStop(false);
  TTrajectoryAnim flight(&node, 45, 10, 9.81f, 1, 2, 3, 4);
  // Two of the sources are running when they are cloned, which gives the check that no copy is
  // running its point.
  spring.StartAnimation();
  pendulum.StartAnimation();

  const TBaseAnimation* sources[] = {&spring, &plane, &pendulum, &jiggle, &flight};
  for (const TBaseAnimation* source : sources) {
    std::unique_ptr<TBaseAnimation> copy = source->Clone();
    SCOPED_TRACE(static_cast<int>(source->AnimationType()));
    EXPECT_EQ(copy->AnimationType(), source->AnimationType());
    EXPECT_EQ(copy->m_sceneNode, &node);
    EXPECT_FALSE(copy->IsRunning());
  }

  auto springCopy = std::unique_ptr<TSpringAnim>(static_cast<TSpringAnim*>(spring.Clone().release()));
  EXPECT_EQ(springCopy->m_Axis, EYAxis);
  EXPECT_EQ(springCopy->StopTolerance(), 0.2f);
  EXPECT_FALSE(springCopy->SetToAnchorPositionOnStop());
  EXPECT_EQ(springCopy->m_Spring->m_SpringRestLength, 3);
  EXPECT_EQ(springCopy->m_Spring->m_InitialVelocity, 4);
  EXPECT_NE(springCopy->m_Spring.get(), spring.m_Spring.get());
  // The animation holds pointers into its equation, and its solver does too. In a copy they must
  // lead to the copy's own variables; pointers taken over as they were would make the copy step
  // the source's spring.
  EXPECT_EQ(springCopy->m_SpringVars, &springCopy->m_Spring->GetVars());
  EXPECT_EQ(springCopy->m_Solver->m_Vars, springCopy->m_SpringVars);
  // Stepping the copy leaves the source's spring alone.
  const std::vector<float> before = *spring.m_SpringVars;
  // Run is called directly, since the copy was never started and the engine would not step it.
  springCopy->Run(16);
  EXPECT_EQ(*spring.m_SpringVars, before);

  auto planeCopy = std::unique_ptr<TSpring2DAnim>(static_cast<TSpring2DAnim*>(plane.Clone().release()));
  EXPECT_EQ(planeCopy->m_maxTime, 700);
  EXPECT_EQ(planeCopy->m_Spring2D->m_Gravity, 8);
  EXPECT_EQ(planeCopy->m_Spring2D->m_SpringRestLength, 9);
  EXPECT_EQ(planeCopy->m_Solver->m_Vars, &planeCopy->m_Spring2D->GetVars());

  auto pendulumCopy =
      std::unique_ptr<TPendulumDiffEqAnim>(static_cast<TPendulumDiffEqAnim*>(pendulum.Clone().release()));
  EXPECT_EQ(pendulumCopy->SettleAngleOffset(), 1);
  EXPECT_EQ(pendulumCopy->StopTolerance(), 0.5f);
  EXPECT_FALSE(pendulumCopy->ResetAngleOnStop());
  EXPECT_EQ(pendulumCopy->m_Pendulum->m_DriveFrequency, 9);
  EXPECT_EQ(pendulumCopy->m_Solver->m_Vars, &pendulumCopy->m_Pendulum->GetVars());

  auto jiggleCopy = std::unique_ptr<TScaleJiggleAnim>(static_cast<TScaleJiggleAnim*>(jiggle.Clone().release()));
  EXPECT_EQ(jiggleCopy->m_ScaleType, EYScale);
  EXPECT_EQ(jiggleCopy->StopTolerance(), 0.3f);
  EXPECT_FALSE(jiggleCopy->ReturnToOriginalScaleOnStop());
  EXPECT_EQ(jiggleCopy->m_Decay, 3);

  auto flightCopy = std::unique_ptr<TTrajectoryAnim>(static_cast<TTrajectoryAnim*>(flight.Clone().release()));
  EXPECT_EQ(flightCopy->m_TrajectoryAngle, 45);
  EXPECT_EQ(flightCopy->m_YUpperLimit, 4);
  spring.StopAnimation();
  pendulum.StopAnimation();
}

TEST_F(PhysicalAnims, StoredAsTheCommonHeadAndNotRebuilt) {
  TempDir dir;
  SetContentRoot(dir.path());
  TSpringAnim spring(&node, EXAxis, 1, 1, 1, 0, 0, 0);
  TSpring2DAnim plane(&node, 1, 1, 1, TVec3(0, 0, 0), 1, 0, nullptr, 0);
  // Makes sure that at least one animation stores a cleared flag in its second byte.
  plane.SetDisposeListenersOnDestroy(false);
  TPendulumDiffEqAnim pendulum(&node, 0, 1, 1, 1, 1, 0, 0, 0, 0);
  TScaleJiggleAnim jiggle(&node, 1, 1, 1, EXScale);
  TTrajectoryAnim flight(&node, 0, 1, 1, 0, 1, 0, 1);
  TPendulumAnim swing(&node, 1, 1, 1, 1, true, true);
  const TBaseAnimation* all[] = {&spring, &plane, &pendulum, &jiggle, &flight, &swing};
  for (const TBaseAnimation* animation : all) {
    SCOPED_TRACE(static_cast<int>(animation->AnimationType()));
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier(dir / "anim.bin", handle, size);
    ASSERT_GE(handle, 0);
    EncodeAnim(*animation, handle, position);
    CloseFichier(handle);
    const std::string bytes = ReadWholeFile(dir / "anim.bin");
    // Two bytes are all that is stored, the type and the listener flag. Target, mass, stiffness
    // and the other settings are not written, so decoding has nothing to rebuild the animation
    // from and throws.
    EXPECT_EQ(bytes, std::string({static_cast<char>(animation->AnimationType()),
                                  static_cast<char>(animation->DisposeListenersOnDestroy())}));
    OpenFichierRead(dir / "anim.bin", handle, size);
    // The position is passed by reference and was used for writing, so it is set back for reading
    // from the start of the file.
    position = 0;
    EXPECT_THROW(DecodeAnim(handle, position), EAnimFormatError);
    CloseFichier(handle);
  }
  SetContentRoot("");
}
