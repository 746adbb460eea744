#pragma once
// A node that draws one image many times in one batch: each item places a copy with a
// small transform of its own (position, anchor or centre, pivot, scale, shear, rotation,
// tint, lightness, alpha), composed onto the node's world matrix. Items are drawn in list
// order, so the last one is on top.
//
// The node owns its items while they are in its list, including an item that the limit
// pushes out (freed then). RemoveBatchSprite and ClearSpriteItems hand the items back to
// the caller without freeing them.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "scene/nodes/base_scene_node.h"

class TBatchSpriteItem;

class TBatchSpriteSceneNode : public TBaseSceneNode {
 public:
  // A smoothed node; the image is loaded into the own sprite, uploaded at once unless
  // deferred. The third argument is not used.
  TBatchSpriteSceneNode(const std::string& fileName, bool additive, int32_t unused, bool deferUpload);
  // Frees the image and the items.
  ~TBatchSpriteSceneNode() override;

  std::unique_ptr<TBaseSceneNode> Clone() const override;
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;
  void UnloadImageFromVRAM() override;
  void LoadImageIntoVRAM() override;

  // A new item at the position (rotation 0), added as below and returned.
  TBatchSpriteItem* AddBatchSpriteItem(const TVec3& position, bool useCenterAsAnchor);
  // Appends the item (the node takes it over). With a limit set (not -1) and exceeded,
  // the oldest item leaves the list and is freed.
  TBatchSpriteItem* AddBatchSpriteItem(TBatchSpriteItem* item);
  // Takes the item out of the list and hands it back (the caller frees it); null when it
  // was not in the list.
  TBatchSpriteItem* RemoveBatchSprite(TBatchSpriteItem* item);
  int32_t GetNumSprites() const { return static_cast<int32_t>(m_BatchSpriteItems.size()); }
  float GetSpriteWidth() const { return static_cast<float>(m_Sprite.Width); }
  // Removes and frees every item.
  void DeleteSpriteItems();
  // Empties the list without freeing the items (their holder frees them).
  void ClearSpriteItems();

  int32_t SpriteLimit() const { return m_SpriteLimit; }
  void SetSpriteLimit(int32_t limit) { m_SpriteLimit = limit; }
  const std::vector<TBatchSpriteItem*>& Items() const { return m_BatchSpriteItems; }
  TSprite& Sprite() { return m_Sprite; }

  TSprite m_Sprite;  // owned
  std::vector<TBatchSpriteItem*> m_BatchSpriteItems;  // owned while listed
  int32_t m_SpriteLimit = -1;  // -1: no limit
  bool m_IsAdditiveBlendOn = false;

 protected:
  TBatchSpriteSceneNode(const TBatchSpriteSceneNode& source);

 private:
  void AddItemToBatch(const TBatchSpriteItem& item, int32_t width, int32_t height, float alpha, float lightness,
                      const TMatrix* extraMatrix);
};
