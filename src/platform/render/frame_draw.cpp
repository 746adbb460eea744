/*
 * Opens, clears and presents frames on the three back ends and turns sprite and line requests into
 * their drawing calls. Plain rectangles go straight to the software blit or the stretched quad;
 * rotated sprites and parts first build a matrix in the shared TmpMatrix2, which carries their
 * corners into reference units, and are then divided back into fractions. SetRenderingRectangle
 * keeps the pixel bounds that the viewport and the software clear use. On the software back end,
 * blits and clears have an effect only while FrameLocked is set, which BeginRendering sees to.
 */
#include "platform/render/frame_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/matrices.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/draw_line.h"
#include "platform/render/gl_functions.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/software_frame.h"
#include "platform/render/software_raster.h"
#include "platform/render/software_stencil.h"
#include "platform/render/sprite.h"
#include "platform/render/stretched_draw.h"
#include "platform/vectors.h"

// Kept as asked for, before trimming and letter-boxing, so that a later replay fits the picture
// placement of that moment.
TRenderRect RequestedRenderRect;
// A single slot, not a stack: a second push replaces the first.
TRenderRect SavedRenderRect;
// Set while software pixels may be written: after the screen surface was locked, or while a render
// target is active.
bool FrameLocked = false;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves go to the even neighbour.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

std::string Code(HRESULT result) { return std::to_string(result); }

void RenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetRenderState(state, value);
}

// Maps a fraction of the picture to a fraction of the window: with PictureLeft 0.125 and
// PictureWidth 0.75, 0 gives 0.125 and 1 gives 0.875.
float LetterboxX(float x) { return static_cast<float>(static_cast<double>(PictureWidth) * x + PictureLeft); }

// The software back end's scaled blit, masked by the software stencil.
void SoftwareBlit(float x, float y, float w, float h, float u, float v, float uw, float vh, float alpha, uint8_t red,
                  uint8_t green, uint8_t blue, const TSprite* sprite) {
  if (!FrameLocked) return;
  // A negative width or height swaps the edges, so they are put in order for the stencil scope,
  // while the blit itself still gets the signed size.
  const float left = LetterboxX(std::min(x, x + w)), right = LetterboxX(std::max(x, x + w));
  TSoftwareStencilScope scope(left, std::min(y, y + h), right, std::max(y, y + h));
  RenderSprite_Software(x, y, w, h, u, v, uw, vh, alpha, red, green, blue, sprite);
}

// Corners run from (x, y) along the top edge, down the far side and back, at depth and lightness 1
// and with zero normals.
void StretchedRectangle(float x, float y, float w, float h, float u, float v, float uw, float vh, float alpha,
                        bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* sprite) {
  RenderStretchedSprite(x, y, u, v, alpha, 1, x + w, y, u + uw, v, alpha, 1, x + w, y + h, u + uw, v + vh, alpha, 1, x,
                        y + h, u, v + vh, alpha, 1, filtered, red, green, blue, sprite, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 0);
}

void GLViewportFromRectangle() {
  // OpenGL counts rows from the bottom, so the lower edge is measured from there: in a target 768
  // high, a rectangle from row 100 to 300 starts at 468.
  glViewport(RenderRectLeft, TargetHeight - RenderRectBottom, RenderRectRight - RenderRectLeft,
             RenderRectBottom - RenderRectTop);
}

// Corner k of the image in the world, and the texture coordinates, as the full sprite
// drawing computes them.
struct TQuad {
  // Index 0 to 3 goes round the outline; the blit shortcut and the red outline both rely on that
  // order.
  float X[4], Y[4], Z[4], U[4], V[4];
};

void TransformQuad(const TMatrix& world, const TSprite& s, const float* corners, const TMatrix* uvMatrix,
                   const float* uvs, const float* depths, TQuad& q) {
  for (int k = 0; k < 4; ++k) {
    // Corners come as fractions of the image and are scaled to its pixels before the matrix: 0.5
    // on an image 64 wide enters as 32.
    q.X[k] = corners[2 * k] * static_cast<float>(s.Width);
    q.Y[k] = corners[2 * k + 1] * static_cast<float>(s.Height);
    q.Z[k] = depths[k];
    world.TransformSingle(q.X[k], q.Y[k], q.Z[k]);
    q.U[k] = uvs[2 * k];
    q.V[k] = uvs[2 * k + 1];
    if (uvMatrix != nullptr) uvMatrix->TransformSingle(q.U[k], q.V[k]);
  }
}

// On the software back end an upright rectangle showing the whole image at lightness 1
// goes to the scaled blit instead of two triangles: texture (0, 0) to (1, 1) in order, no
// corner farther from the origin than corner 3, corner 3 below corner 2 and beside corner 4.
bool SoftwareBlitShortcut(const TQuad& q, float lightness) {
  if (RendererType != tSoftware || lightness != 1.0f) return false;
  static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
  // The comparison is exact, so a flipped image, a part of one or a shifted texture is left to the
  // triangles.
  for (int k = 0; k < 4; ++k)
    if (q.U[k] != kU[k] || q.V[k] != kV[k]) return false;
  const auto length = [&](int k) {
    return std::sqrt(static_cast<double>(q.X[k]) * q.X[k] + static_cast<double>(q.Y[k]) * q.Y[k] +
                     static_cast<double>(q.Z[k]) * q.Z[k]);
  };
  // Index 2 is corner 3. With positive coordinates it is the farthest from the origin only if the
  // image is neither mirrored nor turned upside down, cases the blit call would not reproduce.
  const double far = length(2);
  if (length(0) > far || length(1) > far || length(3) > far) return false;
  // In a parallelogram these two equalities mean that the sides are upright and level; a turned
  // sprite fails here.
  return q.X[2] == q.X[1] && q.Y[2] == q.Y[3];
}

// Fixes what the rotated sprites have in common: depth 1, zero normals, lightness 1, no texture
// matrix, no snapping and no outline. The reference size is what the transformed corners are
// divided by.
void RotatedFamily(const TMatrix& world, TSprite* s, const float* corners, const float* uvs, float alpha,
                   bool filtered, uint8_t red, uint8_t green, uint8_t blue, int32_t refW, int32_t refH) {
  static const float kDepths[4] = {1, 1, 1, 1};
  static const float kNormals[12] = {};
  RenderSprite(red, green, blue, 1.0f, alpha, filtered, refW, refH, world, s, corners, nullptr, uvs, kDepths, kNormals,
               false, false);
}

void Arbitrary(float ua, float va, float ub, float vb, float x, float y, float angle, float px, float py, float sx,
               float sy, float alpha, bool flipX, bool flipY, bool filtered, uint8_t red, uint8_t green, uint8_t blue,
               int32_t refW, int32_t refH, int32_t drawRefW, int32_t drawRefH, TSprite* s) {
  if (s == nullptr) return;
  // The size of the part relative to the reference: half the width of a 256 pixel image against
  // 1024 gives 0.125. The pivot is a fraction of this size.
  const float a = (ub - ua) * static_cast<float>(s->Width) / static_cast<float>(refW);
  const float b = (vb - va) * static_cast<float>(s->Height) / static_cast<float>(refH);
  // The matrix is shared with RenderRotatedSprite, so it is rebuilt from the identity and holds
  // good until the next such call.
  TMatrix& m = TmpMatrix2;
  m.MakeIdentityMatrix();
  // The pivot is measured in the units the part is drawn in: in the reference the
  // corners are divided by. A smaller view (a clipped item's) must not stretch it, or
  // the part would turn about a point far from its own.
  m.Translate(-px * a * static_cast<float>(drawRefW), -py * b * static_cast<float>(drawRefH), 0);
  // The pivot now lies at the origin, so mirroring, scaling and turning all happen about it. The
  // last translation then carries it to its place; moving any of these steps changes the centre.
  if (flipX) m.Reflect(0, 1);
  if (flipY) m.Reflect(1, 0);
  m.Scale(sx, sy, 1);
  // Callers give radians and the matrix takes degrees: pi / 2 becomes 90.
  m.Rotate(static_cast<float>(angle * 180.0 / kPi));
  m.Translate(x * 1024.0f, y * 768.0f, 0);
  // The corners start at 0 whatever part is shown, which makes the part's own corner the origin
  // the pivot is measured from. Its position within the image enters through the texture
  // coordinates alone.
  const float corners[8] = {0, 0, ub - ua, 0, ub - ua, vb - va, 0, vb - va};
  const float uvs[8] = {ua, va, ub, va, ub, vb, ua, vb};
  RotatedFamily(m, s, corners, uvs, alpha, filtered, red, green, blue, drawRefW, drawRefH);
}

}  // namespace

void BeginRendering() {
  AssertMainThread();
  // Whatever TmpMatrix1 holds at this point serves as both world and view for the frame.
  SetWorldMatrix(TmpMatrix1);
  SetViewMatrix(TmpMatrix1);
  SetProjectionMatrix(ScreenProjection);
  SetCullMode(TNone);
  switch (RendererType) {
    case tOpenGL: GLViewportFromRectangle(); break;
    case tDirect3D9: {
      if (Direct3DDevice == nullptr) break;
      if (FAILED(Direct3DDevice->TestCooperativeLevel())) {
        // A second failure in a row counts as lost. The answer stays fixed through the wait: a
        // lost device is not presented to and is restored afterwards, while one that failed just
        // once goes on presenting and is not restored here.
        const bool lost = FAILED(Direct3DDevice->TestCooperativeLevel());
        HRESULT result;
        do {
          // Wait until the device can be reset and the game's window is active again.
          RendererSleep(500);
          // Events are still handled during the wait, which cannot end before the window is
          // active.
          PollEvents();
          if (!lost) EndRendering();
          // A missing device counts as D3D_OK, so that the wait then depends on the window alone.
          result = Direct3DDevice != nullptr ? Direct3DDevice->TestCooperativeLevel() : D3D_OK;
        } while (result == D3DERR_DEVICELOST || !isWindowActive());
        if (lost) {
          LogStatus("Recovering lost surfaces BeginRendering: 0", "BeginRendering");
          RestoreRenderer();
        }
      }
      // Asked again, because the device pointer may have changed during the wait or the restore.
      if (Direct3DDevice != nullptr)
        Direct3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
      break;
    }
    case tSoftware:
      // A render target brings its own pixels, so the screen surface is locked only when none is
      // active.
      if (!RenderTargetActive) {
        if (ScreenSurface != nullptr && SDL_LockSurface(ScreenSurface) == 0) {
          // Pitch and pixel pointer are read after the lock, since SDL guarantees them only
          // between lock and unlock.
          FramePitch = ScreenSurface->pitch;
          FramePixels = static_cast<uint8_t*>(ScreenSurface->pixels);
          ScreenPixels = FramePixels;
          FrameLocked = true;
        } else {
          FrameLocked = false;
        }
      } else {
        FrameLocked = true;
      }
      break;
    default: break;
  }
}

void EndRendering() {
  AssertMainThread();
  switch (RendererType) {
    case tOpenGL:
      // While drawing into a render target there is nothing to show yet, so the commands are
      // flushed and the window keeps its picture.
      if (!RenderTargetActive) SDL_GL_SwapBuffers();
      else glFlush();
      break;
    case tSoftware:
      // The flag pairs the unlock with a lock that succeeded; after a failed lock nothing is
      // unlocked or flipped.
      if (FrameLocked && !RenderTargetActive && ScreenSurface != nullptr) {
        // SDL needs the surface unlocked before the flip. Clearing the flag afterwards makes blits
        // do nothing until the next BeginRendering.
        SDL_UnlockSurface(ScreenSurface);
        SDL_Flip(ScreenSurface);
        FrameLocked = false;
      }
      break;
    case tDirect3D9: {
      const SDL_Surface* window = SDL_GetVideoSurface();
      const int32_t right = window != nullptr ? window->w : 0;
      // A missing window counts as width 0. A window 800 wide with a target of 1024 causes a
      // restore, but only while it is active, so one in the background does not set it off.
      if (right < TargetWidth && isWindowActive()) {
        LogStatus("Weird D3D9 Window size (width=" + std::to_string(right) + "), reseting display", "EndRendering");
        RestoreRenderer();
      }
      if (Direct3DDevice != nullptr) Direct3DDevice->Present(nullptr, nullptr, 0, nullptr);
      break;
    }
    default: break;
  }
}

void ClearScreen(float red, float green, float blue, float alpha) {
  switch (RendererType) {
    case tOpenGL:
      glClearColor(red, green, blue, alpha);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case tDirect3D9:
      if (Direct3DDevice == nullptr) break;
      // Direct3D takes the colour as one word with alpha in the top byte, then red, green and
      // blue.
      Direct3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET,
                            (ColourByte(alpha) << 24) | (ColourByte(red) << 16) | (ColourByte(green) << 8) |
                                ColourByte(blue),
                            1.0f, 0);
      Direct3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
      break;
    case tSoftware: {
      if (!FrameLocked || FramePixels == nullptr) break;
      // Ties go to the even number: 0.5 gives 127.5 and so 128.
      const auto B = static_cast<uint8_t>(Round(blue * 255.0));
      const auto G = static_cast<uint8_t>(Round(green * 255.0));
      const auto R = static_cast<uint8_t>(Round(red * 255.0));
      // Both loops include their last index, so the far edges stop one short of the target size: a
      // rectangle down to 768 in a target of 768 rows ends at row 767.
      const int32_t top = std::max(RenderRectTop, 0), bottom = std::min(RenderRectBottom, TargetHeight - 1);
      const int32_t left = std::max(RenderRectLeft, 0), right = std::min(RenderRectRight, TargetWidth - 1);
      const bool targetAlpha = RenderTargetActive && FrameAlpha != nullptr;
      for (int32_t row = top; row <= bottom; ++row) {
        // A pixel takes three bytes, blue first. Rows are stepped by the pitch because a surface
        // may pad them.
        uint8_t* p = FramePixels + static_cast<ptrdiff_t>(row) * FramePitch + static_cast<ptrdiff_t>(left) * 3;
        for (int32_t column = left; column <= right; ++column, p += 3) {
          // A channel switched off keeps its old bytes, even in a clear.
          if (ChannelBlue) p[0] = B;
          if (ChannelGreen) p[1] = G;
          if (ChannelRed) p[2] = R;
        }
        // The alpha plane has one byte a pixel and rows of TargetWidth without padding, hence the
        // different offset. It is set to opaque whatever alpha was passed.
        if (targetAlpha && right >= left)
          std::fill_n(FrameAlpha + static_cast<ptrdiff_t>(row) * TargetWidth + left, right - left + 1, uint8_t{255});
      }
      break;
    }
    default: break;
  }
}

void SetRenderingRectangle(float x, float y, float w, float h) {
  RequestedRenderRect = {x, y, w, h};
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // Trims the far edge to the picture: x 0.8 with width 0.5 leaves a width of 0.2.
  if (x + w > 1) w = 1 - x;
  if (y + h > 1) h = 1 - y;
  float fx = x * PictureWidth + PictureLeft;
  const float fy = y * PictureHeight + PictureTop;
  const float fw = w * PictureWidth;
  const float fh = h * PictureHeight;
  if (fx < 0) fx = 0;
  const double W = TargetWidth, H = TargetHeight;
  // Picture fractions become target pixels: with PictureLeft 0.125 and PictureWidth 0.75, a
  // full-width rectangle in a target of 1024 runs from 128 to 896.
  RenderRectTop = Round(H * fy);
  RenderRectLeft = Round(W * fx);
  // The far edge itself is rounded, not the width, so that neighbouring rectangles meet without a
  // gap.
  RenderRectRight = std::min(Round((static_cast<double>(fx) + fw) * W), TargetWidth);
  RenderRectBottom = std::min(Round((static_cast<double>(fy) + fh) * H), TargetHeight);
  if (RendererType == tOpenGL) {
    GLViewportFromRectangle();
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    D3DVIEWPORT9 viewport;
    viewport.X = static_cast<uint32_t>(RenderRectLeft);
    viewport.Y = static_cast<uint32_t>(RenderRectTop);
    viewport.Width = static_cast<uint32_t>(RenderRectRight - RenderRectLeft);
    viewport.Height = static_cast<uint32_t>(RenderRectBottom - RenderRectTop);
    // An empty depth range maps whatever is drawn to depth 0.
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 0.0f;
    Direct3DDevice->SetViewport(&viewport);
  }
}

void PushRenderingRectangle() { SavedRenderRect = RequestedRenderRect; }

void PopRenderingRectangle() {
  // Going through the setter recomputes the pixel bounds and the back end's viewport, which were
  // not saved.
  SetRenderingRectangle(SavedRenderRect.x, SavedRenderRect.y, SavedRenderRect.width, SavedRenderRect.height);
}

void RenderSprite(float x, float y, float w, float h, float alpha, bool filtered, TSprite* s) {
  RenderSpriteColoured(x, y, w, h, alpha, 255, 255, 255, filtered, s);
}

void RenderSpriteColoured(float x, float y, float w, float h, float alpha, uint8_t red, uint8_t green, uint8_t blue,
                          bool filtered, TSprite* s) {
  // The software blit takes no filter setting, so filtered matters only to the other back ends.
  if (RendererType == tSoftware) SoftwareBlit(x, y, w, h, 0, 0, 1, 1, alpha, red, green, blue, s);
  else StretchedRectangle(x, y, w, h, 0, 0, 1, 1, alpha, filtered, red, green, blue, s);
}

void RenderSpriteSubArea(float x, float y, float w, float h, float u, float v, float uw, float vh, float alpha,
                         bool flipX, bool flipY, bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* s) {
  // Starts at the far edge and walks backwards: u 0.25 with uw 0.5 becomes 0.75 with -0.5, which
  // covers the same part mirrored.
  if (flipX) {
    u += uw;
    uw = -uw;
  }
  if (flipY) {
    v += vh;
    vh = -vh;
  }
  if (RendererType == tSoftware) SoftwareBlit(x, y, w, h, u, v, uw, vh, alpha, red, green, blue, s);
  else StretchedRectangle(x, y, w, h, u, v, uw, vh, alpha, filtered, red, green, blue, s);
}

void RenderSprite(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha, bool filtered,
                  int32_t refW, int32_t refH, const TMatrix& world, TSprite* s, const float* corners,
                  const TMatrix* uvMatrix, const float* uvs, const float* depths, const float* normals, bool snap,
                  bool outline) {
  if (s == nullptr) return;
  TQuad q;
  TransformQuad(world, *s, corners, uvMatrix, uvs, depths, q);
  // Snapping comes after the matrix and before the division, so it rounds to whole units of the
  // reference size, not to screen pixels.
  if (snap) {
    for (int k = 0; k < 4; ++k) {
      q.X[k] = std::nearbyint(q.X[k]);
      q.Y[k] = std::nearbyint(q.Y[k]);
      q.Z[k] = std::nearbyint(q.Z[k]);
    }
  }
  const float rw = static_cast<float>(refW), rh = static_cast<float>(refH);
  if (SoftwareBlitShortcut(q, lightness)) {
    // Corners 1 and 3 are enough for an upright rectangle: X from 256 to 512 with a reference of
    // 1024 gives x 0.25 and width 0.25.
    SoftwareBlit(q.X[0] / rw, q.Y[0] / rh, (q.X[2] - q.X[0]) / rw, (q.Y[2] - q.Y[0]) / rh, 0, 0, 1, 1, alpha, red,
                 green, blue, s);
  } else {
    RenderStretchedSprite(q.X[0] / rw, q.Y[0] / rh, q.U[0], q.V[0], alpha, lightness,  //
                          q.X[1] / rw, q.Y[1] / rh, q.U[1], q.V[1], alpha, lightness,  //
                          q.X[2] / rw, q.Y[2] / rh, q.U[2], q.V[2], alpha, lightness,  //
                          q.X[3] / rw, q.Y[3] / rh, q.U[3], q.V[3], alpha, lightness,  //
                          filtered, red, green, blue, s, q.Z[0], q.Z[1], q.Z[2], q.Z[3],  //
                          normals[0], normals[1], normals[2], normals[3], normals[4], normals[5],  //
                          normals[6], normals[7], normals[8], normals[9], normals[10], normals[11]);
  }
  // Drawn last, so the red lines lie over the sprite, and from the same transformed and snapped
  // corners. The software back end shows none, as RenderLine draws nothing there.
  if (outline) {
    const auto line = [&](int a, int b) {
      RenderLine(q.X[a] / rw, q.Y[a] / rh, q.X[b] / rw, q.Y[b] / rh, 255, 0, 0, 1.0f, 1.0f, 1.0f);
    };
    line(0, 1);
    line(1, 2);
    line(2, 3);
    line(0, 3);
  }
}

// Places the quad as RenderSprite does, but without snapping or the blit shortcut, so the software
// back end also takes the stencil path.
void RenderSpriteToStencil(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha, bool filtered,
                           int32_t refW, int32_t refH, const TMatrix& world, TSprite* s, const float* corners,
                           const TMatrix* uvMatrix, const float* uvs, const float* depths, const float* normals) {
  if (s == nullptr) return;
  TQuad q;
  TransformQuad(world, *s, corners, uvMatrix, uvs, depths, q);
  const float rw = static_cast<float>(refW), rh = static_cast<float>(refH);
  // The depths go in as given, not transformed.
  RenderStretchedSpriteToStencil(q.X[0] / rw, q.Y[0] / rh, q.U[0], q.V[0], alpha, lightness,  //
                                 q.X[1] / rw, q.Y[1] / rh, q.U[1], q.V[1], alpha, lightness,  //
                                 q.X[2] / rw, q.Y[2] / rh, q.U[2], q.V[2], alpha, lightness,  //
                                 q.X[3] / rw, q.Y[3] / rh, q.U[3], q.V[3], alpha, lightness,  //
                                 filtered, red, green, blue, s, depths[0], depths[1], depths[2], depths[3],  //
                                 normals[0], normals[1], normals[2], normals[3], normals[4], normals[5],  //
                                 normals[6], normals[7], normals[8], normals[9], normals[10], normals[11]);
}

void RenderRotatedSprite(float cx, float cy, float angle, float w, float h, float alpha, int32_t red, int32_t green,
                         int32_t blue, bool filtered, TSprite* s) {
  if (s == nullptr) return;
  const float W = static_cast<float>(s->Width), H = static_cast<float>(s->Height);
  TMatrix& m = TmpMatrix2;
  m.MakeIdentityMatrix();
  // Puts the middle of the image at the origin, so that the turn below is about its centre.
  m.Translate(-W / 2, -H / 2, 0);
  // The image size cancels out: a width of 0.25 ends up 256 units wide whether the image has 64
  // pixels or 512.
  m.Scale(w * 1024.0f / W, h * 768.0f / H, 1);
  m.Rotate(static_cast<float>(angle * 180.0 / kPi));
  m.Translate(cx * 1024.0f, cy * 768.0f, 0);
  // The unit square serves as corners and as texture coordinates, which shows the whole image.
  static const float kUnit[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  RotatedFamily(m, s, kUnit, kUnit, alpha, filtered, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                static_cast<uint8_t>(blue), 1024, 768);
}

void RenderRotatedSpriteArbitrary(float ua, float va, float ub, float vb, float x, float y, float angle, float px,
                                  float py, float scale, float alpha, bool flipX, bool flipY, bool filtered,
                                  uint8_t red, uint8_t green, uint8_t blue, int32_t refW, int32_t refH, TSprite* s) {
  // The given reference only sets the size of the part; its corners are still divided by the 1024
  // by 768 design screen.
  Arbitrary(ua, va, ub, vb, x, y, angle, px, py, scale, scale, alpha, flipX, flipY, filtered, red, green, blue, refW,
            refH, 1024, 768, s);
}

void RenderRotatedSpriteArbitraryXY(float ua, float va, float ub, float vb, float x, float y, float angle, float px,
                                    float py, float scaleX, float scaleY, float alpha, bool flipX, bool flipY,
                                    bool filtered, uint8_t red, uint8_t green, uint8_t blue, int32_t refW,
                                    int32_t refH, TSprite* s) {
  // Here the given reference serves both for the size and for the division, unlike in the variant
  // with one scale.
  Arbitrary(ua, va, ub, vb, x, y, angle, px, py, scaleX, scaleY, alpha, flipX, flipY, filtered, red, green, blue, refW,
            refH, refW, refH, s);
}

void EnableStencilBuffer() {
  switch (RendererType) {
    case tOpenGL:
      // Depth writes are off while the stencil is in use, so mask shapes leave no trace in the
      // depth buffer.
      glDepthMask(GL_FALSE);
      glEnable(GL_STENCIL_TEST);
      // Each enabling starts from an empty mask; shapes from an earlier use do not carry over.
      glClear(GL_STENCIL_BUFFER_BIT);
      break;
    case tDirect3D9:
      RenderState(D3DRS_STENCILENABLE, TRUE_D3D);
      if (Direct3DDevice != nullptr) Direct3DDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
      break;
    case tSoftware: SoftwareStencilEnable(); break;
    default: break;
  }
}

void DisableStencilBuffer() {
  switch (RendererType) {
    case tOpenGL:
      glDisable(GL_STENCIL_TEST);
      // The test is set back to pass everything, so that the next enabling does not begin with an
      // old comparison.
      glStencilFunc(GL_ALWAYS, 0, ~0u);
      // Needed for clearing too: with depth writes off, glClear in ClearScreen would leave the
      // depth buffer as it was.
      glDepthMask(GL_TRUE);
      break;
    case tDirect3D9:
      RenderState(D3DRS_STENCILENABLE, FALSE_D3D);
      RenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
      break;
    case tSoftware: SoftwareStencilDisable(); break;
    default: break;
  }
}

void RenderLine(const TVec3& p1, const TVec3& p2, float refW, float refH, uint8_t red, uint8_t green, uint8_t blue,
                float alpha) {
  // X and Y become fractions of the reference, while Z is handed on undivided.
  RenderLine(p1.X() / refW, p1.Y() / refH, p2.X() / refW, p2.Y() / refH, red, green, blue, alpha, p1.Z(), p2.Z());
}

void RenderLine(float x1, float y1, float x2, float y2, uint8_t red, uint8_t green, uint8_t blue, float alpha,
                float z1, float z2) {
  switch (RendererType) {
    case tOpenGL:
      // With texturing on, the line would be tinted by whichever texture is bound. It is switched
      // on again below for the sprites that follow.
      glDisable(GL_TEXTURE_2D);
      glBegin(GL_LINES);
      // The sign of alpha is ignored: -0.5 draws like 0.5.
      glColor4f(red / 255.0f, green / 255.0f, blue / 255.0f, std::fabs(alpha));
      glTexCoord2f(0, 0);
      glVertex3f(x1, y1, z1);
      glColor4f(red / 255.0f, green / 255.0f, blue / 255.0f, std::fabs(alpha));
      glTexCoord2f(0, 0);
      glVertex3f(x2, y2, z2);
      glEnd();
      glEnable(GL_TEXTURE_2D);
      break;
    case tDirect3D9: {
      const char* const category = "RenderStretchedSprite";
      // Lines are drawn without blending, so here alpha does not make them translucent. The last
      // step of this case restores the blending that D3D9SetRenderStateDefaults sets up.
      RenderState(D3DRS_ALPHABLENDENABLE, FALSE_D3D);
      RenderState(D3DRS_CLIPPING, TRUE_D3D);
      if (Direct3DDevice != nullptr) Direct3DDevice->SetTexture(0, LineSprite.D3D9Text);
      // A missing device is treated as a failed call, so it takes the same restore path as a lost
      // one.
      HRESULT result = Direct3DDevice != nullptr ? Direct3DDevice->BeginScene() : D3DERR_INVALIDCALL;
      if (FAILED(result)) {
        LogStatus("Recovering lost surfaces Begin Scene RenderLine: " + Code(result), category);
        RestoreRenderer();
        // One more try after the restore; if that fails too, the error is logged and the remaining
        // steps still run, each testing the device for itself.
        result = Direct3DDevice != nullptr ? Direct3DDevice->BeginScene() : D3DERR_INVALIDCALL;
        if (FAILED(result)) LogError("Could not begin scene", category);
      }
      const uint32_t colour = (ColourByte(std::fabs(alpha)) << 24) | (uint32_t{red} << 16) |
                              (uint32_t{green} << 8) | uint32_t{blue};
      // Both ends sample the middle of the line image, so its colour is the same along the line.
      // The second colour is the same one with full alpha.
      SharedVertices[0] = {x1, y1, z1, 0, 0, 1, colour, colour | 0xFF000000u, 0.5f, 0.5f};
      SharedVertices[1] = {x2, y2, z2, 0, 0, 1, colour, colour | 0xFF000000u, 0.5f, 0.5f};
      // The format has to match the layout of TRendererVertex. It is set here because a restore
      // above may have changed the device.
      if (Direct3DDevice != nullptr) Direct3DDevice->SetFVF(RendererFVF);
      // One line takes two vertices, read straight from SharedVertices without the vertex buffer.
      result = Direct3DDevice != nullptr
                   ? Direct3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, SharedVertices, sizeof(TRendererVertex))
                   : D3DERR_INVALIDCALL;
      if (FAILED(result)) {
        LogStatus("Draw Primitive error : " + Code(result), category);
        RestoreRenderer();
      }
      result = Direct3DDevice != nullptr ? Direct3DDevice->EndScene() : D3DERR_INVALIDCALL;
      if (FAILED(result)) {
        LogStatus("EndScene error RenderTriangle:" + Code(result) + ",trying to restore all the context",
                  "RenderTriangle");
        LogStatus("Recovering lost surfaces : " + Code(result), category);
        RestoreRenderer();
      }
      RenderState(D3DRS_ALPHABLENDENABLE, TRUE_D3D);
      break;
    }
    default: break;  // the software back end draws no lines
  }
}
