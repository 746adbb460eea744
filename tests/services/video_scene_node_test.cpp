// The video node on the OpenGL back end (under Xvfb), read back from the picture: the
// video uploads each picture into its sprite's texture, which only that back end draws
// from (the software one draws the sprite's planes, which a video leaves empty).
#include <gtest/gtest.h>

#include <cstdlib>

#include "../platform/drawing_test_support.h"
#include "platform/os/content_path.h"
#include "scene/transform.h"
#include "services/video_scene_node.h"

namespace {

// A child that counts its renders (an inherited alpha of 0 leaves nothing to see).
class CountingNode : public TBaseSceneNode {
 public:
  explicit CountingNode(int* renders) : renders_(renders) {}
  void Render(int32_t, int32_t, float, float, bool, bool, bool, TMatrix*, bool, TCamera*) override { ++*renders_; }

 private:
  int* renders_;
};

class VideoNodeRender : public DrawingTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "data/Videos");
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc=size=32x32:rate=25' -frames:v 10 "
                           "-c:v mpeg4 -bf 0 '" + (dir_ / "data/Videos/clip.mp4") + "' </dev/null").c_str()),
              0);
    SetContentRoot(dir_.path());
    ASSERT_TRUE(Open(tOpenGL));
    BeginRendering();
  }
  void TearDown() override { SetContentRoot(""); }

  // A video node at (100, 200) with a counting child.
  std::unique_ptr<TVideoSceneNode> MakeNode() {
    auto node = std::make_unique<TVideoSceneNode>("data\\Videos\\clip.mp4", "");
    node->Transform()->Position() = TVec3(100, 200, 0);
    node->AddChild(new CountingNode(&childRenders_), true);
    return node;
  }
  void Step(TBaseSceneNode& node, float ms) {
    TMatrix base;
    TMatrixStack stack{&base};
    node.Update(stack, nullptr, ms);
  }
  // Clears to white and draws; returns the picture's pixel and whether the child rendered.
  std::pair<std::string, bool> Draw(TBaseSceneNode& node, float alpha) {
    ClearScreen(1, 1, 1, 1);
    childRenders_ = 0;
    node.Render(1024, 768, alpha, 1, false, false, false, nullptr, false, nullptr);
    return {Text(Pixel(110, 210)), childRenders_ == 1};
  }

  TempDir dir_;
  int childRenders_ = 0;
};

TEST_F(VideoNodeRender, StoppedHiddenFadedAndOpaqueCases) {
  auto node = MakeNode();
  const std::string white = Text({255, 255, 255});
  // Stopped: nothing, children neither.
  Step(*node, 0);
  EXPECT_EQ(Draw(*node, 1), std::make_pair(white, false));

  node->Video()->m_HoldForFirstFrame = true;
  node->Play();
  ASSERT_TRUE(node->Video()->IsPlaying());
  ASSERT_NE(node->Video()->GetFrame(), nullptr);
  Step(*node, 40);
  // The test pattern's top-left corner is far from white.
  const std::string picture = Draw(*node, 1).first;
  EXPECT_NE(picture, white);
  EXPECT_EQ(Draw(*node, 1), std::make_pair(picture, true));
  // Alpha 0: the children only.
  EXPECT_EQ(Draw(*node, 0), std::make_pair(white, true));
  // No alpha support: opaque at half alpha.
  EXPECT_EQ(Draw(*node, 0.5f).first, picture);
  // With alpha support the same half alpha blends with the white screen.
  node->Video()->m_AlphaSupport = true;
  EXPECT_NE(Draw(*node, 0.5f).first, picture);
  node->Video()->m_AlphaSupport = false;

  // Hidden: nothing drawn and the video's time stands still.
  const int32_t frame = node->Video()->CurrentFrame();
  const float elapsed = node->Video()->TotalElaspedTime();
  node->Transform()->m_Visible = false;
  for (int i = 0; i < 5; ++i) Step(*node, 40);
  EXPECT_EQ(Draw(*node, 1), std::make_pair(white, false));
  EXPECT_EQ(node->Video()->CurrentFrame(), frame);
  EXPECT_EQ(node->Video()->TotalElaspedTime(), elapsed);
  node->Transform()->m_Visible = true;
  EXPECT_EQ(Draw(*node, 1), std::make_pair(picture, true));
  node->Stop();
  EXPECT_EQ(Draw(*node, 1), std::make_pair(white, false));
}

}  // namespace
