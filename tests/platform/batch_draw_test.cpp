// Batched drawing: draw calls per 1,000 triangles on the Direct3D 9 stand-in, the vertices
// written on Direct3D 9 and collected on OpenGL, the picture on OpenGL and software.
#include "platform/render/batch_draw.h"

#include <cstring>

#include "drawing_test_support.h"
#include "platform/matrices.h"

namespace {

// Adds a right triangle with its right angle at (x, y) and both legs of length size. The given u
// goes to the second corner alone; lightness, alpha and the normal (0, 0, 1) are shared by all
// three.
void Triangle(float x, float y, float size, float u, float light, float alpha, uint8_t r = 255, uint8_t g = 255,
              uint8_t b = 255) {
  AddBatchTriangle(x, y, 1, 0, 0, light, alpha,  //
                   x + size, y, 1, u, 0, light, alpha,  //
                   x, y + size, 1, 0, 1, light, alpha,  //
                   r, g, b, 0, 0, 1, 0, 0, 1, 0, 0, 1);
}

class BatchD3D9 : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    DrawCalls().clear();
  }
  // The batch draws (from the vertex buffer), not the single primitives.
  std::vector<TD3D9DrawCall> BatchCalls() {
    std::vector<TD3D9DrawCall> out;
    for (const auto& c : DrawCalls())
      if (!c.UserPointer) out.push_back(c);
    return out;
  }
  // Vertices holds raw bytes, so the vertex is copied out with memcpy. Nothing checks i: it must
  // stay below three times the call's PrimitiveCount.
  static TRendererVertex Vertex(const TD3D9DrawCall& call, int i) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i * sizeof v, sizeof v);
    return v;
  }
};

TEST_F(BatchD3D9, ThousandAndOneTrianglesTakeTwoDrawCalls) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  BeginBatchDrawing(&s, false, true, false);
  EXPECT_TRUE(Direct3DDevice->InScene());
  // A batch holds 1,000 triangles. The add that finds it full sends it off and starts the next
  // one, so the odd triangle waits for EndBatchDrawing.
  for (int i = 0; i < 1001; ++i) Triangle(0, 0, 0.1f, 1, 1, 1);
  EXPECT_EQ(BatchCalls().size(), 1u) << "the 1,001st triangle drew the first 1,000";
  EndBatchDrawing();
  EXPECT_FALSE(Direct3DDevice->InScene());
  EXPECT_FALSE(DynamicVertexBuffer->IsLocked());
  const auto calls = BatchCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].PrimitiveCount, 1000u);
  EXPECT_EQ(calls[1].PrimitiveCount, 1u);
  EXPECT_EQ(calls[1].Texture, s.D3D9Text) << "the same sprite for the second batch";
  EXPECT_EQ(calls[1].FVF, RendererFVF);
  EXPECT_EQ(BatchCount, 1) << "not reset by the end";

  // 500 blits fill one batch.
  DrawCalls().clear();
  BeginBatchDrawing(&s, true, true, false);
  for (int i = 0; i < 500; ++i)
    AddBatchedBlit(0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 255, 255, 255, 0,
                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Each blit counts as two triangles, so 500 fill the batch exactly; it goes out once, with no
  // empty call after it.
  EndBatchDrawing();
  ASSERT_EQ(BatchCalls().size(), 1u);
  EXPECT_EQ(BatchCalls()[0].PrimitiveCount, 1000u);
  EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_ONE) << "additive";
}

TEST_F(BatchD3D9, VerticesLightnessAlphaAndUnclampedCoordinates) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  BeginBatchDrawing(&s, false, true, false);
  // With lightness 0.5, red 255 becomes 0x7F and green 128 becomes 0x40; alpha -0.5 is stored as
  // 0x80. The second corner lies at x 0.25 + 0.125 = 0.375.
  Triangle(0.25f, 0.5f, 0.125f, 1.2f, 0.5f, -0.5f, 255, 128, 0);
  EndBatchDrawing();
  const auto calls = BatchCalls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].Vertices.size(), 3 * 40u);
  const TRendererVertex a = Vertex(calls[0], 0), b = Vertex(calls[0], 1);
  EXPECT_FLOAT_EQ(a.x, 0.25f);
  EXPECT_FLOAT_EQ(b.x, 0.375f);
  EXPECT_FLOAT_EQ(b.u, 1.2f) << "unchanged on Direct3D 9";
  // Half lightness halves the tint (divisor 256); a negative alpha gives its magnitude.
  EXPECT_EQ(a.diffuse, 0x807F4000u);
  EXPECT_EQ(a.specular, 0xFF7F4000u);
  EXPECT_FLOAT_EQ(a.nz, 1.0f);

  // Ended without adds: no triangle.
  DrawCalls().clear();
  BeginBatchDrawing(&s, false, true, false);
  EndBatchDrawing();
  // The end may still issue a call for an empty batch; what counts is that no call carries a
  // triangle.
  for (const auto& c : BatchCalls()) EXPECT_EQ(c.PrimitiveCount, 0u);
}

TEST_F(BatchD3D9, ToStencilAndUnblendedStates) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  // Begin makes the stencil count up where the batch draws, and SELECTARG1 takes the first texture
  // argument without mixing in a second. The end switches the stencil to testing and restores
  // source-alpha blending for what is drawn next.
  BeginBatchDrawing(&s, false, false, true);
  EXPECT_EQ(State(D3DRS_ALPHAREF), 79u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_ZERO);
  EXPECT_EQ(State(D3DRS_STENCILPASS), D3DSTENCILOP_INCR);
  uint32_t op = 0;
  Direct3DDevice->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, D3DTOP_SELECTARG1);
  Triangle(0, 0, 0.5f, 1, 1, 1);
  EndBatchDrawing();
  EXPECT_EQ(State(D3DRS_STENCILFUNC), D3DCMP_NOTEQUAL);
  EXPECT_EQ(State(D3DRS_STENCILPASS), D3DSTENCILOP_KEEP);
  EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_FALSE(BatchToStencil);
}

TEST_F(BatchD3D9, TransformedBlitDividesByTheReferenceSize) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  static const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static const float depths[4] = {1, 1, 1, 1};
  static const float normals[12] = {};
  TMatrix world;
  world.MakeIdentityMatrix().Translate(100, 50, 0);
  BeginBatchDrawing(&s, false, true, false);
  // Corners are scaled by 200 x 100, moved by (100, 50) and divided by 1000 x 500. Corner 3, at
  // (1, 1), gives x = (200 + 100) / 1000 = 0.3 and y = (100 + 50) / 500 = 0.3.
  AddBatchedBlit(255, 255, 255, 1, 1, 1000, 500, world, 200, 100, corners, nullptr, corners, depths, normals);
  EXPECT_EQ(BatchCount, 2);
  EndBatchDrawing();
  const auto calls = BatchCalls();
  ASSERT_EQ(calls.size(), 1u);
  // Second triangle: corners 3, 4, 1.
  EXPECT_FLOAT_EQ(Vertex(calls[0], 3).x, 0.3f);
  EXPECT_FLOAT_EQ(Vertex(calls[0], 3).y, 0.3f);
  EXPECT_FLOAT_EQ(Vertex(calls[0], 4).x, 0.1f);
  EXPECT_FLOAT_EQ(Vertex(calls[0], 5).y, 0.1f);
}

TEST_F(BatchD3D9, AFailedLockCountsWithoutDrawingStaleVertices) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  DynamicVertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&BatchVertexData), 0);
  BatchVertexData = nullptr;  // held elsewhere: the batch's own lock fails
  BeginBatchDrawing(&s, false, true, false);
  EXPECT_EQ(BatchVertexData, nullptr);
  // With no memory to write to, the add still raises BatchCount. The end has to skip the draw,
  // since the buffer holds none of these vertices, yet must close the scene.
  Triangle(0, 0, 0.5f, 1, 1, 1);
  EXPECT_EQ(BatchCount, 1);
  EndBatchDrawing();
  EXPECT_TRUE(BatchCalls().empty());
  EXPECT_FALSE(Direct3DDevice->InScene());
  DynamicVertexBuffer->Unlock();
}

class BatchGL : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tOpenGL)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    BeginRendering();
  }
};

TEST_F(BatchGL, AllTrianglesReachThePictureWithClampedScaledCoordinates) {
  TSprite& s = Sprite(3, 3, {255, 255, 255});  // a 4 x 4 texture
  ClearScreen(0, 0, 0, 1);
  BeginBatchDrawing(&s, false, true, false);
  // The first of 1,001 triangles sits near the bottom right corner, where no later one covers it,
  // so its pixel proves the first batch.
  Triangle(0.9f, 0.9f, 0.05f, 1.2f, 0.0f, 1);
  // u 1.2 is limited to 1, then scaled by 3 / 4; the lightness does not count here.
  EXPECT_FLOAT_EQ(BatchTriangles[1].u, 0.75f);
  EXPECT_FLOAT_EQ(BatchTriangles[1].r, 1.0f);
  // 1,000 more: the last one lies over the centre and comes in the second batch.
  for (int i = 0; i < 999; ++i) Triangle(0, 0, 0.01f, 1, 1, 1);
  Triangle(0.4f, 0.4f, 0.2f, 1, 1, 1, 0, 255, 0);
  EndBatchDrawing();
  EXPECT_EQ(BatchCount, 1);
  // The green triangle's long side runs through the screen centre, from (0.6, 0.4) to (0.4, 0.6),
  // so the pixel is taken 20 up and left, inside it.
  const TRgb centre = Pixel(ScreenWidth / 2 - 20, ScreenHeight / 2 - 20);
  EXPECT_GT(centre.g, 250) << Text(centre);
  EXPECT_EQ(centre.r, 0);
  const TRgb first = Pixel(ScreenWidth * 91 / 100, ScreenHeight * 91 / 100);
  EXPECT_GT(first.r, 250) << "the first batch was drawn too " << Text(first);
}

class BatchSoftware : public DrawingTest {
 protected:
  void SetUp() override { ASSERT_TRUE(Open(tSoftware)); }
};

TEST_F(BatchSoftware, EachTriangleReachesThePictureAtOnce) {
  BeginRendering();
  TSprite& s = Sprite(64, 64, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  BeginBatchDrawing(&s, false, true, false);
  Triangle(0.25f, 0.25f, 0.5f, 1, 1, 1);
  // Read before EndBatchDrawing, at about (0.39, 0.39) of a 1,024 x 768 screen. The software path
  // draws at the add but still counts the triangle in BatchCount.
  EXPECT_EQ(Pixel(400, 300).r, 255) << "drawn when added";
  EXPECT_EQ(BatchCount, 1);
  EndBatchDrawing();
}

}  // namespace
