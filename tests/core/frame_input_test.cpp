/*
 * Feeds invented mouse, button and key states to the frame input code and checks the positions and
 * flags that come out. StepFrameInput keeps its results in globals from one call to the next, so
 * the key tests run as sequences of frames: a pressed or released flag depends on the frame before
 * as well as the current one. FrameMousePosition is checked from a table, without stepping frames.
 */
#include "core/frame_input.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

// The expected x is the distance from the picture's left edge over the picture's width, held to
// 0..1: 400 gives (400 - 160) / 960 = 0.25, while 100 lies in the left bar and gives 0.
TEST(FrameInputTest, MousePositionOverThePicture) {
  struct Row {
    int32_t x, y, width, height;
    float ratio, mouseX, mouseY;
  };
  const Row rows[] = {
      // 1280 x 720 with a 960 x 720 picture: bars of 160 pixels.
      {100, 360, 1280, 720, 0.75f, 0.0f, 0.5f},
      {160, 0, 1280, 720, 0.75f, 0.0f, 0.0f},  // on the bar's edge
      {1200, 720, 1280, 720, 0.75f, 1.0f, 1.0f},
      {1120, 90, 1280, 720, 0.75f, 1.0f, 0.125f},
      {640, 180, 1280, 720, 0.75f, 0.5f, 0.25f},
      {400, 0, 1280, 720, 0.75f, 0.25f, 0.0f},
      // No bars: divided by the full size, the last pixel never reaches 1.
      {1023, 767, 1024, 768, 1.0f, 1023.0f / 1024.0f, 767.0f / 768.0f},
      {0, 0, 1024, 768, 1.0f, 0.0f, 0.0f},
  };
  for (const Row& row : rows) {
    // No row expects -1, so an output left unwritten fails the comparison.
    float x = -1, y = -1;
    FrameMousePosition(row.x, row.y, row.width, row.height, row.ratio, x, y);
    EXPECT_FLOAT_EQ(x, row.mouseX) << row.x << "," << row.y << " ratio " << row.ratio;
    EXPECT_FLOAT_EQ(y, row.mouseY) << row.x << "," << row.y << " ratio " << row.ratio;
  }
}

// Steps frames with the given keys held; the released and pressed flags per frame.
class FrameInputKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forget what earlier frames left.
    bool none[FrameKeyCount] = {};
    StepFrameInput(TMouse{}, 1024, 768, 1.0f, false, false, none);
    // One blank frame is not enough: it raises the released flag of a key held before it, and this
    // second one lowers the flag again.
    StepFrameInput(TMouse{}, 1024, 768, 1.0f, false, false, none);
  }
  // Each key is used directly as an index, so it must lie in 0..FrameKeyCount - 1.
  void Step(std::initializer_list<int32_t> held, bool left = false, bool leftUp = false, bool middleUp = false) {
    bool keys[FrameKeyCount] = {};
    for (int32_t key : held) keys[key] = true;
    TMouse mouse;
    mouse.Left = left;
    StepFrameInput(mouse, 1024, 768, 1.0f, leftUp, middleUp, keys);
  }
};

TEST_F(FrameInputKeys, ReleasedOnlyInTheFrameAfterTheKeyGoesUp) {
  const std::vector<std::pair<std::vector<int32_t>, bool>> frames = {
      {{SDLK_m}, false}, {{SDLK_m}, false}, {{SDLK_m}, false}, {{}, true}, {{}, false}, {{SDLK_m}, false},
      {{}, true}};
  for (size_t i = 0; i < frames.size(); ++i) {
    bool keys[FrameKeyCount] = {};
    for (int32_t key : frames[i].first) keys[key] = true;
    StepFrameInput(TMouse{}, 1024, 768, 1.0f, false, false, keys);
    EXPECT_EQ(IsKeyReleased(SDLK_m), frames[i].second) << "frame " << i;
  }
}

TEST_F(FrameInputKeys, EscapePressedInTheFirstHeldFrameOnly) {
  const std::vector<std::pair<bool, bool>> frames = {{true, true}, {true, false}, {true, false}, {false, false},
                                                     {true, true}};
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].first) {
      Step({SDLK_ESCAPE});
    } else {
      Step({});
    }
    EXPECT_EQ(FrameEscapePressed, frames[i].second) << "frame " << i;
  }
  // The last row left Escape held, so this blank frame is the one that reports its release.
  Step({});
  EXPECT_TRUE(IsKeyReleased(SDLK_ESCAPE));
}

TEST_F(FrameInputKeys, EveryTrackedKeyAndOnlyThose) {
  for (int32_t key : FrameTrackedKeys) {
    Step({key});
    Step({});
    EXPECT_TRUE(IsKeyReleased(key)) << key;
  }
  Step({SDLK_b, SDLK_z});
  Step({});
  EXPECT_FALSE(IsKeyReleased(SDLK_b));
  EXPECT_FALSE(IsKeyReleased(SDLK_z));
  // Values just outside the key array on either side must answer false.
  EXPECT_FALSE(IsKeyReleased(-1));
  EXPECT_FALSE(IsKeyReleased(FrameKeyCount));
}

TEST_F(FrameInputKeys, ButtonsAndCtrl) {
  Step({SDLK_RCTRL}, true);
  EXPECT_TRUE(FrameCtrlHeld);
  EXPECT_TRUE(FrameLeftHeld);
  EXPECT_FALSE(FramePreviousLeftHeld);
  Step({SDLK_LCTRL}, true);
  EXPECT_TRUE(FrameCtrlHeld);
  EXPECT_TRUE(FramePreviousLeftHeld);
  Step({}, false, true, true);
  EXPECT_FALSE(FrameCtrlHeld);
  EXPECT_FALSE(FrameLeftHeld);
  EXPECT_TRUE(FramePreviousLeftHeld);
  EXPECT_TRUE(FrameLeftClick);
  EXPECT_TRUE(FrameMiddleClick);
  Step({});
  EXPECT_FALSE(FrameLeftClick);
  EXPECT_FALSE(FrameMiddleClick);
  // Held and clicked are both set in this frame, so the clear has to drop both.
  Step({}, true, true);
  ClearFrameLeftButton();
  EXPECT_FALSE(FrameLeftHeld);
  EXPECT_FALSE(FrameLeftClick);
}

}  // namespace
