#include "sample_profile.h"
#include "sample_profile_reader.h"

#include <memory>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile_engine.h"
#include "core/world_definition.h"
#include "platform/os/content_path.h"
#include "services/dialog_manager.h"
#include "services/ui_bar.h"

void MakeSampleProfile(const std::string& sampleFolder, const std::string& storageFolder, const std::string& name) {
  SetContentRoot(sampleFolder);
  StorageFolder = storageFolder;
  AddHostFolder(storageFolder);  // the profile is written there, outside the content
  LoadWorldDefinition();
  TGameEngine engine;
  engine.m_DialogManager = std::make_unique<TDialogManager>();
  engine.m_UIBar = std::make_unique<TUIBar>(nullptr);
  GameEngine = &engine;
  {
    TProfileEngine profiles;
    profiles.CreateProfile(name, false);
  }
  GameEngine = nullptr;
  WorldDefinition = TWorldDefinition();
  StartProfileName.clear();
  StorageFolder.clear();
  RemoveHostFolder(storageFolder);
  SetContentRoot("");
}

std::string ReadSampleProfile(const std::string& sampleFolder, const std::string& storageFolder,
                              const std::string& name) {
  SetContentRoot(sampleFolder);
  StorageFolder = storageFolder;
  AddHostFolder(storageFolder);
  LoadWorldDefinition();
  TGameEngine engine;
  engine.m_DialogManager = std::make_unique<TDialogManager>();
  engine.m_UIBar = std::make_unique<TUIBar>(nullptr);
  GameEngine = &engine;
  std::string problem;
  {
    TProfileEngine profiles;
    if (!profiles.IsListed(name)) {
      problem = "not listed";
    } else if (!profiles.LoadProfile(name, true)) {
      problem = "refused";
    } else if (profiles.currProfile == nullptr || profiles.currProfile->name != name) {
      problem = "not current";
    } else if (profiles.currProfile->m_BadVersion || profiles.currProfile->m_VignetteSaveStateManager == nullptr) {
      problem = "read badly";
    }
    profiles.SetCurrentProfile(nullptr);
  }
  GameEngine = nullptr;
  WorldDefinition = TWorldDefinition();
  StartProfileName.clear();
  StorageFolder.clear();
  RemoveHostFolder(storageFolder);
  SetContentRoot("");
  return problem;
}
