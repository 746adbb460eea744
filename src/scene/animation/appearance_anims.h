#pragma once
// The small reusable animations that change how a node looks, or only measure time:
// alpha fades (steady, pulsing, flickering, blinking, fade-hold-fade), a colour fade, the
// typewriter reveal of a text node, the amplitude of a warble node, a two-image scroller,
// and TDelayAnim, the timer that content uses for timed steps.
//
// Frame animations implement Run(dt) with rates per second (rate x dt / 1000); time
// animations implement EvalT on the shaped value of their time. All of them write the
// target node's transform directly and expect a target where they use one.
//
// Clones copy every setting of their class, the target included. Only TAlphaAnim is
// rebuilt from a stored animation stream (DecodeAnim); TWarbleAmpAnim stores its
// amplitudes after the time head, every other class only its head(s).
#include <cstdint>
#include <memory>

#include "platform/vectors.h"
#include "scene/animation/time_animation.h"

class TSceneNode;
class TTextSceneNode;
class TWarbleSceneNode;

// The events of TFadeHoldFadeAnim.
extern const char* const FadeHoldFadeOnHold;     // "OnHold"
extern const char* const FadeHoldFadeOnFadeOut;  // "OnFadeOut"

// Registers the decoding constructors of this family with the animation decoder.
void RegisterAppearanceAnimDecoders();

// Fades the alpha towards the maximum (fading in) or the minimum; at the end it may run
// back once (SwitchDirectionOnFinish), and a stop undoes that turn, so every start runs
// the first way again.
class TAlphaAnim : public TBaseAnimation {
 public:
  TAlphaAnim(TBaseSceneNode* node, float minAlpha, float maxAlpha, float alphaDeltaPerSec, bool isFadingIn);
  ~TAlphaAnim() override;
  // The decoding constructor: class defaults, then the record after the kind byte.
  static std::unique_ptr<TBaseAnimation> CreateDecode(TBinaryReader& in);

  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStopAnimation() override;
  void OnStartAnimation() override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The common head, minimum, maximum, rate, fading in, switch on finish: 16 bytes.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  void SetSwitchDirectionOnFinish(bool value) { m_SwitchDirectionOnFinish = value; }

  float m_MinAlpha;
  float m_MaxAlpha;
  float m_AlphaDeltaPerSec;
  bool m_IsFadingIn;
  bool m_SwitchDirectionOnFinish = false;
  bool m_SwitchAlreadyProcessed = false;

 protected:
  TAlphaAnim(const TAlphaAnim& source);
};

// Swings the alpha between the minimum and the maximum; with the timer it ends after the
// duration, without it never.
class TAlphaPulsateAnim : public TBaseAnimation {
 public:
  TAlphaPulsateAnim(TBaseSceneNode* node, float minAlpha, float maxAlpha, float alphaDeltaPerSec, bool isFadingIn,
                    bool useTimer, float duration);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override;

  float m_MinAlpha;
  float m_MaxAlpha;
  float m_AlphaDeltaPerSec;
  bool m_IsFadingIn;
  bool m_UseTimer;
  float m_Duration;
  float m_TimeLeft;

 protected:
  TAlphaPulsateAnim(const TAlphaPulsateAnim& source) = default;
};

// Flickers: at random intervals the alpha takes a random value between the limits.
class TAlphaRandomAnim : public TBaseAnimation {
 public:
  TAlphaRandomAnim(TBaseSceneNode* node, float minAlpha, float maxAlpha, float minChangeInterval,
                   float maxChangeInterval, bool useTimer, float duration, bool setAlphaAfterTimeElasped,
                   float alphaAfterTimeElasped);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override;

  float m_MinAlpha;
  float m_MaxAlpha;
  float m_MinChangeInterval;
  float m_MaxChangeInterval;
  float m_ChangeTimeLeft = 0;
  bool m_UseTimer;
  float m_Duration;
  float m_TimeLeft = 0;
  bool m_SetAlphaAfterTimeElasped;
  float m_AlphaAfterTimeElasped;

 protected:
  TAlphaRandomAnim(const TAlphaRandomAnim& source) = default;
};

// Switches the alpha between the on and the off value, each held for its duration.
class TBlinkAnim : public TBaseAnimation {
 public:
  // Starts on when the node's alpha is not 0.
  TBlinkAnim(TBaseSceneNode* node, float onDuration, float offDuration, bool useTimer, float animationDuration);
  bool Run(float dt) override;
  // A blink of its own with every setting and state of this one.
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override;

  float m_OnDuration;
  float m_OffDuration;
  float m_OnAlpha = 1;
  float m_OffAlpha = 0;
  float m_OnOffTimer;
  bool m_IsOn;
  bool m_UseTimer;
  float m_AnimationTimeLeft;
  float m_AnimationDuration;

 protected:
  TBlinkAnim(const TBlinkAnim& source) = default;
};

// The timer: each start draws a duration between the minimum and the maximum from the
// process-wide random source. Without loop it ends when that time is up; with loop it
// delivers the stop listeners, starts a new period (new duration, start listeners) and
// never leaves the engine by itself.
class TDelayAnim : public TBaseAnimation {
 public:
  TDelayAnim(bool loop, float duration);
  TDelayAnim(TBaseAnimationListener* stopListener, float duration, bool loop);
  TDelayAnim(bool loop, float duration, TBaseAnimationCallBack stopCallBack);
  TDelayAnim(bool loop, float minDuration, float maxDuration);
  TDelayAnim(TBaseAnimationListener* stopListener, float minDuration, float maxDuration, bool loop);
  TDelayAnim(bool loop, float minDuration, float maxDuration, TBaseAnimationCallBack stopCallBack);

  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override;

  // Time left := the current period's duration.
  void ResetTimer() { m_TimeLeft = m_Duration; }
  // Minimum := maximum := d, from the next start on.
  void SetDuration(float d) { m_MinDuration = m_MaxDuration = d; }

  float m_MinDuration;
  float m_MaxDuration;
  float m_Duration;
  float m_TimeLeft = 0;
  bool m_Loop;

 protected:
  TDelayAnim(const TDelayAnim& source) = default;
};

// The typewriter: reveals one more character of the text node per character period
// (the display duration over the text length); the count ends at length + 1 and the
// animation one period later.
class TModalTextAnim : public TBaseAnimation {
 public:
  TModalTextAnim(TTextSceneNode* node, float textDisplayDuration, bool resetDisplayOnStart);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // An empty text has a character period of 0: it ends within two steps.
  void OnStartAnimation() override;

  float m_TextDisplayDuration;
  bool m_ResetDisplayOnStart;
  float m_CharacterDuration = 0;
  float m_CharacterDurationTimeLeft = 0;

 protected:
  TModalTextAnim(const TModalTextAnim& source) = default;

 private:
  TTextSceneNode* Text() const;
};

// Moves a warble node's amplitudes from the start to the end value over the duration.
class TWarbleAmpAnim : public TBaseTimeAnimation {
 public:
  TWarbleAmpAnim(TWarbleSceneNode* node, const TVec3& startWarble, const TVec3& endWarble, float duration, bool loop,
                 bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The time head, then the start and the end amplitude (x, y, z each): 47 bytes.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  TVec3 m_StartWarble;
  TVec3 m_EndWarble;

 protected:
  TWarbleAmpAnim(const TWarbleAmpAnim& source) = default;
};

// Fades the alpha from the start to the hold value, holds it, and fades to the end
// value; "OnHold" and "OnFadeOut" fire once per start as those phases begin.
class TFadeHoldFadeAnim : public TBaseTimeAnimation {
 public:
  TFadeHoldFadeAnim(TBaseSceneNode* node, float alphaStart, float alphaHold, float alphaEnd, float fadeInTimeMS,
                    float holdTimeMS, float fadeOutTimeMS, bool loop, bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // The duration follows the three phases again and both events are re-armed, then the
  // base start.
  void StartAnimation() override;
  // A phase of length 0 is passed at once (no division by its length).
  bool EvalT(float t, float prevT, float deltaMs) override;

  void AddOnHoldStartListener(TBaseAnimationListener* listener);
  void AddOnHoldStartListener(TBaseAnimationCallBack callBack);
  void AddOnFadeOutStartListener(TBaseAnimationListener* listener);
  void AddOnFadeOutStartListener(TBaseAnimationCallBack callBack);

  float m_fadeInTimeMS;
  float m_holdTimeMS;
  float m_fadeOutTimeMS;
  float m_alphaStart;
  float m_alphaHold;
  float m_alphaEnd;
  bool m_OnHoldTriggered = false;
  bool m_OnFadeOutTriggered = false;

 protected:
  TFadeHoldFadeAnim(const TFadeHoldFadeAnim& source) = default;
};

// Two images of equal size shown side by side as one endless strip scrolling left or
// right, one cycle per cycle duration. A restart continues from the current phase.
class TImageScrollingAnim : public TBaseTimeAnimation {
 public:
  TImageScrollingAnim(TSceneNode* first, TSceneNode* second, float cycleDuration, bool isScrollingLeft,
                      float duration, bool loop, bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // Keeps the elapsed time.
  void OnStartAnimation() override {}
  // A cycle shorter than 1 ms counts as 1 ms.
  bool EvalT(float t, float prevT, float deltaMs) override;

  TSceneNode* m_SceneNode1;  // not owned
  TSceneNode* m_SceneNode2;  // not owned
  float m_CycleDuration;
  bool m_IsScrollingLeft;

 protected:
  TImageScrollingAnim(const TImageScrollingAnim& source) = default;
};

// Fades the node's tint from its current colour at the rates that lead from the start
// to the end colour in the duration.
class TColorFadeAnim : public TBaseAnimation {
 public:
  TColorFadeAnim(TBaseSceneNode* node, float duration, float startRed, float startGreen, float startBlue,
                 float endRed, float endGreen, float endBlue);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override;

  float m_StartColorR;
  float m_StartColorG;
  float m_StartColorB;
  float m_EndColorR;
  float m_EndColorG;
  float m_EndColorB;
  float m_Duration;
  float m_DurationLeft = 0;
  float m_ChangePerSecR = 0;
  float m_ChangePerSecG = 0;
  float m_ChangePerSecB = 0;

 protected:
  TColorFadeAnim(const TColorFadeAnim& source) = default;
};
