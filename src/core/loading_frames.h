#pragma once
// The frames that are not the scene: the loading screen (screen 99: the start-up splash
// pictures, the percentage, the turning loading symbol), the cut-scene screen (3) and the
// pause screen drawn while the window is inactive. The loading screen's update also
// leaves it once the loading job has ended. Main thread, except that the start-up job
// waits for the splash sequence (WaitForSplashSequence).
#include <atomic>
#include <cstdint>

// The splash picture on show, how long it has been shown (ms) and its alpha.
extern std::atomic<int32_t> SplashIndex;
extern float SplashTime;
extern float SplashAlpha;
// Set by the start-up job once the splash sequence has run out.
extern std::atomic<bool> SplashFinished;
extern float ProgressTextAlpha;
// Whether the turning loading symbol is drawn. The start-up job turns it on while the
// loading frame reads it.
extern std::atomic<bool> ShowLoadingScreen;

// One step of the splash slide show: a click skips to the next picture, else the time
// advances by frameMs (fade in 500 ms, shown to 2,000 ms, fade out to 2,500 ms).
void StepSplash(bool clicked, float frameMs);
// Blocks the calling (loading) thread until the splash index has reached the number of
// splash pictures; the loading frame wakes it as the index moves.
void WaitForSplashSequence();

void ManageGameLoadingFrame();
// Between BeginRendering and EndRendering.
void RenderGameLoadingFrame();
// Screen 3's render, between BeginRendering and EndRendering.
void RenderCutsceneFrame();
// A whole frame of its own.
void RenderPauseScreen();
