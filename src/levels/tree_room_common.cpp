/*
 * Builds image nodes and masked windows for the room and gives its classes null-checked access to
 * the particle engine and the player's inventory. It also holds the quiet stop used when owned
 * animations are released.
 */
#include "levels/tree_room_common.h"

#include <cmath>
#include <cstdio>

#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "scene/animation/base_animation.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "services/inventory.h"

namespace tree_room {

TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position,
                  TBaseSceneNode* parent) {
  return new TSceneNode(visual, file, position, parent, true);
}

TStencilSceneNode* MaskWindow(TSceneNode* item, TBaseSceneNode* parent, const TVec3& maskPosition, float maskScaleY) {
  item->m_StencilRenderType = 2;
  auto* stencil = new TStencilSceneNode(kStencilMask, item);
  if (TBaseSceneNode* mask = stencil->MaskSceneNode()) {
    mask->Transform()->m_Position = maskPosition;
    // The mask is two units wide, so an item 80 wide gets a horizontal scale of 40.
    mask->Transform()->m_Scale = TVec3(static_cast<float>(item->GetCurrentVisualWidth()) / 2.0f, maskScaleY, 1);
  }
  if (parent != nullptr) parent->AddChild(stencil, true);
  return stencil;
}

void AddFrameHitBox(TSceneNode* node) { node->AddFrameBoundingFrame(0, false); }

TParticleEngine* Particles() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->ParticleEngine() : nullptr;
}

// Only stops the animation; the unique_ptr overload then deletes it. The listeners are cleared
// first because stopping would run them.
void QuietFree(TBaseAnimation* animation) {
  if (animation == nullptr) return;
  animation->ClearOnStopAnimationListeners(true);
  animation->StopAnimation();
}

void ReturnHeldItem() {
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}

std::string OneDecimal(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  std::string out = text;
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.erase(out.size() - 2);
  // A value of -0.04 prints as "-0.0", loses its ".0" and would otherwise show as "-0".
  if (out == "-0") out = "0";
  return out;
}

}  // namespace tree_room
