#pragma once
// The screen codes and the loading jobs, named once for every layer that launches them.
//
// The current screen is one integer code, changed only by launchScreen. Codes 2, 3, 4 and
// 99 are screens; the others name steps that launchScreen carries out and, but for
// quitting, follow with another code. A closing transition carries the code it launches
// when its fade ends.
#include <cstdint>

constexpr int32_t kSceneScreen = 2;
constexpr int32_t kCutsceneScreen = 3;
constexpr int32_t kTitleScreen = 4;
constexpr int32_t kLoadingScreen = 99;
constexpr int32_t kInitGameStep = 100;          // the start-up job is done: initialise the game
constexpr int32_t kQuitStep = 101;              // ends the main loop
constexpr int32_t kFadeEndStep = 102;           // the fade before a screen-set change is over
constexpr int32_t kScreenSetCompleteStep = 103; // reload the screen set, its end cut-scene once
constexpr int32_t kLevelCompleteStep = 104;
constexpr int32_t kNextLevelStep = 105;
constexpr int32_t kReinitScreenSetStep = 106;   // set the prepared screen set up again
constexpr int32_t kLeaveTitleStep = 1000;       // resume the start profile or start a new game

// The loading thread's jobs.
constexpr int32_t kStartupJob = 100;
constexpr int32_t kNewGameJob = 110;
constexpr int32_t kLevelCacheJob = 2000;
