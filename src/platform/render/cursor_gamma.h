#pragma once
// Small display operations around the window: mouse cursors made from images, display
// gamma, the stretch mode (letter-box or fill the window), the colour channels written,
// the window title and icon, and screenshots.
//
// SDL 1.2 builds no colour cursors from 32-bit images, so building an image cursor always
// fails here: the failure is logged, AlphaCursors goes false, and the game draws its
// cursor itself from the slot's sprite.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "platform/render/sprite.h"

struct TCursorSlot {
  TSprite Sprite;  // the cursor image with its colour and alpha data
  uintptr_t handle = 0;  // the system cursor built from the image; 0 when none
  int32_t safeID = 0;  // a classic system cursor given by the caller; 0 when none
};

constexpr int32_t CursorSlotCount = 32;

extern TCursorSlot CursorSlots[CursorSlotCount];
extern int32_t CurrentCursor;
extern bool MouseVisible;
// Image cursors may be used; a failed cursor load clears it for the rest of the run.
extern bool AlphaCursors;
// Image cursors are always used.
extern bool VistaOrLater;
// The last value given to SetGamma, before limiting.
extern float DisplayGamma;
// The cursor RenderMouse applied last: an image cursor's handle or a classic cursor id.
extern uintptr_t AppliedCursor;

void ShowMouse(bool visible);
void SetMouseCursor(int32_t index);
// Applies the current slot's cursor while the mouse is visible.
void RenderMouse();
// Loads the image (PNG, or a JPEG with its alpha image) into the slot's sprite and builds
// the slot's cursor from it.
bool LoadMouseCursor(const std::string& fileName, int32_t slot, int32_t classicCursor, int32_t width, int32_t height,
                     int32_t hotspotX, int32_t hotspotY);
bool LoadMouseCursor(const TSprite& sprite, int32_t slot, int32_t classicCursor, int32_t width, int32_t height,
                     int32_t hotspotX, int32_t hotspotY);

float GetGamma();
// Applies the gamma (never below 0.25) to the three channels; SDL's answer, 0 or -1.
int32_t SetGamma(float gamma);

// Letter-boxed (true) or filling the window (false); presents one cleared frame and
// resets the rendering rectangle to the whole picture.
void SetStretchMode(bool keep);
bool GetStretchMode();

// Which colour channels are written.
void SetVideoFilter(bool red, bool green, bool blue);

void SetWindowTitle(const std::u16string& title);
// A file that does not load leaves the icon as it was.
void SetWindowIcon(const std::string& fileName);
// Saves the top-left 1,024 x 768 pixels of the window's picture as a 32-bit BMP file; an
// empty name saves "ScreenShot_" + the tick count + ".bmp" in the temporary folder. The
// folder is created. Throws std::runtime_error when the file cannot be written.
void TakeScreenShot(std::string fileName);
