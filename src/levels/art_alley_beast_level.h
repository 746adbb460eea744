#pragma once
// The art alley's smoke beast: a looping video blocks the way until the second beacon
// is lit ("G_Beacon2Done"); the first visit after that plays its retreat once, and the
// retreat's end opens the alley's two exits.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/second_beacon_records.h"

class TVideoSceneNode;

class TArtAlleyBeastLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TArtAlleyBeastLevel(TArtAlleyBeastLevelSaveState* record);
  ~TArtAlleyBeastLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  // The retreat stopped (at its end, or at once when it cannot play): the exits open.
  void OnSmokeExitStop();

  TArtAlleyBeastLevelSaveState* SaveState() const { return m_SaveState; }

  TBaseSceneNode* m_Root = nullptr;  // owned by the main-ground layer
  TVideoSceneNode* m_SmokeLoopVideo = nullptr;  // children of m_Root
  TVideoSceneNode* m_SmokeExitVideo = nullptr;

 private:
  std::unique_ptr<TArtAlleyBeastLevelSaveState> m_PrivateSaveState;
  TArtAlleyBeastLevelSaveState* m_SaveState;
};
