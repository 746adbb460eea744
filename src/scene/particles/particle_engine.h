#pragma once
// The one registry of particle emitters. At start-up it reads every emitter record of
// the particle files named in "data\particles\ParticleFiles.ini" into a table of base
// emitters keyed by type name; these are templates without particles or image. Content
// asks for live emitters: clones registered under names of their own, attached to nodes
// through emitter groups or driven here by name. Both tables ignore letter case.
//
// The engine owns every base emitter and every registered live emitter.
//
// Threads: files load on the loading thread before the main loop uses the engine; later
// the loading thread registers clones while a screen set loads and the main thread looks
// emitters up, updates and draws them. The live table is therefore locked; the base
// table does not change after loading.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base_object.h"

class TParticleEmitter;
class tStringHash;

// The number of live particles of the whole process; ClearParticles resets it.
extern int32_t NumActiveParticles;

class TParticleEngine : public TObject {
 public:
  // With loadAll, reads every particle file at once. loadingPercentage, when given, is
  // the loading screen's progress, which decoding advances by up to 60 points.
  explicit TParticleEngine(bool loadAll = false, std::atomic<int32_t>* loadingPercentage = nullptr);
  // Frees every live emitter, then every base emitter.
  ~TParticleEngine() override;
  TParticleEngine(const TParticleEngine&) = delete;
  TParticleEngine& operator=(const TParticleEngine&) = delete;

  // Reads every file of the list; a file that is missing, cut short or refused is named
  // in the log with the cause and skipped (the game goes on without its emitters).
  void LoadAllDatFiles();
  // The count field of the file, or 0 (logged) when its version is not 7. A file that
  // cannot be opened raises EEngineError with the cause (TOpenContentFile::Problem).
  int32_t GetNumEmitters(const std::string& fileName);
  // Decodes every record of the file into the base table. A file that cannot be opened
  // raises EEngineError with the cause, as above; one cut short raises "Error reading out
  // of EOF"; either adds none of its records; a record that
  // breaks its format is logged and ends the file (the records before it are kept, the
  // ones after it cannot be located).
  void LoadDatFile(const std::string& fileName);

  // Registers a ready emitter under the name (its own ID unchanged): it, or null when the
  // name is taken (logged). The engine takes the emitter over only when it answers it.
  TParticleEmitter* AddEmitter(const std::string& name, TParticleEmitter* emitter);
  // Clones the base emitter under the name: the clone, or null (logged) when the base is
  // missing or the name taken. Without keepImageUnloaded its image is uploaded at once.
  TParticleEmitter* AddEmitter(const std::string& name, const std::string& baseName, bool keepImageUnloaded,
                               bool attachedTo3DObject);
  void DeleteEmitter(const std::string& name);
  TParticleEmitter* GetEmitter(const std::string& name) const;
  // The base emitter of the type, or null.
  TParticleEmitter* GetBaseEmitter(const std::string& type) const;
  int32_t GetNumBaseEmitters() const;

  // These do nothing for a name without a live emitter.
  void StartEmitter(const std::string& name);
  void StopEmitter(const std::string& name);
  void PauseEmitter(const std::string& name);
  void SetEmitterPosition(const std::string& name, float x, float y);
  void SetEmitterRotation(const std::string& name, float degrees);
  void SetEmitterTransitionOffsetPosition(const std::string& name, float x, float y);
  void SetEmitterItemScale(const std::string& name, float x, float y);
  void SetEmitterItemAlpha(const std::string& name, float alpha);
  void UpdateEmitter(const std::string& name, float frameTime);
  void Render(const std::string& name);

  // The particles alive in all live emitters.
  int32_t GetNumActiveParticles() const;

  int32_t m_TotalEmitterCount = 0;

 private:
  // Reads version, count and records at the position into the base table.
  void DecodeEmitters(int32_t handle, int32_t& position, int64_t size, bool base, const std::string& fileName = {});
  void SetLoadingPercentage(int32_t value);
  int32_t LoadingPercentageNow() const;

  std::unique_ptr<tStringHash> m_BaseEmitters;
  std::unique_ptr<tStringHash> m_Emitters;
  // Guards m_Emitters.
  mutable std::recursive_mutex m_EmittersLock;
  std::atomic<int32_t>* m_LoadingPercentage;
};

// The game engine's particle engine, for the scene nodes and emitter groups; null while
// there is none.
extern TParticleEngine* ActiveParticleEngine;
