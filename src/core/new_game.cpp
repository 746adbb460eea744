/*
 * Starts a level for the current profile and answers which screen set is current. The engine is
 * reached through NewGameHooks, whose wrappers turn an unset hook into an empty world or a missing
 * profile. GenerateLevel reads the level's ini file, matches its start screen set to a world
 * index, records that in the screen state and the profile, then loads the screen set; the getters
 * read the index back from the profile.
 */
#include "core/new_game.h"

#include <unistd.h>

#include "platform/os/content_path.h"
#include "core/level_file.h"
#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "platform/utilities.h"

int32_t CurrentLevelNumber = 0;

TNewGameHooks NewGameHooks;

namespace {

const char* const kLogSource = "GenerateLevel";

int32_t WorldCount() { return NewGameHooks.WorldScreenSetCount ? NewGameHooks.WorldScreenSetCount() : 0; }

// With no count hook the world has 0 entries, so each index fails this test and the name lookups
// below return empty text without calling their hooks.
bool InWorld(int32_t index) { return index >= 0 && index < WorldCount(); }

std::string WorldName(int32_t index) {
  return InWorld(index) && NewGameHooks.WorldScreenSetName ? NewGameHooks.WorldScreenSetName(index) : std::string();
}

std::string WorldFileName(int32_t index) {
  return InWorld(index) && NewGameHooks.WorldScreenSetFileName ? NewGameHooks.WorldScreenSetFileName(index)
                                                               : std::string();
}

TProfileLevelState* Profile() { return NewGameHooks.CurrentProfile ? NewGameHooks.CurrentProfile() : nullptr; }

void MakeProgramFolderCurrent() {
  // Without a base folder the working directory stays as it is; a failed change is only logged and
  // the level start goes on.
  if (BaseFolder.empty()) return;
  if (::chdir(BaseFolder.c_str()) != 0) LogWarning("Cannot enter the program folder " + BaseFolder, kLogSource);
}

}  // namespace

std::string ScreenSetFileNamePart(const std::string& path) {
  // Both slash styles and the drive colon count as separators, so "DATA\\a/b.level" gives
  // "b.level". A path that ends in a separator gives empty text.
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void GenerateLevel(int32_t levelNumber) {
  if (NewGameHooks.LeavePreviousLevelModes) NewGameHooks.LeavePreviousLevelModes();
  CurrentLevelNumber = levelNumber;

  MakeProgramFolderCurrent();
  const std::string levelName = WorldName(levelNumber);
  LogStatus("Loading level " + levelName, kLogSource);

  std::string path = pck_LoadFile("data\\levels\\" + levelName + ".ini", true);
  // A relative result is placed under BaseFolder for the ini reader: "data/x.ini" with base
  // "/game" becomes "/game/data/x.ini". The unchanged path is kept because pck_EndFile below is
  // given the same text that pck_LoadFile returned.
  const std::string iniPath = !path.empty() && path[0] != '/' && !BaseFolder.empty() ? BaseFolder + "/" + path : path;
  TIniFile ini(iniPath);
  TProfileLevelState* profile = Profile();
  if (profile != nullptr) profile->levelID = levelNumber;

  const std::string startScreenSet = ScreenSetFileNamePart(ini.ReadString("General", "StartScreenSet", ""));
  int32_t screenSetID = -1;
  const int32_t count = WorldCount();
  for (int32_t i = 0; i < count; ++i) {
    // The scan does not stop at a match, so among entries with equal file-name parts the last
    // index is kept, whereas GetScreenSetID returns the first.
    if (ScreenSetFileNamePart(WorldFileName(i)) == startScreenSet) screenSetID = i;
  }
  if (NewGameHooks.SetScreenStateScreenSetIndex) NewGameHooks.SetScreenStateScreenSetIndex(screenSetID);
  if (profile != nullptr) {
    profile->currentScreenSetID = screenSetID;
    profile->screensetComplete = false;
    profile->startCutscenePlayed = false;
    profile->endCutscenePlayed = false;
    // Cut to 255 characters, the limit that the profile's progress file uses for both cutscene
    // names.
    profile->startCutsceneFile = ini.ReadString("General", "startCutscene", "").substr(0, 255);
    profile->endCutsceneFile = ini.ReadString("General", "endCutscene", "").substr(0, 255);
  }
  pck_EndFile(path);

  // With no match the index is -1: the screen state and the profile have recorded it, and no
  // screen set is read.
  if (screenSetID >= 0) LoadScreenSetFromFile(WorldFileName(screenSetID));
  LogStatus("Level " + ITS(levelNumber) + " Loaded", kLogSource);
}

int32_t GetScreenSetID(const std::string& fileName) {
  const std::string part = ScreenSetFileNamePart(fileName);
  const int32_t count = WorldCount();
  for (int32_t i = 0; i < count; ++i) {
    if (ScreenSetFileNamePart(WorldFileName(i)) == part) return i;
  }
  // Index 0 is also a real entry, so a caller cannot tell a miss from a match on the first one.
  return 0;
}

int32_t GetCurrentScreenSetID() {
  const TProfileLevelState* profile = Profile();
  return profile != nullptr ? profile->currentScreenSetID : -1;
}

std::string GetCurrentScreenSetFileName() {
  if (Profile() == nullptr) return {};
  // An index of -1 or one past the table fails InWorld and comes back as empty text.
  return WorldFileName(GetCurrentScreenSetID());
}

std::string GetCurrentScreenSetName() {
  if (Profile() == nullptr) return {};
  return WorldName(GetCurrentScreenSetID());
}
