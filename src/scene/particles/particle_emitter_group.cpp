/*
 * Feeds a scene node's placement and alpha to a list of emitters and settles who frees them.
 * Update works out one position for the whole list, then sets and advances each emitter; Render
 * passes the alpha on before drawing. The list holds plain pointers, so copying and destroying
 * have to agree on ownership: a copy registers its clones with the engine or notes them in
 * m_UnregisteredClones, and the destructor reads that set to choose how to free each one.
 */
#include "scene/particles/particle_emitter_group.h"

#include <memory>

#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"

TParticleEmitterGroup::TParticleEmitterGroup(bool renderAbove, bool inheritAlpha)
    : m_RenderAboveSceneNode(renderAbove), m_NodeInheritAlpha(inheritAlpha) {}

TParticleEmitterGroup::TParticleEmitterGroup(TParticleEmitter* emitter, bool renderAbove, bool inheritAlpha)
    : TParticleEmitterGroup(renderAbove, inheritAlpha) {
  AddEmitter(emitter);
}

TParticleEmitterGroup::TParticleEmitterGroup(const TParticleEmitterGroup& source)
    : TObject(),
      m_RenderAboveSceneNode(source.m_RenderAboveSceneNode),
      m_CleanUpEmittersOnDestroy(source.m_CleanUpEmittersOnDestroy),
      m_EmitterPositionOffset(source.m_EmitterPositionOffset),
      m_EmitterScaleOffset(source.m_EmitterScaleOffset),
      m_EmitterRotationOffset(source.m_EmitterRotationOffset),
      m_NodeInheritAlpha(source.m_NodeInheritAlpha),
      m_InheritRotationForOutput(source.m_InheritRotationForOutput) {
  for (const TParticleEmitter* emitter : source.m_ParticleEmitters) {
    std::unique_ptr<TParticleEmitter> clone = emitter->Clone();
    // The suffix keeps the clone's name apart from its source's in the engine's table. A copy of
    // "Smoke" is "Smoke Clone"; a second copy made while that one is still registered asks for the
    // same name and is refused.
    clone->m_EmitterID += " Clone";
    TParticleEmitter* copy = clone.release();
    // A taken name is logged by the engine; the clone then stays this group's alone.
    if (ActiveParticleEngine == nullptr || ActiveParticleEngine->AddEmitter(copy->m_EmitterID, copy) == nullptr) {
      m_UnregisteredClones.insert(copy);
    }
    m_ParticleEmitters.push_back(copy);
  }
}

TParticleEmitterGroup::~TParticleEmitterGroup() {
  if (!m_CleanUpEmittersOnDestroy) return;
  while (!m_ParticleEmitters.empty()) {
    TParticleEmitter* emitter = m_ParticleEmitters.front();
    // The entry leaves the list before its emitter is freed, so the list does not hold a dead
    // pointer.
    m_ParticleEmitters.erase(m_ParticleEmitters.begin());
    if (m_UnregisteredClones.erase(emitter) > 0) {
      delete emitter;
    } else if (ActiveParticleEngine != nullptr && ActiveParticleEngine->GetEmitter(emitter->m_EmitterID) == emitter) {
      // Only when the name is registered to this very emitter: a refused clone's name
      // belongs to someone else.
      ActiveParticleEngine->DeleteEmitter(emitter->m_EmitterID);
    }
  }
}

void TParticleEmitterGroup::AddEmitter(TParticleEmitter* emitter) {
  // Keeping null out here lets the loops below use every entry without a check.
  if (emitter != nullptr) m_ParticleEmitters.push_back(emitter);
}

TParticleEmitter* TParticleEmitterGroup::GetEmitter(int32_t index) const {
  if (index < 0 || index >= GetNumEmitters()) return nullptr;
  return m_ParticleEmitters[static_cast<size_t>(index)];
}

void TParticleEmitterGroup::Update(const TVec3& nodePosition, const TVec3& nodeScale, float nodeRotation,
                                   float frameTime) {
  // The offset is turned first and scaled along the unturned axes afterwards, so under uneven
  // scale the order matters. With no rotation, offset (10, 0), scale (2, 1) and node (100, 50)
  // give (120, 50).
  TVec3 offset = m_EmitterPositionOffset;
  offset.Rotate(nodeRotation);
  offset.SetVec(offset.m_X * nodeScale.m_X, offset.m_Y * nodeScale.m_Y, offset.m_Z * nodeScale.m_Z);
  const TVec3 at = nodePosition.GetAdd(offset);
  for (TParticleEmitter* emitter : m_ParticleEmitters) {
    emitter->SetEmitterPosition(at.m_X, at.m_Y, at.m_Z);
    // The flag governs only this angle; the position offset above turns with the node either way.
    // With offset 15 and node 30, the result is 45, or 15 when the flag is off.
    emitter->m_Rotation = m_EmitterRotationOffset + (m_InheritRotationForOutput ? nodeRotation : 0.0f);
    emitter->SetItemScale(nodeScale.m_X * m_EmitterScaleOffset.m_X, nodeScale.m_Y * m_EmitterScaleOffset.m_Y,
                          nodeScale.m_Z * m_EmitterScaleOffset.m_Z);
    emitter->Update(frameTime);
  }
}

void TParticleEmitterGroup::Render(float nodeAlpha) {
  for (TParticleEmitter* emitter : m_ParticleEmitters) {
    // Written at every draw, so an item alpha set elsewhere lasts only until the group next
    // renders.
    emitter->m_ItemAlpha = m_NodeInheritAlpha ? nodeAlpha : 1.0f;
    emitter->Render();
  }
}

void TParticleEmitterGroup::SetAttachedTo3DObject() {
  // Marks only the emitters held now; one added later keeps its own flag.
  for (TParticleEmitter* emitter : m_ParticleEmitters) emitter->m_AttachedTo3DObject = true;
}

void TParticleEmitterGroup::StartGroup() {
  for (TParticleEmitter* emitter : m_ParticleEmitters) emitter->StartEmitter();
}

void TParticleEmitterGroup::PauseGroup() {
  for (TParticleEmitter* emitter : m_ParticleEmitters) emitter->PauseEmitter();
}

void TParticleEmitterGroup::StopGroup() {
  for (TParticleEmitter* emitter : m_ParticleEmitters) emitter->StopEmitter();
}

void TParticleEmitterGroup::UnloadImageFromVRAM() {
  for (TParticleEmitter* emitter : m_ParticleEmitters) emitter->UnloadImageFromVRAM();
}

void TParticleEmitterGroup::LoadImageIntoVRAM() {
  for (TParticleEmitter* emitter : m_ParticleEmitters) emitter->LoadImageIntoVRAM();
}
