/*
 * Loads emitter templates from files into one name table and hands out live clones through a
 * second. Loading runs in two passes: GetNumEmitters sums the record counts, then LoadDatFile
 * decodes through DecodeEmitters, which needs that sum to size its progress steps. AddEmitter
 * registers a ready emitter or clones a template, and the by-name calls find the live emitter and
 * act on it while holding m_EmittersLock. Templates are read without a lock, so loading has to be
 * finished before other threads ask for clones.
 */
#include "scene/particles/particle_engine.h"

#include <cmath>
#include <vector>

#include "platform/archive.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/hash_map.h"
#include "platform/logger.h"
#include "platform/open_content_file.h"
#include "platform/os/ini_file.h"
#include "scene/particles/particle_emitter.h"

int32_t NumActiveParticles = 0;
TParticleEngine* ActiveParticleEngine = nullptr;

namespace {

constexpr int32_t kParticleFileVersion = 7;
const char* const kListFile = "data\\particles\\ParticleFiles.ini";
const char* const kInvalidFormat = "Error Decoding Emitter: Invalid Particle Format ";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TParticleEngine::TParticleEngine(bool loadAll, std::atomic<int32_t>* loadingPercentage)
    : m_BaseEmitters(std::make_unique<tStringHash>(false, 500)),
      m_Emitters(std::make_unique<tStringHash>(false, 500)),
      m_LoadingPercentage(loadingPercentage) {
  // Loading comes last because decoding writes to the base table and to the progress counter.
  if (loadAll) LoadAllDatFiles();
}

TParticleEngine::~TParticleEngine() {
  {
    // The inner scope releases the lock before the mutex itself is destroyed with the other
    // members.
    std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);
    m_Emitters->deleteAll();
  }
  m_BaseEmitters->deleteAll();
}

// ---------------------------------------------------------------------------------------
// Files

void TParticleEngine::LoadAllDatFiles() {
  std::vector<std::string> files;
  {
    const std::string path = pck_LoadFile(kListFile, true);
    {
      // An empty path means no file was handed out, so the list is opened under its plain name.
      // The reader's scope ends before pck_EndFile gives the file back.
      TIniFile ini(path.empty() ? std::string(kListFile) : path);
      for (int32_t n = 0;; ++n) {
        const std::string section = "Particle File " + std::to_string(n);
        // The first missing number ends the list: with sections 0, 1 and 3, section 3 is not read.
        // A section with an empty FilePath is passed over without ending it.
        if (!ini.SectionExists(section)) break;
        const std::string file = ini.ReadString(section, "FilePath", "");
        if (!file.empty()) files.push_back(file);
      }
    }
    if (!path.empty()) pck_EndFile(path);
  }
  // A file that is missing, cut short or refused is named and skipped: the game starts
  // without its emitters.
  std::vector<std::string> readable;
  // First pass: every count has to be known before any record is decoded, since the progress step
  // divides by the total. A file of another version counts as 0 but still goes on to the second
  // pass, where its version is logged again.
  for (const std::string& file : files) {
    try {
      const int32_t count = GetNumEmitters(file);
      // Counts come from the files: their sum wraps like the 32-bit total it is.
      m_TotalEmitterCount =
          static_cast<int32_t>(static_cast<uint32_t>(m_TotalEmitterCount) + static_cast<uint32_t>(count));
      readable.push_back(file);
    } catch (const std::exception& error) {
      LogError("Particle file " + Quoted(file) + " cannot be read (" + error.what() + "); its emitters are skipped",
               "LoadAllDatFiles");
    }
  }
  // Second pass. Each file has its own try block, so a failure does not stop the files after it.
  for (const std::string& file : readable) {
    try {
      LoadDatFile(file);
    } catch (const std::exception& error) {
      LogError("Particle file " + Quoted(file) + " cannot be read (" + error.what() + "); its emitters are skipped",
               "LoadAllDatFiles");
    }
  }
}

int32_t TParticleEngine::GetNumEmitters(const std::string& fileName) {
  TOpenContentFile file(fileName, true);
  if (file.handle() < 0) throw EEngineError(file.Problem());
  int32_t position = 0;
  int32_t version = 0;
  // Each read moves position forward, so the version has to be read before the count that follows
  // it.
  ReadVariable(version, file.handle(), position, DInteger);
  if (version != kParticleFileVersion) {
    LogError(kInvalidFormat + std::to_string(version), "GetNumEmitters");
    return 0;
  }
  int32_t count = 0;
  ReadVariable(count, file.handle(), position, DInteger);
  return count;
}

void TParticleEngine::LoadDatFile(const std::string& fileName) {
  TOpenContentFile file(fileName, true);
  if (file.handle() < 0) throw EEngineError(file.Problem());
  int32_t position = 0;
  DecodeEmitters(file.handle(), position, file.size(), true, fileName);
}

void TParticleEngine::DecodeEmitters(int32_t handle, int32_t& position, int64_t size, bool base,
                                     const std::string& fileName) {
  TBinaryReader in(handle, position, size);
  int32_t version = 0;
  in.I32(version);
  if (version != kParticleFileVersion) {
    LogError(kInvalidFormat + std::to_string(version), "DecodeEmitters");
    return;
  }
  int32_t count = 0;
  in.I32(count);
  const int32_t start = LoadingPercentageNow();
  if (count == 0) {
    SetLoadingPercentage(start + 60);
    return;
  }
  // The 60 points are shared over the records of all files: with 120 in total the step is 0.5, so
  // record index 3 gives 1.5, cut to start + 1. The total is still 0 when LoadDatFile is called
  // without the counting pass; the step is then 0 and progress stays put.
  const double step = m_TotalEmitterCount > 0 ? 60.0 / m_TotalEmitterCount : 0.0;
  // A file that ends inside its records adds none of them: the records are only taken
  // into the table once the last one is read (or a broken one ends the file).
  std::vector<std::unique_ptr<TParticleEmitter>> decoded;
  for (int32_t i = 0; i < count; ++i) {
    // Only a refused format is caught here. An early end of file passes through to the caller, and
    // unwinding frees everything in decoded.
    try {
      decoded.push_back(std::make_unique<TParticleEmitter>(in, base));
    } catch (const EBinaryFormatRefused& refused) {
      // Records carry no length: nothing after a broken one can be found.
      LogError(kInvalidFormat + std::to_string(version) + " (" + refused.what() + ")" +
                   (fileName.empty() ? "" : " in " + fileName),
               "DecodeEmitters");
      break;
    }
    SetLoadingPercentage(start + static_cast<int32_t>(std::trunc(i * step)));
  }
  for (std::unique_ptr<TParticleEmitter>& emitter : decoded) {
    const std::string type = emitter->m_EmitterType;
    // The last record of a type wins, whether the earlier one came from this file or a previous
    // one. The old template is taken out and freed before the new one goes in under the same key.
    if (TObject* old = m_BaseEmitters->remove(type)) {
      LogError("Error Decoding Emitter: Duplicate Emitter Type " + Quoted(type), "DecodeEmitters");
      delete old;
    }
    m_BaseEmitters->setValue(type, emitter.release());
  }
}

void TParticleEngine::SetLoadingPercentage(int32_t value) {
  if (m_LoadingPercentage != nullptr) m_LoadingPercentage->store(value);
}

int32_t TParticleEngine::LoadingPercentageNow() const {
  return m_LoadingPercentage != nullptr ? m_LoadingPercentage->load() : 0;
}

// ---------------------------------------------------------------------------------------
// Live emitters

TParticleEmitter* TParticleEngine::AddEmitter(const std::string& name, TParticleEmitter* emitter) {
  // The name check and the insertion share one lock, so two threads cannot both find the name
  // free. On refusal the emitter still belongs to the caller.
  std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);
  if (m_Emitters->containsKey(name)) {
    LogError("Error Adding Emitter: Emitter Name " + Quoted(name) + " Already Taken", "AddEmitter");
    return nullptr;
  }
  m_Emitters->setValue(name, emitter);
  return emitter;
}

TParticleEmitter* TParticleEngine::AddEmitter(const std::string& name, const std::string& baseName,
                                              bool keepImageUnloaded, bool attachedTo3DObject) {
  // Looked up before locking, because the lock covers only the live table.
  auto* base = static_cast<TParticleEmitter*>(m_BaseEmitters->getValue(baseName));
  if (base == nullptr) {
    LogError("Error Adding Emitter: Base Emitter " + Quoted(baseName) + " Does Not Exist", "AddEmitter");
    return nullptr;
  }
  // Held until the return, so the name stays free while the clone is made and no other thread can
  // look the emitter up before its flag and image are set. Lookups on other threads wait for that
  // long.
  std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);
  if (m_Emitters->containsKey(name)) {
    LogError("Error Adding Emitter: Emitter Name " + Quoted(name) + " Already Taken", "AddEmitter");
    return nullptr;
  }
  std::unique_ptr<TParticleEmitter> clone = base->Clone();
  // The count is kept on the template, not the clone, and rises only once cloning has succeeded.
  base->IncrementUseCount();
  clone->m_EmitterID = name;
  TParticleEmitter* live = clone.release();
  m_Emitters->setValue(name, live);
  live->m_AttachedTo3DObject = attachedTo3DObject;
  if (!keepImageUnloaded) live->LoadImageIntoVRAM();
  return live;
}

void TParticleEngine::DeleteEmitter(const std::string& name) {
  std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);
  // An unknown name yields null, which delete ignores. Pointers to the emitter obtained earlier,
  // including those in a group's list, are dead after this.
  delete m_Emitters->remove(name);
}

TParticleEmitter* TParticleEngine::GetEmitter(const std::string& name) const {
  // The lock covers the lookup only; the returned pointer stays usable just until the emitter is
  // deleted.
  std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);
  return static_cast<TParticleEmitter*>(m_Emitters->getValue(name));
}

TParticleEmitter* TParticleEngine::GetBaseEmitter(const std::string& type) const {
  return static_cast<TParticleEmitter*>(m_BaseEmitters->getValue(type));
}

int32_t TParticleEngine::GetNumBaseEmitters() const { return m_BaseEmitters->getCount(); }

// Runs the statement on the live emitter, named e inside it, with the lock held throughout so that
// another thread cannot delete it midway. The mutex is recursive, so the statement may call back
// into the engine on the same thread. A comma in the statement has to stand inside parentheses, or
// the preprocessor splits it into another argument.
#define WITH_EMITTER(name, statement)                                     \
  do {                                                                    \
    std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);          \
    auto* e = static_cast<TParticleEmitter*>(m_Emitters->getValue(name)); \
    if (e != nullptr) statement;                                          \
  } while (false)

void TParticleEngine::StartEmitter(const std::string& name) { WITH_EMITTER(name, e->StartEmitter()); }
void TParticleEngine::StopEmitter(const std::string& name) { WITH_EMITTER(name, e->StopEmitter()); }
void TParticleEngine::PauseEmitter(const std::string& name) { WITH_EMITTER(name, e->PauseEmitter()); }

void TParticleEngine::SetEmitterPosition(const std::string& name, float x, float y) {
  WITH_EMITTER(name, e->SetEmitterPosition(x, y, 0));
}

void TParticleEngine::SetEmitterRotation(const std::string& name, float degrees) {
  WITH_EMITTER(name, e->m_Rotation = degrees);
}

void TParticleEngine::SetEmitterTransitionOffsetPosition(const std::string& name, float x, float y) {
  WITH_EMITTER(name, e->m_EmitterPositionTransitionOffset.SetVec(x, y, 0));
}

void TParticleEngine::SetEmitterItemScale(const std::string& name, float x, float y) {
  WITH_EMITTER(name, e->SetItemScale(x, y, 1));
}

void TParticleEngine::SetEmitterItemAlpha(const std::string& name, float alpha) {
  WITH_EMITTER(name, e->m_ItemAlpha = alpha);
}

void TParticleEngine::UpdateEmitter(const std::string& name, float frameTime) {
  WITH_EMITTER(name, e->Update(frameTime));
}

void TParticleEngine::Render(const std::string& name) { WITH_EMITTER(name, e->Render()); }

#undef WITH_EMITTER

int32_t TParticleEngine::GetNumActiveParticles() const {
  // Held for the whole walk, since an insertion or removal would change the table under the
  // iterator.
  std::lock_guard<std::recursive_mutex> hold(m_EmittersLock);
  int32_t total = 0;
  auto it = m_Emitters->getIterator();
  while (it->validEntry()) {
    total += static_cast<TParticleEmitter*>(it->getValue())->m_NumActiveParticles;
    it->next();
  }
  return total;
}
