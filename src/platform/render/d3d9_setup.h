#pragma once
// The Direct3D 9 part of the renderer's set-up: a first pass that opens the window,
// creates the object and device and tests the device's capabilities; a second pass that
// creates the device anew on a fresh window when the first left none; and the render-state
// defaults every Direct3D 9 drawing function relies on.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

// The renderer's vertex: position, normal, diffuse, specular, one texture coordinate pair
// (40 bytes).
constexpr uint32_t RendererFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr uint32_t DynamicVertexBufferBytes = 120000;

// The depth-stencil format chosen by the last first pass.
extern D3DFORMAT D3D9DepthFormat;
// The Intel GMA work-around, switched on by the Direct3D 9 set-up.
extern bool IntelGMAWorkaround;
// Installation settings read before the renderer's set-up.
extern bool EnableIntelGMAFix;
extern bool UseIntelGMAFix;

// Whether the adapter supports the depth-stencil format with its current display format.
bool d3d9checkDepthFormat(D3DFORMAT format);
// The first pass; true when it left a device that passed the capability test. On failure
// the renderer has been torn down (UnInitializeRenderer) and the set-up goes on with a new
// window and the second pass. bits receives the colour depth SDL offers.
bool D3D9FirstPass(int32_t width, int32_t height, int32_t windowX, int32_t windowY, bool fullScreen, int& bits);
// The second pass: keeps the first pass's device or creates one; false when none can be
// made (the renderer is then torn down).
bool D3D9SecondPass();
void D3D9SetRenderStateDefaults();
// Releases every Direct3D 9 interface the renderer holds (at the renderer's shut-down).
void ReleaseDirect3D9Interfaces();
