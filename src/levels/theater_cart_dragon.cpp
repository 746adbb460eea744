/*
 * Builds the dragon stage and runs it from the first missing piece to the finale. A press on a hot
 * spot goes through PlacePiece; on success the piece is shown, its flag is set in the save record,
 * and CheckAllPiecesPlaced calls the stage's OnDragonComplete once the three flags are set. The
 * puppet and its stage share that record, so pieces fitted earlier count when the stage is built
 * again. Fire takes a second path: the random timer or a click on the head calls the puppet's
 * ShootFireball, which works the jaw and hands the mouth's position to the stage, owner of the one
 * reusable fireball. The free functions build the fireball and jaw animations and return raw
 * pointers to parts that the path owns.
 */
#include "levels/theater_cart_dragon.h"

#include <string>

#include "core/cursor.h"
#include "core/records/theater_cart_records.h"
#include "core/world_inventory.h"
#include "levels/theater_cart_sea_sky.h"
#include "platform/matrices.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Theater_Cart\\Scene2_Dragon\\";
const char* const kStencilMask = "data\\Art\\Minigames\\skip\\stencil.jpg";
const char* const kTask = "TASK_THEATER_CART";
// PlacePiece accepts an item of this name on each of the three hot spots, whatever tool the spot
// asks for.
const char* const kDeveloperItem = "debug";
constexpr int32_t kPuzzleCursor = 13;

TVec3 P(float x, float y) { return TVec3(x, y, 0); }

float Width(TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// An invisible clickable box with the puzzle cursor.
TBaseSceneNode* HotSpot(TBaseSceneNode* parent, const TVec3& position, const TVec3& boxMin, const TVec3& boxMax,
                        const std::string& name) {
  auto* spot = new TBaseSceneNode();
  spot->SetName(name);
  spot->Transform()->Position() = position;
  // The box corners are relative to the spot's own position, so a box from (0, 0) to a picture's
  // width and height covers that picture when both stand at the same place.
  spot->AddBoundingVolume(new TBoundingBox(boxMin, boxMax, name), 0);
  spot->m_IsExecutingMouseEvents = true;
  spot->m_CursorID = kPuzzleCursor;
  parent->AddChild(spot, true);
  return spot;
}

void MakeClickable(TSceneNode* node) {
  node->AddFrameBoundingFrame(0, false);
  node->m_IsExecutingMouseEvents = true;
}

}  // namespace

// The path owns both parts, so the pointers handed back through fade and flight are valid only as
// long as the returned path lives.
std::unique_ptr<TAnimationPath> TheaterCartFireBallFlight(TBaseSceneNode* fireBall, TAlphaAnim*& fade,
                                                          TVectorTimePathAnim*& flight) {
  // The 4.0 is a speed in alpha per second: going from 0 to 1 takes 1 / 4 = 0.25 s.
  fade = new TAlphaAnim(fireBall, 0.0f, 1.0f, 4.0f, true);
  // The zero offset is a placeholder; SetDirection and SetDistance below give the flight its real
  // course.
  flight = new TVectorTimePathAnim(fireBall, P(0, 0), 300.0f, false, true);
  flight->SetEaseType(EEaseIn);
  flight->SetDirection(125.0f);
  flight->SetDistance(300.0f);
  auto path = std::make_unique<TAnimationPath>(fade, false);
  path->AddPathNode(flight);
  return path;
}

TBaseSceneNode* TheaterCartFireBallNode(TBaseSceneNode* parent) {
  auto* ball = new TBaseSceneNode();
  ball->SetName("FireBall");
  // Hidden and at alpha 0 until the first shot: ShootFireBall makes the node visible and the fade
  // then raises its alpha.
  ball->Transform()->SetVisible(false);
  ball->Transform()->m_Alpha = 0.0f;
  ball->AddParticleEmitter("TheaterCartFireball", "DragonFireball", nullptr, true, true, false);
  parent->AddChild(ball, true);
  return ball;
}

// The two moves are equal and opposite, 30 to the left and 30 back, so the jaw ends where it
// began. Change one offset and the jaw creeps a little further with each shot. A full run lasts
// 250 + 300 + 500 = 1050 ms.
std::unique_ptr<TAnimationPath> TheaterCartJawPath(TSceneNode* mouth, TVectorTimePathAnim*& open, TDelayAnim*& wait,
                                                   TVectorTimePathAnim*& close) {
  open = new TVectorTimePathAnim(mouth, P(-30, 0), 250.0f, false, false);
  open->SetEaseType(EEaseInAndOut);
  wait = new TDelayAnim(false, 300.0f);
  close = new TVectorTimePathAnim(mouth, P(30, 0), 500.0f, false, false);
  close->SetEaseType(EEaseInAndOut);
  auto path = std::make_unique<TAnimationPath>(open, false);
  path->AddPathNode(wait);
  path->AddPathNode(close);
  return path;
}

// ---------------------------------------------------------------------------------------
// Ship, kingdom and volcano

TTheaterCartTraveller::TTheaterCartTraveller(TTheaterCartDragonLevel* stage, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_TheaterCartDragonLevel(stage) {
  m_Root = new TBaseSceneNode();
  AddChild(m_Root, true);
}

TTheaterCartTraveller::~TTheaterCartTraveller() { m_TravelOutAnim.reset(); }

// The slide starts from the position the node has now, so the position must be set before this
// call. Each subclass calls it in its constructor, because StartTravelAnim uses the animation
// without a null check.
void TTheaterCartTraveller::SetTravel(const TVec3& to, float durationMs) {
  m_TravelOutAnim =
      std::make_unique<TLinePathTimeAnim>(this, Transform()->Position(), to, durationMs, false, false);
  m_TravelOutAnim->SetEaseType(EEaseInAndOut);
}

void TTheaterCartTraveller::StartTravelAnim() { m_TravelOutAnim->StartAnimation(); }

TTheaterCartShip::TTheaterCartShip(TTheaterCartDragonLevel* stage) : TTheaterCartTraveller(stage, P(815, 464)) {
  m_Ship = TheaterCartPicture(m_Root, "Ship", kArt + "Ship.png", P(0, 0));
  MakeClickable(m_Ship);
  // Eleven seconds is also the stage's finish delay, so the ship, like the kingdom, reaches its
  // place just as that delay runs out.
  SetTravel(P(250, 464), 11000.0f);
}

TTheaterCartKingdom::TTheaterCartKingdom(TTheaterCartDragonLevel* stage)
    : TTheaterCartTraveller(stage, P(3000, 475)) {
  m_Kingdom = TheaterCartPicture(m_Root, "Kingdom", kArt + "kingdom.png", P(0, 0));
  MakeClickable(m_Kingdom);
  SetTravel(P(700, 475), 11000.0f);
}

TTheaterCartVolcano::TTheaterCartVolcano(TTheaterCartDragonLevel* stage)
    : TTheaterCartTraveller(stage, P(505, 481)) {
  m_Lava = TheaterCartPicture(m_Root, "Lava", kArt + "Volcanosplash.png", P(154, 9));
  m_Volcano = TheaterCartPicture(m_Root, "Volcano", kArt + "volcano.png", P(0, 0));
  MakeClickable(m_Volcano);
  m_Volcano->SetOnMouseLeftButtonPressCallBackFunction([this] { Erupt(); });
  // The splash climbs 143 units in half a second, from y 9 to y -134, and then fades from 1 to 0
  // at 2.0 per second, another half second.
  m_LavaPathUp = new TVectorTimePathAnim(m_Lava, P(0, -143), 500.0f, false, false);
  m_LavaPathUp->SetEaseType(EEaseOut);
  m_LavaAlphaOutAnim = new TAlphaAnim(m_Lava, 0.0f, 1.0f, 2.0f, false);
  m_EruptionAnim = std::make_unique<TAnimationPath>(m_LavaPathUp, false);
  m_EruptionAnim->AddPathNode(m_LavaAlphaOutAnim);
  // The target depends on the picture's width so that the right edge ends at x -205, wholly past
  // the left edge: a volcano 300 wide goes to -505. It must be computed after m_Volcano is
  // created.
  SetTravel(P(-205.0f - Width(m_Volcano), 481), 7500.0f);
}

TTheaterCartVolcano::~TTheaterCartVolcano() { m_EruptionAnim.reset(); }

// A press during a running eruption starts it over. The old run is stopped first so that it can't
// go on moving the splash after the reset.
void TTheaterCartVolcano::Erupt() {
  PlaySoundEvent("SFX_2Volcano");
  m_EruptionAnim->StopAllAnimation();
  // A finished run leaves the splash 143 units up and transparent, so height and alpha go back to
  // their starting values. The 9 must match the y given to the picture in the constructor.
  m_Lava->Transform()->Position().m_Y = 9;
  m_Lava->Transform()->m_Alpha = 1.0f;
  m_EruptionAnim->StartPath(0);
}

// ---------------------------------------------------------------------------------------
// The puppet

TTheaterCartDragon::TTheaterCartDragon(TTheaterCartDragonLevel* stage)
    : TBaseSceneNode(P(117, 30), nullptr),
      m_TheaterCartDragonLevel(stage),
      m_SaveState(stage->SaveState()) {
  // The head, wing and lance are built hidden with their hot spots active. The record is not
  // applied here; the stage does that through ApplySaveState once the puppet is complete.
  m_Root = new TBaseSceneNode();
  AddChild(m_Root, true);

  m_Spear = TheaterCartPicture(m_Root, "Spear", kArt + "Lance.png", P(405, 215));
  m_Spear->Transform()->SetVisible(false);

  // The banner is drawn only through the stencil, whose mask starts as a band under the
  // banner's bottom edge and grows upwards as it unrolls.
  m_SpearFlag = TheaterCartWarble(nullptr, "Flag", kArt + "bannerUndraws.png", P(490, 156), 0.3f, 0.1f);
  m_SpearFlag->m_HorizontalAnchor = ERight;
  m_SpearFlag->Transform()->SetVisible(false);
  m_Stencil = new TStencilSceneNode(kStencilMask, m_SpearFlag);
  m_Root->AddChild(m_Stencil, true);
  {
    const float w = Width(m_SpearFlag), h = Height(m_SpearFlag);
    TTransform* mask = m_Stencil->MaskSceneNode()->Transform();
    mask->Position() = P(490, 156 + h);
    // The mask covers two units per unit of scale, so half the banner's size covers it fully. It
    // starts just below the banner and so reveals nothing: a banner 200 high puts the mask's top
    // at 156 + 200 = 356.
    mask->Scale() = TVec3(w / 2.0f, h / 2.0f, 1);
  }
  // The timer serves as a clock: its frame listener redraws the mask from the time left, over half
  // a second.
  m_UnrollDelay = std::make_unique<TDelayAnim>(false, 500.0f, [this] { OnUnrollDone(); });
  m_UnrollDelay->AddOnFrameListener([this] { UpdateUnroll(); });

  m_Body = TheaterCartPicture(m_Root, "Body", kArt + "Dragon.png", P(0, 0));

  // Head and jaw hang on one node, so they nod together about its pivot while the jaw can still
  // slide on its own.
  m_HeadRoot = new TBaseSceneNode();
  m_HeadRoot->Transform()->Position() = P(484, 255);
  m_HeadRoot->Transform()->Pivot() = P(11, 73);
  m_HeadRoot->Transform()->SetRotation(-10);
  m_HeadRoot->Transform()->SetVisible(false);
  m_Root->AddChild(m_HeadRoot, true);
  m_Head = TheaterCartPicture(m_HeadRoot, "Head", kArt + "Head.png", P(0, 0));
  MakeClickable(m_Head);
  m_Head->SetOnMouseLeftButtonPressCallBackFunction([this] { ShootFireball(); });
  m_Mouth = TheaterCartPicture(m_HeadRoot, "Mouth", kArt + "LowJaw.png", P(43, 100));
  // The spot hangs on m_Root and not on the hidden head node, and takes the head's place and size,
  // so the gap can be clicked before the head is there. It needs m_Head to exist for its
  // measurements.
  m_HeadOutline = HotSpot(m_Root, P(484, 255), P(0, 0), P(Width(m_Head), Height(m_Head)), "HeadOutline");
  m_HeadOutline->SetOnMouseLeftButtonPressCallBackFunction([this] { OnHeadHotSpotPressed(); });

  m_Wing = TheaterCartPicture(m_Root, "Wing", kArt + "Wing.png", P(229, 30));
  m_Wing->Transform()->Pivot() = P(153, 234);
  m_Wing->Transform()->SetRotation(-5);
  m_Wing->Transform()->SetVisible(false);
  m_WingOutline = HotSpot(m_Root, P(229, 30), P(0, 0), P(Width(m_Wing), Height(m_Wing)), "WingOutline");
  m_WingOutline->SetOnMouseLeftButtonPressCallBackFunction([this] { OnWingHotSpotPressed(); });

  // The lance's box is widened by 10 units on each side to make a thin target easier to hit: a
  // picture 30 wide gets a box 50 wide.
  m_SpearOutline =
      HotSpot(m_Root, P(405, 215), P(-10, -10), P(Width(m_Spear) + 10, Height(m_Spear) + 10), "SpearOutline");
  m_SpearOutline->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSpearHotSpotPressed(); });

  m_HeadRotationAnim = std::make_unique<TRotateByTimeAnim>(m_HeadRoot, 20.0f, 2000.0f, EEaseInAndOut, true, true);
  m_WingRotationAnim = std::make_unique<TRotateByTimeAnim>(m_Wing, 10.0f, 500.0f, EEaseInAndOut, true, true);
  // The bob moves the puppet itself, so the body, the fitted pieces and the remaining hot spots
  // move together. It takes 500 ms, the same as a wing stroke, which keeps the two in step.
  m_DragonBobAnim = std::make_unique<TVectorTimePathAnim>(this, P(-3, 10), 500.0f, true, true);
  m_DragonBobAnim->SetEaseType(EEaseInAndOut);

  m_ShootFireBallAnim = TheaterCartJawPath(m_Mouth, m_ShootFireBallMouthOpenAnim, m_ShootFireBallDelayAnim,
                                           m_ShootFireBallMouthCloseAnim);

  // Each wait is picked anew from the seeded generator when a period starts.
  m_ShootFireballTriggerListener = new TTriggerListenerListener(true, [this] { ShootFireball(); }, false);
  m_FireDelay = std::make_unique<TDelayAnim>(m_ShootFireballTriggerListener, 3000.0f, 7000.0f, true);
}

TTheaterCartDragon::~TTheaterCartDragon() {
  // This must come before m_FireDelay is reset, since the timer frees the listener and the pointer
  // is dead after that.
  m_ShootFireballTriggerListener->m_TriggerListener = false;
  m_FireDelay.reset();
  // The callbacks are cleared first so that the timer's end can't call into a puppet that is being
  // torn down.
  m_UnrollDelay->ClearOnStopAnimationListeners(true);
  m_UnrollDelay.reset();
  m_ShootFireBallAnim.reset();
  m_HeadRotationAnim.reset();
  m_WingRotationAnim.reset();
  m_DragonBobAnim.reset();
}

// Used both when a piece is placed and when the record is restored, so it plays no sound and
// writes nothing to the record; the press handlers do that. Hiding the outline keeps the piece
// from being placed twice and leaves clicks to the head itself, which shoots.
void TTheaterCartDragon::ShowHead() {
  m_HeadRoot->Transform()->SetVisible(true);
  m_HeadRotationAnim->StartAnimation();
  m_HeadOutline->Transform()->SetVisible(false);
}

void TTheaterCartDragon::ShowWing() {
  m_Wing->Transform()->SetVisible(true);
  m_WingRotationAnim->StartAnimation();
  // The bob belongs to the wing: without it the puppet hangs still, even with the head nodding.
  m_DragonBobAnim->StartAnimation();
  m_WingOutline->Transform()->SetVisible(false);
}

void TTheaterCartDragon::ShowSpear() {
  m_Spear->Transform()->SetVisible(true);
  m_SpearFlag->Transform()->SetVisible(true);
  // The unroll starts here for a restored lance too, so its banner unrolls again when the stage is
  // built.
  m_UnrollDelay->StartAnimation();
  m_SpearOutline->Transform()->SetVisible(false);
}

void TTheaterCartDragon::ApplySaveState() {
  if (m_SaveState->m_DragonHeadPlaced) ShowHead();
  if (m_SaveState->m_DragonWingPlaced) ShowWing();
  if (m_SaveState->m_SpearPlaced) ShowSpear();
}

void TTheaterCartDragon::OnScreenEnter() {
  // The swings turn by an amount and not to an angle, and OnScreenExit may have stopped them
  // halfway, so both parts return to a known pose first. From -30 the head's 20 reaches -10; from
  // -5 the wing's 10 reaches 5.
  m_HeadRoot->Transform()->SetRotation(-30);
  m_Wing->Transform()->SetRotation(-5);
  if (m_SaveState->m_DragonHeadPlaced) m_HeadRotationAnim->StartAnimation();
  if (m_SaveState->m_DragonWingPlaced) {
    PlaySoundEvent("SFX_2WingFlap");
    m_WingRotationAnim->StartAnimation();
    m_DragonBobAnim->StartAnimation();
  }
  // The timer runs even while the head is missing; ShootFireball does nothing until the head is
  // visible.
  m_FireDelay->StartAnimation();
}

void TTheaterCartDragon::OnScreenExit() {
  StopSoundEvent("SFX_2WingFlap");
  StopSoundEvent("SFX_2Banner");
  m_HeadRotationAnim->StopAnimation();
  m_WingRotationAnim->StopAnimation();
  m_DragonBobAnim->StopAnimation();
  m_FireDelay->StopAnimation();
}

void TTheaterCartDragon::ShootFireball() {
  // The timer and the head's click share this guard. A shot asked for while the jaw still moves is
  // dropped, not queued.
  if (!m_HeadRoot->Transform()->Visible() || m_ShootFireBallAnim->IsRunning()) return;
  PlaySoundEvent("SFX_2FireballGrowl");
  m_ShootFireBallAnim->StartPath(0);
  // The nod and the bob may have moved the head since its matrix was last computed. The point (90,
  // 150) is in the head picture's own coordinates, so with a fresh matrix the fireball starts at
  // the mouth at any angle.
  m_Head->ForceUpdateWorldMatrix();
  m_TheaterCartDragonLevel->ShootFireBall(m_Head->WorldMatrix().Transform(90, 150, 0));
}

bool TTheaterCartDragon::PlacePiece(const char* tool, const char* needTip, const char* wrongTip) {
  const std::string held = GetItemNameOnCursor();
  if (held == tool || held == kDeveloperItem) {
    // Removes the item actually held, which may be the developer item and not the tool.
    RemoveItemFromPlayerInventory(held);
    return true;
  }
  if (held.empty()) {
    ShowTip(needTip);
  } else {
    ShowTip(wrongTip);
    // A wrong item is also taken off the cursor, while an empty hand only gets the tip. In both
    // cases the result is false and the callers stop before touching the record.
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  }
  return false;
}

void TTheaterCartDragon::OnHeadHotSpotPressed() {
  if (!PlacePiece("TOOL_TCDragonHead", "TIP_TheaterCart_DragonHead_NeedHead", "TIP_TheaterCart_DragonHead_WrongTool"))
    return;
  PlaySoundEvent("SFX_2PlaceDragonHead");
  ShowHead();
  // The flag must be set before CheckAllPiecesPlaced, which reads the record: with the order
  // reversed, the third piece would not start the finale. The wing and the lance follow the same
  // order.
  m_SaveState->m_DragonHeadPlaced = true;
  CheckAllPiecesPlaced();
  SetTaskStepComplete(kTask, "USE_DRAGON_HEAD");
}

void TTheaterCartDragon::OnWingHotSpotPressed() {
  if (!PlacePiece("TOOL_TCDragonWing", "TIP_TheaterCart_DragonWing_NeedWing", "TIP_TheaterCart_DragonWing_WrongTool"))
    return;
  PlaySoundEvent("SFX_2PlaceWing");
  // ShowWing is silent, so the flapping sound starts here; for a wing restored from the record
  // OnScreenEnter starts it.
  PlaySoundEvent("SFX_2WingFlap");
  ShowWing();
  m_SaveState->m_DragonWingPlaced = true;
  CheckAllPiecesPlaced();
  SetTaskStepComplete(kTask, "USE_DRAGON_WING");
}

void TTheaterCartDragon::OnSpearHotSpotPressed() {
  if (!PlacePiece("TOOL_TCLance", "TIP_TheaterCart_Spear_NeedSpear", "TIP_TheaterCart_Spear_WrongTool")) return;
  PlaySoundEvent("SFX_2PlaceLance");
  PlaySoundEvent("SFX_2Banner");
  ShowSpear();
  m_SaveState->m_SpearPlaced = true;
  CheckAllPiecesPlaced();
  SetTaskStepComplete(kTask, "USE_LANCE");
}

// The pieces may come in any order, since each handler ends up here and the flags alone decide.
void TTheaterCartDragon::CheckAllPiecesPlaced() {
  if (m_SaveState->m_DragonHeadPlaced && m_SaveState->m_DragonWingPlaced && m_SaveState->m_SpearPlaced)
    m_TheaterCartDragonLevel->OnDragonComplete();
}

void TTheaterCartDragon::UpdateUnroll() {
  const float duration = m_UnrollDelay->m_Duration;
  // The part of the unroll that is done, from 0 to 1. A zero duration counts as done, which avoids
  // dividing by zero.
  const float p = duration > 0.0f ? (duration - m_UnrollDelay->m_TimeLeft) / duration : 1.0f;
  const float h = Height(m_SpearFlag);
  const float y = m_SpearFlag->Transform()->Position().m_Y;
  TTransform* mask = m_Stencil->MaskSceneNode()->Transform();
  mask->Scale().m_Y = h * p / 2.0f;
  // The top moves up as the band grows, so the bottom edge stays put. With y 156, height 200 and a
  // quarter done, the scale is 25, the band 50 high and its top at 306; the bottom stays at 356.
  mask->Position().m_Y = y + h - 2.0f * mask->Scale().m_Y;
}

// ---------------------------------------------------------------------------------------
// The stage

TTheaterCartDragonLevel::TTheaterCartDragonLevel(TTheaterCartLevel* cartLevel)
    : TTheaterCartStage(cartLevel, "DragonStage") {
  m_EmptyBackground = TheaterCartPicture(m_Root, "EmptyBackground", kArt + "BKG.png", P(0, 0));
  BuildGears(m_EmptyBackground, kArt + "gearForBoth.png", kArt + "gearMask.png", P(717, 103));

  m_Ship = new TTheaterCartShip(this);
  m_Root->AddChild(m_Ship, true);
  m_Volcano = new TTheaterCartVolcano(this);
  m_Root->AddChild(m_Volcano, true);
  m_Kingdom = new TTheaterCartKingdom(this);
  m_Root->AddChild(m_Kingdom, true);
  // Waves are numbered from 1 but stored from 0, so m_Waves[1] holds wave 2.
  m_Waves[1] = new TTheaterCartWave(2, P(0, 465));
  m_Root->AddChild(m_Waves[1], true);
  m_Waves[0] = new TTheaterCartWave(1, P(0, 558));
  m_Root->AddChild(m_Waves[0], true);
  m_Clouds[0] = new TTheaterCartCloud(1, P(-185, 192), P(339, 192));
  m_Clouds[1] = new TTheaterCartCloud(2, P(789, 106), P(596, 105));
  m_Clouds[2] = new TTheaterCartCloud(3, P(-158, 12), P(139, 12));
  for (TTheaterCartCloud* cloud : m_Clouds) m_Root->AddChild(cloud, true);

  m_FireBall = TheaterCartFireBallNode(m_Root);

  m_Dragon = new TTheaterCartDragon(this);
  m_Root->AddChild(m_Dragon, true);

  BuildFinishDelay(11000.0f);

  m_FireBallAnim = TheaterCartFireBallFlight(m_FireBall, m_FireBallAlphaAnim, m_FireBallPathAnim);
  m_FireBallAnim->AddOnStopAnimationListener([this] { OnFireBallPathFinished(); });

  // Comes last because it passes straight to m_Dragon, which must be built by then.
  ApplySaveState();
}

TTheaterCartDragonLevel::~TTheaterCartDragonLevel() {
  if (FinishDelay() != nullptr && FinishDelay()->IsRunning()) FinishDelay()->StopAnimation();
  // The listener goes before the path is stopped, or the stop could call OnFireBallPathFinished
  // while the stage is being destroyed.
  m_FireBallAnim->ClearOnStopAnimationListeners(true);
  m_FireBallAnim->StopAllAnimation();
  m_FireBallAnim.reset();
}

void TTheaterCartDragonLevel::ApplySaveState() { m_Dragon->ApplySaveState(); }

void TTheaterCartDragonLevel::OnScreenEnter() {
  PlaySoundEvent("SFX_2WavesLoop");
  TTheaterCartStage::OnScreenEnter();
  m_Waves[1]->StartWaveAnimation();
  m_Waves[0]->StartWaveAnimation();
  m_Dragon->OnScreenEnter();
  // A record with the whole dragon (saved during the finale) would otherwise leave the
  // stage idle with no hot spot left and the curtain never falling: the finale starts.
  if (!m_Travelled && m_SaveState->m_DragonHeadPlaced && m_SaveState->m_DragonWingPlaced &&
      m_SaveState->m_SpearPlaced)
    OnDragonComplete();
}

void TTheaterCartDragonLevel::OnScreenExit() {
  StopSoundEvent("SFX_2WavesLoop");
  TTheaterCartStage::OnScreenExit();  // a running finale ends at once; the gears stop
  m_Waves[1]->StopWaveAnimation();
  m_Waves[0]->StopWaveAnimation();
  m_Dragon->OnScreenExit();
  m_FireBallPathAnim->StopAnimation();
}

void TTheaterCartDragonLevel::OnDragonComplete() {
  // OnScreenEnter checks this flag, so coming back to the same stage doesn't start the finale a
  // second time.
  m_Travelled = true;
  StartFinale();
  m_Waves[1]->StartTravelAnim();
  m_Waves[0]->StartTravelAnim();
  m_Dragon->StartTravelAnim();
  // The volcano is gone after 7.5 s, while the ship and the kingdom slide on for the full 11 s.
  m_Volcano->StartTravelAnim();
  m_Ship->StartTravelAnim();
  m_Kingdom->StartTravelAnim();
}

void TTheaterCartDragonLevel::ShootFireBall(const TVec3& point) {
  // There is one fireball node, so a new shot cuts off the one in flight. The old path must stop
  // before the ball is moved, or it would go on steering it.
  m_FireBallAnim->StopAllAnimation();
  m_FireBall->Transform()->Position() = point;
  m_FireBall->Transform()->SetVisible(true);
  m_FireBall->Transform()->m_Alpha = 0.0f;
  m_FireBallAnim->StartPath(0);
  // Started after the old path is stopped, because the end of a flight pauses the emitter and
  // would otherwise silence the new shot.
  m_FireBall->StartParticleEmitterGroup(-1);
}

// Pauses the emitter and leaves the node visible where it landed; the next shot moves it and
// starts the emitter again.
void TTheaterCartDragonLevel::OnFireBallPathFinished() { m_FireBall->PauseParticleEmitterGroup(-1); }
