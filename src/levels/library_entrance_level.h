#pragma once
// The library entrance: a kite string stretched every frame from a point just beyond the
// right edge of the screen to the flying kite of the scene. The screen set's two glyph
// books are close-ups that the vignette manager builds for it; the level keeps no record.
#include "core/level_base.h"
#include "scene/nodes/scene_node.h"

// The string: its picture's bottom middle sits on the fixed point, its top edge reaches
// the scene item "AMB_KiteFlying" while that item is active; an inactive kite leaves the
// last pose.
class TLibraryEntranceRope : public TSceneNode {
 public:
  TLibraryEntranceRope();
  void OnUpdate(float frameTime) override;

 private:
  bool m_LoggedNoHeight = false;
};

class TLibraryEntranceLevel : public TBaseLevelSceneGraph {
 public:
  TLibraryEntranceLevel();

  TLibraryEntranceRope* m_rope = nullptr;  // owned by the main-ground layer

 private:
  void CreateObjects();
};
