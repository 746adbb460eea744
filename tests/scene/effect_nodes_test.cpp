// The stencil, batch, render-to-texture and warble nodes: what they hand to the recording
// Direct3D 9 stand-in, and the pictures they make on OpenGL under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "../platform/drawing_test_support.h"
#include "../platform/sprite_test_images.h"
#include "platform/os/content_path.h"
#include "platform/render/batch_draw.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer_restore.h"
#include "platform/sprite_wrappers.h"
#include "scene/batch_sprite_item.h"
#include "platform/utilities.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"

namespace {

// Updates a node as the root of its own tree: the stack holds nothing but a default matrix, so the
// node's place comes from its own transform. A test that moves a node calls this again before
// drawing. Changes to alpha or visibility show up in the next Draw without it.
void UpdateNode(TBaseSceneNode& node) {
  TMatrix base;
  TMatrixStack stack{&base};
  node.Update(stack, nullptr, 0);
}

// Draws at a received size of 1024 x 768 with full opacity. Vertices reach the recorder as
// fractions of the size they were laid out for, so a box on the screen is read back with the same
// two numbers.
void Draw(TBaseSceneNode& node) { node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr); }

// The box of the vertices of one draw call, in pixels of a w x h target.
struct Box {
  float x0, y0, x1, y1;
};
Box VertexBox(const TD3D9DrawCall& call, float w, float h) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  // The bound is on the end of the vertex, not its start, so leftover bytes shorter than one
  // vertex are not read.
  for (size_t i = 0; i + sizeof(TRendererVertex) <= call.Vertices.size(); i += sizeof(TRendererVertex)) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i, sizeof v);
    b.x0 = std::min(b.x0, v.x * w);
    b.x1 = std::max(b.x1, v.x * w);
    b.y0 = std::min(b.y0, v.y * h);
    b.y1 = std::max(b.y1, v.y * h);
  }
  return b;
}

// Shared base of both renderer fixtures. Image names given to nodes resolve inside a temporary
// content folder.
class EffectNodes : public DrawingTest {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  // The two flags are globals that tests switch on. Resetting them here, not at the end of a test,
  // also covers a test that a failed ASSERT leaves early; otherwise the next one would start with
  // the chipset placement or a pending restore.
  void TearDown() override {
    IntelGMAWorkaround = false;
    RendererRestored = false;
    SetContentRoot("");
    DrawingTest::TearDown();
  }
  // A w x h white PNG in the content folder.
  std::string WhitePng(const std::string& name, int w, int h) {
    WriteWholeFile(dir / name, sprite_images::EncodePng(w, h, 6, [](int, int) {
                     return sprite_images::TRgba{255, 255, 255, 255};
                   }));
    // Returns the bare name, not the full path, because the content root set in SetUp supplies the
    // folder.
    return name;
  }
  // The draw calls made since the last clear, with triangles.
  std::vector<TD3D9DrawCall> Drawn() {
    // Copies of the calls, so a result stays usable after the recorder's own list is cleared.
    std::vector<TD3D9DrawCall> out;
    for (const auto& c : DrawCalls())
      if (c.PrimitiveCount > 0) out.push_back(c);
    return out;
  }
  // Whether anything was drawn into a target other than the screen.
  bool DrewIntoATarget() {
    // Calls without triangles count here too, unlike in Drawn.
    for (const auto& c : DrawCalls())
      if (c.RenderTarget != Direct3DDevice->BackBuffer()) return true;
    return false;
  }

  TempDir dir;
};

class EffectNodesD3D9 : public EffectNodes {
 protected:
  void SetUp() override {
    EffectNodes::SetUp();
    // A skip in SetUp also keeps the test body from running, so no test sees a device that failed
    // to open.
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    // Drops whatever opening the device recorded, so that the counts in the tests start from zero.
    DrawCalls().clear();
  }
};

// Covers who owns an item at each step: the batch frees the oldest one when the limit is passed,
// while a removed or cleared item goes back to the caller.
TEST_F(EffectNodesD3D9, BatchKeepsItsNewestItemsWithinTheLimit) {
  TBatchSpriteSceneNode batch(WhitePng("dot.png", 64, 32), true, 0, false);
  EXPECT_EQ(batch.GetSpriteWidth(), 64.0f);
  EXPECT_EQ(batch.SpriteLimit(), -1);
  batch.SetSpriteLimit(3);
  TBatchSpriteItem* items[4];
  // With a limit of 3, the fourth item pushes out the one at x = 0 and leaves those at 10, 20 and
  // 30. From then on items[0] dangles and must not be used.
  for (int i = 0; i < 4; ++i) items[i] = batch.AddBatchSpriteItem(TVec3(10.0f * i, 0, 0), false);
  const std::vector<TBatchSpriteItem*> kept = {items[1], items[2], items[3]};
  EXPECT_EQ(batch.Items(), kept);  // the first one was freed as it left
  EXPECT_EQ(batch.GetNumSprites(), 3);

  EXPECT_EQ(batch.RemoveBatchSprite(items[2]), items[2]);
  // The second removal finds nothing and returns null, so a caller can tell whether it now owns
  // the item.
  EXPECT_EQ(batch.RemoveBatchSprite(items[2]), nullptr);
  delete items[2];

  // The copy has its own image and items; it has no limit.
  std::unique_ptr<TBaseSceneNode> copy = batch.Clone();
  auto& cloned = dynamic_cast<TBatchSpriteSceneNode&>(*copy);
  ASSERT_EQ(cloned.GetNumSprites(), 2);
  EXPECT_NE(cloned.Items()[0], items[1]);
  // After the removal the items at x = 10 and x = 30 are left, so the copy's second item is the
  // one at 30.
  EXPECT_EQ(cloned.Items()[1]->m_Transform->Position().m_X, 30.0f);
  EXPECT_EQ(cloned.SpriteLimit(), -1);
  EXPECT_TRUE(cloned.m_IsAdditiveBlendOn);
  // A separate texture for each batch means that freeing one does not take the image away from the
  // other.
  EXPECT_NE(cloned.Sprite().D3D9Text, batch.Sprite().D3D9Text);

  // Held elsewhere: cleared without freeing.
  TBatchSpriteItem* held[2] = {batch.Items()[0], batch.Items()[1]};
  // The pointers are copied out beforehand because the list is empty afterwards and the loop below
  // still has to free both items.
  batch.ClearSpriteItems();
  EXPECT_EQ(batch.GetNumSprites(), 0);
  for (TBatchSpriteItem* item : held) delete item;
}

// Pins the order of an item's transform steps. The expected boxes follow from taking anchor and
// pivot off a corner, scaling, rotating, then adding the unscaled pivot and the position. In the
// last row the left edge is (0 - 32) * 2 + 32 + 100 = 68 and the right edge (64 - 32) * 2 + 32 +
// 100 = 196. Scaling the pivot on the way back would give 100 and 228 instead.
TEST_F(EffectNodesD3D9, BatchItemsLandWhereTheirTransformsPutThem) {
  TBatchSpriteSceneNode batch(WhitePng("dot.png", 64, 32), false, 0, false);
  // The first row also shows that centring overrides the anchor: with (5, 5) the left edge would
  // be 95, but half the 64 x 32 image gives 68. In the second row the anchor is scaled too: (0 -
  // 10) * 2 + 100 = 80.
  const struct {
    const char* what;
    bool centre;
    TVec3 anchor, pivot, scale;
    float rotation;
    Box box;  // in the node's space, at (100, 100)
  } rows[] = {
      {"centre as anchor", true, TVec3(5, 5, 0), TVec3(0, 0, 0), TVec3(1, 1, 1), 0, {68, 84, 132, 116}},
      {"anchor, then scale", false, TVec3(10, 0, 0), TVec3(0, 0, 0), TVec3(2, 2, 1), 0, {80, 100, 208, 164}},
      {"unscaled pivot, half turn", false, TVec3(0, 0, 0), TVec3(32, 16, 0), TVec3(1, 1, 1), 180, {100, 100, 164, 132}},
      {"pivot kept unscaled", false, TVec3(0, 0, 0), TVec3(32, 0, 0), TVec3(2, 1, 1), 0, {68, 100, 196, 132}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row needs a batch with a single item, or the triangle count and the box would take in
    // the earlier rows.
    batch.DeleteSpriteItems();
    TBatchSpriteItem* item = batch.AddBatchSpriteItem(TVec3(100, 100, 0), row.centre);
    item->m_Transform->m_Anchor = row.anchor;
    item->m_Transform->m_Pivot = row.pivot;
    item->m_Transform->m_Scale = row.scale;
    item->m_Transform->SetRotation(row.rotation);
    UpdateNode(batch);
    DrawCalls().clear();
    Draw(batch);
    const auto calls = Drawn();
    ASSERT_EQ(calls.size(), 1u);
    // One quad, drawn as two triangles.
    EXPECT_EQ(calls[0].PrimitiveCount, 2u);
    const Box b = VertexBox(calls[0], 1024, 768);
    EXPECT_NEAR(b.x0, row.box.x0, 0.01f);
    EXPECT_NEAR(b.y0, row.box.y0, 0.01f);
    EXPECT_NEAR(b.x1, row.box.x1, 0.01f);
    EXPECT_NEAR(b.y1, row.box.y1, 0.01f);
  }
  // The node's world matrix comes after the item's own.
  batch.Transform()->Position() = TVec3(50, 0, 0);
  // The item of the last row is still in the batch, so its left edge moves from 68 to 118.
  UpdateNode(batch);
  DrawCalls().clear();
  Draw(batch);
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_NEAR(VertexBox(Drawn()[0], 1024, 768).x0, rows[3].box.x0 + 50, 0.01f);
  // Faded out: the batch holds no triangle.
  batch.Transform()->m_Alpha = 0;
  DrawCalls().clear();
  Draw(batch);
  EXPECT_TRUE(Drawn().empty());
}

// Follows one render-once node through the events that make its texture stale. A drawing pass
// fills the texture; further passes do nothing until the image is unloaded or the renderer
// restored.
TEST_F(EffectNodesD3D9, RenderOnceTargetRendersAgainAfterAnUnloadOrARestore) {
  TSprite& red = Sprite(16, 16, {255, 0, 0});
  TRenderToTextureSceneNode node(64, 64, true);
  node.Transform()->Position() = TVec3(300, 200, 0);
  auto* child = new TSceneNode("v", &red, false);
  node.AddChild(child, true);
  // Creates the target texture, which has to exist before the first Draw can fill it.
  node.LoadImageIntoVRAM();
  ASSERT_NE(node.GetSprite()->D3D9Text, nullptr);
  UpdateNode(node);
  Draw(node);
  ASSERT_TRUE(DrewIntoATarget());
  // The node has to put the back buffer back as render target, or whatever is drawn next would
  // land in its texture.
  EXPECT_EQ(Direct3DDevice->CurrentRenderTarget(), Direct3DDevice->BackBuffer()) << "back on the screen";
  // The child at the node's origin lands in the texture's top-left corner.
  const auto calls = Drawn();
  ASSERT_EQ(calls.size(), 1u);
  // The single call is the child, measured against the 64 x 64 texture. The node's own position of
  // (300, 200) has dropped out, and no quad puts the texture on the screen.
  const Box b = VertexBox(calls[0], 64, 64);
  EXPECT_NEAR(b.x0, 0, 0.01f);
  EXPECT_NEAR(b.y0, 0, 0.01f);
  EXPECT_NEAR(b.x1, 16, 0.01f);
  EXPECT_NEAR(b.y1, 16, 0.01f);

  DrawCalls().clear();
  Draw(node);
  // Checks the whole call list and not just the target, since a finished node has nothing to draw
  // anywhere.
  EXPECT_TRUE(DrawCalls().empty()) << "rendered once";

  // The reloaded texture is a new one without the picture, so the mark that it was rendered has to
  // go with the unload.
  node.UnloadImageFromVRAM();
  node.LoadImageIntoVRAM();
  Draw(node);
  EXPECT_TRUE(DrewIntoATarget()) << "after an unload";

  DrawCalls().clear();
  // Set by hand to imitate a restored device. Render targets lose their contents in a Direct3D 9
  // device reset, although nothing was unloaded here.
  RendererRestored = true;
  Draw(node);
  EXPECT_TRUE(DrewIntoATarget()) << "after a restore";

  // Rendering every frame.
  RendererRestored = false;
  // The restore flag was put back first, so this drawing can only come from the node no longer
  // being render-once.
  node.m_RenderOnce = false;
  DrawCalls().clear();
  Draw(node);
  EXPECT_TRUE(DrewIntoATarget());
  // Hidden: nothing.
  node.Transform()->SetVisible(false);
  DrawCalls().clear();
  Draw(node);
  EXPECT_TRUE(DrawCalls().empty());
}

TEST_F(EffectNodesD3D9, ATargetTextureGoesWithItsNode) {
  // Nothing is uploaded into a render target, so it never counts as loaded; freeing the
  // node still releases its texture.
  const int before = D3D9StandIn().LiveObjects;
  {
    TRenderToTextureSceneNode node(32, 32, true);
    node.LoadImageIntoVRAM();
    ASSERT_NE(node.GetSprite()->D3D9Text, nullptr);
    // Proves that loading really created an object; without this the equality after the scope
    // would hold even if nothing had been allocated.
    EXPECT_GT(D3D9StandIn().LiveObjects, before);
  }
  EXPECT_EQ(D3D9StandIn().LiveObjects, before);
}

// An unmanaged child is drawn into the texture but stays owned and placed by another tree. The
// test also compares the plain and the chipset placement of managed and unmanaged nodes.
TEST_F(EffectNodesD3D9, RenderToTextureDrawsItsUnmanagedNodesAndTheChipsetPlacement) {
  TSprite& red = Sprite(16, 16, {255, 0, 0});
  TBaseSceneNode tree;
  auto* elsewhere = new TSceneNode("v", &red, false);
  // Its place in the texture is the difference of the two positions: 308 - 300 = 8 across and 204
  // - 200 = 4 down.
  elsewhere->Transform()->Position() = TVec3(308, 204, 0);
  tree.AddChild(elsewhere, true);
  TRenderToTextureSceneNode node(64, 64, true);
  node.Transform()->Position() = TVec3(300, 200, 0);
  node.m_RenderOnce = false;
  node.AddUnManagedChild(elsewhere);
  EXPECT_EQ(elsewhere->GetParent(), &tree) << "stays where it hangs";
  node.LoadImageIntoVRAM();
  // The unmanaged node hangs below tree and gets its world position from there, so both roots are
  // updated before drawing.
  UpdateNode(tree);
  UpdateNode(node);
  Draw(node);
  ASSERT_EQ(Drawn().size(), 1u);
  Box b = VertexBox(Drawn()[0], 64, 64);
  EXPECT_NEAR(b.x0, 8, 0.01f);
  EXPECT_NEAR(b.y0, 4, 0.01f);

  // The chipset placement: the subtree is moved down by the screen height less the
  // texture's and laid out in the received size; unmanaged nodes keep the plain one.
  auto* child = new TSceneNode("v", &red, false);
  node.AddChild(child, true);
  UpdateNode(node);
  IntelGMAWorkaround = true;
  DrawCalls().clear();
  Draw(node);
  const auto calls = Drawn();
  ASSERT_EQ(calls.size(), 2u);
  // The managed child comes first in the call list. It is measured against 1024 x 768, the size
  // given to Draw, and starts at 768 - 64 = 704.
  b = VertexBox(calls[0], 1024, 768);
  EXPECT_NEAR(b.x0, 0, 0.01f);
  EXPECT_NEAR(b.y0, 768 - 64, 0.01f);
  // The unmanaged node is still laid out for the 64 x 64 texture and keeps its 4 pixels from the
  // top.
  b = VertexBox(calls[1], 64, 64);
  EXPECT_NEAR(b.y0, 4, 0.01f);
  // The global flag stays on; this member alone takes the node back to the plain placement.
  node.m_UseWackyIntel945Rendering = false;
  DrawCalls().clear();
  Draw(node);
  ASSERT_EQ(Drawn().size(), 2u);
  EXPECT_NEAR(VertexBox(Drawn()[0], 64, 64).y0, 0, 0.01f);

  // Takes the node off the drawing list and leaves its real parent alone, so one call remains for
  // the managed child.
  node.RemoveUnManagedChild(elsewhere);
  EXPECT_EQ(elsewhere->GetParent(), &tree);
  DrawCalls().clear();
  Draw(node);
  EXPECT_EQ(Drawn().size(), 1u);
  // The copy is a plain node.
  std::unique_ptr<TBaseSceneNode> copy = node.Clone();
  EXPECT_EQ(dynamic_cast<TRenderToTextureSceneNode*>(copy.get()), nullptr);
  // Just the managed child is copied, as the unmanaged one was removed above.
  EXPECT_EQ(copy->Children().size(), 1u);
}

// The stencil node builds a mask node from the sprite and takes the other node as its second
// child. The order matters: the mask must be in the stencil buffer before the masked node is
// tested against it.
TEST_F(EffectNodesD3D9, StencilDrawsNothingWhenFadedOut) {
  TSprite& mask = Sprite(32, 32, {255, 255, 255});
  TSprite& red = Sprite(32, 32, {255, 0, 0});
  TStencilSceneNode stencil(&mask, new TSceneNode("v", &red, false));
  EXPECT_EQ(stencil.Children().size(), 2u);
  EXPECT_EQ(stencil.Children()[0], stencil.MaskSceneNode());
  EXPECT_EQ(stencil.Children()[1], stencil.RenderSceneNode());
  UpdateNode(stencil);
  Draw(stencil);
  EXPECT_EQ(Drawn().size(), 2u) << "the mask into the stencil, then the masked node";
  // Left on, the stencil test would also cut whatever is drawn after this node.
  EXPECT_EQ(State(D3DRS_STENCILENABLE), 0u) << "switched off again";
  stencil.m_RenderMask = true;
  DrawCalls().clear();
  Draw(stencil);
  EXPECT_EQ(Drawn().size(), 3u) << "and the mask on screen";
  // Two ways of being invisible: first the node's own alpha is 0 and the received one 1, then the
  // other way round. Even the mask pass must be left out, so the raw call list is checked.
  for (float alpha : {0.0f, 1.0f}) {
    stencil.Transform()->m_Alpha = alpha;
    DrawCalls().clear();
    stencil.Render(1024, 768, 1 - alpha, 1, false, false, false, nullptr, false, nullptr);
    EXPECT_TRUE(DrawCalls().empty()) << alpha;
  }
}

// A copy must point at its own two children. Had it taken over the source's pointers, they would
// dangle once the source is freed below.
TEST_F(EffectNodesD3D9, StencilCloneMasksItsOwnChildren) {
  TSprite& mask = Sprite(32, 32, {255, 255, 255});
  TSprite& red = Sprite(32, 32, {255, 0, 0});
  auto source = std::make_unique<TStencilSceneNode>(&mask, new TSceneNode("v", &red, false));
  source->m_RenderMask = true;
  std::unique_ptr<TBaseSceneNode> copy = source->Clone();
  auto* stencil = dynamic_cast<TStencilSceneNode*>(copy.get());
  ASSERT_NE(stencil, nullptr);
  ASSERT_EQ(stencil->Children().size(), 2u);
  EXPECT_EQ(stencil->MaskSceneNode(), stencil->Children()[0]);
  EXPECT_EQ(stencil->RenderSceneNode(), stencil->Children()[1]);
  EXPECT_NE(stencil->MaskSceneNode(), source->MaskSceneNode());
  EXPECT_TRUE(stencil->m_RenderMask);
  // The copy outlives its source.
  source.reset();
  UpdateNode(*copy);
  Draw(*copy);
  // Three calls instead of two show that the copied m_RenderMask takes effect: mask into the
  // stencil, masked node, mask on screen.
  EXPECT_EQ(Drawn().size(), 3u);
}

// 5 x 4 grid points enclose 4 x 3 = 12 cells of two triangles each, sent in a single call. With
// both amplitudes 0 the grid stays regular, so the box is that of the plain 40 x 30 image at (100,
// 50).
TEST_F(EffectNodesD3D9, WarbleDrawsOneQuadPerGridCell) {
  TSprite& img = Sprite(40, 30, {255, 255, 255});
  TWarbleSceneNode warble("w", &img, 5, 4, 0, 0);
  warble.Transform()->Position() = TVec3(100, 50, 0);
  UpdateNode(warble);
  Draw(warble);
  const auto calls = Drawn();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].PrimitiveCount, 4u * 3u * 2u);
  const Box b = VertexBox(calls[0], 1024, 768);
  EXPECT_NEAR(b.x0, 100, 0.01f);
  EXPECT_NEAR(b.y0, 50, 0.01f);
  EXPECT_NEAR(b.x1, 140, 0.01f);
  EXPECT_NEAR(b.y1, 80, 0.01f);
  // The copy is a plain image node.
  std::unique_ptr<TBaseSceneNode> copy = warble.Clone();
  EXPECT_EQ(dynamic_cast<TWarbleSceneNode*>(copy.get()), nullptr);
  EXPECT_NE(dynamic_cast<TSceneNode*>(copy.get()), nullptr);
}

// Checks the grid arithmetic without opening a device. A coordinate is its regular place plus a
// swing of amplitude divided by the number of columns or rows: sine for x, cosine for y.
TEST(WarbleGrid, ColumnsAndRowsSwingOnTheirOwn) {
  TSprite sprite;
  TWarbleSceneNode warble("w", &sprite, 5, 4, 2, 1);
  EXPECT_EQ(warble.m_XFrequency, 3.0f);
  EXPECT_EQ(warble.m_XWaveLength, 36.0f);
  EXPECT_EQ(warble.m_HorizontalAnchor, ENone);
  const float clocks[] = {0, 123, 4567, 89012};
  // Amplitude 0: the regular grid at any time.
  {
    TWarbleSceneNode plain("w", &sprite, 5, 4, 0, 0);
    for (float t : clocks) {
      plain.ComputeGridPoints(t);
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
          // Five columns have four gaps, so the divisor is one less than the count; the last
          // column then lands on exactly 1.
          EXPECT_FLOAT_EQ(plain.Point(i, j).x, i / 4.0f);
          EXPECT_FLOAT_EQ(plain.Point(i, j).y, j / 3.0f);
        }
    }
  }
  // u by column only, v by row only, each in 0..1, from the formula.
  warble.ComputeGridPoints(500);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(warble.Point(i, j).x, warble.Point(i, 0).x);
      EXPECT_EQ(warble.Point(i, j).y, warble.Point(0, j).y);
      // The swing alone would leave this range: the last column sits at 1 and can swing by up to 2
      // / 5, so the value has to be limited for the edge to stay inside the image.
      EXPECT_GE(warble.Point(i, j).x, 0.0f);
      EXPECT_LE(warble.Point(i, j).x, 1.0f);
    }
  }
  // About 2062.65 radians between neighbouring columns or rows, which is 1.76 beyond a whole
  // number of turns.
  const double step = 36.0 * 180.0 / 3.14159265358979323846;
  // Column 2 is used because its result, about 0.12, lies well inside 0 to 1, so limiting cannot
  // hide an error in the formula. Row 1 below comes to about 0.085 for the same reason.
  EXPECT_NEAR(warble.Point(2, 0).x, std::sin(500 * 3.0 / 1000 + 2 * step) * (2.0 / 5) + 0.5, 1e-5);
  EXPECT_NEAR(warble.Point(0, 1).y, std::cos(500 * 3.0 / 1000 + step) * (1.0 / 4) + 1.0 / 3, 1e-5);
  // Anchored edges keep still.
  warble.m_HorizontalAnchor = ELeft;
  warble.m_VerticalAnchor = EBottom;
  // Left is column 0 and bottom is the last row, so v grows downwards. The anchored edge is
  // checked at several clock values because it could happen to sit right at one of them.
  for (float t : clocks) {
    warble.ComputeGridPoints(t);
    EXPECT_EQ(warble.Point(0, 2).x, 0.0f);
    EXPECT_FLOAT_EQ(warble.Point(1, 3).y, 1.0f);
  }
  warble.m_HorizontalAnchor = ERight;
  warble.m_VerticalAnchor = ETop;
  for (float t : clocks) {
    warble.ComputeGridPoints(t);
    EXPECT_FLOAT_EQ(warble.Point(4, 1).x, 1.0f);
    EXPECT_EQ(warble.Point(3, 0).y, 0.0f);
  }
  // The update reads the game clock.
  warble.m_HorizontalAnchor = ENone;
  // The same clock value as in the direct call above, so the same result is expected. The clock is
  // global and goes back to 0 for the tests that follow.
  GameClock = 500;
  UpdateNode(warble);
  GameClock = 0;
  EXPECT_NEAR(warble.Point(2, 0).x, std::sin(500 * 3.0 / 1000 + 2 * step) * (2.0 / 5) + 0.5, 1e-5);
}

// --- OpenGL pictures --------------------------------------------------------------------

class EffectNodesGL : public EffectNodes {
 protected:
  void SetUp() override {
    EffectNodes::SetUp();
    if (!Open(tOpenGL)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    BeginRendering();
    // A black background, so that a pixel nobody drew reads as 0, 0, 0.
    ClearScreen(0, 0, 0, 1);
  }
};

TEST_F(EffectNodesGL, StencilShowsTheChildOnlyOverTheOpaqueMask) {
  // The mask's left half is opaque, its right half clear.
  TSprite& mask = Sprite(64, 64, {255, 255, 255});
  for (int y = 0; y < 64; ++y)
    for (int x = 32; x < 64; ++x) mask.AlphaData[y * 64 + x] = 0;
  // The alpha values were edited in the sprite's own array, so the renderer has to be given them
  // again before drawing.
  RefreshSpriteDataDirect(mask);
  TSprite& red = Sprite(64, 64, {255, 0, 0});
  TStencilSceneNode stencil(&mask, new TSceneNode("v", &red, false));
  stencil.Transform()->Position() = TVec3(100, 100, 0);
  UpdateNode(stencil);
  Draw(stencil);
  // Both images cover 100 to 163 each way. The mask is opaque up to x = 131, so 116 shows the
  // child, 148 is covered by the child but masked away, and 200 lies beyond both.
  const TRgb inside = Pixel(116, 132), outside = Pixel(148, 132), beyond = Pixel(200, 132);
  EXPECT_GT(inside.r, 240) << Text(inside);
  EXPECT_LT(inside.g, 10) << "the mask itself is not shown " << Text(inside);
  EXPECT_EQ(Text(outside), Text({0, 0, 0}));
  EXPECT_EQ(Text(beyond), Text({0, 0, 0}));
}

// Draws one subtree twice, onto the screen and into a texture, and compares the two pixel by
// pixel. Agreement shows that position, blending and orientation are the same on both paths.
TEST_F(EffectNodesGL, RenderedTextureEqualsTheSubtreeDrawnDirectly) {
  TSprite& red = Sprite(32, 24, {255, 0, 0});
  TSprite& green = Sprite(16, 16, {0, 255, 0});
  // The same two images below a plain node and below a render-to-texture node.
  auto fill = [&](TBaseSceneNode& parent) {
    auto* a = new TSceneNode("v", &red, false);
    a->Transform()->Position() = TVec3(4, 6, 0);
    parent.AddChild(a, true);
    auto* b = new TSceneNode("v", &green, false);
    b->Transform()->Position() = TVec3(20, 14, 0);
    // The half-transparent green square lies wholly over the red one's lower right corner, so
    // blending is part of the comparison.
    b->Transform()->m_Alpha = 0.5f;
    parent.AddChild(b, true);
  };
  TBaseSceneNode direct(TVec3(200, 150, 0), nullptr);
  fill(direct);
  TRenderToTextureSceneNode node(64, 48, true);
  node.Transform()->Position() = TVec3(200, 150, 0);
  // Matches the screen's clear colour; otherwise the empty areas and the blended pixels would
  // differ.
  node.SetClearRGBA(0, 0, 0, 1);
  fill(node);
  node.LoadImageIntoVRAM();
  UpdateNode(direct);
  UpdateNode(node);
  Draw(direct);
  Draw(node);
  TSprite& texture = *node.GetSprite();
  // Brings the rendered picture back from the texture into ColorData, which the loop below reads.
  RefreshSpriteColorData(texture);
  int compared = 0, lit = 0;
  for (int y = 0; y < 48; y += 2) {
    for (int x = 0; x < 64; x += 2) {
      // Three bytes a pixel with blue first, in rows of 64, so red is p[2]. The node does not draw
      // its texture on the screen, so the screen pixel comes from the direct subtree.
      const uint8_t* p = texture.ColorData + (y * 64 + x) * 3;
      const TRgb screen = Pixel(200 + x, 150 + y);
      ASSERT_NEAR(p[2], screen.r, 8) << x << "," << y;
      ASSERT_NEAR(p[1], screen.g, 8) << x << "," << y;
      ASSERT_NEAR(p[0], screen.b, 8) << x << "," << y;
      ++compared;
      lit += screen.r > 100 || screen.g > 100;
    }
  }
  // Guards against two equally black pictures. The red area alone gives 16 x 12 = 192 lit samples
  // out of 32 x 24 = 768, above the bound of 153.
  EXPECT_GT(lit, compared / 5) << "the picture is not empty";
  EXPECT_LT(lit, compared) << "nor full";
}

}  // namespace
