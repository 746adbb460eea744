// Particle files and their list: the input is ParticleFiles.ini, a zero byte, then the
// binary emitter file "data\particles\in.dat" (without a zero byte, the whole input is the
// emitter file). Both readers take it; whatever is decoded keeps its pool and start
// duration within their limits, and a live copy of the first emitter starts and runs.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/factorials.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"

namespace {

// The name of the file's first record, where the record starts (version and count first).
std::string FirstType(const std::string& bytes) {
  if (bytes.size() < 9) return {};
  const size_t length = static_cast<unsigned char>(bytes[8]);
  return bytes.substr(9, length);
}

void CheckAndRun(TParticleEngine& engine, const std::string& type) {
  if (type.empty()) return;
  const TParticleEmitter* base = engine.GetBaseEmitter(type);
  if (base == nullptr) return;
  FUZZ_CHECK(base->m_NumMaxParticles >= 0 && base->m_NumMaxParticles <= kMaxParticlePool);
  FUZZ_CHECK(!(base->m_StartDuration > kMaxStartDuration));
  // A rate beyond a particle per millisecond only fills the pool at once.
  TParticleEmitter* live = engine.AddEmitter("Live", type, true, false);
  FUZZ_CHECK(live != nullptr);
  FUZZ_CHECK(live->m_Particles.size() == static_cast<size_t>(base->m_NumMaxParticles));
  live->StartEmitter();
  for (int i = 0; i < 3; ++i) live->Update(33);
  FUZZ_CHECK(live->m_NumActiveParticles >= 0 && live->m_NumActiveParticles <= live->m_NumMaxParticles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InitFactorialArray();
    std::filesystem::create_directories(fuzz::Folder() + "/data/particles");
    return true;
  }();
  (void)ready;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string emitters = zero == std::string::npos ? input : input.substr(zero + 1);
  fuzz::Put("data/particles/in.dat", emitters);
  try {
    TParticleEngine engine;
    engine.LoadDatFile("data\\particles\\in.dat");
    CheckAndRun(engine, FirstType(emitters));
  } catch (const std::exception&) {
  }
  if (zero != std::string::npos) {
    fuzz::Put("data/particles/ParticleFiles.ini", input.substr(0, zero));
    try {
      TParticleEngine engine(true);
      CheckAndRun(engine, FirstType(emitters));
    } catch (const std::exception&) {
    }
    std::filesystem::remove(fuzz::Folder() + "/data/particles/ParticleFiles.ini");
  }
  return 0;
}
