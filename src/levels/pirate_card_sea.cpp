/*
 * Moves the sharks and the wave bands of the card. Each shark crosses the screen along a lane, and
 * the end of a crossing calls the manager, which picks a new lane, side and speed and starts the
 * same shark again. A flag on the shark's stop listener tells a finished crossing from a
 * deliberate stop, so it must be cleared before the path is stopped or freed. The manager keeps
 * the table of open lanes and reads the record to leave killed sharks out. The waves stand apart
 * from this and only sway, bob and scroll.
 */
#include "levels/pirate_card_sea.h"

#include <cmath>
#include <string>

#include "core/records/pirate_card_records.h"
#include "levels/pirate_card_level.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/transform.h"

namespace {

const std::string kArt = "data\\ART\\Chapter1\\Pirate_Card\\";

// The y of each lane, nearest first.
constexpr float kLaneY[TPirateCardSharkManager::kNumLanes] = {631, 551, 517, 517, 512};

}  // namespace

// ---------------------------------------------------------------------------------------
// Shark

TPirateCardShark::TPirateCardShark(int32_t id, TPirateCardSharkManager* manager)
    : TSceneNode("Shark", kArt + "shark" + std::to_string(id) + ".png", false, true),
      m_PirateCardSharkManager(manager),
      m_ID(id) {
  AddFrameBoundingFrame(0, false);
  // StartLinePathAnim replaces the direction, distance and duration given here before it starts
  // the path.
  m_VectorPathAnim = std::make_unique<TVectorTimePathAnim>(this, TVec3(-1024, 0, 0), 5000.0f, false, false);
  // Armed at every start; the stop listener runs on every stop, and only an armed one
  // leads to the next crossing.
  m_TriggerOnVectorPathAnimFinishedListener =
      new TTriggerListenerListener(true, [this] { OnVectorPathFinished(); }, false);
  m_VectorPathAnim->AddOnStopAnimationListener(m_TriggerOnVectorPathAnimFinishedListener);
  m_BobAnim = std::make_unique<TVectorTimePathAnim>(this, TVec3(0, 6, 0), 800.0f, true, true);
  m_BobAnim->SetEaseType(EEaseInAndOut);
  // At 2.0 a second the shark is gone after half a second, and the listener then hides the node.
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, false);
  m_FadeOutAnim->AddOnStopAnimationListener(new THideSceneNodeListener(this));
}

// Disarmed first, because freeing a running path runs its stop listener, and an armed one would
// ask the manager for a new crossing in the middle of destruction.
TPirateCardShark::~TPirateCardShark() {
  m_TriggerOnVectorPathAnimFinishedListener->m_TriggerListener = false;
  m_FadeOutAnim.reset();
  m_BobAnim.reset();
  m_VectorPathAnim.reset();
}

// Disarms before the base class takes the node down, so a stop on the way cannot start another
// crossing.
void TPirateCardShark::PrepDestroy() {
  m_TriggerOnVectorPathAnimFinishedListener->m_TriggerListener = false;
  TSceneNode::PrepDestroy();
}

bool TPirateCardShark::IsArmed() const { return m_TriggerOnVectorPathAnimFinishedListener->m_TriggerListener; }

// The sign of the distance gives the direction. For -1024 the image is not flipped, the direction
// is (-1, 0, 0) and the path length is 1024; a positive distance flips the image and heads right.
void TPirateCardShark::StartLinePathAnim(const TVec3& start, float distance, float durationMs) {
  m_TriggerOnVectorPathAnimFinishedListener->m_TriggerListener = true;
  m_Transform->Position().Copy(start);
  m_Transform->m_FlipX = distance > 0;
  m_VectorPathAnim->SetDirection(distance > 0 ? 1.0f : -1.0f, 0.0f, 0.0f);
  m_VectorPathAnim->SetDistance(std::fabs(distance));
  m_VectorPathAnim->SetDuration(durationMs);
  m_VectorPathAnim->StartAnimation();
}

// Closes the loop: the manager answers by calling StartLinePathAnim on this same shark, which arms
// the listener again.
void TPirateCardShark::OnVectorPathFinished() { m_PirateCardSharkManager->StartSharkAnimation(m_ID); }

void TPirateCardShark::StopAllAnimations() {
  m_BobAnim->StopAnimation();
  // Must come before the stop on the next line, or stopping the shark would send it straight off
  // on a new crossing.
  m_TriggerOnVectorPathAnimFinishedListener->m_TriggerListener = false;
  m_VectorPathAnim->StopAnimation();
}

void TPirateCardShark::PauseAllAnimations() {
  m_BobAnim->SetIsPaused(true);
  m_VectorPathAnim->SetIsPaused(true);
}

void TPirateCardShark::UnpauseAllAnimations() {
  m_BobAnim->SetIsPaused(false);
  m_VectorPathAnim->SetIsPaused(false);
}

// Stopping first makes the shark fade on the spot where it was hit. The record is not written here
// and the lane is not opened again.
void TPirateCardShark::KillShark() {
  StopAllAnimations();
  m_FadeOutAnim->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Shark manager

TPirateCardSharkManager::TPirateCardSharkManager(TPirateCardLevel* level)
    : m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  // Gives sharks 1 to 3 the lanes 1 to 3 to begin with. The level puts them under its lane nodes,
  // so those must exist before the manager is built.
  for (int32_t id = 1; id <= 3; ++id) {
    auto* shark = new TPirateCardShark(id, this);
    m_Shark[static_cast<size_t>(id - 1)] = shark;
    level->ChangeSharkLayer(shark, id);
  }
  // Every lane can be entered from x 0 or x 1024, so a crossing of 1024 leads from one start point
  // to the other.
  for (int32_t lane = 0; lane < kNumLanes; ++lane) {
    m_SharkLayerIsOpen[static_cast<size_t>(lane)] = true;
    m_SharkLeftPosition[static_cast<size_t>(lane)] = TVec3(0, kLaneY[lane], 0);
    m_SharkRightPosition[static_cast<size_t>(lane)] = TVec3(1024, kLaneY[lane], 0);
  }
}

TPirateCardSharkManager::~TPirateCardSharkManager() {
  for (TPirateCardShark*& shark : m_Shark) {
    delete shark;  // leaves its lane node
    shark = nullptr;
  }
}

// Ids count from 1 and the array from 0; an id outside 1 to 3 gives null.
TPirateCardShark* TPirateCardSharkManager::GetShark(int32_t id) const {
  if (id < 1 || id > 3) return nullptr;
  return m_Shark[static_cast<size_t>(id - 1)];
}

// Hides the sharks recorded as killed and leaves the others alone, so starting those is up to the
// caller.
void TPirateCardSharkManager::ApplySaveState() {
  if (m_SaveState == nullptr) return;
  for (int32_t id = 1; id <= 3; ++id) {
    if (!m_SaveState->GetSharkKilled(id)) continue;
    TPirateCardShark* shark = GetShark(id);
    shark->StopAllAnimations();
    shark->Transform()->SetVisible(false);
  }
}

// Starts at a random lane and steps on to the next open one, wrapping at the end: from lane 3 with
// 3 and 4 taken it goes to 4, then to 0.
int32_t TPirateCardSharkManager::GetRandomLayer() {
  // With three sharks in five lanes at least two lanes are open, so the walk ends.
  int32_t lane = Random(kNumLanes);
  for (int32_t tries = 0; tries < kNumLanes && !m_SharkLayerIsOpen[static_cast<size_t>(lane)]; ++tries)
    lane = (lane + 1) % kNumLanes;
  // Taken already at the choice; StartSharkAnimation opens it again when the shark next sets off.
  m_SharkLayerIsOpen[static_cast<size_t>(lane)] = false;
  return lane;
}

void TPirateCardSharkManager::GetRandomStartParam(int32_t& lane, TVec3& start, float& distance, float& durationMs) {
  lane = GetRandomLayer();
  if (Random(2) == 0) {
    start = m_SharkLeftPosition[static_cast<size_t>(lane)];
    distance = 1024.0f;
  } else {
    start = m_SharkRightPosition[static_cast<size_t>(lane)];
    distance = -1024.0f;
  }
  // Gives 9 to 15 seconds for a crossing, as Random() without an argument yields a fraction from 0
  // to 1.
  durationMs = 9000.0f + Random() * 6000.0f;
}

// Opens the shark's old lane before choosing, so it may draw the same one again; a negative lane
// means it has none. The record is not checked, so callers must not pass a killed shark.
void TPirateCardSharkManager::StartSharkAnimation(int32_t id) {
  TPirateCardShark* shark = GetShark(id);
  if (shark == nullptr) return;
  if (shark->CurrentLayer() >= 0) m_SharkLayerIsOpen[static_cast<size_t>(shark->CurrentLayer())] = true;
  int32_t lane = 0;
  TVec3 start;
  float distance = 0;
  float duration = 0;
  GetRandomStartParam(lane, start, distance, duration);
  m_PirateCardLevel->ChangeSharkLayer(shark, lane);
  shark->StartLinePathAnim(start, distance, duration);
}

void TPirateCardSharkManager::StopSharkAnimation(int32_t id) {
  if (TPirateCardShark* shark = GetShark(id)) shark->StopAllAnimations();
}

void TPirateCardSharkManager::PauseSharkAnimation(int32_t id) {
  if (TPirateCardShark* shark = GetShark(id)) shark->PauseAllAnimations();
}

void TPirateCardSharkManager::UnpauseSharkAnimation(int32_t id) {
  if (TPirateCardShark* shark = GetShark(id)) shark->UnpauseAllAnimations();
}

// Killed sharks are skipped because one that is still fading would otherwise stop another ball. If
// several overlap at the point, the lowest id wins; a miss gives null.
TPirateCardShark* TPirateCardSharkManager::CheckCollisionWithShark(const TVec3& position) {
  for (int32_t id = 1; id <= 3; ++id) {
    if (m_SaveState != nullptr && m_SaveState->GetSharkKilled(id)) continue;
    TPirateCardShark* shark = GetShark(id);
    if (shark->CheckCollision(position)) return shark;
  }
  return nullptr;
}

void TPirateCardSharkManager::PrepDestroy() {
  for (TPirateCardShark* shark : m_Shark)
    if (shark != nullptr) shark->PrepDestroy();
}

// ---------------------------------------------------------------------------------------
// Wave

TPirateCardWave::TPirateCardWave(int32_t id, const TVec3& position) : TBaseSceneNode(position, nullptr), m_ID(id) {
  const std::string visual = "Wave" + std::to_string(id);
  const std::string file = kArt + "wave" + std::to_string(id) + ".png";
  // Two copies of one image let the band scroll without a gap; the second stays hidden until
  // StartSailAnim.
  m_Wave1 = new TSceneNode(visual, file, TVec3(0, 0, 0), this, true);
  m_Wave2 = new TSceneNode(visual, file, TVec3(0, 0, 0), this, true);
  m_Wave2->Transform()->SetVisible(false);
  // Odd bands sway left first, even ones right; the deeper bands move slower.
  const float sway = (id % 2 == 1) ? -1.0f : 1.0f;
  // Whole-number division pairs the bands: ids 1 to 5 give 1, 2, 2, 3, 3, so the sideways sway
  // takes 2, 4, 4, 6 and 6 seconds and the bobbing half of that.
  const float slow = static_cast<float>(id / 2 + 1);
  m_LeftRightAnim = std::make_unique<TVectorTimePathAnim>(this, TVec3(sway * 20, 0, 0), slow * 2000, true, true);
  m_LeftRightAnim->SetEaseType(EEaseInAndOut);
  m_UpDownAnim = std::make_unique<TVectorTimePathAnim>(this, TVec3(0, 10, 0), slow * 1000, true, true);
  m_UpDownAnim->SetEaseType(EEaseInAndOut);
  m_ScrollingAnim = std::make_unique<TImageScrollingAnim>(m_Wave1, m_Wave2, static_cast<float>(id) * 20000, true,
                                                          22000.0f, false, false);
  m_ScrollingAnim->SetEaseType(EEaseInAndOut);
}

TPirateCardWave::~TPirateCardWave() {
  m_ScrollingAnim.reset();
  m_UpDownAnim.reset();
  m_LeftRightAnim.reset();
}

void TPirateCardWave::StartWaveAnimation() {
  m_UpDownAnim->StartAnimation();
  m_LeftRightAnim->StartAnimation();
}

// The scroll moves the two child images while sway and bob move the parent node, so they add up
// and can run together.
void TPirateCardWave::StartSailAnim() {
  m_ScrollingAnim->StartAnimation();
  m_Wave2->Transform()->SetVisible(true);
}

void TPirateCardWave::StopAllAnimations() {
  m_UpDownAnim->StopAnimation();
  m_LeftRightAnim->StopAnimation();
  m_ScrollingAnim->StopAnimation();
}

// Includes the scroll whether or not the ship is sailing, so the caller need not know.
void TPirateCardWave::PauseAllAnimations() {
  m_UpDownAnim->SetIsPaused(true);
  m_LeftRightAnim->SetIsPaused(true);
  m_ScrollingAnim->SetIsPaused(true);
}

void TPirateCardWave::UnpauseallAnimations() {
  m_UpDownAnim->SetIsPaused(false);
  m_LeftRightAnim->SetIsPaused(false);
  m_ScrollingAnim->SetIsPaused(false);
}
