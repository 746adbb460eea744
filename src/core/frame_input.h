#pragma once
// The frame input state: once per frame the main loop turns the input layer's raw state
// into the values the rest of the game reads: the mouse as 0..1 fractions of the visible
// picture, the left button now and in the last frame, this frame's left and middle
// clicks, and the keys released during this frame. Main thread only; plain data.
#include <cstdint>

struct TMouse;

// Mouse position over the visible picture, 0..1 (0 = left or top edge).
extern float FrameMouseX;
extern float FrameMouseY;
extern bool FrameLeftHeld;
extern bool FramePreviousLeftHeld;
// The left or middle button went up during this frame.
extern bool FrameLeftClick;
extern bool FrameMiddleClick;
// Escape was not held in the previous frame and is held now.
extern bool FrameEscapePressed;
// Either Ctrl key is held now.
extern bool FrameCtrlHeld;

// Keys that carry a released flag, by SDL key code: a c d h i m o p r s t, the
// back-quote, q and Escape.
constexpr int32_t FrameKeyCount = 323;  // SDLK_LAST of SDL 1.2
extern const int32_t FrameTrackedKeys[14];
// The key was held in the previous frame and is not held now (tracked keys only).
extern bool FrameKeyReleased[FrameKeyCount];
extern bool FrameKeyHeldLastFrame[FrameKeyCount];
bool IsKeyReleased(int32_t sdlKey);

// The mouse position over the picture for a pointer at pixel (x, y) of a window of
// width x height pixels whose picture takes the horizontal fraction stretchRatio of it
// (1 when no side bars are shown). Only side bars are corrected.
void FrameMousePosition(int32_t x, int32_t y, int32_t width, int32_t height, float stretchRatio, float& mouseX,
                        float& mouseY);

// One frame's bookkeeping from its inputs: the mouse sample, the window and picture
// size, the input layer's left and middle release edges, and which keys are held now
// (indexed by SDL key code; entries below FrameKeyCount).
void StepFrameInput(const TMouse& sample, int32_t width, int32_t height, float stretchRatio, bool leftReleased,
                    bool middleReleased, const bool* keysHeldNow);

// The main loop's step: reads the input layer and the renderer and calls StepFrameInput.
void UpdateFrameInput();

// Launching a screen forgets the left button's state and click.
void ClearFrameLeftButton();
