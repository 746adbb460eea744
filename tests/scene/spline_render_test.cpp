// The spline's debug drawing, counted on the Direct3D 9 stand-in's recorded lines.
#include <gtest/gtest.h>

#include "platform/drawing_test_support.h"
#include "platform/render/draw_line.h"
#include "scene/animation/curve_functions.h"

namespace {

class SplineRender : public DrawingTest {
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
};

TEST_F(SplineRender, CurveControlLinesAndMarkers) {
  TSplineFunction spline(new TVec3(100, 100, 0), new TVec3(500, 100, 0), new TVec3(500, 600, 0), 3);
  spline.Render(1024, 768, nullptr);
  // About a thousand curve pieces, two control lines, six lines per node marker.
  const size_t calls = DrawCalls().size();
  EXPECT_GE(calls, 998u + 2u + 18u);
  EXPECT_LE(calls, 1000u + 2u + 18u);
  for (const TD3D9DrawCall& call : DrawCalls()) EXPECT_EQ(call.PrimitiveType, D3DPT_LINELIST);
}

}  // namespace
