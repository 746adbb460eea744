#include "core/world.h"

#include "platform/logger.h"
#include "script/host/script_host.h"

std::vector<TItemScript> LevelDisplayScripts;

std::string GetItemName(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= LevelDisplayScripts.size()) return std::string();
  return LevelDisplayScripts[static_cast<size_t>(Index)].ItemName.substr(0, 32);
}

void LoadLevelScripts(const std::string& LevelName, const std::vector<TItemScriptSource>& Items) {
  LevelDisplayScripts.clear();
  LevelDisplayScripts.reserve(Items.size());
  for (const TItemScriptSource& item : Items) LevelDisplayScripts.push_back(TItemScript{item.ItemName, {}});
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i].Source.empty()) continue;
    CurrentItem = static_cast<int32_t>(i);
    CompileScript(Items[i].Source, LevelDisplayScripts[i].Container);
    if (!CompileErrorText.empty()) {
      LogError("Error compiling script for item " + Items[i].ItemName + " in level " + LevelName + ":" +
                   CompileErrorText,
               "LoadLevelData");
    }
  }
}

void RunLevelMainBlocks() {
  for (size_t i = 0; i < LevelDisplayScripts.size(); ++i) {
    CurrentItem = static_cast<int32_t>(i);
    ExecuteScript(LevelDisplayScripts[i].Container);
  }
}
