#include "core/loading_thread.h"

bool isLoadingThreadRunning() { return false; }

int32_t CurrentLoadingJob() { return 0; }
