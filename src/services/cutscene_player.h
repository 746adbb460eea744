#pragma once
// The layered cut-scene player.
//
// LEAST FORM: a loaded cut-scene is only remembered by name; it has no frames, so it
// ends at its first step, and rendering it draws nothing. The cut-scene player proper
// replaces this file.
#include <cstdint>
#include <string>
#include <vector>

// The name of the cut-scene loaded last; empty when none.
extern std::string CurrentCutsceneName;
// The cut-scene started music (faded out when it ends).
extern bool CutsceneMusicStarted;
// The one-shot sound of the cut-scene; empty when none.
extern std::string CutsceneSoundName;

// The timing of the loaded cut-scene that the cut-scene clock reads: one entry per
// frame (ms), and for a movie whether its video still plays. Empty until the player
// fills them.
struct TCutsceneFrameTiming {
  float duration = 0.0f;
  float transitionOutDuration = 0.0f;
};
extern std::vector<TCutsceneFrameTiming> CutsceneFrames;
extern bool CutsceneIsMovie;
extern bool CutsceneMoviePlaying;

void CutSceneLoad(const std::string& fileName, uint32_t loadingColour, float x, float y);
void CutSceneClear();
void CutSceneLaunchSounds(int32_t from);
void CutsceneRenderFrame(int32_t frameIndex, float progress, bool withSubtitles);
