// Image and text nodes drawn on the software back end and read back from the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "../platform/drawing_test_support.h"
#include "platform/os/content_path.h"
#include "platform/sprite_wrappers.h"
#include "platform/text/fonts.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"

namespace {

// Each test starts with an open software-backed drawing surface, already in its rendering state
// and cleared to opaque black, so a pixel that is not black must come from the node under test.
// The tests update a node first and draw it second, because drawing relies on the world matrix
// that the update computes.
class NodeRender : public DrawingTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(tSoftware));
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
  }
  // The stack holds a pointer to the local base matrix, so base has to outlive the Update call. A
  // frame time of 0 refreshes the matrices without moving an animation on.
  void UpdateNode(TBaseSceneNode& node) {
    TMatrix base;
    TMatrixStack stack{&base};
    node.Update(stack, nullptr, 0);
  }
  void Draw(TBaseSceneNode& node, float alpha = 1) {
    node.Render(1024, 768, alpha, 1, false, false, false, nullptr, false, nullptr);
  }
};

TEST_F(NodeRender, ImageNodeDrawsItsCurrentFrameWithTheTint) {
  TSprite& red = Sprite(20, 20, {255, 255, 255});
  TSceneNode node("v", &red, false);
  node.Transform()->Position() = TVec3(100, 200, 0);
  node.Transform()->SetRGB(1, 0, 0);
  UpdateNode(node);
  Draw(node);
  // The 20 x 20 image placed at (100, 200) covers x 100 to 119 and y 200 to 219. (110, 210) is
  // therefore its middle, while (90, 190) and (125, 210) lie just outside. White multiplied by the
  // red tint leaves only the red channel.
  const TRgb inside = Pixel(110, 210);
  EXPECT_GE(inside.r, 250);
  EXPECT_EQ(inside.g, 0);
  EXPECT_EQ(inside.b, 0);
  EXPECT_EQ(Text(Pixel(90, 190)), Text({0, 0, 0}));
  EXPECT_EQ(Text(Pixel(125, 210)), Text({0, 0, 0}));
  // Faded to nothing: no quad.
  ClearScreen(0, 0, 0, 1);
  // The picture is cleared first, since the red square of the earlier draw would otherwise still
  // be there. The 0 is the alpha inherited from above, not the node's own.
  Draw(node, 0);
  EXPECT_EQ(Text(Pixel(110, 210)), Text({0, 0, 0}));
}

TEST_F(NodeRender, TextNodeDrawsJustifiedAndTypewriterText) {
  const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The skip comes before the content root and the font engine are set up, so leaving here needs
  // no cleanup.
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TempDir dir;
  std::filesystem::create_directories(dir / "data/font");
  std::filesystem::copy_file(dejavu, dir / "data/font/DejaVuSans.ttf");
  SetContentRoot(dir.path());
  InitTTFEngine();
  {
    // The inner block ends the lifetime of the font and both text nodes before EndTTFEngine runs.
    TFont font;
    LoadTTFFont("data\\font\\DejaVuSans.ttf", 32, 255, 255, 255, 1024, 768, 0, 0, false, false, false, false, font);
    // Counts the pixels with red above 100 in a half-open rectangle: x1 and y1 are not included,
    // so the ranges 400 to 500 and 500 to 700 share no column.
    auto lit = [&](int x0, int x1, int y0, int y1) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Pixel(x, y).r > 100;
      return n;
    };
    // Right-justified about x = 500: everything lies left of it.
    TTextSceneNode right(u"IIII", font, -1, TRightJustify, TVeritcleTopJustify, 1, false, false);
    right.Transform()->Position() = TVec3(500, 100, 0);
    right.LoadImageIntoVRAM();
    UpdateNode(right);
    Draw(right);
    EXPECT_GT(lit(400, 500, 100, 160), 20);
    EXPECT_EQ(lit(500, 700, 80, 180), 0);
    // A typewriter text with nothing shown yet draws nothing; with 3, two characters.
    ClearScreen(0, 0, 0, 1);
    TTextSceneNode modal(u"I I", font, -1, TLeftJustify, TVeritcleTopJustify, 1, false, true);
    modal.Transform()->Position() = TVec3(100, 300, 0);
    UpdateNode(modal);
    Draw(modal);
    EXPECT_EQ(lit(0, 1024, 280, 380), 0);
    modal.m_NumCharactersShown = 2;
    // No clear is needed before this draw, because the check above has just shown that the strip
    // is still black.
    Draw(modal);
    const int one = lit(0, 1024, 280, 380);
    EXPECT_GT(one, 10);
    // The string has three characters, so 4 also covers a count past its end. At least 11 more
    // pixels must light up than with 2.
    modal.m_NumCharactersShown = 4;
    ClearScreen(0, 0, 0, 1);
    Draw(modal);
    EXPECT_GT(lit(0, 1024, 280, 380), one + 10);
    FreeTTFFont(font);
  }
  EndTTFEngine();
  SetContentRoot("");
}

}  // namespace
