/*
 * Keeps a front-first list of screen-set entries and moves them between disk, memory and video
 * memory. addLevelCache puts a bare entry into the list, with visual names and empty sprites; the
 * loading thread fills it and sets its loaded flag, and LoadLevelData waits for that before it
 * uploads images and compiles item scripts. updateLevelCache registers the neighbours ahead of
 * need and purges from the back while memory is over budget. The main thread and the loading
 * thread share the list under CacheLock, but entry contents are handled outside it, so removal
 * first waits for the loading thread to be idle.
 */
#include "core/level_cache.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include <SDL.h>

#include "core/app_main.h"
#include "core/engine_interfaces.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/loading_frames.h"
#include "core/loading_thread.h"
#include "core/new_game.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_codes.h"
#include "core/world_definition.h"
#include "platform/archive.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/memory.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/text/fonts.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "script/host/script_host.h"

// Borrowed from CacheList, which owns the entry. It has to be cleared or moved on before that
// entry is freed.
TLevelDisplayStuff* currentLevelDisplay = nullptr;
TLevelCacheProbes LevelCacheProbes = PlatformLevelCacheProbes();
int32_t WaitingRampState = 0;
float WaitingRampValue = 0.0f;

namespace {

constexpr const char* kSource = "LevelCache";

// The cache lock and the list, front first.
std::recursive_mutex CacheLock;
// Entries are held by pointer, so inserting, rotating or erasing others never moves one in memory.
// Raw entry pointers stay valid until that very entry is taken out, while indexes go stale with
// each change to the list.
std::vector<std::unique_ptr<TLevelDisplayStuff>> CacheList;

// Milliseconds as a float, the type of loadChrono, so that both sides of the purge's age
// comparison are rounded alike.
float Now() { return static_cast<float>(LevelCacheProbes.Ticks ? LevelCacheProbes.Ticks() : GetTicks()); }

// Without a probe the usage counts as 0, which can never exceed the budget, so nothing is purged.
uint64_t UsedRAM() { return LevelCacheProbes.UsedRAM ? LevelCacheProbes.UsedRAM() : 0; }

// Blocks the caller without drawing frames. Call it without holding CacheLock: the loading thread
// looks entries up under that lock and could otherwise never finish.
void WaitForLoadingThread() {
  while (isLoadingThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TLevelSceneGraphManager* Levels() {
  return GameEngine != nullptr ? GameEngine->LevelSceneGraphManager() : nullptr;
}

IVignetteManager* Vignettes() { return GameEngine != nullptr ? GameEngine->VignetteManager() : nullptr; }
TSoundManager* Sounds() { return GameEngine != nullptr ? GameEngine->SoundManager() : nullptr; }
TMusicManager* Music() { return GameEngine != nullptr ? GameEngine->MusicManager() : nullptr; }

// The result is borrowed from the profile engine, and is null while no engine is published or no
// profile is chosen.
const TProfile* CurrentProfile() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr) return nullptr;
  return engine->ProfileEngine()->currProfile.get();
}

// Bounded by both the stated count and the table's capacity, so an index that passes can be used
// on WorldDefinition.screenSet directly.
bool InWorldDefinition(int32_t index) { return index >= 0 && index < std::min(WorldDefinition.numberOfScreenSets, MaxScreenSets); }

// The player's copy of screen set index: profile folder + the file-name part of its file.
std::string ProfileScreenSetFile(const TProfile& profile, int32_t index) {
  // The index is not checked here; callers test it with InWorldDefinition first.
  return profile.ProfileFolder() + ScreenSetFileNamePart(WorldDefinition.screenSet[index].filename);
}

// The first world-definition entry with the same file-name part (exact), or -1.
int32_t WorldDefinitionIndexOf(const std::string& fileName) {
  // Folders are left out of the comparison, so a profile's copy finds the definition of the
  // shipped file it came from.
  const std::string part = ScreenSetFileNamePart(fileName);
  for (int32_t i = 0; i < std::min(WorldDefinition.numberOfScreenSets, MaxScreenSets); ++i)
    if (ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename) == part) return i;
  return -1;
}

// The position of the first entry from the front named fileName; -1 when none. Under
// the cache lock.
int32_t IndexOf(const std::string& fileName) {
  // Compares the whole string, folder included, unlike WorldDefinitionIndexOf: copies of one
  // screen set in two profile folders are separate entries.
  for (size_t i = 0; i < CacheList.size(); ++i)
    if (CacheList[i]->levelFilename == fileName) return static_cast<int32_t>(i);
  return -1;
}

// The level objects and vignettes of a screen set leave video memory, or memory altogether.
void UnloadLevelObjects(const std::string& fileName, bool fromRAM) {
  const std::string where = fromRAM ? "RAM" : "VRAM";
  LogStatus("Unloading Level Scene Graph from " + where + " for " + fileName, kSource);
  if (TLevelSceneGraphManager* levels = Levels()) {
    if (fromRAM) levels->UnloadLevelFromRAM(fileName);
    else levels->UnloadLevelFromVRAM(fileName);
  }
  LogStatus("Unloading Vignettes from " + where + " for " + fileName, kSource);
  if (IVignetteManager* vignettes = Vignettes()) {
    if (fromRAM) vignettes->UnloadVignettesFromRAM(fileName);
    else vignettes->UnloadVignettesFromVRAM(fileName);
  }
}

// The sound manager's part of dropping a screen set: its event list and preloaded sounds.
void ReleaseScreenSetSounds(const std::string& fileName) {
  TSoundManager* sounds = Sounds();
  LogStatus("THREAD : Removing Event Definitions for " + fileName, kSource);
  if (sounds != nullptr) sounds->RemoveLevelEventDefinitions(fileName);
  LogStatus("THREAD : Clearing Preloaded Sounds for " + fileName, kSource);
  if (sounds != nullptr) sounds->ClearPreloadedSounds(fileName);
}

// The music manager's part: the sequence's audio.
void ReleaseScreenSetMusic(const TScreenSetDefinition& definition) {
  if (TMusicManager* music = Music()) music->UnloadSequenceAssets(definition.musicSequence);
}

}  // namespace

TLevelDisplayStuff::~TLevelDisplayStuff() {
  // removeLevelFromCache has already disposed of the sprites in detail by the time it frees an
  // entry. This covers the entries freed without it, as in CreateLevelCache and for unnamed
  // entries in clearLevelCache.
  for (TSprite& sprite : visual) DisposeSprite(sprite);
}

TLevelCacheProbes PlatformLevelCacheProbes() {
  TLevelCacheProbes probes;
  probes.UsedRAM = [] {
    uint64_t bytes = 0;
    // A failed reading counts as 0 bytes and therefore as under budget.
    return ReadWorkingSetBytes(bytes) ? bytes : uint64_t{0};
  };
  probes.TotalRAM = [] { return PhysicalMemoryBytes(); };
  probes.Ticks = [] { return GetTicks(); };
  return probes;
}

bool LevelCacheOverBudget() {
  const uint64_t total = LevelCacheProbes.TotalRAM ? LevelCacheProbes.TotalRAM() : 0;
  // Integer division and a strict comparison: with 8,589,934,592 bytes of physical memory the
  // limit is 2,863,311,530, and the first byte above it is over budget. If the total is unknown
  // (0), any non-zero usage is over budget.
  return UsedRAM() > total / 3;
}

int32_t LevelCacheCount() {
  std::lock_guard<std::recursive_mutex> lock(CacheLock);
  return static_cast<int32_t>(CacheList.size());
}

TLevelDisplayStuff* LevelCacheEntry(int32_t index) {
  std::lock_guard<std::recursive_mutex> lock(CacheLock);
  if (index < 0 || index >= static_cast<int32_t>(CacheList.size())) return nullptr;
  // The lock covers only the look-up. The pointer outlives it because entries are removed on the
  // main thread, and only after the loading thread has gone idle.
  return CacheList[static_cast<size_t>(index)].get();
}

TLevelDisplayStuff* FindLevelCacheEntry(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> lock(CacheLock);
  const int32_t index = IndexOf(fileName);
  return index >= 0 ? CacheList[static_cast<size_t>(index)].get() : nullptr;
}

void CreateLevelCache() {
  currentLevelDisplay = nullptr;
  // Declared before the lock, so it is destroyed after the lock is released: the entries and their
  // sprites are freed outside CacheLock.
  std::vector<std::unique_ptr<TLevelDisplayStuff>> old;
  std::lock_guard<std::recursive_mutex> lock(CacheLock);
  old.swap(CacheList);
}

namespace {

bool ReadVisualsOf(const std::string& fileName, std::vector<TVisualEntry>& visuals) {
  const std::string path = pck_LoadFile(fileName, true);
  // A file that is not there has no extracted path; the message names the file asked for.
  const bool read = ReadScreenSetVisuals(path.empty() ? fileName : path, visuals);
  // Ends the use of the extracted file whether or not the read succeeded, and only after the
  // reader is done with the path.
  pck_EndFile(path);
  return read;
}

// A profile's copy that cannot be read, or is missing (a player's folder that an older build
// left with some copies only), is restored from the shipped screen set here too, not only
// when the scene loads it: the cache would otherwise keep an entry without pictures for a
// screen set the player is entering or about to enter.
void ReadCopyVisuals(const std::string& fileName, std::vector<TVisualEntry>& visuals) {
  if (ReadVisualsOf(fileName, visuals)) return;
  const std::string profiles = StorageFolder + "profile/";
  // Only files under the profile folder may be restored. With an empty StorageFolder the prefix
  // would shrink to "profile/" and match relative names, so that case is refused first.
  if (StorageFolder.empty() || fileName.compare(0, profiles.size(), profiles) != 0) return;
  if (!RestoreShippedScreenSet(fileName)) return;
  // The second result is not reported: if this read fails too, the entry is built from whatever
  // visuals holds.
  ReadVisualsOf(fileName, visuals);
}

}  // namespace

// Never returns null, but the entry may still be unloaded; callers that need its data must wait on
// loaded. A hit is not moved to the front, only its time is refreshed. The look-up and the later
// insertion take the lock separately, which avoids duplicates only because entries are added from
// the main thread alone.
TLevelDisplayStuff* addLevelCache(const std::string& fileName, bool mustLaunchLoadingThread) {
  LogStatus("Check For Level In Cache:" + fileName, kSource);
  if (TLevelDisplayStuff* found = FindLevelCacheEntry(fileName)) {
    // Refreshed even for an entry that is not loaded yet, since the purge passes over entries
    // whose time is not earlier than its own clock reading.
    found->loadChrono = Now();
    LogStatus("found in cache list", kSource);
    // The acquire pairs with the loading thread's release, so a true flag also makes the data
    // written before it visible here.
    if (found->loaded.load(std::memory_order_acquire)) {
      LogStatus("It is in cache and loaded,exiting addLevelCache()", kSource);
      return found;
    }
    LogStatus("Level In Cache, not Loaded", kSource);
    if (mustLaunchLoadingThread) {
      if (!isLoadingThreadRunning()) {
        LogStatus("Launch loading Thread: All Level Cache", kSource);
        LaunchLoadingThread(kLevelCacheJob);
      } else {
        LogStatus("Cannot Start Thread: Thread Running (but it should not matter)", kSource);
      }
    } else {
      LogStatus("Cannot Start Thread: isInGame=-1 mustLaunchLoadingThread=0", kSource);
    }
    return found;
  }
  LogStatus("Level Not In Cache", kSource);
  auto entry = std::make_unique<TLevelDisplayStuff>();
  entry->levelFilename = fileName;
  // An empty name still gets an entry, without visuals. LoadLevelData relies on this when there is
  // no usable profile or screen set.
  if (!fileName.empty()) {
    ReadCopyVisuals(fileName, entry->visualFilenames);
    entry->nbVisuals = static_cast<int32_t>(entry->visualFilenames.size());
    // Sized once: the sprite store keeps the sprites' addresses.
    entry->visual = std::vector<TSprite>(entry->visualFilenames.size());
    LogStatus("Create Visuals", kSource);
    for (TSprite& sprite : entry->visual) CreateSprite(sprite);
  }
  // Taken before the move below, which leaves entry null.
  TLevelDisplayStuff* added = entry.get();
  LogStatus("Add level to cache list", kSource);
  {
    std::lock_guard<std::recursive_mutex> lock(CacheLock);
    // The entry is inserted only once its names and sprites are in place, because the loading
    // thread can find it from this moment on.
    CacheList.insert(CacheList.begin(), std::move(entry));
  }
  added->loadChrono = Now();
  // A thread that is already running is left alone and may end without having handled this entry;
  // the wait loop in LoadLevelData starts another job in that case.
  if (mustLaunchLoadingThread && !isLoadingThreadRunning()) {
    LogStatus("Launch loading thread", kSource);
    LaunchLoadingThread(kLevelCacheJob);
  }
  return added;
}

// An empty name returns at once, so unnamed entries cannot be removed this way. The current entry
// stays in the list with its data in memory; any other is stripped of its resources first and
// taken out of the list last.
void removeLevelFromCache(const std::string& fileName) {
  if (fileName.empty()) return;
  LogStatus("Removing level from cache:" + fileName, kSource);
  TLevelDisplayStuff* entry = FindLevelCacheEntry(fileName);
  if (entry == nullptr) return;
  if (entry == currentLevelDisplay) {
    LogStatus("Purging CURRENT levelDisplay", kSource);
    for (TSprite& sprite : entry->visual) DisposeSpriteDetailed(sprite, false, true);
    UnloadLevelObjects(fileName, false);
    // The entry still counts as loaded, so a later addLevelCache for the same file returns it
    // without starting a job, and LoadLevelData only has to upload it again.
    entry->loaded.store(true, std::memory_order_release);
    entry->loadedInVRAM = false;
    LogStatus("Removing level from cache finished", kSource);
    return;
  }
  LogStatus("Purging other levelDisplay: " + ScreenSetFileNamePart(fileName), kSource);
  // The loading thread may be working on this very entry.
  WaitForLoadingThread();
  for (TSprite& sprite : entry->visual) DisposeSpriteDetailed(sprite, true, true);
  UnloadLevelObjects(fileName, true);
  entry->loaded.store(false, std::memory_order_release);
  entry->loadedInVRAM = false;
  ReleaseScreenSetSounds(fileName);
  LogStatus("THREAD : Unloading Sequence Assets for " + fileName, kSource);
  // Music and videos are known only to the world definition, not to the entry. A file without a
  // definition gives -1 and skips both.
  const int32_t definition = WorldDefinitionIndexOf(fileName);
  if (definition >= 0) {
    const TScreenSetDefinition& screenSet = WorldDefinition.screenSet[definition];
    ReleaseScreenSetMusic(screenSet);
    // The persistent copy that the loading thread extracted is found again by its name.
    for (const std::string& video : screenSet.mediaVideoToPreload) pck_EndFile(pck_LoadFile(video, true));
  }
  // Outlives the lock's scope, so the entry is destroyed after CacheLock is released. This also
  // keeps fileName valid up to the end, as callers may pass a reference to the entry's own
  // levelFilename.
  std::unique_ptr<TLevelDisplayStuff> freed;
  {
    std::lock_guard<std::recursive_mutex> lock(CacheLock);
    const int32_t index = IndexOf(fileName);
    if (index < 0) return;
    freed = std::move(CacheList[static_cast<size_t>(index)]);
    CacheList.erase(CacheList.begin() + index);
  }
}

void ClearLevelData() {
  LogStatus("Clear Level Data Called", kSource);
  // currentLevelDisplay keeps pointing at the entry, which stays in the list.
  if (currentLevelDisplay != nullptr) removeLevelFromCache(currentLevelDisplay->levelFilename);
}

void clearLevelCache() {
  LogStatus("Clear Level Cache Called", kSource);
  WaitForLoadingThread();
  LogStatus("Clear Level Cache Finish Wait", kSource);
  ClearLevelData();
  // Must come before the loop. While the pointer is set, removeLevelFromCache only takes the
  // current entry out of video memory and leaves it in the list, so the loop would find the same
  // front entry forever.
  currentLevelDisplay = nullptr;
  LogStatus("Number of levels in cache " + std::to_string(LevelCacheCount()), kSource);
  while (TLevelDisplayStuff* front = LevelCacheEntry(0)) {
    if (!front->levelFilename.empty()) {
      removeLevelFromCache(front->levelFilename);
      continue;
    }
    // removeLevelFromCache ignores empty names, so an unnamed entry is taken out by hand;
    // otherwise the loop would never get past it.
    std::unique_ptr<TLevelDisplayStuff> freed;
    std::lock_guard<std::recursive_mutex> lock(CacheLock);
    freed = std::move(CacheList.front());
    CacheList.erase(CacheList.begin());
  }
  CreateLevelCache();
}

// One step per waiting frame. State 0 resets the value, 1 raises it by 0.05 a call, 2 holds it at
// 1, 3 lowers it and 4 is the end, where calls change nothing. A full rise takes about twenty
// calls, roughly a second at 50 ms a frame. Nothing here leaves state 2; FinishWaitingRamp does
// that.
void AdvanceWaitingRamp() {
  switch (WaitingRampState) {
    case 0:
      WaitingRampValue = 0.0f;
      WaitingRampState = 1;
      break;
    case 1:
      WaitingRampValue += 0.05f;
      if (WaitingRampValue >= 1.0f) {
        WaitingRampValue = 1.0f;
        WaitingRampState = 2;
      }
      break;
    case 2: WaitingRampValue = 1.0f; break;
    case 3:
      WaitingRampValue -= 0.05f;
      if (WaitingRampValue <= 0.0f) {
        WaitingRampValue = 0.0f;
        WaitingRampState = 4;
      }
      break;
    default: break;
  }
}

int32_t FinishWaitingRamp() {
  int32_t frames = 0;
  if (WaitingRampState == 4) return frames;
  // The fall starts from the value reached so far, so a short wait fades quickly: a value near 0.2
  // takes about four frames. At value 0 one frame is still drawn, since the step below zero is
  // what sets state 4.
  WaitingRampState = 3;
  // Ends only because ManageAndRenderWaitingFrame advances the ramp on each call.
  while (WaitingRampState != 4) {
    ManageAndRenderWaitingFrame();
    ++frames;
  }
  return frames;
}

void CompileItemScript(const std::string& Source, std::string& Container) {
  try {
    CompileScript(Source, Container);
  } catch (const std::exception& error) {
    // Drops whatever part of the output was written before the exception.
    Container.clear();
    CompileErrorText = std::string("[Error] : ") + error.what();
  } catch (...) {
    Container.clear();
    CompileErrorText = "[Error] : unknown exception";
  }
}

void CompileLevelItemScripts(TLevelDisplayStuff& entry) {
  // The stated count is held to the table's real size and to zero: 12 stated items with 10 in the
  // table give 10, and -1 gives 0.
  const int32_t count = std::max(0, std::min(CurrentScreenSet.nbItems, static_cast<int32_t>(CurrentScreenSet.item.size())));
  entry.nbItems = count;
  LogStatus("SetLength", kSource);
  // Replaces the whole table, so scripts from an earlier load vanish and items without source keep
  // an empty script. Pointers handed out by CurrentItemScript are invalid after this.
  entry.item.assign(static_cast<size_t>(count), TItemDisplayEntry{});
  LogStatus("Compile Item Scripts", kSource);
  for (int32_t i = 0; i < count; ++i) {
    const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(i)];
    if (item.source.size <= 0) continue;
    CurrentItem = i;
    CompileItemScript(CodeToString(item.source), entry.item[static_cast<size_t>(i)].script);
    if (!CompileErrorText.empty()) {
      LogError(" Error compiling script for item " + item.key.key + " in level " + entry.levelFilename + ":" +
                   CompileErrorText,
               "LoadLevelData");
    }
  }
}

// Blocks until the entry is loaded, drawing waiting frames meanwhile. The old display leaves video
// memory first, then the new entry is loaded, uploaded and given its scripts, and only after that
// does the level's load event run.
void LoadLevelData() {
  WaitingRampState = 0;
  LogStatus("Clear Level Data", kSource);
  ClearLevelData();
  LogStatus("AddLevel Cache", kSource);
  std::string file;
  // Without a profile, or with an id outside the world definition, file stays empty and the
  // unnamed entry is used.
  if (const TProfile* profile = CurrentProfile(); profile != nullptr && InWorldDefinition(profile->currentScreenSetID))
    file = ProfileScreenSetFile(*profile, profile->currentScreenSetID);
  TLevelDisplayStuff* entry = addLevelCache(file, true);
  currentLevelDisplay = entry;
  LogStatus("Start Wait For Background Load", kSource);
  // Waits for the thread to end as well as for the flag: it may still be filling other entries
  // after this one is loaded, and the steps below expect it to be idle.
  while (!entry->loaded.load(std::memory_order_acquire) || isLoadingThreadRunning()) {
    if (DebugMode) PollDeveloperKeysWhileWaiting();
    ManageAndRenderWaitingFrame();
    // Covers a job that ended without loading this entry, for instance one already running when
    // the entry was added.
    if (!isLoadingThreadRunning() && !entry->loaded.load(std::memory_order_acquire)) {
      LogStatus("Launch loading Thread: LoadLevelData", kSource);
      LaunchLoadingThread(kLevelCacheJob);
    }
  }
  LogStatus("End Wait Loop", kSource);
  if (isLoadingThreadRunning()) LogError("Loading Thread is Running 1", kSource);
  FinishWaitingRamp();
  LogStatus("Refresh Sprite Data " + entry->levelFilename + " nmb Visuals = " + std::to_string(entry->nbVisuals),
            kSource);
  for (TSprite& sprite : entry->visual) RefreshSpriteData(sprite);
  // The scripts come from CurrentScreenSet, not from the entry's file, so both must describe the
  // same screen set by now.
  CompileLevelItemScripts(*entry);
  LogStatus("Loading Level Scene Graph", kSource);
  if (TLevelSceneGraphManager* levels = Levels()) {
    levels->LoadLevelIntoVRAM(entry->levelFilename);
    if (TMusicManager* music = Music()) music->PlayCurrentLevelMusic();
    levels->ProcessLevelLoadEventOnCurrentLevel();
  }
  LogStatus("Loading Vignettes", kSource);
  if (IVignetteManager* vignettes = Vignettes()) vignettes->LoadVignettesToVRAM(entry->levelFilename);
  LogStatus("Vignettes Loaded Into VRAM for: " + entry->levelFilename, kSource);
  entry->loadChrono = Now();
  // From here on the purge in updateLevelCache passes over this entry.
  entry->loadedInVRAM = true;
  LogStatus("Level data loaded", kSource);
}

void updateLevelCache() {
  LogStatus("Update Level Cache Called", kSource);
  const TProfile* profile = CurrentProfile();
  const TLevelCoreStuff& level = CurrentScreenSet;
  if (profile != nullptr && level.currentLocation >= 0 &&
      level.currentLocation < std::min(level.nbLocations, kMaxLocations)) {
    const TLocationEntry& location = level.location[static_cast<size_t>(level.currentLocation)];
    // Held to the size limit of the id table, so a bad count cannot lead past its end.
    const int32_t count = std::clamp(location.nbAdjacentLevel, 0, kMaxAdjacentLevels);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = location.adjacentLevelId[static_cast<size_t>(i)];
      if (id <= -1) continue;
      // Stops at the first sign of pressure instead of skipping one neighbour; those left over do
      // not get their time refreshed either.
      if (LevelCacheOverBudget()) break;
      // An id the world definition does not have names no screen set.
      if (!InWorldDefinition(id)) continue;
      // Only registers the neighbour, or refreshes its time if cached. The single launch further
      // down serves all of them.
      addLevelCache(ProfileScreenSetFile(*profile, id), false);
    }
  }
  if (profile != nullptr && InWorldDefinition(profile->currentScreenSetID)) {
    const std::string part = ScreenSetFileNamePart(WorldDefinition.screenSet[profile->currentScreenSetID].filename);
    std::lock_guard<std::recursive_mutex> lock(CacheLock);
    for (size_t i = 0; i < CacheList.size(); ++i) {
      if (ScreenSetFileNamePart(CacheList[i]->levelFilename) != part) continue;
      // Moves one entry to the front and keeps the order of the rest: with i = 2, A B C D becomes
      // C A B D. It has to follow the preloading, which inserts new neighbours at the front.
      std::rotate(CacheList.begin(), CacheList.begin() + static_cast<std::ptrdiff_t>(i),
                  CacheList.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  if (!isLoadingThreadRunning()) LaunchLoadingThread(kLevelCacheJob);
  // Memory is measured again after each removal, and the last remaining entry is never purged.
  while (LevelCacheOverBudget() && LevelCacheCount() > 1) {
    const float now = Now();
    LogStatus("must remove a level from the cache,chrono=" + std::to_string(static_cast<int64_t>(now)), kSource);
    int32_t candidate = -1;
    std::string name;
    {
      std::lock_guard<std::recursive_mutex> lock(CacheLock);
      // Age is judged by place in the list: the scan starts at the back and takes the first entry
      // that qualifies. loadChrono is only compared with now and does not rank entries against
      // each other.
      for (int32_t i = static_cast<int32_t>(CacheList.size()) - 1; i >= 0; --i) {
        const TLevelDisplayStuff& entry = *CacheList[static_cast<size_t>(i)];
        if (TrimText(entry.levelFilename).empty() || &entry == currentLevelDisplay || !(entry.loadChrono < now) ||
            entry.loadedInVRAM)
          continue;
        candidate = i;
        // Copied because the removal frees the entry. It also runs after this lock is released,
        // since it waits for the loading thread, which may need the lock.
        name = entry.levelFilename;
        break;
      }
    }
    LogStatus("to purge:" + std::to_string(candidate), kSource);
    // When nothing qualifies, repeating would change nothing: the purge ends here.
    if (candidate < 0) break;
    removeLevelFromCache(name);
  }
  LogStatus("Update Level Cache finished", kSource);
}

void ManageAndRenderWaitingFrame() {
  // Sets the pace of the waiting loops, and with it the speed of the ramp.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  AdvanceWaitingRamp();
  if (GameEngine != nullptr && ActiveAnimationEngine != nullptr) ActiveAnimationEngine->Run(EFadeSoundAnim, 16.0f);
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  // The size check also protects the divisions below, which turn pixels into fractions of the
  // screen: a symbol 64 pixels wide on a 1280 pixel screen gives 0.05.
  if (ShowLoadingScreen && ScreenWidth > 0 && ScreenHeight > 0) {
    RenderRotatedSprite(512.0f / 1024.0f, 434.0f / 768.0f, static_cast<float>(Now()) / 200.0f,
                        static_cast<float>(LoadingCursor.Width) / ScreenWidth,
                        static_cast<float>(LoadingCursor.Height) / ScreenHeight, 1.0f, 255, 255, 255, true,
                        &LoadingCursor);
  }
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->DebugInfo() != nullptr && engine->DebugInfo()->display && PanelFont != nullptr) {
    for (const TDebugOverlayLine& line : WaitingFrameDeveloperLines())
      DisplayText(AnsiToWide(line.text), false, *PanelFont, 5.0f / 800.0f, line.y / 600.0f, 1.0f, 1.0f);
  }
  EndRendering();
}

std::vector<TDebugOverlayLine> WaitingFrameDeveloperLines() {
  TDebugOverlayFigures figures;
  figures.loadingStatus = GetLoadingProgressText();
  figures.cachedLevels = LevelCacheCount();
  ReadWorkingSetBytes(figures.memoryBytes);
  // The same two lines as the overlay's, from the same figures.
  std::vector<TDebugOverlayLine> lines;
  // The lines are picked by their height, so moving them in DebugOverlayLines without changing
  // these two numbers would make them vanish from the waiting frame.
  for (TDebugOverlayLine& line : DebugOverlayLines(figures))
    if (line.y == 200 || line.y == 215) lines.push_back(std::move(line));
  return lines;
}

void PollDeveloperKeysWhileWaiting() {
  PollEvents();
  TKeyBoard keyboard;
  GetKeyboardInput(keyboard);
  // The released flags of this wait step; the main loop's next frame goes on from them,
  // so a key released here does not act again there.
  UpdateFrameInput();
  TGameEngine* engine = PublishedGameEngine();
  if (IsKeyReleased(SDLK_BACKQUOTE) && engine != nullptr && engine->DebugInfo() != nullptr)
    engine->DebugInfo()->display = !engine->DebugInfo()->display;
  if (IsKeyReleased(SDLK_m)) MusicDebugDisplay = !MusicDebugDisplay;
}

std::string CurrentLevelDisplayFile() {
  return currentLevelDisplay != nullptr ? currentLevelDisplay->levelFilename : std::string();
}

// The pointer leads into the entry's item table and lasts only until that table is rebuilt or the
// entry is freed. An item without a script gives a pointer to an empty string, not null.
std::string* CurrentItemScript(int32_t Index) {
  if (currentLevelDisplay == nullptr || Index < 0 || static_cast<size_t>(Index) >= currentLevelDisplay->item.size())
    return nullptr;
  return &currentLevelDisplay->item[static_cast<size_t>(Index)].script;
}
