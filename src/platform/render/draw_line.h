#pragma once
// Lines in the design screen's normalised coordinates, for the debug outlines of vectors,
// hit volumes and emitter shapes; and the image the Direct3D 9 back end draws lines with.
#include <cstdint>

#include "platform/render/sprite.h"

// The line image ("data\Art\line.png"), loaded with the game's global data before any
// line is drawn. Direct3D 9 lines are drawn with its texture.
extern TSprite LineSprite;

// End points as fractions of the design screen (x / 1024, y / 768), at depth 1.
void DrawLine(float x1, float y1, float x2, float y2, uint8_t red, uint8_t green, uint8_t blue, float alpha);
