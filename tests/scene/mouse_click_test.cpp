// A click on a node tree laid out on the design screen, through the real input road:
// pointer and button events reach the X server (Xvfb) through its XTEST extension, SDL
// reads them, PollEvents takes the mouse sample, and the engine's frame order hands it to
// the mouse handler. (Events pushed with SDL_PushEvent raise the input layer's button
// edges but never reach SDL's pointer state, from which the sample is read.)
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/render/renderer.h"
#include "scene_test_support.h"

// Last: the X11 headers it pulls in define macros that clash with the ones above.
#include "fake_input.h"
#include "private_x_server.h"

TEST(MouseClickTest, ANodeTreeOnTheDesignScreenCanBeClicked) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  // A display of its own, so no other test's window takes the click.
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  // A window of the design screen's size, at the X screen's corner.
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tSoftware));
  FakeInput input;
  if (!input.Open()) {
    UnInitializeRenderer();
    SDL_Quit();
    SDLStarted = false;
    GTEST_SKIP() << "no XTEST on this display";
  }

  std::vector<std::string> log;
  {
    SceneRoots roots;
    roots.UpdateTrees();
    // A layer, a panel in it and a button on the panel, placed by anchors and parents.
    auto* layer = new TBaseSceneNode(TVec3(0, 0, 0), SceneRoot);
    TBaseSceneNode* panel = MakeBoxNode("Panel", 512, 384, 400, 300, layer, &log);
    panel->Transform()->Anchor() = TVec3(200, 150, 0);  // centred on the screen
    // Children are placed from their parent's anchor point, the screen's centre here.
    MakeBoxNode("Button", 100, 100, 80, 40, panel, &log);
    TMouseHandler handler;
    roots.UpdateTrees();

    // One engine frame: poll, hand the sample over, run the mouse work.
    auto frame = [&] {
      log.clear();
      PollEvents();
      TMouse sample;
      GetMouseInput(sample);
      roots.Frame(handler, sample.X, sample.Y, sample.Left, sample.Middle, sample.Right);
    };
    // Pointer state reaches the sample at the poll after SDL has read the X events; wait
    // (at most a second) until the sample shows the pointer where it was sent.
    auto settle = [&](int x, int y, bool left) {
      for (int i = 0; i < 100; ++i) {
        SDL_Delay(10);
        PollEvents();
        if (MouseState.X == x && MouseState.Y == y && MouseState.Left == left) return;
      }
    };

    // The panel covers (312 .. 712, 234 .. 534) on the screen, the button
    // (612 .. 692, 484 .. 524).
    input.MoveTo(640, 500);
    settle(640, 500, false);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:Over"}));
    input.Button(true);
    settle(640, 500, true);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:LDown", "Button:LPress"}));
    input.Button(false);
    settle(640, 500, false);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:LRelease"}));
    // Onto the panel outside the button.
    input.MoveTo(400, 300);
    settle(400, 300, false);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:Out", "Panel:Over"}));
    EXPECT_EQ(handler.GetCurrentMouseX(), 400);
    EXPECT_EQ(handler.GetCurrentMouseY(), 300);
  }
  UnInitializeRenderer();
  SDL_Quit();
  SDLStarted = false;
}
