/*
 * Turns elapsed milliseconds into a shaped value and hands it to EvalT. Run first moves the
 * elapsed time by looping, bouncing or stopping at the duration; Shape then eases, mirrors and
 * clamps its share of the duration; EvalT receives the result with the previous one, which Run
 * keeps in m_PrevT between calls. Encode and Decode share TimeHead, so this class's fields are
 * read in the order they were written.
 */
#include "scene/animation/time_animation.h"

#include "platform/binary_codec.h"
#include "platform/logger.h"
#include "scene/animation/curve_functions.h"

TBaseEaseType::TBaseEaseType(EEaseType easeType, TVec3* p1, TVec3* p2)
    : m_BezierFunction(std::make_unique<TBezierFunction>()), m_easeType(easeType) {
  m_BezierFunction->AddNode(0, 0, 0);
  m_BezierFunction->AddNode(p1);
  m_BezierFunction->AddNode(p2);
  m_BezierFunction->AddNode(1, 1, 0);
}

TBaseEaseType::TBaseEaseType(const TBaseEaseType& source)
    : m_BezierFunction(std::make_unique<TBezierFunction>(*source.m_BezierFunction)), m_easeType(source.m_easeType) {}

// Defined here because the header only declares TBezierFunction, and unique_ptr needs the whole
// type to delete it.
TBaseEaseType::~TBaseEaseType() = default;

// With control y values of 0 and 1, as in TEaseIn, t = 0.25 gives 3 x 0.75 x 0.0625 + 0.015625 =
// 0.15625.
float TBaseEaseType::TransformT(float t) {
  TVec3 point;
  m_BezierFunction->Run(point, t);
  return point.m_Y;
}

// The linear curve's control values are the floats nearest 0.3333 and 0.6666 (not thirds).
TLinearEase::TLinearEase() : TBaseEaseType(ELinear, new TVec3(0.3333f, 0.3333f, 0), new TVec3(0.6666f, 0.6666f, 0)) {}
TEaseIn::TEaseIn() : TBaseEaseType(EEaseIn, new TVec3(0.42f, 0, 0), new TVec3(1, 1, 0)) {}
TEaseOut::TEaseOut() : TBaseEaseType(EEaseOut, new TVec3(0, 0, 0), new TVec3(0.58f, 1, 0)) {}
TEaseInAndOut::TEaseInAndOut() : TBaseEaseType(EEaseInAndOut, new TVec3(0.42f, 0, 0), new TVec3(0.58f, 1, 0)) {}

std::unique_ptr<TBaseEaseType> CreateEaseCurve(int32_t easeType) {
  switch (easeType) {
    case ELinear: return std::make_unique<TLinearEase>();
    case EEaseIn: return std::make_unique<TEaseIn>();
    case EEaseOut: return std::make_unique<TEaseOut>();
    case EEaseInAndOut: return std::make_unique<TEaseInAndOut>();
    case ESlowEaseInAndOut:
      return std::make_unique<TBaseEaseType>(ESlowEaseInAndOut, new TVec3(1, 0, 0), new TVec3(0, 1, 0));
    default:
      LogError("Unknown ease type " + std::to_string(easeType), "SetEaseType");
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------

TBaseTimeAnimation::TBaseTimeAnimation(EAnimType kind, float duration, bool loop, bool bounce, float maxT,
                                       EEaseType ease)
    : TBaseAnimation(kind), m_Duration(duration), m_Loop(loop), m_Bounce(bounce), m_MaxT(maxT) {
  SetEaseType(ease);
}

TBaseTimeAnimation::TBaseTimeAnimation(const TBaseTimeAnimation& source)
    : TBaseAnimation(source),
      m_Duration(source.m_Duration),
      m_TimeElapsed(source.m_TimeElapsed),
      m_Loop(source.m_Loop),
      m_Bounce(source.m_Bounce),
      m_BounceIncreasing(source.m_BounceIncreasing),
      m_MaxT(source.m_MaxT),
      m_LimitMinT(source.m_LimitMinT),
      m_LimitMaxT(source.m_LimitMaxT),
      m_Ease(source.m_Ease ? source.m_Ease->Clone() : nullptr),
      m_IsPlayingInReverse(source.m_IsPlayingInReverse) {}

TBaseTimeAnimation::~TBaseTimeAnimation() = default;

std::unique_ptr<TBaseAnimation> TBaseTimeAnimation::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TBaseTimeAnimation(*this));
}

void TBaseTimeAnimation::SetEaseType(int32_t ease) {
  std::unique_ptr<TBaseEaseType> curve = CreateEaseCurve(ease);
  if (curve != nullptr) m_Ease = std::move(curve);
}

float TBaseTimeAnimation::GetT() const {
  // A duration of 0 counts as already at its end.
  return m_Duration > 0.0f ? m_TimeElapsed / m_Duration : 1.0f;
}

float TBaseTimeAnimation::Shape() const {
  float u = GetT();
  if (m_Ease) u = m_Ease->TransformT(u);
  // Mirroring comes before the limits, so they bound the final value: a linear 0.25 becomes about
  // 0.75 in reverse, and an upper limit of 0.5 then makes it 0.5.
  if (m_IsPlayingInReverse) u = 1.0f - u;
  if (u < m_LimitMinT) u = m_LimitMinT;
  if (u > m_LimitMaxT) u = m_LimitMaxT;
  return u;
}

bool TBaseTimeAnimation::Run(float dt) {
  if (m_Loop) {
    if (!m_Bounce) {
      m_TimeElapsed += dt;
      // Carries the excess into the next round: with a duration of 1000, 990 plus 16 gives 1006
      // and then 6. One subtraction is enough while dt is no longer than the duration.
      if (m_TimeElapsed > m_Duration) m_TimeElapsed -= m_Duration;
    } else if (m_BounceIncreasing) {
      m_TimeElapsed += dt;
      if (m_TimeElapsed > m_Duration) {
        // Reflects the overshoot at the end: 1006 of 1000 becomes 994, now running back.
        m_TimeElapsed = 2.0f * m_Duration - m_TimeElapsed;
        m_BounceIncreasing = false;
      }
    } else {
      // The direction flag starts false, so a first step of 16 from 0 gives -16 and is reflected
      // to 16, going up. This is also why a restart from 0 need not reset the flag.
      m_TimeElapsed -= dt;
      if (m_TimeElapsed < 0.0f) {
        m_TimeElapsed = -m_TimeElapsed;
        m_BounceIncreasing = true;
      }
    }
    const float u = Shape();
    const bool result = EvalT(u * m_MaxT, m_PrevT, (u - m_PrevT) * m_Duration);
    m_PrevT = u;
    return result;
  }
  // Already at the end on entry, as a duration of 0 is from the start: finished without another
  // EvalT call.
  if (m_TimeElapsed >= m_Duration) {
    m_PrevT = 0.0f;
    return true;
  }
  m_TimeElapsed += dt;
  // Clamping lets the last EvalT see a T of exactly 1 and makes the equality test below reliable.
  if (m_TimeElapsed > m_Duration) m_TimeElapsed = m_Duration;
  const float u = Shape();
  const bool result = EvalT(u * m_MaxT, m_PrevT, (u - m_PrevT) * m_Duration);
  m_PrevT = u;
  return result || m_TimeElapsed == m_Duration;
}

bool TBaseTimeAnimation::EvalT(float, float, float) { return false; }

void TBaseTimeAnimation::OnStartAnimation() {
  if (m_bypassReset) return;
  m_TimeElapsed = 0.0f;
  m_PrevT = 0.0f;
}

namespace {

// The time head, one description for both directions (A is const when writing).
template <class IO, class A>
void TimeHead(IO& io, A& a) {
  io.F32(a.m_Duration);
  io.Bool(a.m_Loop);
  io.Bool(a.m_Bounce);
  io.F32(a.m_MaxT);
  io.F32(a.m_LimitMinT);
  io.F32(a.m_LimitMaxT);
  uint8_t ease = static_cast<uint8_t>(a.EaseType());
  io.U8(ease);
  // The animation is const when writing, so this call may only be compiled for reading. A refused
  // type leaves the present curve in place.
  if constexpr (IO::kReading) a.SetEaseType(ease);
  io.Bool(a.m_IsPlayingInReverse);
  io.Bool(a.m_bypassReset);
}

}  // namespace

void TBaseTimeAnimation::Encode(TBinaryWriter& out) const {
  TBaseAnimation::Encode(out);
  TimeHead(out, *this);
}

void TBaseTimeAnimation::Decode(TBinaryReader& in) {
  TBaseAnimation::Decode(in);
  TimeHead(in, *this);
}
