#pragma once
// The drawing primitives under every sprite drawing: one sprite mapped onto any
// quadrilateral (into the picture, or into the stencil as a mask) and one textured
// triangle, on each back end.
//
// Positions are in the drawing space: 0..1 across the current target, origin top left,
// y down. Texture coordinates are fractions of the image. The first corner's alpha picks
// the blend mode of the whole primitive: below 0 additive, 0 to 1 normal, above 1 opaque;
// the other corners give only their magnitude. Hardware vertex colours are
// tint x lightness / 256 (white at lightness 1 is 255/256).
//
// Main thread only; the shared vertex array makes the primitives non-reentrant.
#include <cstdint>

struct TSprite;

// The 40-byte vertex of the renderer's Direct3D 9 vertex format.
struct TRendererVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t diffuse;  // alpha 24-31, red 16-23, green 8-15, blue 0-7
  uint32_t specular;  // the same colour, alpha 255
  float u, v;
};
static_assert(sizeof(TRendererVertex) == 40, "the renderer's vertex is 40 bytes");

// The one vertex array of the Direct3D 9 draws (a quadrilateral fills all six, a triangle
// the first three, a line the first two).
extern TRendererVertex SharedVertices[6];

// A 0..1 colour value as a byte of a Direct3D 9 colour: round(value x 255), at most 255.
uint32_t ColourByte(float value);
// Diffuse colour of a corner: each channel byte x lightness / 256, alpha |alpha|.
uint32_t CornerDiffuse(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha);

// Corners go round the quadrilateral (top left, top right, bottom right, bottom left for
// an upright image); it is drawn as the triangles (1, 2, 3) and (3, 4, 1).
void RenderStretchedSprite(float x1, float y1, float u1, float v1, float alpha1, float light1,  //
                           float x2, float y2, float u2, float v2, float alpha2, float light2,  //
                           float x3, float y3, float u3, float v3, float alpha3, float light3,  //
                           float x4, float y4, float u4, float v4, float alpha4, float light4,  //
                           bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* sprite,  //
                           float z1, float z2, float z3, float z4,  //
                           float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                           float nx3, float ny3, float nz3, float nx4, float ny4, float nz4);

// The same geometry written into the stencil: later drawing shows only where the mask's
// texture alpha passed (OpenGL: above 0.5, Direct3D 9: above 0, software: above 0.5).
// Between EnableStencilBuffer and DisableStencilBuffer.
void RenderStretchedSpriteToStencil(float x1, float y1, float u1, float v1, float alpha1, float light1,  //
                                    float x2, float y2, float u2, float v2, float alpha2, float light2,  //
                                    float x3, float y3, float u3, float v3, float alpha3, float light3,  //
                                    float x4, float y4, float u4, float v4, float alpha4, float light4,  //
                                    bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* sprite,  //
                                    float z1, float z2, float z3, float z4,  //
                                    float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                                    float nx3, float ny3, float nz3, float nx4, float ny4, float nz4);

// One textured triangle; note the corner order x, y, z, u, v, lightness, alpha.
void RenderTriangle(float x1, float y1, float z1, float u1, float v1, float light1, float alpha1,  //
                    float x2, float y2, float z2, float u2, float v2, float light2, float alpha2,  //
                    float x3, float y3, float z3, float u3, float v3, float light3, float alpha3,  //
                    uint8_t red, uint8_t green, uint8_t blue, bool filtered, TSprite* sprite,  //
                    float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                    float nx3, float ny3, float nz3);
