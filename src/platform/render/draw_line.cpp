/*
 * Forwards lines to RenderLine at depth 1 and holds the shared line image.
 */
#include "platform/render/draw_line.h"

#include "platform/render/frame_draw.h"

TSprite LineSprite;

void DrawLine(float x1, float y1, float x2, float y2, uint8_t red, uint8_t green, uint8_t blue, float alpha) {
  RenderLine(x1, y1, x2, y2, red, green, blue, alpha, 1.0f, 1.0f);
}
