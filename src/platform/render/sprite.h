#pragma once
// The record of one loaded image, shared by every back end: the pixels in memory as a
// colour plane (blue, green, red) and an alpha plane, and the active back end's copy.
//
// Whoever holds a record owns it (a wrapper, a node, a cursor slot, a global); the sprite
// store (sprite_store.h) allocates and frees only its planes and textures. A record starts
// with every field zero and the name empty; CreateSprite makes it empty for the store
// (texture and frame-buffer names -1).
#include <cstdint>
#include <string>

class IDirect3DTexture9;

struct TSprite {
  uint8_t* ColorData = nullptr;  // Width x Height pixels, rows from the top, 3 bytes each
  uint8_t* AlphaData = nullptr;  // Width x Height bytes; 0 transparent, 255 opaque
  int32_t Width = 0;
  int32_t Height = 0;
  // The image brings no alpha of its own; the OpenGL upload then makes an RGB texture.
  bool NoAlphaMode = false;
  int32_t OpenGLTextureIndex = 0;  // -1 none
  // Power-of-two texture size, set by every OpenGL or Direct3D 9 upload.
  int32_t OpenGLTextureWidth = 0;
  int32_t OpenGLTextureHeight = 0;
  int32_t OpenGLFrameBuffer = 0;  // frame-buffer object of a render target; -1 none
  // Handles of a pixel-buffer render target (buffer, device context, rendering context).
  uint32_t OpenGLPBuffer = 0;
  uint32_t OpenGLTargetHDC = 0;
  uint32_t OpenglTargetHGLRC = 0;
  bool isTarget = false;  // a render target: its texture is made for rendering into
  bool _mustRefresh = false;  // an upload was deferred by the thread-safe mode
  bool _mustDispose = false;
  void* D3DText = nullptr;  // the never-selected Direct3D 7 back end's surface; stays empty
  IDirect3DTexture9* D3D9Text = nullptr;
  bool m_UseSystemMem = false;  // Direct3D 9 texture in system memory (read-back copies)
  std::string m_Name;  // the file name the image was loaded from, as the caller gave it
  bool isLoadedInVRAM = false;  // the back end's copy exists and was not released
};
