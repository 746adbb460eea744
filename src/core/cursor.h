#pragma once
// The mouse cursor the player sees, chosen and drawn once per rendered frame, and the
// nodes that ride on the cursor layer (the picture of the held item).
//
// The shape follows what lies under the mouse: a scene node that takes the mouse gives
// its own cursor kind, otherwise the item under the mouse gives its kind, a dialog gives
// the pointer. The game draws its own animated cursor sets; with the hardware-cursor
// option on it selects the platform's cursor slot of the kind instead, but only while
// every slot could be built. SDL 1.2 builds no colour system cursors, so the slots stay
// unusable and the game goes on drawing its own cursor, whatever the option says (the
// option itself is kept as the player set it). Main thread only.
#include <cstdint>
#include <string>

class TBaseSceneNode;

// The hardware-cursor option is on and the system cursors could all be built: the
// system cursor is shown and follows the cursor kinds instead of the drawn one.
bool HardwareCursorInUse();
// The frame of a software set shown at a time (ms): the nearest whole number (halves
// to even) of time / frameDelay, modulo the frame count.
int32_t CursorFrameAt(float timeMs, int32_t frameDelay, int32_t frames);
// Draws the cursor of a kind (1..17; other kinds draw nothing), unless a scene node
// under the mouse gives its own kind (0 there means the pointer). Nothing is drawn
// before the global data has turned the cursor drawing on. The talk cursor is not drawn
// while an item is held.
void RenderItemCursor(int32_t kind);
// The scene's cursor: the pointer while a dialog is up; nothing during a move between
// locations or a screen-set change, over the dialog box, or while a held item hides the
// cursor (its own picture then rides on the cursor layer, also while the red ring shows);
// otherwise the cursor kind of the item under the mouse.
void RenderCursorAndLens();
// No lens has a picture: nothing is drawn.
void RenderLensContents();
// Hangs the node under the cursor layer, so it follows the mouse.
void AttachNodeToCursor(TBaseSceneNode* node);
// Takes every node off the cursor layer without freeing it.
void ClearNodeOnCursor();
// The name of the current profile's held item; "" when nothing is held.
std::string GetItemNameOnCursor();
// Whether the mouse moved since the previous sample by a squared distance of at least 3
// design units (a drag rather than a click).
bool HasMouseMoved();
