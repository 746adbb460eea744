#pragma once
// A sign that a screen of the real program shows: the colour of one of its pixels, read
// back from the display. Include it after program_process.h (Xlib and RootPixel).
#include <string>

#include "../tools/placeholder_art.h"

struct TSign {
  const char* what;
  int x, y;
  Rgb colour;
  int tolerance;
};

// The plain colour of a placeholder picture of the sample, known from its path.
inline Rgb PictureColour(const std::string& path) {
  const placeholder_art::TPixel c = placeholder_art::ColourFromPath(path);
  return {c.r, c.g, c.b};
}

inline bool SignShows(Display* display, const TSign& sign) {
  return Near(RootPixel(display, sign.x, sign.y), sign.colour.r, sign.colour.g, sign.colour.b, sign.tolerance);
}

// What a failed wait for the sign saw instead.
inline std::string SignSeen(Display* display, const TSign& sign) {
  const Rgb c = RootPixel(display, sign.x, sign.y);
  return std::string(sign.what) + " not shown: (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
         std::to_string(c.b) + ") at (" + std::to_string(sign.x) + ", " + std::to_string(sign.y) + ")";
}
