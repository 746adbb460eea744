/*
 * Puts a playing video into the scene tree as a quad. Update runs the base node's pass and then
 * advances the video, and Render fetches its current picture and draws it between two emitter
 * group passes, with the children after that. Both read visibility from the node's own transform.
 */
#include "services/video_scene_node.h"

#include "scene/nodes/node_quad.h"
#include "scene/transform.h"

TVideoSceneNode::TVideoSceneNode(const std::string& fileName, const std::string& audioFileName)
    : m_Video(std::make_unique<TVideo>(fileName, audioFileName, false)) {}

TVideoSceneNode::~TVideoSceneNode() { m_Video.reset(); }

void TVideoSceneNode::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  TBaseSceneNode::Update(stack, camera, frameTime);
  if (Transform()->m_Visible) m_Video->Update(frameTime);
}

void TVideoSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                             bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) {
  if (!Transform()->m_Visible || !m_Video->IsPlaying()) return;
  // Alpha and lightness multiply down the tree: 0.5 passed in on a node at 0.5 gives the children
  // 0.25.
  const float a = alpha * Transform()->m_Alpha;
  const float l = lightness * Transform()->m_Lightness;
  const bool childVolumes = renderBoundingVolumes || m_IsRenderingBoundingVolumes;
  const bool childSmoothed = smoothed || m_Smoothed;
  if (StencilRuleAllows(stencilPass)) {
    RenderParticleEmitterGroups(false, a);
    TSprite* frame = m_Video->GetFrame();
    // The picture is null until the first one is decoded. The zero test is needed because the 2.0
    // below ignores a, so a fully faded node would show opaque.
    if (frame != nullptr && a != 0) {
      // Without alpha support the renderer draws the picture unblended, so it stays opaque.
      RenderNodeQuad(*this, width, height, m_Video->m_AlphaSupport ? a : 2.0f, l, childSmoothed, extraMatrix,
                     toStencil, camera, frame);
    }
    RenderParticleEmitterGroups(true, a);
  }
  for (size_t i = 0; i < m_Children.size(); ++i)
    m_Children[i]->Render(width, height, a, l, childVolumes, childSmoothed, stencilPass, extraMatrix, toStencil, camera);
  if (childVolumes) RenderBoundingVolumes();
}
