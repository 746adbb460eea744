#pragma once
// The software back end's stencil. The hardware back ends mask later drawing with their
// stencil buffers; the software picture has none, so this keeps one byte per pixel of the
// current target: a mask drawn into it marks the pixels where the mask's texture passes
// (alpha above one half), and while a mask is in effect every software draw keeps the
// pixels outside it unchanged.
//
// Main thread only, between the frame's begin and end.
#include <cstdint>

struct TSprite;

// Starts an empty stencil of the current target's size; nothing is masked until a mask is
// drawn into it.
void SoftwareStencilEnable();
// Ends masking.
void SoftwareStencilDisable();
// A mask has been drawn since the stencil was enabled and still applies to this target.
bool SoftwareStencilMasking();
// Adds one triangle of a mask (corners in the drawing space with the letter-box applied,
// texture coordinates as fractions of the sprite) to the stencil.
void SoftwareStencilAddTriangle(float x1, float y1, float u1, float v1, float alpha1, float x2, float y2, float u2,
                                float v2, float alpha2, float x3, float y3, float u3, float v3, float alpha3,
                                bool filtered, const TSprite* sprite);

// Around one software draw whose pixels lie inside the given bounds (drawing space, letter-
// box applied): while masking, the pixels outside the mask are put back afterwards.
class TSoftwareStencilScope {
 public:
  TSoftwareStencilScope(float left, float top, float right, float bottom);
  ~TSoftwareStencilScope();
  TSoftwareStencilScope(const TSoftwareStencilScope&) = delete;
  TSoftwareStencilScope& operator=(const TSoftwareStencilScope&) = delete;

 private:
  bool FActive = false;
  int32_t FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;  // inclusive pixel bounds
};
