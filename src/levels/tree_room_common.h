#pragma once
// Small helpers shared by the tree room's node classes: image nodes from the room's art,
// masked windows, the particle engine and a quiet release of owned animations.
#include <memory>
#include <string>

#include "platform/vectors.h"

class TBaseAnimation;
class TBaseSceneNode;
class TParticleEngine;
class TSceneNode;
class TStencilSceneNode;

namespace tree_room {

// The stencil mask every window of the room uses: a small opaque square two units on a
// side, so a mask scale of (w / 2, h / 2) covers w by h.
inline const char* const kStencilMask = "data\\Art\\Minigames\\skip\\stencil.jpg";

// An image node of one visual (upload deferred) at the position, appended to the parent
// when one is given.
TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position,
                  TBaseSceneNode* parent);

// Renders the item only inside a window: the item gets stencil render type 2, a stencil
// node masks it with the mask at maskPosition scaled (item width / 2, maskScaleY), and the
// stencil is appended to the parent.
TStencilSceneNode* MaskWindow(TSceneNode* item, TBaseSceneNode* parent, const TVec3& maskPosition, float maskScaleY);

// The mouse handler's hit box over the node's current picture.
void AddFrameHitBox(TSceneNode* node);

TParticleEngine* Particles();

// Frees an owned animation without running its stop listeners: freeing a running
// animation stops it, and a stop listener must never reach the game from a destructor.
void QuietFree(TBaseAnimation* animation);
template <class T>
void QuietFree(std::unique_ptr<T>& animation) {
  if (animation) QuietFree(animation.get());
  animation.reset();
}

// Sends the item on the cursor back to the inventory.
void ReturnHeldItem();

// The number written with at most one decimal ("0.#": 268 -> "268", 102.5 -> "102.5").
std::string OneDecimal(float value);

}  // namespace tree_room
