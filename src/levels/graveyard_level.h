#pragma once
// The graveyard's crypt door: seven hexagonal slots in a flower (a centre and a ring of
// six) take the seven hex stones the player collects. A placed stone lights when the
// number of ring-marked stones next to it equals its own number; all seven lit open the
// door. Stones can be taken out again. Once every slot holds a stone the help button and
// the skip gauge come up.
//
// The slots are rebuilt from the record when the level is built (silently: no sound, no
// glints); entering and leaving only manage the glints and the gauge's button.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/skip_level_records.h"
#include "scene/nodes/scene_node.h"

class TGraveyardLevel;
class TLinePathTimeAnim;
class TSkipTimer;

class TGraveyardHexSlot : public TSceneNode {
 public:
  TGraveyardHexSlot(int32_t id, const std::string& answer, TGraveyardLevel* level, float x, float y);
  ~TGraveyardHexSlot() override;

  void AddAdjacent(TGraveyardHexSlot* slot) { m_Adjacent.push_back(slot); }
  void OnClick();
  static bool IsHexPiece(const std::string& item);
  void FindAndPlace(const std::string& item);
  // Shows the visual (empty: the slot is emptied), records it with the current piece,
  // rechecks the slot and its neighbours, then lets the level check the gauge and the win.
  void Place(const std::string& visual);
  // Hands the stone back on the cursor and rechecks the neighbours.
  void Pickup();
  // Lights the stone when its neighbour count matches, else puts out a lit one; true when
  // it lit up.
  bool Check();
  bool CheckAdjacent();
  int32_t GetNumber() const;
  bool IsCircle() const;
  bool IsLit() const;
  void Unlight();

  int32_t ID() const { return m_ID; }
  const std::string& Answer() const { return m_Answer; }
  bool Occupied() const { return m_Occupied; }
  const std::string& CurrentPiece() const { return m_CurrentPiece; }
  void SetCurrentPiece(const std::string& item) { m_CurrentPiece = item; }
  const std::vector<TGraveyardHexSlot*>& Adjacent() const { return m_Adjacent; }
  TLinePathTimeAnim* FadeOut() const { return m_FadeOut.get(); }
  // The slot's centre on the screen, where its glint sparkles.
  float CentreX() const;
  float CentreY() const;

 private:
  int32_t m_ID;
  std::string m_Answer;
  std::vector<TGraveyardHexSlot*> m_Adjacent;
  bool m_Occupied = false;
  std::string m_CurrentPiece;
  TGraveyardLevel* m_Vignette;
  TBaseSceneNode* m_Poof = nullptr;  // child of the slot
  std::unique_ptr<TLinePathTimeAnim> m_FadeOut;
};

class TGraveyardLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TGraveyardLevel(TGraveyardSaveState* record);
  ~TGraveyardLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  void ApplySaveState();
  void CheckWin();
  void SetWinState();
  void CheckEnableSkip();
  void EnableSkip();
  void SetSkipActive(bool value);
  // The gauge's skip: the door opens and the stones leave the inventory.
  void OnSkip();

  TGraveyardSaveState* SaveState() const { return m_SaveState; }
  // True while the constructor restores the slots: no sounds, glints or win effects.
  bool Restoring() const { return m_Restoring; }

  TBaseSceneNode* m_Root = nullptr;           // owned by the main-ground layer
  std::vector<TGraveyardHexSlot*> m_Hexes;    // owned by the main-ground layer, in id order
  TSkipTimer* m_SkipTimer = nullptr;          // owned by the foreground layer

 private:
  std::unique_ptr<TGraveyardSaveState> m_PrivateSaveState;
  TGraveyardSaveState* m_SaveState;
  bool m_Restoring = false;
};
