/*
 * Draws one sprite many times inside a single begin/end pair, placing each copy by an item's
 * transform and then by the node's world matrix. Render multiplies the inherited alpha and
 * lightness by the node's, lets AddItemToBatch add a blit for each listed item, and closes the
 * batch before the front particle groups and the children are drawn. The list holds raw pointers
 * that the destructor, DeleteSpriteItems and the limit in AddBatchSpriteItem delete, so an item
 * pointer kept by a caller ends with them.
 */
#include "scene/nodes/batch_sprite_scene_node.h"

#include <algorithm>

#include "platform/render/batch_draw.h"
#include "platform/render/sprite_store.h"
#include "scene/batch_sprite_item.h"
#include "platform/vectors.h"
#include "scene/transform.h"

namespace {

// Values this close count as equal, so a transform that is neutral but for rounding skips its
// matrix step in AddItemToBatch.
constexpr float kVectorTolerance = 0.0001f;

bool IsZero(const TVec3& v) { return v.Equals(0, 0, 0, kVectorTolerance); }

}  // namespace

TBatchSpriteSceneNode::TBatchSpriteSceneNode(const std::string& fileName, bool additive, int32_t /*unused*/,
                                             bool deferUpload)
    : TBaseSceneNode(true), m_IsAdditiveBlendOn(additive) {
  CreateSprite(m_Sprite);
  if (deferUpload) {
    // Without the refresh the image is not ready to draw yet; LoadImageIntoVRAM does that step
    // later.
    LoadSpriteWithoutRefreshing(fileName, "", m_Sprite);
  } else {
    LoadSpritePNGorJPGWithAlpha(fileName, m_Sprite);
  }
}

TBatchSpriteSceneNode::TBatchSpriteSceneNode(const TBatchSpriteSceneNode& source)
    : TBaseSceneNode(source), m_IsAdditiveBlendOn(source.m_IsAdditiveBlendOn) {
  CreateSprite(m_Sprite);
  // The copy needs a sprite and items of its own, because each node's destructor disposes of what
  // it holds.
  CopySprite(source.m_Sprite, m_Sprite);
  for (const TBatchSpriteItem* item : source.m_BatchSpriteItems) m_BatchSpriteItems.push_back(item->Clone());
}

TBatchSpriteSceneNode::~TBatchSpriteSceneNode() {
  DisposeSprite(m_Sprite);
  DeleteSpriteItems();
}

std::unique_ptr<TBaseSceneNode> TBatchSpriteSceneNode::Clone() const {
  std::unique_ptr<TBaseSceneNode> copy(new TBatchSpriteSceneNode(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

TBatchSpriteItem* TBatchSpriteSceneNode::AddBatchSpriteItem(const TVec3& position, bool useCenterAsAnchor) {
  return AddBatchSpriteItem(new TBatchSpriteItem(position, 0.0f, useCenterAsAnchor));
}

TBatchSpriteItem* TBatchSpriteSceneNode::AddBatchSpriteItem(TBatchSpriteItem* item) {
  m_BatchSpriteItems.push_back(item);
  // Checked after the append: with a limit of 3, a fourth item makes the list 4 long, then the
  // front one goes. At most one item leaves per call, so lowering the limit to 3 on a list of 10
  // leaves it at 10 after the next addition.
  if (m_SpriteLimit != -1 && m_SpriteLimit < GetNumSprites()) {
    TBatchSpriteItem* oldest = m_BatchSpriteItems.front();
    m_BatchSpriteItems.erase(m_BatchSpriteItems.begin());
    // Nobody else holds a listed item: dropped from the list, it would be lost.
    delete oldest;
  }
  return item;
}

TBatchSpriteItem* TBatchSpriteSceneNode::RemoveBatchSprite(TBatchSpriteItem* item) {
  const auto it = std::find(m_BatchSpriteItems.begin(), m_BatchSpriteItems.end(), item);
  if (it == m_BatchSpriteItems.end()) return nullptr;
  m_BatchSpriteItems.erase(it);
  return item;
}

void TBatchSpriteSceneNode::DeleteSpriteItems() {
  for (TBatchSpriteItem* item : m_BatchSpriteItems) delete item;
  m_BatchSpriteItems.clear();
}

void TBatchSpriteSceneNode::ClearSpriteItems() { m_BatchSpriteItems.clear(); }

void TBatchSpriteSceneNode::UnloadImageFromVRAM() {
  DisposeSpriteDetailed(m_Sprite, false, true);
  TBaseSceneNode::UnloadImageFromVRAM();
}

void TBatchSpriteSceneNode::LoadImageIntoVRAM() {
  RefreshSpriteData(m_Sprite);
  TBaseSceneNode::LoadImageIntoVRAM();
}

void TBatchSpriteSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness,
                                   bool renderBoundingVolumes, bool smoothed, bool stencilPass, TMatrix* extraMatrix,
                                   bool toStencil, TCamera* camera) {
  if (!m_Transform->m_Visible) return;
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  // The rule covers the node's own picture and particles; the children are visited either way and
  // get the same stencilPass.
  if (StencilRuleAllows(stencilPass)) {
    RenderParticleEmitterGroups(false, a);
    BeginBatchDrawing(&m_Sprite, m_IsAdditiveBlendOn, true, false);
    // At zero alpha the batch stays empty but is still opened and closed.
    if (a != 0) {
      for (const TBatchSpriteItem* item : m_BatchSpriteItems) AddItemToBatch(*item, width, height, a, l, extraMatrix);
    }
    EndBatchDrawing();
    RenderParticleEmitterGroups(true, a);
  }
  const bool volumes = renderBoundingVolumes || m_IsRenderingBoundingVolumes;
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(width, height, a, l, volumes, smoothed || m_Smoothed, stencilPass, extraMatrix, toStencil,
                          camera);
  }
  if (volumes) RenderBoundingVolumes();
}

// The steps apply in the order written: anchor point to the origin, scale, shear, rotation, then
// the item's position. For a 64 x 32 sprite anchored at its centre, the first shift is (-32, -16);
// scale 2 and position (100, 50) then give a 128 x 64 picture centred on (100, 50) in the node's
// space.
void TBatchSpriteSceneNode::AddItemToBatch(const TBatchSpriteItem& item, int32_t width, int32_t height, float alpha,
                                           float lightness, const TMatrix* extraMatrix) {
  const TTransform& it = *item.m_Transform;
  const TTransform& own = *m_Transform;
  const float spriteWidth = static_cast<float>(m_Sprite.Width);
  const float spriteHeight = static_cast<float>(m_Sprite.Height);
  TMatrix m;
  // The centre takes the place of the item's m_Anchor, which is ignored here.
  if (item.m_UseCenterAsAnchor) {
    m.Translate(-spriteWidth / 2 - it.m_Pivot.m_X, -spriteHeight / 2 - it.m_Pivot.m_Y, -it.m_Pivot.m_Z);
  } else if (!IsZero(it.m_Anchor) || !IsZero(it.m_Pivot)) {
    m.Translate(-it.m_Anchor.m_X - it.m_Pivot.m_X, -it.m_Anchor.m_Y - it.m_Pivot.m_Y,
                -it.m_Anchor.m_Z - it.m_Pivot.m_Z);
  }
  if (!it.m_Scale.Equals(1, 1, 1, kVectorTolerance)) m.Scale(it.m_Scale.m_X, it.m_Scale.m_Y, 1);
  if (!IsZero(it.m_Shear)) m.Shear(it.m_Shear);
  if (it.m_Rotation != 0) m.Rotate(it.m_Rotation);
  // Items place their pivot unscaled, unlike nodes.
  if (!IsZero(it.m_Pivot) || !IsZero(it.m_Position)) {
    // The pivot taken off before the rotation is put back here. With pivot (10, 0) and position
    // (100, 50), the point at anchor plus pivot lands on (110, 50) whatever the scale or rotation.
    m.Translate(it.m_Position.m_X + it.m_Pivot.m_X, it.m_Position.m_Y + it.m_Pivot.m_Y,
                it.m_Position.m_Z + it.m_Pivot.m_Z);
  }
  m.Multiply(m_WorldMatrix);
  if (extraMatrix != nullptr) m.Multiply(*extraMatrix);

  // Corners and UVs come from the node, so all copies share one quad shape and one section of the
  // image; the item's own are not used.
  const float corners[8] = {own.m_TopLeftPoint.m_X,     own.m_TopLeftPoint.m_Y,     own.m_TopRightPoint.m_X,
                            own.m_TopRightPoint.m_Y,    own.m_BottomRightPoint.m_X, own.m_BottomRightPoint.m_Y,
                            own.m_BottomLeftPoint.m_X,  own.m_BottomLeftPoint.m_Y};
  const float uvs[8] = {own.m_TopLeftUV.m_X,     own.m_TopLeftUV.m_Y,     own.m_TopRightUV.m_X,
                        own.m_TopRightUV.m_Y,    own.m_BottomRightUV.m_X, own.m_BottomRightUV.m_Y,
                        own.m_BottomLeftUV.m_X,  own.m_BottomLeftUV.m_Y};
  const float ones[4] = {1, 1, 1, 1};
  const float zeros[12] = {};
  // The tints multiply, and the cast cuts the fraction off: 0.5 * 0.5 * 255 = 63.75 becomes 63.
  // The products must stay within 0 to 1 to fit a byte.
  AddBatchedBlit(static_cast<uint8_t>(own.m_Red * it.m_Red * 255), static_cast<uint8_t>(own.m_Green * it.m_Green * 255),
                 static_cast<uint8_t>(own.m_Blue * it.m_Blue * 255), lightness * it.m_Lightness, alpha * it.m_Alpha,
                 width, height, m, spriteWidth, spriteHeight, corners, &m_UVMatrix, uvs, ones, zeros);
}
