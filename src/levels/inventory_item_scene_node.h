#pragma once
// A clickable picture of an inventory item that level and close-up code place by hand: a
// left-button press hands the item to the player's inventory, its flight starting where
// the picture stands on screen, and hides the picture for good. The creator gives it its
// position, its parent and any press callback (which runs after the item was added and
// the node hidden); showing it again is the creator's business.
#include <string>

#include "scene/nodes/scene_node.h"

class TInventoryItemSceneNode : public TSceneNode {
 public:
  // The picture from the image path under the visual name (read now, uploaded later, not
  // smoothed), anchored at its centre, taking mouse events with the hand cursor. With
  // addFrameHitBox the picture's frame is its hit box; without it the node has no hit
  // volume until the creator adds one. A picture that cannot be read gets no hit box.
  TInventoryItemSceneNode(const std::string& inventoryName, const std::string& visualName,
                          const std::string& imagePath, bool addFrameHitBox);

  // Adds the item from the picture's centre on the design screen, hides the node (neither
  // shown nor hit any more), then runs the press callbacks.
  void OnMouseLeftButtonPress(TObject* sender) override;

  const std::string& InventoryName() const { return m_InventoryName; }

  std::string m_InventoryName;
};
