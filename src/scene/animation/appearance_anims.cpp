/*
 * Implements the steps, start hooks and clones of the appearance animations. Frame animations work
 * in Run(dt): they count milliseconds down in their own fields, change the target's transform
 * where they have one to change, and return true once finished. Time animations turn a progress
 * value t into node state in EvalT and leave the timing to TBaseTimeAnimation. Start hooks reload
 * the countdowns and derive rates or periods from the settings, so a changed setting of that sort
 * takes effect at the next start. The target is a plain pointer that many steps use without a
 * check, so it must be set and alive while the animation runs.
 */
#include "scene/animation/appearance_anims.h"

#include <cmath>

#include "platform/binary_codec.h"
#include "platform/random.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"

// The extern declarations in the header give these constants external linkage; without that
// include a const at namespace scope would be private to this source file.
const char* const FadeHoldFadeOnHold = "OnHold";
const char* const FadeHoldFadeOnFadeOut = "OnFadeOut";

namespace {

// Clones keep the target, which the base copy leaves empty.
template <class T>
std::unique_ptr<TBaseAnimation> WithTarget(T* copy, TBaseSceneNode* target) {
  // The raw pointer comes from a new expression inside the class's own Clone, because the copy
  // constructors are protected and std::make_unique could not call them. Ownership passes to the
  // returned pointer here.
  copy->m_sceneNode = target;
  return std::unique_ptr<TBaseAnimation>(copy);
}

// The fields of the alpha fade's record after the common head, for both directions.
template <class IO, class A>
void AlphaFields(IO& io, A& a) {
  // One field list serves both directions: Encode passes a const animation and a writer, Decode a
  // mutable one and a reader. The order of the calls is the stored format, so moving or inserting
  // a field makes existing records unreadable. The turn flag m_SwitchAlreadyProcessed is run state
  // and is not stored.
  io.F32(a.m_MinAlpha);
  io.F32(a.m_MaxAlpha);
  io.F32(a.m_AlphaDeltaPerSec);
  io.Bool(a.m_IsFadingIn);
  io.Bool(a.m_SwitchDirectionOnFinish);
}

template <class IO, class A>
void WarbleFields(IO& io, A& a) {
  // Shared by Encode and Decode like the alpha fields, so the order is again the format. The z
  // components are stored too, although EvalT uses only x and y.
  io.Vec3(a.m_StartWarble);
  io.Vec3(a.m_EndWarble);
}

}  // namespace

// Has to run before a stored stream with an alpha fade is decoded, since this call is what ties
// the kind to its decoding constructor.
void RegisterAppearanceAnimDecoders() { RegisterAnimDecoder(EAlphaAnim, &TAlphaAnim::CreateDecode); }

// ---------------------------------------------------------------------------------------
// TAlphaAnim

TAlphaAnim::TAlphaAnim(TBaseSceneNode* node, float minAlpha, float maxAlpha, float alphaDeltaPerSec, bool isFadingIn)
    : TBaseAnimation(EAlphaAnim),
      m_MinAlpha(minAlpha),
      m_MaxAlpha(maxAlpha),
      m_AlphaDeltaPerSec(alphaDeltaPerSec),
      m_IsFadingIn(isFadingIn) {
  // The target is a base class member, so it cannot stand in the initializer list and is set in
  // the body.
  m_sceneNode = node;
}

TAlphaAnim::TAlphaAnim(const TAlphaAnim& source)
    : TBaseAnimation(source),
      m_MinAlpha(source.m_MinAlpha),
      m_MaxAlpha(source.m_MaxAlpha),
      m_AlphaDeltaPerSec(source.m_AlphaDeltaPerSec),
      m_IsFadingIn(source.m_IsFadingIn),
      m_SwitchDirectionOnFinish(source.m_SwitchDirectionOnFinish),
      m_SwitchAlreadyProcessed(source.m_SwitchAlreadyProcessed) {
  m_sceneNode = source.m_sceneNode;
}

// Its own stop hook undoes a turn, so a running fade is stopped here, before the base.
TAlphaAnim::~TAlphaAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TAlphaAnim::CreateDecode(TBinaryReader& in) {
  // The zeros are placeholders that Decode overwrites. The target stays null, because the record
  // holds none, and must be set before the first step, as Run dereferences it.
  std::unique_ptr<TAlphaAnim> animation(new TAlphaAnim(nullptr, 0, 0, 0, false));
  animation->Decode(in);
  return animation;
}

std::unique_ptr<TBaseAnimation> TAlphaAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TAlphaAnim(*this));
}

// Moves the alpha by rate times seconds and clamps it to the limit. With alpha 0.9, maximum 1,
// rate 2 and dt 100 the step is 0.2, so 1.1 becomes 1 and the fade has ended. An alpha already at
// or past the limit ends the fade without being changed.
bool TAlphaAnim::Run(float dt) {
  float& alpha = m_sceneNode->Transform()->m_Alpha;
  bool ended = false;
  if (m_IsFadingIn) {
    if (alpha < m_MaxAlpha) {
      alpha += dt / 1000 * m_AlphaDeltaPerSec;
      if (alpha > m_MaxAlpha) alpha = m_MaxAlpha;
      // The exact float comparison works because the clamp above assigns the limit itself.
      ended = alpha == m_MaxAlpha;
    } else {
      ended = true;
    }
  } else {
    if (alpha > m_MinAlpha) {
      alpha -= dt / 1000 * m_AlphaDeltaPerSec;
      if (alpha < m_MinAlpha) alpha = m_MinAlpha;
      ended = alpha == m_MinAlpha;
    } else {
      ended = true;
    }
  }
  if (!ended) return false;
  // The first end only reverses the direction and keeps the animation running; the next step moves
  // the other way. The flag makes the second end final, otherwise the fade would swing forever.
  if (m_SwitchDirectionOnFinish && !m_SwitchAlreadyProcessed) {
    m_IsFadingIn = !m_IsFadingIn;
    m_SwitchAlreadyProcessed = true;
    return false;
  }
  return true;
}

// Each start may turn once again; a flag left over from the last run would suppress the turn.
void TAlphaAnim::OnStartAnimation() { m_SwitchAlreadyProcessed = false; }

void TAlphaAnim::OnStopAnimation() {
  // Both checks are needed: a fade stopped before its turn still has its first direction, and
  // flipping it then would make the next start run the wrong way.
  if (m_SwitchDirectionOnFinish && m_SwitchAlreadyProcessed) m_IsFadingIn = !m_IsFadingIn;
}

void TAlphaAnim::Encode(TBinaryWriter& out) const {
  TBaseAnimation::Encode(out);
  AlphaFields(out, *this);
}

void TAlphaAnim::Decode(TBinaryReader& in) {
  TBaseAnimation::Decode(in);
  AlphaFields(in, *this);
}

// ---------------------------------------------------------------------------------------
// TAlphaPulsateAnim

TAlphaPulsateAnim::TAlphaPulsateAnim(TBaseSceneNode* node, float minAlpha, float maxAlpha, float alphaDeltaPerSec,
                                     bool isFadingIn, bool useTimer, float duration)
    : TBaseAnimation(EAlphaPulsateAnim),
      m_MinAlpha(minAlpha),
      m_MaxAlpha(maxAlpha),
      m_AlphaDeltaPerSec(alphaDeltaPerSec),
      m_IsFadingIn(isFadingIn),
      m_UseTimer(useTimer),
      m_Duration(duration),
      m_TimeLeft(duration) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TAlphaPulsateAnim::Clone() const {
  return WithTarget(new TAlphaPulsateAnim(*this), m_sceneNode);
}

// The step that reaches a limit lands exactly on it and turns at once. With maximum 1 and a step
// of 0.1, 0.95 becomes 1 and the next step gives 0.9. An alpha already beyond the limit is not
// clamped: that step only turns, and later steps bring it back.
bool TAlphaPulsateAnim::Run(float dt) {
  float& alpha = m_sceneNode->Transform()->m_Alpha;
  const float step = dt / 1000 * m_AlphaDeltaPerSec;
  if (m_IsFadingIn) {
    if (alpha >= m_MaxAlpha) {
      m_IsFadingIn = false;
    } else if (alpha + step >= m_MaxAlpha) {
      alpha = m_MaxAlpha;
      m_IsFadingIn = false;
    } else {
      alpha += step;
    }
  } else {
    if (alpha <= m_MinAlpha) {
      m_IsFadingIn = true;
    } else if (alpha - step <= m_MinAlpha) {
      alpha = m_MinAlpha;
      m_IsFadingIn = true;
    } else {
      alpha -= step;
    }
  }
  if (!m_UseTimer) return false;
  // The timer runs independently of the swing, so the end can come at any alpha between the
  // limits, and the node keeps that value.
  m_TimeLeft -= dt;
  if (m_TimeLeft > 0) return false;
  m_TimeLeft = 0;
  return true;
}

void TAlphaPulsateAnim::OnStartAnimation() {
  // Only the time is reloaded. Direction and alpha carry on from where the last run left them.
  if (m_UseTimer) m_TimeLeft = m_Duration;
}

// ---------------------------------------------------------------------------------------
// TAlphaRandomAnim

TAlphaRandomAnim::TAlphaRandomAnim(TBaseSceneNode* node, float minAlpha, float maxAlpha, float minChangeInterval,
                                   float maxChangeInterval, bool useTimer, float duration,
                                   bool setAlphaAfterTimeElasped, float alphaAfterTimeElasped)
    : TBaseAnimation(EAlphaRandomAnim),
      m_MinAlpha(minAlpha),
      m_MaxAlpha(maxAlpha),
      m_MinChangeInterval(minChangeInterval),
      m_MaxChangeInterval(maxChangeInterval),
      m_UseTimer(useTimer),
      m_Duration(duration),
      m_SetAlphaAfterTimeElasped(setAlphaAfterTimeElasped),
      m_AlphaAfterTimeElasped(alphaAfterTimeElasped) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TAlphaRandomAnim::Clone() const {
  return WithTarget(new TAlphaRandomAnim(*this), m_sceneNode);
}

bool TAlphaRandomAnim::Run(float dt) {
  TTransform& t = *m_sceneNode->Transform();
  // The countdown begins at 0, so the very first step already picks an alpha. A start does not
  // reset it, so a restarted flicker first finishes its old interval.
  m_ChangeTimeLeft -= dt;
  if (m_ChangeTimeLeft <= 0) {
    t.m_Alpha = static_cast<float>(m_MinAlpha + Random() * (m_MaxAlpha - m_MinAlpha));
    // The interval is cut to whole milliseconds: limits 50 and 101 with a draw of 0.5 give 75.5,
    // so 75. It replaces the countdown, so time overshot by the last step is dropped. At most one
    // change happens per step, even if dt spans several intervals.
    m_ChangeTimeLeft = std::trunc(static_cast<float>(
        m_MinChangeInterval + Random() * (m_MaxChangeInterval - m_MinChangeInterval)));
  }
  if (!m_UseTimer) return false;
  m_TimeLeft -= dt;
  if (m_TimeLeft > 0) return false;
  // Comes after the random change, so the fixed final value wins when both fall in the same step.
  if (m_SetAlphaAfterTimeElasped) t.m_Alpha = m_AlphaAfterTimeElasped;
  return true;
}

void TAlphaRandomAnim::OnStartAnimation() {
  if (m_UseTimer) m_TimeLeft = m_Duration;
}

// ---------------------------------------------------------------------------------------
// TBlinkAnim

TBlinkAnim::TBlinkAnim(TBaseSceneNode* node, float onDuration, float offDuration, bool useTimer,
                       float animationDuration)
    : TBaseAnimation(EBlinkAnim),
      m_OnDuration(onDuration),
      m_OffDuration(offDuration),
      m_IsOn(node->Transform()->m_Alpha != 0),
      m_UseTimer(useTimer),
      m_AnimationTimeLeft(animationDuration),
      m_AnimationDuration(animationDuration) {
  // The initializer list has already read the node's alpha to choose the first phase, so unlike a
  // plain target the node must not be null even at construction.
  m_sceneNode = node;
  m_OnOffTimer = m_IsOn ? m_OnDuration : m_OffDuration;
}

std::unique_ptr<TBaseAnimation> TBlinkAnim::Clone() const { return WithTarget(new TBlinkAnim(*this), m_sceneNode); }

bool TBlinkAnim::Run(float dt) {
  // At most one switch per step, and the new phase gets its full length. With an on time of 200
  // and steps of 150 the timer goes 200, 50, -100; the switch comes at 300 ms and the missing 100
  // ms are not taken from the off phase.
  m_OnOffTimer -= dt;
  if (m_OnOffTimer <= 0) {
    TTransform& t = *m_sceneNode->Transform();
    if (m_IsOn) {
      t.m_Alpha = m_OffAlpha;
      m_OnOffTimer = m_OffDuration;
    } else {
      t.m_Alpha = m_OnAlpha;
      m_OnOffTimer = m_OnDuration;
    }
    m_IsOn = !m_IsOn;
  }
  if (!m_UseTimer) return false;
  m_AnimationTimeLeft -= dt;
  return m_AnimationTimeLeft <= 0;
}

void TBlinkAnim::OnStartAnimation() {
  // Restarts the current phase at full length without touching the alpha, so the node first
  // changes when that phase runs out.
  m_OnOffTimer = m_IsOn ? m_OnDuration : m_OffDuration;
  m_AnimationTimeLeft = m_AnimationDuration;
}

// ---------------------------------------------------------------------------------------
// TDelayAnim

TDelayAnim::TDelayAnim(bool loop, float duration) : TDelayAnim(loop, duration, duration) {}

// The fixed-duration constructors pass the same value as minimum and maximum, which makes the
// random draw at each start yield exactly that duration.
TDelayAnim::TDelayAnim(TBaseAnimationListener* stopListener, float duration, bool loop)
    : TDelayAnim(stopListener, duration, duration, loop) {}

TDelayAnim::TDelayAnim(bool loop, float duration, TBaseAnimationCallBack stopCallBack)
    : TDelayAnim(loop, duration, duration, std::move(stopCallBack)) {}

TDelayAnim::TDelayAnim(bool loop, float minDuration, float maxDuration)
    : TBaseAnimation(EDelayAnim),
      m_MinDuration(minDuration),
      m_MaxDuration(maxDuration),
      m_Duration(minDuration),
      m_Loop(loop) {}

TDelayAnim::TDelayAnim(TBaseAnimationListener* stopListener, float minDuration, float maxDuration, bool loop)
    : TDelayAnim(loop, minDuration, maxDuration) {
  AddOnStopAnimationListener(stopListener);
}

TDelayAnim::TDelayAnim(bool loop, float minDuration, float maxDuration, TBaseAnimationCallBack stopCallBack)
    : TDelayAnim(loop, minDuration, maxDuration) {
  AddOnStopAnimationListener(std::move(stopCallBack));
}

std::unique_ptr<TBaseAnimation> TDelayAnim::Clone() const { return WithTarget(new TDelayAnim(*this), m_sceneNode); }

void TDelayAnim::OnStartAnimation() {
  // Limits 500 and 1500 with a draw of 0.25 give 750 ms. The drawn value is kept in m_Duration so
  // that ResetTimer can restore the current period without a new draw.
  m_Duration = static_cast<float>(m_MinDuration + Random() * (m_MaxDuration - m_MinDuration));
  m_TimeLeft = m_Duration;
}

bool TDelayAnim::Run(float dt) {
  m_TimeLeft -= dt;
  if (m_TimeLeft > 0) return false;
  if (!m_Loop) return true;
  // One period is over: stop listeners, a new period, start listeners; still running.
  ExecuteOnStopAnimationListeners();
  OnStartAnimation();
  ExecuteOnStartAnimationListeners();
  return false;
}

// ---------------------------------------------------------------------------------------
// TModalTextAnim

TModalTextAnim::TModalTextAnim(TTextSceneNode* node, float textDisplayDuration, bool resetDisplayOnStart)
    : TBaseAnimation(EModalTextAnim),
      m_TextDisplayDuration(textDisplayDuration),
      m_ResetDisplayOnStart(resetDisplayOnStart) {
  m_sceneNode = node;
}

TTextSceneNode* TModalTextAnim::Text() const { return static_cast<TTextSceneNode*>(m_sceneNode); }

std::unique_ptr<TBaseAnimation> TModalTextAnim::Clone() const {
  return WithTarget(new TModalTextAnim(*this), m_sceneNode);
}

void TModalTextAnim::OnStartAnimation() {
  TTextSceneNode& text = *Text();
  // The period is fixed at the start: 2000 ms for 20 characters gives 100 ms each. A text changed
  // while running keeps the old period, while Run compares against its new length. The check
  // avoids a division by 0.
  m_CharacterDuration = text.m_TextLength > 0 ? m_TextDisplayDuration / static_cast<float>(text.m_TextLength) : 0.0f;
  m_CharacterDurationTimeLeft = m_CharacterDuration;
  if (m_ResetDisplayOnStart) text.m_NumCharactersShown = 0;
}

bool TModalTextAnim::Run(float dt) {
  m_CharacterDurationTimeLeft -= dt;
  if (m_CharacterDurationTimeLeft > 0) return false;
  // The period is reloaded in full, so at most one character appears per step; with steps longer
  // than the period the reveal takes longer than the display duration.
  m_CharacterDurationTimeLeft = m_CharacterDuration;
  TTextSceneNode& text = *Text();
  // The comparison is made before the increment. With length 3 and a count from 0, four periods
  // raise the count to 4 and the fifth finds 3 < 4 and ends.
  if (text.m_TextLength < text.m_NumCharactersShown) return true;
  ++text.m_NumCharactersShown;
  return false;
}

// ---------------------------------------------------------------------------------------
// TWarbleAmpAnim

TWarbleAmpAnim::TWarbleAmpAnim(TWarbleSceneNode* node, const TVec3& startWarble, const TVec3& endWarble,
                               float duration, bool loop, bool bounce)
    : TBaseTimeAnimation(EWarbleAmpAnim, duration, loop, bounce, 1.0f, ELinear),
      m_StartWarble(startWarble),
      m_EndWarble(endWarble) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TWarbleAmpAnim::Clone() const {
  return WithTarget(new TWarbleAmpAnim(*this), m_sceneNode);
}

void TWarbleAmpAnim::Encode(TBinaryWriter& out) const {
  TBaseTimeAnimation::Encode(out);
  WarbleFields(out, *this);
}

void TWarbleAmpAnim::Decode(TBinaryReader& in) {
  TBaseTimeAnimation::Decode(in);
  WarbleFields(in, *this);
}

bool TWarbleAmpAnim::EvalT(float t, float, float) {
  auto& warble = *static_cast<TWarbleSceneNode*>(m_sceneNode);
  // Plain interpolation computed afresh from t, so no error builds up over the steps: from 2 to 6
  // at t 0.25 gives 3.
  warble.m_XAmplitude = m_StartWarble.m_X + (m_EndWarble.m_X - m_StartWarble.m_X) * t;
  warble.m_YAmplitude = m_StartWarble.m_Y + (m_EndWarble.m_Y - m_StartWarble.m_Y) * t;
  return false;
}

// ---------------------------------------------------------------------------------------
// TFadeHoldFadeAnim

TFadeHoldFadeAnim::TFadeHoldFadeAnim(TBaseSceneNode* node, float alphaStart, float alphaHold, float alphaEnd,
                                     float fadeInTimeMS, float holdTimeMS, float fadeOutTimeMS, bool loop, bool bounce)
    : TBaseTimeAnimation(EFadeHoldFadeAnim, fadeInTimeMS + holdTimeMS + fadeOutTimeMS, loop, bounce, 1.0f, ELinear),
      m_fadeInTimeMS(fadeInTimeMS),
      m_holdTimeMS(holdTimeMS),
      m_fadeOutTimeMS(fadeOutTimeMS),
      m_alphaStart(alphaStart),
      m_alphaHold(alphaHold),
      m_alphaEnd(alphaEnd) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TFadeHoldFadeAnim::Clone() const {
  return WithTarget(new TFadeHoldFadeAnim(*this), m_sceneNode);
}

void TFadeHoldFadeAnim::StartAnimation() {
  // The phase lengths are public and may have changed since construction. EvalT scales t by their
  // sum, so the base duration must match it or the phases would run at the wrong speed.
  m_Duration = m_fadeInTimeMS + m_holdTimeMS + m_fadeOutTimeMS;
  m_OnHoldTriggered = false;
  m_OnFadeOutTriggered = false;
  TBaseTimeAnimation::StartAnimation();
}

bool TFadeHoldFadeAnim::EvalT(float t, float, float) {
  const float total = m_fadeInTimeMS + m_holdTimeMS + m_fadeOutTimeMS;
  // Turns t back into milliseconds. Phases of 200, 500 and 300 with t 0.1 give 100, halfway to the
  // hold alpha; t 0.85 gives 850, which is 150 of 300 into the fade-out.
  const float time = total * t;
  float alpha;
  // The second condition sends a fade-in of length 0 to the hold branch, where time 0 would
  // otherwise divide 0 by 0.
  if (time <= m_fadeInTimeMS && m_fadeInTimeMS > 0) {
    alpha = m_alphaStart + (m_alphaHold - m_alphaStart) * time / m_fadeInTimeMS;
  } else if (time <= m_fadeInTimeMS + m_holdTimeMS) {
    alpha = m_alphaHold;
  } else if (time <= total) {
    // Here the fade-out is longer than the time already spent in it, so never 0.
    alpha = m_alphaHold + (m_alphaEnd - m_alphaHold) * (time - m_fadeInTimeMS - m_holdTimeMS) / m_fadeOutTimeMS;
  } else {
    alpha = m_alphaEnd;
  }
  // Testing with >= rather than for the current phase means a long step that jumps over the hold
  // still fires both events, hold first. Each flag is set before its listeners run, so a listener
  // that calls StartAnimation keeps the events re-armed.
  if (time >= m_fadeInTimeMS && !m_OnHoldTriggered) {
    m_OnHoldTriggered = true;
    ExecuteListeners(FadeHoldFadeOnHold);
  }
  if (time >= m_fadeInTimeMS + m_holdTimeMS && !m_OnFadeOutTriggered) {
    m_OnFadeOutTriggered = true;
    ExecuteListeners(FadeHoldFadeOnFadeOut);
  }
  // The alpha is written after the listeners, so an alpha they set on this node is overwritten in
  // the same step. Without a target the events still fire.
  if (m_sceneNode != nullptr) m_sceneNode->Transform()->m_Alpha = alpha;
  return false;
}

void TFadeHoldFadeAnim::AddOnHoldStartListener(TBaseAnimationListener* listener) {
  AddListener(FadeHoldFadeOnHold, listener);
}
void TFadeHoldFadeAnim::AddOnHoldStartListener(TBaseAnimationCallBack callBack) {
  m_listenerManager->AddListener(FadeHoldFadeOnHold, std::move(callBack));
}
void TFadeHoldFadeAnim::AddOnFadeOutStartListener(TBaseAnimationListener* listener) {
  AddListener(FadeHoldFadeOnFadeOut, listener);
}
void TFadeHoldFadeAnim::AddOnFadeOutStartListener(TBaseAnimationCallBack callBack) {
  m_listenerManager->AddListener(FadeHoldFadeOnFadeOut, std::move(callBack));
}

// ---------------------------------------------------------------------------------------
// TImageScrollingAnim

TImageScrollingAnim::TImageScrollingAnim(TSceneNode* first, TSceneNode* second, float cycleDuration,
                                         bool isScrollingLeft, float duration, bool loop, bool bounce)
    : TBaseTimeAnimation(EImageScrollingAnim, duration, loop, bounce, 1.0f, ELinear),
      m_SceneNode1(first),
      m_SceneNode2(second),
      m_CycleDuration(cycleDuration),
      m_IsScrollingLeft(isScrollingLeft) {}

// The clone copies the two node pointers, not the nodes, so it scrolls the same images as its
// source.
std::unique_ptr<TBaseAnimation> TImageScrollingAnim::Clone() const {
  return WithTarget(new TImageScrollingAnim(*this), m_sceneNode);
}

bool TImageScrollingAnim::EvalT(float t, float, float) {
  // The floor of 1 keeps the whole-number cycle below at least 1, so the remainder never divides
  // by 0.
  const double cycle = m_CycleDuration < 1.0f ? 1.0 : static_cast<double>(m_CycleDuration);
  const double e = static_cast<double>(t) * m_Duration;
  const double whole = std::trunc(e);
  const auto cycleWhole = static_cast<int64_t>(std::trunc(cycle));
  // The position in the cycle as a fraction: with a cycle of 2000 and 5500 ms elapsed, the
  // remainder 1500 gives 0.75. The sub-millisecond part is split off first because the remainder
  // is taken on integers, then added back.
  double c = (static_cast<double>(static_cast<int64_t>(whole) % cycleWhole) + (e - whole)) / cycle;
  TSceneNode* a = m_SceneNode1;
  TSceneNode* b = m_SceneNode2;
  // In the second half of the cycle the images swap roles, so 0.75 becomes 0.25 with the second
  // image leaving and the first one entering.
  if (c >= 0.5) {
    c -= 0.5;
    std::swap(a, b);
  }
  // w is the width share of the leaving image, falling from 1 to 0 over half a cycle, and v is the
  // share of the entering one. A fraction of 0.1 gives w 0.8 and v 0.2.
  const auto w = static_cast<float>((0.5 - c) * 2);
  const float v = 1 - w;
  // Sets the x of one side's two corner points and two texture corners.
  auto sides = [](TSceneNode* node, float leftPoint, float rightPoint, float leftUV, float rightUV) {
    TTransform& tr = *node->Transform();
    tr.m_TopLeftPoint.m_X = tr.m_BottomLeftPoint.m_X = leftPoint;
    tr.m_TopRightPoint.m_X = tr.m_BottomRightPoint.m_X = rightPoint;
    tr.m_TopLeftUV.m_X = tr.m_BottomLeftUV.m_X = leftUV;
    tr.m_TopRightUV.m_X = tr.m_BottomRightUV.m_X = rightUV;
  };
  if (m_IsScrollingLeft) {
    // With w 0.8 the leaving image covers x 0 to 0.8 with its texture from 0.2 to 1, and the
    // entering one covers 0.8 to 1 with its texture from 0 to 0.2. Points and texture are cut by
    // the same share, so the images slide without being squeezed.
    sides(a, 0, w, v, 1);
    sides(b, w, 1, 0, v);
  } else {
    // The mirror case: the leaving image covers 0.2 to 1 and loses its right part, while the
    // entering one shows its right edge at x 0 to 0.2.
    sides(a, v, 1, 0, w);
    sides(b, 0, v, w, 1);
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// TColorFadeAnim

TColorFadeAnim::TColorFadeAnim(TBaseSceneNode* node, float duration, float startRed, float startGreen,
                               float startBlue, float endRed, float endGreen, float endBlue)
    : TBaseAnimation(EColorFadeAnim),
      m_StartColorR(startRed),
      m_StartColorG(startGreen),
      m_StartColorB(startBlue),
      m_EndColorR(endRed),
      m_EndColorG(endGreen),
      m_EndColorB(endBlue),
      m_Duration(duration) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TColorFadeAnim::Clone() const {
  return WithTarget(new TColorFadeAnim(*this), m_sceneNode);
}

void TColorFadeAnim::OnStartAnimation() {
  m_DurationLeft = m_Duration;
  m_ChangePerSecR = m_ChangePerSecG = m_ChangePerSecB = 0;
  // Equal colours leave all rates at 0, which Run takes as finished. The node's tint is not
  // written in this case.
  if (m_StartColorR == m_EndColorR && m_StartColorG == m_EndColorG && m_StartColorB == m_EndColorB) {
    m_DurationLeft = 0;
    return;
  }
  const float seconds = m_Duration / 1000;
  const float rateR = (m_EndColorR - m_StartColorR) / seconds;
  const float rateG = (m_EndColorG - m_StartColorG) / seconds;
  const float rateB = (m_EndColorB - m_StartColorB) / seconds;
  // The duration test is needed beside the finite checks: a negative duration gives finite rates
  // that lead away from the end colour. A duration of 0 gives infinity, or NaN for a channel that
  // does not change.
  if (!(m_Duration > 0) || !std::isfinite(rateR) || !std::isfinite(rateG) || !std::isfinite(rateB)) {
    // No time to fade over (or so little that a rate overflows): the node takes the end
    // colour at once and the first step finishes (rates of 0), where the rates would
    // give an infinite or undefined colour and a black node.
    m_DurationLeft = 0;
    if (m_sceneNode != nullptr) {
      TTransform& t = *m_sceneNode->Transform();
      t.SetRed(m_EndColorR);
      t.SetGreen(m_EndColorG);
      t.SetBlue(m_EndColorB);
    }
    return;
  }
  m_ChangePerSecR = rateR;
  m_ChangePerSecG = rateG;
  m_ChangePerSecB = rateB;
}

bool TColorFadeAnim::Run(float dt) {
  // Zero rates mean there is nothing to fade. The check comes before the target is used, so a fade
  // finished in its start hook ends here even without a node.
  if (m_ChangePerSecR == 0 && m_ChangePerSecG == 0 && m_ChangePerSecB == 0) return true;
  TTransform& t = *m_sceneNode->Transform();
  m_DurationLeft -= dt;
  if (m_DurationLeft <= 0) {
    // The last step may be longer than the time left (a fade shorter than a frame is all
    // of it): adding a whole step's change would go past the end colour, so it is set.
    t.SetRed(m_EndColorR);
    t.SetGreen(m_EndColorG);
    t.SetBlue(m_EndColorB);
    return true;
  }
  // The change is added to the node's present tint, not computed from the start colour. For red
  // from 0 to 1 in 1000 ms on a node at 0.2, red is about 0.7 at half time, and the last step sets
  // it to 1.
  t.SetRed(t.Red() + m_ChangePerSecR * dt / 1000);
  t.SetGreen(t.Green() + m_ChangePerSecG * dt / 1000);
  t.SetBlue(t.Blue() + m_ChangePerSecB * dt / 1000);
  return false;
}
