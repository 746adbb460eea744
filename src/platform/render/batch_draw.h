#pragma once
// Batched drawing: many textured triangles of one sprite in one draw call. Begin with the
// sprite and its blend flags, add triangles or quadrilaterals, end to draw them. A batch
// holds up to 1,000 triangles; adding to a full batch draws it and starts the next with
// the same sprite and flags. OpenGL collects the triangles and sends them at the end;
// Direct3D 9 writes them straight into the locked dynamic vertex buffer inside an open
// scene; the software back end draws each triangle as it is added.
//
// No other drawing between the begin and the end. Main thread only; one batch at a time.
#include <cstdint>

class TMatrix;
struct TSprite;

constexpr int32_t BatchCapacity = 1000;

// One interleaved OpenGL vertex (GL_T2F_C4F_N3F_V3F), 48 bytes.
struct TBatchVertex {
  float u, v;
  float r, g, b, a;
  float nx, ny, nz;
  float x, y, z;
};
static_assert(sizeof(TBatchVertex) == 48, "the interleaved batch vertex is 48 bytes");

extern TSprite* BatchSprite;
extern int32_t BatchCount;
extern bool BatchAdditive;
extern bool BatchBlended;
extern bool BatchToStencil;
extern uint8_t* BatchVertexData;
extern TBatchVertex BatchTriangles[BatchCapacity * 3];

void BeginBatchDrawing(TSprite* sprite, bool additive, bool blended, bool toStencil);
// Each corner: x, y, z, u, v, lightness, alpha.
void AddBatchTriangle(float x1, float y1, float z1, float u1, float v1, float light1, float alpha1,  //
                      float x2, float y2, float z2, float u2, float v2, float light2, float alpha2,  //
                      float x3, float y3, float z3, float u3, float v3, float light3, float alpha3,  //
                      uint8_t red, uint8_t green, uint8_t blue,  //
                      float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                      float nx3, float ny3, float nz3);
// Each corner: x, y, z, u, v, alpha, lightness; drawn as the triangles (1, 2, 3) and
// (3, 4, 1).
void AddBatchedBlit(float x1, float y1, float z1, float u1, float v1, float alpha1, float light1,  //
                    float x2, float y2, float z2, float u2, float v2, float alpha2, float light2,  //
                    float x3, float y3, float z3, float u3, float v3, float alpha3, float light3,  //
                    float x4, float y4, float z4, float u4, float v4, float alpha4, float light4,  //
                    uint8_t red, uint8_t green, uint8_t blue,  //
                    float nx1, float ny1, float nz1, float nx2, float ny2, float nz2,  //
                    float nx3, float ny3, float nz3, float nx4, float ny4, float nz4);
// By transform, as the full RenderSprite: corners (8 values) as fractions of the sprite
// size, transformed by the world matrix with their depths (4) and divided by the reference
// size; uvs (8) transformed by uvMatrix when given; normals (12).
void AddBatchedBlit(uint8_t red, uint8_t green, uint8_t blue, float lightness, float alpha, int32_t refWidth,
                    int32_t refHeight, const TMatrix& world, float spriteWidth, float spriteHeight,
                    const float* corners, const TMatrix* uvMatrix, const float* uvs, const float* depths,
                    const float* normals);
void EndBatchDrawing();
