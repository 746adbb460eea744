/*
 * Builds, looks up, saves and loads the records of a profile, along with the two base records they
 * share. Both registries fill their slots from the macro lists in the header, then hand one handle
 * and one running position from record to record. The vignette registry finds the slot for each
 * record by its tag, while the level registry relies on slot order alone. Loading overwrites
 * existing records in place, so the slots must be filled first.
 */
#include "core/save_state_registries.h"

#include <string>

#include "platform/binary_codec.h"

// ---------------------------------------------------------------------------------------
// Record bases

namespace {

// Encode passes a const record with a writer and Decode a mutable one with a reader, so this
// single list fixes the order for both.
template <class IO, class R>
void SkipFields(IO& io, R& record) {
  io.F32(record.m_currSkipTime);
  io.F32(record.m_maxSkipTime);
  io.Bool(record.m_skipActive);
}

template <class IO, class R>
void BaseFields(IO& io, R& record) {
  io.Bool(record.m_Completed);
  io.Bool(record.m_ShowSparkle);
}

}  // namespace

void TSkipTimerSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "skip record");
  SkipFields(out, *this);
}

void TSkipTimerSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  SkipFields(in, *this);
}

void TVignetteBaseSaveState::Encode(int32_t handle, int32_t& position) const {
  {
    TBinaryWriter out(handle, position, "vignette record");
    BaseFields(out, *this);
  }
  m_SkipTimerSaveState->Encode(handle, position);
}

void TVignetteBaseSaveState::Decode(int32_t handle, int32_t& position) {
  {
    TBinaryReader in(handle, position);
    BaseFields(in, *this);
  }
  m_SkipTimerSaveState->Decode(handle, position);
}

// Sets both flags together, whereas Decode restores each from its own byte.
void TVignetteBaseSaveState::SetCompleted(bool value) {
  m_Completed = value;
  m_ShowSparkle = !value;
}

// ---------------------------------------------------------------------------------------
// Vignette registry

TVignetteSaveStateManager::TVignetteSaveStateManager() { Init(); }

// If decoding throws, the unique_ptr frees the half-read registry and the caller receives none.
std::unique_ptr<TVignetteSaveStateManager> TVignetteSaveStateManager::CreateDecode(int32_t handle,
                                                                                   int32_t& position) {
  auto manager = std::make_unique<TVignetteSaveStateManager>();
  manager->Decode(handle, position);
  return manager;
}

// Destroys the old records, so pointers obtained earlier from GetSaveState dangle afterwards.
// Kinds missing from the list stay null.
void TVignetteSaveStateManager::Init() {
  for (auto& record : m_SaveStates) record.reset();
#define MAKE_VIGNETTE_SAVE_STATE(kind, Class) m_SaveStates[kind] = std::make_unique<Class>();
  VIGNETTE_SAVE_STATES(MAKE_VIGNETTE_SAVE_STATE)
#undef MAKE_VIGNETTE_SAVE_STATE
}

// The registry keeps ownership; the pointer lasts until the next Init or the registry's end.
TVignetteBaseSaveState* TVignetteSaveStateManager::GetSaveState(int32_t kind) const {
  if (kind < 0 || kind >= kNumVignetteTypes) return nullptr;
  return m_SaveStates[static_cast<size_t>(kind)].get();
}

bool TVignetteSaveStateManager::GetIsComplete(int32_t kind) const {
  const TVignetteBaseSaveState* record = GetSaveState(kind);
  return record != nullptr && record->m_Completed;
}

bool TVignetteSaveStateManager::GetShowSparkle(int32_t kind) const {
  const TVignetteBaseSaveState* record = GetSaveState(kind);
  return record != nullptr && record->m_ShowSparkle;
}

// Slots without a record write neither tag nor bytes.
void TVignetteSaveStateManager::Encode(int32_t handle, int32_t& position) const {
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind) {
    const TVignetteBaseSaveState* record = GetSaveState(kind);
    if (record == nullptr) continue;
    TBinaryWriter(handle, position).I32(kind);
    record->Encode(handle, position);
  }
  // Decode stops only at this mark, so it is written even when no record precedes it.
  TBinaryWriter(handle, position).I32(ENoVignette);
}

// A kind absent from the data keeps its present state, and one that appears twice ends with the
// later values. Tags may come in any order.
void TVignetteSaveStateManager::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  int32_t kind = 0;
  in.I32(kind);
  while (kind != ENoVignette) {
    TVignetteBaseSaveState* record = GetSaveState(kind);
    // Records carry no sizes: an unknown kind leaves the rest of the file unreadable.
    if (record == nullptr) in.Refuse("a vignette record of kind " + std::to_string(kind));
    record->Decode(handle, position);
    // The next tag is taken from where the record stopped, so a record that reads one byte too few
    // or too many spoils each tag after it.
    in.I32(kind);
  }
}

// ---------------------------------------------------------------------------------------
// Level registry

TLevelSceneGraphSaveStateManager::TLevelSceneGraphSaveStateManager() { Init(); }

std::unique_ptr<TLevelSceneGraphSaveStateManager> TLevelSceneGraphSaveStateManager::CreateDecode(
    int32_t handle, int32_t& position) {
  auto manager = std::make_unique<TLevelSceneGraphSaveStateManager>();
  manager->Decode(handle, position);
  return manager;
}

// As with the vignettes, this replaces the record objects, and pointers held from before become
// invalid.
void TLevelSceneGraphSaveStateManager::Init() {
  for (auto& record : m_SaveState) record.reset();
#define MAKE_LEVEL_SAVE_STATE(kind, Class) m_SaveState[kind] = std::make_unique<Class>();
  LEVEL_SAVE_STATES(MAKE_LEVEL_SAVE_STATE)
#undef MAKE_LEVEL_SAVE_STATE
}

TBaseLevelSceneGraphSaveState* TLevelSceneGraphSaveStateManager::GetSaveState(int32_t kind) const {
  if (kind < 0 || kind >= ENumLevels) return nullptr;
  return m_SaveState[static_cast<size_t>(kind)].get();
}

// Empty slots leave no gap: slot 19 is followed directly by slot 24, then 26. Giving a record to a
// slot between them would move the bytes of those after it.
void TLevelSceneGraphSaveStateManager::Encode(int32_t handle, int32_t& position) const {
  for (const auto& record : m_SaveState) {
    if (record != nullptr) record->Encode(handle, position);
  }
}

// Which slots are filled decides how the bytes are split, so the data must come from a registry
// with the same list.
void TLevelSceneGraphSaveStateManager::Decode(int32_t handle, int32_t& position) {
  for (const auto& record : m_SaveState) {
    if (record != nullptr) record->Decode(handle, position);
  }
}
