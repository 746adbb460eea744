/*
 * Builds the pop-up pieces of the sunny and the dark kingdom and the animations that move them.
 * Each actor hangs its pictures under a root of its own and prepares its animations in the
 * constructor, from fixed coordinates; they start only with StartTravelAnim or Show. The sunny
 * actors also have Hide, which plays falls that end by hiding the pieces. Trees, moon and statue
 * rise through TTheaterCartRiseWobble, which adds a springy settling, while the other pieces
 * follow plain lines. The destructors free the animations in their bodies, before the base class's
 * destructor runs.
 */
#include "levels/theater_cart_scenery.h"

#include <string>

#include "levels/theater_cart_nodes.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"

namespace {

const std::string kSun = "DATA\\ART\\Chapter3\\Theater_Cart\\Scene1_Kingdom_SUN\\";
const std::string kDark = "DATA\\ART\\Chapter3\\Theater_Cart\\Scene2_Kingdom_DARK\\";

// The pieces lie in one plane, z 0, and y grows downwards, so a rise lowers y.
TVec3 P(float x, float y) { return TVec3(x, y, 0); }

std::unique_ptr<TLinePathTimeAnim> Line(TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms) {
  return std::make_unique<TLinePathTimeAnim>(node, from, to, ms, false, false);
}

// A fall whose end hides the piece (and its light, where it has one).
std::unique_ptr<TLinePathTimeAnim> Fall(TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms,
                                        TBaseSceneNode* light = nullptr) {
  // The listeners run when the fall stops. Nothing in these actors shows a piece again, so a fall
  // is its last act.
  auto fall = Line(node, from, to, ms);
  if (light != nullptr) fall->AddOnStopAnimationListener(new THideSceneNodeListener(light));
  fall->AddOnStopAnimationListener(new THideSceneNodeListener(node));
  return fall;
}

TBaseSceneNode* NewRoot(TBaseSceneNode* actor) {
  auto* root = new TBaseSceneNode();
  actor->AddChild(root, true);
  return root;
}

}  // namespace

TTheaterCartRiseWobble::TTheaterCartRiseWobble(TBaseSceneNode* node, const TVec3& rest, const TVec3& raised,
                                               float riseMs, const TVec3& velocity) {
  // The path plays its parts in the order added: the line takes the piece from rest to raised in
  // riseMs, then the spring works from the same raised point, so the two join without a jump.
  // Start m_Path, not m_Up, or the wobble is lost.
  m_Path = std::make_unique<TAnimationPath>(false);
  m_Up = new TLinePathTimeAnim(node, rest, raised, riseMs, false, false);
  m_Path->AddPathNode(m_Up);
  m_Spring = new TSpring2DAnim(node, 3.0f, 15.0f, 300.0f, raised, 2500.0f, 0.0f, &velocity, 1.0f);
  m_Path->AddPathNode(m_Spring);
}

TTheaterCartRiseWobble::~TTheaterCartRiseWobble() { m_Path.reset(); }

// ---------------------------------------------------------------------------------------
// Sunny trees: rise and wobble, then fall (300 ms each way).

TTheaterCartHappyTrees::TTheaterCartHappyTrees(TBaseSceneNode* stage)
    : m_TheaterCartHappyLevel(stage), m_Root(NewRoot(this)) {
  // The trees are placed exactly where their rises begin, so starting a path causes no jump.
  m_LeftTree = TheaterCartPicture(m_Root, "LeftTree", kSun + "TreeSUN.png", P(90, 569));
  m_RightTree = TheaterCartPicture(m_Root, "RightTree", kSun + "TreesRT.png", P(726, 565));
  // The last argument goes to the spring and points from raised back to rest: 90 - 45 = 45 and 569
  // - 498 = 71.
  m_LeftTreeAnim = std::make_unique<TTheaterCartRiseWobble>(m_LeftTree, P(90, 569), P(45, 498), 300.0f, P(45, 71));
  // Starts from the raised point wherever the wobble has taken the tree, so Hide belongs after the
  // tree has settled.
  m_LeftTreeDown = Fall(m_LeftTree, P(45, 498), P(90, 569), 300.0f);
  m_RightTreeAnim =
      std::make_unique<TTheaterCartRiseWobble>(m_RightTree, P(726, 565), P(726, 440), 300.0f, P(0, 125));
  m_RightTreeDown = Fall(m_RightTree, P(726, 440), P(726, 565), 300.0f);
}

TTheaterCartHappyTrees::~TTheaterCartHappyTrees() {
  m_LeftTreeAnim.reset();
  m_LeftTreeDown.reset();
  m_RightTreeAnim.reset();
  m_RightTreeDown.reset();
}

void TTheaterCartHappyTrees::StartTravelAnim() {
  m_LeftTreeAnim->m_Path->StartAnimation();
  m_RightTreeAnim->m_Path->StartAnimation();
}

void TTheaterCartHappyTrees::Hide() {
  m_LeftTreeDown->StartAnimation();
  m_RightTreeDown->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Sunny flags: the fall starts 5 units right of where the rise ended.

TTheaterCartHappyFlags::TTheaterCartHappyFlags(TBaseSceneNode* stage)
    : m_TheaterCartHappyLevel(stage), m_Root(NewRoot(this)) {
  m_LeftFlag = TheaterCartWarble(m_Root, "LeftFlag", kSun + "Flag2.png", P(373, 345));
  m_RightFlag = TheaterCartWarble(m_Root, "RightFlag", kSun + "FlagsSUN.png", P(621, 350));
  // In one second the left flag moves 373 - 346 = 27 units left and 345 - 229 = 116 up. There is
  // no spring here, so it simply stops at the end of the line.
  m_LeftFlagUp = Line(m_LeftFlag, P(373, 345), P(346, 229), 1000.0f);
  m_LeftFlagDown = Fall(m_LeftFlag, P(351, 229), P(373, 345), 1000.0f);
  m_RightFlagUp = Line(m_RightFlag, P(621, 350), P(653, 257), 1000.0f);
  m_RightFlagDown = Fall(m_RightFlag, P(658, 257), P(621, 350), 1000.0f);
}

TTheaterCartHappyFlags::~TTheaterCartHappyFlags() {
  m_LeftFlagUp.reset();
  m_LeftFlagDown.reset();
  m_RightFlagUp.reset();
  m_RightFlagDown.reset();
}

void TTheaterCartHappyFlags::StartTravelAnim() {
  m_LeftFlagUp->StartAnimation();
  m_RightFlagUp->StartAnimation();
}

void TTheaterCartHappyFlags::Hide() {
  m_LeftFlagDown->StartAnimation();
  m_RightFlagDown->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Sunny flames, each with an additive glow (alpha 0 to -1 in half a second).

TTheaterCartHappyFlames::TTheaterCartHappyFlames(TBaseSceneNode* stage)
    : m_TheaterCartHappyLevel(stage), m_Root(NewRoot(this)) {
  // Makes one glow at double size with alpha 0, the value its fade-in starts from, so there is no
  // jump in brightness.
  auto light = [this](const TVec3& at) {
    TSceneNode* glow = TheaterCartPicture(m_Root, "Light", kSun + "3FlameGlowsAdd_50.png", at);
    glow->Transform()->Scale() = TVec3(2, 2, 1);
    glow->Transform()->m_Alpha = 0.0f;
    return glow;
  };
  // Each glow is added right after its flame, so it comes between that flame and the next one in
  // the child order.
  m_LeftFlame = TheaterCartWarble(m_Root, "LeftFlame", kSun + "FlameLeftWarble.png", P(210, 350));
  m_LeftLight = light(P(58, 194));
  m_MiddleFlame = TheaterCartWarble(m_Root, "MiddleFlame", kSun + "FlameMiddle_Warble.png", P(490, 242));
  m_MiddleLight = light(P(413, 75));
  m_RightFlame = TheaterCartWarble(m_Root, "RightFlame", kSun + "FlameRTWarble.png", P(665, 364));
  m_RightLight = light(P(602, 210));
  // The fade covers a range of 1 at 2 per second, so 1 / 2 = 0.5 s, the same as the 500 ms travel.
  // The last flag picks the direction: false runs from 0 to -1, true back to 0.
  auto fadeIn = [](TSceneNode* glow) { return std::make_unique<TAlphaAnim>(glow, -1.0f, 0.0f, 2.0f, false); };
  auto fadeOut = [](TSceneNode* glow) { return std::make_unique<TAlphaAnim>(glow, -1.0f, 0.0f, 2.0f, true); };
  m_LeftLightFadeIn = fadeIn(m_LeftLight);
  m_MiddleLightFadeIn = fadeIn(m_MiddleLight);
  m_RightLightFadeIn = fadeIn(m_RightLight);
  m_LeftLightFadeOut = fadeOut(m_LeftLight);
  m_MiddleLightFadeOut = fadeOut(m_MiddleLight);
  m_RightLightFadeOut = fadeOut(m_RightLight);
  // Each rise begins 10 units above where the flame was placed.
  m_LeftFlameUp = Line(m_LeftFlame, P(210, 340), P(178, 263), 500.0f);
  m_MiddleFlameUp = Line(m_MiddleFlame, P(490, 232), P(500, 150), 500.0f);
  m_RightFlameUp = Line(m_RightFlame, P(665, 354), P(690, 309), 500.0f);
  // Returns to the start of the rise, (210, 340), not to the spot where the flame was placed,
  // (210, 350). Passing the light hides the glow together with the flame at 500 ms, just as its
  // fade-out is due to end.
  m_LeftFlameDown = Fall(m_LeftFlame, P(178, 263), P(210, 340), 500.0f, m_LeftLight);
  m_MiddleFlameDown = Fall(m_MiddleFlame, P(500, 150), P(490, 232), 500.0f, m_MiddleLight);
  m_RightFlameDown = Fall(m_RightFlame, P(690, 309), P(665, 354), 500.0f, m_RightLight);
}

TTheaterCartHappyFlames::~TTheaterCartHappyFlames() {
  m_LeftLightFadeIn.reset();
  m_MiddleLightFadeIn.reset();
  m_RightLightFadeIn.reset();
  m_LeftLightFadeOut.reset();
  m_MiddleLightFadeOut.reset();
  m_RightLightFadeOut.reset();
  m_LeftFlameUp.reset();
  m_MiddleFlameUp.reset();
  m_RightFlameUp.reset();
  m_LeftFlameDown.reset();
  m_MiddleFlameDown.reset();
  m_RightFlameDown.reset();
}

void TTheaterCartHappyFlames::StartTravelAnim() {
  // Fades and rises are separate animations of equal length, so they stay in step only because
  // they start in the same call.
  m_LeftLightFadeIn->StartAnimation();
  m_MiddleLightFadeIn->StartAnimation();
  m_RightLightFadeIn->StartAnimation();
  m_LeftFlameUp->StartAnimation();
  m_MiddleFlameUp->StartAnimation();
  m_RightFlameUp->StartAnimation();
}

void TTheaterCartHappyFlames::Hide() {
  m_LeftLightFadeOut->StartAnimation();
  m_MiddleLightFadeOut->StartAnimation();
  m_RightLightFadeOut->StartAnimation();
  m_LeftFlameDown->StartAnimation();
  m_MiddleFlameDown->StartAnimation();
  m_RightFlameDown->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Sunny windmills: turning sails, each windmill behind its mask.

TTheaterCartHappyWindmills::TTheaterCartHappyWindmills(TBaseSceneNode* stage)
    : m_TheaterCartHappyLevel(stage), m_Root(NewRoot(this)) {
  // The sails are added before their mask and only the sails get a travel line, so they come up
  // from behind a mask that stays still.
  m_LeftWindmill = TheaterCartPicture(m_Root, "LeftWindmill", kSun + "BothwindmillsSUN.png", P(206, 645));
  // The sails turn about their anchor, so without this they would swing round another point of the
  // picture.
  AnchorAtCentre(m_LeftWindmill);
  m_LeftWindmillMask = TheaterCartPicture(m_Root, "LeftWindmillMask", kSun + "LeftWindmill_MASK.png", P(72, 569));
  m_RightWindmill = TheaterCartPicture(m_Root, "RightWindmill", kSun + "BothwindmillsSUN.png", P(749, 579));
  AnchorAtCentre(m_RightWindmill);
  m_RightWindmillMask = TheaterCartPicture(m_Root, "RightWindmillMask", kSun + "RtWindmill_MASK.png", P(700, 502));
  m_LeftWindmillUp = Line(m_LeftWindmill, P(206, 645), P(131, 538), 1000.0f);
  m_RightWindmillUp = Line(m_RightWindmill, P(749, 579), P(794, 469), 1000.0f);
  m_LeftWindmillDown = Fall(m_LeftWindmill, P(131, 538), P(206, 645), 1000.0f);
  m_RightWindmillDown = Fall(m_RightWindmill, P(794, 469), P(749, 579), 1000.0f);
  // The lines change the position and these change the angle, so both can work on one node at
  // once. The different speeds, 15 and 25, keep the two windmills from turning in step.
  m_LeftRotate = std::make_unique<TRotationAnim>(m_LeftWindmill, 15.0f, false, false, 0.0f);
  m_RightRotate = std::make_unique<TRotationAnim>(m_RightWindmill, 25.0f, true, false, 0.0f);
}

TTheaterCartHappyWindmills::~TTheaterCartHappyWindmills() {
  m_LeftWindmillUp.reset();
  m_RightWindmillUp.reset();
  m_LeftWindmillDown.reset();
  m_RightWindmillDown.reset();
  m_LeftRotate.reset();
  m_RightRotate.reset();
}

void TTheaterCartHappyWindmills::StartTravelAnim() {
  m_LeftRotate->StartAnimation();
  m_RightRotate->StartAnimation();
  m_LeftWindmillUp->StartAnimation();
  m_RightWindmillUp->StartAnimation();
}

void TTheaterCartHappyWindmills::Hide() {
  // Only the falls are started; the rotations are left alone, so the sails still turn on the way
  // down.
  m_RightWindmillDown->StartAnimation();
  m_LeftWindmillDown->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Sunny balloons: after its rise each circles round a centre one radius below the raised
// point, starting from the top of the circle.

TTheaterCartHappyBalloons::TTheaterCartHappyBalloons(TBaseSceneNode* stage)
    : m_TheaterCartHappyLevel(stage), m_Root(NewRoot(this)) {
  // The three balloons share one picture file. The anchor is taken before the scale is set, so it
  // comes from the unscaled picture.
  auto balloon = [this](const char* name, float scale, const TVec3& rest) {
    TSceneNode* node = TheaterCartPicture(m_Root, name, kSun + "3balloonsSUN.png", rest);
    AnchorAtCentre(node);
    node->Transform()->Scale() = TVec3(scale, scale, 1);
    return node;
  };
  m_LeftBalloon = balloon("LeftBalloon", 0.55f, P(202, 461));
  m_MiddleBalloon = balloon("MiddleBalloon", 1.0f, P(636, 353));
  m_RightBalloon = balloon("RightBalloon", 0.55f, P(710, 404));
  m_LeftBalloonUp = Line(m_LeftBalloon, P(202, 461), P(124, 358), 1000.0f);
  m_MiddleBalloonUp = Line(m_MiddleBalloon, P(636, 353), P(727, 82), 1000.0f);
  m_RightBalloonUp = Line(m_RightBalloon, P(710, 404), P(843, 299), 1000.0f);
  // Each rise has its own listener, so a balloon starts circling when its own rise stops, with no
  // separate timer to keep in step.
  m_LeftBalloonUp->AddOnStopAnimationListener([this] { OnLeftUpDone(); });
  m_MiddleBalloonUp->AddOnStopAnimationListener([this] { OnMiddleUpDone(); });
  m_RightBalloonUp->AddOnStopAnimationListener([this] { OnRightUpDone(); });
  m_LeftBalloonDown = Fall(m_LeftBalloon, P(124, 358), P(202, 461), 1000.0f);
  m_MiddleBalloonDown = Fall(m_MiddleBalloon, P(727, 82), P(636, 353), 1000.0f);
  m_RightBalloonDown = Fall(m_RightBalloon, P(843, 299), P(710, 404), 1000.0f);
  auto circle = [](TSceneNode* node, const TVec3& centre, float radius, float lapMs) {
    return std::make_unique<TCirclePathAnim>(node, centre, radius, 0.0f, 360.0f, lapMs, true, false, ELinear);
  };
  // The circle has to pass through the end of the rise or the balloon would jump: 378 - 20 = 358,
  // the y the left balloon rises to. Likewise 112 - 30 = 82 for the middle one and 319 - 20 = 299
  // for the right. Changing a raised point means changing the circle's centre and the start of the
  // fall too.
  m_LeftRotate = circle(m_LeftBalloon, P(124, 378), 20.0f, 8000.0f);
  m_MiddleRotate = circle(m_MiddleBalloon, P(727, 112), 30.0f, 6000.0f);
  m_RightRotate = circle(m_RightBalloon, P(843, 319), 20.0f, 9000.0f);
}

TTheaterCartHappyBalloons::~TTheaterCartHappyBalloons() {
  // A rise freed while running would start a circling on its way out.
  m_LeftBalloonUp->ClearOnStopAnimationListeners(true);
  m_MiddleBalloonUp->ClearOnStopAnimationListeners(true);
  m_RightBalloonUp->ClearOnStopAnimationListeners(true);
  m_LeftBalloonUp.reset();
  m_MiddleBalloonUp.reset();
  m_RightBalloonUp.reset();
  m_LeftBalloonDown.reset();
  m_MiddleBalloonDown.reset();
  m_RightBalloonDown.reset();
  // The circles go after the rises, whose listeners call StartAnimation on them.
  m_LeftRotate.reset();
  m_MiddleRotate.reset();
  m_RightRotate.reset();
}

void TTheaterCartHappyBalloons::StartTravelAnim() {
  m_LeftBalloonUp->StartAnimation();
  m_MiddleBalloonUp->StartAnimation();
  m_RightBalloonUp->StartAnimation();
}

void TTheaterCartHappyBalloons::Hide() {
  m_LeftBalloonDown->StartAnimation();
  m_MiddleBalloonDown->StartAnimation();
  m_RightBalloonDown->StartAnimation();
}

// Reached through the listener set in the constructor; it counts on the balloon being at the
// raised point, where the circle begins.
void TTheaterCartHappyBalloons::OnLeftUpDone() { m_LeftRotate->StartAnimation(); }
void TTheaterCartHappyBalloons::OnMiddleUpDone() { m_MiddleRotate->StartAnimation(); }
void TTheaterCartHappyBalloons::OnRightUpDone() { m_RightRotate->StartAnimation(); }

// ---------------------------------------------------------------------------------------
// The dark kingdom: pieces that only rise.

TTheaterCartDarkMoon::TTheaterCartDarkMoon(TBaseSceneNode* stage)
    : m_TheaterCartDestroyLevel(stage), m_Root(NewRoot(this)) {
  // The node keeps the name the stage's data knows it by.
  m_Moon = TheaterCartPicture(m_Root, "LeftTree", kDark + "moonDark.png", P(307, 354));
  // The moon covers 307 - 195 = 112 units left and 354 - 70 = 284 up in one second, and the same
  // two numbers go to the spring.
  m_MoonAnim = std::make_unique<TTheaterCartRiseWobble>(m_Moon, P(307, 354), P(195, 70), 1000.0f, P(112, 284));
}

TTheaterCartDarkMoon::~TTheaterCartDarkMoon() { m_MoonAnim.reset(); }

void TTheaterCartDarkMoon::Show() { m_MoonAnim->m_Path->StartAnimation(); }

TTheaterCartDarkFlags::TTheaterCartDarkFlags(TBaseSceneNode* stage)
    : m_TheaterCartDestroyLevel(stage), m_Root(NewRoot(this)) {
  m_LeftFlag = TheaterCartWarble(m_Root, "LeftFlag", kDark + "FlagLeftDarkWarble.png", P(373, 345));
  m_RightFlag = TheaterCartWarble(m_Root, "RightFlag", kDark + "FlagRt_DarkWarble.png", P(621, 350));
  // These are the same points the sunny flags rise between, so the dark ones come up in the same
  // places; a change to one pair has to be made to the other if they are to match.
  m_LeftFlagUp = Line(m_LeftFlag, P(373, 345), P(346, 229), 1000.0f);
  m_RightFlagUp = Line(m_RightFlag, P(621, 350), P(653, 257), 1000.0f);
}

TTheaterCartDarkFlags::~TTheaterCartDarkFlags() {
  m_LeftFlagUp.reset();
  m_RightFlagUp.reset();
}

void TTheaterCartDarkFlags::Show() {
  m_LeftFlagUp->StartAnimation();
  m_RightFlagUp->StartAnimation();
}

TTheaterCartDarkFlames::TTheaterCartDarkFlames(TBaseSceneNode* stage)
    : m_TheaterCartDestroyLevel(stage), m_Root(NewRoot(this)) {
  m_LeftFlame = TheaterCartWarble(m_Root, "LeftFlame", kDark + "FlameLowRtDark.png", P(195, 553));
  // The left and right flames share one picture file; only the left one is turned, so the two lean
  // differently.
  m_LeftFlame->Transform()->SetRotation(-100.0f);
  m_MidLeftFlame = TheaterCartWarble(m_Root, "MidLeftFlame", kDark + "FlameTopLeftDark.png", P(253, 360));
  m_MidRightFlame = TheaterCartWarble(m_Root, "MidRightFlame", kDark + "FlameTopLeftDark.png", P(600, 346));
  m_MidRightFlame->Transform()->SetRotation(15.0f);
  m_RightFlame = TheaterCartWarble(m_Root, "RightFlame", kDark + "FlameLowRtDark.png", P(719, 542));
  // These lines move only the position, so the rotations set above last through the rise. The left
  // flame goes 195 - 148 = 47 units left and 553 - 502 = 51 up.
  m_LeftFlameUp = Line(m_LeftFlame, P(195, 553), P(148, 502), 500.0f);
  m_MidLeftFlameUp = Line(m_MidLeftFlame, P(253, 360), P(269, 259), 500.0f);
  m_MidRightFlameUp = Line(m_MidRightFlame, P(600, 346), P(638, 275), 500.0f);
  m_RightFlameUp = Line(m_RightFlame, P(719, 542), P(758, 474), 500.0f);
}

TTheaterCartDarkFlames::~TTheaterCartDarkFlames() {
  m_LeftFlameUp.reset();
  m_MidLeftFlameUp.reset();
  m_MidRightFlameUp.reset();
  m_RightFlameUp.reset();
}

void TTheaterCartDarkFlames::Show() {
  m_LeftFlameUp->StartAnimation();
  m_MidLeftFlameUp->StartAnimation();
  m_MidRightFlameUp->StartAnimation();
  m_RightFlameUp->StartAnimation();
}

TTheaterCartFrontDarkFlame::TTheaterCartFrontDarkFlame(TBaseSceneNode* stage)
    : m_TheaterCartDestroyLevel(stage), m_Root(NewRoot(this)) {
  // Flame and tree are the moving pieces; the mask is added after them and has no animation, so it
  // stays put over them.
  m_Flame = TheaterCartWarble(m_Root, "Flame", kDark + "FrontFireDark.png", P(440, 396));
  m_Tree = TheaterCartPicture(m_Root, "FrontTree", kDark + "BranchesFrontDark.png", P(575, 492));
  m_Mask = TheaterCartPicture(m_Root, "FrontFlameMask", kDark + "FireMaskDark.png", P(516, 492));
  m_FlameUp = Line(m_Flame, P(440, 396), P(460, 331), 500.0f);
  m_TreeAnim = std::make_unique<TTheaterCartRiseWobble>(m_Tree, P(575, 492), P(609, 458), 300.0f, P(-34, 38));
}

TTheaterCartFrontDarkFlame::~TTheaterCartFrontDarkFlame() {
  m_FlameUp.reset();
  m_TreeAnim.reset();
}

void TTheaterCartFrontDarkFlame::Show() {
  // Both start together, but the tree is up after 300 ms and wobbles while the flame still has 200
  // ms to climb.
  m_TreeAnim->m_Path->StartAnimation();
  m_FlameUp->StartAnimation();
}

TTheaterCartDarkTrees::TTheaterCartDarkTrees(TBaseSceneNode* stage)
    : m_TheaterCartDarkLevel(stage), m_Root(NewRoot(this)) {
  // Both trees rise straight up, with x staying at 0 and 746. The left one climbs 594 - 482 = 112
  // units and the right one 586 - 413 = 173 in the same 300 ms, so the right one moves faster.
  m_LeftTree = TheaterCartPicture(m_Root, "LeftTree", kDark + "BranchesLeftDark.png", P(0, 594));
  m_RightTree = TheaterCartPicture(m_Root, "RightTree", kDark + "BranchesRtDark.png", P(746, 586));
  m_LeftTreeAnim = std::make_unique<TTheaterCartRiseWobble>(m_LeftTree, P(0, 594), P(0, 482), 300.0f, P(0, 12));
  m_RightTreeAnim =
      std::make_unique<TTheaterCartRiseWobble>(m_RightTree, P(746, 586), P(746, 413), 300.0f, P(0, 173));
}

TTheaterCartDarkTrees::~TTheaterCartDarkTrees() {
  m_LeftTreeAnim.reset();
  m_RightTreeAnim.reset();
}

void TTheaterCartDarkTrees::Show() {
  m_LeftTreeAnim->m_Path->StartAnimation();
  m_RightTreeAnim->m_Path->StartAnimation();
}

TTheaterCartDarkStatue::TTheaterCartDarkStatue(TBaseSceneNode* stage)
    : m_TheaterCartDestroyLevel(stage), m_Root(NewRoot(this)) {
  // The root itself is placed and animated, so statue and flag move as one. Their own positions
  // are offsets from it: the flag at (58, 45) stands at (459, 387) before the rise and at (459,
  // 77) once the root reaches (401, 32).
  m_Root->Transform()->Position() = P(401, 342);
  m_Statue = TheaterCartPicture(m_Root, "Statue", kDark + "KingStatue.png", P(0, 0));
  m_Flag = TheaterCartWarble(m_Root, "Flag", kDark + "KingFlag_Warble.png", P(58, 45), 0.1f, 0.05f);
  // The first point must equal the position given to the root above, or the whole group would jump
  // when Show runs.
  m_StatueAnim = std::make_unique<TTheaterCartRiseWobble>(m_Root, P(401, 342), P(401, 32), 300.0f, P(0, 12));
}

TTheaterCartDarkStatue::~TTheaterCartDarkStatue() { m_StatueAnim.reset(); }

void TTheaterCartDarkStatue::Show() { m_StatueAnim->m_Path->StartAnimation(); }
