#include "core/world.h"

#include <algorithm>

#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "script/host/script_host.h"

std::vector<TItemScript> LevelDisplayScripts;
TProfileVariables* CurrentProfileVariables = nullptr;
bool WorldLive = false;
bool MenuOpen = false;
int32_t NumMenusOpen = 0;
bool NonInteractive = false;
bool VignetteOpen = false;
bool ClickConsumed = false;
bool ShowScreenPending = false;
bool HeldItemChanged = false;
bool InPhotoEvent = false;
bool MovingLocation = false;
bool ScreenSetChangePending = false;
float ShakeOffsetX = 0.0f;
float ShakeOffsetY = 0.0f;
bool ShakeActive = false;
int32_t CurrentLensID = 0;
std::string CurrentLens;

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

TItemCoreStuff* GetWorldItem(int32_t Index) {
  const int32_t count = std::min(CurrentScreenSet.nbItems, static_cast<int32_t>(CurrentScreenSet.item.size()));
  if (Index < 0 || Index >= count) return nullptr;
  return &CurrentScreenSet.item[static_cast<size_t>(Index)];
}

int32_t FindNamedVariable(const itemFriendlyVar* Entries, int32_t Count, int32_t Capacity, const std::string& Name) {
  const std::string key = UpperCaseAscii(Name.substr(0, kVarStringLength));
  Count = std::clamp(Count, 0, Capacity);
  int32_t found = -1;
  for (int32_t i = 0; i < Count; ++i) {
    if (Entries[i].key == key) found = i;
  }
  return found;
}

int32_t AddNamedVariable(itemFriendlyVar* Entries, int32_t& Count, int32_t Capacity, const std::string& Name) {
  const int32_t existing = FindNamedVariable(Entries, Count, Capacity, Name);
  if (existing >= 0) return existing;
  if (Count < 0 || Count >= Capacity) return -1;
  const int32_t index = Count;
  // Only the key is written: the slot's values stay as they were, the caller sets one.
  Entries[index].key = UpperCaseAscii(Name.substr(0, kVarStringLength));
  Count = index + 1;
  return index;
}
