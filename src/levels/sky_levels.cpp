/*
 * Builds a sky plane under a camera of its own, picks the picture from profile-wide values on each
 * entry, starts the motion there and stops it on exit. The plane levels differ only in the
 * settings they hand to one common class, which switches the plane's own picture, turns it and,
 * where a played value is named, fades it in on a script call. The mid shot draws two scrolling
 * clouds into a texture that is its plane's picture, so there the clouds change colour and the
 * plane does not.
 */
#include "levels/sky_levels.h"

#include "platform/camera.h"
#include "platform/logger.h"
#include "platform/model_loader.h"
#include "platform/os/utf16_reader.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/nodes/camera_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/scene_node_3d.h"
#include "scene/transform.h"
#include "script/api/script_variables_api.h"

namespace {

const char* const kPlaneModel = "DATA\\ART\\Models\\Plane.txt";
constexpr float kTurnDegreesPerSec = 3.0f;
constexpr float kFadePerSec = 0.5f;  // the sky fades in over 2 s

// Exactly 1 counts as set; any other value, 2 for instance, reads as unset.
bool GlobalSet(const std::string& name) { return GetGlobalFriendlyValue(name) == 1.0f; }

// The camera all the skies are seen through. Its position field says (0, 0, -5); the view
// it was made with stays, so the planes far behind that point lie in front of the lens.
TCameraSceneNode* NewSkyCamera(TBaseSceneNode* parent) {
  auto* node = new TCameraSceneNode();
  node->m_Camera->m_Position = TVec3(0, 0, -5);
  parent->AddChild(node, true);
  return node;
}

// The plane node, or null (with one error line) when its model could not be read: a level
// without its sky still works.
TSceneNode3D* KeepPlaneIfModelRead(TSceneNode3D* plane, const std::string& levelName) {
  // Call this before the plane gets a parent: on failure the node is deleted, so nothing else may
  // hold it yet. A model that was read but has no shapes fails too.
  if (plane->m_Model != nullptr && plane->m_Model->num_shapes > 0) return plane;
  LogError(levelName + ": the sky model " + kPlaneModel + " could not be read; the level shows no sky");
  delete plane;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The plane levels

TSkyPlaneLevel::TSkyPlaneLevel(const TSkyPlaneSettings& settings)
    : TBaseLevelSceneGraph(settings.location, settings.kind), m_Settings(settings) {
  m_Root = new TBaseSceneNode();
  AddNode(0, m_Root, settings.rootLayer);
  m_CameraNode = NewSkyCamera(m_Root);
  auto* plane = new TSceneNode3D(kPlaneModel, "Normal", settings.normalPicture);
  m_Cloud1 = KeepPlaneIfModelRead(plane, settings.location);
  // Without a plane both animations stay null as well, so the later methods test m_Cloud1 or the
  // animation itself before using it.
  if (m_Cloud1 == nullptr) return;
  m_Cloud1->AddVisual("Orange", settings.orangePicture);
  m_Cloud1->Transform()->m_Scale = TVec3(settings.scale, settings.scale, 1);
  m_Cloud1->Transform()->m_Position = settings.position;
  m_Cloud1->Transform()->RotationMatrix().RotateAroundVector(1, 0, 0, settings.tiltAboutX);
  m_CameraNode->AddChild(m_Cloud1, true);
  // A continuous turn: the stored duration plays no part without the timer.
  m_Cloud1RotationAnim =
      std::make_unique<TRotation3DAnim>(m_Cloud1, TVec3(0, 0, 1), kTurnDegreesPerSec, false, 1000.0f);
  if (!settings.playedFlag.empty()) m_AlphaAnim = std::make_unique<TAlphaAnim>(m_Cloud1, 0.0f, 1.0f, kFadePerSec, true);
}

TSkyPlaneLevel::~TSkyPlaneLevel() {
  // Both animations were given the plane, so they go first, while the nodes still stand.
  m_AlphaAnim.reset();
  m_Cloud1RotationAnim.reset();
}

void TSkyPlaneLevel::OnScreenEnter() {
  if (m_Cloud1 != nullptr) {
    // The hubs hide their sky until the scripts' video has played once.
    if (!m_Settings.playedFlag.empty())
      m_Cloud1->Transform()->m_Alpha = GetGlobalFriendlyValue(m_Settings.playedFlag) == 0.0f ? 0.0f : 1.0f;
    // The two values are tested differently: the played value hides the sky only at exactly 0, the
    // lit value colours it only at exactly 1. If both were 2, the sky would be visible and normal.
    m_Cloud1->SetCurrentVisualName(GlobalSet(m_Settings.litFlag) ? "Orange" : "Normal");
    m_Cloud1RotationAnim->StartAnimation();
  }
  TBaseLevelSceneGraph::OnScreenEnter();
}

void TSkyPlaneLevel::OnScreenExit() {
  if (m_Cloud1RotationAnim) m_Cloud1RotationAnim->StopAnimation();
  TBaseLevelSceneGraph::OnScreenExit();
}

void TSkyPlaneLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                     std::string& result) {
  result.clear();
  if (!m_Settings.playedFlag.empty() && UpperCaseAscii(functionName) == "ONVIDEOFINISHED") {
    // Starts the fade and nothing more: the played value is not written here, so the next entry
    // shows the sky at once only if something else has set it. Without a plane there is no fade,
    // yet the call still counts as handled.
    if (m_AlphaAnim) m_AlphaAnim->StartAnimation();
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

// The braces fill TSkyPlaneSettings by position, so they must follow the struct's order.
// Neighbouring strings, such as the two pictures, would compile just as well if swapped.
TCh2BeaconLevel::TCh2BeaconLevel()
    : TSkyPlaneLevel({"BASE", ECh2Beacon, 1, "DATA\\ART\\Chapter2\\Beacon_establishing\\Sky.png",
                      "DATA\\ART\\Chapter2\\Beacon_establishing\\Sky_Orange.png", 70, TVec3(-7, 10, -164), -50,
                      "FirstBeaconLit", ""}) {}

TCh2HubLevel::TCh2HubLevel()
    : TSkyPlaneLevel({"HUB", ECh2Hub, 0, "DATA\\ART\\Chapter2\\Chapter2_HUB\\Sky.png",
                      "DATA\\ART\\Chapter2\\Chapter2_HUB\\Sky_Orange.png", 60, TVec3(2, 10, -164), -60,
                      "FirstBeaconLit", "G_SmokeFlockAlreadyPlayed"}) {}

// This hub waits for its own value, G_Beacon2Done, so its sky can still be normal when the beacon
// and the chapter-2 hub, which share FirstBeaconLit, are already orange.
TCh3HubLevel::TCh3HubLevel()
    : TSkyPlaneLevel({"HUB", ECh3Hub, 0, "DATA\\ART\\Chapter3\\CH3_HUB\\Sky.png",
                      "DATA\\ART\\Chapter3\\CH3_HUB\\Sky_Orange.png", 60, TVec3(-7, 12, -164), -60, "G_Beacon2Done",
                      "G_Ch3HubShadowVideoPlayed"}) {}

// ---------------------------------------------------------------------------------------
// The beacon's mid shot

TCh2BeaconMidLevel::TCh2BeaconMidLevel() : TBaseLevelSceneGraph("MID", ECh2BeaconMid) {
  m_Root = new TBaseSceneNode();
  AddNode(0, m_Root, 1);
  m_NormalVisual = std::make_unique<TVisual>("DATA\\ART\\Chapter2\\Beacon_mid_shot\\Sky.png", true);
  m_OrangeVisual = std::make_unique<TVisual>("DATA\\ART\\Chapter2\\Beacon_mid_shot\\Sky_Orange.png", true);
  // The scrolling needs two separate nodes, but both show the same pictures, so the level keeps
  // one pair of visuals and each cloud only points to them.
  auto newCloud = [this] {
    auto* cloud = new TSceneNode("Normal", m_NormalVisual.get(), false);
    cloud->AddVisual("Orange", m_OrangeVisual.get());
    cloud->m_DisposeVisualsOnDestroy = false;  // the level's
    return cloud;
  };
  m_Cloud1 = newCloud();
  m_Cloud2 = newCloud();

  // The clouds are drawn anew every frame into a clear texture.
  m_CloudRTT = new TRenderToTextureSceneNode(512, 512, true);
  m_CloudRTT->SetClearRGBA(1, 1, 1, 0);
  m_CloudRTT->m_RenderOnce = false;
  m_CloudRTT->AddChild(m_Cloud1, true);
  m_CloudRTT->AddChild(m_Cloud2, true);
  m_Root->AddChild(m_CloudRTT, true);

  m_CameraNode = NewSkyCamera(m_Root);
  // The canvas's sprite is the plane's one picture; "Orange" exists only on the clouds.
  auto* plane = new TSceneNode3D(kPlaneModel, "Normal", m_CloudRTT->GetSprite());
  m_3DCloud = KeepPlaneIfModelRead(plane, "MID");
  // A missing plane skips just this block. The clouds and their scrolling exist either way, which
  // is why entry and exit use them without a null test.
  if (m_3DCloud != nullptr) {
    m_3DCloud->Transform()->m_Scale = TVec3(300, 200, 1);
    m_3DCloud->Transform()->m_Position = TVec3(64, 11, -158);
    // The order matters, as rotations about different axes do not commute: exchanging these two
    // calls would point the plane another way.
    m_3DCloud->Transform()->RotationMatrix().RotateAroundVector(0, 0, 1, -120);
    m_3DCloud->Transform()->RotationMatrix().RotateAroundVector(1, 0, 0, -85);
    m_CameraNode->AddChild(m_3DCloud, true);
  }
  m_ScrollingAnim = std::make_unique<TImageScrollingAnim>(m_Cloud1, m_Cloud2, 75000.0f, true, 75000.0f, true, false);
}

TCh2BeaconMidLevel::~TCh2BeaconMidLevel() {
  // The animation holds both clouds, so it goes before they are touched. The cloud nodes
  // themselves outlive this body, hence the clearing below.
  m_ScrollingAnim.reset();
  // The clouds forget the level's visuals before those go.
  m_Cloud1->ClearVisuals(false);
  m_Cloud2->ClearVisuals(false);
  m_NormalVisual.reset();
  m_OrangeVisual.reset();
}

void TCh2BeaconMidLevel::OnScreenEnter() {
  // Read on entry only: a beacon lit during the visit colours the clouds on the next one.
  const char* visual = GlobalSet("FirstBeaconLit") ? "Orange" : "Normal";
  m_Cloud1->SetCurrentVisualName(visual);
  m_Cloud2->SetCurrentVisualName(visual);
  m_ScrollingAnim->StartAnimation();
  TBaseLevelSceneGraph::OnScreenEnter();
}

void TCh2BeaconMidLevel::OnScreenExit() {
  m_ScrollingAnim->StopAnimation();
  TBaseLevelSceneGraph::OnScreenExit();
}
