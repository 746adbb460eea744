/*
 * Holds one batch-sprite instance, an owned transform plus an anchor flag; copying duplicates the
 * transform, so a clone can move without its source.
 */
#include "scene/batch_sprite_item.h"

TBatchSpriteItem::TBatchSpriteItem(const TVec3& position, bool useCenterAsAnchor)
    : m_Transform(std::make_unique<TTransform>(position)), m_UseCenterAsAnchor(useCenterAsAnchor) {}

TBatchSpriteItem::TBatchSpriteItem(const TVec3& position, float rotation, bool useCenterAsAnchor)
    : m_Transform(std::make_unique<TTransform>(position)), m_UseCenterAsAnchor(useCenterAsAnchor) {
  m_Transform->SetRotation(rotation);
}

// An item without a transform copies to one without a transform.
TBatchSpriteItem::TBatchSpriteItem(const TBatchSpriteItem& source)
    : m_Transform(source.m_Transform ? std::make_unique<TTransform>(*source.m_Transform) : nullptr),
      m_UseCenterAsAnchor(source.m_UseCenterAsAnchor) {}

TBatchSpriteItem::~TBatchSpriteItem() = default;

void TBatchSpriteItem::Init(TTransform* transform, bool useCenterAsAnchor) {
  // reset frees the former transform, so pointers kept to it dangle afterwards.
  m_Transform.reset(transform);
  m_UseCenterAsAnchor = useCenterAsAnchor;
}
