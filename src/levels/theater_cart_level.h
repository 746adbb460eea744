#pragma once
// The toy theatre on the cart ("TheaterCart.level", location "CART"): its little stage
// shows a play in five stages, one after another. The scene (cart, curtain item, exit
// item, script) is the screen set's data; the level adds the current stage, a tree of
// nodes under its root in the main-ground layer. The record names the stage; the script
// calls "SHOWNEXTLEVEL" while the curtain is down to replace it by the next one.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/theater_cart_records.h"
#include "levels/theater_cart_nodes.h"

class TTheaterCartDestroyLevel;
class TTheaterCartDragonLevel;
class TTheaterCartHappyLevel;
class TTheaterCartTowerLevel;
class TTheaterCartTowerTopLevel;

class TTheaterCartLevel : public TBaseLevelSceneGraph {
 public:
  explicit TTheaterCartLevel(TTheaterCartLevelSaveState* record);
  ~TTheaterCartLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  // "SHOWNEXTLEVEL" (any letter case, parameters ignored) advances the play; other names
  // go to the base class.
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  // Builds the stage the record names, under the root; an unknown name builds none.
  void ApplySaveState();

  TTheaterCartLevelSaveState* SaveState() const { return m_SaveState; }
  TBaseSceneNode* Root() const { return m_Root; }
  // The stage the record's name points at; null when none is built.
  TTheaterCartStage* CurrentStage() const;
  TTheaterCartDragonLevel* DragonLevel() const;
  TTheaterCartHappyLevel* HappyLevel() const;
  TTheaterCartDestroyLevel* DestroyLevel() const;
  TTheaterCartTowerLevel* TowerLevel() const;
  TTheaterCartTowerTopLevel* TowerTopLevel() const;

 private:
  void ShowNextLevel();
  // The slot of the named stage in m_Stages (compared exactly, in the order Dragon,
  // Happy, Destroy, Tower, TowerTop); -1 when the name is none of them.
  static int32_t StageSlot(const std::string& name);

  std::unique_ptr<TTheaterCartLevelSaveState> m_PrivateSaveState;
  TTheaterCartLevelSaveState* m_SaveState;
  TBaseSceneNode* m_Root = nullptr;  // owned by the main-ground layer
  // The dragon, happy, destroy, tower and tower-top stages, children of the root; at
  // most one is set.
  TTheaterCartStage* m_Stages[5] = {};
};
