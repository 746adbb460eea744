/*
 * Draws the current screen set, either one location at rest or the locations taking part in a
 * move, as layers 0, 1 and 2 from back to front. RenderScene turns the raw MoveProgress into an
 * eased value and hands each layer a location and an offset in fractions of the screen.
 * RenderLayer then merges that location's items, the nodes of its level object, the backdrop and
 * the level video by z-order, and RenderItem draws the single item. The state is shared through
 * globals such as CurrentScreenSet and currentLevelDisplay, and ManageGameFrame advances the move
 * between draws. On-demand main pictures are loaded while drawing and released by
 * PurgeOnDemandVisuals, which must run while currentLocation still names the location being left.
 */
#include "core/scene_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/developer_keys.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/level_base.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/render/batch_draw.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/utilities.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/particles/particle_engine.h"
#include "services/video.h"

// Linear share of the running move, before easing. ManageGameFrame adds the elapsed milliseconds
// over the length, so 16 ms of a 0.5 second move add 0.032, and at 1 it ends the move.
float MoveProgress = 0.0f;
int32_t MoveEase = 0;
// Selects the case in RenderScene; with a value outside 0 to 5 nothing is drawn until the move
// ends.
int32_t MoveDirection = 0;
// The zoom centre is in design pixels (1024 by 768), unlike the layer offsets, which are fractions
// of the screen.
float MoveZoomCentreX = 512.0f;
float MoveZoomCentreY = 384.0f;
// Scale that layer 1 reaches at the end of a zoom; layer 0 gets 0.6 and layer 2 gets 1.4 times its
// growth, which gives the zoom depth.
float MoveZoomFactor = 1.75f;
// Compared with the items' z-orders in RenderLayer; VideoZOrderHidden keeps the video out of the
// scene altogether.
int32_t VideoZOrder = 0;

// The item whose script started the level video (the world's hand-offs keep it; their
// header and the video's cannot be included together, as both name the completion event).
extern int32_t VideoTriggerItem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The display size in pixels; the design size while no renderer runs, so that offsets
// stay finite.
float DisplayWidth() { return ScreenWidth > 0 ? static_cast<float>(ScreenWidth) : 1024.0f; }
float DisplayHeight() { return ScreenHeight > 0 ? static_cast<float>(ScreenHeight) : 768.0f; }

// Clamped because the count is data of the screen set: whatever it holds, an index below the
// result stays inside the location table.
int32_t LocationCount() { return std::clamp(CurrentScreenSet.nbLocations, 0, kMaxLocations); }

const TLocationEntry* Location(int32_t index) {
  if (index < 0 || index >= LocationCount()) return nullptr;
  return &CurrentScreenSet.location[static_cast<size_t>(index)];
}

int32_t ItemCount() {
  return std::clamp(CurrentScreenSet.nbItems, 0, static_cast<int32_t>(CurrentScreenSet.item.size()));
}

// The level display's sprite of visual id; null outside its table.
TSprite* VisualSprite(int32_t id) {
  if (currentLevelDisplay == nullptr || id < 0 || static_cast<size_t>(id) >= currentLevelDisplay->visual.size())
    return nullptr;
  return &currentLevelDisplay->visual[static_cast<size_t>(id)];
}

// An item passes when it shares a bit with the mask, and a mask of 0 counts as bit 1. So an item
// mask of 3 passes for mask 2 and for mask 0, while an item mask of 2 fails for mask 0.
bool MaskPasses(int32_t itemMask, int32_t mask) { return (itemMask & mask) != 0 || (mask == 0 && (itemMask & 1) != 0); }

// Walks one layer of the level object's nodes alongside the items, ascending by their
// level z-order.
class TLevelNodeCursor {
 public:
  // The position of the walk is kept in the level object, not here, so two cursors on the same
  // layer of one level would disturb each other. With no level or no node in the layer m_Matrix
  // stays null, and drawing does nothing.
  TLevelNodeCursor(TBaseLevelSceneGraph* level, int32_t layer, float dx, float dy) : m_Level(level), m_Layer(layer) {
    if (m_Level == nullptr) return;
    m_Level->ResetIndexIterator(layer);
    if (TBaseSceneNode* node = m_Level->GetCurrentNode(layer)) {
      m_LevelZ = node->m_LevelZOrder;
      m_Matrix = std::make_unique<TMatrix>(TMatrix::CreateTranslationMatrix(dx * 1024.0f, dy * 768.0f, 0.0f));
    }
  }
  // Draws the nodes whose level z-order is at most z.
  void RenderUpTo(int64_t z) {
    // The bound is inclusive, so a node with the same z-order as an item is drawn before it and
    // ends up beneath it.
    while (m_Matrix != nullptr && m_LevelZ <= z) {
      if (TBaseSceneNode* node = m_Level->GetCurrentNode(m_Layer))
        node->Render(1024, 768, 1.0f, 1.0f, false, true, false, m_Matrix.get(), false, nullptr);
      // At the end of the layer the matrix is dropped, so later calls return at once instead of
      // drawing the last node again.
      if (!m_Level->IncrementIterator(m_Layer)) {
        m_Matrix.reset();
        return;
      }
      TBaseSceneNode* next = m_Level->GetCurrentNode(m_Layer);
      if (next == nullptr) {
        m_Matrix.reset();
        return;
      }
      m_LevelZ = next->m_LevelZOrder;
    }
  }
  void RenderRest() { RenderUpTo(INT64_MAX); }

 private:
  TBaseLevelSceneGraph* m_Level;
  int32_t m_Layer;
  int64_t m_LevelZ = 0;
  // Doubles as the sign that nodes are left: null means the walk is over or never began.
  std::unique_ptr<TMatrix> m_Matrix;
};

// Null is an ordinary result: the layer is then drawn with its items and backdrop but without
// nodes.
TBaseLevelSceneGraph* LevelObjectOf(int32_t location) {
  const TLocationEntry* entry = Location(location);
  TGameEngine* engine = PublishedGameEngine();
  TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
  if (entry == nullptr || levels == nullptr || loadedScreenSetFile.empty()) return nullptr;
  // The level objects are registered by the file-name part of the screen set's file.
  return levels->GetLevel(loadedScreenSetFile, entry->key.key);
}

// Items of layer 0 are drawn in whichever location is shown, so their position must be moved from
// their own location's view of the background to this one's. The factor 0.5 matches the scroll in
// RenderBackdrop: an item at x = 0.25 whose location has BgX 1 appears at 0.75 in a location with
// BgX 0.
void DrawItemFromLayer(const TItemCoreStuff& item, int32_t index, const TLocationEntry& location, float dx, float dy) {
  float offX = 0.0f, offY = 0.0f;
  if (item.layer == 0) {
    if (const TLocationEntry* own = Location(item.location.id)) {
      offX = static_cast<float>(own->BgX - location.BgX) * 0.5f;
      offY = static_cast<float>(own->BgY - location.BgY) * 0.5f;
    }
  }
  // Darkness 255 leaves the colour as it is; a component of 200 with Darkness 128 gives 100.39,
  // rounded to 100.
  auto tint = [&](uint8_t c) { return static_cast<int32_t>(std::nearbyint(c * item.Darkness / 255.0)); };
  RenderItem(index, item.currentAnimation, item.currentFrame, item.X + dx + offX, item.Y + dy + offY, item.Angle,
             item.SizeX, item.SizeY, item.Alpha, tint(item.Red), tint(item.Green), tint(item.Blue));
}

// The level video is drawn by the scene when it plays and its trigger item is a shown
// item of this layer.
bool LevelVideoDrawable(uint8_t layer) {
  if (GlobalVideo == nullptr || !GlobalVideo->IsPlaying() || VideoZOrder == VideoZOrderHidden) return false;
  // This range test also protects RenderLevelVideo, which indexes the item table without checking.
  if (VideoTriggerItem < 0 || VideoTriggerItem >= ItemCount()) return false;
  const TItemCoreStuff& trigger = CurrentScreenSet.item[static_cast<size_t>(VideoTriggerItem)];
  return trigger.layer == layer && trigger.Alpha > 0.0f;
}

// Call it only after LevelVideoDrawable has returned true. The video takes the shake directly from
// the globals, so it shakes with the layer but does not follow the offset of a move. It fades with
// its trigger item's alpha.
void RenderLevelVideo() {
  const TItemCoreStuff& trigger = CurrentScreenSet.item[static_cast<size_t>(VideoTriggerItem)];
  GlobalVideo->Render(ShakeOffsetX * 1024.0f, ShakeOffsetY * 768.0f, trigger.Alpha);
}

// Called twice for an item, first with aboveItem false and then with true. Only the first call
// passes position, rotation, scale and alpha to the engine, so the order matters: emitters above
// the item rely on values set before the item was drawn.
void RenderEmitters(const TItemCoreStuff& item, float dx, float dy, bool aboveItem) {
  TParticleEngine* particles = ActiveParticleEngine;
  if (particles == nullptr) return;
  for (size_t e = 0; e < item.m_Emitters.size(); ++e) {
    const std::string& name = item.m_Emitters[e];
    if (name.empty()) continue;
    if (!aboveItem) {
      particles->SetEmitterTransitionOffsetPosition(name, dx * 1024.0f, dy * 768.0f);
      if (item.m_EmitterInheritItemRotation[e])
        particles->SetEmitterRotation(name, static_cast<float>(item.Angle * 180.0 / kPi));
      if (item.m_EmitterInheritItemScale[e]) particles->SetEmitterItemScale(name, item.SizeX, item.SizeY);
      if (item.m_EmitterInheritItemAlpha[e]) particles->SetEmitterItemAlpha(name, item.Alpha);
    }
    // The setters above run for emitters of both kinds, but each is rendered in just the call that
    // matches its side of the item.
    if (item.m_RenderEmitterAboveItem[e] == aboveItem) particles->Render(name);
  }
}

void RenderFullScreenBlack(float alpha) { RenderSprite(0.0f, 0.0f, 1.0f, 1.0f, alpha, true, &BlackSprite); }

// One layer drawn into the scene's render target, then onto the screen scaled about the
// zoom centre.
void RenderZoomedLayer(uint8_t layer, int32_t location, int32_t mask, float scale) {
  SetRenderTarget(SceneRenderTarget, false, true);
  // Cleared to transparent, so that where this layer is empty the layers already on the screen
  // remain visible.
  ClearScreen(0.0f, 0.0f, 0.0f, 0.0f);
  RenderLayer(layer, location, 0.0f, 0.0f, mask, true);
  StopRenderTarget(true);
  TMatrix zoom;
  // Moving the centre to the origin before scaling keeps that point fixed. With centre x = 512 and
  // scale 1.45, a point at x = 612 lands at 100 * 1.45 + 512 = 657.
  zoom.MakeIdentityMatrix()
      .Translate(-MoveZoomCentreX, -MoveZoomCentreY, 0.0f)
      .Scale(scale, scale, 1.0f)
      .Translate(MoveZoomCentreX, MoveZoomCentreY, 0.0f);
  static const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static const float depths[4] = {1, 1, 1, 1};
  static const float normals[12] = {};
  RenderSprite(255, 255, 255, 1.0f, 1.0f, true, 1024, 768, zoom, &SceneRenderTarget, corners, nullptr, corners,
               depths, normals, false, false);
}

// Layer 0 is a field of three by three tiles, i across and j down, that scrolls half a screen for
// one unit of BgX or BgY; with BgX 1, column 0 starts at -0.5 and column 1 at about 0.5. Layer 1
// is a single picture, and layer 2 has no backdrop.
void RenderBackdrop(uint8_t layer, const TLocationEntry& location, float dx, float dy) {
  if (layer == 0) {
    // The display size is used rather than the design size because the overlap below is measured
    // in real pixels.
    const float w = DisplayWidth(), h = DisplayHeight();
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t j = 0; j < 3; ++j) {
        const TKeyWord& tile = CurrentScreenSet.backgroundLayer[static_cast<size_t>(i)][static_cast<size_t>(j)];
        if (tile.id <= -1) continue;
        TSprite* sprite = VisualSprite(tile.id);
        if (sprite == nullptr) continue;
        // Neighbouring tiles overlap by half a display pixel, so no seam shows between them.
        RenderSprite(i + dx - location.BgX * 0.5f - (i * 0.5f) / w, j + dy - location.BgY * 0.5f - (j * 0.5f) / h,
                     sprite->Width / 1024.0f, sprite->Height / 768.0f, 1.0f, true, sprite);
      }
    }
  } else if (layer == 1 && location.mainLayer.id > -1) {
    TSprite* sprite = VisualSprite(location.mainLayer.id);
    if (sprite == nullptr) return;
    const int32_t id = location.mainLayer.id;
    // An on-demand picture is loaded by the first draw that finds it without pixel data. The extra
    // test on id is needed because VisualSprite checks only the display's table, while the
    // definitions in CurrentScreenSet have their own limit.
    if (sprite->ColorData == nullptr && id < kMaxVisuals &&
        CurrentScreenSet.visual[static_cast<size_t>(id)].isMainLayerVisualToLoadOnDemand) {
      LoadSprite(CurrentScreenSet.visual[static_cast<size_t>(id)].filename, "", *sprite);
      // The load is not the frame's own time.
      ResetFrameRate();
    }
    RenderSprite(dx, dy, sprite->Width / 1024.0f, sprite->Height / 768.0f, 1.0f, true, sprite);
  }
}

// The hit volumes of the item's current animation, where the world's hit test last
// placed them.
void RenderItemHitVolumes(TItemCoreStuff& item) {
  if (item.m_BoundingHierarchy == nullptr || item.currentAnimation < 0 || item.currentAnimation >= kMaxItemAnimations)
    return;
  const std::string& name = item.animation[static_cast<size_t>(item.currentAnimation)].m_BoundingHierarchyName;
  // The cast gives null when the name has no entry or the entry is of another type, and then no
  // volumes are drawn.
  if (auto* hierarchy = dynamic_cast<TBoundingHierarchy*>(item.m_BoundingHierarchy->getValue(name)))
    hierarchy->RenderBoundingVolumes();
}

}  // namespace

// Maps linear progress to the share of the way shown, from 0 at t = 0 to 1 at t = 1 for the known
// curves. At t = 0.5, ease 0 (slow at both ends) gives 0.5, ease 1 (slow start) 0.293, ease 2
// (slow end) 0.707, ease 3 (linear) 0.5 and ease 4 (very late) 0.0078.
float EasedMoveProgress(int32_t ease, float t) {
  const double pi = kPi;
  switch (ease) {
    case 0: return static_cast<float>(1.0 - (std::cos(pi * t) / 2.0 + 0.5));
    case 1: return static_cast<float>(2.0 - (std::cos(pi * t / 2.0) / 2.0 + 0.5) * 2.0);
    case 2: return static_cast<float>(1.0 - (std::cos(pi / 2.0 + pi * t / 2.0) / 2.0 + 0.5) * 2.0);
    case 3: return t;
    case 4: return static_cast<float>(std::pow(static_cast<double>(t), 7.0));
    // An unknown ease holds the picture at its starting position; the move still ends on time,
    // since that depends on MoveProgress.
    default: return 0.0f;
  }
}

// Sorts the inclusive range lo to hi in place by descending z-order, which is why RenderLayer
// walks the list from its end to draw the lowest first. An empty list arrives with hi = -1 and
// returns at once. The sort is not stable: two items of equal z-order come out swapped, so another
// algorithm could change which of them covers the other.
void QuickSortItems(std::vector<TItemZPair>& pairs, int32_t lo, int32_t hi) {
  if (lo >= hi) return;
  const int32_t pivot = pairs[static_cast<size_t>(hi)].zOrder;
  auto z = [&](int32_t k) { return pairs[static_cast<size_t>(k)].zOrder; };
  auto swap = [&](int32_t a, int32_t b) { std::swap(pairs[static_cast<size_t>(a)], pairs[static_cast<size_t>(b)]); };
  int32_t i = lo - 1;
  int32_t j = hi;
  do {
    // Both scans are bounded: i stops at hi at the latest and j at lo, so the z lookups stay
    // within the range.
    do ++i;
    while (z(i) > pivot && i < hi);
    do --j;
    while (z(j) < pivot && j > lo);
    swap(i, j);
  } while (i < j);
  // The loop makes one swap too many, after i and j have met or crossed, and this takes it back
  // before the pivot goes to slot i. For 3, 1, 2 the loop leaves 1, 3, 2; this restores 3, 1, 2,
  // and the next swap gives 3, 2, 1.
  swap(i, j);
  swap(i, hi);
  QuickSortItems(pairs, lo, i - 1);
  QuickSortItems(pairs, i + 1, hi);
}

void RenderScene(int32_t displayMask) {
  if (LocationCount() < 1) return;
  const int32_t cur = CurrentScreenSet.currentLocation;
  if (!MovingLocation) {
    // A level display of another screen set (still being swapped in) is not drawn.
    if (currentLevelDisplay != nullptr && currentLevelDisplay->nbVisuals != CurrentScreenSet.nbVisuals) return;
    for (uint8_t layer = 0; layer < 3; ++layer) RenderLayer(layer, cur, 0.0f, 0.0f, displayMask, true);
    return;
  }
  const float p = EasedMoveProgress(MoveEase, MoveProgress);
  const int32_t tgt = MoveTargetLocation;
  // Layer 2 travels two screens while layer 1 travels one, so a location between the two can fill
  // the gap. Moving left at p = 0.5, layer 2 of the current location is at 1, the middle one at 0
  // and the target at -1. A value of -1 means there is none.
  const int32_t mid = MoveMiddleLocation;
  auto layer = [&](uint8_t l, int32_t location, float dx, float dy) { RenderLayer(l, location, dx, dy, displayMask, true); };
  switch (MoveDirection) {
    case 0:  // LEFT
      // Layer 0 is drawn for the current location alone. Its half screen of travel equals one unit
      // of BgX in RenderBackdrop, so a target whose BgX is one lower takes over without a jump.
      layer(0, cur, 0.5f * p, 0.0f);
      layer(1, tgt, p - 1.0f, 0.0f);
      layer(1, cur, p, 0.0f);
      layer(2, cur, 2.0f * p, 0.0f);
      if (mid > -1) layer(2, mid, 2.0f * p - 1.0f, 0.0f);
      layer(2, tgt, 2.0f * p - 2.0f, 0.0f);
      break;
    case 1:  // RIGHT
      layer(0, cur, -0.5f * p, 0.0f);
      layer(1, tgt, 1.0f - p, 0.0f);
      layer(1, cur, -p, 0.0f);
      layer(2, tgt, 2.0f - 2.0f * p, 0.0f);
      if (mid > -1) layer(2, mid, 1.0f - 2.0f * p, 0.0f);
      layer(2, cur, -2.0f * p, 0.0f);
      break;
    case 2:    // UP
    case 3: {  // DOWN
      // Whole display pixels, so the two main grounds meet without a gap.
      const float h = DisplayHeight();
      // With h = 768 and p = 0.3 this rounds 230.4 to 230, which puts the current picture at 230
      // and the target at -538 pixels, exactly one screen apart.
      const float r = std::nearbyint(h * p);
      // y grows downwards, so for UP the picture slides down and the target enters from the top.
      const float s = MoveDirection == 2 ? 1.0f : -1.0f;
      layer(0, cur, 0.0f, s * 0.5f * p);
      layer(1, cur, 0.0f, s * r / h);
      layer(1, tgt, 0.0f, s * (r - h) / h);
      layer(2, cur, 0.0f, s * 2.0f * p);
      if (mid > -1) layer(2, mid, 0.0f, s * (2.0f * p - 1.0f));
      layer(2, tgt, 0.0f, s * (2.0f * p - 2.0f));
      break;
    }
    case 4:  // FADE
      // The locations change places at p = 0.5, when the black is at full strength, so the switch
      // is not seen. At p = 0.25 and at p = 0.75 the black has alpha 0.5.
      if (p <= 0.5f) {
        for (uint8_t l = 0; l < 3; ++l) layer(l, cur, 0.0f, 0.0f);
        RenderFullScreenBlack(2.0f * p);
      } else {
        for (uint8_t l = 0; l < 3; ++l) layer(l, tgt, 0.0f, 0.0f);
        RenderFullScreenBlack(1.0f - (p - 0.5f) * 2.0f);
      }
      break;
    case 5: {  // ZOOM
      // At p = 0.5 with a factor of 1.75 this is 0.375, giving scales of 1.225, 1.375 and 1.525
      // for layers 0, 1 and 2.
      const float grow = p * (MoveZoomFactor - 1.0f);
      RenderZoomedLayer(0, cur, displayMask, 0.6f * grow + 1.0f);
      RenderZoomedLayer(1, tgt, displayMask, 1.0f * grow + 1.0f);
      RenderZoomedLayer(2, tgt, displayMask, 1.4f * grow + 1.0f);
      RenderFullScreenBlack(p);
      break;
    }
    default: break;
  }
}

// An unknown location draws nothing, so callers need not check the index. The offsets are
// fractions of the screen and come without the shake, which is added here once for backdrop, items
// and nodes alike.
void RenderLayer(uint8_t layer, int32_t location, float dx, float dy, int32_t displayMask, bool withItems) {
  const TLocationEntry* entry = Location(location);
  if (entry == nullptr) return;
  TBaseLevelSceneGraph* level = LevelObjectOf(location);
  dx += ShakeOffsetX;
  dy += ShakeOffsetY;
  // One cursor serves both passes, so a node drawn in the first is not repeated in the second. A
  // node gets below the backdrop only when an item of negative z-order at or above its own z-order
  // pulls it in; the others follow after the backdrop.
  TLevelNodeCursor nodes(level, layer, dx, dy);

  std::vector<TItemZPair> pairs;
  pairs.reserve(static_cast<size_t>(ItemCount()));
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(i)];
    // Layer 0 keeps the items of all locations because its background is shared between them;
    // DrawItemFromLayer corrects their position.
    if (item.layer == layer && (item.location.id == location || item.layer == 0)) pairs.push_back({item.zOrder, i});
  }
  const int32_t count = static_cast<int32_t>(pairs.size());
  QuickSortItems(pairs, 0, count - 1);

  // Pass 1: items below the backdrop, seen through its transparent parts.
  for (int32_t k = count - 1; k >= 0; --k) {
    const TItemZPair& pair = pairs[static_cast<size_t>(k)];
    if (pair.zOrder >= 0) continue;
    nodes.RenderUpTo(pair.zOrder);
    const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(pair.index)];
    // Items below the backdrop are drawn without their emitters, which belong to the second pass.
    if (MaskPasses(item.displayMask, displayMask)) DrawItemFromLayer(item, pair.index, *entry, dx, dy);
  }

  RenderBackdrop(layer, *entry, dx, dy);
  // Without items the second pass is skipped, along with the remaining nodes and the level video,
  // but items of negative z-order have been drawn by now.
  if (!withItems) return;

  // Pass 2, lowest z-order first; the level video goes in among them at its z-order (just
  // below the topmost item when it is above all of them).
  bool videoDrawn = false;
  for (int32_t k = count - 1; k >= 0; --k) {
    const TItemZPair& pair = pairs[static_cast<size_t>(k)];
    if (!videoDrawn && LevelVideoDrawable(layer)) {
      const bool first = k == count - 1;
      const bool last = k == 0;
      // The list is in descending order, so entry k + 1 is the item handled just before this one.
      // With items at 10, 20 and 30 and the video at 25, the test first holds at 30, between 20
      // and 30.
      const int32_t previousZ = first ? 0 : pairs[static_cast<size_t>(k + 1)].zOrder;
      if ((first && VideoZOrder <= pair.zOrder) || (!first && previousZ <= VideoZOrder && VideoZOrder <= pair.zOrder) ||
          (last && pair.zOrder <= VideoZOrder)) {
        // Drawn before the nodes up to this item's z-order, so nodes lying between the previous
        // item and this one cover the video.
        RenderLevelVideo();
        // Needed because two neighbours can both match: a video at 20 fits before the item at 20
        // and again before the one at 30.
        videoDrawn = true;
      }
    }
    // Already drawn in the first pass, but skipped only here because these items still count when
    // the video's place is sought.
    if (pair.zOrder < 0) continue;
    nodes.RenderUpTo(pair.zOrder);
    const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(pair.index)];
    if (!MaskPasses(item.displayMask, displayMask)) continue;
    RenderEmitters(item, dx, dy, false);
    DrawItemFromLayer(item, pair.index, *entry, dx, dy);
    RenderEmitters(item, dx, dy, true);
  }
  nodes.RenderRest();
  // With items in the list one of the three cases above applies, so this serves an empty list: the
  // trigger item may belong to another location.
  if (!videoDrawn && LevelVideoDrawable(layer)) RenderLevelVideo();
}

void RenderItem(int32_t index, int32_t animation, int32_t frame, float x, float y, float angle, float sizeX,
                float sizeY, float alpha, int32_t red, int32_t green, int32_t blue) {
  // Draws one frame of an item at x and y in screen fractions, with the angle in radians. Unset or
  // out-of-range indices draw nothing, and all early returns come before the clipping rectangle is
  // pushed, so push and pop stay paired.
  if (animation < 0 || frame < 0 || index < 0 || index >= ItemCount()) return;
  TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(index)];
  if (!item.visible || animation >= std::min(item.nbAnimations, kMaxItemAnimations)) return;
  const TItemAnimation& anim = item.animation[static_cast<size_t>(animation)];
  TSprite* sprite = VisualSprite(anim.FrameVisual.id);
  // An image that is not loaded draws nothing.
  if (sprite == nullptr || sprite->Width <= 0 || sprite->Height <= 0) return;

  // Without clipping the view is the whole design screen. With it, size and origin come from the
  // clip rectangle, and positions are counted from its corner; a ClipWidth of 0.5 gives a viewW of
  // 512.
  float viewW = 1024.0f, viewH = 768.0f, originX = 0.0f, originY = 0.0f;
  if (item.MustApplyClipping) {
    PushRenderingRectangle();
    SetRenderingRectangle(item.ClipX, item.ClipY, item.ClipWidth, item.ClipHeight);
    viewW = std::trunc(item.ClipWidth * 1024.0f);
    viewH = std::trunc(item.ClipHeight * 768.0f);
    originX = item.ClipX;
    originY = item.ClipY;
  }

  // A cell size of 0 or less would divide by zero: such an animation is one cell, the
  // whole image.
  const bool sheet = anim.CellWidth > 0 && anim.CellHeight > 0;
  const int32_t cellW = sheet ? anim.CellWidth : sprite->Width;
  const int32_t cellH = sheet ? anim.CellHeight : sprite->Height;
  // Frames run along the rows of the sheet. In an image of 256 by 128 with cells of 64 by 64 there
  // are 4 columns, so frame 6 is column 2, row 1, with u from 0.5 to 0.75 and v from 0.5 to 1.
  const int32_t columns = sprite->Width / cellW;
  // A cell wider than the image gives 0 columns, and the test avoids a division by zero.
  const int32_t column = columns == 0 ? 0 : frame % columns;
  const int32_t row = columns == 0 ? 0 : frame / columns;
  const float uL = static_cast<float>(column) * cellW / sprite->Width;
  const float vT = static_cast<float>(row) * cellH / sprite->Height;
  const float uR = static_cast<float>(column + 1) * cellW / sprite->Width;
  const float vB = static_cast<float>(row + 1) * cellH / sprite->Height;
  // Clamped before narrowing, since a value such as 300 would otherwise wrap round to 44.
  const auto r = static_cast<uint8_t>(std::clamp(red, 0, 255));
  const auto g = static_cast<uint8_t>(std::clamp(green, 0, 255));
  const auto b = static_cast<uint8_t>(std::clamp(blue, 0, 255));
  const int32_t refW = static_cast<int32_t>(viewW), refH = static_cast<int32_t>(viewH);

  const int32_t nx = item.m_WarbleNumXGridPoints, ny = item.m_WarbleNumYGridPoints;
  if (!item.m_EnableWarble) {
    RenderRotatedSpriteArbitraryXY(uL, vT, uR, vB, x - originX, y - originY, angle, anim.m_CenterX / cellW,
                                   anim.m_CenterY / cellH, sizeX, sizeY, alpha, anim.FrameSwapX, anim.FrameSwapY, true,
                                   r, g, b, refW, refH, sprite);
  } else if (nx >= 2 && ny >= 2) {
    // A grid needs two points a side: with fewer the cell positions divide by zero.
    const double c = GameClock;
    // Held as double so that i / lastColumn below is a fraction and not an integer division.
    const double lastColumn = nx - 1, lastRow = ny - 1;
    item.m_WarbleGridPoints.resize(static_cast<size_t>(nx) * static_cast<size_t>(ny));
    auto point = [&](int32_t i, int32_t j) -> TWarbleGridPoint& {
      return item.m_WarbleGridPoints[static_cast<size_t>(i) * static_cast<size_t>(ny) + static_cast<size_t>(j)];
    };
    for (int32_t i = 0; i < nx; ++i) {
      // Weight of the horizontal wave in this column. With 5 columns, anchor 1 runs 0, 0.25, 0.5,
      // 0.75, 1 and holds the left edge still; anchor 2 runs from -1 to 0 and holds the right
      // edge. Other values let the whole width move.
      double ax = 1.0;
      if (item.m_WarbleXAnchor == 1) ax = i / lastColumn;
      if (item.m_WarbleXAnchor == 2) ax = (i - lastColumn) / lastColumn;
      for (int32_t j = 0; j < ny; ++j) {
        double ay = 1.0;
        if (item.m_WarbleYAnchor == 1) ay = j / lastRow;
        if (item.m_WarbleYAnchor == 2) ay = (j - lastRow) / lastRow;
        TWarbleGridPoint& p = point(i, j);
        p.x = static_cast<float>(i / lastColumn + ax * (item.m_WarbleXAmplitude / nx) *
                                                      std::sin(c * item.m_WarbleXFrequency / 1000.0 +
                                                               i * item.m_WarbleXWaveLength * 180.0 / kPi));
        p.y = static_cast<float>(j / lastRow + ay * (item.m_WarbleYAmplitude / ny) *
                                                   std::cos(c * item.m_WarbleYFrequency / 1000.0 +
                                                            j * item.m_WarbleYWaveLength * 180.0 / kPi));
      }
    }
    TMatrix work;
    // The order matters: the item's centre goes to the origin first, so that mirroring, scaling
    // and rotation happen about it, and only then is it moved to its place.
    work.MakeIdentityMatrix().Translate(-anim.m_CenterX, -anim.m_CenterY, 0.0f);
    if (anim.FrameSwapX) work.Reflect(0, 1);
    if (anim.FrameSwapY) work.Reflect(1, 0);
    work.Scale(sizeX, sizeY, 1.0f);
    // The factor turns radians into degrees.
    work.Rotate(angle * 57.29577951308232f);
    work.Translate((x - originX) * viewW, (y - originY) * viewH, 0.0f);
    static const float depths[4] = {1, 1, 1, 1};
    static const float normals[12] = {};
    const float lightness = item.Darkness / 255.0f;
    BeginBatchDrawing(sprite, alpha < 0.0f, true, false);
    for (int32_t j = 0; j + 1 < ny; ++j) {
      for (int32_t i = 0; i + 1 < nx; ++i) {
        const float left = static_cast<float>(i / lastColumn), right = static_cast<float>((i + 1) / lastColumn);
        const float top = static_cast<float>(j / lastRow), bottom = static_cast<float>((j + 1) / lastRow);
        // The corners stay on the regular grid and only the texture coordinates waver, so the
        // item's outline keeps still while the picture moves inside it.
        const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
        // Reading x along one row and y down one column is enough, because a point's x depends
        // only on i and its y only on j.
        const float x0 = point(i, j).x, x1 = point(i + 1, j).x;
        const float y0 = point(i, j).y, y1 = point(i, j + 1).y;
        // Maps a position within the cell to the whole sheet: 0.5 in a cell from u = 0.5 to 0.75
        // becomes 0.625.
        const float uvs[8] = {uL + x0 * (uR - uL), vT + y0 * (vB - vT), uL + x1 * (uR - uL), vT + y0 * (vB - vT),
                              uL + x1 * (uR - uL), vT + y1 * (vB - vT), uL + x0 * (uR - uL), vT + y1 * (vB - vT)};
        AddBatchedBlit(r, g, b, lightness, alpha, refW, refH, work, static_cast<float>(cellW),
                       static_cast<float>(cellH), corners, nullptr, uvs, depths, normals);
      }
    }
    EndBatchDrawing();
  }

  // Popped before the hit volumes are drawn, so the item's own clipping does not cut them.
  if (item.MustApplyClipping) PopRenderingRectangle();
  if (HitVolumesDisplay) RenderItemHitVolumes(item);
}

// Releases the main picture of currentLocation if it is marked for loading on demand.
// ManageGameFrame calls it before it sets currentLocation to the target; the other way round, the
// picture about to be shown would be released.
void PurgeOnDemandVisuals() {
  const TLocationEntry* location = Location(CurrentScreenSet.currentLocation);
  if (location == nullptr) return;
  const int32_t id = location->mainLayer.id;
  TSprite* sprite = VisualSprite(id);
  if (sprite == nullptr || id >= kMaxVisuals) return;
  if (CurrentScreenSet.visual[static_cast<size_t>(id)].isMainLayerVisualToLoadOnDemand) DisposeSprite(*sprite);
}

// Draws the images from x = -1 to -0.9, left of the screen, so any work tied to an image's first
// draw is done before it is needed in view. RenderGameFrame runs it once per request.
void PrecacheSceneImages() {
  if (currentLevelDisplay == nullptr) return;
  for (TSprite& sprite : currentLevelDisplay->visual) RenderSprite(-1.0f, 0.0f, 0.1f, 0.1f, 1.0f, true, &sprite);
}

// Does the same for the items of the move's target, so MoveTargetLocation must be set beforehand.
// Only the image of an item's current animation is covered, not its other animations or the main
// picture.
void PrecacheLocationImages() {
  LogStatus("Pre-caching scene images", "PrecacheSceneImages");
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(i)];
    if (item.location.id != MoveTargetLocation) continue;
    if (item.currentAnimation < 0 || item.currentAnimation >= std::min(item.nbAnimations, kMaxItemAnimations))
      continue;
    TSprite* sprite = VisualSprite(item.animation[static_cast<size_t>(item.currentAnimation)].FrameVisual.id);
    if (sprite != nullptr) RenderSprite(-1.0f, 0.0f, 0.1f, 0.1f, 1.0f, true, sprite);
  }
  LogStatus("Scene images cached", "PrecacheSceneImages");
}
