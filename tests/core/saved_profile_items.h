#pragma once
// Gives a saved player profile items, for the tests that run the real program on it: the
// profile's progress.save is read, the items are added to its inventory (each with an
// icon file of the content) and the file is written back. Kept apart from the tests that
// include program_process.h, whose helpers share names with the engine's globals.
#include <string>
#include <utility>
#include <vector>

// storageFolder: the program's storage folder (ending with "/"); contentRoot: the data
// folder the program runs on; items: (name, icon file) pairs. Empty when done, else what
// went wrong.
std::string GiveItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                             const std::string& profileName,
                             const std::vector<std::pair<std::string, std::string>>& items);

// The names of the items in the saved profile's inventory, in order; empty when the
// profile cannot be read.
std::vector<std::string> ItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                                             const std::string& profileName);
