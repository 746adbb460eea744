#pragma once
// The wide views whose sky is a textured 3-D plane behind the painted scene: the chapter-2
// and chapter-3 hubs and two shots of the beacon. Each adds only its sky: a camera, the
// plane with a normal and an orange picture (orange once the beacon is lit), a slow turn
// (the mid shot scrolls two cloud pictures through a texture instead), and for the hubs a
// fade-in of the sky that the scripts start after a video ("ONVIDEOFINISHED"). No record.
//
// A missing or unreadable model file logs one error and leaves the level without a sky.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "platform/vectors.h"

class TAlphaAnim;
class TCameraSceneNode;
class TImageScrollingAnim;
class TRenderToTextureSceneNode;
class TRotation3DAnim;
class TSceneNode;
class TSceneNode3D;
class TVisual;

// How one plane level differs from the others.
struct TSkyPlaneSettings {
  std::string location;
  EBaseLevelEnum kind;
  int32_t rootLayer;
  std::string normalPicture;
  std::string orangePicture;
  float scale;         // x and y; z stays 1
  TVec3 position;
  float tiltAboutX;    // degrees
  std::string litFlag;    // the profile-wide value that shows the orange sky
  std::string playedFlag; // the hubs: the value that shows the sky at once; empty: no fade
};

// The plane levels' common body: the chapter-2 beacon and the two hubs.
class TSkyPlaneLevel : public TBaseLevelSceneGraph {
 public:
  explicit TSkyPlaneLevel(const TSkyPlaneSettings& settings);
  ~TSkyPlaneLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  // The hubs know "ONVIDEOFINISHED" (in any case): the sky fades in over 2 s.
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  TBaseSceneNode* m_Root = nullptr;           // owned by its layer
  TCameraSceneNode* m_CameraNode = nullptr;   // child of m_Root
  TSceneNode3D* m_Cloud1 = nullptr;           // the sky plane, child of the camera; null without a model
  std::unique_ptr<TRotation3DAnim> m_Cloud1RotationAnim;
  std::unique_ptr<TAlphaAnim> m_AlphaAnim;    // the hubs only

 private:
  TSkyPlaneSettings m_Settings;
};

class TCh2BeaconLevel : public TSkyPlaneLevel {
 public:
  TCh2BeaconLevel();
};

class TCh2HubLevel : public TSkyPlaneLevel {
 public:
  TCh2HubLevel();
};

class TCh3HubLevel : public TSkyPlaneLevel {
 public:
  TCh3HubLevel();
};

// The beacon's mid shot: two cloud pictures scroll through a 512 x 512 texture that a
// large tilted plane shows.
class TCh2BeaconMidLevel : public TBaseLevelSceneGraph {
 public:
  TCh2BeaconMidLevel();
  ~TCh2BeaconMidLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;

  TBaseSceneNode* m_Root = nullptr;
  TCameraSceneNode* m_CameraNode = nullptr;
  std::unique_ptr<TVisual> m_NormalVisual;  // shared by both clouds
  std::unique_ptr<TVisual> m_OrangeVisual;
  TSceneNode3D* m_3DCloud = nullptr;  // null without a model
  TRenderToTextureSceneNode* m_CloudRTT = nullptr;
  TSceneNode* m_Cloud1 = nullptr;
  TSceneNode* m_Cloud2 = nullptr;
  std::unique_ptr<TImageScrollingAnim> m_ScrollingAnim;
};
