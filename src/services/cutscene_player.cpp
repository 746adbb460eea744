#include "services/cutscene_player.h"

#include "platform/logger.h"

std::string CurrentCutsceneName;
bool CutsceneMusicStarted = false;
std::string CutsceneSoundName;
std::vector<TCutsceneFrameTiming> CutsceneFrames;
bool CutsceneIsMovie = false;
bool CutsceneMoviePlaying = false;

void CutSceneLoad(const std::string& fileName, uint32_t /*loadingColour*/, float /*x*/, float /*y*/) {
  LogStatus("Cutscene: " + fileName, "CutSceneLoad");
  CurrentCutsceneName = fileName;
}

void CutSceneClear() {}

void CutSceneLaunchSounds(int32_t /*from*/) {}

void CutsceneRenderFrame(int32_t /*frameIndex*/, float /*progress*/, bool /*withSubtitles*/) {}
