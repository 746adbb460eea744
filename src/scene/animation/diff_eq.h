#pragma once
// The small kit behind the physical animations: systems of first-order equations
// y' = f(y) over single-precision variables, the spring and pendulum systems, and a
// classical fourth-order Runge-Kutta solver that steps a system in place.
//
// Time is in seconds here; the animations convert their millisecond steps.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base_object.h"
#include "platform/vectors.h"

class TDiffEq : public TObject {
 public:
  // Makes both arrays and resets them. Subclasses call Reset again once their own
  // fields are set, since a virtual call from here reaches only the base.
  explicit TDiffEq(int32_t numVars);
  TDiffEq(const TDiffEq& source) = default;
  TDiffEq& operator=(const TDiffEq&) = delete;

  // Writes f(vars) into derivatives (both of the system's length).
  virtual void Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) = 0;
  // Every variable 0, every variable stepped.
  virtual void Reset();
  virtual std::unique_ptr<TDiffEq> Clone() const = 0;

  std::vector<float>& GetVars() { return m_Vars; }
  std::vector<bool>& GetCalc() { return m_Calc; }

  int32_t m_VarLenth;
  std::vector<float> m_Vars;
  std::vector<bool> m_Calc;  // whether the solver updates each variable
};

// A mass on a spring along one axis: 0 position, 1 velocity, 2 the energy balance, which
// falls by what damping dissipates.
class TSpringDiffEq : public TDiffEq {
 public:
  TSpringDiffEq(float mass, float damping, float stiffness, float anchorPosition, float initialVelocity,
                float restLength);
  void Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) override;
  // All 0, then the velocity is the initial velocity.
  void Reset() override;
  std::unique_ptr<TDiffEq> Clone() const override { return std::make_unique<TSpringDiffEq>(*this); }

  float m_Mass;
  float m_Damping;
  float m_Stiffness;
  float m_SpringRestLength;
  float m_AnchorPosition;
  float m_InitialVelocity;
};

// A mass on a spring in the plane with gravity: 0 x, 1 y, 2 vx, 3 vy. The spring's
// y axis points up, the screen's down.
class TSpring2DDiffEq : public TDiffEq {
 public:
  // A null initial velocity is the zero vector.
  TSpring2DDiffEq(const TVec3& anchor, float mass, float damping, float stiffness, float gravity,
                  const TVec3* initialVelocity, float restLength);
  // While the mass sits on the anchor the spring has no direction: the velocity
  // derivatives are left as the previous evaluation into the same array wrote them.
  void Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) override;
  // All 0, then the velocity is the initial velocity's x and y.
  void Reset() override;
  std::unique_ptr<TDiffEq> Clone() const override { return std::make_unique<TSpring2DDiffEq>(*this); }

  float m_Mass;
  float m_Damping;
  float m_Stiffness;
  float m_SpringRestLength;
  TVec3 m_AnchorPosition;
  TVec3 m_InitialVelocity;
  float m_Gravity;
};

// A driven, damped pendulum: 0 angle in radians, 1 angular velocity, 2 the drive's time.
class TPendulumDiffEq : public TDiffEq {
 public:
  // initialAngle in degrees.
  TPendulumDiffEq(float mass, float damping, float length, float gravity, float initialVelocity, float initialAngle,
                  float driveAmplitude, float driveFrequency);
  void Evaluate(const std::vector<float>& vars, std::vector<float>& derivatives) override;
  // All 0, then the initial angle (in radians) and angular velocity.
  void Reset() override;
  std::unique_ptr<TDiffEq> Clone() const override { return std::make_unique<TPendulumDiffEq>(*this); }

  float m_Mass;
  float m_Damping;
  float m_Length;
  float m_Gravity;
  float m_DriveAmplitude;
  float m_DriveFrequency;
  float m_InitialAngle;  // degrees
  float m_InitialVelocity;
};

class TDiffEqSolver : public TObject {
 public:
  virtual void Step(float h) = 0;
  virtual void Reset() = 0;
};

// Steps its system's variables in place; the system is not owned and must have the
// length it had when the solver was made.
class TRungeKutta : public TDiffEqSolver {
 public:
  explicit TRungeKutta(TDiffEq* ode);
  TRungeKutta(const TRungeKutta&) = delete;
  TRungeKutta& operator=(const TRungeKutta&) = delete;

  // One step of h seconds over the variables whose calc flag is set.
  void Step(float h) override;
  // Clears the work arrays.
  void Reset() override;

  TDiffEq* m_Ode;  // not owned
  std::vector<float> inp;
  std::vector<float> k1;
  std::vector<float> k2;
  std::vector<float> k3;
  std::vector<float> k4;
  std::vector<float>* m_Vars;  // the system's variables
  int32_t m_NumVars;
};
