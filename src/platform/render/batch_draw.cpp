/*
 * Gathers triangles of one sprite and passes them to whichever back end RendererType names. The
 * begin call stores sprite and flags in globals, which the add and end calls read back, so the
 * order begin, add, end matters. Both blit overloads reduce to AddTriangle, the one place that
 * writes vertices and raises the count. Direct3D 9 does its state set-up at the begin, because its
 * vertices go into a locked buffer, while OpenGL leaves all state work to the end.
 */
#include "platform/render/batch_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <SDL.h>

#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/gl_functions.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/stretched_draw.h"

// Borrowed, not owned: the sprite has to stay alive until the batch ends, as its texture and sizes
// are read while adding and sending. Null is accepted and binds no texture in Direct3D 9.
TSprite* BatchSprite = nullptr;
// Counts triangles, not vertices, and doubles as the write index: the next triangle starts at
// vertex BatchCount * 3.
int32_t BatchCount = 0;
bool BatchAdditive = false;
bool BatchBlended = false;
bool BatchToStencil = false;
// Start of the locked Direct3D 9 vertex buffer. Null means that nothing is locked, so AddTriangle
// writes no vertices and EndD3D9 draws none.
uint8_t* BatchVertexData = nullptr;
// Filled by the OpenGL path alone: 3,000 vertices of 48 bytes, 144,000 bytes in all.
TBatchVertex BatchTriangles[BatchCapacity * 3];

namespace {

// Filled by position in brace lists, so the field order matters: light comes before alpha, as in
// AddBatchTriangle but opposite to the parameters of AddBatchedBlit.
struct TCorner {
  float x, y, z, u, v, light, alpha;
  float nx, ny, nz;
};

std::string Code(HRESULT result) { return std::to_string(result); }

// This and the two helpers below do nothing without a device and drop the call's result. Sampler
// and Stage address texture stage 0, the one these batches use.
void RenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetRenderState(state, value);
}
void Sampler(uint32_t type, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetSamplerState(0, type, value);
}
void Stage(uint32_t type, uint32_t value) {
  if (Direct3DDevice != nullptr) Direct3DDevice->SetTextureStageState(0, type, value);
}

// Reads the batch globals, so BeginBatchDrawing must have set them first. Failed calls are logged
// and the set-up goes on.
void BeginD3D9() {
  IDirect3DDevice9* device = Direct3DDevice;
  if (device == nullptr) return;
  Sampler(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  Sampler(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  Sampler(D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  if (BatchAdditive) {
    RenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  } else {
    RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  RenderState(D3DRS_CLIPPING, TRUE_D3D);
  HRESULT result = device->BeginScene();
  if (FAILED(result)) LogStatus("Error Begin Scene:" + Code(result), "BeginBatchDrawing");
  IDirect3DTexture9* texture =
      BatchSprite != nullptr && BatchSprite->ColorData != nullptr ? BatchSprite->D3D9Text : nullptr;
  result = device->SetTexture(0, texture);
  if (FAILED(result)) LogStatus("SetTexture error:" + Code(result), "RenderStretchedSprite");
  // MODULATE multiplies the texture by the vertex colour and alpha; SELECTARG1 takes the texture
  // alone, so an unblended batch ignores the tint, lightness and alpha of its corners.
  const uint32_t op = BatchBlended ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
  RenderState(D3DRS_ALPHABLENDENABLE, BatchBlended ? TRUE_D3D : FALSE_D3D);
  Stage(D3DTSS_ALPHAOP, op);
  Stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Stage(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Stage(D3DTSS_COLOROP, op);
  Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Stage(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Sampler(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  Sampler(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  Sampler(D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
  if (BatchToStencil) {
    // The picture stays unchanged; the stencil counts where the texture passes.
    RenderState(D3DRS_CLIPPING, FALSE_D3D);
    // These states override the clipping and blend states set above, so this block has to come
    // after them. Source times 0 plus destination times 1 leaves the colours as they are.
    RenderState(D3DRS_ALPHABLENDENABLE, TRUE_D3D);
    RenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    RenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    RenderState(D3DRS_ALPHATESTENABLE, TRUE_D3D);
    // With GREATER, an alpha of 79 out of 255 is rejected and 80 passes. Rejected pixels never
    // reach the stencil operation, so they are not counted.
    RenderState(D3DRS_ALPHAREF, 79);
    RenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    RenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // Called on the device directly, not through RenderState, so that the result can be logged.
    result = device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    if (FAILED(result)) LogStatus("Error:" + Code(result), "BeginBatchDrawing");
  }
  if (DynamicVertexBuffer == nullptr) {
    BatchVertexData = nullptr;
    return;
  }
  // A batch that was begun but not ended leaves the buffer locked; it is released before being
  // locked again.
  if (BatchVertexData != nullptr) DynamicVertexBuffer->Unlock();
  void* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer. On failure the pointer stays null and the batch
  // draws nothing.
  if (FAILED(DynamicVertexBuffer->Lock(0, 0, &data, 0))) data = nullptr;
  BatchVertexData = static_cast<uint8_t*>(data);
}

void EndOpenGL() {
  const TGLFunctions& gl = GLFunctions;
  // Blending counts as switched on between batches: an unblended batch turns it off for its own
  // send and the last line turns it on again.
  if (!BatchBlended) glDisable(GL_BLEND);
  if (BatchAdditive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  if (BatchSprite != nullptr) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(BatchSprite->OpenGLTextureIndex));
  // These parameters belong to the bound texture object, so they must follow the bind.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (gl.BindBuffer != nullptr && gl.BufferData != nullptr) {
    // The vertex buffer was allocated once at the full batch size when the renderer
    // started: refill its front instead of allocating it anew for every send. The
    // triangles are numbered in order, so they are drawn straight from the array.
    static const auto bufferSubData =
        reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(SDL_GL_GetProcAddress("glBufferSubData"));
    // Only the filled part is sent: 2 triangles are 6 vertices, or 288 bytes.
    const auto bytes = static_cast<GLsizeiptr>(BatchCount) * 3 * sizeof(TBatchVertex);
    gl.BindBuffer(GL_ARRAY_BUFFER, GLVertexBuffer);
    if (bufferSubData != nullptr) bufferSubData(GL_ARRAY_BUFFER, 0, bytes, BatchTriangles);
    else gl.BufferData(GL_ARRAY_BUFFER, bytes, BatchTriangles, GL_DYNAMIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // With a buffer bound, the null pointer means offset 0 in that buffer, not client memory.
    glInterleavedArrays(GL_T2F_C4F_N3F_V3F, sizeof(TBatchVertex), nullptr);
    glDrawArrays(GL_TRIANGLES, 0, BatchCount * 3);
    // If the buffer stayed bound, later code passing client memory pointers would have them read
    // as buffer offsets.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
  }
  if (!BatchBlended) glEnable(GL_BLEND);
}

void EndD3D9() {
  IDirect3DDevice9* device = Direct3DDevice;
  if (device == nullptr) return;
  // Without a locked buffer nothing was written for these triangles: draw none rather
  // than whatever the buffer held before.
  const bool written = BatchVertexData != nullptr;
  // Direct3D 9 cannot draw from a buffer that is still locked, so the unlock comes before the
  // draw.
  if (written && DynamicVertexBuffer != nullptr) DynamicVertexBuffer->Unlock();
  BatchVertexData = nullptr;
  if (written) {
    device->SetStreamSource(0, DynamicVertexBuffer, 0, sizeof(TRendererVertex));
    device->SetFVF(RendererFVF);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(BatchCount));
  }
  // Reached even when nothing was written, because BeginD3D9 has opened a scene that needs
  // closing.
  device->EndScene();
  if (BatchToStencil) {
    // Puts back ordinary blending and stops the counting. A later blended additive batch sets only
    // the destination factor, so with the source factor left at ZERO it would draw nothing.
    RenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    RenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    RenderState(D3DRS_ALPHATESTENABLE, FALSE_D3D);
    RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    BatchToStencil = false;
  }
}

void AddTriangle(const TCorner* c, uint8_t red, uint8_t green, uint8_t blue) {
  // The triangle after the 1,000th sends the full batch and restarts the count at 0, which keeps
  // the vertex index below 3,000.
  if (BatchCount >= BatchCapacity) {
    EndBatchDrawing();
    BeginBatchDrawing(BatchSprite, BatchAdditive, BatchBlended, BatchToStencil);
  }
  switch (RendererType) {
    case tSoftware:
      // Drawn at once, so BatchCount only tracks capacity here. The normals of the corners are not
      // used.
      RenderTriangle(c[0].x, c[0].y, c[0].z, c[0].u, c[0].v, c[0].light, c[0].alpha,  //
                     c[1].x, c[1].y, c[1].z, c[1].u, c[1].v, c[1].light, c[1].alpha,  //
                     c[2].x, c[2].y, c[2].z, c[2].u, c[2].v, c[2].light, c[2].alpha,  //
                     red, green, blue, true, BatchSprite, 0, 0, 0, 0, 0, 0, 0, 0, 0);
      break;
    case tOpenGL: {
      const TSprite* s = BatchSprite;
      // The sprite may fill only part of its texture: 100 pixels in a texture 128 wide give
      // 0.78125, so u = 1 lands on the sprite's right edge and not in the padding.
      const float su = s != nullptr && s->OpenGLTextureWidth > 0
                           ? static_cast<float>(s->Width) / static_cast<float>(s->OpenGLTextureWidth)
                           : 1.0f;
      const float sv = s != nullptr && s->OpenGLTextureHeight > 0
                           ? static_cast<float>(s->Height) / static_cast<float>(s->OpenGLTextureHeight)
                           : 1.0f;
      // The lightness does not reach OpenGL batches.
      for (int i = 0; i < 3; ++i) {
        TBatchVertex& out = BatchTriangles[BatchCount * 3 + i];
        // Clamped before scaling, so coordinates outside 0 .. 1 stop at the sprite's edge.
        out.u = std::clamp(c[i].u, 0.0f, 1.0f) * su;
        out.v = std::clamp(c[i].v, 0.0f, 1.0f) * sv;
        out.r = red / 255.0f;
        out.g = green / 255.0f;
        out.b = blue / 255.0f;
        // The sign of alpha is dropped: -0.5 is drawn as 0.5.
        out.a = std::fabs(c[i].alpha);
        out.nx = c[i].nx;
        out.ny = c[i].ny;
        out.nz = c[i].nz;
        out.x = c[i].x;
        out.y = c[i].y;
        out.z = c[i].z;
      }
      break;
    }
    case tDirect3D9:
      if (BatchVertexData != nullptr) {
        for (int i = 0; i < 3; ++i) {
          TRendererVertex v;
          v.x = c[i].x;
          v.y = c[i].y;
          v.z = c[i].z;
          v.nx = c[i].nx;
          v.ny = c[i].ny;
          v.nz = c[i].nz;
          v.diffuse = CornerDiffuse(red, green, blue, c[i].light, c[i].alpha);
          // The same colour with full alpha: a diffuse of 0x80402010 gives 0xFF402010.
          v.specular = v.diffuse | 0xFF000000u;
          v.u = c[i].u;
          v.v = c[i].v;
          // Triangle 2, corner 1 goes to vertex 2 * 3 + 1 = 7, counted from 0.
          std::memcpy(BatchVertexData + (static_cast<size_t>(BatchCount) * 3 + i) * sizeof(TRendererVertex), &v,
                      sizeof v);
        }
      }
      break;
    default: break;
  }
  // Raised even when the buffer could not be locked; EndD3D9 goes by the pointer, not by this
  // count.
  ++BatchCount;
}

}  // namespace

// Resetting the count discards OpenGL triangles that were added but never ended. The globals are
// set before BeginD3D9, which reads them.
void BeginBatchDrawing(TSprite* sprite, bool additive, bool blended, bool toStencil) {
  BatchSprite = sprite;
  BatchCount = 0;
  BatchAdditive = additive;
  BatchBlended = blended;
  BatchToStencil = toStencil;
  if (RendererType == tDirect3D9) BeginD3D9();
}

void AddBatchTriangle(float x1, float y1, float z1, float u1, float v1, float light1, float alpha1,  //
                      float x2, float y2, float z2, float u2, float v2, float light2, float alpha2,  //
                      float x3, float y3, float z3, float u3, float v3, float light3, float alpha3,  //
                      uint8_t red, uint8_t green, uint8_t blue,  //
                      float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                      float nx3, float ny3, float nz3) {
  const TCorner c[3] = {{x1, y1, z1, u1, v1, light1, alpha1, nx1, ny1, nz1},
                        {x2, y2, z2, u2, v2, light2, alpha2, nx2, ny2, nz2},
                        {x3, y3, z3, u3, v3, light3, alpha3, nx3, ny3, nz3}};
  AddTriangle(c, red, green, blue);
}

void AddBatchedBlit(float x1, float y1, float z1, float u1, float v1, float alpha1, float light1,  //
                    float x2, float y2, float z2, float u2, float v2, float alpha2, float light2,  //
                    float x3, float y3, float z3, float u3, float v3, float alpha3, float light3,  //
                    float x4, float y4, float z4, float u4, float v4, float alpha4, float light4,  //
                    uint8_t red, uint8_t green, uint8_t blue,  //
                    float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                    float nx3, float ny3, float nz3, float nx4, float ny4, float nz4) {
  // Alpha and lightness arrive in the opposite order to TCorner's fields and are swapped here.
  const TCorner first[3] = {{x1, y1, z1, u1, v1, light1, alpha1, nx1, ny1, nz1},
                            {x2, y2, z2, u2, v2, light2, alpha2, nx2, ny2, nz2},
                            {x3, y3, z3, u3, v3, light3, alpha3, nx3, ny3, nz3}};
  AddTriangle(first, red, green, blue);
  // Shares the edge between corners 3 and 1 with the first triangle. Capacity is checked per
  // triangle, so at a count of 999 the first half closes one batch and this half opens the next.
  const TCorner second[3] = {{x3, y3, z3, u3, v3, light3, alpha3, nx3, ny3, nz3},
                             {x4, y4, z4, u4, v4, light4, alpha4, nx4, ny4, nz4},
                             {x1, y1, z1, u1, v1, light1, alpha1, nx1, ny1, nz1}};
  AddTriangle(second, red, green, blue);
}

void AddBatchedBlit(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha, int32_t refW,
                    int32_t refH, const TMatrix& world, float spriteW, float spriteH, const float* corners,
                    const TMatrix* uvMatrix, const float* uvs, const float* depths, const float* n) {
  float X[4], Y[4], Z[4], U[4], V[4];
  for (int k = 0; k < 4; ++k) {
    // For example, 0.5 of a sprite 64 wide is 32; a world matrix that moves it by 100 gives 132,
    // and a reference width of 800 makes that 0.165. The depth is transformed but not divided.
    X[k] = corners[2 * k] * spriteW;
    Y[k] = corners[2 * k + 1] * spriteH;
    Z[k] = depths[k];
    world.TransformSingle(X[k], Y[k], Z[k]);
    U[k] = uvs[2 * k];
    V[k] = uvs[2 * k + 1];
    if (uvMatrix != nullptr) uvMatrix->TransformSingle(U[k], V[k]);
    // The division comes after the transform, so the world matrix works in reference units.
    // Neither refW nor refH may be 0.
    X[k] /= static_cast<float>(refW);
    Y[k] /= static_cast<float>(refH);
  }
  AddBatchedBlit(X[0], Y[0], Z[0], U[0], V[0], alpha, lightness,  //
                 X[1], Y[1], Z[1], U[1], V[1], alpha, lightness,  //
                 X[2], Y[2], Z[2], U[2], V[2], alpha, lightness,  //
                 X[3], Y[3], Z[3], U[3], V[3], alpha, lightness,  //
                 red, green, blue, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11]);
}

// The count is not reset here but by the next BeginBatchDrawing, so each end needs its own begin;
// a second end would send the OpenGL triangles again.
void EndBatchDrawing() {
  switch (RendererType) {
    case tOpenGL: EndOpenGL(); break;
    case tDirect3D9: EndD3D9(); break;
    default: break;  // software: every triangle reached the picture when it was added
  }
}
