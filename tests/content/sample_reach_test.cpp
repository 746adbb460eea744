// Whether a player can reach what the sample's screen sets ask them to click: every item
// that answers a click (a giver, a close-up's spot, a door, a switch) keeps its hit area
// clear of the toolbar, both while the toolbar is hidden (its hot strip along the foot of
// the screen shows it as the pointer comes near) and while it is locked and shown (its
// picture then covers the foot of the screen and takes every click there). An item under
// it shows as a sliver, or not at all, and a click on it reaches the toolbar. Only the
// files are read: no program runs.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/screen_set.h"
#include "platform/hash_map.h"
#include "platform/os/content_path.h"
#include "platform/render/image_file.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "test_support.h"
#include "content/sample_screen_sets.h"

#include <SDL.h>

namespace sample_reach_test {
namespace {

const std::filesystem::path kSource = ENGINE_SOURCE_DIR;

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A picture of the sample, decoded.
class Picture {
 public:
  explicit Picture(const std::string& file)
      : surface_(LoadImageFile((kSource / "sample/data/Art/UI/UIBar" / file).string(), file)) {}
  ~Picture() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool Loaded() const { return surface_ != nullptr; }
  int Width() const { return surface_->w; }
  int Height() const { return surface_->h; }
  // Whether (x, y) of the picture is drawn (alpha above 0); false outside it.
  bool Drawn(float fx, float fy) const {
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return false;
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    uint32_t pixel = 0;
    const int bytes = surface_->format->BytesPerPixel;
    for (int i = 0; i < bytes; ++i) pixel |= static_cast<uint32_t>(row[x * bytes + i]) << (8 * i);
    uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(pixel, surface_->format, &r, &g, &b, &a);
    return a > 0;
  }

 private:
  SDL_Surface* surface_;
};

// What the toolbar covers in one of its states: where it hides the scene or takes the
// pointer, in design pixels.
struct ToolbarState {
  const char* name;
  std::function<bool(float x, float y)> covers;
};

// Hidden, the toolbar is only its hot strip, the bottom 20 pixels: the pointer there
// brings the whole toolbar up. Locked and shown, it is its picture (anchored to the foot
// of the screen), the picture's two hit boxes (from 35 pixels below its top across the
// screen, and from 5 pixels above it over the portrait's 295 pixels), the lock button's
// hit circle (0.85 of the picture's larger side round its centre, 20 pixels below the
// bar's top at x 1005) and the portrait's highlight (its picture at (271, 4) of the bar).
std::vector<ToolbarState> ToolbarStates(const Picture& bar, const Picture& lock, const Picture& portrait) {
  const float top = 768.0f - static_cast<float>(bar.Height());
  const float lockRadius = 0.85f * static_cast<float>(std::max(lock.Width(), lock.Height()));
  const float portraitRight = 271.0f + static_cast<float>(portrait.Width());
  const float portraitBottom = top + 4.0f + static_cast<float>(portrait.Height());
  return {{"hidden", [](float, float y) { return y >= 748.0f; }},
          {"locked and shown", [&bar, top, lockRadius, portraitRight, portraitBottom](float x, float y) {
             return bar.Drawn(x, y - top) || y >= top + 35.0f || (x < 295.0f && y >= top - 5.0f) ||
                    std::hypot(x - 1005.0f, y - (top + 20.0f)) <= lockRadius ||
                    (x >= 271.0f && x < portraitRight && y >= top + 4.0f && y < portraitBottom);
           }}};
}

// The item's hit volumes on the screen, as a set of sample points: every design pixel of
// the volume's bounding square that the volume holds (circles and boxes, the sample's two
// kinds; the item is placed by its picture's centre point and scaled by its size).
struct HitArea {
  std::vector<std::pair<float, float>> points;
  Rect bounds{1e9f, 1e9f, -1e9f, -1e9f};
};

HitArea ItemHitArea(const TItemCoreStuff& item) {
  HitArea area;
  if (item.m_BoundingHierarchy == nullptr) return area;
  if (item.currentAnimation < 0 || item.currentAnimation >= std::min(item.nbAnimations, kMaxItemAnimations)) return area;
  const TItemAnimation& animation = item.animation[static_cast<size_t>(item.currentAnimation)];
  auto* hierarchy = dynamic_cast<TBoundingHierarchy*>(item.m_BoundingHierarchy->getValue(animation.m_BoundingHierarchyName));
  if (hierarchy == nullptr) return area;
  const float left = item.X * 1024.0f - animation.m_CenterX * item.SizeX;
  const float top = item.Y * 768.0f - animation.m_CenterY * item.SizeY;
  for (TBoundingVolume* volume : hierarchy->BoundingVolumes()) {
    Rect local;
    bool circle = false;
    float cx = 0, cy = 0, radius = 0;
    if (auto* c = dynamic_cast<TBoundingCircle*>(volume)) {
      circle = true, cx = c->m_Center.m_X, cy = c->m_Center.m_Y, radius = c->m_Radius;
      local = {cx - radius, cy - radius, cx + radius, cy + radius};
    } else if (auto* b = dynamic_cast<TBoundingBox*>(volume)) {
      local = {b->m_Min.m_X, b->m_Min.m_Y, b->m_Max.m_X, b->m_Max.m_Y};
    } else {
      ADD_FAILURE() << item.key.key << ": a hit volume of a kind the check does not know";
      continue;
    }
    for (float y = std::floor(local.y0) + 0.5f; y < local.y1; y += 1.0f)
      for (float x = std::floor(local.x0) + 0.5f; x < local.x1; x += 1.0f) {
        if (circle && std::hypot(x - cx, y - cy) > radius) continue;
        const float sx = left + x * item.SizeX, sy = top + y * item.SizeY;
        area.points.emplace_back(sx, sy);
        area.bounds = {std::min(area.bounds.x0, sx), std::min(area.bounds.y0, sy), std::max(area.bounds.x1, sx),
                       std::max(area.bounds.y1, sy)};
      }
  }
  return area;
}

using sample_screen_sets::ScreenSetFiles;

class SampleReach : public sample_screen_sets::SampleScreenSetsTest {};

// Every item that answers a click, shown as its screen set opens or later, shows its
// middle and three quarters of its hit area clear of the toolbar in both of the toolbar's
// states: a player clicks the middle of what shows, and a rim of the hit area under the
// toolbar (a circle round a square picture reaches past its corners) is no loss. No item is
// excused: a way out under the toolbar is one a player with the toolbar locked cannot see.
TEST_F(SampleReach, NoClickableItemLiesUnderTheToolbar) {
  const Picture bar("bar.png"), lock("UIBAR_Lock.png"), portrait("Frank_rollover.png");
  ASSERT_TRUE(bar.Loaded() && lock.Loaded() && portrait.Loaded()) << "the toolbar's pictures";
  const std::vector<ToolbarState> states = ToolbarStates(bar, lock, portrait);
  int checked = 0;
  for (const std::string& file : ScreenSetFiles()) {
    loadedScreenSetFile.clear();
    ASSERT_TRUE(LoadScreenSetFromFile("data\\" + file)) << file;
    for (const TItemCoreStuff& item : CurrentScreenSet.item) {
      if (!item.handleEvent[EVT_ONPHOTO]) continue;
      const HitArea area = ItemHitArea(item);
      if (area.points.empty()) continue;
      ++checked;
      for (const ToolbarState& state : states) {
        size_t under = 0;
        for (const auto& [x, y] : area.points) under += state.covers(x, y) ? 1 : 0;
        const float middleX = (area.bounds.x0 + area.bounds.x1) / 2, middleY = (area.bounds.y0 + area.bounds.y1) / 2;
        const bool reached = !state.covers(middleX, middleY) && under * 4 <= area.points.size();
        EXPECT_TRUE(reached)
            << file << ": " << item.key.key << " (its hit area (" << area.bounds.x0 << ", " << area.bounds.y0
            << ") - (" << area.bounds.x1 << ", " << area.bounds.y1 << ")) lies " << 100 * under / area.points.size()
            << "% under the toolbar while it is " << state.name;
      }
    }
  }
  EXPECT_GT(checked, 100) << "the sample's clickable items were found";
}

}  // namespace
}  // namespace sample_reach_test
