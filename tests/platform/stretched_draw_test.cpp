// The drawing primitives on the three back ends: what OpenGL puts in the picture (read
// back under Xvfb), what the Direct3D 9 stand-in records, and the software picture.
#include "platform/render/stretched_draw.h"

#include <cstring>

#include "drawing_test_support.h"

namespace {

// Opens the renderer and begins a frame, so that the draws of a test land in the picture that
// Pixel reads back.
class StretchedGL : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tOpenGL)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    BeginRendering();
  }
  TRgb Centre() const { return Pixel(ScreenWidth / 2, ScreenHeight / 2); }
};

TEST_F(StretchedGL, WhiteAtFullTintAndLightnessReadsBack255Over256) {
  TSprite& white = Sprite(4, 4, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  Quad(white, 0, 0, 1, 1, 1, 1);
  const TRgb c = Centre();
  // 255 x 1.0 / 256 of full scale, not 255.
  EXPECT_EQ(c.r, 254) << Text(c);
  EXPECT_EQ(c.g, 254);
  EXPECT_EQ(c.b, 254);
  // Lightness 0 gives black; the tint still applies on opaque draws.
  Quad(white, 0, 0, 1, 1, 2.0f, 2.0f, 0);
  EXPECT_EQ(Centre().r, 0);
  // With opacity above 1 the texel alpha plays no part, but the red tint still removes green and
  // blue. Red comes out near 254, and the check leaves one step for rounding.
  Quad(white, 0, 0, 1, 1, 2.0f, 2.0f, 1, 255, 0, 0);
  EXPECT_EQ(Centre().g, 0);
  EXPECT_GE(Centre().r, 253);
}

TEST_F(StretchedGL, TheFirstCornerChoosesTheBlendMode) {
  TSprite& solid = Sprite(4, 4, {200, 200, 200}, 255);
  TSprite& half = Sprite(4, 4, {200, 200, 200}, 128);
  // Source colour 200 x 255/256 = 199.2 over a background of 100.
  struct Row {
    const char* what;
    TSprite* sprite;
    // The first corner's opacity selects the mode: a negative value adds, 0 to 1 blends, above 1
    // is opaque. The size of the number gives the strength, so the others can be positive in the
    // additive row.
    float first, others;
    // Worked from 199.2 over 100: additive 100 + 99.6 = 199.6, normal 99.6 + 50 = 149.6. The
    // half-transparent texel weighs 128/255, which gives 149.8, and the opaque draw leaves 199.2.
    int expected;
  } rows[] = {
      {"additive at |-0.5|", &solid, -0.5f, 0.5f, 200},
      {"normal at 0.5", &solid, 0.5f, 0.5f, 150},
      {"exactly 1 blends with the texel alpha", &half, 1.0f, 1.0f, 150},
      {"1.0001 is opaque", &half, 1.0001f, 1.0001f, 199},
      {"exactly 0 is normal at zero opacity", &solid, 0.0f, 0.0f, 100},
  };
  for (const Row& row : rows) {
    // Cleared again for each row, since a blended result depends on what is already in the
    // picture.
    ClearScreen(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
    Quad(*row.sprite, 0, 0, 1, 1, row.first, row.others);
    const TRgb c = Centre();
    EXPECT_NEAR(c.r, row.expected, 2) << row.what << " " << Text(c);
  }
}

TEST_F(StretchedGL, TextureCoordinatesScaleByThePaddedTexture) {
  // 3 x 2 image in a 4 x 2 texture: the right half of the image is red, the left green.
  TSprite& s = Sprite(3, 2, {0, 255, 0});
  for (int y = 0; y < 2; ++y) {
    // Byte 2 of a pixel is red and byte 1 green. For y = 1 the pixel is number 5, so red is byte
    // 17 and green byte 16; only the third column changes.
    s.ColorData[(y * 3 + 2) * 3 + 2] = 255;
    s.ColorData[(y * 3 + 2) * 3 + 1] = 0;
  }
  // The texture is built from the planes, so the edited pixels reach the picture only through a
  // new upload.
  RefreshSpriteDataDirect(s);
  ASSERT_EQ(s.OpenGLTextureWidth, 4);
  ClearScreen(0, 0, 0, 1);
  Quad(s, 0, 0, 1, 1, 1, 1);
  // u = 1 is the image's right edge, not the texture's: the last column is the red one.
  const TRgb right = Pixel(ScreenWidth - 2, ScreenHeight / 2);
  const TRgb left = Pixel(2, ScreenHeight / 2);
  EXPECT_GT(right.r, 200) << Text(right);
  EXPECT_GT(left.g, 200) << Text(left);
}

TEST_F(StretchedGL, AStencilLimitsLaterDrawing) {
  TSprite& mask = Sprite(4, 4, {255, 255, 255}, 255);
  TSprite& faint = Sprite(4, 4, {255, 255, 255}, 77);  // 0.3: fails the alpha test
  TSprite& white = Sprite(4, 4, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  EnableStencilBuffer();
  // The order is fixed: enable, draw the mask, draw what it limits, disable. This mask covers the
  // left half, so the checks look at one quarter and three quarters of the width.
  StencilQuad(mask, 0, 0, 0.5f, 1, 1);
  // The mask itself leaves the picture alone.
  EXPECT_EQ(Pixel(ScreenWidth / 4, ScreenHeight / 2).r, 0);
  Quad(white, 0, 0, 1, 1, 1, 1);
  DisableStencilBuffer();
  EXPECT_GT(Pixel(ScreenWidth / 4, ScreenHeight / 2).r, 250);
  EXPECT_EQ(Pixel(3 * ScreenWidth / 4, ScreenHeight / 2).r, 0);

  ClearScreen(0, 0, 0, 1);
  EnableStencilBuffer();
  // This mask covers the whole screen but fails the alpha test. The pixel checked below lay inside
  // the first mask, so it also shows that enabling starts from an empty stencil.
  StencilQuad(faint, 0, 0, 1, 1, 1);
  Quad(white, 0, 0, 1, 1, 1, 1);
  DisableStencilBuffer();
  EXPECT_EQ(Pixel(ScreenWidth / 4, ScreenHeight / 2).r, 0) << "no pixel of a 0.3 mask passes";
  // Disabled again: drawing shows everywhere.
  Quad(white, 0, 0, 1, 1, 1, 1);
  EXPECT_GT(Pixel(3 * ScreenWidth / 4, ScreenHeight / 2).r, 250);
}

TEST_F(StretchedGL, TriangleDrawsOnlyItsHalf) {
  TSprite& white = Sprite(4, 4, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  // The upper-right half of the space.
  RenderTriangle(0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255, 255, 255, false, &white, 0, 0, 0,
                 0, 0, 0, 0, 0, 0);
  // The two points mirror each other across the diagonal, one inside the triangle and one outside.
  EXPECT_GT(Pixel(3 * ScreenWidth / 4, ScreenHeight / 4).r, 250);
  EXPECT_EQ(Pixel(ScreenWidth / 4, 3 * ScreenHeight / 4).r, 0);
}

// Checks recorded draw calls and device states instead of pixels, so no frame is begun here.
class StretchedD3D9 : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
  // Copies one vertex out of the raw bytes of a recorded call. memcpy avoids reading the byte
  // buffer through a vertex pointer; i must be below the number of vertices in the call.
  static TRendererVertex Vertex(const TD3D9DrawCall& call, int i) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i * sizeof v, sizeof v);
    return v;
  }
  // Reads texture stage 0. The value starts at 0, so a query that writes nothing is seen as 0.
  uint32_t StageState(uint32_t type) const {
    uint32_t v = 0;
    Direct3DDevice->GetTextureStageState(0, type, &v);
    return v;
  }
  uint32_t SamplerState(uint32_t type) const {
    uint32_t v = 0;
    Direct3DDevice->GetSamplerState(0, type, &v);
    return v;
  }
};

TEST_F(StretchedD3D9, QuadrilateralVerticesCornerOrderAndColours) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  DrawCalls().clear();
  // One line per corner: x, y, u, v, opacity, lightness. The z values 0.5 to 0.8 and the normals'
  // z of 1 to 4 differ per corner, so a vertex shows which corner it came from.
  RenderStretchedSprite(0.1f, 0.2f, 0, 0, 1, 1,  //
                        0.9f, 0.2f, 1.2f, 0, 1, 1,  //
                        0.9f, 0.8f, 1.2f, 1, 1, 0.5f,  //
                        0.1f, 0.8f, 0, 1, 1, 0,  //
                        true, 255, 255, 255, &s, 0.5f, 0.6f, 0.7f, 0.8f, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4);
  ASSERT_EQ(DrawCalls().size(), 1u);
  const TD3D9DrawCall& call = DrawCalls()[0];
  EXPECT_TRUE(call.UserPointer);
  EXPECT_EQ(call.PrimitiveType, D3DPT_TRIANGLELIST);
  EXPECT_EQ(call.PrimitiveCount, 2u);
  EXPECT_EQ(call.Texture, s.D3D9Text);
  ASSERT_EQ(call.Vertices.size(), 6 * 40u);
  // Triangles (1, 2, 3) and (3, 4, 1).
  const int corner[6] = {1, 2, 3, 3, 4, 1};
  const float xs[5] = {0, 0.1f, 0.9f, 0.9f, 0.1f};
  const float zs[5] = {0, 0.5f, 0.6f, 0.7f, 0.8f};
  for (int i = 0; i < 6; ++i) {
    const TRendererVertex v = Vertex(call, i);
    EXPECT_FLOAT_EQ(v.x, xs[corner[i]]) << i;
    EXPECT_FLOAT_EQ(v.z, zs[corner[i]]) << i;
    EXPECT_FLOAT_EQ(v.nz, static_cast<float>(corner[i])) << i;
  }
  // White at lightness 1 is 255/256: the byte 254. Half lightness halves it; 0 is black.
  EXPECT_EQ(Vertex(call, 0).diffuse, 0xFFFEFEFEu);
  EXPECT_EQ(Vertex(call, 0).specular, 0xFFFEFEFEu);
  // Vertex 2 is corner 3 with lightness 0.5: 255 x 0.5 x 255/256 is about 127, or 0x7F. Vertex 4
  // is corner 4 with lightness 0, where the alpha byte stays at 0xFF.
  EXPECT_EQ(Vertex(call, 2).diffuse, 0xFF7F7F7Fu);
  EXPECT_EQ(Vertex(call, 4).diffuse, 0xFF000000u);
  // u goes in unchanged: the texture has the image's own size.
  EXPECT_FLOAT_EQ(Vertex(call, 1).u, 1.2f);
  EXPECT_EQ(SamplerState(D3DSAMP_MIPFILTER), D3DTEXF_LINEAR);
  EXPECT_EQ(SamplerState(D3DSAMP_ADDRESSU), D3DTADDRESS_CLAMP);
  EXPECT_EQ(State(D3DRS_CLIPPING), 0u);
  // The primitive has to close the scene it opened, or the next BeginScene would fail.
  EXPECT_FALSE(Direct3DDevice->InScene());
}

TEST_F(StretchedD3D9, BlendModesAndTheBareTextureOfOpaqueDraws) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  Quad(s, 0, 0, 1, 1, -0.5f, 0.5f);
  EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_ONE);
  EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  // 0.5 x 255 = 127.5 is rounded up to 128. The sign has been used up by the choice of the blend
  // mode.
  EXPECT_EQ(Vertex(DrawCalls().back(), 0).diffuse >> 24, 128u) << "opacity |-0.5|";
  EXPECT_EQ(StageState(D3DTSS_COLOROP), D3DTOP_MODULATE);
  Quad(s, 0, 0, 1, 1, 1.0f, 1.0f);
  EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
  // Alpha 2.0 shows the texture alone; blending is on again afterwards.
  Direct3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 7);
  Quad(s, 0, 0, 1, 1, 2.0f, 2.0f, 0.25f, 10, 20, 30);
  // SELECTARG1 passes on the first argument alone, so lightness 0.25 and the tint 10, 20, 30 do
  // not reach the picture. The OpenGL back end does apply them to opaque draws.
  EXPECT_EQ(StageState(D3DTSS_COLOROP), D3DTOP_SELECTARG1);
  EXPECT_EQ(StageState(D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
  // The 7 set before the draw is a marker: finding 1 shows that the draw itself wrote the state.
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
}

TEST_F(StretchedD3D9, TriangleAndStencilStates) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  DrawCalls().clear();
  RenderTriangle(0, 0, 1, 0, 0, 1, -1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255, 255, 255, false, &s, 0, 0, 0, 0,
                 0, 0, 0, 0, 0);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].PrimitiveCount, 1u);
  EXPECT_EQ(DrawCalls()[0].FVF, RendererFVF);
  // The seventh argument of the triangle is -1 here, where the OpenGL test passes 1. The negative
  // opacity selects additive blending, as it does for quadrilaterals.
  EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_ONE);
  EXPECT_EQ(State(D3DRS_CLIPPING), 1u) << "left on after a triangle";
  EXPECT_EQ(SamplerState(D3DSAMP_MAGFILTER), D3DTEXF_POINT);
  EXPECT_EQ(StageState(D3DTSS_COLORARG1), D3DTA_DIFFUSE);

  EnableStencilBuffer();
  EXPECT_EQ(State(D3DRS_STENCILENABLE), 1u);
  StencilQuad(s, 0, 0, 0.5f, 1, 1);
  EXPECT_EQ(DrawCalls().size(), 2u);
  // These are the states the mask leaves for the draws that follow: they are tested against the
  // stencil but do not change it, and the alpha test used for the mask is off again.
  EXPECT_EQ(State(D3DRS_STENCILFUNC), D3DCMP_NOTEQUAL);
  EXPECT_EQ(State(D3DRS_STENCILPASS), D3DSTENCILOP_KEEP);
  EXPECT_EQ(State(D3DRS_ALPHATESTENABLE), 0u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
  DisableStencilBuffer();
  EXPECT_EQ(State(D3DRS_STENCILENABLE), 0u);
  // ALWAYS lets all pixels pass, so the mask's comparison is not left behind for later drawing.
  EXPECT_EQ(State(D3DRS_STENCILFUNC), D3DCMP_ALWAYS);
}

TEST_F(StretchedD3D9, BeginSceneFailingTwiceRestoresOnceAndStillDraws) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  // The failure stays in force until it is cleared, so the attempt after the restore fails as
  // well.
  D3D9StandIn().FailingCalls["BeginScene"] = E_FAIL;
  Quad(s, 0, 0, 1, 1, 1, 1);
  D3D9StandIn().FailingCalls.clear();
  const std::string text = log.Text();
  const std::string code = std::to_string(E_FAIL);
  // Exactly one match is required: a second failure must not start another restore from this
  // place, which could repeat without end.
  EXPECT_EQ(Count(text, "Recovering lost surfaces Begin Scene RenderStretchedSprite: " + code), 1u);
  EXPECT_EQ(Count(text, ":Error:" + code), 1u);
  // The draw call was still made (outside a scene it fails, which restores once more).
  EXPECT_TRUE(log.Has("Recovering lost surfaces Draw Prim RenderStretchedSprite: "));
  EXPECT_GE(Count(log.Text(), "Changing screen resolution"), 1u) << "the renderer was re-created";
  // The sprite was uploaded again to the new device and drawing goes on with it.
  ASSERT_NE(s.D3D9Text, nullptr);
  // Drops the calls recorded during the recovery, so that the single call found below comes from
  // the new draw.
  DrawCalls().clear();
  Quad(s, 0, 0, 1, 1, 1, 1);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].Texture, s.D3D9Text);
}

TEST_F(StretchedD3D9, TriangleFailuresAreLoggedWithTheirOwnWords) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  D3D9StandIn().FailingCalls["DrawPrimitiveUP"] = E_FAIL;
  // A failed SetTexture is logged but does not stop the triangle: the draw is still tried, so one
  // call yields both error lines.
  D3D9StandIn().FailingCalls["SetTexture"] = E_FAIL;
  RenderTriangle(0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255, 255, 255, false, &s, 0, 0, 0, 0,
                 0, 0, 0, 0, 0);
  D3D9StandIn().FailingCalls.clear();
  EXPECT_TRUE(log.Has("SetTexture error:" + std::to_string(E_FAIL)));
  EXPECT_TRUE(log.Has("Draw Primitive error : " + std::to_string(E_FAIL)));
  EXPECT_TRUE(log.Has("Restore Renderer Called"));
}

// Each primitive reports a failed draw and a failed end of scene in its own words.
TEST_F(StretchedD3D9, DrawAndEndSceneFailuresAreLoggedWithEachPrimitivesWords) {
  TSprite& s = Sprite(8, 8, {255, 255, 255});
  const std::string code = std::to_string(E_FAIL);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the sprite comes in
    // as an argument.
    void (*draw)(TSprite&);
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"sprite", [](TSprite& t) { Quad(t, 0, 0, 1, 1, 1, 1); },
       {"Recovering lost surfaces Draw Prim RenderStretchedSprite: " + code,
        "EndScene error RenderStretchedSprite:" + code + ",trying to restore all the context",
        "Recovering lost surfaces : " + code}},
      {"stencil", [](TSprite& t) { StencilQuad(t, 0, 0, 1, 1, 1); },
       {"Recovering lost surfaces Draw Prim RenderStretchedSpriteToStencil: " + code,
        "EndScene error:" + code + ",trying to restore all the context",
        "Recovering lost surfaces End Scene RenderStretchedSpriteToStencil: " + code}},
      {"triangle",
       [](TSprite& t) {
         RenderTriangle(0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255, 255, 255, false, &t, 0, 0,
                        0, 0, 0, 0, 0, 0, 0);
       },
       {"Draw Primitive error : " + code, "EndScene error RenderTriangle:" + code + ",trying to restore all the context",
        "Recovering lost surfaces : " + code}},
  };
  for (const Case& c : cases) {
    // Some expected lines are shared by the sprite and the triangle. Looking only at the text
    // added since this point keeps an earlier case from satisfying a later one.
    const size_t before = log.Text().size();
    D3D9StandIn().FailingCalls["DrawPrimitiveUP"] = E_FAIL;
    // Both calls fail within one draw, so the primitive has to go on to EndScene and report it
    // even though drawing has failed.
    D3D9StandIn().FailingCalls["EndScene"] = E_FAIL;
    c.draw(s);
    D3D9StandIn().FailingCalls.clear();
    const std::string added = log.Text().substr(before);
    for (const std::string& line : c.lines) {
      EXPECT_NE(added.find(line), std::string::npos) << c.name << ": " << line << "\n" << added;
    }
  }
}

TEST(StretchedNone, NothingIsDrawnOrLogged) {
  TestLog log;
  RendererType = tNone;
  // This sprite is neither registered nor uploaded, so the primitives must return before they use
  // its texture or a device.
  TSprite s;
  Quad(s, 0, 0, 1, 1, 1, 1);
  RenderTriangle(0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255, 255, 255, false, &s, 0, 0, 0, 0,
                 0, 0, 0, 0, 0);
  EXPECT_EQ(log.Text().find("Recovering"), std::string::npos);
  EXPECT_EQ(log.Text().find("Error"), std::string::npos);
}

TEST(StretchedColour, CornerDiffuseBytes) {
  struct Row {
    uint8_t r, g, b;
    float light, alpha;
    uint32_t expected;
  } rows[] = {
      {255, 255, 255, 1.0f, 1.0f, 0xFFFEFEFEu},
      {255, 255, 255, 0.0f, 1.0f, 0xFF000000u},
      {255, 128, 0, 0.5f, -0.5f, 0x807F4000u},
      {255, 255, 255, 4.0f, 2.0f, 0xFFFFFFFFu},  // each channel at most 255
  };
  // Third row: red 255 x 0.5 x 255/256 is about 127 (0x7F), green 128 x 0.5 x 255/256 = 63.75 is
  // rounded to 64 (0x40), and opacity |-0.5| becomes 0x80. Opacity 2 is limited to 0xFF like the
  // colours.
  for (const Row& row : rows) EXPECT_EQ(CornerDiffuse(row.r, row.g, row.b, row.light, row.alpha), row.expected);
}

class StretchedSoftware : public DrawingTest {
 protected:
  void SetUp() override {
    // A failure here is an error and not a reason to skip, as the software back end needs no
    // display. Drawing also needs the locked picture, which BeginRendering provides.
    ASSERT_TRUE(Open(tSoftware));
    BeginRendering();
    ASSERT_TRUE(FrameLocked);
  }
};

TEST_F(StretchedSoftware, TrianglesIgnoreLightnessAndTakeTheLetterBoxOnXOnly) {
  // Large enough that the rasteriser's edge texels do not matter.
  TSprite& white = Sprite(64, 64, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  Quad(white, 0, 0, 1, 1, 1, 1, 0.0f);
  EXPECT_EQ(Pixel(512, 384).r, 255) << "lightness does not reach the software picture";

  PictureLeft = 0.125f;
  // On a picture 1,024 wide the drawing area runs from 0.125 x 1024 = 128 to 0.875 x 1024 = 896.
  // Columns 100 and 900 fall just outside it and column 200 inside.
  PictureWidth = 0.75f;
  ClearScreen(0, 0, 0, 1);
  Quad(white, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(Pixel(100, 384).r, 0) << "left bar";
  EXPECT_EQ(Pixel(200, 384).r, 255);
  EXPECT_EQ(Pixel(900, 384).r, 0) << "right bar";
  EXPECT_EQ(Pixel(512, 10).r, 255) << "y is not letter-boxed";
  EXPECT_EQ(Pixel(300, 750).r, 255);
}

TEST_F(StretchedSoftware, TheStencilMasksLaterDrawingInsteadOfDrawingTheMask) {
  // A red mask and a white quadrilateral can be told apart: red at a masked pixel would mean that
  // the mask was drawn, while green can come only from the white sprite.
  TSprite& mask = Sprite(64, 64, {255, 0, 0}, 255);
  TSprite& white = Sprite(64, 64, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  EnableStencilBuffer();
  StencilQuad(mask, 0, 0, 0.5f, 1, 1);
  EXPECT_EQ(Pixel(256, 384).r, 0) << "the mask is not drawn";
  Quad(white, 0, 0, 1, 1, 1, 1);
  RenderSprite(0, 0, 1, 1, 1, false, &white);  // the blit is masked too
  EXPECT_EQ(Pixel(256, 384).g, 255);
  // Column 768 lies outside the mask, so neither the quadrilateral nor the blit may have touched
  // it.
  EXPECT_EQ(Pixel(768, 384).g, 0);
  DisableStencilBuffer();
  Quad(white, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(Pixel(768, 384).g, 255);
}

TEST_F(StretchedSoftware, NothingWithoutALockedPicture) {
  TSprite& white = Sprite(4, 4, {255, 255, 255});
  ClearScreen(0, 0, 0, 1);
  // Ending the frame unlocks the picture. The two draws that follow must then do nothing, as there
  // is no memory to write to.
  EndRendering();
  ASSERT_FALSE(FrameLocked);
  Quad(white, 0, 0, 1, 1, 1, 1);
  RenderSprite(0, 0, 1, 1, 1, false, &white);
  // The picture is locked again only so that Pixel can read it.
  BeginRendering();
  EXPECT_EQ(Pixel(512, 384).r, 0);
}

}  // namespace
