#pragma once
// The window services the renderer needs from the operating system, on SDL 1.2: the
// desktop's size and colour depth, where the next window opens, its title, minimising it,
// its native handle, message boxes and the screen saver.
#include <cstdint>
#include <string>

// The desktop's size in pixels. SDL reports it only before the first video mode is set,
// so the first reading is kept and returned while a mode is set. Starts SDL's video
// subsystem when it is not running. 0 x 0 when the size is unknown: SDL's video cannot
// start, or its driver has no desktop (the dummy driver).
void QueryDesktopSize(int32_t& width, int32_t& height);
// Bits per pixel of the desktop's display mode (0 when unknown).
int32_t QueryDesktopBitsPerPixel();

// The position of the next window SDL opens (the SDL_VIDEO_WINDOW_POS variable).
void SetNextWindowPosition(int32_t x, int32_t y);
// The window's title, as UTF-8 for the window manager.
void SetWindowCaption(const std::string& utf8Title);
// Minimises the window (nothing when there is none).
void IconifyWindow();
// The native handle of the SDL window (the X11 window id), 0 when there is none.
uintptr_t NativeWindowHandle();

// A message box: written to standard error and to the log as an error line.
void ShowMessageBox(const std::string& text, const std::string& caption);

// Whether the screen saver may run while the game's window is open.
bool IsScreenSaverActive();
// Allows or forbids the screen saver; SDL applies it when its video subsystem starts.
void SetScreenSaverActive(bool active);
