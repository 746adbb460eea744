/*
 * Opens a saved profile through the engine's own classes inside the test process, then edits it or
 * lists its inventory. Every entry point passes a callback to one loader, which points the
 * process-wide folders at the program's storage and data, loads the profile, runs the callback and
 * resets the folders. The loaded profile lives only as long as that callback, so edits must be
 * written, and results copied out, before it returns.
 */
#include "saved_profile_items.h"

#include <memory>

#include "core/game_settings.h"
#include "core/profile.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "services/inventory.h"

namespace {

// Loads the saved profile with the program's storage folder and data folder in place and
// hands it to `use`; false when it cannot be read. This process's own folders are put back
// afterwards.
bool WithSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                      const std::string& profileName, const std::function<void(TProfile&)>& use) {
  const std::string savedStorage = StorageFolder;
  StorageFolder = storageFolder;
  SetContentRoot(contentRoot);
  // The program's storage folder lies outside this process's own per-user folder.
  AddHostFolder(storageFolder);
  bool read = false;
  {
    TProfile profile("");
    // LoadProfile returns false on success, hence the negation.
    if (!profile.LoadProfile(profileName, true)) {
      read = true;
      use(profile);
    }
  }
  RemoveHostFolder(storageFolder);
  SetContentRoot("");
  StorageFolder = savedStorage;
  return read;
}

}  // namespace

std::string EditSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                             const std::string& profileName, const std::function<void(TProfile&)>& edit) {
  std::string problem;
  const bool read = WithSavedProfile(storageFolder, contentRoot, profileName, [&](TProfile& profile) {
    edit(profile);
    // Written inside the callback because the storage folder stays registered as a host folder
    // only until the loader returns.
    const bool written = WriteFileBeside(
        storageFolder + "profile/" + profileName + "/progress.save",
        [&profile](int32_t handle, int32_t& position) { profile.EncodeProgress(handle, position); }, "test");
    if (!written) problem = "progress.save cannot be written";
  });
  // If the load failed, the edit never ran and `problem` is still empty, so the failure has to be
  // reported from `read`.
  return read ? problem : "the profile cannot be read";
}

std::string GiveItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                             const std::string& profileName,
                             const std::vector<std::pair<std::string, std::string>>& items) {
  return EditSavedProfile(storageFolder, contentRoot, profileName, [&items](TProfile& profile) {
    for (const auto& [name, icon] : items) {
      auto item = std::make_unique<TInventoryItem>(name, "", 1, false, true, icon, "", 1, 33, false, "", "", 1, 33,
                                                   false, false);
      // A unique_ptr cannot be copied, so AddItem receives `item` by reference; do not rely on its
      // contents after the call.
      profile.m_InventoryManager->AddItem(item);
    }
  });
}

std::vector<std::string> ItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                                             const std::string& profileName) {
  std::vector<std::string> names;
  WithSavedProfile(storageFolder, contentRoot, profileName, [&names](TProfile& profile) {
    for (const auto& item : profile.m_InventoryManager->Inventory()) names.push_back(item->Name());
  });
  return names;
}
