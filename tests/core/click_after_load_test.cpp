// The first click after a screen set has loaded, through the real input road: pointer and
// button events reach the X server (Xvfb) through its XTEST extension and SDL reads them.
// While a screen set loads the game draws waiting frames and does not poll; a pointer moved
// meanwhile sends an event for every step. A click made in that time comes through whole at
// the next poll, and the click after it raises its press, which is what the scene takes as
// a click on the world (its way out, its close-up spot). Once the motion crowded the release
// out of SDL's queue, the left button stayed latched and that next click was lost.
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/render/renderer.h"

// Last: the X11 headers they pull in define macros that clash with the ones above.
#include "fake_input.h"
#include "private_x_server.h"

namespace click_after_load_test {

// What the main loop does with the edges at the end of each frame.
void EndFrame() { MouseLeftPressed = MouseLeftReleased = MouseMiddleReleased = MouseRightReleased = false; }

// Polls (a frame each, at most a second) until the sample shows the pointer where it was
// sent and the button as it was left.
void Settle(int x, int y, bool left) {
  for (int i = 0; i < 100; ++i) {
    SDL_Delay(10);
    PollEvents();
    if (MouseState.X == x && MouseState.Y == y && MouseState.Left == left) return;
  }
}

}  // namespace click_after_load_test

TEST(ClickAfterLoad, AClickWhileNothingPollsComesThroughWholeAndTheNextClickIsPressed) {
  using namespace click_after_load_test;
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  // A display of its own, so no other test's window takes the pointer.
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tSoftware));
  FakeInput input;
  if (!input.Open()) {
    UnInitializeRenderer();
    SDL_Quit();
    SDLStarted = false;
    GTEST_SKIP() << "no XTEST on this display";
  }
  MouseLeftDown = MouseLeftLatch = false;
  input.MoveTo(300, 300);
  Settle(300, 300, false);
  EndFrame();

  // The pointer rests on the old room's way out; the player clicks it again while the next
  // room loads, and moves on across the screen (a mouse reports hundreds of steps a
  // second): nothing polls meanwhile.
  input.Button(true);
  for (int step = 0; step < 600; ++step) input.motion(input.display, -1, 300 + step % 400, 300 + step % 7, 0);
  input.sync(input.display, 0);
  input.Button(false);
  input.MoveTo(700, 400);

  // The first frame after the load takes that click whole: pressed, and let go again.
  PollEvents();
  EXPECT_TRUE(MouseLeftPressed);
  EXPECT_TRUE(MouseLeftReleased) << "the release came after hundreds of steps of the pointer";
  EXPECT_FALSE(MouseLeftDown);
  EndFrame();
  Settle(700, 400, false);
  EndFrame();

  // The new room's way out, clicked once: the press is raised in the frame that sees it.
  input.Button(true);
  Settle(700, 400, true);
  EXPECT_TRUE(MouseLeftPressed) << "the first click after the load raised no press: the scene would not take it";
  EndFrame();
  input.Button(false);
  Settle(700, 400, false);
  EXPECT_TRUE(MouseLeftReleased);
  EndFrame();

  UnInitializeRenderer();
  SDL_Quit();
  SDLStarted = false;
}
