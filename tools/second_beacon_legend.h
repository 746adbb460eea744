#pragma once
// The legend of the second beacon's dye puzzle, drawn into the puzzle's background picture
// (data/ART/Chapter3/Beacon2/Minigame/BKG.png) inside the box that shows the legend's tip
// when clicked: a dark plate with a light rim and on it a small map of the 48 reservoirs,
// laid out as on the screen (stretched upwards to fill the plate, which is taller than
// the screen's shape, and keeps neighbours apart), each a small ellipse in the colour the engine tints a
// reservoir that holds its target (ColorTint), and the reservoirs that must stay empty
// as light rings round the plate's colour. Marks are drawn in the level's order, so a
// reservoir the screen draws over another covers it here too.
//
// Positions and targets come from the level's own table (levels/second_beacon_plan.h).
// Used by make_sample_images and by the test that reads the stored picture.
#include <cstdint>
#include <cmath>
#include <vector>

#include "levels/dye_reservoirs.h"
#include "levels/second_beacon_plan.h"

namespace second_beacon_legend {

// The picture the legend is drawn into: the background the level shows.
constexpr const char* kBackground = "DATA\\ART\\Chapter3\\Beacon2\\Minigame\\BKG.png";

// The sample's reservoir pictures (tools/content_art/second_beacon.txt): a mark lies at
// the centre of its reservoir's picture.
constexpr int kPieceWidth = 40, kPieceHeight = 32;
// The reservoirs' centres span x 20..942 and y 146..514 of the screen.
constexpr float kScaleX = 0.17f, kScaleY = 0.40f;
constexpr float kTopOfMap = 130.0f;  // the screen row the map's top stands for
constexpr int kMarginX = 4, kMarginY = 20;
constexpr int kRadiusX = 3, kRadiusY = 3;  // half a mark's width and height, in pixels
constexpr int kRim = 2;

struct TRgb {
  uint8_t r, g, b;
  bool operator==(const TRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
constexpr TRgb kPlate = {24, 22, 34};
constexpr TRgb kPlateRim = {214, 200, 150};
constexpr TRgb kEmptyRing = {230, 230, 230};

// The centre pixel of reservoir index's mark, in the background picture's pixels.
inline void MarkCentre(int index, int& x, int& y) {
  const TReservoirPlan& plan = kSecondBeaconReservoirs[index];
  x = static_cast<int>(kSecondBeaconLegend.left) + kMarginX +
      static_cast<int>(std::lround((plan.x + kPieceWidth / 2.0f) * kScaleX));
  y = static_cast<int>(kSecondBeaconLegend.top) + kMarginY +
      static_cast<int>(std::lround((plan.y + kPieceHeight / 2.0f - kTopOfMap) * kScaleY));
}

// Whether reservoir index's mark covers the pixel (x, y); `ring` answers whether that pixel
// is on the mark's rim (what an empty reservoir's mark draws).
inline bool MarkCovers(int index, int x, int y, bool* ring = nullptr) {
  int cx = 0, cy = 0;
  MarkCentre(index, cx, cy);
  const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
  const auto inside = [&](float rx, float ry) { return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0f; };
  if (!inside(kRadiusX + 0.5f, kRadiusY + 0.5f)) return false;
  if (ring != nullptr) *ring = !inside(kRadiusX - 0.5f, kRadiusY - 0.5f);
  return true;
}

// The colour of a target on the legend; false for one that must stay empty.
inline bool TargetColour(TColorType target, TRgb& colour) {
  float r = 0, g = 0, b = 0;
  if (target == TColorType::EEmpty || !ColorTint(target, r, g, b)) return false;
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
  colour = {byte(r), byte(g), byte(b)};
  return true;
}

// Draws the legend into an opaque RGBA picture (rows from the top) of the screen's size.
inline void Draw(std::vector<uint8_t>& rgba, int width, int height) {
  const auto put = [&](int x, int y, const TRgb& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
  };
  const int left = static_cast<int>(kSecondBeaconLegend.left), top = static_cast<int>(kSecondBeaconLegend.top);
  const int right = static_cast<int>(kSecondBeaconLegend.right), bottom = static_cast<int>(kSecondBeaconLegend.bottom);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const bool rim = x < left + kRim || y < top + kRim || x >= right - kRim || y >= bottom - kRim;
      put(x, y, rim ? kPlateRim : kPlate);
    }
  for (int index = 0; index < TSecondBeaconSaveState::kReservoirCount; ++index) {
    int cx = 0, cy = 0;
    MarkCentre(index, cx, cy);
    TRgb colour{};
    const bool filled = TargetColour(kSecondBeaconReservoirs[index].target, colour);
    for (int y = cy - kRadiusY - 1; y <= cy + kRadiusY + 1; ++y)
      for (int x = cx - kRadiusX - 1; x <= cx + kRadiusX + 1; ++x) {
        bool ring = false;
        if (!MarkCovers(index, x, y, &ring)) continue;
        if (filled) put(x, y, colour);
        else if (ring) put(x, y, kEmptyRing);
      }
  }
}

}  // namespace second_beacon_legend
