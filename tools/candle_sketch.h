#pragma once
// The candle solution sketch of the librarian's desk
// (data/ART/Chapter2/Library_Desk/DESK/vignettes/puzzle_solution/AMB_Sketch.png, 440 x 480):
// a cream sheet on which the desk's 28 candles are drawn where they stand on the desk, at
// 0.6 of its size, over the two loops their levers turn them along (the far loop a full
// line, the front loop dashed): a candle that must burn with its flame and a glow round
// it, one that must stay dark as a grey stub with its wick. The map lies in the middle of
// the sheet, round the part that answers a click (a circle of radius 155 about
// (223, 243)) and below the book's cover, which hides the sheet's top-left corner.
//
// The stops and the solution come from the desk's own tables (vignettes/desk_candles.h),
// so the sketch cannot drift from what the desk checks. Used by make_sample_images and by
// the test that reads the stored picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vignettes/desk_candles.h"
#include "opaque_pen.h"

namespace candle_sketch {

constexpr const char* kPicture = "data/ART/Chapter2/Library_Desk/DESK/vignettes/puzzle_solution/AMB_Sketch.png";
constexpr int kWidth = 440, kHeight = 480;

using opaque_pen::TRgb;
constexpr TRgb kPaper = {246, 237, 210};
constexpr TRgb kPaperRim = {178, 158, 122};
constexpr TRgb kLoopInk = {150, 120, 95};
constexpr TRgb kOutlineInk = {62, 46, 36};
constexpr TRgb kLitWax = {250, 244, 226};
constexpr TRgb kDarkWax = {140, 136, 132};
constexpr TRgb kFlame = {250, 160, 24};
constexpr TRgb kFlameCore = {255, 238, 130};
constexpr TRgb kGlow = {252, 224, 150};

// The desk's point (x, y) on the sheet: at 0.6 of its size, the stops' span (x 188..840,
// y 133..469) centred on the clickable circle's middle.
constexpr float kScale = 0.6f;
constexpr float kDeskLeft = 188.0f, kDeskTop = 133.0f;
constexpr float kMapLeft = 27.0f, kMapTop = 142.0f;
inline int SheetX(float deskX) { return static_cast<int>(std::lround(kMapLeft + (deskX - kDeskLeft) * kScale)); }
inline int SheetY(float deskY) { return static_cast<int>(std::lround(kMapTop + (deskY - kDeskTop) * kScale)); }

// A candle's mark about its stop's point (cx, cy) on the sheet: the stub from 2 above the
// point to 12 below it, 9 wide; the flame's middle 8 above the point, the glow a ring round
// it. The stub's middle is kWaxDrop below the point.
constexpr int kFlameRise = 8, kWaxDrop = 5;

template <class Put>
void DrawLoop(const Put& put, const TDeskStopPlace (&stops)[kDeskStopsPerLoop], bool dashed) {
  for (int i = 0; i < kDeskStopsPerLoop; ++i) {
    const TDeskStopPlace& a = stops[i];
    const TDeskStopPlace& b = stops[(i + 1) % kDeskStopsPerLoop];
    const float x0 = kMapLeft + (a.x - kDeskLeft) * kScale, y0 = kMapTop + (a.y - kDeskTop) * kScale;
    const float x1 = kMapLeft + (b.x - kDeskLeft) * kScale, y1 = kMapTop + (b.y - kDeskTop) * kScale;
    const int steps = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0)));
    for (int t = 0; t <= steps; ++t) {
      if (dashed && t % 6 >= 3) continue;
      const float f = steps > 0 ? static_cast<float>(t) / steps : 0.0f;
      put(static_cast<int>(std::lround(x0 + (x1 - x0) * f)), static_cast<int>(std::lround(y0 + (y1 - y0) * f)), kLoopInk);
    }
  }
}

template <class Put>
void DrawGlow(const Put& put, int cx, int cy) {
  const int fy = cy - kFlameRise;
  for (int y = fy - 12; y <= fy + 12; ++y)
    for (int x = cx - 12; x <= cx + 12; ++x) {
      const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - fy));
      if (d >= 8.0f && d <= 11.0f) put(x, y, kGlow);
    }
}

template <class Put>
void DrawStub(const Put& put, int cx, int cy, bool lit) {
  for (int y = cy - 2; y <= cy + 12; ++y)
    for (int x = cx - 4; x <= cx + 4; ++x) {
      const bool edge = x == cx - 4 || x == cx + 4 || y == cy - 2 || y == cy + 12;
      put(x, y, edge ? kOutlineInk : lit ? kLitWax : kDarkWax);
    }
  for (int y = cy - 5; y <= cy - 3; ++y) put(cx, y, kOutlineInk);  // the wick
}

// The flame: a drop pointing up over the wick, its core lighter.
template <class Put>
void DrawFlame(const Put& put, int cx, int cy) {
  const int fy = cy - kFlameRise;
  for (int y = fy - 7; y <= fy + 4; ++y)
    for (int x = cx - 4; x <= cx + 4; ++x) {
      const float dy = static_cast<float>(y - fy), dx = std::fabs(static_cast<float>(x - cx));
      const float half = dy >= 0 ? std::sqrt(std::max(0.0f, 16.0f - dy * dy)) : 4.0f + dy * 0.55f;  // round below, pointed above
      if (dx <= half) put(x, y, dx <= half - 2.0f && dy > -3 && dy < 3 ? kFlameCore : kFlame);
    }
  put(cx, fy, kFlame);
}

// Draws the whole sheet into an RGBA picture (rows from the top) of kWidth x kHeight.
inline void Draw(std::vector<uint8_t>& rgba, int width, int height) {
  const auto put = opaque_pen::Over(rgba, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(x, y, x < 3 || y < 3 || x >= width - 3 || y >= height - 3 ? kPaperRim : kPaper);
  DrawLoop(put, kFarLoopStops, false);
  DrawLoop(put, kFrontLoopStops, true);
  // Glows first, then every stub, then the flames: no candle's glow covers a neighbour.
  for (const TDeskSpot& spot : kDeskMustBeLit) DrawGlow(put, SheetX(spot.x), SheetY(spot.y));
  for (const TDeskSpot& spot : kDeskMustBeOut) DrawStub(put, SheetX(spot.x), SheetY(spot.y), false);
  for (const TDeskSpot& spot : kDeskMustBeLit) DrawStub(put, SheetX(spot.x), SheetY(spot.y), true);
  for (const TDeskSpot& spot : kDeskMustBeLit) DrawFlame(put, SheetX(spot.x), SheetY(spot.y));
}

}  // namespace candle_sketch
