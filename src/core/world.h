#pragma once
// The world of the current screen set: the part the script engine relies on, in
// its least form. It holds the current item, the level display's table of compiled
// item scripts, the compile step of loading a level's display data and the main
// block runs of the level reset. The item records of the screen set and the world's
// per-frame update (which raises the item events) join here with the screen-set
// model; until then the script table also carries each item's name.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/screen_set.h"
// The current item (CurrentItem) is the script host's: the world sets it there.
#include "script/host/script_host.h"

// One item of the level display's script table.
struct TItemScript {
  std::string ItemName;   // the item's key
  std::string Container;  // its compiled script; empty when it has none or did not compile
};
// One entry per item of the current screen set, in item order; the event calls get
// their container from here.
extern std::vector<TItemScript> LevelDisplayScripts;

// One item as the compile step takes it.
struct TItemScriptSource {
  std::string ItemName;
  std::string Source;  // empty: the item has no script
};

// The item's name (at most 32 characters, as the item key holds it), or "" for an
// index outside the current screen set.
std::string GetItemName(int32_t Index);

// The compile step of loading a level's display data: compiles the script of
// every item that has one into LevelDisplayScripts (setting the current item
// first); a failed compile is logged as "Error compiling script for item " + item
// + " in level " + LevelName + ":" + the compile error text, and loading goes on
// with the next item.
void LoadLevelScripts(const std::string& LevelName, const std::vector<TItemScriptSource>& Items);

// The level reset's run of every item's main block, in item order, with the
// current item set for each.
void RunLevelMainBlocks();

// Item number Index of the current screen set; null for an index outside its items
// (the current item is not reset when the screen set changes, so it may be stale).
TItemCoreStuff* GetWorldItem(int32_t Index);

// Named variables (an item's or the profile's): keys are kept upper-cased (ASCII)
// and at most 64 characters long. A name is upper-cased and cut to 64 characters
// for look-ups as well as for stores, so a longer name finds its entry again
// instead of adding one at every write. Count is the number of entries in use
// (taken as 0..Capacity); the last equal key wins; -1 when none.
int32_t FindNamedVariable(const itemFriendlyVar* Entries, int32_t Count, int32_t Capacity, const std::string& Name);
// The entry of Name, appended when it is missing; -1 when the store is full.
int32_t AddNamedVariable(itemFriendlyVar* Entries, int32_t& Count, int32_t Capacity, const std::string& Name);

// The current player profile's variables as the script functions reach them: 256
// numbered variables (strings up to 255 characters) and up to 256 named ones. The
// profile keeps them and points CurrentProfileVariables at them while it is the
// current profile; while it is null the profile-wide script functions read neutral
// values and ignore writes.
constexpr int32_t kMaxGlobalVariables = 256;
constexpr int32_t kMaxGlobalFriendlyVariables = 256;
constexpr int32_t kGlobalVarStringLength = 255;
struct TProfileVariables {
  std::array<itemVar, kMaxGlobalVariables> variable{};
  int32_t nbFriendlyVariables = 0;
  std::array<itemFriendlyVar, kMaxGlobalFriendlyVariables> friendlyVariable{};
};
extern TProfileVariables* CurrentProfileVariables;
