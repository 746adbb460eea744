#pragma once
// What the program tests of the close-ups read back from the display: whether a point, or
// some point of a box, shows a placeholder picture's colour. Include it after
// core/program_process.h (it uses that header's X11 connection and pixel reads).
#include "../tools/placeholder_art.h"

namespace program_pictures {

struct Point {
  int x, y;
};

// Whether the point shows the colour (scaled, for a picture under the close-ups' veil).
inline bool Shows(Display* display, Point at, const placeholder_art::TPixel& c, float scale = 1.0f) {
  return Near(RootPixel(display, at.x, at.y), static_cast<int>(c.r * scale), static_cast<int>(c.g * scale),
              static_cast<int>(c.b * scale), 16);
}

// How many pixels of the box show the colour, counting up to `enough` (one read of the
// whole box).
inline int CountInBox(Display* display, Point from, Point to, const Rgb& c, int enough) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), from.x, from.y, static_cast<unsigned>(to.x - from.x + 1),
                            static_cast<unsigned>(to.y - from.y + 1), AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  int count = 0;
  for (int y = 0; y <= to.y - from.y && count < enough; ++y)
    for (int x = 0; x <= to.x - from.x && count < enough; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const Rgb at{static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255), static_cast<int>(pixel & 255)};
      if (Near(at, c.r, c.g, c.b, 16)) ++count;
    }
  XDestroyImage(image);
  return count;
}

// Whether some pixel of the box shows the colour.
inline bool ShowsInBox(Display* display, Point from, Point to, const Rgb& c) { return CountInBox(display, from, to, c, 1) > 0; }

}  // namespace program_pictures
