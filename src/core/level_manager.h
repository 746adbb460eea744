#pragma once
// The level objects of the screen sets that have hand-written behaviour, registered by
// the file-name part of their screen-set file and by location, and the factory that
// builds them.
//
// The loading thread builds (LoadLevelIntoRAM) while the main thread looks up the current
// level every frame, so every access of the registry's two levels of maps is made under
// the registry's lock. A level object itself is used by one thread at a time: built on
// the loading thread, then used on the main thread only.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/level_base.h"

class TProfile;

// One row of the factory: the screen-set file (compared exactly with the file-name part),
// the level class, the location it registers, the slot of its save record (-1: it takes
// none) and its kind. Create builds the level object with the record (null when none).
struct TLevelFactoryRow {
  const char* File;
  const char* ClassName;
  const char* Location;
  int32_t RecordSlot;
  EBaseLevelEnum Kind;
  std::function<std::unique_ptr<TBaseLevelSceneGraph>(TBaseLevelSceneGraphSaveState* record)> Create;
};
// In the order the file names are compared. A row has no constructor until the levels
// install theirs at start-up (InstallLevelFactories), and builds nothing before.
extern std::array<TLevelFactoryRow, ENumLevels> LevelFactoryTable;

class TLevelSceneGraphManager {
 public:
  TLevelSceneGraphManager() = default;
  // Frees every level object and its location map.
  virtual ~TLevelSceneGraphManager();
  TLevelSceneGraphManager(const TLevelSceneGraphManager&) = delete;
  TLevelSceneGraphManager& operator=(const TLevelSceneGraphManager&) = delete;

  // OnScreenExit for the current level, then PrepDestroy for every level object.
  virtual void PrepDestroy();
  // The factory (loading thread): builds the level object of the file once.
  void LoadLevelIntoRAM(const std::string& fileName);
  // Registers the level under the upper-cased file name and location, replacing an
  // object registered there before (which is freed).
  void AddLocation(const std::string& fileName, const std::string& locationName,
                   std::unique_ptr<TBaseLevelSceneGraph> level);
  // Frees the level objects of the file; nothing for an unknown file.
  void UnloadLevelFromRAM(const std::string& fileName);
  void LoadLevelIntoVRAM(const std::string& fileName);
  void UnloadLevelFromVRAM(const std::string& fileName);
  // Both names compared without regard to case; null when none is registered there.
  TBaseLevelSceneGraph* GetLevel(const std::string& fileName, const std::string& locationName);
  // The key of location locationIndex of the current screen set; empty outside it.
  void GetLocationString(int32_t locationIndex, std::string& name) const;
  TBaseLevelSceneGraph* GetCurrentLevelLocation(const std::string& locationName);
  // The level of the location the player is in; null without a profile.
  virtual TBaseLevelSceneGraph* GetCurrentLevel();
  void ProcessLevelLoadEvent(const std::string& fileName);
  void ProcessLevelUnloadEvent(const std::string& fileName);
  void ProcessLevelLoadEventOnCurrentLevel();
  virtual void ProcessLevelUnloadEventOnCurrentLevel();
  // How many files have level objects.
  int32_t RegisteredFileCount();

 protected:
  // The current profile, or null while none is loaded.
  virtual const TProfile* CurrentProfile() const;
  // The current profile's record in the level save-state registry for the slot; null
  // until the profile keeps such a registry.
  virtual TBaseLevelSceneGraphSaveState* GetSaveState(int32_t slot);

 private:
  using TLocationMap = std::map<std::string, std::unique_ptr<TBaseLevelSceneGraph>>;
  // The world-definition file of the profile's current screen set; empty when none.
  std::string CurrentScreenSetFile() const;
  // Calls f on every level object of the file, under the lock.
  void ForEachLevelOf(const std::string& fileName, const std::function<void(TBaseLevelSceneGraph&)>& f);

  std::recursive_mutex m_Lock;
  std::map<std::string, TLocationMap> m_Levels;  // upper-cased file-name part -> locations
};
