#pragma once
// The pirate card's ship, in its least form until the mast, sail sketch, flag and anchor
// are built: the hull, the holder in which the pirate rides, the cannon (shown once placed)
// and the coconut pile that loads it. The level's other calls have empty bodies.
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TPirateCardCannon;
class TPirateCardLevel;
class TPirateCardLevelSaveState;

class TPirateCardShip : public TBaseSceneNode {
 public:
  TPirateCardShip(TPirateCardLevel* level, const TVec3& position);

  void AddPirate(TBaseSceneNode* pirate);
  // Cannon and pile shown as placed; after the cloud the ship has sailed 165 px left.
  void ApplySaveState();
  // The pile's press: a tip while the cannon is missing or already loaded, else the
  // coconut rolls in and the pile waits for it.
  void LoadCannon();
  void OnCannonLoaded();
  void EnableCannon();

  void StartIdleAnimation() {}
  void StopAllAnimation() {}
  void PauseAllAnimations() {}
  void UnPauseAllAnimations() {}
  void EnableShipEvents() {}
  void OnShipPressed() {}
  // The mast is up once the sharks are dead; the mast itself comes with the full ship.
  void RevealMast();
  void EnableSailDrawArea() {}
  void OnTravelAnimStarted() {}
  void MoveShipForIsland() {}
  void OnIslandReached() {}
  void OnScreenEnter() {}
  void OnScreenExit() {}

  TPirateCardLevelSaveState* SaveState() const { return m_SaveState; }

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
  TBaseSceneNode* m_Root;        // child
  TBaseSceneNode* m_PirateRoot;  // child of the root
  TSceneNode* m_Ship;            // hull, child of the root
  TSceneNode* m_Coconuts;        // child of the root
  TPirateCardCannon* m_Cannon;   // child of the root
};
