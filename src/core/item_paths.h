#pragma once
// Item paths: the pose of an item at a point of one of its paths, linear between nodes
// or along cubic Bezier segments, and the per-update step that moves an item from node
// to node and raises its path events.
#include "platform/factorials.h"  // the Bezier paths read the shared factorial table
#include <cstdint>
#include <functional>
#include <string>

struct TItemCoreStuff;

// A pose: position as fractions of the design screen, angle in radians, scale factors,
// alpha 0..1, darkness and tint bytes.
struct TItemPose {
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
  float zoomx = 0.0f;
  float zoomy = 0.0f;
  float alpha = 0.0f;
  uint8_t darkness = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// The pose of the item at fraction frac (0..1) of step `step` of path `move`. A path
// index outside the item's paths gives its start pose (the tint left as it was); an
// empty path, or a step outside the path, leaves the outputs untouched.
void GetItemPathCoord(const TItemCoreStuff& item, int32_t move, int32_t step, float frac, TItemPose& pose);
void GetLinearPathCoord(const TItemCoreStuff& item, int32_t move, int32_t step, float frac, TItemPose& pose);
void GetBezierPathCoord(const TItemCoreStuff& item, int32_t move, int32_t step, float frac, TItemPose& pose);
// The same for item number `item` of the current screen set, with the outputs of the
// script interface; an item that is not there leaves them untouched.
void GetItemPathCoord(int32_t item, int32_t move, int32_t step, float frac, float& x, float& y, float& angle,
                      float& zoomx, float& zoomy, float& alpha, uint8_t& darkness, uint8_t& red, uint8_t& green,
                      uint8_t& blue);

// The item's current pose fields (X, Y, Angle, SizeX, SizeY, Alpha, Darkness, Red,
// Green, Blue) as a pose, and back.
TItemPose CurrentPoseOf(const TItemCoreStuff& item);
void SetCurrentPose(TItemCoreStuff& item, const TItemPose& pose);

// The script events of the paths. The world sets the current item and runs the item's
// procedure; an unset callback raises nothing. Events are raised only for items whose
// flag for the event is set.
struct TItemPathEvents {
  std::function<void(int32_t item, const std::string& moveName)> OnPathStart;
  std::function<void(int32_t item, const std::string& moveName)> OnPathEnd;
  std::function<void(int32_t item, const std::string& moveName, int32_t step)> OnPathNodeReach;
  std::function<void(int32_t item, const std::string& animationName, int32_t frame)> OnAnimationFrame;
};

// Path start, part of each world update before the step: raises ONPATHSTART, then
// ONPATHNODEREACH and ONANIMATIONFRAME, when the item must play its path start.
void PlayItemPathStart(int32_t item, const TItemPathEvents& events);
// Path step of item number `item` of the current screen set for a frame of elapsedMs.
void StepItemPath(int32_t item, float elapsedMs, const TItemPathEvents& events);
