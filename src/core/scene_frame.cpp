#include "core/scene_frame.h"

#include <algorithm>
#include <vector>

#include "core/frame_input.h"
#include "core/keywords.h"
#include "core/level_cache.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "core/world_events.h"
#include "platform/input.h"
#include "platform/render/frame_draw.h"

namespace {

TSprite* Visual(const std::string& name) {
  const int32_t index = GetVisualKeyword(name);
  if (currentLevelDisplay == nullptr || index < 0 || static_cast<size_t>(index) >= currentLevelDisplay->visual.size())
    return nullptr;
  TSprite* sprite = &currentLevelDisplay->visual[static_cast<size_t>(index)];
  return sprite->Width > 0 && sprite->Height > 0 ? sprite : nullptr;
}

void RenderItem(const TItemCoreStuff& item) {
  if (item.currentAnimation < 0 || item.currentAnimation >= std::min<int32_t>(item.nbAnimations, kMaxItemAnimations))
    return;
  const TItemAnimation& animation = item.animation[static_cast<size_t>(item.currentAnimation)];
  TSprite* sprite = Visual(animation.FrameVisual.key);
  if (sprite == nullptr) return;
  const int32_t cellWidth = animation.CellWidth > 0 ? animation.CellWidth : sprite->Width;
  const int32_t cellHeight = animation.CellHeight > 0 ? animation.CellHeight : sprite->Height;
  const int32_t columns = std::max(1, sprite->Width / cellWidth);
  const int32_t cell = std::max(0, item.currentFrame);
  const float u = static_cast<float>(cell % columns * cellWidth) / sprite->Width;
  const float v = static_cast<float>(cell / columns * cellHeight) / sprite->Height;
  const float width = cellWidth * item.SizeX / 1024.0f;
  const float height = cellHeight * item.SizeY / 768.0f;
  RenderSpriteSubArea(item.X - width / 2.0f, item.Y - height / 2.0f, width, height, u, v,
                      static_cast<float>(cellWidth) / sprite->Width, static_cast<float>(cellHeight) / sprite->Height,
                      item.Alpha, animation.FrameSwapX, animation.FrameSwapY, true, item.Red, item.Green, item.Blue,
                      sprite);
}

}  // namespace

void ManageGameFrame() {
  const bool interactive = !NonInteractive && !MenuOpen && !MovingLocation && !ScreenSetChangePending;
  // The press of this frame may reach the items; a new press re-arms the click.
  WorldClick = FrameLeftHeld && !FramePreviousLeftHeld && interactive;
  if (WorldClick) ClickConsumed = false;
  if (isWindowActive()) {
    if (CutsceneRunning) {
      UpdateCutsceneFrame();
    } else {
      UpdateWorld(1.0f);
    }
  }
}

void RenderGameFrame() {
  const TLevelCoreStuff& level = CurrentScreenSet;
  if (level.currentLocation < 0 || level.currentLocation >= std::min(level.nbLocations, kMaxLocations)) return;
  const TLocationEntry& location = level.location[static_cast<size_t>(level.currentLocation)];
  if (TSprite* backdrop = Visual(location.mainLayer.key)) {
    RenderSprite(-location.BgX / 1024.0f, -location.BgY / 768.0f, backdrop->Width / 1024.0f,
                 backdrop->Height / 768.0f, 1.0f, true, backdrop);
  }
  std::vector<const TItemCoreStuff*> shown;
  const int32_t count = std::min(level.nbItems, static_cast<int32_t>(level.item.size()));
  for (int32_t i = 0; i < count; ++i) {
    const TItemCoreStuff& item = level.item[static_cast<size_t>(i)];
    if (item.visible && SameKeyWord(item.location.key, location.key.key)) shown.push_back(&item);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const TItemCoreStuff* a, const TItemCoreStuff* b) {
    return a->layer != b->layer ? a->layer < b->layer : a->zOrder < b->zOrder;
  });
  for (const TItemCoreStuff* item : shown) RenderItem(*item);
}
