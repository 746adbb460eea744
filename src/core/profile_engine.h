#pragma once
// The player profiles: the list of profile folders and the current profile.
//
// LEAST FORM: a profile holds its name, the level fields a new game writes, the screen
// it is on, the nudge's fields, its play statistics, its inventory, its music progress,
// its task list, its achievements and its two save-state registries. Its folder is
// storage folder + "profile/" + name + "/"; CopyLevels copies the game's screen-set files
// there, and saving writes only the player's copy of the current screen set (no
// progress.save yet, so a profile cannot be loaded back). Progress files, snapshots and
// deletion come with the profile units proper, which replace this file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/new_game.h"

class TAchievementManager;
class TInventoryManager;
class TMusicProgressManager;
class TLevelSceneGraphSaveStateManager;
class TTaskList;
class TVignetteSaveStateManager;

// A profile name becomes a folder name: it must not be empty, hold a path separator or a
// drive colon, or be "." or "..".
bool IsValidProfileName(const std::string& name);

class TProfile : public TProfileLevelState {
 public:
  // A profile with a name reads its tasks from "data\Tasks.xml"; every profile starts
  // with the achievements of "data\Achievements.xml" and new save records.
  explicit TProfile(std::string name);
  virtual ~TProfile();
  TProfile(const TProfile&) = delete;
  TProfile& operator=(const TProfile&) = delete;

  // The profile's folder, ending with "/".
  std::string ProfileFolder() const;
  // Copies "DATA\" + F to the profile folder for every screen set's file-name part F,
  // moving the loading progress from 10 towards 90; then the levels count as copied.
  void CopyLevels();

  std::string m_Name;
  bool m_LevelsCopied = false;
  int32_t currentGameScreen = 2;
  bool levelComplete = false;
  bool m_MainQuestFinished = false;
  bool m_BonusCutscenePlayed = false;
  bool m_hasNoticedHint = false;
  int32_t m_DifficultyMode = 0;
  float m_GameTimePlayed = 0.0f;  // ms of scene time
  int32_t m_NumSkipsUsed = 0;
  int32_t m_NumHintsUsed = 0;
  int32_t m_NumSmartGuideUsed = 0;
  int32_t m_NumCutscenesSkipped = 0;  // counted by the cut-scene clock; not yet saved
  std::unique_ptr<TInventoryManager> m_Inventory;
  std::unique_ptr<TMusicProgressManager> m_musicProgressManager;
  std::unique_ptr<TVignetteSaveStateManager> m_VignetteSaveStateManager;
  std::unique_ptr<TLevelSceneGraphSaveStateManager> m_LevelSceneGraphSaveStateManager;
  std::unique_ptr<TTaskList> m_TaskList;
  std::unique_ptr<TAchievementManager> m_AchievementManager;
};

class TProfileEngine {
 public:
  TProfileEngine() = default;
  virtual ~TProfileEngine();
  TProfileEngine(const TProfileEngine&) = delete;
  TProfileEngine& operator=(const TProfileEngine&) = delete;

  // Rebuilds the list from the non-empty folders below the storage folder's "profile"
  // folder (at most 6).
  virtual void GetProfilesList();
  // A new game for a new current profile; the scene files are copied when asked.
  virtual void CreateProfile(const std::string& name, bool copyLevels);
  // True unless the load stopped at a repair; a profile without saved progress changes
  // nothing.
  virtual bool LoadProfile(const std::string& name, bool checkVersion);
  // Writes the player's copy of the current screen set.
  virtual void SaveCurrentProfile();

  std::unique_ptr<TProfile> currProfile;
  std::vector<std::string> m_ProfileNames;
};
