/*
 * Carries the end of a video, vignette or cut-scene to the script of the item that waits for it,
 * steps the playing cut-scene, and puts the global screen set back to its start.
 * UpdateCutsceneFrame is the per-frame entry: it advances a slide-show itself and passes a movie
 * on to UpdateCutsceneVideoFrame. Each way a cut-scene can end here clears CutsceneRunning and
 * then calls ProcessCutsceneCompletedEvent, which restarts music, tells the waiting vignette and
 * last the item. Handlers may run scripts, so state is settled before they are called. ResetWorld
 * resolves ids and compiles scripts in one pass and resets run-time state in a second.
 */
#include "core/world_events.h"

#include <algorithm>

#include "core/engine_interfaces.h"
#include "core/game_engine.h"
#include "core/hint_item.h"
#include "core/frame_input.h"
#include "core/keywords.h"
#include "core/level_cache.h"
#include "core/loaded_screen_set.h"
#include "core/item_paths.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/os/utf16_reader.h"
#include "platform/utilities.h"
#include "scene/nodes/base_scene_node.h"
#include "script/host/script_events.h"
#include "script/host/script_host.h"
#include "services/cutscene_player.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"

int32_t VideoTriggerItem = -1;
int32_t CutsceneTriggerItem = -1;
int32_t CutsceneTriggerVignette = 64;
float CutsceneFrameProgress = 0.0f;

namespace {

// The end of a slide-show, and of any cut-scene skipped with Escape. The sound is stopped before
// its name is cleared, because the name is the only handle to it. CutsceneRunning falls before the
// event is raised, so a cut-scene started by the handler does not have its flag wiped afterwards.
void EndCutscene() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->SoundManager() != nullptr && !CutsceneSoundName.empty()) {
    engine->SoundManager()->StopOneShotSound(CutsceneSoundName);
  }
  CutsceneSoundName.clear();
  CutSceneClear();
  CutsceneRunning = false;
  ProcessCutsceneCompletedEvent();
}

void FadeInStep() { CutsceneFadeIn = std::min(1.0f, CutsceneFadeIn + TimedValue(5.0f)); }

// An index outside the list gives 0, which the clock reads as already over. An empty cut-scene
// therefore ends in its first step: index 0 has no duration, the index rises to 1, that is past
// the end, and EndCutscene runs.
float SlideDuration(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(CutsceneFrames.size())) return 0.0f;
  return CutsceneFrames[static_cast<size_t>(index)].duration;
}

float FrameOutTransition(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(CutsceneFrames.size())) return 0.0f;
  return CutsceneFrames[static_cast<size_t>(index)].transitionOutDuration;
}

// Text as the reset's log keeps it: cut to the given length.
std::string Cut(const std::string& text, size_t length) { return text.substr(0, std::min(text.size(), length)); }

}  // namespace

void ProcessVideoCompletedEvent() {
  AssertMainThread();
  const TItemCoreStuff* item = GetWorldItem(VideoTriggerItem);
  if (item == nullptr) return;
  const int32_t index = VideoTriggerItem;
  if (item->handleEvent[EVT_ONVIDEOCOMPLETED]) {
    CurrentItem = index;
    ExecuteOnVideoCompleted(ItemScript(index));
  }
  VideoTriggerItem = -1;
}

// The caller passes the item in, so unlike the video and cut-scene events there is no stored
// trigger to forget here.
void ProcessVignetteClosedEvent(int32_t item, const std::string& vignetteName) {
  AssertMainThread();
  const TItemCoreStuff* record = GetWorldItem(item);
  if (record == nullptr || !record->handleEvent[EVT_ONVIGNETTECLOSED]) return;
  CurrentItem = item;
  ExecuteOnVignetteClosed(ItemScript(item), vignetteName);
}

void ProcessCutsceneCompletedEvent() {
  AssertMainThread();
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->MusicManager() != nullptr) engine->MusicManager()->PlayCurrentLevelMusic();
  if (CutsceneTriggerVignette != 64) {
    const int32_t kind = CutsceneTriggerVignette;
    // The marker is reset before the vignette is told, with the kind kept in a local. A cut-scene
    // started from inside that call can then store its own kind without losing it here.
    CutsceneTriggerVignette = 64;
    if (engine != nullptr && engine->VignetteManager() != nullptr)
      engine->VignetteManager()->TriggerVignetteOnCutsceneCompleted(kind);
  }
  const TItemCoreStuff* item = GetWorldItem(CutsceneTriggerItem);
  if (item == nullptr) return;
  const int32_t index = CutsceneTriggerItem;
  if (item->handleEvent[EVT_ONCUTSCENECOMPLETED]) {
    CurrentItem = index;
    ExecuteOnCutsceneCompleted(ItemScript(index));
  }
  CutsceneTriggerItem = -1;
}

// Unlike EndCutscene, this leaves a running one-shot sound alone. CurrentScreen is assigned last,
// so it overrides a screen that the completion script may have chosen. CutsceneNextScreen is read
// only then, so its value has to outlive both CutSceneClear and the event.
void EndCutsceneForShutDown() {
  AssertMainThread();
  if (!CutsceneRunning) return;
  CutSceneClear();
  CutsceneRunning = false;
  ProcessCutsceneCompletedEvent();
  CurrentScreen = CutsceneNextScreen;
}

void UpdateCutsceneFrame() {
  AssertMainThread();
  if (!CutsceneRunning) return;
  if (IsKeyReleased(27)) {  // Escape
    EndCutscene();
    TGameEngine* engine = PublishedGameEngine();
    TProfile* profile = engine != nullptr && engine->ProfileEngine() != nullptr
                            ? engine->ProfileEngine()->currProfile.get()
                            : nullptr;
    // A skip is counted in the profile, except for the credits. Both names are put in upper case,
    // so the letter case of the path does not matter.
    if (profile != nullptr &&
        UpperCaseAscii(CurrentCutsceneName) != UpperCaseAscii("DATA\\Cutscenes\\Credits.cutscene")) {
      profile->m_NumCutscenesSkipped += 1;
    }
    // The credits that the title's extras started are skipped back to the title: its
    // buttons take the mouse again.
    IMenuEngine* menus = engine != nullptr ? engine->MenuSystem() : nullptr;
    if (TBaseSceneNode* title = menus != nullptr ? menus->TitleScreenNode() : nullptr)
      title->m_ChildrenMouseEventsDisabled = false;
  }
  if (CutsceneIsMovie) {
    UpdateCutsceneVideoFrame();
    return;
  }
  // Checked again because Escape above may just have ended the slide-show. The movie path makes
  // the same check at its own start.
  if (!CutsceneRunning) return;
  FadeInStep();
  CutsceneFrameTime += static_cast<float>(getFrameDuration());
  const float duration = SlideDuration(CutsceneFrameIndex);
  // A frame without a duration ends in its first step.
  CutsceneFrameProgress = duration > 0.0f ? CutsceneFrameTime / duration : 1.0f;
  if (CutsceneFrameProgress < 1.0f) return;
  // The next frame starts at the ending frame's out-transition time, and the overshoot is dropped.
  // With a duration of 5 and an out-transition of 1, a time of 5.02 gives progress 1.004, so the
  // next frame starts at time 1. If that one lasts 4, its progress is 1 / 4 = 0.25.
  const float carried = FrameOutTransition(CutsceneFrameIndex);
  CutsceneFrameTime = carried;
  CutsceneFrameIndex += 1;
  if (CutsceneFrameIndex >= static_cast<int32_t>(CutsceneFrames.size())) {
    CutsceneFrameProgress = 1.0f;
    // Steps back to the last frame, so that the index still names an existing frame when
    // EndCutscene and its handlers run.
    CutsceneFrameIndex -= 1;
    EndCutscene();
    return;
  }
  // Sounds start here only for frames reached by advancing. Those of the first frame are not
  // launched by this clock.
  CutSceneLaunchSounds(CutsceneFrameIndex);
  // Progress is worked out again at once for the new frame. Otherwise a reader would see the old
  // frame's finished value beside the new index until the next step.
  const float next = SlideDuration(CutsceneFrameIndex);
  CutsceneFrameProgress = next > 0.0f ? carried / next : 1.0f;
}

// The frame time still grows for a movie but does not decide its end: CutsceneMoviePlaying alone
// does, polled once per step.
void UpdateCutsceneVideoFrame() {
  if (!CutsceneRunning) return;
  FadeInStep();
  CutsceneFrameTime += static_cast<float>(getFrameDuration());
  if (!CutsceneMoviePlaying) {
    CutsceneRunning = false;
    ProcessCutsceneCompletedEvent();
  }
}

void ResetWorld(bool runScripts) {
  AssertMainThread();
  TLevelCoreStuff& level = CurrentScreenSet;
  // No shake, no matched hint, no hint item.
  ShakeActive = false;
  for (TLocationEntry& location : level.location) {
    for (TLocationHint& hint : location.hints) hint.matched = false;
  }
  level.HintItem = -1;
  ChosenHintStep = -1;
  // Keyword ids.
  const int32_t visuals = std::clamp(level.nbVisuals, 0, kMaxVisuals);
  // An entry's own id is its position. The count is clamped first, so a count of -3 means no
  // passes and one above kMaxVisuals stops there.
  for (int32_t v = 0; v < visuals; ++v) level.visual[static_cast<size_t>(v)].key.id = v;
  for (auto& column : level.backgroundLayer) {
    for (TKeyWord& entry : column) ComputeVisualKeyword(entry);
  }
  ComputeLocationKeyword(level.defaultLocation);
  const int32_t locations = std::clamp(level.nbLocations, 0, kMaxLocations);
  for (int32_t l = 0; l < locations; ++l) {
    TLocationEntry& location = level.location[static_cast<size_t>(l)];
    location.key.id = l;
    ComputeVisualKeyword(location.mainLayer);
    ComputeVisualKeyword(location.frontLayer);
  }
  // Scripts and item keywords.
  for (int32_t i = 0; i < level.nbItems; ++i) {
    // nbItems is not clamped as the other counts are. The null from GetWorldItem is what stops
    // this loop when the count exceeds the items.
    TItemCoreStuff* item = GetWorldItem(i);
    if (item == nullptr) break;
    item->nbFriendlyVariables = 0;
    for (itemFriendlyVar& variable : item->friendlyVariable) variable.key.clear();
    const bool hasDisplayEntry =
        currentLevelDisplay != nullptr && i < static_cast<int32_t>(currentLevelDisplay->item.size());
    if (item->source.size > 0) {
      CurrentItem = i;
      std::string bytecode;
      CompileItemScript(CodeToString(item->source), bytecode);
      // The head is cut to 64 characters, of which the fixed text takes 33, leaving 31 for the
      // key. Adding the 11 characters of the level phrase can make 75, so the cut to 74 then drops
      // its last space. The file name and the error text are never cut.
      if (!CompileErrorText.empty() && Logger != nullptr) {
        const std::string head = Cut(" Error compiling script for item " + item->key.key, 64);
        Logger->LogError(Cut(head + "\n in level ", 74) + CurrentScreenSetFileName + ":" + CompileErrorText,
                         "ResetWorld");
      }
      if (hasDisplayEntry) currentLevelDisplay->item[static_cast<size_t>(i)].script = bytecode;
      if (runScripts) ExecuteScript(bytecode);
      // The script that just ran could have changed the items, so the pointer is fetched again
      // before further use.
      item = GetWorldItem(i);
      if (item == nullptr) break;
    } else if (hasDisplayEntry) {
      // An item without source must not keep the bytecode of an earlier level or reset.
      currentLevelDisplay->item[static_cast<size_t>(i)].script.clear();
    }
    ComputeVisualKeyword(item->icon);
    ComputeVisualKeyword(item->glowImage);
    // Animations and moves get their ids before the default move and the step animations are
    // resolved against them below.
    for (size_t a = 0; a < item->animation.size(); ++a) item->animation[a].key.id = static_cast<int32_t>(a);
    for (size_t m = 0; m < item->move.size(); ++m) item->move[m].key.id = static_cast<int32_t>(m);
    item->key.id = i;
    ComputeItemMoveKeyword(i, item->defaultMove);
    item->currentMove = item->defaultMove.id;
    for (TItemAnimation& animation : item->animation) ComputeVisualKeyword(animation.FrameVisual);
    for (TItemMove& move : item->move) {
      for (TMoveStep& step : move.step) ComputeItemAnimationKeyword(i, step.animation);
    }
    ComputeLocationKeyword(item->location);
  }
  // Run-time state.
  for (int32_t i = 0; i < level.nbItems; ++i) {
    // A separate pass, because the script of a later item may touch an earlier one. The values set
    // here replace whatever the scripts left in these fields.
    TItemCoreStuff* item = GetWorldItem(i);
    if (item == nullptr) break;
    item->currentPopupID.clear();
    item->currentPopupCoef = 0.0f;
    item->isMouseOver = false;
    item->DisableCoef = 0;
    item->IdleCoef = 0;
    item->currentAnimation = 0;
    // Needs an animation entry at index 0.
    item->currentFrame = item->animation[0].FrameStart;
    item->currentFrameChrono = 0.0f;
    const int32_t move = item->defaultMove.id;
    // The first pass copied the default move's id unchecked. With 3 moves, ids 0 to 2 are kept,
    // while -1 or 3 falls back to move 0.
    item->currentMove = move < 0 || move >= item->nbMoves ? 0 : move;
    item->currentStep = 0;
    item->MoveFinished = false;
    item->MustPlayStartPathEvent = true;
    item->MustApplyClipping = false;
    item->ClipX = 0.0f;
    item->ClipY = 0.0f;
    item->ClipWidth = 1.0f;
    item->ClipHeight = 1.0f;
    // The item is placed at the start of step 0 of its move, so currentMove has to be settled
    // before this. Starting from the current pose keeps any part of it that the path does not set.
    TItemPose pose = CurrentPoseOf(*item);
    GetItemPathCoord(*item, item->currentMove, 0, 0.0f, pose);
    SetCurrentPose(*item, pose);
    item->StepChrono = 0.0f;
  }
  // Then the screen set's own start.
  InitializeScreenSet();
}
