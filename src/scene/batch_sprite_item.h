#pragma once
// One instance of a batch-sprite node: a transform and an anchor flag. It belongs with
// the scene graph, since it owns a scene transform.
#include <memory>

#include "scene/transform.h"

class TVec3;

class TBatchSpriteItem {
 public:
  TBatchSpriteItem(const TVec3& position, bool useCenterAsAnchor);
  TBatchSpriteItem(const TVec3& position, float rotation, bool useCenterAsAnchor);
  explicit TBatchSpriteItem(const TBatchSpriteItem& source);
  TBatchSpriteItem& operator=(const TBatchSpriteItem&) = delete;
  ~TBatchSpriteItem();

  TBatchSpriteItem* Clone() const { return new TBatchSpriteItem(*this); }
  // Takes the transform (owned) and the flag.
  void Init(TTransform* transform, bool useCenterAsAnchor);

  std::unique_ptr<TTransform> m_Transform;
  bool m_UseCenterAsAnchor = false;
};
