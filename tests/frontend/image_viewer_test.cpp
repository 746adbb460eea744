// The framed picture viewer on its own, under the menu root: the frame's growth around the
// picture, the caption, close control and size choices around it, the arrows that only a
// gallery with a neighbour lights, the switch, and what closes it and what does not.
#include "frontend/image_viewer.h"

#include "menu_world.h"
#include "platform/factorials.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace image_viewer_test {
namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

constexpr int kCentreX = 512, kCentreY = 384;

std::string Text(const TTextSceneNode* node) { return std::string(node->m_Text.begin(), node->m_Text.end()); }

class ImageViewerTest : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    InitFactorialArray();  // the eased growth's curve, as start-up prepares it
  }
  // A viewer over a gallery of `count` pictures, the first two the 800 x 600 and the
  // 200 x 100 picture, then alternating.
  TImageViewer& MakeViewer(int count, bool sizes) {
    count_ = count;
    viewer_ = new TImageViewer(nullptr);
    Menus().Root()->AddChild(viewer_, true);
    viewer_->InitializeArrows(
        [this] { return shown_ < count_ - 1; },
        [this](std::string& file, std::string& caption) {
          ++shown_;
          file = File(shown_);
          caption = "CAPTION_" + std::to_string(shown_);
        },
        [this] { return shown_ > 0; },
        [this](std::string& file, std::string& caption) {
          --shown_;
          file = File(shown_);
          caption = "CAPTION_" + std::to_string(shown_);
        });
    if (sizes) viewer_->SetOnWallpaperCallBackFunction([this](const std::string& size) { chosen_.push_back(size); });
    return *viewer_;
  }
  static std::string File(int n) { return n % 2 == 0 ? "DATA\\ART\\Wallpaper\\Viewed.png" : "DATA\\ART\\Wallpaper\\Small.png"; }
  void Open(int n) {
    shown_ = n;
    viewer_->Show(File(n), "CAPTION_" + std::to_string(n));
  }
  // The frame's size as drawn: its 8 x 8 picture by its scale.
  std::pair<float, float> FrameSize() const {
    const TVec3& scale = viewer_->m_ImageFrame->Transform()->m_Scale;
    return {8.0f * scale.X(), 8.0f * scale.Y()};
  }

  TImageViewer* viewer_ = nullptr;
  int count_ = 0;
  int shown_ = 0;
  std::vector<std::string> chosen_;
};

TEST_F(ImageViewerTest, TheFrameGrowsTo40UnitsAroundThePictureAndEverythingSitsAroundIt) {
  TImageViewer& viewer = MakeViewer(2, true);
  Open(0);
  EXPECT_TRUE(viewer.Transform()->Visible());
  MenuClock::Step(1000);
  const auto [w, h] = FrameSize();
  EXPECT_NEAR(w, 880.0f, 0.5f);
  EXPECT_NEAR(h, 680.0f, 0.5f);
  EXPECT_EQ(viewer.m_ImageRoot->Transform()->m_Alpha, 1.0f);
  EXPECT_EQ(Text(viewer.m_Caption), "CAPTION_0");
  // The caption's left end 20 units above the picture's top-left corner; the sizes 20
  // below its bottom edge.
  EXPECT_EQ(viewer.m_Caption->Transform()->m_Position.X(), -400.0f);
  EXPECT_EQ(viewer.m_Caption->Transform()->m_Position.Y(), -320.0f);
  EXPECT_EQ(viewer.m_1024x768->Transform()->m_Position.Y(), 320.0f);
  EXPECT_TRUE(viewer.m_1024x768->Transform()->Visible());
  EXPECT_EQ(viewer.m_CloseButton->Transform()->m_Position.X(), 420.0f);
  EXPECT_EQ(viewer.m_CloseText->Transform()->m_Position.X(), 400.0f);
  // A size choice hands its text to the owner.
  MenuMouse::Click(kCentreX + 100, kCentreY + 320);
  EXPECT_EQ(chosen_, std::vector<std::string>{"1024x768"});
}

TEST_F(ImageViewerTest, ArrowsLightOnlyTowardsANeighbourAndTheSwitchRefitsTheFrame) {
  TImageViewer& viewer = MakeViewer(2, false);
  Open(0);
  MenuClock::Step(1000);
  const int leftX = kCentreX - 420, rightX = kCentreX + 420;
  MenuMouse::MoveTo(leftX, kCentreY);
  MenuClock::Step(400);
  EXPECT_EQ(viewer.m_LeftArrow->Transform()->m_Alpha, 0.0f) << "no previous picture";
  MenuMouse::Click(leftX, kCentreY);
  EXPECT_EQ(shown_, 0);
  MenuMouse::MoveTo(rightX, kCentreY);
  MenuClock::Step(400);
  EXPECT_EQ(viewer.m_RightArrow->Transform()->m_Alpha, 1.0f);
  MenuMouse::Click(rightX, kCentreY);
  EXPECT_EQ(shown_, 1);
  viewer.Hide();  // ignored during the switch
  MenuClock::Step(1200);
  EXPECT_TRUE(viewer.Transform()->Visible());
  EXPECT_EQ(Text(viewer.m_Caption), "CAPTION_1");
  const auto [w, h] = FrameSize();
  EXPECT_NEAR(w, 280.0f, 0.5f);
  EXPECT_NEAR(h, 180.0f, 0.5f);
  EXPECT_FALSE(viewer.m_1024x768->Transform()->Visible()) << "no size callback, no sizes";
  // On the last picture the right arrow stays dark.
  MenuMouse::MoveTo(kCentreX + 120, kCentreY);
  MenuClock::Step(400);
  EXPECT_EQ(viewer.m_RightArrow->Transform()->m_Alpha, 0.0f);
}

TEST_F(ImageViewerTest, HideIsIgnoredWhileGrowingTheFrameIsDeafAndTheDimmedAreaCloses) {
  TImageViewer& viewer = MakeViewer(1, true);
  Open(0);
  MenuClock::Step(100);
  viewer.Hide();
  MenuClock::Step(1000);
  EXPECT_TRUE(viewer.Transform()->Visible()) << "Hide during the growth does nothing";
  ASSERT_NE(viewer.m_Image, nullptr);
  // One picture: neither arrow lights.
  MenuMouse::MoveTo(kCentreX + 420, kCentreY);
  MenuClock::Step(400);
  EXPECT_EQ(viewer.m_RightArrow->Transform()->m_Alpha, 0.0f);
  MenuMouse::MoveTo(kCentreX - 420, kCentreY);
  MenuClock::Step(400);
  EXPECT_EQ(viewer.m_LeftArrow->Transform()->m_Alpha, 0.0f);
  // The picture and the frame's border swallow presses.
  MenuMouse::Click(kCentreX, kCentreY);
  MenuMouse::Click(kCentreX - 430, kCentreY - 330);
  MenuClock::Step(400);
  EXPECT_TRUE(viewer.Transform()->Visible());
  // The dimmed area outside the frame closes it, and the picture goes.
  MenuMouse::Click(20, 20);
  MenuClock::Step(400);
  EXPECT_FALSE(viewer.Transform()->Visible());
  EXPECT_EQ(viewer.m_Image, nullptr);
}

TEST_F(ImageViewerTest, AnEmptyCaptionKeyGivesAnEmptyCaption) {
  TImageViewer& viewer = MakeViewer(1, false);
  viewer.Show(File(0), "");
  EXPECT_EQ(Text(viewer.m_Caption), "");
}

}  // namespace
}  // namespace image_viewer_test
