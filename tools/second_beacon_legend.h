#pragma once
// The board and the legend of the second beacon's dye puzzle, drawn into the puzzle's
// background picture (data/ART/Chapter3/Beacon2/Minigame/BKG.png). The board is a plain
// neutral grey: a held powder hangs on the cursor half see-through, and over a grey its dye
// keeps its own hue (over a coloured board the yellow would read orange and the blue
// violet, themselves colours of the puzzle). On it: the board's pipes, reservoir outlines
// and gates (DrawBoard), the two drains as dark grates instead of outlines, and inside the
// box that shows the legend's tip when clicked the legend: a dark plate with a light rim
// and on it a small map of the 48 reservoirs, laid out as on the screen and in the board's
// own proportions (one scale across and down, as wide as the plate allows, the map in the
// plate's middle), each a small flat ellipse in the colour the engine tints a reservoir
// that holds its target (ColorTint), and the reservoirs that must stay empty as light
// rings round the plate's colour. The marks are flat so that the board's closest
// neighbours (13 to 21 pixels apart on the screen) stay apart on the map. Marks are drawn
// in the level's order, so a reservoir the screen draws over another covers it here too.
//
// Positions and targets come from the level's own table (levels/second_beacon_plan.h).
// Used by make_sample_images and by the test that reads the stored picture.
#include <cstdint>
#include <cmath>
#include <vector>

#include "levels/dye_reservoirs.h"
#include "levels/second_beacon_plan.h"
#include "opaque_pen.h"

namespace second_beacon_legend {

// The picture the legend is drawn into: the background the level shows.
constexpr const char* kBackground = "DATA\\ART\\Chapter3\\Beacon2\\Minigame\\BKG.png";

// The sample's reservoir pictures (tools/content_art/second_beacon.txt): a mark lies at
// the centre of what its reservoir's picture draws.
constexpr int kPieceWidth = 40, kPieceHeight = 32;
// The pieces the sample draws only a part of: reservoir index and the part's left, top,
// width and height in the picture's pixels (the same parts as the manifest's lines). The
// three powder bases (1 to 3), always shown, draw the middle their gates leave free: each
// base's part stays a pixel clear of its gates' rings, and its middle, where a click takes
// the powder, lies outside every gate's hit circle. Pieces 26 and 28, which the screen puts
// almost on one another, draw a band each.
struct TPiecePart {
  int index, left, top, width, height;
};
constexpr TPiecePart kPieceParts[] = {
    {0, 10, 12, 30, 14}, {1, 10, 2, 26, 30}, {2, 10, 12, 30, 14}, {25, 0, 0, 40, 16}, {27, 0, 16, 40, 16}};
// The part reservoir index's piece draws: its own, or the whole picture.
inline TPiecePart PartOf(int index) {
  for (const TPiecePart& part : kPieceParts)
    if (part.index == index) return part;
  return {index, 0, 0, kPieceWidth, kPieceHeight};
}
inline float PieceMiddleX(int index) {
  const TPiecePart part = PartOf(index);
  return static_cast<float>(part.left) + static_cast<float>(part.width) / 2.0f;
}
inline float PieceMiddleY(int index) {
  const TPiecePart part = PartOf(index);
  return static_cast<float>(part.top) + static_cast<float>(part.height) / 2.0f;
}
// The middles of what the reservoirs' pieces draw span x 20..942 and y 146..514 of the
// screen: at one scale, 163 by 65 pixels of the plate.
constexpr float kScale = 0.177f;
constexpr float kLeftOfMap = 20.0f, kTopOfMap = 146.0f;  // the screen point the map's corner stands for
constexpr int kMarginX = 4, kMarginY = 62;                // the map's corner on the plate
constexpr int kRadiusX = 2, kRadiusY = 1;                 // half a mark's width and height, in pixels
constexpr int kRim = 2;

using opaque_pen::TRgb;
constexpr TRgb kPlate = {24, 22, 34};
constexpr TRgb kPlateRim = {214, 200, 150};
constexpr TRgb kEmptyRing = {230, 230, 230};

// The centre pixel of reservoir index's mark, in the background picture's pixels.
inline void MarkCentre(int index, int& x, int& y) {
  const TReservoirPlan& plan = kSecondBeaconReservoirs[index];
  x = static_cast<int>(kSecondBeaconLegend.left) + kMarginX +
      static_cast<int>(std::lround((plan.x + PieceMiddleX(index) - kLeftOfMap) * kScale));
  y = static_cast<int>(kSecondBeaconLegend.top) + kMarginY +
      static_cast<int>(std::lround((plan.y + PieceMiddleY(index) - kTopOfMap) * kScale));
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

// The board under the pieces, every colour of it a grey (red, green and blue alike): the
// pipes from each gate to the two reservoirs it joins, the outline of each reservoir's
// piece (an empty reservoir shows no piece) and each gate as a dark ring round the middle
// of its hit circle, so the player sees what to click.
constexpr TRgb kBoard = {178, 178, 178};
constexpr TRgb kPipe = {120, 120, 120};
constexpr TRgb kOutline = {250, 250, 250};
constexpr TRgb kGate = {40, 40, 40};

// The two drains (reservoirs 32 and 33, left and right of the middle), where a dye that
// flows in is lost: a dark grate over the reservoir's place, light bars across a dark hole
// with a mid-grey rim, nothing like the outlines of the others.
constexpr int kDrainIds[2] = {32, 33};
constexpr TRgb kDrainHole = {22, 22, 24};
constexpr TRgb kDrainBar = {150, 150, 150};
constexpr TRgb kDrainRim = {90, 90, 90};
inline bool IsDrain(int index) { return index + 1 == kDrainIds[0] || index + 1 == kDrainIds[1]; }

// The part of a drain's grate at (x, y), in the reservoir picture's own pixels: its rim,
// one of its bars (four upright, one across) or the hole between them.
inline TRgb DrainAt(int x, int y) {
  const int w = kPieceWidth, h = kPieceHeight;
  if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return kDrainRim;
  const bool upright = x >= 6 && x < w - 6 && (x - 6) % 7 < 2;
  const bool across = y == h / 2 || y == h / 2 - 1;
  return upright || across ? kDrainBar : kDrainHole;
}

constexpr float kGateInner = 5.5f, kGateOuter = 9.0f;  // the ring's radii, in pixels

// The middle of what reservoir id's piece draws, in screen pixels.
inline void PieceMiddle(int32_t id, float& x, float& y) {
  const TReservoirPlan& plan = kSecondBeaconReservoirs[id - 1];
  x = plan.x + PieceMiddleX(id - 1);
  y = plan.y + PieceMiddleY(id - 1);
}

// The top row and left column of what reservoir index's piece draws, in screen pixels.
inline int PieceTop(int index) { return static_cast<int>(kSecondBeaconReservoirs[index].y) + PartOf(index).top; }
inline int PieceLeft(int index) { return static_cast<int>(kSecondBeaconReservoirs[index].x) + PartOf(index).left; }

// Whether the pixel (x, y) lies on gate index's ring.
inline bool GateCovers(int index, int x, int y) {
  const TGatePlan& gate = kSecondBeaconGates[index];
  const float d = std::hypot(x + 0.5f - gate.x, y + 0.5f - gate.y);
  return d >= kGateInner && d <= kGateOuter;
}

template <class Put>
void DrawBoard(const Put& put) {
  for (const TGatePlan& gate : kSecondBeaconGates)
    for (int32_t end : {gate.first, gate.second}) {
      float ex = 0, ey = 0;
      PieceMiddle(end, ex, ey);
      const float steps = std::ceil(std::hypot(ex - gate.x, ey - gate.y));
      for (float t = 0; t <= steps; ++t) {
        const float px = gate.x + (ex - gate.x) * t / std::fmax(steps, 1.0f);
        const float py = gate.y + (ey - gate.y) * t / std::fmax(steps, 1.0f);
        put(static_cast<int>(px), static_cast<int>(py), kPipe);
        put(static_cast<int>(px) + 1, static_cast<int>(py), kPipe);
      }
    }
  for (int index = 0; index < TSecondBeaconSaveState::kReservoirCount; ++index) {
    if (IsDrain(index)) {
      for (int y = 0; y < kPieceHeight; ++y)
        for (int x = 0; x < kPieceWidth; ++x) put(PieceLeft(index) + x, PieceTop(index) + y, DrainAt(x, y));
      continue;
    }
    const int left = PieceLeft(index), right = left + PartOf(index).width - 1;
    const int top = PieceTop(index), bottom = top + PartOf(index).height - 1;
    for (int x = left; x <= right; ++x) put(x, top, kOutline), put(x, bottom, kOutline);
    for (int y = top; y <= bottom; ++y) put(left, y, kOutline), put(right, y, kOutline);
  }
  for (int index = 0; index < kSecondBeaconGateCount; ++index) {
    const TGatePlan& gate = kSecondBeaconGates[index];
    for (int y = static_cast<int>(gate.y - kGateOuter) - 1; y <= static_cast<int>(gate.y + kGateOuter) + 1; ++y)
      for (int x = static_cast<int>(gate.x - kGateOuter) - 1; x <= static_cast<int>(gate.x + kGateOuter) + 1; ++x)
        if (GateCovers(index, x, y)) put(x, y, kGate);
  }
}

// Draws the board and the legend into an opaque RGBA picture (rows from the top) of the
// screen's size.
inline void Draw(std::vector<uint8_t>& rgba, int width, int height) {
  const auto put = opaque_pen::Over(rgba, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(x, y, kBoard);
  DrawBoard(put);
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
