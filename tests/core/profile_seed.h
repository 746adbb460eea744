#pragma once
// Changes a player's saved game on disk before the real program is started on it: the
// profile's progress.save is read through the engine's own profile code, the caller
// changes the loaded profile (a close-up's record, the inventory, a value) and the file is
// written back the way the program writes it. The profile itself is made by a run of the
// program first, so that its folder holds everything a saved game holds.
//
// Uses the engine's globals (the storage folder, the content root): include it in a file of
// its own, never beside program_process.h, whose helpers share names with them.
#include <functional>
#include <string>

#include "core/game_settings.h"
#include "core/profile.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"

// storageFolder: the program's storage folder (ending with "/"); contentRoot: the data
// folder the program runs on. Empty when the profile was read, changed and written back,
// else what went wrong (the file is then left as it was).
inline std::string EditSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                                    const std::string& profileName, const std::function<void(TProfile&)>& edit) {
  const std::string savedStorage = StorageFolder;
  StorageFolder = storageFolder;
  SetContentRoot(contentRoot);
  // The program's storage folder lies outside this process's own per-user folder.
  AddHostFolder(storageFolder);
  std::string problem = "the profile cannot be read";
  {
    TProfile profile("");
    if (!profile.LoadProfile(profileName, true)) {
      edit(profile);
      const bool written = WriteFileBeside(
          storageFolder + "profile/" + profileName + "/progress.save",
          [&profile](int32_t handle, int32_t& position) { profile.EncodeProgress(handle, position); }, "test");
      problem = written ? std::string() : "progress.save cannot be written";
    }
  }
  RemoveHostFolder(storageFolder);
  SetContentRoot("");
  StorageFolder = savedStorage;
  return problem;
}
