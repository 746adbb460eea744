#pragma once
// What the sample's drawn sheets share: a colour, and a pen that puts it into an opaque
// RGBA picture (rows from the top), one pixel at a time, clipped to the picture.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace opaque_pen {

struct TRgb {
  uint8_t r, g, b;
  bool operator==(const TRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A pen over rgba, a picture of width x height: pen(x, y, colour) makes that pixel the
// colour, opaque; a pixel outside the picture is left alone.
inline auto Over(std::vector<uint8_t>& rgba, int width, int height) {
  return [&rgba, width, height](int x, int y, const TRgb& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
  };
}

}  // namespace opaque_pen
