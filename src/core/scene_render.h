#pragma once
// Drawing the current screen set: its three layers (0 background, 1 main ground, 2
// foreground), each with its backdrop, its items in z-order interleaved with the current
// level object's own nodes, the items' emitters and the level video; the move between two
// locations (slides, a fade through black, a zoom); and the operations that warm or free
// the screen set's images. Positions are fractions of the 1024 x 768 design screen.
// Main thread only.
#include <cstdint>
#include <vector>

// The move between two locations (besides MovingLocation, MoveTargetLocation and
// MoveMiddleLocation of the world). The scene screen advances MoveProgress (0..1).
extern float MoveProgress;
// 0 ACC_DEC, 1 ACC, 2 DEC, 3 CONST, 4 ACC_SQUARED.
extern int32_t MoveEase;
// 0 LEFT, 1 RIGHT, 2 UP, 3 DOWN, 4 FADE, 5 ZOOM.
extern int32_t MoveDirection;
// Centre in design pixels and final zoom of a ZOOM move.
extern float MoveZoomCentreX;
extern float MoveZoomCentreY;
extern float MoveZoomFactor;
// The z-order at which the level video is drawn among its trigger item's layer;
// -65536: not drawn by the scene.
constexpr int32_t VideoZOrderHidden = -65536;
extern int32_t VideoZOrder;

// The eased move progress for progress t; 0 for an unknown ease.
float EasedMoveProgress(int32_t ease, float t);

void RenderScene(int32_t displayMask);
void RenderLayer(uint8_t layer, int32_t location, float dx, float dy, int32_t displayMask, bool withItems);
// Angle in radians; the colour already darkened.
void RenderItem(int32_t item, int32_t animation, int32_t frame, float x, float y, float angle, float sizeX,
                float sizeY, float alpha, int32_t red, int32_t green, int32_t blue);

// One item of a layer's drawing order.
struct TItemZPair {
  int32_t zOrder;
  int32_t index;
};
// Sorts pairs[lo..hi] by descending z-order. The order it leaves among equal z-orders is
// part of how scenes look (which of two items is on top), so it is kept as it is.
void QuickSortItems(std::vector<TItemZPair>& pairs, int32_t lo, int32_t hi);

// Frees the current location's main image when it is loaded on demand.
void PurgeOnDemandVisuals();
// Draws every image of the screen set once off-screen, so that its texture is uploaded
// before it is first seen.
void PrecacheSceneImages();
// The same for the current frame image of every item of the move's target location.
void PrecacheLocationImages();
