#pragma once
// Moving pixels between a sprite's planes and the active back end: the upload that makes
// the back end's copy (a new OpenGL or Direct3D 9 texture each time), the read-back of a
// render target's or texture's pixels into the planes, and the per-frame replacement of a
// texture's pixels from a 32-bit frame (video).
//
// Main thread only; uploads asked for on the loading thread are deferred by the sprite
// store's thread-safe mode. The OpenGL paths share PixelScratch (renderer.h) and refuse,
// with a logged error, a texture that would not fit it (more than 2,048 x 2,048 texels of
// 4 bytes).
#include <cstdint>

struct TSprite;

// Makes the back end's copy from the planes. Nothing happens for an empty sprite.
// OpenGL: a power-of-two texture with the image at its top left and, where the texture is
// larger, one repeated column and row beyond the image. Direct3D 9: a texture of exactly
// the image's size (a render target receives no pixels).
void RefreshSpriteDataDirect(TSprite& sprite);
// Copies the back end's pixels (a render target's picture, or the texture) into the planes.
void RefreshSpriteColorData(TSprite& sprite);
// Replaces the texture's pixels from a frame of blue, green, red, alpha bytes:
// OpenGLTextureWidth x OpenGLTextureHeight pixels on OpenGL, Width x Height on Direct3D 9.
void UpdateSpriteData(TSprite& sprite, const uint8_t* frame);
