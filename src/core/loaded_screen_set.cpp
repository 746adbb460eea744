/*
 * Defines the last-read screen set's name and its request flags.
 */
#include "core/loaded_screen_set.h"

std::string CurrentScreenSetFileName;
std::atomic<bool> ScreenSetLoadPending{false};
std::atomic<bool> ScenePrecacheRequested{false};
