#pragma once
// A node that draws nothing on the screen: it renders its children, and the "unmanaged"
// nodes it was given, into a texture that other nodes then show (GetSprite). An extra
// matrix moves the node's origin to the texture's top-left corner, so the subtree lands in
// the texture as it is laid out below the node.
//
// With RenderOnce the texture is rendered once and kept until UnloadImageFromVRAM,
// LoadImageIntoVRAM or a renderer restore; content that changes what is rendered sets
// m_AlreadyRendered to false itself.
//
// Unmanaged nodes stay where they hang in the tree (and are updated there); the node only
// renders them too. Whoever frees such a node removes it here first.
//
// Clone is the base node's: the copy is a plain node without target or container.
#include <cstdint>
#include <memory>

#include "scene/nodes/base_scene_node.h"

class TSpriteWrp;
struct TSprite;

class TRenderToTextureSceneNode : public TBaseSceneNode {
 public:
  // A target of no size, with alpha.
  TRenderToTextureSceneNode();
  TRenderToTextureSceneNode(int32_t width, int32_t height, bool alpha);
  ~TRenderToTextureSceneNode() override;

  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;
  // The target's, then the texture counts as not rendered, then the children's.
  void UnloadImageFromVRAM() override;
  void LoadImageIntoVRAM() override;

  // The target (not uploaded; LoadImageIntoVRAM does that), the defaults, the container.
  void Init(int32_t width, int32_t height, bool alpha);
  TSprite* GetSprite() const;
  // Resizes the target; a target that was in video memory is uploaded again at its new
  // size, so the node goes on rendering into it.
  void SetDimensions(int32_t width, int32_t height, bool alpha);
  void SetClearRGBA(float red, float green, float blue, float alpha);
  // Adds the node to the container without touching its parent link.
  void AddUnManagedChild(TBaseSceneNode* node);
  void RemoveUnManagedChild(TBaseSceneNode* node);

  bool AlreadyRendered() const { return m_AlreadyRendered; }
  void SetAlreadyRendered(bool rendered) { m_AlreadyRendered = rendered; }

  std::unique_ptr<TSpriteWrp> m_SpriteWrp;
  float m_ClearColorRed = 0;
  float m_ClearColorGreen = 0;
  float m_ClearColorBlue = 0;
  float m_ClearColorAlpha = 0;
  bool m_ClearOnRender = true;
  bool m_RenderOnce = true;
  bool m_AlreadyRendered = false;
  // Its children are rendered into the texture without being attached to it.
  std::unique_ptr<TBaseSceneNode> m_UnManagedNodes;
  bool m_UseWackyIntel945Rendering = true;
};
