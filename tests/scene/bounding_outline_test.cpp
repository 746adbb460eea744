// Debug outlines of the hit volumes, counted on the Direct3D 9 stand-in, which records
// every line it is asked to draw.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/drawing_test_support.h"
#include "platform/render/draw_line.h"
#include "scene/collision/bounding_volume.h"

namespace {

class BoundingOutline : public DrawingTest {
 protected:
  void SetUp() override {
    if (!Open(tDirect3D9)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    TSprite& line = Sprite(2, 2, {255, 255, 255});
    LineSprite.D3D9Text = line.D3D9Text;
    DrawCalls().clear();
  }
  void TearDown() override {
    LineSprite.D3D9Text = nullptr;
    DrawingTest::TearDown();
  }
  size_t Lines(TBoundingVolume& volume) {
    DrawCalls().clear();
    volume.Render();
    for (const TD3D9DrawCall& call : DrawCalls()) EXPECT_EQ(call.PrimitiveType, D3DPT_LINELIST);
    return DrawCalls().size();
  }
  static TRendererVertex Vertex(const TD3D9DrawCall& call, int i) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i * sizeof v, sizeof v);
    return v;
  }
};

TEST_F(BoundingOutline, SegmentCountsFollowTheSize) {
  struct Row {
    float radius;
    size_t lines;
  };
  // 2 pi r / 20 segments, five times as many below ten, none below a radius of 20 / 2 pi.
  for (const Row& row : {Row{10, 15}, Row{40, 12}, Row{3, 0}, Row{100, 31}}) {
    TBoundingCircle circle(TVec3(512, 384, 0), row.radius, "c");
    EXPECT_EQ(Lines(circle), row.lines) << "radius " << row.radius;
  }
  TBoundingRing ring(TVec3(512, 384, 0), 40, 10, "r");
  EXPECT_EQ(Lines(ring), 12u + 15u);

  TBoundingPolygon polygon("p");
  EXPECT_EQ(Lines(polygon), 0u) << "a polygon without vertices draws nothing";
  polygon.AddVertex(TVec3(0, 0, 0));
  polygon.AddVertex(TVec3(100, 0, 0));
  polygon.AddVertex(TVec3(100, 100, 0));
  EXPECT_EQ(Lines(polygon), 3u);
}

TEST_F(BoundingOutline, BoxCornersGoToTheScreenInOrder) {
  TBoundingBox box(TVec3(102.4f, 76.8f, 0), TVec3(512, 384, 0), "b");
  ASSERT_EQ(Lines(box), 4u);
  // min, (max.x, min.y), max, (min.x, max.y), back to min; as screen fractions at depth 1.
  const float expected[4][2] = {{0.1f, 0.1f}, {0.5f, 0.1f}, {0.5f, 0.5f}, {0.1f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    const TRendererVertex from = Vertex(DrawCalls()[i], 0);
    const TRendererVertex to = Vertex(DrawCalls()[i], 1);
    EXPECT_NEAR(from.x, expected[i][0], 1e-6) << i;
    EXPECT_NEAR(from.y, expected[i][1], 1e-6) << i;
    EXPECT_NEAR(to.x, expected[(i + 1) % 4][0], 1e-6) << i;
    EXPECT_NEAR(to.y, expected[(i + 1) % 4][1], 1e-6) << i;
    EXPECT_FLOAT_EQ(from.z, 1.0f);
  }
}

}  // namespace
