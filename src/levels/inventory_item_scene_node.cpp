#include "levels/inventory_item_scene_node.h"

#include "platform/logger.h"
#include "scene/transform.h"
#include "script/api/inventory_api.h"

namespace {
constexpr int32_t kHandCursor = 14;
}

TInventoryItemSceneNode::TInventoryItemSceneNode(const std::string& inventoryName, const std::string& visualName,
                                                 const std::string& imagePath, bool addFrameHitBox)
    : TSceneNode(visualName, imagePath, false, true), m_InventoryName(inventoryName) {
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetAnchorToImageCenter();
  const bool pictureRead = GetCurrentVisualWidth() > 0 && GetCurrentVisualHeight() > 0;
  if (!pictureRead) {
    // A box of no size would never be hit anyway; say which item cannot be picked up.
    LogError("Pick-up item " + m_InventoryName + ": its picture " + imagePath + " could not be read");
    return;
  }
  if (addFrameHitBox) AddFrameBoundingFrame(0, false);
}

void TInventoryItemSceneNode::OnMouseLeftButtonPress(TObject* sender) {
  // The flight starts at the picture's centre as the player sees it: the anchor through
  // the whole parent chain, not the node's local position.
  const TVec3 anchor = Transform()->Anchor();
  ForceUpdateWorldMatrix();
  const TVec3 onScreen = m_WorldMatrix.GetTransform(anchor);
  AddItemToPlayerInventoryFromPos(m_InventoryName, onScreen.m_X / 1024.0f, onScreen.m_Y / 768.0f);
  Transform()->SetVisible(false);
  TSceneNode::OnMouseLeftButtonPress(sender);
}
