#pragma once
// The screen state machine: the game is always on one screen, named by a code (the
// codes are named in core/screen_codes.h); launchScreen is the one place where it
// changes. The step codes name work whose handlers launch or keep another code. Main
// thread only.
#include <cstdint>
#include <string>

// The current code; 0 before the first launch.
extern int32_t CurrentScreen;
// A cut-scene plays (screen 3, or over the loading screen or the scene).
extern bool CutsceneRunning;
// The cut-scene request that code 3 reads.
extern std::string CutsceneFile;
extern int32_t CutsceneNextScreen;
extern float CutsceneStartX, CutsceneStartY;
extern std::string CutsceneTargetScreenSet;
extern std::string CutsceneTargetLocation;
// The cut-scene clock.
extern int32_t CutsceneFrameIndex;
extern float CutsceneFrameTime;
extern float CutsceneFadeIn;
// The engine's copy of the current screen-set index (a level launch sets it).
extern int32_t CurrentScreenSetIndex;
// The tutorial flag (nothing sets it yet) and the profile saved before the tutorial.
extern bool TutorialPlaying;
extern std::string ProfileNameBeforeTutorial;
// Set by the phoenix level when its tracing succeeds at the first try.
extern bool FirstTryPhoenix;

void launchScreen(int32_t screen);
void launchCutscene(const std::string& fileName, int32_t nextScreen, float x, float y);
bool isPlayingTutorialLevel();
void EndTutorial();
// The command line's level launch: the screen set of that (upper-case) name.
void ProcessLevelToLaunch(const std::string& screenSetName);
// Screen 3's update.
void ManageCutsceneFrame();
// The cut-scene clock (UpdateCutsceneFrame) is the world's (core/world_events.h).
