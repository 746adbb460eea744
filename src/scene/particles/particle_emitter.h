#pragma once
// A particle emitter: a fixed pool of particles (short-lived textured quads) that start
// on the emitter's shape, move with velocity, their own acceleration and gravity, and
// change anchor, pivot, rotation, scale, shear, alpha, colour and lightness through a
// list of stages. Stage 0 gives a particle its values at birth; every later stage is a
// target reached at the end of that stage's time to live. All particles of an emitter
// are drawn with one image in one batch, optionally stepping through sprite-sheet cells.
//
// Times are milliseconds, rates per second, angles degrees, positions design-screen units
// (y down). An emitter attached to a 3-D node works with y up: its up direction, its
// birth velocity's y and its gravity's y flip.
//
// Base emitters (the particle engine's templates, decoded with the base flag) keep an
// empty pool, no image and no image-shape tables; live emitters are their clones.
// Emitters are decoded and cloned on any thread, updated and drawn on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"
#include "platform/render/sprite.h"
#include "platform/vectors.h"
#include "scene/animation/listeners.h"
#include "scene/transform.h"

class TBaseEmitterShape;
class TBinaryReader;
class TDelayAnim;

// The length of one stored stage record.
constexpr int32_t ParticleStageRecordSize = 215;

// Limits of a stored emitter record, far above what content uses (pools of a few hundred
// particles, pre-runs of a second or two). A live emitter allocates one particle per
// pool slot, and starting runs one 33 ms update per 33 ms of start duration, so a
// damaged record beyond them is refused instead of exhausting memory or never returning.
constexpr int32_t kMaxParticlePool = 10000;
constexpr float kMaxStartDuration = 60000;  // milliseconds: about 1,800 pre-run updates

// One stage's random ranges; a value is picked as min + r() x (max - min).
class TParticleStage : public TObject {
 public:
  TParticleStage() = default;
  // Reads one stage record.
  explicit TParticleStage(TBinaryReader& in);
  TParticleStage(const TParticleStage& source) = default;
  TParticleStage& operator=(const TParticleStage&) = delete;
  std::unique_ptr<TParticleStage> Clone() const { return std::make_unique<TParticleStage>(*this); }

  float m_MinTimeToLive = 0, m_MaxTimeToLive = 0;
  float m_MinVelocity = 0, m_MaxVelocity = 0;
  float m_MinVelocityDirectionChange = 0, m_MaxVelocityDirectionChange = 0;
  float m_MinAccelerationDirection = 0, m_MaxAccelerationDirection = 0;
  float m_MinAcceleration = 0, m_MaxAcceleration = 0;
  TVec3 m_MinAnchor, m_MaxAnchor;
  TVec3 m_MinPivot, m_MaxPivot;
  float m_MinRotation = 0, m_MaxRotation = 0;
  TVec3 m_MinScale, m_MaxScale;
  bool m_ProportionalScale = false;
  TVec3 m_MinShear, m_MaxShear;
  float m_MinBeforeShearRotation = 0, m_MaxBeforeShearRotation = 0;  // stored, unused
  float m_MinAlpha = 0, m_MaxAlpha = 0;
  float m_MaxRedTint = 0, m_MinRedTint = 0;
  float m_MaxBlueTint = 0, m_MinBlueTint = 0;
  float m_MaxGreenTint = 0, m_MinGreenTint = 0;
  bool m_ProportionalColorChange = false;
  float m_MinLightness = 0, m_MaxLightness = 0;
  float m_AccelerateToOriginSpeed = 0;
  // When set, the stage leaves that value as the previous stage left it.
  bool m_UseExistingScaleX = false, m_UseExistingScaleY = false;
  bool m_UseExistingAnchorX = false, m_UseExistingAnchorY = false;
  bool m_UseExistingRotation = false, m_UseExistingVelocityDirectionChange = false;
  bool m_UseExistingPivotX = false, m_UseExistingPivotY = false;
  bool m_UseExistingRedTint = false, m_UseExistingBlueTint = false, m_UseExistingGreenTint = false;
  bool m_UseExistingShearX = false, m_UseExistingShearY = false;
  bool m_UseExistingAlpha = false, m_UseExistingLightness = false;
  bool m_UseExistingAccelerationSpeed = false, m_UseExistingAccelerationDirection = false;
};

// One pool slot.
class TParticle : public TObject {
 public:
  TParticle() = default;
  void SetItemScale(float x, float y, float z) { m_ItemScale.SetVec(x, y, z); }

  bool m_Active = false;
  int32_t m_StageIndex = 0;  // the stage being approached
  TTransform m_Transform;
  float m_TimeToLive = 0;  // milliseconds left in the current stage
  TVec3 m_Velocity;
  TVec3 m_AccelerationDirection;
  float m_AccelerationSpeed = 0;
  float m_VelocityDirectionChange = 0;  // degrees per update
  TVec3 m_AnchorChange, m_PivotChange;
  float m_RotationChange = 0;
  TVec3 m_ScaleChange, m_ShearChange;
  float m_AlphaChange = 0, m_RedTintChange = 0, m_BlueTintChange = 0, m_GreenTintChange = 0, m_LightnessChange = 0;
  TVec3 m_ItemScale{1, 1, 1};
  int32_t m_CurrentFrame = 0;
  float m_FrameDelayLeft = -1;
};

class TParticleEmitter : public TObject {
 public:
  // The decoding constructor: reads one emitter record at the reader's position. A base
  // emitter (base flag) keeps empty pool slots and loads no image. A record whose shape
  // kind is unknown, whose pool size is negative or that has fewer than two stages is
  // refused (EBinaryFormatRefused); a record cut short raises "Error reading out of EOF".
  TParticleEmitter(TBinaryReader& in, bool base);
  ~TParticleEmitter() override;
  TParticleEmitter& operator=(const TParticleEmitter&) = delete;
  // A live copy: its own pool of particles, its own image (loaded, not uploaded), clones
  // of the stages, the shape and the callback carriers; idle.
  std::unique_ptr<TParticleEmitter> Clone() const;

  // Resets the duration; when not already running, runs and pre-runs the start duration
  // in 33 ms updates.
  void StartEmitter();
  // Clears every particle at once.
  void StopEmitter();
  // Ends emission; the particles live on and the emitter stops after the last.
  void PauseEmitter() { m_IsPaused = true; }
  void Update(float frameTime);
  void Render();

  void SetEmitterPosition(float x, float y, float z);
  // Takes the shape over and hands it the item scale.
  void SetEmitterShape(std::unique_ptr<TBaseEmitterShape> shape);
  void SetItemScale(float x, float y, float z) { m_ItemScale.SetVec(x, y, z); }
  void SetOnStopEmitterCallBackFunction(TBaseAnimationCallBack callBack);
  void AddOnStopEmitterListener(TBaseAnimationListener* listener);
  void UnloadImageFromVRAM();
  void LoadImageIntoVRAM();
  void IncrementUseCount() { ++m_UseCount; }

  // The emitter's up direction: y up for a 3-D node's emitter.
  TVec3 UpDirection() const { return TVec3(0, m_AttachedTo3DObject ? 1.0f : -1.0f, 0); }

  std::vector<std::unique_ptr<TParticle>> m_Particles;  // empty slots in a base emitter
  int32_t m_NumMaxParticles = 0;
  int32_t m_NumActiveParticles = 0;
  TSprite m_Sprite;
  std::string m_SpritePath;
  std::vector<std::unique_ptr<TParticleStage>> m_Stages;
  int32_t m_NumStages = 0;
  std::unique_ptr<TBaseEmitterShape> m_EmitterShape;
  TVec3 m_Position;
  TVec3 m_OldPosition;
  bool m_UpdateOldPosition = false;
  float m_Rotation = 0;
  float m_OutputDirectionAngle = 0;  // stored, unused
  TVec3 m_OutputDirection;
  float m_OutputArc = 0;
  float m_GravityDirectionAngle = 0;  // stored, unused
  TVec3 m_GravityDirection;
  float m_GravityAcceleration = 0;
  float m_EmitterDuration = 0;
  float m_EmitterDurationTimeLeft = 0;
  bool m_IsLooping = false;
  float m_ParticlesPerSec = 0;
  float m_ElaspedTimeLeft = 0;  // emission accumulator, milliseconds
  bool m_IsPaused = true;
  bool m_IsRunning = false;
  bool m_AdditiveBlend = false;
  std::string m_EmitterType;
  std::string m_EmitterID;
  TVec3 m_EmitterPositionTransitionOffset;
  bool m_UseParticlePositionAsOutputAngleStart = false;
  bool m_UseParticlePositionAsStartRotation = false;
  TVec3 m_ItemScale{1, 1, 1};
  float m_ItemAlpha = 1;
  bool m_IsRenderingEmitterShape = false;
  float m_StartDuration = 0;
  int32_t m_NumFrames = 0, m_NumFramesX = 1, m_NumFramesY = 0;
  float m_CellWidth = 0, m_CellHeight = 0;
  float m_MinAnimationFrameDelay = 0, m_MaxAnimationFrameDelay = 0;
  bool m_LoopAnimation = false;
  bool m_RandomStartAnimationFrame = false;
  int32_t m_UseCount = 0;
  bool m_AttachedTo3DObject = false;
  std::unique_ptr<TDelayAnim> m_OnStartEmitterCallBackDelayAnim;
  std::unique_ptr<TDelayAnim> m_OnStopEmitterCallBackDelayAnim;

 private:
  TParticleEmitter(const TParticleEmitter& source);
  void Decode(TBinaryReader& in, bool base);
  void AddParticle(TParticle& p, float frameTime);
  // Enters the stage m_StageIndex: a new time to live and the rates that reach its targets.
  void UpdateParticleChangeState(TParticle& p);
  void UpdateParticle(TParticle& p, float frameTime);
  void RenderParticle(const TParticle& p);
};
