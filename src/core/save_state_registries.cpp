#include "core/save_state_registries.h"

#include <string>

#include "platform/binary_codec.h"
#include "platform/file_io.h"

// ---------------------------------------------------------------------------------------
// Record bases

void TVignetteBaseSaveState::Encode(int32_t handle, int32_t& position) const {
  WriteVariable(m_Completed, handle, position);
  WriteVariable(m_ShowSparkle, handle, position);
}

void TVignetteBaseSaveState::Decode(int32_t handle, int32_t& position) {
  ReadVariable(m_Completed, handle, position);
  ReadVariable(m_ShowSparkle, handle, position);
}

void TVignetteBaseSaveState::SetCompleted(bool value) {
  m_Completed = value;
  m_ShowSparkle = !value;
}

// ---------------------------------------------------------------------------------------
// Vignette registry

TVignetteSaveStateManager::TVignetteSaveStateManager() { Init(); }

std::unique_ptr<TVignetteSaveStateManager> TVignetteSaveStateManager::CreateDecode(int32_t handle,
                                                                                   int32_t& position) {
  auto manager = std::make_unique<TVignetteSaveStateManager>();
  manager->Decode(handle, position);
  return manager;
}

void TVignetteSaveStateManager::Init() {
  for (auto& record : m_SaveStates) record.reset();
#define MAKE_VIGNETTE_SAVE_STATE(kind, Class) m_SaveStates[kind] = std::make_unique<Class>();
  VIGNETTE_SAVE_STATES(MAKE_VIGNETTE_SAVE_STATE)
#undef MAKE_VIGNETTE_SAVE_STATE
}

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

void TVignetteSaveStateManager::Encode(int32_t handle, int32_t& position) const {
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind) {
    const TVignetteBaseSaveState* record = GetSaveState(kind);
    if (record == nullptr) continue;
    WriteVariable(kind, handle, position);
    record->Encode(handle, position);
  }
  const int32_t endMark = ENoVignette;
  WriteVariable(endMark, handle, position);
}

void TVignetteSaveStateManager::Decode(int32_t handle, int32_t& position) {
  int32_t kind = 0;
  ReadVariable(kind, handle, position, DInteger);
  while (kind != ENoVignette) {
    TVignetteBaseSaveState* record = GetSaveState(kind);
    // Records carry no sizes: an unknown kind leaves the rest of the file unreadable.
    if (record == nullptr) {
      throw EBinaryFormatRefused("vignette record of kind " + std::to_string(kind) + " at byte " +
                                 std::to_string(position - 4));
    }
    record->Decode(handle, position);
    ReadVariable(kind, handle, position, DInteger);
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

void TLevelSceneGraphSaveStateManager::Encode(int32_t handle, int32_t& position) const {
  for (const auto& record : m_SaveState) {
    if (record != nullptr) record->Encode(handle, position);
  }
}

void TLevelSceneGraphSaveStateManager::Decode(int32_t handle, int32_t& position) {
  for (const auto& record : m_SaveState) {
    if (record != nullptr) record->Decode(handle, position);
  }
}
