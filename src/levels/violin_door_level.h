#pragma once
// The violin door: the screen set's script opens its great double door ("OPENDOOR"): the
// violin bow slides away, the music notes on the door fade, and both wings swing open
// (each moves and shears over six seconds while its bevelled edge fades in) under a long
// screen shake. "DOORSOFF" later takes the door nodes away. The open state is recorded
// and shown at once on later entries.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/periphery_records.h"

class TSceneNode;
class TAlphaAnim;
class TShearAnim;
class TLinePathTimeAnim;
class TDelayAnim;

class TViolinDoorLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TViolinDoorLevel(TViolinDoorSaveState* record);
  ~TViolinDoorLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override {}
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  // The wings swing open (when the open delay ends).
  void Open();

  TViolinDoorSaveState* SaveState() const { return m_SaveState; }

  // Nodes: owned by the main-ground layer, the bevels by their wings.
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_LeftDoorFlat = nullptr;
  TSceneNode* m_RightDoorFlat = nullptr;
  TSceneNode* m_LeftDoorBevel = nullptr;
  TSceneNode* m_RightDoorBevel = nullptr;
  TSceneNode* m_Bow = nullptr;

  std::unique_ptr<TAlphaAnim> m_LeftBevelFadeIn, m_RightBevelFadeIn;
  std::unique_ptr<TShearAnim> m_LeftShearFlat, m_RightShearFlat;
  std::unique_ptr<TLinePathTimeAnim> m_LeftMoveFlat, m_RightMoveFlat;
  std::unique_ptr<TDelayAnim> m_OpenDelay;
  std::unique_ptr<TLinePathTimeAnim> m_BowPath;

 private:
  std::unique_ptr<TViolinDoorSaveState> m_PrivateSaveState;
  TViolinDoorSaveState* m_SaveState;
};
