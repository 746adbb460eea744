/*
 * Models a spring on a line, a spring in a plane and a driven pendulum as first-order differential
 * equations, and advances them by fourth-order Runge-Kutta steps. Each equation object holds its
 * current state, and its Evaluate turns a given state into the rate of change of each variable.
 * The solver works directly on that state vector through a pointer, so the vector must stay alive
 * and keep its size while steps are taken.
 */
#include "scene/animation/diff_eq.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

}  // namespace

// ---------------------------------------------------------------------------------------
// TDiffEq

TDiffEq::TDiffEq(int32_t numVars)
    : m_VarLenth(numVars), m_Vars(static_cast<size_t>(std::max(numVars, 0))), m_Calc(m_Vars.size()) {
  // A derived Reset cannot run from here, so each derived constructor calls its own to put in the
  // starting values.
  TDiffEq::Reset();
}

void TDiffEq::Reset() {
  std::fill(m_Vars.begin(), m_Vars.end(), 0.0f);
  std::fill(m_Calc.begin(), m_Calc.end(), true);
}

// ---------------------------------------------------------------------------------------
// TSpringDiffEq

TSpringDiffEq::TSpringDiffEq(float mass, float damping, float stiffness, float anchorPosition, float initialVelocity,
                             float restLength)
    : TDiffEq(3),
      m_Mass(mass),
      m_Damping(damping),
      m_Stiffness(stiffness),
      m_SpringRestLength(restLength),
      m_AnchorPosition(anchorPosition),
      m_InitialVelocity(initialVelocity) {
  TSpringDiffEq::Reset();
}

void TSpringDiffEq::Reset() {
  // Must come first, since it zeroes the whole state and would erase the starting velocity. The
  // position starts at 0, not at the anchor.
  TDiffEq::Reset();
  m_Vars[1] = m_InitialVelocity;
}

void TSpringDiffEq::Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) {
  const float x = vars[0];
  const float v = vars[1];
  derivatives[0] = v;
  // The force is zero at anchor plus rest length. With stiffness 10, mass 2, anchor 0, rest length
  // 1, x = 3 and v = 0, the acceleration is -10 * 2 / 2 = -10.
  derivatives[1] = (-m_Stiffness * (x - m_AnchorPosition - m_SpringRestLength) - m_Damping * v) / m_Mass;
  // The power taken out by damping; the third variable sums it over time and does not feed back
  // into the motion.
  derivatives[2] = -m_Damping * v * v;
}

// ---------------------------------------------------------------------------------------
// TSpring2DDiffEq

TSpring2DDiffEq::TSpring2DDiffEq(const TVec3& anchor, float mass, float damping, float stiffness, float gravity,
                                 const TVec3* initialVelocity, float restLength)
    : TDiffEq(4),
      m_Mass(mass),
      m_Damping(damping),
      m_Stiffness(stiffness),
      m_SpringRestLength(restLength),
      m_AnchorPosition(anchor),
      m_InitialVelocity(initialVelocity != nullptr ? *initialVelocity : TVec3(0, 0, 0)),
      m_Gravity(gravity) {
  TSpring2DDiffEq::Reset();
}

void TSpring2DDiffEq::Reset() {
  TDiffEq::Reset();
  m_Vars[2] = m_InitialVelocity.X();
  m_Vars[3] = m_InitialVelocity.Y();
}

void TSpring2DDiffEq::Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) {
  const float dx = vars[0] - m_AnchorPosition.X();
  // Taken from the position to the anchor, the reverse of dx, which is why the two pull terms
  // below have opposite signs.
  const float dy = m_AnchorPosition.Y() - vars[1];
  const float length = std::sqrt(dx * dx + dy * dy);
  derivatives[0] = vars[2];
  derivatives[1] = vars[3];
  if (length == 0) return;
  // Positive when stretched. For an anchor at the origin, position (0, -3), rest length 1,
  // stiffness 2, mass 1 and gravity 1, the pull is 4 and the undamped vertical acceleration is 4 *
  // 3 / 3 - 1 = 3.
  const float pull = m_Stiffness / m_Mass * (length - m_SpringRestLength);
  derivatives[2] = -pull * dx / length;
  derivatives[3] = pull * dy / length - m_Gravity;
  if (m_Damping != 0) {
    derivatives[2] -= m_Damping / m_Mass * vars[2];
    derivatives[3] -= m_Damping / m_Mass * vars[3];
  }
}

// ---------------------------------------------------------------------------------------
// TPendulumDiffEq

TPendulumDiffEq::TPendulumDiffEq(float mass, float damping, float length, float gravity, float initialVelocity,
                                 float initialAngle, float driveAmplitude, float driveFrequency)
    : TDiffEq(3),
      m_Mass(mass),
      m_Damping(damping),
      m_Length(length),
      m_Gravity(gravity),
      m_DriveAmplitude(driveAmplitude),
      m_DriveFrequency(driveFrequency),
      m_InitialAngle(initialAngle),
      m_InitialVelocity(initialVelocity) {
  TPendulumDiffEq::Reset();
}

void TPendulumDiffEq::Reset() {
  TDiffEq::Reset();
  // The starting angle is given in degrees but the state is in radians, so 90 becomes about 1.571.
  // The velocity is stored unconverted and must already be in radians.
  m_Vars[0] = static_cast<float>(m_InitialAngle * kDegToRad);
  m_Vars[1] = m_InitialVelocity;
  m_Vars[2] = 0;
}

void TPendulumDiffEq::Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) {
  const float angle = vars[0];
  const float omega = vars[1];
  const float tau = vars[2];
  // Moment of inertia of a point mass: mass 2 at length 3 gives 18.
  const float inertia = m_Mass * m_Length * m_Length;
  derivatives[0] = omega;
  derivatives[1] = -(m_Gravity / m_Length) * std::sin(angle) - (m_Damping / inertia) * omega +
                   (m_DriveAmplitude / inertia) * std::cos(m_DriveFrequency * tau);
  // Makes the third variable a clock that the drive term reads as tau, so the solver needs no
  // separate time argument.
  derivatives[2] = 1;
}

// ---------------------------------------------------------------------------------------
// TRungeKutta

TRungeKutta::TRungeKutta(TDiffEq* ode)
    : m_Ode(ode),
      inp(ode->GetVars().size()),
      k1(inp.size()),
      k2(inp.size()),
      k3(inp.size()),
      k4(inp.size()),
      m_Vars(&ode->GetVars()),
      m_NumVars(static_cast<int32_t>(inp.size())) {
  TRungeKutta::Reset();
}

void TRungeKutta::Reset() {
  // Clears only the work buffers; going back to the starting state also takes the equation's own
  // Reset.
  for (std::vector<float>* work : {&inp, &k1, &k2, &k3, &k4}) std::fill(work->begin(), work->end(), 0.0f);
}

void TRungeKutta::Step(float h) {
  // The same vector as vars below. It is written only after all four slopes are known, because
  // each trial state has to start from the unchanged y.
  const std::vector<float>& y = *m_Vars;
  const std::vector<bool>& calc = m_Ode->GetCalc();
  const float half = h / 2;
  m_Ode->Evaluate(y, k1);
  for (int32_t i = 0; i < m_NumVars; ++i) inp[i] = y[i] + k1[i] * half;
  m_Ode->Evaluate(inp, k2);
  for (int32_t i = 0; i < m_NumVars; ++i) inp[i] = y[i] + k2[i] * half;
  m_Ode->Evaluate(inp, k3);
  for (int32_t i = 0; i < m_NumVars; ++i) inp[i] = y[i] + k3[i] * h;
  m_Ode->Evaluate(inp, k4);
  std::vector<float>& vars = *m_Vars;
  for (int32_t i = 0; i < m_NumVars; ++i) {
    // A variable whose flag is false keeps its value. If all four slopes are 2 and h is 0.5, the
    // change is (2 + 4 + 4 + 2) * 0.5 / 6 = 1, the same as slope times h.
    if (calc[i]) vars[i] += (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) * h / 6;
  }
}
