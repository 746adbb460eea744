#pragma once
// The scene screen's frame (screen 2): the world's update and the scene's render.
//
// LEAST FORM: the update does nothing yet and the render draws nothing; the scene
// screen frame proper replaces this file.
void ManageGameFrame();
void RenderGameFrame();
