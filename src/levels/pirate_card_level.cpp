/*
 * Builds the card's scene as one tree of layers and drives it by clicks and animation callbacks.
 * Ship, island, pirate, sharks and cannon ball report back here when a step ends, and the level
 * starts the next: cloud on the sky, wind, voyage, island, cutting and digging, note. Progress
 * lives in the save record, from which ApplySaveState sets the picture up again at each entry.
 * Stopping an animation can run the same callbacks as its natural end, so m_Leaving is raised
 * before anything is stopped and tested before anything new starts. The scene must exist before
 * the animations, and both before the record is applied.
 */
#include "levels/pirate_card_level.h"

#include <cstdio>

#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "levels/pirate_card_cannon.h"
#include "levels/level_factory.h"
#include "levels/pirate_card_island.h"
#include "levels/pirate_card_pirate.h"
#include "levels/pirate_card_sea.h"
#include "levels/pirate_card_ship.h"
#include "platform/debug_text.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/dialogs.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "core/cursor.h"

namespace {

const std::string kArt = "data\\ART\\Chapter1\\Pirate_Card\\";
constexpr const char* kDeveloperItem = "debug";
constexpr const char* kCloudGlint = "PirateShipCloud";
constexpr const char* kWavesSound = "SFX_Pirate_Card_Waves";

// The trick shot: a far shark wholly between these x, by its image's edges.
constexpr float kTrickShotLeft = 260;
// The debug text in OnCannonBallFlying spells out 260 and 678 by hand; change it along with these
// two.
constexpr float kTrickShotRight = 678;

const TVec3 kShipHome(246, 20, 0);
// Indexed by wave id minus one: id 1 is the lowest band on the screen (y 618), id 5 the one at the
// horizon (y 527).
const TVec3 kWaveHome[5] = {{26, 618, 0}, {87, 574, 0}, {93, 557, 0}, {104, 546, 0}, {87, 527, 0}};
const TVec3 kGullHome(941, 334, 0);
const TVec3 kFishHome(988, 700, 0);
const TVec3 kFarCloudStart[2] = {{868, 243, 0}, {1071, 331, 0}};
const TVec3 kFarCloudEnd[2] = {{10, 243, 0}, {400, 331, 0}};
// Shared by the sky and the darkness over it, so that both turn about the same point.
const TVec3 kSkyCentre(505, 567, 0);

// Null while no engine is published; callers test the result before using it.
TGlintManager* Glints() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->GlintManager() : nullptr;
}

TDialogManager* Dialogs() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->DialogManager() : nullptr;
}

// The new node hangs under the given parent and is freed with the tree; the returned pointer only
// refers to it.
TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position, TBaseSceneNode* parent) {
  return new TSceneNode(visual, kArt + file, position, parent, true);
}

// A node with no picture that only takes the mouse. The box is measured from the node's position.
TBaseSceneNode* HotSpot(const TVec3& position, TBaseSceneNode* parent, const TVec3& boxMin, const TVec3& boxMax,
                        const std::string& name) {
  auto* node = new TBaseSceneNode(position, parent);
  node->AddBoundingVolume(new TBoundingBox(boxMin, boxMax, name), 0);
  node->m_IsExecutingMouseEvents = true;
  return node;
}

// The longest finite float needs a sign, 39 digits, a point and two decimals, 43 characters, so
// the buffer holds it. For example, 12.5 gives "12.50".
std::string TwoDecimals(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

// With no record given, the level plays on a private one, so m_SaveState is never tested for null.
// The private record has to be initialised first because m_SaveState may take its pointer from it,
// and members are initialised in the order of their declaration.
TPirateCardLevel::TPirateCardLevel(TPirateCardLevelSaveState* record)
    : TBaseLevelSceneGraph("PIRATE", EPirateCard),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TPirateCardLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // Animations take node pointers from the scene, and the record then moves nodes and actors, so
  // these three calls cannot be swapped.
  BuildScene();
  InitAnimations();
  ApplySaveState();
  // A note puzzle completed but never reported (the game quit before its close) is owed:
  // otherwise the finished puzzle is not built again and the note could not be had.
  if (!m_SaveState->m_TearTaken && GetVignetteCompleted("EPirateCardNote"))
    m_Deferred.Add([this] { OnVignetteClosed("EPirateCardNote"); });
}

TPirateCardLevel::~TPirateCardLevel() {
  // Freed in an order that leaves every listener something to act on: the level's own
  // animations while the tree stands, the ball's flight, then the sharks (which leave
  // their lanes); the base frees the layers with the rest of the tree.
  m_Leaving = true;
  if (m_SharkManager) m_SharkManager->PrepDestroy();
  StopOwnAnimations();
  m_CannonBall->StopAnimation();
  // The actors' animations stop while the level still stands, so that their listeners
  // find it whole; the actors then drop what is left before their animations are freed.
  m_Ship->StopAllAnimation();
  m_Island->StopAllAnimations();
  m_Pirate->StopAllAnimation();
  m_SplashAnimation.reset();
  m_FishAnimationPath.reset();
  m_TravelAnimationPath.reset();
  m_CloudAlphaAnim.reset();
  m_WindAlphaAnim.reset();
  m_WindFadeOutAnim.reset();
  m_SeagullAnimationPath.reset();
  for (auto& drift : m_FargroundCloudAnimation) drift.reset();
  // Released after the gull's path, whose wait callback refers to this delay.
  m_SeagullSoundWaitAnim.reset();
  m_SharkManager.reset();
}

// ---------------------------------------------------------------------------------------
// Scene

void TPirateCardLevel::BuildScene() {
  // Children are drawn in the order they are added, so the sequence of the lines below is the
  // depth order of the picture, back to front.
  m_Root = new TBaseSceneNode();
  AddNode(0, m_Root, 1);

  // Sun and moon sit on opposite sides of this pivot: the sun 454 above it, the moon 414 below.
  // Half a turn of the root swaps them, which is the whole change from day to night.
  m_SkyRoot = new TBaseSceneNode(kSkyCentre, m_Root);
  m_Sky = Image("Sky", "sky_circle_50.png", TVec3(0, 0, 0), m_SkyRoot);
  m_Sky->Transform()->m_Scale = TVec3(2, 2, 1);
  m_Sky->SetAnchorToImageCenter();
  m_Sun = Image("Sun", "sun_glow.png", TVec3(211, -454, 0), m_SkyRoot);
  m_Sun->AddBoundingVolume(new TBoundingCircle(TVec3(139, 100, 0), 89, "Sun"), 0);
  m_Sun->m_IsExecutingMouseEvents = true;
  m_Sun->SetOnMouseLeftButtonDownCallBackFunction([this] { OnSunPressed(); });
  m_Sun->SetAnchorToImageCenter();
  m_Moon = Image("Moon", "Moon.png", TVec3(-221, 414, 0), m_SkyRoot);
  // Mounted upside down, so that the half turn of the sky brings the moon up the right way.
  m_Moon->Transform()->SetRotation(180);
  m_Moon->SetAnchorToImageCenter();

  m_FargroundClouds[0] = Image("FargroundCloud", "Sm_cloud1.png", kFarCloudStart[0], m_Root);
  m_FargroundClouds[1] = Image("FargroundCloud", "Sm_cloud2.png", kFarCloudStart[1], m_Root);
  for (TSceneNode* cloud : m_FargroundClouds) cloud->Transform()->SetVisible(false);

  m_CloudHotSpot = HotSpot(TVec3(0, 0, 0), m_Root, TVec3(136, 0, 0), TVec3(878, 537, 0), "CloudHotSpot");
  m_CloudHotSpot->m_CursorID = 13;
  m_CloudHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSkyClicked(); });
  // Hidden until the sail is done; OnSailFadedIn or ApplySaveState opens the sky to clicks.
  m_CloudHotSpot->Transform()->SetVisible(false);
  m_Cloud = Image("Cloud", "cloud.png", TVec3(183, 119, 0), m_Root);
  m_Cloud->Transform()->SetVisible(false);
  m_Wind = new TSceneNode("Wind", "data\\ART\\Chapter1\\Pirate_Card", "wind", 9, ".png", 150, 0, 1, false, true);
  m_Root->AddChild(m_Wind, true);
  m_Wind->Transform()->m_Position = TVec3(282, 232, 0);
  if (TVisual* wind = m_Wind->GetCurrentVisual()) {
    wind->m_IsLoopingAnimation = true;
    wind->StartVisual();
  }
  m_Wind->Transform()->m_Scale = TVec3(2, 2, 1);
  m_Wind->Transform()->SetVisible(false);

  // The sea from the horizon forwards: a lane between each pair of wave bands.
  auto wave = [this](int32_t id) {
    // Ids run from 1 to 5 while the arrays start at 0, hence the minus one here and in the start
    // position.
    auto* band = new TPirateCardWave(id, kWaveHome[id - 1]);
    m_Root->AddChild(band, true);
    m_Waves[static_cast<size_t>(id - 1)] = band;
  };
  auto lane = [this](int32_t index) {
    m_SharkLayers[static_cast<size_t>(index)] = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  };
  // Lanes 4 and 3 come before the island and the ship, so sharks there pass behind both; lanes 2,
  // 1 and 0 pass in front.
  wave(5);
  lane(4);
  wave(4);
  lane(3);
  m_Island = new TPirateCardIsland(this, TVec3(873, 359, 0));
  m_Root->AddChild(m_Island, true);
  m_Seagull = Image("Seagull", "gull.png", kGullHome, m_Root);
  m_Seagull->SetAnchorToImageCenter();
  // Empty until the pirate goes ashore. It lies over the island and under the ship, so he walks in
  // front of the one and behind the other.
  m_PirateDisembarkRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  m_Ship = new TPirateCardShip(this, kShipHome);
  m_Root->AddChild(m_Ship, true);
  lane(2);
  wave(3);
  lane(1);
  wave(2);
  lane(0);
  m_Splash = Image("Splash", "canon_splash.png", TVec3(0, 0, 0), m_SharkLayers[0]);
  m_Splash->SetAnchorToImageCenter();
  // The ball flies in front of every shark lane but behind the nearest wave band.
  m_CannonBallRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  m_CannonBall = new TPirateCardCannonBall(this, TVec3(0, 0, 0), 90);
  m_CannonBallRoot->AddChild(m_CannonBall, true);
  wave(1);
  m_Fish = Image("Fish", "Fish.png", kFishHome, m_Root);
  // Added after the sea, ship and island so that the night covers them, but before the cover,
  // which therefore stays undimmed.
  m_SkyDarkness = Image("Darkness", "Night_darkness.png", kSkyCentre, m_Root);
  m_SkyDarkness->SetAnchorToImageCenter();
  m_SkyDarkness->Transform()->m_Alpha = 0;
  m_SkyDarkness->Transform()->m_Scale = TVec3(2, 2, 1);
  m_SkyDarkness->Transform()->SetVisible(false);

  m_WavesHotSpot = HotSpot(TVec3(148, 563, 0), m_Root, TVec3(0, 0, 0), TVec3(716, 203, 0), "WavesHotSpot");
  m_WavesHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnWavePressed(); });
  m_Cover = Image("Cover", "Cover.png", TVec3(0, 0, 0), m_Root);
  // Tested by pixel, with the smallest non-zero alpha of an 8-bit image as the limit: the drawn
  // frame takes the click, while its clear opening leaves it to the scene behind.
  m_Cover->AddBoundingVolume(new TPixelPerfectCollision(m_Cover, 1.0f / 255.0f, "Cover"), 0);
  m_Cover->m_IsExecutingMouseEvents = true;
  m_Cover->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCoverPressed(); });
  m_ExitHotSpot = HotSpot(TVec3(0, 0, 0), m_Root, TVec3(0, 635, 0), TVec3(1024, 768, 0), "ExitHotSpot");
  m_ExitHotSpot->m_CursorID = 12;
  m_ExitHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitHotSpotPressed(); });

  m_Pirate = new TPirateCardPirate(this);
  m_Pirate->Transform()->m_Position = TVec3(54, 271, 0);
  // From here the pirate's position is relative to the ship, and he sails with it until
  // DisembarkPirate.
  m_Ship->AddPirate(m_Pirate);
  // Made last, since putting a shark in a lane goes through ChangeSharkLayer, which needs the lane
  // nodes.
  m_SharkManager = std::make_unique<TPirateCardSharkManager>(this);
}

// Paths and single animations are held by unique_ptr. The raw pointers are parts handed to a path,
// and this class does not delete them.
void TPirateCardLevel::InitAnimations() {
  // Up 159 and down 159 in half a second each, so the splash ends where it began. Started at y 768
  // it rises to 609 and sinks back.
  m_SplashUpAnim = new TVectorTimePathAnim(m_Splash, TVec3(0, -159, 0), 500, false, false);
  m_SplashUpAnim->SetEaseType(EEaseInAndOut);
  m_SplashDownAnim = new TVectorTimePathAnim(m_Splash, TVec3(0, 159, 0), 500, false, false);
  m_SplashDownAnim->SetEaseType(EEaseInAndOut);
  m_SplashAnimation = std::make_unique<TAnimationPath>(m_SplashUpAnim, false);
  m_SplashAnimation->AddPathNode(m_SplashDownAnim);
  m_SplashAnimation->AddOnStartAnimationListener(new TPlaySoundEventListener("SFX_Cannonball_Splash"));

  m_FishLeftDelayAnim = new TDelayAnim(false, 2000, 6000);
  m_FishRightDelayAnim = new TDelayAnim(false, 2000, 6000);
  m_FishPathLeftAnim = new TLinePathTimeAnim(m_Fish, TVec3(1250, 700, 0), TVec3(-200, 700, 0), 10000, false, false);
  // The flip comes at the end of a crossing, out of sight at x -200 or 1250, so the fish faces the
  // right way for the next one. A crossing stopped midway may flip it too, which is why
  // ApplySaveState resets the flip.
  m_FishPathLeftAnim->AddOnStopAnimationListener(new TFlipNodeListener(m_Fish, true, false));
  m_FishPathRightAnim = new TLinePathTimeAnim(m_Fish, TVec3(-200, 700, 0), TVec3(1250, 700, 0), 10000, false, false);
  m_FishPathRightAnim->AddOnStopAnimationListener(new TFlipNodeListener(m_Fish, true, false));
  // An endless round: wait two to six seconds, swim left, wait again, swim right.
  m_FishAnimationPath = std::make_unique<TAnimationPath>(m_FishLeftDelayAnim, true);
  m_FishAnimationPath->AddPathNode(m_FishPathLeftAnim);
  m_FishAnimationPath->AddPathNode(m_FishRightDelayAnim);
  m_FishAnimationPath->AddPathNode(m_FishPathRightAnim);

  m_SkyRotateToNightAnim = new TRotateByTimeAnim(m_SkyRoot, -180, 10000, EEaseInAndOut, false, false);
  // The same sign as the turn to night: the sky goes on round in one direction and completes a
  // full circle instead of turning back.
  m_SkyRotateToDayAnim = new TRotateByTimeAnim(m_SkyRoot, -180, 10000, EEaseInAndOut, false, false);
  m_SkyDarknessRotateToNightAnim = new TRotateByTimeAnim(m_SkyDarkness, -180, 10000, EEaseInAndOut, false, false);
  m_SkyDarknessRotateToDayAnim = new TRotateByTimeAnim(m_SkyDarkness, -180, 10000, EEaseInAndOut, false, false);
  m_SkyDarknessFadeInAnim = new TAlphaAnim(m_SkyDarkness, 0, 1, 0.1f, true);
  m_SkyDarknessFadeOutAnim = new TAlphaAnim(m_SkyDarkness, 0, 1, 0.1f, false);
  m_SkyDarknessFadeOutAnim->AddOnStopAnimationListener(new THideSceneNodeListener(m_SkyDarkness));
  // One second of full night between the two turns. Its callback brings in the island, so the
  // island slides in as the day returns.
  m_DayAndNightDelayAnim = new TDelayAnim(false, 1000, [this] { OnSwitchFromNightToDay(); });
  m_TravelAnimationPath = std::make_unique<TAnimationPath>(m_SkyRotateToNightAnim, false);
  // Animations added to the last node run together with it; AddPathNode starts a new step after
  // it. The voyage is thus 10 s to night, 1 s of rest and 10 s to day, 21 s in all.
  m_TravelAnimationPath->AddAnimationToLastNode(m_SkyDarknessRotateToNightAnim);
  m_TravelAnimationPath->AddAnimationToLastNode(m_SkyDarknessFadeInAnim);
  m_TravelAnimationPath->AddPathNode(m_DayAndNightDelayAnim);
  m_TravelAnimationPath->AddPathNode(m_SkyRotateToDayAnim);
  m_TravelAnimationPath->AddAnimationToLastNode(m_SkyDarknessRotateToDayAnim);
  m_TravelAnimationPath->AddAnimationToLastNode(m_SkyDarknessFadeOutAnim);

  m_CloudAlphaAnim = std::make_unique<TAlphaAnim>(m_Cloud, 0, 1, 1.0f, true);
  m_WindAlphaAnim = std::make_unique<TAlphaAnim>(m_Wind, 0, 1, 1.0f, true);
  m_WindAlphaAnim->AddOnStartAnimationListener([this] { OnWindAlphaAnimStart(); });
  // The voyage hangs on the end of the wind's fade-in, so OnSkyClicked has only to start that
  // fade.
  m_WindAlphaAnim->AddOnStopAnimationListener([this] { StartTravelAnimations(); });
  m_WindFadeOutAnim = std::make_unique<TAlphaAnim>(m_Wind, 0, 1, 1.0f, false);
  m_WindFadeOutAnim->AddOnStopAnimationListener(new THideSceneNodeListener(m_Wind));

  // Each flight has six points, from the right side of the screen to the left. Some lie far off
  // the direct line, such as y -300, to bend the curve.
  const float flights[4][6][2] = {
      {{1000, 389}, {835, 99}, {736, 662}, {393, -300}, {175, 608}, {34, 289}},
      {{1000, 389}, {847, 360}, {785, 583}, {381, 3}, {337, 651}, {24, 315}},
      {{995, 428}, {859, 181}, {692, 91}, {491, 666}, {438, 80}, {24, 315}},
      {{953, 271}, {784, 147}, {609, 506}, {366, 400}, {335, 147}, {39, 286}},
  };
  for (size_t i = 0; i < 4; ++i) {
    const auto& p = flights[i];
    auto* flight = new TBezierPathAnim(m_Seagull, TVec3(p[0][0], p[0][1], 0), TVec3(p[1][0], p[1][1], 0),
                                       TVec3(p[2][0], p[2][1], 0), 6000, false, false);
    // The constructor takes three points; the other three are appended here in order.
    for (size_t k = 3; k < 6; ++k) flight->BezierFunction().AddNode(p[k][0], p[k][1], 0);
    m_SeagullBezierPathAnim[i] = flight;
  }
  m_SeagullSoundWaitAnim = std::make_unique<TDelayAnim>(false, 675, [this] {
    if (!m_Leaving) PlaySoundEvent("SFX_Gull");
  });
  // The end of the wait is the start of the flight. The callback starts the sound delay, so the
  // cry comes 675 ms into the flight.
  m_SeagullWaitAnim = new TDelayAnim(false, 3000, 6000, [this] {
    if (!m_Leaving) m_SeagullSoundWaitAnim->StartAnimation();
  });
  m_SeagullAnimationPath = std::make_unique<TAnimationPath>(m_SeagullWaitAnim, true);
  m_SeagullAnimationPath->AddPathNode(m_SeagullBezierPathAnim[0]);
  for (size_t i = 1; i < 4; ++i) m_SeagullAnimationPath->AddAnimationToLastNode(m_SeagullBezierPathAnim[i]);
  // Without this the four flights of the node would run together on the one gull; with it, each
  // round picks one of them.
  m_SeagullAnimationPath->m_PathNodes.back()->m_RandomlySelectAnimation = true;

  for (size_t i = 0; i < 2; ++i) {
    // 23 s against the voyage's 21 s: the clouds still drift for a moment after the sky has come
    // to rest.
    m_FargroundCloudAnimation[i] = std::make_unique<TLinePathTimeAnim>(m_FargroundClouds[i], kFarCloudStart[i],
                                                                       kFarCloudEnd[i], 23000, false, false);
    m_FargroundCloudAnimation[i]->SetEaseType(EEaseInAndOut);
  }
}

// ---------------------------------------------------------------------------------------
// Record

void TPirateCardLevel::ApplySaveState() {
  // Runs in the constructor and again at each entry, so it must give the same picture from any
  // state. First everything goes back to its start, then the actors apply their part, and last
  // come the level's own steps.
  TPirateCardLevelSaveState& record = *m_SaveState;
  m_Ship->Transform()->m_Position = kShipHome;
  for (size_t i = 0; i < 5; ++i) m_Waves[i]->Transform()->m_Position = kWaveHome[i];
  m_Seagull->Transform()->m_Position = kGullHome;
  m_Splash->Transform()->m_Position = TVec3(0, 0, 0);
  m_Fish->Transform()->m_Position = kFishHome;
  m_Fish->Transform()->m_FlipX = false;
  m_SkyRoot->Transform()->SetRotation(0);
  for (size_t i = 0; i < 2; ++i) {
    m_FargroundClouds[i]->Transform()->m_Position = kFarCloudStart[i];
    m_FargroundClouds[i]->Transform()->SetVisible(false);
  }
  // A voyage cut short by leaving may have left the night over the card.
  m_SkyDarkness->Transform()->SetRotation(0);
  m_SkyDarkness->Transform()->m_Alpha = 0;
  m_SkyDarkness->Transform()->SetVisible(false);

  // After the resets above, which would otherwise undo any place the ship takes from the record.
  m_Ship->ApplySaveState();
  m_SharkManager->ApplySaveState();
  m_Island->ApplySaveState();
  m_Pirate->ApplySaveState();

  // Opened here and closed again just below if the cloud is already placed; with both flags set,
  // the order of the two blocks decides.
  if (record.m_SailScrivel) m_CloudHotSpot->Transform()->SetVisible(true);
  if (record.m_CloudPlaced) {
    m_Cloud->Transform()->SetVisible(true);
    m_Cloud->Transform()->m_Alpha = 1;
    m_CloudHotSpot->Transform()->SetVisible(false);
    m_Wind->Transform()->SetVisible(false);
    // A placed cloud means the voyage is over, even if it was left midway, so the far clouds stand
    // at the end of their drift.
    for (size_t i = 0; i < 2; ++i) {
      m_FargroundClouds[i]->Transform()->m_Position = kFarCloudEnd[i];
      m_FargroundClouds[i]->Transform()->SetVisible(true);
    }
  }
  // Puts the pirate under the same parent that DisembarkPirate uses, after his own state has been
  // applied.
  if (record.m_AnchorPlaced) m_PirateDisembarkRoot->AddChild(m_Pirate, true);
}

// ---------------------------------------------------------------------------------------
// Hooks

void TPirateCardLevel::PrepDestroy() {
  // The destructor tells the shark manager the same once more, so that call has to bear being made
  // twice.
  m_Leaving = true;
  m_SharkManager->PrepDestroy();
}

void TPirateCardLevel::OnScreenEnter() {
  // Must come first: dialogs, glints and gull sounds do nothing while the flag is still up from
  // the last exit.
  m_Leaving = false;
  ApplySaveState();
  m_Ship->StartIdleAnimation();
  if (!m_SaveState->m_TearTaken) m_Pirate->StartBlink();
  m_SeagullAnimationPath->StartPath(0);
  for (TPirateCardWave* wave : m_Waves) wave->StartWaveAnimation();
  for (int32_t id = 1; id <= 3; ++id) m_SharkManager->StartSharkAnimation(id);
  m_FishAnimationPath->StartPath(0);
  m_Pirate->OnScreenEnter();
  m_Ship->OnScreenEnter();
  // Leaving the screen removes the glint, so it is set again while the sky still waits for the
  // cloud.
  if (m_SaveState->m_SailScrivel && !m_SaveState->m_CloudPlaced) AddCloudGlint();
  PlaySoundEvent(kWavesSound);
  TBaseLevelSceneGraph::OnScreenEnter();
  // Last, so that a note still owed is handed over, with its dialog, on a screen that is already
  // running.
  m_Deferred.Run();
}

// Callers raise m_Leaving before this, because stopping the wind's fade-in calls
// StartTravelAnimations, which would otherwise set off the voyage. The wind is stopped ahead of
// the travel path for the same reason.
void TPirateCardLevel::StopOwnAnimations() {
  m_SplashAnimation->StopPath();
  m_FishAnimationPath->StopPath();
  m_WindAlphaAnim->StopAnimation();
  m_WindFadeOutAnim->StopAnimation();
  // Every part of the travel: stopping only the leading turn would leave the darkness
  // turning and fading on its own.
  m_TravelAnimationPath->StopAllAnimation();
  m_CloudAlphaAnim->StopAnimation();
  m_SeagullAnimationPath->StopPath();
  for (auto& drift : m_FargroundCloudAnimation) drift->StopAnimation();
}

void TPirateCardLevel::OnScreenExit() {
  // Raised before the first stop, so that no stop callback opens a dialog or starts the next step.
  m_Leaving = true;
  for (TPirateCardWave* wave : m_Waves) wave->StopAllAnimations();
  for (int32_t id = 1; id <= 3; ++id) m_SharkManager->StopSharkAnimation(id);
  StopOwnAnimations();
  m_Ship->StopAllAnimation();
  m_Island->StopAllAnimations();
  m_Pirate->StopAllAnimation();
  m_Pirate->OnScreenExit();
  m_Ship->OnScreenExit();
  if (TGlintManager* glints = Glints()) glints->RemoveGlint(kCloudGlint, "");
  StopSoundEventWithFade(kWavesSound);
  TBaseLevelSceneGraph::OnScreenExit();
}

void TPirateCardLevel::OnPauseAllAnimations() {
  for (TPirateCardWave* wave : m_Waves) wave->PauseAllAnimations();
  for (int32_t id = 1; id <= 3; ++id) m_SharkManager->PauseSharkAnimation(id);
  // Keep this list the same as the one in OnUnpauseAllAnimations; an animation named in only one
  // of them would stay frozen or never pause.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_SplashAnimation.get(), m_FishAnimationPath.get(), m_WindAlphaAnim.get(), m_WindFadeOutAnim.get(),
           m_TravelAnimationPath.get(), m_CloudAlphaAnim.get(), m_SeagullAnimationPath.get(),
           m_FargroundCloudAnimation[0].get(), m_FargroundCloudAnimation[1].get()})
    a->SetIsPaused(true);
  m_Ship->PauseAllAnimations();
  m_Island->PauseAllAnimations();
  m_Pirate->PauseAllAnimations();
}

void TPirateCardLevel::OnUnpauseAllAnimations() {
  for (TPirateCardWave* wave : m_Waves) wave->UnpauseallAnimations();
  for (int32_t id = 1; id <= 3; ++id) m_SharkManager->UnpauseSharkAnimation(id);
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_SplashAnimation.get(), m_FishAnimationPath.get(), m_WindAlphaAnim.get(), m_WindFadeOutAnim.get(),
           m_TravelAnimationPath.get(), m_CloudAlphaAnim.get(), m_SeagullAnimationPath.get(),
           m_FargroundCloudAnimation[0].get(), m_FargroundCloudAnimation[1].get()})
    a->SetIsPaused(false);
  m_Ship->UnPauseAllAnimations();
  m_Island->UnpauseAllAnimations();
  m_Pirate->UnpauseAllAnimations();
}

void TPirateCardLevel::OnUpdate(float dt) { m_Pirate->OnUpdate(dt); }

// Some steps wait for the player to click a dialog away: the sail can be drawn only after the
// pirate has asked for it, and the card is marked finished only after his thanks for the note.
// Other labels are ignored.
void TPirateCardLevel::OnDialogClicked(const std::string& dialogLabel) {
  if (dialogLabel == "DIALOG_Pirate_NeedSail") {
    m_Ship->EnableSailDrawArea();
  } else if (dialogLabel == "DIALOG_Pirate_NotePickedUp") {
    SetGlobalFriendlyValue("gPirateCardFinished", 1.0f);
    m_Pirate->StartExitAnim();
  }
}

// The name is not used; the note puzzle's own completed state decides. That lets the constructor's
// deferred call and a real close take the same path.
void TPirateCardLevel::OnVignetteClosed(const std::string& /*vignetteName*/) {
  // The note is given once: any later close-up closing on this card finds it taken.
  if (m_SaveState->m_TearTaken || !GetVignetteCompleted("EPirateCardNote")) return;
  m_SaveState->m_TearTaken = true;
  m_Island->AddNoteToInventory();
  ShowLevelDialog("DIALOG_Pirate_NotePickedUp");
}

// ---------------------------------------------------------------------------------------
// Helpers

void TPirateCardLevel::ShowLevelDialog(const std::string& label) {
  if (m_Leaving) return;
  if (TDialogManager* dialogs = Dialogs()) dialogs->ShowDialog(label, "", -2);
}

void TPirateCardLevel::ShowPirateDialog(const std::string& label) {
  // Tested here as well as in ShowLevelDialog, or the voice would still sound while the screen is
  // being left.
  if (m_Leaving) return;
  PlaySoundEvent("SFX_Pirate_SFX_Pitched");
  ShowLevelDialog(label);
}

void TPirateCardLevel::EmptyCursor() {
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}

// The glint is removed by the same name in OnSkyClicked and OnScreenExit.
void TPirateCardLevel::AddCloudGlint() {
  if (m_Leaving) return;
  if (TGlintManager* glints = Glints())
    glints->AddVignetteGlint(kCloudGlint, m_Root, std::make_unique<TVec3>(298, 190, 0), true, nullptr);
}

// A plain switch, not a count: one call re-opens the exit however often DisableExit was called
// before.
void TPirateCardLevel::EnableExit() { m_ExitHotSpot->m_IsExecutingMouseEvents = true; }

void TPirateCardLevel::DisableExit() { m_ExitHotSpot->m_IsExecutingMouseEvents = false; }

// ---------------------------------------------------------------------------------------
// Hot spots

void TPirateCardLevel::OnSunPressed() {
  ShowTip("TIP_PirateCard_Sun");
  EmptyCursor();
}

void TPirateCardLevel::OnWavePressed() {
  ShowTip("TIP_PirateCard_Waves");
  EmptyCursor();
}

void TPirateCardLevel::OnCoverPressed() { EmptyCursor(); }

void TPirateCardLevel::OnExitHotSpotPressed() { GotoScreenSet("DATA\\Shipwreck.level", "SHIPWRECK"); }

// ---------------------------------------------------------------------------------------
// Sky and voyage

void TPirateCardLevel::OnSailFadedIn() {
  // The next entry shows the same open sky and glint from m_SailScrivel, which this method does
  // not set itself.
  EnableExit();
  ShowPirateDialog("DIALOG_Pirate_NeedCloud");
  m_CloudHotSpot->Transform()->SetVisible(true);
  AddCloudGlint();
}

void TPirateCardLevel::OnSkyClicked() {
  const std::string held = GetItemNameOnCursor();
  // Either item starts the voyage, and the one actually held is the one taken from the inventory.
  if (held == "TOOL_TFCloud" || held == kDeveloperItem) {
    PlaySoundEvent("SFX_Day_To_Night_Transition");
    IncMusicLayer();
    // Recorded before anything is shown, so leaving during the wind or the voyage still counts as
    // having placed the cloud.
    m_SaveState->m_CloudPlaced = true;
    RemoveItemFromPlayerInventory(held);
    m_Cloud->Transform()->SetVisible(true);
    // Both start clear, so nothing flashes at full strength before the fades begin.
    m_Cloud->Transform()->m_Alpha = 0;
    m_Wind->Transform()->SetVisible(true);
    m_Wind->Transform()->m_Alpha = 0;
    m_CloudAlphaAnim->StartAnimation();
    m_WindAlphaAnim->StartAnimation();
    // Closes the sky at once, so a second click cannot start the voyage again.
    m_CloudHotSpot->Transform()->SetVisible(false);
    SetTaskStepComplete("TASK_PIRATE_SAIL", "USE_CLOUD");
    if (TGlintManager* glints = Glints()) glints->RemoveGlint(kCloudGlint, "");
  } else if (held.empty()) {
    ShowTip("TIP_PirateCard_NeedCloud");
  } else {
    ShowTip("TIP_PirateCard_WrongTool");
    EmptyCursor();
  }
}

// The exit is shut from the first breath of wind until OnIslandReached opens it.
void TPirateCardLevel::OnWindAlphaAnimStart() { DisableExit(); }

void TPirateCardLevel::StartTravelAnimations() {
  // Prepares a clear, unturned night. This part runs even when leaving, and ApplySaveState hides
  // the darkness again at the next entry.
  m_SkyDarkness->Transform()->SetRotation(0);
  m_SkyDarkness->Transform()->m_Alpha = 0;
  m_SkyDarkness->Transform()->SetVisible(true);
  m_SkyRoot->Transform()->SetRotation(0);
  // The wind's fade is also stopped when the screen is left; the voyage is then shown
  // as done at the next entry.
  if (m_Leaving) return;
  // Stopped first so that the path begins at its first turn.
  m_TravelAnimationPath->StopPath();
  DisableExit();
  m_TravelAnimationPath->StartPath(0);
  for (TPirateCardWave* wave : m_Waves) wave->StartSailAnim();
  m_Ship->OnTravelAnimStarted();
  for (size_t i = 0; i < 2; ++i) {
    m_FargroundClouds[i]->Transform()->SetVisible(true);
    m_FargroundCloudAnimation[i]->StartAnimation();
  }
}

// The delay in the middle of the voyage may also end because it is stopped, hence the test. The
// waves get a second sail movement for the leg towards the island.
void TPirateCardLevel::OnSwitchFromNightToDay() {
  if (m_Leaving) return;
  m_Island->RevealIsland();
  m_Ship->MoveShipForIsland();
  for (TPirateCardWave* wave : m_Waves) wave->StartSailAnim();
}

void TPirateCardLevel::OnIslandReached() {
  // Written before the test, so that a reveal cut short by leaving still counts as reached.
  m_SaveState->m_IslandReached = true;
  if (m_Leaving) return;
  PlaySoundEvent("SFX_Pirate_SFX_Pitched");
  EnableExit();
  ShowLevelDialog("DIALOG_Pirate_NeedAnchor");
  m_Ship->OnIslandReached();
  m_WindFadeOutAnim->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Ashore

void TPirateCardLevel::DisembarkPirate() {
  // Has to be read while he is still a child of the ship. With the ship at its start (246, 20) and
  // the pirate at (54, 271) on it, unscaled and unturned, this gives (300, 291), which keeps him
  // in place under the new parent at the origin.
  m_Pirate->Transform()->m_Position = m_Pirate->WorldMatrix().Transform(0, 0, 0);
  m_PirateDisembarkRoot->AddChild(m_Pirate, true);
  // When leaving, only the change of parent is made and the walk ashore is skipped.
  if (!m_Leaving) m_Pirate->StartDisembarkAnimation();
}

void TPirateCardLevel::OnDisembarkAnimFinished() {
  ShowPirateDialog("DIALOG_Pirate_WackBushes");
  m_Island->EnableBushes();
  EnableExit();
}

void TPirateCardLevel::TriggerBushWackingAnimation() { m_Pirate->StartBushWackingAnim(); }

void TPirateCardLevel::OnBushWackDownStroke() { m_Island->OnBushWackDownStroke(); }

void TPirateCardLevel::OnBushWackingAnimationFinished() {
  // The island goes first, to re-open what is still uncut. After one bush only the exit opens as
  // well; once both are recorded as cut, the task step is completed and the pirate asks for the
  // shovel. A treasure already dug up stops that request from coming again.
  m_Island->OnBushWackingAnimFinished();
  EnableExit();
  if (m_SaveState->m_FrontBushWacked && m_SaveState->m_BackBushWacked && !m_SaveState->m_TreasureDugUp) {
    SetTaskStepComplete("TASK_FIND_PIRATE_NOTE", "WACK_BUSHES_ON_ISLAND");
    ShowPirateDialog("DIALOG_Pirate_NeedShovel");
  }
}

void TPirateCardLevel::DigUpTreasure() { m_Island->PrepDigSpot(); }

// ---------------------------------------------------------------------------------------
// Scurvy, ship and sharks

void TPirateCardLevel::OnScurveyCured() {
  EnableExit();
  m_Ship->EnableShipEvents();
}

// Goes through the ship's own click handler, as PlaceCoconuts does, so the ship decides what the
// click means.
void TPirateCardLevel::PlaceCannon() { m_Ship->OnShipPressed(); }

void TPirateCardLevel::PlaceCoconuts() { m_Ship->OnShipPressed(); }

void TPirateCardLevel::OnAllSharksKilled() {
  SetTaskStepComplete("TASK_KILL_SHARKS", "KILL_SHARKS");
  // With the screen going away there is no time to show the mast rising, so the record takes the
  // result directly.
  if (m_Leaving) {
    m_SaveState->m_IsMastUp = true;
    return;
  }
  IncMusicLayer();
  m_Ship->RevealMast();
}

// A null shark or a lane out of range is ignored. OnCannonBallFlying later uses the stored lane as
// an index without a test, so this is where its range is kept.
void TPirateCardLevel::ChangeSharkLayer(TPirateCardShark* shark, int32_t lane) {
  if (shark == nullptr || lane < 0 || lane >= TPirateCardSharkManager::kNumLanes) return;
  shark->ChangeParent(m_SharkLayers[static_cast<size_t>(lane)]);
  // Beneath the lane's other nodes, so that a splash in the same lane is drawn over the shark.
  shark->MoveToBottomLayer();
  shark->SetCurrentLayer(lane);
}

// ---------------------------------------------------------------------------------------
// Cannon ball

void TPirateCardLevel::ShootCannon(const TVec3& position, float angle) {
  // One ball serves every shot: it is shown again after a hit has hidden it, and the last flight
  // is ended before the new one.
  m_CannonBall->Transform()->SetVisible(true);
  m_CannonBall->StopAnimation();
  m_CannonBall->Shoot(position, angle);
}

void TPirateCardLevel::StartSplash(TBaseSceneNode* lane, float x, float y) {
  // Moved into the lane of the hit, so that nearer waves still cover its foot. The lanes stand at
  // the origin, so x and y mean the same in each.
  m_Splash->ChangeParent(lane);
  m_Splash->MoveToTopLayer();
  m_Splash->Transform()->m_Position = TVec3(x, y, 0);
  if (!m_Leaving) m_SplashAnimation->StartPath(0);
}

void TPirateCardLevel::OnCannonBallFlying() {
  const TVec3 ball = m_CannonBall->Transform()->Position();
  TPirateCardShark* shark = m_SharkManager->CheckCollisionWithShark(ball);
  if (shark == nullptr) return;

  // Place, lane, width and direction are taken now, before the kill below can change the shark.
  const TVec3 at = shark->Transform()->Position();
  const int32_t lane = shark->CurrentLayer();
  const int32_t width = shark->GetCurrentVisualWidth();
  const bool flipped = shark->Transform()->FlipX();
  // Only the two farthest lanes, 3 and 4, count for the trick shot.
  if (lane >= 3) {
    // A flipped shark's image extends to the left of its position.
    const float left = flipped ? at.X() - static_cast<float>(width) : at.X();
    const float right = flipped ? at.X() : at.X() + static_cast<float>(width);
    // The whole image must fit. A flipped shark 100 wide at x 670 spans 570 to 670 and counts; at
    // x 700 it spans 600 to 700 and fails on the right.
    if (left >= kTrickShotLeft && right <= kTrickShotRight) {
      SetAchievementComplete("TrickShot");
      DebugLog("TrickShot:success (look below for more info)");
    } else {
      DebugLog("TrickShot:fail (look below for more info)");
    }
  } else {
    DebugLog("TrickShot:fail (look below for more info)");
  }
  DebugLog("left boundary:260right boundary:678");
  DebugLog("Shark:" + std::to_string(shark->ID()) + " layer:" + std::to_string(lane) + " posX:" + TwoDecimals(at.X()) +
           " width:" + std::to_string(width) + (flipped ? " dir: left" : " dir: right"));

  // Recorded before the dying is played, so that the kill holds if the screen is left meanwhile,
  // and so that the test for the last shark below includes this one.
  m_SaveState->SetSharkKilled(shark->ID(), true);
  m_CannonBall->Transform()->SetVisible(false);
  m_CannonBall->StopAnimation();
  // The splash starts 55 under the shark's image and rises through it: with the shark at y 500 and
  // 80 high it starts at 635 and climbs to 476.
  StartSplash(m_SharkLayers[static_cast<size_t>(lane)], at.X(),
              at.Y() + static_cast<float>(shark->GetCurrentVisualHeight()) + 55);
  if (m_Leaving) {
    shark->StopAllAnimations();
    shark->Transform()->SetVisible(false);
  } else {
    shark->KillShark();
  }
  if (m_SaveState->GetAllSharksKilled()) OnAllSharksKilled();
}

void TPirateCardLevel::OnCannonBallStop() {
  const TVec3 ball = m_CannonBall->Transform()->Position();
  // From y 701 down the ball has fallen into the sea, and the splash rises from the bottom edge in
  // the nearest lane. A flight that ended higher gets no splash here; a hit has already made its
  // own.
  if (ball.Y() >= 701) StartSplash(m_SharkLayers[0], ball.X(), 768);
  // The cannon is ready again however the flight ended.
  m_Ship->EnableCannon();
}
