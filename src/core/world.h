#pragma once
// The world of the current screen set: its items move along their paths, play their
// frame animations, are hit-tested against the mouse and receive their script events
// (UpdateWorld, once per scene frame). The item records are the screen set's; their
// compiled scripts are the current level display's (core/level_cache.h). Also the
// main block runs of the level reset and the world's named-variable store.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/screen_set.h"
// The current item (CurrentItem) is the script host's: the world sets it there.
#include "script/host/script_host.h"

// The item's key in the current screen set (at most 32 characters, as the item key
// holds it), or "" for an index outside it.
std::string GetItemName(int32_t Index);

// The level reset's run of every item's main block (the current level display's
// scripts), in item order, with the current item set for each.
void RunLevelMainBlocks();

// Item number Index of the current screen set; null for an index outside its items
// (the current item is not reset when the screen set changes, so it may be stale).
TItemCoreStuff* GetWorldItem(int32_t Index);
// The item's compiled script from the current level display; "" (runs nothing) when
// the display does not hold it.
std::string ItemScript(int32_t index);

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

// World state of the current screen set that the engine, the screens and the cursor
// read; the world update and the screens set and clear it. Main thread only.
extern bool WorldLive;  // the screen set's load events have run; cleared when it unloads
extern bool MenuOpen;  // at least one menu is open
extern int32_t NumMenusOpen;  // kept by the menus as they show and fade out
extern bool NonInteractive;
extern bool VignetteOpen;
extern bool ClickConsumed;
extern bool ShowScreenPending;
extern bool HeldItemChanged;
extern bool InPhotoEvent;
extern bool MovingLocation;
extern bool ScreenSetChangePending;
extern float ShakeOffsetX;
extern float ShakeOffsetY;
extern bool ShakeActive;
// The current lens (its id in the lens table, and its name).
extern int32_t CurrentLensID;
extern std::string CurrentLens;

// Pending flags and the click and hover state of the world update. Each pending flag
// lives for exactly one update: its owner raises it, the end of the next UpdateWorld
// clears it (ScreenSetLoadPending, raised by the loading thread, is
// core/loaded_screen_set.h's).
extern bool WorldClick;           // a left click of this frame may reach the items
extern int32_t ItemClicked;       // the item clicked in the last update, -1 none
extern int32_t ItemUnderMouse;    // GetItemUnderMouse after a click
extern bool HeldItemDropPending;  // the scene screen's pending drop of the held item
extern bool ScreenSetUnloadPending;
extern bool ExitScreenPending;
extern bool LocationMoveStarted;  // a script started a location move in this update
extern int32_t MoveTargetLocation;
extern int32_t MoveMiddleLocation;  // -1 none
extern int32_t ShakeAmplitude;      // pixels
extern float ShakeTimeLeft;         // ms
extern bool ShakeEndless;

// Only the items whose displayMask shares a bit with it are hit.
constexpr int32_t HitTestMask = 18;

// Prepares the screen set just read: raises the show flag, resets the particle count,
// raises each item's frame event and places each item at the start of its current step.
void InitializeScreenSet();
// One world step of getFrameDuration() x timeFactor ms on the current screen set.
void UpdateWorld(float timeFactor);
// The same with an explicit frame time in ms (the step above, and the tests).
void UpdateWorldFor(float frameTime);
// The item under the mouse ranked by layer x 1000 + zOrder (the later item on a tie);
// -1 when none.
int32_t GetItemUnderMouse();
// Switches off the item's warble: the grid emptied, both point counts 0.
void StopWarble(TItemCoreStuff& item);
// The same for every item of the screen set.
void StopAllWarbles(TLevelCoreStuff& level);
