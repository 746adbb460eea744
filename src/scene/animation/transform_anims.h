#pragma once
// Animations that turn, scale, shear or shake a node: steady rotation, rotation by an
// angle (by speed, or over a duration), random rotational jitter, a rocking bounce,
// changes of a rotation's speed, scaling by rate or over a duration, shearing, and
// random positional shaking.
//
// Frame animations implement Run(dt) with rates per second (rate x dt / 1000); time
// animations implement EvalT on the shaped value of their time. Every angle is written
// through TTransform::SetRotation, so it stays wrapped into -180 .. <180. The jitter, shake
// and bounce keep the offset they applied last, so that moves made by others meanwhile
// survive their undo.
//
// Clones copy every setting of their class, the target included; the rotation that a
// speed change drives is shared, not copied. TRotateByTimeAnim and TScaleTimeAnim are
// rebuilt from stored animation streams; the other classes store only their head(s).
#include <cstdint>
#include <memory>

#include "platform/vectors.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/animation/time_animation.h"

// Registers the decoding constructors of this family with the animation decoder.
void RegisterTransformAnimDecoders();

// Turns at a steady speed: for ever, or with the timer until the duration has passed.
class TRotationAnim : public TBaseAnimation {
 public:
  TRotationAnim(TBaseSceneNode* node, float degreesPerSec, bool isRotatingClockwise, bool useTimer, float duration);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // With the timer the full duration is left again.
  void OnStartAnimation() override;

  float m_DegreesPerSec;
  bool m_IsRotatingClockwise;
  bool m_UseTimer;
  float m_Duration;
  float m_TimeLeft;

 protected:
  TRotationAnim(const TRotationAnim& source) = default;
};

// Turns by a set angle at a speed, then ends. The angle is kept as its absolute value:
// the direction comes from the clockwise flag alone.
class TRotateByAnim : public TBaseAnimation {
 public:
  TRotateByAnim(TBaseSceneNode* node, float rotateBy, float degreesPerSec, bool isRotatingClockwise);
  // The speed that turns the angle in the duration; a duration of 0 (or less) turns the
  // whole angle at the first step.
  TRotateByAnim(TBaseSceneNode* node, float rotateBy, bool isRotatingClockwise, float duration);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override { m_DegreesLeft = m_RotateBy; }

  void SetRotateBy(float angle);

  float m_RotateBy;
  float m_DegreesPerSec;
  bool m_IsRotatingClockwise;
  float m_DegreesLeft = 0;

 protected:
  TRotateByAnim(const TRotateByAnim& source) = default;
};

// Adds the change of the shaped value times the angle at each step, so the whole run
// turns by the angle (times the maximum T) and turns made by others meanwhile remain.
class TRotateByTimeAnim : public TBaseTimeAnimation {
 public:
  TRotateByTimeAnim(TBaseSceneNode* node, float rotateBy, float duration, EEaseType ease, bool bounce, bool loop);
  static std::unique_ptr<TBaseAnimation> CreateDecode(TBinaryReader& in);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The time head, then the angle: 27 bytes.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  float m_RotateBy;

 protected:
  TRotateByTimeAnim(const TRotateByTimeAnim& source) = default;
};

// Changes the speed of a running rotation (a TRotationAnim or a TRotation3DAnim) by the
// given amount over its run. It has no target of its own; the rotation is shared by clones.
template <class TRotation>
class TSpeedChangeTimeAnim : public TBaseTimeAnimation {
 public:
  TSpeedChangeTimeAnim(EAnimType kind, TRotation* rotationAnim, float rotationChange, float duration, bool loop,
                       bool bounce)
      : TBaseTimeAnimation(kind, duration, loop, bounce, 1.0f, ELinear),
        m_RotationAnim(rotationAnim),
        m_RotationChange(rotationChange) {}
  bool EvalT(float t, float prevT, float) override {
    m_RotationAnim->m_DegreesPerSec += (t - prevT) * m_RotationChange;
    return false;
  }

  TRotation* m_RotationAnim;  // not owned
  float m_RotationChange;

 protected:
  TSpeedChangeTimeAnim(const TSpeedChangeTimeAnim& source) = default;
};

class TRotationSpeedChangeTimeAnim : public TSpeedChangeTimeAnim<TRotationAnim> {
 public:
  TRotationSpeedChangeTimeAnim(TRotationAnim* rotationAnim, float rotationChange, float duration, bool loop,
                               bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;

 protected:
  TRotationSpeedChangeTimeAnim(const TRotationSpeedChangeTimeAnim& source) = default;
};

class TRotation3DSpeedChangeTimeAnim : public TSpeedChangeTimeAnim<TRotation3DAnim> {
 public:
  TRotation3DSpeedChangeTimeAnim(TRotation3DAnim* rotationAnim, float rotationChange, float duration, bool loop,
                                 bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;

 protected:
  TRotation3DSpeedChangeTimeAnim(const TRotation3DSpeedChangeTimeAnim& source) = default;
};

// Rotational jitter: every change delay the angle takes a new random offset between the
// minimum and the maximum; with the timer it ends after the duration.
class TRotateShakeAnim : public TBaseAnimation {
 public:
  TRotateShakeAnim(TBaseSceneNode* node, float minRotation, float maxRotation, float rotationChangeDelay,
                   bool returnToOriginalRotationOnStop, bool useTimer, float duration);
  ~TRotateShakeAnim() override;
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // Undoes the last change when asked to return to the starting angle.
  void OnStopAnimation() override;
  void OnStartAnimation() override;

  float m_MinRotation;
  float m_MaxRotation;
  bool m_ReturnToOriginalRotationOnStop;
  bool m_UseTimer;
  float m_Duration;
  float m_TimeLeft;
  float m_PreviousRotationChange = 0;
  float m_RotationChangeDelay;
  float m_RotationChangeDelayTimeLeft;

 protected:
  TRotateShakeAnim(const TRotateShakeAnim& source) = default;
};

// Rocks the node between two angle offsets, one cycle duration each way, for ever or
// (with the timer) until the timer duration has been used up.
class TRotateBounceAnim : public TBaseTimeAnimation {
 public:
  TRotateBounceAnim(TBaseSceneNode* node, float minRotationDelta, float maxRotationDelta, float cycleDuration,
                    bool resetRotationOnStop, bool useTimer, float timerDuration);
  ~TRotateBounceAnim() override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStopAnimation() override;
  void OnStartAnimation() override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  void SetReverse(bool reverse) { m_Reverse = reverse; }

  float m_CurrentRotation = 0;
  float m_MinRotationDelta;
  float m_MaxRotationDelta;
  float m_CycleDuration;
  bool m_ResetRotationOnStop;
  float m_TimerDuration;
  bool m_UseTimer;
  float m_TimeLeft;
  bool m_Reverse = false;

 protected:
  TRotateBounceAnim(const TRotateBounceAnim& source) = default;
};

// Scales x and y towards the maximum (scaling up) or the minimum at a rate per second;
// ends on the step after both have arrived.
class TScaleAnim : public TBaseAnimation {
 public:
  TScaleAnim(TBaseSceneNode* node, const TVec3& minScale, const TVec3& maxScale, const TVec3& deltaChangePerSec,
             bool isScalingUp);
  // The rates that cover the distance between the limits in the duration; a duration of 0
  // (or less) sets the target scale at the first step and ends there.
  TScaleAnim(TBaseSceneNode* node, const TVec3& minScale, const TVec3& maxScale, float duration, bool isScalingUp);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;

  TVec3 m_MinScale;
  TVec3 m_MaxScale;
  TVec3 m_DeltaChangePerSec;
  bool m_IsScalingUp;

 protected:
  TScaleAnim(const TScaleAnim& source) = default;
};

// The scale between two values, all three components, by the shaped time.
class TScaleTimeAnim : public TBaseTimeAnimation {
 public:
  TScaleTimeAnim(TBaseSceneNode* node, const TVec3& scale1, const TVec3& scale2, float duration, bool loop,
                 bool bounce);
  static std::unique_ptr<TBaseAnimation> CreateDecode(TBinaryReader& in);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The time head, then both scales (x, y, z each): 47 bytes.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  TVec3 m_Scale1;
  TVec3 m_Scale2;

 protected:
  TScaleTimeAnim(const TScaleTimeAnim& source) = default;
};

// The shear vector between two values by the shaped time.
class TShearAnim : public TBaseTimeAnimation {
 public:
  TShearAnim(TBaseSceneNode* node, const TVec3& point1, const TVec3& point2, float duration, bool loop, bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  TVec3 m_Point1;
  TVec3 m_Point2;

 protected:
  TShearAnim(const TShearAnim& source) = default;
};

// Shakes the position: every change delay x and y take a new random offset between the
// negative and the positive delta.
class TShakeAnim : public TBaseAnimation {
 public:
  TShakeAnim(TBaseSceneNode* node, const TVec3& positiveDelta, const TVec3& negativeDelta, float translateChangeDelay,
             bool returnToOriginalPosOnStop, bool useTimer, float duration);
  ~TShakeAnim() override;
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // Takes the last offset back when asked to return to the starting position.
  void OnStopAnimation() override;
  void OnStartAnimation() override;

  TVec3 m_PositiveDelta;
  TVec3 m_NegativeDelta;
  TVec3 m_PositionChange{0, 0, 0};
  bool m_ReturnToOriginalPosOnStop;
  bool m_UseTimer;
  float m_Duration;
  float m_TimeLeft;
  float m_TranslateChangeDelay;
  float m_TranslateChangeDelayTimeLeft;

 protected:
  TShakeAnim(const TShakeAnim& source) = default;
};
