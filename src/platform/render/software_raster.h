#pragma once
// The software back end's rasteriser: a scaled blit of an axis-aligned part of a sprite and
// two textured-triangle fillers (affine mapping; the second smooths along each row with a
// 1-2-1 filter). They draw into the software picture (FramePixels, software_frame.h), clip
// to the rendering rectangle (RenderRect*) and the target, and write the target's alpha
// plane while a sprite target that keeps alpha is active (SoftwareTarget).
//
// Pixel modes, chosen once per call from the tint and the (first corner's) alpha: opaque
// copy (blit only: white tint and alpha above 1, or a sprite without alpha drawn at full
// opacity), tinted additive, tinted, additive, normal. Alpha is subtracted from the
// texel's alpha, not multiplied: transparency = (1 - |alpha|) scaled to 0..255 (blit) or
// 0..256 (triangles). Blending is d + floor((s - d) * a / 256).
//
// Main thread only, between the frame's begin and end.
#include <cstdint>

struct TSprite;

// Destination rectangle x, y, w, h in the drawing space (0..1 of the target); source
// rectangle as fractions of the sprite (a negative size mirrors, with the origin at the far
// edge).
void RenderSprite_Software(float x, float y, float w, float h, float srcX, float srcY, float srcW, float srcH,
                           float alpha, uint8_t red, uint8_t green, uint8_t blue, const TSprite* sprite);
// Three corners, each x, y (drawing space, letter-box applied), u, v (fractions of the
// sprite) and alpha; then the tint.
void TextureMapTriangleFlat(float x1, float y1, float u1, float v1, float alpha1, float x2, float y2, float u2,
                            float v2, float alpha2, float x3, float y3, float u3, float v3, float alpha3, uint8_t red,
                            uint8_t green, uint8_t blue, const TSprite* sprite);
void TextureMapTriangleFlatFiltering(float x1, float y1, float u1, float v1, float alpha1, float x2, float y2,
                                     float u2, float v2, float alpha2, float x3, float y3, float u3, float v3,
                                     float alpha3, uint8_t red, uint8_t green, uint8_t blue, const TSprite* sprite);
// The vector instructions the sprite rows use: 1 SSSE3, 0 none beyond SSE2 (rows
// gathered and blended as before). The processor's best at start; the pixel tests lower
// it to check both kinds of row.
extern int SoftwareRasterVectors;
// The filtering filler's sample: the texel nearest (x, y), limited to the sprite, with its
// alpha less round(t), limited to 0..255.
void getSourcePixel(const TSprite& sprite, float x, float y, float t, uint16_t& blue, uint16_t& green, uint16_t& red,
                    int32_t& alpha);
