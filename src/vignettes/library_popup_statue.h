#pragma once
// The library pop-up book's statue and its sparkle trail, and what every moving part of
// the book asks of the book itself.
//
// The statue stands in a bookcase on the right of the open page. A tab slides out of it;
// dragging the tab along its line raises the statue's three pieces in step with the hand
// (the drag's progress is the raise's time). Let go short of the end and the statue sinks
// back from where it was; at the end it opens its glowing mouth, shakes, its eyes light
// and a laser fires across the page. The eyes' end reaches the book only while it is open.
//
// The trail is a node carried along a spline, with its own particle groups: group 0 runs
// while it travels, group 1 bursts where it stops, and any further emitters follow it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TLBPopupStatue;
class TLBPopupParticleTrail;
class TAlphaPulsateAnim;
class TC1SplineAnimation;
class TFadeHoldFadeAnim;
class TGlintManager;
class TLinePathTimeAnim;
class TMouseDragOnLineAnim;
class TMouseDragProgressListener;
class TParticleEmitterGroup;
class TSceneNode;
class TShakeAnim;
class TTimeAnimationPath;
class TTriggerListenerListener;

// The book as its parts see it: the flags of its record they read, the handlers they
// call and the glint manager the floor buttons hang their sparkles on. The book's
// vignette implements it.
class TLBPopupBookHooks {
 public:
  virtual ~TLBPopupBookHooks() = default;

  virtual bool IsLibrarianRaised() const = 0;
  virtual bool IsSwirlSelected() const = 0;
  virtual bool IsLeverRevealed() const = 0;
  virtual bool IsDoorsOpened() const = 0;
  virtual bool IsBeaconTaken() const = 0;
  // The decal flag of the floor button of the type (0 flower .. 3 flake).
  virtual bool IsDecalPlaced(int32_t buttonType) const = 0;

  virtual void OnStatueTabRelease() = 0;
  virtual void LockWheel(float durationMs) = 0;
  virtual void OnLaserFadeInStart() = 0;
  virtual void OnLaserFadeOutStart() = 0;
  virtual void OnDecalPlace(int32_t buttonType) = 0;
  virtual void OnLeftBookCaseTabRelease() = 0;
  virtual void OnLeftBookCaseLeverPress() = 0;
  // May be null (no sparkles then).
  virtual TGlintManager* BookGlintManager() = 0;
};

class TLBPopupStatue : public TBaseSceneNode {
 public:
  explicit TLBPopupStatue(TLBPopupBookHooks* vignette);
  ~TLBPopupStatue() override;

  void StartTabDrag();
  void StopTabDrag();
  void OnTabPress();
  void OnTabRelease();
  // The tab dragged to the very end of its line.
  bool IsTabComplete() const;
  void EnableTab(bool animate);
  void OnDummyTabRevealStop();
  void EnableMouse(bool enabled);
  void ApplySaveState();
  void Reset();
  void OnMouthFadeStop();
  void OnEyeFadeInStop();
  void OnLaserFadeOutStart();
  void OnLaserFadeOutStop();
  void OnScreenEnter();
  void OnScreenExit();

  // The drag's progress along the tab's line, 0..1.
  float TabProgress() const;
  // The raise's progress, 0 (down) .. 1 (raised).
  float RaiseProgress() const;

  TLBPopupBookHooks* m_vignette;  // not owned
  TSceneNode* m_bookCase = nullptr;
  TSceneNode* m_base = nullptr;
  TSceneNode* m_mid = nullptr;
  TSceneNode* m_top = nullptr;
  TBaseSceneNode* m_topNode = nullptr;
  TSceneNode* m_head = nullptr;
  TSceneNode* m_eye = nullptr;
  TSceneNode* m_Laser = nullptr;
  TSceneNode* m_mouth = nullptr;
  TSceneNode* m_dummyTab = nullptr;
  TSceneNode* m_tabGlow = nullptr;
  TBaseSceneNode* m_tab = nullptr;

  std::unique_ptr<TMouseDragOnLineAnim> m_tabDrag;
  TMouseDragProgressListener* m_tabDragListener = nullptr;  // owned by the drag
  std::unique_ptr<TTimeAnimationPath> m_expandPath;
  TLinePathTimeAnim* m_expandTop = nullptr;  // these three are owned by the path
  TLinePathTimeAnim* m_expandMid = nullptr;
  TLinePathTimeAnim* m_expandBase = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_tabMove;
  std::unique_ptr<TLinePathTimeAnim> m_dummyTabReveal;
  std::unique_ptr<TFadeHoldFadeAnim> m_mouthFade;
  std::unique_ptr<TFadeHoldFadeAnim> m_eyeFadeIn;
  std::unique_ptr<TFadeHoldFadeAnim> m_laserFade;
  std::unique_ptr<TAlphaAnim> m_eyeFadeOut;
  std::unique_ptr<TShakeAnim> m_headShake;
  std::unique_ptr<TAlphaPulsateAnim> m_tabGlowPulse;
  TTriggerListenerListener* m_OnEyeFadeInStopTrigger = nullptr;  // owned by the eye fade

 private:
  void CreateAnimations();
};

class TLBPopupParticleTrail : public TBaseSceneNode {
 public:
  TLBPopupParticleTrail(bool loop, float duration, bool bounce);
  ~TLBPopupParticleTrail() override;

  // Clones the base emitter under the live name as a further particle group of the node.
  void AddEmitter(const std::string& liveName, const std::string& baseName);
  void AddOnStopEmitter(const std::string& liveName, const std::string& baseName);
  void AddNode(const TVec3& position, float weight);
  void GeneratePath();
  void SetOnStartCallback(std::function<void()> callback) { m_onStartCallback = std::move(callback); }
  void SetOnStopCallback(std::function<void()> callback) { m_onStopCallback = std::move(callback); }
  void Start();
  void OnSplineStart();
  void OnSplineStop();
  void OnScreenEnter();
  void OnScreenExit();

  std::unique_ptr<TC1SplineAnimation> m_splineAnim;
  std::function<void()> m_onStartCallback;
  std::function<void()> m_onStopCallback;
  TParticleEmitterGroup* m_OnStartEmitterGroup = nullptr;  // owned by the node (group 0)
  TParticleEmitterGroup* m_OnStopEmitterGroup = nullptr;   // owned by the node (group 1)
  TTriggerListenerListener* m_startTrigger = nullptr;  // owned by the spline
  TTriggerListenerListener* m_stopTrigger = nullptr;   // owned by the spline
};

// The book's nodes that the sun's chain fades; all belong to the open page.
struct TLBPopupSunNodes {
  TSceneNode* sunSymbol = nullptr;
  TSceneNode* sun = nullptr;
  TSceneNode* sunRay = nullptr;
  TSceneNode* sunFloor = nullptr;
  TSceneNode* floorOpenGlow = nullptr;
  TSceneNode* manhole = nullptr;
  TBaseSceneNode* sunEmitter = nullptr;
  TBaseSceneNode* sunFloorEmitter = nullptr;
  TBaseSceneNode* floorOpenGlowEmitter = nullptr;
};

// The book's chain from the sun to the open floor, each step started by the end of the
// one before: the sun symbol, the sun, the sparkle trail to the statue and its tab; after
// the statue fires, the sun ray, the floor light, the sunlit floor and the cover's fade,
// and at the end the floor's decal slots and the left-most tab (onFloorOpen). The book
// owns it and forwards the statue's laser and its own opening and closing to it.
class TLBPopupSunChain {
 public:
  TLBPopupSunChain(const TLBPopupSunNodes& nodes, TLBPopupStatue* statue, TLBPopupParticleTrail* trail,
                   std::function<void()> onFloorOpen);
  ~TLBPopupSunChain();
  TLBPopupSunChain(const TLBPopupSunChain&) = delete;
  TLBPopupSunChain& operator=(const TLBPopupSunChain&) = delete;

  // Step 1, when the wheel is set to the swirl.
  void StartSun();
  void OnSunSymbolFadeStop();
  void OnSunFadeInStop();
  void OnSunFadeOutStop();
  void EnableStatueTab(bool animate);
  void OnStatueTabTrailStop();
  void OnLaserFadeInStart();
  void OnSunRayFadeInStop();
  void OnFloorOpenGlowFadeInStart();
  void OnSunFloorFadeInStop();
  void OnSunRayFadeOutStop();
  void OnFloorOpenGlowFadeOutStart();
  void OnSunFloorFadeOutStop();
  // The book's opening and closing: the sun floor's end passes on only while open.
  void OnScreenEnter();
  void OnScreenExit();

  TLBPopupSunNodes m_nodes;
  TLBPopupStatue* m_statueRight;           // not owned
  TLBPopupParticleTrail* m_statueTabTrail;  // not owned
  std::function<void()> m_onFloorOpen;
  std::unique_ptr<TFadeHoldFadeAnim> m_sunSymbolFadePath;
  std::unique_ptr<TFadeHoldFadeAnim> m_sunFadeIn;
  std::unique_ptr<TAlphaAnim> m_sunFadeOut;
  std::unique_ptr<TFadeHoldFadeAnim> m_sunRayFadeIn;
  std::unique_ptr<TAlphaAnim> m_sunRayFadeOut;
  std::unique_ptr<TFadeHoldFadeAnim> m_sunFloorFadeIn;
  std::unique_ptr<TAlphaAnim> m_sunFloorFadeOut;
  TTriggerListenerListener* m_OnSunFloorFadeInStopTrigger = nullptr;  // owned by the sun floor's fade-in
  std::unique_ptr<TAlphaAnim> m_floorOpenGlowFadeIn;
  std::unique_ptr<TAlphaAnim> m_floorOpenGlowFadeOut;
  std::unique_ptr<TAlphaAnim> m_manholeFadeOut;

 private:
  // Set while closing stops the fades, so that no stop starts the next step.
  bool m_stopping = false;
};
