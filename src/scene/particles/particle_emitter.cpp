/*
 * Runs a sprite particle emitter: it decodes the settings from binary data, spawns particles into
 * a fixed pool, moves them through timed stages and draws them in one batch. StartEmitter makes
 * the emitter live; each Update then spends the elapsed time on AddParticle for free slots and on
 * UpdateParticle for active ones, and Render draws what is active. Stage 0 supplies a particle's
 * starting values, and UpdateParticleChangeState turns each later stage into rates of change.
 * m_IsRunning gates both Update and Render, while m_IsPaused only ends spawning, so living
 * particles finish before StopEmitter runs. An emitter decoded as a base has no pool or image;
 * Clone builds both.
 */
#include "scene/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/binary_codec.h"
#include "platform/matrices.h"
#include "platform/random.h"
#include "platform/render/batch_draw.h"
#include "platform/render/sprite_store.h"
#include "scene/animation/appearance_anims.h"
#include "scene/particles/emitter_shapes.h"

namespace {

// Slack for the position comparisons in AddParticle, where float results that should be equal may
// differ in their last digits.
constexpr float kTolerance = 0.0001f;

// min + r() x (max - min), one draw.
float Pick(float min, float max) { return min + Random() * (max - min); }

// The same with a draw made by the caller (shared by several values).
float PickWith(float t, float min, float max) { return min + t * (max - min); }

bool IsZero(const TVec3& v) { return v.m_X == 0 && v.m_Y == 0 && v.m_Z == 0; }
bool IsOne(const TVec3& v) { return v.m_X == 1 && v.m_Y == 1 && v.m_Z == 1; }

float Clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

// Truncates instead of rounding, so 0.5 gives 127 (from 127.5) and 1.0 gives 255.
uint8_t ColourByte(float v) { return static_cast<uint8_t>(static_cast<int32_t>(std::trunc(v * 255.0f)) & 0xFF); }

// The turn that brings the up direction onto d (a unit vector): its size in degrees and
// its sense from the z of up x d.
float TurnFromUp(const TVec3& up, const TVec3& d) {
  // Rounding can lift the dot product of two unit vectors slightly above 1, where acos returns
  // NaN; the min prevents that.
  const float a = static_cast<float>(std::acos(std::min(up.GetDot(d), 1.0f)) * 180.0 / M_PI);
  return up.GetCross(d).m_Z > 0 ? a : -a;
}

// The emitter uses this animation only to hold listeners: they wait for it to stop, and starting
// it is how the emitter sets them off.
std::unique_ptr<TDelayAnim> NewCarrier() { return std::make_unique<TDelayAnim>(false, 0.0f); }

// Clone returns a base pointer, so ownership is released and rewrapped under the derived type. The
// static cast is valid only while cloning a TDelayAnim yields a TDelayAnim.
std::unique_ptr<TDelayAnim> CloneCarrier(const TDelayAnim& source) {
  std::unique_ptr<TBaseAnimation> copy = source.Clone();
  return std::unique_ptr<TDelayAnim>(static_cast<TDelayAnim*>(copy.release()));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Stage

TParticleStage::TParticleStage(TBinaryReader& in) {
  // The reads follow the record's layout, and nothing in the data names a field. Moving, adding or
  // dropping an entry in one of these lists shifts every value read after it.
  for (float* f : {&m_MinTimeToLive, &m_MaxTimeToLive, &m_MinVelocity, &m_MaxVelocity, &m_MinVelocityDirectionChange,
                   &m_MaxVelocityDirectionChange, &m_MinAccelerationDirection, &m_MaxAccelerationDirection,
                   &m_MinAcceleration, &m_MaxAcceleration}) {
    in.F32(*f);
  }
  for (TVec3* v : {&m_MinAnchor, &m_MaxAnchor, &m_MinPivot, &m_MaxPivot}) in.Vec3(*v);
  in.F32(m_MinRotation);
  in.F32(m_MaxRotation);
  in.Vec3(m_MinScale);
  in.Vec3(m_MaxScale);
  in.Bool(m_ProportionalScale);
  in.Vec3(m_MinShear);
  in.Vec3(m_MaxShear);
  for (float* f : {&m_MinBeforeShearRotation, &m_MaxBeforeShearRotation, &m_MinAlpha, &m_MaxAlpha}) in.F32(*f);
  // The minimum of each channel comes first in the file.
  for (float* f : {&m_MinRedTint, &m_MaxRedTint, &m_MinBlueTint, &m_MaxBlueTint, &m_MinGreenTint, &m_MaxGreenTint}) {
    in.F32(*f);
  }
  in.Bool(m_ProportionalColorChange);
  in.F32(m_MinLightness);
  in.F32(m_MaxLightness);
  in.F32(m_AccelerateToOriginSpeed);
  // These flags have their own order, scale before anchor and blue before green, which differs
  // from the order of the values above. A set flag makes UpdateParticleChangeState leave that
  // value as the particle already has it.
  for (bool* b : {&m_UseExistingScaleX, &m_UseExistingScaleY, &m_UseExistingAnchorX, &m_UseExistingAnchorY,
                  &m_UseExistingRotation, &m_UseExistingVelocityDirectionChange, &m_UseExistingPivotX,
                  &m_UseExistingPivotY, &m_UseExistingRedTint, &m_UseExistingBlueTint, &m_UseExistingGreenTint,
                  &m_UseExistingShearX, &m_UseExistingShearY, &m_UseExistingAlpha, &m_UseExistingLightness,
                  &m_UseExistingAccelerationSpeed, &m_UseExistingAccelerationDirection}) {
    in.Bool(*b);
  }
}

// ---------------------------------------------------------------------------------------
// Emitter: life cycle

TParticleEmitter::TParticleEmitter(TBinaryReader& in, bool base) {
  // The sprite must exist before Decode, which loads the image into it.
  CreateSprite(m_Sprite);
  Decode(in, base);
  m_IsRenderingEmitterShape = false;
  m_AttachedTo3DObject = false;
  m_UpdateOldPosition = false;
  // StartEmitter, StopEmitter and the listener methods use both carriers without a null check, so
  // they are made here even when nobody listens.
  m_OnStartEmitterCallBackDelayAnim = NewCarrier();
  m_OnStopEmitterCallBackDelayAnim = NewCarrier();
}

void TParticleEmitter::Decode(TBinaryReader& in, bool base) {
  m_EmitterID.clear();
  in.Name(m_EmitterType);
  in.I32(m_NumMaxParticles);
  const std::string emitter = "emitter \"" + m_EmitterType + "\": ";
  // The pool size is checked before the resize below, where a negative count cast to size_t would
  // become an enormous one.
  if (m_NumMaxParticles < 0) in.Refuse(emitter + "a pool of " + std::to_string(m_NumMaxParticles) + " particles");
  if (m_NumMaxParticles > kMaxParticlePool) {
    in.Refuse(emitter + "a pool of " + std::to_string(m_NumMaxParticles) + " particles, beyond the limit of " +
              std::to_string(kMaxParticlePool));
  }
  in.F32(m_StartDuration);
  // (NaN and negative durations pre-run nothing.)
  if (m_StartDuration > kMaxStartDuration) {
    in.Refuse(emitter + "a start duration of " + std::to_string(m_StartDuration) + " ms, beyond the limit of " +
              std::to_string(static_cast<int>(kMaxStartDuration)) + " ms");
  }
  in.Name(m_SpritePath);
  in.Bool(m_AdditiveBlend);
  in.Vec3(m_Position);
  in.F32(m_OutputDirectionAngle);
  in.Vec3(m_OutputDirection);
  in.F32(m_OutputArc);
  in.F32(m_GravityDirectionAngle);
  in.Vec3(m_GravityDirection);
  in.F32(m_GravityAcceleration);
  in.F32(m_EmitterDuration);
  in.Bool(m_IsLooping);
  in.F32(m_ParticlesPerSec);
  in.Bool(m_UseParticlePositionAsOutputAngleStart);
  in.Bool(m_UseParticlePositionAsStartRotation);
  // Equal positions mean no movement yet, so AddParticle does not spread the first particles along
  // a path.
  m_OldPosition = m_Position;

  // A base emitter's slots stay empty: it never emits, and its pool size costs nothing.
  m_Particles.clear();
  if (!base) {
    // Every slot gets its particle now and keeps it. Spawning and dying only switch m_Active, so
    // the loops over the pool can dereference slots without a null check.
    m_Particles.resize(static_cast<size_t>(m_NumMaxParticles));
    for (auto& slot : m_Particles) slot = std::make_unique<TParticle>();
  }

  m_EmitterShape = CreateEmitterShape(in);
  if (base && m_EmitterShape->GetType() == TImageEmitterShapeType) {
    static_cast<TImageEmitterShape&>(*m_EmitterShape).ClearImageData();
  }
  // The shape is told the scale separately, so each place that installs one (here, the copy
  // constructor and SetEmitterShape) must pass it on.
  m_EmitterShape->SetItemScale(m_ItemScale);

  in.I32(m_NumStages);
  // Spawning reads stage 0 and enters stage 1.
  if (m_NumStages < 2) in.Refuse(std::to_string(m_NumStages) + " particle stages");
  // Stands before the reserve, so that the count is checked against the record size before memory
  // is set aside for it.
  in.CheckUnbounded(m_NumStages, ParticleStageRecordSize, "particle stage");
  m_Stages.clear();
  m_Stages.reserve(static_cast<size_t>(m_NumStages));
  for (int32_t i = 0; i < m_NumStages; ++i) m_Stages.push_back(std::make_unique<TParticleStage>(in));

  if (!base) LoadSpriteWithoutRefreshing(m_SpritePath, "", m_Sprite);

  in.I32(m_NumFrames);
  in.I32(m_NumFramesX);
  in.I32(m_NumFramesY);
  // The cell column is the frame modulo the cells per row.
  if (m_NumFramesX == 0) m_NumFramesX = 1;
  in.F32(m_CellWidth);
  in.F32(m_CellHeight);
  in.F32(m_MinAnimationFrameDelay);
  in.F32(m_MaxAnimationFrameDelay);
  in.Bool(m_LoopAnimation);
  in.Bool(m_RandomStartAnimationFrame);
  // Decoding leaves the emitter stopped with its full duration; Update and Render return at once
  // until StartEmitter is called.
  m_EmitterDurationTimeLeft = m_EmitterDuration;
  m_IsPaused = true;
  m_IsRunning = false;
}

// Copies the settings but not the run: the clone starts stopped, with an empty-handed pool of its
// own and a use count of 0. The pool is sized from m_NumMaxParticles and not from the source's
// slots, which is how a clone of a base emitter gets a working pool. The sprite is loaded again
// from its path because each emitter disposes of its own in the destructor.
TParticleEmitter::TParticleEmitter(const TParticleEmitter& source)
    : TObject(),
      m_NumMaxParticles(source.m_NumMaxParticles),
      m_SpritePath(source.m_SpritePath),
      m_NumStages(source.m_NumStages),
      m_Position(source.m_Position),
      m_OldPosition(source.m_OldPosition),
      m_Rotation(source.m_Rotation),
      m_OutputDirectionAngle(source.m_OutputDirectionAngle),
      m_OutputDirection(source.m_OutputDirection),
      m_OutputArc(source.m_OutputArc),
      m_GravityDirectionAngle(source.m_GravityDirectionAngle),
      m_GravityDirection(source.m_GravityDirection),
      m_GravityAcceleration(source.m_GravityAcceleration),
      m_EmitterDuration(source.m_EmitterDuration),
      m_EmitterDurationTimeLeft(source.m_EmitterDurationTimeLeft),
      m_IsLooping(source.m_IsLooping),
      m_ParticlesPerSec(source.m_ParticlesPerSec),
      m_ElaspedTimeLeft(source.m_ElaspedTimeLeft),
      m_AdditiveBlend(source.m_AdditiveBlend),
      m_EmitterType(source.m_EmitterType),
      m_EmitterID(source.m_EmitterID),
      m_EmitterPositionTransitionOffset(source.m_EmitterPositionTransitionOffset),
      m_UseParticlePositionAsOutputAngleStart(source.m_UseParticlePositionAsOutputAngleStart),
      m_UseParticlePositionAsStartRotation(source.m_UseParticlePositionAsStartRotation),
      m_ItemScale(source.m_ItemScale),
      m_ItemAlpha(source.m_ItemAlpha),
      m_IsRenderingEmitterShape(source.m_IsRenderingEmitterShape),
      m_StartDuration(source.m_StartDuration),
      m_NumFrames(source.m_NumFrames),
      m_NumFramesX(source.m_NumFramesX),
      m_NumFramesY(source.m_NumFramesY),
      m_CellWidth(source.m_CellWidth),
      m_CellHeight(source.m_CellHeight),
      m_MinAnimationFrameDelay(source.m_MinAnimationFrameDelay),
      m_MaxAnimationFrameDelay(source.m_MaxAnimationFrameDelay),
      m_LoopAnimation(source.m_LoopAnimation),
      m_RandomStartAnimationFrame(source.m_RandomStartAnimationFrame),
      m_UseCount(0),
      m_AttachedTo3DObject(source.m_AttachedTo3DObject) {
  m_Particles.resize(static_cast<size_t>(std::max(m_NumMaxParticles, 0)));
  for (auto& slot : m_Particles) slot = std::make_unique<TParticle>();
  CreateSprite(m_Sprite);
  LoadSpriteWithoutRefreshing(m_SpritePath, "", m_Sprite);
  m_Stages.reserve(source.m_Stages.size());
  for (const auto& stage : source.m_Stages) m_Stages.push_back(stage->Clone());
  if (source.m_EmitterShape != nullptr) m_EmitterShape = source.m_EmitterShape->Clone();
  m_OnStartEmitterCallBackDelayAnim = CloneCarrier(*source.m_OnStartEmitterCallBackDelayAnim);
  m_OnStopEmitterCallBackDelayAnim = CloneCarrier(*source.m_OnStopEmitterCallBackDelayAnim);
  m_NumActiveParticles = 0;
  m_UpdateOldPosition = false;
  m_IsPaused = true;
  m_IsRunning = false;
  if (m_EmitterShape != nullptr) m_EmitterShape->SetItemScale(m_ItemScale);
}

std::unique_ptr<TParticleEmitter> TParticleEmitter::Clone() const {
  return std::unique_ptr<TParticleEmitter>(new TParticleEmitter(*this));
}

TParticleEmitter::~TParticleEmitter() { DisposeSprite(m_Sprite); }

// ---------------------------------------------------------------------------------------
// Emitter: settings

void TParticleEmitter::SetEmitterPosition(float x, float y, float z) {
  // AddParticle scatters new particles between the old and the new position. The gap stays until
  // the next call, so setting the same position again closes it. The first call after StartEmitter
  // and before an Update counts as a jump: both positions become equal and no trail is drawn
  // across the distance.
  m_OldPosition = m_Position;
  m_Position.SetVec(x, y, z);
  if (m_UpdateOldPosition) {
    m_UpdateOldPosition = false;
    m_OldPosition = m_Position;
  }
}

void TParticleEmitter::SetEmitterShape(std::unique_ptr<TBaseEmitterShape> shape) {
  // Takes ownership and frees the previous shape. AddParticle asks the shape for every starting
  // position, so one must be in place before the emitter spawns.
  m_EmitterShape = std::move(shape);
  if (m_EmitterShape != nullptr) m_EmitterShape->SetItemScale(m_ItemScale);
}

void TParticleEmitter::SetOnStopEmitterCallBackFunction(TBaseAnimationCallBack callBack) {
  // The listener is attached to the carrier and not to the emitter; StopEmitter starts the carrier
  // only when it has at least one listener.
  m_OnStopEmitterCallBackDelayAnim->AddOnStopAnimationListener(std::move(callBack));
}

void TParticleEmitter::AddOnStopEmitterListener(TBaseAnimationListener* listener) {
  m_OnStopEmitterCallBackDelayAnim->AddOnStopAnimationListener(listener);
}

void TParticleEmitter::UnloadImageFromVRAM() { DisposeSpriteDetailed(m_Sprite, false, true); }

void TParticleEmitter::LoadImageIntoVRAM() { RefreshSpriteData(m_Sprite); }

// ---------------------------------------------------------------------------------------
// Emitter: running

void TParticleEmitter::StartEmitter() {
  // On an emitter that is already spawning, a call only refills the duration and forgets the last
  // move. One that is paused with particles still alive resumes spawning and keeps them.
  m_EmitterDurationTimeLeft = m_EmitterDuration;
  m_UpdateOldPosition = true;
  m_OldPosition = m_Position;
  if (m_IsRunning && !m_IsPaused) return;
  m_IsPaused = false;
  m_ElaspedTimeLeft = 0;
  // Must be set before the loop below, since Update does nothing while it is false. The loop
  // rounds the start duration up to whole steps: 100 ms takes four updates, 132 ms in all.
  m_IsRunning = true;
  // Counted in double: a float counter stops growing long before a huge start duration.
  for (double t = 0; t < m_StartDuration; t += 33) Update(33);
  if (m_OnStartEmitterCallBackDelayAnim->GetNumOnStopAnimationListener() > 0) {
    m_OnStartEmitterCallBackDelayAnim->StartAnimation();
  }
}

void TParticleEmitter::StopEmitter() {
  // A second stop returns here, so the stop carrier is started at most once per run.
  if (!m_IsRunning) return;
  m_IsPaused = true;
  for (auto& p : m_Particles) p->m_Active = false;
  m_NumActiveParticles = 0;
  m_ElaspedTimeLeft = 0;
  m_IsRunning = false;
  if (m_OnStopEmitterCallBackDelayAnim->GetNumOnStopAnimationListener() > 0) {
    // Comes last, when the pool and flags are already reset, so that a listener calling
    // StartEmitter finds a fully stopped emitter.
    m_OnStopEmitterCallBackDelayAnim->StartAnimation();
  }
}

void TParticleEmitter::Update(float frameTime) {
  if (!m_IsRunning) return;
  m_UpdateOldPosition = false;
  if (m_IsPaused) {
    // Spawning has ended; the emitter stops in the first update that finds no particle left, which
    // is the one after the last particle died.
    if (m_NumActiveParticles <= 0) {
      StopEmitter();
      return;
    }
  } else {
    if (!m_IsLooping) {
      m_EmitterDurationTimeLeft -= frameTime;
      // Only later updates see the pause. This one still goes on to spawn what its frame time has
      // earned.
      if (m_EmitterDurationTimeLeft <= 0) m_IsPaused = true;
    }
    // A rate of 0 (or less) never emits; its period would be infinite.
    if (m_ParticlesPerSec > 0) {
      const float period = 1000.0f / m_ParticlesPerSec;
      // Time is in milliseconds, and the part not worth a whole particle is kept. At 50 per second
      // the period is 20 ms: a 33 ms frame earns 1.65, so one particle spawns and 13 ms remain;
      // the next frame has 46 ms, spawns two and leaves 6.
      m_ElaspedTimeLeft += frameTime;
      // Counted in double and kept below 1e12, so that no rate makes the count overflow.
      const double owed = std::trunc(static_cast<double>(m_ElaspedTimeLeft) / 1000.0 * m_ParticlesPerSec);
      int64_t n = owed >= 1 ? static_cast<int64_t>(std::min(owed, 1e12)) : 0;
      // (With n = 0 nothing changes; skipping keeps a rate so small that its period is
      // infinite from turning the accumulator into NaN.)
      if (n > 0) m_ElaspedTimeLeft -= period * static_cast<float>(n);
      for (size_t i = 0; n > 0 && i < m_Particles.size(); ++i) {
        TParticle& p = *m_Particles[i];
        if (p.m_Active) continue;
        AddParticle(p, frameTime);
        --n;
      }
      // Particles that found no free slot are owed to later updates, within half a
      // second's worth.
      const double half = std::trunc(static_cast<double>(m_ParticlesPerSec) / 2);
      if (static_cast<double>(n) > half) n = static_cast<int64_t>(half);
      if (n > 0 && m_ElaspedTimeLeft < 500) {
        m_ElaspedTimeLeft += period * static_cast<float>(n) * static_cast<float>(n);
        if (m_ElaspedTimeLeft > 500) m_ElaspedTimeLeft = 500;
      }
    }
  }
  // Runs after spawning, so a new particle already gets its first step in the update that created
  // it.
  for (auto& slot : m_Particles) {
    if (slot->m_Active) UpdateParticle(*slot, frameTime);
  }
}

void TParticleEmitter::AddParticle(TParticle& p, float frameTime) {
  // Expects an inactive slot. The slot may still hold the values of an earlier particle, so the
  // starting values have to be written afresh here.
  const TParticleStage& s0 = *m_Stages[0];
  const TVec3& scale = m_ItemScale;
  const TVec3 up = UpDirection();
  TTransform& t = p.m_Transform;
  ++m_NumActiveParticles;
  p.m_Active = true;

  TVec3 pos = m_EmitterShape->GetParticlePosition(m_AttachedTo3DObject, scale.m_X);
  // Scaling and rotating come before the move to the emitter's position, so both act about the
  // emitter. In the other order they would swing the point about the scene's origin.
  pos.Scale(scale.m_X).Rotate(m_Rotation).Add(m_Position);
  t.m_Position = pos;

  TVec3& v = p.m_Velocity;
  // Only the direction matters here, because SetLength below replaces the length. An equal scale
  // on both axes thus has no effect, while a scale of (2, 1) bends a direction of (1, 1) to (2,
  // 1), from 45 to about 27 degrees.
  v.SetVec(m_OutputDirection.m_X * scale.m_X, m_OutputDirection.m_Y * scale.m_Y, 0);
  if (m_AttachedTo3DObject) v.m_Y = -v.m_Y;
  const bool awayFromCentre = !pos.Equals(0, 0, 0, kTolerance);
  TVec3 d = pos.GetSub(m_Position);
  d.Normalize();
  if (m_UseParticlePositionAsOutputAngleStart && awayFromCentre) {
    if (m_EmitterShape->GetType() == TCircleEmitterShapeType) {
      v.Rotate(static_cast<TCircleEmitterShape&>(*m_EmitterShape).m_RotationOfLastParticle + 90.0f);
    } else if (d.m_X == 0) {
      if (d.m_Y > 0) v.Rotate(180.0f);
    } else {
      v.Rotate(TurnFromUp(up, d));
    }
  }
  // The arc counts to either side of the direction: with an arc of 30 the turn lies between -30
  // and 30 degrees, and a draw of 0.25 gives -15. The emitter's own rotation is added on top.
  v.Rotate(Random() * 2.0f * m_OutputArc - m_OutputArc + m_Rotation);
  v.SetLength(Pick(s0.m_MinVelocity, s0.m_MaxVelocity));

  p.m_AccelerationDirection = up;
  p.m_AccelerationDirection.Rotate(Pick(s0.m_MinAccelerationDirection, s0.m_MaxAccelerationDirection));
  p.m_AccelerationSpeed = Pick(s0.m_MinAcceleration, s0.m_MaxAcceleration) * scale.m_X;

  t.m_Anchor.m_X = Pick(s0.m_MinAnchor.m_X, s0.m_MaxAnchor.m_X);
  t.m_Anchor.m_Y = Pick(s0.m_MinAnchor.m_Y, s0.m_MaxAnchor.m_Y);
  t.m_Pivot.m_X = Pick(s0.m_MinPivot.m_X, s0.m_MaxPivot.m_X);
  t.m_Pivot.m_Y = Pick(s0.m_MinPivot.m_Y, s0.m_MaxPivot.m_Y);

  float rotation = 0;
  if (m_UseParticlePositionAsStartRotation && awayFromCentre) {
    rotation = (d.m_X == 0 && d.m_Y > 0) ? 180.0f : rotation + TurnFromUp(up, d);
    rotation += Pick(s0.m_MinRotation, s0.m_MaxRotation);
  } else {
    rotation = Pick(s0.m_MinRotation, s0.m_MaxRotation);
  }
  t.SetRotation(rotation);

  // When the emitter has moved, the particle is set back by a random part of that move, which
  // gives an even trail instead of clumps. After a move from x 0 to x 10, a draw of 0.3 puts it 3
  // back, at 7. One draw serves all axes, so the point stays on the line.
  if (!m_OldPosition.Equals(m_Position, kTolerance)) {
    t.m_Position.Sub(m_Position.GetSub(m_OldPosition).Scale(Random()));
  }
  // A random share of one frame's travel keeps particles born in the same update from starting
  // level. At speed 100, with a 33 ms frame and a draw of 0.5, this is 1.65 units.
  t.m_Position.Add(v.GetScale(Random() * frameTime / 1000.0f));

  if (s0.m_ProportionalScale) {
    // One shared draw keeps the proportions: between (1, 2) and (2, 4) the height is twice the
    // width for any r. Separate draws would distort the image.
    const float r = Random();
    t.m_Scale.m_X = PickWith(r, s0.m_MinScale.m_X, s0.m_MaxScale.m_X);
    t.m_Scale.m_Y = PickWith(r, s0.m_MinScale.m_Y, s0.m_MaxScale.m_Y);
  } else {
    t.m_Scale.m_X = Pick(s0.m_MinScale.m_X, s0.m_MaxScale.m_X);
    t.m_Scale.m_Y = Pick(s0.m_MinScale.m_Y, s0.m_MaxScale.m_Y);
  }
  t.m_Shear.m_X = Pick(s0.m_MinShear.m_X, s0.m_MaxShear.m_X);
  t.m_Shear.m_Y = Pick(s0.m_MinShear.m_Y, s0.m_MaxShear.m_Y);
  t.m_Alpha = Pick(s0.m_MinAlpha, s0.m_MaxAlpha);
  if (s0.m_ProportionalColorChange) {
    const float r = Random();
    t.SetRed(PickWith(r, s0.m_MinRedTint, s0.m_MaxRedTint));
    t.SetBlue(PickWith(r, s0.m_MinBlueTint, s0.m_MaxBlueTint));
    t.SetGreen(PickWith(r, s0.m_MinGreenTint, s0.m_MaxGreenTint));
  } else {
    t.SetRed(Pick(s0.m_MinRedTint, s0.m_MaxRedTint));
    t.SetBlue(Pick(s0.m_MinBlueTint, s0.m_MaxBlueTint));
    t.SetGreen(Pick(s0.m_MinGreenTint, s0.m_MaxGreenTint));
  }
  t.m_Lightness = Pick(s0.m_MinLightness, s0.m_MaxLightness);

  p.m_StageIndex = 1;
  // RenderParticle multiplies by this copy taken at birth, whereas movement reads the emitter's
  // current scale.
  p.m_ItemScale = scale;
  p.m_CurrentFrame = m_RandomStartAnimationFrame ? Random(m_NumFrames) : 0;
  p.m_FrameDelayLeft = Pick(m_MinAnimationFrameDelay, m_MaxAnimationFrameDelay);
  // Must stay last: the rates of stage 1 are worked out from the starting values set above.
  UpdateParticleChangeState(p);
}

void TParticleEmitter::UpdateParticleChangeState(TParticle& p) {
  const TParticleStage& s = *m_Stages[static_cast<size_t>(p.m_StageIndex)];
  const TTransform& t = p.m_Transform;
  // Only the random part is cut to whole milliseconds. From 500 to 1000, a draw of 0.5013 gives
  // 250.65, cut to 250, for a life of 750 ms.
  p.m_TimeToLive = std::trunc(Random() * (s.m_MaxTimeToLive - s.m_MinTimeToLive)) + s.m_MinTimeToLive;
  const float T = p.m_TimeToLive / 1000.0f;
  // Every rate below divides by T, so a stage without time has to leave before them.
  if (T == 0) {
    // A stage of no time ends at the next update and changes nothing.
    p.m_AnchorChange.SetVec(0, 0, 0);
    p.m_PivotChange.SetVec(0, 0, 0);
    p.m_ScaleChange.SetVec(0, 0, 0);
    p.m_ShearChange.SetVec(0, 0, 0);
    p.m_AlphaChange = p.m_RedTintChange = p.m_BlueTintChange = p.m_GreenTintChange = p.m_LightnessChange = 0;
    p.m_RotationChange = 0;
    p.m_VelocityDirectionChange = 0;
    return;
  }
  if (!s.m_UseExistingAccelerationDirection) {
    p.m_AccelerationDirection = UpDirection();
    p.m_AccelerationDirection.Rotate(Pick(s.m_MinAccelerationDirection, s.m_MaxAccelerationDirection));
  }
  if (!s.m_UseExistingAccelerationSpeed) {
    p.m_AccelerationSpeed = Pick(s.m_MinAcceleration, s.m_MaxAcceleration) * m_ItemScale.m_X;
  }
  // (target - current) / T, or 0 when the stage keeps the value.
  auto rate = [T](bool keep, float target, float current) { return keep ? 0.0f : (target - current) / T; };
  auto own = [&](bool keep, float min, float max, float current) {
    return keep ? 0.0f : rate(false, Pick(min, max), current);
  };
  p.m_AnchorChange.m_X = own(s.m_UseExistingAnchorX, s.m_MinAnchor.m_X, s.m_MaxAnchor.m_X, t.m_Anchor.m_X);
  p.m_AnchorChange.m_Y = own(s.m_UseExistingAnchorY, s.m_MinAnchor.m_Y, s.m_MaxAnchor.m_Y, t.m_Anchor.m_Y);
  p.m_PivotChange.m_X = own(s.m_UseExistingPivotX, s.m_MinPivot.m_X, s.m_MaxPivot.m_X, t.m_Pivot.m_X);
  p.m_PivotChange.m_Y = own(s.m_UseExistingPivotY, s.m_MinPivot.m_Y, s.m_MaxPivot.m_Y, t.m_Pivot.m_Y);
  if (s.m_ProportionalScale) {
    const float r = (s.m_UseExistingScaleX && s.m_UseExistingScaleY) ? 0.0f : Random();
    p.m_ScaleChange.m_X =
        rate(s.m_UseExistingScaleX, PickWith(r, s.m_MinScale.m_X, s.m_MaxScale.m_X), t.m_Scale.m_X);
    p.m_ScaleChange.m_Y =
        rate(s.m_UseExistingScaleY, PickWith(r, s.m_MinScale.m_Y, s.m_MaxScale.m_Y), t.m_Scale.m_Y);
  } else {
    p.m_ScaleChange.m_X = own(s.m_UseExistingScaleX, s.m_MinScale.m_X, s.m_MaxScale.m_X, t.m_Scale.m_X);
    p.m_ScaleChange.m_Y = own(s.m_UseExistingScaleY, s.m_MinScale.m_Y, s.m_MaxScale.m_Y, t.m_Scale.m_Y);
  }
  p.m_ShearChange.m_X = own(s.m_UseExistingShearX, s.m_MinShear.m_X, s.m_MaxShear.m_X, t.m_Shear.m_X);
  p.m_ShearChange.m_Y = own(s.m_UseExistingShearY, s.m_MinShear.m_Y, s.m_MaxShear.m_Y, t.m_Shear.m_Y);
  p.m_AlphaChange = own(s.m_UseExistingAlpha, s.m_MinAlpha, s.m_MaxAlpha, t.m_Alpha);
  if (s.m_ProportionalColorChange) {
    const bool keepAll = s.m_UseExistingRedTint && s.m_UseExistingBlueTint && s.m_UseExistingGreenTint;
    const float r = keepAll ? 0.0f : Random();
    p.m_RedTintChange = rate(s.m_UseExistingRedTint, PickWith(r, s.m_MinRedTint, s.m_MaxRedTint), t.m_Red);
    p.m_BlueTintChange = rate(s.m_UseExistingBlueTint, PickWith(r, s.m_MinBlueTint, s.m_MaxBlueTint), t.m_Blue);
    p.m_GreenTintChange =
        rate(s.m_UseExistingGreenTint, PickWith(r, s.m_MinGreenTint, s.m_MaxGreenTint), t.m_Green);
  } else {
    p.m_RedTintChange = own(s.m_UseExistingRedTint, s.m_MinRedTint, s.m_MaxRedTint, t.m_Red);
    p.m_BlueTintChange = own(s.m_UseExistingBlueTint, s.m_MinBlueTint, s.m_MaxBlueTint, t.m_Blue);
    p.m_GreenTintChange = own(s.m_UseExistingGreenTint, s.m_MinGreenTint, s.m_MaxGreenTint, t.m_Green);
  }
  p.m_LightnessChange = own(s.m_UseExistingLightness, s.m_MinLightness, s.m_MaxLightness, t.m_Lightness);
  // Rotation and turning are amounts over the stage, not targets.
  p.m_RotationChange = s.m_UseExistingRotation ? 0.0f : Pick(s.m_MinRotation, s.m_MaxRotation) / T;
  p.m_VelocityDirectionChange =
      s.m_UseExistingVelocityDirectionChange
          ? 0.0f
          : Pick(s.m_MinVelocityDirectionChange, s.m_MaxVelocityDirectionChange) / T;
}

void TParticleEmitter::UpdateParticle(TParticle& p, float frameTime) {
  // Expiry is tested before the step, so a particle whose time ran out in the last update was
  // still drawn after it. A particle advances at most one stage per update, and the time overrun
  // is not taken off the next stage.
  if (p.m_TimeToLive <= 0) {
    if (p.m_StageIndex + 1 < static_cast<int32_t>(m_Stages.size())) {
      ++p.m_StageIndex;
      UpdateParticleChangeState(p);
    } else {
      p.m_Active = false;
      --m_NumActiveParticles;
      return;
    }
  }
  const float s = frameTime / 1000.0f;
  const TVec3& scale = m_ItemScale;
  TTransform& t = p.m_Transform;
  p.m_TimeToLive -= frameTime;
  TVec3& v = p.m_Velocity;
  v.Rotate(p.m_VelocityDirectionChange);
  // Mirrors the flip of the vertical axis that AddParticle applies to the starting velocity for
  // emitters attached to a 3D object.
  const float gravityY = m_AttachedTo3DObject ? -m_GravityDirection.m_Y : m_GravityDirection.m_Y;
  // Only gravity is multiplied by the item scale here, since m_AccelerationSpeed already had it
  // applied when it was drawn. Velocity is updated before position, so the step below uses the new
  // velocity.
  v.m_X += p.m_AccelerationDirection.m_X * p.m_AccelerationSpeed * s +
           m_GravityDirection.m_X * m_GravityAcceleration * s * scale.m_X;
  v.m_Y += p.m_AccelerationDirection.m_Y * p.m_AccelerationSpeed * s + gravityY * m_GravityAcceleration * s * scale.m_Y;
  const float pull = m_Stages[static_cast<size_t>(p.m_StageIndex)]->m_AccelerateToOriginSpeed;
  // The pull towards the emitter has the same strength at any distance, because the direction is
  // normalized. A negative value pushes away.
  if (pull != 0) {
    TVec3 d = m_Position.GetSub(t.m_Position);
    d.Normalize();
    v.m_X += d.m_X * s * pull * scale.m_X;
    v.m_Y += d.m_Y * s * pull * scale.m_Y;
  }
  t.m_Position.m_X += v.m_X * s;
  t.m_Position.m_Y += v.m_Y * s;
  t.m_Anchor.m_X += p.m_AnchorChange.m_X * s;
  t.m_Anchor.m_Y += p.m_AnchorChange.m_Y * s;
  t.m_Pivot.m_X += p.m_PivotChange.m_X * s;
  t.m_Pivot.m_Y += p.m_PivotChange.m_Y * s;
  t.m_Scale.m_X += p.m_ScaleChange.m_X * s;
  t.m_Scale.m_Y += p.m_ScaleChange.m_Y * s;
  t.m_Shear.m_X += p.m_ShearChange.m_X * s;
  t.m_Shear.m_Y += p.m_ShearChange.m_Y * s;
  if (p.m_RotationChange != 0) t.SetRotation(t.m_Rotation + p.m_RotationChange * s);
  // The last step of a stage can run past its end, so targets are overshot. Alpha fading from 1 to
  // 0 in 40 ms falls by 25 per second; two updates of 33 ms would take it to -0.65 without the
  // clamp.
  t.m_Alpha = Clamp01(t.m_Alpha + p.m_AlphaChange * s);
  t.m_Lightness = Clamp01(t.m_Lightness + p.m_LightnessChange * s);
  t.SetRed(t.m_Red + p.m_RedTintChange * s);
  t.SetBlue(t.m_Blue + p.m_BlueTintChange * s);
  t.SetGreen(t.m_Green + p.m_GreenTintChange * s);

  // Without looping the animation rests on its last frame, so the wrap to 0 below is reached only
  // when looping. A negative delay holds the current frame for the rest of the particle's life.
  if (m_NumFrames > 1 && p.m_FrameDelayLeft >= 0 && (m_LoopAnimation || p.m_CurrentFrame < m_NumFrames - 1)) {
    p.m_FrameDelayLeft -= frameTime;
    if (p.m_FrameDelayLeft <= 0) {
      p.m_CurrentFrame = p.m_CurrentFrame + 1 >= m_NumFrames ? 0 : p.m_CurrentFrame + 1;
      p.m_FrameDelayLeft = Pick(m_MinAnimationFrameDelay, m_MaxAnimationFrameDelay);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Emitter: drawing

void TParticleEmitter::Render() {
  if (!m_IsRunning) return;
  if (m_IsRenderingEmitterShape && m_EmitterShape != nullptr) {
    m_EmitterShape->Render(m_Position, m_AttachedTo3DObject);
  }
  // One batch serves the whole pool because all particles share this emitter's sprite; they are
  // added in slot order, not by age.
  BeginBatchDrawing(&m_Sprite, m_AdditiveBlend, true, false);
  for (const auto& slot : m_Particles) {
    if (slot->m_Active) RenderParticle(*slot);
  }
  EndBatchDrawing();
}

void TParticleEmitter::RenderParticle(const TParticle& p) {
  static const float kCorners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static const float kDepths[4] = {1, 1, 1, 1};
  static const float kNormals[12] = {};
  const TTransform& t = p.m_Transform;
  // A shared scratch matrix that still holds the result of its last use, hence the reset to
  // identity for each particle.
  TMatrix& m = TmpMatrix2;
  m.MakeIdentityMatrix();
  // Anchor and pivot are both moved to the origin before scaling, shearing and rotating, but only
  // the pivot is added back afterwards. The image therefore turns about their sum, and that point
  // lands on the position plus the pivot: anchor (16, 16) with no pivot puts image point (16, 16)
  // exactly on the position.
  if (!IsZero(t.m_Anchor) || !IsZero(t.m_Pivot)) {
    m.Translate(-(t.m_Anchor.m_X + t.m_Pivot.m_X), -(t.m_Anchor.m_Y + t.m_Pivot.m_Y),
                -(t.m_Anchor.m_Z + t.m_Pivot.m_Z));
  }
  if (!IsOne(t.m_Scale) || !IsOne(m_ItemScale)) {
    m.Scale(t.m_Scale.m_X * p.m_ItemScale.m_X, t.m_Scale.m_Y * p.m_ItemScale.m_Y, 1);
  }
  if (!IsZero(t.m_Shear)) m.Shear(t.m_Shear);
  if (t.m_Rotation != 0) m.Rotate(t.m_Rotation);
  if (!IsZero(t.m_Position) || !IsZero(t.m_Pivot) || !IsZero(m_EmitterPositionTransitionOffset)) {
    m.Translate(t.m_Position.GetAdd(t.m_Pivot).Add(m_EmitterPositionTransitionOffset));
  }
  const int32_t columns = m_NumFramesX;
  // Frames run along a row of the sheet and then down. With 4 by 2 cells, frame 5 is column 1, row
  // 1, so its u runs from 0.25 to 0.5 and its v from 0.5 to 1.
  const int32_t column = p.m_CurrentFrame % columns;
  const int32_t row = p.m_CurrentFrame / columns;
  const float left = static_cast<float>(column) / static_cast<float>(columns);
  const float right = static_cast<float>(column + 1) / static_cast<float>(columns);
  const float top = static_cast<float>(row) / static_cast<float>(m_NumFramesY);
  const float bottom = static_cast<float>(row + 1) / static_cast<float>(m_NumFramesY);
  // The corner order must match kCorners, or the image would be drawn twisted or mirrored.
  const float uvs[8] = {left, top, right, top, right, bottom, left, bottom};
  const bool flat = !m_AttachedTo3DObject;
  // m_ItemAlpha fades the emitter as a whole without touching the particles' own alpha: 0.5 on
  // both sides gives 0.25.
  AddBatchedBlit(ColourByte(t.m_Red), ColourByte(t.m_Green), ColourByte(t.m_Blue), t.m_Lightness,
                 t.m_Alpha * m_ItemAlpha, flat ? 1024 : 1, flat ? 768 : 1, m, m_CellWidth, m_CellHeight, kCorners,
                 nullptr, uvs, kDepths, kNormals);
}
