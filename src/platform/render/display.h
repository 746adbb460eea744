#pragma once
// Small display operations around the window: gamma, stretch mode, window title and the
// system cursor.
//
// LEAST FORM. SetGamma, SetStretchMode, SetWindowTitle and ShowMouse do what they say.
// Cursors built from images do not exist on SDL 1.2 (the drawn cursor is used), so
// SetMouseCursor only records the slot and RenderMouse has nothing to apply. Screenshots,
// the window icon and the colour channels come with the display unit proper, which
// replaces this file.
#include <cstdint>
#include <string>

// Sets the display gamma (never below 0.25); SDL's answer, 0 or -1.
int32_t SetGamma(float gamma);
// The last value given to SetGamma.
float GetGamma();
// Letter-boxed (true) or filling the window (false); presents one cleared frame.
void SetStretchMode(bool keep);
bool GetStretchMode();
// Stores the title and shows it on the window.
void SetWindowTitle(const std::u16string& title);
// Shows or hides the system cursor (acts only on a change).
void ShowMouse(bool visible);
void SetMouseCursor(int32_t slot);
void RenderMouse();
