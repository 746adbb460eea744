/*
 * Shows one node only through the shape of another, using the stencil buffer. Init records the
 * mask node and the masked node and makes both children; copies find their own pair again by
 * position among the cloned children. Render draws the mask into the stencil, then the masked node
 * and the particle groups while the stencil is enabled, and visits no other children. Whether the
 * destructor deletes the mask depends on which constructor made it.
 */
#include "scene/nodes/stencil_scene_node.h"

#include <algorithm>

#include "platform/render/frame_draw.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

// The node at the same place in the copy's children as the source's node in its own.
TBaseSceneNode* Counterpart(const TBaseSceneNode& source, const TBaseSceneNode* node, const TBaseSceneNode& copy) {
  // Matches by index: a mask at place 0 in the source gives the copy's child 0. The result is null
  // if the node is null, is no longer a child of the source, or has no child at that place in the
  // copy.
  const auto& from = source.Children();
  const auto it = std::find(from.begin(), from.end(), node);
  if (node == nullptr || it == from.end()) return nullptr;
  const size_t index = static_cast<size_t>(it - from.begin());
  return index < copy.Children().size() ? copy.Children()[index] : nullptr;
}

}  // namespace

TStencilSceneNode::TStencilSceneNode(const std::string& maskFileName, TBaseSceneNode* maskedNode) {
  Init(new TSceneNode("Mask", maskFileName, false, true), maskedNode);
  // Has to follow Init, which resets the flag to false; set earlier, it would be lost and the
  // destructor would not delete the mask made here.
  m_cleanupOnDestroy = true;
}

TStencilSceneNode::TStencilSceneNode(TSprite* maskSprite, TBaseSceneNode* maskedNode) {
  Init(new TSceneNode("Mask", maskSprite, false), maskedNode);
  m_cleanupOnDestroy = true;
}

// The flag stays false as Init leaves it, so the destructor does not delete a mask node passed in.
TStencilSceneNode::TStencilSceneNode(TBaseSceneNode* maskNode, TBaseSceneNode* maskedNode) {
  Init(maskNode, maskedNode);
}

TStencilSceneNode::TStencilSceneNode(const TStencilSceneNode& source)
    : TBaseSceneNode(source), m_RenderMask(source.m_RenderMask), m_cleanupOnDestroy(source.m_cleanupOnDestroy) {
  // The base copy cloned the children in order: the copy masks its own clones, never the
  // source's nodes (which may be freed before the copy).
  m_SpriteSceneNode = Counterpart(source, source.m_SpriteSceneNode, *this);
  // Either pointer may come out null. Render copes: without a masked node it skips the stencil
  // part, without a mask it skips only the mask.
  m_RenderSceneNode = Counterpart(source, source.m_RenderSceneNode, *this);
}

TStencilSceneNode::~TStencilSceneNode() {
  if (m_cleanupOnDestroy) delete m_SpriteSceneNode;  // leaves the children list as it goes
  m_SpriteSceneNode = nullptr;
  m_RenderSceneNode = nullptr;
}

void TStencilSceneNode::Init(TBaseSceneNode* maskNode, TBaseSceneNode* maskedNode) {
  m_SpriteSceneNode = maskNode;
  m_RenderSceneNode = maskedNode;
  m_RenderMask = false;
  m_cleanupOnDestroy = false;
  // Mask first, masked node second, giving them places 0 and 1 if the list was empty.
  AddChild(maskNode, true);
  AddChild(maskedNode, true);
}

std::unique_ptr<TBaseSceneNode> TStencilSceneNode::Clone() const {
  std::unique_ptr<TBaseSceneNode> copy(new TStencilSceneNode(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

void TStencilSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness,
                               bool renderBoundingVolumes, bool smoothed, bool /*stencilPass*/,
                               TMatrix* /*extraMatrix*/, bool toStencil, TCamera* camera) {
  // Both children render in a stencil pass without the extra matrix, whatever was received.
  if (!m_Transform->m_Visible) return;
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  const bool volumes = renderBoundingVolumes || m_IsRenderingBoundingVolumes;
  const bool smooth = smoothed || m_Smoothed;
  // At zero alpha the mask, the masked node and the particle groups are all skipped; hit volumes
  // can still be drawn below.
  if (a != 0 && m_RenderSceneNode != nullptr) {
    EnableStencilBuffer();
    if (m_SpriteSceneNode != nullptr) {
      // Full alpha, so fading the node leaves the mask alone: at a = 0.3 the mask gets 1.0 and the
      // masked node 0.3.
      m_SpriteSceneNode->Render(width, height, 1.0f, l, volumes, smooth, true, nullptr, true, camera);
    }
    // Both particle passes sit between enabling and disabling the stencil, around the masked node.
    RenderParticleEmitterGroups(false, a);
    m_RenderSceneNode->Render(width, height, a, l, volumes, smooth, true, nullptr, toStencil, camera);
    RenderParticleEmitterGroups(true, a);
    DisableStencilBuffer();
    // Draws the mask visibly over the result at a fixed half alpha, independent of a. It comes
    // after the stencil is disabled and with both stencil arguments false, so it is an ordinary
    // draw.
    if (m_RenderMask && m_SpriteSceneNode != nullptr) {
      m_SpriteSceneNode->Render(width, height, 0.5f, l, volumes, smooth, false, nullptr, false, camera);
    }
  }
  if (volumes) RenderBoundingVolumes();
}

void TStencilSceneNode::UnloadImageFromVRAM() {
  if (m_SpriteSceneNode != nullptr) m_SpriteSceneNode->UnloadImageFromVRAM();
  TBaseSceneNode::UnloadImageFromVRAM();
}

void TStencilSceneNode::LoadImageIntoVRAM() {
  // A mask made from a file name defers its upload, so its image waits for this call.
  if (m_SpriteSceneNode != nullptr) m_SpriteSceneNode->LoadImageIntoVRAM();
  TBaseSceneNode::LoadImageIntoVRAM();
}
