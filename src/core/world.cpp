#include "core/world.h"

#include <algorithm>

#include "core/level_cache.h"
#include "platform/os/utf16_reader.h"
#include "script/host/script_host.h"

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
  const TItemCoreStuff* item = GetWorldItem(Index);
  return item != nullptr ? item->key.key.substr(0, 32) : std::string();
}

void RunLevelMainBlocks() {
  if (currentLevelDisplay == nullptr) return;
  for (size_t i = 0; i < currentLevelDisplay->item.size(); ++i) {
    CurrentItem = static_cast<int32_t>(i);
    ExecuteScript(currentLevelDisplay->item[i].script);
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
