#pragma once
// One player's saved game: the progress counters, the script variables, the owned
// inventory, task list, achievements, music progress and the two save-state registries,
// and the files of the profile folder (storage folder + "profile/" + name + "/"):
// progress.save, achievement.save and the player's copy of each screen set.
//
// A save writes every file whole beside its target first and then commits them together
// (TFileSaveBatch), so a failed or killed save leaves the previous save, never a mix.
// Loading reports unusable data (another version, a progress.save that ends early) as
// bad; the profile engine then repairs the profile from a snapshot. A scene copy whose
// size differs from the size stored in it is restored from the shipped screen set alone.
//
// Reset, LoadProfile and LoadSnapshot replace the save-state registries: level objects
// built from the old records must go (the level cache is cleared or the screen
// relaunched) before they are used again.
#include <cstdint>
#include <memory>
#include <string>

#include "core/new_game.h"
#include "core/screen_codes.h"
#include "core/world.h"

class TAchievementManager;
class TInventoryManager;
class TMusicProgressManager;
class TLevelSceneGraphSaveStateManager;
class TTaskList;
class TVignetteSaveStateManager;

constexpr int32_t kProfileVersion = 20100819;
constexpr size_t kProfileNameLength = 32;

// A profile name becomes a folder name: well-formed UTF-8, not empty, at most 32 characters,
// no "/" or "\", no "..", no control characters, not made of dots and blanks alone ("." or
// " ").
bool IsValidProfileName(const std::string& name);
// storage folder + "profile/" + name + "/".
std::string ProfileFolderOf(const std::string& name);
// Whether a stored version number has the form of one of the game's versions (a date,
// YYYYMMDD): a save whose first bytes are not is damaged, not of another version.
bool IsProfileVersionStamp(int32_t version);
// What keeps a progress.save from loading.
struct TProgressFault {
  enum TKind { None, OtherVersion, Unreadable };
  TKind kind = None;
  std::string what;  // "" when it reads, else what is wrong ("is empty", "is cut short" ...)
};
// Reads the progress.save at the path as a load reads it (this version, then every piece
// whole), without touching the game: the engine's dialogs and toolbar, the current profile.
TProgressFault ProgressFileFault(const std::string& path);
// Replaces a player's screen-set copy that cannot be read with the shipped screen set of
// the same file name ("DATA\" + its file-name part), logging a warning: the progress in
// that screen set is lost, the game goes on. False (logged) when the copy failed.
bool RestoreShippedScreenSet(const std::string& copyPath);
// The lens table: an id outside it gives ""; a name outside it (compared exactly) 1.
std::string LensIDToStr(int32_t id);
int32_t LensStrToID(const std::string& name);

class TProfile : public TProfileLevelState, public TProfileVariables {
 public:
  // A profile with a name reads its tasks from "data\Tasks.xml". The other owned objects
  // start empty (the achievements from "data\Achievements.xml") so that a profile is
  // usable before Init or a load; Init and LoadProfile replace them.
  explicit TProfile(std::string profileName);
  virtual ~TProfile();
  TProfile(const TProfile&) = delete;
  TProfile& operator=(const TProfile&) = delete;

  // A new game: new music progress and inventory, Reset, new achievements, and the
  // screen-set files copied into the folder when asked.
  void Init(bool copyLevels);
  // Every value back to a new game; the name, the difficulty, the hint nudge, the
  // bad-version and loaded flags and the cut-scene file names stay.
  void Reset();
  // Copies "DATA\" + F to the profile folder for every screen set's file-name part F,
  // moving the loading progress from 10 towards 90. A copy already in the folder is the
  // player's game in that screen set and stays, unless a new game replaces them all
  // (replaceCopies: a profile started anew in its own folder).
  void CopyLevels(bool replaceCopies = false);
  // Where the profile's files are: its own folder, or, while a new profile is being made,
  // the folder it is built in (newFolder).
  std::string ProfileFolder() const { return newFolder.empty() ? ProfileFolderOf(name) : newFolder; }

  // Named script variables: keys are upper-cased (a to z) and cut to 64 characters.
  int32_t GetFriendlyVariableID(const std::string& key) const;
  // The entry of the key, appended when missing; -1 when all 256 are used.
  int32_t AddFriendlyVariableID(const std::string& key);
  // Mode 0 locks the toolbar open and leaves the hint nudge to come; any other unlocks
  // it and counts the nudge as given.
  void SetDifficultyMode(int32_t mode);

  // Writes the scene copy (on the scene screen), progress.save and achievement.save as
  // one save; false when one of them could not be written (every file then keeps its
  // previous bytes).
  bool SaveProfile();
  // progress.save in its stored layout, at the running position.
  void EncodeProgress(int32_t handle, int32_t& position);
  // Reads the profile's files; true when the saved data is unusable.
  bool LoadProfile(const std::string& profileName, bool checkVersion);
  // Developer snapshots: the profile's files copied to the storage folder's
  // "snapshots/<n>/" (nothing for n = 0). Loading takes snapshot n from there when it
  // holds one, else from the game's "DATA\snapshots\<n>\"; achievement.save only when the
  // profile has none. The inventory and the vignette registry start anew.
  void SaveSnapshot(int32_t n);
  void LoadSnapshot(int32_t n);

  std::unique_ptr<TInventoryManager> m_InventoryManager;
  std::unique_ptr<TVignetteSaveStateManager> m_VignetteSaveStateManager;
  std::unique_ptr<TLevelSceneGraphSaveStateManager> m_LevelSceneGraphSaveStateManager;
  std::unique_ptr<TTaskList> m_TaskList;
  bool m_LevelsCopied = false;
  std::unique_ptr<TAchievementManager> m_AchievementManager;
  int32_t m_NumHintsUsed = 0;
  int32_t m_NumSkipsUsed = 0;
  int32_t m_NumCutscenesSkipped = 0;
  float m_GameTimePlayed = 0.0f;  // ms of scene time
  int32_t m_NumSmartGuideUsed = 0;
  std::unique_ptr<TMusicProgressManager> m_musicProgressManager;
  bool m_MainQuestFinished = false;
  bool m_BonusQuestCutscenePlayed = false;
  int32_t m_DifficultyMode = 0;
  bool m_BadVersion = false;
  bool m_hasNoticedHint = false;
  int32_t version = kProfileVersion;
  int32_t progressionID = 0;
  std::string name;
  int32_t currLens = 1;
  // levelID, currentScreenSetID, screensetComplete and the cut-scene fields come from
  // TProfileLevelState, the variables from TProfileVariables.
  bool levelComplete = false;
  bool Loaded = false;
  int32_t currLoc = 0;
  int32_t currentGameScreen = kSceneScreen;
  // Set while a new profile is built in a folder of its own below "profile/" (ending
  // with "/"); the profile engine moves that folder into place once the first save is
  // whole, and clears it.
  std::string newFolder;
};
