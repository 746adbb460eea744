#pragma once
// Animations that move a node like a physical thing: a spring along one axis, a spring in
// the plane with gravity, a driven damped pendulum solved numerically, a damped swing in
// closed form, a decaying scale jiggle and a ballistic flight.
//
// All are frame animations stepped with dt in milliseconds while the physics runs in
// seconds (dt / 1000). Equations and solvers belong to their animation and are reset at
// every start. The swing, the jiggle and the pendulum keep the offset they last applied
// to the node, so that other code may turn or scale the node meanwhile and the offset can
// be taken off again when they stop.
//
// Clones keep the target and every setting, with their own equation, solver and inner
// rotation. All of them store the common head only; none is rebuilt by the animation
// decoder.
#include <memory>
#include <vector>

#include "platform/vectors.h"
#include "scene/animation/base_animation.h"
#include "scene/animation/diff_eq.h"

class TRotateByAnim;

enum EAxis : uint8_t { EXAxis = 0, EYAxis = 1 };

enum EScaleType : uint8_t { EXScale = 0, EYScale = 1, EXYScale = 2, ESquishSquash = 3 };

// The angle reduced into the open range (-360, 360): the integer part modulo 360 plus
// the fraction, keeping the sign.
float ReduceAngle(float degrees);

// A node on a spring along x or y. It finishes once damping has dissipated all but the
// stop tolerance's share of the energy it started with (at once when it started with
// none) and, when asked, is then put exactly on the anchor.
class TSpringAnim : public TBaseAnimation {
 public:
  TSpringAnim(TBaseSceneNode* node, EAxis axis, float mass, float damping, float stiffness, float anchorPosition,
              float initialVelocity, float restLength);
  ~TSpringAnim() override;
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStopAnimation() override;
  // The spring starts from the node's coordinate on the axis.
  void OnStartAnimation() override;

  float StopTolerance() const { return m_StopTolerance; }
  void SetStopTolerance(float value) { m_StopTolerance = value; }
  bool SetToAnchorPositionOnStop() const { return m_SetToAnchorPositionOnStop; }
  void SetSetToAnchorPositionOnStop(bool value) { m_SetToAnchorPositionOnStop = value; }

  EAxis m_Axis;
  std::unique_ptr<TSpringDiffEq> m_Spring;
  std::unique_ptr<TRungeKutta> m_Solver;
  std::vector<float>* m_SpringVars;  // the spring's variables
  float m_StopTolerance = 0;
  bool m_SetToAnchorPositionOnStop = true;
  float m_TotalSystemEnergy = 0;

 protected:
  TSpringAnim(const TSpringAnim& source);

 private:
  float& AxisCoordinate();
};

// A node on a spring in the plane, with gravity; it runs for a fixed time.
class TSpring2DAnim : public TBaseAnimation {
 public:
  // maxTime in milliseconds; a null initial velocity is the zero vector.
  TSpring2DAnim(TBaseSceneNode* node, float mass, float damping, float stiffness, const TVec3& anchor, float maxTime,
                float gravity, const TVec3* initialVelocity, float restLength);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // The spring starts from the node's x and y.
  void OnStartAnimation() override;

  std::unique_ptr<TSpring2DDiffEq> m_Spring2D;
  std::unique_ptr<TRungeKutta> m_Solver;
  std::vector<float>* m_SpringVars;
  float m_maxTime;
  float m_elapsedTime = 0;

 protected:
  TSpring2DAnim(const TSpring2DAnim& source);
};

// Turns the node by the angle of a driven, damped pendulum (plus a settle offset) until
// both the angle in degrees and the angular velocity are within the stop tolerance.
class TPendulumDiffEqAnim : public TBaseAnimation {
 public:
  // initialAngle and settleAngleOffset in degrees.
  TPendulumDiffEqAnim(TBaseSceneNode* node, float settleAngleOffset, float mass, float damping, float length,
                      float gravity, float initialVelocity, float initialAngle, float driveAmplitude,
                      float driveFrequency);
  ~TPendulumDiffEqAnim() override;
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // With reset angle on stop the pendulum's share of the angle is taken off again.
  void OnStopAnimation() override;
  void OnStartAnimation() override;

  float StopTolerance() const { return m_StopTolerance; }
  void SetStopTolerance(float value) { m_StopTolerance = value; }
  bool ResetAngleOnStop() const { return m_ResetAngleOnStop; }
  void SetResetAngleOnStop(bool value) { m_ResetAngleOnStop = value; }
  float SettleAngleOffset() const { return m_SettleAngleOffset; }
  void SetSettleAngleOffset(float value) { m_SettleAngleOffset = value; }

  std::unique_ptr<TPendulumDiffEq> m_Pendulum;
  std::unique_ptr<TRungeKutta> m_Solver;
  std::vector<float>* m_Vars;
  float m_StopTolerance = 0.001f;
  bool m_ResetAngleOnStop = true;
  float m_PrevRotation = 0;
  float m_SettleAngleOffset;

 protected:
  TPendulumDiffEqAnim(const TPendulumDiffEqAnim& source);
};

// Swings the node by a damped oscillation in closed form: amplitude x e(phi) x cos (or
// sin) of frequency x phi, with phi = 2 pi s and e(phi) = exp(-damping / (2 mass) x phi).
// It ends at the zero crossing after the first extreme within the stop tolerance; when
// stopped it turns back to where it began through an inner rotation that takes 1/6 s.
class TPendulumAnim : public TBaseAnimation {
 public:
  TPendulumAnim(TBaseSceneNode* node, float amplitude, float damping, float frequency, float mass,
                bool startAtHighestPoint, bool swingCWInitially);
  ~TPendulumAnim() override;
  // Targets the inner rotation too.
  void SetSceneNode(TBaseSceneNode* node) override;
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStopAnimation() override;
  // Finds the end time. A swing that does not die down (damping, mass or frequency not
  // above 0) or a tolerance that is not above 0 gets none and swings until stopped.
  void OnStartAnimation() override;

  // The swing angle in degrees at s seconds.
  float SwingAngle(float seconds) const;

  float StopAnimAngleTolerance() const { return m_StopAnimAngleTolerance; }
  void SetStopAnimAngleTolerance(float value) { m_StopAnimAngleTolerance = value; }
  bool RotateBackToZeroOnStop() const { return m_RotateBackToZeroOnStop; }
  void SetRotateBackToZeroOnStop(bool value) { m_RotateBackToZeroOnStop = value; }
  float TimeElaspedStartOffset() const { return m_TimeElaspedStartOffset; }
  void SetTimeElaspedStartOffset(float value) { m_TimeElaspedStartOffset = value; }

  float m_Amplitude;
  float m_Damping;
  float m_Frequency;
  float m_TimeElasped = 0;  // seconds
  bool m_StartAtHighestPoint;
  bool m_SwingCWInitially;
  float m_TimeElaspedStartOffset = 0;
  float m_LastRotation = 0;
  float m_StopAnimAngleTolerance = 0.25f;
  float m_EndAnimTime = -1;  // seconds; below 0 while there is none
  std::unique_ptr<TRotateByAnim> m_RotateBackToZeroAnim;
  float m_Mass;
  bool m_RotateBackToZeroOnStop = true;

 protected:
  TPendulumAnim(const TPendulumAnim& source);
};

// Jiggles the node's scale by amplitude x sin(2 pi frequency s) / exp(decay s), s in
// seconds, until the swing has died down to the stop tolerance.
class TScaleJiggleAnim : public TBaseAnimation {
 public:
  TScaleJiggleAnim(TBaseSceneNode* node, float frequency, float amplitude, float decay, EScaleType scaleType);
  ~TScaleJiggleAnim() override;
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStopAnimation() override;
  // Finds the stop time: a quarter period after the first extreme within the tolerance.
  // A jiggle that does not die down (decay or frequency not above 0) gets none and runs
  // until stopped.
  void OnStartAnimation() override;

  // The jiggle's value at s seconds.
  float JiggleValue(float seconds) const;

  float StopTolerance() const { return m_StopTolerance; }
  void SetStopTolerance(float value) { m_StopTolerance = value; }
  bool ReturnToOriginalScaleOnStop() const { return m_returnToOriginalScaleOnStop; }
  void SetReturnToOriginalScaleOnStop(bool value) { m_returnToOriginalScaleOnStop = value; }

  float m_Frequency;
  float m_Amplitude;
  float m_Decay;
  float m_ElapsedTime = 0;
  EScaleType m_ScaleType;
  float m_PrevScaleValue = 0;
  float m_StopTolerance = 0.01f;
  float m_TargetStopTime = -1;  // seconds; below 0 while there is none
  bool m_returnToOriginalScaleOnStop = true;

 protected:
  TScaleJiggleAnim(const TScaleJiggleAnim& source) = default;

 private:
  // Adds value - m_PrevScaleValue to the scale the way the scale type says.
  void ApplyScale(float value);
};

// Throws the node from its position at an angle (0 straight up the screen, 90 along +x)
// with gravity pulling along +y, until its anchor point leaves the box of the limits.
class TTrajectoryAnim : public TBaseAnimation {
 public:
  TTrajectoryAnim(TBaseSceneNode* node, float trajectoryAngle, float initialVelocity, float gravity,
                  float xLowerLimit, float xUpperLimit, float yLowerLimit, float yUpperLimit);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override;

  float m_Gravity;
  float m_TrajectoryAngle;
  float m_InitialVelocity;
  TVec3 m_CurrentVelocity;
  float m_XLowerLimit;
  float m_XUpperLimit;
  float m_YLowerLimit;
  float m_YUpperLimit;

 protected:
  TTrajectoryAnim(const TTrajectoryAnim& source) = default;
};
