/*
 * Draws a subtree and a list of borrowed nodes into a texture. Render redirects drawing to the
 * target, clears it when needed, shifts the world so that the node's origin meets the texture's
 * corner, draws the children and then the borrowed nodes, and ends the redirection.
 * m_AlreadyRendered links the methods: Render sets it, while unloading, loading or a restored
 * renderer resets it, so a picture that is drawn once gets drawn again after a loss. Both
 * constructors run Init first, because the other methods use the wrapper and the container without
 * a check.
 */
#include "scene/nodes/render_to_texture_scene_node.h"

#include <SDL.h>

#include "platform/render/d3d9_setup.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/sprite_wrappers.h"
#include "scene/transform.h"

TRenderToTextureSceneNode::TRenderToTextureSceneNode() { Init(0, 0, true); }

TRenderToTextureSceneNode::TRenderToTextureSceneNode(int32_t width, int32_t height, bool alpha) {
  Init(width, height, alpha);
}

TRenderToTextureSceneNode::~TRenderToTextureSceneNode() {
  m_SpriteWrp.reset();
  if (m_UnManagedNodes) {
    // The container is emptied before it goes, since the nodes in it belong elsewhere.
    m_UnManagedNodes->ClearChildren(false, false);
    m_UnManagedNodes.reset();
  }
}

void TRenderToTextureSceneNode::Init(int32_t width, int32_t height, bool alpha) {
  // Running Init again replaces the target and the container, so a pointer from GetSprite must be
  // fetched again and borrowed nodes added again.
  m_SpriteWrp = std::make_unique<TSpriteWrp>(width, height, true, alpha, false);
  m_ClearColorRed = m_ClearColorGreen = m_ClearColorBlue = m_ClearColorAlpha = 0;
  m_ClearOnRender = true;
  m_RenderOnce = true;
  m_AlreadyRendered = false;
  m_UseWackyIntel945Rendering = true;
  m_UnManagedNodes = std::make_unique<TBaseSceneNode>();
  m_UnManagedNodes->m_DisposeChildrenOnDestroy = false;
}

TSprite* TRenderToTextureSceneNode::GetSprite() const { return m_SpriteWrp->GetSprite(); }

void TRenderToTextureSceneNode::SetDimensions(int32_t width, int32_t height, bool alpha) {
  m_SpriteWrp->SetDimensions(width, height, true, alpha, GetSprite()->isLoadedInVRAM);
}

void TRenderToTextureSceneNode::SetClearRGBA(float red, float green, float blue, float alpha) {
  m_ClearColorRed = red;
  m_ClearColorGreen = green;
  m_ClearColorBlue = blue;
  m_ClearColorAlpha = alpha;
}

void TRenderToTextureSceneNode::AddUnManagedChild(TBaseSceneNode* node) { m_UnManagedNodes->AddChild(node, false); }

void TRenderToTextureSceneNode::RemoveUnManagedChild(TBaseSceneNode* node) {
  m_UnManagedNodes->RemoveChild(node, false);
}

void TRenderToTextureSceneNode::UnloadImageFromVRAM() {
  m_SpriteWrp->UnloadFromVRAM();
  m_AlreadyRendered = false;
  TBaseSceneNode::UnloadImageFromVRAM();
}

void TRenderToTextureSceneNode::LoadImageIntoVRAM() {
  m_SpriteWrp->LoadIntoVRAM();
  m_AlreadyRendered = false;
  TBaseSceneNode::LoadImageIntoVRAM();
}

void TRenderToTextureSceneNode::Render(int32_t width, int32_t height, float /*alpha*/, float /*lightness*/,
                                       bool renderBoundingVolumes, bool smoothed, bool stencilPass,
                                       TMatrix* /*extraMatrix*/, bool toStencil, TCamera* camera) {
  // Tested before the visibility check, so a node hidden during a restore still forgets its old
  // picture and draws a new one when shown.
  if (RendererRestored) m_AlreadyRendered = false;
  if (!m_Transform->m_Visible) return;
  if (m_RenderOnce && m_AlreadyRendered) return;
  TSprite& target = *GetSprite();
  SetRenderTarget(target, true, true);
  // The first pass clears even with m_ClearOnRender off, as a new target holds no defined picture.
  // Later passes then paint over the previous one.
  if (m_ClearOnRender || !m_AlreadyRendered) {
    ClearScreen(m_ClearColorRed, m_ClearColorGreen, m_ClearColorBlue, m_ClearColorAlpha);
  }
  // Set before the children draw, so a child that resets the flag during this pass gets another
  // pass next time.
  m_AlreadyRendered = true;

  // The node's origin goes to the texture's top-left corner.
  const TVec3 origin = m_WorldMatrix.Transform(0, 0, 0);
  // For a node at (200, 120), a child at (230, 150) lands on (30, 30) in the texture.
  TMatrix extra = TMatrix::CreateTranslationMatrix(-origin.m_X, -origin.m_Y, 0);
  int32_t targetWidth = target.Width;
  int32_t targetHeight = target.Height;
  const bool workaround = IntelGMAWorkaround && m_UseWackyIntel945Rendering;
  if (workaround) {
    const int32_t screenHeight = ScreenSurface != nullptr ? ScreenSurface->h : ScreenHeight;
    // With a screen 600 high and a texture 256 high, the children move down by 344, to the foot of
    // the screen-sized area they are now drawn for.
    extra.Translate(0, static_cast<float>(screenHeight - target.Height), 0);
    targetWidth = width;
    targetHeight = height;
  }
  // The inherited alpha and lightness are left out: the texture holds the subtree as seen from
  // this node alone.
  const float a = m_Transform->m_Alpha;
  const float l = m_Transform->m_Lightness;
  const bool volumes = renderBoundingVolumes || m_IsRenderingBoundingVolumes;
  const bool smooth = smoothed || m_Smoothed;
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(targetWidth, targetHeight, a, l, volumes, smooth, stencilPass, &extra, toStencil, camera);
  }
  if (workaround) {
    // The borrowed nodes are drawn with the plain offset and the texture's own size.
    extra = TMatrix::CreateTranslationMatrix(-origin.m_X, -origin.m_Y, 0);
    targetWidth = target.Width;
    targetHeight = target.Height;
  }
  m_UnManagedNodes->Render(targetWidth, targetHeight, a, l, volumes, smooth, stencilPass, &extra, toStencil, camera);
  // The early returns all come before SetRenderTarget, so each redirection is ended here; a new
  // return in between would break that.
  StopRenderTarget(true);
}
