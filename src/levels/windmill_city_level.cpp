/*
 * Shows a painted city with three turning windmills, each with a night and a day picture, and a
 * bird feeder that a hummingbird flies to. The script drives it through ExecuteFunction: one
 * command fades the day pictures in and changes the windmills' speeds, the other plays a chain of
 * animations that ends by handing the feeder over to the scene's own items. Two script variables
 * carry the state between visits; the constructor reads them through ApplySaveState, and
 * OnScreenExit reads the bird's again. The windmills' rotations are started on entry and stopped
 * on exit.
 */
#include "levels/windmill_city_level.h"

#include "levels/level_factory.h"
#include "levels/tree_room_common.h"
#include "platform/camera.h"
#include "platform/os/utf16_reader.h"
#include "platform/sprite_wrappers.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/animation/transform_anims.h"
#include "scene/batch_sprite_item.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/camera_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/script_variables_api.h"

namespace {

constexpr int32_t kMainGround = 1;
const std::string kArt = "DATA\\ART\\Chapter2\\Windmill_City_Ptg\\";
// Built from kArt, so it must stay below it: constants in one source file are initialised from top
// to bottom.
const std::string kBirdFrames = kArt + "hummingbird";
const std::string kBlack = "DATA\\ART\\black.jpg";
constexpr float kBlackSize = 8.0f;  // "black.jpg" is 8 x 8
constexpr float kBirdScale = 0.35f;
constexpr int32_t kBirdFrameMs = 13;
constexpr float kFadePerSec = 1.0f;

// A flag of the story counts only when it is exactly 1.0.
bool GlobalSet(const char* name) { return GetGlobalFriendlyValue(name) == 1.0f; }

void Hide(TBaseSceneNode* node) { node->Transform()->SetVisible(false); }

// A picture of the windmill that waits hidden until the day comes.
void HideForDay(TBaseSceneNode* node) {
  // Both switches have to be undone before the picture can be seen. ShowDay sets the two at once,
  // while the script's change to day sets the visibility and leaves the alpha to the fade.
  node->Transform()->SetVisible(false);
  node->Transform()->m_Alpha = 0;
}

// Leaves the same picture as a finished fade and its stop listener: day visible at full alpha,
// night hidden.
void ShowDay(TBaseSceneNode* day, TBaseSceneNode* night) {
  day->Transform()->SetVisible(true);
  day->Transform()->m_Alpha = 1;
  night->Transform()->SetVisible(false);
}

// The big windmill's sails: the picture five times round its hub.
TBatchSpriteSceneNode* NewSails(const std::string& file) {
  auto* sails = new TBatchSpriteSceneNode(kArt + file, false, 0, true);
  const float width = sails->GetSpriteWidth();
  for (int i = 0; i < 5; ++i) {
    // The copies stand at 0, 72, 144, 216 and 288 degrees, which closes the circle of 360. With
    // the anchor a full picture width along x, they turn about their edge and not their middle, so
    // they meet at the hub. Another number of sails needs another step, 360 divided by the count.
    auto* item = new TBatchSpriteItem(TVec3(0, 0, 0), static_cast<float>(i) * 72.0f, false);
    item->m_Transform->m_Anchor = TVec3(width, 0, 0);
    sails->AddBatchSpriteItem(item);
  }
  return sails;
}

// The middle windmill's picture in the camera's space: centred on its screen point at the
// depth, turned away from the viewer about the vertical axis.
TSceneNode* NewMidWindmill(const std::string& file, const TCamera* camera, float depth) {
  auto* node = new TSceneNode("Windmill", kArt + file, false, true);
  node->Transform()->m_Anchor = TVec3(static_cast<float>(node->GetCurrentVisualWidth()) / 2.0f,
                                      -static_cast<float>(node->GetCurrentVisualHeight()) / 2.0f, 0);
  // The point (586, 453) is given on a screen of 1024 by 768. The night and day pictures share it
  // and differ only in depth, so they cover the same spot.
  node->PlaceSceneNode(camera, 586, 453, depth, 1024, 768);
  // This turn is written into the rotation matrix, so the node is told on the next line to use
  // that matrix.
  node->Transform()->RotationMatrix().RotateAroundVector(0, 1, 0, 55);
  node->m_UseRotationMatrix = true;
  return node;
}

}  // namespace

TWindmillCityLevel::TWindmillCityLevel(TWindmillCityLevelSaveState* record)
    : TBaseLevelSceneGraph("WINDMILLCITY", EWindmillCity),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TWindmillCityLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // The big windmill.
  m_BigWindmill = new TBaseSceneNode();
  // The rotation animation turns this parent, not the pictures. Night and day sails therefore keep
  // the same angle while one fades in over the other.
  m_BigWindmill->Transform()->m_Position = TVec3(1156, -114, 0);
  AddNode(40, m_BigWindmill, kMainGround);
  m_BigWindmillNight = NewSails("NIGHTFGWindmill.png");
  m_BigWindmill->AddChild(m_BigWindmillNight, true);
  m_BigWindmillDay = NewSails("FGWindmill.png");
  HideForDay(m_BigWindmillDay);
  m_BigWindmill->AddChild(m_BigWindmillDay, true);

  // The small windmill.
  m_SmallWindmill = new TBaseSceneNode();
  m_SmallWindmill->Transform()->m_Position = TVec3(576, 166, 0);
  AddNode(20, m_SmallWindmill, kMainGround);
  // Both pictures of the small windmill use the anchor (24.5, 25.5), so they turn about one common
  // point. A new picture with its hub elsewhere would wobble against the other during the fade.
  m_SmallWindmillNight = new TSceneNode("Windmill", kArt + "NIGHTsmallWindmill.png", false, true);
  m_SmallWindmillNight->Transform()->m_Anchor = TVec3(24.5f, 25.5f, 0);
  m_SmallWindmill->AddChild(m_SmallWindmillNight, true);
  m_SmallWindmillDay = new TSceneNode("Windmill", kArt + "smallWindmill_Rotate.png", false, true);
  m_SmallWindmillDay->Transform()->m_Anchor = TVec3(24.5f, 25.5f, 0);
  HideForDay(m_SmallWindmillDay);
  m_SmallWindmill->AddChild(m_SmallWindmillDay, true);

  // The middle windmill, in 3-D.
  m_MidWindmillCamera = new TCameraSceneNode();
  AddNode(8, m_MidWindmillCamera, kMainGround);
  m_MidWindmillNight = NewMidWindmill("NIGHTmgWindmillFPO.png", m_MidWindmillCamera->m_Camera.get(), 20);
  m_MidWindmillCamera->AddChild(m_MidWindmillNight, true);
  // The day picture lies at depth 19 and the night one at 20, so the two never share a plane while
  // both are visible. Each has its own rotation animation, because no common parent turns them.
  m_MidWindmillDay = NewMidWindmill("mgWindmillFPO.png", m_MidWindmillCamera->m_Camera.get(), 19);
  HideForDay(m_MidWindmillDay);
  m_MidWindmillCamera->AddChild(m_MidWindmillDay, true);

  // The feeder: its colour shows through a black mask that the colour slides out of.
  m_BirdFeederRoot = new TBaseSceneNode();
  // The pendulum swings this node, and the feeder, its colour and the bird are its children, so
  // they swing as one. Their positions are offsets from (345.5, 231).
  m_BirdFeederRoot->Transform()->m_Position = TVec3(345.5f, 231, 0);
  AddNode(15, m_BirdFeederRoot, kMainGround);
  m_BirdFeederColor = new TSceneNode("Color", kArt + "feederColor.png", false, true);
  m_BirdFeederColor->Transform()->m_Position = TVec3(-10.5f, 31, 0);
  m_BirdFeederColorMask = new TSceneNode("ColorMask", kBlack, false, true);
  m_BirdFeederColorMask->Transform()->m_Position = TVec3(-11.5f, 32, 0);
  // With the black picture at 8 x 8 pixels, the mask covers 20 x 44. It stays where it is while
  // the colour picture moves down behind it.
  m_BirdFeederColorMask->Transform()->m_Scale = TVec3(2.5f, 5.5f, 1);
  m_BirdFeederColorStencil = new TStencilSceneNode(m_BirdFeederColorMask, m_BirdFeederColor);
  m_BirdFeederRoot->AddChild(m_BirdFeederColorStencil, true);
  m_BirdFeeder = new TSceneNode("Color", kArt + "Feeder_toSwing.png", false, true);
  m_BirdFeeder->Transform()->m_Position = TVec3(-14.5f, -3, 0);
  m_BirdFeederRoot->AddChild(m_BirdFeeder, true);

  // The bird: black and white as it flies in, its colour uncovered from the bottom up.
  m_HummingBird = new TSceneNode("FlyBW", kBirdFrames, "flySideBW", 4, "png", kBirdFrameMs, 1, 2, false, true);
  auto* hover = new TFrameSprite(kBirdFrames, "hoverSideBW", 4, "png", 1, 2, true);
  // The node takes the sprite over only when AddVisual returns true. On false it still belongs to
  // this code and has to be freed here.
  if (!m_HummingBird->AddVisual("HoverBW", hover, kBirdFrameMs)) delete hover;
  m_HummingBird->Transform()->m_Position = TVec3(61.5f, 12, 0);
  m_HummingBird->Transform()->m_Scale = TVec3(kBirdScale, kBirdScale, 1);
  m_HummingBird->Transform()->SetVisible(false);
  m_BirdFeederRoot->AddChild(m_HummingBird, true);
  m_HummingBirdColor =
      new TSceneNode("HoverColor", kBirdFrames, "hoverSide", 4, "png", kBirdFrameMs, 1, 2, false, true);
  // This is also where the flight of the black and white bird ends, and the scale is the same, so
  // the colour lies exactly over the hovering bird.
  m_HummingBirdColor->Transform()->m_Position = TVec3(-1.5f, 44, 0);
  m_HummingBirdColor->Transform()->m_Scale = TVec3(kBirdScale, kBirdScale, 1);
  const float birdW = static_cast<float>(m_HummingBirdColor->GetCurrentVisualWidth());
  const float birdH = static_cast<float>(m_HummingBirdColor->GetCurrentVisualHeight());
  m_HummingBirdColorMask = new TSceneNode("HummingbirdMask", kBlack, false, true);
  // The mask starts one scaled bird height below the bird, where it uncovers nothing, and later
  // moves up by that same height. For a picture 100 high that is 35 pixels: from y = 79 to y = 44.
  m_HummingBirdColorMask->Transform()->m_Position = TVec3(-1.5f, 44 + kBirdScale * birdH, 0);
  // Divides the bird's size on screen by the size of the black picture. A bird picture 200 wide
  // needs 0.35 * 200 / 8 = 8.75.
  m_HummingBirdColorMask->Transform()->m_Scale =
      TVec3(kBirdScale * birdW / kBlackSize, kBirdScale * birdH / kBlackSize, 1);
  m_HummingBirdStencil = new TStencilSceneNode(m_HummingBirdColorMask, m_HummingBirdColor);
  m_BirdFeederRoot->AddChild(m_HummingBirdStencil, true);

  // The windmills' turns, fades and speed changes.
  m_BigWindmillRotationAnim = std::make_unique<TRotationAnim>(m_BigWindmill, 9.0f, true, false, 0.0f);
  m_BigWindmillFadeInDayAlphaAnim = std::make_unique<TAlphaAnim>(m_BigWindmillDay, 0.0f, 1.0f, kFadePerSec, true);
  // The night picture is hidden only when the fade stops, so there is no gap behind the
  // half-transparent day picture.
  m_BigWindmillFadeInDayAlphaAnim->AddOnStopAnimationListener([this] { Hide(m_BigWindmillNight); });
  // The speed change holds a plain pointer to the rotation animation, so the rotation must be made
  // before it and freed after it.
  m_BigWindmillRotationSpeedUpAnim =
      std::make_unique<TRotationSpeedChangeTimeAnim>(m_BigWindmillRotationAnim.get(), 5.0f, 3000.0f, false, false);
  m_SmallWindmillRotationAnim = std::make_unique<TRotationAnim>(m_SmallWindmill, 40.0f, true, false, 0.0f);
  m_SmallWindmillFadeInDayAlphaAnim =
      std::make_unique<TAlphaAnim>(m_SmallWindmillDay, 0.0f, 1.0f, kFadePerSec, true);
  m_SmallWindmillFadeInDayAlphaAnim->AddOnStopAnimationListener([this] { Hide(m_SmallWindmillNight); });
  m_SmallWindmillRotationSpeedUpAnim = std::make_unique<TRotationSpeedChangeTimeAnim>(
      m_SmallWindmillRotationAnim.get(), 100.0f, 3000.0f, false, false);
  m_MidWindmillNightRotationAnim =
      std::make_unique<TRotation3DAnim>(m_MidWindmillNight, TVec3(0, 0, 1), 23.0f, false, 0.0f);
  m_MidWindmillDayRotationAnim = std::make_unique<TRotation3DAnim>(m_MidWindmillDay, TVec3(0, 0, 1), 23.0f, false, 0.0f);
  m_MidWindmillFadeInDayAlphaAnim = std::make_unique<TAlphaAnim>(m_MidWindmillDay, 0.0f, 1.0f, kFadePerSec, true);
  m_MidWindmillFadeInDayAlphaAnim->AddOnStopAnimationListener([this] { Hide(m_MidWindmillNight); });
  // Only the day picture's rotation changes speed; the night picture keeps its own until the
  // fade's end hides it.
  m_MidWindmillDayRotationSpeedUpAnim = std::make_unique<TRotation3DSpeedChangeTimeAnim>(
      m_MidWindmillDayRotationAnim.get(), 50.0f, 5000.0f, false, false);

  // The placing of the bird: it flies onto the feeder; after a moment the feeder swings
  // and its colour drains.
  m_HummingBirdLinePathTimeAnim = std::make_unique<TLinePathTimeAnim>(
      m_HummingBird, m_HummingBird->Transform()->m_Position, TVec3(-1.5f, 44, 0), 500.0f, false, false);
  m_HummingBirdLinePathTimeAnim->SetEaseType(EEaseIn);
  m_HummingBirdLinePathTimeAnim->AddOnStopAnimationListener([this] { OnBirdReachFeeder(); });
  // Uncovers the bird's colour and is not part of the chain below. OnBirdReachFeeder starts it
  // when the flight stops, so whoever breaks off the chain must stop this one as well.
  m_HummingbirdColorPathAnim = std::make_unique<TVectorTimePathAnim>(
      m_HummingBirdColorMask, TVec3(0, -kBirdScale * birdH, 0), 3000.0f, false, false);
  m_BirdFeederPendulumAnim =
      std::make_unique<TPendulumDiffEqAnim>(m_BirdFeederRoot, 0.0f, 1.0f, 5.0f, 1.0f, 30.0f, 0.8f, 0.0f, 0.0f, 0.0f);
  const float colourH = static_cast<float>(m_BirdFeederColor->GetCurrentVisualHeight());
  // Moves the colour down by its own full height, which takes it out of the mask however tall the
  // picture is.
  m_BirdFeederColorPathAnim =
      std::make_unique<TVectorTimePathAnim>(m_BirdFeederColor, TVec3(0, colourH, 0), 3000.0f, false, false);
  m_BirdFeederColorPathAnim->SetEaseType(EEaseInAndOut);
  m_FeederSwingDelayAnim = std::make_unique<TDelayAnim>(false, 300.0f);
  m_BirdPlacedAnim = std::make_unique<TAnimationPath>(false);
  // The chain's nodes only refer to the animations, which the level's members own. The order is
  // flight, delay, then the draining of the colour.
  m_BirdPlacedAnim->AddPathNode(std::make_unique<TAnimationPathNode>(m_HummingBirdLinePathTimeAnim.get(), false));
  m_BirdPlacedAnim->AddPathNode(std::make_unique<TAnimationPathNode>(m_FeederSwingDelayAnim.get(), false));
  // The pendulum joins the node added last, which is the delay's. One line further down it would
  // join the draining colour instead.
  m_BirdPlacedAnim->AddAnimationToLastNode(m_BirdFeederPendulumAnim.get());
  m_BirdPlacedAnim->AddPathNode(std::make_unique<TAnimationPathNode>(m_BirdFeederColorPathAnim.get(), false));
  m_BirdPlacedAnim->AddOnStopAnimationListener([this] { OnHummingBirdAnimFinished(); });

  // Comes last because it shows and hides nodes that must all exist by then.
  ApplySaveState();
}

TWindmillCityLevel::~TWindmillCityLevel() {
  // The path first: it refers to the others. No stop listener may reach the game from here.
  tree_room::QuietFree(m_BirdPlacedAnim);
  tree_room::QuietFree(m_HummingBirdLinePathTimeAnim);
  tree_room::QuietFree(m_FeederSwingDelayAnim);
  tree_room::QuietFree(m_BirdFeederPendulumAnim);
  tree_room::QuietFree(m_BirdFeederColorPathAnim);
  tree_room::QuietFree(m_HummingbirdColorPathAnim);
  // The speed changes go before the rotations they point to.
  tree_room::QuietFree(m_BigWindmillRotationSpeedUpAnim);
  tree_room::QuietFree(m_SmallWindmillRotationSpeedUpAnim);
  tree_room::QuietFree(m_MidWindmillDayRotationSpeedUpAnim);
  tree_room::QuietFree(m_BigWindmillFadeInDayAlphaAnim);
  tree_room::QuietFree(m_SmallWindmillFadeInDayAlphaAnim);
  tree_room::QuietFree(m_MidWindmillFadeInDayAlphaAnim);
  tree_room::QuietFree(m_BigWindmillRotationAnim);
  tree_room::QuietFree(m_SmallWindmillRotationAnim);
  tree_room::QuietFree(m_MidWindmillNightRotationAnim);
  tree_room::QuietFree(m_MidWindmillDayRotationAnim);
}

// The picture is rebuilt from the two script variables, not from the level's record. With the bird
// already placed, the whole feeder group is hidden, since the scene's own items stand in for it.
void TWindmillCityLevel::ApplySaveState() {
  // By day the day pictures show at once; the windmills keep their night speeds.
  if (GlobalSet("gWindmillCityTurnedToDay")) {
    ShowDay(m_BigWindmillDay, m_BigWindmillNight);
    ShowDay(m_SmallWindmillDay, m_SmallWindmillNight);
    ShowDay(m_MidWindmillDay, m_MidWindmillNight);
  }
  if (GlobalSet("gHummingBirdPlaced")) Hide(m_BirdFeederRoot);
}

void TWindmillCityLevel::OnScreenEnter() {
  m_BigWindmillRotationAnim->StartAnimation();
  m_SmallWindmillRotationAnim->StartAnimation();
  // Both middle pictures turn from the start, even though one of them is hidden, so that they are
  // at the same angle when the fade begins.
  m_MidWindmillNightRotationAnim->StartAnimation();
  m_MidWindmillDayRotationAnim->StartAnimation();
  TBaseLevelSceneGraph::OnScreenEnter();
}

void TWindmillCityLevel::OnScreenExit() {
  m_BigWindmillRotationAnim->StopAnimation();
  m_SmallWindmillRotationAnim->StopAnimation();
  m_MidWindmillNightRotationAnim->StopAnimation();
  m_MidWindmillDayRotationAnim->StopAnimation();
  if (GlobalSet("gHummingBirdPlaced")) {
    // A placing still playing ends here, so that none of its steps reaches the scene
    // after the player has left; the scene's items take over at once.
    if (m_BirdPlacedAnim->IsRunning()) m_BirdPlacedAnim->StopAllAnimation();
    // Must follow the stopping of the chain: if that cuts off the flight, the flight's stop
    // listener may only now have started this animation.
    m_HummingbirdColorPathAnim->StopAnimation();
    // Runs on each exit once the bird is placed, also after a placing that ended normally or whose
    // stop listener has just done the same. It sets fixed states, so a repeat changes nothing.
    HandOverToSceneItems();
  }
  TBaseLevelSceneGraph::OnScreenExit();
}

void TWindmillCityLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                         std::string& result) {
  result.clear();
  const std::string name = UpperCaseAscii(functionName);
  if (name == "CHANGETODAY") {
    // Each day picture is made visible first, as its fade changes only the alpha. The script
    // variable for the day is not set here.
    m_BigWindmillDay->Transform()->SetVisible(true);
    m_BigWindmillFadeInDayAlphaAnim->StartAnimation();
    m_BigWindmillRotationSpeedUpAnim->StartAnimation();
    m_SmallWindmillDay->Transform()->SetVisible(true);
    m_SmallWindmillFadeInDayAlphaAnim->StartAnimation();
    m_SmallWindmillRotationSpeedUpAnim->StartAnimation();
    m_MidWindmillDay->Transform()->SetVisible(true);
    m_MidWindmillFadeInDayAlphaAnim->StartAnimation();
    m_MidWindmillDayRotationSpeedUpAnim->StartAnimation();
    return;
  }
  if (name == "HUMMINGBIRDPLACED") {
    m_HummingBird->Transform()->SetVisible(true);
    m_BirdPlacedAnim->StartPath(0);
    // Set as the placing begins, not when it ends. If the player leaves halfway, OnScreenExit
    // finds it set and completes the hand-over.
    SetGlobalFriendlyValue("gHummingBirdPlaced", 1.0f);
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

void TWindmillCityLevel::OnBirdReachFeeder() {
  // The name must match the one given to AddVisual in the constructor. The black and white bird
  // stays visible underneath while its colour is uncovered.
  m_HummingBird->SetCurrentVisualName("HoverBW");
  m_HummingbirdColorPathAnim->StartAnimation();
}

void TWindmillCityLevel::OnHummingBirdAnimFinished() { HandOverToSceneItems(); }

// Reached from the end of the placing and from OnScreenExit. Hiding the root takes the feeder, its
// colour and both birds away together, so they do not show twice beside the scene's items.
void TWindmillCityLevel::HandOverToSceneItems() {
  SetItemActiveVisible("Feeder_toSwing", true);
  SetItemActiveVisible("AMB_HummingBird", true);
  Hide(m_BirdFeederRoot);
}
