#pragma once
// Script API: particle emitters tied to scene items. Every item has ten emitter slots
// (an emitter name and four flags each); the world moves a slot's emitter with its item
// and the scene draws it just below or just above the item. CreateEmitter and
// DeleteEmitter fill and free slots of the current item (the item of the running
// event) and make or free the emitter in the particle engine; the flag setters change
// the current item's first slot of that name; start, stop, pause, update and the
// existence test reach the engine's emitter of that name, with or without a slot.
//
// Emitter names compare exactly, letter case included, in the slots and in the engine:
// an engine emitter whose name differs only in case is not the one named.
//
// What a script cannot make grow without bound:
//  - CreateEmitter ignores a slot index outside 0..9;
//  - at most kMaxScriptEmitters emitters made by scripts live at once per screen set; a
//    create past that logs an error and makes no emitter (the slot is still filled, as
//    for any create the engine refuses).
#include <cstdint>
#include <string>

constexpr int32_t kMaxScriptEmitters = 64;

void CreateEmitter(const std::string& vEmitterID, const std::string& vEmitterType, bool vRenderAboveItem,
                   bool vInheritRotation, bool vInheritScale, bool vInheritAlpha, int32_t vIndex);
void DeleteEmitter(const std::string& vEmitterID);
void StartEmitter(const std::string& vEmitterID);
void StopEmitter(const std::string& vEmitterID);
void PauseEmitter(const std::string& vEmitterID);
// Advances the emitter by the frame time once more, on top of the world's own step.
void UpdateEmitter(const std::string& vEmitterID);
bool DoesEmitterExist(const std::string& vEmitterID);
void SetRenderEmitterAboveItem(const std::string& vEmitterID, bool vRenderAboveItem);
void SetEmitterInheritRotation(const std::string& vEmitterID, bool vInheritRotation);
void SetEmitterInheritScale(const std::string& vEmitterID, bool vInheritScale);
void SetEmitterInheritAlpha(const std::string& vEmitterID, bool vInheritAlpha);
