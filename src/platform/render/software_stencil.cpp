/*
 * Limits software drawing to a mask by undoing, after each draw, whatever landed outside it.
 * Enabling clears a byte map the size of the target; each mask triangle is then rasterised into a
 * scratch picture, and the pixels it covers strongly enough are marked in the map. A scope object
 * placed around a later draw saves the affected rectangle first and, when destroyed, puts back the
 * unmarked pixels. The map and the save buffers are shared by the whole file, so active scopes
 * must not nest.
 */
#include "platform/render/software_stencil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/software_frame.h"
#include "platform/render/software_raster.h"

namespace {

bool Enabled = false;
bool Masking = false;
int32_t StencilWidth = 0, StencilHeight = 0;
std::vector<uint8_t> Stencil;  // 1 where later drawing shows
// Scratch picture the masks are drawn into, to learn which pixels they cover.
std::vector<uint8_t> MaskColour;
std::vector<uint8_t> MaskAlpha;
// The pixels a masked draw may change, saved before it.
std::vector<uint8_t> SavedColour;
std::vector<uint8_t> SavedAlpha;

// False for an empty stencil, or once the target's size differs, since the map's indices would no
// longer fit the picture.
bool MatchesTarget() { return StencilWidth == TargetWidth && StencilHeight == TargetHeight && StencilWidth > 0; }

}  // namespace

void SoftwareStencilEnable() {
  Enabled = true;
  Masking = false;
  StencilWidth = std::max(TargetWidth, 0);
  StencilHeight = std::max(TargetHeight, 0);
  Stencil.assign(static_cast<size_t>(StencilWidth) * StencilHeight, 0);
}

void SoftwareStencilDisable() {
  Enabled = false;
  Masking = false;
}

bool SoftwareStencilMasking() { return Enabled && Masking && MatchesTarget(); }

// Marks only accumulate, so several triangles form the union of their shapes.
void SoftwareStencilAddTriangle(float x1, float y1, float u1, float v1, float alpha1, float x2, float y2, float u2,
                                float v2, float alpha2, float x3, float y3, float u3, float v3, float alpha3,
                                bool filtered, const TSprite* sprite) {
  if (!Enabled || !MatchesTarget()) return;
  const size_t pixels = static_cast<size_t>(StencilWidth) * StencilHeight;
  MaskColour.assign(pixels * 3, 0);
  MaskAlpha.assign(pixels, 0);
  // Draw the mask into the scratch picture with an alpha plane, which receives the
  // effective alpha of every covered pixel.
  uint8_t* const framePixels = FramePixels;
  uint8_t* const frameAlpha = FrameAlpha;
  const int32_t framePitch = FramePitch;
  const bool softwareTarget = SoftwareTarget;
  // The rasteriser draws through these globals, so they point at the scratch planes during the
  // call and must be put back before any other drawing.
  FramePixels = MaskColour.data();
  FrameAlpha = MaskAlpha.data();
  FramePitch = StencilWidth * 3;
  SoftwareTarget = true;
  if (filtered)
    TextureMapTriangleFlatFiltering(x1, y1, u1, v1, alpha1, x2, y2, u2, v2, alpha2, x3, y3, u3, v3, alpha3, 255, 255,
                                    255, sprite);
  else
    TextureMapTriangleFlat(x1, y1, u1, v1, alpha1, x2, y2, u2, v2, alpha2, x3, y3, u3, v3, alpha3, 255, 255, 255,
                           sprite);
  FramePixels = framePixels;
  FrameAlpha = frameAlpha;
  FramePitch = framePitch;
  SoftwareTarget = softwareTarget;
  // An alpha of 128 marks the pixel; 127 leaves it as it was.
  for (size_t i = 0; i < pixels; ++i)
    if (MaskAlpha[i] > 127) Stencil[i] = 1;
  // Set even if the triangle marked nothing; later scopes then restore their whole rectangle.
  Masking = true;
}

// With a width of 640, left 0.5 and right 0.75 give columns 318 to 482, which is 165 columns.
TSoftwareStencilScope::TSoftwareStencilScope(float left, float top, float right, float bottom) {
  if (!SoftwareStencilMasking() || FramePixels == nullptr) return;
  const int32_t W = StencilWidth, H = StencilHeight;
  // A margin of two pixels covers the rasteriser's rounding at the edges.
  FLeft = std::max(0, static_cast<int32_t>(std::floor(static_cast<double>(left) * W)) - 2);
  FTop = std::max(0, static_cast<int32_t>(std::floor(static_cast<double>(top) * H)) - 2);
  FRight = std::min(W - 1, static_cast<int32_t>(std::ceil(static_cast<double>(right) * W)) + 2);
  FBottom = std::min(H - 1, static_cast<int32_t>(std::ceil(static_cast<double>(bottom) * H)) + 2);
  // Bounds wholly off the target leave the scope inactive, so the destructor does nothing.
  if (FLeft > FRight || FTop > FBottom) return;
  const size_t columns = static_cast<size_t>(FRight - FLeft + 1);
  const size_t rows = static_cast<size_t>(FBottom - FTop + 1);
  SavedColour.resize(columns * rows * 3);
  for (size_t r = 0; r < rows; ++r)
    std::memcpy(&SavedColour[r * columns * 3], FramePixels + (FTop + r) * FramePitch + FLeft * 3, columns * 3);
  if (FrameAlpha != nullptr && RenderTargetActive) {
    SavedAlpha.resize(columns * rows);
    for (size_t r = 0; r < rows; ++r)
      std::memcpy(&SavedAlpha[r * columns], FrameAlpha + (FTop + r) * W + FLeft, columns);
  }
  FActive = true;
}

TSoftwareStencilScope::~TSoftwareStencilScope() {
  if (!FActive) return;
  const int32_t W = StencilWidth;
  const size_t columns = static_cast<size_t>(FRight - FLeft + 1);
  // Must give the same answer as in the constructor, or SavedAlpha would not hold this rectangle.
  const bool alpha = FrameAlpha != nullptr && RenderTargetActive;
  for (int32_t y = FTop; y <= FBottom; ++y) {
    const size_t r = static_cast<size_t>(y - FTop);
    for (int32_t x = FLeft; x <= FRight; ++x) {
      // Marked pixels keep what the draw produced.
      if (Stencil[static_cast<size_t>(y) * W + x] != 0) continue;
      const size_t c = static_cast<size_t>(x - FLeft);
      std::memcpy(FramePixels + y * FramePitch + x * 3, &SavedColour[(r * columns + c) * 3], 3);
      if (alpha) FrameAlpha[static_cast<size_t>(y) * W + x] = SavedAlpha[r * columns + c];
    }
  }
}
