/*
 * Drives a scene node's position, rotation or scale from small physical models. A start hook sets
 * the model's state, Run then advances it by dt, writes the result to the node's transform and
 * returns true once the motion is over, and the stop hooks settle what remains on the node. The
 * springs write absolute coordinates, so they override other moves of those coordinates; the
 * rotating and scaling classes write only the change since their last step, which makes the
 * remembered offset state that must match what is on the node. A target node must be set before
 * Run is called.
 */
#include "scene/animation/physical_anims.h"

#include <cmath>

#include "platform/matrices.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Splitting off the whole part keeps the fraction out of fmod: 725.5 becomes 725 and 0.5, 725
// modulo 360 is 5, and the result is 5.5. Both parts carry the sign of the input, so -725.5 gives
// -5.5, and exactly 360 gives 0.
float ReduceAngle(float degrees) {
  const double whole = std::trunc(static_cast<double>(degrees));
  return static_cast<float>(std::fmod(whole, 360.0) + (degrees - whole));
}

// ---------------------------------------------------------------------------------------
// TSpringAnim

TSpringAnim::TSpringAnim(TBaseSceneNode* node, EAxis axis, float mass, float damping, float stiffness,
                         float anchorPosition, float initialVelocity, float restLength)
    : TBaseAnimation(ESpringAnim),
      m_Axis(axis),
      m_Spring(std::make_unique<TSpringDiffEq>(mass, damping, stiffness, anchorPosition, initialVelocity, restLength)),
      m_Solver(std::make_unique<TRungeKutta>(m_Spring.get())),
      m_SpringVars(&m_Spring->GetVars()) {
  m_sceneNode = node;
}

// The solver and the variables pointer refer to an equation by address, so both are made from the
// copy's own equation; taken from the source they would step the source's spring and dangle once
// it is freed. This relies on m_Spring being declared before them, as members are initialised in
// declaration order.
TSpringAnim::TSpringAnim(const TSpringAnim& source)
    : TBaseAnimation(source),
      m_Axis(source.m_Axis),
      m_Spring(std::make_unique<TSpringDiffEq>(*source.m_Spring)),
      m_Solver(std::make_unique<TRungeKutta>(m_Spring.get())),
      m_SpringVars(&m_Spring->GetVars()),
      m_StopTolerance(source.m_StopTolerance),
      m_SetToAnchorPositionOnStop(source.m_SetToAnchorPositionOnStop),
      m_TotalSystemEnergy(source.m_TotalSystemEnergy) {
  // The base copy leaves the target empty, so it is set again here.
  m_sceneNode = source.m_sceneNode;
}

// Its own stop hook places the node, so a running spring is stopped here, before the base.
TSpringAnim::~TSpringAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TSpringAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TSpringAnim(*this));
}

// Hands out a reference into the node's transform, so callers can read and write through it. Any
// axis other than EXAxis means y.
float& TSpringAnim::AxisCoordinate() {
  TVec3& position = m_sceneNode->Transform()->Position();
  return m_Axis == EXAxis ? position.m_X : position.m_Y;
}

// The coordinate is stored after both resets so that they cannot replace it. The energy is kinetic
// plus elastic: with stiffness 10, anchor 100, rest length 0, no velocity and the node at 120, the
// stretch is 20 and the energy 0.5 x 10 x 400 = 2000. Run measures its finish against this value.
void TSpringAnim::OnStartAnimation() {
  m_Solver->Reset();
  m_Spring->Reset();
  std::vector<float>& vars = *m_SpringVars;
  vars[0] = AxisCoordinate();
  const TSpringDiffEq& s = *m_Spring;
  const float stretch = vars[0] - s.m_AnchorPosition - s.m_SpringRestLength;
  m_TotalSystemEnergy = 0.5f * s.m_Mass * vars[1] * vars[1] + 0.5f * s.m_Stiffness * stretch * stretch;
}

bool TSpringAnim::Run(float dt) {
  m_Solver->Step(dt / 1000);
  const std::vector<float>& vars = *m_SpringVars;
  // Only the chosen axis is written; the other coordinate stays free for other animations.
  AxisCoordinate() = vars[0];
  // A spring that started with no energy at all has nothing to dissipate: it is done
  // (the share below would be a division by 0).
  if (m_TotalSystemEnergy == 0) return true;
  // The third variable goes down as energy is lost. With a starting energy of 2000 and a tolerance
  // of 0.01, the run ends once it has reached -1980, which is 99 percent.
  return 1 - m_StopTolerance <= -vars[2] / m_TotalSystemEnergy;
}

void TSpringAnim::OnStopAnimation() {
  if (m_SetToAnchorPositionOnStop) AxisCoordinate() = m_Spring->m_AnchorPosition;
}

// ---------------------------------------------------------------------------------------
// TSpring2DAnim

TSpring2DAnim::TSpring2DAnim(TBaseSceneNode* node, float mass, float damping, float stiffness, const TVec3& anchor,
                             float maxTime, float gravity, const TVec3* initialVelocity, float restLength)
    : TBaseAnimation(ESpring2DAnim),
      m_Spring2D(
          std::make_unique<TSpring2DDiffEq>(anchor, mass, damping, stiffness, gravity, initialVelocity, restLength)),
      m_Solver(std::make_unique<TRungeKutta>(m_Spring2D.get())),
      m_SpringVars(&m_Spring2D->GetVars()),
      m_maxTime(maxTime) {
  m_sceneNode = node;
}

// As with the one-axis spring, solver and variables pointer are bound to the copy's own equation,
// which must therefore be declared first.
TSpring2DAnim::TSpring2DAnim(const TSpring2DAnim& source)
    : TBaseAnimation(source),
      m_Spring2D(std::make_unique<TSpring2DDiffEq>(*source.m_Spring2D)),
      m_Solver(std::make_unique<TRungeKutta>(m_Spring2D.get())),
      m_SpringVars(&m_Spring2D->GetVars()),
      m_maxTime(source.m_maxTime),
      m_elapsedTime(source.m_elapsedTime) {
  m_sceneNode = source.m_sceneNode;
}

std::unique_ptr<TBaseAnimation> TSpring2DAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TSpring2DAnim(*this));
}

// The node's place goes into the first two variables after the resets, so each start continues
// from where the node is now.
void TSpring2DAnim::OnStartAnimation() {
  m_elapsedTime = 0;
  m_Solver->Reset();
  m_Spring2D->Reset();
  const TVec3& position = m_sceneNode->Transform()->Position();
  (*m_SpringVars)[0] = position.X();
  (*m_SpringVars)[1] = position.Y();
}

// The solver gets seconds, while the elapsed time is summed in milliseconds like m_maxTime. The
// step that reaches the limit is still carried out in full: with a limit of 100 and steps of 16
// the seventh step ends the run at 112, and the node stays where that step put it.
bool TSpring2DAnim::Run(float dt) {
  m_Solver->Step(dt / 1000);
  TVec3& position = m_sceneNode->Transform()->Position();
  position.m_X = (*m_SpringVars)[0];
  position.m_Y = (*m_SpringVars)[1];
  m_elapsedTime += dt;
  return m_elapsedTime >= m_maxTime;
}

// ---------------------------------------------------------------------------------------
// TPendulumDiffEqAnim

TPendulumDiffEqAnim::TPendulumDiffEqAnim(TBaseSceneNode* node, float settleAngleOffset, float mass, float damping,
                                         float length, float gravity, float initialVelocity, float initialAngle,
                                         float driveAmplitude, float driveFrequency)
    : TBaseAnimation(EPendulumDiffEqAnim),
      m_Pendulum(std::make_unique<TPendulumDiffEq>(mass, damping, length, gravity, initialVelocity, initialAngle,
                                                   driveAmplitude, driveFrequency)),
      m_Solver(std::make_unique<TRungeKutta>(m_Pendulum.get())),
      m_Vars(&m_Pendulum->GetVars()),
      m_SettleAngleOffset(settleAngleOffset) {
  m_sceneNode = node;
}

TPendulumDiffEqAnim::TPendulumDiffEqAnim(const TPendulumDiffEqAnim& source)
    : TBaseAnimation(source),
      m_Pendulum(std::make_unique<TPendulumDiffEq>(*source.m_Pendulum)),
      m_Solver(std::make_unique<TRungeKutta>(m_Pendulum.get())),
      m_Vars(&m_Pendulum->GetVars()),
      m_StopTolerance(source.m_StopTolerance),
      m_ResetAngleOnStop(source.m_ResetAngleOnStop),
      m_PrevRotation(source.m_PrevRotation),
      m_SettleAngleOffset(source.m_SettleAngleOffset) {
  m_sceneNode = source.m_sceneNode;
}

// Its own stop hook takes its angle off the node, so it is stopped here, before the base.
TPendulumDiffEqAnim::~TPendulumDiffEqAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TPendulumDiffEqAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TPendulumDiffEqAnim(*this));
}

// With the remembered rotation at 0, whatever angle the node has now becomes the base the pendulum
// swings around.
void TPendulumDiffEqAnim::OnStartAnimation() {
  m_Pendulum->Reset();
  m_Solver->Reset();
  m_PrevRotation = 0;
}

// Replaces the last applied angle by the new one, which leaves turns made by others in place: a
// node at 30 with 12 applied before and 15 now ends at 33. The equation works in radians, the node
// in degrees.
bool TPendulumDiffEqAnim::Run(float dt) {
  m_Solver->Step(dt / 1000);
  const std::vector<float>& vars = *m_Vars;
  TTransform& transform = *m_sceneNode->Transform();
  const float degrees = static_cast<float>(vars[0] * kRadToDeg);
  const float applied = degrees + m_SettleAngleOffset;
  transform.SetRotation(transform.Rotation() - m_PrevRotation);
  transform.SetRotation(transform.Rotation() + applied);
  m_PrevRotation = applied;
  // The end test looks at the pendulum's own angle without the settle offset. Whole turns are
  // dropped first, so a pendulum that comes to rest at 720 degrees counts as being at 0.
  const float angle = ReduceAngle(degrees);
  const float omega = vars[1];
  // Both tests are needed: the angle alone passes 0 in mid-swing at full speed, and the velocity
  // alone is 0 at each turning point.
  return -m_StopTolerance <= angle && angle <= m_StopTolerance && -m_StopTolerance <= omega &&
         omega <= m_StopTolerance;
}

// The settle offset is part of the remembered rotation, so it is added back after that is taken
// off. With a base of 30, an offset of 5 and the pendulum at 2, the node stands at 37 and is left
// at 30 + 5 = 35.
void TPendulumDiffEqAnim::OnStopAnimation() {
  if (!m_ResetAngleOnStop) return;
  TTransform& transform = *m_sceneNode->Transform();
  transform.SetRotation(transform.Rotation() - m_PrevRotation + m_SettleAngleOffset);
  m_PrevRotation = 0;
}

// ---------------------------------------------------------------------------------------
// TPendulumAnim

TPendulumAnim::TPendulumAnim(TBaseSceneNode* node, float amplitude, float damping, float frequency, float mass,
                             bool startAtHighestPoint, bool swingCWInitially)
    : TBaseAnimation(EPendulumAnim),
      m_Amplitude(amplitude),
      m_Damping(damping),
      m_Frequency(frequency),
      m_StartAtHighestPoint(startAtHighestPoint),
      m_SwingCWInitially(swingCWInitially),
      m_RotateBackToZeroAnim(std::make_unique<TRotateByAnim>(node, 0.0f, 10.0f, true)),
      m_Mass(mass) {
  // The angle, speed and direction given to the inner rotation above are only initial values;
  // OnStopAnimation sets them anew before it starts that rotation.
  m_sceneNode = node;
}

TPendulumAnim::TPendulumAnim(const TPendulumAnim& source)
    : TBaseAnimation(source),
      m_Amplitude(source.m_Amplitude),
      m_Damping(source.m_Damping),
      m_Frequency(source.m_Frequency),
      m_TimeElasped(source.m_TimeElasped),
      m_StartAtHighestPoint(source.m_StartAtHighestPoint),
      m_SwingCWInitially(source.m_SwingCWInitially),
      m_TimeElaspedStartOffset(source.m_TimeElaspedStartOffset),
      m_LastRotation(source.m_LastRotation),
      m_StopAnimAngleTolerance(source.m_StopAnimAngleTolerance),
      m_EndAnimTime(source.m_EndAnimTime),
      m_RotateBackToZeroAnim(static_cast<TRotateByAnim*>(source.m_RotateBackToZeroAnim->Clone().release())),
      m_Mass(source.m_Mass),
      m_RotateBackToZeroOnStop(source.m_RotateBackToZeroOnStop) {
  // Points the copied inner rotation at the node as well, so that the way back turns the same node
  // as the swing.
  SetSceneNode(source.m_sceneNode);
}

// Its own stop hook turns the node back, so a running swing is stopped here, before the
// base; the inner rotation it may start is stopped again when it is freed.
TPendulumAnim::~TPendulumAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TPendulumAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TPendulumAnim(*this));
}

void TPendulumAnim::SetSceneNode(TBaseSceneNode* node) {
  m_sceneNode = node;
  m_RotateBackToZeroAnim->SetSceneNode(node);
}

// The decay runs on phi, not on seconds. With amplitude 30, damping 0.1, mass 1, frequency 1 and a
// start at the highest point, half a second gives phi = pi, a decay of exp(-0.157) = 0.855 and a
// wave of -1, so about -25.6 degrees. The sign is flipped when the swing does not start clockwise.
float TPendulumAnim::SwingAngle(float seconds) const {
  const double phi = 2 * kPi * seconds;
  const double decay = std::exp(-m_Damping / (2 * m_Mass) * phi);
  const double wave = m_StartAtHighestPoint ? std::cos(m_Frequency * phi) : std::sin(m_Frequency * phi);
  const float angle = static_cast<float>(m_Amplitude * decay * wave);
  return m_SwingCWInitially ? angle : -angle;
}

void TPendulumAnim::OnStartAnimation() {
  m_TimeElasped = m_TimeElaspedStartOffset;
  m_LastRotation = 0;
  m_EndAnimTime = -1;
  // Only a swing that dies down reaches the tolerance; any other would be searched for
  // ever.
  if (!(m_Damping > 0) || !(m_Mass > 0) || !(m_Frequency > 0) || !(m_StopAnimAngleTolerance > 0)) return;
  // Extremes of the wave lie half a period apart, the first at 0 for the cosine and at a quarter
  // period for the sine. Testing only these is enough, as each is smaller than the one before. The
  // end is a quarter period later, where the wave is 0, so the swing does not break off at an
  // angle. With the numbers given at SwingAngle and a tolerance of 0.25, n = 31 is the first to
  // fit: 15.5 s, so the end is at 15.75 s.
  const float halfPeriod = 1 / (2 * m_Frequency);
  const float quarterPeriod = 1 / (4 * m_Frequency);
  for (int64_t n = 0;; ++n) {
    const float count = static_cast<float>(n);
    const float extreme = m_StartAtHighestPoint ? count * halfPeriod : quarterPeriod + count * halfPeriod;
    if (std::fabs(SwingAngle(extreme)) <= m_StopAnimAngleTolerance) {
      m_EndAnimTime = m_StartAtHighestPoint ? count * halfPeriod + quarterPeriod : (count + 1) * halfPeriod;
      return;
    }
    // An amplitude that is not a number never comes within the tolerance: once the decay
    // has reached 0 the search gives up, without an end time.
    if (std::exp(-m_Damping / (2 * m_Mass) * 2 * kPi * extreme) == 0) return;
  }
}

bool TPendulumAnim::Run(float dt) {
  m_TimeElasped += dt / 1000;
  const float swing = SwingAngle(m_TimeElasped);
  TTransform& transform = *m_sceneNode->Transform();
  transform.SetRotation(transform.Rotation() - m_LastRotation + swing);
  m_LastRotation = swing;
  // The end time counts from phase 0, as the elapsed time does, so a start offset of 2 s shortens
  // the run by 2 s. The first test keeps the value -1 from ending a swing that has no end time.
  return m_EndAnimTime > 0 && m_EndAnimTime < m_TimeElasped;
}

void TPendulumAnim::OnStopAnimation() {
  TRotateByAnim& back = *m_RotateBackToZeroAnim;
  // An earlier way back may still be running when the swing is stopped; it is halted first so that
  // its remaining degrees can be added to the new way back and the two do not turn the node
  // together.
  back.StopAnimation();
  if (m_RotateBackToZeroOnStop) {
    // What is still turned: the swing's last offset, less what an unfinished way back
    // has not turned yet.
    float turned = back.m_IsRotatingClockwise ? m_LastRotation - back.m_DegreesLeft
                                              : m_LastRotation + back.m_DegreesLeft;
    // Whole turns need no way back: an offset of 370 degrees is undone by turning 10.
    turned = ReduceAngle(turned);
    // The rotation takes its size and its direction separately. If the swing stands at 8 and an
    // older anticlockwise way back had 5 left, 13 degrees remain, turned anticlockwise at 78
    // degrees per second. When nothing remains, no rotation is started.
    back.SetRotateBy(std::fabs(turned));
    if (back.m_RotateBy > 0) {
      back.m_IsRotatingClockwise = turned < 0;
      back.m_DegreesPerSec = 6 * std::fabs(turned);  // the way back takes 1/6 s
      back.StartAnimation();
    }
  }
  // The swing's share is now handed to the way back or left on the node; clearing it keeps a
  // further stop from counting it twice.
  m_LastRotation = 0;
}

// ---------------------------------------------------------------------------------------
// TScaleJiggleAnim

TScaleJiggleAnim::TScaleJiggleAnim(TBaseSceneNode* node, float frequency, float amplitude, float decay,
                                   EScaleType scaleType)
    : TBaseAnimation(EScaleJiggleAnim),
      m_Frequency(frequency),
      m_Amplitude(amplitude),
      m_Decay(decay),
      m_ScaleType(scaleType) {
  m_sceneNode = node;
}

// Its own stop hook takes its offset off the scale, so it is stopped here, before the base.
TScaleJiggleAnim::~TScaleJiggleAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TScaleJiggleAnim::Clone() const {
  // The defaulted copy is enough here because the class holds plain values and owns no equation or
  // inner animation.
  auto* copy = new TScaleJiggleAnim(*this);
  copy->m_sceneNode = m_sceneNode;  // the base copy leaves the target empty
  return std::unique_ptr<TBaseAnimation>(copy);
}

// Dividing by the growing exponential shrinks the wave. With amplitude 0.2, frequency 2 and decay
// 3, the first extreme at 0.125 s is 0.2 / exp(0.375), about 0.137.
float TScaleJiggleAnim::JiggleValue(float seconds) const {
  return static_cast<float>(m_Amplitude * std::sin(2 * kPi * m_Frequency * seconds) / std::exp(m_Decay * seconds));
}

void TScaleJiggleAnim::OnStartAnimation() {
  m_ElapsedTime = 0;
  m_PrevScaleValue = 0;
  m_TargetStopTime = -1;
  // Only a swing that dies down reaches the tolerance; any other would be searched for
  // ever.
  if (!(m_Decay > 0) || !(m_Frequency > 0)) return;
  const float quarter = 1 / (4 * m_Frequency);
  for (int64_t n = 0;; ++n) {
    // Odd multiples of the quarter period are the extremes of the sine; one more quarter leads to
    // a zero crossing, where ending causes no visible jump. With the numbers given at JiggleValue
    // and a tolerance of 0.01, the extreme at 0.875 s is still too large, the one at 1.125 s fits,
    // and the stop time is 1.25 s.
    const float s = quarter * static_cast<float>(2 * n + 1);
    if (std::fabs(JiggleValue(s)) <= m_StopTolerance) {
      m_TargetStopTime = s + quarter;
      return;
    }
    // Once the decay has reached 0 the swing cannot shrink any further (a negative or
    // undefined tolerance, an undefined amplitude): no end time.
    if (std::isinf(std::exp(m_Decay * s))) return;
  }
}

// Leaves m_PrevScaleValue alone, so the caller must update it afterwards or the next change would
// be measured from an old value. Going from 0.05 to 0.08 adds 0.03.
void TScaleJiggleAnim::ApplyScale(float value) {
  TVec3& scale = m_sceneNode->Transform()->Scale();
  const float change = value - m_PrevScaleValue;
  switch (m_ScaleType) {
    case EXScale:
      scale.m_X += change;
      break;
    case EYScale:
      scale.m_Y += change;
      break;
    case EXYScale:
      scale.m_X += change;
      scale.m_Y += change;
      break;
    // What x gains y loses, so the sum of the two scales stays the same.
    case ESquishSquash:
      scale.m_X += change;
      scale.m_Y -= change;
      break;
  }
}

bool TScaleJiggleAnim::Run(float dt) {
  m_ElapsedTime += dt / 1000;
  const float value = JiggleValue(m_ElapsedTime);
  ApplyScale(value);
  m_PrevScaleValue = value;
  // A stop time of -1 means none was found, and the first test lets the jiggle go on.
  return m_TargetStopTime >= 0 && m_ElapsedTime >= m_TargetStopTime;
}

// Applying 0 subtracts exactly the offset still on the scale and keeps changes made by others.
// Without the flag the last offset stays on the node and becomes part of its scale.
void TScaleJiggleAnim::OnStopAnimation() {
  if (m_returnToOriginalScaleOnStop) ApplyScale(0);
  m_PrevScaleValue = 0;
}

// ---------------------------------------------------------------------------------------
// TTrajectoryAnim

TTrajectoryAnim::TTrajectoryAnim(TBaseSceneNode* node, float trajectoryAngle, float initialVelocity, float gravity,
                                 float xLowerLimit, float xUpperLimit, float yLowerLimit, float yUpperLimit)
    : TBaseAnimation(ETrajectoryAnim),
      m_Gravity(gravity),
      m_TrajectoryAngle(trajectoryAngle),
      m_InitialVelocity(initialVelocity),
      m_XLowerLimit(xLowerLimit),
      m_XUpperLimit(xUpperLimit),
      m_YLowerLimit(yLowerLimit),
      m_YUpperLimit(yUpperLimit) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TTrajectoryAnim::Clone() const {
  auto* copy = new TTrajectoryAnim(*this);
  copy->m_sceneNode = m_sceneNode;  // the base copy leaves the target empty
  return std::unique_ptr<TBaseAnimation>(copy);
}

// Rebuilt at every start because Run changes the velocity through gravity. Up the screen is
// negative y; an angle of 90 and a speed of 200 give a velocity of 200 along x.
void TTrajectoryAnim::OnStartAnimation() {
  m_CurrentVelocity.SetVec(0, -1, 0).Rotate(m_TrajectoryAngle).SetLength(m_InitialVelocity);
}

bool TTrajectoryAnim::Run(float dt) {
  TTransform& transform = *m_sceneNode->Transform();
  // The limits are compared with the anchor in world space, while the movement below is applied to
  // the node's own position.
  const TVec3 anchor = m_sceneNode->WorldMatrix().GetTransform(transform.Anchor());
  const bool inside = m_XLowerLimit <= anchor.X() && anchor.X() <= m_XUpperLimit && m_YLowerLimit <= anchor.Y() &&
                      anchor.Y() <= m_YUpperLimit;
  // Tested before moving, so the step that crosses a limit is kept and the next call ends the
  // flight there. A node that starts outside ends without moving; one exactly on a limit still
  // counts as inside.
  if (!inside) return true;
  const float s = dt / 1000;
  // Gravity is added before the move, so the step already uses the new speed: from -200 with
  // gravity 500 and a dt of 20, the speed becomes -190 and y changes by -3.8.
  m_CurrentVelocity.m_Y += s * m_Gravity;
  transform.Position().m_X += s * m_CurrentVelocity.X();
  transform.Position().m_Y += s * m_CurrentVelocity.Y();
  return false;
}
