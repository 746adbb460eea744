/*
 * Gives its children a 3-D view of their own. Update passes the node's camera and a fresh matrix
 * down the tree, and Render loads that camera into the shared render state, draws the children and
 * puts the 2-D state back. The camera handed in by the parent is ignored in both. Since the render
 * state is global, anything newly switched on before the children has to be switched off after
 * them.
 */
#include "scene/nodes/camera_scene_node.h"

#include "platform/camera.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "scene/transform.h"

TCameraSceneNode::TCameraSceneNode()
    : m_Camera(std::make_unique<TCamera>(nullptr, nullptr, nullptr, 45.0f, 4.0f / 3.0f, 1.0f, 5000.0f)),
      m_CullMode(TNone) {
  // OpenGL takes the view and the projection as one matrix.
  m_Camera->m_UpdateViewProjectionMatrix = RendererType == tOpenGL;
}

TCameraSceneNode::TCameraSceneNode(const TCameraSceneNode& source)
    : TBaseSceneNode(source),
      m_Camera(std::make_unique<TCamera>(*source.m_Camera)),
      m_EnableZOrder(source.m_EnableZOrder),
      m_CullMode(source.m_CullMode),
      m_ClearZBufferOnRender(source.m_ClearZBufferOnRender) {}

TCameraSceneNode::~TCameraSceneNode() = default;

std::unique_ptr<TBaseSceneNode> TCameraSceneNode::Clone() const {
  std::unique_ptr<TBaseSceneNode> copy(new TCameraSceneNode(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

void TCameraSceneNode::Update(TMatrixStack& stack, TCamera*, float frameTime) {
  // The subtree starts from the identity: its world is the camera's, not the screen's.
  stack.push_back(&TmpMatrix1);
  TBaseSceneNode::Update(stack, m_Camera.get(), frameTime);
  // Siblings updated after this node need the parent's matrix on top again.
  stack.pop_back();
}

void TCameraSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness,
                              bool renderBoundingVolumes, bool smoothed, bool stencilPass, TMatrix* extraMatrix,
                              bool toStencil, TCamera*) {
  if (!m_Transform->m_Visible) return;
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;

  SetZBufferWrite(m_EnableZOrder);
  SetZBufferTest(m_EnableZOrder);
  // This follows the depth-write call because OpenGL skips a depth clear while depth writes are
  // off.
  if (m_ClearZBufferOnRender) ClearZBuffer();
  if (RendererType == tOpenGL) {
    // OpenGL's model-view matrix holds the world matrix alone, so the view goes into the
    // projection.
    SetProjectionMatrix(m_Camera->m_ViewProjectionMatrix);
  } else {
    SetViewMatrix(m_Camera->m_ViewMatrix);
    SetProjectionMatrix(m_Camera->m_ProjectionMatrix);
  }
  SetCullMode(m_CullMode);
  // Counted once, so the loop after the children turns off the same indices, even if a child
  // changes the camera's lights.
  const int32_t lights = m_Camera->GetNumLights();
  if (lights > 0) {
    ToggleLighting(true);
    for (int32_t i = 0; i < lights; ++i) {
      SetLight(i, *m_Camera->GetLight(i));
      ToggleLight(i, true);
    }
  }

  for (size_t i = 0; i < m_Children.size(); ++i) {
    // A camera that is not null makes RenderNodeQuad lay its quads out with y up.
    m_Children[i]->Render(width, height, a, l, renderBoundingVolumes || m_IsRenderingBoundingVolumes,
                          smoothed || m_Smoothed, stencilPass, extraMatrix, toStencil, m_Camera.get());
  }

  // Back to the 2-D state.
  for (int32_t i = 0; i < lights; ++i) ToggleLight(i, false);
  if (lights > 0) ToggleLighting(false);
  // TmpMatrix1 serves as the identity here and in Update, so nothing may write to it.
  SetWorldMatrix(TmpMatrix1);
  SetViewMatrix(TmpMatrix1);
  SetProjectionMatrix(ScreenProjection);
  SetCullMode(TNone);
  if (m_EnableZOrder) {
    SetZBufferWrite(false);
    SetZBufferTest(false);
  }
}
