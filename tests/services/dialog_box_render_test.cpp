// The dialog box on the OpenGL back end under Xvfb: the picture read back shows the
// darkened screen with the lit window, and a real click (sent to the X server through
// its XTEST extension, read by SDL and handed to the mouse handler) closes the dialog
// once the box takes clicks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../platform/drawing_test_support.h"
#include "platform/factorials.h"
#include "platform/input.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/mouse_handler.h"
#include "scene/transform.h"
#include "services/dialog_display.h"
#include "services/dialogs.h"

// Last: the X11 headers it pulls in define macros that clash with the ones above.
#include "fake_input.h"
#include "private_x_server.h"

namespace {

class DialogBoxRender : public DrawingTest {
 protected:
  void SetUp() override {
    // The black sheet and a circle frame that is clear all over, so the lit window shows
    // what is behind it.
    std::filesystem::create_directories(dir_ / "DATA/ART/UI/Dialog");
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i ";
    ASSERT_EQ(std::system((make + "'color=c=black:s=8x8' -frames:v 1 '" + (dir_ / "DATA/ART/black.jpg") +
                           "' </dev/null").c_str()), 0);
    ASSERT_EQ(std::system((make + "'color=c=red@0.0:s=64x64,format=rgba' -frames:v 1 '" +
                           (dir_ / "DATA/ART/UI/Dialog/Circle.png") + "' </dev/null").c_str()), 0);
    SetContentRoot(dir_.path());
    InitFactorialArray();
    if (server_.display.empty()) GTEST_SKIP() << "no Xvfb of its own";
    if (!Open(tOpenGL)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ActiveAnimationEngine = &animations_;
  }
  void TearDown() override {
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    SetContentRoot("");
    DrawingTest::TearDown();
  }
  void Step(float ms) {
    animations_.Update(ms);
    TMatrix base;
    TMatrixStack stack{&base};
    layer_.Update(stack, nullptr, ms);
  }
  void Draw() {
    ClearScreen(1, 1, 1, 1);
    layer_.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
  }

  // A display of its own, so no other test's window takes the click; made before SetUp
  // opens the window and ended last.
  PrivateXServer server_;
  // Released after the renderer has closed the display (at the fixture's end).
  FakeInput input_;
  TempDir dir_;
  TAnimationEngine animations_;
  TBaseSceneNode layer_;
};

TEST_F(DialogBoxRender, DarkensAllButTheCircleAndARealClickClosesIt) {
  {
    TDialogManager dialogs(&layer_);
    auto dialog = std::make_unique<TDialog>("Hello", "", "CX:700|CY:380|CWIDTH:200|CHEIGHT:200");
    dialogs.ShowDialog(std::move(dialog));
    ASSERT_TRUE(dialogs.IsDialogUp());
    BeginRendering();
    for (int i = 0; i < 130; ++i) Step(10);  // faded in and waiting
    Draw();
    const TRgb corner = Pixel(20, 20), lit = Pixel(700, 380), below = Pixel(700, 700), beside = Pixel(560, 380);
    // 0.8 of black over white outside the window, the white background inside it.
    EXPECT_NEAR(corner.r, 51, 8) << Text(corner);
    EXPECT_NEAR(below.g, 51, 8) << Text(below);
    EXPECT_NEAR(beside.b, 51, 8) << Text(beside);
    EXPECT_GT(lit.r, 240) << Text(lit);
    EXPECT_GT(lit.b, 240) << Text(lit);
    EndRendering();

    FakeInput& input = input_;
    if (!input.Open()) GTEST_SKIP() << "no XTEST on this display";
    TMouseHandler handler;
    const auto frame = [&] {
      PollEvents();
      TMouse sample;
      GetMouseInput(sample);
      handler.Update(sample.X, sample.Y, sample.Left, sample.Middle, sample.Right, 0);
      handler.ResetEvents();
      layer_.UpdateMouseEvents(&handler);
      handler.ExecuteEvents();
      Step(10);
    };
    const auto settle = [&](bool left) {
      for (int i = 0; i < 100; ++i) {
        SDL_Delay(10);
        PollEvents();
        if (MouseState.X == 300 && MouseState.Y == 600 && MouseState.Left == left) return;
      }
    };
    input.MoveTo(300, 600);
    settle(false);
    frame();
    input.Button(true);
    settle(true);
    frame();
    input.Button(false);
    settle(false);
    frame();
    for (int i = 0; i < 40; ++i) Step(10);  // the fade-out
    EXPECT_FALSE(dialogs.IsDialogUp());
    EXPECT_TRUE(dialogs.DialogQueue().empty());
  }
}

}  // namespace
