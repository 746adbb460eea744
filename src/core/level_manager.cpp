#include "core/level_manager.h"

#include <vector>

#include "core/game_engine.h"
#include "core/level_stand_ins.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "core/screen_set.h"
#include "core/world_definition.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"

std::array<TLevelFactoryRow, ENumLevels> LevelFactoryTable = {{
#define LEVEL_FACTORY_ROW(File, Class, Location, Slot, Kind)                            \
  {File, #Class, Location, Slot, Kind, [](TBaseLevelSceneGraphSaveState* record) {      \
     return std::unique_ptr<TBaseLevelSceneGraph>(std::make_unique<Class>(Location, Kind, record)); \
   }},
// A built row's constructor is installed by the levels at start-up.
#define LEVEL_BUILT_ROW(File, Class, Location, Slot, Kind) {File, #Class, Location, Slot, Kind, nullptr},
    LEVEL_FACTORY_ROWS(LEVEL_FACTORY_ROW, LEVEL_BUILT_ROW)
#undef LEVEL_FACTORY_ROW
#undef LEVEL_BUILT_ROW
}};

TLevelSceneGraphManager::~TLevelSceneGraphManager() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Levels.clear();
}

const TProfile* TLevelSceneGraphManager::CurrentProfile() const {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr) return nullptr;
  return engine->ProfileEngine()->currProfile.get();
}

TBaseLevelSceneGraphSaveState* TLevelSceneGraphManager::GetSaveState(int32_t slot) {
  // The record lives in the current profile's registry; without a profile the level
  // gets none.
  const TProfile* profile = CurrentProfile();
  if (profile == nullptr || profile->m_LevelSceneGraphSaveStateManager == nullptr) return nullptr;
  return profile->m_LevelSceneGraphSaveStateManager->GetSaveState(slot);
}

void TLevelSceneGraphManager::PrepDestroy() {
  if (TBaseLevelSceneGraph* current = GetCurrentLevel()) current->OnScreenExit();
  std::vector<TBaseLevelSceneGraph*> levels;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (auto& [file, locations] : m_Levels)
      for (auto& [location, level] : locations) levels.push_back(level.get());
  }
  for (TBaseLevelSceneGraph* level : levels) level->PrepDestroy();
}

void TLevelSceneGraphManager::LoadLevelIntoRAM(const std::string& fileName) {
  const std::string name = ScreenSetFileNamePart(fileName);
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Levels.count(UpperCaseAscii(name)) != 0) return;
  }
  for (TLevelFactoryRow& row : LevelFactoryTable) {
    if (name != row.File) continue;
    if (!row.Create) {
      LogWarning("No level class installed for " + name + " (" + row.ClassName + ")");
      return;
    }
    TBaseLevelSceneGraphSaveState* record = row.RecordSlot >= 0 ? GetSaveState(row.RecordSlot) : nullptr;
    // Built outside the lock: a level's constructor may take long, and the main thread
    // looks up the current level meanwhile.
    std::unique_ptr<TBaseLevelSceneGraph> level = row.Create(record);
    if (level == nullptr) return;
    const std::string location = level->m_LocationName;
    AddLocation(name, location, std::move(level));
    return;
  }
}

void TLevelSceneGraphManager::AddLocation(const std::string& fileName, const std::string& locationName,
                                          std::unique_ptr<TBaseLevelSceneGraph> level) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Levels[UpperCaseAscii(fileName)][UpperCaseAscii(locationName)] = std::move(level);
}

void TLevelSceneGraphManager::UnloadLevelFromRAM(const std::string& fileName) {
  TLocationMap removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const auto found = m_Levels.find(UpperCaseAscii(ScreenSetFileNamePart(fileName)));
    if (found == m_Levels.end()) return;
    removed = std::move(found->second);
    m_Levels.erase(found);
  }
  // The objects are freed outside the lock, as they were built.
  removed.clear();
}

void TLevelSceneGraphManager::ForEachLevelOf(const std::string& fileName,
                                             const std::function<void(TBaseLevelSceneGraph&)>& f) {
  std::vector<TBaseLevelSceneGraph*> levels;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const auto found = m_Levels.find(UpperCaseAscii(ScreenSetFileNamePart(fileName)));
    if (found == m_Levels.end()) return;
    for (auto& [location, level] : found->second) levels.push_back(level.get());
  }
  for (TBaseLevelSceneGraph* level : levels) f(*level);
}

void TLevelSceneGraphManager::LoadLevelIntoVRAM(const std::string& fileName) {
  ForEachLevelOf(fileName, [](TBaseLevelSceneGraph& level) { level.LoadLevelIntoVRAM(); });
}

void TLevelSceneGraphManager::UnloadLevelFromVRAM(const std::string& fileName) {
  ForEachLevelOf(fileName, [](TBaseLevelSceneGraph& level) { level.UnloadLevelFromVRAM(); });
}

void TLevelSceneGraphManager::ProcessLevelLoadEvent(const std::string& fileName) {
  ForEachLevelOf(fileName, [](TBaseLevelSceneGraph& level) { level.OnLevelLoaded(); });
}

void TLevelSceneGraphManager::ProcessLevelUnloadEvent(const std::string& fileName) {
  ForEachLevelOf(fileName, [](TBaseLevelSceneGraph& level) { level.OnLevelUnloaded(); });
}

TBaseLevelSceneGraph* TLevelSceneGraphManager::GetLevel(const std::string& fileName,
                                                        const std::string& locationName) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  const auto file = m_Levels.find(UpperCaseAscii(ScreenSetFileNamePart(fileName)));
  if (file == m_Levels.end()) return nullptr;
  const auto location = file->second.find(UpperCaseAscii(locationName));
  return location != file->second.end() ? location->second.get() : nullptr;
}

int32_t TLevelSceneGraphManager::RegisteredFileCount() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return static_cast<int32_t>(m_Levels.size());
}

void TLevelSceneGraphManager::GetLocationString(int32_t locationIndex, std::string& name) const {
  name.clear();
  const TLevelCoreStuff& level = CurrentScreenSet;
  if (locationIndex < 0 || locationIndex >= level.nbLocations || locationIndex >= kMaxLocations) return;
  name = level.location[static_cast<size_t>(locationIndex)].key.key;
}

std::string TLevelSceneGraphManager::CurrentScreenSetFile() const {
  const TProfile* profile = CurrentProfile();
  if (profile == nullptr) return std::string();
  const int32_t index = profile->currentScreenSetID;
  if (index < 0 || index >= WorldDefinition.numberOfScreenSets || index >= MaxScreenSets) return std::string();
  return WorldDefinition.screenSet[index].filename;
}

TBaseLevelSceneGraph* TLevelSceneGraphManager::GetCurrentLevelLocation(const std::string& locationName) {
  const std::string file = CurrentScreenSetFile();
  return file.empty() ? nullptr : GetLevel(file, locationName);
}

TBaseLevelSceneGraph* TLevelSceneGraphManager::GetCurrentLevel() {
  const std::string file = CurrentScreenSetFile();
  if (file.empty()) return nullptr;
  std::string location;
  GetLocationString(CurrentScreenSet.currentLocation, location);
  return GetLevel(file, location);
}

void TLevelSceneGraphManager::ProcessLevelLoadEventOnCurrentLevel() {
  const std::string file = CurrentScreenSetFile();
  if (!file.empty()) ProcessLevelLoadEvent(file);
}

void TLevelSceneGraphManager::ProcessLevelUnloadEventOnCurrentLevel() {
  const std::string file = CurrentScreenSetFile();
  if (!file.empty()) ProcessLevelUnloadEvent(file);
}
