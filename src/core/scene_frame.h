#pragma once
// The scene screen's frame (screen 2): the world's update and the scene's render.
//
// LEAST FORM: the update sets the world click from this frame's left press and steps
// the world (or a cut-scene playing over the scene) while the window is active; the
// render draws the current location's
// backdrop (its main-layer visual, placed at the location's background offset) and,
// in layer and z-order, each visible item of that location with its current animation's
// current cell, centred on the item's stored position at its stored size, alpha and tint
// (its angle is not applied). The scene screen frame and scene rendering proper replace
// this file.
void ManageGameFrame();
void RenderGameFrame();
