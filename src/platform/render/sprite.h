#pragma once
// The record of one loaded image, shared by every back end: the pixels in memory as a
// colour plane (blue, green, red) and an alpha plane, and the active back end's copy.
//
// Only the record lives here for now; the sprite store (loading, registration, upload,
// disposal) builds on it. Whoever holds a record owns it; the store allocates and frees
// only its planes and textures.
#include <cstdint>
#include <string>

class IDirect3DTexture9;

struct TSprite {
  uint8_t* ColorData = nullptr;  // Width x Height pixels, rows from the top, 3 bytes each
  uint8_t* AlphaData = nullptr;  // Width x Height bytes; 0 transparent, 255 opaque
  int32_t Width = 0;
  int32_t Height = 0;
  bool NoAlphaMode = false;
  int32_t OpenGLTextureIndex = 0;  // -1 none once the store has set it up
  int32_t OpenGLTextureWidth = 0;
  int32_t OpenGLTextureHeight = 0;
  int32_t OpenGLFrameBuffer = 0;  // -1 none once the store has set it up
  uint32_t OpenGLPBuffer = 0;
  uint32_t OpenGLTargetHDC = 0;
  uint32_t OpenglTargetHGLRC = 0;
  bool isTarget = false;
  bool _mustRefresh = false;
  bool _mustDispose = false;
  void* D3DText = nullptr;  // the never-selected Direct3D 7 back end's surface; stays empty
  IDirect3DTexture9* D3D9Text = nullptr;
  bool m_UseSystemMem = false;
  std::string m_Name;
  bool isLoadedInVRAM = false;
};
