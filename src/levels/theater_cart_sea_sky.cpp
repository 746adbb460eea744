/*
 * Builds the wave strips, clouds and storm of the cart's stages and starts their motions on
 * request. Constructors hang the pictures under the actor and prepare the animations without
 * running them; a stage then calls the start methods. The storm is the one part that keeps itself
 * going: Show slides two clouds in, the end of the first slide starts three flashes, and from then
 * on each flash and its delay start one another. The trigger flags on the stop listeners decide
 * whether an ended slide or flash is passed on, so they must be armed before the clouds arrive.
 */
#include "levels/theater_cart_sea_sky.h"

#include <string>

#include "levels/theater_cart_nodes.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/sound_manager.h"

namespace {

const std::string kCart = "DATA\\ART\\Chapter3\\Theater_Cart\\";
const std::string kTower = kCart + "Scene3_Tower\\";
const std::string kTowerTop = kCart + "Scene4_TowerTop\\";
const std::string kDark = kCart + "Scene2_Kingdom_DARK\\";
const char* const kThunder = "SFX_3Lightning";

TVec3 P(float x, float y) { return TVec3(x, y, 0); }

// Used in the initialiser lists of the actors: the base node is complete by then, so it can
// already take a child before the constructor body runs.
TBaseSceneNode* NewRoot(TBaseSceneNode* actor) {
  auto* root = new TBaseSceneNode();
  actor->AddChild(root, true);
  return root;
}

// A one-way motion that waits for StartAnimation. Callers pass the spot where the node already
// stands as the start, so that it sets off without a jump.
std::unique_ptr<TLinePathTimeAnim> Move(TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms,
                                        EEaseType ease) {
  auto move = std::make_unique<TLinePathTimeAnim>(node, from, to, ms, false, false);
  move->SetEaseType(ease);
  return move;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Waves

TTheaterCartTowerWave::TTheaterCartTowerWave(int32_t number, const TVec3& position)
    : TTheaterCartTowerWave(number, position, kTower + "Wave" + std::to_string(number) + ".png") {}

// Both strip classes end up here with their own picture. The picture is added twice at the same
// spot; the second copy matters to the scrolling strip, which needs a pair.
TTheaterCartTowerWave::TTheaterCartTowerWave(int32_t number, const TVec3& position, const std::string& image)
    : TBaseSceneNode(position, nullptr), m_ID(number) {
  const std::string name = "Wave" + std::to_string(number);
  m_Wave1 = TheaterCartPicture(this, name, image, P(0, 0));
  m_Wave2 = TheaterCartPicture(this, name, image, P(0, 0));
  const float d = (number % 2 != 0) ? -1.0f : 1.0f;
  // The integer division comes before the cast, so strips pair up: 1 gives 1, 2 and 3 give 2, 4
  // gives 3. Strip 3 thus bobs in 2 x 0.5 x 2000 = 2000 ms and swings to -20 in 4000 ms, while
  // strip 2 keeps the same times but swings to +20.
  const float k = static_cast<float>(number / 2 + 1);
  // Both motions drive this same node and are given as displacements, not as end points, so the
  // bob and the swing can be combined around the strip's position.
  m_UpDownAnim = std::make_unique<TVectorTimePathAnim>(this, P(0, 10), k * 0.5f * 2000.0f, true, true);
  m_UpDownAnim->SetEaseType(EEaseInAndOut);
  m_LeftRightAnim = std::make_unique<TVectorTimePathAnim>(this, P(20 * d, 0), k * 0.5f * 4000.0f, true, true);
  m_LeftRightAnim->SetEaseType(EEaseInAndOut);
}

// The motions point at this node, so they are freed while it is still whole.
TTheaterCartTowerWave::~TTheaterCartTowerWave() {
  m_UpDownAnim.reset();
  m_LeftRightAnim.reset();
}

void TTheaterCartTowerWave::StartWaveAnimation() {
  m_UpDownAnim->StartAnimation();
  m_LeftRightAnim->StartAnimation();
}

void TTheaterCartTowerWave::StopWaveAnimation() {
  m_UpDownAnim->StopAnimation();
  m_LeftRightAnim->StopAnimation();
}

TTheaterCartWave::TTheaterCartWave(int32_t number, const TVec3& position)
    : TTheaterCartTowerWave(number, position, kCart + "Scene2_Dragon\\wave" + std::to_string(number) + ".png") {
  // The base constructor has already made the two copies that scroll as a pair. Strip 1 gets 1 x
  // 0.1 x 200000 = 20000 ms a cycle and strip 3 gets 60000, so higher numbers drift more slowly.
  m_ScrollingAnim = std::make_unique<TImageScrollingAnim>(m_Wave1, m_Wave2, static_cast<float>(number) * 0.1f * 200000.0f,
                                                          true, 11000.0f, false, false);
  m_ScrollingAnim->SetEaseType(EEaseInAndOut);
}

TTheaterCartWave::~TTheaterCartWave() { m_ScrollingAnim.reset(); }

void TTheaterCartWave::StartTravelAnim() {
  m_ScrollingAnim->StartAnimation();
  // The second copy covers the gap that the first one leaves while scrolling, so it is made
  // visible here whatever its state was.
  m_Wave2->Transform()->SetVisible(true);
}

// ---------------------------------------------------------------------------------------
// Clouds

TTheaterCartCloud::TTheaterCartCloud(int32_t number, const TVec3& start, const TVec3& end)
    : TBaseSceneNode(start, nullptr), m_ID(number), m_Root(NewRoot(this)) {
  m_Cloud = TheaterCartPicture(m_Root, "Cloud", "data\\ART\\Chapter3\\Theater_Cart\\AMB_cloud" + std::to_string(number) + ".png",
                               P(0, 0));
  // The motion acts on the actor itself and the picture sits at 0,0 below it, so start and end are
  // the positions of the picture too.
  m_EntranceAnim = Move(this, start, end, 7000.0f, EEaseInAndOut);
}

TTheaterCartCloud::~TTheaterCartCloud() { m_EntranceAnim.reset(); }

TTheaterCartTowerClouds::TTheaterCartTowerClouds(TBaseSceneNode* stage)
    : m_TheaterCartTowerLevel(stage), m_Root(NewRoot(this)) {
  m_Cloud1 = TheaterCartPicture(m_Root, "Cloud1", kTower + "Cloud1.png", P(406, 147));
  m_Cloud2 = TheaterCartPicture(m_Root, "Cloud2", kTower + "Cloud2.png", P(150, 163));
  // The third cloud reuses the second picture at another place, here and on the tower top.
  m_Cloud3 = TheaterCartPicture(m_Root, "Cloud3", kTower + "Cloud2.png", P(589, 272));
}

TTheaterCartTowerTopClouds::TTheaterCartTowerTopClouds(TBaseSceneNode* stage)
    : m_TheaterCartTowerTopLevel(stage), m_Root(NewRoot(this)) {
  m_Cloud1 = TheaterCartPicture(m_Root, "Cloud1", kTowerTop + "Cloud1.png", P(457, 147));
  m_Cloud2 = TheaterCartPicture(m_Root, "Cloud2", kTowerTop + "Cloud2.png", P(249, 162));
  m_Cloud3 = TheaterCartPicture(m_Root, "Cloud3", kTowerTop + "Cloud2.png", P(475, 272));
  // The start points repeat the positions given above and must change with them. The clouds travel
  // 229 right, 218 left and 328 right in the same second, so the third is the fastest.
  m_Cloud1Out = Move(m_Cloud1, P(457, 147), P(686, 147), 1000.0f, ELinear);
  m_Cloud2Out = Move(m_Cloud2, P(249, 162), P(31, 162), 1000.0f, ELinear);
  m_Cloud3Out = Move(m_Cloud3, P(475, 272), P(803, 272), 1000.0f, ELinear);
}

TTheaterCartTowerTopClouds::~TTheaterCartTowerTopClouds() {
  m_Cloud1Out.reset();
  m_Cloud2Out.reset();
  m_Cloud3Out.reset();
}

void TTheaterCartTowerTopClouds::MoveOut() {
  m_Cloud1Out->StartAnimation();
  m_Cloud2Out->StartAnimation();
  m_Cloud3Out->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// The storm

TTheaterCartDarkClouds::TTheaterCartDarkClouds(TBaseSceneNode* stage)
    : m_Root(NewRoot(this)), m_TheaterCartDestroyLevel(stage) {
  auto flash = [this](const char* name, const char* image, const TVec3& at) {
    TSceneNode* node = TheaterCartPicture(m_Root, name, kDark + image, at);
    // A flash stays unseen until its pulse drives the alpha.
    node->Transform()->m_Alpha = 0.0f;
    return node;
  };
  // The first flash shows the second picture and the second the first.
  m_Lightning1 = flash("Lightning1", "Lightning2Dark.png", P(336, 185));
  m_Lightning2 = flash("Lightning2", "Lightning1Dark.png", P(750, 233));
  m_Lightning3 = flash("Lightning3", "Lightning3Dark.png", P(500, 187));
  m_Cloud1 = TheaterCartPicture(m_Root, "Cloud1", kDark + "BothCloudDark.png", P(-424, -75));
  m_Cloud2 = TheaterCartPicture(m_Root, "Cloud2", kDark + "BothCloudDark.png", P(842, -28));
  m_Cloud1Enter = Move(m_Cloud1, P(-424, -75), P(-70, -75), 3000.0f, EEaseInAndOut);
  m_Cloud2Enter = Move(m_Cloud2, P(842, -28), P(436, -28), 3000.0f, EEaseInAndOut);
  // One listener is enough because both slides take 3000 ms; a second one would start the thunder
  // and the flashes twice. The pointer is kept so that the trigger can be switched later, and it
  // is valid only as long as the first slide lives.
  m_cloudListenerListener = new TTriggerListenerListener(true, [this] { OnCloudsEntered(); }, false);
  m_Cloud1Enter->AddOnStopAnimationListener(m_cloudListenerListener);

  auto pulse = [](TSceneNode* node) {
    // The alpha moves between -0.8 and -0.1; negative values draw the picture additively, as
    // light.
    return std::make_unique<TAlphaRandomAnim>(node, -0.8f, -0.1f, 30.0f, 75.0f, true, 500.0f, true, 0.0f);
  };
  m_Lightning1PulsateAnim = pulse(m_Lightning1);
  m_TriggerListenerListener1 = new TTriggerListenerListener(true, [this] { OnLightning1End(); }, false);
  m_Lightning1PulsateAnim->AddOnStopAnimationListener(m_TriggerListenerListener1);
  // The 0 is a placeholder: FlashEnded sets the real wait before each start.
  m_Lightning1DelayAnim = std::make_unique<TDelayAnim>(false, 0.0f, [this] { OnDelay1End(); });
  m_Lightning2PulsateAnim = pulse(m_Lightning2);
  m_TriggerListenerListener2 = new TTriggerListenerListener(true, [this] { OnLightning2End(); }, false);
  m_Lightning2PulsateAnim->AddOnStopAnimationListener(m_TriggerListenerListener2);
  m_Lightning2DelayAnim = std::make_unique<TDelayAnim>(false, 0.0f, [this] { OnDelay2End(); });
  m_Lightning3PulsateAnim = pulse(m_Lightning3);
  m_TriggerListenerListener3 = new TTriggerListenerListener(true, [this] { OnLightning3End(); }, false);
  m_Lightning3PulsateAnim->AddOnStopAnimationListener(m_TriggerListenerListener3);
  m_Lightning3DelayAnim = std::make_unique<TDelayAnim>(false, 0.0f, [this] { OnDelay3End(); });
}

TTheaterCartDarkClouds::~TTheaterCartDarkClouds() {
  // A delay's end is not guarded by a trigger: it goes first, with its listener, so that
  // nothing it would start runs on a storm half freed.
  for (TDelayAnim* delay : {m_Lightning1DelayAnim.get(), m_Lightning2DelayAnim.get(), m_Lightning3DelayAnim.get()})
    delay->ClearOnStopAnimationListeners(true);
  m_Lightning1DelayAnim.reset();
  m_Lightning2DelayAnim.reset();
  m_Lightning3DelayAnim.reset();
  // Writes through listeners that belong to the first slide and the pulses, so it must run before
  // those are freed. Disarming also matters because the delays are gone: a flash end passed on now
  // would reach FlashEnded with a null delay.
  OnLeaveScreen();
  m_Lightning1PulsateAnim.reset();
  m_Lightning2PulsateAnim.reset();
  m_Lightning3PulsateAnim.reset();
  m_Cloud1Enter.reset();
  m_Cloud2Enter.reset();
}

// Does not arm anything. If the triggers are off when the first cloud arrives, the clouds stay in
// place and no lightning follows.
void TTheaterCartDarkClouds::Show() {
  m_Cloud1Enter->StartAnimation();
  m_Cloud2Enter->StartAnimation();
}

void TTheaterCartDarkClouds::OnShowScreen() {
  m_cloudListenerListener->m_TriggerListener = true;
  m_TriggerListenerListener1->m_TriggerListener = true;
  m_TriggerListenerListener2->m_TriggerListener = true;
  m_TriggerListenerListener3->m_TriggerListener = true;
}

// Stops no animation. A running flash plays out and its end is dropped; a delay already counting
// still leads to one more flash, after which that chain rests. OnShowScreen opens the gate again
// but does not restart a chain that has come to rest.
void TTheaterCartDarkClouds::OnLeaveScreen() {
  m_cloudListenerListener->m_TriggerListener = false;
  m_TriggerListenerListener1->m_TriggerListener = false;
  m_TriggerListenerListener2->m_TriggerListener = false;
  m_TriggerListenerListener3->m_TriggerListener = false;
}

// One thunder serves all three first flashes. After this each flash follows its own chain and
// brings its own thunder.
void TTheaterCartDarkClouds::OnCloudsEntered() {
  PlaySoundEvent(kThunder);
  m_Lightning1PulsateAnim->StartAnimation();
  m_Lightning2PulsateAnim->StartAnimation();
  m_Lightning3PulsateAnim->StartAnimation();
}

// A flash is over: wait a random 0..7999 ms before the next one.
void TTheaterCartDarkClouds::FlashEnded(TDelayAnim* delay) {
  // Must be set before the start, or the wait would repeat the previous length, which is 0 the
  // first time.
  delay->SetDuration(static_cast<float>(Random(8000)));
  delay->StartAnimation();
}

void TTheaterCartDarkClouds::Flash(TAlphaRandomAnim* pulse) {
  PlaySoundEvent(kThunder);
  pulse->StartAnimation();
}

// These six handlers close three independent loops: the end of flash n starts delay n, and the end
// of delay n starts flash n. The random waits soon pull the three apart.
void TTheaterCartDarkClouds::OnLightning1End() { FlashEnded(m_Lightning1DelayAnim.get()); }
void TTheaterCartDarkClouds::OnLightning2End() { FlashEnded(m_Lightning2DelayAnim.get()); }
void TTheaterCartDarkClouds::OnLightning3End() { FlashEnded(m_Lightning3DelayAnim.get()); }
void TTheaterCartDarkClouds::OnDelay1End() { Flash(m_Lightning1PulsateAnim.get()); }
void TTheaterCartDarkClouds::OnDelay2End() { Flash(m_Lightning2PulsateAnim.get()); }
void TTheaterCartDarkClouds::OnDelay3End() { Flash(m_Lightning3PulsateAnim.get()); }
