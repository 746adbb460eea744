// progress.save: any bytes as a profile's progress file (counters, variables, tasks, the
// save-state registries, the dialog queue and the music progress), loaded as the profile
// engine loads it. A file the load calls usable is saved, loaded again and saved again:
// the two saves are the same bytes.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "fuzz_support.h"
#include "services/dialog_manager.h"
#include "services/ui_bar.h"

namespace {

// True when the profile's files load and are usable.
bool Load(const std::string& name) {
  try {
    TProfile profile("");
    if (profile.LoadProfile(name, true)) return false;
    return profile.SaveProfile();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TGameEngine* engine = [] {
    const std::string folder = fuzz::Folder();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    StorageFolder = folder + "/";
    std::filesystem::create_directories(folder + "/data");
    std::filesystem::create_directories(folder + "/profile/F");
    fuzz::Put("data/Tasks.xml",
              "<Tasks><Task label=\"FindKey\"><Step label=\"look\"><Hint label=\"h1\"/></Step>"
              "<Step label=\"take\"/></Task><Task label=\"Leave\"/></Tasks>");
    fuzz::Put("data/Achievements.xml", "<Achievements><A Name=\"Explorer\"/><A Name=\"Collector\"/></Achievements>");
    WorldDefinition = TWorldDefinition();
    WorldDefinition.numberOfScreenSets = 2;
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    WorldDefinition.screenSet[1].filename = "data\\Attic.level";
    auto* e = new TGameEngine();
    e->m_DialogManager = std::make_unique<TDialogManager>();
    e->m_UIBar = std::make_unique<TUIBar>(nullptr);
    GameEngine = e;
    return e;
  }();
  (void)engine;
  CurrentScreen = 4;  // not the scene screen: no scene copy is written
  CurrentLens = "LENS_NORMAL";
  CurrentScreenSet = TLevelCoreStuff();
  const std::string folder = fuzz::Folder() + "/profile/F/";
  std::filesystem::remove(folder + "achievement.save");
  fuzz::Put("profile/F/progress.save", std::string(reinterpret_cast<const char*>(data), size));
  GameEngine->m_DialogManager->ClearDialog();
  if (!Load("F")) return 0;
  const std::string first = fuzz::Get(folder + "progress.save");
  GameEngine->m_DialogManager->ClearDialog();
  FUZZ_CHECK(Load("F"), "a saved profile does not load");
  FUZZ_CHECK(fuzz::Get(folder + "progress.save") == first, "two saves differ");
  return 0;
}
