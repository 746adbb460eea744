#pragma once
// The mouse cursor the player sees, drawn once per rendered frame, and the nodes that
// ride on the cursor layer.
//
// LEAST FORM of the cursor unit: RenderItemCursor draws the game's own cursor sets (the
// hardware-cursor option selects the system cursor instead); RenderCursorAndLens draws
// the pointer, or nothing while a move or a screen-set change runs. The choice of the
// cursor by the item or node under the mouse and the held item's rules come with the
// cursor unit proper, which replaces this file.
#include <cstdint>

// The frame of a software set shown at a time (ms): the nearest whole number (halves
// to even) of time / frameDelay, modulo the frame count.
int32_t CursorFrameAt(float timeMs, int32_t frameDelay, int32_t frames);
void RenderItemCursor(int32_t kind);
void RenderCursorAndLens();
// Takes every node off the cursor layer without freeing it.
void ClearNodeOnCursor();
