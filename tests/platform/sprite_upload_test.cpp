// Sprite upload and read-back on the three back ends: OpenGL under Xvfb (power-of-two
// textures with the repeated column and row, render-target read-back, video frames), the
// Direct3D 9 stand-in (both texture formats, pools, lock failures, render-target copies)
// and the software back end.
#include "platform/render/sprite_upload.h"

#include <GL/gl.h>

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "platform/os/content_path.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "render_test_support.h"
#include "sprite_test_images.h"

namespace {

// Fills the planes with a pattern that differs in every channel and from pixel to pixel.
void Paint(TSprite& s) {
  for (int y = 0; y < s.Height; ++y) {
    for (int x = 0; x < s.Width; ++x) {
      // One index serves both planes: three colour bytes per pixel, stored blue, green, red, and
      // one alpha byte. In a sprite 300 wide, pixel (2, 1) is number 302, with its colour at bytes
      // 906 to 908 and its alpha at byte 302.
      const size_t i = static_cast<size_t>(y) * s.Width + x;
      s.ColorData[3 * i] = static_cast<uint8_t>(x * 3 + y);
      s.ColorData[3 * i + 1] = static_cast<uint8_t>(x + y * 7);
      s.ColorData[3 * i + 2] = static_cast<uint8_t>(x ^ y);
      s.AlphaData[i] = static_cast<uint8_t>(x * 5 + y * 3);
    }
  }
}

// Joins the colour plane and the alpha plane into one vector of 4 bytes per pixel, so that a
// single comparison covers both. The result is a copy and stays valid after the planes are
// cleared.
std::vector<uint8_t> PlanesOf(const TSprite& s) {
  const size_t n = static_cast<size_t>(s.Width) * s.Height;
  std::vector<uint8_t> out(s.ColorData, s.ColorData + 3 * n);
  out.insert(out.end(), s.AlphaData, s.AlphaData + n);
  return out;
}

// Run between an upload and a read-back: with both planes at zero, a read-back that writes nothing
// cannot pass on the pixels left from before.
void ClearPlanes(TSprite& s) {
  const size_t n = static_cast<size_t>(s.Width) * s.Height;
  std::fill(s.ColorData, s.ColorData + 3 * n, 0);
  std::fill(s.AlphaData, s.AlphaData + n, 0);
}

// The whole texture level as RGBA bytes.
std::vector<uint8_t> TextureTexels(const TSprite& s) {
  // Sized by the texture, not by the image, because glGetTexImage writes the whole level, padding
  // included. A 300 x 200 image in a 512 x 256 texture needs 524,288 bytes.
  std::vector<uint8_t> texels(static_cast<size_t>(s.OpenGLTextureWidth) * s.OpenGLTextureHeight * 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.OpenGLTextureIndex));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// Holds the sprites through unique_ptr, so the references that Make hands out stay valid while the
// vector grows. A sprite put in the vector is disposed of in TearDown, also when an assertion has
// ended the test early.
class SpriteUploadGL : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ResetRendererState();
    ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Sprites", tOpenGL));
    ASSERT_EQ(RendererType, tOpenGL);
    // Taken after the renderer has started, so that sprites registered by the start itself do not
    // count as leaks of the test.
    baseCount = SpriteCount;
  }
  void TearDown() override {
    // Disposal comes before the renderer is reset, while the OpenGL context that owns the textures
    // still exists. Some tests have already disposed of a sprite themselves, so a second
    // DisposeSprite must not lower SpriteCount again.
    for (auto& s : sprites) DisposeSprite(*s);
    ThreadSafeGfx = false;
    EXPECT_EQ(SpriteCount, baseCount);
    ResetRendererState();
  }
  // Registers, reserves and paints a sprite but does not upload it. Tests can therefore still
  // change planes and flags such as isTarget, which have to be set before RefreshSpriteDataDirect
  // to have an effect on the texture.
  TSprite& Make(int w, int h, bool noAlpha = false) {
    sprites.push_back(std::make_unique<TSprite>());
    TSprite& s = *sprites.back();
    CreateSprite(s);
    ReserveSprite(w, h, s);
    s.NoAlphaMode = noAlpha;
    Paint(s);
    return s;
  }
  TestLog log;
  int baseCount = 0;
  std::vector<std::unique_ptr<TSprite>> sprites;
};

TEST_F(SpriteUploadGL, PowerOfTwoTextureRepeatsTheLastColumnAndRow) {
  TSprite& s = Make(300, 200);
  RefreshSpriteDataDirect(s);
  ASSERT_TRUE(s.isLoadedInVRAM);
  EXPECT_EQ(s.OpenGLTextureWidth, 512);
  EXPECT_EQ(s.OpenGLTextureHeight, 256);
  ASSERT_GT(s.OpenGLTextureIndex, 0);
  const std::vector<uint8_t> t = TextureTexels(s);
  auto texel = [&](int x, int y) { return &t[(static_cast<size_t>(y) * 512 + x) * 4]; };
  // Compares texel (tx, ty) with image pixel (x, y); the two differ where padding is checked. Red
  // is the third byte of the colour plane but the first of the RGBA texel. A failing ASSERT leaves
  // just this lambda, and the test goes on with the next pixel.
  auto expectPixel = [&](int tx, int ty, int x, int y) {
    const size_t i = static_cast<size_t>(y) * 300 + x;
    const uint8_t* p = texel(tx, ty);
    ASSERT_EQ(p[0], s.ColorData[3 * i + 2]) << tx << "," << ty;
    ASSERT_EQ(p[1], s.ColorData[3 * i + 1]) << tx << "," << ty;
    ASSERT_EQ(p[2], s.ColorData[3 * i]) << tx << "," << ty;
    ASSERT_EQ(p[3], s.AlphaData[i]) << tx << "," << ty;
  };
  // The inside is sampled in steps of 7 rows and 13 columns, 29 x 24 = 696 pixels instead of
  // 60,000. The repeated column and row are checked in full below.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 13) expectPixel(x, y, x, y);
  for (int y = 0; y < 200; ++y) expectPixel(300, y, 299, y);
  for (int x = 0; x < 300; ++x) expectPixel(x, 200, x, 199);
  // Texel (300, 200) belongs to both the repeated column and the repeated row, and has to hold the
  // image's last pixel.
  expectPixel(300, 200, 299, 199);
  expectPixel(299, 199, 299, 199);
}

TEST_F(SpriteUploadGL, ExactPowerOfTwoHasNoPaddingAndReuploadMakesANewTexture) {
  // 256 is a power of two already and must not be rounded up to 512. That leaves no room for a
  // repeated column or row, so the upload must not write one.
  TSprite& s = Make(256, 256);
  RefreshSpriteDataDirect(s);
  EXPECT_EQ(s.OpenGLTextureWidth, 256);
  EXPECT_EQ(s.OpenGLTextureHeight, 256);
  const GLuint first = static_cast<GLuint>(s.OpenGLTextureIndex);
  ASSERT_TRUE(glIsTexture(first));
  // Hold on to a second name so that the driver cannot hand the first one out again.
  RefreshSpriteDataDirect(s);
  const GLuint second = static_cast<GLuint>(s.OpenGLTextureIndex);
  EXPECT_TRUE(glIsTexture(second));
  // After a deletion the driver may give the same name to the new texture. glIsTexture(first)
  // would then be true for the second texture, so the deletion can be checked only when the names
  // differ.
  if (second != first) {
    EXPECT_FALSE(glIsTexture(first)) << "the first texture is deleted";
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(log.Has("OPENGL:"));
}

// Widths 2, 1 and 5 give textures 2, 1 and 8 texels wide. As RGB the rows take 6, 3 and 24 bytes:
// the first two would be misread at OpenGL's default row alignment of 4, and the third has padding
// texels that the read-back must leave out.
TEST_F(SpriteUploadGL, TextureReadBackWithUnpaddedRgbRows) {
  // Two texels of 3 bytes make rows of 6 bytes: the upload and the read-back must not
  // assume rows padded to 4 bytes.
  for (auto size : {std::pair{2, 3}, std::pair{1, 5}, std::pair{5, 3}}) {
    for (bool noAlpha : {true, false}) {
      TSprite& s = Make(size.first, size.second, noAlpha);
      // An RGB texture stores no alpha, so the painted alpha values could not come back. The plane
      // is set to opaque before the expected copy is taken.
      if (noAlpha) std::fill(s.AlphaData, s.AlphaData + size.first * size.second, 255);
      RefreshSpriteDataDirect(s);
      const std::vector<uint8_t> before = PlanesOf(s);
      ClearPlanes(s);
      // ClearPlanes has zeroed the alpha as well. Filling it again makes the RGB case a test of
      // the colour plane, whether or not the read-back writes alpha.
      if (noAlpha) std::fill(s.AlphaData, s.AlphaData + size.first * size.second, 255);
      RefreshSpriteColorData(s);
      EXPECT_EQ(PlanesOf(s), before) << size.first << "x" << size.second << (noAlpha ? " RGB" : " RGBA");
      EXPECT_TRUE(s.isLoadedInVRAM);
    }
  }
}

TEST_F(SpriteUploadGL, RenderTargetReadsBackWhatWasDrawn) {
  TSprite& s = Make(60, 30);
  // The planes are emptied so that the values found at the end can come only from the frame
  // buffer. isTarget has to be set before the upload, which is where the frame buffer is made.
  ClearPlanes(s);
  s.isTarget = true;
  RefreshSpriteDataDirect(s);
  ASSERT_GT(s.OpenGLFrameBuffer, 0) << "a frame buffer for rendering into";
  ASSERT_EQ(s.OpenGLTextureWidth, 64);

  SetRenderTarget(s, true, true);
  // Drawing covers the image's own 60 x 30 pixels: a background, then the last column and
  // the last row in colours of their own.
  auto fill = [](int x, int y, int w, int h, int r, int g, int b, int a) {
    // glClear obeys the scissor box, which gives exact rectangles without blending or filtering.
    // This relies on the scissor test being on while the target is set.
    glScissor(x, y, w, h);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  // The order matters where the fills overlap: the row is drawn after the column, so pixel (59,
  // 29) ends as 1, 2, 3, 4. Scissor row 29 is also image row 29, so the read-back must not flip
  // the picture.
  fill(0, 0, 60, 30, 10, 20, 30, 40);
  fill(59, 0, 1, 30, 200, 150, 100, 250);
  fill(0, 29, 60, 1, 1, 2, 3, 4);
  StopRenderTarget(true);
  EXPECT_EQ(RenderTargetDepth, 0);

  RefreshSpriteColorData(s);
  EXPECT_EQ(RenderTargetDepth, 0) << "the target is ended again";
  EXPECT_FALSE(RenderTargetActive);
  struct Row {
    int x, y, r, g, b, a;
  };
  // Samples the background up to its far corner (58, 28), then the last column, the last row and
  // their crossing. A read-back shifted by one pixel, or one that used the 64-texel width for its
  // rows, would miss these values.
  const Row rows[] = {{0, 0, 10, 20, 30, 40},      {30, 15, 10, 20, 30, 40}, {58, 28, 10, 20, 30, 40},
                      {59, 0, 200, 150, 100, 250}, {59, 28, 200, 150, 100, 250},
                      {0, 29, 1, 2, 3, 4},         {59, 29, 1, 2, 3, 4}};
  for (const Row& r : rows) {
    const size_t i = static_cast<size_t>(r.y) * 60 + r.x;
    EXPECT_EQ(s.ColorData[3 * i + 2], r.r) << r.x << "," << r.y;
    EXPECT_EQ(s.ColorData[3 * i + 1], r.g) << r.x << "," << r.y;
    EXPECT_EQ(s.ColorData[3 * i], r.b) << r.x << "," << r.y;
    EXPECT_EQ(s.AlphaData[i], r.a) << r.x << "," << r.y;
  }
  EXPECT_FALSE(log.Has("OPENGL:")) << log.Text();
}

TEST_F(SpriteUploadGL, VideoFrameReplacesTheTexturePixels) {
  TSprite& s = Make(3, 2);
  RefreshSpriteDataDirect(s);
  const GLuint name = static_cast<GLuint>(s.OpenGLTextureIndex);
  // The frame has the size of the texture, not of the image: 3 x 2 is padded to 4 x 2 texels of 4
  // bytes, blue first.
  std::vector<uint8_t> frame(4 * 2 * 4);
  // The factor 9 is odd, so the 32 bytes all differ even after wrapping. The last one is 31 x 9 +
  // 1 = 280, stored as 24.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 9 + 1);
  // Cleared by hand so that finding it true afterwards shows that UpdateSpriteData set it.
  s.isLoadedInVRAM = false;
  UpdateSpriteData(s, frame.data());
  EXPECT_TRUE(s.isLoadedInVRAM);
  EXPECT_EQ(static_cast<GLuint>(s.OpenGLTextureIndex), name) << "the same texture";
  const std::vector<uint8_t> t = TextureTexels(s);
  for (size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(t[4 * p], frame[4 * p + 2]);  // red from the frame's third byte
    EXPECT_EQ(t[4 * p + 2], frame[4 * p]);
    EXPECT_EQ(t[4 * p + 3], frame[4 * p + 3]);
  }
  // A sprite without size or texture must be passed over, not marked as loaded.
  TSprite empty;
  UpdateSpriteData(empty, frame.data());
  EXPECT_FALSE(empty.isLoadedInVRAM);
}

TEST_F(SpriteUploadGL, ImageTooLargeForTheScratchIsRefused) {
  // One column beyond the limit. Its texture would be 4,096 x 2,048 texels, or 32 MiB, twice the
  // 16 MiB that a 2,048 x 2,048 texture takes.
  TSprite& s = Make(2049, 2048);
  RefreshSpriteDataDirect(s);
  EXPECT_FALSE(s.isLoadedInVRAM);
  EXPECT_EQ(s.OpenGLTextureIndex, -1);
  EXPECT_TRUE(log.Has("Image too large for the texture scratch memory"));
  // 2,048 x 2,048 texels of 4 bytes just fit.
  TSprite& fits = Make(2048, 2048);
  RefreshSpriteDataDirect(fits);
  EXPECT_TRUE(fits.isLoadedInVRAM);
}

TEST_F(SpriteUploadGL, CopiesAndDisposalKeepTexturesApart) {
  TSprite& a = Make(5, 3);
  RefreshSpriteDataDirect(a);
  // Not built with Make, because the size and the pixels are to come from CopySprite. It still
  // goes into the vector so that TearDown disposes of it.
  TSprite& b = *sprites.emplace_back(std::make_unique<TSprite>());
  CreateSprite(b);
  CopySprite(a, b);
  ASSERT_GT(b.OpenGLTextureIndex, 0);
  EXPECT_NE(b.OpenGLTextureIndex, a.OpenGLTextureIndex);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(a.OpenGLTextureIndex)));
  EXPECT_EQ(TextureTexels(a), TextureTexels(b));
  // Saved first, since DisposeSprite sets the index to -1. If the copy shared this name, its
  // texture would vanish together with the original's.
  const GLuint name = static_cast<GLuint>(a.OpenGLTextureIndex);
  EXPECT_TRUE(DisposeSprite(a));
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(a.OpenGLTextureIndex, -1);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(b.OpenGLTextureIndex)));
}

TEST_F(SpriteUploadGL, ThreadSafeModeUploadsOnTheMainThread) {
  TempDir root;
  SetContentRoot(root.path());
  WriteWholeFile(root / "a.png", sprite_images::EncodePng(7, 5, 6, [](int x, int y) {
                   return sprite_images::TRgba{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 40), 9, 200};
                 }));
  TSprite& kept = *sprites.emplace_back(std::make_unique<TSprite>());
  TSprite& dropped = *sprites.emplace_back(std::make_unique<TSprite>());
  CreateSprite(kept);
  CreateSprite(dropped);
  // Has to come before the loader starts. The loading thread has no current OpenGL context, so the
  // uploads are put off until this thread runs them.
  StartThreadSafeGfx();
  std::thread loader([&] {
    LoadSprite("a.png", "", kept);
    LoadSprite("a.png", "", dropped);
  });
  loader.join();
  EXPECT_EQ(kept.OpenGLTextureIndex, -1) << "no OpenGL work on the loading thread";
  // Disposed of while its upload is still outstanding. StopThreadSafeGfx, which lets the uploads
  // through, must then skip this sprite and not create a texture for it.
  DisposeSprite(dropped);
  StopThreadSafeGfx();
  // Done before the first ASSERT below, which would leave the function on failure with the content
  // root still at the temporary folder.
  SetContentRoot("");
  ASSERT_TRUE(kept.isLoadedInVRAM);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(kept.OpenGLTextureIndex)));
  // The image is 7 wide and its texture 8, so pixel (3, 2) is texel 2 x 8 + 3 = 19 and starts at
  // byte 76. Its red is 3 x 30 = 90.
  EXPECT_EQ(TextureTexels(kept)[(2 * 8 + 3) * 4], 90) << "red of pixel (3, 2)";
  EXPECT_EQ(dropped.OpenGLTextureIndex, -1);
  EXPECT_FALSE(dropped.isLoadedInVRAM);
}

// ---------------------------------------------------------------------------------------
// Direct3D 9

class SpriteUploadD3D9 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ResetRendererState();
    D3D9StandIn().Available = true;
    ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Sprites", tDirect3D9));
    ASSERT_EQ(RendererType, tDirect3D9);
    baseCount = SpriteCount;
    // The device's own objects are included in this number, so TearDown compares the textures of
    // the test alone. It does so before ResetRendererState, which may release device objects too.
    baseObjects = D3D9StandIn().LiveObjects;
  }
  void TearDown() override {
    for (auto& s : sprites) DisposeSprite(*s);
    EXPECT_EQ(SpriteCount, baseCount);
    EXPECT_EQ(D3D9StandIn().LiveObjects, baseObjects) << "every texture is released";
    DisplayModeMatched = false;
    ResetRendererState();
  }
  TSprite& Make(int w, int h) {
    sprites.push_back(std::make_unique<TSprite>());
    TSprite& s = *sprites.back();
    CreateSprite(s);
    ReserveSprite(w, h, s);
    Paint(s);
    // Upload errors are logged with the sprite's name in front, and LockFailureIsReported looks
    // for this one.
    s.m_Name = "art\\x.png";
    return s;
  }
  // Gives the texel as 32-bit alpha, red, green, blue for both formats; 4-bit channels come back
  // widened to 8 bits.
  static uint32_t Texel(const TSprite& s, int x, int y) { return s.D3D9Text->Level0()->Pixel(x, y); }
  TestLog log;
  int baseCount = 0;
  int baseObjects = 0;
  std::vector<std::unique_ptr<TSprite>> sprites;
};

TEST_F(SpriteUploadD3D9, ExactSizeTextureInTheMatchedFormat) {
  ASSERT_TRUE(DisplayModeMatched);
  TSprite& s = Make(5, 3);
  RefreshSpriteDataDirect(s);
  ASSERT_NE(s.D3D9Text, nullptr);
  EXPECT_TRUE(s.isLoadedInVRAM);
  // These two fields hold the power-of-two size although the Direct3D texture has the image's own
  // size. The real size is in the level description read below.
  EXPECT_EQ(s.OpenGLTextureWidth, 8);
  EXPECT_EQ(s.OpenGLTextureHeight, 4);
  D3DSURFACE_DESC desc;
  s.D3D9Text->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 5u);
  EXPECT_EQ(desc.Height, 3u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const size_t i = static_cast<size_t>(y) * 5 + x;
      // Pixel (1, 1) has blue 4, green 8, red 0 and alpha 8, which makes 0x08000804. The casts
      // keep the shift by 24 unsigned.
      const uint32_t expected = (uint32_t(s.AlphaData[i]) << 24) | (uint32_t(s.ColorData[3 * i + 2]) << 16) |
                                (uint32_t(s.ColorData[3 * i + 1]) << 8) | s.ColorData[3 * i];
      EXPECT_EQ(Texel(s, x, y), expected);
    }
  }
  const std::vector<uint8_t> before = PlanesOf(s);
  ClearPlanes(s);
  RefreshSpriteColorData(s);
  EXPECT_EQ(PlanesOf(s), before);
}

TEST_F(SpriteUploadD3D9, SixteenBitTexelsWithoutAMatchedMode) {
  DisplayModeMatched = false;
  TSprite& s = Make(2, 1);
  s.ColorData[0] = 0x12;
  s.ColorData[1] = 0x34;
  s.ColorData[2] = 0x56;
  s.AlphaData[0] = 0xFF;
  RefreshSpriteDataDirect(s);
  ASSERT_NE(s.D3D9Text, nullptr);
  const std::vector<uint8_t>& bits = s.D3D9Text->Level0()->Bits();
  // The texel is stored low byte first. Each channel keeps its upper four bits: 0xFF, 0x56, 0x34
  // and 0x12 become F, 5, 3 and 1.
  EXPECT_EQ(bits[0] | (bits[1] << 8), 0xF531);
  ClearPlanes(s);
  RefreshSpriteColorData(s);
  // The lower four bits are lost in the upload. Reading back multiplies by 17, so blue 0x12 = 18
  // returns as 1 x 17 = 17 and 0x34 = 52 as 3 x 17 = 51.
  EXPECT_EQ(s.ColorData[0], 17);
  EXPECT_EQ(s.ColorData[1], 51);
  EXPECT_EQ(s.ColorData[2], 85);
  EXPECT_EQ(s.AlphaData[0], 255);
}

TEST_F(SpriteUploadD3D9, PoolsAndRenderTargets) {
  TSprite& sys = Make(4, 4);
  sys.m_UseSystemMem = true;
  RefreshSpriteDataDirect(sys);
  D3DSURFACE_DESC desc;
  sys.D3D9Text->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);

  TSprite& target = Make(4, 4);
  target.isTarget = true;
  RefreshSpriteDataDirect(target);
  ASSERT_NE(target.D3D9Text, nullptr);
  target.D3D9Text->GetLevelDesc(0, &desc);
  // Direct3D 9 accepts render targets only in the default pool, so the managed pool of ordinary
  // sprites cannot be used here.
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
  // The painted pixel (1, 1) is not zero, so a zero here shows that the planes were not copied.
  EXPECT_EQ(target.D3D9Text->Level0()->Pixel(1, 1), 0u) << "a target receives no pixels";
  EXPECT_FALSE(target.isLoadedInVRAM) << "left as it was";
  target.isLoadedInVRAM = true;  // so that disposal releases the texture
}

TEST_F(SpriteUploadD3D9, RenderTargetReadsBackThroughASystemMemoryCopy) {
  TSprite& target = Make(6, 4);
  ClearPlanes(target);
  target.isTarget = true;
  RefreshSpriteDataDirect(target);
  target.isLoadedInVRAM = true;
  SetRenderTarget(target, true, true);
  // Alpha 0x80, red 0x40, green 0x20 and blue 0x10 all differ, so swapped channels would show in
  // the planes.
  Direct3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010u, 1.0f, 0);
  StopRenderTarget(true);
  // Counted directly before the read-back, which makes a temporary sprite and texture of its own
  // and has to remove both.
  const int objects = D3D9StandIn().LiveObjects;
  const int count = SpriteCount;
  RefreshSpriteColorData(target);
  for (int i = 0; i < 24; ++i) {
    ASSERT_EQ(target.ColorData[3 * i], 0x10);
    ASSERT_EQ(target.ColorData[3 * i + 1], 0x20);
    ASSERT_EQ(target.ColorData[3 * i + 2], 0x40);
    ASSERT_EQ(target.AlphaData[i], 0x80);
  }
  EXPECT_EQ(D3D9StandIn().LiveObjects, objects) << "the copy's texture is released";
  EXPECT_EQ(SpriteCount, count) << "the copy is unregistered";
}

TEST_F(SpriteUploadD3D9, LockFailureIsReported) {
  struct Row {
    HRESULT result;
    const char* line;
  };
  // The first three results have wording of their own. Other codes fall through to the general
  // line, which gives the code in hexadecimal; E_FAIL is 80004005.
  const Row rows[] = {
      {D3DERR_INVALIDCALL, "art\\x.png (ln 3690) The method call is invalid."},
      {D3DERR_OUTOFVIDEOMEMORY, "art\\x.png (ln 3690) Direct3D does not have enough display memory"},
      {static_cast<HRESULT>(0x8007000Eu), "art\\x.png (ln 3690) Direct3D could not allocate sufficient memory"},
      {E_FAIL, "art\\x.png Error creating D3D9 texture : 80004005 Error Refreshing Sprite,reinitializing renderer "
               "in SOFTWARE"},
  };
  for (const Row& r : rows) {
    // The texture is created and only locking it fails, so the sprite owns a texture while
    // isLoadedInVRAM stays false.
    D3D9StandIn().FailingCalls["LockRect"] = r.result;
    TSprite& s = Make(2, 2);
    RefreshSpriteDataDirect(s);
    EXPECT_FALSE(s.isLoadedInVRAM);
    EXPECT_TRUE(log.Has(r.line)) << r.line;
    s.isLoadedInVRAM = true;  // the texture was made: let disposal release it
  }
  D3D9StandIn().FailingCalls.clear();
}

TEST_F(SpriteUploadD3D9, VideoFrameIntoBothFormats) {
  for (bool matched : {true, false}) {
    DisplayModeMatched = matched;
    TSprite& s = Make(3, 2);
    RefreshSpriteDataDirect(s);
    // Without padding: the Direct3D texture is exactly 3 x 2, so the frame has 24 bytes, where the
    // OpenGL test needs 32 for the same image.
    std::vector<uint8_t> frame(3 * 2 * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(0x11 * (i % 15));
    s.isLoadedInVRAM = false;
    UpdateSpriteData(s, frame.data());
    EXPECT_TRUE(s.isLoadedInVRAM);
    for (int p = 0; p < 6; ++p) {
      const uint8_t* f = &frame[4 * p];
      const uint32_t expected = (uint32_t(f[3]) << 24) | (uint32_t(f[2]) << 16) | (uint32_t(f[1]) << 8) | f[0];
      EXPECT_EQ(Texel(s, p % 3, p / 3), expected) << matched;  // multiples of 17 survive 4-4-4-4
    }
  }
}

// ---------------------------------------------------------------------------------------
// Software

TEST(SpriteUploadSoftware, PlanesAreThePicture) {
  // Setting the type is enough here: no renderer is started and no display is needed.
  RendererType = tSoftware;
  TSprite s;
  CreateSprite(s);
  ReserveSprite(3, 3, s);
  Paint(s);
  const std::vector<uint8_t> before = PlanesOf(s);
  RefreshSpriteDataDirect(s);
  EXPECT_TRUE(s.isLoadedInVRAM);
  EXPECT_EQ(s.OpenGLTextureIndex, -1);
  RefreshSpriteColorData(s);
  EXPECT_EQ(PlanesOf(s), before);
  std::vector<uint8_t> frame(36, 1);
  // 36 bytes are 3 x 3 pixels of 4. The software back end ignores video frames, so the painted
  // planes must survive.
  UpdateSpriteData(s, frame.data());
  EXPECT_EQ(PlanesOf(s), before);
  // An empty sprite is left alone by all three.
  TSprite empty;
  CreateSprite(empty);
  RefreshSpriteDataDirect(empty);
  RefreshSpriteColorData(empty);
  UpdateSpriteData(empty, frame.data());
  EXPECT_FALSE(empty.isLoadedInVRAM);
  DisposeSprite(s);
  RendererType = tNone;
}

}  // namespace
