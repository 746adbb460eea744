#pragma once
// The node that switches its subtree into 3-D: while the subtree renders, the back end
// has the camera's view and projection, the depth buffer (cleared first), the node's
// culling mode and the camera's lights; afterwards the 2-D state is back. Its subtree
// is updated on the identity instead of the parent's matrix and with the node's own
// camera, so the children's world matrices -- and their hit volumes -- live in the
// camera's 3-D world space (y up), not on the design screen.
#include <cstdint>
#include <memory>

#include "scene/nodes/base_scene_node.h"

class TCameraSceneNode : public TBaseSceneNode {
 public:
  // Field of view 45 degrees, aspect 4/3, near 1, far 5000, the camera's default place
  // and direction; depth test on, no culling, the depth buffer cleared before the subtree.
  TCameraSceneNode();
  ~TCameraSceneNode() override;

  // A camera node with a copy of the camera and the settings, and clones of the children.
  std::unique_ptr<TBaseSceneNode> Clone() const override;
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  // Runs no render callbacks and draws no outlines of its own.
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;

  std::unique_ptr<TCamera> m_Camera;
  bool m_EnableZOrder = true;  // depth test and depth writes while the subtree renders
  int32_t m_CullMode = 0;  // a TCullMode
  bool m_ClearZBufferOnRender = true;

 protected:
  TCameraSceneNode(const TCameraSceneNode& source);
};
