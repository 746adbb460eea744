// The frame, the rendering rectangle and the sprite and line wrappers: the software
// picture on SDL's dummy driver, the Direct3D 9 stand-in's recorded vertices and
// viewports, and OpenGL's viewport under Xvfb.
#include "platform/render/frame_draw.h"

#include <cmath>
#include <cstring>

#include "drawing_test_support.h"
#include "platform/matrices.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/draw_line.h"
#include "platform/vectors.h"

namespace {

class FrameSoftware : public DrawingTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(tSoftware));
    ASSERT_EQ(TargetWidth, 1024);
    ASSERT_EQ(TargetHeight, 768);
    BeginRendering();
    ASSERT_TRUE(FrameLocked);
  }
  void Fill(TRgb c) {
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1024; ++x) {
        uint8_t* p = FramePixels + y * FramePitch + x * 3;
        p[0] = static_cast<uint8_t>(c.b);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.r);
      }
    }
  }
};

TEST_F(FrameSoftware, ClearingWithAChannelOffLeavesItUntouched) {
  Fill({77, 88, 99});
  SetVideoFilter(false, true, true);
  ClearScreen(0, 0, 0, 1);
  EXPECT_EQ(Text(Pixel(10, 10)), Text({77, 0, 0}));
  SetVideoFilter(true, false, true);
  ClearScreen(1, 1, 1, 1);
  EXPECT_EQ(Text(Pixel(1023, 767)), Text({255, 0, 255}));
  // Half values round to even: 0.5 x 255 = 127.5 gives 128.
  SetVideoFilter(true, true, true);
  ClearScreen(0.5f, 0.2f, 1, 0);
  EXPECT_EQ(Text(Pixel(500, 500)), Text({128, 51, 255}));
}

TEST_F(FrameSoftware, ARenderingRectangleClips) {
  Fill({0, 0, 0});
  SetRenderingRectangle(0.25f, 0.25f, 0.5f, 0.5f);
  EXPECT_EQ(RenderRectLeft, 256);
  EXPECT_EQ(RenderRectTop, 192);
  EXPECT_EQ(RenderRectRight, 768);
  EXPECT_EQ(RenderRectBottom, 576);
  ClearScreen(1, 1, 1, 1);
  // Both edges inclusive.
  EXPECT_EQ(Pixel(255, 300).r, 0);
  EXPECT_EQ(Pixel(256, 300).r, 255);
  EXPECT_EQ(Pixel(768, 300).r, 255);
  EXPECT_EQ(Pixel(769, 300).r, 0);
  EXPECT_EQ(Pixel(300, 191).r, 0);
  EXPECT_EQ(Pixel(300, 577).r, 0);

  // Drawing is clipped too: a sprite over the whole picture shows only inside.
  Fill({0, 0, 0});
  TSprite& green = Sprite(64, 64, {0, 255, 0});
  RenderSprite(0, 0, 1, 1, 1, false, &green);
  EXPECT_EQ(Pixel(512, 384).g, 255);
  EXPECT_EQ(Pixel(100, 384).g, 0);
  EXPECT_EQ(Pixel(512, 100).g, 0);
  RenderRotatedSprite(0.5f, 0.5f, 0.3f, 1, 1, 1, 255, 255, 255, false, &green);
  EXPECT_EQ(Pixel(900, 384).g, 0);
}

TEST_F(FrameSoftware, RectangleLimitsSavedRectangleAndHalfEvenRounding) {
  struct Row {
    float x, y, w, h;
    int left, top, right, bottom;
  } rows[] = {
      {-0.5f, 0, 1, 1, 0, 0, 1024, 768},  // x kept at 0, the width stays 1
      {0.5f, 0, 1, 1, 512, 0, 1024, 768},  // the width becomes 0.5
      {0, 0, 1, 1, 0, 0, 1024, 768},
      {0.5f / 1024, 0, 1.5f / 1024, 1, 0, 0, 2, 768},  // 0.5 rounds to 0, 2.0 stays 2
      {1.5f / 1024, 2.5f / 768, 1.0f / 1024, 1, 2, 2, 2, 768},  // 1.5 and 2.5 both round to 2
  };
  for (const Row& r : rows) {
    SetRenderingRectangle(r.x, r.y, r.w, r.h);
    EXPECT_EQ(RenderRectLeft, r.left) << r.x;
    EXPECT_EQ(RenderRectTop, r.top) << r.y;
    EXPECT_EQ(RenderRectRight, r.right) << r.x;
    EXPECT_EQ(RenderRectBottom, r.bottom) << r.y;
  }
  EXPECT_FLOAT_EQ(RequestedRenderRect.x, 1.5f / 1024) << "kept as given";

  // One saved rectangle: a second push overwrites the first.
  SetRenderingRectangle(0.1f, 0.2f, 0.3f, 0.4f);
  PushRenderingRectangle();
  SetRenderingRectangle(0.5f, 0.5f, 0.1f, 0.1f);
  SetRenderingRectangle(0, 0, 1, 1);
  PopRenderingRectangle();
  EXPECT_EQ(RenderRectLeft, 102);
  EXPECT_EQ(RenderRectTop, 154);
  SetRenderingRectangle(0.5f, 0.5f, 0.1f, 0.1f);
  PushRenderingRectangle();
  SetRenderingRectangle(0, 0, 1, 1);
  PopRenderingRectangle();
  EXPECT_EQ(RenderRectLeft, 512);

  // The letter-box maps the rectangle into the visible picture.
  PictureLeft = 0.125f;
  PictureWidth = 0.75f;
  SetRenderingRectangle(0, 0, 1, 1);
  EXPECT_EQ(RenderRectLeft, 128);
  EXPECT_EQ(RenderRectRight, 896);
}

TEST_F(FrameSoftware, UprightSpritesTakeTheBlitAndLinesDrawNothing) {
  Fill({0, 0, 0});
  TSprite& s = Sprite(64, 64, {255, 255, 255});
  // Lightness 1 and the whole image, upright: the blit, which ignores the lightness
  // question altogether; a lightness below 1 goes to the triangles, where the software
  // rasteriser does not use it either, so both fill the rectangle.
  static const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static const float depths[4] = {1, 1, 1, 1};
  static const float normals[12] = {};
  TMatrix world;
  world.MakeIdentityMatrix().Translate(256, 192, 0);
  RenderSprite(255, 255, 255, 1.0f, 1.0f, false, 1024, 768, world, &s, corners, nullptr, corners, depths, normals,
               false, false);
  EXPECT_EQ(Pixel(256 + 32, 192 + 32).r, 255);
  EXPECT_EQ(Pixel(256 + 70, 192 + 32).r, 0);

  Fill({0, 0, 0});
  RenderLine(0, 0.5f, 1, 0.5f, 255, 255, 255, 1, 1, 1);
  DrawLine(0, 0, 1, 1, 255, 255, 255, 1);
  TVec3(512, 384, 0).Render(100, 255, 0, 0, 1);
  for (int x = 0; x < 1024; x += 7) ASSERT_EQ(Pixel(x, 384).r, 0) << x;
}

class FrameD3D9 : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    DrawCalls().clear();
  }
  static TRendererVertex Vertex(const TD3D9DrawCall& call, int i) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i * sizeof v, sizeof v);
    return v;
  }
};

TEST_F(FrameD3D9, ViewportClearAndPresent) {
  SetRenderingRectangle(0.25f, 0.5f, 0.5f, 0.25f);
  D3DVIEWPORT9 v;
  Direct3DDevice->GetViewport(&v);
  EXPECT_EQ(v.X, 256u);
  EXPECT_EQ(v.Y, 384u);
  EXPECT_EQ(v.Width, 512u);
  EXPECT_EQ(v.Height, 192u);
  EXPECT_EQ(v.MaxZ, 0.0f) << "maximum depth 0, not 1";
  Direct3DDevice->ClearCalls.clear();
  BeginRendering();
  ClearScreen(1, 0.5f, 0, 1);
  ASSERT_EQ(Direct3DDevice->ClearCalls.size(), 3u);
  EXPECT_EQ(Direct3DDevice->ClearCalls[0].Flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
  EXPECT_EQ(Direct3DDevice->ClearCalls[1].Flags, D3DCLEAR_TARGET);
  EXPECT_EQ(Direct3DDevice->ClearCalls[1].Color, 0xFFFF8000u);
  EXPECT_EQ(Direct3DDevice->ClearCalls[2].Flags, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
  // The clear covers the viewport only.
  EXPECT_EQ(Direct3DDevice->BackBuffer()->Pixel(300, 400), 0xFFFF8000u);
  EXPECT_EQ(Direct3DDevice->BackBuffer()->Pixel(100, 400) & 0xFFFFFFu, 0u);
  const uint32_t presents = Direct3DDevice->PresentCount();
  EndRendering();
  EXPECT_EQ(Direct3DDevice->PresentCount(), presents + 1);
}

TEST_F(FrameD3D9, ALostDeviceIsWaitedForThenRestored) {
  IDirect3DDevice9* lostDevice = Direct3DDevice;
  lostDevice->LoseDevice();
  int sleeps = 0;
  RendererSleep = [&](uint32_t ms) {
    EXPECT_EQ(ms, 500u);
    // The device can be reset after the third wait.
    if (++sleeps == 3) Direct3DDevice->MakeResettable();
  };
  BeginRendering();
  EXPECT_EQ(sleeps, 3);
  EXPECT_TRUE(log.Has("Recovering lost surfaces BeginRendering: 0"));
  EXPECT_TRUE(log.Has("Restore Renderer Called"));
  ASSERT_NE(Direct3DDevice, nullptr);
  EXPECT_EQ(Direct3DDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(FrameD3D9, SnapRotationFlipAndOutline) {
  TSprite& s = Sprite(16, 16, {255, 255, 255});
  static const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static const float depths[4] = {1, 1, 1, 1};
  static const float normals[12] = {};
  TMatrix world;
  // Corner 1 at 10.5, corner 2 at 11.5 + ... : snap rounds halves to even.
  world.MakeIdentityMatrix().Scale(1.0f / 16, 1.0f / 16, 1).Translate(10.5f, 11.5f, 0);
  RenderSprite(255, 255, 255, 1.0f, 1.0f, false, 100, 100, world, &s, corners, nullptr, corners, depths, normals, true,
               true);
  ASSERT_EQ(DrawCalls().size(), 5u) << "the quadrilateral and four outline lines";
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 0).x, 0.10f);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 0).y, 0.12f);
  // The outline is red and joins corner 1 to corner 4 last.
  const TD3D9DrawCall& last = DrawCalls()[4];
  EXPECT_EQ(last.PrimitiveType, D3DPT_LINELIST);
  EXPECT_EQ(Vertex(last, 0).diffuse, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(Vertex(last, 0).y, Vertex(DrawCalls()[0], 0).y);
  EXPECT_FLOAT_EQ(Vertex(last, 1).y, Vertex(DrawCalls()[0], 4).y);
  EXPECT_FLOAT_EQ(Vertex(last, 1).x, Vertex(DrawCalls()[0], 4).x);
  EXPECT_FLOAT_EQ(Vertex(last, 0).u, 0.5f);

  // A quarter turn about the centre: the image's top-left corner goes to the top right.
  DrawCalls().clear();
  RenderRotatedSprite(0.5f, 0.5f, static_cast<float>(M_PI / 2), 0.25f, 0.25f, 1, 255, 255, 255, false, &s);
  ASSERT_EQ(DrawCalls().size(), 1u);
  const TRendererVertex topLeft = Vertex(DrawCalls()[0], 0);
  EXPECT_NEAR(topLeft.x, 0.5f + 0.125f * 768 / 1024, 1e-4);
  EXPECT_NEAR(topLeft.y, 0.5f - 0.125f * 1024 / 768, 1e-4);

  // Flip x: u runs from u + uw down to u.
  DrawCalls().clear();
  RenderSpriteSubArea(0, 0, 1, 1, 0.25f, 0, 0.5f, 1, 1, true, false, false, 255, 255, 255, &s);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 0).u, 0.75f);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 1).u, 0.25f);
}

TEST_F(FrameD3D9, LinesUseTheLineSprite) {
  TSprite& line = Sprite(2, 2, {255, 255, 255});
  LineSprite.D3D9Text = line.D3D9Text;
  TVec3(512, 384, 0).Render(5, 255, 0, 0, 1);
  LineSprite.D3D9Text = nullptr;
  ASSERT_EQ(DrawCalls().size(), 6u);
  for (const TD3D9DrawCall& call : DrawCalls()) {
    EXPECT_EQ(call.PrimitiveType, D3DPT_LINELIST);
    EXPECT_EQ(call.Texture, line.D3D9Text);
  }
  // The first side of the marker: (x - h, y - h) to (x + h, y - h), normalised.
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 0).x, 507.0f / 1024);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 1).x, 517.0f / 1024);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 0).y, 379.0f / 768);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[0], 0).z, 1.0f);
  // The last diagonal: (x + h, y - h) to (x - h, y + h).
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[5], 0).x, 517.0f / 1024);
  EXPECT_FLOAT_EQ(Vertex(DrawCalls()[5], 1).y, 389.0f / 768);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
}

TEST(FrameGL, ViewportFollowsTheRenderingRectangle) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TestLog log;
  ResetRendererState();
  StretchMode = false;
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Frame", tOpenGL));
  SetRenderingRectangle(0, 0, 1, 1);
  GLint v[4] = {};
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], ScreenWidth);
  EXPECT_EQ(v[3], ScreenHeight);
  SetRenderingRectangle(0.25f, 0, 0.5f, 0.5f);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[0], static_cast<int>(std::nearbyint(ScreenWidth * 0.25)));
  EXPECT_EQ(v[1], ScreenHeight - static_cast<int>(std::nearbyint(ScreenHeight * 0.5)));
  ResetRendererState();
}

}  // namespace
