#include "core/loading_thread.h"

#include <exception>
#include <stdexcept>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/loading_frames.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/xml_doc.h"
#include "platform/render/sprite_store.h"

std::atomic<int32_t> LoadingPercentage{0};
std::atomic<bool> StartupJobFailed{false};
std::atomic<bool> NewGameSavePending{false};

namespace {

// The critical section of the running flag and the progress text.
std::recursive_mutex ThreadLock;
std::atomic<bool> Running{false};
std::atomic<int32_t> JobNumber{0};
std::string ProgressText;
std::thread Worker;

void StartupJob() {
  pck_SetAutoDelete(true);
  LoadingPercentage = 0;
  GameEngine = new TGameEngine();
  GameEngine->Initialize();
  InitGlobalData();
  InitGameData();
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
  if (profile == nullptr) throw std::runtime_error("no current profile for a new game");
  profile->CopyLevels();
  GenerateLevel(profile->levelID);
  // The save reads state that main-thread animations change: the loading frame makes it.
  NewGameSavePending = true;
  JobNumber = 2;
}

void Execute(int32_t job) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 1);
  LogStatus("**** Loading Threaded Launched " + std::to_string(job), "LoadingThread");
  InitializeXML();
  pck_SetAutoDelete(false);
  try {
    if (job == 100) StartupJob();
    if (job == 110) NewGameJob();
  } catch (const std::exception& error) {
    LogError(std::string("Loading thread job ") + std::to_string(job) + " failed: " + error.what(), "LoadingThread");
    if (job == 100) StartupJobFailed = true;
  }
  LogStatus("THREAD : before init CS", "LoadingThread");
  pck_SetAutoDelete(true);
  pck_PurgeFiles();
  UnInitializeXML();
  {
    std::lock_guard<std::recursive_mutex> lock(ThreadLock);
    Running.store(false, std::memory_order_release);
  }
  LogStatus("THREAD : after init CS", "LoadingThread");
  LogStatus("***** Loading Threaded Finished", "LoadingThread");
}

}  // namespace

void LaunchLoadingThread(int32_t job) {
  if (Running.load(std::memory_order_acquire)) {
    LogError("THREAD ALREADY RUNNING, EXITING", "LaunchLoadingThread");
    return;
  }
  // The previous thread has cleared its flag; only its last log lines may remain.
  if (Worker.joinable()) Worker.join();
  JobNumber = job;
  if (job != 2000) StartThreadSafeGfx();
  LoadingPercentage = 0;
  ProgressTextAlpha = 0.0f;
  SetLoadingProgressText("");
  LogStatus("Launch thread : before init CS", "LaunchLoadingThread");
  {
    std::lock_guard<std::recursive_mutex> lock(ThreadLock);
    Running.store(true, std::memory_order_release);
  }
  LogStatus("Launch thread : after init CS", "LaunchLoadingThread");
  Worker = std::thread(Execute, job);
  if (job != 2000) CurrentScreen = 99;
}

bool isLoadingThreadRunning() { return Running.load(std::memory_order_acquire); }

int32_t CurrentLoadingJob() { return JobNumber; }

void JoinLoadingThread() {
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
