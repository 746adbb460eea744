#pragma once
// The small story levels of the library district: the room under the city (no behaviour
// of its own), the kite boy whose eyes follow the mouse, the basement's book bridge that
// builds itself in a video, and the library alley with its smoke beast and the boy's kite
// string.
//
// Constructors run on the loading thread and only build nodes; every sound, video and
// item change happens in the hooks, on the main thread. Freeing a level runs no game
// effect: the videos' stop callbacks are cleared before the videos stop.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/story_level_records.h"
#include "scene/nodes/scene_node.h"

class TDelayAnim;
class TTrackMouseAnim;
class TVideoSceneNode;

class TDozidazisRoomLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TDozidazisRoomLevel(TDozidazisRoomLevelSaveState* record);
  ~TDozidazisRoomLevel() override;

  void Update(TMatrixStack& matrixStack, float dt) override;

  TDozidazisRoomLevelSaveState* SaveState() const { return m_SaveState; }

 private:
  std::unique_ptr<TDozidazisRoomLevelSaveState> m_PrivateSaveState;
  TDozidazisRoomLevelSaveState* m_SaveState;
};

// The boy's pupils follow the mouse; a looping eye sound is faded up while the mouse
// moves and down 100 ms after it stops. Once the kite has flown the eyes are gone.
class TKiteBoyLevel : public TBaseLevelSceneGraph {
 public:
  explicit TKiteBoyLevel(TKiteBoySaveState* record);
  ~TKiteBoyLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnUpdate(float dt) override;
  // The delay ran out: the mouse has been still for 100 ms.
  void OnMouseMoveStop();

  TKiteBoySaveState* SaveState() const { return m_SaveState; }

  bool m_isTracking = false;
  TBaseSceneNode* m_Root = nullptr;  // "EyeRoot", owned by the main-ground layer
  TSceneNode* m_LeftPupil = nullptr;
  TSceneNode* m_RightPupil = nullptr;
  std::unique_ptr<TTrackMouseAnim> m_LeftPupilTrackMouseAnim;
  std::unique_ptr<TTrackMouseAnim> m_RightPupilTrackMouseAnim;
  std::unique_ptr<TDelayAnim> m_trackDelay;

 private:
  std::unique_ptr<TKiteBoySaveState> m_PrivateSaveState;
  TKiteBoySaveState* m_SaveState;
};

// A script's "STARTBUILDVIDEO" plays the bridge's build video; once built, the bridge
// floats in a looping video on every visit.
class TLBookBridgeLevel : public TBaseLevelSceneGraph {
 public:
  explicit TLBookBridgeLevel(TLBookBridgeSaveState* record);
  ~TLBookBridgeLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  // The build video has stopped, at its end or by an explicit stop.
  void OnBridgeEnterStop();

  TLBookBridgeSaveState* SaveState() const { return m_SaveState; }

  TBaseSceneNode* m_Root = nullptr;  // owned by the main-ground layer
  TVideoSceneNode* m_BridgeBuildVideo = nullptr;  // children of m_Root
  TVideoSceneNode* m_BridgeLoopVideo = nullptr;

 private:
  std::unique_ptr<TLBookBridgeSaveState> m_PrivateSaveState;
  TLBookBridgeSaveState* m_SaveState;
};

// The boy's kite string: stretched every frame from the scene item "AMB_Boy" to
// "AMB_Kite" while both are active, in design-screen units.
class TLibraryAlleyRope : public TSceneNode {
 public:
  TLibraryAlleyRope();
  void OnUpdate(float frameTime) override;

 private:
  bool m_LoggedNoHeight = false;
};

// The smoke beast blocks the alley: a script's "STARTENTRANCEVIDEO" raises it, it lingers
// in a loop until "FirstBeaconLit" is 1.0, and the next visit after that plays its
// retreat, which opens the passage to the boy.
class TLibraryAlleyLevel : public TBaseLevelSceneGraph {
 public:
  explicit TLibraryAlleyLevel(TLibraryAlleyLevelSaveState* record);
  ~TLibraryAlleyLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  void OnSmokeEnterStop();
  void OnSmokeExitStop();

  TLibraryAlleyLevelSaveState* SaveState() const { return m_SaveState; }

  TBaseSceneNode* m_Root = nullptr;  // owned by the main-ground layer
  TVideoSceneNode* m_SmokeEntranceVideo = nullptr;  // children of m_Root
  TVideoSceneNode* m_SmokeLoopVideo = nullptr;
  TVideoSceneNode* m_SmokeExitVideo = nullptr;
  TLibraryAlleyRope* m_rope = nullptr;  // owned by the main-ground layer

 private:
  std::unique_ptr<TLibraryAlleyLevelSaveState> m_PrivateSaveState;
  TLibraryAlleyLevelSaveState* m_SaveState;
  // Whether this object has opened the passage (OnSmokeExitStop ran).
  bool m_SmokeExitApplied = false;
};
