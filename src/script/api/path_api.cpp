#include "script/api/path_api.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/item_paths.h"
#include "core/keywords.h"
#include "core/level_base.h"
#include "core/level_manager.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/world.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/d3d9_setup.h"
#include "script/api/sound_music_api.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far one call of ItemMouseAvoid or ItemMouseFollow moves the reference point.
constexpr float kMouseStep = 0.01f;

TItemCoreStuff* Current() { return GetWorldItem(CurrentItem); }
TItemCoreStuff* Named(const std::string& itemID) { return GetWorldItem(GetItemKeyword(itemID)); }

// The item's current path; null when its index lies outside the item's paths.
const TItemMove* CurrentPathOf(const TItemCoreStuff& it) {
  if (it.currentMove < 0 || it.currentMove >= it.nbMoves || it.currentMove >= static_cast<int32_t>(it.move.size())) {
    return nullptr;
  }
  return &it.move[static_cast<size_t>(it.currentMove)];
}

// The current pose at time 0 of `step` of the current path.
void PlaceAtStep(TItemCoreStuff& it, int32_t step) {
  TItemPose pose = CurrentPoseOf(it);
  GetItemPathCoord(it, it.currentMove, step, 0.0f, pose);
  SetCurrentPose(it, pose);
}

// The animation id of `step` of the current path; none when the path has no such step.
std::optional<int32_t> StepAnimation(const TItemCoreStuff& it, int32_t step) {
  const TItemMove* path = CurrentPathOf(it);
  if (path == nullptr || step < 0 || step >= static_cast<int32_t>(path->step.size())) return std::nullopt;
  return path->step[static_cast<size_t>(step)].animation.id;
}

void SetPathOf(int32_t index, const std::string& pathID) {
  TItemCoreStuff* it = GetWorldItem(index);
  if (it == nullptr) return;
  const int32_t move = GetMoveKeyword(index, pathID);
  if (move < 0) return;
  it->currentMove = move;
  it->currentStep = 0;
  it->StepChrono = 0.0f;
  it->MoveFinished = false;
  it->MustPlayStartPathEvent = true;
  PlaceAtStep(*it, 0);
  const std::optional<int32_t> animation = StepAnimation(*it, 0);
  if (!animation) return;  // an empty path has no step 0 to take it from
  it->currentAnimation = *animation;
  // An animation id the item cannot hold (an unresolved name) has no first frame.
  if (*animation >= 0 && *animation < kMaxItemAnimations) {
    it->currentFrame = it->animation[static_cast<size_t>(*animation)].FrameStart;
  }
  it->currentFrameChrono = 0.0f;
}

std::string PathNameOf(const TItemCoreStuff* it) {
  if (it == nullptr) return std::string();
  const TItemMove* path = CurrentPathOf(*it);
  return path != nullptr ? path->key.key : std::string();
}

// Round to the nearest integer, halves to the even one. A value no 32-bit integer holds
// gives the processor's "integer indefinite" (the lowest integer), as its conversion does.
int32_t RoundHalfEven(double value) {
  const double r = std::nearbyint(value);
  if (!(r >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
        r <= static_cast<double>(std::numeric_limits<int32_t>::max()))) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(r);
}

float Degrees(float radians) { return static_cast<float>(radians * 180.0 / kPi); }

// A pose or reference field of the item; -1.0 for a missing item.
float FieldOf(const TItemCoreStuff* it, float TItemCoreStuff::*field) { return it != nullptr ? it->*field : -1.0f; }
float AngleOf(const TItemCoreStuff* it) { return it != nullptr ? Degrees(it->Angle) : -1.0f; }
int32_t ScreenX(const TItemCoreStuff* it) { return it != nullptr ? RoundHalfEven(it->X * 1024.0) : -1; }
int32_t ScreenY(const TItemCoreStuff* it) { return it != nullptr ? RoundHalfEven(it->Y * 768.0) : -1; }

void SetReferenceOf(TItemCoreStuff* it, float x, float y, float angle) {
  if (it == nullptr) return;
  it->XStart = x;
  it->YStart = y;
  it->ANStart = angle;
}

void SetReferenceToCurrentOf(TItemCoreStuff* it) {
  if (it == nullptr) return;
  SetReferenceOf(it, it->X, it->Y, Degrees(it->Angle));
}

// Moves the item's reference point one step along the line from the mouse to it:
// away (sign +1) or towards the mouse (sign -1).
void MouseReact(const std::string& itemNameID, float radius, float sign) {
  TItemCoreStuff* it = Named(itemNameID);
  if (it == nullptr) return;
  const float dx = it->XStart - FrameMouseX;
  const float dy = it->YStart - FrameMouseY;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (!(d < radius)) return;
  // On the point itself no way is away or towards.
  if (d <= 0.0f) return;
  it->XStart += sign * kMouseStep * dx / d;
  it->YStart += sign * kMouseStep * dy / d;
}

TLevelSceneGraphManager* Levels() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
}

}  // namespace

// --- paths ---
void SetItemPath(const std::string& itemID, const std::string& pathID) { SetPathOf(GetItemKeyword(itemID), pathID); }

void SetItemPathNode(const std::string& itemID, const std::string& pathID, int32_t nodeID) {
  const int32_t index = GetItemKeyword(itemID);
  SetPathOf(index, pathID);
  TItemCoreStuff* it = GetWorldItem(index);
  if (it == nullptr) return;
  const std::optional<int32_t> animation = StepAnimation(*it, nodeID);
  // The node must be one of the current path's steps; any other names no pose.
  if (!animation) return;
  it->currentStep = nodeID;
  PlaceAtStep(*it, nodeID);
  it->currentAnimation = *animation;
}

void SetPath(const std::string& pathID) { SetPathOf(CurrentItem, pathID); }

std::string GetItemCurrentPath(const std::string& itemID) { return PathNameOf(Named(itemID)); }
std::string GetCurrentPath() { return PathNameOf(Current()); }

int32_t GetItemCurrentPathNode(const std::string& itemID) {
  const TItemCoreStuff* it = Named(itemID);
  return it != nullptr ? it->currentStep : -1;
}
int32_t GetCurrentPathNode() {
  const TItemCoreStuff* it = Current();
  return it != nullptr ? it->currentStep : -1;
}

// --- current pose ---
float GetCurrentX() { return FieldOf(Current(), &TItemCoreStuff::X); }
float GetCurrentY() { return FieldOf(Current(), &TItemCoreStuff::Y); }
int32_t GetCurrentScreenX() { return ScreenX(Current()); }
int32_t GetCurrentScreenY() { return ScreenY(Current()); }
float GetCurrentAngle() { return AngleOf(Current()); }
float GetItemCurrentX(const std::string& itemID) { return FieldOf(Named(itemID), &TItemCoreStuff::X); }
float GetItemCurrentY(const std::string& itemID) { return FieldOf(Named(itemID), &TItemCoreStuff::Y); }
int32_t GetItemCurrentScreenX(const std::string& itemID) { return ScreenX(Named(itemID)); }
int32_t GetItemCurrentScreenY(const std::string& itemID) { return ScreenY(Named(itemID)); }
float GetItemCurrentAngle(const std::string& itemID) { return AngleOf(Named(itemID)); }

// --- reference point ---
float GetReferenceX() { return FieldOf(Current(), &TItemCoreStuff::XStart); }
float GetReferenceY() { return FieldOf(Current(), &TItemCoreStuff::YStart); }
float GetReferenceAngle() { return FieldOf(Current(), &TItemCoreStuff::ANStart); }
float GetItemReferenceX(const std::string& itemID) { return FieldOf(Named(itemID), &TItemCoreStuff::XStart); }
float GetItemReferenceY(const std::string& itemID) { return FieldOf(Named(itemID), &TItemCoreStuff::YStart); }
float GetItemReferenceAngle(const std::string& itemID) { return FieldOf(Named(itemID), &TItemCoreStuff::ANStart); }
void SetReferencePoint(float x, float y, float angle) { SetReferenceOf(Current(), x, y, angle); }
void SetItemReferencePoint(const std::string& itemID, float x, float y, float angle) {
  SetReferenceOf(Named(itemID), x, y, angle);
}
void SetItemReferencePointToCurrentPoint(const std::string& itemID) { SetReferenceToCurrentOf(Named(itemID)); }
void SetReferencePointToCurrentPoint() { SetReferenceToCurrentOf(Current()); }

// --- clipping ---
void EnableClipping() {
  if (TItemCoreStuff* it = Current()) it->MustApplyClipping = true;
}
void DisableClipping() {
  if (TItemCoreStuff* it = Current()) it->MustApplyClipping = false;
}
void SetClipRectangle(int32_t left, int32_t top, int32_t width, int32_t height) {
  TItemCoreStuff* it = Current();
  if (it == nullptr) return;
  it->ClipX = static_cast<float>(left) / 1024.0f;
  it->ClipY = static_cast<float>(top) / 768.0f;
  it->ClipWidth = static_cast<float>(width) / 1024.0f;
  it->ClipHeight = static_cast<float>(height) / 768.0f;
}

// --- mouse ---
float GetMouseX() { return FrameMouseX; }
float GetMouseY() { return FrameMouseY; }

void ItemMouseAvoid(const std::string& itemNameID, float /*centerX*/, float /*centerY*/, float radius) {
  MouseReact(itemNameID, radius, 1.0f);
}
void ItemMouseFollow(const std::string& itemNameID, float /*centerX*/, float /*centerY*/, float radius) {
  MouseReact(itemNameID, radius, -1.0f);
}

// --- moving between locations ---
void MoveToLocation(const std::string& locationID, const std::string& transitionType,
                    const std::string& transitionFrontScreen, float speedFactor, const std::string& transType) {
  // A second request while a move runs (also one made in the same frame) is dropped.
  if (MovingLocation) return;
  MoveProgress = 0.0f;
  MoveDuration = speedFactor;
  MovingLocation = true;

  static const char* const kEases[] = {"TRANSITION_TYPE_ACC_DEC", "TRANSITION_TYPE_ACC", "TRANSITION_TYPE_DEC",
                                       "TRANSITION_TYPE_CONST", "TRANSITION_TYPE_ACC_SQUARED"};
  for (int32_t i = 0; i < 5; ++i) {
    if (transType == kEases[i]) MoveEase = i;
  }

  static const char* const kDirections[] = {"LEFT", "RIGHT", "UP", "DOWN", "FADE"};
  const std::string direction = UpperCaseAscii(TrimText(transitionType));
  MoveDirection = 0;
  for (int32_t i = 0; i < 5; ++i) {
    if (direction == kDirections[i]) MoveDirection = i;
  }
  if (direction == "ZOOM") {
    MoveDirection = 5;
    MoveZoomCentreX = 512.0f;
    MoveZoomCentreY = 384.0f;
    MoveZoomFactor = 1.75f;
    // The adapters that need the work-around draw the zoom badly: they fade instead.
    if (IntelGMAWorkaround) MoveDirection = 4;
  }

  if (TLevelSceneGraphManager* levels = Levels()) {
    TBaseLevelSceneGraph* target = levels->GetCurrentLevelLocation(locationID);
    if (target != nullptr && locationID != transitionFrontScreen) target->OnScreenEnter();
  }
  PlayCurrentLevelMusic();

  WorldLive = true;
  MoveTargetLocation = GetLocationKeyword(locationID);
  MoveMiddleLocation = GetLocationKeyword(transitionFrontScreen);
  LocationMoveStarted = true;
}
