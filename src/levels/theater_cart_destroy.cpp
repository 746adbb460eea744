/*
 * Runs the stage on which a dragon puppet burns down a sunny kingdom. The dark set lies under the
 * sunny one; a click on the dragon's head sends off a fireball, and the end of its flight fades
 * the sunny pictures, shows the dark props and starts the finale. The record's m_CityDestroyed
 * lets this happen only once, while m_Transformed tells whether this stage object has already
 * changed over. Entering with a destroyed record but an unchanged stage goes straight to the dark
 * set.
 */
#include "levels/theater_cart_destroy.h"

#include <string>

#include "core/records/theater_cart_records.h"
#include "levels/theater_cart_dragon.h"
#include "levels/theater_cart_scenery.h"
#include "levels/theater_cart_sea_sky.h"
#include "platform/matrices.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

const std::string kCart = "DATA\\ART\\Chapter3\\Theater_Cart\\";
// Strings in one file are built from top to bottom, so kCart has to stay above the paths that are
// joined to it.
const std::string kDark = kCart + "Scene2_Kingdom_DARK\\";
const std::string kPreDoom = kCart + "Scene2_5_PreDoom\\";
const std::string kDragonArt = kCart + "Scene2_Dragon\\";
constexpr int32_t kHandCursor = 14;

TVec3 P(float x, float y) { return TVec3(x, y, 0); }

// Returns the node under its own type, so a member can be created, handed to its parent and
// assigned in one expression without a cast.
template <class T>
T* Add(TBaseSceneNode* parent, T* node) {
  parent->AddChild(node, true);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The finished puppet

TTheaterCartDestroyDragon::TTheaterCartDestroyDragon(TTheaterCartDestroyLevel* stage)
    : TBaseSceneNode(P(-800, -50), nullptr), m_TheaterCartDestroyLevel(stage) {
  m_Root = Add(this, new TBaseSceneNode());
  m_Spear = TheaterCartPicture(m_Root, "Spear", kDragonArt + "Lance.png", P(405, 215));
  m_SpearFlag = TheaterCartWarble(m_Root, "Flag", kDragonArt + "bannerUndraws.png", P(490, 156), 0.3f, 0.1f);
  m_SpearFlag->m_HorizontalAnchor = ERight;
  m_Body = TheaterCartPicture(m_Root, "Body", kDragonArt + "Dragon.png", P(0, 0));
  // Head and jaw share this node, so the jaw follows each nod while its own animation opens and
  // closes it. The pivot sets the point they turn about.
  m_HeadRoot = Add(m_Root, new TBaseSceneNode());
  m_HeadRoot->Transform()->Position() = P(485, 285);
  m_HeadRoot->Transform()->Pivot() = P(11, 66);
  m_HeadRoot->Transform()->SetRotation(-10);
  m_Head = TheaterCartPicture(m_HeadRoot, "Head", kDragonArt + "Head.png", P(0, 0));
  m_Head->AddFrameBoundingFrame(0, false);
  m_Head->m_IsExecutingMouseEvents = true;
  m_Head->m_CursorID = kHandCursor;
  // The head is the only part given a press callback here; clicks on the body or wing fire
  // nothing.
  m_Head->SetOnMouseLeftButtonPressCallBackFunction([this] { ShootFireball(); });
  m_Mouth = TheaterCartPicture(m_HeadRoot, "Mouth", kDragonArt + "LowJaw.png", P(43, 100));
  m_Wing = TheaterCartPicture(m_Root, "Wing", kDragonArt + "Wing.png", P(229, 30));
  m_Wing->Transform()->Pivot() = P(153, 234);
  m_Wing->Transform()->SetRotation(-5);

  // The head and the wing turn nodes of their own, while the bob and the travel below both move
  // the whole puppet.
  m_HeadRotationAnim = std::make_unique<TRotateByTimeAnim>(m_HeadRoot, 20.0f, 2000.0f, EEaseInAndOut, true, true);
  m_WingRotationAnim = std::make_unique<TRotateByTimeAnim>(m_Wing, 10.0f, 500.0f, EEaseInAndOut, true, true);
  m_DragonBobAnim = std::make_unique<TVectorTimePathAnim>(this, P(-3, 10), 500.0f, true, true);
  m_DragonBobAnim->SetEaseType(EEaseInAndOut);
  m_ShootFireBallAnim = TheaterCartJawPath(m_Mouth, m_ShootFireBallMouthOpenAnim, m_ShootFireBallDelayAnim,
                                           m_ShootFireBallMouthCloseAnim);
  // Slides the puppet 550 units to the right at a constant height. The start equals the position
  // given to the base class, so the first entry begins without a jump.
  m_TravelAnim = std::make_unique<TLinePathTimeAnim>(this, P(-800, -50), P(-250, -50), 4000.0f, false, false);
}

// The animations act on this node and its children, so they are freed here, before the base class
// takes the nodes down.
TTheaterCartDestroyDragon::~TTheaterCartDestroyDragon() {
  m_TravelAnim.reset();
  m_ShootFireBallAnim.reset();
  m_HeadRotationAnim.reset();
  m_WingRotationAnim.reset();
  m_DragonBobAnim.reset();
}

void TTheaterCartDestroyDragon::OnScreenEnter() {
  PlaySoundEvent("SFX_2WingFlap");
  PlaySoundEvent("SFX_2Banner");
  // Both angles are set again before the swings start, so each visit begins from the same pose
  // wherever the last exit stopped them. The head's -10 from the constructor lasts only until the
  // first entry.
  m_HeadRoot->Transform()->SetRotation(-50);
  m_Wing->Transform()->SetRotation(-5);
  m_HeadRotationAnim->StartAnimation();
  m_WingRotationAnim->StartAnimation();
  m_DragonBobAnim->StartAnimation();
  m_TravelAnim->StartAnimation();
}

void TTheaterCartDestroyDragon::OnScreenExit() {
  StopSoundEvent("SFX_2WingFlap");
  StopSoundEvent("SFX_2Banner");
  m_HeadRotationAnim->StopAnimation();
  m_WingRotationAnim->StopAnimation();
  m_DragonBobAnim->StopAnimation();
}

void TTheaterCartDestroyDragon::ShootFireball() {
  // Clicks are ignored until the jaw has finished, so quick clicking can't restart the growl or
  // launch a ball for each press.
  if (m_ShootFireBallAnim->IsRunning()) return;
  PlaySoundEvent("SFX_2FireballGrowl");
  m_ShootFireBallAnim->StartPath(0);
  // The head keeps turning, so its matrix is refreshed before use; a stale one would launch the
  // ball from where the head was earlier. The point (90, 150) is in the head's own coordinates and
  // comes out in world coordinates.
  m_Head->ForceUpdateWorldMatrix();
  m_TheaterCartDestroyLevel->ShootFireBall(m_Head->WorldMatrix().Transform(90, 150, 0));
  SetTaskStepComplete("TASK_THEATER_CART", "CLICK_ON_DRAGON_HEAD");
}

// ---------------------------------------------------------------------------------------
// The stage

TTheaterCartDestroyLevel::TTheaterCartDestroyLevel(TTheaterCartLevel* cartLevel)
    : TTheaterCartStage(cartLevel, "DestroyStage") {
  m_DarkBackground = TheaterCartPicture(m_Root, "DarkBackground", kDark + "BKGDark.png", P(0, 0));
  BuildGears(m_DarkBackground, kDark + "BothgearDark.png", kDark + "GearMASKDark.png", P(719, 121));

  m_CastleShadow = TheaterCartPicture(m_Root, "CastleShadow", kDark + "CastleShadow_50Dark.png", P(125, 126));
  // The shadow's file name says 50 and it is doubled; the glow's says 25 and it is scaled by 4.
  // Both come to 100, so replacing either picture with a full-size one means dropping its scale.
  m_CastleShadow->Transform()->Scale() = TVec3(2, 2, 1);
  m_FireGlow = TheaterCartPicture(m_Root, "FireGlow", kDark + "FireGlow_25Dark.png", P(0, 88));
  m_FireGlow->Transform()->Scale() = TVec3(4, 4, 1);
  m_FirePulse = std::make_unique<TAlphaPulsateAnim>(m_FireGlow, 0.5f, 1.0f, 0.5f, false, false, 0.0f);

  // The dark background is visible from the start and merely covered, so fading this picture is
  // enough to reveal it. The five sunny props are its children and share its fate.
  m_HappyBackground = TheaterCartPicture(m_Root, "HappyBackground", kPreDoom + "BKG.png", P(0, 0));
  m_HappyBGFadeOut = std::make_unique<TAlphaAnim>(m_HappyBackground, 0.0f, 1.0f, 4.0f, false);
  m_HappyBGFadeOut->AddOnStopAnimationListener([this] { OnHappyFadeOut(); });
  m_BalloonsHappy = Add(m_HappyBackground, new TTheaterCartHappyBalloons(this));
  m_TreesHappy = Add(m_HappyBackground, new TTheaterCartHappyTrees(this));
  m_FlagsHappy = Add(m_HappyBackground, new TTheaterCartHappyFlags(this));
  m_FlamesHappy = Add(m_HappyBackground, new TTheaterCartHappyFlames(this));
  m_WindmillsHappy = Add(m_HappyBackground, new TTheaterCartHappyWindmills(this));

  m_Moon = Add(m_Root, new TTheaterCartDarkMoon(this));
  m_DarkFlags = Add(m_Root, new TTheaterCartDarkFlags(this));
  m_DarkFlames = Add(m_Root, new TTheaterCartDarkFlames(this));
  m_Statue = Add(m_Root, new TTheaterCartDarkStatue(this));
  m_DarkTrees = Add(m_Root, new TTheaterCartDarkTrees(this));
  m_DarkCastle = TheaterCartPicture(m_Root, "DarkCastle", kDark + "castleDark.png", P(0, 220));
  m_FrontFlame = Add(m_Root, new TTheaterCartFrontDarkFlame(this));
  m_TowerLights = TheaterCartPicture(m_Root, "TowerLights", kDark + "TowerLightsDark.png", P(911, 503));
  m_TowerLightPulse = std::make_unique<TAlphaPulsateAnim>(m_TowerLights, 0.8f, 1.0f, 0.35f, false, false, 0.0f);

  // The sunny castle hangs under m_Root, not under the sunny background, so it needs a fade of its
  // own. Keep its settings equal to the other one's, or the two will vanish at different times.
  m_CastleHappy = TheaterCartPicture(m_Root, "Castle", kPreDoom + "Castle.png", P(0, 220));
  m_HappyCastleFadeOut = std::make_unique<TAlphaAnim>(m_CastleHappy, 0.0f, 1.0f, 4.0f, false);
  m_HappyCastleFadeOut->AddOnStopAnimationListener([this] { OnHappyCastleFadeOut(); });

  m_FireBall = TheaterCartFireBallNode(m_Root);
  m_DarkClouds = Add(m_Root, new TTheaterCartDarkClouds(this));
  m_Dragon = Add(m_Root, new TTheaterCartDestroyDragon(this));

  BuildFinishDelay(3000.0f);
  m_FireBallAnim = TheaterCartFireBallFlight(m_FireBall, m_FireBallAlphaAnim, m_FireBallPathAnim);
  // The end of the flight, not the click, changes the kingdom, so the fire takes hold when the
  // ball arrives.
  m_FireBallAnim->AddOnStopAnimationListener([this] { OnFireBallPathFinished(); });
  ApplySaveState();  // restores nothing here: entry shows a destroyed kingdom
}

TTheaterCartDestroyLevel::~TTheaterCartDestroyLevel() {
  // The ends of the flight and the fades would act on a stage half gone.
  m_FireBallAnim->ClearOnStopAnimationListeners(true);
  m_HappyBGFadeOut->ClearOnStopAnimationListeners(true);
  m_HappyCastleFadeOut->ClearOnStopAnimationListeners(true);
  m_FireBallAnim.reset();
  m_HappyBGFadeOut.reset();
  m_HappyCastleFadeOut.reset();
  // No listeners are attached to the two pulses here, so they need no clearing first.
  m_FirePulse.reset();
  m_TowerLightPulse.reset();
}

// Three cases. With the city intact, the sunny props start travelling. With it destroyed and the
// stage already changed, only the fire sound has to come back, since the exit stopped it. With it
// destroyed but the stage still sunny, ShowDestroyed changes it over at once.
void TTheaterCartDestroyLevel::OnScreenEnter() {
  TTheaterCartStage::OnScreenEnter();
  const bool destroyed = m_SaveState->m_CityDestroyed;
  if (!destroyed) {
    m_BalloonsHappy->StartTravelAnim();
    m_FlagsHappy->StartTravelAnim();
    m_FlamesHappy->StartTravelAnim();
    m_WindmillsHappy->StartTravelAnim();
    m_TreesHappy->StartTravelAnim();
  }
  m_Dragon->OnScreenEnter();
  m_FirePulse->StartAnimation();
  m_TowerLightPulse->StartAnimation();
  m_DarkClouds->OnShowScreen();
  if (destroyed) {
    PlaySoundEvent("SFX_3Fire");
    // A record saved after the burning would otherwise show the sunny kingdom that no
    // fireball changes any more, and the curtain would never fall.
    if (!m_Transformed) ShowDestroyed();
  }
}

void TTheaterCartDestroyLevel::OnScreenExit() {
  TTheaterCartStage::OnScreenExit();  // a running finale ends at once; the gears stop
  m_FirePulse->StopAnimation();
  m_TowerLightPulse->StopAnimation();
  m_DarkClouds->OnLeaveScreen();
  m_Dragon->OnScreenExit();
  StopSoundEvent("SFX_3Fire");
}

void TTheaterCartDestroyLevel::ShootFireBall(const TVec3& point) {
  // The old flight is stopped before the ball is reset; otherwise it could go on writing position
  // and alpha over the new values. Alpha starts at 0, so the ball is switched on but unseen until
  // the flight brings it up.
  m_FireBallAnim->StopAllAnimation();
  m_FireBall->Transform()->Position() = point;
  m_FireBall->Transform()->SetVisible(true);
  m_FireBall->Transform()->m_Alpha = 0.0f;
  m_FireBallAnim->StartPath(0);
  m_FireBall->StartParticleEmitterGroup(-1);
}

void TTheaterCartDestroyLevel::OnFireBallPathFinished() {
  m_FireBall->PauseParticleEmitterGroup(-1);
  // The first ball finds the flag false, changes the kingdom and sets it. Later balls only have
  // their particles paused, so the finale isn't started again.
  if (m_SaveState->m_CityDestroyed) return;
  BeginTransformation();
  m_SaveState->m_CityDestroyed = true;
}

void TTheaterCartDestroyLevel::BeginTransformation() {
  // Remembers the change for the next entry, which would otherwise find a destroyed record and run
  // ShowDestroyed on top of it.
  m_Transformed = true;
  PlaySoundEvent("SFX_3Destruction");
  m_BalloonsHappy->Hide();
  m_TreesHappy->Hide();
  m_FlagsHappy->Hide();
  m_FlamesHappy->Hide();
  m_WindmillsHappy->Hide();
  m_HappyBGFadeOut->StartAnimation();
  m_HappyCastleFadeOut->StartAnimation();
  m_Moon->Show();
  m_DarkFlags->Show();
  m_DarkFlames->Show();
  m_FrontFlame->Show();
  m_DarkTrees->Show();
  m_DarkClouds->Show();
  m_Statue->Show();
  StartFinale();  // the finish timer, and the exit hidden
  PlaySoundEvent("SFX_3Fire");
}

// Reaches the same end as BeginTransformation without the fades or the destruction sound. The
// sunny props get no Hide call, because they hang under the background hidden here, and the fire
// sound has already been started by OnScreenEnter. The finale still has to start, as it ends the
// stage.
void TTheaterCartDestroyLevel::ShowDestroyed() {
  m_Transformed = true;
  m_HappyBackground->Transform()->SetVisible(false);
  m_CastleHappy->Transform()->SetVisible(false);
  m_Moon->Show();
  m_DarkFlags->Show();
  m_DarkFlames->Show();
  m_FrontFlame->Show();
  m_DarkTrees->Show();
  m_DarkClouds->Show();
  m_Statue->Show();
  StartFinale();
}

// Called when the fade stops. It leaves the picture switched off as ShowDestroyed does, so both
// routes end in the same state; the castle's listener below does likewise.
void TTheaterCartDestroyLevel::OnHappyFadeOut() { m_HappyBackground->Transform()->SetVisible(false); }

void TTheaterCartDestroyLevel::OnHappyCastleFadeOut() { m_CastleHappy->Transform()->SetVisible(false); }
