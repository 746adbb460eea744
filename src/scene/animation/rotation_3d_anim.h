#pragma once
// Turns a node's rotation matrix continuously about an axis (taken relative to the
// matrix), at a rate in degrees per second: for ever, or with the timer until the
// duration has passed. Meant for 3-D nodes, which take their rotation from that matrix.
// Stored as the common head only.
#include <cstdint>
#include <memory>

#include "platform/vectors.h"
#include "scene/animation/base_animation.h"

class TRotation3DAnim : public TBaseAnimation {
 public:
  // duration in milliseconds; the time left starts at the duration.
  TRotation3DAnim(TBaseSceneNode* node, const TVec3& axis, float degreesPerSec, bool useTimer, float duration);

  bool Run(float dt) override;
  // A rotation with the same target and settings, not running.
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // With the timer the full duration is left again.
  void OnStartAnimation() override;

  TVec3 m_RotationAxis;
  float m_DegreesPerSec;
  bool m_UseTimer;
  float m_Duration;
  float m_TimeLeft;

 protected:
  TRotation3DAnim(const TRotation3DAnim& source);
};
