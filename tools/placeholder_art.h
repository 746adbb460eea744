#pragma once
// Placeholder pictures for content whose real art is not part of the sample: a manifest
// names each picture (`path width height shape`, one a line, '#' starts a comment, a path
// with blanks in double quotes) and this header draws it. Four more numbers
// (`path width height shape x y w h`) draw the shape and its label only in that part of the
// picture, the rest clear: for a picture that the program places by a corner far from where
// its visible part belongs (a button drawn under its label, a mark beside its box). The colour comes from the path, so a picture keeps its colour
// from run to run and tests can tell two pictures apart by a pixel; a short label (the
// file name without its extension) is lettered opaque in the top-left corner in a
// darker tone.
//
// Shapes:
//   opaque  the whole picture in its colour, a one-pixel darker rim
//   frame   a border of an eighth of the smaller side (at least 2 pixels); the inside clear
//   disc    an ellipse filling the picture; the corners clear
//   ring    the rim of that ellipse, an eighth of the smaller side wide (at least 2 pixels)
//   bar     a vertical band down the middle, a sixteenth of the smaller side wide (at
//           least 2 pixels), from a tenth of the height to nine tenths: a stroke that
//           one straight drag can trace
//   alpha   the colour with alpha rising from 0 at the left edge to 1 at the right, in
//           bands of eight pixels
//   panel   a rim of a thirty-second of the smaller side (at least 2 pixels) in the
//           colour round a dark, nearly opaque inside (the colour at a quarter): a page
//           or highlight that light text reads on, and that is hit all over; its label
//           is lettered in the colour
//   page    a panel whose inside is opaque: a page that opens over another page and
//           hides what is written there
//   paper   the whole picture in a pale tint of the colour (three quarters of the way
//           to white) with a rim of the colour: a sheet that dark handwriting reads on
//   note    the same sheet as an ellipse filling the picture, the corners clear
//   tint    the whole picture white with a light grey rim, whatever the path: a piece the
//           engine tints, which then shows the tint's own colour
//
// A full-screen close-up that the player leaves by a part of its picture (a strip along
// the bottom, a hatch in the floor) shows that way out: the word `exit` and the outline's
// corners (`x,y`, three or more, in the picture's pixels) end the line, and the inside of
// the outline is drawn in the colour at two fifths with a light rim of three pixels.
//
// A dial that the player reads: `numbers N R` (before any `exit`) letters the numbers 0 to
// N - 1 round the picture's centre, clockwise from the top as the engine turns a node, each
// centred R pixels from the centre, in the label's darker tone (at a scale of R / 40); and
// `pointer` draws a dark wedge from the centre up to the top edge, the end of a turning
// hand that points at a number.
//
// Used by tools/make_sample_images.cpp (the sample's copies) and by the content tests,
// which write the same pictures into their own content folders.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace placeholder_art {

enum class TShape { Opaque, Frame, Disc, Ring, Alpha, Bar, Panel, Page, Paper, Note, Tint };

struct TArtLine {
  std::string path;  // as written: backslashes or slashes, any letter case
  int width = 0, height = 0;
  TShape shape = TShape::Opaque;
  // The part that is drawn; a width of 0 means the whole picture.
  int partX = 0, partY = 0, partWidth = 0, partHeight = 0;
  // The outline of the way out, when the picture shows one (empty: none).
  std::vector<std::pair<int, int>> exitOutline = {};
  // A dial's numbers (how many, and how far from the centre) and a hand's pointer.
  int numbers = 0, numbersRadius = 0;
  bool pointer = false;
};

struct TPixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Pictures larger than this on a side are refused: a typo in a manifest must not ask
// for gigabytes.
constexpr int kMaxSide = 4096;

inline bool ShapeFromName(const std::string& name, TShape& shape) {
  static const struct {
    const char* name;
    TShape shape;
  } kShapes[] = {{"opaque", TShape::Opaque}, {"frame", TShape::Frame}, {"disc", TShape::Disc},
                 {"ring", TShape::Ring},     {"alpha", TShape::Alpha},
                 {"bar", TShape::Bar},       {"panel", TShape::Panel},
                 {"page", TShape::Page},     {"paper", TShape::Paper},
                 {"note", TShape::Note},     {"tint", TShape::Tint}};
  for (const auto& s : kShapes)
    if (name == s.name) {
      shape = s.shape;
      return true;
    }
  return false;
}

// The path with slashes for backslashes and in lower case: the key the colour comes from,
// so that "DATA\ART\x.png" and "data/Art/x.png" are one picture.
inline std::string NormalisedPath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) out += c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads a manifest. Answers false and names the first bad line in `error` (the lines
// read before it stay in `lines`).
inline bool ReadManifest(const std::string& text, std::vector<TArtLine>& lines, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    TArtLine art;
    std::string shape, extra;
    if (!(words >> art.path)) continue;  // blank or comment only
    // A path with blanks in it is written in double quotes.
    if (art.path.front() == '"') {
      const size_t open = line.find('"');
      const size_t close = line.find('"', open + 1);
      if (close == std::string::npos || close == open + 1) {
        error = "line " + std::to_string(number) + ": unclosed or empty quoted path";
        return false;
      }
      art.path = line.substr(open + 1, close - open - 1);
      words.clear();
      words.str(line.substr(close + 1));
    }
    if (!(words >> art.width >> art.height >> shape)) {
      error = "line " + std::to_string(number) + ": expected `path width height shape`";
      return false;
    }
    std::vector<std::string> rest;
    while (words >> extra) rest.push_back(extra);
    // The way out: `exit` and its outline's corners end the line.
    const auto exitWord = std::find(rest.begin(), rest.end(), "exit");
    if (exitWord != rest.end()) {
      for (auto corner = exitWord + 1; corner != rest.end(); ++corner) {
        std::istringstream field(*corner);
        int x = 0, y = 0;
        char comma = 0, tail = 0;
        if (!(field >> x >> comma >> y) || comma != ',' || (field >> tail) || x < 0 || y < 0 || x > art.width ||
            y > art.height) {
          error = "line " + std::to_string(number) + ": expected `exit x,y x,y x,y ...` inside the picture";
          return false;
        }
        art.exitOutline.emplace_back(x, y);
      }
      if (art.exitOutline.size() < 3) {
        error = "line " + std::to_string(number) + ": an exit outline needs three corners or more";
        return false;
      }
      rest.erase(exitWord, rest.end());
    }
    // A dial's numbers and a hand's pointer, before the way out.
    const auto numbersWord = std::find(rest.begin(), rest.end(), "numbers");
    if (numbersWord != rest.end()) {
      bool ok = rest.end() - numbersWord >= 3;
      for (int i = 1; ok && i <= 2; ++i) {
        std::istringstream field(*(numbersWord + i));
        char tail = 0;
        ok = (field >> (i == 1 ? art.numbers : art.numbersRadius)) && !(field >> tail);
      }
      if (!ok || art.numbers < 1 || art.numbers > 100 || art.numbersRadius < 1 || art.numbersRadius > kMaxSide) {
        error = "line " + std::to_string(number) + ": expected `numbers N R` (1 to 100 numbers, a radius)";
        return false;
      }
      rest.erase(numbersWord, numbersWord + 3);
    }
    const auto pointerWord = std::find(rest.begin(), rest.end(), "pointer");
    if (pointerWord != rest.end()) {
      art.pointer = true;
      rest.erase(pointerWord);
    }
    if (!rest.empty()) {  // the part: four whole numbers, nothing after them
      int* fields[4] = {&art.partX, &art.partY, &art.partWidth, &art.partHeight};
      bool ok = rest.size() == 4;
      for (size_t i = 0; ok && i < 4; ++i) {
        std::istringstream field(rest[i]);
        char tail = 0;
        ok = (field >> *fields[i]) && !(field >> tail);
      }
      if (!ok) {
        error = "line " + std::to_string(number) + ": expected `path width height shape [x y w h]`";
        return false;
      }
    }
    if (art.width <= 0 || art.height <= 0 || art.width > kMaxSide || art.height > kMaxSide) {
      error = "line " + std::to_string(number) + ": size out of range";
      return false;
    }
    if (!rest.empty()) {
      if (art.partX < 0 || art.partY < 0 || art.partWidth <= 0 || art.partHeight <= 0 ||
          art.partX + art.partWidth > art.width || art.partY + art.partHeight > art.height) {
        error = "line " + std::to_string(number) + ": part out of the picture";
        return false;
      }
    }
    if (!ShapeFromName(shape, art.shape)) {
      error = "line " + std::to_string(number) + ": unknown shape \"" + shape + "\"";
      return false;
    }
    lines.push_back(art);
  }
  return true;
}

// The picture's colour: a hue from an FNV-1a hash of the normalised path, fairly
// saturated and bright enough to stand out on the dark veil.
inline TPixel ColourFromPath(const std::string& path) {
  uint32_t hash = 2166136261u;
  for (char c : NormalisedPath(path)) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  const float hue = (hash % 360u) / 60.0f;
  const float sat = 0.55f + ((hash >> 12) % 30u) / 100.0f, val = 0.70f + ((hash >> 20) % 25u) / 100.0f;
  const float c = val * sat, x = c * (1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f)), m = val - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(r + m), byte(g + m), byte(b + m), 255};
}

// A 3 x 5 letter for the label, rows from the top, bit 2 the left column. Letters and
// digits; anything else is a blank.
inline uint16_t Glyph(char c) {
  static const uint16_t kLetters[26] = {
      0x7BED, 0x6BAE, 0x7927, 0x6B6E, 0x79A7, 0x79A4, 0x796F, 0x5BED, 0x7497, 0x126F, 0x5BAD, 0x4927, 0x5FED,
      0x6B6D, 0x7B6F, 0x7BE4, 0x7B79, 0x6BAD, 0x79CF, 0x7492, 0x5B6F, 0x5B6A, 0x5BFD, 0x5AAD, 0x5A92, 0x72A7};
  static const uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7292, 0x7BEF, 0x7BCF};
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  return 0;
}

// The label: the file name without folders and extension.
inline std::string Label(const std::string& path) {
  const std::string norm = NormalisedPath(path);
  const size_t slash = norm.rfind('/');
  std::string name = slash == std::string::npos ? norm : norm.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Whether the label's lettering covers (x, y): letters at scale s (1 for small pictures,
// more for large ones), from (2s, 2s), never past the upper-left quarter, so the centre
// of a picture always shows its plain colour.
inline bool LabelCovers(const TArtLine& art, const std::string& label, int x, int y) {
  const int s = std::max(1, std::min(art.width, art.height) / 96);
  const int left = 2 * s, top = 2 * s;
  if (x < left || y < top || y >= top + 5 * s || x >= art.width / 2 || y >= art.height / 2) return false;
  const int cell = (x - left) / (4 * s), column = (x - left) % (4 * s) / s, row = (y - top) / s;
  if (cell >= static_cast<int>(label.size()) || column > 2) return false;
  return (Glyph(label[static_cast<size_t>(cell)]) >> ((4 - row) * 3 + (2 - column))) & 1;
}

// Whether a dial's numbers cover (x, y): the number k centred at the angle 360 k / N
// clockwise from the top, R pixels from the picture's centre.
inline bool NumbersCover(const TArtLine& art, int x, int y) {
  if (art.numbers <= 0) return false;
  const int s = std::max(1, art.numbersRadius / 40);
  for (int k = 0; k < art.numbers; ++k) {
    const std::string text = std::to_string(k);
    const double angle = 2.0 * 3.14159265358979 * k / art.numbers;
    const double cx = art.width / 2.0 + art.numbersRadius * std::sin(angle);
    const double cy = art.height / 2.0 - art.numbersRadius * std::cos(angle);
    const int width = static_cast<int>(text.size()) * 4 * s - s;
    const int left = static_cast<int>(std::lround(cx - width / 2.0)), top = static_cast<int>(std::lround(cy - 2.5 * s));
    if (x < left || y < top || x >= left + width || y >= top + 5 * s) continue;
    const int cell = (x - left) / (4 * s), column = (x - left) % (4 * s) / s, row = (y - top) / s;
    if (column > 2) continue;
    if ((Glyph(text[static_cast<size_t>(cell)]) >> ((4 - row) * 3 + (2 - column))) & 1) return true;
  }
  return false;
}

// Whether a hand's pointer covers (x, y): a wedge from a sixth of the width either side of
// the centre up to the middle of the top edge.
inline bool PointerCovers(const TArtLine& art, int x, int y) {
  if (!art.pointer) return false;
  const float fx = x + 0.5f, fy = y + 0.5f, half = art.height / 2.0f;
  if (fy > half) return false;
  const float reach = art.width / 6.0f * fy / half;  // half the wedge's width at this row
  return std::fabs(fx - art.width / 2.0f) <= reach;
}

// Whether (fx, fy) lies inside the outline (even-odd rule), and how far it is from the
// outline's nearest edge.
inline bool InsideOutline(const std::vector<std::pair<int, int>>& outline, float fx, float fy, float& edge) {
  bool inside = false;
  edge = 1e9f;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const float xi = static_cast<float>(outline[i].first), yi = static_cast<float>(outline[i].second);
    const float xj = static_cast<float>(outline[j].first), yj = static_cast<float>(outline[j].second);
    if ((yi > fy) != (yj > fy) && fx < (xj - xi) * (fy - yi) / (yj - yi) + xi) inside = !inside;
    const float dx = xj - xi, dy = yj - yi, length = dx * dx + dy * dy;
    const float t = length > 0 ? std::clamp(((fx - xi) * dx + (fy - yi) * dy) / length, 0.0f, 1.0f) : 0.0f;
    edge = std::min(edge, std::hypot(fx - (xi + t * dx), fy - (yi + t * dy)));
  }
  return inside;
}

// The pixel at (x, y) of a manifest line's picture (of its part, in the part's own
// coordinates, when it has one).
inline TPixel PixelAt(const TArtLine& whole, const std::string& label, const TPixel& colour, int x, int y) {
  TArtLine art = whole;
  const float wholeX = x + 0.5f, wholeY = y + 0.5f;  // the way out's outline is in these
  if (whole.partWidth > 0) {
    x -= whole.partX, y -= whole.partY;
    art.width = whole.partWidth, art.height = whole.partHeight;
    if (x < 0 || y < 0 || x >= art.width || y >= art.height) return {colour.r, colour.g, colour.b, 0};
  }
  const int w = art.width, h = art.height, band = std::max(2, std::min(w, h) / 8);
  const float fx = x + 0.5f, fy = y + 0.5f;
  const float ex = (fx - w / 2.0f) / (w / 2.0f), ey = (fy - h / 2.0f) / (h / 2.0f);
  const float d = std::sqrt(ex * ex + ey * ey);  // 1 on the ellipse
  TPixel p = colour;
  switch (art.shape) {
    case TShape::Opaque:
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) p = {uint8_t(colour.r / 2), uint8_t(colour.g / 2), uint8_t(colour.b / 2), 255};
      break;
    case TShape::Tint:
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) p = {200, 200, 200, 255};
      break;
    case TShape::Frame:
      if (x >= band && y >= band && x < w - band && y < h - band) p.a = 0;
      break;
    case TShape::Disc:
      if (d > 1.0f) p.a = 0;
      break;
    case TShape::Paper:
    case TShape::Note: {
      const auto pale = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * 3 / 4); };
      const bool rim = art.shape == TShape::Paper ? x < 2 || y < 2 || x >= w - 2 || y >= h - 2 : d > 0.985f;
      if (!rim) p = {pale(colour.r), pale(colour.g), pale(colour.b), 255};
      if (art.shape == TShape::Note && d > 1.0f) p.a = 0;
      break;
    }
    case TShape::Ring: {
      const float inner = 1.0f - 2.0f * band / static_cast<float>(std::min(w, h));
      if (d > 1.0f || d < inner) p.a = 0;
      break;
    }
    case TShape::Bar: {
      const int width = std::max(2, std::min(w, h) / 16), left = (w - width) / 2;
      if (x < left || x >= left + width || 10 * y < h || 10 * y >= 9 * h) p.a = 0;
      break;
    }
    case TShape::Panel:
    case TShape::Page: {
      const int rim = std::max(2, std::min(w, h) / 32);
      if (x >= rim && y >= rim && x < w - rim && y < h - rim)
        p = {uint8_t(colour.r / 4), uint8_t(colour.g / 4), uint8_t(colour.b / 4),
             uint8_t(art.shape == TShape::Page ? 255 : 230)};
      break;
    }
    case TShape::Alpha:
    {
      const int bands = (w + 7) / 8;
      p.a = static_cast<uint8_t>(std::lround(255.0f * (x / 8) / std::max(1, bands - 1)));
    }
      break;
  }
  // The way out, darker, with a light rim that reads against the picture and the dark inside.
  float edge = 0;
  if (!art.exitOutline.empty() && InsideOutline(art.exitOutline, wholeX, wholeY, edge)) {
    const auto light = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * 3 / 4); };
    p = edge < 3.0f ? TPixel{light(colour.r), light(colour.g), light(colour.b), 255}
                    : TPixel{uint8_t(colour.r * 2 / 5), uint8_t(colour.g * 2 / 5), uint8_t(colour.b * 2 / 5), 255};
  }
  // A dial's numbers and a hand's pointer read in the darker tone, over any shape.
  if (NumbersCover(art, x, y) || PointerCovers(art, x, y))
    p = TPixel{uint8_t(colour.r / 3), uint8_t(colour.g / 3), uint8_t(colour.b / 3), 255};
  // The lettering is opaque even over the clear parts of a shape, so it always reads; on a
  // panel's dark inside it is in the full colour.
  if (LabelCovers(art, label, x, y))
    p = art.shape == TShape::Panel || art.shape == TShape::Page ? colour : TPixel{uint8_t(colour.r / 3), uint8_t(colour.g / 3), uint8_t(colour.b / 3), 255};
  return p;
}

// The whole picture, RGBA rows from the top.
inline std::vector<uint8_t> Draw(const TArtLine& art) {
  std::vector<uint8_t> pixels(static_cast<size_t>(art.width) * art.height * 4);
  const std::string label = Label(art.path);
  const TPixel colour = art.shape == TShape::Tint ? TPixel{255, 255, 255, 255} : ColourFromPath(art.path);
  size_t i = 0;
  for (int y = 0; y < art.height; ++y)
    for (int x = 0; x < art.width; ++x) {
      const TPixel p = PixelAt(art, label, colour, x, y);
      pixels[i++] = p.r, pixels[i++] = p.g, pixels[i++] = p.b, pixels[i++] = p.a;
    }
  return pixels;
}

// Whether the picture is written as a JPEG (by its extension, any case).
inline bool IsJpeg(const std::string& path) {
  const std::string norm = NormalisedPath(path);
  return norm.size() >= 4 && (norm.compare(norm.size() - 4, 4, ".jpg") == 0 ||
                              (norm.size() >= 5 && norm.compare(norm.size() - 5, 5, ".jpeg") == 0));
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The manifest path under `root`, each part matched case-insensitively against what is
// already there; folders are created as needed. Empty for a path that would leave the
// root (an absolute path or a ".." part).
inline std::filesystem::path PlaceUnder(const std::filesystem::path& root, const std::string& manifestPath) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : manifestPath + "/") {
    if (c != '/' && c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (parts.empty() || manifestPath[0] == '/' || manifestPath[0] == '\\') return {};
  std::filesystem::path at = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "." || parts[i] == "..") return {};
    std::string name = parts[i];
    std::error_code ec;
    if (std::filesystem::is_directory(at, ec))
      for (const auto& entry : std::filesystem::directory_iterator(at, ec))
        if (Lower(entry.path().filename().string()) == Lower(name)) {
          name = entry.path().filename().string();
          break;
        }
    at /= name;
    if (i + 1 < parts.size()) std::filesystem::create_directories(at, ec);
  }
  return at;
}

}  // namespace placeholder_art
