#pragma once
// Frames: opening one, clearing it and presenting it.
//
// LEAST FORM. Only the frame bracket and the clear exist yet, for the OpenGL and software
// back ends (the Direct3D 9 stand-in is never selected at run time): BeginRendering
// readies the frame, ClearScreen fills the whole window, EndRendering presents it. Clip
// rectangles and simple sprite drawing come with the frame-drawing unit proper, which
// replaces this file. Every call does nothing while no back end runs.
void BeginRendering();
void EndRendering();
// Colour components 0..1.
void ClearScreen(float red, float green, float blue, float alpha);
// How many frames EndRendering has presented since the process started.
unsigned long PresentedFrameCount();
