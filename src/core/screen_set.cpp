/*
 * Holds the one global screen set and the code that manages what its items own. The deleters run
 * when an item's smart pointers are reset or destroyed, so FreeLevelDynamicData, moves and
 * destruction all release through them.
 */
#include "core/screen_set.h"

#include "platform/hash_map.h"
#include "platform/matrices.h"

TLevelCoreStuff CurrentScreenSet;

const char* ItemEventProcedure(int32_t index) {
  // Position must match TItemEvent; indexes 8, 15 and 19 have no event and give "".
  static const char* const kNames[kNumItemEvents] = {
      "ONPHOTO",           "ONPHOTOFLASH",       "ONMOUSEOVER",        "ONMOUSEOVERLOST",
      "ONPATHNODEREACH",   "ONPATHEND",          "ONPATHSTART",        "ONDIALOGCLICK",
      "",                  "ONANIMATIONFRAME",   "ONPLAYERSHOWSCREEN", "ONPLAYEREXITSCREEN",
      "ONSCREENSETLOAD",   "ONSCREENSETUNLOAD",  "ONHINT",             "",
      "ONCUTSCENECOMPLETED", "ONVIDEOCOMPLETED", "ONVIGNETTECLOSED",   ""};
  if (index < 0 || index >= kNumItemEvents) return "";
  return kNames[index];
}

void THierarchyMapDeleter::operator()(tStringHash* map) const {
  if (map == nullptr) return;
  // Entries are deleted first, while the map can still reach them.
  map->deleteAll();
  delete map;
}

void TMatrixDeleter::operator()(TMatrix* matrix) const { delete matrix; }

TItemCoreStuff::TItemCoreStuff() = default;
TItemCoreStuff::~TItemCoreStuff() = default;
// Items move but never copy, as each solely owns its map and matrices.
TItemCoreStuff::TItemCoreStuff(TItemCoreStuff&&) noexcept = default;
TItemCoreStuff& TItemCoreStuff::operator=(TItemCoreStuff&&) noexcept = default;

std::string CodeToString(const TScriptCode& code) {
  if (code.size <= 0) return {};
  size_t length = static_cast<size_t>(code.size);
  // With size 10 but 4 bytes held, 4 characters are returned.
  if (length > code.script.size()) length = code.script.size();
  return std::string(reinterpret_cast<const char*>(code.script.data()), length);
}

void FreeLevelDynamicData() {
  for (TItemCoreStuff& item : CurrentScreenSet.item) {
    // Reset leaves null, so a repeated call is harmless.
    item.m_BoundingHierarchy.reset();
    item.m_WorldMatrix.reset();
    item.m_InvertWorldMatrix.reset();
  }
}
