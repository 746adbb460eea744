#pragma once
// New game and screen-set identity: starting a level (chapter) for the current profile,
// and which screen set is current, by index in the world definition, file name and name.
//
// The world definition, the profile and the modes of the previous level live in units
// of their own; the engine connects them through NewGameHooks. While a hook is unset
// the world definition reads as empty and there is no current profile.
#include <cstdint>
#include <functional>
#include <string>

// The fields of the current profile that a level start writes.
struct TProfileLevelState {
  int32_t levelID = 0;
  int32_t currentScreenSetID = 0;
  bool screensetComplete = false;
  std::string startCutsceneFile;
  bool startCutscenePlayed = false;
  std::string endCutsceneFile;
  bool endCutscenePlayed = false;
};

struct TNewGameHooks {
  // The world definition's screen sets: their number, and the name and .level file of
  // entry i (0 <= i < count).
  std::function<int32_t()> WorldScreenSetCount;
  std::function<std::string(int32_t index)> WorldScreenSetName;
  std::function<std::string(int32_t index)> WorldScreenSetFileName;
  // The current profile's level fields; null when no profile is loaded.
  std::function<TProfileLevelState*()> CurrentProfile;
  // Leaves the modes of the previous level: non-interactive mode off, the pause-menu
  // and vignette-open flags cleared, the hint engine's chosen step -1.
  std::function<void()> LeavePreviousLevelModes;
  // The screen state machine's copy of the current screen-set index.
  std::function<void(int32_t index)> SetScreenStateScreenSetIndex;
};
extern TNewGameHooks NewGameHooks;
// The process-wide level number (the chapter being played); the profile stores it.
extern int32_t CurrentLevelNumber;

// The file-name part of a path: what follows its last "\", "/" or ":".
std::string ScreenSetFileNamePart(const std::string& path);

// Starts level levelNumber for the current profile: reads "data\levels\<name>.ini"
// (section "General": "StartScreenSet", "startCutscene", "endCutscene"), records the
// level in the profile and reads the start screen set from the data folder.
void GenerateLevel(int32_t levelNumber);

// The index of the first world-definition entry whose file has the same file-name part
// (case-sensitive); 0 when none has.
int32_t GetScreenSetID(const std::string& fileName);
// The current profile's screen set; -1 without a current profile.
int32_t GetCurrentScreenSetID();
// The world-definition file and name of the current screen set; empty without a
// profile, without screen sets, or when the index is outside the table.
std::string GetCurrentScreenSetFileName();
std::string GetCurrentScreenSetName();
