/*
 * Holds the shared target state; the rasteriser draws nothing while FramePixels is null.
 */
#include "platform/render/software_frame.h"

uint8_t* FramePixels = nullptr;
uint8_t* FrameAlpha = nullptr;
int32_t FramePitch = 0;
uint8_t* ScreenPixels = nullptr;
int32_t RenderRectLeft = 0, RenderRectTop = 0, RenderRectRight = 0, RenderRectBottom = 0;
