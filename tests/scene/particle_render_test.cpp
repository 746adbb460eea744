// Particles drawn through the batch: what an emitter and its node hand to the recording
// Direct3D 9 stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "../platform/drawing_test_support.h"
#include "../platform/sprite_test_images.h"
#include "particle_file_builder.h"
#include "platform/factorials.h"
#include "platform/os/content_path.h"
#include "platform/random.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/transform.h"

namespace {

class ParticleRender : public DrawingTest {
 protected:
  // The random seed is fixed so that each run emits the same particles. Where the device cannot
  // open, the skip leaves SetUp before the image is written, and the test body does not run.
  void SetUp() override {
    RandSeed(3);
    InitFactorialArray();
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    WriteWholeFile(dir / "dot.png", sprite_images::EncodePng(8, 8, 6, [](int, int) {
                     return sprite_images::TRgba{255, 255, 255, 255};
                   }));
    // Dropped so that calls recorded while the window was being set up do not count towards a
    // test.
    DrawCalls().clear();
  }
  void TearDown() override {
    // The content root is shared by the whole process, so it is reset before the base class takes
    // the fixture down.
    SetContentRoot("");
    DrawingTest::TearDown();
  }
  // Motionless particles on the emitter position, drawn from the 8 x 8 white image.
  std::unique_ptr<TParticleEmitter> Still(int32_t pool) {
    EmitterPlan plan;
    plan.pool = pool;
    // At 100,000 particles a second a 16 ms update is due 1,600 of them, so one update fills the
    // small pools used here.
    plan.pps = 1e5f;
    plan.sprite = "dot.png";
    // The second stage lasts a minute, so the few milliseconds the tests step cannot use it up.
    plan.stages[1].ttlMin = plan.stages[1].ttlMax = 60000;
    auto e = MakeEmitter(plan, dir.path());
    e->LoadImageIntoVRAM();
    return e;
  }
  std::vector<TD3D9DrawCall> Drawn() {
    std::vector<TD3D9DrawCall> out;
    for (const auto& c : DrawCalls()) {
      // Recorded calls without primitives are left out, so the counts in the tests are of calls
      // that put triangles on the screen.
      if (c.PrimitiveCount > 0) out.push_back(c);
    }
    return out;
  }
  // The box of a draw call's vertices, in pixels of the 1,024 x 768 window.
  static std::array<float, 4> Box(const TD3D9DrawCall& call) {
    // The box starts inside out, so the first vertex replaces all four limits; a call without
    // vertices gives it back that way.
    std::array<float, 4> b{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + sizeof(TRendererVertex) <= call.Vertices.size(); i += sizeof(TRendererVertex)) {
      TRendererVertex v;
      std::memcpy(&v, call.Vertices.data() + i, sizeof v);
      // Vertices hold fractions of the window: an x of 100/1024 comes back as pixel 100.
      b[0] = std::min(b[0], v.x * 1024);
      b[1] = std::min(b[1], v.y * 768);
      b[2] = std::max(b[2], v.x * 1024);
      b[3] = std::max(b[3], v.y * 768);
    }
    return b;
  }

  TempDir dir;
};

TEST_F(ParticleRender, HundredsOfParticlesCostOneDrawCallPerThousandTriangles) {
  auto e = Still(300);
  e->SetEmitterPosition(100, 200, 0);
  e->StartEmitter();
  e->Update(16);
  ASSERT_EQ(e->m_NumActiveParticles, 300);
  e->Render();
  auto calls = Drawn();
  ASSERT_EQ(calls.size(), 1u);
  // Two triangles for each of the 300 particles.
  EXPECT_EQ(calls[0].PrimitiveCount, 600u);
  EXPECT_EQ(calls[0].Texture, e->m_Sprite.D3D9Text);
  const auto b = Box(calls[0]);
  // The emitter position is the top left corner of a motionless particle: the 8 x 8 image at (100,
  // 200) reaches to (108, 208).
  EXPECT_NEAR(b[0], 100, 0.01f);
  EXPECT_NEAR(b[1], 200, 0.01f);
  EXPECT_NEAR(b[2], 108, 0.01f);
  EXPECT_NEAR(b[3], 208, 0.01f);

  // A stopped emitter draws nothing.
  DrawCalls().clear();
  e->StopEmitter();
  e->Render();
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(ParticleRender, ANodeDrawsItsGroupsBelowAndAboveItsImage) {
  SetContentRoot(dir.path());
  TSceneNode node("Dot", "dot.png", false, false);
  SetContentRoot("");
  node.Transform()->Position() = TVec3(300, 100, 0);
  std::unique_ptr<TParticleEmitter> below = Still(2);
  std::unique_ptr<TParticleEmitter> above = Still(3);
  // The group drawn last is added first, so the order checked below comes from the groups' flags
  // and not from the order of adding.
  node.AddParticleEmitterGroup(new TParticleEmitterGroup(above.get(), true, true), false);
  node.AddParticleEmitterGroup(new TParticleEmitterGroup(below.get(), false, false), false);
  // The unique_ptrs above own the emitters; a group that also deleted its emitter would free it
  // twice.
  for (int g = 0; g < 2; ++g) node.GetParticleEmitterGroup(g)->m_CleanUpEmittersOnDestroy = false;
  node.Transform()->m_Alpha = 0.5f;
  TMatrix base;
  TMatrixStack stack{&base};
  node.Update(stack, nullptr, 0);
  node.StartParticleEmitterGroup();
  node.Update(stack, nullptr, 16);
  DrawCalls().clear();
  node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
  const auto calls = Drawn();
  ASSERT_EQ(calls.size(), 3u);
  // Two triangles a particle tell the calls apart: 2 particles give 4, the image 2, and 3
  // particles 6.
  EXPECT_EQ(calls[0].PrimitiveCount, 4u) << "the group below first";
  EXPECT_EQ(calls[1].PrimitiveCount, 2u) << "then the image";
  EXPECT_EQ(calls[2].PrimitiveCount, 6u) << "then the group above";
  EXPECT_NEAR(Box(calls[0])[0], 300, 0.01f) << "emitters sit at the node's anchor point";
  EXPECT_FLOAT_EQ(above->m_ItemAlpha, 0.5f) << "inherits the node's alpha";
  EXPECT_FLOAT_EQ(below->m_ItemAlpha, 1.0f);

  // Groups follow the stencil rule of their node.
  node.m_StencilRenderType = 2;
  DrawCalls().clear();
  node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
  EXPECT_TRUE(Drawn().empty());
  // The emitters are declared after the node and die before it, so the groups holding their raw
  // pointers are removed while those are still valid.
  node.ClearParticleEmitterGroups();
}

}  // namespace
