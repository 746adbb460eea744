#pragma once
// The real profile engine on the sample's data, in-process, with a storage folder of the
// test's choosing: the content root, the storage folder and the world definition are set
// for the call and cleared after it. Kept apart from program_process.h, whose helper
// shares the storage folder's name: include it from a file of its own.
#include <functional>
#include <memory>
#include <string>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile_engine.h"
#include "core/world_definition.h"
#include "platform/os/content_path.h"
#include "services/dialog_manager.h"
#include "services/ui_bar.h"

inline void WithSampleProfiles(const std::string& sampleFolder, const std::string& storageFolder,
                               const std::function<void(TProfileEngine&)>& use) {
  SetContentRoot(sampleFolder);
  StorageFolder = storageFolder;
  AddHostFolder(storageFolder);  // profiles are written there, outside the content
  LoadWorldDefinition();
  TGameEngine engine;
  engine.m_DialogManager = std::make_unique<TDialogManager>();
  engine.m_UIBar = std::make_unique<TUIBar>(nullptr);
  GameEngine = &engine;
  {
    TProfileEngine profiles;
    use(profiles);
  }
  GameEngine = nullptr;
  WorldDefinition = TWorldDefinition();
  StartProfileName.clear();
  StorageFolder.clear();
  RemoveHostFolder(storageFolder);
  SetContentRoot("");
}
