/*
 * Runs the tower stage, where the player traces the moon, then the tower, pulls a tab to bring out
 * the iris, and turns its brush arm to shoot a magic ball at nine lanterns. Each step unlocks the
 * next: boards, tab and arm stay hidden or deaf to the mouse until the step before reports its
 * end. Progress goes into the shared save state, and the constructor ends by replaying it through
 * helpers without sounds or task steps. In play, the ball reports each frame of flight to the
 * stage, which tests the lanterns and starts the sunrise when the last one is lit.
 */
#include "levels/theater_cart_tower.h"

#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/records/theater_cart_records.h"
#include "levels/sketch_board.h"
#include "levels/theater_cart_sea_sky.h"
#include "platform/matrices.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/sound_music_api.h"
#include "services/achievements.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Theater_Cart\\Scene3_Tower\\";
const char* const kTask = "TASK_THEATER_CART";
constexpr int32_t kHandCursor = 14;
constexpr int32_t kMoonSketch = 5;
constexpr int32_t kTowerSketch = 6;
// Lantern numbers run from 0 to 8 and index the table below, the stage's list and the saved record
// alike.
constexpr int32_t kNumTargets = 9;

TVec3 P(float x, float y) { return TVec3(x, y, 0); }

// With in set the alpha runs from min to max, otherwise from max to min. The fire light uses this
// with -1, 0 and false to go from 0 to -1.
std::unique_ptr<TAlphaAnim> Fade(TBaseSceneNode* node, float min, float max, bool in) {
  return std::make_unique<TAlphaAnim>(node, min, max, 2.0f, in);
}

// The position of a lantern is on the background; that of its light is relative to the lantern.
struct TLanternRow {
  const char* light;
  float glowScale;
  TVec3 at;
  TVec3 lightAt;
  TVec3 lightScale;
  float lightTurn;
  bool mirrored;
};

// The row order is the lantern's number and so its key in the save record. Reordering rows would
// make an existing record light other lanterns.
const TLanternRow kLanterns[kNumTargets] = {
    {"CtrLight.png", 1.0f, P(539, 300), P(-38, -87), TVec3(1, 1, 1), 0, false},
    {"Use_For_OtherLights.png", 0.6f, P(368, 407), P(0, -17), TVec3(0.6f, 0.6f, 1), 26, false},
    {"Use_For_OtherLights.png", 0.6f, P(295, 457), P(8, -20), TVec3(0.6f, 0.6f, 1), -10, true},
    {"LightLeft.png", 0.5f, P(115, 464), P(-16, -59), TVec3(1, 1, 1), 0, false},
    {"Use_For_OtherLights.png", 0.5f, P(138, 572), P(5, -16), TVec3(0.45f, 0.6f, 1), -2, true},
    {"Use_For_OtherLights.png", 0.6f, P(444, 591), P(-8, -11), TVec3(0.6f, 0.6f, 1), 0, false},
    {"Use_For_OtherLights.png", 0.6f, P(569, 576), P(-8, -11), TVec3(0.6f, 0.6f, 1), 0, false},
    {"Use_For_OtherLights.png", 1.0f, P(746, 530), P(-11, -20), TVec3(1, 1, 1), 0, false},
    {"LightRight.png", 0.5f, P(868, 451), P(-71, -64), TVec3(1, 1, 1), 0, false},
};

}  // namespace

// ---------------------------------------------------------------------------------------
// A lantern

TTheaterCartTowerTarget::TTheaterCartTowerTarget(TTheaterCartTowerLevel* stage, int32_t number,
                                                 const std::string& lightImage, float glowScale)
    : m_TheaterCartTowerLevel(stage), m_ID(number) {
  const std::string n = std::to_string(number);
  // The hit area is this small circle around the flame and not the picture's size. The ball has
  // the same radius of 10, so a hit needs the two centres within about 20.
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 10.0f, "Lantern" + n), 0);
  m_Flame = TheaterCartPicture(this, "Flame" + n, kArt + "FlameTarget.png", P(0, 0));
  AnchorAtCentre(m_Flame);
  m_Light = TheaterCartPicture(this, "LanternLight" + n, kArt + lightImage, P(0, 0));
  m_Light->Transform()->m_Alpha = 0.0f;
  m_Glow = TheaterCartPicture(this, "LanternGlow" + n, kArt + "LanternGlow_ADD.png", P(0, 0));
  AnchorAtCentre(m_Glow);
  m_Glow->Transform()->Scale() = TVec3(glowScale, glowScale, 1);
  m_Glow->Transform()->m_Alpha = 0.0f;
  m_emitterHit = new TBaseSceneNode();
  AddChild(m_emitterHit, true);
  const TVec3 none(0, 0, 0);
  m_emitterHit->AddParticleEmitter("Theatre_targethit", "FireHitEmitter" + n, &none, true, false, false);

  // This one fades the lantern as a whole, when the iris is in place; the three below act on
  // single parts, when the lantern is hit.
  m_FadeIn = Fade(this, 0.0f, 1.0f, true);
  m_FlameFadeOut = Fade(m_Flame, 0.0f, 1.0f, false);
  m_FlameFadeOut->AddOnStopAnimationListener([this] { OnFlameFadeOut(); });
  m_LightFadeIn = Fade(m_Light, 0.0f, 1.0f, true);
  // Both ends are negative, so the glow is drawn additively and swings between full and half
  // strength.
  m_GlowPulse = std::make_unique<TAlphaPulsateAnim>(m_Glow, -1.0f, -0.5f, 0.5f, true, false, 0.0f);
}

TTheaterCartTowerTarget::~TTheaterCartTowerTarget() {
  // The end handler touches the flame's node, so it is removed before the fade is freed and
  // nothing can call it during the teardown.
  m_FlameFadeOut->ClearOnStopAnimationListeners(true);
  m_FadeIn.reset();
  m_FlameFadeOut.reset();
  m_LightFadeIn.reset();
  m_GlowPulse.reset();
}

// For restoring a record: it neither writes the record nor looks for the finish, as the stage is
// still under construction and the remaining lanterns have not been read yet.
void TTheaterCartTowerTarget::LightUpNoCheck() {
  m_FlameFadeOut->StartAnimation();
  m_LightFadeIn->StartAnimation();
  m_GlowPulse->StartAnimation();
  m_Hit = true;
  m_emitterHit->StartParticleEmitterGroup(-1);
}

void TTheaterCartTowerTarget::LightUp() {
  m_FlameFadeOut->StartAnimation();
  m_LightFadeIn->StartAnimation();
  m_GlowPulse->StartAnimation();
  // Must precede CheckComplete, which reads this flag on every lantern: set later, the ninth hit
  // would not finish the stage. It also takes the lantern out of the ball's collision test.
  m_Hit = true;
  m_TheaterCartTowerLevel->CheckComplete();
  m_TheaterCartTowerLevel->SaveState()->SetTarget(m_ID, true);
  m_emitterHit->StartParticleEmitterGroup(-1);
}

void TTheaterCartTowerTarget::OnFlameFadeOut() { m_Flame->Transform()->SetVisible(false); }

// ---------------------------------------------------------------------------------------
// The magic ball

TTheaterCartTowerMagicBall::TTheaterCartTowerMagicBall(TTheaterCartTowerLevel* stage, const TVec3& position,
                                                       float angle)
    : TBaseSceneNode(position, nullptr), m_TheaterCartTowerLevel(stage), m_TrajectoryAngle(angle) {
  SetName("MagicBall");
  AddParticleEmitter("TheaterCartIrisFireball", "MagicBallEmitter", nullptr, true, true, false);
  // The angle given here is replaced by Shoot before each flight.
  m_TrajectoryAnim = std::make_unique<TTrajectoryAnim>(this, -45.0f, 800.0f, 0.0f, 0.0f, 1024.0f, -20.0f, 701.0f);
  // Both events go straight to the stage, because it owns the lanterns: the frame event tests for
  // hits and the stop event ends the trail.
  m_TrajectoryAnim->AddOnStopAnimationListener([stage] { stage->OnMagicStop(); });
  m_TrajectoryAnim->AddOnFrameListener([stage] { stage->OnMagicFlying(); });
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 10.0f, "MagicBall"), 0);
}

TTheaterCartTowerMagicBall::~TTheaterCartTowerMagicBall() {
  // The stop handler calls into the stage, which may already be partly destroyed when its nodes
  // are freed.
  m_TrajectoryAnim->ClearOnStopAnimationListeners(true);
  m_TrajectoryAnim.reset();
}

// There is one ball for all shots, so a shot fired while it is still in flight takes it back to
// the new start.
void TTheaterCartTowerMagicBall::Shoot(const TVec3& point, float angle) {
  Transform()->Position() = point;
  // The flight tests its limits on the world matrix: it must see the new start, not the
  // place where the last shot left the screen (which would end this one at once).
  ForceUpdateWorldMatrix();
  m_TrajectoryAnim->m_TrajectoryAngle = angle;
  m_TrajectoryAnim->StartAnimation();
  StartParticleEmitterGroup(-1);
}

void TTheaterCartTowerMagicBall::StopAnimation() { m_TrajectoryAnim->StopAnimation(); }

// ---------------------------------------------------------------------------------------
// The iris

TTheaterCartTowerIris::TTheaterCartTowerIris(TTheaterCartTowerLevel* stage) : m_TheaterCartTowerLevel(stage) {
  m_Root = new TBaseSceneNode();
  AddChild(m_Root, true);
  m_InsideWindow = TheaterCartPicture(m_Root, "InsideWindow", kArt + "insideWindow.png", P(561, 60));
  m_PullTab = TheaterCartPicture(m_Root, "PullTab", kArt + "PullTab.png", P(687, 50));
  m_PullTab->AddFrameBoundingFrame(0, false);
  m_PullTab->m_CursorID = kHandCursor;
  // The tab ignores the mouse until it has popped up; OnShowTabDone switches it on.
  m_PullTab->m_IsExecutingMouseEvents = false;
  m_PullTab->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTabPress(); });
  m_PullTab->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnTabRelease(); });
  // The pointer can leave the tab while the button is held, so a release outside must end the drag
  // as well. The arm below needs the same, or it would keep turning and the shot would be lost.
  m_PullTab->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnTabRelease(); });
  m_Window = TheaterCartPicture(m_Root, "Window", kArt + "Window.png", P(611, 73));
  m_TowerTop = TheaterCartPicture(m_Root, "TowerTop", kArt + "TowerDrawIn.png", P(510, 48));
  m_Iris = TheaterCartPicture(m_Root, "Iris", kArt + "Iris.png", P(657, 132));
  m_Iris->Transform()->SetVisible(false);
  m_BrushArm = TheaterCartPicture(m_Root, "BrushArm", kArt + "BrushArm.png", P(600, 163));
  // The same point is given to the mouse rotation at the end of this constructor. The two must
  // agree, or dragging would turn the arm about a point other than its pivot.
  m_BrushArm->Transform()->Pivot() = P(75, 6);
  m_BrushArm->Transform()->SetRotation(0);
  m_BrushArm->AddFrameBoundingFrame(0, false);
  m_BrushArm->m_CursorID = kHandCursor;
  m_BrushArm->m_IsExecutingMouseEvents = false;
  m_BrushArm->SetOnMouseLeftButtonPressCallBackFunction([this] { StartDragRotation(); });
  m_BrushArm->SetOnMouseLeftButtonReleaseCallBackFunction([this] { StopDragRotation(); });
  m_BrushArm->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { StopDragRotation(); });
  m_BrushArm->Transform()->SetVisible(false);
  m_Mask = TheaterCartPicture(m_Root, "Mask", kArt + "IrisMask.png", P(575, 48));
  m_Scarf = new TWarbleSceneNode("Scarf", kArt + "scarfPieceWarble.png", 2, 3, 0.1f, 0.1f);
  m_Scarf->SetName("Scarf");
  m_Scarf->Transform()->Position() = P(615, 147);
  m_Scarf->Transform()->m_Alpha = 0.0f;
  m_Root->AddChild(m_Scarf, true);
  m_ScarfFadeIn = Fade(m_Scarf, 0.0f, 1.0f, true);

  m_PullTabPopup = std::make_unique<TLinePathTimeAnim>(m_PullTab, P(687, 50), P(687, 20), 500.0f, false, false);
  m_PullTabPopup->SetEaseType(EEaseInAndOut);
  m_PullTabPopup->AddOnStopAnimationListener([this] { OnShowTabDone(); });
  // The tab slides sideways between x 637 and 687, a way of 50; OnTabDrag relies on these limits.
  m_PullTabPull = std::make_unique<THorizontalMouseDragAnim>(m_PullTab, false, true, 637.0f, 687.0f, 0.0f);
  m_PullTabPull->AddOnFrameListener([this] { OnTabDrag(); });
  m_ArmRotateAnim = std::make_unique<TMouseRotationFixedPositionAnim>(m_BrushArm, P(75, 6), false, 0.0f, true);
}

TTheaterCartTowerIris::~TTheaterCartTowerIris() {
  m_PullTabPopup->ClearOnStopAnimationListeners(true);
  m_PullTabPopup.reset();
  m_PullTabPull.reset();
  m_ArmRotateAnim.reset();
  m_ScarfFadeIn.reset();
}

// Reached when the tower's fade has ended, or at once when a record is restored. The tab accepts
// the mouse only after the popup's end.
void TTheaterCartTowerIris::ShowTab() {
  m_Iris->Transform()->SetVisible(true);
  m_BrushArm->Transform()->SetVisible(true);
  m_PullTabPopup->StartAnimation();
}

void TTheaterCartTowerIris::OnShowTabDone() { m_PullTab->m_IsExecutingMouseEvents = true; }

void TTheaterCartTowerIris::OnTabPress() { m_PullTabPull->StartAnimation(); }

void TTheaterCartTowerIris::OnTabRelease() { m_PullTabPull->StopAnimation(); }

void TTheaterCartTowerIris::OnTabDrag() {
  // Share of the pull: 0 at x 687 and 50 / 51 = 0.98 at the left limit of 637. There the iris is
  // at 657 - 91 x 0.98 = 567.8 and the arm is turned by 78.4 degrees. The value falls just short
  // of 1, and PlaceIris supplies the rest.
  const float p = (687.0f - m_PullTab->Transform()->Position().m_X) / 51.0f;
  m_Iris->Transform()->Position().m_X = 657.0f - 91.0f * p;
  m_BrushArm->Transform()->Position().m_X = 600.0f - 91.0f * p;
  m_BrushArm->Transform()->SetRotation(80.0f * p);
  // Passed only at the very end of the pull: tab x 637 gives 567.8, which is below 568, but x 638
  // still gives 569.6. Changing the limits, the 51 or the 91 can make this step unreachable.
  if (m_Iris->Transform()->Position().m_X < 568.0f) {
    PlaceIris();
    SetTaskStepComplete(kTask, "PULL_IRIS_TAB");
    PlaySoundEvent("SFX_Tab");
  }
}

// Shared by the finished pull and by OnScreenEnter, which runs it on each entry once the iris is
// placed. It must therefore bear repeating, and the sound and task step stay with the caller.
void TTheaterCartTowerIris::PlaceIris() {
  // The end values of the pull at a full share of 1: 657 - 91 = 566, 600 - 91 = 509 and 80
  // degrees.
  m_Iris->Transform()->Position().m_X = 566.0f;
  m_BrushArm->Transform()->Position().m_X = 509.0f;
  m_BrushArm->Transform()->SetRotation(80.0f);
  // Ends the frame calls to OnTabDrag, which would otherwise find the iris past its limit again
  // and repeat the task step.
  m_PullTabPull->StopAnimation();
  // After a restore the popup may still be running. It has to stop before the tab is placed, or it
  // would go on moving the tab.
  m_PullTabPopup->StopAnimation();
  m_PullTab->Transform()->Position() = P(637, 20);
  // Comes after the popup's stop, since that can call OnShowTabDone, which switches the tab's
  // mouse events on.
  m_PullTab->m_IsExecutingMouseEvents = false;
  m_BrushArm->m_IsExecutingMouseEvents = true;
  m_BrushArm->MoveToTopLayer();
  m_ScarfFadeIn->StartAnimation();
  m_TheaterCartTowerLevel->ShowFireTargets();
  m_TheaterCartTowerLevel->SaveState()->m_IrisPlaced = true;
}

void TTheaterCartTowerIris::StartDragRotation() { m_ArmRotateAnim->StartAnimation(); }

// Letting go of the arm is the trigger. A plain click without turning fires too, at the angle the
// arm already has.
void TTheaterCartTowerIris::StopDragRotation() {
  m_ArmRotateAnim->StopAnimation();
  Shoot();
}

void TTheaterCartTowerIris::Shoot() {
  PlaySoundEvent("SFX_4IrisFire");
  // The arm may have turned since its matrix was last computed; without this the ball could start
  // from the old tip.
  m_BrushArm->ForceUpdateWorldMatrix();
  // The brush tip as a point of the arm's own picture, turned into world coordinates. It is bound
  // to that picture and must change with it. The ball takes the result as its own position, so the
  // background's frame has to match the world's.
  const TVec3 tip = m_BrushArm->WorldMatrix().Transform(11, 52, 0);
  // Converts the arm's turn into the flight angle; freshly placed at 80 degrees, the arm shoots at
  // -40.
  m_TheaterCartTowerLevel->ShootBrush(tip, m_BrushArm->Transform()->Rotation() - 120.0f);
}

// ---------------------------------------------------------------------------------------
// The stage

TTheaterCartTowerLevel::TTheaterCartTowerLevel(TTheaterCartLevel* cartLevel)
    : TTheaterCartStage(cartLevel, "TowerStage") {
  m_Background = TheaterCartPicture(m_Root, "DarkBackground", kArt + "BKG.png", P(0, 0));
  TSceneNode* bkg = m_Background;
  BuildGears(bkg, kArt + "gear.png", kArt + "Gear-Mask.png", P(719, 121));

  m_MoonLight = TheaterCartPicture(bkg, "MoonLight", kArt + "GLowNight_50.png", P(1, 185));
  m_MoonLight->Transform()->Scale() = TVec3(2, 2, 1);
  m_MoonLight->Transform()->m_Alpha = 0.0f;
  m_MoonLightFadeIn = Fade(m_MoonLight, 0.0f, 1.0f, true);
  m_MoonLightFadeOut = Fade(m_MoonLight, 0.0f, 1.0f, false);
  // Additive: its light grows from 0 down to -1.
  m_FireLight = TheaterCartPicture(bkg, "FireLight", kArt + "GlowSunrise_50_ADD.png", P(1, 84));
  m_FireLight->Transform()->Scale() = TVec3(2, 2, 1);
  m_FireLight->Transform()->m_Alpha = 0.0f;
  m_FireLightFadeIn = Fade(m_FireLight, -1.0f, 0.0f, false);
  m_Moon = TheaterCartPicture(bkg, "Moon", kArt + "Moon.png", P(75, 16));
  m_Moon->Transform()->m_Alpha = 0.0f;
  m_MoonFadeIn = Fade(m_Moon, 0.0f, 1.0f, true);
  m_Clouds = new TTheaterCartTowerClouds(this);
  bkg->AddChild(m_Clouds, true);
  m_MainGround = TheaterCartPicture(bkg, "MainGround", kArt + "MainTower.png", P(0, 0));

  m_Iris = new TTheaterCartTowerIris(this);
  // The window, tab, arm and tower top all hang below this node, so the tower stays unseen until
  // its drawing is done and one fade brings it in.
  m_Iris->Transform()->m_Alpha = 0.0f;
  bkg->AddChild(m_Iris, true);
  m_TowerFadeIn = Fade(m_Iris, 0.0f, 1.0f, true);
  m_TowerFadeIn->AddOnStopAnimationListener([this] { OnTowerFadeIn(); });

  CreateFlames();

  m_Wave2 = new TTheaterCartTowerWave(2, P(0, 599));
  bkg->AddChild(m_Wave2, true);
  m_Wave1 = new TTheaterCartTowerWave(1, P(0, 613));
  bkg->AddChild(m_Wave1, true);
  m_WaveMask = TheaterCartPicture(bkg, "WaveMask", kArt + "waveMask.png", P(432, 579));
  m_FrontLight = TheaterCartPicture(bkg, "FrontLight", kArt + "FrontLight_50_Add.png", P(0, 14));
  m_FrontLight->Transform()->Scale() = TVec3(2, 2, 1);
  // Negative alpha means additive drawing, here at full strength from the start and without a
  // fade.
  m_FrontLight->Transform()->m_Alpha = -1.0f;
  m_TowerOutline = TheaterCartPicture(bkg, "TowerOutline", kArt + "TowerOutline_50.png", P(529, 47));
  m_TowerOutline->Transform()->Scale() = TVec3(2, 2, 1);
  m_TowerOutline->Transform()->m_Alpha = 0.0f;
  m_TowerOutlineFadeIn = Fade(m_TowerOutline, 0.0f, 1.0f, true);
  m_Darkness = TheaterCartPicture(bkg, "Darkness", kArt + "Darkness_Pixel.png", P(0, 0));
  // One pixel stretched over the 1024 x 768 screen. It covers the scenery until the moon is
  // traced, when ShowMoonTraced fades it out.
  m_Darkness->Transform()->Scale() = TVec3(1024, 768, 1);
  m_DarknessFadeOut = Fade(m_Darkness, 0.0f, 1.0f, false);
  m_MoonOutline = TheaterCartPicture(bkg, "MoonOutline", kArt + "MoonOutline.png", P(253, 54));

  m_MagicBall = new TTheaterCartTowerMagicBall(this, P(0, 0), 90.0f);
  bkg->AddChild(m_MagicBall, true);

  m_MoonSketchArea = new TSketchBoard(kArt + "MoonTrace.png", kArt + "brushstroke.png");
  m_MoonSketchArea->SetName("MoonDraw");
  // The same position as the moon outline, so that the player's strokes lie on the picture being
  // traced. The tower's board and outline share a position for the same reason.
  m_MoonSketchArea->Transform()->Position() = P(253, 54);
  bkg->AddChild(m_MoonSketchArea, true);
  m_MoonSketchArea->m_toolName = "TOOL_TCCrayon";
  m_MoonSketchArea->m_matchAll = 0.7f;
  m_MoonSketchArea->SetCollisionScale(1.2f, 1.2f);
  m_MoonSketchArea->SetOnSketchCompleteCallback([this] { OnMoonDrawComplete(); });
  m_MoonSketchArea->SetOnSketchResetCallback([this] { OnMoonDrawWrong(); });

  m_TowerSketchArea = new TSketchBoard(kArt + "TowerTrace.png", kArt + "brushstroke.png");
  m_TowerSketchArea->SetName("TowerDraw");
  m_TowerSketchArea->Transform()->Position() = P(529, 47);
  bkg->AddChild(m_TowerSketchArea, true);
  m_TowerSketchArea->m_toolName = "TOOL_TCCrayon";
  m_TowerSketchArea->m_matchAll = 0.7f;
  m_TowerSketchArea->SetCollisionScale(1.3f, 1.3f);
  m_TowerSketchArea->m_minDistBetweenPoints = 1.5f;
  m_TowerSketchArea->SetOnSketchCompleteCallback([this] { OnTowerSketchComplete(); });
  m_TowerSketchArea->SetOnSketchResetCallback([this] { OnTowerDrawWrong(); });
  // Hidden until the moon is done, which fixes the order of the two drawings.
  m_TowerSketchArea->Transform()->SetVisible(false);

  BuildFinishDelay(1000.0f);
  // Must stay last: it reaches into the boards, the iris and the lanterns, all of which have to
  // exist by now.
  ApplySaveState();
}

TTheaterCartTowerLevel::~TTheaterCartTowerLevel() {
  // The fade's end handler uses the iris, so it is dropped before anything is freed.
  m_TowerFadeIn->ClearOnStopAnimationListeners(true);
  m_MoonFadeIn.reset();
  m_MoonLightFadeIn.reset();
  m_TowerOutlineFadeIn.reset();
  m_DarknessFadeOut.reset();
  m_TowerFadeIn.reset();
  m_MoonLightFadeOut.reset();
  m_FireLightFadeIn.reset();
}

void TTheaterCartTowerLevel::CreateFlames() {
  for (int32_t i = 0; i < kNumTargets; ++i) {
    const TLanternRow& row = kLanterns[i];
    auto* target = new TTheaterCartTowerTarget(this, i, row.light, row.glowScale);
    target->Transform()->Position() = row.at;
    // Hidden until the iris is placed and ShowFireTargets starts the fades.
    target->Transform()->m_Alpha = 0.0f;
    TTransform* light = target->m_Light->Transform();
    light->Position() = row.lightAt;
    light->Scale() = row.lightScale;
    light->SetRotation(row.lightTurn);
    // Has to follow the assignment of the scale, which would undo the flip. Lantern 2, for
    // example, goes from 0.6 to -0.6 in x and keeps 0.6 in y.
    if (row.mirrored) light->Scale().m_X = -light->Scale().m_X;
    m_Background->AddChild(target, true);
    m_FlamesList.push_back(target);
  }
}

void TTheaterCartTowerLevel::ApplySaveState() {
  // Built on the loading thread too: what the player did comes back without a sound, a
  // task step or an achievement request.
  if (m_SaveState->m_MoonScrivel) ShowMoonTraced();
  // The moon must come first: ShowMoonTraced reveals the tower's board and this call hides it
  // again. In the reverse order the board would lie open over a finished tower.
  if (m_SaveState->m_TowerScrivel) ShowTowerTraced(false);
  int32_t lit = 0;
  for (int32_t i = 0; i < kNumTargets; ++i)
    if (m_SaveState->GetTarget(i)) {
      m_FlamesList[static_cast<size_t>(i)]->LightUpNoCheck();
      ++lit;
    }
  // Only noted here, because the finale plays sounds and completes a task step; OnScreenEnter
  // starts it.
  m_RestoredAllLit = lit == kNumTargets;
}

void TTheaterCartTowerLevel::OnScreenEnter() {
  TTheaterCartStage::OnScreenEnter();
  m_Wave1->StartWaveAnimation();
  m_Wave2->StartWaveAnimation();
  // Brings back the placed iris, the live arm and the lanterns, and stops the popup that the
  // restored tower has set going.
  if (m_SaveState->m_IrisPlaced) m_Iris->PlaceIris();
  PlaySoundEvent("SFX_4WaterLap");
  // Nine lanterns lit in the record: the sunrise and the finale, which nothing else could
  // start any more.
  if (m_RestoredAllLit && !m_Complete) CheckComplete();
}

void TTheaterCartTowerLevel::OnScreenExit() {
  TTheaterCartStage::OnScreenExit();  // a running finale ends at once; the gears stop
  m_Wave1->StopWaveAnimation();
  m_Wave2->StopWaveAnimation();
  StopSoundEvent("SFX_4WaterLap");
}

// The visible result of the moon drawing, shared by play and restore. Anything that belongs to
// play alone goes into OnMoonDrawComplete.
void TTheaterCartTowerLevel::ShowMoonTraced() {
  m_MoonOutline->Transform()->SetVisible(false);
  m_MoonSketchArea->Transform()->SetVisible(false);
  m_MoonFadeIn->StartAnimation();
  m_MoonLightFadeIn->StartAnimation();
  m_TowerOutlineFadeIn->StartAnimation();
  m_DarknessFadeOut->StartAnimation();
  m_TowerSketchArea->Transform()->SetVisible(true);
}

void TTheaterCartTowerLevel::OnMoonDrawComplete() {
  PlaySoundEvent("SFX_4MoonGlow");
  ShowMoonTraced();
  m_SaveState->m_MoonScrivel = true;
  SetTaskStepComplete(kTask, "DRAW_IN_MOON");
  // The achievement asks for a drawing without a single reset. The flag is part of the save state,
  // so leaving the stage and coming back does not clear it; the tower keeps a separate flag.
  if (!m_SaveState->m_MoonTried) {
    MarkSketchDone(kMoonSketch);
    SetAchievementComplete("QuickScrivel");
  }
}

void TTheaterCartTowerLevel::OnMoonDrawWrong() { m_SaveState->m_MoonTried = true; }

// Without the fade the same end handler is called directly, so both ways lead to the tab popping
// up.
void TTheaterCartTowerLevel::ShowTowerTraced(bool fade) {
  m_TowerOutline->Transform()->SetVisible(false);
  m_TowerSketchArea->Transform()->SetVisible(false);
  if (fade)
    m_TowerFadeIn->StartAnimation();
  else
    OnTowerFadeIn();
}

void TTheaterCartTowerLevel::OnTowerSketchComplete() { OnTowerDrawComplete(true); }

void TTheaterCartTowerLevel::OnTowerDrawComplete(bool fade) {
  PlaySoundEvent("SFX_4TowerAppear");
  ShowTowerTraced(fade);
  // Recorded when the fade starts, not when it ends, so a player who leaves in between finds the
  // tower standing.
  m_SaveState->m_TowerScrivel = true;
  SetTaskStepComplete(kTask, "DRAW_IN_TOWER");
  if (!m_SaveState->m_TowerTried) {
    MarkSketchDone(kTowerSketch);
    SetAchievementComplete("QuickScrivel");
  }
}

void TTheaterCartTowerLevel::OnTowerDrawWrong() { m_SaveState->m_TowerTried = true; }

void TTheaterCartTowerLevel::OnTowerFadeIn() {
  // Needed when the fade was skipped, as the iris was built with alpha 0.
  m_Iris->Transform()->m_Alpha = 1.0f;
  m_Iris->ShowTab();
}

void TTheaterCartTowerLevel::ShowFireTargets() {
  for (TTheaterCartTowerTarget* target : m_FlamesList) target->m_FadeIn->StartAnimation();
}

void TTheaterCartTowerLevel::ShootBrush(const TVec3& point, float angle) {
  m_MagicBall->Transform()->SetVisible(true);
  m_MagicBall->Shoot(point, angle);
}

// Runs on each frame of the flight. The loop goes on after a hit, yet one ball cannot light two
// lanterns: the closest pair, 1 and 2, lies 73 by 50 apart, about 88, far more than the small
// circles can bridge.
void TTheaterCartTowerLevel::OnMagicFlying() {
  for (TTheaterCartTowerTarget* target : m_FlamesList) {
    // Lit lanterns no longer stop the ball, so it can fly past them to one behind.
    if (target->m_Hit) continue;
    if (target->CheckCollision(m_MagicBall)) {
      // A hit ends the flight early, through the same stop event as a flight that runs out.
      m_MagicBall->StopAnimation();
      target->LightUp();
    }
  }
}

// Cuts the ball's trail; the next shot starts it again.
void TTheaterCartTowerLevel::OnMagicStop() { m_MagicBall->PauseParticleEmitterGroup(-1); }

// Called after each hit and, for a record with all nine lit, on entering the stage. A single unlit
// lantern ends it without effect.
void TTheaterCartTowerLevel::CheckComplete() {
  for (TTheaterCartTowerTarget* target : m_FlamesList)
    if (!target->m_Hit) return;
  // Keeps OnScreenEnter from starting the finale a second time.
  m_Complete = true;
  PlaySoundEvent("SFX_4Sunrise");
  if (FinishDelay() != nullptr) FinishDelay()->StartAnimation();
  SetItemActiveVisible("TRANS_ToDollMakerExt", false);
  // The two fades overlap: the moonlight goes down while the additive fire light grows, which
  // turns the night into the sunrise.
  m_MoonLightFadeOut->StartAnimation();
  m_FireLightFadeIn->StartAnimation();
  SetTaskStepComplete(kTask, "LIGHT_ALL_LANTERNS");
}
