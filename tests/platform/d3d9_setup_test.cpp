// The Direct3D 9 set-up against the stand-in: capability test, depth formats,
// vertex-processing fall-backs, the Intel GMA list and the render-state defaults.
#include "platform/render/d3d9_setup.h"

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "render_test_support.h"

namespace {

class D3D9SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ResetRendererState();
    D3D9StandIn().Available = true;
    // IntelGMAWorkaround is what the set-up decides; the other two steer the decision. They are
    // globals, so SetUp and TearDown both return them to the same start values.
    IntelGMAWorkaround = false;
    EnableIntelGMAFix = true;
    UseIntelGMAFix = false;
  }
  void TearDown() override {
    ResetRendererState();
    IntelGMAWorkaround = false;
    EnableIntelGMAFix = true;
    UseIntelGMAFix = false;
  }
  // Asks for 1,024 x 768 on Direct3D 9; a test can change full screen and the window's position.
  // True alone says little, as an adapter that failed the capability test gets it too, so the
  // callers go on to look at the log or the device.
  bool Init(bool fullScreen = false, int32_t x = 0, int32_t y = 0) {
    return InitializeRenderer(1024, 768, x, y, -1, fullScreen, "Scrivel", tDirect3D9);
  }
  uint32_t State(D3DRENDERSTATETYPE s) {
    uint32_t v = 0;
    Direct3DDevice->GetRenderState(s, &v);
    return v;
  }
  TestLog log;
};

TEST_F(D3D9SetupTest, CapableAdapterRunsOnTheFirstPassDevice) {
  ASSERT_TRUE(Init()) << log.Text();
  EXPECT_EQ(RendererType, tDirect3D9);
  ASSERT_NE(Direct3D, nullptr);
  ASSERT_NE(Direct3DDevice, nullptr);
  ASSERT_EQ(D3D9StandIn().CreateDeviceTries.size(), 1u);
  EXPECT_EQ(Direct3DDevice->BehaviorFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
  const D3DPRESENT_PARAMETERS& p = Direct3DDevice->PresentParameters();
  EXPECT_EQ(p.BackBufferWidth, 1024u);
  EXPECT_EQ(p.BackBufferHeight, 768u);
  EXPECT_TRUE(p.Windowed);
  EXPECT_TRUE(p.EnableAutoDepthStencil);
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
  EXPECT_EQ(Direct3DDevice->FocusWindow(), WindowHandle);
  EXPECT_TRUE(DisplayModeMatched);  // the stand-in lists the 1,280 x 1,024 desktop

  // Render-state defaults and the dynamic vertex buffer.
  EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_NONE);
  EXPECT_EQ(State(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(State(D3DRS_SPECULARENABLE), 0u);
  EXPECT_EQ(State(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(State(D3DRS_COLORVERTEX), 1u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(State(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(State(D3DRS_NORMALIZENORMALS), 1u);
  EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_ZERO);  // left at the device default
  EXPECT_EQ(Direct3DDevice->FVF(), 0x1D2u);
  ASSERT_NE(DynamicVertexBuffer, nullptr);
  // 120,000 bytes are room for one full batch: 1,000 triangles x 3 vertices x 40 bytes. The length
  // has to follow if the batch or the vertex grows.
  EXPECT_EQ(DynamicVertexBuffer->Length(), 120000u);
  EXPECT_EQ(DynamicVertexBuffer->Usage(), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
  EXPECT_EQ(DynamicVertexBuffer->FVF(), 0x1D2u);
  // Direct3D 9 doesn't take dynamic buffers in the managed pool, so usage and pool have to be
  // changed together.
  EXPECT_EQ(DynamicVertexBuffer->Pool(), D3DPOOL_DEFAULT);

  const std::string text = log.Text();
  const char* ordered[] = {"Querying D3D9 mode, checking device capabilities",
                           "target Bitdepth : ",
                           "Current Window Dimensions 1024x768",
                           "Current Window Target ",
                           "FD3D9 Created",
                           "Depth format D24S8 supported",
                           "Display Device Description: STAND-IN DISPLAY ADAPTER",
                           "Display Device Driver Version: 1688909990526977",
                           "Hardware Vertex Processing Used",
                           "Free VRAM:256 MB",
                           "Checking D3D9 caps:\r\nMax Text.W:4096\r\nMax Text.H:4096\r\nPersp. Text:1\r\n"
                           "Src Blnd:16\r\nDst Blnd:32\r\nT. Alpha:4\r\n",
                           "D3D9 caps OK",
                           "Initiazing video mode : 1024 x 768, Window",
                           "CreateVertexBuffer:00000000",
                           "Initiazing video mode : DONE"};
  // Each message is looked for from the place of the one before, so a step of the set-up that
  // moves ahead of another fails the test even if both are logged.
  size_t at = 0;
  for (const char* line : ordered) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
  EXPECT_EQ(text.find("2nd Pass"), std::string::npos);
  EXPECT_EQ(text.find("Using Wacking Intel GMA Rendering"), std::string::npos);
}

// The first row sits exactly on the limits for memory and texture size and passes. Each later row
// breaks one limit and leaves the others met, so a failing row names its check. 24 MB is 24 x
// 1,048,576 = 25,165,824 bytes, and one byte less is refused.
TEST_F(D3D9SetupTest, CapabilityThresholds) {
  struct Row {
    const char* what;
    uint64_t textureMem;
    uint32_t maxW, maxH, textureCaps, src, dst;
    bool passes;
  };
  const uint32_t tc = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
  const Row rows[] = {
      {"exactly at every threshold", 24ull << 20, 1024, 1024, tc, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, true},
      {"16 MB of texture memory", 16ull << 20, 4096, 4096, tc, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"just under 24 MB", (24ull << 20) - 1, 4096, 4096, tc, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"textures 512 wide", 64ull << 20, 512, 4096, tc, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"textures 1023 high", 64ull << 20, 4096, 1023, tc, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"no perspective textures", 64ull << 20, 4096, 4096, D3DPTEXTURECAPS_ALPHA, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"no texture alpha", 64ull << 20, 4096, 4096, D3DPTEXTURECAPS_PERSPECTIVE, D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"no source alpha blend", 64ull << 20, 4096, 4096, tc, 0, D3DPBLENDCAPS_INVSRCALPHA, false},
      {"no inverse source alpha blend", 64ull << 20, 4096, 4096, tc, D3DPBLENDCAPS_SRCALPHA, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ResetRendererState();
    log.Restart();
    TD3D9StandInConfig& c = D3D9StandIn();
    c.Available = true;
    c.AvailableTextureMem = r.textureMem;
    c.Caps.MaxTextureWidth = r.maxW;
    c.Caps.MaxTextureHeight = r.maxH;
    c.Caps.TextureCaps = r.textureCaps;
    c.Caps.SrcBlendCaps = r.src;
    c.Caps.DestBlendCaps = r.dst;
    ASSERT_TRUE(Init()) << log.Text();
    // Either way the game runs on Direct3D 9: a device that failed the test is created
    // anew on a fresh window and used all the same.
    EXPECT_EQ(RendererType, tDirect3D9);
    ASSERT_NE(Direct3DDevice, nullptr);
    EXPECT_EQ(log.Has("D3D9 caps OK"), r.passes);
    EXPECT_EQ(log.Has("BAD D3D9 CAPS, SWITCHING TO SOFTWARE RENDERING"), !r.passes);
    EXPECT_EQ(log.Has("Hardware Vertex Processing Used 2nd Pass"), !r.passes);
    // A failed capability test costs a second CreateDevice call. The device of the second pass is
    // kept although the adapter still reports the same caps.
    EXPECT_EQ(D3D9StandIn().CreateDeviceTries.size(), r.passes ? 1u : 2u);
    if (!r.passes) {
      // The second window is opened without OpenGL, and the new device takes its size.
      EXPECT_EQ(ScreenSurface->flags & SDL_OPENGL, 0u);
      EXPECT_EQ(Direct3DDevice->PresentParameters().BackBufferWidth, 1024u);
      EXPECT_LT(log.Find("BAD D3D9 CAPS"), log.Find("Hardware Vertex Processing Used 2nd Pass"));
    }
  }
}

// D24S8 comes first, as the capable adapter shows; the rows take it away and then the next choices
// in turn, which lays bare the order D24FS8, D24X4S4, D15S1, D16. The last row has no stencil
// format, gets D16 and not D24X8, and still passes the capability test.
TEST_F(D3D9SetupTest, DepthFormatIsTheFirstSupportedOne) {
  struct Row {
    std::vector<D3DFORMAT> supported;
    D3DFORMAT chosen;
    const char* line;
  };
  const Row rows[] = {
      {{D3DFMT_D24FS8, D3DFMT_D24X4S4, D3DFMT_D16}, D3DFMT_D24FS8, "Depth format D24FS8 supported"},
      {{D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_D24X4S4, "Depth format D24X4S4 supported"},
      {{D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_D15S1, "Depth format D15S1 supported"},
      {{D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_D16, "No Stencil buffer supported"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    ResetRendererState();
    log.Restart();
    D3D9StandIn().Available = true;
    D3D9StandIn().DepthFormats = r.supported;
    ASSERT_TRUE(Init()) << log.Text();
    EXPECT_EQ(D3D9DepthFormat, r.chosen);
    EXPECT_EQ(Direct3DDevice->PresentParameters().AutoDepthStencilFormat, r.chosen);
    EXPECT_TRUE(log.Has(r.line));
    EXPECT_TRUE(log.Has("D3D9 caps OK"));
  }
}

TEST_F(D3D9SetupTest, VertexProcessingFallsBackInOrder) {
  struct Row {
    HRESULT hardware, mixed, software;
    uint32_t used;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {D3DERR_DEVICELOST, D3D_OK, D3D_OK, D3DCREATE_MIXED_VERTEXPROCESSING,
       {"Cannot Create Hardware Device: Device Lost", "Mixed Vertex Processing Used"}},
      {D3DERR_INVALIDCALL, D3DERR_NOTAVAILABLE, D3D_OK, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
       {"Cannot Create Hardware Device: Invalid Call", "Cannot Create Mixed Device: Not Available",
        "Software Vertex Processing Used"}},
      {E_FAIL, D3D_OK, D3D_OK, D3DCREATE_MIXED_VERTEXPROCESSING, {"Mixed Vertex Processing Used"}},
  };
  for (const Row& r : rows) {
    ResetRendererState();
    log.Restart();
    D3D9StandIn().Available = true;
    // Index 0 answers the hardware try, 1 the mixed and 2 the software one. In the first row
    // hardware fails and mixed wins, although software would work too.
    D3D9StandIn().CreateDeviceResult[0] = r.hardware;
    D3D9StandIn().CreateDeviceResult[1] = r.mixed;
    D3D9StandIn().CreateDeviceResult[2] = r.software;
    ASSERT_TRUE(Init()) << log.Text();
    ASSERT_NE(Direct3DDevice, nullptr);
    EXPECT_EQ(Direct3DDevice->BehaviorFlags(), r.used);
    size_t at = 0;
    // The search moves on to each match, so the failed tries must be logged ahead of the one that
    // worked.
    for (const std::string& line : r.lines) {
      const size_t found = log.Text().find(line, at);
      EXPECT_NE(found, std::string::npos) << line;
      at = found;
    }
    EXPECT_TRUE(log.Has("D3D9 caps OK"));
    // An unknown failure code logs no line of its own.
    EXPECT_FALSE(log.Has("Cannot Create Hardware Device: \r\n"));
  }
}

TEST_F(D3D9SetupTest, NoDeviceAtAllEndsTheSetUp) {
  // Three kinds of vertex processing fail in the first pass and the same three again in the
  // second, hence the six tries counted at the end.
  for (HRESULT& result : D3D9StandIn().CreateDeviceResult) result = D3DERR_OUTOFVIDEOMEMORY;
  EXPECT_FALSE(Init());
  // The caller learns of the failure by false, and the globals hold no half-made renderer: the
  // type is tNone and both pointers are null.
  EXPECT_EQ(RendererType, tNone);
  EXPECT_EQ(Direct3DDevice, nullptr);
  EXPECT_EQ(Direct3D, nullptr);
  const std::string text = log.Text();
  const char* ordered[] = {"Cannot Create Hardware Device: Out Of Video Memory",
                           "Cannot Create Mixed Device: Out Of Video Memory",
                           "Cannot Create Software Device: Out Of Video Memory",
                           "DirectX9:Unable to create Device",
                           "BAD D3D9 CAPS, SWITCHING TO SOFTWARE RENDERING",
                           "** ERROR **:",
                           ":Cannot Create Device\r\n",
                           ":Cannot Create Device: Out Of Video Memory 2nd Pass"};
  size_t at = 0;
  for (const char* line : ordered) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
  EXPECT_EQ(D3D9StandIn().CreateDeviceTries.size(), 6u);
  EXPECT_FALSE(log.Has("Initiazing video mode : DONE"));
}

TEST_F(D3D9SetupTest, MissingObjectEndsTheSetUp) {
  // Here the Direct3D object itself can't be made, so there is nothing to create a device with;
  // unlike a failed capability test, this ends in false.
  D3D9StandIn().FailCreate = true;
  EXPECT_FALSE(Init());
  EXPECT_TRUE(log.Has("Unable to create D3D9 device"));
  EXPECT_TRUE(log.Has("BAD D3D9 CAPS, SWITCHING TO SOFTWARE RENDERING"));
  EXPECT_FALSE(log.Has("FD3D9 Created"));
  EXPECT_EQ(RendererType, tNone);
}

TEST_F(D3D9SetupTest, FailingCapsQueryTakesTheSecondPass) {
  // A query that fails counts as a failed capability test. The setting stays in force for the
  // second pass, and the set-up succeeds all the same.
  D3D9StandIn().GetDeviceCapsResult = D3DERR_INVALIDCALL;
  ASSERT_TRUE(Init()) << log.Text();
  EXPECT_TRUE(log.Has("DirectX9:Unable to get caps\r\n"));
  EXPECT_TRUE(log.Has("Hardware Vertex Processing Used 2nd Pass"));
  EXPECT_EQ(RendererType, tDirect3D9);
}

TEST_F(D3D9SetupTest, FullScreenStillCreatesAWindowedDeviceOfTheDesktopSize) {
  ASSERT_TRUE(Init(true));
  ASSERT_NE(Direct3DDevice, nullptr);
  EXPECT_TRUE(Direct3DDevice->PresentParameters().Windowed);
  // The back buffer takes the desktop's 1,280 x 1,024 and not the 1,024 x 768 that Init() asks
  // for.
  EXPECT_EQ(Direct3DDevice->PresentParameters().BackBufferWidth, 1280u);
  EXPECT_EQ(Direct3DDevice->PresentParameters().BackBufferHeight, 1024u);
  EXPECT_TRUE(IsFullScreen);
  EXPECT_TRUE(DisplayModeMatched);
}

TEST_F(D3D9SetupTest, DisplayModeMatchNeedsTheDesktopSizeInWindowMode) {
  D3D9StandIn().Modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}};
  ASSERT_TRUE(Init()) << log.Text();
  EXPECT_FALSE(DisplayModeMatched);  // the window's size does not count, the desktop's does
}

TEST_F(D3D9SetupTest, WindowPositionIsKeptOnTheDesktop) {
  struct Row {
    int32_t x, y;
    const char* expected;
  };
  // The window's corner stays at least 64 pixels inside the right and lower edges of the desktop:
  // 1280 - 64 = 1216 and 1024 - 64 = 960. Negative values become 0, and each axis is limited on
  // its own, so 40 is kept beside 960.
  const Row rows[] = {{5000, 100, "1216,100"}, {-10, -3, "0,0"}, {40, 5000, "40,960"}};
  for (const Row& r : rows) {
    ResetRendererState();
    D3D9StandIn().Available = true;
    ASSERT_TRUE(Init(false, r.x, r.y));
    ASSERT_NE(std::getenv("SDL_VIDEO_WINDOW_POS"), nullptr);
    EXPECT_STREQ(std::getenv("SDL_VIDEO_WINDOW_POS"), r.expected);
  }
}

TEST_F(D3D9SetupTest, IntelGMAList) {
  struct Row {
    const char* description;
    bool enable, use, expected;
  };
  // EnableIntelGMAFix off overrules the rest; with it on, UseIntelGMAFix forces the workaround on
  // an unlisted adapter. Otherwise the description decides, whatever its case: part of the name is
  // enough for a 945, while the 965 and 946GZ names must match in full, so an added Rev 2 or a
  // missing blank is refused.
  const Row rows[] = {
      {"Mobile Intel(R) 945GM Express Chipset Family", true, false, true},
      {"Mobile Intel(R) 945GM Express Chipset Family", false, true, false},
      {"mobile intel(r) 945 something else", true, false, true},  // contains, any case
      {"Mobile Intel(R) 965 Express Chipset Family", true, false, true},
      {"MOBILE INTEL(R) 915GM/GMS,910GML EXPRESS CHIPSET FAMILY", true, false, true},
      {"Intel(R)  946GZ Express Chipset Family", true, false, true},
      {"Intel(R) 946GZ Express Chipset Family", true, false, false},  // one blank only
      {"Mobile Intel(R) 965 Express Chipset Family Rev 2", true, false, false},
      {"Other Adapter", true, true, true},
      {"Other Adapter", true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.description);
    ResetRendererState();
    log.Restart();
    D3D9StandIn().Available = true;
    D3D9StandIn().Identifier.Description = r.description;
    EnableIntelGMAFix = r.enable;
    UseIntelGMAFix = r.use;
    // Cleared for each row, as a true left by the row before could hide a set-up that doesn't set
    // it.
    IntelGMAWorkaround = false;
    ASSERT_TRUE(Init()) << log.Text();
    EXPECT_EQ(IntelGMAWorkaround, r.expected);
    EXPECT_EQ(log.Has("Using Wacking Intel GMA Rendering"), r.expected);
  }
}

TEST_F(D3D9SetupTest, FailedCullStateAndVertexBufferAreOnlyLogged) {
  D3D9StandIn().FailingCalls["SetRenderState"] = D3DERR_INVALIDCALL;
  D3D9StandIn().FailingCalls["CreateVertexBuffer"] = D3DERR_OUTOFVIDEOMEMORY;
  ASSERT_TRUE(Init()) << log.Text();
  EXPECT_TRUE(log.Has("Could not turn off culling"));
  // This is D3DERR_OUTOFVIDEOMEMORY in hexadecimal; the capable adapter logs 00000000 at the same
  // place.
  EXPECT_TRUE(log.Has("CreateVertexBuffer:8876017C"));
  EXPECT_EQ(DynamicVertexBuffer, nullptr);
  EXPECT_TRUE(log.Has("Initiazing video mode : DONE"));
}

}  // namespace
