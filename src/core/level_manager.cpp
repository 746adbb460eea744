/*
 * Owns the level objects in m_Levels, a map from upper-cased file name to upper-cased location
 * name to object. LoadLevelIntoRAM builds an object through the Create function of its
 * LevelFactoryTable row, and the VRAM and event calls then reach the objects of a file through
 * ForEachLevelOf. m_Lock guards the map but not the objects: pointers are gathered under the lock
 * and called after it is released. The current level is worked out on each request from the
 * profile's screen set index and the current location of CurrentScreenSet.
 */
#include "core/level_manager.h"

#include <vector>

#include "core/game_engine.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "core/screen_set.h"
#include "core/world_definition.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"

// Create is null in these rows and must be filled in before LoadLevelIntoRAM can build anything.
// The fourth column is the record slot, which does not follow row order (CellDoor.level, third
// here, has slot 26); -1 means the level is built without a save record.
std::array<TLevelFactoryRow, ENumLevels> LevelFactoryTable = {{
    {"Underground1b.level", "TDozidazisRoomLevel", "MAP_ROOM", 0, EDozidaziRoom, nullptr},
    {"PirateCard.level", "TPirateCardLevel", "PIRATE", 1, EPirateCard, nullptr},
    {"CellDoor.level", "TCellDoorLevel", "CELL_DOOR", 26, ECellDoor, nullptr},
    {"LibraryAlley.level", "TLibraryAlleyLevel", "ALLEY", 2, ELibraryAlley, nullptr},
    {"LibraryBoy.level", "TKiteBoyLevel", "BOY", 3, EKiteBoy, nullptr},
    {"WindmillCity.level", "TWindmillCityLevel", "WINDMILLCITY", 9, EWindmillCity, nullptr},
    {"WindmillCityGardener.level", "TWindmillCityGardenerLevel", "GARDENER", 4, EWindmillCityGardener, nullptr},
    {"WindmillCitySunMoonDoor.level", "TWCSunMoonDoorLevel", "SUNMOONDOOR", 5, EWindmillCitySunMoonDoor, nullptr},
    {"LibraryBasement.level", "TLBookBridgeLevel", "BOOK_BRIDGE", 6, ELBookBridge, nullptr},
    {"TreeRoom.level", "TLTreeRoomVignette", "TWEE", 7, ELTreeRoom, nullptr},
    {"SecondBeaconVignette.level", "TSecondBeaconVignette", "BEACON", 8, ESecondBeacon, nullptr},
    {"ToadPoster.level", "TToadPosterLevel", "CAVE", 10, EToadPoster, nullptr},
    {"ViolinDoor.level", "TViolinDoorLevel", "VIOLIN_DOOR", 11, EViolinDoor, nullptr},
    {"Graveyard.level", "TGraveyardLevel", "BKG", 12, EGraveyard, nullptr},
    {"Undertaker_Close.level", "TUndertakerLevel", "UNDERTAKER", 13, EUndertaker, nullptr},
    {"ArtAlleyBeast.level", "TArtAlleyBeastLevel", "EXTERIOR", 14, EArtAlleyBeast, nullptr},
    {"ArtAlley.level", "TArtAlleyLevel", "PATH", 15, EArtAlley, nullptr},
    {"TheaterCart.level", "TTheaterCartLevel", "CART", 16, ETheaterCart, nullptr},
    {"CryptExt.level", "TCryptExtLevel", "DOOR", 17, ECryptExt, nullptr},
    {"Beacon3Iris.level", "TIrisPhoenixLevel", "TOP", 18, EIrisPhoenix, nullptr},
    {"ToadClose.level", "TToadPosterCloseLevel", "CLOSE", 19, EToadPosterClose, nullptr},
    {"Ch2Beacon.level", "TCh2BeaconLevel", "BASE", -1, ECh2Beacon, nullptr},
    {"Chapter2Hub.level", "TCh2HubLevel", "HUB", -1, ECh2Hub, nullptr},
    {"Ch2BeaconMid.level", "TCh2BeaconMidLevel", "MID", -1, ECh2BeaconMid, nullptr},
    {"Chapter3Hub.level", "TCh3HubLevel", "HUB", -1, ECh3Hub, nullptr},
    {"StatueBase.level", "TStatueBaseLevel", "STATUEBASE", 24, EStatueBase, nullptr},
    {"LibraryEntrance.level", "TLibraryEntranceLevel", "DOORS", -1, ELibraryEntrance, nullptr},
}};

// Frees the objects without calling their PrepDestroy, so the manager's own PrepDestroy has to run
// earlier if that step is wanted.
TLevelSceneGraphManager::~TLevelSceneGraphManager() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Levels.clear();
}

const TProfile* TLevelSceneGraphManager::CurrentProfile() const {
  TGameEngine* engine = PublishedGameEngine();
  // Null covers a missing engine, profile engine or current profile. The result is borrowed from
  // the profile engine and must not be freed.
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
  // The current level is told of the screen exit before any level prepares for destruction.
  // Finding it needs the profile, so without one this step is skipped.
  if (TBaseLevelSceneGraph* current = GetCurrentLevel()) current->OnScreenExit();
  std::vector<TBaseLevelSceneGraph*> levels;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (auto& [file, locations] : m_Levels)
      for (auto& [location, level] : locations) levels.push_back(level.get());
  }
  // Called outside the lock on plain pointers; the objects stay in the map and are still owned by
  // it.
  for (TBaseLevelSceneGraph* level : levels) level->PrepDestroy();
}

void TLevelSceneGraphManager::LoadLevelIntoRAM(const std::string& fileName) {
  const std::string name = ScreenSetFileNamePart(fileName);
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A file that is already loaded keeps its objects, so repeated calls are harmless to their
    // state.
    if (m_Levels.count(UpperCaseAscii(name)) != 0) return;
  }
  for (TLevelFactoryRow& row : LevelFactoryTable) {
    // This match respects case, unlike the upper-cased map keys. A name without a row falls
    // through the loop and nothing is loaded.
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
    // Copied first because the next call moves level away: the order in which arguments are
    // evaluated is not fixed, so reading the name inside that call could go through an empty
    // pointer.
    const std::string location = level->m_LocationName;
    AddLocation(name, location, std::move(level));
    return;
  }
}

void TLevelSceneGraphManager::AddLocation(const std::string& fileName, const std::string& locationName,
                                          std::unique_ptr<TBaseLevelSceneGraph> level) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Creates the file's entry on first use. An object already held under the same two names is
  // replaced and destroyed, which ends the use of pointers to it.
  m_Levels[UpperCaseAscii(fileName)][UpperCaseAscii(locationName)] = std::move(level);
}

void TLevelSceneGraphManager::UnloadLevelFromRAM(const std::string& fileName) {
  TLocationMap removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const auto found = m_Levels.find(UpperCaseAscii(ScreenSetFileNamePart(fileName)));
    if (found == m_Levels.end()) return;
    // Taking the whole inner map out first lets the entry be erased under the lock while the
    // objects live on until removed is cleared. Pointers handed out by GetLevel for this file are
    // dead after that.
    removed = std::move(found->second);
    m_Levels.erase(found);
  }
  // The objects are freed outside the lock, as they were built.
  removed.clear();
}

// The callback runs without this function holding the lock, so slow work does not block lookups.
// It must not unload the same file, as the remaining pointers in the list would then refer to
// freed objects.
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

// Reaches each location of the file, not just the current one. A file that LoadLevelIntoRAM has
// not brought in has no objects, so the call does nothing.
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

// File and location are matched without regard to ASCII case. The pointer is borrowed and the lock
// is released on return, so it holds only until the file is unloaded or the location replaced.
TBaseLevelSceneGraph* TLevelSceneGraphManager::GetLevel(const std::string& fileName,
                                                        const std::string& locationName) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  const auto file = m_Levels.find(UpperCaseAscii(ScreenSetFileNamePart(fileName)));
  if (file == m_Levels.end()) return nullptr;
  const auto location = file->second.find(UpperCaseAscii(locationName));
  return location != file->second.end() ? location->second.get() : nullptr;
}

// Counts files, not level objects: a file with two locations counts once.
int32_t TLevelSceneGraphManager::RegisteredFileCount() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return static_cast<int32_t>(m_Levels.size());
}

void TLevelSceneGraphManager::GetLocationString(int32_t locationIndex, std::string& name) const {
  name.clear();
  const TLevelCoreStuff& level = CurrentScreenSet;
  // With three locations, indexes 0 to 2 give a name, while -1 and 3 leave it empty. The check
  // against kMaxLocations keeps the index inside the table even if the count is larger.
  if (locationIndex < 0 || locationIndex >= level.nbLocations || locationIndex >= kMaxLocations) return;
  name = level.location[static_cast<size_t>(locationIndex)].key.key;
}

// An empty result stands for no current screen set, whether the profile is missing or its index is
// out of range; the callers test for it before any lookup.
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
  // The file comes from the profile but the location from the loaded screen set, so both must
  // already describe the same screen set for the lookup to find the right level.
  GetLocationString(CurrentScreenSet.currentLocation, location);
  return GetLevel(file, location);
}

// The event goes to each location held for the current file, not only to the one GetCurrentLevel
// would return.
void TLevelSceneGraphManager::ProcessLevelLoadEventOnCurrentLevel() {
  const std::string file = CurrentScreenSetFile();
  if (!file.empty()) ProcessLevelLoadEvent(file);
}

void TLevelSceneGraphManager::ProcessLevelUnloadEventOnCurrentLevel() {
  // The file is looked up at the time of the call, so the unload event must be sent before the
  // profile's index moves on to the next screen set.
  const std::string file = CurrentScreenSetFile();
  if (!file.empty()) ProcessLevelUnloadEvent(file);
}
