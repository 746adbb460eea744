#pragma once
// The crypt exterior: the screen set's script blows the crypt door open
// ("STARTEXPLOSIONVIDEO"). A video with alpha of the explosion plays over the scene; while
// it fills the screen the scene switches to the broken door, and a moment later debris
// and haze start. The broken state lives in the scene items, so the record keeps nothing.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/periphery_records.h"

class TVideoSceneNode;

class TCryptExtLevel : public TBaseLevelSceneGraph {
 public:
  // The picture numbers of the clip at which the scene breaks and the particles start.
  static constexpr int32_t kScreenFullFrame = 8;
  static constexpr int32_t kEmitterStartFrame = 11;

  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TCryptExtLevel(TCryptExtLevelSaveState* record);
  ~TCryptExtLevel() override;

  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  // The explosion fills the screen: the door is shown broken.
  void OnExplosionScreenFull();
  // Debris and haze start.
  void OnEmitterStart();

  TCryptExtLevelSaveState* SaveState() const { return m_SaveState; }

  TBaseSceneNode* m_Root = nullptr;             // owned by the foreground layer
  TVideoSceneNode* m_ExplosionVideo = nullptr;  // child of m_Root
  TBaseSceneNode* m_emitters = nullptr;         // child of m_Root

 private:
  std::unique_ptr<TCryptExtLevelSaveState> m_PrivateSaveState;
  TCryptExtLevelSaveState* m_SaveState;
};
