#pragma once
// The three dye powders of the second beacon, as the sample draws them: the icon (48 x 48,
// also the picture the engine hangs on the cursor while a powder is held) is a heap of the
// dye in a shallow wooden dish, shaded from its lit top left, grains of a lighter and a
// darker tone and a few loose specks on the rim. Each powder's giver in the puzzle's screen
// set has a picture of its own (64 x 64): the sample's giver plate, a disc in the colour of
// the giver every other screen set shows, with a dark well in its middle that holds the
// powder's icon, so that each giver shows the powder it hands out.
//
// Used by make_sample_images (the icons and the givers) and by the tests that read those
// pictures back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace dye_powders {

struct TDye {
  const char* name;  // as the engine names the powder's pictures: "Powder<name>_icon.png"
  const char* tool;  // the inventory item
  float r, g, b;
};
inline constexpr TDye kDyes[3] = {{"Red", "TOOL_TPFPowderRed", 0.86f, 0.12f, 0.10f},
                                  {"Yellow", "TOOL_TPFPowderYellow", 0.98f, 0.80f, 0.08f},
                                  {"Blue", "TOOL_TPFPowderBlue", 0.12f, 0.30f, 0.92f}};

constexpr int kIconSize = 48;

// An RGBA picture (rows from the top) that the powder is laid over.
struct TCanvas {
  int width, height;
  std::vector<uint8_t>& rgba;

  // Lays (r, g, b) at coverage a over the pixel at (x, y).
  void Over(int x, int y, float r, float g, float b, float a) const {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0f) return;
    uint8_t* q = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    const float under = q[3] / 255.0f, out = a + under * (1.0f - a);
    const auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : std::lround(v * 255)); };
    const auto mix = [&](float top, uint8_t below) { return (top * a + below / 255.0f * under * (1.0f - a)) / out; };
    const uint8_t r8 = byte(mix(r, q[0])), g8 = byte(mix(g, q[1])), b8 = byte(mix(b, q[2]));
    q[0] = r8, q[1] = g8, q[2] = b8, q[3] = byte(out);
  }

  // Fills the pixels of the box (x0, y0)-(x1, y1) where `inside` holds, four by four
  // samples a pixel, so that edges are smooth.
  template <typename Inside>
  void Fill(float x0, float y0, float x1, float y1, float r, float g, float b, Inside inside) const {
    for (int y = std::max(0, static_cast<int>(std::floor(y0))); y < std::min(height, static_cast<int>(std::ceil(y1))); ++y)
      for (int x = std::max(0, static_cast<int>(std::floor(x0))); x < std::min(width, static_cast<int>(std::ceil(x1))); ++x) {
        int hits = 0;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i) hits += inside(x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f) ? 1 : 0;
        Over(x, y, r, g, b, hits / 16.0f);
      }
  }
};

// A small repeatable noise in [0, 1) for the powder's grains.
inline float Grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65536.0f;
}

// Lays the powder's icon over the canvas with its top-left corner at (left, top); the grains
// follow the icon's own pixels, so every copy looks the same.
inline void DrawIcon(const TCanvas& canvas, const TDye& dye, int left, int top) {
  const auto fill = [&](float x0, float y0, float x1, float y1, float r, float g, float b, auto inside) {
    canvas.Fill(x0 + left, y0 + top, x1 + left, y1 + top, r, g, b,
                [&](float x, float y) { return inside(x - left, y - top); });
  };
  // The dish: the lower half of an ellipse, its rim a darker band.
  fill(2, 26, 46, 44, 0.45f, 0.28f, 0.14f, [](float x, float y) {
    const float dx = (x - 24) / 21, dy = (y - 31) / 12;
    return y >= 31 && dx * dx + dy * dy <= 1;
  });
  fill(2, 26, 46, 36, 0.30f, 0.18f, 0.08f, [](float x, float y) {
    const float dx = (x - 24) / 21, dy = (y - 31) / 4.5f;
    return dx * dx + dy * dy <= 1;
  });
  // The heap: a dome over the rim, shaded towards the lower right, with grains.
  for (int y = 4; y < 35; ++y)
    for (int x = 4; x < 44; ++x) {
      const float dx = (x + 0.5f - 24) / 19, dy = (y + 0.5f - 33) / 23;
      const float d = dx * dx + dy * dy;
      if (d > 1 || y > 33) continue;
      // 1.1 at the lit top left down to 0.8 at the lower right.
      const float shade = std::clamp(0.5f + 0.35f * dx + 0.35f * ((y - 10) / 24.0f - 0.5f), 0.0f, 1.0f);
      const float light = 1.1f - 0.3f * shade;
      const float grain = Grain(x, y);
      const float tone = light * (grain < 0.12f ? 0.7f : grain > 0.9f ? 1.25f : 1.0f);
      const float lift = grain > 0.9f ? 0.1f : 0.0f;
      canvas.Over(left + x, top + y, std::min(1.0f, dye.r * tone + lift), std::min(1.0f, dye.g * tone + lift),
                  std::min(1.0f, dye.b * tone + lift), d > 0.92f ? 0.6f : 1.0f);
    }
  // Loose specks on the dish's rim and beside it.
  for (const auto& [x, y] : {std::pair{6, 33}, {9, 36}, {40, 34}, {43, 31}, {37, 38}, {12, 39}})
    canvas.Over(left + x, top + y, dye.r, dye.g, dye.b, 1.0f);
}

// A point of the heap's middle, in the icon's pixels: where the dye shows plainest.
constexpr int kHeapX = 22, kHeapY = 22;

// The picture of the sample's other givers (a placeholder disc, tools/content_art), whose
// colour a powder's giver plate takes.
constexpr const char* kSharedGiver = "data/Art/levels/tool_giver.png";

// A powder's giver: its size, where the icon lies on it (centred) and the well's radius,
// which holds the whole heap and dish with a few pixels to spare.
constexpr int kGiverSize = 64;
constexpr int kGiverIconLeft = (kGiverSize - kIconSize) / 2, kGiverIconTop = (kGiverSize - kIconSize) / 2;
constexpr float kWellRadius = 25.5f;

// Draws the giver of the dye onto a clear canvas of kGiverSize: the plate, a disc filling
// the picture in the colour (r, g, b) of the sample's giver; a darker band at the well's
// edge; the well, the plate's colour at a fifth; and the powder's icon in the middle.
inline void DrawGiver(const TCanvas& canvas, const TDye& dye, float r, float g, float b) {
  const float middle = kGiverSize / 2.0f;
  const auto within = [middle](float radius) {
    return [middle, radius](float x, float y) { return std::hypot(x - middle, y - middle) <= radius; };
  };
  canvas.Fill(0, 0, kGiverSize, kGiverSize, r, g, b, within(middle));
  canvas.Fill(0, 0, kGiverSize, kGiverSize, r * 0.55f, g * 0.55f, b * 0.55f, within(kWellRadius + 1.5f));
  canvas.Fill(0, 0, kGiverSize, kGiverSize, r * 0.2f, g * 0.2f, b * 0.2f, within(kWellRadius));
  DrawIcon(canvas, dye, kGiverIconLeft, kGiverIconTop);
}

}  // namespace dye_powders
