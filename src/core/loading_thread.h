#pragma once
// The loading thread: one background job at a time (100 start-up, 110 new game, 2000
// level cache).
//
// LEAST FORM. No job can be started yet, so the thread never runs: the query answers
// false. The thread, its jobs, its critical section and progress text come with the
// loading-thread unit proper, which replaces this file.
#include <atomic>
#include <cstdint>

// The loading screen's progress in percent; the loading thread writes it while the main
// thread draws the loading frame.
extern std::atomic<int32_t> LoadingPercentage;

bool isLoadingThreadRunning();
// The job the thread runs (0 when none).
int32_t CurrentLoadingJob();
