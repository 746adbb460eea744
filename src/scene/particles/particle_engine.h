#pragma once
// The registry of named particle emitters.
//
// LEAST FORM: the engine creates and frees it and reads the number of live particles;
// the emitters, their files and their rendering come with the particle unit proper,
// which replaces this file.
#include <cstdint>

// The number of live particles of the whole process; ClearParticles resets it.
extern int32_t NumActiveParticles;

class TParticleEngine {
 public:
  TParticleEngine() = default;
  virtual ~TParticleEngine() = default;
  TParticleEngine(const TParticleEngine&) = delete;
  TParticleEngine& operator=(const TParticleEngine&) = delete;

  int32_t GetNumActiveParticles() const { return NumActiveParticles; }
};
