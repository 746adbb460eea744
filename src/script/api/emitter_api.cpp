#include "script/api/emitter_api.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/level_file.h"
#include "core/world.h"
#include "platform/logger.h"
#include "platform/utilities.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"

namespace {

constexpr size_t kSlotNameLength = 255;

// An emitter a script made, and the screen set it was made in.
struct TScriptEmitter {
  std::string name;
  std::string screenSet;
};
std::vector<TScriptEmitter> ScriptEmitters;

TItemCoreStuff* Current() { return GetWorldItem(CurrentItem); }

// The engine's emitter of exactly this name; the engine's own look-up ignores case. The
// operations then go through the engine by name, under its lock.
TParticleEmitter* Exact(const std::string& name) {
  TParticleEngine* particles = ActiveParticleEngine;
  if (particles == nullptr) return nullptr;
  TParticleEmitter* emitter = particles->GetEmitter(name);
  return emitter != nullptr && emitter->m_EmitterID == name ? emitter : nullptr;
}

// Forgets the script-made emitters that no longer live, then counts those of the
// current screen set.
int32_t LiveScriptEmitters() {
  std::erase_if(ScriptEmitters, [](const TScriptEmitter& e) { return Exact(e.name) == nullptr; });
  return static_cast<int32_t>(std::count_if(ScriptEmitters.begin(), ScriptEmitters.end(), [](const TScriptEmitter& e) {
    return e.screenSet == loadedScreenSetFile;
  }));
}

void DeleteExact(const std::string& name) {
  if (Exact(name) != nullptr) ActiveParticleEngine->DeleteEmitter(name);
}

// The first slot of the current item that holds the name; -1 when none does.
int32_t SlotOf(const TItemCoreStuff& item, const std::string& name) {
  for (size_t e = 0; e < item.m_Emitters.size(); ++e)
    if (item.m_Emitters[e] == name) return static_cast<int32_t>(e);
  return -1;
}

void SetSlotFlag(const std::string& name, std::array<bool, kMaxItemEmitters> TItemCoreStuff::*flags, bool value) {
  TItemCoreStuff* item = Current();
  if (item == nullptr) return;
  const int32_t slot = SlotOf(*item, name);
  if (slot >= 0) ((*item).*flags)[static_cast<size_t>(slot)] = value;
}

}  // namespace

void CreateEmitter(const std::string& vEmitterID, const std::string& vEmitterType, bool vRenderAboveItem,
                   bool vInheritRotation, bool vInheritScale, bool vInheritAlpha, int32_t vIndex) {
  if (vIndex < 0 || vIndex >= kMaxItemEmitters) return;
  TItemCoreStuff* item = Current();
  if (item == nullptr) return;
  const auto slot = static_cast<size_t>(vIndex);
  // An occupied slot frees the emitter of the new name, so that a script can make an
  // emitter again under its name in its slot; the slot's previous emitter, when it had
  // another name, lives on untied to the item.
  if (!item->m_Emitters[slot].empty()) DeleteExact(vEmitterID);
  item->m_Emitters[slot] = vEmitterID.substr(0, kSlotNameLength);
  item->m_RenderEmitterAboveItem[slot] = vRenderAboveItem;
  item->m_EmitterInheritItemRotation[slot] = vInheritRotation;
  item->m_EmitterInheritItemScale[slot] = vInheritScale;
  item->m_EmitterInheritItemAlpha[slot] = vInheritAlpha;
  if (TParticleEngine* particles = ActiveParticleEngine) {
    if (LiveScriptEmitters() >= kMaxScriptEmitters) {
      LogError("CreateEmitter: " + std::to_string(kMaxScriptEmitters) +
                   " emitters made by scripts live already in this screen set, not making " + vEmitterID,
               "ScriptAPI");
    } else if (particles->AddEmitter(vEmitterID, vEmitterType, false, false) != nullptr) {
      ScriptEmitters.push_back({vEmitterID, loadedScreenSetFile});
    }
  }
  item->m_NumEmitters = static_cast<int32_t>(
      std::count_if(item->m_Emitters.begin(), item->m_Emitters.end(), [](const std::string& n) { return !n.empty(); }));
}

void DeleteEmitter(const std::string& vEmitterID) {
  if (TItemCoreStuff* item = Current()) {
    const int32_t slot = SlotOf(*item, vEmitterID);
    if (slot >= 0) {
      item->m_Emitters[static_cast<size_t>(slot)].clear();
      item->m_NumEmitters -= 1;
    }
  }
  DeleteExact(vEmitterID);
}

void StartEmitter(const std::string& vEmitterID) {
  if (Exact(vEmitterID) != nullptr) ActiveParticleEngine->StartEmitter(vEmitterID);
}
void StopEmitter(const std::string& vEmitterID) {
  if (Exact(vEmitterID) != nullptr) ActiveParticleEngine->StopEmitter(vEmitterID);
}
void PauseEmitter(const std::string& vEmitterID) {
  if (Exact(vEmitterID) != nullptr) ActiveParticleEngine->PauseEmitter(vEmitterID);
}
void UpdateEmitter(const std::string& vEmitterID) {
  if (Exact(vEmitterID) != nullptr) ActiveParticleEngine->UpdateEmitter(vEmitterID, FrameElapsedTime);
}
bool DoesEmitterExist(const std::string& vEmitterID) { return Exact(vEmitterID) != nullptr; }

void SetRenderEmitterAboveItem(const std::string& vEmitterID, bool vRenderAboveItem) {
  SetSlotFlag(vEmitterID, &TItemCoreStuff::m_RenderEmitterAboveItem, vRenderAboveItem);
}
void SetEmitterInheritRotation(const std::string& vEmitterID, bool vInheritRotation) {
  SetSlotFlag(vEmitterID, &TItemCoreStuff::m_EmitterInheritItemRotation, vInheritRotation);
}
void SetEmitterInheritScale(const std::string& vEmitterID, bool vInheritScale) {
  SetSlotFlag(vEmitterID, &TItemCoreStuff::m_EmitterInheritItemScale, vInheritScale);
}
void SetEmitterInheritAlpha(const std::string& vEmitterID, bool vInheritAlpha) {
  SetSlotFlag(vEmitterID, &TItemCoreStuff::m_EmitterInheritItemAlpha, vInheritAlpha);
}
