#pragma once
// The screen set that was read last, and the requests its reading leaves for the main
// thread. Screen sets may be read on the loading thread while the main thread updates
// and renders, so the two request flags are atomic. The file name is a plain string:
// whoever reads it on another thread than the one reading screen sets takes the loading
// thread's lock.
#include <atomic>
#include <string>

// The file name of the current screen set (empty while none is loaded); warnings about
// script requests that cannot be served name it.
extern std::string CurrentScreenSetFileName;
// Set when a screen set is read; the world raises "ONSCREENSETLOAD" on its next update
// and clears it at the end of that update.
extern std::atomic<bool> ScreenSetLoadPending;
// Set when a screen set was read: the next scene render precaches the scene's images
// and clears it.
extern std::atomic<bool> ScenePrecacheRequested;
