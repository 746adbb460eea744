#pragma once
// The island of the pirate card, in its least form until the bushes, the dig spot and the
// note are built: a hidden node that a record with the cloud placed shows where the voyage
// ends. The level's other calls have empty bodies.
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TPirateCardLevel;
class TPirateCardLevelSaveState;

class TPirateCardIsland : public TBaseSceneNode {
 public:
  TPirateCardIsland(TPirateCardLevel* level, const TVec3& position);

  // After the cloud: at (240, 359), shown, and the island counts as reached.
  void ApplySaveState();
  void RevealIsland() {}
  void EnableBushes() {}
  void OnBushWackDownStroke() {}
  void OnBushWackingAnimFinished() {}
  void PrepDigSpot() {}
  void AddNoteToInventory() {}
  void StopAllAnimations() {}
  void PauseAllAnimations() {}
  void UnpauseAllAnimations() {}

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
};
