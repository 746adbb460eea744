#pragma once
// The scene screen's frame (screen 2): around the world update it decides whether the
// mouse may act on the world, runs the fade and the switch to another screen set that a
// script asked for, the completion screens, the rules that put a held item back into the
// toolbar, and the end of a move between two locations. Its render draws the scene (or
// the cut-scene playing over it). Main thread only.
#include <string>

class TInventoryItem;

// The screen-set file a script asked to go to; empty when none. The location asked for
// with it is the level reader's nextLocationName.
extern std::string NextScreenSetFile;
// Set with the next file; while it is not empty the scene asks for the closing fade that
// precedes the change. Screen code 102 empties it.
extern std::string PendingFadeTarget;
// Set when a screen-set change has been carried out; once the opening fade is over it
// clears itself and ScreenSetChangePending.
extern bool SwitchFadeIn;
// In this frame an item was on the cursor, the scene was interactive and the left button
// was held.
extern bool HeldItemPressed;
// Seconds of the running move between two locations (its progress is MoveProgress); a
// move of 0 seconds or less ends in the next frame.
extern float MoveDuration;

// The part of the design screen at and below y = 641 belongs to the toolbar.
constexpr float ToolbarZoneTop = 641.0f / 768.0f;

void ManageGameFrame();
void RenderGameFrame();

// Shows the toolbar so that the item can fly back into it from the design-screen point
// (x, y); stackItem: to the slot that already shows an item of its name.
void SendToolToBar(TInventoryItem* item, float x, float y, bool stackItem);
// The same from the mouse position.
void SendToolToBar(TInventoryItem* item, bool stackItem);
