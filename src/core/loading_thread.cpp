/*
 * Runs one background job at a time on Worker and publishes its progress to the thread that draws.
 * LaunchLoadingThread resets the shared progress, raises Running and starts Execute, which picks
 * the job, catches its exceptions, releases the file and XML state and lowers Running last. The
 * drawing side polls the atomics and copies the progress text under ThreadLock. Worker itself has
 * no lock, so launching and joining belong to one controlling thread.
 */
#include "core/loading_thread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <mutex>
#include <set>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/engine_interfaces.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/level_cache.h"
#include "core/level_manager.h"
#include "core/loading_frames.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/screen_codes.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/xml_doc.h"
#include "platform/render/sprite_store.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"

std::atomic<int32_t> LoadingPercentage{0};
std::atomic<bool> StartupJobFailed{false};
std::atomic<bool> NewGameSavePending{false};

namespace {

// The critical section of the running flag and the progress text.
std::recursive_mutex ThreadLock;
// Raised by the launcher rather than by the worker, so a second launch straight after the first is
// already refused.
std::atomic<bool> Running{false};
std::atomic<int32_t> JobNumber{0};
std::string ProgressText;
std::thread Worker;

// Execute has turned auto-delete off by now; this job turns it on again for its own loads. An
// exception at any step skips the rest, so GameEnginePublished and SplashFinished are set only
// when the steps before them succeeded.
void StartupJob() {
  pck_SetAutoDelete(true);
  LoadingPercentage = 0;
  GameEngine = new TGameEngine();
  GameEngine->Initialize();
  InitGlobalData();
  InitGameData();
  // The release store comes after the engine and both data sets are initialised: a thread that
  // reads the flag as true with acquire also sees all of that work.
  GameEnginePublished.store(true, std::memory_order_release);
  OverlayRoot->LoadImageIntoVRAM();
  SceneRoot->LoadImageIntoVRAM();
  LoadingPercentage = 100;
  WaitForSplashSequence();
  SplashFinished = true;
}

void NewGameJob() {
  TProfile* profile = GameEngine != nullptr && GameEngine->ProfileEngine() != nullptr
                          ? GameEngine->ProfileEngine()->currProfile.get()
                          : nullptr;
  // Execute catches this and logs it. NewGameSavePending is then not raised and JobNumber keeps
  // the launched job's number, so 2 in JobNumber means that the job reached its end.
  if (profile == nullptr) throw std::runtime_error("no current profile for a new game");
  // CopyLevels moves LoadingPercentage itself, from 10 upwards: with 4 screen sets it shows 10,
  // 30, 50 and 70.
  profile->CopyLevels();
  GenerateLevel(profile->levelID);
  // The save reads state that main-thread animations change: the loading frame makes it.
  NewGameSavePending = true;
  JobNumber = 2;
}

// A file the world definition lists that is neither loose nor in the archive: said once
// per name, since the cache loads a screen set again and again.
void ReportMissingListedFile(const std::string& name) {
  static std::mutex lock;
  static std::set<std::string> reported;
  // The set is shared by all callers for the life of the process, so both the lookup and the
  // insertion need the lock. The second member of insert's result is true only for a name not seen
  // before.
  std::lock_guard<std::mutex> guard(lock);
  if (reported.insert(name).second) LogWarning("THREAD: listed file not found: " + name, "LoadingThread");
}

// The first world-definition entry whose file has the same file-name part (exact), or -1.
int32_t WorldDefinitionIndex(const std::string& namePart) {
  // The smaller of the two limits keeps the index inside the table even when the stored count is
  // larger.
  for (int32_t i = 0; i < std::min(WorldDefinition.numberOfScreenSets, MaxScreenSets); ++i)
    if (ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename) == namePart) return i;
  return -1;
}

// The sound manager's part of loading a screen set: its event list (read once per file
// name) and the sounds it preloads.
void LoadScreenSetSoundEvents(const std::string& namePart, const TScreenSetDefinition& definition) {
  LogStatus("THREAD: Adding LevelEventDefinition:" + namePart, "LoadingThread");
  TSoundManager* sounds = GameEngine != nullptr ? GameEngine->SoundManager() : nullptr;
  if (sounds == nullptr) return;
  // The callback passes each sound's name to the progress text. A false result means the list was
  // already in the cache and is logged as such, not treated as a failure.
  const bool added = sounds->LoadScreenSetSoundEvents(
      namePart, definition.eventDefinition,
      [](const std::string& soundFile) { SetLoadingProgressText("preloading sound " + soundFile); });
  if (!added) LogStatus("THREAD: LevelEventDefinition already in Cache:" + namePart, "LoadingThread");
}

// The music manager's part: the audio of the screen set's music sequence.
void LoadScreenSetMusic(const std::string& namePart, const TScreenSetDefinition& definition) {
  LogStatus("THREAD: Loading Music Sequence:" + namePart, "LoadingThread");
  if (TMusicManager* music = GameEngine != nullptr ? GameEngine->MusicManager() : nullptr)
    music->LoadSequenceAssets(definition.musicSequence);
}

// Everything of one cache entry but its images, which the caller has loaded.
void LoadCacheEntryContents(TLevelDisplayStuff& entry, int32_t definition) {
  const std::string& file = entry.levelFilename;
  LogStatus("THREAD : loading level scene graph for " + file, "LoadingThread");
  if (TLevelSceneGraphManager* levels = GameEngine != nullptr ? GameEngine->LevelSceneGraphManager() : nullptr)
    levels->LoadLevelIntoRAM(file);
  LogStatus("THREAD : loading Vignettes for level " + file, "LoadingThread");
  if (IVignetteManager* vignettes = GameEngine != nullptr ? GameEngine->VignetteManager() : nullptr)
    vignettes->LoadVignettesToRAM(file);
  LogStatus("THREAD : about to check IDWD = " + std::to_string(definition), "LoadingThread");
  // The scene graph and vignettes need only the file name and are loaded by now; sounds, music and
  // videos need the definition and are skipped. The caller still marks the entry loaded, so an
  // unlisted level does not keep LevelCacheJob looping.
  if (definition < 0) {
    LogWarning("THREAD : IDWD bad", "LoadingThread");
    return;
  }
  const TScreenSetDefinition& screenSet = WorldDefinition.screenSet[definition];
  const std::string namePart = ScreenSetFileNamePart(file);
  LogStatus("THREAD : IDWD = " + std::to_string(definition), "LoadingThread");
  LoadScreenSetSoundEvents(namePart, screenSet);
  LoadScreenSetMusic(namePart, screenSet);
  LogStatus("THREAD: Loading Preloaded Videos For:" + namePart, "LoadingThread");
  for (const std::string& video : screenSet.mediaVideoToPreload) {
    LogStatus("THREAD: Loading Videos:" + video, "LoadingThread");
    SetLoadingProgressText("preloading video " + video);
    // An empty result means the file was not found. It is reported and the loop goes on, so one
    // missing video does not stop the entry from loading.
    if (pck_LoadFile(video, true).empty()) ReportMissingListedFile(video);
  }
}

// Loads every entry of the level cache that is not loaded yet, in passes, until a pass
// finds them all loaded (entries may be added at the front meanwhile).
void LevelCacheJob() {
  LogStatus("THREAD : starting loading cache levels", "LoadingThread");
  for (;;) {
    // The count is read again at each step because the cache can grow during a load. If C is put
    // in front of A and B while A loads, index 1 gives A again, which is skipped as loaded, then B
    // follows; C is left for the next pass.
    for (int32_t i = 0; i < LevelCacheCount(); ++i) {
      TLevelDisplayStuff* entry = LevelCacheEntry(i);
      if (entry == nullptr) break;
      const std::string& file = entry->levelFilename;
      const int32_t definition = WorldDefinitionIndex(ScreenSetFileNamePart(file));
      LogStatus("THREAD : level in cache #" + std::to_string(i) + " (chrono=" +
                    std::to_string(static_cast<int64_t>(std::nearbyint(entry->loadChrono.load()))) + "):" + file,
                "LoadingThread");
      if (entry->loaded.load(std::memory_order_acquire)) {
        LogStatus("THREAD : Level Already Loaded " + file, "LoadingThread");
        continue;
      }
      LogStatus("THREAD : Loading " + file, "LoadingThread");
      for (int32_t j = 0; j < entry->nbVisuals && j < static_cast<int32_t>(entry->visual.size()); ++j) {
        TSprite& sprite = entry->visual[static_cast<size_t>(j)];
        const TVisualEntry& visual = entry->visualFilenames[static_cast<size_t>(j)];
        // A sprite that already has its pixels is kept, and a main layer marked for loading on
        // demand is left out here.
        if (sprite.ColorData != nullptr || visual.isMainLayerVisualToLoadOnDemand) continue;
        const int32_t count = std::max(1, LevelCacheCount());
        // Integer arithmetic, cut off at each division: visual 5 of 20 in the second of 4 entries
        // gives 25 * 2 / 4 = 12. The lower limit of 1 on count keeps the division valid should the
        // cache read as empty.
        LoadingPercentage = (j * 100 / entry->nbVisuals) * (i + 1) / count;
        SetLoadingProgressText("total=" + std::to_string(LoadingPercentage.load()) + "% Loading " + visual.filename);
        LoadSpriteWithoutRefreshing(visual.filename, "", sprite);
        // A short pause after each image gives the other threads a turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      SetLoadingProgressText("total=" + std::to_string(LoadingPercentage.load()) + "% Loading Vignettes");
      LoadCacheEntryContents(*entry, definition);
      // Must stay after the images and contents: whoever reads loaded as true with acquire may use
      // the entry without a lock.
      entry->loaded.store(true, std::memory_order_release);
      LogStatus("THREAD : Level " + file + " Loaded", "LoadingThread");
    }
    // A second look over the whole cache catches entries that the pass above missed. Null entries
    // do not hold the job up, and an empty cache ends it after one pass.
    bool all = true;
    for (int32_t i = 0; i < LevelCacheCount(); ++i) {
      TLevelDisplayStuff* entry = LevelCacheEntry(i);
      if (entry != nullptr && !entry->loaded.load(std::memory_order_acquire)) all = false;
    }
    if (all) break;
    LogStatus("THREAD : BG LOADING THREAD LOOPING !", "LoadingThread");
  }
  LogStatus("THREAD : end loading cache levels", "LoadingThread");
  SetLoadingProgressText("finished");
}

void Execute(int32_t job) {
  // Linux keeps the nice value per thread, so the thread id lowers this worker alone; the process
  // id would name the main thread.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 1);
  LogStatus("**** Loading Threaded Launched " + std::to_string(job), "LoadingThread");
  InitializeXML();
  pck_SetAutoDelete(false);
  // An exception that leaves a thread's function ends the process. Caught here, it still lets the
  // clean-up below run and Running fall, so a later job can be launched.
  try {
    if (job == kStartupJob) StartupJob();
    if (job == kNewGameJob) NewGameJob();
    if (job == kLevelCacheJob) LevelCacheJob();
  } catch (const std::exception& error) {
    LogError(std::string("Loading thread job ") + std::to_string(job) + " failed: " + error.what(), "LoadingThread");
    if (job == kStartupJob) StartupJobFailed = true;
  }
  LogStatus("THREAD : before init CS", "LoadingThread");
  pck_SetAutoDelete(true);
  pck_PurgeFiles();
  UnInitializeXML();
  {
    // Comes after the purge and the XML shut-down, so that whoever sees the flag clear finds both
    // done.
    std::lock_guard<std::recursive_mutex> lock(ThreadLock);
    Running.store(false, std::memory_order_release);
  }
  LogStatus("THREAD : after init CS", "LoadingThread");
  LogStatus("***** Loading Threaded Finished", "LoadingThread");
}

}  // namespace

void LaunchLoadingThread(int32_t job) {
  // A refused call returns before it touches the job number, the progress or the screen of the
  // running job.
  if (Running.load(std::memory_order_acquire)) {
    LogError("THREAD ALREADY RUNNING, EXITING", "LaunchLoadingThread");
    return;
  }
  // The previous thread has cleared its flag; only its last log lines may remain.
  if (Worker.joinable()) Worker.join();
  JobNumber = job;
  if (job != kLevelCacheJob) StartThreadSafeGfx();
  // Progress is reset before the worker exists; done later, it could wipe out the first values the
  // job writes.
  LoadingPercentage = 0;
  ProgressTextAlpha = 0.0f;
  SetLoadingProgressText("");
  LogStatus("Launch thread : before init CS", "LaunchLoadingThread");
  {
    std::lock_guard<std::recursive_mutex> lock(ThreadLock);
    Running.store(true, std::memory_order_release);
  }
  LogStatus("Launch thread : after init CS", "LaunchLoadingThread");
  // Assigning to a std::thread that is still joinable ends the process, hence the join above.
  // Running is already true here, so the worker's clearing of it cannot be overtaken by the
  // launcher's store.
  Worker = std::thread(Execute, job);
  if (job != kLevelCacheJob) CurrentScreen = kLoadingScreen;
}

bool isLoadingThreadRunning() { return Running.load(std::memory_order_acquire); }

int32_t CurrentLoadingJob() { return JobNumber; }

void JoinLoadingThread() {
  // Does nothing before the first launch or after an earlier join. It must not be called from the
  // worker, which cannot join itself.
  if (Worker.joinable()) Worker.join();
}

std::string GetLoadingProgressText() {
  std::lock_guard<std::recursive_mutex> lock(ThreadLock);
  return ProgressText;
}

void SetLoadingProgressText(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(ThreadLock);
  ProgressText = text;
}
