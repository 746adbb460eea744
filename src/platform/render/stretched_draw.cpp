/*
 * Draws a textured quadrilateral or triangle, into the picture or into the stencil, on the back
 * end that RendererType selects. The public functions pack their parameters into TCorner arrays,
 * and a switch then takes one of three paths. OpenGL sends the corners one by one; Direct3D 9
 * converts them into SharedVertices and draws those inside a scene, restoring the renderer when a
 * call fails; software hands triangles to the rasteriser or the software stencil. Device state
 * carries over from call to call: a draw that switches blending off switches it on again, and a
 * mask leaves the stencil test set for the drawing that follows it.
 */
#include "platform/render/stretched_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/frame_draw.h"
#include "platform/render/gl_functions.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/software_raster.h"
#include "platform/render/software_stencil.h"
#include "platform/render/sprite.h"

TRendererVertex SharedVertices[6];

namespace {

// One corner as the callers gave it, before any back end's conversion. The sign and size of alpha
// still carry the blend mode here; the conversions to a vertex colour take its absolute value. The
// arrays are filled by position, so the order of these fields matters, alpha before light above
// all.
struct TCorner {
  float x, y, z, u, v, alpha, light, nx, ny, nz;
};

std::string Code(HRESULT result) { return std::to_string(result); }

// Without a device the state change is dropped silently, and a failed call is not reported.
// Sampler and Stage work the same way.
void RenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetRenderState(state, value);
}
void Sampler(uint32_t type, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetSamplerState(0, type, value);
}
void Stage(uint32_t type, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetTextureStageState(0, type, value);
}
// Calls a device method that takes no arguments, such as BeginScene or EndScene. A missing device
// gives a failure code, so callers handle it on the same path as a failed call.
HRESULT DeviceResult(HRESULT (IDirect3DDevice9::*call)()) {
  return Direct3DDevice != nullptr ? (Direct3DDevice->*call)() : D3DERR_INVALIDCALL;
}

void SamplerFilters(bool filtered) {
  Sampler(D3DSAMP_MAGFILTER, filtered ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  Sampler(D3DSAMP_MINFILTER, filtered ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  // Unfiltered drawing also switches mipmaps off, so the texels come from the full-size image.
  Sampler(D3DSAMP_MIPFILTER, filtered ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

// Keeps filtering at the image's border from blending in texels of the opposite edge, which
// wrapping would do.
void ClampAddressing() {
  Sampler(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  Sampler(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  Sampler(D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
}

// Uses one operation for both colour and alpha. With D3DTOP_SELECTARG1 the texture passes through
// and the vertex colour is ignored; with D3DTOP_MODULATE the two are multiplied.
void StageZero(uint32_t op) {
  Stage(D3DTSS_ALPHAOP, op);
  Stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Stage(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Stage(D3DTSS_COLOROP, op);
  Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Stage(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

// The texture stage of triangles and masks: the texture modulated by the vertex colour.
void StageModulate() {
  // The colour arguments are the other way round than in StageZero, which makes no difference to a
  // product. The alpha arguments are not set here and keep their earlier values.
  Stage(D3DTSS_COLOROP, D3DTOP_MODULATE);
  Stage(D3DTSS_COLORARG2, D3DTA_TEXTURE);
  Stage(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Stage(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// A failed SetTexture is only logged, and the draw goes on.
void SetSpriteTexture(const TSprite* sprite) {
  if (Direct3DDevice == nullptr) return;
  const HRESULT result = Direct3DDevice->SetTexture(0, sprite->D3D9Text);
  if (FAILED(result)) LogStatus("SetTexture error:" + Code(result), "RenderStretchedSprite");
}

void FillVertex(TRendererVertex& out, const TCorner& c, uint8_t red, uint8_t green, uint8_t blue) {
  out.x = c.x;
  out.y = c.y;
  out.z = c.z;
  out.nx = c.nx;
  out.ny = c.ny;
  out.nz = c.nz;
  // The corner's lightness and tint are folded into the colour here, because the vertex has no
  // field for either.
  out.diffuse = CornerDiffuse(red, green, blue, c.light, c.alpha);
  out.specular = out.diffuse | 0xFF000000u;
  out.u = c.u;
  out.v = c.v;
}

// The quadrilateral as the triangles (1, 2, 3) and (3, 4, 1).
constexpr int kQuadOrder[6] = {0, 1, 2, 2, 3, 0};

// The OpenGL texture can be larger than the image at its top left, so image fractions are scaled
// to texture fractions. An image 100 wide in a texture 128 wide gives su = 0.78125, and u = 1 then
// lands on the image's right edge rather than the texture's. A texture size of zero leaves the
// coordinate unscaled instead of dividing by zero.
void GLCorner(const TCorner& c, uint8_t red, uint8_t green, uint8_t blue, const TSprite* s) {
  const float su = s->OpenGLTextureWidth > 0 ? static_cast<float>(s->Width) / s->OpenGLTextureWidth : 1.0f;
  const float sv = s->OpenGLTextureHeight > 0 ? static_cast<float>(s->Height) / s->OpenGLTextureHeight : 1.0f;
  glColor4f(red * c.light / 256.0f, green * c.light / 256.0f, blue * c.light / 256.0f, std::fabs(c.alpha));
  glTexCoord2f(c.u * su, c.v * sv);
  // The vertex call comes last because it takes the colour and texture coordinate current at that
  // moment.
  glVertex3f(c.x, c.y, c.z);
}

void GLBindSprite(const TSprite* s, bool filtered) {
  glEnable(GL_TEXTURE_2D);
  // Binding comes before the parameters, since glTexParameteri changes the texture bound at the
  // time.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s->OpenGLTextureIndex));
  const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // OpenGL's default minifying filter expects mipmaps, and a texture without them would count as
  // incomplete, so a plain filter is set here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Opaque above 1 (returns true: blending was switched off), additive below 0.
bool GLBlend(float firstAlpha) {
  // Exactly 1 still blends: 1.0 is normal, 2.0 is opaque and -0.5 is additive at half strength. On
  // true the caller has to enable blending again after its draw.
  const bool opaque = firstAlpha > 1;
  if (opaque) glDisable(GL_BLEND);
  if (firstAlpha < 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return opaque;
}

void GLQuad(const TCorner* c, uint8_t red, uint8_t green, uint8_t blue, const TSprite* s) {
  glBegin(GL_TRIANGLES);
  for (int i : kQuadOrder) GLCorner(c[i], red, green, blue, s);
  glEnd();
}

// BeginScene; on failure the first line, a restore and one more try.
void BeginSceneRecovering(const char* what, bool triangle) {
  // A missing device counts as a failure too, so it also leads to the restore and the second try.
  HRESULT result = DeviceResult(&IDirect3DDevice9::BeginScene);
  if (SUCCEEDED(result)) return;
  LogStatus(std::string("Recovering lost surfaces Begin Scene ") + what + ": " + Code(result), what);
  RestoreRenderer();
  result = DeviceResult(&IDirect3DDevice9::BeginScene);
  if (SUCCEEDED(result)) return;
  // A second failure is only logged, as an error for triangles and as a status line otherwise. The
  // caller still goes on to draw, and DrawSharedVertices deals with what fails there.
  if (triangle) LogError("Could not begin scene", what);
  else LogStatus("Error:" + Code(result), what);
}

// Draws straight from SharedVertices, without a vertex buffer. The count is in triangles, not
// vertices, and the stride has to be the size of the vertex structure.
HRESULT DrawUserPrimitives(uint32_t triangles) {
  if (Direct3DDevice == nullptr) return D3DERR_INVALIDCALL;
  return Direct3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, SharedVertices, sizeof(TRendererVertex));
}

// The corners as they come, so that a triangle can share DrawSharedVertices with the
// quadrilaterals.
constexpr int kTriangleOrder[3] = {0, 1, 2};

// Fills the first `count` shared vertices from the corners in `order`, draws them as a
// triangle list and ends the scene. A failed draw logs `drawFailed` and restores the
// renderer; a failed end logs `endFailed` and `endRecovering` and restores it.
void DrawSharedVertices(const TCorner* c, const int* order, int count, uint8_t red, uint8_t green, uint8_t blue,
                        const char* what, const char* drawFailed, const char* endFailed, const char* endRecovering) {
  // The count has to be a multiple of 3 and at most 6, the size of the array. A quadrilateral's 6
  // entries give 6 / 3 = 2 triangles, with corners 1 and 3 written twice.
  for (int i = 0; i < count; ++i) FillVertex(SharedVertices[i], c[order[i]], red, green, blue);
  HRESULT result = DrawUserPrimitives(count / 3);
  if (FAILED(result)) {
    LogStatus(drawFailed + Code(result), what);
    RestoreRenderer();
  }
  // The scene is ended even after a failed draw, because each BeginScene needs its EndScene.
  result = DeviceResult(&IDirect3DDevice9::EndScene);
  if (FAILED(result)) {
    LogStatus(endFailed + Code(result) + ",trying to restore all the context", what);
    LogStatus(endRecovering + Code(result), what);
    RestoreRenderer();
  }
}

// The software picture takes triangles with the letter-box applied to x.
float LetterboxX(float x) { return static_cast<float>(static_cast<double>(PictureWidth) * x + PictureLeft); }

// Splits the quadrilateral along the diagonal from corner 1 to corner 3. The x values are passed
// unchanged because RenderTriangle applies the letter-box itself; doing it here too would apply it
// twice. Depth is passed as 1 and the normals as 0, since the software path uses neither.
// RenderTriangle takes lightness before alpha, the reverse of TCorner.
void SoftwareQuadAsTriangles(const TCorner* c, bool filtered, uint8_t red, uint8_t green, uint8_t blue,
                             TSprite* sprite) {
  const TCorner& a = c[0];
  const TCorner& b = c[1];
  const TCorner& d = c[2];
  const TCorner& e = c[3];
  RenderTriangle(a.x, a.y, 1.0f, a.u, a.v, a.light, a.alpha, b.x, b.y, 1.0f, b.u, b.v, b.light, b.alpha, d.x, d.y,
                 1.0f, d.u, d.v, d.light, d.alpha, red, green, blue, filtered, sprite, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  RenderTriangle(d.x, d.y, 1.0f, d.u, d.v, d.light, d.alpha, e.x, e.y, 1.0f, e.u, e.v, e.light, e.alpha, a.x, a.y,
                 1.0f, a.u, a.v, a.light, a.alpha, red, green, blue, filtered, sprite, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void StretchedSprite(const TCorner* c, bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* sprite) {
  // The first corner alone decides between additive, normal and opaque on the OpenGL and Direct3D
  // 9 paths.
  const float first = c[0].alpha;
  switch (RendererType) {
    case tOpenGL: {
      if (sprite == nullptr) return;
      GLBindSprite(sprite, filtered);
      const bool opaque = GLBlend(first);
      GLQuad(c, red, green, blue, sprite);
      if (opaque) glEnable(GL_BLEND);
      break;
    }
    case tDirect3D9: {
      if (sprite == nullptr) return;
      const char* const what = "RenderStretchedSprite";
      SamplerFilters(filtered);
      RenderState(D3DRS_CLIPPING, FALSE_D3D);
      if (first < 0) {
        // The source factor stays at source alpha outside mask drawing.
        RenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      } else {
        RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      }
      const bool opaque = first > 1;
      // Set on every draw, so the result does not depend on what an earlier draw left.
      RenderState(D3DRS_ALPHABLENDENABLE, opaque ? FALSE_D3D : TRUE_D3D);
      BeginSceneRecovering(what, false);
      SetSpriteTexture(sprite);
      // Opaque draws show the bare texture.
      StageZero(opaque ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
      ClampAddressing();
      DrawSharedVertices(c, kQuadOrder, 6, red, green, blue, what,
                         "Recovering lost surfaces Draw Prim RenderStretchedSprite: ",
                         "EndScene error RenderStretchedSprite:", "Recovering lost surfaces : ");
      // Mode 0 to 1 triangles do not enable blending themselves, so it has to be on again when an
      // opaque draw ends.
      if (opaque) RenderState(D3DRS_ALPHABLENDENABLE, TRUE_D3D);
      break;
    }
    case tSoftware: SoftwareQuadAsTriangles(c, filtered, red, green, blue, sprite); break;
    default: break;
  }
}

void StretchedSpriteToStencil(const TCorner* c, bool filtered, uint8_t red, uint8_t green, uint8_t blue,
                              TSprite* sprite) {
  switch (RendererType) {
    case tOpenGL: {
      if (sprite == nullptr) return;
      GLBindSprite(sprite, filtered);
      // With colour writes off, the draw can change the stencil but not the picture.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glEnable(GL_ALPHA_TEST);
      // Fragments with an alpha of 0.5 or less are discarded before the stencil test, so the
      // transparent parts of the sprite leave the stencil as it was.
      glAlphaFunc(GL_GREATER, 0.5f);
      glStencilFunc(GL_ALWAYS, 0, ~0u);
      // All three outcomes count up, so the depth test has no say in the mask. Overlapping masks
      // add up, and GL_INCR stops at the highest value instead of returning to 0.
      glStencilOp(GL_INCR, GL_INCR, GL_INCR);
      GLQuad(c, red, green, blue, sprite);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      // From here on drawing passes only where the stencil is not 0, and GL_KEEP stops that
      // drawing from altering the mask.
      glStencilFunc(GL_NOTEQUAL, 0, ~0u);
      glDisable(GL_ALPHA_TEST);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      break;
    }
    case tDirect3D9: {
      if (sprite == nullptr) return;
      const char* const what = "RenderStretchedSpriteToStencil";
      SamplerFilters(filtered);
      RenderState(D3DRS_CLIPPING, FALSE_D3D);
      // The picture does not change: source x 0 + destination x 1.
      RenderState(D3DRS_ALPHABLENDENABLE, TRUE_D3D);
      RenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      RenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      RenderState(D3DRS_ALPHATESTENABLE, TRUE_D3D);
      // With a reference of 0 and a "greater" test, an alpha byte of 1 is already enough to mark
      // the pixel.
      RenderState(D3DRS_ALPHAREF, 0);
      RenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      RenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
      if (Direct3DDevice != nullptr) {
        const HRESULT result = Direct3DDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        if (FAILED(result)) LogStatus("Error:" + Code(result), what);
      }
      BeginSceneRecovering(what, false);
      SetSpriteTexture(sprite);
      StageModulate();
      ClampAddressing();
      DrawSharedVertices(c, kQuadOrder, 6, red, green, blue, what,
                         "Recovering lost surfaces Draw Prim RenderStretchedSpriteToStencil: ", "EndScene error:",
                         "Recovering lost surfaces End Scene RenderStretchedSpriteToStencil: ");
      // The mask is finished: later draws leave the stencil unchanged and are tested against it.
      RenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      RenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
      RenderState(D3DRS_ALPHATESTENABLE, FALSE_D3D);
      // The source factor has to go back to source alpha, because additive quadrilaterals and
      // RenderTriangle set only the destination factor. Left at zero, they would add nothing of
      // the sprite.
      RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
    }
    case tSoftware: {
      // The mask goes into the software stencil, not into the picture.
      if (!FrameLocked) return;
      // The same two triangles as in SoftwareQuadAsTriangles, but the letter-box is applied here
      // because the call does not go through RenderTriangle. Lightness, tint and depth are not
      // passed on; position, texture coordinates and alpha define the mask.
      const TCorner& a = c[0];
      const TCorner& b = c[1];
      const TCorner& d = c[2];
      const TCorner& e = c[3];
      SoftwareStencilAddTriangle(LetterboxX(a.x), a.y, a.u, a.v, a.alpha, LetterboxX(b.x), b.y, b.u, b.v, b.alpha,
                                 LetterboxX(d.x), d.y, d.u, d.v, d.alpha, filtered, sprite);
      SoftwareStencilAddTriangle(LetterboxX(d.x), d.y, d.u, d.v, d.alpha, LetterboxX(e.x), e.y, e.u, e.v, e.alpha,
                                 LetterboxX(a.x), a.y, a.u, a.v, a.alpha, filtered, sprite);
      break;
    }
    default: break;
  }
}

}  // namespace

// Halves round to the even neighbour in the default rounding mode: 0.5 gives 127.5 and so 128. A
// value of 2 gives 510 and is cut to 255.
uint32_t ColourByte(float value) {
  const double scaled = std::nearbyint(static_cast<double>(value) * 255.0);
  // Written as a negated comparison so that a NaN, for which every comparison is false, also
  // returns 0 instead of reaching the integer conversion.
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255u : static_cast<uint32_t>(scaled);
}

// The sign of alpha is dropped because it only selects the blend mode. Red 255, green 128, blue 0
// at lightness 1 and alpha -0.5 give the bytes 254, 128, 0 and 128, so 0x80FE8000. A lightness
// above 1 brightens until a channel reaches 255.
uint32_t CornerDiffuse(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha) {
  const uint32_t a = ColourByte(std::fabs(alpha));
  const uint32_t r = ColourByte(red * lightness / 256.0f);
  const uint32_t g = ColourByte(green * lightness / 256.0f);
  const uint32_t b = ColourByte(blue * lightness / 256.0f);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void RenderStretchedSprite(float x1, float y1, float u1, float v1, float alpha1, float light1,  //
                           float x2, float y2, float u2, float v2, float alpha2, float light2,  //
                           float x3, float y3, float u3, float v3, float alpha3, float light3,  //
                           float x4, float y4, float u4, float v4, float alpha4, float light4,  //
                           bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* sprite,  //
                           float z1, float z2, float z3, float z4,  //
                           float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                           float nx3, float ny3, float nz3, float nx4, float ny4, float nz4) {
  // Filled by position in TCorner's field order, which is not the parameter order: z comes from
  // the separate group after the sprite.
  const TCorner c[4] = {{x1, y1, z1, u1, v1, alpha1, light1, nx1, ny1, nz1},
                        {x2, y2, z2, u2, v2, alpha2, light2, nx2, ny2, nz2},
                        {x3, y3, z3, u3, v3, alpha3, light3, nx3, ny3, nz3},
                        {x4, y4, z4, u4, v4, alpha4, light4, nx4, ny4, nz4}};
  StretchedSprite(c, filtered, red, green, blue, sprite);
}

void RenderStretchedSpriteToStencil(float x1, float y1, float u1, float v1, float alpha1, float light1,  //
                                    float x2, float y2, float u2, float v2, float alpha2, float light2,  //
                                    float x3, float y3, float u3, float v3, float alpha3, float light3,  //
                                    float x4, float y4, float u4, float v4, float alpha4, float light4,  //
                                    bool filtered, uint8_t red, uint8_t green, uint8_t blue, TSprite* sprite,  //
                                    float z1, float z2, float z3, float z4,  //
                                    float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                                    float nx3, float ny3, float nz3, float nx4, float ny4, float nz4) {
  const TCorner c[4] = {{x1, y1, z1, u1, v1, alpha1, light1, nx1, ny1, nz1},
                        {x2, y2, z2, u2, v2, alpha2, light2, nx2, ny2, nz2},
                        {x3, y3, z3, u3, v3, alpha3, light3, nx3, ny3, nz3},
                        {x4, y4, z4, u4, v4, alpha4, light4, nx4, ny4, nz4}};
  StretchedSpriteToStencil(c, filtered, red, green, blue, sprite);
}

void RenderTriangle(float x1, float y1, float z1, float u1, float v1, float light1, float alpha1,  //
                    float x2, float y2, float z2, float u2, float v2, float light2, float alpha2,  //
                    float x3, float y3, float z3, float u3, float v3, float light3, float alpha3,  //
                    uint8_t red, uint8_t green, uint8_t blue, bool filtered, TSprite* sprite,  //
                    float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                    float nx3, float ny3, float nz3) {
  // The parameters have lightness before alpha and TCorner has them the other way round, so they
  // are swapped here. Both are floats, so the compiler would not notice a mix-up.
  const TCorner c[3] = {{x1, y1, z1, u1, v1, alpha1, light1, nx1, ny1, nz1},
                        {x2, y2, z2, u2, v2, alpha2, light2, nx2, ny2, nz2},
                        {x3, y3, z3, u3, v3, alpha3, light3, nx3, ny3, nz3}};
  switch (RendererType) {
    case tSoftware: {
      // Outside a locked frame the triangle is silently left out; software quadrilaterals pass
      // through here and follow the same rule.
      if (!FrameLocked) return;
      // With PictureWidth 0.75 and PictureLeft 0.125, x = 0 becomes 0.125 and x = 1 becomes 0.875.
      // Only x is changed; y is used as given.
      const float ax = LetterboxX(x1), bx = LetterboxX(x2), cx = LetterboxX(x3);
      // Receives the triangle's bounding box as left, top, right, bottom, after the letter-box.
      // The object lives until the end of this case, so the rasteriser call below runs within it
      // and must stay inside the block.
      TSoftwareStencilScope scope(std::min({ax, bx, cx}), std::min({y1, y2, y3}), std::max({ax, bx, cx}),
                                  std::max({y1, y2, y3}));
      // Lightness, depth and normals do not reach the software rasteriser.
      if (filtered)
        TextureMapTriangleFlatFiltering(ax, y1, u1, v1, alpha1, bx, y2, u2, v2, alpha2, cx, y3, u3, v3, alpha3, red,
                                        green, blue, sprite);
      else
        TextureMapTriangleFlat(ax, y1, u1, v1, alpha1, bx, y2, u2, v2, alpha2, cx, y3, u3, v3, alpha3, red, green,
                               blue, sprite);
      break;
    }
    case tOpenGL: {
      if (sprite == nullptr) return;
      const bool opaque = GLBlend(alpha1);
      GLBindSprite(sprite, filtered);
      glBegin(GL_TRIANGLES);
      for (const TCorner& corner : c) GLCorner(corner, red, green, blue, sprite);
      glEnd();
      if (opaque) glEnable(GL_BLEND);
      break;
    }
    case tDirect3D9: {
      if (sprite == nullptr) return;
      const char* const what = "RenderTriangle";
      SamplerFilters(filtered);
      RenderState(D3DRS_CLIPPING, FALSE_D3D);
      RenderState(D3DRS_DESTBLEND, alpha1 < 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      const bool opaque = alpha1 > 1;
      // Blending is only switched off here, never on, so other modes rely on the preceding draw
      // having left it enabled.
      if (opaque) RenderState(D3DRS_ALPHABLENDENABLE, FALSE_D3D);
      // Triangles are drawn with clipping on, unlike the quadrilaterals, which switch it off.
      RenderState(D3DRS_CLIPPING, TRUE_D3D);
      BeginSceneRecovering(what, true);
      SetSpriteTexture(sprite);
      // Used for opaque triangles too, so tint and lightness still apply to them, whereas an
      // opaque Direct3D 9 quadrilateral shows the bare texture.
      StageModulate();
      ClampAddressing();
      // Tells the device how the vertices are laid out; RendererFVF has to match TRendererVertex
      // field for field.
      if (Direct3DDevice != nullptr) Direct3DDevice->SetFVF(RendererFVF);
      DrawSharedVertices(c, kTriangleOrder, 3, red, green, blue, what, "Draw Primitive error : ",
                         "EndScene error RenderTriangle:", "Recovering lost surfaces : ");
      if (opaque) RenderState(D3DRS_ALPHABLENDENABLE, TRUE_D3D);
      break;
    }
    default: break;
  }
}
