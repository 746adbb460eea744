#pragma once
// The software back end's picture: where its drawing goes (the screen surface's pixels or
// a render-target sprite's planes). 24-bit, 3 bytes per pixel (blue, green, red).
#include <cstdint>

extern uint8_t* FramePixels;  // first byte of the picture drawing goes to
extern uint8_t* FrameAlpha;  // alpha plane of a render-target sprite
extern int32_t FramePitch;  // bytes from one row of FramePixels to the next
extern uint8_t* ScreenPixels;  // the screen surface's pixels of the current frame
// The rendering rectangle in pixels of the current target; the software rasteriser clips
// to it.
extern int32_t RenderRectLeft, RenderRectTop, RenderRectRight, RenderRectBottom;
