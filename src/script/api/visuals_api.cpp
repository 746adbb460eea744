/*
 * Changes what the player sees on a script's behalf by writing to shared engine state: the global
 * video, the current screen set and the items of the world. Targets are looked up on each call, by
 * name or through CurrentItem, and a missing one ends the call without effect. Counts read from
 * that state are clamped to their array limits before they bound a loop or an index. The drawing
 * code is not called from here, apart from starting or stopping the video.
 */
#include "script/api/visuals_api.h"

#include <algorithm>

#include "core/keywords.h"
#include "core/loading_frames.h"
#include "core/scene_render.h"
#include "core/world.h"
#include "core/world_events.h"
#include "script/api/script_content_names.h"
#include "services/video.h"

namespace {

TItemCoreStuff* Named(const std::string& name) { return GetWorldItem(GetItemKeyword(name)); }

// Pause, stop and resume all go through this, so each acts only on a video for which IsPlaying
// holds.
TVideo* PlayingVideo() { return GlobalVideo != nullptr && GlobalVideo->IsPlaying() ? GlobalVideo.get() : nullptr; }

}  // namespace

void PlayVideo(const std::string& vVideoPath, const std::string& vAudioPath, float vXPos, float vYPos, bool vLoop) {
  // Both names are checked before any state changes. If the video name is refused, the audio name
  // is not checked, so one error is logged; an empty audio name passes.
  if (!ScriptContentFileAllowed(vVideoPath, "PlayVideo", "video file") ||
      !ScriptContentFileAllowed(vAudioPath, "PlayVideo", "audio file")) {
    return;
  }
  // The id is kept in a local so that the depth lookup after Play uses the same item as the
  // trigger.
  const int32_t trigger = CurrentItem;
  // This is set before the test for a running video, so a second call moves the completion event
  // to the new item while the old video plays on.
  VideoTriggerItem = trigger;
  if (GlobalVideo == nullptr || GlobalVideo->IsPlaying()) return;
  GlobalVideo->m_VideoFileName = vVideoPath;
  GlobalVideo->SetAudioFileName(vAudioPath);
  GlobalVideo->m_XPos = vXPos;
  GlobalVideo->m_YPos = vYPos;
  GlobalVideo->m_doLoop = vLoop;
  // A video that cannot start is stopped at once, which raises its completion event
  // (queued behind this script).
  GlobalVideo->Play();
  if (const TItemCoreStuff* item = GetWorldItem(trigger)) VideoZOrder = item->zOrder;
}

void PauseVideo() {
  if (TVideo* video = PlayingVideo()) video->Pause();
}
void StopVideo() {
  if (TVideo* video = PlayingVideo()) video->Stop();
}
void ResumeVideo() {
  if (TVideo* video = PlayingVideo()) video->Play();
}

void SetMaingroundBackgroundImage(int32_t vLocation, const std::string& vVisualName) {
  TLevelCoreStuff& level = CurrentScreenSet;
  // The stored count is clamped first, so a count beyond kMaxLocations cannot let an index past
  // the array through.
  if (vLocation < 0 || vLocation >= std::clamp(level.nbLocations, 0, kMaxLocations)) return;
  const int32_t visuals = std::clamp(level.nbVisuals, 0, kMaxVisuals);
  for (int32_t v = 0; v < visuals; ++v) {
    const TKeyWord& key = level.visual[static_cast<size_t>(v)].key;
    if (key.key != vVisualName) continue;
    TKeyWord& main = level.location[static_cast<size_t>(vLocation)].mainLayer;
    main.key = key.key.substr(0, kKeyWordLength);
    // The id is the visual's index in the screen set and must match the key stored beside it. The
    // first visual with the name wins, and an unknown name leaves the layer unchanged.
    main.id = v;
    return;
  }
}

void SetShowLoadingScreen(bool vValue) { ShowLoadingScreen = vValue; }

void StartItemWarble(const std::string& vItemName, int32_t vNumXGridPoints, int32_t vNumYGridPoints,
                     float vXAmplitude, float vYAmplitude, float vXFrequency, float vYFrequency, float vXWaveLength,
                     float vYWaveLength) {
  TItemCoreStuff* item = Named(vItemName);
  if (item == nullptr) return;
  item->m_EnableWarble = true;
  item->m_WarbleNumXGridPoints = std::clamp(vNumXGridPoints, kMinWarbleGridPoints, kMaxWarbleGridPoints);
  item->m_WarbleNumYGridPoints = std::clamp(vNumYGridPoints, kMinWarbleGridPoints, kMaxWarbleGridPoints);
  item->m_WarbleXAmplitude = vXAmplitude;
  item->m_WarbleYAmplitude = vYAmplitude;
  item->m_WarbleXFrequency = vXFrequency;
  item->m_WarbleYFrequency = vYFrequency;
  item->m_WarbleXWaveLength = vXWaveLength;
  item->m_WarbleYWaveLength = vYWaveLength;
  // Starting resets both anchors, so a script has to set its anchors after this call, not before.
  item->m_WarbleXAnchor = 0;
  item->m_WarbleYAnchor = 0;
  // The grid is sized from the clamped counts, not the arguments: 100 by 1 becomes 64 by 2, which
  // is 128 points. Assigning also clears points left from an earlier warble.
  item->m_WarbleGridPoints.assign(
      static_cast<size_t>(item->m_WarbleNumXGridPoints) * static_cast<size_t>(item->m_WarbleNumYGridPoints),
      TWarbleGridPoint{});
}

void StopItemWarble(const std::string& vItemName) {
  if (TItemCoreStuff* item = Named(vItemName)) StopWarble(*item);
}

void SetItemWarbleXAnchor(const std::string& vItemName, int32_t vAnchor) {
  if (TItemCoreStuff* item = Named(vItemName)) item->m_WarbleXAnchor = vAnchor;
}
void SetItemWarbleYAnchor(const std::string& vItemName, int32_t vAnchor) {
  if (TItemCoreStuff* item = Named(vItemName)) item->m_WarbleYAnchor = vAnchor;
}

void SetCurrentVisual(const std::string& vVisualName) {
  TItemCoreStuff* item = GetWorldItem(CurrentItem);
  if (item == nullptr) return;
  // The search runs from the end, so among animations with the same name the last one is chosen.
  for (int32_t a = std::clamp(item->nbAnimations, 0, kMaxItemAnimations) - 1; a >= 0; --a) {
    const TItemAnimation& animation = item->animation[static_cast<size_t>(a)];
    if (animation.key.key == vVisualName) {
      item->currentAnimation = a;
      // The frame position carries over where the new animation has that frame; a frame
      // outside its range would go on drawing the old visual's cell, so the new one starts
      // at its first frame.
      const int32_t low = std::min(animation.FrameStart, animation.FrameEnd);
      const int32_t high = std::max(animation.FrameStart, animation.FrameEnd);
      // An animation may run backwards, hence the ordered bounds: with FrameStart 9 and FrameEnd
      // 5, frame 6 is kept and frame 12 becomes 9.
      if (item->currentFrame < low || item->currentFrame > high) item->currentFrame = animation.FrameStart;
      return;
    }
  }
}
