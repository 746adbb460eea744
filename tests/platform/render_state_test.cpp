// Render state and render targets on the Direct3D 9 stand-in, OpenGL and the software
// back end.
#include "platform/render/render_state.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/matrices.h"
#include "platform/render/gl_functions.h"
#include "platform/render/software_frame.h"
#include "platform/render/sprite.h"
#include "render_test_support.h"

namespace {

// The arguments go by axis, left and width before top and height, not in the usual x, y, width,
// height order.
void SetPicture(float left, float width, float top, float height) {
  PictureLeft = left;
  PictureWidth = width;
  PictureTop = top;
  PictureHeight = height;
}

void ExpectPicture(float left, float width, float top, float height) {
  EXPECT_FLOAT_EQ(PictureLeft, left);
  EXPECT_FLOAT_EQ(PictureWidth, width);
  EXPECT_FLOAT_EQ(PictureTop, top);
  EXPECT_FLOAT_EQ(PictureHeight, height);
}

class D3D9RenderStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    // Renderer state is global, so whatever an earlier test left must go before a new start.
    ResetRendererState();
    D3D9StandIn().Available = true;
    ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tDirect3D9));
    ASSERT_NE(Direct3DDevice, nullptr);
    // Taken after start-up, so it covers the device's own objects and later differences come from
    // the test.
    baseline = D3D9StandIn().LiveObjects;
  }
  // The textures are released while the device still exists, then the reset drops the device
  // itself. What remains counted after that is a leaked reference. This also runs after a skipped
  // or failed SetUp, when the sprite list is empty.
  void TearDown() override {
    for (TSprite* s : sprites) {
      if (s->D3D9Text != nullptr) s->D3D9Text->Release();
      delete s;
    }
    sprites.clear();
    ResetRendererState();
    EXPECT_EQ(D3D9StandIn().LiveObjects, 0) << "Direct3D 9 objects leaked";
  }
  // Builds a target sprite by hand with a real render-target texture. The fixture owns both the
  // sprite and the texture reference and gives them up in TearDown, so the returned reference is
  // good until the test ends.
  TSprite& Target(int32_t w, int32_t h) {
    auto* s = new TSprite;
    s->Width = w;
    s->Height = h;
    s->isTarget = true;
    EXPECT_EQ(Direct3DDevice->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                            &s->D3D9Text, nullptr),
              D3D_OK);
    sprites.push_back(s);
    return *s;
  }
  // A failed query reads as 0.
  uint32_t State(D3DRENDERSTATETYPE s) {
    uint32_t v = 0;
    Direct3DDevice->GetRenderState(s, &v);
    return v;
  }
  TestLog log;
  std::vector<TSprite*> sprites;
  int baseline = 0;
};

TEST_F(D3D9RenderStateTest, NestedTargetsReturnOneByOne) {
  TSprite& a = Target(64, 32);
  TSprite& b = Target(16, 8);
  SetPicture(0.125f, 0.75f, 0, 1);
  // Kept for comparison: the last stop has to bring back exactly these two surfaces.
  IDirect3DSurface9* backBuffer = Direct3DDevice->BackBuffer();
  IDirect3DSurface9* depth = Direct3DDevice->CurrentDepthStencil();

  // Binding a target takes the depth surface away and spreads the picture over the whole target,
  // in place of the letter box set above.
  SetRenderTarget(a, false, true);
  EXPECT_EQ(Direct3DDevice->CurrentRenderTarget(), a.D3D9Text->Level0());
  EXPECT_EQ(Direct3DDevice->CurrentDepthStencil(), nullptr);
  EXPECT_EQ(TargetWidth, 64);
  EXPECT_EQ(RenderTargetDepth, 1);
  EXPECT_TRUE(RenderTargetActive);
  ExpectPicture(0, 1, 0, 1);

  // The second argument shows up in SoftwareTarget. It belongs to this level, so the stop below
  // brings back the false of the outer target.
  SetRenderTarget(b, true, true);
  EXPECT_EQ(Direct3DDevice->CurrentRenderTarget(), b.D3D9Text->Level0());
  EXPECT_EQ(TargetWidth, 16);
  EXPECT_EQ(TargetHeight, 8);
  EXPECT_TRUE(SoftwareTarget);
  EXPECT_EQ(RenderTargetDepth, 2);

  // Goes back one level, to A and its size, and not straight to the back buffer.
  StopRenderTarget(true);
  EXPECT_EQ(Direct3DDevice->CurrentRenderTarget(), a.D3D9Text->Level0());
  EXPECT_EQ(TargetWidth, 64);
  EXPECT_EQ(TargetHeight, 32);
  EXPECT_TRUE(RenderTargetActive);
  EXPECT_FALSE(SoftwareTarget);
  ExpectPicture(0, 1, 0, 1);

  // Draw into A once more: the draw call goes to A's surface.
  ASSERT_EQ(Direct3DDevice->BeginScene(), D3D_OK);
  // The draw reads three vertices of 12 bytes, nine floats, so the array is more than large
  // enough. Their values do not matter, as just the destination is checked.
  const float vertices[30] = {};
  Direct3DDevice->SetFVF(D3DFVF_XYZ);
  ASSERT_EQ(Direct3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
  Direct3DDevice->EndScene();
  ASSERT_FALSE(Direct3DDevice->DrawCalls.empty());
  EXPECT_EQ(Direct3DDevice->DrawCalls.back().RenderTarget, a.D3D9Text->Level0());

  StopRenderTarget(true);
  EXPECT_EQ(Direct3DDevice->CurrentRenderTarget(), backBuffer);
  EXPECT_EQ(Direct3DDevice->CurrentDepthStencil(), depth);
  EXPECT_EQ(TargetWidth, 1024);
  EXPECT_EQ(TargetHeight, 768);
  EXPECT_FALSE(RenderTargetActive);
  EXPECT_EQ(RenderTargetDepth, 0);
  // The one saved picture slot held the whole-target picture of the nested call.
  ExpectPicture(0, 1, 0, 1);
  // Two targets at two live objects each, the texture and its surface. A reference kept by a set
  // or a stop would go unnoticed here but would show up as a leak in TearDown.
  EXPECT_EQ(D3D9StandIn().LiveObjects, baseline + 2 * 2) << "references out of balance";
}

// Without nesting, the saved picture is the letter box itself, and the stop restores it.
TEST_F(D3D9RenderStateTest, SingleTargetRestoresTheLetterBox) {
  TSprite& a = Target(32, 32);
  SetPicture(0.125f, 0.75f, 0, 1);
  SetRenderTarget(a, false, true);
  StopRenderTarget(true);
  ExpectPicture(0.125f, 0.75f, 0, 1);
  // A stop with nothing saved changes nothing.
  SetPicture(0.5f, 0.5f, 0.5f, 0.5f);
  // The first stop used up the saved picture and emptied the stack, so this one must neither
  // restore old values again nor take the depth below 0.
  StopRenderTarget(true);
  ExpectPicture(0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(RenderTargetDepth, 0);
}

TEST_F(D3D9RenderStateTest, NestingDeeperThanTenIsRefused) {
  std::vector<TSprite*> targets;
  // One target more than the limit. Each has its own width, 8 + i, so TargetWidth tells which one
  // is current.
  for (int i = 0; i < MaxRenderTargetDepth + 1; ++i) targets.push_back(&Target(8 + i, 8));
  for (int i = 0; i < MaxRenderTargetDepth; ++i) SetRenderTarget(*targets[i], false, true);
  EXPECT_EQ(RenderTargetDepth, MaxRenderTargetDepth);
  EXPECT_FALSE(log.Has("nested deeper"));
  SetRenderTarget(*targets[MaxRenderTargetDepth], false, true);
  EXPECT_EQ(RenderTargetDepth, MaxRenderTargetDepth);
  // 8 + 10 - 1 = 17 is the width of the tenth target; the eleventh would have given 18.
  EXPECT_EQ(TargetWidth, 8 + MaxRenderTargetDepth - 1);  // still the tenth target
  EXPECT_TRUE(log.Has("Render targets nested deeper than 10 levels, request refused"));
  // The refused request added no level, so ten stops are enough to get back to the back buffer.
  for (int i = 0; i < MaxRenderTargetDepth; ++i) StopRenderTarget(true);
  EXPECT_EQ(RenderTargetDepth, 0);
  EXPECT_EQ(Direct3DDevice->CurrentRenderTarget(), Direct3DDevice->BackBuffer());
}

TEST_F(D3D9RenderStateTest, FailedCallsAreLogged) {
  TSprite& a = Target(32, 32);
  // Makes the named device calls return this error until the map is cleared.
  D3D9StandIn().FailingCalls["GetRenderTarget"] = D3DERR_INVALIDCALL;
  D3D9StandIn().FailingCalls["SetDepthStencilSurface"] = D3DERR_INVALIDCALL;
  SetRenderTarget(a, false, true);
  // The number in each message tells which step failed, so the tests depend on the exact text.
  EXPECT_TRUE(log.Has("(ln 1002) Invalid Argument"));
  EXPECT_TRUE(log.Has("(ln 1024) Invalid Argument"));
  // Each failure re-creates the renderer, and the function carries on with its other
  // steps on the new device.
  EXPECT_TRUE(log.Has("Switching to SOFTWARE renderer"));
  EXPECT_EQ(TargetWidth, 32);
  // The device calls work again, so the error logged by the stop comes from the missing saved
  // surface and not from a forced failure.
  D3D9StandIn().FailingCalls.clear();
  StopRenderTarget(true);
  // Nothing was saved to go back to.
  EXPECT_TRUE(log.Has("(ln 1198) Invalid Argument"));

  // A sprite without a texture has no surface to bind. Both the fetching of the surface and the
  // binding are logged, and the matching stop still follows to balance the request.
  TSprite noTexture;
  noTexture.Width = 4;
  noTexture.Height = 4;
  SetRenderTarget(noTexture, false, true);
  EXPECT_TRUE(log.Has("(ln 1056) GetSurfaceLevel invalid call"));
  EXPECT_TRUE(log.Has("(ln 1066) Invalid Argument"));
  StopRenderTarget(true);
}

TEST_F(D3D9RenderStateTest, DepthBuffer) {
  IDirect3DSurface9* depth = Direct3DDevice->CurrentDepthStencil();
  ASSERT_NE(depth, nullptr);
  // Switching the depth buffer on also selects the "less" comparison.
  SetZBuffer(true);
  EXPECT_EQ(State(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(State(D3DRS_ZFUNC), D3DCMP_LESS);
  SetZBuffer(false);
  EXPECT_EQ(State(D3DRS_ZENABLE), 0u);
  // The surface starts at 0, so the 1 read after the clear proves that the clear reached it.
  EXPECT_FLOAT_EQ(depth->Depth(10, 10), 0.0f);
  ClearZBuffer();
  EXPECT_FLOAT_EQ(depth->Depth(10, 10), 1.0f);
  ASSERT_FALSE(Direct3DDevice->ClearCalls.empty());
  EXPECT_EQ(Direct3DDevice->ClearCalls.back().Flags, D3DCLEAR_ZBUFFER);  // depth only
  // The depth buffer was switched off above, so this shows that the test switch alone turns it on
  // again.
  SetZBufferTest(true);
  EXPECT_EQ(State(D3DRS_ZENABLE), 1u);
  SetZBufferWrite(false);
  EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
}

TEST_F(D3D9RenderStateTest, CullModeLightingAndTransforms) {
  const std::pair<int32_t, uint32_t> cull[] = {{TFace, D3DCULL_CW}, {TBackFace, D3DCULL_CCW}, {TNone, D3DCULL_NONE}};
  for (const auto& [mode, expected] : cull) {
    SetCullMode(mode);
    EXPECT_EQ(State(D3DRS_CULLMODE), expected);
  }
  SetCullMode(TFace);
  // An unknown mode is ignored and the clockwise setting stays.
  SetCullMode(7);
  EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_CW);

  // Specular highlights are switched together with the lighting.
  ToggleLighting(true);
  EXPECT_EQ(State(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(State(D3DRS_SPECULARENABLE), 1u);
  ToggleLight(2, true);
  bool enabled = false;
  ASSERT_EQ(Direct3DDevice->GetLightEnable(2, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);

  TLight spot;
  spot.m_LightType = TSpot;
  // Light angles are given in degrees, while Direct3D takes radians: 30 becomes 0.5235988 and 60
  // becomes 1.0471976.
  spot.m_Theta = 30;
  spot.m_Phi = 60;
  spot.m_DiffuseRed = 0.5f;
  spot.m_Direction.SetVec(0, 0, -1);
  SetLight(1, spot);
  D3DLIGHT9 l;
  ASSERT_EQ(Direct3DDevice->GetLight(1, &l), D3D_OK);
  EXPECT_EQ(l.Type, D3DLIGHT_SPOT);
  EXPECT_NEAR(l.Theta, 0.5235988f, 1e-6);
  EXPECT_NEAR(l.Phi, 1.0471976f, 1e-6);
  EXPECT_FLOAT_EQ(l.Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(l.Direction.z, -1.0f);

  TMatrix m;
  // Sixteen different values, so a transposed or shifted copy would be noticed.
  for (int i = 0; i < 16; ++i) m.SetIndex(i, static_cast<float>(i + 1));
  SetWorldMatrix(m);
  // The two projections serve here as matrices that are easy to tell apart: entry 13 is 1 in the
  // first and -1 in the second, entry 5 is -2 and 2.
  SetViewMatrix(ScreenProjection);
  SetProjectionMatrix(RenderTargetProjection);
  D3DMATRIX got;
  Direct3DDevice->GetTransform(D3DTS_WORLD, &got);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i], m.GetIndex(i));
  Direct3DDevice->GetTransform(D3DTS_VIEW, &got);
  EXPECT_FLOAT_EQ(got.m[13], 1.0f);
  Direct3DDevice->GetTransform(D3DTS_PROJECTION, &got);
  EXPECT_FLOAT_EQ(got.m[5], 2.0f);

  const float ambient[4] = {0.1f, 0.2f, 0.3f, 1}, diffuse[4] = {1, 0, 0, 1}, specular[4] = {0, 1, 0, 1},
              emissive[4] = {0, 0, 1, 1};
  // The colours differ from each other, so arguments passed on in the wrong order would show.
  SetMaterial(ambient, diffuse, specular, emissive, 12);
  D3DMATERIAL9 material;
  Direct3DDevice->GetMaterial(&material);
  EXPECT_FLOAT_EQ(material.Ambient.g, 0.2f);
  EXPECT_FLOAT_EQ(material.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(material.Emissive.b, 1.0f);
  EXPECT_FLOAT_EQ(material.Power, 12.0f);
}

// Reads the projection matrices directly, so it needs neither a renderer nor a display.
TEST(Projections, ScreenAndRenderTarget) {
  // (x, y) in 0..1 with y down maps to clip space; the render-target projection mirrors y.
  auto apply = [](const TMatrix& m, float x, float y) {
    // The transform overwrites its arguments, which are the lambda's own copies.
    m.TransformSingle(x, y);
    return std::pair<float, float>{x, y};
  };
  EXPECT_EQ(apply(ScreenProjection, 0, 0), (std::pair<float, float>{-1, 1}));
  EXPECT_EQ(apply(ScreenProjection, 1, 1), (std::pair<float, float>{1, -1}));
  EXPECT_EQ(apply(RenderTargetProjection, 0, 0), (std::pair<float, float>{-1, -1}));
  EXPECT_EQ(apply(RenderTargetProjection, 1, 1), (std::pair<float, float>{1, 1}));
  // The depth range runs from 0.1 to 10000: entry 10 is 1 / (10000 - 0.1) and entry 14 is 0.1 /
  // (0.1 - 10000).
  EXPECT_NEAR(ScreenProjection.GetIndex(10), 1.0f / 9999.9f, 1e-9);
  EXPECT_NEAR(ScreenProjection.GetIndex(14), 0.1f / -9999.9f, 1e-9);
}

class OpenGLRenderStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ResetRendererState();
    ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Scrivel", tOpenGL));
    ASSERT_NE(GLFunctions.BindFramebufferEXT, nullptr);
    // Fetched after the renderer has started, because looking up OpenGL functions needs a current
    // context.
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(SDL_GL_GetProcAddress("glGenFramebuffersEXT"));
    ASSERT_NE(genFramebuffers, nullptr);
  }
  void TearDown() override { ResetRendererState(); }
  // Gives the sprite an empty texture of its size and a framebuffer name. The texture is not
  // attached here; that is left to the code that binds the target.
  void MakeTarget(TSprite& s, int32_t w, int32_t h) {
    s.Width = w;
    s.Height = h;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    genFramebuffers(1, &fbo);
    s.OpenGLTextureIndex = static_cast<int32_t>(tex);
    s.OpenGLFrameBuffer = static_cast<int32_t>(fbo);
  }
  GLint BoundFramebuffer() {
    // The -1 keeps a failed query apart from 0, which is the window's own framebuffer.
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    return fbo;
  }
  PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
  TestLog log;
};

TEST_F(OpenGLRenderStateTest, NestedStopRebindsTheEnclosingTarget) {
  TSprite a, b;
  MakeTarget(a, 64, 32);
  MakeTarget(b, 16, 16);
  SetRenderTarget(a, false, true);
  EXPECT_EQ(BoundFramebuffer(), a.OpenGLFrameBuffer);
  GLint viewport[4];
  // The viewport has to follow the target's size, or drawing would be scaled for the window.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  SetRenderTarget(b, false, true);
  EXPECT_EQ(BoundFramebuffer(), b.OpenGLFrameBuffer);
  EXPECT_EQ(RenderTargetDepth, 2);
  StopRenderTarget(true);
  EXPECT_EQ(BoundFramebuffer(), a.OpenGLFrameBuffer);
  EXPECT_EQ(TargetWidth, 64);
  EXPECT_EQ(TargetHeight, 32);
  EXPECT_TRUE(RenderTargetActive);
  EXPECT_EQ(RenderTargetDepth, 1);
  // Entry 5 is 2 for a render target and -2 for the screen, so its sign tells which projection is
  // loaded. The inner stop must keep the mirrored one, as A is still a target.
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[5], RenderTargetProjection.GetIndex(5));
  StopRenderTarget(true);
  EXPECT_EQ(BoundFramebuffer(), 0);
  EXPECT_EQ(TargetWidth, 640);
  EXPECT_FALSE(RenderTargetActive);
  EXPECT_EQ(RenderTargetDepth, 0);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[5], ScreenProjection.GetIndex(5));
  // OpenGL holds an error until it is asked for, so one check at the end covers the calls above.
  EXPECT_FALSE(processGlErrors("nested targets"));
}

TEST_F(OpenGLRenderStateTest, LightsAndDepth) {
  TLight spot;
  spot.m_LightType = TSpot;
  // OpenGL takes the cone angle in degrees, so 30 arrives unchanged. The direction comes back
  // negated, whereas the Direct3D path passes it on as it is.
  spot.m_Theta = 30;
  spot.m_Direction.SetVec(1, 0, 0);
  SetLight(0, spot);
  float cutoff = 0, direction[3] = {};
  glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
  glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
  EXPECT_FLOAT_EQ(cutoff, 30.0f);
  EXPECT_FLOAT_EQ(direction[0], -1.0f);
  TLight sun;
  sun.m_LightType = TDirectional;
  // A cutoff of 180 is OpenGL's value for a light without a cone. Other lights must set it, or a
  // slot once used for a spot would keep its cone.
  SetLight(1, sun);
  glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
  EXPECT_FLOAT_EQ(cutoff, 180.0f);
  ToggleLighting(true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  // Lighting also turns on colour material, which lets the vertex colour act on lit surfaces.
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  ToggleLight(1, true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  SetZBuffer(true);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  SetZBuffer(false);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  // On this back end the call selects the face but does not switch culling on.
  SetCullMode(TFace);
  GLint face = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  EXPECT_EQ(face, GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  SetZBufferWrite(false);
  // Starts as the opposite of the expected value, so a query that wrote nothing would fail.
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_FALSE);
  EXPECT_FALSE(processGlErrors("state"));
}

TEST(SoftwareRenderState, TargetIsTheSpritesPlanes) {
  ResetRendererState();
  // The dummy video driver needs no display, so this test has no skip. It must be set before the
  // renderer starts SDL video, and it is unset at the end for the tests that need a real display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tSoftware));
  // Three bytes of colour and one of alpha per pixel. The sprite merely borrows these buffers, so
  // they have to outlive its use as a target.
  std::vector<uint8_t> colour(20 * 10 * 3), alpha(20 * 10);
  TSprite s;
  s.Width = 20;
  s.Height = 10;
  s.ColorData = colour.data();
  s.AlphaData = alpha.data();
  // StopRenderTarget goes back to this pointer, so it has to be in place before the target is set.
  ScreenPixels = static_cast<uint8_t*>(ScreenSurface->pixels);
  SetPicture(0.1f, 0.8f, 0, 1);
  SetRenderTarget(s, true, true);
  EXPECT_TRUE(RenderTargetActive);
  EXPECT_FALSE(SoftwareTarget);  // the software back end leaves the flag alone
  EXPECT_EQ(FramePixels, colour.data());
  EXPECT_EQ(FrameAlpha, alpha.data());
  // 20 pixels of three bytes, with no padding between rows.
  EXPECT_EQ(FramePitch, 60);
  EXPECT_EQ(TargetWidth, 20);
  // The software back end does not count levels: the depth stays 0 while a target is active.
  EXPECT_EQ(RenderTargetDepth, 0);
  // The 3-D state is ignored.
  SetZBuffer(true);
  SetCullMode(TFace);
  StopRenderTarget(true);
  EXPECT_FALSE(RenderTargetActive);
  // The screen's own pitch comes back too; unlike the sprite's, it may hold padding, so it is read
  // from the surface.
  EXPECT_EQ(FramePixels, ScreenPixels);
  EXPECT_EQ(FramePitch, ScreenSurface->pitch);
  EXPECT_EQ(TargetWidth, 1024);
  EXPECT_EQ(TargetHeight, 768);
  ExpectPicture(0.1f, 0.8f, 0, 1);
  ResetRendererState();
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
