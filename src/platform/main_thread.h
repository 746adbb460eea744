#pragma once
// The main thread runs input, logic and drawing; the loading thread builds the engine and
// loads scenes beside it. Code that only the main thread may run (graphics calls, the
// main loop's per-frame work) says so with AssertMainThread, which checks it in debug
// builds.
#include <cassert>

// Records the calling thread as the main thread (start-up, first thing).
void RecordMainThread();
// True on the recorded main thread, and on every thread while none is recorded.
bool IsMainThread();

#ifdef NDEBUG
inline void AssertMainThread() {}
#else
inline void AssertMainThread() { assert(IsMainThread() && "main thread only"); }
#endif
