// Input: pushed SDL events through PollEvents.
#include "platform/input.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/utilities.h"
#include "script/api/debug_api.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 24, 0), nullptr);
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
    }
    // Start from the unit's start-up state, whatever earlier tests left.
    PollEvents();
    LowerEdges();
    MouseLeftDown = MouseLeftLatch = MouseMiddleDown = MouseRightDown = false;
    for (auto& k : KeyTable) k = TKeyTableEntry();
    WindowActive = true;
    GameRunning = true;
    DebugText.clear();
  }
  void TearDown() override {
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
  }
  // What the main loop does at the end of each frame.
  static void LowerEdges() {
    MouseLeftPressed = MouseLeftReleased = MouseMiddleReleased = MouseRightReleased = false;
  }
  static void Button(uint8_t type, uint8_t button, uint16_t x = 0, uint16_t y = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
  static void Key(uint8_t type, SDLKey sym, uint8_t scancode, uint16_t unicode) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.unicode = unicode;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
  static void Active(uint8_t gain, uint8_t state) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = state;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
};

TEST_F(InputTest, ClickWithinOnePollRaisesBothEdges) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_TRUE(MouseLeftPressed);
  EXPECT_TRUE(MouseLeftReleased);
  EXPECT_FALSE(MouseLeftDown);
  EXPECT_FALSE(MouseLeftLatch);
  // Edges stay up until the main loop lowers them.
  PollEvents();
  EXPECT_TRUE(MouseLeftPressed);
  EXPECT_TRUE(MouseLeftReleased);
}

// The sample is read before the events: a press among them still shows in this poll's
// sample, so the frame that raises the press edge also sees the button down, also when
// it went up again within the poll.
TEST_F(InputTest, APressInThisPollShowsInItsSample) {
  TMouse sample;
  PollEvents();
  GetMouseInput(sample);
  EXPECT_FALSE(sample.Left) << "no press, no button";
  for (bool releasedToo : {false, true}) {
    SCOPED_TRACE(releasedToo ? "pressed and released" : "pressed");
    LowerEdges();
    MouseLeftDown = MouseLeftLatch = false;
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    if (releasedToo) Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PollEvents();
    ASSERT_TRUE(MouseLeftPressed);
    GetMouseInput(sample);
    EXPECT_TRUE(sample.Left);
  }
}

// A move and a press within one frame: the position read before the events is the old one
// (a pushed event does not move SDL's pointer at all), so the press must bring its own.
TEST_F(InputTest, APressInThisPollShowsWhereItHappened) {
  TMouse sample;
  PollEvents();
  GetMouseInput(sample);
  const int32_t oldX = sample.X, oldY = sample.Y;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<uint16_t>(oldX + 30), static_cast<uint16_t>(oldY + 40));
  PollEvents();
  GetMouseInput(sample);
  EXPECT_TRUE(sample.Left);
  EXPECT_EQ(sample.X, oldX + 30);
  EXPECT_EQ(sample.Y, oldY + 40);
  // Without a new press the next poll reads the pointer again.
  LowerEdges();
  PollEvents();
  GetMouseInput(sample);
  EXPECT_EQ(sample.X, oldX);
  EXPECT_EQ(sample.Y, oldY);
}

TEST_F(InputTest, SecondDownWithoutUpRaisesNoSecondPress) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_TRUE(MouseLeftPressed);
  EXPECT_TRUE(MouseLeftDown);
  LowerEdges();
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_FALSE(MouseLeftPressed);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_TRUE(MouseLeftReleased);
  LowerEdges();
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_TRUE(MouseLeftPressed);  // after the release a new press counts
}

TEST_F(InputTest, UpWithoutDownRaisesNoEdge) {
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  PollEvents();
  EXPECT_FALSE(MouseLeftReleased);
  EXPECT_FALSE(MouseMiddleReleased);
  EXPECT_FALSE(MouseRightReleased);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  PollEvents();
  EXPECT_TRUE(MouseMiddleReleased);
  EXPECT_TRUE(MouseRightReleased);
  EXPECT_FALSE(MouseMiddleDown);
  EXPECT_FALSE(MouseRightDown);
}

TEST_F(InputTest, WheelLastsOneFrame) {
  for (const auto& [button, scroll] : {std::pair<uint8_t, int>{SDL_BUTTON_WHEELUP, 1}, {SDL_BUTTON_WHEELDOWN, -1}}) {
    Button(SDL_MOUSEBUTTONDOWN, button);
    Button(SDL_MOUSEBUTTONUP, button);
    PollEvents();
    TMouse mouse;
    GetMouseInput(mouse);
    EXPECT_EQ(mouse.Scroll, scroll);
    PollEvents();
    GetMouseInput(mouse);
    EXPECT_EQ(mouse.Scroll, 0);
  }
}

TEST_F(InputTest, KeysByCharacter) {
  // Typed and released in one frame: pressed until the next poll.
  Key(SDL_KEYDOWN, SDLK_x, 53, 'x');
  Key(SDL_KEYUP, SDLK_x, 53, 0);
  PollEvents();
  EXPECT_TRUE(GetKeyState('x'));
  PollEvents();
  EXPECT_FALSE(GetKeyState('x'));

  // Held over several frames: pressed until the poll after its release.
  Key(SDL_KEYDOWN, SDLK_b, 56, 'b');
  PollEvents();
  PollEvents();
  PollEvents();
  EXPECT_TRUE(GetKeyState('b'));
  Key(SDL_KEYUP, SDLK_b, 56, 0);
  PollEvents();
  EXPECT_TRUE(GetKeyState('b'));
  PollEvents();
  EXPECT_FALSE(GetKeyState('b'));

  // The small and the capital letter come from one key: its release releases both.
  Key(SDL_KEYDOWN, SDLK_a, 38, 'a');
  Key(SDL_KEYDOWN, SDLK_a, 38, 'A');
  PollEvents();
  EXPECT_TRUE(GetKeyState('a'));
  EXPECT_TRUE(GetKeyState('A'));
  EXPECT_EQ(KeyTable['A'].ScanCode, 38);
  Key(SDL_KEYUP, SDLK_a, 38, 0);
  PollEvents();
  PollEvents();
  EXPECT_FALSE(GetKeyState('a'));
  EXPECT_FALSE(GetKeyState('A'));

  // A consumer clears a key it has handled; indices outside 0..255 are ignored.
  Key(SDL_KEYDOWN, SDLK_q, 24, 'q');
  PollEvents();
  ClearKeyState('q');
  EXPECT_FALSE(GetKeyState('q'));
  EXPECT_FALSE(GetKeyState(300));
  EXPECT_FALSE(GetKeyState(-1));
  ClearKeyState(256);

  // A character beyond the table is not recorded.
  Key(SDL_KEYDOWN, SDLK_WORLD_0, 90, 0x3042);
  PollEvents();
  for (int i = 0; i < 256; ++i) EXPECT_NE(KeyTable[i].ScanCode, 90) << i;
}

// Every key-down of a poll is listed in the order it came, also a key pressed again within
// the poll (which the table shows as one press); the next poll lists only its own.
TEST_F(InputTest, EveryKeyDownOfAPollIsListedInOrder) {
  auto typed = [] {
    std::string codes;
    for (const TKeyPress& press : KeyPresses) codes += static_cast<char>(press.Code);
    return codes;
  };
  const struct {
    uint8_t type;
    SDLKey sym;
    uint8_t scancode;
    uint16_t unicode;
  } events[] = {{SDL_KEYDOWN, SDLK_p, 33, 'p'},  {SDL_KEYDOWN, SDLK_l, 46, 'L'}, {SDL_KEYDOWN, SDLK_a, 38, 'a'},
                {SDL_KEYUP, SDLK_a, 38, 0},      {SDL_KEYDOWN, SDLK_a, 38, 'a'}, {SDL_KEYDOWN, SDLK_F1, 67, 0},
                {SDL_KEYDOWN, SDLK_UNKNOWN, 90, 0x263A}};
  for (const auto& e : events) Key(e.type, e.sym, e.scancode, e.unicode);
  PollEvents();
  EXPECT_EQ(typed(), std::string("pLaa") + '\0') << "a code of 256 or more is not listed";
  for (size_t i = 1; i < KeyPresses.size(); ++i) EXPECT_LT(KeyPresses[i - 1].Order, KeyPresses[i].Order);
  const uint32_t last = KeyPresses.back().Order;
  // A consumer that handled a key takes its presses out.
  ClearKeyState('a');
  EXPECT_FALSE(GetKeyState('a'));
  EXPECT_EQ(typed(), std::string("pL") + '\0');
  // The next poll lists only its own, numbered after the earlier ones.
  Key(SDL_KEYDOWN, SDLK_r, 27, 'R');
  PollEvents();
  EXPECT_EQ(typed(), "R");
  EXPECT_GT(KeyPresses.front().Order, last);
  PollEvents();
  EXPECT_TRUE(KeyPresses.empty());
}

TEST_F(InputTest, SpaceBarIsARightClick) {
  Key(SDL_KEYDOWN, SDLK_SPACE, 65, ' ');
  PollEvents();
  EXPECT_TRUE(MouseRightDown);
  EXPECT_TRUE(GetKeyState(' '));
  Key(SDL_KEYUP, SDLK_SPACE, 65, 0);
  PollEvents();
  EXPECT_TRUE(MouseRightReleased);
  EXPECT_FALSE(MouseRightDown);
}

TEST_F(InputTest, QuitLeavesLaterEventsQueued) {
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 0);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_FALSE(GameRunning);
  EXPECT_TRUE(CheckEvent(SDL_QUIT));
  EXPECT_FALSE(MouseLeftPressed);
  PollEvents();
  EXPECT_TRUE(MouseLeftPressed);
}

TEST_F(InputTest, FocusLossIsNoted) {
  Active(0, SDL_APPINPUTFOCUS);
  PollEvents();
  EXPECT_FALSE(isWindowActive());
  EXPECT_EQ(DebugText, "Window Inactive\xA7");
  Active(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE);
  PollEvents();
  EXPECT_TRUE(isWindowActive());
  EXPECT_EQ(DebugText, "Window Inactive\xA7");
  // A change of mouse focus alone changes nothing.
  Active(0, SDL_APPMOUSEFOCUS);
  PollEvents();
  EXPECT_TRUE(isWindowActive());
}

TEST_F(InputTest, SystemKeysAndKeyboard) {
  int count = 0;
  uint8_t* keys = SDL_GetKeyState(&count);
  ASSERT_GT(count, SDLK_LALT);
  keys[SDLK_LCTRL] = 1;
  EXPECT_TRUE(GetSystemKeyState(SDLK_LCTRL));
  TKeyBoard keyboard;
  GetKeyboardInput(keyboard);
  EXPECT_EQ(keyboard.KeyState, keys);
  ClearSystemKeyState(SDLK_LCTRL);
  EXPECT_FALSE(GetSystemKeyState(SDLK_LCTRL));
  EXPECT_FALSE(GetSystemKeyState(count + 5));
}

// Motion events stay off (the poll samples the position): the move queues none, and a
// click waiting in the queue is still there for the next poll.
TEST_F(InputTest, SetMousePosProducesNoMotionEventAndKeepsAQueuedClick) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  SetMousePos(10, 20);
  EXPECT_EQ(SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY), SDL_IGNORE);
  SDL_Event e;
  bool motion = false;
  int buttons = 0;
  SDL_PumpEvents();
  while (SDL_PollEvent(&e) != 0) {
    motion = motion || e.type == SDL_MOUSEMOTION;
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) ++buttons;
  }
  EXPECT_FALSE(motion);
  EXPECT_EQ(buttons, 2);
}

// The library's event loop starts (again, after a change of video mode) with motion events
// on; the poll that turns them off keeps what was queued before it.
TEST_F(InputTest, ThePollThatStopsMotionEventsKeepsTheQueuedClick) {
  SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  PollEvents();
  EXPECT_EQ(SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY), SDL_IGNORE);
  EXPECT_TRUE(MouseLeftPressed);
  EXPECT_TRUE(MouseLeftReleased);
}

}  // namespace
