#pragma once
// Changes or reads a saved player profile on disk, for the tests that run the real program on
// it: the profile's progress.save is read through the engine's own profile code, changed (a
// close-up's record, the inventory) and written back the way the program writes it. Kept
// apart from the tests that include program_process.h, whose helpers share names with the
// engine's globals.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TProfile;

// storageFolder: the program's storage folder (ending with "/"); contentRoot: the data
// folder the program runs on. The profile is made by a run of the program first, so that its
// folder holds everything a saved game holds. Empty when the profile was read, changed and
// written back, else what went wrong (the file is then left as it was).
std::string EditSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                             const std::string& profileName, const std::function<void(TProfile&)>& edit);

// Adds items to the saved profile's inventory: (name, icon file) pairs.
std::string GiveItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                             const std::string& profileName,
                             const std::vector<std::pair<std::string, std::string>>& items);

// The names of the items in the saved profile's inventory, in order; empty when the
// profile cannot be read.
std::vector<std::string> ItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                                             const std::string& profileName);
