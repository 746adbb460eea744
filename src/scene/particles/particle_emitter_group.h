#pragma once
// One or more particle emitters bound to a scene node. The node hands its groups the
// world position of its anchor point, its scale and its rotation every frame; a group
// places, turns and scales its emitters from them (with offsets of its own) and draws
// them below or above the node.
//
// A group references its emitters; the particle engine owns the registered ones. A group
// freed with m_CleanUpEmittersOnDestroy set deletes from the engine exactly the emitters
// that are registered there as its own, and frees directly the clones it made whose
// registration was refused, so it never frees another group's emitter.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/base_object.h"
#include "platform/vectors.h"

class TParticleEmitter;

class TParticleEmitterGroup : public TObject {
 public:
  TParticleEmitterGroup(bool renderAbove, bool inheritAlpha);
  // Holds the emitter when one is given.
  TParticleEmitterGroup(TParticleEmitter* emitter, bool renderAbove, bool inheritAlpha);
  // Clones every emitter of the source under its ID + " Clone", registered in the game
  // engine's particle engine; the settings are copied.
  explicit TParticleEmitterGroup(const TParticleEmitterGroup& source);
  ~TParticleEmitterGroup() override;
  TParticleEmitterGroup& operator=(const TParticleEmitterGroup&) = delete;
  std::unique_ptr<TParticleEmitterGroup> Clone() const { return std::make_unique<TParticleEmitterGroup>(*this); }

  // Appends the emitter; none is ignored.
  void AddEmitter(TParticleEmitter* emitter);
  TParticleEmitter* GetEmitter(int32_t index) const;
  int32_t GetNumEmitters() const { return static_cast<int32_t>(m_ParticleEmitters.size()); }

  // Places every emitter at the node position plus the offset (turned by the node's
  // rotation and scaled by its scale), sets rotation and item scale, and updates it.
  void Update(const TVec3& nodePosition, const TVec3& nodeScale, float nodeRotation, float frameTime);
  void Render(float nodeAlpha);
  void SetAttachedTo3DObject();
  void StartGroup();
  void PauseGroup();
  void StopGroup();
  void UnloadImageFromVRAM();
  void LoadImageIntoVRAM();

  std::vector<TParticleEmitter*> m_ParticleEmitters;
  bool m_RenderAboveSceneNode = false;
  bool m_CleanUpEmittersOnDestroy = true;
  TVec3 m_EmitterPositionOffset{0, 0, 0};
  TVec3 m_EmitterScaleOffset{1, 1, 1};
  float m_EmitterRotationOffset = 0;
  bool m_NodeInheritAlpha = false;
  bool m_InheritRotationForOutput = true;

 private:
  // Clones this group made whose registration was refused: nobody else holds them.
  std::unordered_set<TParticleEmitter*> m_UnregisteredClones;
};
