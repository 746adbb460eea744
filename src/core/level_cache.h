#pragma once
// The level display cache: the display data of several screen sets kept in memory at
// once (their images, level objects, vignettes, sounds, music and preloaded videos), so
// that moving to a neighbouring screen set does not wait for the disk. Exactly one entry,
// the current level display, also has its images in video memory.
//
// The cache grows by preloading the screen sets next to the current location while the
// process uses at most a third of the physical memory, and shrinks by purging the oldest
// entries when it uses more. The loading thread fills entries (job 2000); everything else
// runs on the main thread.
//
// Locks: the cache lock guards the list's structure (insert, move to the front, take out)
// and every look-up in it (scan by name, entry by index, count); an entry's contents are
// worked on outside it. Entries are freed only after the loading thread was seen idle.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/developer_keys.h"

#include "core/screen_set.h"
#include "platform/render/sprite.h"

struct TItemDisplayEntry {
  std::string script;  // the item's compiled script; empty when it has none
};

class TLevelDisplayStuff {
 public:
  TLevelDisplayStuff() = default;
  // Releases whatever its sprites still hold (main thread), so that a freed entry never
  // leaves a sprite registered with the sprite store.
  ~TLevelDisplayStuff();
  TLevelDisplayStuff(const TLevelDisplayStuff&) = delete;
  TLevelDisplayStuff& operator=(const TLevelDisplayStuff&) = delete;

  // Tick time of the last use. The main thread refreshes it while the loading thread
  // logs it, hence atomic.
  std::atomic<float> loadChrono{0.0f};
  std::string levelFilename;  // fixed at creation; entries match by this exact string
  // The loading thread sets it (release) once all the entry's data is in place; readers
  // acquire.
  std::atomic<bool> loaded{false};
  bool loadedInVRAM = false;
  int32_t nbVisuals = 0;
  std::vector<TVisualEntry> visualFilenames;
  // One sprite per visual; sized once at creation, since the sprite store keeps the
  // sprites' addresses.
  std::vector<TSprite> visual;
  int32_t nbItems = 0;
  std::vector<TItemDisplayEntry> item;
};

// The entry of the current screen set, or null. Main thread.
extern TLevelDisplayStuff* currentLevelDisplay;

// What the cache measures: the process's memory in use, the physical memory (bytes, 64
// bit) and the tick counter (ms). Start-up leaves the platform's figures in place.
struct TLevelCacheProbes {
  std::function<uint64_t()> UsedRAM;
  std::function<uint64_t()> TotalRAM;
  std::function<uint32_t()> Ticks;
};
extern TLevelCacheProbes LevelCacheProbes;
// The platform's figures: resident set, physical memory, tick counter.
TLevelCacheProbes PlatformLevelCacheProbes();
// The memory in use is above a third of the physical memory.
bool LevelCacheOverBudget();

// An empty cache list and no current level display.
void CreateLevelCache();
// The entry for fileName, made (its visual names read from the file's header) and put at
// the front when missing; may start job 2000.
TLevelDisplayStuff* addLevelCache(const std::string& fileName, bool mustLaunchLoadingThread);
// Drops the entry: the current level display only leaves video memory; any other entry
// is freed with its level objects, vignettes, sounds, music and videos, after the
// loading thread has ended.
void removeLevelFromCache(const std::string& fileName);
// Releases the video memory of the current level display (it stays cached).
void ClearLevelData();
// Empties the cache.
void clearLevelCache();
// Makes the current profile's scene the current level display: waits for the loading
// thread to load it, uploads its images, compiles its item scripts, and raises the
// level's load event.
void LoadLevelData();
// Preloads the neighbours of the current location, moves the current entry to the front,
// starts job 2000 and purges while over budget.
void updateLevelCache();
// Draws one waiting frame (50 ms apart) with the turning loading symbol and, while the
// developer overlay is shown, the loading thread's step and the level cache's figures.
void ManageAndRenderWaitingFrame();
// The waiting frame's developer lines (heights in 600ths of the screen): "BG Thread: "
// with the loading thread's step and "Level cache: " with the entries and the memory in
// use.
std::vector<TDebugOverlayLine> WaitingFrameDeveloperLines();
// What of the developer keys works while LoadLevelData waits (DebugMode only): the
// window's events and the keyboard are polled, and a released back-quote shows or hides
// the developer overlay, a released m the music debug display.
void PollDeveloperKeysWhileWaiting();

// The list under the cache lock, for the loading thread and the developer lines.
int32_t LevelCacheCount();
// Entry i from the front, or null.
TLevelDisplayStuff* LevelCacheEntry(int32_t index);
// The entry for fileName (exact match, first from the front), or null.
TLevelDisplayStuff* FindLevelCacheEntry(const std::string& fileName);

// The waiting ramp: state 0 to 4 and value 0..1 (rising while waiting, falling after).
extern int32_t WaitingRampState;
extern float WaitingRampValue;
void AdvanceWaitingRamp();
// Starts the fall unless it is over and draws waiting frames until it is; the number of
// frames drawn.
int32_t FinishWaitingRamp();

// The level file of the current level display; empty when none is on display.
std::string CurrentLevelDisplayFile();
// The compiled script of item Index of the current level display; null for an index
// outside it or with no current level display.
std::string* CurrentItemScript(int32_t Index);
// CompileScript for an item of the current screen set: whatever stops the compile (the
// compiler runs out of memory as an ordinary compile error; anything thrown past it) leaves
// Container empty and CompileErrorText non-empty, so that the item has no script and the
// caller logs it as it logs any compile error; the game goes on.
void CompileItemScript(const std::string& Source, std::string& Container);
// Compiles the scripts of the current screen set's items into the entry's item table
// (count taken from the screen set). A failure is logged as " Error compiling script for
// item " + key + " in level " + file + ":" + the compiler's text; loading goes on.
void CompileLevelItemScripts(TLevelDisplayStuff& entry);
