#pragma once
// The base of every animation: its kind, running and paused flags, its table of named
// listeners, its target node, the virtual operations that the animation engine and the
// content call, and the stored form of animations (EncodeAnim, DecodeAnim).
//
// Starting and stopping only queue a request in the animation engine (reached through
// ActiveAnimationEngine), so either may be called from the loading thread;
// everything else runs on the main thread.
//
// C++ dispatches virtual calls made by a destructor to the class being destroyed: the
// base destructor stops a running animation with the base StopAnimation and the base
// stop hook. A class that overrides StopAnimation or OnStopAnimation calls
// StopAnimation() in its own destructor, so that its own steps run first.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base_object.h"
#include "scene/animation/listeners.h"

class TBaseSceneNode;
class TBinaryReader;
class TBinaryWriter;
class TMatrix;

// The animation kinds; stored as the first (signed) byte of every saved animation.
enum EAnimType : int8_t {
  EAnimNotDefined = -1,
  EAlphaAnim = 0,
  EAlphaPulsateAnim = 1,
  EAlphaRandomAnim = 2,
  EBezierPathAnim = 3,
  EC1SplineAnimation = 4,
  EBlinkAnim = 5,
  EDelayAnim = 6,
  EFadeSoundAnim = 7,
  EHorizontalMouseDragAnim = 8,
  EVerticalMouseDragAnim = 9,
  ELightnessAnim = 10,
  ELinePathAnim = 11,
  ELinePathTimeAnim = 12,
  EScaleTimeAnim = 13,
  EMatchAlphaAnim = 14,
  EModalTextAnim = 15,
  EMouseDragOnLineAnim = 16,
  EMouseRotationFixedPositionAnim = 17,
  EPendulumAnim = 18,
  EPivotAnim = 19,
  ERotateBounceAnim = 20,
  ERotateByAnim = 21,
  ERotateShakeAnim = 22,
  ERotateToAnim = 23,
  ERotationAnim = 24,
  EScaleAnim = 25,
  EScalePulsateAnim = 26,
  EShakeAnim = 27,
  ESplinePathAnim = 28,
  ETintAnim = 29,
  EToggleSceneNodeVisibleAnim = 30,
  EVectorPathAnim = 31,
  EAnimationPath = 32,
  ERotateByTimeAnim = 33,
  ETrackMouseAnim = 34,
  ERotationSpeedChangeTimeAnim = 35,
  ERotation3DSpeedChangeTimeAnim = 36,
  EShearAnim = 37,
  EWarbleAmpAnim = 38,
  EFadeHoldFadeAnim = 39,
  ERotateBy3DAnim = 40,
  ECirclePathAnim = 41,
  EVectorTimePathAnim = 42,
  ELineSegmentPathAnim = 43,
  EImageScrollingAnim = 44,
  ETimeAnimationPath = 45,
  EColorFadeAnim = 46,
  ETransformCameraAnim = 47,
  ETransform3DAnim = 48,
  ETrajectoryAnim = 49,
  ESpringAnim = 50,
  ESpring2DAnim = 51,
  EScaleJiggleAnim = 52,
  ERotation3DAnim = 53,
  ERailSegmenAnim = 54,
  EPendulumDiffEqAnim = 55,
  ENumAnims = 56
};

// Event names every animation delivers.
extern const char* const BaseAnimationOnStart;  // "BaseAnimationOnStart"
extern const char* const BaseAnimationOnStop;   // "BaseAnimationOnStop"
extern const char* const BaseAnimationOnFrame;  // "BaseAnimationOnFrame"

// A saved animation that cannot be read on: a kind that has no decoding constructor.
// Records carry no length, so the rest of the stream cannot be located.
class EAnimFormatError : public EEngineError {
 public:
  using EEngineError::EEngineError;
};

class TBaseAnimation : public TObject {
 public:
  // Not running, not paused, listeners disposed on destruction, no target.
  explicit TBaseAnimation(EAnimType kind);
  // Stops a running animation (its stop hook and stop listeners run), then frees the
  // listeners when DisposeListenersOnDestroy holds.
  ~TBaseAnimation() override;
  TBaseAnimation& operator=(const TBaseAnimation&) = delete;

  // --- virtual operations, in slot order --------------------------------------------
  virtual void SetIsPaused(bool paused) { m_IsPaused = paused; }
  virtual void SetSceneNode(TBaseSceneNode* node) { m_sceneNode = node; }
  virtual TBaseSceneNode* GetSceneNode() { return m_sceneNode; }
  // One step of dt milliseconds; true when the animation has finished.
  virtual bool Run(float dt);
  // A new, not running copy.
  virtual std::unique_ptr<TBaseAnimation> Clone() const;
  virtual void OnStopAnimation() {}
  virtual void OnStartAnimation() {}
  // Nothing when running; else: running, queued in the engine, start hook, then the
  // "BaseAnimationOnStart" listeners.
  virtual void StartAnimation();
  // Nothing when not running; else: not running, removal queued, stop hook, then the
  // "BaseAnimationOnStop" listeners.
  virtual void StopAnimation();
  // A debug view of the animation; the matrix may be null.
  virtual void Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix);
  // The whole stored record, kind byte first.
  virtual void Encode(TBinaryWriter& out) const;
  // The stored record after the kind byte.
  virtual void Decode(TBinaryReader& in);
  // The same at the running position of a file.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  // --- listeners --------------------------------------------------------------------
  void AddOnFrameListener(TBaseAnimationListener* listener);
  void AddOnFrameListener(TBaseAnimationCallBack callBack);
  void ExecuteOnFrameListeners();
  void AddOnStartAnimationListener(TBaseAnimationListener* listener);
  void AddOnStartAnimationListener(TBaseAnimationCallBack callBack);
  void ExecuteOnStartAnimationListeners();
  void AddOnStopAnimationListener(TBaseAnimationListener* listener);
  void AddOnStopAnimationListener(TBaseAnimationCallBack callBack);
  void ExecuteOnStopAnimationListeners();
  int32_t GetNumOnStopAnimationListener() const;
  void ClearOnStopAnimationListeners(bool dispose);
  void AddListener(const std::string& name, TBaseAnimationListener* listener);
  int32_t GetNumListeners(const std::string& name) const;
  void ExecuteListeners(const std::string& name);
  void ClearListeners(const std::string& name, bool dispose);
  TListenerManager& Listeners() { return *m_listenerManager; }

  // --- properties ---------------------------------------------------------------------
  EAnimType AnimationType() const { return m_Type; }
  bool IsRunning() const { return m_IsRunning; }
  bool IsPaused() const { return m_IsPaused; }
  bool DisposeListenersOnDestroy() const { return m_DisposeListenersOnDestroy; }
  void SetDisposeListenersOnDestroy(bool dispose);
  TBaseSceneNode* SceneNode() { return GetSceneNode(); }

  bool m_IsRunning = false;
  bool m_DisposeListenersOnDestroy = true;
  EAnimType m_Type;
  bool m_IsPaused = false;
  std::unique_ptr<TListenerManager> m_listenerManager;
  TBaseSceneNode* m_sceneNode = nullptr;  // not owned

 protected:
  // The copy under Clone: kind and dispose flag copied, the listener table cloned; not
  // running, not paused, no target.
  TBaseAnimation(const TBaseAnimation& source);
};

// Writes the animation's whole record.
void EncodeAnim(const TBaseAnimation& animation, TBinaryWriter& out);
void EncodeAnim(const TBaseAnimation& animation, int32_t handle, int32_t& position);
// Reads one record: the kind byte, then the rest through the kind's decoding constructor.
// A kind that is not rebuilt from the stored form logs an error and raises
// EAnimFormatError (the position is then just past the kind byte).
std::unique_ptr<TBaseAnimation> DecodeAnim(TBinaryReader& in);
std::unique_ptr<TBaseAnimation> DecodeAnim(int32_t handle, int32_t& position);

// A decoding constructor: makes the animation with its class defaults and reads the
// record after the kind byte.
using TAnimDecoder = std::unique_ptr<TBaseAnimation> (*)(TBinaryReader& in);
// The classes rebuilt from the stored form (kinds 0, 4, 13, 32 and 33) register their
// decoding constructors here when the engine sets up. Returns the decoder that was
// registered before (null if none); any other kind is refused with a logged error.
TAnimDecoder RegisterAnimDecoder(EAnimType kind, TAnimDecoder decoder);
