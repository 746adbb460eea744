#include "core/level_cache.h"

void CreateLevelCache() {}

void clearLevelCache() {}
