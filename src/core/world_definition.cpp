/*
 * Reads the ini file that lists the screen sets and turns each section into an entry of the global
 * WorldDefinition. LoadWorldDefinition resets the table, gets a path from the archive layer, then
 * walks the sections "ScreenSet 0", "ScreenSet 1" and so on. ReadList supplies the two preload
 * lists of an entry, and DefaultEventDefinition derives a fallback path from the entry's file
 * name, so that name has to be read first.
 */
#include "core/world_definition.h"

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"

TWorldDefinition WorldDefinition;

namespace {

const char* const kCategory = "LoadWorldDefinition";

// Reads countKey, then the keys itemKey0 to itemKey(count-1). A missing key keeps its slot as "":
// with a count of 3 and no "sound1", the result is sound0, "", sound2. A count equal to limit is
// still accepted.
std::vector<std::string> ReadList(const TIniFile& ini, const std::string& section, const std::string& countKey,
                                  int32_t limit, const std::string& itemKey, const std::string& logText) {
  int32_t count = ini.ReadInteger(section, countKey, 0);
  if (count < 0) count = 0;
  if (count > limit) {
    // A count from the file sizes the list before anything is read: a damaged one must
    // not take the memory and the time of millions of look-ups.
    LogError("[" + section + "] " + countKey + "=" + std::to_string(count) + " is above the limit of " +
                 std::to_string(limit) + "; the list is left empty",
             kCategory);
    return {};
  }
  std::vector<std::string> items(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j) {
    items[j] = ini.ReadString(section, itemKey + std::to_string(j), "");
    LogStatus(logText + items[j], kCategory);
  }
  return items;
}

}  // namespace

std::string DefaultEventDefinition(const std::string& levelFile) {
  const size_t slash = levelFile.find_last_of("\\/");
  std::string name = slash == std::string::npos ? levelFile : levelFile.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    const std::string extension = UpperCaseAscii(name.substr(dot));
    std::string upper = UpperCaseAscii(name);
    // Searching the upper-cased copy ignores case; both strings are cut alike so that positions
    // found in one stay valid in the other. "Intro.level.LEVEL" becomes "Intro".
    for (size_t at = upper.find(extension); at != std::string::npos; at = upper.find(extension, at)) {
      name.erase(at, extension.size());
      upper.erase(at, extension.size());
    }
  }
  return "data\\sfx\\eventDefinitions\\" + name + ".xml";
}

void LoadWorldDefinition() {
  LogStatus("Loading World Definition", kCategory);
  // Entries past the new count are thus back at their defaults, even after an earlier load.
  WorldDefinition = TWorldDefinition();
  // The archive gives the loose file's host path or an extracted copy's; both are opened
  // as they are.
  const std::string path = pck_LoadFile("data\\WorldDefinition.ini", false);
  {
    // The inner scope destroys the ini object before pck_EndFile receives its path.
    const TIniFile ini(path);
    int32_t count = path.empty() ? 0 : ini.ReadInteger("Definition", "numberOfScreenSets", 0);
    if (count < 0) count = 0;
    // The table is a fixed array, so a larger count would write past its end.
    if (count > MaxScreenSets) {
      LogWarning("World definition names " + std::to_string(count) + " screen sets; the first " +
                     std::to_string(MaxScreenSets) + " are used",
                 kCategory);
      count = MaxScreenSets;
    }
    WorldDefinition.numberOfScreenSets = count;
    for (int32_t i = 0; i < count; ++i) {
      TScreenSetDefinition& entry = WorldDefinition.screenSet[i];
      const std::string section = "ScreenSet " + std::to_string(i);
      entry.name = ini.ReadString(section, "name", "");
      entry.filename = ini.ReadString(section, "file", "");
      LogStatus("found :" + entry.filename, kCategory);
      entry.mediaSoundToPreload =
          ReadList(ini, section, "nbSoundsToPreload", MaxSoundsToPreload, "sound", "sound to preload : ");
      entry.mediaVideoToPreload =
          ReadList(ini, section, "nbVideosToPreload", MaxVideosToPreload, "video", "video to preload : ");
      entry.eventDefinition = ini.ReadString(section, "eventDefinition", DefaultEventDefinition(entry.filename));
      LogStatus("eventDefintion fileName: " + entry.eventDefinition, kCategory);
      entry.musicSequence = ini.ReadString(section, "musicSequence", "INVALID");
      LogStatus("musicSequence: " + entry.musicSequence, kCategory);
    }
  }
  pck_EndFile(path);
  LogStatus("World Definition loaded", kCategory);
}
