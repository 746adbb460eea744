/*
 * Animates a node's rotation, scale, shear and position through its TTransform. Some classes
 * advance by a rate or a delay in their own Run; the timed ones leave the clock to
 * TBaseTimeAnimation and only apply the shaped value in EvalT. Rotation and position are changed
 * by differences, with the last offset remembered where it must be taken back, so turns and moves
 * made by others survive; the timed scale and shear overwrite their vectors. Two kinds can also be
 * rebuilt from stored data, once their decoders are registered. The node has to be set before any
 * of the node animations runs, since it is used unchecked.
 */
#include "scene/animation/transform_anims.h"

#include <cmath>
#include <limits>

#include "platform/binary_codec.h"
#include "platform/random.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

namespace {

// A rate without bound: what a duration of 0 asks for. Steps that meet it reach their
// target at once, so nothing is ever divided by the zero duration.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// Clones keep the target, which the base copy leaves empty.
template <class T>
std::unique_ptr<TBaseAnimation> CloneWithTarget(T* copy, TBaseSceneNode* target) {
  // The copy arrives as a raw pointer and is owned by the returned unique_ptr from the next line
  // on.
  copy->m_sceneNode = target;
  return std::unique_ptr<TBaseAnimation>(copy);
}

TTransform& TransformOf(TBaseSceneNode* node) { return *node->Transform(); }

void TurnBy(TBaseSceneNode* node, float degrees) {
  TTransform& t = TransformOf(node);
  t.SetRotation(t.m_Rotation + degrees);
}

// a + (b - a) x t on every component.
void Lerp(TVec3& out, const TVec3& a, const TVec3& b, float t) {
  // t is not clamped here: its range comes from the limits applied in Shape, times MaxT. With a =
  // 1, b = 3 and t = 0.25 a component becomes 1.5.
  out.m_X = a.m_X + (b.m_X - a.m_X) * t;
  out.m_Y = a.m_Y + (b.m_Y - a.m_Y) * t;
  out.m_Z = a.m_Z + (b.m_Z - a.m_Z) * t;
}

// One component of a rate-driven scale: towards the limit, never past it.
void ScaleTowards(float& value, float step, float limit, bool up) {
  // The step is a size and the flag gives its direction, so a negative rate would lead away from
  // the limit. Going up from 0.95 by 0.1 with a limit of 1 gives 1.05, which is cut to 1.
  value += up ? step : -step;
  if (up ? value > limit : value < limit) value = limit;
}

// One field list serves writing and reading, which keeps the two in the same order. These fields
// follow the time head, so a change here changes the stored layout.
template <class IO, class A>
void RotateByTimeFields(IO& io, A& a) {
  io.F32(a.m_RotateBy);
}

template <class IO, class A>
void ScaleTimeFields(IO& io, A& a) {
  io.Vec3(a.m_Scale1);
  io.Vec3(a.m_Scale2);
}

}  // namespace

// Ties each of the two stored kinds to the function that builds it, so it has to run before
// animations of these kinds are decoded by kind.
void RegisterTransformAnimDecoders() {
  RegisterAnimDecoder(EScaleTimeAnim, &TScaleTimeAnim::CreateDecode);
  RegisterAnimDecoder(ERotateByTimeAnim, &TRotateByTimeAnim::CreateDecode);
}

// ---------------------------------------------------------------------------------------
// TRotationAnim

TRotationAnim::TRotationAnim(TBaseSceneNode* node, float degreesPerSec, bool isRotatingClockwise, bool useTimer,
                             float duration)
    : TBaseAnimation(ERotationAnim),
      m_DegreesPerSec(degreesPerSec),
      m_IsRotatingClockwise(isRotatingClockwise),
      m_UseTimer(useTimer),
      m_Duration(duration),
      m_TimeLeft(duration) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TRotationAnim::Clone() const {
  return CloneWithTarget(new TRotationAnim(*this), m_sceneNode);
}

void TRotationAnim::OnStartAnimation() {
  // Without the timer Run never looks at the time left, so there is nothing to refill.
  if (m_UseTimer) m_TimeLeft = m_Duration;
}

bool TRotationAnim::Run(float dt) {
  // dt is in milliseconds and the speed in degrees per second. The final step is not shortened: at
  // 90 degrees per second for 1000 ms, steps of 16 ms turn 1.44 degrees each and end after the
  // 63rd, at 90.72 degrees. TRotateByAnim is the one that stops at an exact angle.
  const float step = dt / 1000 * m_DegreesPerSec;
  TurnBy(m_sceneNode, m_IsRotatingClockwise ? step : -step);
  if (!m_UseTimer) return false;
  m_TimeLeft -= dt;
  return m_TimeLeft <= 0;
}

// ---------------------------------------------------------------------------------------
// TRotateByAnim

TRotateByAnim::TRotateByAnim(TBaseSceneNode* node, float rotateBy, float degreesPerSec, bool isRotatingClockwise)
    : TBaseAnimation(ERotateByAnim),
      m_RotateBy(std::fabs(rotateBy)),
      m_DegreesPerSec(degreesPerSec),
      m_IsRotatingClockwise(isRotatingClockwise) {
  m_sceneNode = node;
}

// The speed is taken from the absolute angle: with the signed one a negative angle would
// add to the degrees left instead of using them up, and the turn would never end.
TRotateByAnim::TRotateByAnim(TBaseSceneNode* node, float rotateBy, bool isRotatingClockwise, float duration)
    : TRotateByAnim(node, rotateBy, duration > 0 ? std::fabs(rotateBy) / (duration / 1000) : kUnbounded,
                    isRotatingClockwise) {}

std::unique_ptr<TBaseAnimation> TRotateByAnim::Clone() const {
  return CloneWithTarget(new TRotateByAnim(*this), m_sceneNode);
}

// The direction comes from the clockwise flag alone, so the sign is dropped as in the constructor.
// The speed and the degrees left stay as they are: at 180 degrees per second, chosen for 90
// degrees in 500 ms, an angle of 180 needs 1000 ms.
void TRotateByAnim::SetRotateBy(float angle) { m_RotateBy = std::fabs(angle); }

bool TRotateByAnim::Run(float dt) {
  if (m_DegreesLeft <= 0) return true;
  float step = dt / 1000 * m_DegreesPerSec;
  // Also takes the rest when the step is no number (an unbounded speed over 0 ms).
  if (!(step <= m_DegreesLeft)) step = m_DegreesLeft;
  // A trimmed step equals the degrees left, so the subtraction gives exactly 0 and the equality
  // test below can be trusted to end the turn. With 2.12 degrees left and a step of 2.88, only
  // 2.12 are turned.
  m_DegreesLeft -= step;
  TurnBy(m_sceneNode, m_IsRotatingClockwise ? step : -step);
  return m_DegreesLeft == 0;
}

// ---------------------------------------------------------------------------------------
// TRotateByTimeAnim

TRotateByTimeAnim::TRotateByTimeAnim(TBaseSceneNode* node, float rotateBy, float duration, EEaseType ease, bool bounce,
                                     bool loop)
    : TBaseTimeAnimation(ERotateByTimeAnim, duration, loop, bounce, 1.0f, ease), m_RotateBy(rotateBy) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TRotateByTimeAnim::CreateDecode(TBinaryReader& in) {
  // The arguments are placeholders that Decode overwrites, except the node, which is null here and
  // must be set before the first Run. Starting with a linear curve means there is still one if the
  // stored ease type is refused.
  auto animation = std::make_unique<TRotateByTimeAnim>(nullptr, 0.0f, 0.0f, ELinear, false, false);
  animation->Decode(in);
  return animation;
}

std::unique_ptr<TBaseAnimation> TRotateByTimeAnim::Clone() const {
  return CloneWithTarget(new TRotateByTimeAnim(*this), m_sceneNode);
}

void TRotateByTimeAnim::Encode(TBinaryWriter& out) const {
  // The inherited part goes first, and Decode relies on the same order.
  TBaseTimeAnimation::Encode(out);
  RotateByTimeFields(out, *this);
}

void TRotateByTimeAnim::Decode(TBinaryReader& in) {
  TBaseTimeAnimation::Decode(in);
  RotateByTimeFields(in, *this);
}

bool TRotateByTimeAnim::EvalT(float t, float prevT, float) {
  // Turning by the difference makes the steps add up to t times m_RotateBy since the start: from
  // 0.5 to 0.6 with 90 degrees is a turn of 9. When t falls, on the way back of a bounce or at the
  // wrap of a loop, the difference is negative and the node turns back. Both values must be on one
  // scale, which holds with the MaxT of 1 passed by the constructor.
  TurnBy(m_sceneNode, (t - prevT) * m_RotateBy);
  return false;
}

// ---------------------------------------------------------------------------------------
// Speed changes

TRotationSpeedChangeTimeAnim::TRotationSpeedChangeTimeAnim(TRotationAnim* rotationAnim, float rotationChange,
                                                           float duration, bool loop, bool bounce)
    : TSpeedChangeTimeAnim(ERotationSpeedChangeTimeAnim, rotationAnim, rotationChange, duration, loop, bounce) {}

std::unique_ptr<TBaseAnimation> TRotationSpeedChangeTimeAnim::Clone() const {
  return CloneWithTarget(new TRotationSpeedChangeTimeAnim(*this), m_sceneNode);
}

TRotation3DSpeedChangeTimeAnim::TRotation3DSpeedChangeTimeAnim(TRotation3DAnim* rotationAnim, float rotationChange,
                                                               float duration, bool loop, bool bounce)
    : TSpeedChangeTimeAnim(ERotation3DSpeedChangeTimeAnim, rotationAnim, rotationChange, duration, loop, bounce) {}

std::unique_ptr<TBaseAnimation> TRotation3DSpeedChangeTimeAnim::Clone() const {
  return CloneWithTarget(new TRotation3DSpeedChangeTimeAnim(*this), m_sceneNode);
}

// ---------------------------------------------------------------------------------------
// TRotateShakeAnim

TRotateShakeAnim::TRotateShakeAnim(TBaseSceneNode* node, float minRotation, float maxRotation,
                                   float rotationChangeDelay, bool returnToOriginalRotationOnStop, bool useTimer,
                                   float duration)
    : TBaseAnimation(ERotateShakeAnim),
      m_MinRotation(minRotation),
      m_MaxRotation(maxRotation),
      m_ReturnToOriginalRotationOnStop(returnToOriginalRotationOnStop),
      m_UseTimer(useTimer),
      m_Duration(duration),
      m_TimeLeft(duration),
      m_RotationChangeDelay(rotationChangeDelay),
      m_RotationChangeDelayTimeLeft(rotationChangeDelay) {
  m_sceneNode = node;
}

// Its own stop hook takes the last change back, so it is stopped here, before the base.
TRotateShakeAnim::~TRotateShakeAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TRotateShakeAnim::Clone() const {
  return CloneWithTarget(new TRotateShakeAnim(*this), m_sceneNode);
}

void TRotateShakeAnim::OnStartAnimation() {
  // A full delay passes before the first change. Clearing the previous change matters too:
  // otherwise the first one would take back a turn belonging to an earlier run.
  m_RotationChangeDelayTimeLeft = m_RotationChangeDelay;
  m_PreviousRotationChange = 0;
  if (m_UseTimer) m_TimeLeft = m_Duration;
}

bool TRotateShakeAnim::Run(float dt) {
  m_RotationChangeDelayTimeLeft -= dt;
  if (m_RotationChangeDelayTimeLeft > 0) {
    if (!m_UseTimer) return false;
    m_TimeLeft -= dt;
    return m_TimeLeft <= 0;
  }
  // The countdown restarts from the full delay and drops the overshoot, so changes fall on whole
  // steps: a delay of 50 with steps of 16 gives one every 64 ms.
  m_RotationChangeDelayTimeLeft = m_RotationChangeDelay;
  if (m_UseTimer && m_TimeLeft <= 0) return true;
  TTransform& t = TransformOf(m_sceneNode);
  // Takes the last change back first, so that changes do not pile up and turns made by others in
  // between are kept.
  t.SetRotation(t.m_Rotation - m_PreviousRotationChange);
  // The change is the angle less the random offset, so the new angle is twice the old
  // one less the offset.
  const float r = m_MinRotation + Random() * (m_MaxRotation - m_MinRotation);
  m_PreviousRotationChange = t.m_Rotation - r;
  t.SetRotation(t.m_Rotation + m_PreviousRotationChange);
  if (!m_UseTimer) return false;
  m_TimeLeft -= dt;
  return m_TimeLeft <= 0;
}

void TRotateShakeAnim::OnStopAnimation() {
  if (m_ReturnToOriginalRotationOnStop) TurnBy(m_sceneNode, -m_PreviousRotationChange);
}

// ---------------------------------------------------------------------------------------
// TRotateBounceAnim

TRotateBounceAnim::TRotateBounceAnim(TBaseSceneNode* node, float minRotationDelta, float maxRotationDelta,
                                     float cycleDuration, bool resetRotationOnStop, bool useTimer, float timerDuration)
    : TBaseTimeAnimation(ERotateBounceAnim, cycleDuration, true, true, 1.0f, ELinear),
      m_MinRotationDelta(minRotationDelta),
      m_MaxRotationDelta(maxRotationDelta),
      m_CycleDuration(cycleDuration),
      m_ResetRotationOnStop(resetRotationOnStop),
      m_TimerDuration(timerDuration),
      m_UseTimer(useTimer),
      m_TimeLeft(timerDuration) {
  // Loop and bounce are both on, so the base Run has no end of its own: only the timer in EvalT
  // finishes the animation. The cycle duration covers one sweep between the two deltas, and the
  // way back takes as long again.
  m_sceneNode = node;
}

// Stopped here because a virtual call from the base destructor would no longer reach this class's
// stop hook. That hook turns the node, so the node must still exist when it runs.
TRotateBounceAnim::~TRotateBounceAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TRotateBounceAnim::Clone() const {
  return CloneWithTarget(new TRotateBounceAnim(*this), m_sceneNode);
}

void TRotateBounceAnim::OnStartAnimation() {
  // The base resets the elapsed time and previous T; without this call a restart would go on from
  // the old point of the cycle.
  TBaseTimeAnimation::OnStartAnimation();
  if (m_UseTimer) m_TimeLeft = m_TimerDuration;
  m_CurrentRotation = 0;
}

void TRotateBounceAnim::OnStopAnimation() {
  if (m_ResetRotationOnStop) TurnBy(m_sceneNode, -m_CurrentRotation);
  // With the reset off this leaves the offset in the node's rotation for good; with it on, a
  // repeated call turns by 0.
  m_CurrentRotation = 0;
}

// deltaMs is the change of the shaped value in milliseconds of the cycle: it is negative
// while the bounce runs back, so the time left rises again on the backward halves.
bool TRotateBounceAnim::EvalT(float t, float, float deltaMs) {
  // Replaces the old offset with the new one, so the swing stays centred on whatever angle the
  // node has otherwise. With deltas of -10 and 20, t = 0.5 gives 5 and t = 0.6 gives 8, a net turn
  // of 3 degrees.
  TurnBy(m_sceneNode, -m_CurrentRotation);
  m_CurrentRotation = m_MinRotationDelta + (m_MaxRotationDelta - m_MinRotationDelta) * t;
  if (m_Reverse) m_CurrentRotation = -m_CurrentRotation;
  TurnBy(m_sceneNode, m_CurrentRotation);
  if (!m_UseTimer) return false;
  m_TimeLeft -= deltaMs;
  return m_TimeLeft <= 0;
}

// ---------------------------------------------------------------------------------------
// TScaleAnim

TScaleAnim::TScaleAnim(TBaseSceneNode* node, const TVec3& minScale, const TVec3& maxScale,
                       const TVec3& deltaChangePerSec, bool isScalingUp)
    : TBaseAnimation(EScaleAnim),
      m_MinScale(minScale),
      m_MaxScale(maxScale),
      m_DeltaChangePerSec(deltaChangePerSec),
      m_IsScalingUp(isScalingUp) {
  m_sceneNode = node;
}

TScaleAnim::TScaleAnim(TBaseSceneNode* node, const TVec3& minScale, const TVec3& maxScale, float duration,
                       bool isScalingUp)
    : TScaleAnim(node, minScale, maxScale,
                 duration > 0 ? TVec3((maxScale.m_X - minScale.m_X) / (duration / 1000),
                                      (maxScale.m_Y - minScale.m_Y) / (duration / 1000), 0)
                              : TVec3(kUnbounded, kUnbounded, 0),
                 isScalingUp) {}

std::unique_ptr<TBaseAnimation> TScaleAnim::Clone() const {
  return CloneWithTarget(new TScaleAnim(*this), m_sceneNode);
}

bool TScaleAnim::Run(float dt) {
  // A reference into the node's transform: the assignments below change the node directly.
  TVec3& s = TransformOf(m_sceneNode).m_Scale;
  const TVec3& target = m_IsScalingUp ? m_MaxScale : m_MinScale;
  const bool up = m_IsScalingUp;
  // Has to come before the stepping: an unbounded rate times a dt of 0 is not a number, and the
  // comparison in ScaleTowards would let that through into the scale.
  if (std::isinf(m_DeltaChangePerSec.m_X) || std::isinf(m_DeltaChangePerSec.m_Y)) {
    // Made with a duration of 0: the target at once, and the end.
    s.m_X = target.m_X;
    s.m_Y = target.m_Y;
    return true;
  }
  // Tested on entry, so the end is reported by the call after the one that reaches the target.
  if (s.Equals(target, 0.0001f)) return true;
  // Only x and y move, so a target whose z differs from the node's is never reached.
  if (up ? s.m_X < target.m_X : s.m_X > target.m_X) {
    // The axes move independently, each stopping at its own limit. One already past the target in
    // the direction of travel is left alone: scaling up to 1.5, an x of 2 stays 2.
    ScaleTowards(s.m_X, dt / 1000 * m_DeltaChangePerSec.m_X, target.m_X, up);
  }
  if (up ? s.m_Y >= target.m_Y : s.m_Y <= target.m_Y) return false;
  ScaleTowards(s.m_Y, dt / 1000 * m_DeltaChangePerSec.m_Y, target.m_Y, up);
  return false;
}

// ---------------------------------------------------------------------------------------
// TScaleTimeAnim, TShearAnim

TScaleTimeAnim::TScaleTimeAnim(TBaseSceneNode* node, const TVec3& scale1, const TVec3& scale2, float duration,
                               bool loop, bool bounce)
    : TBaseTimeAnimation(EScaleTimeAnim, duration, loop, bounce, 1.0f, ELinear), m_Scale1(scale1), m_Scale2(scale2) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TScaleTimeAnim::CreateDecode(TBinaryReader& in) {
  // As with TRotateByTimeAnim, the node is null until one is set; the scales and duration are
  // filled in by Decode.
  auto animation = std::make_unique<TScaleTimeAnim>(nullptr, TVec3(), TVec3(), 0.0f, false, false);
  animation->Decode(in);
  return animation;
}

std::unique_ptr<TBaseAnimation> TScaleTimeAnim::Clone() const {
  return CloneWithTarget(new TScaleTimeAnim(*this), m_sceneNode);
}

void TScaleTimeAnim::Encode(TBinaryWriter& out) const {
  TBaseTimeAnimation::Encode(out);
  ScaleTimeFields(out, *this);
}

void TScaleTimeAnim::Decode(TBinaryReader& in) {
  TBaseTimeAnimation::Decode(in);
  ScaleTimeFields(in, *this);
}

bool TScaleTimeAnim::EvalT(float t, float, float) {
  // Sets all three components, z included, so other changes to the scale are lost on the next
  // step. Returning false leaves the ending to the clock in the base Run.
  Lerp(TransformOf(m_sceneNode).m_Scale, m_Scale1, m_Scale2, t);
  return false;
}

TShearAnim::TShearAnim(TBaseSceneNode* node, const TVec3& point1, const TVec3& point2, float duration, bool loop,
                       bool bounce)
    : TBaseTimeAnimation(EShearAnim, duration, loop, bounce, 1.0f, ELinear), m_Point1(point1), m_Point2(point2) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TShearAnim::Clone() const {
  return CloneWithTarget(new TShearAnim(*this), m_sceneNode);
}

bool TShearAnim::EvalT(float t, float, float) {
  // Overwrites the shear in the same way, with m_Point1 at t = 0 and m_Point2 at t = 1.
  Lerp(TransformOf(m_sceneNode).m_Shear, m_Point1, m_Point2, t);
  return false;
}

// ---------------------------------------------------------------------------------------
// TShakeAnim

TShakeAnim::TShakeAnim(TBaseSceneNode* node, const TVec3& positiveDelta, const TVec3& negativeDelta,
                       float translateChangeDelay, bool returnToOriginalPosOnStop, bool useTimer, float duration)
    : TBaseAnimation(EShakeAnim),
      m_PositiveDelta(positiveDelta),
      m_NegativeDelta(negativeDelta),
      m_ReturnToOriginalPosOnStop(returnToOriginalPosOnStop),
      m_UseTimer(useTimer),
      m_Duration(duration),
      m_TimeLeft(duration),
      m_TranslateChangeDelay(translateChangeDelay),
      m_TranslateChangeDelayTimeLeft(translateChangeDelay) {
  m_sceneNode = node;
}

// Same reason as in TRotateBounceAnim: the stop hook must run while this part of the object
// exists, and it uses the node.
TShakeAnim::~TShakeAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TShakeAnim::Clone() const {
  return CloneWithTarget(new TShakeAnim(*this), m_sceneNode);
}

void TShakeAnim::OnStartAnimation() {
  m_TranslateChangeDelayTimeLeft = m_TranslateChangeDelay;
  // Forgets the offset of an earlier run; if that one was left in the position, it now counts as
  // part of it.
  m_PositionChange.SetVec(0, 0, 0);
  m_TimeLeft = m_Duration;
}

bool TShakeAnim::Run(float dt) {
  m_TranslateChangeDelayTimeLeft -= dt;
  if (m_TranslateChangeDelayTimeLeft > 0) {
    if (!m_UseTimer) return false;
    m_TimeLeft -= dt;
    return m_TimeLeft <= 0;
  }
  m_TranslateChangeDelayTimeLeft = m_TranslateChangeDelay;
  if (m_UseTimer && m_TimeLeft <= 0) return true;
  // Picks a point between the two deltas, separately for x and y: from -4 to 4 with a random value
  // of 0.75 gives 2.
  const float dx = m_NegativeDelta.m_X + Random() * (m_PositiveDelta.m_X - m_NegativeDelta.m_X);
  const float dy = m_NegativeDelta.m_Y + Random() * (m_PositiveDelta.m_Y - m_NegativeDelta.m_Y);
  TVec3& p = TransformOf(m_sceneNode).m_Position;
  // Removes the old offset while adding the new: a node at 103 with an offset of 3 goes to 102 for
  // a new offset of 2, still around 100. Movement by others is kept, and z is never touched.
  p.m_X = p.m_X - m_PositionChange.m_X + dx;
  p.m_Y = p.m_Y - m_PositionChange.m_Y + dy;
  m_PositionChange.SetVec(dx, dy, 0);
  if (!m_UseTimer) return false;
  m_TimeLeft -= dt;
  return m_TimeLeft < 0;
}

void TShakeAnim::OnStopAnimation() {
  if (!m_ReturnToOriginalPosOnStop) return;
  // Subtracting the last offset, instead of restoring a saved position, keeps any movement made
  // during the shake.
  TVec3& p = TransformOf(m_sceneNode).m_Position;
  p.m_X -= m_PositionChange.m_X;
  p.m_Y -= m_PositionChange.m_Y;
}
