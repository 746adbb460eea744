#include "core/loading_thread.h"

std::atomic<int32_t> LoadingPercentage{0};

bool isLoadingThreadRunning() { return false; }

int32_t CurrentLoadingJob() { return 0; }
