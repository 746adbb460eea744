#pragma once
// The cell door: the puzzle itself is made of the screen set's scripted items; the level
// adds the help button and the skip gauge, which the scripts switch on and off
// ("ENABLESKIP", "DISABLESKIP"), and what skipping does to the scene.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/skip_level_records.h"

class TSkipTimer;

class TCellDoorLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TCellDoorLevel(TCellDoorSaveState* record);
  ~TCellDoorLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  // Binds the record's charge to the gauge.
  void ApplySaveState();
  void EnableSkip() { ApplySaveState(); }
  void SetSkipActive(bool active);
  // The player skipped with a full gauge: the door opens as if the puzzle were solved.
  void OnSkip();

  TCellDoorSaveState* SaveState() const { return m_SaveState; }

  TBaseSceneNode* m_Root = nullptr;     // owned by the main-ground layer
  TSkipTimer* m_SkipTimer = nullptr;    // owned by the main-ground layer

 private:
  std::unique_ptr<TCellDoorSaveState> m_PrivateSaveState;
  TCellDoorSaveState* m_SaveState;
};
