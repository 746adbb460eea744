#pragma once
// The screen state: the current screen code and launchScreen, which changes it.
//
// LEAST FORM. The code is held and launchScreen sets it and forgets the left button's
// state, as every launch does. The screens' own work (99 starts the loading thread's
// start-up job, 100 initialises the game, the tools, the title, scenes, cut-scenes and
// the step codes) comes with the screen state machine proper, which replaces this file.
// Until then the program stays on the loading screen it launches at start-up.
#include <cstdint>

// 2 a scene, 3 a cut-scene, 4 the title, 99 loading; 0 before the first launch.
extern int32_t CurrentScreen;
// A cut-scene plays (screen 3's player is running).
extern bool CutsceneRunning;

void launchScreen(int32_t screen);
// Screen 3's update; no cut-scene can play yet.
void ManageCutsceneFrame();
