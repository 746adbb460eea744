#pragma once
// The island of the pirate card: hidden until the night of the voyage, it slides in from
// the right while the ship sails. Ashore, two bushes hide the dig spot; the pirate cuts
// them away, digs with the shovel, and the note comes to light, which opens the note
// puzzle and finally goes into the inventory.
//
// A click on a bush arms that bush and locks both; the pirate's cut moves the armed piece
// at its down stroke, and the level re-opens the bushes not yet cut at the cut's end.
#include <memory>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TLinePathTimeAnim;
class TPirateCardLevel;
class TPirateCardLevelSaveState;

class TPirateCardIsland : public TBaseSceneNode {
 public:
  TPirateCardIsland(TPirateCardLevel* level, const TVec3& position);
  ~TPirateCardIsland() override;

  // After the cloud: at its end place, shown, and the island counts as reached; bushes,
  // mound and note as the record has them.
  void ApplySaveState();
  void RevealIsland();
  void EnableBushes();
  void OnFrontBushPressed();
  void OnBackBushPressed();
  // The pirate's down stroke moves the armed piece: front bush, back bush, then the mound.
  void OnBushWackDownStroke();
  void OnBushWackingAnimFinished();
  void PrepDigSpot();
  void OnDigSpotAnimFinished();
  void OnDigSpotClick();
  void OnNotePressed();
  void AddNoteToInventory();
  void StopAllAnimations();
  void PauseAllAnimations();
  void UnpauseAllAnimations();

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
  bool m_MoveFrontBush = false;
  bool m_MoveBackBush = false;
  bool m_MoveDigSpot = false;
  TSceneNode* m_MainIsland;
  TSceneNode* m_Note;
  TSceneNode* m_DigSpot;
  TSceneNode* m_MidIsland;
  TSceneNode* m_BackBush;
  TSceneNode* m_FrontBush;
  TSceneNode* m_Beach;
  std::unique_ptr<TLinePathTimeAnim> m_RevealPath;
  std::unique_ptr<TLinePathTimeAnim> m_FrontBushWackedAnim;
  std::unique_ptr<TLinePathTimeAnim> m_BackBushWackedAnim;
  std::unique_ptr<TLinePathTimeAnim> m_DigSpotDigAnim;
};
