#pragma once
// The loading thread: one background job at a time (100 start-up, 110 new game, 2000 level
// cache) on a joinable thread one priority step below normal, while the main thread keeps
// drawing. The running flag is cleared with release as the job's last action and read
// with acquire, so whatever the job wrote is visible once the main thread sees it clear.
#include <atomic>
#include <cstdint>
#include <string>

// The loading screen's progress in percent; the loading thread writes it while the main
// thread draws the loading frame.
extern std::atomic<int32_t> LoadingPercentage;
// Job 100 ended by an exception: the loading frame reports it and ends the game instead
// of initialising a game that has no engine.
extern std::atomic<bool> StartupJobFailed;
// Job 110 ended: the profile is saved on the main thread before the scene is launched.
extern std::atomic<bool> NewGameSavePending;

// Starts the job; refused with "THREAD ALREADY RUNNING, EXITING" while a job runs. Jobs
// other than 2000 switch the renderer to its thread-safe mode and make 99 the current
// screen.
void LaunchLoadingThread(int32_t job);
bool isLoadingThreadRunning();
// The job of the current or last launch; after job 110, 2. Read it once the thread has
// ended.
int32_t CurrentLoadingJob();
// Waits for the thread to end and joins it (shut-down and each new launch).
void JoinLoadingThread();
// The step being done, copied under the thread's lock.
std::string GetLoadingProgressText();
void SetLoadingProgressText(const std::string& text);
