#pragma once
// The pirate of the pirate card, in its least form until the jointed figure is built: one
// labelled picture inside the figure's hit box, riding on the ship. The level's calls
// have empty bodies.
#include "scene/nodes/scene_node.h"

class TPirateCardLevel;
class TPirateCardLevelSaveState;

class TPirateCardPirate : public TBaseSceneNode {
 public:
  explicit TPirateCardPirate(TPirateCardLevel* level);

  void ApplySaveState() {}
  void OnUpdate(float /*frameTime*/) override {}
  void OnScreenEnter() {}
  void OnScreenExit() {}
  void StartBlink() {}
  void StopAllAnimation() {}
  void PauseAllAnimations() {}
  void UnpauseAllAnimations() {}
  void StartDisembarkAnimation() {}
  void StartBushWackingAnim() {}
  void StartExitAnim() {}

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
  TSceneNode* m_Coat;                      // child
};
