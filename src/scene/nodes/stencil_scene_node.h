#pragma once
// A node that shows one subtree only where a mask image is opaque. Both the mask and the
// masked subtree are children of the node (the mask first); the node renders them itself:
// the mask into the stencil buffer, then the masked subtree in a stencil pass, so that
// it shows only over the mask's opaque texels. Neither child is rendered any other way.
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

struct TSprite;

class TStencilSceneNode : public TBaseSceneNode {
 public:
  // The mask is a new image node (visual "Mask", not smoothed, upload deferred) from the
  // file; the stencil node frees it.
  TStencilSceneNode(const std::string& maskFileName, TBaseSceneNode* maskedNode);
  // The mask is a new one-frame image node "Mask" over the sprite; the stencil node frees
  // the mask node (not the sprite).
  TStencilSceneNode(TSprite* maskSprite, TBaseSceneNode* maskedNode);
  // The mask node is the caller's: the stencil node does not free it itself (as a child
  // it still goes with the node's children).
  TStencilSceneNode(TBaseSceneNode* maskNode, TBaseSceneNode* maskedNode);
  ~TStencilSceneNode() override;

  std::unique_ptr<TBaseSceneNode> Clone() const override;
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;
  void UnloadImageFromVRAM() override;
  void LoadImageIntoVRAM() override;

  // Stores both and appends them as children, the mask first.
  void Init(TBaseSceneNode* maskNode, TBaseSceneNode* maskedNode);

  TBaseSceneNode* MaskSceneNode() const { return m_SpriteSceneNode; }
  TBaseSceneNode* RenderSceneNode() const { return m_RenderSceneNode; }

  TBaseSceneNode* m_RenderSceneNode = nullptr;  // the masked subtree, a child
  TBaseSceneNode* m_SpriteSceneNode = nullptr;  // the mask, a child
  bool m_RenderMask = false;  // also show the mask at half alpha (a debugging aid)
  bool m_cleanupOnDestroy = false;  // the node made the mask and frees it

 protected:
  TStencilSceneNode(const TStencilSceneNode& source);
};
