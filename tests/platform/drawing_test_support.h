#pragma once
// A renderer on one back end for the drawing tests: OpenGL and the Direct3D 9 stand-in
// under Xvfb, the software back end on SDL's dummy driver; sprites of one colour made and
// uploaded by the test, and the picture read back.
#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/software_frame.h"
#include "platform/render/sprite_store.h"
#include "platform/render/sprite_upload.h"
#include "platform/render/stretched_draw.h"
#include "render_test_support.h"

struct TRgb {
  int r, g, b;
};

class DrawingTest : public ::testing::Test {
 protected:
  // Opens a 1,024 x 768 renderer on the back end; false (with the test skipped) when the
  // back end needs a display and there is none.
  bool Open(TRendererType type) {
    if (type != tSoftware && !HasDisplay()) {
      skipped = true;
      return false;
    }
    ResetRendererState();
    if (type == tSoftware) setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (type == tDirect3D9) D3D9StandIn().Available = true;
    EXPECT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Drawing", type)) << log.Text();
    EXPECT_EQ(RendererType, type);
    baseCount = SpriteCount;
    return RendererType == type;
  }
  void TearDown() override {
    if (FrameLocked && RendererType == tSoftware) EndRendering();
    FrameLocked = false;
    DisableStencilBuffer();
    for (auto& s : sprites) DisposeSprite(*s);
    sprites.clear();
    if (!skipped) {
      EXPECT_EQ(SpriteCount, baseCount);
    }
    ChannelRed = ChannelGreen = ChannelBlue = true;
    RendererTicks = [] { return static_cast<uint32_t>(SDL_GetTicks()); };
    RendererSleep = [](uint32_t ms) { SDL_Delay(ms); };
    DisposeWorkSpritesHook = nullptr;
    CreateWorkSpritesHook = nullptr;
    RestoreCount = 0;
    LastRestoreTicks = 0;
    ResetRendererState();
    unsetenv("SDL_VIDEODRIVER");
  }
  // A w x h sprite of one colour and alpha, uploaded to the back end.
  TSprite& Sprite(int w, int h, TRgb c, int alpha = 255) {
    sprites.push_back(std::make_unique<TSprite>());
    TSprite& s = *sprites.back();
    CreateSprite(s);
    ReserveSprite(w, h, s);
    for (int i = 0; i < w * h; ++i) {
      s.ColorData[3 * i] = static_cast<uint8_t>(c.b);
      s.ColorData[3 * i + 1] = static_cast<uint8_t>(c.g);
      s.ColorData[3 * i + 2] = static_cast<uint8_t>(c.r);
      s.AlphaData[i] = static_cast<uint8_t>(alpha);
    }
    RefreshSpriteDataDirect(s);
    return s;
  }
  // The pixel at (x, y) of the window, counted from the top left.
  TRgb Pixel(int x, int y) const {
    if (RendererType == tOpenGL) {
      uint8_t p[4] = {};
      glReadBuffer(GL_BACK);
      glReadPixels(x, ScreenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
      return {p[0], p[1], p[2]};
    }
    const uint8_t* p = FramePixels + static_cast<ptrdiff_t>(y) * FramePitch + x * 3;
    return {p[2], p[1], p[0]};
  }
  static std::string Text(TRgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
  }
  // The Direct3D 9 stand-in's recorded draw calls.
  std::vector<TD3D9DrawCall>& DrawCalls() { return Direct3DDevice->DrawCalls; }
  uint32_t State(D3DRENDERSTATETYPE s) const {
    uint32_t v = 0;
    Direct3DDevice->GetRenderState(s, &v);
    return v;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  TestLog log;
  bool skipped = false;
  int baseCount = 0;
  std::vector<std::unique_ptr<TSprite>> sprites;
};

// A full-space quadrilateral with one alpha for the first corner and another for the rest.
inline void Quad(TSprite& s, float x0, float y0, float x1, float y1, float firstAlpha, float alpha, float light = 1,
                 uint8_t r = 255, uint8_t g = 255, uint8_t b = 255) {
  RenderStretchedSprite(x0, y0, 0, 0, firstAlpha, light, x1, y0, 1, 0, alpha, light, x1, y1, 1, 1, alpha, light, x0,
                        y1, 0, 1, alpha, light, false, r, g, b, &s, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
inline void StencilQuad(TSprite& s, float x0, float y0, float x1, float y1, float alpha) {
  RenderStretchedSpriteToStencil(x0, y0, 0, 0, alpha, 1, x1, y0, 1, 0, alpha, 1, x1, y1, 1, 1, alpha, 1, x0, y1, 0, 1,
                                 alpha, 1, false, 255, 255, 255, &s, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
