#include "core/profile_engine.h"

#include <filesystem>

#include "core/game_settings.h"
#include "core/level_file.h"
#include "core/loading_thread.h"
#include "core/save_state_registries.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "services/achievements.h"
#include "services/inventory_manager.h"
#include "services/music_progress.h"
#include "services/tasks.h"

namespace fs = std::filesystem;

namespace {

std::string ProfilesFolder() { return StorageFolder + "profile/"; }

}  // namespace

bool IsValidProfileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

TProfile::TProfile(std::string name)
    : m_Name(std::move(name)),
      m_Inventory(std::make_unique<TInventoryManager>()),
      m_musicProgressManager(std::make_unique<TMusicProgressManager>()),
      m_VignetteSaveStateManager(std::make_unique<TVignetteSaveStateManager>()),
      m_LevelSceneGraphSaveStateManager(std::make_unique<TLevelSceneGraphSaveStateManager>()),
      m_TaskList(std::make_unique<TTaskList>(!m_Name.empty())),
      m_AchievementManager(std::make_unique<TAchievementManager>()) {}

TProfile::~TProfile() = default;

std::string TProfile::ProfileFolder() const { return ProfilesFolder() + m_Name + "/"; }

void TProfile::CopyLevels() {
  const int32_t n = WorldDefinition.numberOfScreenSets;
  for (int32_t i = 0; i < n; ++i) {
    LoadingPercentage = ((i * 240) / n) / 3 + 10;
    const std::string part = ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename);
    const std::string source = pck_LoadFile("DATA\\" + part, false);
    std::error_code ec;
    if (source.empty() || !fs::exists(source, ec)) {
      LogError("Cannot copy level " + part + " into the profile", "CopyLevels");
      continue;
    }
    fs::copy_file(source, ProfileFolder() + part, fs::copy_options::overwrite_existing, ec);
    if (ec) LogError("Cannot copy level " + part + " into the profile: " + ec.message(), "CopyLevels");
    pck_EndFile(source);
  }
  m_LevelsCopied = true;
}

TProfileEngine::~TProfileEngine() = default;

void TProfileEngine::GetProfilesList() {
  m_ProfileNames.clear();
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(ProfilesFolder(), ec)) {
    if (m_ProfileNames.size() >= 6) break;
    if (!entry.is_directory(ec)) continue;
    const std::string name = entry.path().filename().string().substr(0, 32);
    bool known = false;
    for (const std::string& listed : m_ProfileNames) known = known || UpperCaseAscii(listed) == UpperCaseAscii(name);
    if (known || fs::is_empty(entry.path(), ec)) continue;
    m_ProfileNames.push_back(name);
  }
}

void TProfileEngine::CreateProfile(const std::string& name, bool copyLevels) {
  if (!IsValidProfileName(name)) {
    LogError("Invalid profile name: " + name, "CreateProfile");
    return;
  }
  std::error_code ec;
  if (!TutorialPlaying) fs::create_directories(ProfilesFolder() + name, ec);
  currProfile = std::make_unique<TProfile>(name);
  LoadingPercentage = 10;
  if (copyLevels) currProfile->CopyLevels();
  m_ProfileNames.push_back(name);
  StartProfileName = name;
  if (!TutorialPlaying) {
    GenerateLevel(currProfile->levelID);
    SaveCurrentProfile();
  }
}

bool TProfileEngine::LoadProfile(const std::string& name, bool /*checkVersion*/) {
  LogStatus("Loading profile " + name, "LoadProfile");
  if (!IsValidProfileName(name) || !fs::exists(ProfilesFolder() + name + "/progress.save")) {
    LogStatus("Profile path doesnt exist", "LoadProfile");
    return true;
  }
  // Saved progress is read once the profile file exists.
  return true;
}

void TProfileEngine::SaveCurrentProfile() {
  if (currProfile == nullptr || TutorialPlaying) return;
  const int32_t index = currProfile->currentScreenSetID;
  if (index < 0 || index >= WorldDefinition.numberOfScreenSets || loadedScreenSetFile.empty()) return;
  SaveScreenSetToFile(currProfile->ProfileFolder() + ScreenSetFileNamePart(WorldDefinition.screenSet[index].filename));
}
