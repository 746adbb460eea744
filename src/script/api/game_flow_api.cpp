#include "script/api/game_flow_api.h"

#include <algorithm>

#include "core/game_engine.h"
#include "core/keywords.h"
#include "core/level_file.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_events.h"
#include "platform/render/d3d9_setup.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "script/api/script_content_names.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

constexpr float kScreenSetFadeMs = 250.0f;
constexpr float kCutsceneFadeMs = 500.0f;
constexpr float kTitleFadeMs = 500.0f;
constexpr int32_t kSceneScreen = 2;
constexpr int32_t kCutsceneScreen = 3;
constexpr int32_t kTitleScreen = 4;

TProfile* Profile() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  return profiles != nullptr ? profiles->currProfile.get() : nullptr;
}

bool ScreenSetAllowed(const std::string& fileName, const char* function) {
  return ScriptContentFileAllowed(fileName, function, "screen-set file");
}

bool CutsceneAllowed(const std::string& fileName, const char* function) {
  return ScriptContentFileAllowed(fileName, function, "cut-scene file");
}

// The request that the scene frame carries out: a closing fade of fadeMs, then the
// change (core/scene_frame.h).
void RequestScreenSet(const std::string& fileName, const std::string& location, float fadeMs) {
  PendingFadeTarget = fileName;
  NextScreenSetFile = fileName;
  nextLocationName = location;
  ScreenSetChangePending = true;
  TransitionFadeTime = fadeMs;
}

// The ease kinds of a location move by their exact names; -1 for any other text.
int32_t EaseKind(const std::string& name) {
  static const char* const kNames[] = {"TRANSITION_TYPE_ACC_DEC", "TRANSITION_TYPE_ACC", "TRANSITION_TYPE_DEC",
                                       "TRANSITION_TYPE_CONST", "TRANSITION_TYPE_ACC_SQUARED"};
  for (int32_t kind = 0; kind < 5; ++kind)
    if (name == kNames[kind]) return kind;
  return -1;
}

// The zoom that runs while a change of screen set waits: the location move from the
// current location to itself with the transition "ZOOM" (a fade on adapters that need
// the graphics work-around). As with any location move, nothing starts while one runs,
// and an unknown ease name keeps the ease of the last move. The location stays the
// same, so no level object is told it is entered.
void StartZoomOnCurrentLocation(float seconds, const std::string& easeName) {
  if (MovingLocation) return;
  MoveProgress = 0.0f;
  MoveDuration = seconds;
  MovingLocation = true;
  const int32_t ease = EaseKind(easeName);
  if (ease >= 0) MoveEase = ease;
  MoveDirection = IntelGMAWorkaround ? 4 : 5;
  PlayCurrentLevelMusic();
  WorldLive = true;
  const int32_t here = CurrentScreenSet.currentLocation;
  const bool valid = here >= 0 && here < std::min(CurrentScreenSet.nbLocations, kMaxLocations);
  const int32_t location =
      valid ? GetLocationKeyword(CurrentScreenSet.location[static_cast<size_t>(here)].key.key) : -1;
  MoveTargetLocation = location;
  MoveMiddleLocation = location;
  LocationMoveStarted = true;
}

void RecordCutscene(const std::string& fileName, float x, float y) {
  CutsceneFile = fileName;
  CutsceneNextScreen = kSceneScreen;
  CutsceneStartX = x;
  CutsceneStartY = y;
}

// The music sequence fades, the streamed music stops at once, and the scene fades to the
// cut-scene screen.
void StartCutscene(const std::string& fileName, float x, float y, const char* function) {
  if (!CutsceneAllowed(fileName, function)) return;
  StopMusicSequence();
  RecordCutscene(fileName, x, y);
  StopMusic();
  launchCloseTransition(kCutsceneScreen, 0, 0, 0, kCutsceneFadeMs, 0.0f);
}

}  // namespace

void ExitGame() { GameRunning = false; }

void ShakeScreen(int32_t intensityRadius, int32_t duration) {
  // A radius of 0 or less would only hold the scene at a fixed offset.
  if (intensityRadius <= 0) {
    StopScreenShake();
    return;
  }
  ShakeActive = true;
  ShakeAmplitude = intensityRadius;
  ShakeTimeLeft = static_cast<float>(duration);
  ShakeEndless = duration < 0;
}

void StopScreenShake() {
  ShakeActive = false;
  ShakeTimeLeft = 0.0f;
}

void HideUI() {
  if (UIBarLayer != nullptr) UIBarLayer->Transform()->SetVisible(false);
}

void ShowUI() {
  if (UIBarLayer != nullptr) UIBarLayer->Transform()->SetVisible(true);
}

void ShowCardButton() {}

int32_t getCurrentLevel() {
  const TProfile* profile = Profile();
  return profile != nullptr ? profile->levelID : 0;
}

void GotoScreenSet(const std::string& vFileName, const std::string& vLocation) {
  if (!ScreenSetAllowed(vFileName, "GotoScreenSet")) return;
  RequestScreenSet(vFileName, vLocation, kScreenSetFadeMs);
}

void GotoScreenSetWithZoom(const std::string& vFileName, const std::string& vLocation, float vCenterX,
                           float vCenterY, float vMaxZoom, float vDuration, const std::string& vTransitionType) {
  if (!ScreenSetAllowed(vFileName, "GotoScreenSetWithZoom")) return;
  // Written so that a duration that is not a number also changes at once.
  if (!(vDuration > 0.0f)) {
    RequestScreenSet(vFileName, vLocation, 0.0f);
    return;
  }
  RequestScreenSet(vFileName, vLocation, vDuration * 1000.0f);
  StartZoomOnCurrentLocation(vDuration, vTransitionType);
  MoveZoomCentreX = vCenterX;
  MoveZoomCentreY = vCenterY;
  MoveZoomFactor = vMaxZoom;
}

void launchTitleScreen() {
  if (isPlayingTutorialLevel()) EndTutorial();
  launchCloseTransition(kTitleScreen, 0, 0, 0, kTitleFadeMs, 0.0f);
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr) return;
  if (engine->SoundManager() != nullptr) engine->SoundManager()->GlobalStopAll(kTitleFadeMs);
  if (engine->VignetteManager() != nullptr) engine->VignetteManager()->UnloadVignettes();
}

void PlayCutscene(const std::string& filename) { StartCutscene(filename, 0.0f, 0.0f, "PlayCutscene"); }

void PlayCutsceneWithPos(const std::string& vFileName, float vXPos, float vYPos) {
  StartCutscene(vFileName, vXPos, vYPos, "PlayCutsceneWithPos");
}

void PlayCutsceneTriggerItem(const std::string& filename, const std::string& ItemIDToTrigger) {
  if (!CutsceneAllowed(filename, "PlayCutsceneTriggerItem")) return;
  CutsceneTriggerItem = GetItemKeyword(ItemIDToTrigger);
  PlayCutscene(filename);
}

void PlayCutsceneGotoScreenSet(const std::string& vCutsceneFileName, float vXPos, float vYPos,
                               const std::string& vScreenSetFilePath, const std::string& vLocation) {
  if (!CutsceneAllowed(vCutsceneFileName, "PlayCutsceneGotoScreenSet") ||
      !ScreenSetAllowed(vScreenSetFilePath, "PlayCutsceneGotoScreenSet"))
    return;
  StopMusicSequence();
  RecordCutscene(vCutsceneFileName, vXPos, vYPos);
  CutsceneTargetScreenSet = vScreenSetFilePath;
  CutsceneTargetLocation = vLocation;
  launchCloseTransition(kCutsceneScreen, 0, 0, 0, kCutsceneFadeMs, 0.0f);
}

void SetNonInteractiveMode(bool value) { NonInteractive = value; }
bool GetNonInteractiveMode() { return NonInteractive; }
