#include "saved_profile_items.h"

#include <memory>

#include "core/game_settings.h"
#include "core/profile.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "services/inventory.h"

std::string GiveItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                             const std::string& profileName,
                             const std::vector<std::pair<std::string, std::string>>& items) {
  const std::string savedStorage = StorageFolder;
  StorageFolder = storageFolder;
  SetContentRoot(contentRoot);
  // The program's storage folder lies outside this process's own per-user folder.
  AddHostFolder(storageFolder);
  std::string problem = "the profile cannot be read";
  {
    TProfile profile("");
    if (!profile.LoadProfile(profileName, true)) {
      for (const auto& [name, icon] : items) {
        auto item = std::make_unique<TInventoryItem>(name, "", 1, false, true, icon, "", 1, 33, false, "", "", 1, 33,
                                                     false, false);
        profile.m_InventoryManager->AddItem(item);
      }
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

std::vector<std::string> ItemsInSavedProfile(const std::string& storageFolder, const std::string& contentRoot,
                                             const std::string& profileName) {
  const std::string savedStorage = StorageFolder;
  StorageFolder = storageFolder;
  SetContentRoot(contentRoot);
  AddHostFolder(storageFolder);
  std::vector<std::string> names;
  {
    TProfile profile("");
    if (!profile.LoadProfile(profileName, true))
      for (const auto& item : profile.m_InventoryManager->Inventory()) names.push_back(item->Name());
  }
  RemoveHostFolder(storageFolder);
  SetContentRoot("");
  StorageFolder = savedStorage;
  return names;
}
