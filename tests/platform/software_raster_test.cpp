// The software rasteriser's exact pixels: the blit's modes and geometry, the flat and the
// filtering triangle fillers, drawing into a sprite target (colour and alpha planes).
#include "platform/render/software_raster.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/software_frame.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_store.h"

namespace {

struct TBgra {
  int b, g, r, a;
};

// A software back end drawing into a sprite target of the given size, every pixel of it
// (blue, green, red, alpha) set to fill, the clip rectangle the whole target.
class SoftwareRasterTest : public ::testing::Test {
 protected:
  void StartTarget(int w, int h, TBgra fill) {
    RendererType = tSoftware;
    DisposeSprite(target);  // a test may start several targets in turn
    CreateSprite(target);
    ReserveSprite(w, h, target);
    for (int i = 0; i < w * h; ++i) SetTarget(i % w, i / w, fill);
    SetRenderTarget(target, true, true);
    // The software back end's SetRenderTarget leaves this flag as it is; the rasteriser
    // writes the target's alpha plane only while it is set.
    SoftwareTarget = true;
    SetClip(0, 0, w, h);
  }
  void SetClip(int left, int top, int right, int bottom) {
    RenderRectLeft = left;
    RenderRectTop = top;
    RenderRectRight = right;
    RenderRectBottom = bottom;
  }
  void TearDown() override {
    if (RendererType == tSoftware) StopRenderTarget(true);
    DisposeSprite(target);
    DisposeSprite(source);
    ChannelRed = ChannelGreen = ChannelBlue = true;
    RendererType = tNone;
    SoftwareRasterVectors = bestVectors;
  }
  void MakeSource(int w, int h, const std::function<TBgra(int, int)>& pixel, bool noAlpha = false) {
    DisposeSprite(source);
    CreateSprite(source);
    ReserveSprite(w, h, source);
    source.NoAlphaMode = noAlpha;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const TBgra p = pixel(x, y);
        const size_t i = static_cast<size_t>(y) * w + x;
        source.ColorData[3 * i] = static_cast<uint8_t>(p.b);
        source.ColorData[3 * i + 1] = static_cast<uint8_t>(p.g);
        source.ColorData[3 * i + 2] = static_cast<uint8_t>(p.r);
        source.AlphaData[i] = static_cast<uint8_t>(p.a);
      }
    }
  }
  void SetTarget(int x, int y, TBgra p) {
    const size_t i = static_cast<size_t>(y) * target.Width + x;
    target.ColorData[3 * i] = static_cast<uint8_t>(p.b);
    target.ColorData[3 * i + 1] = static_cast<uint8_t>(p.g);
    target.ColorData[3 * i + 2] = static_cast<uint8_t>(p.r);
    target.AlphaData[i] = static_cast<uint8_t>(p.a);
  }
  TBgra Pixel(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * target.Width + x;
    return {target.ColorData[3 * i], target.ColorData[3 * i + 1], target.ColorData[3 * i + 2], target.AlphaData[i]};
  }
  static std::string Text(TBgra p) {
    return "(" + std::to_string(p.b) + "," + std::to_string(p.g) + "," + std::to_string(p.r) + "," +
           std::to_string(p.a) + ")";
  }
  TSprite target;
  TSprite source;
  const int bestVectors = SoftwareRasterVectors;  // a test may lower it
};

TEST_F(SoftwareRasterTest, BlitPixelModes) {
  struct Row {
    const char* what;
    TBgra texel;
    bool noAlpha;
    TBgra before;
    float alpha;
    int tintR, tintG, tintB;
    bool red;  // the red channel's write enable
    TBgra after;
  };
  const TBgra texel = {100, 150, 200, 0};
  const TBgra dest = {50, 60, 70, 33};
  auto with = [](TBgra p, int a) { return TBgra{p.b, p.g, p.r, a}; };
  const Row rows[] = {
      {"alpha is subtracted: 100 - 128 leaves the picture", with(texel, 100), false, dest, 0.5f, 255, 255, 255, true,
       {50, 60, 70, 0}},
      {"full alpha copies", with(texel, 255), false, dest, 1.0f, 255, 255, 255, true, {100, 150, 200, 255}},
      {"half-even transparency 128: a = 72", with(texel, 200), false, dest, 0.5f, 255, 255, 255, true,
       {64, 85, 106, 72}},
      {"floor of a negative difference", with(texel, 128), false, {101, 151, 201, 0}, 1.0f, 255, 255, 255, true,
       {100, 150, 200, 128}},
      {"blue tint 254 runs the tinted mode", {255, 255, 255, 255}, false, dest, 1.0f, 255, 255, 254, true,
       {253, 254, 254, 255}},
      {"alpha above 1 with white tint: opaque copy", with(texel, 0), false, dest, 2.0f, 255, 255, 255, true,
       {100, 150, 200, 255}},
      {"alpha above 1 with a tint: transparency -255", with(texel, 0), false, dest, 2.0f, 128, 255, 255, true,
       {99, 149, 100, 255}},
      {"no alpha of its own, full opacity: copied", with(texel, 0), true, dest, 1.0f, 255, 255, 255, true,
       {100, 150, 200, 255}},
      {"no alpha of its own, half opacity: its alpha plane counts", with(texel, 0), true, dest, 0.5f, 255, 255, 255,
       true, {50, 60, 70, 0}},
      {"additive at full strength saturates", with(texel, 255), false, dest, -1.0f, 255, 255, 255, true,
       {150, 210, 255, 255}},
      {"additive at half strength: a = 127", with(texel, 255), false, dest, -0.5f, 255, 255, 255, true,
       {99, 134, 169, 160}},
      {"additive transparent texel only adds", with(texel, 0), false, dest, -1.0f, 255, 255, 255, true, dest},
      {"tinted additive", with(texel, 255), false, dest, -1.0f, 255, 128, 255, true, {149, 135, 255, 255}},
      {"red switched off keeps its byte", with(texel, 255), false, dest, 1.0f, 255, 255, 255, false,
       {100, 150, 70, 255}},
      {"red switched off, blended", with(texel, 200), false, dest, 0.5f, 255, 255, 255, false, {64, 85, 70, 72}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A 4 x 1 target; the rectangle (0.25, 0, 0.25, 1) covers column 0 only (one column left
    // of trunc(4 x 0.25)).
    StartTarget(4, 1, r.before);
    MakeSource(1, 1, [&](int, int) { return r.texel; }, r.noAlpha);
    ChannelRed = r.red;
    RenderSprite_Software(0.25f, 0, 0.25f, 1, 0, 0, 1, 1, r.alpha, static_cast<uint8_t>(r.tintR),
                          static_cast<uint8_t>(r.tintG), static_cast<uint8_t>(r.tintB), &source);
    EXPECT_EQ(Text(Pixel(0, 0)), Text(r.after));
    EXPECT_EQ(Text(Pixel(1, 0)), Text(r.before)) << "column 1 is not covered";
    ChannelRed = true;
    StopRenderTarget(true);
  }
}

// Division by 256 rounding toward minus infinity, written out.
int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

TEST_F(SoftwareRasterTest, BlitMatchesTheBlendArithmeticOnWideRows) {
  struct Mode {
    const char* what;
    float alpha;
    int tintR, tintG, tintB;
  };
  const Mode modes[] = {{"normal", 1.0f, 255, 255, 255},    {"normal, half", 0.5f, 255, 255, 255},
                        {"tinted", 0.75f, 200, 100, 50},     {"additive", -0.75f, 255, 255, 255},
                        {"tinted additive", -1.0f, 90, 255, 180},
                        // Alpha above 1 with a white tint: every texel copied with full
                        // alpha (at this 1:1 scale row by row).
                        {"opaque copy", 2.0f, 255, 255, 255}};
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 24);
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.what);
    std::vector<TBgra> texels(128 * 3), before(127 * 3);
    for (TBgra& p : texels) p = {next(), next(), next(), next() < 64 ? 255 : next() < 64 ? 0 : next()};
    for (TBgra& p : before) p = {next(), next(), next(), next()};
    MakeSource(128, 3, [&](int x, int y) { return texels[static_cast<size_t>(y) * 128 + x]; });
    StartTarget(128, 3, {0, 0, 0, 0});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 127; ++x) SetTarget(x, y, before[static_cast<size_t>(y) * 127 + x]);
    RenderSprite_Software(0, 0, 1, 1, 0, 0, 1, 1, m.alpha, static_cast<uint8_t>(m.tintR),
                          static_cast<uint8_t>(m.tintG), static_cast<uint8_t>(m.tintB), &source);
    const int t = static_cast<int>(std::nearbyint((1 - std::fabs(m.alpha)) * 255));
    const bool additive = m.alpha < 0;
    const int tint[3] = {m.tintB, m.tintG, m.tintR};
    // Picture column x shows texel x + 1: the rectangle starts one column to the left, and
    // with 128 columns the 16.16 steps are exact.
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 127; ++x) {
        const TBgra tx = texels[static_cast<size_t>(y) * 128 + x + 1];
        const TBgra d = before[static_cast<size_t>(y) * 127 + x];
        const bool white = m.tintR == 255 && m.tintG == 255 && m.tintB == 255;
        const int src[3] = {white ? tx.b : tx.b * tint[0] / 256, white ? tx.g : tx.g * tint[1] / 256,
                            white ? tx.r : tx.r * tint[2] / 256};
        const int dst[3] = {d.b, d.g, d.r};
        int out[3];
        int plane;
        if (additive) {
          const int a = tx.a * (256 - t) / 256;
          plane = std::min(255, d.a + a);
          for (int c = 0; c < 3; ++c)
            out[c] = a <= 0 ? dst[c] : a == 255 ? std::min(255, dst[c] + src[c]) : std::min(255, dst[c] + src[c] * a / 256);
        } else {
          const int a = std::clamp(tx.a - t, 0, 255);
          plane = a;
          for (int c = 0; c < 3; ++c)
            out[c] = a <= 0 ? dst[c] : a == 255 ? src[c] : dst[c] + FloorDiv256((src[c] - dst[c]) * a);
        }
        ASSERT_EQ(Text(Pixel(x, y)), Text({out[0], out[1], out[2], plane})) << x << "," << y;
      }
    }
    StopRenderTarget(true);
  }
}

TEST_F(SoftwareRasterTest, BlitScalesEachTexelToTwoByTwoPixels) {
  const TBgra marker = {0xEE, 0xEE, 0xEE, 0xEE};
  StartTarget(400, 200, marker);
  MakeSource(100, 50, [](int x, int y) { return TBgra{x, y, 7, 255}; });
  RenderSprite_Software(0.25f, 0.25f, 0.5f, 0.5f, 0, 0, 1, 1, 1.0f, 255, 255, 255, &source);
  // Columns 99..298, rows 50..149.
  for (int y = 45; y < 155; ++y) {
    for (int x = 95; x < 305; ++x) {
      const TBgra p = Pixel(x, y);
      if (x >= 99 && x <= 298 && y >= 50 && y <= 149) {
        ASSERT_EQ(p.b, (x - 99) / 2) << x << "," << y;
        ASSERT_EQ(p.g, (y - 50) / 2) << x << "," << y;
        ASSERT_EQ(p.a, 255);
      } else {
        ASSERT_EQ(Text(p), Text(marker)) << x << "," << y;
      }
    }
  }
}

TEST_F(SoftwareRasterTest, BlitClipsToTheRenderingRectangleAndTheTarget) {
  const TBgra marker = {1, 2, 3, 4};
  StartTarget(40, 20, marker);
  MakeSource(4, 2, [](int x, int y) { return TBgra{100 + x, 100 + y, 9, 255}; });
  SetClip(10, 5, 15, 8);  // columns 10..15 and rows 5..8, both ends included
  RenderSprite_Software(0, 0, 1, 1, 0, 0, 1, 1, 1.0f, 255, 255, 255, &source);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x <= 15 && y >= 5 && y <= 8;
      EXPECT_EQ(Pixel(x, y).r == 9, inside) << x << "," << y;
    }
  }
  // A rectangle reaching past the target writes nothing outside it.
  SetClip(0, 0, 40, 20);
  RenderSprite_Software(0.5f, 0.5f, 1.0f, 1.0f, 0, 0, 1, 1, 1.0f, 255, 255, 255, &source);
  EXPECT_EQ(Pixel(39, 19).r, 9);
  // Nothing to draw: zero size, or a sprite without pixels.
  SetTarget(0, 0, marker);
  RenderSprite_Software(0, 0, 0, 1, 0, 0, 1, 1, 1.0f, 255, 255, 255, &source);
  TSprite empty;
  RenderSprite_Software(0, 0, 1, 1, 0, 0, 1, 1, 1.0f, 255, 255, 255, &empty);
  EXPECT_EQ(Text(Pixel(0, 0)), Text(marker));
}

// The opaque copy at 1:1 takes its rows without the per-row mapping; every geometry must
// still show the texels the normal mode shows for the same fully opaque sprite: a part of
// the sprite, a rectangle above or left of the target, clipping, a vertical stretch.
TEST_F(SoftwareRasterTest, OpaqueCopiesShowTheTexelsOfTheBlend) {
  struct Geometry {
    const char* what;
    float x, y, w, h, srcX, srcY, srcW, srcH;
    int clipTop, clipBottom;
  };
  // A 24 x 16 target and a 12 x 8 sprite: w = 0.5, h = 0.5 is 1:1.
  const Geometry geometries[] = {
      {"whole sprite at 1:1", 0.25f, 0.25f, 0.5f, 0.5f, 0, 0, 1, 1, 0, 16},
      {"lower part of the sprite", 0.25f, 0.0f, 0.5f, 0.25f, 0, 0.5f, 1, 0.5f, 0, 16},
      {"middle rows and columns", 0.1f, 0.3f, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0, 16},
      {"above and left of the target", -0.125f, -0.1875f, 0.5f, 0.5f, 0, 0, 1, 1, 0, 16},
      {"below the target", 0.5f, 0.75f, 0.5f, 0.5f, 0, 0, 1, 1, 0, 16},
      {"clipped rows", 0.25f, 0.25f, 0.5f, 0.5f, 0, 0, 1, 1, 6, 9},
      {"stretched twice vertically", 0.25f, 0.0f, 0.5f, 1.0f, 0, 0, 1, 1, 0, 16},
      {"shrunk vertically", 0.25f, 0.25f, 0.5f, 0.25f, 0, 0, 1, 1, 0, 16},
  };
  for (const Geometry& g : geometries) {
    SCOPED_TRACE(g.what);
    std::string shown[2];
    int drawn = 0;
    for (int pass = 0; pass < 2; ++pass) {
      StartTarget(24, 16, {1, 2, 3, 4});
      SetClip(0, g.clipTop, 24, g.clipBottom);
      MakeSource(12, 8, [](int x, int y) { return TBgra{10 + x, 100 + y, 7 * x + 11 * y, 255}; });
      // Pass 0 the opaque copy (alpha above 1), pass 1 the normal mode's blend.
      RenderSprite_Software(g.x, g.y, g.w, g.h, g.srcX, g.srcY, g.srcW, g.srcH, pass == 0 ? 2.0f : 1.0f, 255, 255,
                            255, &source);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
          const TBgra p = Pixel(x, y);
          shown[pass] += Text({p.b, p.g, p.r, 0});
          if (pass == 0 && p.g >= 100) ++drawn;
        }
        shown[pass] += "\n";
      }
      StopRenderTarget(true);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_GT(drawn, 0) << "the sprite is drawn";
  }
}

TEST_F(SoftwareRasterTest, MirroredBlitStaysInsideTheSprite) {
  StartTarget(8, 1, {0, 0, 0, 0});
  MakeSource(4, 1, [](int x, int) { return TBgra{10 * (x + 1), 0, 0, 255}; });
  // Source origin at the far edge, negative width: columns 0..3 read texels 4 (held to the
  // edge), 3, 2, 1.
  RenderSprite_Software(0.125f, 0, 0.5f, 1, 1, 0, -1, 1, 1.0f, 255, 255, 255, &source);
  EXPECT_EQ(Pixel(0, 0).b, 40);
  EXPECT_EQ(Pixel(1, 0).b, 40);
  EXPECT_EQ(Pixel(2, 0).b, 30);
  EXPECT_EQ(Pixel(3, 0).b, 20);
  EXPECT_EQ(Pixel(4, 0).b, 0);
  // A vertically mirrored source starts one row beyond the sprite: the first target row
  // is skipped.
  MakeSource(1, 2, [](int, int y) { return TBgra{50 + y, 0, 0, 255}; });
  StartTarget(4, 2, {0, 0, 0, 0});
  RenderSprite_Software(0.25f, 0, 0.25f, 1, 0, 1, 1, -1, 1.0f, 255, 255, 255, &source);
  EXPECT_EQ(Pixel(0, 0).b, 0);
  EXPECT_EQ(Pixel(0, 1).b, 51);
}

// An 8 x 8 sprite whose texel (x, y) is blue 10x, green 10y, red 5, alpha 255, drawn over
// the whole 8 x 8 target by the triangle (0, 0), (1, 0), (0, 1) with texture coordinates
// equal to the positions.
class TriangleTest : public SoftwareRasterTest {
 protected:
  void SetUp() override {
    StartTarget(8, 8, {0, 0, 0, 0});
    MakeSource(8, 8, [](int x, int y) { return TBgra{10 * x, 10 * y, 5, 255}; });
  }
  void Draw(float alpha, float uScale = 1.0f, uint8_t tintR = 255) {
    TextureMapTriangleFlat(0, 0, 0, 0, alpha, 1, 0, uScale, 0, alpha, 0, 1, 0, 1, alpha, tintR, 255, 255, &source);
  }
  // The number of changed pixels in each row (red byte no longer 0).
  std::string RowCounts() const {
    std::string out;
    for (int y = 0; y < 8; ++y) {
      int n = 0;
      for (int x = 0; x < 8; ++x) n += Pixel(x, y).r != 0 ? 1 : 0;
      out += std::to_string(n);
    }
    return out;
  }
};

TEST_F(TriangleTest, OpaqueTriangleMapsTexelsExactly) {
  Draw(1.0f);
  // Row 0 has no width (both edges start at the same point); row y spans 0 .. 8 - y.
  EXPECT_EQ(RowCounts(), "08765432");
  for (int y = 1; y < 8; ++y) {
    for (int x = 0; x <= std::min(7, 8 - y); ++x) {
      const TBgra p = Pixel(x, y);
      ASSERT_EQ(Text(p), Text({10 * x, 10 * y, 5, 255})) << x << "," << y;
    }
  }
}

TEST_F(TriangleTest, TranslucentTriangleLeavesTheLastPixelOfEachRow) {
  Draw(0.5f);
  EXPECT_EQ(RowCounts(), "07654321");
  // Transparency 128 at every corner: a = 255 - 128 = 127 over black.
  EXPECT_EQ(Text(Pixel(3, 2)), Text({30 * 127 / 256, 20 * 127 / 256, 5 * 127 / 256, 127}));
}

TEST_F(TriangleTest, AdditiveTintedAndOutsideTheSprite) {
  // Additive at half strength: a = 255 x (256 - 128) / 256 = 127, added to black.
  Draw(-0.5f);
  EXPECT_EQ(Text(Pixel(4, 1)), Text({40 * 127 / 256, 10 * 127 / 256, 5 * 127 / 256, 127}));
  // Tinted over the previous picture with full alpha: copied tinted source bytes.
  Draw(1.0f, 1.0f, 128);
  EXPECT_EQ(Text(Pixel(4, 1)), Text({40 * 255 / 256, 10 * 255 / 256, 5 * 128 / 256, 255}));
  // Texture coordinates running to 2 leave the pixels whose texel lies outside untouched.
  StartTarget(8, 8, {0, 0, 0, 0});
  Draw(1.0f, 2.0f);
  EXPECT_EQ(Pixel(3, 1).r, 5);
  EXPECT_EQ(Pixel(3, 1).b, 60);
  EXPECT_EQ(Pixel(4, 1).r, 0) << "u = 8 is outside the 8 texels";
}

TEST_F(TriangleTest, DegenerateTrianglesDrawNothing) {
  // All corners on one row.
  TextureMapTriangleFlat(0, 0.5f, 0, 0, 1, 1, 0.5f, 1, 0, 1, 0.5f, 0.52f, 0, 1, 1, 255, 255, 255, &source);
  TextureMapTriangleFlatFiltering(0, 0.5f, 0, 0, 1, 1, 0.5f, 1, 0, 1, 0.5f, 0.52f, 0, 1, 1, 255, 255, 255, &source);
  // Above the clip rectangle.
  SetClip(0, 4, 8, 8);
  TextureMapTriangleFlat(0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0.3f, 0, 1, 1, 255, 255, 255, &source);
  EXPECT_EQ(RowCounts(), "00000000");
}

TEST_F(TriangleTest, CornerOrderDoesNotMatter) {
  // The same triangle with its corners given bottom first.
  TextureMapTriangleFlat(0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 255, 255, 255, &source);
  EXPECT_EQ(RowCounts(), "08765432");
  EXPECT_EQ(Pixel(6, 2).b, 60);
}

TEST_F(TriangleTest, FilteringSamplesOneTwoOneWithHalvesToEven) {
  const int row[8] = {0, 100, 0, 200, 40, 0, 0, 0};
  MakeSource(8, 8, [&](int x, int) { return TBgra{row[x], 0, 9, 255}; });
  TextureMapTriangleFlatFiltering(0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 255, 255, 255, &source);
  // Row 1 spans 0..7 with du = 1: samples at u, u + 0.5 and u - 0.5, rounded to even.
  const int expected[8] = {0, 50, 0, 110, 40, 10, 0, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 1).b, expected[x]) << x;
  EXPECT_EQ(Pixel(7, 1).r, 9) << "an opaque triangle fills the row's last pixel";
  EXPECT_EQ(Pixel(0, 0).r, 0);
}

TEST_F(TriangleTest, FilteringTranslucentAndAdditive) {
  // Transparency 128: every sample's alpha is 255 - 128, and the row's last pixel is left.
  TextureMapTriangleFlatFiltering(0, 0, 0, 0, 0.5f, 1, 0, 1, 0, 0.5f, 0, 1, 0, 1, 0.5f, 255, 255, 255, &source);
  EXPECT_EQ(RowCounts(), "07654321");
  EXPECT_EQ(Text(Pixel(2, 1)), Text({20 * 127 / 256, 10 * 127 / 256, 5 * 127 / 256, 127}));
  // Additive: the filtered alpha is used as it is; the alpha plane adds.
  StartTarget(8, 8, {10, 10, 10, 100});
  TextureMapTriangleFlatFiltering(0, 0, 0, 0, -0.5f, 1, 0, 1, 0, -0.5f, 0, 1, 0, 1, -0.5f, 255, 255, 255, &source);
  EXPECT_EQ(Text(Pixel(2, 1)), Text({10 + 20 * 127 / 256, 10 + 10 * 127 / 256, 10 + 5 * 127 / 256, 227}));
}

TEST_F(SoftwareRasterTest, SourcePixelSamples) {
  MakeSource(3, 2, [](int x, int y) { return TBgra{x, y, 10 * x + y, 100 + 50 * x}; });
  struct Row {
    float x, y, t;
    int b, g, r, a;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0, 0, 100},     {1.5f, 0, 0, 2, 0, 20, 200},  // 1.5 goes to 2
      {2.5f, 0, 0, 2, 0, 20, 200},                               // beyond the edge: held to 2
      {-3, 7, 0, 0, 1, 1, 100},    {0.5f, 0.5f, 0, 0, 0, 0, 100},  // 0.5 goes to 0
      {1, 1, 120.5f, 1, 1, 11, 30},                              // round(120.5) = 120
      {2, 1, 300, 2, 1, 21, 0},    {2, 1, -90, 2, 1, 21, 255},
  };
  for (const Row& r : rows) {
    uint16_t b, g, red;
    int32_t a;
    getSourcePixel(source, r.x, r.y, r.t, b, g, red, a);
    EXPECT_EQ(b, r.b) << r.x << "," << r.y;
    EXPECT_EQ(g, r.g) << r.x << "," << r.y;
    EXPECT_EQ(red, r.r) << r.x << "," << r.y;
    EXPECT_EQ(a, r.a) << r.x << "," << r.y << " t " << r.t;
  }
}

TEST_F(SoftwareRasterTest, NothingIsDrawnWithoutAPicture) {
  const TBgra fill{7, 8, 9, 10};
  StartTarget(4, 4, fill);
  MakeSource(1, 1, [](int, int) { return TBgra{1, 1, 1, 255}; });
  // No picture to draw into, while the target's alpha plane is still set: a draw must
  // touch neither (a write through the missing picture would crash, the sanitizer build
  // names any stray one).
  uint8_t* const picture = FramePixels;
  FramePixels = nullptr;
  RenderSprite_Software(0, 0, 1, 1, 0, 0, 1, 1, 1, 255, 255, 255, &source);
  TextureMapTriangleFlat(0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 255, 255, 255, &source);
  TextureMapTriangleFlatFiltering(0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 255, 255, 255, &source);
  FramePixels = picture;
  int changed = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const TBgra p = Pixel(x, y);
      changed += p.b != fill.b || p.g != fill.g || p.r != fill.r || p.a != fill.a;
    }
  }
  EXPECT_EQ(changed, 0);
  // With the picture back the same draw covers the target.
  RenderSprite_Software(0, 0, 1, 1, 0, 0, 1, 1, 1, 255, 255, 255, &source);
  EXPECT_EQ(Pixel(2, 2).r, 1);
  EXPECT_EQ(Pixel(2, 2).a, 255);
}


// ---------------------------------------------------------------------------------------
// The row paths (whole rows of scaled and translucent sprites, the axis-aligned quad rows
// of the filtering filler) against a plain per-pixel evaluation of the same geometry and
// arithmetic, over random pictures and random placements.

namespace plain {

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
int Clamp255(int v) { return std::clamp(v, 0, 255); }

struct TPicture {
  int w, h;
  std::vector<TBgra> px;
  TBgra& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

void Normal(TBgra& d, int s0, int s1, int s2, int a) {
  d.a = a;
  if (a <= 0) return;
  if (a == 255) {
    d.b = s0, d.g = s1, d.r = s2;
    return;
  }
  d.b += FloorDiv256((s0 - d.b) * a);
  d.g += FloorDiv256((s1 - d.g) * a);
  d.r += FloorDiv256((s2 - d.r) * a);
}

void Additive(TBgra& d, int s0, int s1, int s2, int a) {
  d.a = std::min(255, d.a + std::max(a, 0));
  if (a <= 0) return;
  if (a == 255) {
    d.b = std::min(255, d.b + s0), d.g = std::min(255, d.g + s1), d.r = std::min(255, d.r + s2);
    return;
  }
  d.b = std::min(255, d.b + s0 * a / 256), d.g = std::min(255, d.g + s1 * a / 256),
  d.r = std::min(255, d.r + s2 * a / 256);
}

// The blit in the normal and tinted modes, pixel by pixel.
void Blit(TPicture& p, const TPicture& s, float x, float y, float w, float h, float sx, float sy, float sw, float sh,
          float alpha, int red, int green, int blue) {
  const int W = p.w, H = p.h;
  const int srcX0 = Round(static_cast<double>(s.w) * sx), srcY0 = Round(static_cast<double>(s.h) * sy);
  const int srcW = Round(static_cast<double>(s.w) * sw), srcH = Round(static_cast<double>(s.h) * sh);
  const int dx0 = static_cast<int>(static_cast<double>(W) * x) - 1;
  const int dw = static_cast<int>(static_cast<double>(W) * w);
  int dy0 = Round(static_cast<double>(H) * y);
  const int dh = Round(static_cast<double>(H) * h + 0.5);
  if (dy0 + dh > Round((static_cast<double>(y) + h) * H)) --dy0;
  if (dw <= 0 || dh <= 0) return;
  const int t = Round((1.0 - std::fabs(static_cast<double>(alpha))) * 255.0);
  const bool white = red == 255 && green == 255 && blue == 255;
  const int64_t stepU = static_cast<int64_t>(srcW) * 65536 / dw;
  for (int py = std::max(dy0, 0); py <= std::min(dy0 + dh - 1, H - 1); ++py) {
    const int64_t r = static_cast<int64_t>(py - dy0) * srcH / dh + srcY0;
    if (r < 0 || r >= s.h) continue;
    const int xs = std::max(dx0, 0);
    const int64_t u0 = (static_cast<int64_t>(xs - dx0) * 65536 / dw) * srcW + static_cast<int64_t>(srcX0) * 65536;
    for (int px = xs; px <= std::min(dx0 + dw - 1, W - 1); ++px) {
      const int64_t col = std::clamp<int64_t>((u0 + stepU * (px - xs)) >> 16, 0, s.w - 1);
      const TBgra& c = s.px[static_cast<size_t>(r) * s.w + col];
      if (white) Normal(p.at(px, py), c.b, c.g, c.r, Clamp255(c.a - t));
      else Normal(p.at(px, py), c.b * blue >> 8, c.g * green >> 8, c.r * red >> 8, Clamp255(c.a - t));
    }
  }
}

struct TCorner {
  float X, Y, U, V, T;
};
struct TEdge {
  double X, T, U, V;
};
TEdge EdgeAt(const TCorner& a, const TCorner& b, int y) {
  if (Round(a.Y) == Round(b.Y)) return {a.X, a.T, a.U, a.V};
  double f = std::clamp((y - static_cast<double>(a.Y)) / (static_cast<double>(b.Y) - a.Y), 0.0, 1.0);
  return {a.X + f * (static_cast<double>(b.X) - a.X), a.T + f * (static_cast<double>(b.T) - a.T),
          a.U + f * (static_cast<double>(b.U) - a.U), a.V + f * (static_cast<double>(b.V) - a.V)};
}

// The filtering triangle filler, pixel by pixel: three samples, mixed 1-2-1.
void FilterTriangle(TPicture& p, const TPicture& s, const float (&k)[3][5], int red, int green, int blue) {
  const bool white = red == 255 && green == 255 && blue == 255, additive = k[0][4] < 0;
  TCorner c[3];
  bool translucent = false;
  for (int i = 0; i < 3; ++i) {
    c[i] = {static_cast<float>(p.w * static_cast<double>(k[i][0])), static_cast<float>(p.h * static_cast<double>(k[i][1])),
            static_cast<float>(s.w * static_cast<double>(k[i][2])), static_cast<float>(s.h * static_cast<double>(k[i][3])),
            static_cast<float>((1.0 - std::fabs(static_cast<double>(k[i][4]))) * 256.0)};
    if (std::fabs(k[i][4]) < 1 || k[i][4] < 0) translucent = true;
  }
  if (c[1].Y < c[0].Y) std::swap(c[0], c[1]);
  if (c[2].Y < c[0].Y) std::swap(c[0], c[2]);
  if (c[2].Y < c[1].Y) std::swap(c[1], c[2]);
  // The rows are limited to the clip rectangle (the whole picture, its bottom end included)
  // before the empty test, then to the picture.
  int yS = Round(c[0].Y), yE = Round(c[2].Y);
  const int yM = Round(c[1].Y);
  if (yS > p.h || yE < 0) return;
  yS = std::max(yS, 0);
  yE = std::min(yE, p.h);
  if (yE <= yS) return;
  yE = std::min(yE, p.h - 1);
  auto sample = [&](float x, float y, float t) {
    x = std::clamp(x, 0.0f, static_cast<float>(s.w - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(s.h - 1));
    TBgra q = s.px[static_cast<size_t>(Round(y)) * s.w + Round(x)];
    q.a = Clamp255(q.a - Round(t));
    return q;
  };
  for (int y = yS; y <= yE; ++y) {
    TEdge l = y <= yM ? EdgeAt(c[0], c[1], y) : EdgeAt(c[1], c[2], y), r = EdgeAt(c[0], c[2], y);
    if (r.X < l.X) std::swap(l, r);
    const float lX = static_cast<float>(l.X), lT = static_cast<float>(l.T), lU = static_cast<float>(l.U),
                lV = static_cast<float>(l.V), rX = static_cast<float>(r.X), rT = static_cast<float>(r.T),
                rU = static_cast<float>(r.U), rV = static_cast<float>(r.V);
    if (rX < 0 || lX > p.w || lX == rX) continue;
    const int xs = std::max(Round(lX), 0);
    const int xe = std::min(Round(rX) - (translucent ? 1 : 0), p.w - 1);
    const float span = rX - lX, dT = (rT - lT) / span, dU = (rU - lU) / span, dV = (rV - lV) / span;
    float T = lT + (xs - lX) * dT, U = lU + (xs - lX) * dU, V = lV + (xs - lX) * dV;
    for (int x = xs; x <= xe; ++x, U += dU, V += dV, T += dT) {
      if (!(U >= 0 && U <= s.w - 1 && V >= 0 && V <= s.h - 1)) continue;
      const TBgra m = sample(U, V, T), a = sample(U + dU / 2, V + dV / 2, T + dT / 2),
                  b = sample(U - dU / 2, V - dV / 2, T - dT / 2);
      int cb = (2 * m.b + a.b + b.b) / 4, cg = (2 * m.g + a.g + b.g) / 4, cr = (2 * m.r + a.r + b.r) / 4;
      const int ea = (2 * m.a + a.a + b.a) / 4;
      if (!white) cb = cb * blue >> 8, cg = cg * green >> 8, cr = cr * red >> 8;
      if (additive) Additive(p.at(x, y), cb, cg, cr, ea);
      else Normal(p.at(x, y), cb, cg, cr, ea);
    }
  }
}

}  // namespace plain

class RasterRowPathTest : public SoftwareRasterTest {
 protected:
  uint32_t seed = 87;
  int Next(int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  }
  float NextFloat(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next(10001)) / 10000.0f; }
  // A random source of painted-artwork alphas (opaque, empty, soft) and a random picture,
  // both kept as plain copies.
  void Randomize(int sw, int sh, int tw, int th) {
    src = {sw, sh, {}};
    for (int i = 0; i < sw * sh; ++i) {
      const int k = Next(10);
      src.px.push_back({Next(256), Next(256), Next(256), k < 4 ? 255 : k < 6 ? 0 : Next(256)});
    }
    MakeSource(sw, sh, [&](int x, int y) { return src.at(x, y); });
    StartTarget(tw, th, {0, 0, 0, 0});
    pic = {tw, th, {}};
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        pic.px.push_back({Next(256), Next(256), Next(256), Next(256)});
        SetTarget(x, y, pic.px.back());
      }
  }
  // The first pixel where the target and the plain picture differ, or "".
  std::string FirstDifference() {
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x)
        if (Text(Pixel(x, y)) != Text(pic.at(x, y)))
          return std::to_string(x) + "," + std::to_string(y) + ": " + Text(Pixel(x, y)) + " instead of " +
                 Text(pic.at(x, y));
    return "";
  }
  plain::TPicture src, pic;
};

TEST_F(RasterRowPathTest, ScaledAndTranslucentBlitsMatchThePlainBlend) {
  struct Case {
    const char* what;
    float scale;  // of the sprite's size on the target
    float alpha;
    int red, green, blue;
    bool mirrored;
  };
  const Case cases[] = {
      {"1:1, full opacity", 1.0f, 1.0f, 255, 255, 255, false},
      {"1:1, translucent", 1.0f, 0.6f, 255, 255, 255, false},
      {"1:1, tinted", 1.0f, 1.0f, 250, 180, 90, false},
      {"1:1, tinted, translucent", 1.0f, 0.45f, 30, 140, 255, false},
      {"1:1, fully transparent", 1.0f, 0.0f, 255, 255, 255, false},
      {"1:1, tinted, alpha above one", 1.0f, 1.5f, 90, 255, 200, false},
      {"scaled up 1.5, translucent", 1.5f, 0.8f, 255, 255, 255, false},
      {"scaled up 2.3, tinted", 2.3f, 0.9f, 100, 255, 30, false},
      {"scaled down 0.7", 0.7f, 1.0f, 255, 255, 255, false},
      {"mirrored, scaled 1.2", 1.2f, 0.7f, 255, 255, 255, true},
      {"mirrored, tinted", 1.0f, 1.0f, 200, 200, 255, true},
  };
  // Every kind of row this processor runs: the widest vectors it has down to none.
  for (int vectors = bestVectors; vectors >= 0; --vectors) {
    SoftwareRasterVectors = vectors;
    for (const Case& c : cases) {
      for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round) + ", vectors " +
                     std::to_string(vectors));
        const int sw = 5 + Next(40), sh = 3 + Next(30);
        Randomize(sw, sh, 96, 64);
        // Placements that reach past every edge of the target now and then.
        const float w = sw * c.scale / 96, h = sh * c.scale / 64;
        const float x = NextFloat(-0.3f, 1.0f), y = NextFloat(-0.3f, 1.0f);
        const float sx = c.mirrored ? 1 : 0, swf = c.mirrored ? -1 : 1;
        RenderSprite_Software(x, y, w, h, sx, 0, swf, 1, c.alpha, static_cast<uint8_t>(c.red),
                              static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue), &source);
        plain::Blit(pic, src, x, y, w, h, sx, 0, swf, 1, c.alpha, c.red, c.green, c.blue);
        ASSERT_EQ(FirstDifference(), "");
      }
    }
  }
}

TEST_F(RasterRowPathTest, FilteredQuadsAndTrianglesMatchThePlainFilter) {
  struct Case {
    const char* what;
    bool axisAligned;  // a quad of two triangles, as particles are drawn
    float alpha;
    int red, green, blue;
    float alphaStep = 0;  // the alpha changes by this much from corner to corner
    float largest = 0.4f;  // of the quad's side, as a fraction of the target
    int wide = 0;          // a sprite this wide (and 3 high) instead of a random size
  };
  const Case cases[] = {
      {"axis-aligned quad, opaque", true, 1.0f, 255, 255, 255},
      {"axis-aligned quad, translucent", true, 0.55f, 255, 255, 255},
      {"axis-aligned quad, additive", true, -0.8f, 255, 255, 255},
      {"axis-aligned quad, tinted additive", true, -1.0f, 255, 120, 40},
      {"axis-aligned quad, tinted", true, 0.9f, 60, 200, 255},
      {"turned quad, translucent", false, 0.7f, 255, 255, 255},
      {"turned quad, additive tinted", false, -0.6f, 200, 255, 100},
      // Alphas that differ along each row, and texels several to a pixel (the samples
      // half a step on and back fall beyond the sprite's edges).
      {"turned quad, alpha per corner", false, 0.95f, 255, 255, 255, -0.2f},
      {"turned quad, additive, alpha per corner", false, -0.3f, 255, 255, 255, -0.2f},
      {"turned quad, shrunk", false, 0.8f, 255, 255, 255, 0, 0.06f},
      {"axis-aligned quad, shrunk", true, -0.7f, 255, 255, 255, 0, 0.06f},
      {"turned quad, sprite wider than 32,767 texels", false, 0.8f, 255, 255, 255, 0, 0.4f, 33000},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      if (c.wide > 0) Randomize(c.wide, 3, 80, 60);
      else Randomize(4 + Next(28), 4 + Next(28), 80, 60);
      const float x0 = NextFloat(-0.2f, 0.9f), y0 = NextFloat(-0.2f, 0.9f);
      const float w = NextFloat(0.02f, c.largest), h = NextFloat(0.02f, c.largest);
      // Texture coordinates that now and then run past the sprite.
      const float u0 = NextFloat(-0.2f, 0.3f), v0 = NextFloat(-0.2f, 0.3f), u1 = NextFloat(0.6f, 1.2f),
                  v1 = NextFloat(0.6f, 1.2f);
      float k[4][2] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
      if (!c.axisAligned) {
        const float a = NextFloat(0.1f, 1.4f), cx = x0 + w / 2, cy = y0 + h / 2;
        for (auto& p : k) {
          const float dx = p[0] - cx, dy = p[1] - cy;
          p[0] = cx + dx * std::cos(a) - dy * std::sin(a);
          p[1] = cy + dx * std::sin(a) + dy * std::cos(a);
        }
      }
      const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& t : tri) {
        const auto alpha = [&](int corner) { return c.alpha + c.alphaStep * static_cast<float>(corner); };
        const float corners[3][5] = {{k[t[0]][0], k[t[0]][1], uv[t[0]][0], uv[t[0]][1], alpha(t[0])},
                                     {k[t[1]][0], k[t[1]][1], uv[t[1]][0], uv[t[1]][1], alpha(t[1])},
                                     {k[t[2]][0], k[t[2]][1], uv[t[2]][0], uv[t[2]][1], alpha(t[2])}};
        TextureMapTriangleFlatFiltering(corners[0][0], corners[0][1], corners[0][2], corners[0][3], corners[0][4],
                                        corners[1][0], corners[1][1], corners[1][2], corners[1][3], corners[1][4],
                                        corners[2][0], corners[2][1], corners[2][2], corners[2][3], corners[2][4],
                                        static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                                        static_cast<uint8_t>(c.blue), &source);
        plain::FilterTriangle(pic, src, corners, c.red, c.green, c.blue);
      }
      ASSERT_EQ(FirstDifference(), "");
    }
  }
}

}  // namespace
