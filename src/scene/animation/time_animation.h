#pragma once
// Time animations: a fixed duration whose elapsed time is looped or bounced, shaped by an
// ease curve, mirrored and clamped, and handed to the subclass's EvalT, which applies it
// to the target. The ease curves are small cubic Bezier curves over (0,0) .. (1,1) whose
// y component is the shaped value.
#include <cstdint>
#include <memory>

#include "scene/animation/base_animation.h"

class TBezierFunction;
class TVec3;

enum EEaseType : uint8_t {
  ELinear = 0,
  EEaseIn = 1,
  EEaseOut = 2,
  EEaseInAndOut = 3,
  ESlowEaseInAndOut = 4,
  EUnknown = 5
};

class TBaseEaseType {
 public:
  // The Bezier curve (0,0,0), p1, p2, (1,1,0); takes p1 and p2 over.
  TBaseEaseType(EEaseType easeType, TVec3* p1, TVec3* p2);
  TBaseEaseType(const TBaseEaseType& source);
  TBaseEaseType& operator=(const TBaseEaseType&) = delete;
  virtual ~TBaseEaseType();
  virtual std::unique_ptr<TBaseEaseType> Clone() const { return std::make_unique<TBaseEaseType>(*this); }

  // The y component of the curve's point at t (the x components play no part).
  virtual float TransformT(float t);

  EEaseType EaseType() const { return m_easeType; }

  std::unique_ptr<TBezierFunction> m_BezierFunction;
  EEaseType m_easeType;
};

class TLinearEase : public TBaseEaseType {
 public:
  TLinearEase();
  std::unique_ptr<TBaseEaseType> Clone() const override { return std::make_unique<TLinearEase>(*this); }
};
class TEaseIn : public TBaseEaseType {
 public:
  TEaseIn();
  std::unique_ptr<TBaseEaseType> Clone() const override { return std::make_unique<TEaseIn>(*this); }
};
class TEaseOut : public TBaseEaseType {
 public:
  TEaseOut();
  std::unique_ptr<TBaseEaseType> Clone() const override { return std::make_unique<TEaseOut>(*this); }
};
class TEaseInAndOut : public TBaseEaseType {
 public:
  TEaseInAndOut();
  std::unique_ptr<TBaseEaseType> Clone() const override { return std::make_unique<TEaseInAndOut>(*this); }
};

// The curve of an ease type (0..4); null, with a logged error, for any other value.
std::unique_ptr<TBaseEaseType> CreateEaseCurve(int32_t easeType);

class TBaseTimeAnimation : public TBaseAnimation {
 public:
  // duration in ms; the ease curve is made by SetEaseType.
  TBaseTimeAnimation(EAnimType kind, float duration, bool loop, bool bounce, float maxT, EEaseType ease);
  ~TBaseTimeAnimation() override;

  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // Unless BypassReset: elapsed time and previous T back to 0.
  void OnStartAnimation() override;
  // Common head, then the time head (duration, loop, bounce, maxT, limits, ease type,
  // reverse, bypass reset): 23 bytes in all.
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  void Encode(TBinaryWriter& out) const override;
  // Rebuilds the ease curve from the stored type.
  void Decode(TBinaryReader& in) override;
  // Receives the shaped value times MaxT, the previous shaped value and the change of
  // the shaped value in milliseconds of the duration; true ends the animation.
  virtual bool EvalT(float t, float prevT, float deltaMs);

  // Makes the curve of the table (0..4). Any other value is refused with a logged error
  // and the current curve is kept.
  void SetEaseType(int32_t ease);
  EEaseType EaseType() const { return m_Ease ? m_Ease->EaseType() : EUnknown; }
  float GetT() const;
  void SetT(float t) { m_TimeElapsed = t * m_Duration; }

  float Duration() const { return m_Duration; }
  void SetDuration(float duration) { m_Duration = duration; }
  float TimeElasped() const { return m_TimeElapsed; }
  void SetTimeElasped(float elapsed) { m_TimeElapsed = elapsed; }

  float m_Duration;
  float m_TimeElapsed = 0.0f;
  bool m_Loop;
  bool m_Bounce;
  bool m_BounceIncreasing = false;
  float m_MaxT;
  float m_PrevT = 0.0f;
  float m_LimitMinT = 0.0f;
  float m_LimitMaxT = 1.0f;
  std::unique_ptr<TBaseEaseType> m_Ease;  // null only when no valid type was ever given
  bool m_IsPlayingInReverse = false;
  bool m_bypassReset = false;

 protected:
  // Inherited copy, then duration, loop, bounce, maxT, elapsed time, bounce direction,
  // reverse and limits; the ease curve cloned; previous T 0 and bypass off.
  TBaseTimeAnimation(const TBaseTimeAnimation& source);

 private:
  // The shaped value of the current elapsed time.
  float Shape() const;
};
