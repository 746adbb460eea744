/*
 * Turns script calls into changes of the shared state that steers the game: pending screen-set
 * changes, cut scenes, screen shake and the exit flag. A change of screen is only requested here,
 * so the script runs on while the change itself follows later. File names are checked before
 * anything is written, which leaves music, transitions and earlier requests untouched when a name
 * is refused. The cut-scene values are filled in before the closing transition starts, since
 * launchCloseTransition is told only the screen, not the file or position.
 */
#include "script/api/game_flow_api.h"

#include <algorithm>

#include "core/game_engine.h"
#include "core/keywords.h"
#include "core/level_file.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/screen_codes.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_events.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "script/api/path_api.h"
#include "script/api/script_content_names.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

// The fade times are in milliseconds, while scripts give the zoom duration in seconds.
constexpr float kScreenSetFadeMs = 250.0f;
constexpr float kCutsceneFadeMs = 500.0f;
constexpr float kTitleFadeMs = 500.0f;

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
  // These are plain assignments: a second request made before the scene frame acts replaces the
  // first one, with its file, location and fade time together.
  PendingFadeTarget = fileName;
  NextScreenSetFile = fileName;
  nextLocationName = location;
  ScreenSetChangePending = true;
  TransitionFadeTime = fadeMs;
}

// The name of the current location, or empty when the screen set has none.
std::string CurrentLocationName() {
  const int32_t here = CurrentScreenSet.currentLocation;
  // The cap at kMaxLocations keeps a screen set that claims more locations than the limit from
  // yielding an index past it. With nbLocations at 3, indexes 0 to 2 pass and 3 gives the empty
  // name.
  if (here < 0 || here >= std::min(CurrentScreenSet.nbLocations, kMaxLocations)) return std::string();
  return CurrentScreenSet.location[static_cast<size_t>(here)].key.key;
}

// Leaves the trigger item and the target screen set alone. PlayCutsceneTriggerItem relies on this,
// since it sets its trigger before control comes here.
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

// Only lowers the flag and returns, so the code after the call still runs.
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
  // A negative duration means no end: -1 sets ShakeEndless, whereas 0 gives a shake with no time
  // left. A new call overwrites a running shake and does not add to it.
  ShakeEndless = duration < 0;
}

// The amplitude and ShakeEndless keep their old values, because ShakeScreen sets both again for
// the next shake.
void StopScreenShake() {
  ShakeActive = false;
  ShakeTimeLeft = 0.0f;
}

void HideUI() {
  // SetVisible also switches the layer's updates and mouse tests, so the hidden bar does not react
  // to the mouse until ShowUI.
  if (UIBarLayer != nullptr) UIBarLayer->Transform()->SetVisible(false);
}

void ShowUI() {
  if (UIBarLayer != nullptr) UIBarLayer->Transform()->SetVisible(true);
}

void ShowCardButton() {}

int32_t getCurrentLevel() {
  const TProfile* profile = Profile();
  // Level 0 is also the answer when there is no current profile.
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
  // Seconds become the milliseconds of the fade, 1.5 giving 1500, while MoveToLocation below gets
  // the script's value unchanged.
  RequestScreenSet(vFileName, vLocation, vDuration * 1000.0f);
  // The scene zooms on its own location while the request waits: a move from the current
  // location to itself, so no level object is told it is entered.
  const std::string here = CurrentLocationName();
  MoveToLocation(here, "ZOOM", here, vDuration, vTransitionType);
  // Written after the move has been started, so the script's centre and zoom hold whatever
  // MoveToLocation may have set for them.
  MoveZoomCentreX = vCenterX;
  MoveZoomCentreY = vCenterY;
  MoveZoomFactor = vMaxZoom;
}

void launchTitleScreen() {
  if (isPlayingTutorialLevel()) EndTutorial();
  // Started before the engine is looked up, so the way to the title screen does not depend on it;
  // only stopping the sounds and unloading the vignettes do.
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
  // StartCutscene checks the name again, but by then the trigger is already set. Without this test
  // a refused file would leave CutsceneTriggerItem changed with no cut scene to go with it.
  if (!CutsceneAllowed(filename, "PlayCutsceneTriggerItem")) return;
  CutsceneTriggerItem = GetItemKeyword(ItemIDToTrigger);
  PlayCutscene(filename);
}

void PlayCutsceneGotoScreenSet(const std::string& vCutsceneFileName, float vXPos, float vYPos,
                               const std::string& vScreenSetFilePath, const std::string& vLocation) {
  // Both names must pass before anything changes, so a refused screen set also keeps the cut scene
  // from starting. The test stops at the first refusal, so a call reports one bad name at most.
  if (!CutsceneAllowed(vCutsceneFileName, "PlayCutsceneGotoScreenSet") ||
      !ScreenSetAllowed(vScreenSetFilePath, "PlayCutsceneGotoScreenSet"))
    return;
  StopMusicSequence();
  RecordCutscene(vCutsceneFileName, vXPos, vYPos);
  // CutsceneNextScreen stays kSceneScreen; these two add which screen set and location to use.
  // StopMusic is not called here, so routing this function through StartCutscene would change what
  // happens to the streamed music.
  CutsceneTargetScreenSet = vScreenSetFilePath;
  CutsceneTargetLocation = vLocation;
  launchCloseTransition(kCutsceneScreen, 0, 0, 0, kCutsceneFadeMs, 0.0f);
}

// A single flag without nesting: one call with false ends the mode, however many calls with true
// came before.
void SetNonInteractiveMode(bool value) { NonInteractive = value; }
bool GetNonInteractiveMode() { return NonInteractive; }
