// Draws the sample data's pictures as raw RGBA files (8 bits per channel, rows from the
// top): make_sample_images <output folder>. make-sample-images.sh turns them into the
// PNG and JPEG files of sample/.
//
//   loading_cursor.rgba  32 x 32    a spinner of eight dots on a transparent ground
//   splash0.rgba         1024 x 768 a dusk sky over rolling hills with a moon
//   splash1.rgba         1024 x 768 a green-gold dawn with a drawn quill
//   paused_bg.rgba       1024 x 768 a dimmed veil with a pause sign
//   black.rgba 8 x 8, white.rgba 16 x 16  plain sheets; line.rgba 8 x 8 white
//   ring.rgba            128 x 128  the smart-guide ring
//   dialog_circle.rgba   256 x 256  the frame of the dialogs' lit window: a soft gold rim
//   sparkle.rgba         32 x 32    a glint: a four-pointed star with a glow
//   achievement_bg.rgba  420 x 72   the achievement banner: a dark plate, gold rim
//   study.rgba, garden.rgba, attic.rgba  1024 x 768  the sample's three scenes; the top
//                        150 rows of each sky are plain, the study's a teal (20, 90, 110)
//   quill.rgba 96 x 96, lamp.rgba 64 x 128, brazier.rgba 64 x 128, key.rgba 2 cells of 64 x 64, bell.rgba
//                        64 x 80  scene items
//   gate.rgba 64 x 64, note.rgba 96 x 96, reel.rgba 64 x 80  the study's garden gate, note
//                        and film reel
//   uibar_*.rgba         the toolbar: its background (1024 x 127), the lock closed and
//                        open (28 x 32), their glows (40 x 40), the smart guide's scarf
//                        (130 x 28) and the portrait's highlight (80 x 90)
//   study_window.rgba 1024 x 768 (clear window panes), night_sky.rgba 1024 x 768,
//   moon.rgba 48 x 48, cards.rgba 3 cells of 120 x 160, candle.rgba 2 x 2 cells of
//   48 x 96, weight.rgba 40 x 140, door.rgba 80 x 180, alcove.rgba 1024 x 768
//                        the study's show pieces for the scene drawing
//   chest.rgba           2 cells of 80 x 64  the study's chest, shut and open
//   inv_quill_icon.rgba, inv_key_icon1..3.rgba, inv_key_cursor.rgba  64 x 64  the
//                        inventory pictures of the study's findable items
//   uibar_arrow_over.rgba 24 x 24  the inventory strip's paging arrow, pointing right
//   help_bg_<en|fr>.rgba 1024 x 768, help_back_<en|fr>.rgba 200 x 60  the help page (its
//                        colour with the way out lettered on a plate, and a plate for the
//                        help that make-sample-images.sh letters) and the way out's plate lit
//   title_bg.rgba        1024 x 768 the title's picture: its placeholder colour, unlettered
//   profile_bg_<en|fr>.rgba 210 x 360  the profile page: its placeholder panel with the New
//                        and Delete buttons' words framed where the buttons are hit
//   language_<en|fr>.rgba 150 x 30  a language's entry on the language page: a plate over
//                        the rollover's drawn part and a flag, its name lettered by
//                        make-sample-images.sh
//   cursor_<name>_<w>x<h>.rgba      a cursor of every kind at its size: an arrow for the
//                        pointer, a hand, and a disc with a sign for the others
//   guide_<task>-<step>.rgba 400 x 300  the smart guide's picture of each step of the
//                        sample's task list, drawn from the study's pieces, unlettered
//   powder_<red|yellow|blue>_icon.rgba, powder_<colour>_add.rgba 48 x 48  the dye powders'
//                        icon (a heap of the dye in a dish) and their additive glow
//   powder_giver_<colour>.rgba 64 x 64  the second beacon's giver of each powder: the
//                        sample's giver disc with the powder's icon in a dark well
//   smile.rgba           64 x 64    the particles' default emitter shape: a dark face on white
//
// The second mode draws the placeholder pictures of the content manifests
// (tools/placeholder_art.h):
//   make_sample_images --placeholder-art <manifest folder> <sample folder> <output folder>
//                      [--stale <not-kept list> <record>]
// reads every "*.txt" of the manifest folder in name order, writes each picture as
// art<n>.rgba into the output folder and prints one line per picture on the standard
// output: "art<n>.rgba <width>x<height> <target>". The target is the manifest path under
// the sample folder, its folders matched without regard to letter case against those
// already there (so "DATA\ART" lands in data/Art); the tool creates missing folders.
// Where two lines name one picture, the later one stands.
// The second beacon's background gets its board and legend drawn in (second_beacon_legend.h),
// the candle solution sketch the desk's solution (candle_sketch.h).
// With --stale it writes and prints only the pictures whose target is stale:
//   - missing, empty, or a PNG whose header gives another size than its line;
//   - or one the repository does not keep (named in the not-kept list, one path a line
//     or NUL-separated as `git ls-files -z` prints them, as the targets are printed) whose
//     drawing differs from the one the record holds.
// So a run on a sample that has its pictures reads the manifests and draws only those not
// kept (a few hundred milliseconds); a kept picture of the right size is never drawn. The
// record, read from <record> (absent: empty), has one "<digest> <target>" line per picture
// not kept or stored by the last run; the tool writes this run's as "record" into the
// output folder, for the caller to keep once it has stored the pictures.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "candle_sketch.h"
#include "dye_powders.h"
#include "placeholder_art.h"
#include "second_beacon_legend.h"

namespace {

struct Picture {
  int width, height;
  std::vector<uint8_t> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
  void Set(int x, int y, float r, float g, float b, float a = 1.0f) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    const auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : std::lround(v * 255)); };
    p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = byte(a);
  }
  bool Save(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && ok;
  }
};

float Mix(float a, float b, float t) { return a + (b - a) * t; }

Picture LoadingCursor() {
  Picture p(32, 32);
  const float pi = 3.14159265f;
  for (int dot = 0; dot < 8; ++dot) {
    const float angle = dot * pi / 4.0f;
    const float cx = 16.0f + 10.0f * std::cos(angle), cy = 16.0f + 10.0f * std::sin(angle);
    const float shade = 0.35f + 0.65f * dot / 7.0f;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        if (d < 3.6f) p.Set(x, y, shade, shade, shade, std::min(1.0f, 3.6f - d));
      }
  }
  return p;
}

Picture Dusk() {
  Picture p(1024, 768);
  for (int y = 0; y < 768; ++y) {
    const float t = y / 767.0f;
    for (int x = 0; x < 1024; ++x) {
      float r = Mix(0.10f, 0.95f, t * t), g = Mix(0.12f, 0.55f, t * t), b = Mix(0.35f, 0.30f, t);
      const float moon = std::hypot(x - 760.0f, y - 170.0f);
      if (moon < 60.0f) r = g = 0.95f, b = 0.85f;
      const float hill = 560.0f + 40.0f * std::sin(x / 90.0f) + 25.0f * std::sin(x / 37.0f + 1.0f);
      if (y > hill) r = 0.08f, g = 0.10f + 0.05f * std::sin(x / 50.0f), b = 0.12f;
      p.Set(x, y, r, g, b);
    }
  }
  return p;
}

Picture Dawn() {
  Picture p(1024, 768);
  for (int y = 0; y < 768; ++y) {
    const float t = y / 767.0f;
    for (int x = 0; x < 1024; ++x) {
      float r = Mix(0.85f, 0.20f, t), g = Mix(0.80f, 0.45f, t), b = Mix(0.45f, 0.20f, t);
      // A quill: a long tilted leaf shape with a dark spine.
      const float u = (x - 512.0f) * 0.8f + (y - 384.0f) * 0.6f;
      const float v = -(x - 512.0f) * 0.6f + (y - 384.0f) * 0.8f;
      if (std::fabs(u) < 260.0f) {
        const float half = 60.0f * std::sqrt(std::max(0.0f, 1.0f - (u / 260.0f) * (u / 260.0f)));
        if (std::fabs(v) < half) r = 0.96f, g = 0.94f, b = 0.88f;
        if (std::fabs(v) < 2.5f) r = 0.25f, g = 0.20f, b = 0.15f;
      }
      p.Set(x, y, r, g, b);
    }
  }
  return p;
}

Picture Paused() {
  Picture p(1024, 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const bool bar = y > 284 && y < 484 && ((x > 432 && x < 492) || (x > 532 && x < 592));
      if (bar) {
        p.Set(x, y, 0.92f, 0.90f, 0.84f, 0.95f);
      } else {
        p.Set(x, y, 0.05f, 0.05f, 0.08f, 0.75f);
      }
    }
  return p;
}

Picture Plain(int w, int h, float v) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, v, v, v);
  return p;
}

Picture Ring() {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float d = std::hypot(x + 0.5f - 64.0f, y + 0.5f - 64.0f);
      if (d > 50.0f && d < 60.0f) p.Set(x, y, 0.85f, 0.10f, 0.10f, 0.9f);
    }
  return p;
}

Picture DialogCircle() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f);
      const float rim = 1.0f - std::fabs(d - 120.0f) / 8.0f;
      if (rim > 0.0f) p.Set(x, y, 0.95f, 0.80f, 0.40f, rim);
    }
  return p;
}

Picture Sparkle() {
  Picture p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float dx = std::fabs(x + 0.5f - 16.0f), dy = std::fabs(y + 0.5f - 16.0f);
      const float star = std::max(0.0f, 1.0f - dx * dy / 6.0f - (dx + dy) / 22.0f);
      const float glow = std::max(0.0f, 1.0f - std::hypot(dx, dy) / 9.0f);
      const float a = std::min(1.0f, star + 0.5f * glow);
      if (a > 0.0f) p.Set(x, y, 1.0f, 0.95f, 0.75f, a);
    }
  return p;
}

Picture AchievementPlate() {
  Picture p(420, 72);
  const float radius = 14.0f;
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 420; ++x) {
      // Distance outside the plate's rounded rectangle (negative inside).
      const float dx = std::max(std::max(radius - (x + 0.5f), (x + 0.5f) - (420.0f - radius)), 0.0f);
      const float dy = std::max(std::max(radius - (y + 0.5f), (y + 0.5f) - (72.0f - radius)), 0.0f);
      const float outside = std::hypot(dx, dy) - radius;
      if (outside > 0.0f) continue;
      const bool rim = outside > -3.0f;
      if (rim) p.Set(x, y, 0.85f, 0.68f, 0.25f);
      else p.Set(x, y, 0.10f, 0.09f, 0.14f, 0.92f);
    }
  return p;
}

Picture Pointer(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A tilted arrow with its tip at the top-left corner.
      const bool inside = x <= y * 0.7f && y < h - 6 - x * 0.2f;
      const bool edge = inside && (x >= y * 0.7f - 2.0f || y >= h - 8 - x * 0.2f || x < 2);
      if (edge) p.Set(x, y, 0.05f, 0.05f, 0.05f);
      else if (inside) p.Set(x, y, 0.97f, 0.95f, 0.88f);
    }
  return p;
}

// A disc with a sign: an arrowhead pointing (dx, dy), or a dot when both are 0.
Picture Badge(int w, int h, float dx, float dy, float r, float g, float b) {
  Picture p(w, h);
  const float cx = w / 2.0f, cy = h / 2.0f, radius = std::min(w, h) / 2.0f - 1.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = x + 0.5f - cx, v = y + 0.5f - cy;
      // Stretched discs fill the wider cursors.
      const float du = u * std::min(w, h) / w, dv = v * std::min(w, h) / h;
      const float d = std::hypot(du, dv);
      if (d > radius) continue;
      float sr = r, sg = g, sb = b;
      if (d > radius - 2.0f) sr = sg = sb = 0.1f;
      const float along = du * dx + dv * dy, across = std::fabs(-du * dy + dv * dx);
      const bool sign = (dx == 0 && dy == 0) ? d < radius * 0.35f : (along > -radius * 0.5f && across < (radius * 0.6f - along) * 0.8f && along < radius * 0.6f);
      if (sign) sr = sg = sb = 0.98f;
      p.Set(x, y, sr, sg, sb, 0.92f);
    }
  return p;
}

// A scene: a sky over a floor, in the given colours. The sky's top 150 rows are the plain
// top colour across the whole width, which the program tests read as the sign that the
// scene shows; below them the sky shades evenly towards the floor colour, with no edge
// where the plain part ends.
Picture Scene(float r0, float g0, float b0, float r1, float g1, float b1, int feature) {
  Picture p(1024, 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const float t = std::min(1.0f, std::max(0, y - 150) / 617.0f * 1.3f);
      float r = Mix(r0, r1, t), g = Mix(g0, g1, t), b = Mix(b0, b1, t);
      if (y > 560) r *= 0.6f, g *= 0.6f, b *= 0.6f;  // the floor
      if (feature == 0 && x > 620 && x < 900 && y > 180 && y < 420) r = 0.35f, g = 0.22f, b = 0.12f;  // a shelf
      if (feature == 1 && std::hypot(x - 300.0f, y - 620.0f) < 120.0f) r = 0.20f, g = 0.55f, b = 0.20f;  // a bush
      if (feature == 2 && y > 80 && y < 560 && std::abs(x - 512) < (y - 80) * 0.9f && y < 120 + std::abs(x - 512) * 0.0f + 400)
        r *= 0.8f, g *= 0.7f, b *= 0.6f;  // the roof beams
      p.Set(x, y, r, g, b);
    }
  return p;
}

Picture Quill() {
  Picture p(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const float u = (x - 48.0f) * 0.7f + (y - 48.0f) * 0.7f, v = -(x - 48.0f) * 0.7f + (y - 48.0f) * 0.7f;
      const float half = 14.0f * std::sqrt(std::max(0.0f, 1.0f - (u / 60.0f) * (u / 60.0f)));
      if (std::fabs(u) < 60.0f && std::fabs(v) < half) p.Set(x, y, 0.97f, 0.95f, 0.90f);
      if (std::fabs(u) < 60.0f && std::fabs(v) < 1.5f) p.Set(x, y, 0.3f, 0.2f, 0.1f);
    }
  return p;
}

// A brass bell hanging from a loop, its clapper showing under the lip.
Picture Bell() {
  Picture p(64, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 64; ++x) {
      const float fx = x + 0.5f - 32.0f, fy = y + 0.5f;
      const float loop = std::hypot(fx, fy - 8.0f);
      if (fy < 12.0f) {
        if (loop > 3.5f && loop < 6.5f) p.Set(x, y, 0.45f, 0.33f, 0.12f);
      } else if (fy < 66.0f) {
        const float t = (fy - 12.0f) / 54.0f;
        const float half = 11.0f + 9.0f * t + 10.0f * t * t * t;
        const float shade = 0.55f + 0.45f * std::cos(fx / half * 1.4f - 0.5f);
        if (std::fabs(fx) < half) p.Set(x, y, 0.85f * shade, 0.62f * shade, 0.2f * shade);
      } else if (std::hypot(fx, fy - 71.0f) < 6.0f) {
        p.Set(x, y, 0.3f, 0.24f, 0.15f);
      }
    }
  return p;
}

Picture Lamp() {
  Picture p(64, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) {
      if (y < 60 && std::hypot(x - 32.0f, y - 34.0f) < 26.0f) p.Set(x, y, 1.0f, 0.85f, 0.35f, 0.9f);
      if (y >= 60 && std::abs(x - 32) < 5) p.Set(x, y, 0.25f, 0.25f, 0.28f);
      if (y > 118 && std::abs(x - 32) < 22) p.Set(x, y, 0.25f, 0.25f, 0.28f);
    }
  return p;
}

// The study's brazier: a dark iron bowl of red embers on three legs, the same size as the
// lamp but nothing like it (no glass, no light of its own).
Picture Brazier() {
  Picture p(64, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) {
      const float fx = x + 0.5f - 32.0f, fy = y + 0.5f;
      if (fy > 54.0f && fy < 62.0f && std::fabs(fx) < 24.0f - (62.0f - fy) * 0.8f)
        p.Set(x, y, 0.80f, 0.22f + 0.04f * static_cast<float>((x * 7 + y * 3) % 5), 0.08f);
      if (fy >= 62.0f && fy < 82.0f && std::fabs(fx) < 26.0f * std::sqrt(1.0f - ((fy - 62.0f) / 20.0f) * ((fy - 62.0f) / 20.0f)))
        p.Set(x, y, 0.20f, 0.18f, 0.17f);
      for (const float foot : {-24.0f, 0.0f, 24.0f}) {
        const float t = (fy - 80.0f) / 44.0f;
        if (t >= 0.0f && t <= 1.0f && std::fabs(fx - foot * (0.6f + 0.4f * t)) < 2.0f) p.Set(x, y, 0.20f, 0.18f, 0.17f);
      }
    }
  return p;
}

// The study's gate to the garden (64 x 64): a white picket gate between two posts under
// an arch of leaves with a few roses, on a strip of grass, so that it reads as the way out
// into the garden.
Picture GardenGate() {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float fx = x + 0.5f - 32.0f, fy = y + 0.5f;
      const float r = std::hypot(fx, fy - 32.0f), angle = std::atan2(fy - 32.0f, fx);
      // The leaves: a bumpy ring over the top that runs down the posts, and the grass.
      const float outer = 30.0f + 1.5f * std::sin(angle * 14.0f);
      const bool arch = (fy < 32.0f && r > 21.0f && r < outer) ||
                        (fy >= 32.0f && std::fabs(std::fabs(fx) - 25.5f) < 4.5f - (fy - 32.0f) * 0.1f);
      const bool grass = fy > 58.0f - 2.0f * std::fabs(std::sin(fx * 1.3f)) && std::fabs(fx) < 31.0f;
      if (arch || grass) {
        const float leaf = ((x * 5 + y * 3) % 7 < 3) ? 0.75f : 1.0f;
        p.Set(x, y, 0.18f * leaf, 0.55f * leaf, 0.16f * leaf);
      }
      for (const float rose : {-2.2f, -1.6f, -0.9f, -0.5f})
        if (std::hypot(fx - 25.5f * std::cos(rose), fy - 32.0f - 25.5f * std::sin(rose)) < 2.2f) p.Set(x, y, 0.90f, 0.30f, 0.40f);
      // The posts, then the gate: pickets with pointed tops under the arch, two rails.
      const bool post = std::fabs(std::fabs(fx) - 20.0f) < 2.5f && fy > 28.0f && fy < 61.0f;
      const float column = std::fmod(fx + 18.0f, 6.0f);
      const float top = 30.0f + 0.012f * fx * fx + std::fabs(column - 2.0f);
      const bool picket = std::fabs(fx) < 18.0f && column < 4.0f && fy > top && fy < 60.0f;
      const bool rail = std::fabs(fx) < 18.0f && (std::fabs(fy - 40.0f) < 1.5f || std::fabs(fy - 54.0f) < 1.5f);
      if (post) p.Set(x, y, 0.42f, 0.30f, 0.18f);
      if (picket || rail) p.Set(x, y, 0.93f, 0.91f, 0.84f);
      if (picket && (column < 0.8f || column > 3.2f)) p.Set(x, y, 0.55f, 0.52f, 0.46f);
    }
  return p;
}

// The study's note (96 x 96): a cream sheet, turned a little, with lines of dark ink
// broken into words and a folded corner.
Picture Note() {
  Picture p(96, 96);
  const float turn = -0.14f, c = std::cos(turn), s = std::sin(turn);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const float dx = x + 0.5f - 48.0f, dy = y + 0.5f - 48.0f;
      const float u = dx * c + dy * s + 28.0f, v = -dx * s + dy * c + 36.0f;  // sheet space, 56 x 72
      if (u < 0.0f || u >= 56.0f || v < 0.0f || v >= 72.0f) continue;
      if (u + (72.0f - v) > 112.0f) continue;  // the corner folded under
      const bool edge = u < 1.0f || u >= 55.0f || v < 1.0f || v >= 71.0f;
      const bool fold = u + (72.0f - v) > 104.0f;
      if (edge || fold) p.Set(x, y, 0.70f, 0.64f, 0.50f);
      else p.Set(x, y, 0.96f, 0.93f, 0.80f);
      // Seven lines of writing, each of its own length, the last one short.
      const int line = static_cast<int>((v - 10.0f) / 8.0f);
      const float inLine = v - 10.0f - line * 8.0f;
      const float end = line == 6 ? 26.0f : 46.0f - 5.0f * static_cast<float>((line * 3) % 4);
      const bool word = std::fmod(u + line * 7.0f, 11.0f + 4.0f * static_cast<float>(line % 3)) > 2.5f;
      if (v >= 10.0f && line < 7 && inLine < 2.0f && u > 6.0f && u < end && word && !fold)
        p.Set(x, y, 0.18f, 0.20f, 0.38f);
    }
  return p;
}

// The study's film reel (64 x 80): a silver reel with round cut-outs round its hub and the
// film wound on it, the loose end hanging down on the right with its sprocket holes.
Picture FilmReel() {
  Picture p(64, 80);
  const float pi = 3.14159265f;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 64; ++x) {
      const float fx = x + 0.5f - 32.0f, fy = y + 0.5f - 32.0f;
      const float r = std::hypot(fx, fy);
      // The loose end of the film, behind the reel.
      if (x >= 49 && x < 61 && y >= 30) {
        const bool hole = (x == 50 || x == 51 || x == 58 || x == 59) && y % 5 < 2;
        if (hole) p.Set(x, y, 0.85f, 0.80f, 0.65f);
        else p.Set(x, y, 0.20f, 0.14f, 0.10f);
      }
      if (r >= 29.0f) continue;
      bool cutOut = false;
      for (int i = 0; i < 6; ++i) {
        const float angle = i * pi / 3.0f + pi / 6.0f;
        if (std::hypot(fx - 14.0f * std::cos(angle), fy - 14.0f * std::sin(angle)) < 5.5f) cutOut = true;
      }
      if (cutOut || r < 1.8f) continue;
      if (r > 27.0f) p.Set(x, y, 0.42f, 0.44f, 0.48f);  // the rim
      else if (r > 21.0f) p.Set(x, y, 0.20f, 0.14f, 0.10f);  // the wound film
      else {
        const float shade = 0.80f + 0.15f * (-fx - fy) / 30.0f;
        p.Set(x, y, 0.78f * shade, 0.80f * shade, 0.84f * shade);
        if (r < 4.5f) p.Set(x, y, 0.45f, 0.47f, 0.52f);  // the hub
      }
    }
  return p;
}

// Two cells side by side: a key, then the same key turned.
Picture Key() {
  Picture p(128, 64);
  for (int cell = 0; cell < 2; ++cell)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const float u = cell == 0 ? x : y, v = cell == 0 ? y : x;
        const bool bow = std::hypot(u - 16.0f, v - 32.0f) < 12.0f && std::hypot(u - 16.0f, v - 32.0f) > 5.0f;
        const bool shaft = u > 26 && u < 58 && std::fabs(v - 32.0f) < 3.0f;
        const bool bit = u > 48 && u < 56 && v > 32 && v < 44;
        if (bow || shaft || bit) p.Set(cell * 64 + x, y, 0.85f, 0.70f, 0.20f);
      }
  return p;
}

// The study's show pieces for the scene drawing: the study with a window cut into its
// wall (clear panes), the night sky behind it and the moon that drifts past, three
// overlapping cards in one sheet, a candle whose flame flickers over four cells, a
// swinging weight for the clock case, a door and the alcove next to the study.
Picture WindowedStudy() {
  Picture p = Scene(20 / 255.0f, 90 / 255.0f, 110 / 255.0f, 0.55f, 0.45f, 0.35f, 0);
  for (int y = 90; y < 280; ++y)
    for (int x = 300; x < 470; ++x) {
      const bool frame = x < 310 || x >= 460 || y < 100 || y >= 270 || std::abs(x - 385) < 4 || std::abs(y - 185) < 4;
      if (frame) p.Set(x, y, 0.30f, 0.20f, 0.12f);
      else p.Set(x, y, 0, 0, 0, 0);
    }
  // The clock case: a dark niche with a wooden rim, where the weight swings.
  for (int y = 70; y < 238; ++y)
    for (int x = 525; x < 621; ++x) {
      const bool rim = x < 532 || x >= 614 || y < 77 || y >= 230;
      if (rim) p.Set(x, y, 0.45f, 0.30f, 0.15f);
      else p.Set(x, y, 0.08f, 0.07f, 0.06f);
    }
  return p;
}

Picture NightSky() {
  Picture p(1024, 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const float t = y / 767.0f;
      const bool star = (x * 7919 + y * 104729) % 997 == 0;
      if (star) p.Set(x, y, 1.0f, 1.0f, 0.9f);
      else p.Set(x, y, Mix(0.02f, 0.10f, t), Mix(0.03f, 0.08f, t), Mix(0.15f, 0.30f, t));
    }
  return p;
}

Picture Moon() {
  Picture p(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const float d = std::hypot(x + 0.5f - 24.0f, y + 0.5f - 24.0f);
      if (d < 22.0f) p.Set(x, y, 0.98f, 0.96f, 0.80f, std::min(1.0f, 22.0f - d));
    }
  return p;
}

// Three 120 x 160 cards side by side: red, green, blue, each with a pale border.
Picture Cards() {
  Picture p(360, 160);
  const float colours[3][3] = {{0.85f, 0.15f, 0.12f}, {0.15f, 0.70f, 0.20f}, {0.15f, 0.25f, 0.85f}};
  for (int cell = 0; cell < 3; ++cell)
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 120; ++x) {
        const bool border = x < 5 || x >= 115 || y < 5 || y >= 155;
        const float* c = colours[cell];
        if (border) p.Set(cell * 120 + x, y, 0.95f, 0.90f, 0.80f);
        else p.Set(cell * 120 + x, y, c[0], c[1], c[2]);
      }
  return p;
}

// Four 48 x 96 cells in two rows: a candle whose flame leans and stretches from cell to
// cell.
Picture Candle() {
  Picture p(96, 192);
  const float lean[4] = {0.0f, 3.0f, -2.0f, 1.5f}, height[4] = {22.0f, 28.0f, 18.0f, 25.0f};
  for (int cell = 0; cell < 4; ++cell) {
    const int ox = (cell % 2) * 48, oy = (cell / 2) * 96;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 48; ++x) {
        if (y >= 44 && std::abs(x - 24) < 9) p.Set(ox + x, oy + y, 0.92f, 0.88f, 0.78f);  // the wax
        const float fy = (40.0f - y) / height[cell];  // 0 at the wick, 1 at the tip
        if (fy < 0.0f || fy > 1.0f) continue;
        const float half = 7.0f * std::sin(3.14159265f * std::sqrt(fy)) * (1.0f - 0.3f * fy);
        const float fx = x + 0.5f - 24.0f - lean[cell] * fy;
        if (std::fabs(fx) < half) p.Set(ox + x, oy + y, 1.0f, Mix(0.95f, 0.55f, fy), Mix(0.6f, 0.1f, fy));
      }
  }
  return p;
}

// A brass weight on a rod, hanging from the top of its picture.
Picture Weight() {
  Picture p(40, 140);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 40; ++x) {
      if (y < 100 && std::abs(x - 20) < 2) p.Set(x, y, 0.6f, 0.5f, 0.3f);
      if (std::hypot(x + 0.5f - 20.0f, y + 0.5f - 118.0f) < 18.0f) p.Set(x, y, 0.90f, 0.70f, 0.25f);
    }
  return p;
}

Picture Door() {
  Picture p(80, 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool frame = x < 6 || x >= 74 || y < 6;
      const bool panel = (y > 20 && y < 80 && x > 16 && x < 64) || (y > 100 && y < 165 && x > 16 && x < 64);
      if (frame) p.Set(x, y, 0.30f, 0.18f, 0.08f);
      else if (panel) p.Set(x, y, 0.55f, 0.36f, 0.18f);
      else p.Set(x, y, 0.45f, 0.28f, 0.12f);
      if (std::hypot(x + 0.5f - 62.0f, y + 0.5f - 95.0f) < 4.0f) p.Set(x, y, 0.95f, 0.80f, 0.30f);  // the knob
    }
  return p;
}

bool SaveStudyShowcase(const std::string& folder) {
  return WindowedStudy().Save(folder + "/study_window.rgba") && NightSky().Save(folder + "/night_sky.rgba") &&
         Moon().Save(folder + "/moon.rgba") && Cards().Save(folder + "/cards.rgba") &&
         Candle().Save(folder + "/candle.rgba") && Weight().Save(folder + "/weight.rgba") &&
         Door().Save(folder + "/door.rgba") &&
         Scene(0.40f, 0.30f, 0.45f, 0.50f, 0.38f, 0.28f, 3).Save(folder + "/alcove.rgba");
}

struct CursorShape {
  const char* name;
  int w, h;
  float dx, dy;
};

bool SaveCursors(const std::string& folder) {
  const CursorShape shapes[] = {
      {"talk0", 64, 64, 0, 0},      {"talk1", 64, 64, 1, 0},      {"talk2", 64, 64, 0, 1},
      {"talk3", 64, 64, -1, 0},     {"left", 65, 27, -1, 0},      {"right", 65, 27, 1, 0},
      {"up", 27, 65, 0, -1},        {"down", 27, 65, 0, 1},       {"vignette", 45, 45, 0, 0},
      {"upright", 51, 46, 0.7f, -0.7f}, {"downright", 51, 46, 0.7f, 0.7f}, {"downleft", 51, 46, -0.7f, 0.7f},
      {"upleft", 51, 46, -0.7f, -0.7f}, {"in", 59, 29, 0, -1},   {"out", 86, 25, 0, 1},
      {"puzzle", 32, 38, 0, 0},     {"hand", 38, 41, 0, -1},      {"exitpainting", 106, 44, 0, 1},
      {"rotate", 65, 65, 1, 0},
  };
  bool ok = Pointer(26, 35).Save(folder + "/cursor_pointer.rgba");
  int n = 0;
  for (const CursorShape& s : shapes) {
    const float hue = (n++ % 6) / 6.0f;
    ok = ok && Badge(s.w, s.h, s.dx, s.dy, 0.3f + 0.5f * hue, 0.5f, 0.8f - 0.5f * hue)
                   .Save(folder + "/cursor_" + s.name + ".rgba");
  }
  return ok;
}

// The toolbar: its background (a walnut panel with a gold rim, the slate of the check
// list on the left and a medallion for the portrait), the lock closed and open with their
// glows, the smart-guide scarf and the portrait's highlight. The scarf and the highlight
// are only hovered shapes: they are drawn faint where they should not take the mouse.
// The board's turn: -5 degrees, as the engine turns a node (x' = x cos - y sin, y' = x sin + y cos).
const float kBoardCos = std::cos(-5.0f * 3.14159265f / 180.0f), kBoardSin = std::sin(-5.0f * 3.14159265f / 180.0f);

Picture ToolbarBackground() {
  Picture p(1024, 127);
  for (int y = 0; y < 127; ++y)
    for (int x = 0; x < 1024; ++x) {
      const float medallion = std::hypot(x + 0.5f - 311.0f, y + 0.5f - 49.0f);
      if (medallion < 44.0f) {
        const bool rim = medallion > 39.0f;
        const bool face = std::hypot(x + 0.5f - 311.0f, y + 0.5f - 44.0f) < 16.0f || (y > 62 && medallion < 34.0f);
        if (rim) p.Set(x, y, 0.85f, 0.68f, 0.25f);
        else if (face) p.Set(x, y, 0.93f, 0.80f, 0.62f);
        else p.Set(x, y, 0.30f, 0.45f, 0.55f);
        continue;
      }
      // The task board: a slate under the board's hit area, which the toolbar places at (5, 36)
      // turned by -5 degrees (its right end rises over the bar's top edge), in a wooden
      // frame. (u, v) is the pixel in the board's own units; its texts are written from
      // (5, 8) down and across, so the slate starts at the area's own edge.
      const float dx = x + 0.5f - 5.0f, dy = y + 0.5f - 36.0f;
      const float u = dx * kBoardCos + dy * kBoardSin, v = -dx * kBoardSin + dy * kBoardCos;
      if (u >= -5.0f && u < 275.0f && v >= -5.0f) {
        if (u >= 0.0f && u < 270.0f && v >= 0.0f) p.Set(x, y, 0.12f, 0.22f, 0.17f);
        else p.Set(x, y, 0.55f, 0.38f, 0.20f);
        continue;
      }
      if (y < 35) continue;
      if (y < 38) {
        p.Set(x, y, 0.85f, 0.68f, 0.25f);
        continue;
      }
      const float grain = 0.03f * std::sin(x / 7.0f + std::sin(y / 3.0f) * 2.0f);
      float r = 0.27f + grain, g = 0.17f + grain, b = 0.10f;
      if (x >= 390 && x < 888 && y >= 50 && y < 118) r *= 0.75f, g *= 0.75f, b *= 0.75f;  // the strip's bed
      p.Set(x, y, r, g, b);
    }
  return p;
}

// A padlock: a body with a keyhole and a shackle, closed or lifted open.
Picture Padlock(bool open) {
  Picture p(28, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 28; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const bool body = fy > 14.0f && fy < 31.0f && fx > 3.0f && fx < 25.0f;
      const float lift = open ? 5.0f : 0.0f;
      const float arc = std::hypot(fx - 14.0f, fy - 12.0f + lift);
      const bool shackle = arc > 6.0f && arc < 9.0f && (fy < 12.0f - lift || (fx > 19.0f && fy < 15.0f) ||
                                                         (!open && fx < 9.0f && fy < 15.0f));
      const bool keyhole = std::hypot(fx - 14.0f, fy - 21.0f) < 2.5f || (std::fabs(fx - 14.0f) < 1.0f && fy > 21.0f && fy < 27.0f);
      if (body && !keyhole) p.Set(x, y, 0.85f, 0.68f, 0.25f);
      else if (body) p.Set(x, y, 0.15f, 0.10f, 0.05f);
      else if (shackle) p.Set(x, y, 0.75f, 0.75f, 0.78f);
    }
  return p;
}

Picture Glow(int size, float r, float g, float b) {
  Picture p(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
      if (d < 1.0f) p.Set(x, y, r, g, b, (1.0f - d) * 0.8f);
    }
  return p;
}

// The smart guide's scarf: a soft red band behind its words, nearly clear at its ends.
Picture Scarf() {
  Picture p(130, 28);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 130; ++x) {
      const float wave = 14.0f + 3.0f * std::sin(x / 12.0f);
      const float across = std::fabs(y + 0.5f - wave) / 10.0f;
      const float along = std::min(x + 0.5f, 130.0f - x - 0.5f) / 20.0f;
      const float a = std::min(1.0f, along) * std::max(0.0f, 1.0f - across);
      if (a > 0.0f) p.Set(x, y, 0.80f, 0.15f, 0.20f, a * 0.85f);
    }
  return p;
}

// The portrait's highlight: a warm ring around the medallion and a faint warmth over it,
// so that the whole medallion takes the mouse (its centre lies 40, 45 into the picture).
Picture PortraitHighlight() {
  Picture p(80, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 80; ++x) {
      const float d = std::hypot(x + 0.5f - 40.0f, y + 0.5f - 45.0f);
      const float ring = 1.0f - std::fabs(d - 38.0f) / 5.0f;
      const float a = d < 38.0f ? std::max(ring, 0.2f) : ring;  // a faint warmth over the face
      if (a > 0.0f) p.Set(x, y, 1.0f, 0.90f, 0.50f, a);
    }
  return p;
}

bool SaveToolbarPictures(const std::string& folder) {
  return ToolbarBackground().Save(folder + "/uibar_bar.rgba") && Padlock(false).Save(folder + "/uibar_lock.rgba") &&
         Padlock(true).Save(folder + "/uibar_unlock.rgba") &&
         Glow(40, 1.0f, 0.85f, 0.45f).Save(folder + "/uibar_lockglow.rgba") &&
         Glow(40, 0.55f, 0.85f, 1.0f).Save(folder + "/uibar_unlockglow.rgba") &&
         Scarf().Save(folder + "/uibar_scarf.rgba") && PortraitHighlight().Save(folder + "/uibar_portrait.rgba");
}

// The inventory pictures of the study's findable items, 64 x 64 each: the quill's icon,
// the key's icon in three frames with a glint running along its shaft, and the key's
// cursor picture (the key alone, a little larger, on no plate).
Picture InventoryPlate() {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float dx = std::max(0.0f, std::fabs(x + 0.5f - 32.0f) - 22.0f);
      const float dy = std::max(0.0f, std::fabs(y + 0.5f - 32.0f) - 22.0f);
      const float d = std::hypot(dx, dy);
      if (d < 8.0f) p.Set(x, y, 0.18f, 0.14f, 0.10f, d > 6.5f ? 0.9f : 0.75f);
    }
  return p;
}

Picture InventoryQuill() {
  Picture p = InventoryPlate();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // A feather along the diagonal from the lower left to the upper right.
      const float u = (x - 12.0f + (52.0f - y)) / 1.414f, v = (x - 12.0f - (52.0f - y)) / 1.414f;
      const bool vane = u > 14.0f && u < 54.0f && std::fabs(v) < 7.0f * std::sin((u - 14.0f) / 40.0f * 3.14159f);
      const bool shaft = u > 2.0f && u < 54.0f && std::fabs(v) < 1.0f;
      if (vane) p.Set(x, y, 0.93f, 0.90f, 0.82f);
      if (shaft) p.Set(x, y, 0.35f, 0.25f, 0.15f);
    }
  return p;
}

Picture InventoryKey(bool plate, int glint) {
  Picture p = plate ? InventoryPlate() : Picture(64, 64);
  const float scale = plate ? 1.0f : 1.15f;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float u = 32.0f + (x - 32.0f) / scale, v = 32.0f + (y - 32.0f) / scale;
      const float ring = std::hypot(u - 18.0f, v - 32.0f);
      const bool bow = ring < 11.0f && ring > 5.0f;
      const bool shaft = u > 27 && u < 54 && std::fabs(v - 32.0f) < 2.5f;
      const bool bit = u > 45 && u < 52 && v > 32 && v < 42;
      if (!(bow || shaft || bit)) continue;
      const float shine = glint < 0 ? 0.0f : std::max(0.0f, 1.0f - std::fabs(u - (22.0f + 14.0f * glint)) / 5.0f);
      p.Set(x, y, Mix(0.85f, 1.0f, shine), Mix(0.70f, 1.0f, shine), Mix(0.20f, 0.9f, shine));
    }
  return p;
}

bool SaveInventoryPictures(const std::string& folder) {
  bool ok = InventoryQuill().Save(folder + "/inv_quill_icon.rgba");
  for (int frame = 0; frame < 3; ++frame)
    ok = ok && InventoryKey(true, frame).Save(folder + "/inv_key_icon" + std::to_string(frame + 1) + ".rgba");
  return ok && InventoryKey(false, -1).Save(folder + "/inv_key_cursor.rgba");
}

// The study's chest, in two cells of 80 x 64: shut with a gold lock plate, then opened,
// its lid raised over a dark inside with a gold glint.
Picture Chest() {
  Picture p(160, 64);
  for (int cell = 0; cell < 2; ++cell)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 80; ++x) {
        const int px = cell * 80 + x;
        const bool body = x >= 6 && x < 74 && y >= 28 && y < 62;
        const bool band = body && (y < 32 || y >= 58 || x < 10 || x >= 70);
        if (cell == 0) {
          const bool lid = x >= 6 && x < 74 && y >= 12 && y < 28 &&
                           std::hypot((x - 40.0f) / 34.0f, (y - 28.0f) / 16.0f) < 1.0f;
          const bool plate = x >= 34 && x < 46 && y >= 24 && y < 38;
          const bool hole = std::hypot(x + 0.5f - 40.0f, y + 0.5f - 30.0f) < 2.0f ||
                            ((x == 39 || x == 40) && y >= 30 && y < 35);
          if (lid || body) p.Set(px, y, 0.50f, 0.30f, 0.12f);
          if (band || (lid && (y < 15 || x < 10 || x >= 70))) p.Set(px, y, 0.32f, 0.20f, 0.08f);
          if (plate) p.Set(px, y, 0.90f, 0.74f, 0.25f);
          if (plate && hole) p.Set(px, y, 0.10f, 0.06f, 0.03f);
        } else {
          const bool lid = x >= 6 && x < 74 && y >= 2 && y < 14;
          const bool hinge = ((x >= 6 && x < 10) || (x >= 70 && x < 74)) && y >= 14 && y < 28;
          const bool inside = x >= 10 && x < 70 && y >= 28 && y < 36;
          const bool glint = std::hypot(x + 0.5f - 40.0f, y + 0.5f - 31.0f) < 4.0f;
          if (lid) p.Set(px, y, y < 5 || x < 10 || x >= 70 ? 0.32f : 0.42f, 0.24f, 0.10f);
          if (hinge) p.Set(px, y, 0.32f, 0.20f, 0.08f);
          if (body) p.Set(px, y, 0.50f, 0.30f, 0.12f);
          if (band) p.Set(px, y, 0.32f, 0.20f, 0.08f);
          if (inside) p.Set(px, y, 0.08f, 0.05f, 0.03f);
          if (inside && glint) p.Set(px, y, 1.0f, 0.85f, 0.35f);
        }
      }
  return p;
}

// The smart guide's pictures (400 x 300), one for each step of the sample's task list,
// drawn from the study's own pieces: the study seen whole or in part, dimmed but for the
// thing the step asks about, which is drawn larger under a red ring like the guide's ring,
// with the pointer on it; an arrow shows where it leads. They carry no lettering, so one
// picture serves every language.
constexpr int kGuideWidth = 400, kGuideHeight = 300;

// Lays (r, g, b) at coverage a over the pixel at (x, y).
void Over(Picture& p, int x, int y, float r, float g, float b, float a) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || a <= 0.0f) return;
  const uint8_t* q = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  const float under = q[3] / 255.0f, out = a + under * (1.0f - a);
  const auto mix = [&](float top, uint8_t below) { return (top * a + below / 255.0f * under * (1.0f - a)) / out; };
  p.Set(x, y, mix(r, q[0]), mix(g, q[1]), mix(b, q[2]), out);
}

// Fills the pixels of the box (x0, y0)-(x1, y1) where `inside` holds, four by four samples
// a pixel, so that edges are smooth.
template <typename Inside>
void Fill(Picture& p, float x0, float y0, float x1, float y1, float r, float g, float b, Inside inside) {
  for (int y = std::max(0, static_cast<int>(std::floor(y0))); y < std::min(p.height, static_cast<int>(std::ceil(y1))); ++y)
    for (int x = std::max(0, static_cast<int>(std::floor(x0))); x < std::min(p.width, static_cast<int>(std::ceil(x1))); ++x) {
      int hits = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) hits += inside(x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f) ? 1 : 0;
      Over(p, x, y, r, g, b, hits / 16.0f);
    }
}

// Where the guide shows the study: a design-screen point (ox, oy) at the picture's corner
// and `scale` guide pixels to a design pixel.
struct GuideView {
  float ox, oy, scale;
  float X(float designX) const { return (designX - ox) * scale; }
  float Y(float designY) const { return (designY - oy) * scale; }
};

// Draws the cell (sx, sy, sw, sh) of `piece` over the guide, its centre at the design
// point (dx, dy) of the study, `grow` times the size the view gives it.
void PastePiece(Picture& p, const GuideView& view, const Picture& piece, int sx, int sy, int sw, int sh, float dx,
                float dy, float grow = 1.0f) {
  const float s = view.scale * grow, w = sw * s, h = sh * s, left = view.X(dx) - w / 2, top = view.Y(dy) - h / 2;
  for (int y = std::max(0, static_cast<int>(std::floor(top))); y < std::min(p.height, static_cast<int>(std::ceil(top + h))); ++y)
    for (int x = std::max(0, static_cast<int>(std::floor(left))); x < std::min(p.width, static_cast<int>(std::ceil(left + w))); ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const int u = static_cast<int>(std::floor((x + (i + 0.5f) / 4.0f - left) / s));
          const int v = static_cast<int>(std::floor((y + (j + 0.5f) / 4.0f - top) / s));
          if (u < 0 || v < 0 || u >= sw || v >= sh) continue;
          const uint8_t* q = &piece.pixels[(static_cast<size_t>(sy + v) * piece.width + sx + u) * 4];
          const float qa = q[3] / 255.0f;
          r += q[0] / 255.0f * qa, g += q[1] / 255.0f * qa, b += q[2] / 255.0f * qa, a += qa;
        }
      if (a > 0.0f) Over(p, x, y, r / a, g / a, b / a, a / 16.0f);
    }
}

void PastePiece(Picture& p, const GuideView& view, const Picture& piece, float dx, float dy, float grow = 1.0f) {
  PastePiece(p, view, piece, 0, 0, piece.width, piece.height, dx, dy, grow);
}

// The study as the player finds it, its items at their places (design-screen centres);
// the quill, the lamp and the door to the alcove only when asked for.
Picture GuideStudy(const GuideView& view, bool quill, bool lamp, bool door = true) {
  Picture p(kGuideWidth, kGuideHeight);
  PastePiece(p, view, NightSky(), 512, 384);
  PastePiece(p, view, Moon(), 0.31f * 1024, 0.20f * 768);
  PastePiece(p, view, WindowedStudy(), 512, 384);
  PastePiece(p, view, Weight(), 573, 162);  // at rest in the clock case
  const Picture cards = Cards(), candle = Candle(), chest = Chest();
  for (int card = 0; card < 3; ++card)
    PastePiece(p, view, cards, card * 120, 0, 120, 160, (0.10f + 0.05f * card) * 1024, (0.36f + 0.03f * card) * 768);
  PastePiece(p, view, candle, 0, 0, 48, 96, 0.60f * 1024, 0.76f * 768);
  PastePiece(p, view, chest, 0, 0, 80, 64, 0.47f * 1024, 0.76f * 768);
  PastePiece(p, view, GardenGate(), 0.10f * 1024, 0.22f * 768);
  PastePiece(p, view, Note(), 0.70f * 1024, 0.12f * 768);
  PastePiece(p, view, FilmReel(), 0.80f * 1024, 0.12f * 768);
  PastePiece(p, view, Brazier(), 0.12f * 1024, 0.62f * 768);
  PastePiece(p, view, Bell(), 0.88f * 1024, 0.40f * 768);
  if (door) PastePiece(p, view, Door(), 0.95f * 1024, 0.68f * 768);
  if (quill) PastePiece(p, view, Quill(), 0.30f * 1024, 0.62f * 768);
  if (lamp) PastePiece(p, view, Lamp(), 0.75f * 1024, 0.55f * 768);
  return p;
}

// Dims the guide to half its light outside the circles (x, y, radius), with a soft edge.
void DimBut(Picture& p, const std::vector<std::array<float, 3>>& spots) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      float light = 0.5f;
      for (const auto& [cx, cy, radius] : spots)
        light = std::max(light, 1.0f - 0.5f * std::clamp((std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius) / 10.0f, 0.0f, 1.0f));
      uint8_t* q = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::lround(q[c] * light));
    }
}

// The guide's red, and a pale edge round it that reads on the dark room.
constexpr float kGuideRed[3] = {0.85f, 0.10f, 0.10f}, kGuidePale[3] = {1.0f, 0.93f, 0.80f};

// A ring (an ellipse of radii rx, ry) round (cx, cy).
void GuideRing(Picture& p, float cx, float cy, float rx, float ry) {
  const auto band = [&](float width) {
    return [=](float x, float y) {
      const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
      return std::fabs(d - 1.0f) * std::min(rx, ry) < width;
    };
  };
  Fill(p, cx - rx - 6, cy - ry - 6, cx + rx + 6, cy + ry + 6, kGuidePale[0], kGuidePale[1], kGuidePale[2], band(4.0f));
  Fill(p, cx - rx - 6, cy - ry - 6, cx + rx + 6, cy + ry + 6, kGuideRed[0], kGuideRed[1], kGuideRed[2], band(2.6f));
}

// An arrow along the curve from `from` through the pull of `bend` to `to`, its head at `to`.
void GuideArrow(Picture& p, std::array<float, 2> from, std::array<float, 2> bend, std::array<float, 2> to) {
  std::vector<std::array<float, 2>> points;
  for (int i = 0; i <= 32; ++i) {
    const float t = i / 32.0f, u = 1.0f - t;
    points.push_back({u * u * from[0] + 2 * u * t * bend[0] + t * t * to[0], u * u * from[1] + 2 * u * t * bend[1] + t * t * to[1]});
  }
  // The head: a triangle 18 long and 18 wide along the curve's last direction; the shaft
  // stops inside it.
  const float ex = to[0] - bend[0], ey = to[1] - bend[1], length = std::hypot(ex, ey);
  const float ux = ex / length, uy = ey / length;
  const float bx = to[0] - 18.0f * ux, by = to[1] - 18.0f * uy;
  const auto distance = [&](float x, float y) {
    float best = 1e9f;
    for (size_t i = 1; i < points.size(); ++i) {
      const float ax = points[i - 1][0], ay = points[i - 1][1], dx = points[i][0] - ax, dy = points[i][1] - ay;
      const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
      if ((ax + t * dx - bx) * ux + (ay + t * dy - by) * uy > 0.0f) continue;  // under the head
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
  };
  const auto head = [&](float x, float y, float grow) {
    const float along = (x - bx) * ux + (y - by) * uy, across = std::fabs(-(x - bx) * uy + (y - by) * ux);
    return along > -grow && along < 18.0f + grow && across < 9.0f + grow - along / 2.0f;
  };
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const auto& [x, y] : points) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  x0 -= 20, y0 -= 20, x1 += 20, y1 += 20;
  Fill(p, x0, y0, x1, y1, kGuidePale[0], kGuidePale[1], kGuidePale[2],
       [&](float x, float y) { return distance(x, y) < 5.0f || head(x, y, 2.0f); });
  Fill(p, x0, y0, x1, y1, kGuideRed[0], kGuideRed[1], kGuideRed[2],
       [&](float x, float y) { return distance(x, y) < 3.0f || head(x, y, 0.0f); });
}

// The pointer, its tip at (x, y) in the guide.
void GuidePointer(Picture& p, float x, float y) {
  const Picture pointer = Pointer(26, 35);
  const GuideView view{0, 0, 1.0f};
  PastePiece(p, view, pointer, x + 13.0f, y + 17.5f);
}

// Find the quill: the whole study, the quill at the lower left, larger, ringed.
Picture GuideFindQuill() {
  const GuideView view{0, 0, kGuideWidth / 1024.0f};
  const float qx = view.X(0.30f * 1024), qy = view.Y(0.62f * 768);
  Picture p = GuideStudy(view, false, false);
  DimBut(p, {{qx, qy, 46.0f}});
  PastePiece(p, view, Quill(), 0.30f * 1024, 0.62f * 768, 2.0f);
  GuideRing(p, qx, qy, 46.0f, 46.0f);
  GuidePointer(p, qx + 8.0f, qy + 6.0f);
  return p;
}

// Light the lamp: the right of the study, nearer; the bell on the right wall ringed and
// pointed at, an arrow from it to the lamp it brings, the lamp alight and pointed at too.
Picture GuideLightLamp() {
  const GuideView view{448.0f, 168.0f, kGuideWidth / 576.0f};
  const float bx = view.X(0.88f * 1024), by = view.Y(0.40f * 768), lx = view.X(0.75f * 1024), ly = view.Y(0.55f * 768);
  Picture p = GuideStudy(view, false, false);
  DimBut(p, {{bx, by, 46.0f}, {lx, ly, 56.0f}});
  // The lamp's light round its globe (a third of the way down its picture).
  const float gy = ly - 0.23f * 128.0f * view.scale * 1.2f;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      Over(p, x, y, 1.0f, 0.85f, 0.35f, 0.7f * std::pow(std::max(0.0f, 1.0f - std::hypot(x + 0.5f - lx, y + 0.5f - gy) / 60.0f), 1.5f));
  PastePiece(p, view, Bell(), 0.88f * 1024, 0.40f * 768, 1.2f);
  PastePiece(p, view, Lamp(), 0.75f * 1024, 0.55f * 768, 1.2f);
  GuideRing(p, bx, by, 40.0f, 40.0f);
  GuideArrow(p, {bx - 32.0f, by - 30.0f}, {lx + 6.0f, by - 70.0f}, {lx + 2.0f, gy - 28.0f});
  GuidePointer(p, bx + 4.0f, by + 8.0f);
  GuidePointer(p, lx + 4.0f, gy + 4.0f);
  return p;
}

// The study is done: the whole study with its lamp alight, the door on the right ringed,
// an arrow through the room to it and the pointer on it.
Picture GuideStudyDone() {
  const GuideView view{0, 0, kGuideWidth / 1024.0f};
  // The door is drawn a little in from the picture's edge, where the frame would hide it.
  const float dx = 0.88f * 1024, dy = 0.68f * 768, cx = view.X(dx), cy = view.Y(dy);
  Picture p = GuideStudy(view, false, true, false);
  DimBut(p, {{cx, cy, 50.0f}});
  PastePiece(p, view, Door(), dx, dy, 1.2f);
  GuideRing(p, cx, cy, 32.0f, 54.0f);
  GuideArrow(p, {cx - 190.0f, cy + 40.0f}, {cx - 110.0f, cy + 10.0f}, {cx - 42.0f, cy + 8.0f});
  GuidePointer(p, cx + 8.0f, cy);
  return p;
}

bool SaveGuidePictures(const std::string& folder) {
  return GuideFindQuill().Save(folder + "/guide_TASK_STUDY-STEP_FINDQUILL.rgba") &&
         GuideLightLamp().Save(folder + "/guide_TASK_STUDY-STEP_LIGHTLAMP.rgba") &&
         GuideStudyDone().Save(folder + "/guide_TASK_STUDY_DONE-STEP_DONE.rgba");
}

// The inventory strip's paging arrow (24 x 24): a gold triangle pointing right with a
// dark edge; the left arrow is the same picture mirrored.
Picture StripArrow() {
  Picture p(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float across = std::fabs(fy - 12.0f);
      const float tip = 19.0f - across;  // the chevron's outer edge
      const float inside = tip - fx;
      if (fx < 5.0f || inside < 0.0f) continue;
      if (inside < 1.5f || fx < 6.5f || across > 9.5f) p.Set(x, y, 0.25f, 0.15f, 0.05f, 0.9f);
      else p.Set(x, y, 0.95f, 0.78f, 0.30f);
    }
  return p;
}

// The three dye powders, as the toolbar and the cursor show them (48 x 48, the icon is
// also the picture on the cursor; drawn by dye_powders.h, which draws each powder's giver
// too). Their glows (48 x 48, drawn additively over the icon, pulsing): the dye's colour
// fading from the middle to nothing at the edge.
using Dye = dye_powders::TDye;

Picture PowderIcon(const Dye& dye) {
  Picture p(dye_powders::kIconSize, dye_powders::kIconSize);
  dye_powders::DrawIcon({p.width, p.height, p.pixels}, dye, 0, 0);
  return p;
}

// The second beacon's giver of a powder: a plate in the colour of the sample's other givers,
// so it reads as one of them, with the powder it hands out in its middle.
Picture PowderGiver(const Dye& dye) {
  Picture p(dye_powders::kGiverSize, dye_powders::kGiverSize);
  const placeholder_art::TPixel plate = placeholder_art::ColourFromPath(dye_powders::kSharedGiver);
  dye_powders::DrawGiver({p.width, p.height, p.pixels}, dye, plate.r / 255.0f, plate.g / 255.0f, plate.b / 255.0f);
  return p;
}

Picture PowderGlow(const Dye& dye) {
  Picture p(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const float d = std::hypot(x + 0.5f - 24, y + 0.5f - 24) / 24;
      if (d >= 1) continue;
      const float a = (1 - d) * (1 - d);
      p.Set(x, y, dye.r, dye.g, dye.b, a);
    }
  return p;
}

// The particles' default emitter shape (64 x 64): a dark smiling face on white. The shape
// emits from the dark pixels only (white ones never), so the particles draw the face.
Picture Smile() {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) p.Set(x, y, 1, 1, 1);
  const float ink = 0.08f;
  Fill(p, 0, 0, 64, 64, ink, ink, ink, [](float x, float y) {
    const float d = std::hypot(x - 32, y - 32);
    return d <= 29 && d >= 25;
  });
  for (const float ex : {23.0f, 41.0f})
    Fill(p, ex - 5, 18, ex + 5, 30, ink, ink, ink, [ex](float x, float y) { return std::hypot(x - ex, y - 24) <= 4; });
  Fill(p, 14, 30, 50, 52, ink, ink, ink, [](float x, float y) {
    const float d = std::hypot(x - 32, y - 32);
    return y > 37 && d <= 17 && d >= 13;
  });
  return p;
}

bool SaveFarRoomPictures(const std::string& folder) {
  for (const Dye& dye : dye_powders::kDyes) {
    std::string lower = dye.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!PowderIcon(dye).Save(folder + "/powder_" + lower + "_icon.rgba") ||
        !PowderGlow(dye).Save(folder + "/powder_" + lower + "_add.rgba") ||
        !PowderGiver(dye).Save(folder + "/powder_giver_" + lower + ".rgba"))
      return false;
  }
  return Smile().Save(folder + "/smile.rgba");
}

bool SaveStripPictures(const std::string& folder) { return StripArrow().Save(folder + "/uibar_arrow_over.rgba"); }

// A word in the placeholder lettering (3 x 5 cells of `scale` pixels, a cell's gap between
// letters), centred on (cx, cy).
void LetterWord(Picture& p, const std::string& word, int cx, int cy, int scale, float r, float g, float b) {
  const int width = static_cast<int>(word.size()) * 4 * scale - scale, left = cx - width / 2, top = cy - 5 * scale / 2;
  for (size_t i = 0; i < word.size(); ++i)
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 3; ++column)
        if ((placeholder_art::Glyph(word[i]) >> ((4 - row) * 3 + (2 - column))) & 1)
          for (int y = 0; y < scale; ++y)
            for (int x = 0; x < scale; ++x)
              p.Set(left + static_cast<int>(i) * 4 * scale + column * scale + x, top + row * scale + y, r, g, b);
}

// A placeholder picture of the manifests' kind without its lettering: for a page whose
// own texts lie where the lettering would (the title's menu over its top-left corner).
Picture Unlettered(const std::string& path, int w, int h) {
  const placeholder_art::TArtLine line{path, w, h, placeholder_art::TShape::Opaque};
  const placeholder_art::TPixel colour = placeholder_art::ColourFromPath(path);
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const placeholder_art::TPixel px = placeholder_art::PixelAt(line, "", colour, x, y);
      p.Set(x, y, px.r / 255.0f, px.g / 255.0f, px.b / 255.0f, px.a / 255.0f);
    }
  return p;
}

// The help page's way out. The close button over it (200 x 60 at (786, 681)) shows its
// picture only under the mouse, so the page itself carries the word, as a localised help
// page does: the placeholder page with a dark plate lettered with the word at that place;
// the button's picture is the same plate lit, hit all over.
constexpr int kHelpBackX = 786, kHelpBackY = 681, kHelpBackWidth = 200, kHelpBackHeight = 60;

void HelpBackPlate(Picture& p, int x0, int y0, const std::string& word, bool lit) {
  for (int y = 0; y < kHelpBackHeight; ++y)
    for (int x = 0; x < kHelpBackWidth; ++x) {
      const bool rim = x < 3 || y < 3 || x >= kHelpBackWidth - 3 || y >= kHelpBackHeight - 3;
      if (rim) p.Set(x0 + x, y0 + y, 0.95f, 0.80f, 0.40f);
      else if (lit) p.Set(x0 + x, y0 + y, 0.95f, 0.80f, 0.40f, 0.9f);
      else p.Set(x0 + x, y0 + y, 0.10f, 0.09f, 0.14f);
    }
  const float ink = lit ? 0.10f : 0.97f;
  LetterWord(p, word, x0 + kHelpBackWidth / 2, y0 + kHelpBackHeight / 2, 6, ink, ink * 0.95f, ink * 0.9f);
}

// The help page: its placeholder colour, unlettered, with a dark plate for the help text
// (lettered by make-sample-images.sh) at the upper left, clear of the hanging star (at
// (147, 20)), the moon and its shadow (from (363, 385)) and the right star (at (569, 168)).
constexpr int kHelpTextX = 40, kHelpTextY = 70, kHelpTextWidth = 520, kHelpTextHeight = 305;

Picture HelpPage(const std::string& language, const std::string& word) {
  Picture p = Unlettered("data_i18n/" + language + "/Art/UI/help/help_BG.jpg", 1024, 768);
  for (int y = 0; y < kHelpTextHeight; ++y)
    for (int x = 0; x < kHelpTextWidth; ++x) {
      const bool rim = x < 3 || y < 3 || x >= kHelpTextWidth - 3 || y >= kHelpTextHeight - 3;
      if (rim) p.Set(kHelpTextX + x, kHelpTextY + y, 0.95f, 0.80f, 0.40f);
      else p.Set(kHelpTextX + x, kHelpTextY + y, 0.10f, 0.09f, 0.14f);
    }
  HelpBackPlate(p, kHelpBackX, kHelpBackY, word, false);
  return p;
}

Picture HelpBackRollover(const std::string& word) {
  Picture p(kHelpBackWidth, kHelpBackHeight);
  HelpBackPlate(p, 0, 0, word, true);
  return p;
}

// The profile page. Its New and Delete buttons have no picture of their own (only a
// rollover under the mouse), so the page carries their words, framed, where the buttons
// are hit: boxes of 88 x 32 at (13, 320) and (106, 320) on the page.
constexpr int kProfileButtonY = 320, kProfileButtonWidth = 88, kProfileButtonHeight = 32;
constexpr int kProfileNewX = 13, kProfileDeleteX = 106;

void ProfileButtonWord(Picture& p, int x0, const std::string& word, const placeholder_art::TPixel& colour) {
  const float r = colour.r / 255.0f, g = colour.g / 255.0f, b = colour.b / 255.0f;
  for (int y = 0; y < kProfileButtonHeight; ++y)
    for (int x = 0; x < kProfileButtonWidth; ++x)
      if (x < 2 || y < 2 || x >= kProfileButtonWidth - 2 || y >= kProfileButtonHeight - 2)
        p.Set(x0 + x, kProfileButtonY + y, r * 0.6f, g * 0.6f, b * 0.6f);
  LetterWord(p, word, x0 + kProfileButtonWidth / 2, kProfileButtonY + kProfileButtonHeight / 2, 3, r, g, b);
}

Picture ProfilePage(const std::string& language, const std::string& newWord, const std::string& deleteWord) {
  const placeholder_art::TArtLine line{"data_i18n/" + language + "/Art/UI/profile/Profile_BG.png", 210, 360,
                                       placeholder_art::TShape::Panel};
  Picture p(line.width, line.height);
  p.pixels = placeholder_art::Draw(line);
  const placeholder_art::TPixel colour = placeholder_art::ColourFromPath(line.path);
  ProfileButtonWord(p, kProfileNewX, newWord, colour);
  ProfileButtonWord(p, kProfileDeleteX, deleteWord, colour);
  return p;
}

// A language's entry on the language page (150 x 30, the size of the rollover the page
// shows behind it, both centred on the entry's place): a plate with a thin rim over exactly
// the part of the rollover that is drawn (its top 22 rows), so the highlight lights the
// plate from inside and never shows beside it; a small flag at the left, the language's
// own name lettered to the right of it by make-sample-images.sh. The plate's inside is
// half see-through, so the highlight under it shows.
enum class TFlag { English, French };
constexpr int kLanguageWidth = 150, kLanguageHeight = 30, kLanguagePlateHeight = 22;

Picture LanguagePlate(TFlag flag) {
  Picture p(kLanguageWidth, kLanguageHeight);
  for (int y = 0; y < kLanguagePlateHeight; ++y)
    for (int x = 0; x < kLanguageWidth; ++x) {
      const bool rim = x == 0 || y == 0 || x == kLanguageWidth - 1 || y == kLanguagePlateHeight - 1;
      if (rim) p.Set(x, y, 0.55f, 0.45f, 0.25f);
      else p.Set(x, y, 0.10f, 0.09f, 0.14f, 0.5f);
    }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 26; ++x) {
      float r = 1, g = 1, b = 1;
      if (flag == TFlag::English) {
        if ((x >= 11 && x < 15) || (y >= 6 && y < 10)) r = 0.80f, g = 0.10f, b = 0.15f;
      } else if (x < 9) {
        r = 0.05f, g = 0.20f, b = 0.60f;
      } else if (x >= 17) {
        r = 0.85f, g = 0.15f, b = 0.20f;
      }
      p.Set(5 + x, 3 + y, r, g, b);
    }
  return p;
}

bool SaveMenuPages(const std::string& folder) {
  return ProfilePage("EN", "NEW", "DELETE").Save(folder + "/profile_bg_en.rgba") &&
         ProfilePage("FR", "NOUVEAU", "EFFACER").Save(folder + "/profile_bg_fr.rgba") &&
         LanguagePlate(TFlag::English).Save(folder + "/language_en.rgba") &&
         LanguagePlate(TFlag::French).Save(folder + "/language_fr.rgba") &&
         HelpPage("EN", "BACK").Save(folder + "/help_bg_en.rgba") &&
         HelpPage("FR", "RETOUR").Save(folder + "/help_bg_fr.rgba") &&
         HelpBackRollover("BACK").Save(folder + "/help_back_en.rgba") &&
         HelpBackRollover("RETOUR").Save(folder + "/help_back_fr.rgba") &&
         Unlettered("data/Art/UI/title/Background.png", 1024, 768).Save(folder + "/title_bg.rgba");
}

// Which placeholder pictures a run draws: all of them, or only the stale ones (see above).
struct TArtChoice {
  bool onlyStale = false;
  std::set<std::string> notKept;              // the pictures the repository does not keep
  std::map<std::string, std::string> stored;  // the digest of each one's drawing as last stored
};

// Reads a list of paths separated by line ends or NUL characters.
bool ReadPathList(const std::filesystem::path& file, std::set<std::string>& paths) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string path;
  for (char c : text + '\n') {
    if (c != '\n' && c != '\0' && c != '\r') {
      path += c;
    } else if (!path.empty()) {
      paths.insert(std::filesystem::path(path).lexically_normal().string());
      path.clear();
    }
  }
  return true;
}

// Reads a record of "<digest> <target>" lines; a record not there yet is empty.
void ReadRecord(const std::filesystem::path& file, std::map<std::string, std::string>& stored) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) stored[line.substr(blank + 1)] = line.substr(0, blank);
  }
}

// A digest of a drawing (FNV-1a, 64 bits, over its size and pixels) in 16 hexadecimal digits.
std::string DrawingDigest(const placeholder_art::TArtLine& art, const std::vector<uint8_t>& pixels) {
  uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (const int side : {art.width, art.height})
    for (int i = 0; i < 4; ++i) add(static_cast<uint8_t>(static_cast<uint32_t>(side) >> (8 * i)));
  for (const uint8_t byte : pixels) add(byte);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The width and height in a PNG file's header; false when the file does not start like a PNG.
bool StoredPngSize(const std::filesystem::path& file, uint32_t& width, uint32_t& height) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  static const unsigned char kSignature[12] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
  if (std::memcmp(head, kSignature, sizeof kSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  const auto bigEndian = [&head](int at) {
    return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
           static_cast<uint32_t>(head[at + 2]) << 8 | static_cast<uint32_t>(head[at + 3]);
  };
  width = bigEndian(16);
  height = bigEndian(20);
  return true;
}

// A stored picture still serves its line when it is there, not empty, and, for a PNG, of
// the line's size (a JPEG is not opened: being there is enough).
bool StoredPictureServes(const std::filesystem::path& target, const placeholder_art::TArtLine& art) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(target, ec) || std::filesystem::file_size(target, ec) == 0 || ec) return false;
  if (placeholder_art::NormalisedPath(target.extension().string()) != ".png") return true;
  uint32_t width = 0, height = 0;
  return StoredPngSize(target, width, height) && width == static_cast<uint32_t>(art.width) &&
         height == static_cast<uint32_t>(art.height);
}

// The placeholder pictures that must show more than their placeholder, drawn from the
// engine's own tables: the dye puzzle's background carries its board and legend, the
// candle solution sketch the desk's candles that burn and those that stay dark.
void DrawOverPlaceholder(const placeholder_art::TArtLine& art, std::vector<uint8_t>& pixels) {
  const std::string path = placeholder_art::NormalisedPath(art.path);
  if (path == placeholder_art::NormalisedPath(second_beacon_legend::kBackground))
    second_beacon_legend::Draw(pixels, art.width, art.height);
  else if (path == placeholder_art::NormalisedPath(candle_sketch::kPicture))
    candle_sketch::Draw(pixels, art.width, art.height);
}

int PlaceholderArt(const std::filesystem::path& manifests, const std::filesystem::path& sample,
                   const std::filesystem::path& output, const TArtChoice& choice) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(manifests, ec))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  if (ec) {
    std::fprintf(stderr, "cannot read %s\n", manifests.c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  // Every line with its place under the sample folder. Where two lines name one picture,
  // the later one stands (a run that drew both would store it last).
  std::vector<std::pair<placeholder_art::TArtLine, std::string>> pictures;
  std::map<std::string, size_t> last;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<placeholder_art::TArtLine> lines;
    std::string error;
    if (!placeholder_art::ReadManifest(text.str(), lines, error)) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    for (auto& art : lines) {
      const std::filesystem::path target = placeholder_art::PlaceUnder(sample, art.path);
      if (target.empty()) {
        std::fprintf(stderr, "%s: path leaves the sample folder: %s\n", file.c_str(), art.path.c_str());
        return 1;
      }
      last[target.lexically_normal().string()] = pictures.size();
      pictures.emplace_back(std::move(art), target.lexically_normal().string());
    }
  }
  std::ofstream record;
  if (choice.onlyStale) record.open(output / "record", std::ios::binary);
  int n = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto& [art, target] = pictures[i];
    if (last[target] != i) continue;
    const bool notKept = choice.notKept.count(target) != 0;
    const bool serves = choice.onlyStale && StoredPictureServes(target, art);
    if (serves && !notKept) continue;
    std::vector<uint8_t> pixels = placeholder_art::Draw(art);
    DrawOverPlaceholder(art, pixels);
    // The record holds what is stored of every picture not kept, and of every picture
    // stored now (a missing one is not in the not-kept list yet).
    if (choice.onlyStale) {
      const std::string digest = DrawingDigest(art, pixels);
      record << digest << ' ' << target << '\n';
      const auto stored = choice.stored.find(target);
      if (serves && stored != choice.stored.end() && stored->second == digest) continue;
    }
    const std::string raw = "art" + std::to_string(n++) + ".rgba";
    std::ofstream out(output / raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write into %s\n", output.c_str());
      return 1;
    }
    std::printf("%s %dx%d %s\n", raw.c_str(), art.width, art.height, target.c_str());
  }
  record.close();
  if (choice.onlyStale && !record) {
    std::fprintf(stderr, "cannot write into %s\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 8) && std::string(argv[1]) == "--placeholder-art") {
    TArtChoice choice;
    if (argc == 8) {
      if (std::string(argv[5]) != "--stale") {
        std::fprintf(stderr, "unknown option %s\n", argv[5]);
        return 2;
      }
      choice.onlyStale = true;
      if (!ReadPathList(argv[6], choice.notKept)) {
        std::fprintf(stderr, "cannot read %s\n", argv[6]);
        return 1;
      }
      ReadRecord(argv[7], choice.stored);
    }
    return PlaceholderArt(argv[2], argv[3], argv[4], choice);
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: %s <output folder>\n"
                 "       %s --placeholder-art <manifest folder> <sample folder> <output folder>"
                 " [--stale <not-kept list> <record>]\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = LoadingCursor().Save(folder + "/loading_cursor.rgba") && Dusk().Save(folder + "/splash0.rgba") &&
                  Dawn().Save(folder + "/splash1.rgba") && Paused().Save(folder + "/paused_bg.rgba") &&
                  Plain(8, 8, 0.0f).Save(folder + "/black.rgba") && Plain(16, 16, 1.0f).Save(folder + "/white.rgba") &&
                  Plain(8, 8, 1.0f).Save(folder + "/line.rgba") && Ring().Save(folder + "/ring.rgba") &&
                  AchievementPlate().Save(folder + "/achievement_bg.rgba") &&
                  DialogCircle().Save(folder + "/dialog_circle.rgba") && Sparkle().Save(folder + "/sparkle.rgba") &&
                  SaveCursors(folder) &&
                  Scene(20 / 255.0f, 90 / 255.0f, 110 / 255.0f, 0.55f, 0.45f, 0.35f, 0).Save(folder + "/study.rgba") &&
                  Scene(0.45f, 0.70f, 0.95f, 0.35f, 0.60f, 0.30f, 1).Save(folder + "/garden.rgba") &&
                  Scene(0.30f, 0.22f, 0.18f, 0.50f, 0.40f, 0.30f, 2).Save(folder + "/attic.rgba") &&
                  Quill().Save(folder + "/quill.rgba") && Lamp().Save(folder + "/lamp.rgba") &&
                  Brazier().Save(folder + "/brazier.rgba") &&
                  Key().Save(folder + "/key.rgba") && Bell().Save(folder + "/bell.rgba") &&
                  GardenGate().Save(folder + "/gate.rgba") && Note().Save(folder + "/note.rgba") &&
                  FilmReel().Save(folder + "/reel.rgba") &&
                  SaveStudyShowcase(folder) && SaveInventoryPictures(folder) &&
                  SaveToolbarPictures(folder) &&
                  Chest().Save(folder + "/chest.rgba");
  if (!SaveStripPictures(folder) || !SaveMenuPages(folder)) return 1;
  if (!SaveGuidePictures(folder)) return 1;
  if (!SaveFarRoomPictures(folder)) return 1;
  if (!ok) std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
