#pragma once
// The layered cut-scene player.
//
// LEAST FORM: a loaded cut-scene is only remembered by name; it has no frames, so it
// ends at its first step, and rendering it draws nothing. The cut-scene player proper
// replaces this file.
#include <cstdint>
#include <string>

// The name of the cut-scene loaded last; empty when none.
extern std::string CurrentCutsceneName;
// The cut-scene started music (faded out when it ends).
extern bool CutsceneMusicStarted;
// The one-shot sound of the cut-scene; empty when none.
extern std::string CutsceneSoundName;

void CutSceneLoad(const std::string& fileName, uint32_t loadingColour, float x, float y);
void CutSceneClear();
void CutSceneLaunchSounds(int32_t from);
void CutsceneRenderFrame(int32_t frameIndex, float progress, bool withSubtitles);
