#include "../tools/placeholder_art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using placeholder_art::TArtLine;
using placeholder_art::TShape;

TEST(PlaceholderArt, ManifestLinesAndTheirFaults) {
  std::vector<TArtLine> lines;
  std::string error;
  ASSERT_TRUE(placeholder_art::ReadManifest(
                  "# a comment\n\nDATA\\ART\\a.png 10 20 disc  # trailing\nb.jpg 4 4 alpha\n \"c d/e f.png\" 3 5 ring\n",
                  lines, error))
      << error;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].path, "c d/e f.png") << "a quoted path keeps its blanks";
  EXPECT_EQ(lines[2].height, 5);
  EXPECT_EQ(lines[2].shape, TShape::Ring);
  EXPECT_EQ(lines[0].path, "DATA\\ART\\a.png");
  EXPECT_EQ(lines[0].width, 10);
  EXPECT_EQ(lines[0].height, 20);
  EXPECT_EQ(lines[0].shape, TShape::Disc);
  EXPECT_EQ(lines[1].shape, TShape::Alpha);
  EXPECT_EQ(lines[0].partWidth, 0) << "no part: the whole picture";
  // A part: the shape drawn only in that rectangle.
  lines.clear();
  ASSERT_TRUE(placeholder_art::ReadManifest("ok.png 90 435 disc 0 345 90 90\n", lines, error)) << error;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::vector<int>({lines[0].partX, lines[0].partY, lines[0].partWidth, lines[0].partHeight}),
            std::vector<int>({0, 345, 90, 90}));
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"a.png 10 10 blob\n", "line 1: unknown shape \"blob\""},
      {"ok.png 1 1 ring\na.png 10 10\n", "line 2: expected `path width height shape`"},
      {"a.png 10 10 disc extra\n", "line 1: expected `path width height shape [x y w h]`"},
      {"a.png 10 10 disc 1 2 3\n", "line 1: expected `path width height shape [x y w h]`"},
      {"a.png 10 10 disc 1 2 3 4x\n", "line 1: expected `path width height shape [x y w h]`"},
      {"a.png 10 10 disc 1 2 3 4 5\n", "line 1: expected `path width height shape [x y w h]`"},
      {"a.png 10 10 disc 5 5 6 5\n", "line 1: part out of the picture"},
      {"a.png 10 10 disc 0 0 0 4\n", "line 1: part out of the picture"},
      {"a.png 10 10 disc -1 0 4 4\n", "line 1: part out of the picture"},
      {"a.png 0 10 disc\n", "line 1: size out of range"},
      {"a.png 10 5000 disc\n", "line 1: size out of range"},
      {"a.png ten 10 disc\n", "line 1: expected `path width height shape`"},
      {"\"a b.png 10 10 disc\n", "line 1: unclosed or empty quoted path"},
      {"\"\" 10 10 disc\n", "line 1: unclosed or empty quoted path"},
      {"\"a .png\" 10 10\n", "line 1: expected `path width height shape`"},
  };
  for (const auto& b : bad) {
    std::vector<TArtLine> out;
    std::string why;
    EXPECT_FALSE(placeholder_art::ReadManifest(b.text, out, why)) << b.text;
    EXPECT_EQ(why, b.error);
  }
}

TEST(PlaceholderArt, ColourFollowsThePathWhateverItsSpelling) {
  const auto a = placeholder_art::ColourFromPath("DATA\\ART\\UI\\PuzzleHelp\\Button.png");
  const auto b = placeholder_art::ColourFromPath("data/Art/UI/PuzzleHelp/button.PNG");
  const auto c = placeholder_art::ColourFromPath("data/Art/UI/PuzzleHelp/Glow.png");
  EXPECT_EQ(std::vector<int>({a.r, a.g, a.b, a.a}), std::vector<int>({b.r, b.g, b.b, b.a}));
  EXPECT_NE(std::vector<int>({a.r, a.g, a.b}), std::vector<int>({c.r, c.g, c.b}));
  EXPECT_EQ(a.a, 255);
}

// The alpha at a few points of each shape; the centre always shows the plain colour.
TEST(PlaceholderArt, ShapesCoverWhatTheyName) {
  const struct {
    TShape shape;
    int centreAlpha, cornerAlpha, edgeMidAlpha;  // (w/2, h/2), (w-1, h-1), (w-1, h/2)
  } cases[] = {
      {TShape::Opaque, 255, 255, 255},
      {TShape::Frame, 0, 255, 255},
      {TShape::Disc, 255, 0, 255},
      {TShape::Ring, 0, 0, 255},
      {TShape::Bar, 255, 0, 0},
      {TShape::Panel, 230, 255, 255},
      {TShape::Page, 255, 255, 255},
      {TShape::Paper, 255, 255, 255},
      {TShape::Note, 255, 0, 255},
      {TShape::Tint, 255, 255, 255},
  };
  for (const auto& c : cases) {
    TArtLine art{"x/picture.png", 96, 64, c.shape};
    const std::vector<uint8_t> pixels = placeholder_art::Draw(art);
    const auto alpha = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * 96 + x) * 4 + 3]; };
    SCOPED_TRACE(static_cast<int>(c.shape));
    EXPECT_EQ(alpha(48, 32), c.centreAlpha);
    EXPECT_EQ(alpha(95, 63), c.cornerAlpha);
    EXPECT_EQ(alpha(95, 32), c.edgeMidAlpha);
  }
  // A sheet or a note is its colour three quarters of the way to white, for dark ink.
  for (TShape shape : {TShape::Paper, TShape::Note}) {
    TArtLine note{"x/note.png", 96, 64, shape};
    const std::vector<uint8_t> notePixels = placeholder_art::Draw(note);
    const auto noteColour = placeholder_art::ColourFromPath(note.path);
    for (int channel = 0; channel < 3; ++channel) {
      const int plain = channel == 0 ? noteColour.r : channel == 1 ? noteColour.g : noteColour.b;
      EXPECT_EQ(notePixels[(32 * 96 + 48) * 4 + channel], plain + (255 - plain) * 3 / 4) << channel;
    }
  }
  // A piece the engine tints is white inside whatever its path, so the tint shows as itself.
  for (const char* path : {"x/a.png", "y/b.png"}) {
    const std::vector<uint8_t> piece = placeholder_art::Draw(TArtLine{path, 96, 64, TShape::Tint});
    EXPECT_EQ(std::vector<int>(piece.begin() + (32 * 96 + 48) * 4, piece.begin() + (32 * 96 + 48) * 4 + 4),
              std::vector<int>({255, 255, 255, 255}))
        << path;
  }
  // The bar: 4 wide (64 / 16) about the middle, from y 7 (past 64 / 10) to y 57.
  TArtLine bar{"x/bar.png", 96, 64, TShape::Bar};
  const std::vector<uint8_t> barPixels = placeholder_art::Draw(bar);
  const auto barAlpha = [&](int x, int y) { return barPixels[(static_cast<size_t>(y) * 96 + x) * 4 + 3]; };
  EXPECT_EQ(barAlpha(46, 32), 255);
  EXPECT_EQ(barAlpha(49, 32), 255);
  EXPECT_EQ(barAlpha(45, 32), 0);
  EXPECT_EQ(barAlpha(50, 32), 0);
  EXPECT_EQ(barAlpha(48, 6), 0);
  EXPECT_EQ(barAlpha(48, 7), 255);
  EXPECT_EQ(barAlpha(48, 57), 255);
  EXPECT_EQ(barAlpha(48, 58), 0);
  TArtLine fade{"x/fade.png", 64, 8, TShape::Alpha};
  const std::vector<uint8_t> pixels = placeholder_art::Draw(fade);
  EXPECT_EQ(pixels[(4 * 64 + 0) * 4 + 3], 0);
  EXPECT_GT(pixels[(4 * 64 + 63) * 4 + 3], 240);
  EXPECT_LT(pixels[(4 * 64 + 20) * 4 + 3], pixels[(4 * 64 + 40) * 4 + 3]);
  // The centre of an opaque picture is its colour; the label darkens only the top-left.
  TArtLine plain{"x/plain.png", 200, 100, TShape::Opaque};
  const std::vector<uint8_t> p = placeholder_art::Draw(plain);
  const auto colour = placeholder_art::ColourFromPath(plain.path);
  const size_t centre = (50 * 200 + 100) * 4;
  EXPECT_EQ(p[centre], colour.r);
  EXPECT_EQ(p[centre + 1], colour.g);
  EXPECT_EQ(p[centre + 2], colour.b);
  int darker = 0;
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 40; ++x) darker += p[(static_cast<size_t>(y) * 200 + x) * 4] < colour.r;
  EXPECT_GT(darker, 10);  // the lettering
}

// A picture with a part: clear outside it, the shape (and its label) inside it, as if the
// part were the whole picture.
TEST(PlaceholderArt, APartIsDrawnAloneAndCarriesTheLabel) {
  TArtLine art{"x/tall.png", 40, 100, TShape::Opaque, 0, 60, 40, 40};
  const std::vector<uint8_t> pixels = placeholder_art::Draw(art);
  const auto alpha = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * 40 + x) * 4 + 3]; };
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(alpha(x, y), 0) << x << "," << y << ": above the part, even the label";
  EXPECT_EQ(alpha(20, 80), 255);
  EXPECT_EQ(alpha(0, 60), 255);
  EXPECT_EQ(alpha(39, 99), 255);
  const auto colour = placeholder_art::ColourFromPath(art.path);
  int lettered = 0;
  for (int y = 60; y < 80; ++y)
    for (int x = 1; x < 20; ++x) lettered += pixels[(static_cast<size_t>(y) * 40 + x) * 4] < colour.r / 2;
  EXPECT_GT(lettered, 3) << "the label at the part's corner";
  // A panel's label is in the colour on its dark inside.
  TArtLine panel{"x/panel.png", 200, 100, TShape::Panel};
  const std::vector<uint8_t> p = placeholder_art::Draw(panel);
  const auto panelColour = placeholder_art::ColourFromPath(panel.path);
  int bright = 0;
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 40; ++x) bright += p[(static_cast<size_t>(y) * 200 + x) * 4] == panelColour.r;
  EXPECT_GT(bright, 10);
  EXPECT_EQ(p[(50 * 200 + 100) * 4], panelColour.r / 4);
}

// A full-screen close-up's way out: its outline read from the end of the line, its inside
// drawn dark within a light rim, the rest of the picture as its shape draws it.
TEST(PlaceholderArt, AWayOutIsDrawnWhereItsOutlineSays) {
  std::vector<TArtLine> lines;
  std::string error;
  ASSERT_TRUE(placeholder_art::ReadManifest("full.png 100 80 opaque exit 0,60 100,60 100,80 0,80\n"
                                            "hatch.png 100 80 opaque 0 0 100 80 exit 20,20 80,20 50,70\n",
                                            lines, error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].exitOutline, (std::vector<std::pair<int, int>>{{0, 60}, {100, 60}, {100, 80}, {0, 80}}));
  EXPECT_EQ(lines[1].partWidth, 100) << "a part before the way out";
  EXPECT_EQ(lines[1].exitOutline.size(), 3u);
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"a.png 10 10 opaque exit 0,0 10,0\n", "line 1: an exit outline needs three corners or more"},
      {"a.png 10 10 opaque exit 0,0 10,0 5\n", "line 1: expected `exit x,y x,y x,y ...` inside the picture"},
      {"a.png 10 10 opaque exit 0,0 10,0 5,11\n", "line 1: expected `exit x,y x,y x,y ...` inside the picture"},
      {"a.png 10 10 opaque exit 0,0 10;0 5,5\n", "line 1: expected `exit x,y x,y x,y ...` inside the picture"},
      {"a.png 10 10 opaque 1 exit 0,0 10,0 5,5\n", "line 1: expected `path width height shape [x y w h]`"},
  };
  for (const auto& b : bad) {
    std::vector<TArtLine> out;
    std::string why;
    EXPECT_FALSE(placeholder_art::ReadManifest(b.text, out, why)) << b.text;
    EXPECT_EQ(why, b.error);
  }
  for (const TArtLine& art : lines) {
    SCOPED_TRACE(art.path);
    const std::vector<uint8_t> pixels = placeholder_art::Draw(art);
    const auto red = [&](int x, int y) { return static_cast<int>(pixels[(static_cast<size_t>(y) * 100 + x) * 4]); };
    const int plain = placeholder_art::ColourFromPath(art.path).r;
    const bool band = art.path == "full.png";
    EXPECT_EQ(red(10, 50), plain) << "outside the way out";
    EXPECT_EQ(red(50, band ? 72 : 40), plain * 2 / 5) << "its inside";
    EXPECT_EQ(red(50, band ? 61 : 21), plain + (255 - plain) * 3 / 4) << "its rim";
  }
}

// A dial that a player reads: its numbers lettered round its centre, clockwise from the
// top, and a turning hand's pointer from its centre up to its top edge.
TEST(PlaceholderArt, ADialShowsItsNumbersAndAHandItsPointer) {
  std::vector<TArtLine> lines;
  std::string error;
  ASSERT_TRUE(placeholder_art::ReadManifest("face.png 100 100 disc numbers 4 30\nhand.png 60 100 disc pointer\n"
                                            "both.png 100 100 disc 0 0 100 100 numbers 2 30 pointer exit 0,90 100,90 50,99\n",
                                            lines, error))
      << error;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(std::make_pair(lines[0].numbers, lines[0].numbersRadius), std::make_pair(4, 30));
  EXPECT_FALSE(lines[0].pointer);
  EXPECT_TRUE(lines[1].pointer);
  EXPECT_EQ(lines[1].numbers, 0);
  EXPECT_EQ(std::make_pair(lines[2].numbers, lines[2].partWidth), std::make_pair(2, 100));
  EXPECT_TRUE(lines[2].pointer && lines[2].exitOutline.size() == 3u) << "beside a part and a way out";
  for (const char* text : {"a.png 10 10 disc numbers 4\n", "a.png 10 10 disc numbers 0 30\n", "a.png 10 10 disc numbers x 3\n",
                           "a.png 10 10 disc numbers 4 5000\n"}) {
    std::vector<TArtLine> out;
    std::string why;
    EXPECT_FALSE(placeholder_art::ReadManifest(text, out, why)) << text;
    EXPECT_EQ(why, "line 1: expected `numbers N R` (1 to 100 numbers, a radius)") << text;
  }
  // The face: "0" centred 30 pixels above the centre, at (50, 20), whose top row is lit;
  // "1" a quarter turn clockwise, at (80, 50), and "3" at (20, 50); the centre plain.
  const TArtLine& face = lines[0];
  const TArtLine& hand = lines[1];
  EXPECT_TRUE(placeholder_art::NumbersCover(face, 49, 18)) << "the top of the 0";
  EXPECT_TRUE(placeholder_art::NumbersCover(face, 80, 48)) << "the middle column of the 1";
  EXPECT_TRUE(placeholder_art::NumbersCover(face, 20, 48)) << "the 3 a quarter turn back";
  EXPECT_FALSE(placeholder_art::NumbersCover(face, 29, 29)) << "nothing between two numbers";
  EXPECT_FALSE(placeholder_art::NumbersCover(face, 50, 50));
  const std::vector<uint8_t> pixels = placeholder_art::Draw(face);
  const int plain = placeholder_art::ColourFromPath(face.path).r;
  EXPECT_EQ(pixels[(18 * 100 + 49) * 4], plain / 3) << "lettered in the darker tone";
  EXPECT_EQ(pixels[(50 * 100 + 50) * 4], plain);
  // The hand points up: its wedge fills the top half's middle, never the bottom half.
  EXPECT_TRUE(placeholder_art::PointerCovers(hand, 30, 5));
  EXPECT_TRUE(placeholder_art::PointerCovers(hand, 35, 45));
  EXPECT_FALSE(placeholder_art::PointerCovers(hand, 10, 45)) << "beside the wedge";
  EXPECT_FALSE(placeholder_art::PointerCovers(hand, 30, 80)) << "the bottom end";
}

// Every picture the sample's level files name for an inventory item (its icon, its cursor)
// is either kept in the sample or drawn from a manifest: otherwise the item sits in the
// inventory as an empty slot the player cannot see, and cannot take it into the hand.
TEST(PlaceholderArt, EveryPictureTheSampleLevelsNameIsKeptOrDrawn) {
  namespace fs = std::filesystem;
  const fs::path source(ENGINE_SOURCE_DIR);
  std::set<std::string> known;
  for (const auto& entry : fs::directory_iterator(source / "tools" / "content_art")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<TArtLine> lines;
    std::string error;
    ASSERT_TRUE(placeholder_art::ReadManifest(text.str(), lines, error)) << entry.path() << ": " << error;
    for (const TArtLine& line : lines) known.insert(placeholder_art::NormalisedPath(line.path));
  }
  for (const auto& entry : fs::recursive_directory_iterator(source / "sample" / "data"))
    if (entry.is_regular_file())
      known.insert(placeholder_art::NormalisedPath(fs::relative(entry.path(), source / "sample").generic_string()));
  ASSERT_GT(known.size(), 100u) << "the manifests and the sample were read";

  int named = 0;
  for (const auto& entry : fs::directory_iterator(source / "sample" / "data" / "levels")) {
    if (entry.path().extension() != ".ini") continue;
    std::ifstream in(entry.path());
    // A section names one picture, or with "NumAssets=N" the frames "<name>01" .. "<name>0N".
    std::string path, line;
    int frames = 1;
    auto check = [&] {
      if (path.empty()) return;
      ++named;
      std::vector<std::string> files = {path};
      if (frames > 1) {
        files.clear();
        const size_t dot = path.rfind('.');
        for (int k = 1; k <= frames; ++k)
          files.push_back(path.substr(0, dot) + (k < 10 ? "0" : "") + std::to_string(k) + path.substr(dot));
      }
      for (const std::string& file : files)
        EXPECT_EQ(known.count(placeholder_art::NormalisedPath(file)), 1u)
            << entry.path().filename().string() << " names " << file << ", which is neither kept nor drawn";
      path.clear();
      frames = 1;
    };
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') check();
      if (line.rfind("FilePath=", 0) == 0) path = line.substr(9);
      if (line.rfind("NumAssets=", 0) == 0) frames = std::stoi(line.substr(10));
    }
    check();
  }
  EXPECT_GT(named, 20) << "the level files name their pictures";
}

}  // namespace
