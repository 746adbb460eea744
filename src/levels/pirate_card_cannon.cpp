/*
 * Runs the cannon's cycle of loading, lighting and firing, and the flight of its ball. LoadCannon
 * rolls a coconut into the barrel, and the end of the roll sets the loaded and enabled flags. The
 * next press clears both and sends a spark along the fuse, whose end fires through the level and
 * plays the flash and smoke. The steps are chained by stop listeners on the animations, so ending
 * an animation early also triggers the step after it unless its listeners are cleared first.
 */
#include "levels/pirate_card_cannon.h"

#include <string>

#include "levels/pirate_card_level.h"
#include "levels/pirate_card_ship.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "services/inventory.h"
#include "core/world_inventory.h"
#include "core/cursor.h"

namespace {

const std::string kArt = "data\\ART\\Chapter1\\Pirate_Card\\";
const std::string kArtUpper = "DATA\\ART\\Chapter1\\Pirate_Card\\";
constexpr const char* kDeveloperItem = "debug";

// Where the ball leaves the barrel, in the cannon's own space.
const TVec3 kMuzzle(108, 38, 0);

}  // namespace

// ---------------------------------------------------------------------------------------
// Cannon

TPirateCardCannon::TPirateCardCannon(TPirateCardShip* ship, TPirateCardLevel* level, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_PirateCardShip(ship), m_PirateCardLevel(level) {
  // The aiming animation below is given this same pivot, so the cannon turns about the point the
  // drag is measured from.
  m_Transform->m_Pivot = TVec3(23, 37, 0);
  AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(120, 63, 0), "Cannon"), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = 14;
  SetOnMouseLeftButtonPressCallBackFunction([this] { StartDragRotation(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { StopDragRotation(); });
  // A drag often ends off the cannon; without this callback the aiming would go on after the
  // button is up.
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { StopDragRotation(); });

  m_CannonFire = new TSceneNode("CannonFire", kArt + "CannonFire.png", TVec3(105, 40, 0), this, true);
  m_CannonFire->SetAnchorToImageCenter();
  // Centring set both anchor coordinates; putting X back to 0 makes the flash grow forward from
  // its left edge, not both ways from its middle.
  m_CannonFire->Transform()->m_Anchor.m_X = 0;
  // Zero scale keeps the flash unseen until ShootCannon plays its animation.
  m_CannonFire->Transform()->m_Scale = TVec3(0, 0, 1);
  m_CannonBallLoad = new TSceneNode("CannonBallLoad", kArt + "coconut.png", TVec3(131, 40, 0), this, true);
  m_CannonBallLoad->SetAnchorToImageCenter();
  m_CannonBallLoad->Transform()->SetVisible(false);
  m_Cannon = new TSceneNode("Cannon", kArtUpper + "canon.png", TVec3(3, 18, 0), this, true);
  m_Wick = new TSceneNode("Wick", kArtUpper + "Wick.png", TVec3(0, 0, 0), this, true);
  m_WickSpark = new TSceneNode("WickSpark", kArtUpper + "WickSpark.png", TVec3(0, 3, 0), this, true);
  m_WickSpark->SetAnchorToImageCenter();
  m_WickSpark->Transform()->SetVisible(false);

  m_BoomEmitter = new TBaseSceneNode();
  m_BoomEmitter->AddParticleEmitter("Poof2", "CannonEmitter", nullptr, true, true, false);
  m_Cannon->AddChild(m_BoomEmitter, true);

  // Aiming follows the drag about the pivot, without limits.
  m_RotationAnim = std::make_unique<TMouseRotationFixedPositionAnim>(this, m_Transform->m_Pivot, false, 0.0f, true);
  auto* scaleUp = new TScaleAnim(m_CannonFire, TVec3(0, 0, 1), TVec3(1, 1, 1), 200.0f, true);
  auto* fade = new TAlphaAnim(m_CannonFire, 0.0f, 1.0f, 5.0f, false);
  m_CannonFireScaleUpAnim = scaleUp;
  m_CannonFireAlphaAnim = fade;
  // The path takes over the scale and alpha animations; the two raw members only point into it and
  // are dead once it is reset.
  m_CannonFireAnimation = std::make_unique<TAnimationPath>(scaleUp, false);
  m_CannonFireAnimation->AddPathNode(fade);
  m_LightCannonAnimPath = std::make_unique<TBezierPathAnim>(m_WickSpark, m_WickSpark->Transform()->m_Position,
                                                            TVec3(16, 6, 0), TVec3(18, 21, 0), 500.0f, false, false);
  // The shot hangs on the end of the spark's run, so stopping this animation midway would fire the
  // cannon too.
  m_LightCannonAnimPath->AddOnStopAnimationListener([this] { ShootCannon(); });
  m_LoadCannonAnim = std::make_unique<TLinePathTimeAnim>(m_CannonBallLoad, TVec3(131, 40, 0), TVec3(95, 37, 0),
                                                         1000.0f, false, false);
  m_LoadCannonAnim->SetEaseType(EEaseInAndOut);
  m_LoadCannonAnim->AddOnStopAnimationListener([this] { OnCannonLoaded(); });
}

TPirateCardCannon::~TPirateCardCannon() {
  // Freeing a running animation stops it and runs its stop listeners; the fuse and the
  // roll would then reach a ship and a level that are going away.
  m_LightCannonAnimPath->ClearOnStopAnimationListeners(true);
  m_LoadCannonAnim->ClearOnStopAnimationListeners(true);
  // The animations hold pointers to this node and its children, so they are freed here, before the
  // base destructor runs.
  m_RotationAnim.reset();
  m_CannonFireAnimation.reset();
  m_LightCannonAnimPath.reset();
  m_LoadCannonAnim.reset();
}

void TPirateCardCannon::StartDragRotation() {
  // One press can both light the fuse and begin a drag, which lets the player correct the aim
  // until the ball leaves.
  if (m_CannonLoaded && m_ShootEnabled) LightCannon();
  m_RotationAnim->StartAnimation();
}

void TPirateCardCannon::StopDragRotation() {
  if (GetItemNameOnCursor() == kDeveloperItem) m_PirateCardLevel->OnAllSharksKilled();
  m_RotationAnim->StopAnimation();
}

void TPirateCardCannon::LightCannon() {
  if (!m_ShootEnabled || !m_CannonLoaded) return;
  PlaySoundEvent("SFX_Lighting_Cannon_Fuse");
  // Both flags drop before the spark starts, so further presses during the burn just aim and
  // cannot restart the fuse. A new load is needed to set m_CannonLoaded again.
  m_ShootEnabled = false;
  m_CannonLoaded = false;
  // The previous run left the spark at the far end of the fuse.
  m_WickSpark->Transform()->m_Position = TVec3(0, 3, 0);
  m_WickSpark->Transform()->SetVisible(true);
  m_LightCannonAnimPath->StartAnimation();
}

void TPirateCardCannon::ShootCannon() {
  m_WickSpark->Transform()->SetVisible(false);
  // Transform changes its argument in place, so the constant is copied first.
  TVec3 muzzle = kMuzzle;
  m_WorldMatrix.Transform(muzzle);
  // The angle is read now, at the end of the fuse, not at the press. An unturned cannon passes 90,
  // one turned by -30 passes 60.
  const float angle = m_Transform->Rotation() + 90.0f;
  m_PirateCardLevel->ShootCannon(muzzle, angle);
  m_BoomEmitter->Transform()->m_Position = kMuzzle;
  m_BoomEmitter->StartParticleEmitterGroup();
  // The last shot left the flash at its final scale and alpha; both are set back before it plays
  // again.
  m_CannonFire->Transform()->m_Scale = TVec3(0, 0, 1);
  m_CannonFire->Transform()->m_Alpha = 1.0f;
  m_CannonFireAnimation->StartAnimation();
}

void TPirateCardCannon::LoadCannon() {
  // A press during the roll then aims without lighting the fuse. OnCannonLoaded turns firing on
  // again.
  m_ShootEnabled = false;
  // Back to the start of the roll, since an earlier load left the coconut inside the barrel.
  m_CannonBallLoad->Transform()->m_Position = TVec3(131, 40, 0);
  m_CannonBallLoad->Transform()->SetVisible(true);
  m_LoadCannonAnim->StartAnimation();
}

void TPirateCardCannon::OnCannonLoaded() {
  m_CannonBallLoad->Transform()->SetVisible(false);
  // The flags are set before the ship is told, so its handler already sees a cannon that is ready
  // to fire.
  m_CannonLoaded = true;
  m_ShootEnabled = true;
  m_PirateCardShip->OnCannonLoaded();
}

// ---------------------------------------------------------------------------------------
// Cannon ball

TPirateCardCannonBall::TPirateCardCannonBall(TPirateCardLevel* level, const TVec3& position, float angle)
    : TSceneNode("CannonBall", kArt + "coconut.png", false, true), m_PirateCardLevel(level), m_TrajectoryAngle(angle) {
  m_Transform->m_Position = position;
  SetAnchorToImageCenter();
  // The angle given to the constructor goes into the ball's own field and not into this animation;
  // Shoot writes the animation's angle before a flight.
  m_TrajectoryAnim = std::make_unique<TTrajectoryAnim>(this, -45.0f, 800.0f, 1000.0f, 0.0f, 1024.0f, -20.0f, 701.0f);
  m_TrajectoryAnim->AddOnStopAnimationListener([this] { m_PirateCardLevel->OnCannonBallStop(); });
  m_TrajectoryAnim->AddOnFrameListener([this] { m_PirateCardLevel->OnCannonBallFlying(); });
}

TPirateCardCannonBall::~TPirateCardCannonBall() {
  // A flight cut short by freeing must not reach the level.
  m_TrajectoryAnim->ClearOnStopAnimationListeners(true);
  m_TrajectoryAnim.reset();
}

void TPirateCardCannonBall::Shoot(const TVec3& position, float angle) {
  m_Transform->m_Position = position;
  m_TrajectoryAngle = angle;
  // The animation keeps its own copy of the angle, which must be set before the start or the ball
  // would fly at the former one.
  m_TrajectoryAnim->m_TrajectoryAngle = angle;
  m_TrajectoryAnim->StartAnimation();
}

void TPirateCardCannonBall::StopAnimation() { m_TrajectoryAnim->StopAnimation(); }
