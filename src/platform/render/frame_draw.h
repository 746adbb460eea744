#pragma once
// The frame (begin, clear, end), the rendering rectangle, and sprite and line drawing by
// rectangle or by transform, on every back end.
//
// Positions are in the drawing space: 0..1 across the current target, origin top left,
// y down. On the hardware back ends the rendering rectangle is the viewport (the whole
// drawing space maps onto it); on the software back end it is a clip rectangle in pixels.
// Per frame: BeginRendering, ClearScreen, drawing, EndRendering. A stencil mask:
// EnableStencilBuffer, RenderSpriteToStencil, the masked drawing, DisableStencilBuffer.
//
// Main thread only.
#include <cstdint>

class TMatrix;
class TVec3;
struct TSprite;

struct TRenderRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The rectangle as last given to SetRenderingRectangle, before limiting.
extern TRenderRect RequestedRenderRect;
// The one saved rectangle of PushRenderingRectangle.
extern TRenderRect SavedRenderRect;
// The software picture is available for drawing in this frame.
extern bool FrameLocked;

void BeginRendering();
void EndRendering();
// Colour values 0..1. Clears the rendering rectangle; on the software back end only the
// colour channels switched on (SetVideoFilter) are written.
void ClearScreen(float red, float green, float blue, float alpha);

// Fractions of the picture.
void SetRenderingRectangle(float x, float y, float width, float height);
void PushRenderingRectangle();
void PopRenderingRectangle();

void RenderSprite(float x, float y, float width, float height, float alpha, bool filtered, TSprite* sprite);
void RenderSpriteColoured(float x, float y, float width, float height, float alpha, uint8_t red, uint8_t green,
                          uint8_t blue, bool filtered, TSprite* sprite);
// The sprite's sub-rectangle (u, v, uWidth, vHeight as fractions of the image) shown in
// the rectangle (x, y, width, height).
void RenderSpriteSubArea(float x, float y, float width, float height, float u, float v, float uWidth, float vHeight,
                         float alpha, bool flipX, bool flipY, bool filtered, uint8_t red, uint8_t green, uint8_t blue,
                         TSprite* sprite);
// By transform: corner k of the image at (corners[2k], corners[2k+1]) in fractions of its
// size, transformed by the world matrix and divided by the reference size. uvs holds the
// four (u, v) pairs (transformed by uvMatrix when given), depths four values, normals
// four (nx, ny, nz) triples. snap rounds the transformed corners; outline draws them in
// red.
void RenderSprite(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha, bool filtered,
                  int32_t refWidth, int32_t refHeight, const TMatrix& world, TSprite* sprite, const float* corners,
                  const TMatrix* uvMatrix, const float* uvs, const float* depths, const float* normals, bool snap,
                  bool outline);
void RenderSpriteToStencil(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha, bool filtered,
                           int32_t refWidth, int32_t refHeight, const TMatrix& world, TSprite* sprite,
                           const float* corners, const TMatrix* uvMatrix, const float* uvs, const float* depths,
                           const float* normals);
// Centre, angle in radians, size on the screen in fractions of it.
void RenderRotatedSprite(float centreX, float centreY, float angle, float width, float height, float alpha,
                         int32_t red, int32_t green, int32_t blue, bool filtered, TSprite* sprite);
// The part (ua, va)-(ub, vb) of the image, its pivot (fractions of the part) placed at
// (x, y), turned by angle (radians) and scaled.
void RenderRotatedSpriteArbitrary(float ua, float va, float ub, float vb, float x, float y, float angle,
                                  float pivotX, float pivotY, float scale, float alpha, bool flipX, bool flipY,
                                  bool filtered, uint8_t red, uint8_t green, uint8_t blue, int32_t refWidth,
                                  int32_t refHeight, TSprite* sprite);
// The same with a scale per axis, drawn in a view of refWidth x refHeight pixels (a
// clip rectangle's): the part keeps its natural pixel size and turns about its pivot,
// whatever the view's size.
void RenderRotatedSpriteArbitraryXY(float ua, float va, float ub, float vb, float x, float y, float angle,
                                    float pivotX, float pivotY, float scaleX, float scaleY, float alpha, bool flipX,
                                    bool flipY, bool filtered, uint8_t red, uint8_t green, uint8_t blue,
                                    int32_t refWidth, int32_t refHeight, TSprite* sprite);

void EnableStencilBuffer();
void DisableStencilBuffer();

// Points divided by the reference size; their z are the depths.
void RenderLine(const TVec3& p1, const TVec3& p2, float refWidth, float refHeight, uint8_t red, uint8_t green,
                uint8_t blue, float alpha);
void RenderLine(float x1, float y1, float x2, float y2, uint8_t red, uint8_t green, uint8_t blue, float alpha,
                float z1, float z2);
